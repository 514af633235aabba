// Why a copy is the graph's answer for these polygons: clustering joins
// vertices within 2√2 times the tolerance and cracking splits segments
// within √2 times it (with a little slack), so when every vertex keeps more
// than four tolerances from every segment it does not end and no two
// segments cross, neither changes a thing. Every vertex then is a cluster of
// its own, the extraction walks each ring the way its face wants it
// (exterior rings clockwise, holes counterclockwise) from its lowest vertex,
// and the settling of rings that meet nowhere moves each hole behind its
// exterior ring and nothing else. A ring the other way round would be
// turned by the graph's other walk, so it goes to the graph. The tests hold
// the two answers side by side, byte for byte.
#include "overlay/untangled_polygon.h"

#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/point_2d.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr int max_vertices = untangled_polygon_vertex_limit;
constexpr int max_rings = untangled_polygon_ring_limit;

// Four tolerances: beyond the clustering distance (2√2) and the cracking
// distance (√2) with room to spare for rounding.
constexpr double clearance_factor = 4.0;

double squared_distance_to_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double px = p.x - a.x, py = p.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? (px * dx + py * dy) / length2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  const double ex = px - t * dx, ey = py - t * dy;
  return ex * ex + ey * ey;
}

// The rings as the layout keeps them, filled while they are checked.
struct Rings {
  int count;
  int* start;
  Point_2D* xy;
  int next(int v, int ring) const { return v + 1 == start[ring + 1] ? start[ring] : v + 1; }
  int prev(int v, int ring) const { return v == start[ring] ? start[ring + 1] - 1 : v - 1; }
};

// Every vertex clear of every segment it does not end, and no two segments
// crossing. Two segments whose ends all keep clear of the other one either
// cross in both interiors or stay apart.
bool rings_stay_clear(const Rings& rings, int n, double clearance)
{
  struct Side {
    int end;
    double xmin, ymin, xmax, ymax;
  };
  Side sides[max_vertices];
  for (int r = 0; r < rings.count; ++r)
    for (int v = rings.start[r]; v < rings.start[r + 1]; ++v) {
      const int e = rings.next(v, r);
      const Point_2D& a = rings.xy[v];
      const Point_2D& b = rings.xy[e];
      sides[v] = {e, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                  std::max(a.y, b.y)};
    }
  // Vertices by x and sides by their least x, so that each side meets only
  // the vertices and sides within its reach.
  int by_x[max_vertices];
  int sides_by_x[max_vertices];
  double xs[max_vertices];
  for (int v = 0; v < n; ++v)
    by_x[v] = sides_by_x[v] = v;
  std::sort(by_x, by_x + n, [&rings](int a, int b) { return rings.xy[a].x < rings.xy[b].x; });
  std::sort(sides_by_x, sides_by_x + n,
            [&sides](int a, int b) { return sides[a].xmin < sides[b].xmin; });
  for (int k = 0; k < n; ++k)
    xs[k] = rings.xy[by_x[k]].x;

  const double clearance2 = clearance * clearance;
  for (int s = 0; s < n; ++s) {
    const Side& side = sides[s];
    const double xmin = side.xmin - clearance, xmax = side.xmax + clearance;
    const double ymin = side.ymin - clearance, ymax = side.ymax + clearance;
    // Beyond the widened box is beyond reach.
    for (int k = static_cast<int>(std::lower_bound(xs, xs + n, xmin) - xs); k < n && xs[k] <= xmax;
         ++k) {
      const int v = by_x[k];
      const Point_2D& p = rings.xy[v];
      if (p.y < ymin || p.y > ymax || v == s || v == side.end)
        continue;
      if (!(squared_distance_to_segment(p, rings.xy[s], rings.xy[side.end]) > clearance2))
        return false;
    }
  }
  for (int i = 0; i < n; ++i) {
    const Side& lower = sides[sides_by_x[i]];
    for (int j = i + 1; j < n && sides[sides_by_x[j]].xmin <= lower.xmax; ++j) {
      // The pair in the order of the rings, the side of the lower index first.
      const int s = std::min(sides_by_x[i], sides_by_x[j]);
      const int t = std::max(sides_by_x[i], sides_by_x[j]);
      const Side& first = sides[s];
      const Side& second = sides[t];
      if (second.ymax < first.ymin || second.ymin > first.ymax || t == first.end || second.end == s)
        continue; // apart, or neighbours whose shared vertex is all they have in common
      const Point_2D& a = rings.xy[s];
      const Point_2D& b = rings.xy[first.end];
      const Point_2D& c = rings.xy[t];
      const Point_2D& d = rings.xy[second.end];
      const int c_side = Point_2D::orientation_robust(a, b, c);
      const int d_side = Point_2D::orientation_robust(a, b, d);
      if (c_side == 0 || d_side == 0)
        return false;
      if (c_side == d_side)
        continue;
      const int a_side = Point_2D::orientation_robust(c, d, a);
      const int b_side = Point_2D::orientation_robust(c, d, b);
      if (a_side == 0 || b_side == 0 || a_side != b_side)
        return false;
    }
  }
  return true;
}

