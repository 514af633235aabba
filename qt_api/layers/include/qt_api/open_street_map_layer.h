// Tiles of OpenStreetMap tile servers (or any server of the same tile
// addressing) in the Web Mercator tiling scheme, fetched from the servers
// in turn. No service description is read: the scheme is built in.
//
// Each server URL is a base to which the layer appends "/z/x/y.png" (zoom
// level, column, row): give "https://tile.example.org", not a template
// such as "https://tile.example.org/{z}/{x}/{y}.png" (only "{KEY}" is
// replaced, by setKey).
#pragma once

#include <QStringList>

#include "qt_api/tiled_map_service_layer.h"

namespace Gavlin {

class Open_street_map_layer_impl;

class OpenStreetMapLayer : public TiledMapServiceLayer {
  Q_OBJECT
public:
  // The servers of the settings (https by default), zoom levels 0 to 18.
  explicit OpenStreetMapLayer(QObject* parent = nullptr);
  // Zoom levels outside 0..23 become 0 (minimum) and 18 (maximum); a
  // range given the wrong way round is swapped.
  OpenStreetMapLayer(const QStringList& tileServerUrls, int minZoomLevel, int maxZoomLevel,
                     const QString& attributionText, QObject* parent = nullptr);
  ~OpenStreetMapLayer() override;

  // Only before initialisation.
  void setTileServerUrls(const QStringList& tileServerUrls, int minZoomLevel, int maxZoomLevel,
                         const QString& attributionText);
  QStringList tileServerUrls() const;
  int minZoomLevel() const;
  int maxZoomLevel() const;
  QString attributionText() const;
  // Replaces every "{KEY}" in the server URLs.
  void setKey(const QString& key);
  void refresh() const { clearTiles(); }

  SpatialReference defaultSpatialReference() const override;
  LayerLegendInfoCollection legend() override;
  QString url() const override { return QString(); }
  void setUrl(const QString&) override {}

  // The servers used when none are given: the settings key
  // "Settings/OpenStreetMapTileServers" (organisation "Wexo"), else three
  // https servers.
  static QStringList defaultTileServerUrls();
};

} // namespace Gavlin
