// Simplify by rule set. The feature rules drop exact duplicate points and
// short segments and rebuild polygons on a cracked and clustered edit shape
// (a lone ring that plainly needs neither, small or star-shaped around its
// centre, is copied instead, since building the edit shape costs many times
// the checks); results are marked strongly simple with the conservative
// tolerance, so a later feature test answers from the cache.
#include "overlay/operator_simplify_local_helper.h"

#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"
#include "overlay/topological_operations.h"
#include "overlay/untangled_polygon.h"
#include "topology/clusterer.h"
#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "topology/simplificator.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Past this many vertices a ring's pair tests (n² / 2) cost more than the
// edit shape's sweeps.
constexpr int small_ring_vertices = 64;
// How many times the rebuild's tolerance a ring left as it is keeps its
// vertices from the other segments: at one times, about one random ring in
// a hundred near the tolerance still comes out of the rebuild changed.
constexpr double ring_clearance_tolerance = 8.0;
constexpr double pi = 3.14159265358979323846;

void mark_strongly_simple(const Geometry& g, double tolerance)
{
  static_cast<const Multi_vertex_geometry_impl*>(g.get_impl_())->set_is_simple(2, tolerance, false);
}
} // namespace

std::shared_ptr<Geometry>
OperatorSimplifyLocalHelper::simplify_trivial_(const std::shared_ptr<Geometry>& geometry,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               bool force, Progress_tracker* tracker, bool ogc)
{
  const int type = geometry->get_geometry_type();
  if (geometry->is_empty() || type == Geometry::enum_point)
    return geometry;
  if (type == Geometry::enum_envelope) {
    double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, *geometry, false);
    Envelope_2D env;
    geometry->query_envelope(env);
    if (env.is_degenerate(tolerance))
      return std::make_shared<Envelope>(geometry->get_description());
    return geometry;
  }
  if (Geometry::is_segment(type)) {
    const Segment& segment = static_cast<const Segment&>(*geometry);
    auto polyline = std::make_shared<Polyline>(segment.get_description());
    polyline->add_segment(segment, true);
    return ogc ? simplify_OGC(polyline, sr, force, tracker)
               : SimplifyAsFeature(polyline, sr, force, tracker);
  }
  return nullptr;
}

std::shared_ptr<Geometry>
OperatorSimplifyLocalHelper::SimplifyAsFeature(const std::shared_ptr<Geometry>& geometry,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               bool force, Progress_tracker* tracker)
{
  if (std::shared_ptr<Geometry> done = simplify_trivial_(geometry, sr, force, tracker, false))
    return done;
  const int type = geometry->get_geometry_type();
  if (type != Geometry::enum_multi_point && type != Geometry::enum_polyline &&
      type != Geometry::enum_polygon)
    throw_internal_error_exception("");

  double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, *geometry, false);
  double stored = 0.0;
  int known = force ? -1
                    : static_cast<const Multi_vertex_geometry_impl*>(geometry->get_impl_())
                          ->get_is_simple(tolerance, stored);
  if (known == 2) {
    if (type == Geometry::enum_polygon &&
        static_cast<const Polygon&>(*geometry).get_fill_rule() != enum_fill_rule_odd_even) {
      std::shared_ptr<Geometry> copy(geometry->clone());
      static_cast<Polygon&>(*copy).set_fill_rule(enum_fill_rule_odd_even);
      return copy;
    }
    return geometry;
  }

  OperatorSimplifyLocalHelper helper(*geometry, sr, known, tracker, false);
  if (type == Geometry::enum_multi_point)
    return helper._MultiPointSimplifyAsFeature();
  if (type == Geometry::enum_polyline)
    return helper._PolylineSimplifyAsFeature();
  return helper._SimplifyPlanar();
}

