// Made for an existing message group it only refers to; made empty it owns
// its group.
#include "qml_message_group_layer.h"

QmlMessageGroupLayer::QmlMessageGroupLayer(QObject* parent)
    : QmlGroupLayerBase(parent), layer_(new Gavlin::MessageGroupLayer(this))
{
  setupNewRtPtr(layer_);
  connectSignals();
}

QmlMessageGroupLayer::QmlMessageGroupLayer(Gavlin::MessageGroupLayer* layer, QObject* parent)
    : QmlGroupLayerBase(parent), layer_(layer)
{
  connectSignals();
}

QmlMessageGroupLayer::QmlMessageGroupLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlMessageGroupLayer(qobject_cast<Gavlin::MessageGroupLayer*>(layer), parent)
{
}
