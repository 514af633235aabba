// Which part of a tiled service's cache an export takes and in which form:
// an area of interest, a range of scales or of level numbers, a tile
// package or a cache folder, and whether the service recompresses tiles.
// The service's levels inside the range are chosen by the export task.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

#include "qt_api/geometry.h"

namespace Gavlin {

class ExportTileCacheTask;
class Export_tile_cache_task_impl;
struct Export_tile_cache_parameters_impl;

class ExportTileCacheParameters {
public:
  enum class ExportBy { LevelId = 0, Resolution = 1, Scale = 2 };

  ExportTileCacheParameters();
  ExportTileCacheParameters(const Geometry& extent, const double& minScale, const double& maxScale,
                            const bool& createAsTilePackage);
  ExportTileCacheParameters(const Geometry& extent, const int& minLevelOfDetail, const int& maxLevelOfDetail,
                            const bool& createAsTilePackage);
  ExportTileCacheParameters(const ExportTileCacheParameters& other);
  ExportTileCacheParameters(ExportTileCacheParameters&& other) noexcept;
  ExportTileCacheParameters& operator=(const ExportTileCacheParameters& other);
  ExportTileCacheParameters& operator=(ExportTileCacheParameters&& other) noexcept;
  ~ExportTileCacheParameters();

  bool isCreateAsTilePackage() const;
  void setCreateAsTilePackage(const bool& createAsTilePackage);
  // NaN: unset.
  double minScale() const;
  void setMinScale(const double& scale) const;
  double maxScale() const;
  void setMaxScale(const double& scale) const;
  // -1: unset.
  int minLevelOfDetail() const;
  void setMinLevelOfDetail(const int& level) const;
  int maxLevelOfDetail() const;
  void setMaxLevelOfDetail(const int& level) const;
  Geometry extent() const;
  void setExtent(const Geometry& extent);
  bool recompressTileCache() const;
  void setRecompressTileCache(const bool& recompress);
  int recompressionQuality() const;
  void setRecompressionQuality(const int& quality);

  // No extent, no recompression and quality 0; ranges are not looked at.
  bool isEmpty() const;
  // Also clears the package flag, which the default constructor sets.
  void clear();

  static QString exportTypeToString(const ExportBy& type);
  // Case-sensitive; any other text gives LevelId.
  static ExportBy exportTypeFromString(const QString& text);

  // The export job's fields: "tile_package", "levels" and "exportBy" for a
  // complete range (a level range wins), "optimizeTilesForSize",
  // "compressionQuality" and "area_of_interest" (a polygon in WKID 4326).
  QMap<QString, QVariant> generateRequestParams() const;
  QString toJson() const;
  void fromJson(const QString& json);

private:
  friend class ExportTileCacheTask;
  friend class Export_tile_cache_task_impl;
  // Names a job's recovery folder: qHash of toJson() with seed 0.
  uint hashValue() const;
  Export_tile_cache_parameters_impl* getImpl() const { return impl_.get(); }

  std::unique_ptr<Export_tile_cache_parameters_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::ExportTileCacheParameters)
