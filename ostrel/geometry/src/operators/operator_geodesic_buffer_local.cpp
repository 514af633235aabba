// Streams geometries through the geodesic bufferer, one distance per
// geometry while there are distances and the last one after that.
#include "operator_geodesic_buffer_local.h"

#include "geodesy/geodesic_bufferer.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_cursor.h"
#include "geometry/operators/operator_union.h"
#include "geometry/spatial_reference.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Geometry> Operator_geodesic_buffer::execute(
    const std::shared_ptr<Geometry>& geometry, const std::shared_ptr<Spatial_reference>& sr,
    Geodetic_curve::Type curve_type, double distance, double max_deviation, bool union_result,
    Progress_tracker* progress) const
{
  return execute_on_one_geometry(geometry, [&](const std::shared_ptr<Geometry_cursor>& input) {
    return execute(input, sr, curve_type, std::vector<double>{distance}, max_deviation, false,
                   union_result, progress);
  });
}

std::shared_ptr<Geometry_cursor>
Operator_geodesic_buffer_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                        const std::shared_ptr<Spatial_reference>& sr,
                                        Geodetic_curve::Type curve_type,
                                        const std::vector<double>& distances, double max_deviation,
                                        bool, bool union_result, Progress_tracker* progress) const
{
  // Distances in metres mean nothing without a spheroid; and next() needs
  // at least one distance to hand out.
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local || distances.empty() ||
      !geometries)
    throw_invalid_argument_exception("");
  auto cursor = std::make_shared<Operator_geodesic_buffer_cursor>(
      geometries, sr, curve_type, progress, distances, max_deviation);
  if (!union_result)
    return cursor;
  return Operator_union::local()->execute(cursor, sr, progress);
}

Operator_geodesic_buffer_cursor::Operator_geodesic_buffer_cursor(
    std::shared_ptr<Geometry_cursor> input, std::shared_ptr<Spatial_reference> sr,
    Geodetic_curve::Type curve_type, const Progress_tracker* progress,
    std::vector<double> distances, double max_deviation)
    : m_input(std::move(input)), m_sr(std::move(sr)), m_curve_type(curve_type),
      m_progress(progress), m_distances(std::move(distances)), m_max_deviation(max_deviation)
{
}

std::shared_ptr<Geometry> Operator_geodesic_buffer_cursor::next()
{
  std::shared_ptr<Geometry> geometry = m_input->next();
  if (!geometry)
    return nullptr;
  m_index = m_input->get_geometry_ID();
  if (m_distance_index + 1 < static_cast<int>(m_distances.size()))
    ++m_distance_index;
  return Geodesic_bufferer::buffer(geometry, m_sr, m_curve_type,
                                   m_distances[static_cast<size_t>(m_distance_index)],
                                   m_max_deviation, &m_progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
