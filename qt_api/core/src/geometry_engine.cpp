// JSON of public geometries through the geometry engine's JSON operators,
// and their projection through its projection operator;
// the envelope and point readers take the service's loose JSON (numbers as
// text, missing members) through the variant conversion instead.
#include "qt_api/geometry_engine.h"

#include "qt_api/json_conversion.h"

#include "geometry/map_geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_project.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Translates public geometries to and from JSON, projects them, and maps geometry types to their
// service names. General geometries go through the core operators, with failures turned into a
// null geometry or string, while envelopes and points are read member by member so that loose
// input still works. The position of a name in this table is the numeric value of its
// GeometryType, so the order must follow that enum; slot 0 is a filler.
const char* const type_names[] = {"",
                                  "wexoGeometryPoint",
                                  "wexoGeometryLine",
                                  "wexoGeometryEnvelope",
                                  "wexoGeometryMultipoint",
                                  "wexoGeometryPolyline",
                                  "wexoGeometryPolygon"};

// A missing or null member counts as 0, and a number given as text is converted, so "12.5" reads
// as 12.5. The text NaN, in any case, comes back as a real NaN, which the callers take as the mark
// of an empty shape.
double coordinate(const QVariantMap& map, const char* key)
{
  const QVariant v = map.value(QLatin1String(key));
  if (!v.isValid() || v.isNull())
    return 0.0;
  if (v.type() == QVariant::String && v.toString().compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
    return std::numeric_limits<double>::quiet_NaN();
  return v.toDouble();
}

SpatialReference reference_of(const QVariantMap& map)
{
  const QVariant sr = map.value(QStringLiteral("spatialReference"));
  if (!sr.isValid())
    return SpatialReference();
  SpatialReference result;
  // The member is turned back into JSON text because SpatialReference parses text, not variants.
  result.fromJson(variant_to_json(sr));
  return result;
}

}  // namespace

Geometry GeometryEngine::fromJsonToGeometry(const QString& json)
{
  try {
    const auto read = core::Operator_import_from_JSON::local()->execute(0, core::Geometry::enum_unknown,
                                                                        json.toStdString(), nullptr);
    // Input can parse without yielding a geometry; that ends in the same null result as a parse
    // error.
    if (!read || !read->get_geometry())
      return Geometry();
    return Geometry(read->get_geometry(), SpatialReference::fromCore(read->get_spatial_reference()));
  } catch (...) {
    return Geometry();
  }
}

QString GeometryEngine::geometryToJson(const Geometry& geometry)
{
  if (geometry.isNull())
    return QString();
  try {
    // The local keeps its share of the reference while the operator works on the raw pointer.
    const auto sr = geometry.spatialReference().core();
    return QString::fromStdString(
        core::Operator_export_to_JSON::local()->execute(0, geometry.core().get(), sr.get(), nullptr));
  } catch (...) {
    return QString();
  }
}

Envelope GeometryEngine::fromJsonToEnvelope(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const double xmin = coordinate(map, "xmin"), ymin = coordinate(map, "ymin");
  const double xmax = coordinate(map, "xmax"), ymax = coordinate(map, "ymax");
  // One NaN among the four makes the envelope empty, whereas a missing member is just 0: xmin
  // "1.5", ymin 2 and xmax 3 alone give 1.5, 2, 3, 0.
  if (std::isnan(xmin) || std::isnan(ymin) || std::isnan(xmax) || std::isnan(ymax))
    return Envelope();
  return Envelope(xmin, ymin, xmax, ymax, reference_of(map));
}

Point GeometryEngine::fromJsonToPoint(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const double x = coordinate(map, "x");
  // Only x decides whether the point is empty; y is not tested.
  if (std::isnan(x))
    return Point();
  return Point(x, coordinate(map, "y"), reference_of(map));
}

Geometry GeometryEngine::project(const Geometry& geometry, const SpatialReference& target)
{
  const std::shared_ptr<core::Geometry> shape = geometry.core();
  const std::shared_ptr<core::Spatial_reference> from = geometry.spatialReference().core();
  const std::shared_ptr<core::Spatial_reference> to = target.core();
  // Without a known source and target there is nothing to convert between. The result is then
  // null, not the input relabelled with the target reference.
  if (!shape || !from || !to || target.text().isEmpty())
    return Geometry();
  try {
    const auto transformation = core::Projection_transformation::create(from, to);
    const std::shared_ptr<core::Geometry> projected =
        core::Operator_project::local()->execute(shape, transformation, nullptr);
    // Values share their core until one changes it, so the input handed
    // back unchanged is as good as a copy.
    return projected ? Geometry(projected, target) : Geometry();
  } catch (const std::exception&) {
    // A pair the engine cannot convert gives no geometry, never an
    // unprojected one.
    return Geometry();
  }
}

QString GeometryEngine::toStringfromGeometryType(GeometryType type)
{
  const int i = static_cast<int>(type);
  // The bounds keep the index inside the table and leave out the filler: type 4 gives
  // wexoGeometryMultipoint, while 0 or 7 gives a null string.
  if (i < 1 || i > 6)
    return QString();
  return QString::fromLatin1(type_names[i]);
}

GeometryType GeometryEngine::toGeometryTypefromString(const QString& name)
{
  // Starting at 1 keeps an empty name from matching the filler. The match is case-sensitive, and
  // an unknown name falls through to the general type.
  for (int i = 1; i <= 6; ++i)
    if (name == QLatin1String(type_names[i]))
      return static_cast<GeometryType>(i);
  return GeometryType::Geometry;
}

}  // namespace Gavlin