std::shared_ptr<Geometry>
OperatorSimplifyLocalHelper::simplify_OGC(const std::shared_ptr<Geometry>& geometry,
                                          const std::shared_ptr<Spatial_reference>& sr, bool force,
                                          Progress_tracker* tracker)
{
  if (std::shared_ptr<Geometry> done = simplify_trivial_(geometry, sr, force, tracker, true))
    return done;
  if (!Geometry::is_multi_vertex(geometry->get_geometry_type()))
    throw_internal_error_exception("");
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, *geometry, false);
  if (geometry->get_geometry_type() == Geometry::enum_polygon)
    if (std::shared_ptr<Polygon> copy =
            untangled_polygon_copy(static_cast<const Polygon&>(*geometry), tolerance))
      return copy;
  // The engine's OGC mode cuts each ring that passes twice through one
  // point into rings of their own, as OGC rules want.
  return Topological_operations::simplify_OGC(
      std::static_pointer_cast<const Multi_vertex_geometry>(geometry), tolerance, false, tracker);
}

std::shared_ptr<Geometry> OperatorSimplifyLocalHelper::_MultiPointSimplifyAsFeature()
{
  const Multi_point& source = static_cast<const Multi_point&>(m_geometry);
  const int n = source.get_point_count();
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [this](int a, int b) {
    int c = _CompareVerticesMultiPoint(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  // Of equal points the one of lowest index is kept: it sorts first.
  std::vector<char> kept(static_cast<std::size_t>(n), 0);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (i == 0 || _CompareVerticesMultiPoint(order[i - 1], order[i]) != 0)
      kept[static_cast<std::size_t>(order[i])] = 1;

  std::shared_ptr<Multi_point> result(
      static_cast<Multi_point*>(source.create_instance().release()));
  for (int i = 0; i < n;) {
    if (!kept[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && kept[static_cast<std::size_t>(end)])
      ++end;
    result->add(source, i, end);
    i = end;
  }
  mark_strongly_simple(*result, m_conservative_tolerance);
  return result;
}

std::shared_ptr<Geometry> OperatorSimplifyLocalHelper::_PolylineSimplifyAsFeature()
{
  const Multi_path& source = static_cast<const Multi_path&>(m_geometry);
  std::shared_ptr<Polyline> result(static_cast<Polyline*>(source.create_instance().release()));
  const bool with_z = m_geometry.has_attribute(Vertex_description::enum_z);
  const double z_tolerance =
      with_z ? Internal_utils::calculate_z_tolerance_from_geometry(m_sr.get(), m_geometry, true)
             : 0.0;
  const double tolerance = m_conservative_tolerance;
  auto distance = [&source](int a, int b) {
    Point_2D pa = source.get_xy(a);
    Point_2D pb = source.get_xy(b);
    return std::hypot(pb.x - pa.x, pb.y - pa.y);
  };
  auto z_apart = [&](int a, int b) {
    return with_z &&
           std::fabs(source.get_attribute_as_dbl(Vertex_description::enum_z, a, 0) -
                     source.get_attribute_as_dbl(Vertex_description::enum_z, b, 0)) > z_tolerance;
  };

  std::vector<int> forward;
  std::vector<int> backward;
  forward.reserve(static_cast<std::size_t>(source.get_point_count()) / 2 + 1);
  backward.reserve(static_cast<std::size_t>(source.get_point_count()) / 2 + 1);
  Point point;
  for (int path = 0, paths = source.get_path_count(); path < paths; ++path) {
    if (m_multi_path->get_path_size(path) < 2)
      continue;
    Multi_path::Segment_iterator fwd = source.query_segment_iterator();
    Multi_path::Segment_iterator bwd = source.query_segment_iterator();
    fwd.reset_to_path(path);
    fwd.next_path();
    bwd.reset_to_path(path);
    bwd.next_path();
    bwd.reset_to_last_segment();
    forward.clear();
    backward.clear();
    // Both ends are walked inwards, dropping vertices too close to the last
    // one kept, until the two scans meet.
    while (fwd.has_next_segment()) {
      const Segment* f = fwd.next_segment();
      double f_length = f->calculate_length_2D();
      int f_start = fwd.get_start_point_index();
      int f_end = fwd.get_end_point_index();
      const Segment* b = bwd.previous_segment();
      double b_length = b->calculate_length_2D();
      int b_start = bwd.get_start_point_index();
      int b_end = bwd.get_end_point_index();
      if (f_start > b_start)
        break;
      if (forward.empty()) {
        forward.push_back(f_start);
        backward.push_back(b_end);
      }
      int last = forward.back();
      double d = f_end - last <= 1 ? f_length : distance(last, f_end);
      if (d > tolerance || z_apart(f_end, last))
        forward.push_back(f_end);
      last = backward.back();
      d = last - b_start <= 1 ? b_length : distance(b_start, last);
      if (d > tolerance || z_apart(b_start, last))
        backward.push_back(b_start);
    }
    if (!forward.empty() && !backward.empty()) {
      if (forward.back() < backward.back()) {
        if (forward.size() > backward.size())
          forward.pop_back();
        else
          backward.pop_back();
      } else if (forward.back() == backward.back()) {
        backward.pop_back();
      } else {
        for (int k = 0; k < 2 && !backward.empty(); ++k)
          backward.pop_back();
      }
    }
    if (forward.size() + backward.size() <= 1)
      continue;
    source.get_point_by_val(forward[0], point);
    result->start_path(point);
    for (std::size_t i = 1; i < forward.size(); ++i) {
      source.get_point_by_val(forward[i], point);
      result->line_to(point);
    }
    for (std::size_t i = backward.size(); i-- > 1;) {
      source.get_point_by_val(backward[i], point);
      result->line_to(point);
    }
    if (source.is_closed_path(path)) {
      result->close_path_with_line();
    } else if (!backward.empty()) {
      source.get_point_by_val(backward[0], point);
      result->line_to(point);
    }
  }
  mark_strongly_simple(*result, m_conservative_tolerance);
  return result;
}

bool OperatorSimplifyLocalHelper::is_lone_plain_ring_() const
{
  return m_multi_path->get_path_count() == 1 &&
         static_cast<const Multi_path&>(m_geometry).get_point_count() >= 3 &&
         !m_multi_path->has_non_linear_segments() &&
         m_geometry.get_description()->get_attribute_count() == 1;
}

bool OperatorSimplifyLocalHelper::is_small_ring_left_as_it_is_() const
{
  const Multi_path& ring = static_cast<const Multi_path&>(m_geometry);
  const int n = ring.get_point_count();
  if (n > small_ring_vertices || !is_lone_plain_ring_())
    return false;
  // The tests are stricter than the cracking and clustering they stand for:
  // the clearance above, and no two vertices may coincide. A ring that
  // passes has nothing for those steps to do, and the ring rebuild gives a
  // lone ring of positive area back vertex for vertex.
  const double tolerance = ring_clearance_tolerance * m_conservative_tolerance;
  // The vertices after and before k around the ring, without a division.
  const auto next = [n](int k) { return static_cast<std::size_t>(k + 1 == n ? 0 : k + 1); };
  const auto previous = [n](int k) { return static_cast<std::size_t>(k == 0 ? n - 1 : k - 1); };
  // On the stack: the ring is small, and this test runs for every ring.
  std::array<Point_2D, small_ring_vertices> xy;
  ring.query_coordinates(xy.data(), n, 0, -1);
  // Plain bounds, left unset until written: an envelope starts empty, and
  // emptying all the room would cost more than the n boxes themselves.
  struct Box {
    double xmin, ymin, xmax, ymax;
  };
  std::array<Box, small_ring_vertices> boxes;
  for (int i = 0; i < n; ++i) {
    const Point_2D& a = xy[static_cast<std::size_t>(i)];
    const Point_2D& b = xy[next(i)];
    Box& box = boxes[static_cast<std::size_t>(i)];
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y)) {
      // What the envelope's normalising and inflating come to for finite
      // ends, without the calls.
      box = {std::min(a.x, b.x) - tolerance, std::min(a.y, b.y) - tolerance,
             std::max(a.x, b.x) + tolerance, std::max(a.y, b.y) + tolerance};
    } else {
      Envelope_2D e;
      e.set_coords(a.x, a.y, b.x, b.y);
      e.inflate(tolerance, tolerance);
      box = {e.xmin, e.ymin, e.xmax, e.ymax};
    }
  }
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // Boxes apart by more than the tolerance: the segments cannot meet.
      // Written so that NaN coordinates still go to the segment test.
      const Box& p = boxes[static_cast<std::size_t>(i)];
      const Box& q = boxes[static_cast<std::size_t>(j)];
      if (p.xmax < q.xmin || q.xmax < p.xmin || p.ymax < q.ymin || q.ymax < p.ymin)
        continue;
      // Each vertex starts one segment: two vertices whose segments' boxes
      // are apart are too, so the vertex pairs are tested here only.
      const Point_2D& u = xy[static_cast<std::size_t>(i)];
      const Point_2D& v = xy[static_cast<std::size_t>(j)];
      if (Clusterer::is_cluster_candidate(u.x, u.y, v.x, v.y, tolerance * tolerance))
        return false;
      // Neighbours that turn by 90 degrees or more at their shared vertex:
      // each far end lies behind that vertex seen from the other segment,
      // so its distance to it is a segment length, above the tolerance.
      const bool i_then_j = j == i + 1;
      if (i_then_j || (i == 0 && j == n - 1)) {
        const int shared = i_then_j ? j : 0;
        const Point_2D& b = xy[static_cast<std::size_t>(shared)];
        const Point_2D& a = xy[previous(shared)];
        const Point_2D& c = xy[next(shared)];
        if ((a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) <= 0)
          continue;
      }
      // Most pairs of a plain ring end at the boxes, so segments are made
      // only for the pairs that get this far.
      const Line first(u, xy[next(i)]);
      const Line second(v, xy[next(j)]);
      if (first.is_intersecting_(second, tolerance, true) != 0)
        return false;
    }
  }
  return m_multi_path->calculate_area_2D() > 0.0;
}

