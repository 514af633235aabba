// The renderer wrappers' common ground. A renderer wrapper made by QML owns
// its public renderer as a Qt child; one made for a renderer that a layer
// or drawing info holds only refers to it, and sees null once it is gone.
// Renderer wrappers are never cached: each is a new object.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/symbols/renderer.h>

#include <QList>
#include <QPointer>
#include <QVariantMap>

class QmlFeature;
class QmlSymbol;

class QmlRenderer : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::RendererType rendererType READ rendererType CONSTANT)

public:
  explicit QmlRenderer(QObject* parent = nullptr);

  virtual const Gavlin::Renderer* rtRenderer() const { return nullptr; }
  virtual Gavlin::Renderer* rtRenderer() { return nullptr; }
  // Every notify signal of the class, after the renderer was reloaded.
  virtual void emitAllChanged() {}

  const QObject* rtObject() const override { return rtRenderer(); }
  QObject* rtObject() override { return rtRenderer(); }
  QString toJsonString() const override;
  // JSON of another kind than the wrapped renderer is refused with a
  // warning; JSON of no known kind changes nothing.
  void setJson(const QVariantMap& json) override;

  QmlEnums::RendererType rendererType() const;
  // The symbol the renderer gives the feature (null: its own symbol), as a
  // new wrapper owned by the QML engine.
  Q_INVOKABLE QmlSymbol* featureSymbol(QmlFeature* feature) const;

  // The renderer the map describes, with no parent: the caller owns it.
  static Gavlin::Renderer* rtRenderer(const QVariantMap& json);
  static QVariantMap toVariantMap(const Gavlin::Renderer* renderer);

  // Adds the records declared as children, now that their own properties
  // are set.
  void componentComplete() override;

protected:
  // Called by the concrete wrappers after their renderer's state was
  // replaced as a whole (a JSON write): their record caches go.
  virtual void clearCaches() {}
  // QML appends a declared child record before it sets the child's
  // properties, so a record appended during the declaration waits here
  // and is added on completion; later appends are added at once.
  void appendOrDefer(QmlObject* record);
  virtual void addRecord(QmlObject*) {}

private:
  QList<QPointer<QmlObject>> declared_;
};
