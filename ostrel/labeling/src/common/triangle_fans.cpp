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

// Lists a thread keeps from one label point to the next are let go after
// a polygon that grew them past this many entries.
constexpr std::size_t max_kept_entries = std::size_t{1} << 14;

template <typename List>
void let_go_if_large(List& list)
{
  if (list.capacity() > max_kept_entries)
    List().swap(list);
}

bool has_vertex(const Triangle& t, const Point_2D& p)
{
  return t.v[0] == p || t.v[1] == p || t.v[2] == p;
}

// The heaviest fan round one of t's vertices into fan, whose triangles it
// replaces.
void gather_largest_triangle_fan(const Triangle& t, const std::vector<Triangle>& all,
                                 Point_2D& fan_point, std::vector<Triangle>& fan)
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
  fan.clear();
  fan.reserve(count[best]);
  for (const Triangle& u : all)
    if (has_vertex(u, fan_point))
      fan.push_back(u);
}

} // namespace

std::vector<Triangle> find_largest_triangle_fan(const Triangle& t, const std::vector<Triangle>& all,
                                                Point_2D& fan_point)
{
  std::vector<Triangle> fan;
  gather_largest_triangle_fan(t, all, fan_point, fan);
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

namespace {

// The chain's outline into ring, whose points it replaces.
template <typename Ring_list>
void chain_outline(const std::vector<Link>& links, int head, Ring_list& ring)
{
  const Link& h = links[static_cast<std::size_t>(head)];
  ring.clear();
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
}

} // namespace

void create_polygon_from_links(const std::vector<Link>& links, int head, Points& out)
{
  std::vector<Point_2D> ring;
  chain_outline(links, head, ring);
  out = Points(ring);
}

void create_polygon_for_tesselation(const Point_2D* first, const Point_2D* last,
                                    std::vector<Point_2D>& out)
{
  if (first == last) {
    out.clear();
    return;
  }
  double xmin = first->x, xmax = first->x, ymin = first->y, ymax = first->y;
  for (const Point_2D* p = first; p != last; ++p) {
    xmin = std::min(xmin, p->x);
    xmax = std::max(xmax, p->x);
    ymin = std::min(ymin, p->y);
    ymax = std::max(ymax, p->y);
  }
  simplify(first, last, std::min(xmax - xmin, ymax - ymin) / 100.0, out);
  if (is_closed(out))
    out.pop_back();
}

std::vector<Point_2D> create_polygon_for_tesselation(const std::vector<Point_2D>& ring)
{
  std::vector<Point_2D> result;
  create_polygon_for_tesselation(ring.data(), ring.data() + ring.size(), result);
  return result;
}

namespace {

// The answer table of the thread's last hull search, lent to the next one
// so that a search allocates none once a thread has made one.
thread_local std::vector<std::uint8_t> spare_tests;

} // namespace

Internal_convex_hull_generator::Internal_convex_hull_generator(const Points& polygon)
    : points(polygon), n(static_cast<int>(polygon.size()) -
                         (is_closed(polygon.coords) && polygon.size() > 1 ? 1 : 0))
{
  if (n > 0 && n <= max_kept_vertices_) {
    kept_tests_.swap(spare_tests);
    kept_tests_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
  }
  // Every coordinate difference of two stored points is at most r. Each of
  // the products segment_tests compares (a point's side of the segment, and
  // the denominator of a crossing) is two products of such differences
  // told apart, rounded four times: its error is below 3.02 eps 2 r^2 and
  // an underflow's 2^-1074; three of them together stay below side_error_.
  if (!points.empty()) {
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point_2D& p : points.coords) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const double r = std::max(x1 - x0, y1 - y0);
    side_error_ = r * r * (32.0 * std::numeric_limits<double>::epsilon()) +
                  8.0 * std::numeric_limits<double>::denorm_min();
    // A NaN anywhere leaves the box unordered or r NaN: no bound then.
    bool finite = true;
    for (const Point_2D& p : points.coords)
      finite &= std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite)
      side_error_ = std::numeric_limits<double>::quiet_NaN();
  }
}

Internal_convex_hull_generator::~Internal_convex_hull_generator()
{
  if (kept_tests_.capacity() > spare_tests.capacity())
    kept_tests_.swap(spare_tests);
}

