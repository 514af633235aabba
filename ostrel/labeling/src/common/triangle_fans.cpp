// The steps from a polygon's triangles to a point well inside it: the
// heaviest fan of triangles round one vertex, its triangles chained edge to
// edge, the outline of the heaviest chain, and the largest convex hull that
// fits inside that outline. The hull's centroid is the label point.
#include "common/points.h"

#include "common/math_util.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

std::size_t find_largest_triangle(const std::vector<Triangle>& triangles)
{
  std::size_t best = 0;
  double best_area = -1.0;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const double a = std::fabs(triangle_area_2(triangles[i]));
    if (a > best_area) {
      best_area = a;
      best = i;
    }
  }
  return best;
}

namespace {

bool has_vertex(const Triangle& t, const Point_2D& p)
{
  return t.v[0] == p || t.v[1] == p || t.v[2] == p;
}

} // namespace

std::vector<Triangle> find_largest_triangle_fan(const Triangle& t, const std::vector<Triangle>& all,
                                                Point_2D& fan_point)
{
  // The three fans' weights in one pass (each still summed in triangle
  // order), then only the heaviest fan is gathered.
  double weight[3] = {0.0, 0.0, 0.0};
  std::size_t count[3] = {0, 0, 0};
  for (const Triangle& u : all) {
    const double a = std::fabs(triangle_area_2(u));
    for (int k = 0; k < 3; ++k)
      if (has_vertex(u, t.v[k])) {
        weight[k] += a;
        ++count[k];
      }
  }
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (weight[k] > weight[best])
      best = k;
  fan_point = t.v[best];
  std::vector<Triangle> fan;
  fan.reserve(count[best]);
  for (const Triangle& u : all)
    if (has_vertex(u, fan_point))
      fan.push_back(u);
  return fan;
}

void make_coincident_point_first_point(std::vector<Triangle>& fan, const Point_2D& fan_point)
{
  for (Triangle& t : fan) {
    if (t.v[1] == fan_point)
      std::swap(t.v[0], t.v[1]);
    else if (t.v[2] == fan_point)
      std::swap(t.v[0], t.v[2]);
  }
}

void ensure_triangles_have_same_winding(std::vector<Triangle>& fan)
{
  for (Triangle& t : fan)
    if (triangle_area_2(t) < 0.0)
      std::swap(t.v[1], t.v[2]);
}

bool is_link_in_connected_set(const Link* link, const Link* start, std::size_t link_count)
{
  if (link == start)
    return true;
  // A fan whose point is a corner twice over (a ring running back along
  // itself) can link a chain into a loop that does not pass through start,
  // and an unbounded walk would go round it for ever. A walk that ends
  // meets each link at most once, so link_count steps give it the same
  // answer; a walk caught in a loop has met every link it can reach by then.
  std::size_t steps = 0;
  for (const Link* l = start->next; l != nullptr && l != start && steps < link_count;
       l = l->next, ++steps)
    if (l == link)
      return true;
  steps = 0;
  for (const Link* l = start->prev; l != nullptr && l != start && steps < link_count;
       l = l->prev, ++steps)
    if (l == link)
      return true;
  return false;
}

void link_triangles_in_fan(std::vector<Triangle>& fan, std::vector<Link>& links)
{
  links.assign(fan.size(), Link());
  for (std::size_t i = 0; i < fan.size(); ++i)
    links[i].triangle = &fan[i];
  for (Link& t : links) {
    const Triangle& tt = *t.triangle;
    for (Link& u : links) {
      if (t.prev != nullptr && t.next != nullptr)
        break;
      if (u.triangle == t.triangle)
        continue;
      const Triangle& ut = *u.triangle;
      if (ut.v[1] == tt.v[1] || ut.v[2] == tt.v[1]) {
        if (is_link_in_connected_set(&t, &u, links.size()))
          continue;
        t.next = &u;
        u.prev = &t;
      }
      if ((ut.v[1] == tt.v[2] || ut.v[2] == tt.v[2]) &&
          !is_link_in_connected_set(&t, &u, links.size())) {
        u.next = &t;
        t.prev = &u;
      }
    }
  }
}