// Whether p lies inside the ring; rings that keep clear of each other never
// put a vertex on another ring, so an undecided side is doubtful.
bool inside_ring(const Rings& rings, int ring, const Point_2D& q, bool& doubtful)
{
  bool inside = false;
  for (int v = rings.start[ring]; v < rings.start[ring + 1]; ++v) {
    const Point_2D& a = rings.xy[v];
    const Point_2D& b = rings.xy[rings.next(v, ring)];
    if ((a.y > q.y) == (b.y > q.y))
      continue;
    const int side = Point_2D::orientation_robust(a, b, q);
    if (side == 0) {
      doubtful = true;
      return false;
    }
    if ((side > 0) == (b.y > a.y))
      inside = !inside;
  }
  return inside;
}

} // namespace

bool untangled_polygon_layout(const Polygon& polygon, double tolerance, Untangled_layout& layout)
{
  const int n = polygon.get_point_count();
  if (n < 3 || n > max_vertices || polygon.has_non_linear_segments())
    return false;
  // Integer attributes (ids) would not come back exactly through doubles.
  const Vertex_description* description = polygon.get_description();
  for (int a = 1; a < description->get_attribute_count(); ++a)
    if (Vertex_description::get_persistence(description->get_semantics(a)) !=
        Vertex_description::enum_double)
      return false;
  Rings rings{polygon.get_path_count(), layout.start, layout.xy};
  if (rings.count > max_rings)
    return false;
  for (int r = 0; r < rings.count; ++r) {
    rings.start[r] = polygon.get_path_start(r);
    if (polygon.get_path_size(r) < 3)
      return false;
  }
  rings.start[rings.count] = n;
  polygon.query_coordinates(rings.xy, max_vertices, 0, n);
  for (int v = 0; v < n; ++v)
    if (!std::isfinite(rings.xy[v].x) || !std::isfinite(rings.xy[v].y))
      return false;

  if (!rings_stay_clear(rings, n, clearance_factor * tolerance))
    return false;

  // The way each ring runs, from the turn at its lowest vertex (a convex
  // corner), and how deep it lies among the others.
  int turn[max_rings];
  int lowest[max_rings];
  int depth[max_rings] = {};
  int holder[max_rings][max_rings];
  int holders[max_rings] = {};
  for (int r = 0; r < rings.count; ++r) {
    int low = rings.start[r];
    for (int v = low + 1; v < rings.start[r + 1]; ++v) {
      const Point_2D& p = rings.xy[v];
      if (p.y < rings.xy[low].y || (p.y == rings.xy[low].y && p.x < rings.xy[low].x))
        low = v;
    }
    lowest[r] = low;
    turn[r] = Point_2D::orientation_robust(rings.xy[rings.prev(low, r)], rings.xy[low],
                                           rings.xy[rings.next(low, r)]);
    if (turn[r] == 0)
      return false;
    for (int o = 0; o < rings.count; ++o) {
      if (o == r)
        continue;
      bool doubtful = false;
      if (inside_ring(rings, o, rings.xy[rings.start[r]], doubtful)) {
        ++depth[r];
        holder[r][holders[r]++] = o;
      }
      if (doubtful)
        return false;
    }
  }
  int parent[max_rings];
  for (int r = 0; r < rings.count; ++r) {
    const bool exterior = (depth[r] & 1) == 0;
    if (exterior != (turn[r] < 0))
      return false; // the graph would turn it round, from a vertex of its choosing
    parent[r] = -1;
    for (int k = 0; k < holders[r]; ++k)
      if (depth[holder[r][k]] + 1 == depth[r])
        parent[r] = holder[r][k];
    if (!exterior && parent[r] == -1)
      return false;
  }

  // The graph numbers its clusters from the lowest point up and walks each
  // ring from the first of its clusters: rings come out in the order of
  // their lowest vertices, each from that vertex on; exterior rings then
  // keep that order, each followed by its holes in that order.
  auto below = [&rings](int a, int b) {
    const Point_2D& p = rings.xy[a];
    const Point_2D& q = rings.xy[b];
    return p.y < q.y || (p.y == q.y && p.x < q.x);
  };
  int by_lowest[max_rings];
  for (int r = 0; r < rings.count; ++r) {
    int k = r;
    for (; k > 0 && below(lowest[r], lowest[by_lowest[k - 1]]); --k)
      by_lowest[k] = by_lowest[k - 1];
    by_lowest[k] = r;
  }
  layout.vertex_count = n;
  layout.ring_count = rings.count;
  layout.exterior_count = 0;
  int placed = 0;
  auto place = [&](int r, bool exterior) {
    layout.ring[placed] = r;
    layout.first[placed] = lowest[r];
    layout.exterior[placed] = exterior;
    ++placed;
  };
  for (int i = 0; i < rings.count; ++i) {
    const int r = by_lowest[i];
    if (depth[r] & 1)
      continue;
    place(r, true);
    ++layout.exterior_count;
    for (int j = 0; j < rings.count; ++j)
      if (parent[by_lowest[j]] == r)
        place(by_lowest[j], false);
  }
  return true;
}

