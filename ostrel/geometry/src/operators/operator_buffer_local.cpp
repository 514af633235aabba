// The buffer operator: a thin cursor around the planar buffer engine, and
// the union of its results when asked.
#include "operator_buffer_local.h"

#include "construct/bufferer.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_cursor.h"
#include "geometry/operators/operator_union.h"

#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

// Buffers geometries by given distances, one at a time or as a stream. The single-geometry
// overload wraps its distance in a one-element list and goes through the cursor overload without a
// union. That overload builds an OperatorBufferCursor, which buffers one input geometry per
// next(), and passes it through the union operator when union_result is set.
std::shared_ptr<Geometry> Operator_buffer::execute(const std::shared_ptr<Geometry>& geometry,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   double distance,
                                                   Progress_tracker* progress) const
{
  const std::vector<double> distances(1, distance);
  return execute_on_one_geometry(geometry, [&](const std::shared_ptr<Geometry_cursor>& input) {
    return execute(input, sr, distances, false, progress);
  });
}

std::shared_ptr<Geometry_cursor>
Operator_buffer_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                               const std::shared_ptr<Spatial_reference>& sr,
                               const std::vector<double>& distances, bool union_result,
                               Progress_tracker* progress) const
{
  // The cursor reads a distance for every geometry; without one there is
  // nothing to buffer with.
  if (distances.empty())
    throw_invalid_argument_exception("");
  auto cursor = std::make_shared<OperatorBufferCursor>(geometries, sr, distances, progress);
  if (!union_result)
    return cursor;
  // The union reads the buffer cursor as its input, so the caller gets the union's cursor and the
  // IDs that one reports.
  return Operator_union::local()->execute(cursor, sr, progress);
}

OperatorBufferCursor::OperatorBufferCursor(std::shared_ptr<Geometry_cursor> input,
                                           std::shared_ptr<Spatial_reference> sr,
                                           std::vector<double> distances,
                                           const Progress_tracker* progress)
    : m_input(std::move(input)), m_spatial_reference(std::move(sr)),
      m_distances(std::move(distances))
{
  // The tracker is copied into the cursor, so next() does not depend on the caller's object; with
  // null, m_progress keeps its default state.
  if (progress != nullptr)
    m_progress = *progress;
}

std::shared_ptr<Geometry> OperatorBufferCursor::next()
{
  std::shared_ptr<Geometry> geometry = m_input->next();
  // At the end neither the ID nor the distance index moves, so get_geometry_ID() is not reset
  // here.
  if (!geometry)
    return nullptr;
  m_index = m_input->get_geometry_ID();
  // Steps to the next distance for each geometry and stops at the last one, which then serves all
  // remaining geometries. With three distances, index 1 moves to 2 because 2 < 3, then stays there
  // because 3 < 3 fails. Surplus distances go unused, and the index never passes the end of the
  // list.
  if (m_distance_index + 1 < static_cast<int>(m_distances.size()))
    ++m_distance_index;
  return Bufferer::Buffer(geometry, m_distances[static_cast<std::size_t>(m_distance_index)],
                          m_spatial_reference, std::numeric_limits<double>::quiet_NaN(), 96,
                          &m_progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
