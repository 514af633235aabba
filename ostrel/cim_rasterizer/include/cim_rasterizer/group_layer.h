// A group layer nests marker, text and group layers so that they are placed
// and aligned together; its identifier names its children by dotted paths.
#pragma once

#include "cim_rasterizer/symbol_layer.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Group_layer final : public Symbol_layer, public Boxed_layer {
public:
  std::unique_ptr<Symbol_layer> create_instance() const override;
  void copy_to(Symbol_layer& other) const override;
  Symbol_layer_type get_symbol_layer_type() const override { return symbol_layer_group; }

  std::size_t get_layer_count() const { return m_children.size(); }
  // Out of range throws std::out_of_range "layer index out of range".
  std::shared_ptr<Symbol_layer> get_layer(std::size_t index) const;
  // Empty pointers are ignored; fills and strokes throw
  // std::invalid_argument "not a valid layer for a group layer".
  void add_layer(std::shared_ptr<Symbol_layer> layer);
  void insert_layer(std::size_t index, std::shared_ptr<Symbol_layer> layer);
  void remove_layer(std::size_t index);
  void remove_layers() { m_children.clear(); }

  // Gives child i the identifier id + "." + i, down through nested groups
  // and into markers.
  void set_identifier(const std::string& id);
  const std::string& identifier() const { return m_identifier; }

private:
  std::vector<std::shared_ptr<Symbol_layer>> m_children;
  std::string m_identifier;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
