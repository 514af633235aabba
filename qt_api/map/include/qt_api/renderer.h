// Public renderers over the core renderers that graphics layers and layer
// drawing information hold. Each public renderer is a QObject made over a
// core renderer (shared); the kinds differ in type only until their
// editing operations come with the symbol model.
#pragma once

#include <QString>

#include <memory>

#include "qt_api/object.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Renderer;
}
}  // namespace Wexo_ostrel

namespace Gavlin {

enum class RendererType { Unknown = 0, Simple = 1, UniqueValue = 2, ClassBreak = 3 };

class Renderer : public Object {
  Q_OBJECT
public:
  // Over the given core renderer, which may be null.
  explicit Renderer(std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> core, QObject* parent = nullptr);
  ~Renderer() override;

  // The class for the JSON's "type" ("simple", "uniqueValue",
  // "classBreaks", compared without regard to case), a Qt child of parent;
  // null for any other text.
  static Renderer* createFromJson(const QString& json, QObject* parent = nullptr);
  // The same class over the core renderer, or null when there is none.
  static Renderer* createFromCore(const std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer>& core,
                                  QObject* parent = nullptr);

  virtual RendererType rendererType() const;
  // The renderer's JSON object; empty without a core renderer.
  QString toJson() const;
  // Reloads the renderer from the text; false (nothing changed) when the
  // text is not a JSON object.
  bool fromJson(const QString& json);
  // A renderer of the same class over a copy of the core renderer.
  virtual Renderer* clone(QObject* parent = nullptr) const;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> coreRenderer() const { return core_; }

private:
  std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> core_;
};

class SimpleRenderer : public Renderer {
  Q_OBJECT
public:
  explicit SimpleRenderer(QObject* parent = nullptr);
  SimpleRenderer(std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> core, QObject* parent);
  RendererType rendererType() const override { return RendererType::Simple; }
};

class UniqueValueRenderer : public Renderer {
  Q_OBJECT
public:
  explicit UniqueValueRenderer(QObject* parent = nullptr);
  UniqueValueRenderer(std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> core, QObject* parent);
  RendererType rendererType() const override { return RendererType::UniqueValue; }
};

class ClassBreaksRenderer : public Renderer {
  Q_OBJECT
public:
  explicit ClassBreaksRenderer(QObject* parent = nullptr);
  ClassBreaksRenderer(std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> core, QObject* parent);
  RendererType rendererType() const override { return RendererType::ClassBreak; }
};

}  // namespace Gavlin
