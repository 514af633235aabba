// Far paths cut to the target. Curves are split in halves until a piece is
// flat to a tenth of a pixel (Cairo's own tolerance) or its hull misses the
// box round the target, so a curve millions of pixels long costs a few dozen
// pieces near the target only. Areas are cut with the classic polygon clip
// against each edge of the box in turn, which keeps the winding number
// inside a convex box; lines with the parametric segment clip.
#include "sk_far_paths.h"

#include <algorithm>
#include <cmath>

namespace sk_far_paths {

namespace {

constexpr double tolerance = 0.1;
// Halvings of one curve: far more than a curve reaching across the whole
// fixed-point range needs to come down to flat pieces.
constexpr int max_depth = 48;

bool hull_meets(const Point (&p)[4], const Box& b)
{
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return x1 >= b.x0 && x0 <= b.x1 && y1 >= b.y0 && y0 <= b.y1;
}

// Distance of q from the line through a and b (from a when they coincide).
double off_chord(const Point& q, const Point& a, const Point& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len == 0)
    return std::hypot(q.x - a.x, q.y - a.y);
  return std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / len;
}

Point mid(const Point& a, const Point& b)
{
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

void add_cubic(std::vector<Point>& out, const Point (&p)[4], const Box& near, int depth)
{
  if (depth >= max_depth || !hull_meets(p, near) ||
      std::max(off_chord(p[1], p[0], p[3]), off_chord(p[2], p[0], p[3])) <= tolerance) {
    out.push_back(p[3]);
    return;
  }
  const Point a = mid(p[0], p[1]), b = mid(p[1], p[2]), c = mid(p[2], p[3]);
  const Point d = mid(a, b), e = mid(b, c), m = mid(d, e);
  const Point first[4] = {p[0], a, d, m}, second[4] = {m, e, c, p[3]};
  add_cubic(out, first, near, depth + 1);
  add_cubic(out, second, near, depth + 1);
}

// Which side of one box edge a point is on, and where a segment crosses it.
struct Edge {
  int axis;  // 0: x, 1: y
  double at; // the edge's coordinate
  bool keep_below;

  bool inside(const Point& p) const
  {
    const double v = axis == 0 ? p.x : p.y;
    return keep_below ? v <= at : v >= at;
  }
  Point crossing(const Point& a, const Point& b) const
  {
    const double va = axis == 0 ? a.x : a.y, vb = axis == 0 ? b.x : b.y;
    const double t = (at - va) / (vb - va);
    if (axis == 0)
      return {at, a.y + t * (b.y - a.y)};
    return {a.x + t * (b.x - a.x), at};
  }
};

} // namespace

Box grown_target(int width, int height, double margin)
{
  return {-margin, -margin, double(width) + margin, double(height) + margin};
}

bool far_contours(const SkPath& path, const SkMatrix& matrix, const Box& near,
                  std::vector<Contour>& out)
{
  out.clear();
  const double sx = matrix.get(SkMatrix::kMScaleX), kx = matrix.get(SkMatrix::kMSkewX);
  const double ky = matrix.get(SkMatrix::kMSkewY), sy = matrix.get(SkMatrix::kMScaleY);
  const double tx = matrix.get(SkMatrix::kMTransX), ty = matrix.get(SkMatrix::kMTransY);
  auto map = [&](const SkPoint& p) {
    return Point{sx * double(p.fX) + kx * double(p.fY) + tx,
                 ky * double(p.fX) + sy * double(p.fY) + ty};
  };
  // Most paths lie near, which the corners of their bounds show in one
  // tight pass over the points: every point maps inside the image of its
  // bounds, and half the limit leaves room for rounding. A point that is not
  // a number may drop out of the bounds, but such a path is not cut either;
  // bounds that are not finite, or reach further, are left to the walk.
  const SkRect b = path.getBounds();
  const float xs[2] = {b.fLeft, b.fRight}, ys[2] = {b.fTop, b.fBottom};
  bool near_bounds = true;
  for (float x : xs)
    for (float y : ys) {
      const Point q = map(SkPoint{x, y});
      near_bounds =
          near_bounds && std::fabs(q.x) <= near_limit / 2 && std::fabs(q.y) <= near_limit / 2;
    }
  if (near_bounds)
    return false;
  // Then whether anything is far at all.
  bool far = false;
  SkPath::Iter scan(path);
  SkPoint p[4];
  for (SkPath::Verb verb; (verb = scan.next(p)) != SkPath::kDone_Verb;) {
    const int first = verb == SkPath::kMove_Verb ? 0 : 1;
    const int last = verb == SkPath::kMove_Verb    ? 0
                     : verb == SkPath::kLine_Verb  ? 1
                     : verb == SkPath::kCubic_Verb ? 3
                     : verb == SkPath::kClose_Verb ? 0
                                                   : 2;
    for (int i = first; i <= last && verb != SkPath::kClose_Verb; ++i) {
      const Point q = map(p[i]);
      if (!std::isfinite(q.x) || !std::isfinite(q.y))
        return false;
      far = far || std::fabs(q.x) > near_limit || std::fabs(q.y) > near_limit;
    }
  }
  if (!far)
    return false;

  SkPath::Iter iter(path);
  for (SkPath::Verb verb; (verb = iter.next(p)) != SkPath::kDone_Verb;) {
    switch (verb) {
    case SkPath::kMove_Verb:
      out.push_back(Contour{{map(p[0])}, false});
      break;
    case SkPath::kLine_Verb:
      if (iter.isCloseLine() || out.empty())
        break;
      out.back().points.push_back(map(p[1]));
      break;
    case SkPath::kQuad_Verb:
    case SkPath::kConic_Verb: {
      if (out.empty())
        break;
      // As the canvas hands quadratics to Cairo: the equal cubic.
      const Point q0 = map(p[0]), q1 = map(p[1]), q2 = map(p[2]);
      const Point cubic[4] = {q0,
                              {q0.x + 2.0 / 3 * (q1.x - q0.x), q0.y + 2.0 / 3 * (q1.y - q0.y)},
                              {q2.x + 2.0 / 3 * (q1.x - q2.x), q2.y + 2.0 / 3 * (q1.y - q2.y)},
                              q2};
      add_cubic(out.back().points, cubic, near, 0);
      break;
    }
    case SkPath::kCubic_Verb: {
      if (out.empty())
        break;
      const Point cubic[4] = {map(p[0]), map(p[1]), map(p[2]), map(p[3])};
      add_cubic(out.back().points, cubic, near, 0);
      break;
    }
    case SkPath::kClose_Verb:
      if (!out.empty())
        out.back().closed = true;
      break;
    default:
      break;
    }
  }
  return true;
}

std::vector<Contour> clip_area(const std::vector<Contour>& contours, const Box& box)
{
  const Edge edges[4] = {
      {0, box.x0, false}, {0, box.x1, true}, {1, box.y0, false}, {1, box.y1, true}};
  std::vector<Contour> out;
  std::vector<Point> next;
  for (const Contour& c : contours) {
    std::vector<Point> ring = c.points;
    for (const Edge& e : edges) {
      if (ring.empty())
        break;
      next.clear();
      Point prev = ring.back();
      for (const Point& q : ring) {
        const bool in = e.inside(q), prev_in = e.inside(prev);
        if (in != prev_in)
          next.push_back(e.crossing(prev, q));
        if (in)
          next.push_back(q);
        prev = q;
      }
      ring.swap(next);
    }
    if (ring.size() >= 3)
      out.push_back(Contour{std::move(ring), true});
  }
  return out;
}

std::vector<Contour> clip_lines(const std::vector<Contour>& contours, const Box& box)
{
  std::vector<Contour> out;
  for (const Contour& c : contours) {
    const std::vector<Point>& pts = c.points;
    const std::size_t n = pts.size();
    if (n == 0)
      continue;
    const std::size_t segments = c.closed ? n : n - 1;
    bool cut = false;
    bool starts_at_start = false;
    const std::size_t first_piece = out.size();
    Contour piece;
    auto flush = [&] {
      if (piece.points.size() >= 2)
        out.push_back(std::move(piece));
      piece = Contour{};
    };
    for (std::size_t i = 0; i < segments; ++i) {
      const Point a = pts[i], b = pts[(i + 1) % n];
      // Parametric clip of a to b against the box.
      double t0 = 0, t1 = 1;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double ps[4] = {-dx, dx, -dy, dy};
      const double qs[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
      bool visible = true;
      for (int k = 0; k < 4 && visible; ++k) {
        if (ps[k] == 0) {
          visible = qs[k] >= 0;
        } else {
          const double t = qs[k] / ps[k];
          if (ps[k] < 0)
            t0 = std::max(t0, t);
          else
            t1 = std::min(t1, t);
          visible = t0 <= t1;
        }
      }
      if (!visible) {
        cut = true;
        flush();
        continue;
      }
      const Point from = t0 > 0 ? Point{a.x + t0 * dx, a.y + t0 * dy} : a;
      const Point to = t1 < 1 ? Point{a.x + t1 * dx, a.y + t1 * dy} : b;
      if (t0 > 0) {
        cut = true;
        flush();
      }
      if (i == 0 && t0 == 0)
        starts_at_start = true;
      if (piece.points.empty())
        piece.points.push_back(from);
      piece.points.push_back(to);
      if (t1 < 1) {
        cut = true;
        flush();
      }
    }
    if (!cut && c.closed && !piece.points.empty()) {
      // Uncut: the contour as it was, its closing join kept.
      piece.points.pop_back();
      piece.closed = true;
      out.push_back(std::move(piece));
      continue;
    }
    const bool ends_at_start = !piece.points.empty();
    flush();
    if (c.closed && cut && starts_at_start && ends_at_start && out.size() >= first_piece + 2) {
      // The cut pieces of a closed contour run through its first point: the
      // last piece goes on into the first, with the join there, not caps.
      Contour& head = out[first_piece];
      std::vector<Point> joined = std::move(out.back().points);
      out.pop_back();
      joined.insert(joined.end(), head.points.begin() + 1, head.points.end());
      head.points = std::move(joined);
    }
  }
  return out;
}

} // namespace sk_far_paths
