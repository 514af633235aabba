// The ray-crossing point-in-polygon tests. The polygon's accelerators, when
// it carries them, narrow the segments tested to those the ray can meet.
#include "point_in_polygon_helper.h"

#include "geometry/envelope_1d.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/segment.h"
#include "geometry_accelerators.h"
#include "multi_path_impl.h"
#include "multi_path_segment_iterator_impl.h"
#include "quad_tree_impl.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Casts a ray from the point towards smaller x and counts the edges it meets, by parity under the
// even-odd rule and with signs otherwise. The entry points drop points outside the grown envelope,
// build a helper, give it the point and feed it segments until one reports the border, which ends
// the walk with -1. A segment passes a band check in y, a distance check when there is a
// tolerance, and then the crossing count, which gathers in the helper. A quad tree, where present,
// feeds only segments near the ray; those wholly right of the point add nothing anyway.
constexpr int max_monotonic_parts = 3;

const Multi_path_impl& storage_of(const Polygon& polygon)
{
  return static_cast<const Multi_path_impl&>(*polygon.get_impl_());
}

// The loose envelope grown by the tolerance; false when the point lies
// outside it (a NaN point always does).
bool near_envelope(const Geometry& g, const Point_2D& p, double tolerance, Envelope_2D& grown)
{
  g.query_loose_envelope(grown);
  grown.inflate(tolerance, tolerance);
  return grown.contains(p);
}

}  // namespace

// The point is NaN until SetInputPoint runs. A zero tolerance turns the distance test off, and the
// border is then found only by the exact comparisons in _DoOne.
PointInPolygonHelper::PointInPolygonHelper(bool even_odd, double tolerance)
    : m_point(std::nan(""), std::nan("")), m_tolerance(tolerance), m_tolerance_sqr(tolerance * tolerance),
      m_band_lower(0.0), m_band_upper(0.0), m_b_even_odd(even_odd), m_bTestBorder(tolerance != 0.0)
{
  // Written as a negation so that a NaN tolerance is refused too: comparing with NaN gives false.
  if (!(tolerance >= 0.0))
    throw_invalid_argument_exception("negative tolerance");
}

// The band must move together with the point, since process_segment_ discards segments by it: y 5
// with tolerance 0.5 gives 4.5 to 5.5. The crossing count is not cleared here.
void PointInPolygonHelper::SetInputPoint(const Point_2D& p)
{
  m_point = p;
  m_band_lower = p.y - m_tolerance;
  m_band_upper = p.y + m_tolerance;
}

bool PointInPolygonHelper::test_border_(const Segment& segment) const
{
  // Squares are compared, which saves a root; a point exactly at the tolerance counts as on the
  // border.
  const double t = segment.get_closest_coordinate(m_point, false);
  return Point_2D::sqr_distance(segment.get_coord_2D(t), m_point) <= m_tolerance_sqr;
}

// True means the point is on the border and the caller can stop; false means the segment was
// counted or passed over.
bool PointInPolygonHelper::process_segment_(const Segment& segment)
{
  const bool curve = segment.is_curve();
  double ymin, ymax;
  if (curve) {
    // A curve can rise above or sink below both its ends, so its range cannot be taken from the
    // end points.
    const Envelope_1D range = segment.query_interval(Vertex_description::enum_xy, 1);
    ymin = range.vmin;
    ymax = range.vmax;
  } else {
    ymin = std::min(segment.get_start_xy().y, segment.get_end_xy().y);
    ymax = std::max(segment.get_start_xy().y, segment.get_end_xy().y);
  }
  if (ymin > m_band_upper || ymax < m_band_lower)
    return false;
  if (m_bTestBorder && test_border_(segment))
    return true;
  // The band admits segments that the ray itself misses: with y 5 and tolerance 0.5, one spanning
  // 5.2 to 8 needs the border test but must add no crossing.
  if (ymin > m_point.y || ymax < m_point.y)
    return false;
  if (!curve) {
    _DoOne(segment);
    return m_b_on_boundary;
  }
  // Allocated at the first curve and kept for later ones, so polygons of straight segments never
  // pay for it.
  if (!m_parts)
    m_parts.reset(new Segment_buffer[max_monotonic_parts]);
  const int n = segment.get_y_monotonic_parts_impl_(m_parts.get(), max_monotonic_parts);
  if (n == 0) {
    _DoOne(segment);
    return m_b_on_boundary;
  }
  // An arc that climbs over the ray and comes back crosses it twice; taking its rising and falling
  // parts one by one counts both crossings, each with its own direction.
  for (int i = 0; i < n; ++i) {
    const Segment& part = *m_parts[i].get();
    const double y1 = part.get_start_xy().y, y2 = part.get_end_xy().y;
    if (std::min(y1, y2) <= m_point.y && m_point.y <= std::max(y1, y2)) {
      _DoOne(part);
      if (m_b_on_boundary)
        return true;
    }
  }
  return false;
}