namespace {

// A large ring's vertices about their mean, and how far apart the tests
// that leave it as it is want its parts: the clearance times the rebuild's
// tolerance, and far more than the rounding of the coordinates and of the
// shift (and of the products the tests take of the shifted ones).
struct Shifted_ring {
  std::vector<Point_2D> xy;
  double clearance = 0.0;
};

bool read_shifted_ring(const Multi_path& ring, double tolerance, Shifted_ring& out)
{
  const int count = ring.get_point_count();
  out.xy.resize(static_cast<std::size_t>(count));
  ring.query_coordinates(out.xy.data(), count, 0, -1);
  Point_2D centre(0.0, 0.0);
  double magnitude = 0.0;
  for (const Point_2D& p : out.xy) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    centre.x += p.x;
    centre.y += p.y;
    magnitude = std::fmax(magnitude, std::fmax(std::fabs(p.x), std::fabs(p.y)));
  }
  centre.x /= static_cast<double>(count);
  centre.y /= static_cast<double>(count);
  for (Point_2D& p : out.xy) {
    p.x -= centre.x;
    p.y -= centre.y;
  }
  out.clearance = std::fmax(ring_clearance_tolerance * tolerance, 1e-12 * magnitude);
  return true;
}

// The distance from p to the segment a→b.
double distance_to_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const Point_2D ab = b - a, ap = p - a;
  const double length2 = ab.sqr_length();
  const double t =
      length2 > 0.0 ? std::fmax(0.0, std::fmin(1.0, (ap.x * ab.x + ap.y * ab.y) / length2)) : 0.0;
  return Point_2D::distance(p, a + ab * t);
}

