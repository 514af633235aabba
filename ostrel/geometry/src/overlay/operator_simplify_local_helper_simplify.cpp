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

bool OperatorSimplifyLocalHelper::is_star_ring_left_as_it_is_() const
{
  const Multi_path& ring = static_cast<const Multi_path&>(m_geometry);
  const int count = ring.get_point_count();
  if (count <= small_ring_vertices || !is_lone_plain_ring_())
    return false;
  const auto n = static_cast<std::size_t>(count);
  std::vector<Point_2D> xy(n);
  ring.query_coordinates(xy.data(), count, 0, -1);
  // Seen from the vertices' mean, each vertex must come clockwise after the
  // one before it, by less than a right angle, the turns adding up to one
  // full clockwise turn. Each segment then lies in the wedge between the
  // rays through its ends, the wedges tile the plane once, and no segment
  // meets another but at their shared vertex: the ring is simple.
  Point_2D centre(0.0, 0.0);
  double magnitude = 0.0;
  for (const Point_2D& p : xy) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    centre.x += p.x;
    centre.y += p.y;
    magnitude = std::fmax(magnitude, std::fmax(std::fabs(p.x), std::fabs(p.y)));
  }
  centre.x /= static_cast<double>(n);
  centre.y /= static_cast<double>(n);
  for (Point_2D& p : xy) {
    p.x -= centre.x;
    p.y -= centre.y;
  }
  // The cracking and clustering reach no farther than the tolerance: a
  // vertex farther than this from both rays next to it is farther from
  // every segment but its own two, since those lie beyond the rays. The
  // rounding of the shift and of the products below is far inside it.
  const double clearance =
      std::fmax(ring_clearance_tolerance * m_conservative_tolerance, 1e-12 * magnitude);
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
    if (!(-cross > clearance * b.length() && -cross > clearance * a.length()))
      return false;
    turn += std::atan2(cross, dot);
  }
  // The steps add up to one clockwise turn for each time the ring goes
  // round; each is less than a quarter of one.
  if (!(std::fabs(turn + 2 * pi) < 1.0))
    return false;
  return m_multi_path->calculate_area_2D() > 0.0;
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
      (is_small_ring_left_as_it_is_() || is_star_ring_left_as_it_is_())) {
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
