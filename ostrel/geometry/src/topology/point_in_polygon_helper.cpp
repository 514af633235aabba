// The ray-crossing point-in-polygon tests. The polygon's accelerators, when
// it carries them, narrow the segments tested to those the ray can meet.
#include "topology/point_in_polygon_helper.h"

#include "geometry/envelope_1d.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/segment.h"
#include "model/geometry_accelerators.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"
#include "index/quad_tree_impl.h"
#include "model/rasterized_geometry_2d.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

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

} // namespace

PointInPolygonHelper::PointInPolygonHelper(bool even_odd, double tolerance)
    : m_point(std::nan(""), std::nan("")), m_tolerance(tolerance),
      m_tolerance_sqr(tolerance * tolerance), m_band_lower(0.0), m_band_upper(0.0),
      m_b_even_odd(even_odd), m_bTestBorder(tolerance != 0.0)
{
  if (!(tolerance >= 0.0))
    throw_invalid_argument_exception("negative tolerance");
}

void PointInPolygonHelper::SetInputPoint(const Point_2D& p)
{
  m_point = p;
  m_band_lower = p.y - m_tolerance;
  m_band_upper = p.y + m_tolerance;
}

bool PointInPolygonHelper::test_border_(const Segment& segment) const
{
  const double t = segment.get_closest_coordinate(m_point, false);
  return Point_2D::sqr_distance(segment.get_coord_2D(t), m_point) <= m_tolerance_sqr;
}

bool PointInPolygonHelper::process_line_in_band_(const Point_2D& s, const Point_2D& e)
{
  const double ymin = std::min(s.y, e.y), ymax = std::max(s.y, e.y);
  if (m_bTestBorder) {
    const Point_2D d = e - s;
    const double dd = d.dot_product(d);
    const double t =
        dd == 0.0 ? 0.5 : std::min(1.0, std::max(0.0, (m_point - s).dot_product(d) / dd));
    const Point_2D q(s.x + t * d.x, s.y + t * d.y);
    if (Point_2D::sqr_distance(q, m_point) <= m_tolerance_sqr)
      return true;
  }
  if (ymin > m_point.y || ymax < m_point.y)
    return false;
  do_one_(s, e, nullptr);
  return m_b_on_boundary;
}

bool PointInPolygonHelper::process_segment_(const Segment& segment)
{
  if (!segment.is_curve())
    return process_line_(segment.get_start_xy(), segment.get_end_xy());
  const Envelope_1D range = segment.query_interval(Vertex_description::enum_xy, 1);
  const double ymin = range.vmin, ymax = range.vmax;
  if (ymin > m_band_upper || ymax < m_band_lower)
    return false;
  if (m_bTestBorder && test_border_(segment))
    return true;
  if (ymin > m_point.y || ymax < m_point.y)
    return false;
  if (!m_parts)
    m_parts.reset(new Segment_buffer[max_monotonic_parts]);
  const int n = segment.get_y_monotonic_parts_impl_(m_parts.get(), max_monotonic_parts);
  if (n == 0) {
    _DoOne(segment);
    return m_b_on_boundary;
  }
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
  do_one_(segment.get_start_xy(), segment.get_end_xy(), segment.is_curve() ? &segment : nullptr);
}

