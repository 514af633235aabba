// Symbols by ranges of one attribute's value. The layers keep its JSON as
// read and written until the range choice is built.
#pragma once

#include "qt_api/symbols/renderer.h"

namespace Gavlin {

class ClassBreaksRenderer : public Renderer {
  Q_OBJECT
public:
  explicit ClassBreaksRenderer(QObject* parent = nullptr);
  ~ClassBreaksRenderer() override;

  Renderer* clone(QObject* parent = nullptr) const override;
  RendererType type() const override;
  RendererType rendererType() const override;

private:
  ClassBreaksRenderer(Renderer_impl* impl, QObject* parent);
  friend Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);
};

}  // namespace Gavlin
