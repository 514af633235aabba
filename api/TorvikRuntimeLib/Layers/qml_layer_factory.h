// Layer wrappers from public layers and from QML type names. For a public
// layer: the wrapper already recorded on it, or a new one of the layer's
// own kind; null for no layer and for kinds without a wrapper here. By
// name: a new wrapper made from a property map, owned by the QML engine.
#pragma once

#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlLayer;

namespace Gavlin {
class Layer;
}

class QmlLayerFactory {
public:
  QmlLayerFactory() = delete;
  static QmlLayer* create(Gavlin::Layer* layer, QObject* parent = nullptr);
  // Null, with a warning, for a name that is no layer type or whose
  // wrapper is not built yet.
  static QmlLayer* create(const QString& typeName, const QVariantMap& properties, QObject* parent = nullptr);

  // The QML type names of the layers that can be made by name
  // (case-sensitive; not the tiled base, OpenStreetMap or message groups).
  static const QStringList& layerTypes();
  static bool isLayer(const QString& typeName) { return layerTypes().contains(typeName); }
};
