// A graphic that is only its attributes and a symbol slot, for the tests
// of renderers, which read nothing else of a graphic.
#pragma once

#include "map_renderer/graphics_pipeline/graphic.h"

#include <memory>

namespace renderer_test {

class Attribute_graphic final : public Wexo_ostrel::Map_renderer::Graphic_base {
public:
  static std::shared_ptr<Attribute_graphic>
  make(const Wexo_ostrel::Map_renderer::Graphic_attributes& attributes)
  {
    auto graphic = std::make_shared<Attribute_graphic>();
    graphic->set_attributes(attributes);
    return graphic;
  }

  const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol() const override
  {
    return symbol_;
  }
  void set_symbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol) override
  {
    symbol_ = symbol;
  }

private:
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> symbol_;
};

} // namespace renderer_test