void PointInPolygonHelper::do_one_(const Point_2D& s, const Point_2D& e, const Segment* curve)
{
  const double x = m_point.x, y = m_point.y;
  if (!m_bTestBorder) {
    // Every vertex ends some segment; the even-odd rule also takes starts,
    // since an open stretch of its edges may begin there.
    if ((m_b_even_odd && s == m_point) || e == m_point) {
      m_b_on_boundary = true;
      return;
    }
  }
  if (s.y == y && e.y == y) {
    if (m_b_even_odd && !m_bTestBorder && std::min(s.x, e.x) < x && x < std::max(s.x, e.x))
      m_b_on_boundary = true;
    return;
  }
  bool left;
  if (curve != nullptr) {
    // A curve may bulge beyond its ends in x: only its crossing decides.
    const int n = curve->intersection_with_axis_2D_impl_(true, y, m_roots, nullptr);
    left = n > 0 && m_roots[0] <= x;
  } else if (std::max(s.x, e.x) < x) {
    left = true;
  } else if (std::min(s.x, e.x) > x) {
    left = false;
  } else {
    // Where the line meets the ray's line (it is not horizontal here),
    // evaluated from the nearer end.
    const double t = (y - s.y) / (e.y - s.y);
    const double cross = t <= 0.5 ? s.x + t * (e.x - s.x) : e.x - (e.x - s.x) * (1.0 - t);
    left = t >= 0.0 && t <= 1.0 && cross <= x;
  }
  if (left == m_b_count_right)
    return;
  // A vertex on the ray counts for the segment whose other end lies below,
  // so that a ray through a vertex counts once where the boundary passes and
  // twice or not at all where it only touches.
  if ((s.y != y && e.y != y) || (e.y == y && s.y < y) || (s.y == y && e.y < y)) {
    if (m_b_even_odd)
      m_count ^= 1;
    else
      m_count += s.y > e.y ? 1 : -1;
  }
}

namespace {

// One polygon tested against any number of points: what every point needs
// (the grown envelope, the accelerators, a walk over the segments) is taken
// once.
class Polygon_scan {
public:
  Polygon_scan(const Polygon& polygon, double tolerance)
      : m_storage(storage_of(polygon)), m_tolerance(tolerance),
        m_even_odd(polygon.get_fill_rule() == enum_fill_rule_odd_even),
        m_lines_only(!m_storage.has_non_linear_segments())
  {
    m_empty = polygon.is_empty();
    Envelope_2D loose;
    polygon.query_loose_envelope(loose);
    m_grown = PointInPolygonHelper::grown_envelope_(loose, tolerance);
    m_accelerators = m_storage.get_accelerators_();
    if (m_accelerators) {
      m_tree = m_accelerators->get_quad_tree();
      // A raster built for a smaller tolerance would call points inside or
      // outside that lie within this tolerance of the boundary.
      const Rasterized_geometry_2D* raster = m_accelerators->get_rasterized_geometry();
      if (raster != nullptr && raster->get_tolerance_xy() >= tolerance)
        m_raster = raster;
    }
  }

  int classify(const Point_2D& p)
  {
    if (m_empty || !m_grown.contains(p))
      return 0;
    if (m_raster != nullptr) {
      // Clear cells answer without touching a segment.
      const Rasterized_geometry_2D::Hit_type hit = m_raster->query_point_in_geometry(p.x, p.y);
      if (hit == Rasterized_geometry_2D::outside)
        return 0;
      if (hit == Rasterized_geometry_2D::inside)
        return 1;
    }
    // The accelerators' tree is built over every segment.
    return m_tree != nullptr ? with_tree(*m_tree, p, true) : full_scan(p);
  }

  int full_scan(const Point_2D& p)
  {
    PointInPolygonHelper helper(m_even_odd, m_tolerance);
    helper.SetInputPoint(p);
    if (m_lines_only) {
      for (int path = 0, c = m_storage.get_path_count(); path < c; ++path) {
        const int s = m_storage.path_start_unchecked_(path),
                  e = m_storage.path_start_unchecked_(path + 1);
        for (int v = s; v < e; ++v)
          if (helper.process_line_(m_storage.get_xy(v), m_storage.get_xy(v + 1 < e ? v + 1 : s)))
            return -1;
      }
      return result_of(helper);
    }
    Segment_iterator_impl& it = iterator_();
    it.reset_to_first_path();
    while (it.next_path())
      while (it.has_next_segment())
        if (helper.process_segment_(*it.next_segment()))
          return -1;
    return result_of(helper);
  }

