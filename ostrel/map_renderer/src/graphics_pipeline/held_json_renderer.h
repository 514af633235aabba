// The kinds whose symbol choice is not built yet keep their renderer JSON
// object as given, so that a layer's drawing information survives a read
// and a write unchanged; they choose no symbol.
#pragma once

#include "map_renderer/renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Held_JSON_renderer final : public Renderer {
  struct Private_key {};

public:
  static std::shared_ptr<Held_JSON_renderer> create(Renderer_type type);

  Held_JSON_renderer(Private_key, Renderer_type type, std::string json);
  Held_JSON_renderer(const Held_JSON_renderer& other) = default;

  // Invalid_argument_exception when the text is not a JSON object, with
  // the renderer left unchanged.
  void from_JSON(const std::string& text) override;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override { return json_; }
  std::shared_ptr<Renderer> clone() const override;

  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>&) const override { return nullptr; }
  Geometry::Envelope_2D get_symbol_envelope() const override { return {0, 0, 0, 0}; }
  void get_symbols_(std::list<std::shared_ptr<Symbol>>&) const override {}
  void query_symbols_(std::list<std::shared_ptr<Symbol>>&) override {}

private:
  std::string json_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
