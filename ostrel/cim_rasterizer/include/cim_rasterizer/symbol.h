// A layered symbol: an ordered list of geometric effects that change the
// geometry for every layer, and an ordered stack of layers (index 0 drawn
// first). Besides being drawn, a symbol says how far it reaches beyond the
// geometry it draws (its inflate envelope, in points). Symbols are held by
// shared pointers; clone makes a deep copy that shares nothing.
#pragma once

#include "cim_rasterizer/property.h"
#include "cim_rasterizer/symbol_layer.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Symbol : public Effect_list, public std::enable_shared_from_this<Symbol> {
public:
  enum Symbol_type : int {
    symbol_unset = 0,
    symbol_point = 1,
    symbol_line = 2,
    symbol_polygon = 3,
    symbol_text = 4
  };

  unsigned get_layer_count() const { return static_cast<unsigned>(m_layers.size()); }
  // Out of range throws std::out_of_range "layer index out of range".
  std::shared_ptr<Symbol_layer> get_layer(std::size_t index) const;
  void add_layer(std::shared_ptr<Symbol_layer> layer) { m_layers.push_back(std::move(layer)); }
  void insert_layer(std::size_t index, std::shared_ptr<Symbol_layer> layer);
  void remove_layer(std::size_t index);
  void remove_layers() { m_layers.clear(); }

  // How far the layers reach round the origin, in points; always holds
  // the origin. Nested groups and marker graphics deeper than
  // max_symbol_depth are not looked into.
  Geometry::Envelope_2D get_inflate_envelope() const;
  // The box of the geometry as drawn, in geometry units.
  Geometry::Envelope_2D get_graphic_envelope(const std::shared_ptr<Geometry::Geometry>& geometry);

  void copy_to(Symbol& other) const;
  std::unique_ptr<Symbol> clone() const;

  std::string m_name;
  bool m_alignments_resolved = false;
  Symbol_type m_symbol_type = symbol_unset;
  bool m_is_reference = false;

private:
  std::vector<std::shared_ptr<Symbol_layer>> m_layers;
};

// Symbols nest through groups, vector marker graphics, hatch lines and
// text fills. Documents nested deeper than this are refused when read, and
// copies and envelope walks stop there, so no input can exhaust the stack.
constexpr int max_symbol_depth = 32;

// Per-draw replacements of layer values, addressed by layer identifier.
class Overrides {
public:
  struct Override {
    std::string name; // identifier of the marker or text layer
    int key = -1;     // -1: the text of a text layer
    std::unique_ptr<Property> value;
  };

  void add(std::string name, int key, std::unique_ptr<Property> value);
  std::size_t size() const { return m_overrides.size(); }
  const Override& get(std::size_t index) const { return m_overrides.at(index); }
  // Appends deep copies of every entry.
  void copy_to(Overrides& other) const;
  std::unique_ptr<Overrides> clone() const;

private:
  std::vector<Override> m_overrides;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
