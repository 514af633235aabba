// A map symbol whose drawing is given directly as layered symbols: an
// ordered list of parts, each one layered symbol with its own overrides.
// A standard symbol holds the one symbol its JSON names; a multi-part
// symbol holds the pieces a symbol dictionary builds and has a JSON form of
// its own. Part symbols and overrides are shared between copies and the
// lists handed to drawing, and are never changed once stored.
#pragma once

#include "map_renderer/symbol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class CIM_symbol final : public Symbol_2D {
public:
  enum CIM_symbol_type : std::int32_t { standard = 0, multi_part = 1 };

  struct Symbol_part {
    std::string id;
    std::shared_ptr<Cim_rasterizer::Symbol> symbol;
    std::shared_ptr<Cim_rasterizer::Overrides> overrides;
    std::int32_t unscaled = 1;
    float scale_factor = 1.0f;
    // Map: the part's markers along lines and texts turn with the map.
    Marker_symbol::Marker_angle_alignment angle_alignment =
        Marker_symbol::Marker_angle_alignment::screen;
  };

  using Part_list = Cim_list;

  explicit CIM_symbol(CIM_symbol_type type);
  static std::shared_ptr<CIM_symbol> create(CIM_symbol_type type)
  {
    return std::make_shared<CIM_symbol>(type);
  }
  // Copies share the parts' symbols and overrides.
  CIM_symbol(const CIM_symbol& other);
  CIM_symbol& operator=(const CIM_symbol& other);

  CIM_symbol_type cim_symbol_type() const { return type_; }
  const std::vector<Symbol_part>& parts() const { return parts_; }
  // Internal_error_exception on a standard symbol.
  void append_symbol_part(const Symbol_part& part);

  // The parts' layered symbols are shared and never changed: the ordered
  // forms that drawing takes are kept beside them.
  void set_layer_drawing_order(std::shared_ptr<const Symbol_layer_drawing_order> order) override;

  // 1: the symbol only fills (a selection outlines it); 2: otherwise.
  std::int32_t highlight_type() const;

  // Every part with its overrides, turned by the angle (a copy of the
  // overrides gets the rotation); for hit tests, patterned and effected
  // fills and strokes of copies of the symbols become plain opaque ones.
  void push_parts(Part_list& out, float angle, Internal_symbol_use_case use) const;
  // The canvas draws the parts as they are.
  void push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const override;
  // Rewrites the entries of the list for hit testing, the parts' own
  // symbols untouched.
  static void make_pick_forms(Part_list& list);

  Geometry::Envelope_2D get_inflate_envelope() const override;
  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  // Empty without parts. A standard symbol writes its first part's
  // layered JSON; a multi-part symbol writes every part's content in layer
  // order: each text layer alone, each stretch of other layers as one.
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;

private:
  void read_part_(Common::JSON_parser& parser);

  std::shared_ptr<Cim_rasterizer::Symbol> drawn_symbol_(std::size_t part) const;

  std::vector<Symbol_part> parts_;
  // One per part while a drawing order is set, empty otherwise.
  std::vector<std::shared_ptr<Cim_rasterizer::Symbol>> ordered_;
  CIM_symbol_type type_;
  mutable std::int32_t highlight_type_ = 0;
};

// 32-bit MurmurHash2 of the bytes with the seed.
std::uint32_t murmur_hash_2(const void* data, std::size_t size, std::uint32_t seed);
// The id a standard symbol's part gets from its JSON text.
std::string cim_part_id(const std::string& json);

} // namespace Map_renderer
} // namespace Wexo_ostrel
