// The wrapper of a public layer: the one already recorded on it, or a new
// one of the layer's own kind. Null for no layer and for kinds without a
// wrapper here.
#pragma once

class QObject;
class QmlLayer;

namespace Gavlin {
class Layer;
}

class QmlLayerFactory {
public:
  QmlLayerFactory() = delete;
  static QmlLayer* create(Gavlin::Layer* layer, QObject* parent = nullptr);
};
