// The group into which military message processing puts its graphics
// layers. QML never declares one: it meets it as the wrapper of such a
// public layer, handed out by the layer lookup.
#pragma once

#include "qml_group_layer_base.h"

class QmlMessageGroupLayer : public QmlGroupLayerBase {
  Q_OBJECT

public:
  enum DictionaryType { Mil2525C = 0, App6B = 1 };
  Q_ENUM(DictionaryType)

  explicit QmlMessageGroupLayer(QObject* parent = nullptr);
  QmlMessageGroupLayer(Gavlin::MessageGroupLayer* layer, QObject* parent);
  QmlMessageGroupLayer(Gavlin::Layer* layer, QObject* parent);

  const QObject* rtObject() const override { return layer_; }
  QObject* rtObject() override { return layer_; }
  const Gavlin::GroupLayerBase* rtGroupLayerBase() const override { return layer_; }
  Gavlin::GroupLayerBase* rtGroupLayerBase() override { return layer_; }
  virtual const Gavlin::MessageGroupLayer* rtMessageGroupLayer() const { return layer_; }
  virtual Gavlin::MessageGroupLayer* rtMessageGroupLayer() { return layer_; }

private:
  Gavlin::MessageGroupLayer* layer_ = nullptr;
};