void PointInPolygonHelper::_DoOne(const Segment& segment)
{
  const Point_2D& s = segment.get_start_xy();
  const Point_2D& e = segment.get_end_xy();
  const double x = m_point.x, y = m_point.y;
  if (!m_bTestBorder) {
    // Every vertex ends some segment; the even-odd rule also takes starts,
    // since an open stretch of its edges may begin there.
    if ((m_b_even_odd && s == m_point) || e == m_point) {
      m_b_on_boundary = true;
      return;
    }
  }
  // An edge lying along the ray adds no crossing; the edges joined to its two ends settle the
  // count through the vertex rule below.
  if (s.y == y && e.y == y) {
    if (m_b_even_odd && !m_bTestBorder && std::min(s.x, e.x) < x && x < std::max(s.x, e.x))
      m_b_on_boundary = true;
    return;
  }
  bool left;
  if (segment.is_curve()) {
    // A curve may bulge beyond its ends in x: only its crossing decides.
    const int n = segment.intersection_with_axis_2D_impl_(true, y, m_roots, nullptr);
    left = n > 0 && m_roots[0] <= x;
  } else if (std::max(s.x, e.x) < x) {
    // The whole edge lies left of the point, so its crossing does too and need not be computed.
    left = true;
  } else if (std::min(s.x, e.x) > x) {
    left = false;
  } else {
    const int n = segment.intersection_with_axis_2D_impl_(true, y, m_roots, nullptr);
    // A crossing exactly at the point's x counts as left of it.
    left = n > 0 && m_roots[0] <= x;
  }
  if (!left)
    return;
  // A vertex on the ray counts for the segment whose other end lies below,
  // so that a ray through a vertex counts once where the boundary passes and
  // twice or not at all where it only touches.
  if ((s.y != y && e.y != y) || (e.y == y && s.y < y) || (s.y == y && e.y < y)) {
    // Falling edges add one and rising edges take one away. With the ray at y 5, edges 0 to 5 and
    // 5 to 10 together give -1: the first ends on the ray from below and counts, the second starts
    // there and goes up, so it does not.
    if (m_b_even_odd)
      m_count ^= 1;
    else
      m_count += s.y > e.y ? 1 : -1;
  }
}

int PointInPolygonHelper::IsPointInPolygon(const Polygon& polygon, const Point_2D& p, double tolerance)
{
  if (polygon.is_empty())
    return 0;
  Envelope_2D grown;
  if (!near_envelope(polygon, p, tolerance, grown))
    return 0;
  // The local shared pointer keeps the accelerators, and so the tree, alive until the test
  // returns.
  const std::shared_ptr<Geometry_accelerators> accelerators = storage_of(polygon).get_accelerators_();
  // A raster image would answer clear cells first; none is built yet.
  if (accelerators && accelerators->get_quad_tree() != nullptr)
    return is_point_in_polygon_internal_with_quad_tree_(polygon, *accelerators->get_quad_tree(), p, tolerance);
  return is_point_in_polygon_internal_(polygon, p, tolerance);
}

