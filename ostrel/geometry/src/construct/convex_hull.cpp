// The online convex hull on a treap and the robust convexity test. The
// convexity test uses a determinant with a forward error bound, so a turn
// that rounding could flip is never taken for convex.
#include "construct/convex_hull.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/segment.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The spacing of doubles just above 1.0, 2^-52. It is a relative factor in the bound of
// is_surely_clockwise, but an absolute tolerance in same_point and in the antipodal iterator.
constexpr double eps = 2.220446049250313e-16;

// Because the tolerance is absolute, neighbouring doubles between 1 and 2 still match, while from
// magnitude 2 upwards doubles lie further apart than eps and only equal coordinates do.
bool same_point(const Point_2D& a, const Point_2D& b)
{
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

int orientation(const Point_2D& a, const Point_2D& b, const Point_2D& c)
{
  return Point_2D::orientation_robust(a, b, c);
}

// (b - a) x (c - a) is surely negative: below zero by more than its
// rounding error bound.
bool is_surely_clockwise(const Point_2D& a, const Point_2D& b, const Point_2D& c)
{
  const Point_2D d1 = b - a, d2 = c - a;
  const double u = d1.x * d2.y, v = d1.y * d2.x;
  const double det = u - v;
  const double ax = std::fabs(d1.x), ay = std::fabs(d1.y), bx = std::fabs(d2.x),
               by = std::fabs(d2.y);
  // Bounds the rounding of both differences, both products and the final subtraction. For a =
  // (0,0), b = (0,1), c = (1,0), det is -1 and e about 4 eps, so the sign is certain.
  const double e = ax * eps * by + eps * ax * by + eps * ax * eps * by + eps * std::fabs(u) +
                   ay * eps * bx + eps * ay * bx + eps * ay * eps * bx + eps * std::fabs(v) +
                   eps * std::fabs(det);
  // A determinant within its bound counts as not clockwise. With e at zero the sign of det
  // decides, and a det of zero gives false.
  if (e >= std::fabs(det) && e != 0.0)
    return false;
  return det < 0.0;
}

// The hull holds vertex indices into source, in ring order. An empty hull gives an empty polygon
// that still has the source's description.
std::shared_ptr<Polygon> ring_of(const std::vector<int>& hull, const Multi_vertex_geometry& source)
{
  auto polygon = std::make_shared<Polygon>(source.get_description());
  const int n = static_cast<int>(hull.size());
  if (n == 0)
    return polygon;
  polygon->reserve(n);
  std::vector<Point_2D> xy(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    xy[i] = source.get_xy(hull[i]);
  polygon->add_path(xy.data(), n, true);
  // Coordinates went in together above; attributes beyond the position are copied vertex by
  // vertex, from index hull[i] in the source to i in the ring.
  if (source.get_description()->get_attribute_count() > 1) {
    Point p;
    for (int i = 0; i < n; ++i) {
      source.get_point_by_val(hull[i], p);
      polygon->set_point_by_val(i, p);
    }
  }
  return polygon;
}

} // namespace

Convex_hull::Convex_hull()
{
  m_tree.set_capacity(20);
}

Convex_hull::Convex_hull(const Point_2D* points) : m_points(points)
{
  m_tree.set_capacity(20);
}

const Point_2D& Convex_hull::xy_(int node) const
{
  const int e = m_tree.get_element(node);
  // Elements index the caller's array when there is one, otherwise m_merged_xy. A reference into
  // the latter is invalidated when add_geometry appends, so the callers here copy the point.
  return m_points != nullptr ? m_points[e] : m_merged_xy[e];
}

std::shared_ptr<Polygon> Convex_hull::construct(const Multi_vertex_geometry& geometry)
{
  const int n = geometry.get_point_count();
  std::vector<Point_2D> xy(static_cast<std::size_t>(n));
  geometry.query_coordinates(xy.data(), n, 0, -1);
  std::vector<int> hull(static_cast<std::size_t>(n));
  hull.resize(static_cast<std::size_t>(construct(xy.data(), n, hull.data())));
  return ring_of(hull, geometry);
}

int Convex_hull::construct(const Point_2D* points, int n, int* out)
{
  Convex_hull hull(points);
  // tree_hull_ needs two nodes to form its closing edge, so the seed is point 0 and the first
  // point that differs from it. The points skipped in between equal point 0. If several points all
  // coincide, second stays n - 1 and the loop below has nothing to add.
  int second = n - 1;
  for (int i = 1; i < n; ++i) {
    if (!same_point(points[i], points[0])) {
      second = i;
      break;
    }
  }
  hull.append_(0);
  hull.append_(second);
  for (int j = second + 1; j < n; ++j)
    hull.tree_hull_(points[j], j);
  int k = 0;
  for (int node = hull.m_tree.get_first(-1); node != -1; node = hull.m_tree.get_next(node))
    out[k++] = hull.m_tree.get_element(node);
  return k;
}

// Removes, from a onwards (forwards or backwards, cyclically) up to b, the
// vertices next to p that are no longer strict clockwise turns; never below
// two vertices. Returns where it stopped.
int Convex_hull::walk_(const Point_2D& p, int a, int b, bool forward)
{
  if (a == b)
    return a;
  auto step = [&](int node) { return forward ? m_tree.get_next(node) : m_tree.get_prev(node); };
  Point_2D q = xy_(a);
  int d = step(a);
  while (m_tree.size(-1) > 2) {
    if (d == -1)
      d = forward ? m_tree.get_first(-1) : m_tree.get_last(-1);
    const Point_2D r = xy_(d);
    if ((forward ? orientation(r, p, q) : orientation(q, p, r)) < 0)
      break;
    // d was fetched before the deletion, since a cannot be stepped from afterwards. The walk ends
    // once it reaches b, so b itself is not removed.
    m_tree.delete_node(a, -1);
    a = d;
    q = r;
    if (d == b)
      break;
    d = step(d);
  }
  return a;
}

// Keeps the tree's vertices in clockwise order, the edge from last to first closing the ring.
// Returns the new node, or -1 when p lies inside or on the hull.
int Convex_hull::tree_hull_(const Point_2D& p, int element)
{
  const int a = m_tree.get_first(-1), b = m_tree.get_last(-1);
  const Point_2D pa = xy_(a), pb = xy_(b);
  const int s = orientation(pb, p, pa);
  // p is outside the closing edge and goes between last and first. With (0,0), (0,2), (1,1) and p
  // = (2,0), the backward walk drops (1,1), which is collinear with p and (0,2), and stops at
  // (0,2); the forward walk then removes nothing.
  if (s < 0) {
    const int node = append_(element);
    const int stop = walk_(p, b, a, false);
    if (stop != a)
      walk_(p, m_tree.get_first(-1), stop, true);
    return node;
  }
  if (s == 0) {
    // p is on the line of the closing edge, and t runs from 0 at the last vertex to 1 at the
    // first. From (2,0) to (0,0), p = (3,0) gives -0.5 and replaces the last vertex, (-1,0) gives
    // 1.5 and replaces the first, and anything between is already covered. The turn at the edge's
    // other end keeps its direction, so one walk is enough.
    const Line edge(pb, pa);
    const double t = edge.get_closest_coordinate(p, true);
    if (t < 0.0) {
      const int before = m_tree.get_prev(b);
      m_tree.delete_node(b, -1);
      const int node = append_(element);
      walk_(p, before, m_tree.get_first(-1), false);
      return node;
    }
    if (t > 1.0) {
      const int after = m_tree.get_next(a);
      m_tree.delete_node(a, -1);
      const int node = m_tree.add_element_at_position(-1, after, element, false, false, -1);
      walk_(p, after, m_tree.get_last(-1), true);
      return node;
    }
    return -1;
  }
  // Find the consecutive vertices m and o between whose rays from the
  // first vertex the point lies.
  int m = a, o = b;
  // Binary search down the treap: p left of the ray to u lies before u in clockwise order. In the
  // square (0,0), (0,2), (2,2), (2,0), p = (1,3) ends between (0,2) and (2,2).
  for (int u = m_tree.get_root(-1); u != -1 && m_tree.get_next(m) != o;) {
    if (orientation(xy_(u), p, pa) > 0) {
      o = u;
      u = m_tree.get_left(u);
    } else {
      m = u;
      u = m_tree.get_right(u);
    }
  }
  // When m is the first vertex, p is already known to lie strictly outside the edge m to o, so the
  // test is needed only for later edges.
  if (m != a && orientation(xy_(m), p, xy_(o)) >= 0)
    return -1;
  const int node = m_tree.add_element_at_position(m, o, element, false, false, -1);
  walk_(p, o, m_tree.get_last(-1), true);
  walk_(p, m, m_tree.get_first(-1), false);
  return node;
}

int Convex_hull::add_point_(const Point_2D& p, int element)
{
  const int size = m_tree.size(-1);
  if (size == 0)
    return append_(element);
  if (size == 1) {
    if (same_point(p, xy_(m_tree.get_first(-1))))
      return -1;
    return append_(element);
  }
  return tree_hull_(p, element);
}

void Convex_hull::add_geometry(const Geometry& geometry)
{
  auto add = [&](const Point& point) {
    const Point_2D xy = point.get_xy();
    const int e = static_cast<int>(m_merged_xy.size());
    // A point's element is its index in both m_merged_xy and m_merged. A rejected point is popped
    // so the two stay in step; vertices later dropped from the hull stay in both, which keeps the
    // indices valid for get_bounding_geometry.
    m_merged_xy.push_back(xy);
    if (add_point_(xy, e) < 0) {
      m_merged_xy.pop_back();
      return;
    }
    if (m_merged.is_empty())
      m_merged.assign_vertex_description(point.get_description());
    m_merged.add(point);
  };
  const int type = geometry.get_geometry_type();
  Point p;
  if (Geometry::is_multi_vertex(type)) {
    const auto& mv = static_cast<const Multi_vertex_geometry&>(geometry);
    for (int i = 0; i < mv.get_point_count(); ++i) {
      mv.get_point_by_val(i, p);
      add(p);
    }
  } else if (Geometry::is_segment(type)) {
    const auto& s = static_cast<const Segment&>(geometry);
    s.query_start(p);
    add(p);
    s.query_end(p);
    add(p);
  } else if (type == Geometry::enum_envelope) {
    const auto& e = static_cast<const Envelope&>(geometry);
    for (int k = 0; k < 4; ++k) {
      e.query_corner_by_val(k, p);
      add(p);
    }
  } else if (type == Geometry::enum_point) {
    add(static_cast<const Point&>(geometry));
  } else {
    throw_invalid_argument_exception("invalid shape type");
  }
}

std::shared_ptr<Polygon> Convex_hull::get_bounding_geometry() const
{
  std::vector<int> hull;
  for (int node = m_tree.get_first(-1); node != -1; node = m_tree.get_next(node))
    hull.push_back(m_tree.get_element(node));
  return ring_of(hull, m_merged);
}

Convex_hull::Antipodal_pairs_iterator::Antipodal_pairs_iterator(const Convex_hull& hull)
    : hull_(hull), m_area_(std::numeric_limits<double>::quiet_NaN()),
      step_(hull.get_point_count() == 0 ? Step::done : Step::initialize)
{
}

int Convex_hull::Antipodal_pairs_iterator::next_(int node) const
{
  const int n = hull_.get_next(node);
  return n == -1 ? hull_.get_first() : n;
}

int Convex_hull::Antipodal_pairs_iterator::prev_(int node) const
{
  const int n = hull_.get_prev(node);
  return n == -1 ? hull_.get_last() : n;
}

// Twice the signed area of the triangle a, b, c (negative when clockwise).
double Convex_hull::Antipodal_pairs_iterator::area_(int a, int b, int c) const
{
  const Point_2D& pa = hull_.get_xy(a);
  return (hull_.get_xy(b) - pa).cross_product(hull_.get_xy(c) - pa);
}

void Convex_hull::Antipodal_pairs_iterator::done_()
{
  p_ = q_ = support_ = -1;
  step_ = Step::done;
}

// Rotating calipers as a state machine. For the clockwise square A, B, C, D it yields AB, AC, AD,
// BC, BD, CD.
bool Convex_hull::Antipodal_pairs_iterator::next()
{
  while (step_ != Step::done)
    if (run_step_())
      return true;
  return false;
}

// Runs one step; true when it yields a pair.
bool Convex_hull::Antipodal_pairs_iterator::run_step_()
{
  const int first = hull_.get_first();
  switch (step_) {
  case Step::initialize: {
    p_ = hull_.get_last();
    q_ = first;
    double previous = 0.0;
    // Moves q_ away from the edge last to first while the clockwise area grows, that is, becomes
    // more negative.
    for (int k = 0; k < hull_.get_point_count(); ++k) {
      const double a = area_(p_, first, next_(q_));
      if (!(previous > a))
        break;
      previous = a;
      q_ = next_(q_);
    }
    step_ = Step::increment_p;
    return false;
  }
  case Step::increment_p:
    // Caps the moves of p_ at two rounds, so the iteration ends even if q_ does not get back to
    // the first vertex.
    if (++p_moves_ > 2LL * hull_.get_point_count()) {
      done_();
      return false;
    }
    p_ = next_(p_);
    support_ = p_;
    m_area_ = area_(p_, next_(p_), q_);
    step_ = Step::increment;
    return true;
  case Step::increment: {
    const double b = area_(p_, next_(p_), next_(q_));
    // Equal areas mean the edge at q_ is parallel to the edge at p_. The pair with the next q_ is
    // yielded too, then parallel_p takes q_ back before p_ moves on.
    if (std::fabs(b - m_area_) <= eps) {
      step_ = Step::parallel_q;
    } else if (m_area_ > b) {
      m_area_ = b;
      step_ = Step::increment_q;
    } else {
      step_ = Step::increment_p;
    }
    return false;
  }
  case Step::increment_q:
    q_ = next_(q_);
    if (q_ == first) {
      done_();
      return false;
    }
    support_ = q_;
    step_ = Step::increment;
    return true;
  case Step::parallel_q:
    q_ = next_(q_);
    step_ = Step::parallel_p;
    if (q_ == first)
      return false;
    support_ = q_;
    return true;
  case Step::parallel_p:
    q_ = prev_(q_);
    step_ = Step::increment_p;
    return false;
  case Step::done:
    break;
  }
  return false;
}

// Accepts only strictly clockwise rings: collinear or counterclockwise vertices give false, fewer
// than three vertices true.
bool Convex_hull::is_path_convex(const Multi_path& mp, int path, Progress_tracker*)
{
  const int start = mp.get_path_start(path);
  int n = mp.get_path_size(path);
  if (n > 1 && !mp.is_closed_path(path) && mp.get_xy(start) == mp.get_xy(start + n - 1))
    --n;
  if (n < 3)
    return true;
  auto pt = [&](int k) { return mp.get_xy(start + k); };
  const Point_2D p0 = pt(0), p1 = pt(1);
  if (!is_surely_clockwise(p1, pt(2), p0))
    return false;
  for (int k = 2; k + 1 < n; ++k) {
    const Point_2D pk = pt(k), pn = pt(k + 1);
    // The third test checks the turn at pk, but a pentagram turns clockwise at each vertex as
    // well. The first two keep p0 to the right of each new edge and each new vertex to the right
    // of the first edge, which rules out winding twice.
    if (!is_surely_clockwise(pk, pn, p0) || !is_surely_clockwise(p1, pn, p0) ||
        !is_surely_clockwise(pk, pn, pt(k - 1)))
      return false;
  }
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