// Whether a→b and c→d cross or some end of one is within d_min of the
// other: segments farther apart than that are apart by more than d_min.
bool segments_near(const Point_2D& a, const Point_2D& b, const Point_2D& c, const Point_2D& d,
                   double d_min)
{
  if (distance_to_segment(a, c, d) <= d_min || distance_to_segment(b, c, d) <= d_min ||
      distance_to_segment(c, a, b) <= d_min || distance_to_segment(d, a, b) <= d_min)
    return true;
  const auto orientation = [](const Point_2D& p, const Point_2D& q, const Point_2D& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double c_side = orientation(a, b, c), d_side = orientation(a, b, d);
  const double a_side = orientation(c, d, a), b_side = orientation(c, d, b);
  // Ends this far from the other segment sit clearly on one side of its
  // line or beyond its ends; a crossing puts each pair on both sides.
  return ((c_side < 0.0) != (d_side < 0.0)) && ((a_side < 0.0) != (b_side < 0.0));
}

// Whether, seen from the vertices' mean, each vertex comes clockwise after the
// one before it, by less than a right angle, the turns adding up to one
// full clockwise turn. Each segment then lies in the wedge between the
// rays through its ends, the wedges tile the plane once, and no segment
// meets another but at their shared vertex: the ring is simple. A vertex
// farther than the clearance from both rays next to it is farther from
// every segment but its own two, since those lie beyond the rays.
bool winds_once_around_its_centre(const Shifted_ring& shifted)
{
  const std::vector<Point_2D>& xy = shifted.xy;
  const std::size_t n = xy.size();
  double turn = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point_2D& a = xy[i];
    const Point_2D& b = xy[i + 1 == n ? 0 : i + 1];
    const double cross = a.x * b.y - a.y * b.x;
    const double dot = a.x * b.x + a.y * b.y;
    if (!(cross < 0.0 && dot > 0.0))
      return false;
    // Within a right angle, the distance from a to the ray through b is
    // that to its line, and so the other way round.
    if (!(-cross > shifted.clearance * b.length() && -cross > shifted.clearance * a.length()))
      return false;
    turn += std::atan2(cross, dot);
  }
  // The steps add up to one clockwise turn for each time the ring goes
  // round; each is less than a quarter of one.
  return std::fabs(turn + 2 * pi) < 1.0;
}

