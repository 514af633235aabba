// The group layer QML code declares, with its members inside it.
#pragma once

#include "qml_group_layer_base.h"

// The four rt accessors answer the same layer_ pointer, so casts and null checks agree. Given a
// Gavlin::Layer of another class, the constructor's cast leaves layer_ null and the inherited
// methods answer neutral values.
class QmlGroupLayer : public QmlGroupLayerBase {
  Q_OBJECT

public:
  explicit QmlGroupLayer(QObject* parent = nullptr);
  QmlGroupLayer(Gavlin::GroupLayer* layer, QObject* parent);
  QmlGroupLayer(Gavlin::Layer* layer, QObject* parent);
  QmlGroupLayer(const QVariantMap& properties, QObject* parent);

  const QObject* rtObject() const override { return layer_; }
  QObject* rtObject() override { return layer_; }
  const Gavlin::GroupLayerBase* rtGroupLayerBase() const override { return layer_; }
  Gavlin::GroupLayerBase* rtGroupLayerBase() override { return layer_; }

private:
  Gavlin::GroupLayer* layer_ = nullptr;
};
