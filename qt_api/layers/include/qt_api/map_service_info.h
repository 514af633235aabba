// A map service's description as its REST endpoint answers it: texts,
// flags, scale range, extents, spatial reference, sub-layers and tables
// and the tiling scheme. Copies are deep (sub-layers cloned); a value moved
// from reports isEmpty() and compares unequal to everything.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>

#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/tile_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class MapServiceLayerInfo;
class Map_service_info_impl;
class Table_impl;

// One table of a map or feature service.
class Table {
public:
  Table();
  Table(const Table& other);
  Table(Table&& other) noexcept;
  Table& operator=(const Table& other);
  Table& operator=(Table&& other) noexcept;
  ~Table();

  int tableId() const;
  QString name() const;
  void fromJson(const QString& json);
  QString toJson() const;
  QString toString() const;
  bool isEmpty() const;
  void clear();
  bool operator==(const Table& other) const;

private:
  std::shared_ptr<Table_impl> impl_;
};

class MapServiceInfo {
public:
  MapServiceInfo();
  MapServiceInfo(const MapServiceInfo& other);
  MapServiceInfo(MapServiceInfo&& other) noexcept;
  MapServiceInfo& operator=(const MapServiceInfo& other);
  MapServiceInfo& operator=(MapServiceInfo&& other) noexcept;
  ~MapServiceInfo();

  void fromJson(const QString& json, const QString& url);

  QString url() const;
  QString serviceDescription() const;
  QString mapName() const;
  QString description() const;
  QString copyrightText() const;
  QString units() const;
  QString supportedImageFormatTypes() const;
  QString capabilities() const;
  bool isSingleFusedMapCache() const;
  bool isDynamicLayersSupported() const;
  bool exportTilesAllowed() const;
  int maximumRecordCount() const;
  double minScale() const;
  double maxScale() const;
  qint64 maxExportTilesCount() const;
  SpatialReference spatialReference() const;
  TileInfo tileInfo() const;
  // Owned by this description; null when the service publishes none.
  TimeInfo* timeInfo() const;
  Envelope fullExtent() const;
  // Projected to the service's (or else the full extent's) spatial
  // reference when it is in another one.
  Envelope initialExtent() const;
  // Owned by this value.
  QList<MapServiceLayerInfo*> layers() const;
  QList<MapServiceLayerInfo*> layers(const QString& name) const;
  MapServiceLayerInfo* layer(int id) const;
  QList<Table> tables() const;

  QString toString() const;
  bool isEmpty() const;
  void clear();
  bool operator==(const MapServiceInfo& other) const;
  bool operator!=(const MapServiceInfo& other) const { return !(*this == other); }

private:
  std::shared_ptr<Map_service_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::MapServiceInfo)
