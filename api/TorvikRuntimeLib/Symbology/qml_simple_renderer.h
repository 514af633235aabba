// QML's simple renderer: one symbol for every feature and graphic.
#pragma once

#include "qml_renderer.h"

#include <QPointer>

class QmlSimpleRenderer : public QmlRenderer {
  Q_OBJECT
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_CLASSINFO("DefaultProperty", "symbol")

public:
  // Owns a new renderer.
  explicit QmlSimpleRenderer(QObject* parent = nullptr);
  // Refers to the renderer; null gives a wrapper over nothing.
  QmlSimpleRenderer(Gavlin::SimpleRenderer* renderer, QObject* parent);
  QmlSimpleRenderer(Gavlin::Renderer* renderer, QObject* parent);

  const Gavlin::Renderer* rtRenderer() const override { return renderer_.data(); }
  Gavlin::Renderer* rtRenderer() override { return renderer_.data(); }
  const QObject* rtObject() const override { return renderer_.data(); }
  QObject* rtObject() override { return renderer_.data(); }
  void emitAllChanged() override;

  QmlSymbol* symbol() const;
  // Changes the symbol of the same renderer: layers that draw with it keep
  // drawing with it. Null is ignored.
  void setSymbol(QmlSymbol* symbol);

signals:
  void symbolChanged();

private:
  QPointer<Gavlin::SimpleRenderer> renderer_;
};
