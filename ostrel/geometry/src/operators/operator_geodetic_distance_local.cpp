// Geodetic distance between points and multipoints: checks, then the
// calculator's nearest pair. An empty operand has no distance (NaN), as
// every measure of an empty geometry.
#include "operator_geodetic_distance_local.h"

#include "geodesy/geodetic_distance_calculator.h"

#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

bool is_point_set(const Geometry& g)
{
  const int type = g.get_geometry_type();
  return type == Geometry::enum_point || type == Geometry::enum_multi_point;
}

// The geometry as a multipoint: a point becomes a one-point multipoint, a
// multipoint is borrowed (the caller keeps it; nothing here changes it).
std::shared_ptr<Geometry> as_multi_point(const Geometry& g)
{
  if (g.get_geometry_type() == Geometry::enum_point) {
    auto mp = std::make_shared<Multi_point>();
    mp->add(static_cast<const Point&>(g));
    return mp;
  }
  return std::shared_ptr<Geometry>(std::shared_ptr<Geometry>{}, const_cast<Geometry*>(&g));
}

} // namespace

double Operator_geodetic_distance_local::execute(const Geometry& first, const Geometry& second,
                                                 const std::shared_ptr<Spatial_reference>& sr,
                                                 Geodetic_curve::Type curve_type,
                                                 Progress_tracker*) const
{
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (!is_point_set(first) || !is_point_set(second))
    throw_invalid_argument_exception(
        "geodetic_distance: Only point and multipoints are presently supported.");
  if (first.is_empty() || second.is_empty())
    return std::numeric_limits<double>::quiet_NaN();
  const GeodeticDistanceCalculator calculator(sr, curve_type, nullptr);
  return calculator.calculate(as_multi_point(first), as_multi_point(second));
}

} // namespace Geometry
} // namespace Wexo_ostrel
