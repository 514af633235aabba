// Public renderers: QObjects over the core renderers that graphics and
// feature layers draw with. The core renderer keeps the state and the
// renderer JSON; the public classes add the choice of class from JSON, the
// symbol of a public feature and deep copies. A renderer read from a layer
// shares the layer's core renderer, so its changes show in the layer.
// Used on the thread that owns it, like its layer: core renderers take no
// locks, so a change made here is what the layer's next drawing reads.
#pragma once

#include "qt_api/object.h"
#include "qt_api/symbols/symbol.h"

#include <QString>

namespace Gavlin {

class Feature;
class Renderer_impl;

// The values are fixed.
enum class RendererType { NoType = 0, Simple = 1, UniqueValue = 2, ClassBreak = 3, Dictionary = 4 };

class Renderer : public Object {
  Q_OBJECT
public:
  ~Renderer() override;

  // The class named by "type" ("simple", "uniqueValue", "classBreaks", "dictionary",
  // compared without regard to case) with the given parent, read from the
  // whole text; null for any other type. A reading error is dropped and
  // the renderer keeps what was read.
  static Renderer* createFromJson(const QString& json, QObject* parent = nullptr);

  // A deep copy of the same class.
  virtual Renderer* clone(QObject* parent = nullptr) const;
  virtual RendererType type() const;
  virtual RendererType rendererType() const;
  // The symbol the feature is drawn with (null feature: the renderer's
  // own or default symbol).
  virtual Symbol symbol(Feature* feature) const;
  // Empty without core renderer.
  virtual QString toJson() const;
  // Errors of the core reader reach the caller; the renderer keeps what
  // was read before them.
  virtual void fromJson(const QString& json);

  Renderer_impl* getImpl() const { return impl_; }

protected:
  // No core renderer: type NoType, null symbols, empty JSON.
  explicit Renderer(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  Renderer(Renderer_impl* impl, QObject* parent);

private:
  Renderer_impl* impl_;
};

class SimpleRenderer : public Renderer {
  Q_OBJECT
public:
  // No symbol.
  explicit SimpleRenderer(QObject* parent = nullptr);
  // Shares the symbol's core symbol; a null symbol gives no symbol.
  explicit SimpleRenderer(const Symbol& symbol, QObject* parent = nullptr);
  ~SimpleRenderer() override;

  Renderer* clone(QObject* parent = nullptr) const override;
  RendererType type() const override;
  RendererType rendererType() const override;
  Symbol symbol(Feature* feature) const override;
  // Changes the symbol of this very renderer, so layers drawing with it
  // keep their renderer and draw the new symbol next time. The renderer
  // holds a deep copy: later changes of the handle stay out of it. A null
  // symbol changes nothing.
  void setSymbol(const Symbol& symbol);
  QString toJson() const override;
  void fromJson(const QString& json) override;

private:
  SimpleRenderer(Renderer_impl* impl, QObject* parent);
  friend Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);
};

} // namespace Gavlin
