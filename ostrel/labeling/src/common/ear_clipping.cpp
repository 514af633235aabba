// Triangles of a polygon with holes by ear clipping, for the label point.
// The rings become one cycle of vertices: the outer ring counter-clockwise,
// each hole clockwise and joined to the cycle by a bridge (there and back)
// from its rightmost vertex to a vertex the hole can see. Then convex
// corners whose triangle holds no other vertex are cut off one by one.
//
// Ear clipping takes simple rings with holes inside the outer ring and apart
// from each other. Rings that cross may leave the clipping without an ear;
// it then reports failure and the caller tessellates the rings instead.
#include "common/points.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

double orient(const Point_2D& a, const Point_2D& b, const Point_2D& c)
{
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

struct Vertex {
  Point_2D p;
  int prev;
  int next;
};

class Ear_clipper {
public:
  explicit Ear_clipper(std::vector<Vertex>& v) : v_(v) {}

  // Links the ring's distinct points into a cycle running counter-clockwise
  // (ccw) or clockwise. -1 for a ring of no area.
  int add_ring(const std::vector<Point_2D>& ring, bool ccw)
  {
    std::size_t n = ring.size();
    if (n > 1 && ring.front() == ring.back())
      --n;
    const double a = area(ring.data(), ring.data() + n);
    if (!(a != 0.0) || !std::isfinite(a))
      return -1;
    // Positive areas run clockwise.
    const bool forward = (a < 0.0) == ccw;
    const int first = static_cast<int>(v_.size());
    for (std::size_t k = 0; k < n; ++k) {
      const Point_2D& p = ring[forward ? k : n - 1 - k];
      if (static_cast<int>(v_.size()) > first && v_.back().p == p)
        continue;
      v_.push_back(Vertex{p, 0, 0});
    }
    if (static_cast<int>(v_.size()) - first > 1 && v_.back().p == v_[static_cast<std::size_t>(first)].p)
      v_.pop_back();
    const int last = static_cast<int>(v_.size()) - 1;
    if (last - first < 2) {
      v_.resize(static_cast<std::size_t>(first));
      return -1;
    }
    for (int i = first; i <= last; ++i) {
      at(i).prev = i == first ? last : i - 1;
      at(i).next = i == last ? first : i + 1;
    }
    return first;
  }

  // Joins the hole cycle holding vertex m to the cycle holding `start`.
  bool bridge(int start, int m)
  {
    const int p = bridge_end(start, m);
    if (p < 0)
      return false;
    const int m2 = copy_of(m);
    const int p2 = copy_of(p);
    const int p_next = at(p).next;
    const int m_prev = at(m).prev;
    link(p, m);
    link(m_prev, m2);
    link(m2, p2);
    link(p2, p_next);
    return true;
  }

  // Cuts the cycle holding `start` into triangles.
  bool clip(int start, std::vector<Triangle>& out)
  {
    int ear = start;
    int stop = ear;
    bool filtered = false;
    while (at(ear).prev != at(ear).next) {
      const int a = at(ear).prev;
      const int c = at(ear).next;
      if (is_ear(a, ear, c)) {
        out.push_back(Triangle{{at(a).p, at(ear).p, at(c).p}});
        link(a, c);
        // Going on two corners further gives fewer slivers.
        ear = at(c).next;
        stop = ear;
        filtered = false;
        continue;
      }
      ear = c;
      if (ear != stop)
        continue;
      if (filtered)
        return false;
      // A full turn without an ear: drop the corners of no area (repeated
      // points, straight runs, spikes) and try once more.
      ear = drop_flat_corners(ear);
      if (ear < 0)
        return true;
      stop = ear;
      filtered = true;
    }
    return true;
  }

private:
  Vertex& at(int i) { return v_[static_cast<std::size_t>(i)]; }

  void link(int a, int b)
  {
    at(a).next = b;
    at(b).prev = a;
  }

  int copy_of(int i)
  {
    v_.push_back(at(i));
    return static_cast<int>(v_.size()) - 1;
  }

  // Whether m lies in the inner angle of the cycle at vertex q.
  bool sees_inside(int q, const Point_2D& m)
  {
    const Point_2D& a = at(at(q).prev).p;
    const Point_2D& b = at(at(q).next).p;
    const Point_2D& p = at(q).p;
    if (orient(a, p, b) >= 0.0)
      return orient(a, p, m) >= 0.0 && orient(p, b, m) >= 0.0;
    return orient(a, p, m) >= 0.0 || orient(p, b, m) >= 0.0;
  }

  // The vertex of the cycle holding `start` that the hole's rightmost
  // vertex m is joined to: the nearest edge crossed by the ray from m to
  // the right, and of the vertices in the triangle between m, the crossing
  // and that edge's right end, the one closest in angle to the ray.
  int bridge_end(int start, int m)
  {
    const Point_2D mp = at(m).p;
    double hit_x = std::numeric_limits<double>::infinity();
    int end = -1;
    int i = start;
    do {
      const Point_2D& a = at(i).p;
      const Point_2D& b = at(at(i).next).p;
      // Edges the ray leaves the region through run upward.
      if (a.y <= mp.y && mp.y <= b.y && a.y < b.y) {
        const double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x >= mp.x && x < hit_x) {
          hit_x = x;
          if (x == a.x && mp.y == a.y)
            end = i;
          else if (x == b.x && mp.y == b.y)
            end = at(i).next;
          else
            end = a.x > b.x ? i : at(i).next;
        }
      }
      i = at(i).next;
    } while (i != start);
    if (end < 0)
      return -1;
    const Point_2D e = at(end).p;
    if (e.x == hit_x && e.y == mp.y)
      return facing_copy(start, end, mp);
    // Vertices inside the triangle m, crossing, end may hide the end from m.
    const Point_2D hit(hit_x, mp.y);
    const bool ccw = orient(mp, hit, e) > 0.0;
    const Point_2D& t1 = ccw ? hit : e;
    const Point_2D& t2 = ccw ? e : hit;
    int best = end;
    double best_tan = std::fabs(e.y - mp.y) / (e.x - mp.x);
    i = start;
    do {
      const Point_2D& q = at(i).p;
      if (i != end && q.x > mp.x && q.x <= e.x && orient(mp, t1, q) >= 0.0 && orient(t1, t2, q) >= 0.0 &&
          orient(t2, mp, q) >= 0.0 && sees_inside(i, mp)) {
        const double tan = std::fabs(q.y - mp.y) / (q.x - mp.x);
        if (tan < best_tan || (tan == best_tan && q.x < at(best).p.x)) {
          best = i;
          best_tan = tan;
        }
      }
      i = at(i).next;
    } while (i != start);
    return facing_copy(start, best, mp);
  }

  // Of the vertices at i's point (the two ends of an earlier bridge share
  // it), one whose inner angle holds m: a bridge to the other copy would
  // cross that angle's edges.
  int facing_copy(int start, int i, const Point_2D& m)
  {
    if (sees_inside(i, m))
      return i;
    const Point_2D p = at(i).p;
    int k = start;
    do {
      if (k != i && at(k).p == p && sees_inside(k, m))
        return k;
      k = at(k).next;
    } while (k != start);
    return i;
  }

  bool is_ear(int a, int b, int c)
  {
    const Point_2D pa = at(a).p;
    const Point_2D pb = at(b).p;
    const Point_2D pc = at(c).p;
    if (!(orient(pa, pb, pc) > 0.0))
      return false;
    const double xmin = std::min({pa.x, pb.x, pc.x});
    const double xmax = std::max({pa.x, pb.x, pc.x});
    const double ymin = std::min({pa.y, pb.y, pc.y});
    const double ymax = std::max({pa.y, pb.y, pc.y});
    for (int i = at(c).next; i != a; i = at(i).next) {
      const Point_2D& q = at(i).p;
      if (q.x < xmin || q.x > xmax || q.y < ymin || q.y > ymax)
        continue;
      // The far ends of a bridge repeat corners of the triangle.
      if (q == pa || q == pb || q == pc)
        continue;
      if (orient(pa, pb, q) >= 0.0 && orient(pb, pc, q) >= 0.0 && orient(pc, pa, q) >= 0.0)
        return false;
    }
    return true;
  }

  // Unlinks corners of no area round the cycle through i; a remaining
  // vertex, or -1 when fewer than three are left.
  int drop_flat_corners(int i)
  {
    int count = 1;
    for (int k = at(i).next; k != i; k = at(k).next)
      ++count;
    int unchanged = 0;
    while (count >= 3 && unchanged < count) {
      const int a = at(i).prev;
      const int c = at(i).next;
      if (at(i).p == at(c).p || orient(at(a).p, at(i).p, at(c).p) == 0.0) {
        link(a, c);
        --count;
        i = a;
        unchanged = 0;
      } else {
        i = c;
        ++unchanged;
      }
    }
    return count >= 3 ? i : -1;
  }

  std::vector<Vertex>& v_;
};

} // namespace

