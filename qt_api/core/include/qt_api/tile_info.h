// A cached map service's tiling scheme as its REST description publishes it
// ("tileInfo"): tile size, dpi, image format, the grid's origin and
// spatial reference, and the levels of detail. Copies are deep; a value
// moved from answers the defaults and reports isEmpty().
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "qt_api/point.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class LOD_impl;
class Tile_info_impl;

// One level of detail: level number, map units per pixel and scale.
class LOD {
public:
  LOD();
  LOD(const LOD& other);
  LOD(LOD&& other) noexcept;
  LOD& operator=(const LOD& other);
  LOD& operator=(LOD&& other) noexcept;
  ~LOD();

  int level() const;
  void setLevel(const int& level);
  double resolution() const;
  void setResolution(const double& resolution);
  double scale() const;
  void setScale(const double& scale);

  // Missing keys read as 0.
  void fromJson(const QString& json);
  QString toString() const;
  bool isEmpty() const;
  void clear();
  // The text forms compared ignoring letter case.
  bool operator==(const LOD& other) const;
  bool operator!=(const LOD& other) const { return !(*this == other); }

private:
  std::shared_ptr<LOD_impl> impl_;
};

class TileInfo {
public:
  TileInfo();
  explicit TileInfo(std::shared_ptr<Tile_info_impl> impl);
  TileInfo(const TileInfo& other);
  TileInfo(TileInfo&& other) noexcept;
  TileInfo& operator=(const TileInfo& other);
  TileInfo& operator=(TileInfo&& other) noexcept;
  virtual ~TileInfo();

  int rows() const;
  void setRows(const int& rows);
  int cols() const;
  void setCols(const int& cols);
  int dpi() const;
  void setDpi(const int& dpi);
  QList<LOD> lods() const;
  void setLODs(const QList<LOD>& lods);
  Point origin() const;
  void setOrigin(const Point& origin);

  // Scalars are overwritten (0 when missing), origin and spatial reference
  // kept when absent, levels appended to those already held.
  void fromJson(const QString& json);
  QString toString() const;
  bool isEmpty() const;
  void clear();
  bool operator==(const TileInfo& other) const;
  bool operator!=(const TileInfo& other) const { return !(*this == other); }

  // Whether a tiled layer can draw from the scheme: positive tile size and
  // at least one level, every level with a finite positive resolution and
  // scale.
  bool isUsable() const;

private:
  std::shared_ptr<Tile_info_impl> impl_;
};

} // namespace Gavlin
