// Nearest coordinate, nearest vertex and nearest vertices by single linear
// passes that compare squared distances; the side of a point nearest to a
// shared vertex comes from the turn of the path there.
#include "operator_proximity_2d_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/segment.h"
#include "model/internal_utils.h"
#include "topology/polygon_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Start value for the minimum searches. A candidate replaces it only when its squared distance is
// strictly smaller, so an infinite squared distance is never chosen.
constexpr double largest = std::numeric_limits<double>::max();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

void check_query(const Point_2D& point)
{
  // A NaN coordinate would make each later distance comparison false, and the searches would
  // finish without a candidate. Infinite coordinates pass this check.
  if (std::isnan(point.x) || std::isnan(point.y))
    throw_invalid_argument_exception("NAN xy coordinates are not allowed");
}

Proximity_2D_result empty_result()
{
  // Index -1 is the mark to test for, since the NaN distance compares unequal even to itself.
  return Proximity_2D_result(Point_2D(nan_value, nan_value), -1, nan_value);
}

// The segments on both sides of a vertex that the query point is nearest
// to, skipping zero-length ones, and the side of the point for each.
class Side_helper {
public:
  // Picks the first segment of non-zero length going forward from vertex, or going backward if
  // there is none. It then tests one neighbour on each side, the following one first, and stops at
  // the first that is at least as near. When every segment of the path has zero length, m_i1 stays
  // -1 and the caller keeps the side it already had.
  void find_analysis_pair_from_index(const Point_2D& point, Multi_path::Segment_iterator& it,
                                     int vertex, int path)
  {
    // A zero-length segment has no direction, so neither a side nor a tangent can be taken from
    // it.
    auto degenerate = [](const Segment* s) { return s->calculate_length_2D() == 0.0; };
    auto measure = [&](const Segment* s, bool& side) {
      const Point_2D c = s->get_coord_2D(s->get_closest_coordinate(point, false));
      side = (c - s->get_start_xy()).cross_product(point - s->get_start_xy()) < 0.0;
      return Point_2D::sqr_distance(c, point);
    };
    it.reset_to_vertex(vertex, path);
    const Segment* first = nullptr;
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      if (!degenerate(s)) {
        first = s;
        break;
      }
    }
    if (first == nullptr) {
      it.reset_to_vertex(vertex, path);
      while (it.has_previous_segment()) {
        const Segment* s = it.previous_segment();
        if (!degenerate(s)) {
          first = s;
          break;
        }
      }
    }
    if (first == nullptr)
      return;
    m_i1 = it.get_start_point_index();
    const double d1 = measure(first, m_side1);
    const int at = m_i1;
    // Going back to the chosen segment and stepping over it once makes the loop start with its
    // successor.
    it.reset_to_vertex(at, path);
    it.next_segment();
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      if (degenerate(s))
        continue;
      bool side = false;
      if (measure(s, side) <= d1) {
        m_i2 = it.get_start_point_index();
        m_side2 = side;
        return;
      }
      // Only the nearest neighbour of non-zero length counts. If it is farther away, the search
      // turns to the preceding segments.
      break;
    }
    it.reset_to_vertex(at, path);
    while (it.has_previous_segment()) {
      const Segment* s = it.previous_segment();
      if (degenerate(s))
        continue;
      bool side = false;
      // The caller takes the end tangent of m_i1 and the start tangent of m_i2, so swapping the
      // two would reverse the turn it computes.
      if (measure(s, side) <= d1) {
        // Kept in path order: the earlier segment first.
        m_i2 = m_i1;
        m_side2 = m_side1;
        m_i1 = it.get_start_point_index();
        m_side1 = side;
      }
      return;
    }
  }

  // Start vertices of the two segments, -1 while unset. Each side flag has meaning only once its
  // index is set, and m_i2 stays -1 when no neighbour is as near as the first segment.
  int m_i1 = -1;
  int m_i2 = -1;
  bool m_side1 = false;
  bool m_side2 = false;
};

// The first of the nearest vertices.
Proximity_2D_result nearest_vertex_of(const Multi_vertex_geometry& g, const Point_2D& point)
{
  double best = largest;
  int index = -1;
  Point_2D xy(nan_value, nan_value);
  for (int i = 0, n = g.get_point_count(); i < n; ++i) {
    const Point_2D p = g.get_xy(i);
    const double d2 = Point_2D::sqr_distance(p, point);
    // The strict comparison keeps the lowest index among equals: for vertices (0,0) and (2,0) and
    // the query (1,0), both squared distances are 1 and index 0 is returned.
    if (d2 < best) {
      best = d2;
      index = i;
      xy = p;
    }
  }
  return Proximity_2D_result(xy, index, std::sqrt(best));
}