bool clip_ears(const std::vector<Point_2D>& outer, const std::vector<Ring>& holes, std::vector<Triangle>& out)
{
  out.clear();
  std::size_t total = outer.size();
  for (const Ring& hole : holes)
    total += hole.size();
  out.reserve(total + 2 * holes.size());
  std::vector<Vertex> vertices;
  vertices.reserve(total + 2 * holes.size());
  Ear_clipper clipper(vertices);
  const int start = clipper.add_ring(outer, true);
  if (start < 0)
    return false;
  // Holes are joined from the rightmost in: every ray to the right then
  // meets only the outer ring and holes joined before.
  std::vector<std::pair<double, int>> order;
  order.reserve(holes.size());
  for (const Ring& hole : holes) {
    const int first = clipper.add_ring(hole, false);
    if (first < 0)
      return false;
    int right = first;
    for (int i = vertices[static_cast<std::size_t>(first)].next; i != first;
         i = vertices[static_cast<std::size_t>(i)].next) {
      const Point_2D& p = vertices[static_cast<std::size_t>(i)].p;
      const Point_2D& r = vertices[static_cast<std::size_t>(right)].p;
      if (p.x > r.x || (p.x == r.x && p.y < r.y))
        right = i;
    }
    order.emplace_back(vertices[static_cast<std::size_t>(right)].p.x, right);
  }
  std::stable_sort(order.begin(), order.end(),
            [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; });
  for (const auto& hole : order)
    if (!clipper.bridge(start, hole.second))
      return false;
  return clipper.clip(start, out);
}

} // namespace Labeling
} // namespace Wexo_ostrel