  // b_either_side: the tree holds every segment of the polygon, so the ray
  // may run to whichever side is nearer.
  int with_tree(const Quad_tree_impl& tree, const Point_2D& p, bool b_either_side = false)
  {
    // The ray's box: from the polygon's left edge to just past the point.
    Envelope_2D ray(m_grown.xmin, p.y - m_tolerance, p.x + m_tolerance, p.y + m_tolerance);
    // Every ring closes, so along the whole line the crossings cancel
    // (winding) or pair up (even-odd): the lines the leftward ray does not
    // count give the same answer, and the box over them visits fewer quads
    // when the right edge is nearer. Boundary hits lie in both boxes. Curves
    // keep the leftward ray: a curve's crossing need not lie within its
    // box's x range around the point.
    const bool right = b_either_side && m_lines_only && m_grown.xmax - p.x < p.x - m_grown.xmin;
    if (right)
      ray = Envelope_2D(p.x - m_tolerance, p.y - m_tolerance, m_grown.xmax, p.y + m_tolerance);
    if (!m_found)
      m_found.emplace(&tree, ray, m_tolerance);
    else
      m_found->reset_iterator(ray, m_tolerance);
    PointInPolygonHelper helper(m_even_odd, m_tolerance);
    helper.SetInputPoint(p);
    helper.set_counting_right_(right);
    for (int h = m_found->next(); h != -1; h = m_found->next()) {
      // Each element is the start vertex of a segment.
      const int v = tree.get_element(h);
      bool on_border;
      if (m_lines_only) {
        const int path = m_storage.get_path_index_from_point_index(v);
        const int end = v + 1 < m_storage.path_start_unchecked_(path + 1)
                            ? v + 1
                            : m_storage.path_start_unchecked_(path);
        on_border = helper.process_line_(m_storage.get_xy(v), m_storage.get_xy(end));
      } else {
        Segment_iterator_impl& it = iterator_();
        it.reset_to_vertex(v, -1);
        on_border = helper.process_segment_(*it.next_segment());
      }
      if (on_border)
        return -1;
    }
    return result_of(helper);
  }

private:
  static int result_of(const PointInPolygonHelper& h)
  {
    return h.is_on_boundary() ? -1 : (h.get_crossing_count() != 0 ? 1 : 0);
  }

  Segment_iterator_impl& iterator_()
  {
    if (!m_iterator)
      m_iterator.reset(new Segment_iterator_impl(&m_storage));
    return *m_iterator;
  }

  const Multi_path_impl& m_storage;
  double m_tolerance;
  bool m_even_odd;
  bool m_lines_only;
  bool m_empty = false;
  Envelope_2D m_grown;
  std::shared_ptr<Geometry_accelerators> m_accelerators; // keeps the tree alive
  const Quad_tree_impl* m_tree = nullptr;
  const Rasterized_geometry_2D* m_raster = nullptr;
  // In place: a scan is made per point by the one-point tests, which should
  // not pay an allocation each.
  std::optional<Quad_tree_impl::Quad_tree_iterator_impl> m_found;
  std::unique_ptr<Segment_iterator_impl> m_iterator;
};

} // namespace

int PointInPolygonHelper::IsPointInPolygon(const Polygon& polygon, const Point_2D& p,
                                           double tolerance)
{
  if (polygon.is_empty())
    return 0;
  return Polygon_scan(polygon, tolerance).classify(p);
}

PointInPolygonHelper::Line_walk PointInPolygonHelper::line_walk_(const Polygon& polygon,
                                                                 const Envelope_2D* envelope)
{
  Line_walk walk;
  const Multi_path_impl& storage = storage_of(polygon);
  walk.applies =
      !polygon.is_empty() && !storage.has_non_linear_segments() && !storage.get_accelerators_();
  walk.even_odd = polygon.get_fill_rule() == enum_fill_rule_odd_even;
  if (envelope != nullptr && walk.applies)
    walk.loose = *envelope;
  else
    polygon.query_loose_envelope(walk.loose);
  return walk;
}

Envelope_2D PointInPolygonHelper::grown_envelope_(const Envelope_2D& loose, double tolerance)
{
  Envelope_2D grown = loose;
  grown.inflate(tolerance, tolerance);
  return grown;
}

