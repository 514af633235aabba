// The export parameters and their job fields. The scale range is written
// with six significant digits, as recovery folders made earlier were named
// after that text; the task matches levels from the held doubles.
#include "qt_api/export_tile_cache_parameters.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/gp_values.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gavlin {

struct Export_tile_cache_parameters_impl {
  bool create_as_tile_package = true;
  bool recompress_tile_cache = false;
  int recompression_quality = 0;
  double min_scale = std::numeric_limits<double>::quiet_NaN();
  double max_scale = std::numeric_limits<double>::quiet_NaN();
  int min_level_of_detail = -1;
  int max_level_of_detail = -1;
  Geometry extent;
};

namespace {

// The area of interest as the job reads it: a polygon in WKID 4326, in the
// value form of a feature record set; null when the extent gives none.
QVariant area_of_interest(const Geometry& extent)
{
  Geometry polygon;
  if (extent.geometryType() == GeometryType::Envelope) {
    const Envelope box(extent);
    const QList<QPointF> ring{{box.xMin(), box.yMax()},
                              {box.xMax(), box.yMax()},
                              {box.xMax(), box.yMin()},
                              {box.xMin(), box.yMin()},
                              {box.xMin(), box.yMax()}};
    polygon = Polygon(QList<QList<QPointF>>{ring}, extent.spatialReference());
  } else if (extent.geometryType() == GeometryType::Polygon) {
    polygon = extent;
  } else {
    return QVariant();
  }
  const Geometry projected = GeometryEngine::project(polygon, SpatialReference(4326));
  if (projected.isEmpty())
    return QVariant();
  GPFeatureRecordSetLayer records(nullptr);
  records.setGeometryType(GeometryType::Polygon);
  records.addGraphic(new Graphic(projected, Symbol(), &records));
  return records.generateValueParams();
}

// The geometry of an area of interest: a geometry object, or the record
// set form toJson writes (its first feature's geometry in the set's
// spatial reference), so that a written document reads back whole.
QVariantMap area_geometry(const QVariantMap& area)
{
  if (!area.contains(QStringLiteral("features")))
    return area;
  QVariantMap geometry =
      area.value(QStringLiteral("features")).toList().value(0).toMap().value(QStringLiteral("geometry")).toMap();
  if (!geometry.isEmpty() && !geometry.contains(QStringLiteral("spatialReference")) &&
      area.contains(QStringLiteral("spatialReference")))
    geometry.insert(QStringLiteral("spatialReference"), area.value(QStringLiteral("spatialReference")));
  return geometry;
}

// A level read from text that truncates to an int (NaN does not).
bool is_level(double value) { return value > -2147483649.0 && value < 2147483648.0; }

} // namespace

ExportTileCacheParameters::ExportTileCacheParameters() : impl_(std::make_unique<Export_tile_cache_parameters_impl>()) {}

ExportTileCacheParameters::ExportTileCacheParameters(const Geometry& extent, const double& minScale,
                                                     const double& maxScale, const bool& createAsTilePackage)
    : ExportTileCacheParameters()
{
  impl_->extent = extent;
  impl_->min_scale = minScale;
  impl_->max_scale = maxScale;
  impl_->create_as_tile_package = createAsTilePackage;
}

ExportTileCacheParameters::ExportTileCacheParameters(const Geometry& extent, const int& minLevelOfDetail,
                                                     const int& maxLevelOfDetail, const bool& createAsTilePackage)
    : ExportTileCacheParameters()
{
  impl_->extent = extent;
  impl_->min_level_of_detail = minLevelOfDetail;
  impl_->max_level_of_detail = maxLevelOfDetail;
  impl_->create_as_tile_package = createAsTilePackage;
}

ExportTileCacheParameters::ExportTileCacheParameters(const ExportTileCacheParameters& other)
    : impl_(std::make_unique<Export_tile_cache_parameters_impl>(*other.impl_))
{
}
ExportTileCacheParameters::ExportTileCacheParameters(ExportTileCacheParameters&& other) noexcept
    : impl_(std::move(other.impl_))
{
}
ExportTileCacheParameters& ExportTileCacheParameters::operator=(const ExportTileCacheParameters& other)
{
  if (this != &other)
    impl_ = std::make_unique<Export_tile_cache_parameters_impl>(*other.impl_);
  return *this;
}
ExportTileCacheParameters& ExportTileCacheParameters::operator=(ExportTileCacheParameters&& other) noexcept
{
  impl_ = std::move(other.impl_);
  return *this;
}
ExportTileCacheParameters::~ExportTileCacheParameters() = default;