unsigned Internal_convex_hull_generator::segment_tests(int i, int j, bool midpoint) const
{
  // Kept: bit 4 when both answers are known, bit 8 when only that the
  // segment crosses nothing.
  constexpr std::uint8_t known = 4, crossing_known = 8;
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
  // The arithmetic of do_lines_intersect (c-o against each edge), then
  // is_pnt_on_polygon (for q), in two passes over the stored points: a
  // crossing fails the segment whatever its midpoint does, so the
  // crossings are looked for first, in a loop of their own that stops at
  // the first, and the midpoint is placed only for a segment that crosses
  // nothing.
  const std::size_t size = points.size();
  const Point_2D* pts = points.data();
  const double ex = o.x - c.x, ey = o.y - c.y;
  // side(v) is the crossing test's ta for the edge starting at v, to the
  // bit. In exact arithmetic the denominator is side(prev) - side(p), and
  // a crossing needs the two sides strictly apart; an edge whose end lies
  // on its start's side by more than the rounding of the three can cross
  // neither in exact arithmetic nor in the rounded test, and is passed
  // over unread.
  auto side = [&](const Point_2D& v) { return ex * (c.y - v.y) - ey * (c.x - v.x); };
  const double margin = side_error_;
  double ta = side(pts[0]);
  const bool crossings_known = kept != nullptr && (*kept & crossing_known);
  for (std::size_t k = crossings_known ? size : 1; k < size; ++k) {
    const Point_2D& prev = pts[k - 1];
    const Point_2D& p = pts[k];
    const double tp = side(p);
    const bool apart = ta > 0.0 ? !(tp > margin) : ta < 0.0 ? !(tp < -margin) : false;
    // An edge ending at c or o cannot cross the segment properly.
    if (apart && prev != c && p != c && prev != o && p != o) {
      const double den = ey * (prev.x - p.x) - ex * (prev.y - p.y);
      if (den != 0.0) {
        const double tb = (prev.y - p.y) * (c.x - prev.x) - (prev.x - p.x) * (c.y - prev.y);
        if (den > 0.0 ? (ta > 0.0 && ta < den && tb > 0.0 && tb < den)
                      : (ta < 0.0 && ta > den && tb < 0.0 && tb > den)) {
          if (kept != nullptr)
            *kept = known;
          return 0u;
        }
      }
    }
    ta = tp;
  }
  if (!midpoint) {
    if (kept != nullptr)
      *kept = crossing_known;
    return 2u;
  }
  unsigned tests = 2u;
  if (is_pnt_on_polygon(pts, pts + size, q))
    tests |= 1u;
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
  // A neighbour's segment is an edge: its midpoint need not be tested.
  const bool neighbour = std::abs(i - hull.back()) == 1;
  const unsigned to_last = segment_tests(c, l, !neighbour);
  return (to_last & 2u) && ((to_last & 1u) || neighbour);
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
  // left. The lists are the thread's, kept for its next search (nothing
  // below searches again).
  thread_local std::vector<char> rejected;
  thread_local std::vector<int> best, hull;
  rejected.assign(static_cast<std::size_t>(n), 0);
  int left = 0;
  find_hull(0, best, [&](int i) {
    char& r = rejected[static_cast<std::size_t>(i)];
    left += r == 0;
    r = 1;
  });
  double best_area = std::fabs(area(points, best));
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
  const Point_2D c = centroid(points, best);
  let_go_if_large(rejected);
  let_go_if_large(best);
  let_go_if_large(hull);
  return c;
}

Point_2D label_point_of_triangles(const std::vector<Point_2D>& outer,
                                  const std::vector<Triangle>& triangles)
{
  return label_point_of_triangles(outer.data(), outer.data() + outer.size(), triangles);
}

Point_2D label_point_of_triangles(const Point_2D* first, const Point_2D* last,
                                  const std::vector<Triangle>& triangles)
{
  if (triangles.empty())
    return Point_2D(0.0, 0.0);
  const Triangle& largest = triangles[find_largest_triangle(triangles)];
  // The thread's lists, kept for its next label point.
  thread_local std::vector<Triangle> fan;
  thread_local std::vector<Link> links;
  thread_local Points chain;
  Point_2D fan_point;
  gather_largest_triangle_fan(largest, triangles, fan_point, fan);
  make_coincident_point_first_point(fan, fan_point);
  ensure_triangles_have_same_winding(fan);
  link_triangles_in_fan(fan, links);
  const int head = find_largest_connect_set_in_fan(links);
  if (head < 0) {
    // No chain of the fan has area, so there is no outline to grow a hull
    // in: the ring's area centroid when it lies inside, else its first point.
    if (first == last)
      return Point_2D(0.0, 0.0);
    const Point_2D c = centroid(first, last);
    return is_pnt_on_polygon(first, last, c) ? c : *first;
  }
  chain_outline(links, head, chain.coords);
  const Point_2D c = Internal_convex_hull_generator(chain).find_largest_hull_centroid();
  let_go_if_large(fan);
  let_go_if_large(links);
  let_go_if_large(chain.coords);
  return c;
}

} // namespace Labeling
} // namespace Wexo_ostrel