// Whether no two segments but neighbours come within the clearance of each
// other, their pairs found on a grid; false too when the segments crowd
// into the same cells (long zig-zags, slivers), so that the work stays
// within some tens of times the vertex count.
bool segments_keep_apart(const Shifted_ring& shifted)
{
  const std::vector<Point_2D>& xy = shifted.xy;
  const std::size_t n = xy.size();
  const double d_min = shifted.clearance;
  const auto next = [n](std::size_t k) { return k + 1 == n ? std::size_t{0} : k + 1; };
  // Boxes of the segments grown by the clearance, on a grid of about one
  // cell per vertex (no finer than a quarter of the mean segment): only
  // segments whose boxes share a cell can come that close.
  Envelope_2D extent;
  extent.set_empty();
  double total_length = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double length = Point_2D::distance(xy[i], xy[next(i)]);
    if (!(length > d_min))
      return false;
    total_length += length;
    extent.merge(xy[i]);
  }
  extent.inflate(d_min, d_min);
  const double area_per_cell = extent.get_width() * extent.get_height() / static_cast<double>(n);
  const double cell =
      std::fmax(0.25 * total_length / static_cast<double>(n), std::sqrt(area_per_cell));
  const auto columns = static_cast<std::size_t>(extent.get_width() / cell) + 1;
  const auto rows = static_cast<std::size_t>(extent.get_height() / cell) + 1;
  const auto column_of = [&](double x) {
    return std::min(columns - 1,
                    static_cast<std::size_t>(std::fmax(0.0, (x - extent.xmin) / cell)));
  };
  const auto row_of = [&](double y) {
    return std::min(rows - 1, static_cast<std::size_t>(std::fmax(0.0, (y - extent.ymin) / cell)));
  };
  struct Cells {
    std::size_t c0, c1, r0, r1;
  };
  std::vector<Cells> covered(n);
  // The work is bounded: a ring whose segments crowd into the same cells
  // (long zig-zags, slivers) goes to the edit shape instead.
  const std::size_t most_entries = 16 * n, most_pairs = 64 * n;
  std::size_t entries = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point_2D& a = xy[i];
    const Point_2D& b = xy[next(i)];
    Cells& k = covered[i];
    k = {column_of(std::fmin(a.x, b.x) - d_min), column_of(std::fmax(a.x, b.x) + d_min),
         row_of(std::fmin(a.y, b.y) - d_min), row_of(std::fmax(a.y, b.y) + d_min)};
    entries += (k.c1 - k.c0 + 1) * (k.r1 - k.r0 + 1);
    if (entries > most_entries)
      return false;
  }
  // The segments of each cell, grouped by cell (a counting sort).
  std::vector<std::size_t> start(columns * rows + 1, 0), members(entries);
  for (const Cells& k : covered)
    for (std::size_t r = k.r0; r <= k.r1; ++r)
      for (std::size_t c = k.c0; c <= k.c1; ++c)
        ++start[r * columns + c + 1];
  for (std::size_t q = 1; q < start.size(); ++q)
    start[q] += start[q - 1];
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Cells& k = covered[i];
    for (std::size_t r = k.r0; r <= k.r1; ++r)
      for (std::size_t c = k.c0; c <= k.c1; ++c)
        members[fill[r * columns + c]++] = i;
  }
  std::size_t pairs = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t cell_index = r * columns + c;
      for (std::size_t u = start[cell_index]; u < start[cell_index + 1]; ++u) {
        for (std::size_t v = u + 1; v < start[cell_index + 1]; ++v) {
          if (++pairs > most_pairs)
            return false;
          const std::size_t i = members[u], j = members[v];
          const Cells& p = covered[i];
          const Cells& q = covered[j];
          // Each pair once: in the first cell the two share.
          if (std::max(p.c0, q.c0) != c || std::max(p.r0, q.r0) != r)
            continue;
          const std::size_t lo = std::min(i, j), hi = std::max(i, j);
          // Neighbours meet at their shared vertex; each far end is kept
          // clear of the other by the pair of segments one further apart.
          if (hi == lo + 1 || (lo == 0 && hi + 1 == n))
            continue;
          if (segments_near(xy[lo], xy[next(lo)], xy[hi], xy[next(hi)], d_min))
            return false;
        }
      }
    }
  }
  return true;
}

} // namespace