// The answers shared by the coordinate and the vertex queries: the query
// checks, an empty geometry, a point, and the nearest vertex of a
// multipoint (or, with multi_paths, of any multi-vertex geometry). False
// when the geometry needs its own search.
bool point_like_answer(const Geometry& geometry, const Point_2D& point, bool multi_paths,
                       Proximity_2D_result& answer)
{
  // Runs before the empty test, so a NaN query throws even for an empty geometry.
  check_query(point);
  if (geometry.is_empty()) {
    answer = empty_result();
    return true;
  }
  const int type = geometry.get_geometry_type();
  if (type == Geometry::enum_point) {
    const Point_2D xy = static_cast<const Point&>(geometry).get_xy();
    answer = Proximity_2D_result(xy, 0, Point_2D::distance(xy, point));
    return true;
  }
  // The coordinate query passes false for multi_paths, because the nearest place on a path may lie
  // between two vertices.
  if (type == Geometry::enum_multi_point || (multi_paths && Geometry::is_multi_path(type))) {
    answer = nearest_vertex_of(static_cast<const Multi_vertex_geometry&>(geometry), point);
    return true;
  }
  return false;
}

} // namespace

std::shared_ptr<Operator_proximity_2D> Operator_proximity_2D::local()
{
  return operator_from_factory<Operator_proximity_2D>(*Operator_factory_local::get_instance(),
                                                      Type_proximity_2D);
}

std::shared_ptr<Operator_proximity_2D> Operator_proximity_2D::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_proximity_2D>(factory, Type_proximity_2D);
}

Proximity_2D_result Operator_proximity_2D_local::get_nearest_coordinate(const Geometry& geometry,
                                                                        const Point_2D& point,
                                                                        bool test_interior,
                                                                        bool compute_side) const
{
  Proximity_2D_result answer;
  if (point_like_answer(geometry, point, false, answer))
    return answer;
  if (Geometry::is_multi_path(geometry.get_geometry_type()))
    return multi_path_get_nearest_coordinate_(static_cast<const Multi_path&>(geometry), point,
                                              test_interior, compute_side);
  // Reached by non-empty geometries of other types; empty ones of any type have already received
  // the empty result.
  throw_not_implemented_exception("");
}

Proximity_2D_result Operator_proximity_2D_local::get_nearest_vertex(const Geometry& geometry,
                                                                    const Point_2D& point) const
{
  Proximity_2D_result answer;
  if (point_like_answer(geometry, point, true, answer))
    return answer;
  throw_not_implemented_exception("");
}

std::vector<Proximity_2D_result>
Operator_proximity_2D_local::get_nearest_vertices(const Geometry& geometry, const Point_2D& point,
                                                  double search_radius,
                                                  unsigned max_vertex_count) const
{
  if (max_vertex_count == 0)
    throw_invalid_argument_exception("");
  check_query(point);
  if (geometry.is_empty())
    return {};
  const int type = geometry.get_geometry_type();
  if (type == Geometry::enum_point) {
    const Point_2D xy = static_cast<const Point&>(geometry).get_xy();
    const double d2 = Point_2D::sqr_distance(xy, point);
    // The radius is inclusive: an offset of (3,4) with radius 5 compares 25 with 25 and is kept at
    // distance 5.
    if (d2 <= search_radius * search_radius)
      return {Proximity_2D_result(xy, 0, std::sqrt(d2))};
    return {};
  }
  if (type == Geometry::enum_multi_point || Geometry::is_multi_path(type))
    return multi_vertex_get_nearest_vertices_(static_cast<const Multi_vertex_geometry&>(geometry),
                                              point, search_radius, max_vertex_count);
  throw_not_implemented_exception("");
}

