// A fill layer paints the inside of polygons with one pattern.
#pragma once

#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/symbol_layer.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Fill_layer final : public Symbol_layer {
public:
  Fill_layer() = default;
  explicit Fill_layer(std::shared_ptr<Pattern> pattern) : m_pattern(std::move(pattern)) {}
  std::unique_ptr<Symbol_layer> create_instance() const override;
  // A layer without a pattern leaves the target's pattern in place.
  void copy_to(Symbol_layer& other) const override;
  Symbol_layer_type get_symbol_layer_type() const override { return symbol_layer_fill; }

  std::shared_ptr<Pattern> m_pattern;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
