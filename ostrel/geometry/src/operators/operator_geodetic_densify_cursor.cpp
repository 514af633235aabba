// Each geometry of the input goes through the geodetic densifier with the
// limits the operator was called with.
#include "operator_geodetic_densify_cursor.h"

#include "geodesy/geodetic_densify.h"
#include "geometry/spatial_reference.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

Operator_geodetic_densify_cursor::Operator_geodetic_densify_cursor(
    std::shared_ptr<Geometry_cursor> input, std::shared_ptr<Spatial_reference> sr,
    Geodetic_curve::Type curve, double max_length, double max_deviation, double third_limit,
    const Progress_tracker* progress)
    : Operator_geometry_cursor(std::move(input), progress), m_spatial_reference(std::move(sr)),
      m_curve_type(curve), m_max_length(max_length), m_max_deviation(max_deviation),
      m_third_limit(third_limit)
{
}

std::shared_ptr<Geometry>
Operator_geodetic_densify_cursor::geodetic_densify(const std::shared_ptr<Geometry>& geometry)
{
  return Geodetic_densify::densify(geometry, m_spatial_reference, m_curve_type, m_max_length,
                                   m_max_deviation, progress());
}

std::shared_ptr<Geometry>
Operator_geodetic_densify_cursor::process_geometry(const std::shared_ptr<Geometry>& geometry)
{
  return geodetic_densify(geometry);
}

} // namespace Geometry
} // namespace Wexo_ostrel