namespace {

// A batch of points against a polygon of lines, swept upwards: the points in
// order of y, and beside them the set of lines whose y range meets the
// current point's band. Each point then meets exactly the lines a full scan
// would not dismiss by their y range, so the answers are the full scan's;
// the crossing count does not depend on the order the lines come in.
void sweep_points(const Multi_path_impl& storage, bool even_odd, const Envelope_2D& grown,
                  const Point_2D* points, int count, double tolerance, int* results)
{
  struct Edge {
    double ymin, ymax;
    Point_2D s, e;
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<std::size_t>(storage.get_point_count()));
  for (int path = 0, c = storage.get_path_count(); path < c; ++path) {
    const int s = storage.path_start_unchecked_(path), e = storage.path_start_unchecked_(path + 1);
    for (int v = s; v < e; ++v) {
      const Point_2D a = storage.get_xy(v), b = storage.get_xy(v + 1 < e ? v + 1 : s);
      edges.push_back({std::min(a.y, b.y), std::max(a.y, b.y), a, b});
    }
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.ymin < b.ymin; });
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (grown.contains(points[i]))
      order.push_back(i);
    else
      results[i] = 0;
  }
  std::sort(order.begin(), order.end(),
            [points](int a, int b) { return points[a].y < points[b].y; });
  std::vector<int> active;
  std::size_t next = 0;
  for (int i : order) {
    const Point_2D& p = points[i];
    while (next < edges.size() && edges[next].ymin <= p.y + tolerance)
      active.push_back(static_cast<int>(next++));
    PointInPolygonHelper helper(even_odd, tolerance);
    helper.SetInputPoint(p);
    bool on_border = false;
    std::size_t kept = 0;
    for (int k : active) {
      const Edge& edge = edges[k];
      if (edge.ymax < p.y - tolerance)
        continue; // below this point's band, and below every later one's
      active[kept++] = k;
      if (!on_border)
        on_border = helper.process_line_(edge.s, edge.e);
    }
    active.resize(kept);
    results[i] = on_border ? -1 : (helper.get_crossing_count() != 0 ? 1 : 0);
  }
}

// Below this many points the sweep's sorting costs more than it saves.
constexpr int sweep_threshold = 64;

} // namespace

void PointInPolygonHelper::test_points(const Polygon& polygon, const Point_2D* points, int count,
                                       double tolerance, int* results)
{
  const Multi_path_impl& storage = storage_of(polygon);
  if (count >= sweep_threshold && !polygon.is_empty() && !storage.has_non_linear_segments()) {
    Envelope_2D grown;
    polygon.query_loose_envelope(grown);
    grown.inflate(tolerance, tolerance);
    sweep_points(storage, polygon.get_fill_rule() == enum_fill_rule_odd_even, grown, points, count,
                 tolerance, results);
    return;
  }
  Polygon_scan scan(polygon, tolerance);
  for (int i = 0; i < count; ++i)
    results[i] = scan.classify(points[i]);
}

int PointInPolygonHelper::IsPointInPolygon(const Polygon& polygon, const Point& p, double tolerance)
{
  if (p.is_empty())
    return 0;
  return IsPointInPolygon(polygon, p.get_xy(), tolerance);
}

int PointInPolygonHelper::is_point_in_polygon_internal_(const Polygon& polygon, const Point_2D& p,
                                                        double tolerance)
{
  return Polygon_scan(polygon, tolerance).full_scan(p);
}

int PointInPolygonHelper::is_point_in_polygon_internal_with_quad_tree_(const Polygon& polygon,
                                                                       const Quad_tree_impl& tree,
                                                                       const Point_2D& p,
                                                                       double tolerance)
{
  return Polygon_scan(polygon, tolerance).with_tree(tree, p);
}

int PointInPolygonHelper::IsPointInRing(const Multi_path_impl& storage, int ring, const Point_2D& p,
                                        double tolerance)
{
  if (ring < 0 || ring >= storage.get_path_count())
    throw_index_out_of_range("ring index", ring, storage.get_path_count());
  Envelope_2D grown;
  if (!near_envelope(storage, p, tolerance, grown))
    return 0;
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

int PointInPolygonHelper::is_point_in_any_outer_ring(const Polygon& polygon, const Point_2D& p,
                                                     double tolerance)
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
      continue; // a hole
    helper.reset_crossing_count();
    while (it.has_next_segment())
      if (helper.process_segment_(*it.next_segment()))
        return -1;
    if (helper.get_crossing_count() != 0)
      return 1;
  }
  return 0;
}

} // namespace Geometry
} // namespace Wexo_ostrel
