// The geodesic half of the public geometry engine: lengths and areas on the
// spheroid of a geometry's reference, densifying along geodesics, moving
// points and measuring between them, and geodesic ellipses and sectors.
// Lengths cross to the core in meters, angles in radians.
#include "qt_api/geometry/geometry_engine.h"

#include "geometry_engine_support.h"
#include "qt_api/geometry/unit.h"

#include "geometry/geodetic_curve.h"
#include "geometry/geodetic_utils.h"
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/operators/operator_geodetic_densify.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/point_2d.h"

#include <cmath>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

using engine::guarded;
using engine::set_error;
using engine::wrap;

// Each public operation here tests its inputs first, then converts lengths to meters and angles to
// radians, calls a core operator or utility, and converts or wraps what comes back. A refused
// input ends the call early with a failure result: -1.0, an empty list, a default distance result
// or a null geometry. The two figure makers share one set of parameter tests, and the conversions
// and the core type choice rely on those tests having passed. No state is kept between calls apart
// from the error text that set_error stores.
constexpr double degrees_to_radians = 0.017453292519943295;
constexpr double radians_to_degrees = 57.29577951308232;
constexpr auto geodesic = core::Geodetic_curve::geodesic;

// The figures' vertex count follows from the segment length; this caps it
// at what the core can store, whatever the length.
constexpr std::uint64_t max_figure_points = core::Geodetic_utils::max_figure_point_count;

// A null unit counts as not linear, so a caller that accepts null as meters has to test for null
// itself before calling this.
bool is_linear(const Unit* unit) { return unit && unit->unitType() == UnitTypeLinear; }

// A null unit is taken as meters.
double to_meters(double value, Unit* unit)
{
  if (!unit)
    return value;
  LinearUnit meter(9001);
  return Unit::convertUnits(value, unit, &meter);
}

// Relies on figure_parameters_usable having refused every type but multipoint, polyline and
// polygon. The default branch therefore stands for polygon alone, and a new figure type needs a
// case here as well as a place in that test.
core::Geometry::Geometry_type core_figure_type(GeometryType type)
{
  switch (type) {
  case GeometryType::MultiPoint:
    return core::Geometry::enum_multi_point;
  case GeometryType::Polyline:
    return core::Geometry::enum_polyline;
  default:
    return core::Geometry::enum_polygon;
  }
}

// The tests both figures share, in their order; false with the message
// stored (or none for an empty centre).
template <class Parameters>
bool figure_parameters_usable(const Parameters& p, const char* name)
{
  // The template needs only the accessors that the ellipse and sector parameters have in common.
  // The name goes into the text of a failed spatial reference check, so that the caller can tell
  // which figure was refused.
  if (p.isEmpty()) {
    set_error(QStringLiteral("Input parameters cannot be empty."));
    return false;
  }
  // No unit (set to null, or dropped by clear) means meters.
  if (p.unit() && !is_linear(p.unit())) {
    set_error(QStringLiteral("Unit for axis length should be in Linear units."));
    return false;
  }
  const GeometryType type = p.geometryType();
  if (type != GeometryType::MultiPoint && type != GeometryType::Polyline && type != GeometryType::Polygon) {
    set_error(QStringLiteral("Output geometry type must be polygon, polyline or multipoint"));
    return false;
  }
  // Returns without touching the error text, so whatever an earlier call stored there stays.
  if (p.center().isEmpty())
    return false;
  if (!engine::check_spatial_reference({p.center()}, QLatin1String(name)))
    return false;
  // A length that is NaN (the default) or not positive would bound nothing
  // and let the count run to the cap.
  if (!(p.maxSegmentLength() > 0.0)) {
    set_error(engine::bad_segment_length);
    return false;
  }
  return true;
}

} // namespace

// Without a unit the result is in meters, whatever the unit of the geometry's reference;
// geodesicArea differs in this. A failure gives -1.0, which no real length can equal, and guarded
// gives the same when the core throws.
double GeometryEngine::geodesicLength(const Geometry& geometry, LinearUnit* unit)
{
  return guarded(-1.0, [&] {
    // Has to stay ahead of the core call, which dereferences the geometry's core pointer.
    if (geometry.isEmpty()) {
      set_error(engine::inputs_empty);
      return -1.0;
    }
    if (!engine::check_spatial_reference({geometry}, QStringLiteral("geodesicLength")))
      return -1.0;
    const double meters = core::Operator_geodetic_length::local()->execute(
        *geometry.core(), geometry.spatialReference().core(), geodesic, nullptr);
    return unit ? unit->convertFromMeters(meters) : meters;
  });
}

