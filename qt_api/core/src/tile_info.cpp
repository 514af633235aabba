// Tiling scheme values read from a service's "tileInfo" JSON. Each value
// owns its record; copies make a fresh record so that a layer's scheme is
// never changed through a copy handed to the application.
#include "qt_api/tile_info.h"

#include <cmath>

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

class LOD_impl {
public:
  int level = -1;
  double resolution = std::nan("");
  double scale = std::nan("");
};

class Tile_info_impl {
public:
  virtual ~Tile_info_impl() = default;
  int rows = 0;
  int cols = 0;
  int dpi = 0;
  QString format;
  double compression_quality = 0;
  Point origin;
  SpatialReference spatial_reference;
  QList<LOD> lods;
};

namespace {

QString number_text(double v) { return QString::number(v, 'g', 6); }

// A moved-from value answers the defaults of a fresh one.
const LOD_impl& lod_defaults()
{
  static const LOD_impl defaults;
  return defaults;
}

const Tile_info_impl& tile_info_defaults()
{
  static const Tile_info_impl defaults;
  return defaults;
}

const Tile_info_impl& readable(const std::shared_ptr<Tile_info_impl>& impl)
{
  return impl ? *impl : tile_info_defaults();
}

} // namespace

// --- LOD ---

LOD::LOD() : impl_(std::make_shared<LOD_impl>()) {}
LOD::LOD(const LOD& other) : impl_(std::make_shared<LOD_impl>(other.impl_ ? *other.impl_ : lod_defaults())) {}
LOD::LOD(LOD&& other) noexcept = default;
LOD& LOD::operator=(const LOD& other)
{
  if (this != &other)
    impl_ = std::make_shared<LOD_impl>(other.impl_ ? *other.impl_ : lod_defaults());
  return *this;
}
LOD& LOD::operator=(LOD&& other) noexcept = default;
LOD::~LOD() = default;

int LOD::level() const { return (impl_ ? *impl_ : lod_defaults()).level; }
double LOD::resolution() const { return (impl_ ? *impl_ : lod_defaults()).resolution; }
double LOD::scale() const { return (impl_ ? *impl_ : lod_defaults()).scale; }

// Setters give a moved-from value a record again.
void LOD::setLevel(const int& level)
{
  if (!impl_)
    impl_ = std::make_shared<LOD_impl>();
  impl_->level = level;
}
void LOD::setResolution(const double& resolution)
{
  if (!impl_)
    impl_ = std::make_shared<LOD_impl>();
  impl_->resolution = resolution;
}
void LOD::setScale(const double& scale)
{
  if (!impl_)
    impl_ = std::make_shared<LOD_impl>();
  impl_->scale = scale;
}

void LOD::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  setLevel(variant_to_int(map.value(QStringLiteral("level"))));
  setResolution(map.value(QStringLiteral("resolution")).toDouble());
  setScale(map.value(QStringLiteral("scale")).toDouble());
}

QString LOD::toString() const
{
  return QStringLiteral("LOD [level=%1, resolution=%2, scale=%3]")
      .arg(level())
      .arg(number_text(resolution()), number_text(scale()));
}

bool LOD::isEmpty() const { return level() == -1 && std::isnan(resolution()) && std::isnan(scale()); }

void LOD::clear() { impl_ = std::make_shared<LOD_impl>(); }

bool LOD::operator==(const LOD& other) const { return toString().compare(other.toString(), Qt::CaseInsensitive) == 0; }

// --- TileInfo ---

TileInfo::TileInfo() : impl_(std::make_shared<Tile_info_impl>()) {}
TileInfo::TileInfo(std::shared_ptr<Tile_info_impl> impl) : impl_(std::move(impl)) {}
TileInfo::TileInfo(const TileInfo& other) : impl_(std::make_shared<Tile_info_impl>(readable(other.impl_))) {}
TileInfo::TileInfo(TileInfo&& other) noexcept = default;
TileInfo& TileInfo::operator=(const TileInfo& other)
{
  if (this != &other)
    impl_ = std::make_shared<Tile_info_impl>(readable(other.impl_));
  return *this;
}
TileInfo& TileInfo::operator=(TileInfo&& other) noexcept = default;
TileInfo::~TileInfo() = default;