int PointInPolygonHelper::IsPointInPolygon(const Polygon& polygon, const Point& p, double tolerance)
{
  if (p.is_empty())
    return 0;
  return IsPointInPolygon(polygon, p.get_xy(), tolerance);
}

int PointInPolygonHelper::is_point_in_polygon_internal_(const Polygon& polygon, const Point_2D& p, double tolerance)
{
  PointInPolygonHelper helper(polygon.get_fill_rule() == enum_fill_rule_odd_even, tolerance);
  helper.SetInputPoint(p);
  Segment_iterator_impl it(&storage_of(polygon));
  while (it.next_path())
    while (it.has_next_segment())
      if (helper.process_segment_(*it.next_segment()))
        return -1;
  return helper.result_();
}

int PointInPolygonHelper::is_point_in_polygon_internal_with_quad_tree_(const Polygon& polygon,
                                                                       const Quad_tree_impl& tree,
                                                                       const Point_2D& p, double tolerance)
{
  Envelope_2D grown;
  polygon.query_loose_envelope(grown);
  grown.inflate(tolerance, tolerance);
  // The ray's box: from the polygon's left edge to just past the point.
  const Envelope_2D ray(grown.xmin, p.y - tolerance, p.x + tolerance, p.y + tolerance);
  PointInPolygonHelper helper(polygon.get_fill_rule() == enum_fill_rule_odd_even, tolerance);
  helper.SetInputPoint(p);
  Segment_iterator_impl it(&storage_of(polygon));
  Quad_tree_impl::Quad_tree_iterator_impl found(&tree, ray, tolerance);
  // Elements of the tree are vertex indices, each naming the segment that starts there. The order
  // of the hits does not matter, because the count is a sum or a parity.
  for (int h = found.next(); h != -1; h = found.next()) {
    it.reset_to_vertex(tree.get_element(h), -1);
    if (helper.process_segment_(*it.next_segment()))
      return -1;
  }
  return helper.result_();
}

int PointInPolygonHelper::IsPointInRing(const Multi_path_impl& storage, int ring, const Point_2D& p,
                                        double tolerance)
{
  if (ring < 0 || ring >= storage.get_path_count())
    throw_index_out_of_range("ring index", ring, storage.get_path_count());
  Envelope_2D grown;
  if (!near_envelope(storage, p, tolerance, grown))
    return 0;
  // A single ring is judged by the even-odd rule, so the direction it runs in has no influence.
  PointInPolygonHelper helper(true, tolerance);
  helper.SetInputPoint(p);
  Segment_iterator_impl it(&storage);
  it.reset_to_path(ring);
  if (it.next_path())
    while (it.has_next_segment())
      if (helper.process_segment_(*it.next_segment()))
        return -1;
  return helper.result_();
}

int PointInPolygonHelper::is_point_in_any_outer_ring(const Polygon& polygon, const Point_2D& p, double tolerance)
{
  Envelope_2D grown;
  if (polygon.is_empty() || !near_envelope(polygon, p, tolerance, grown))
    return 0;
  const Multi_path_impl& storage = storage_of(polygon);
  PointInPolygonHelper helper(false, tolerance);
  helper.SetInputPoint(p);
  Segment_iterator_impl it(&storage);
  while (it.next_path()) {
    if (storage.calculate_ring_area_2D(it.get_path_index()) < 0.0)
      continue;  // a hole
    helper.reset_crossing_count();
    while (it.has_next_segment())
      if (helper.process_segment_(*it.next_segment()))
        return -1;
    // A simple ring that does not enclose the point is crossed as often upwards as downwards and
    // sums to zero; any other sum means the ring winds around the point.
    if (helper.get_crossing_count() != 0)
      return 1;
  }
  return 0;
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