// The unit of the result is chosen in three steps: the caller's unit, else the square of the
// reference's own linear unit, else square meters. Two references can therefore give different
// numbers for the same ground when no unit is passed.
double GeometryEngine::geodesicArea(const Geometry& geometry, AreaUnit* unit)
{
  return guarded(-1.0, [&] {
    if (geometry.isEmpty()) {
      set_error(engine::input_empty);
      return -1.0;
    }
    if (!engine::check_spatial_reference({geometry}, QStringLiteral("geodesicArea")))
      return -1.0;
    const SpatialReference sr = geometry.spatialReference();
    const double square_meters =
        core::Operator_geodetic_area::local()->execute(*geometry.core(), sr.core(), geodesic, nullptr);
    if (unit)
      return unit->convertFromSquareMeters(square_meters);
    // Square units of a projected system; square meters of a geographic one.
    const Unit* own = sr.unit();
    if (own && own->unitType() == UnitTypeLinear) {
      // The factor is a ratio of lengths, so an area divides by its square: with a factor of
      // 0.3048, 100 square meters become 100 / 0.09290304, about 1076.39.
      const double factor = own->unitToBaseFactor();
      return square_meters / (factor * factor);
    }
    return square_meters;
  });
}

// The length is read in the given unit or, without one, in the unit of the geometry's reference,
// not in meters as in the other operations. The result carries the input's spatial reference.
Geometry GeometryEngine::geodesicDensifyGeometry(const Geometry& geometry, const double& maxSegmentLength, Unit* unit)
{
  if (geometry.isEmpty()) {
    set_error(engine::input_empty);
    return Geometry();
  }
  if (!engine::check_spatial_reference({geometry}, QStringLiteral("geodesicDensifyGeometry")))
    return Geometry();
  if (!(maxSegmentLength > 0.0)) {
    set_error(engine::bad_segment_length);
    return Geometry();
  }
  if (unit && unit->unitType() != UnitTypeLinear) {
    set_error(QStringLiteral("unit for maxSegmentLength has to be a LinearUnit."));
    return Geometry();
  }
  const SpatialReference sr = geometry.spatialReference();
  Unit* length_unit = unit ? unit : sr.unit();
  // A unit passed by the caller is known to be linear by now, so this fails only when the
  // reference's own unit is used and is missing or angular, as for a geographic system. The caller
  // then has to name a unit.
  if (!is_linear(length_unit)) {
    set_error(QStringLiteral("Unable to determine the unit for maxSegmentLength."));
    return Geometry();
  }
  try {
    const double meters = to_meters(maxSegmentLength, length_unit);
    return wrap(core::Operator_geodetic_densify_by_length::local()->execute(geometry.core(), meters, sr.core(),
                                                                            geodesic, nullptr),
                sr);
  } catch (...) {
    return Geometry();
  }
}

// The result has one point for each input, in the same order, all in the first point's reference.
// Only x and y are carried over; a refused input or a core exception gives an empty list.
QList<Point> GeometryEngine::geodesicMovePoints(const QList<Point>& points, const double& distance,
                                                const double& azimuth, Unit* unit)
{
  return guarded(QList<Point>(), [&] {
    QList<Point> moved;
    QList<Geometry> geometries;
    for (const Point& p : points)
      geometries.append(p);
    // Also what protects points.first() below: the check refuses an empty list.
    if (!engine::check_spatial_reference(geometries, QStringLiteral("geodesicMovePoints")))
      return moved;
    const SpatialReference sr = points.first().spatialReference();
    if (unit && unit->unitType() != UnitTypeLinear) {
      set_error(QStringLiteral("Distance must be specified in Linear Units."));
      return moved;
    }
    const double meters = unit ? to_meters(distance, unit) : distance;
    std::vector<core::Point_2D> xy;
    xy.reserve(static_cast<std::size_t>(points.size()));
    for (const Point& p : points)
      xy.emplace_back(p.x(), p.y());
    // The core overwrites the coordinates in place, so xy holds the moved positions from here on.
    // The azimuth arrives in degrees: 90 is passed on as about 1.5708.
    core::Geodetic_utils::move_points_by_distance(sr.core(), xy.data(), xy.size(), meters, azimuth * degrees_to_radians,
                                                  geodesic);
    for (const core::Point_2D& p : xy)
      moved.append(Point(p.x, p.y, sr));
    return moved;
  });
}

