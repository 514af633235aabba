// The convex hull operator: convex inputs are returned as they are,
// segments as polylines, and everything else goes through the online hull,
// whose answer for collinear or coincident points is the segment or the
// point they span rather than a ring without area.
#include "operator_convex_hull_local.h"

#include "construct/convex_hull.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

namespace Wexo_ostrel {
namespace Geometry {

// Computes convex hulls of single geometries, of each geometry in a stream, or of a whole stream
// merged into one. The single call and the unmerged cursor share calculate_convex_hull_, which
// first asks is_convex_ whether any work is needed. The merging cursor skips that test and feeds
// all its input to one hull object. Both ways end in without_flat_ring, so flat hulls come out
// alike.
std::shared_ptr<Operator_convex_hull> Operator_convex_hull::local()
{
  return operator_from_factory<Operator_convex_hull>(*Operator_factory_local::get_instance(),
                                                     Type_convex_hull);
}

std::shared_ptr<Operator_convex_hull> Operator_convex_hull::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_convex_hull>(factory, Type_convex_hull);
}

std::shared_ptr<Geometry_cursor>
Operator_convex_hull_local::execute(const std::shared_ptr<Geometry_cursor>& geometries, bool merge,
                                    Progress_tracker* progress) const
{
  if (!geometries)
    throw_invalid_argument_exception("");
  return std::make_shared<Operator_convex_hull_cursor>(merge, geometries, progress);
}

std::shared_ptr<Geometry>
Operator_convex_hull_local::execute(const std::shared_ptr<Geometry>& geometry,
                                    Progress_tracker* progress) const
{
  return calculate_convex_hull_(geometry, progress);
}

bool Operator_convex_hull_local::is_convex(const Geometry& geometry,
                                           Progress_tracker* progress) const
{
  return is_convex_(geometry, progress);
}

// Tests run from cheap to costly, and the casts rely on that order: points, envelopes and segments
// must be gone before the multipoint and multipath casts. An empty geometry counts as convex.
bool Operator_convex_hull_local::is_convex_(const Geometry& geometry, Progress_tracker* progress)
{
  if (geometry.is_empty())
    return true;
  const int type = geometry.get_geometry_type();
  if (type == Geometry::enum_point || type == Geometry::enum_envelope)
    return true;
  // A segment answers false so that calculate_convex_hull_ goes on to turn it into a polyline.
  if (Geometry::is_segment(type))
    return false;
  if (type == Geometry::enum_multi_point)
    return static_cast<const Multi_point&>(geometry).get_point_count() == 1;
  const auto& mp = static_cast<const Multi_path&>(geometry);
  if (type == Geometry::enum_polyline)
    return mp.get_path_count() == 1 && mp.get_point_count() <= 2;
  if (mp.get_path_count() != 1)
    return false;
  // The vertex test on path 0 is enough because polygons with any other number of paths have
  // already been turned down.
  return mp.get_point_count() <= 2 || Convex_hull::is_path_convex(mp, 0, progress);
}

namespace {

// A hull of collinear points is the segment between the two extremes and a
// hull of coincident points that point: a ring of one or two vertices
// would be a polygon without area.
std::shared_ptr<Geometry> without_flat_ring(const std::shared_ptr<Polygon>& hull)
{
  const int n = hull->get_point_count();
  // An empty hull is passed through as an empty polygon, so only one or two vertices are rewritten
  // below.
  if (n == 0 || n > 2)
    return hull;
  Point first, last;
  hull->get_point_by_val(0, first);
  hull->get_point_by_val(n - 1, last);
  // With one vertex, n - 1 is 0 and both reads give the same vertex, so a single vertex and two
  // equal ones both end here as a point.
  if (first.get_xy() == last.get_xy())
    return std::make_shared<Point>(first);
  auto line = std::make_shared<Polyline>(hull->get_description());
  line->start_path(first);
  line->line_to(last);
  return line;
}

} // namespace

std::shared_ptr<Geometry>
Operator_convex_hull_local::calculate_convex_hull_(const std::shared_ptr<Geometry>& geometry,
                                                   Progress_tracker* progress)
{
  // The result may be the input object itself, not a copy, so a caller that changes it changes the
  // input too. The geometry must not be null.
  if (is_convex_(*geometry, progress))
    return geometry;
  const int type = geometry->get_geometry_type();
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(geometry->get_description());
    polyline->add_segment(static_cast<const Segment&>(*geometry), true);
    return polyline;
  }
  // Empty geometries, points, envelopes and segments have been dealt with above, which leaves the
  // types with many vertices that this cast needs.
  const auto& mv = static_cast<const Multi_vertex_geometry&>(*geometry);
  return without_flat_ring(Convex_hull::construct(mv));
}

Operator_convex_hull_cursor::Operator_convex_hull_cursor(bool merge,
                                                         std::shared_ptr<Geometry_cursor> input,
                                                         Progress_tracker* progress)
    : m_progress(progress), m_merge(merge), m_input(std::move(input))
{
}

std::shared_ptr<Geometry> Operator_convex_hull_cursor::next()
{
  if (m_done)
    return nullptr;
  if (m_merge) {
    // Set before reading, so the merged hull is handed out once. An input without geometries still
    // yields one result, the empty hull, rather than null.
    m_done = true;
    Convex_hull hull;
    while (std::shared_ptr<Geometry> g = m_input->next())
      hull.add_geometry(*g);
    return without_flat_ring(hull.get_bounding_geometry());
  }
  std::shared_ptr<Geometry> g = m_input->next();
  if (!g) {
    m_done = true;
    return nullptr;
  }
  // Only unmerged results carry an input ID; a merged hull leaves it at -1.
  m_index = m_input->get_geometry_ID();
  return Operator_convex_hull_local::calculate_convex_hull_(g, &m_progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
