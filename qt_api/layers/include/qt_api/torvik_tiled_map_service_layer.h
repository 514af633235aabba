// A tiled layer over an online tiled map service: it reads the service's
// description and tiling scheme, learns the service's "no data" tile and
// fetches every tile on its own network thread.
#pragma once

#include "qt_api/tiled_map_service_layer.h"

namespace Gavlin {

class TorvikTiledMapServiceLayer : public TiledMapServiceLayer {
  Q_OBJECT
public:
  explicit TorvikTiledMapServiceLayer(QObject* parent = nullptr);
  TorvikTiledMapServiceLayer(const QString& url, QObject* parent = nullptr);
  TorvikTiledMapServiceLayer(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~TorvikTiledMapServiceLayer() override;

  SpatialReference defaultSpatialReference() const override;
  double resolution() const override;
  // The service's "/legend", fetched once (blocking) and kept.
  LayerLegendInfoCollection legend() override;
};

} // namespace Gavlin