Proximity_2D_result Operator_proximity_2D_local::multi_path_get_nearest_coordinate_(
    const Multi_path& g, const Point_2D& point, bool test_interior, bool compute_side)
{
  if (g.get_geometry_type() == Geometry::enum_polygon && test_interior) {
    Envelope_2D e;
    g.query_envelope(e);
    // When the side is wanted the tolerance is zero, so that a point just outside the boundary is
    // not taken as a hit and goes on to the segment search, which decides its side.
    const double tolerance =
        compute_side ? 0.0 : Internal_utils::calculate_tolerance_from_geometry(nullptr, e, false);
    if (Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(g), point, tolerance) !=
        0) {
      // A hit returns the query point itself at distance 0. The index 0 is fixed and does not name
      // a near vertex.
      Proximity_2D_result inside(point, 0, 0.0);
      if (compute_side)
        inside.set_right_side(true);
      return inside;
    }
  }
  double best = largest;
  int vertex = -1, path = -1, ties = 0;
  Point_2D q(nan_value, nan_value);
  Multi_path::Segment_iterator it = g.query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      const Point_2D c = s->get_coord_2D(s->get_closest_coordinate(point, false));
      const double d2 = Point_2D::sqr_distance(c, point);
      // Segments that meet at the nearest vertex give the same squared distance, so a count above
      // one is the sign that a single segment may not settle the side. A new minimum restarts the
      // count.
      if (d2 == best) {
        ++ties;
      } else if (d2 < best) {
        best = d2;
        q = c;
        // This is the start of the nearest segment, even when the nearest place is its end. On the
        // path (0,0), (1,0), (1,1) the query (2,-1) is nearest to (1,0), yet the index is 0, since
        // the first segment wins the tie.
        vertex = it.get_start_point_index();
        path = it.get_path_index();
        ties = 1;
      }
    }
  }
  Proximity_2D_result result(q, vertex, std::sqrt(best));
  // Without a segment (only one-vertex paths) there is no answer and no
  // side to decide.
  if (!compute_side || vertex < 0)
    return result;
  Multi_path::Segment_iterator at = g.query_segment_iterator_at_vertex(vertex);
  const Segment* s = at.next_segment();
  // Enough when one segment alone is nearest. A collinear point gives zero and counts as not
  // right.
  bool right = Point_2D::orientation_robust(point, s->get_start_xy(), s->get_end_xy()) < 0;
  if (ties > 1) {
    Side_helper helper;
    Multi_path::Segment_iterator fresh = g.query_segment_iterator();
    helper.find_analysis_pair_from_index(point, fresh, vertex, path);
    if (helper.m_i1 >= 0) {
      right = helper.m_side1;
      // When the two sides disagree, the turn decides. For (0,0), (1,0), (1,1) and the query
      // (2,-1), the tangents are (1,0) and (0,1), their cross product is 1, a left turn, and the
      // point is on the right.
      if (helper.m_i2 >= 0 && helper.m_side1 != helper.m_side2) {
        Multi_path::Segment_iterator i1 = g.query_segment_iterator_at_vertex(helper.m_i1);
        const Point_2D t1 = i1.next_segment()->get_tangent_(1.0);
        Multi_path::Segment_iterator i2 = g.query_segment_iterator_at_vertex(helper.m_i2);
        const Point_2D t2 = i2.next_segment()->get_tangent_(0.0);
        right = t1.cross_product(t2) >= 0.0;
      }
    }
  }
  result.set_right_side(right);
  return result;
}

std::vector<Proximity_2D_result> Operator_proximity_2D_local::multi_vertex_get_nearest_vertices_(
    const Multi_vertex_geometry& g, const Point_2D& point, double search_radius,
    unsigned max_vertex_count)
{
  const int n = g.get_point_count();
  std::vector<Proximity_2D_result> list;
  // The list never outgrows the vertex count, whatever count was asked.
  list.reserve(static_cast<std::size_t>(
      std::min<unsigned long long>(max_vertex_count, static_cast<unsigned>(n)) + 1));
  const double r2 = search_radius * search_radius;
  // Orders by ascending distance, which makes the standard heap functions keep the farthest entry
  // at the front, ready to be evicted.
  auto farther = [](const Proximity_2D_result& a, const Proximity_2D_result& b) {
    return a.get_distance() < b.get_distance();
  };
  bool heap = false;
  for (int i = 0; i < n; ++i) {
    const Point_2D p = g.get_xy(i);
    const double d2 = Point_2D::sqr_distance(p, point);
    // Written as a negation so that a NaN squared distance is skipped too.
    if (!(d2 <= r2))
      continue;
    if (list.size() < max_vertex_count) {
      list.emplace_back(p, i, std::sqrt(d2));
      continue;
    }
    // The heap is built only when a hit arrives after the list is full; until then entries are
    // simply appended.
    if (!heap) {
      std::make_heap(list.begin(), list.end(), farther);
      heap = true;
    }
    // The list holds one entry more than the limit until pop_back, which is what the extra
    // reserved slot is for. With a limit of 2 and distances 3, 1, 2, the third entry is pushed, 3
    // moves to the back and is removed, leaving 1 and 2.
    list.emplace_back(p, i, std::sqrt(d2));
    std::push_heap(list.begin(), list.end(), farther);
    std::pop_heap(list.begin(), list.end(), farther);
    list.pop_back();
  }
  // sort_heap requires the heap order, which exists only if the limit was exceeded. Both branches
  // give nearest first, with no fixed order among equal distances.
  if (heap)
    std::sort_heap(list.begin(), list.end(), farther);
  else
    std::sort(list.begin(), list.end(), farther);
  return list;
}

} // namespace Geometry
} // namespace Wexo_ostrel