int find_largest_connect_set_in_fan(const std::vector<Link>& links)
{
  int best = -1;
  double best_sum = 0.0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (links[i].prev != nullptr)
      continue;
    double sum = 0.0;
    std::size_t steps = 0;
    for (const Link* l = &links[i]; l != nullptr && steps <= links.size(); l = l->next, ++steps)
      sum += std::fabs(triangle_area_2(*l->triangle));
    if (sum > best_sum) {
      best_sum = sum;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void create_polygon_from_links(const std::vector<Link>& links, int head, Points& out)
{
  const Link& h = links[static_cast<std::size_t>(head)];
  std::vector<Point_2D> ring;
  ring.reserve(links.size() + 3);
  ring.insert(ring.end(), {h.triangle->v[0], h.triangle->v[2], h.triangle->v[1]});
  std::size_t steps = 0;
  for (const Link* l = h.next; l != nullptr && steps < links.size(); l = l->next, ++steps)
    ring.push_back(l->triangle->v[1]);
  // Round the whole fan: the fan point lies inside and is not a corner.
  if (ring.back() == ring[1])
    ring.erase(ring.begin());
  else
    ring.push_back(ring.front());
  out = Points(std::move(ring));
}

std::vector<Point_2D> create_polygon_for_tesselation(const std::vector<Point_2D>& ring)
{
  if (ring.empty())
    return ring;
  double xmin = ring[0].x, xmax = ring[0].x, ymin = ring[0].y, ymax = ring[0].y;
  for (const Point_2D& p : ring) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  std::vector<Point_2D> result = simplify(ring, std::min(xmax - xmin, ymax - ymin) / 100.0);
  if (is_closed(result))
    result.pop_back();
  return result;
}

Internal_convex_hull_generator::Internal_convex_hull_generator(const Points& polygon)
    : points(polygon), n(static_cast<int>(polygon.size()) -
                         (is_closed(polygon.coords) && polygon.size() > 1 ? 1 : 0))
{
  if (n > 0 && n <= max_kept_vertices_)
    kept_tests_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
}

unsigned Internal_convex_hull_generator::segment_tests(int i, int j) const
{
  constexpr std::uint8_t known = 4;
  std::uint8_t* kept =
      kept_tests_.empty() ? nullptr
                          : &kept_tests_[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                                         static_cast<std::size_t>(j)];
  if (kept != nullptr && (*kept & known))
    return *kept & 3u;
  if (points.empty())
    return 2u;
  const Point_2D c = vertex(i);
  const Point_2D o = vertex(j);
  const Point_2D q = (c + o) * 0.5;
  // One pass over the stored points for both tests, with the arithmetic of
  // is_pnt_on_polygon (for q) and do_lines_intersect (for c-o against each
  // edge). A crossing fails the segment whatever its midpoint does.
  const std::size_t size = points.size();
  const Point_2D* pts = points.data();
  const double ex = o.x - c.x, ey = o.y - c.y;
  bool on_vertex = pts[size - 1] == q;
  int below = 0, above = 0;
  unsigned tests = 0u;
  bool crosses = false;
  for (std::size_t k = 0; k < size; ++k) {
    const Point_2D& prev = pts[k == 0 ? size - 1 : k - 1];
    const Point_2D& p = pts[k];
    if (k > 0 && prev != c && p != c && prev != o && p != o) {
      const double den = ey * (prev.x - p.x) - ex * (prev.y - p.y);
      if (den != 0.0) {
        const double ta = ex * (c.y - prev.y) - ey * (c.x - prev.x);
        const double tb = (prev.y - p.y) * (c.x - prev.x) - (prev.x - p.x) * (c.y - prev.y);
        if (den > 0.0 ? (ta > 0.0 && ta < den && tb > 0.0 && tb < den)
                      : (ta < 0.0 && ta > den && tb < 0.0 && tb > den)) {
          crosses = true;
          break;
        }
      }
    }
    if (on_vertex)
      continue;
    if (p == q) {
      on_vertex = true;
      continue;
    }
    const double cross = (p.x - prev.x) * (q.y - prev.y) - (q.x - prev.x) * (p.y - prev.y);
    const int s = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    const bool right = prev.x < p.x;
    if ((p.x < q.x) != (prev.x < q.x) && ((right && s == 1) || (!right && s == -1)))
      ++below;
    if ((q.x < p.x) != (q.x < prev.x) && ((right && s == -1) || (!right && s == 1)))
      ++above;
  }
  if (!crosses) {
    tests = 2u;
    if (on_vertex || (below & 1) != 0 || (above & 1) != 0)
      tests |= 1u;
  }
  if (kept != nullptr)
    *kept = static_cast<std::uint8_t>(tests | known);
  return tests;
}

bool Internal_convex_hull_generator::is_valid_addition(const std::vector<int>& hull, int i) const
{
  const int f = wrap(hull.front());
  const int l = wrap(hull.back());
  const int c = wrap(i);
  const unsigned to_first = segment_tests(c, f);
  if (to_first != 3u)
    return false;
  const unsigned to_last = segment_tests(c, l);
  // A neighbour's segment is an edge: its midpoint need not be tested.
  return (to_last & 2u) && ((to_last & 1u) || std::abs(i - hull.back()) == 1);
}

void Internal_convex_hull_generator::find_hull(int start, std::vector<int>& hull,
                                               const std::function<void(int)>& on_reject) const
{
  if (n < 3) {
    // Too few vertices to grow anything from (and to wrap indices once).
    hull.clear();
    for (int i = 0; i < n; ++i)
      hull.push_back(i);
    close(hull);
    return;
  }
  hull.reserve(static_cast<std::size_t>(n) + 1);
  hull.assign({wrap(start), wrap(start + 1)});
  int turn = 0;
  for (int i = wrap(start + 2); i != start; i = wrap(i + 1)) {
    const Point_2D& a = vertex(hull[hull.size() - 2]);
    const Point_2D& b = vertex(hull.back());
    const Point_2D& c = vertex(i);
    const Point_2D& h0 = vertex(hull[0]);
    const Point_2D& h1 = vertex(hull[1]);
    const int u = sign_of((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    const int w = sign_of((h0.x - c.x) * (h1.y - c.y) - (h1.x - c.x) * (h0.y - c.y));
    const bool convex = (turn == 0 || w == 0 || w == turn) && (turn == 0 || u == 0 || u == turn);
    if (convex && is_valid_addition(hull, i)) {
      hull.push_back(i);
      if (turn == 0 && u != 0)
        turn = u;
    } else if (on_reject) {
      on_reject(i);
    }
  }
  close(hull);
}

Point_2D Internal_convex_hull_generator::find_largest_hull_centroid() const
{
  if (n < 3)
    return points.empty() ? Point_2D(0.0, 0.0) : points[0];
  // The vertices the first hull rejected; later hulls start from the lowest
  // left.
  std::vector<char> rejected(static_cast<std::size_t>(n), 0);
  int left = 0;
  std::vector<int> best;
  find_hull(0, best, [&](int i) {
    char& r = rejected[static_cast<std::size_t>(i)];
    left += r == 0;
    r = 1;
  });
  double best_area = std::fabs(area(points, best));
  std::vector<int> hull;
  int start = 0;
  while (left > 0) {
    while (!rejected[static_cast<std::size_t>(start)])
      ++start;
    find_hull(start, hull, nullptr);
    rejected[static_cast<std::size_t>(start)] = 0;
    --left;
    for (int i : hull) {
      char& r = rejected[static_cast<std::size_t>(i)];
      left -= r;
      r = 0;
    }
    const double a = std::fabs(area(points, hull));
    if (a > best_area) {
      best_area = a;
      best = hull;
    }
  }
  return centroid(points, best);
}

Point_2D label_point_of_triangles(const std::vector<Point_2D>& outer,
                                  const std::vector<Triangle>& triangles)
{
  if (triangles.empty())
    return Point_2D(0.0, 0.0);
  const Triangle& largest = triangles[find_largest_triangle(triangles)];
  Point_2D fan_point;
  std::vector<Triangle> fan = find_largest_triangle_fan(largest, triangles, fan_point);
  make_coincident_point_first_point(fan, fan_point);
  ensure_triangles_have_same_winding(fan);
  std::vector<Link> links;
  link_triangles_in_fan(fan, links);
  const int head = find_largest_connect_set_in_fan(links);
  if (head < 0) {
    // No chain of the fan has area, so there is no outline to grow a hull
    // in: the ring's area centroid when it lies inside, else its first point.
    if (outer.empty())
      return Point_2D(0.0, 0.0);
    const Point_2D c = centroid(outer);
    return is_pnt_on_polygon(outer, c) ? c : outer.front();
  }
  Points chain;
  create_polygon_from_links(links, head, chain);
  return Internal_convex_hull_generator(chain).find_largest_hull_centroid();
}

} // namespace Labeling
} // namespace Wexo_ostrel