int TileInfo::rows() const { return readable(impl_).rows; }
int TileInfo::cols() const { return readable(impl_).cols; }
int TileInfo::dpi() const { return readable(impl_).dpi; }
QList<LOD> TileInfo::lods() const { return readable(impl_).lods; }
Point TileInfo::origin() const { return readable(impl_).origin; }

namespace {
Tile_info_impl& writable(std::shared_ptr<Tile_info_impl>& impl)
{
  if (!impl)
    impl = std::make_shared<Tile_info_impl>();
  return *impl;
}
} // namespace

void TileInfo::setRows(const int& rows) { writable(impl_).rows = rows; }
void TileInfo::setCols(const int& cols) { writable(impl_).cols = cols; }
void TileInfo::setDpi(const int& dpi) { writable(impl_).dpi = dpi; }
void TileInfo::setLODs(const QList<LOD>& lods) { writable(impl_).lods = lods; }
void TileInfo::setOrigin(const Point& origin) { writable(impl_).origin = origin; }

void TileInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Tile_info_impl& d = writable(impl_);
  d.rows = variant_to_int(map.value(QStringLiteral("rows")));
  d.cols = variant_to_int(map.value(QStringLiteral("cols")));
  d.dpi = variant_to_int(map.value(QStringLiteral("dpi")));
  const QVariant format = map.value(QStringLiteral("format"));
  d.format = format.canConvert<QString>() ? format.toString() : QString();
  d.compression_quality = map.value(QStringLiteral("compressionQuality")).toDouble();

  const QVariantMap origin = map.value(QStringLiteral("origin")).toMap();
  if (!origin.isEmpty())
    d.origin = GeometryEngine::fromJsonToPoint(variant_map_to_json(origin));

  const QVariantList lods = map.value(QStringLiteral("lods")).toList();
  for (const QVariant& element : lods) {
    LOD lod;
    lod.fromJson(variant_to_json(element));
    d.lods.append(lod);
  }

  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    d.spatial_reference.fromJson(variant_map_to_json(sr));
}

QString TileInfo::toString() const
{
  const Tile_info_impl& d = readable(impl_);
  QString lods;
  for (const LOD& lod : d.lods)
    lods += QLatin1Char('{') + lod.toString() + QLatin1Char('}');
  return QStringLiteral("TileInfo [rows=") + QString::number(d.rows) + QStringLiteral(", cols=") +
         QString::number(d.cols) + QStringLiteral(", compressionQuality=") + number_text(d.compression_quality) +
         QStringLiteral(", dpi=") + QString::number(d.dpi) + QStringLiteral(", format=") + d.format +
         QStringLiteral(", lods=") + lods + QStringLiteral(", origin={") + number_text(d.origin.x()) +
         QLatin1Char(',') + number_text(d.origin.y()) + QStringLiteral("}, spatialReference={") +
         QString::number(d.spatial_reference.wkid()) + QLatin1Char(',') + d.spatial_reference.text() +
         QStringLiteral("}]");
}

bool TileInfo::isEmpty() const
{
  const Tile_info_impl& d = readable(impl_);
  return d.rows == 0 && d.cols == 0 && d.dpi == 0 && d.format.isEmpty() && d.compression_quality == 0 &&
         d.origin.isEmpty() && d.spatial_reference.isEmpty() && d.lods.isEmpty();
}

void TileInfo::clear() { impl_ = std::make_shared<Tile_info_impl>(); }

bool TileInfo::operator==(const TileInfo& other) const
{
  return toString().compare(other.toString(), Qt::CaseInsensitive) == 0;
}

bool TileInfo::isUsable() const
{
  if (!impl_ || impl_->rows <= 0 || impl_->cols <= 0 || impl_->lods.isEmpty())
    return false;
  for (const LOD& lod : impl_->lods) {
    const double r = lod.resolution();
    const double s = lod.scale();
    if (!(std::isfinite(r) && r > 0 && std::isfinite(s) && s > 0))
      return false;
  }
  return true;
}

} // namespace Gavlin
