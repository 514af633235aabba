// One symbol for every graphic and every feature row, with a label and a
// description for legends.
#pragma once

#include "map_renderer/renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Simple_renderer final : public Renderer {
  struct Private_key {};

public:
  // Holds a new simple marker symbol.
  static std::shared_ptr<Simple_renderer> create();
  // Without symbol, for the public API, whose renderers start with none
  // until they are given one or read it from JSON.
  static std::shared_ptr<Simple_renderer> create_without_symbol();

  // Holds a clone of the symbol; an empty pointer gives a simple marker.
  Simple_renderer(Private_key, const std::shared_ptr<Symbol>& symbol);
  // Holds a clone of the other's symbol.
  Simple_renderer(const Simple_renderer& other);
  // Copies label, description and symbol (in place when both symbols are
  // of one simple kind); the rotation stays this renderer's.
  Simple_renderer& operator=(const Simple_renderer& other);

  // The reading is all or nothing: on an error the renderer is unchanged.
  void from_JSON(const std::string& text) override;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Renderer> clone() const override;

  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>& graphic) const override;
  Geometry::Envelope_2D get_symbol_envelope() const override;
  // The one symbol, whatever the row.
  const std::shared_ptr<Symbol>& get_symbol(const Geodatabase::Cursor&,
                                            const std::unordered_set<std::string>&) const override
  {
    return symbol_;
  }
  void get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const override;
  void query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) override;

  const std::shared_ptr<Symbol>& symbol() const { return symbol_; }
  // Shares the symbol, so later changes to it show here; an empty pointer
  // is ignored.
  void set_symbol(const std::shared_ptr<Symbol>& symbol);
  const std::string& description() const { return description_; }
  void set_description(const std::string& description) { description_ = description; }
  const std::string& label() const { return label_; }
  void set_label(const std::string& label) { label_ = label; }

private:
  std::string description_;
  std::string label_;
  std::shared_ptr<Symbol> symbol_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