std::shared_ptr<Polygon> untangled_polygon_copy(const Polygon& polygon, double tolerance)
{
  Untangled_layout layout;
  if (!untangled_polygon_layout(polygon, tolerance, layout))
    return nullptr;
  const Vertex_description* description = polygon.get_description();
  const int n = layout.vertex_count;
  auto copy = std::make_shared<Polygon>(description);
  copy->reserve(n);
  Point_2D ring_xy[max_vertices];
  int source[max_vertices];
  int written = 0;
  for (int k = 0; k < layout.ring_count; ++k) {
    const int r = layout.ring[k];
    const int start = layout.start[r], end = layout.start[r + 1];
    const int size = end - start;
    for (int i = 0, v = layout.first[k]; i < size; ++i, v = v + 1 == end ? start : v + 1) {
      ring_xy[i] = layout.xy[v];
      source[written + i] = v;
    }
    copy->add_path(ring_xy, size, true);
    written += size;
  }
  // Numbers other than x and y go with their vertex.
  for (int a = 1; a < description->get_attribute_count(); ++a) {
    const auto semantics = description->get_semantics(a);
    for (int c = 0; c < Vertex_description::get_component_count(semantics); ++c)
      for (int v = 0; v < n; ++v)
        copy->set_attribute(semantics, v, c, polygon.get_attribute_as_dbl(semantics, source[v], c));
  }
  // The marks the graph puts on the polygons it makes.
  copy->set_fill_rule(enum_fill_rule_odd_even);
  const auto& impl = static_cast<const Multi_path_impl&>(*copy->get_impl_());
  impl.set_is_simple(2, tolerance, false);
  impl.update_OGC_flags_unsafe_();
  return copy;
}

} // namespace Geometry
} // namespace Wexo_ostrel
