// A tiled layer over an online tiled map service, declared in QML with its
// URL; the service gives the tiling scheme, extents and spatial reference,
// so QML only reads them.
#pragma once

#include "qml_tiled_map_service_layer.h"

#include <qt_api/torvik_tiled_map_service_layer.h>

class QmlTorvikTiledMapServiceLayer : public QmlTiledMapServiceLayer {
  Q_OBJECT
  Q_PROPERTY(QmlTileInfo* tileInfo READ tileInfo CONSTANT)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent CONSTANT)
  Q_PROPERTY(QmlSpatialReference* defaultSpatialReference READ defaultSpatialReference CONSTANT)

public:
  explicit QmlTorvikTiledMapServiceLayer(QObject* parent = nullptr);
  QmlTorvikTiledMapServiceLayer(Gavlin::TorvikTiledMapServiceLayer* layer, QObject* parent);
  QmlTorvikTiledMapServiceLayer(Gavlin::Layer* layer, QObject* parent);
  QmlTorvikTiledMapServiceLayer(const QVariantMap& properties, QObject* parent);

  Gavlin::TorvikTiledMapServiceLayer* rtTorvikTiledMapServiceLayer() const
  {
    return static_cast<Gavlin::TorvikTiledMapServiceLayer*>(layer_);
  }
};