// Both azimuths come back in degrees. The distance is in the given unit, or in meters when unit is
// null, and the result is handed that same pointer, null included.
GeodesicDistanceResult GeometryEngine::geodesicDistanceBetweenPoints(const Point& point1, const Point& point2,
                                                                     Unit* unit)
{
  return guarded(GeodesicDistanceResult(), [&] {
    if (point1.isEmpty() || point2.isEmpty()) {
      set_error(QStringLiteral("Input points cannot be empty."));
      return GeodesicDistanceResult();
    }
    if (!engine::check_spatial_reference({point1, point2}, QStringLiteral("geodesicDistanceBetweenPoints")))
      return GeodesicDistanceResult();
    if (unit && unit->unitType() != UnitTypeLinear) {
      set_error(QStringLiteral("Unit for return distance should be in Linear units."));
      return GeodesicDistanceResult();
    }
    double azimuth = 0.0, back_azimuth = 0.0;
    // The first point's reference serves for both, which holds because the check above refuses
    // points whose references differ. The two azimuths are output arguments, filled by the call in
    // radians.
    double meters = core::Geodetic_utils::calculate_distance_and_azimuth(
        point1.spatialReference().core(), core::Point_2D(point1.x(), point1.y()),
        core::Point_2D(point2.x(), point2.y()), geodesic, azimuth, back_azimuth);
    // The reverse of to_meters, with source and target swapped.
    if (unit) {
      LinearUnit meter(9001);
      meters = Unit::convertUnits(meters, &meter, unit);
    }
    return GeodesicDistanceResult(meters, unit, azimuth * radians_to_degrees, back_azimuth * radians_to_degrees);
  });
}

Geometry GeometryEngine::createGeodesicEllipse(const GeodesicEllipseParameters& parameters)
{
  if (!figure_parameters_usable(parameters, "createGeodesicEllipse"))
    return Geometry();
  try {
    // One unit applies to both semi-axes and to the maximum segment length; null leaves all three
    // in meters.
    Unit* unit = parameters.unit();
    const double a = to_meters(parameters.semiAxis1Length(), unit);
    double b = to_meters(parameters.semiAxis2Length(), unit);
    // A missing (NaN) second semi-axis, like 0, makes a circle.
    if (b == 0.0 || std::isnan(b))
      b = a;
    const Point center = parameters.center();
    const SpatialReference sr = center.spatialReference();
    return wrap(core::Geodetic_utils::construct_geodesic_ellipse2(
                    core_figure_type(parameters.geometryType()), sr.core(), core::Point_2D(center.x(), center.y()), a,
                    b, parameters.axisDirection() * degrees_to_radians, to_meters(parameters.maxSegmentLength(), unit),
                    max_figure_points, nullptr),
                sr);
  } catch (...) {
    return Geometry();
  }
}

// Takes the same path as createGeodesicEllipse, with two more angles, the start direction and the
// sector angle, both given in degrees.
Geometry GeometryEngine::createGeodesicSector(const GeodesicSectorParameters& parameters)
{
  if (!figure_parameters_usable(parameters, "createGeodesicSector"))
    return Geometry();
  try {
    Unit* unit = parameters.unit();
    const double a = to_meters(parameters.semiAxis1Length(), unit);
    double b = to_meters(parameters.semiAxis2Length(), unit);
    // A zero or NaN second semi-axis takes the first one's length, so 500 and NaN give a sector of
    // a circle of radius 500. NaN needs its own test because it never equals 0.0.
    if (b == 0.0 || std::isnan(b))
      b = a;
    const Point center = parameters.center();
    const SpatialReference sr = center.spatialReference();
    return wrap(core::Geodetic_utils::construct_geodesic_sector2(
                    core_figure_type(parameters.geometryType()), sr.core(), core::Point_2D(center.x(), center.y()), a,
                    b, parameters.axisDirection() * degrees_to_radians,
                    parameters.startDirection() * degrees_to_radians, parameters.sectorAngle() * degrees_to_radians,
                    to_meters(parameters.maxSegmentLength(), unit), max_figure_points, nullptr),
                sr);
  } catch (...) {
    return Geometry();
  }
}

} // namespace Gavlin
