// A group QML makes owns its public group; one made for an existing group
// only refers to it.
#include "qml_group_layer.h"

QmlGroupLayer::QmlGroupLayer(QObject* parent) : QmlGroupLayerBase(parent), layer_(new Gavlin::GroupLayer(this))
{
  setupNewRtPtr(layer_);
  connectSignals();
}

QmlGroupLayer::QmlGroupLayer(Gavlin::GroupLayer* layer, QObject* parent) : QmlGroupLayerBase(parent), layer_(layer)
{
  connectSignals();
}

QmlGroupLayer::QmlGroupLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlGroupLayer(qobject_cast<Gavlin::GroupLayer*>(layer), parent)
{
}

QmlGroupLayer::QmlGroupLayer(const QVariantMap& properties, QObject* parent) : QmlGroupLayer(parent)
{
  initializeProperties(properties);
}
