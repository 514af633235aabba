// The private side of the class-breaks renderer and of its breaks.
#pragma once

#include "qt_api/symbols/class_breaks_renderer.h"

#include "qt_api/internal/renderer_impl.h"

#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"

namespace Gavlin {

class Class_break_info_impl {
public:
  // Whether the minimum was passed in, which decides whether toJson
  // writes it.
  bool minimum_given = false;
  Wexo_ostrel::Map_renderer::Class_break_info info;
};

class Class_breaks_renderer_impl : public Renderer_impl {
  Q_OBJECT
public:
  using Renderer_impl::Renderer_impl;
  ~Class_breaks_renderer_impl() override;

  RendererType rendererType() const override { return RendererType::ClassBreak; }
  Symbol symbol(Feature* feature) const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;
  Renderer_impl* clone() const override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Class_breaks_renderer> core_breaks() const;
};

} // namespace Gavlin