bool OperatorSimplifyLocalHelper::is_large_ring_left_as_it_is_() const
{
  const Multi_path& ring = static_cast<const Multi_path&>(m_geometry);
  if (ring.get_point_count() <= small_ring_vertices || !is_lone_plain_ring_())
    return false;
  Shifted_ring shifted;
  return read_shifted_ring(ring, m_conservative_tolerance, shifted) &&
         (winds_once_around_its_centre(shifted) || segments_keep_apart(shifted)) &&
         m_multi_path->calculate_area_2D() > 0.0;
}

std::shared_ptr<Geometry> OperatorSimplifyLocalHelper::_SimplifyPlanar()
{
  const Polygon& polygon = static_cast<const Polygon&>(m_geometry);
  if (polygon.get_fill_rule() != enum_fill_rule_odd_even) {
    // The helper only borrows the geometry for the call.
    const std::shared_ptr<const Multi_vertex_geometry> borrowed(
        &static_cast<const Multi_vertex_geometry&>(m_geometry),
        [](const Multi_vertex_geometry*) {});
    return Topological_operations::planar_simplify(borrowed, m_conservative_tolerance, true, false,
                                                   m_tracker);
  }
  if (m_known_simple_result == -1 &&
      (is_small_ring_left_as_it_is_() || is_large_ring_left_as_it_is_())) {
    std::shared_ptr<Geometry> copy(m_geometry.clone());
    static_cast<const Multi_path_impl*>(copy->get_impl_())->update_OGC_flags_unsafe_();
    mark_strongly_simple(*copy, m_conservative_tolerance);
    return copy;
  }
  Edit_shape shape;
  int g = shape.add_geometry(m_geometry);
  if (shape.get_total_point_count() > 0) {
    if (m_known_simple_result != 1)
      Crack_and_cluster::execute(shape, m_conservative_tolerance, m_tracker);
    Simplificator::execute(shape, g, m_known_simple_result, false);
  }
  std::shared_ptr<Geometry> result = shape.get_geometry(g);
  Polygon& out = static_cast<Polygon&>(*result);
  static_cast<const Multi_path_impl*>(out.get_impl_())->update_OGC_flags_unsafe_();
  out.set_fill_rule(enum_fill_rule_odd_even);
  mark_strongly_simple(out, m_conservative_tolerance);
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