bool ExportTileCacheParameters::isCreateAsTilePackage() const { return impl_->create_as_tile_package; }
void ExportTileCacheParameters::setCreateAsTilePackage(const bool& value) { impl_->create_as_tile_package = value; }
double ExportTileCacheParameters::minScale() const { return impl_->min_scale; }
void ExportTileCacheParameters::setMinScale(const double& scale) const { impl_->min_scale = scale; }
double ExportTileCacheParameters::maxScale() const { return impl_->max_scale; }
void ExportTileCacheParameters::setMaxScale(const double& scale) const { impl_->max_scale = scale; }
int ExportTileCacheParameters::minLevelOfDetail() const { return impl_->min_level_of_detail; }
void ExportTileCacheParameters::setMinLevelOfDetail(const int& level) const { impl_->min_level_of_detail = level; }
int ExportTileCacheParameters::maxLevelOfDetail() const { return impl_->max_level_of_detail; }
void ExportTileCacheParameters::setMaxLevelOfDetail(const int& level) const { impl_->max_level_of_detail = level; }
Geometry ExportTileCacheParameters::extent() const { return impl_->extent; }
void ExportTileCacheParameters::setExtent(const Geometry& extent) { impl_->extent = extent; }
bool ExportTileCacheParameters::recompressTileCache() const { return impl_->recompress_tile_cache; }
void ExportTileCacheParameters::setRecompressTileCache(const bool& value) { impl_->recompress_tile_cache = value; }
int ExportTileCacheParameters::recompressionQuality() const { return impl_->recompression_quality; }
void ExportTileCacheParameters::setRecompressionQuality(const int& value) { impl_->recompression_quality = value; }

bool ExportTileCacheParameters::isEmpty() const
{
  return impl_->extent.isEmpty() && impl_->recompression_quality == 0 && !impl_->recompress_tile_cache;
}

void ExportTileCacheParameters::clear()
{
  impl_->extent.clear();
  impl_->create_as_tile_package = false;
  impl_->recompress_tile_cache = false;
  impl_->recompression_quality = 0;
  impl_->min_scale = impl_->max_scale = std::numeric_limits<double>::quiet_NaN();
  impl_->min_level_of_detail = impl_->max_level_of_detail = -1;
}

QString ExportTileCacheParameters::exportTypeToString(const ExportBy& type)
{
  switch (type) {
  case ExportBy::Resolution:
    return QStringLiteral("resolution");
  case ExportBy::Scale:
    return QStringLiteral("scale");
  default:
    return QStringLiteral("levelId");
  }
}

ExportTileCacheParameters::ExportBy ExportTileCacheParameters::exportTypeFromString(const QString& text)
{
  if (text == QLatin1String("resolution"))
    return ExportBy::Resolution;
  if (text == QLatin1String("scale"))
    return ExportBy::Scale;
  return ExportBy::LevelId;
}

QMap<QString, QVariant> ExportTileCacheParameters::generateRequestParams() const
{
  const Export_tile_cache_parameters_impl& d = *impl_;
  QMap<QString, QVariant> fields;
  fields.insert(QStringLiteral("tile_package"), d.create_as_tile_package);
  if (!std::isnan(d.min_scale) && !std::isnan(d.max_scale)) {
    fields.insert(QStringLiteral("levels"),
                  QString::number(d.min_scale, 'g', 6) + QLatin1Char(';') + QString::number(d.max_scale, 'g', 6));
    fields.insert(QStringLiteral("exportBy"), exportTypeToString(ExportBy::Scale));
  }
  if (d.min_level_of_detail != -1 && d.max_level_of_detail != -1) {
    fields.insert(QStringLiteral("levels"),
                  QString::number(d.min_level_of_detail) + QLatin1Char(';') + QString::number(d.max_level_of_detail));
    fields.insert(QStringLiteral("exportBy"), exportTypeToString(ExportBy::LevelId));
  }
  fields.insert(QStringLiteral("optimizeTilesForSize"),
                d.recompress_tile_cache ? QStringLiteral("true") : QStringLiteral("false"));
  if (d.recompress_tile_cache)
    fields.insert(QStringLiteral("compressionQuality"), QString::number(d.recompression_quality));
  const QVariant area = area_of_interest(d.extent);
  if (area.isValid())
    fields.insert(QStringLiteral("area_of_interest"), area);
  return fields;
}

QString ExportTileCacheParameters::toJson() const { return variant_map_to_json(generateRequestParams()); }

uint ExportTileCacheParameters::hashValue() const { return qHash(toJson(), 0); }

void ExportTileCacheParameters::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Export_tile_cache_parameters_impl& d = *impl_;
  d.create_as_tile_package = map.value(QStringLiteral("tile_package")).toBool();
  QList<double> values;
  for (const QString& part : map.value(QStringLiteral("levels")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    values.append(part.toDouble());
  std::sort(values.begin(), values.end());
  // A range without values leaves the ranges as they were.
  const QString by = map.value(QStringLiteral("exportBy")).toString();
  if (!values.isEmpty() && by == QLatin1String("scale")) {
    d.min_scale = values.first();
    d.max_scale = values.last();
  } else if (!values.isEmpty() && by == QLatin1String("levelId") && is_level(values.first()) &&
             is_level(values.last())) {
    // Levels are truncated; a range reaching a level no int holds is left
    // as it was, as one without values is.
    d.min_level_of_detail = static_cast<int>(values.first());
    d.max_level_of_detail = static_cast<int>(values.last());
  }
  const QVariantMap area = map.value(QStringLiteral("area_of_interest")).toMap();
  if (!area.isEmpty())
    d.extent = GeometryEngine::fromJsonToGeometry(variant_map_to_json(area_geometry(area)));
  d.recompress_tile_cache = map.value(QStringLiteral("optimizeTilesForSize")).toBool();
  d.recompression_quality = variant_to_int(map.value(QStringLiteral("compressionQuality")));
}

} // namespace Gavlin
