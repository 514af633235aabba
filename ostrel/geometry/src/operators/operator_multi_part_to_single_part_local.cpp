// Multipart to single part. Polygons are simplified before they are split,
// because only a simple polygon guarantees that every exterior ring is
// followed by exactly its own holes, so that a part is a run of rings.
#include "operator_multi_part_to_single_part_local.h"

#include "model/multi_path_impl.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Turns a stream of geometries into a stream of their parts, built lazily. Each next() hands out
// one part and reads a new input geometry only when the parts of the current one are used up.
// Loading a geometry resets the counters, part_count fixes how many calls it will serve, and
// make_part_ builds the part the counters point at. The current geometry and its counters live on
// between calls, so the order of the steps in next() matters.
const Multi_path_impl& impl_of(const Geometry& polygon)
{
  return *static_cast<const Multi_path_impl*>(polygon.get_impl_());
}

// An empty geometry counts as one part, so it still comes out once instead of vanishing from the
// stream.
int part_count(const Geometry& g)
{
  if (g.is_empty())
    return 1;
  switch (g.get_geometry_type()) {
  case Geometry::enum_polyline:
    return static_cast<const Polyline&>(g).get_path_count();
  case Geometry::enum_polygon:
    return impl_of(g).get_OGC_polygon_count();
  case Geometry::enum_multi_point:
    return static_cast<const Multi_point&>(g).get_point_count();
  default:
    return 1;
  }
}

} // namespace

std::shared_ptr<Geometry_cursor> Operator_multi_part_to_single_part_local::execute(
    const std::shared_ptr<Geometry_cursor>& geometries,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress) const
{
  return std::make_shared<Operator_multi_part_to_single_part_cursor>(geometries, sr, progress);
}

Operator_multi_part_to_single_part_cursor::Operator_multi_part_to_single_part_cursor(
    std::shared_ptr<Geometry_cursor> input, std::shared_ptr<Spatial_reference> sr,
    const Progress_tracker* progress)
    : m_input(std::move(input)), m_sr(std::move(sr)), m_progress(progress)
{
  if (!m_input)
    throw_invalid_argument_exception("");
}

std::shared_ptr<Geometry> Operator_multi_part_to_single_part_cursor::next()
{
  // Both counters start at −1, so the first call loads a geometry too.
  if (m_part == m_part_count) {
    std::shared_ptr<Geometry> g = m_input->next();
    if (!g)
      return nullptr;
    if (g->get_geometry_type() == Geometry::enum_polygon)
      g = Operator_simplify::local()->execute(g, m_sr, false, &m_progress);
    m_current = std::move(g);
    // Counted on the simplified polygon, whose rings may differ from those of the input;
    // make_part_ must see the same rings.
    m_part_count = part_count(*m_current);
    m_part = 0;
    m_ring = 0;
    // Held for the whole geometry, so that all its parts report the ID of the input they came
    // from.
    m_index = m_input->get_geometry_ID();
  }
  std::shared_ptr<Geometry> part = make_part_();
  ++m_part;
  return part;
}

std::shared_ptr<Geometry> Operator_multi_part_to_single_part_cursor::make_part_()
{
  geometry_progress(&m_progress);
  const int type = m_current->get_geometry_type();
  if (type == Geometry::enum_polyline) {
    // A single part is returned as the current geometry itself, not as a copy.
    if (m_part_count == 1)
      return m_current;
    const auto& src = static_cast<const Polyline&>(*m_current);
    std::shared_ptr<Polyline> part(static_cast<Polyline*>(src.create_instance().release()));
    part->add_path(src, m_part, true);
    return part;
  }
  if (type == Geometry::enum_polygon) {
    if (m_part_count == 1)
      return m_current;
    const auto& src = static_cast<const Polygon&>(*m_current);
    const Multi_path_impl& rings = impl_of(src);
    std::shared_ptr<Polygon> part(static_cast<Polygon*>(src.create_instance().release()));
    const int ring_count = src.get_path_count();
    int ring = m_ring;
    // Takes one ring unconditionally, then its holes up to the next exterior ring. With rings
    // exterior, hole, hole, exterior, the first part takes 0 to 2 and leaves 3 in m_ring; the
    // second takes 3 and stops at the ring count.
    do {
      part->add_path(src, ring, true);
      geometry_progress(&m_progress);
      ++ring;
    } while (ring < ring_count && !rings.is_exterior_ring(ring));
    m_ring = ring;
    return part;
  }
  if (type == Geometry::enum_multi_point) {
    const auto& src = static_cast<const Multi_point&>(*m_current);
    auto point = std::make_shared<Point>(src.get_description());
    // An empty multipoint still counts as one part but has no point 0 to read, so the new point
    // goes out as constructed.
    if (!src.is_empty())
      src.get_point_by_val(m_part, *point);
    return point;
  }
  return m_current;
}

} // namespace Geometry
} // namespace Wexo_ostrel
