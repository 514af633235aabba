// Cuts the small self-crossing loops off raw buffer rings where the
// winding simplify would give the same result with them (see the header).
#include "overlay/loop_cutter.h"

#include "overlay/segment_grid.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.14159265358979323846;
// A loop spans at most this many segments of its ring.
constexpr int max_loop_segments = 16;
// The winding number is found along a ray through at most this many cells.
constexpr int max_ray_cells = 512;

// Whether ab and cd cross at a point inside both, and where.
bool proper_crossing(const Point_2D& a, const Point_2D& b, const Point_2D& c, const Point_2D& d,
                     Point_2D& x)
{
  const Point_2D ab = b - a, cd = d - c;
  const double d1 = ab.cross_product(c - a), d2 = ab.cross_product(d - a);
  if (!(d1 * d2 < 0.0))
    return false;
  const double d3 = cd.cross_product(a - c), d4 = cd.cross_product(b - c);
  if (!(d3 * d4 < 0.0))
    return false;
  x = a + ab * (d3 / (d3 - d4));
  return true;
}

// At least the angle between the directions of ab and bc (tan θ ≥ θ below
// a right angle), π where either is a point or the turn is a right angle
// or sharper.
double turn_bound(const Point_2D& a, const Point_2D& b, const Point_2D& c)
{
  const Point_2D u = b - a, w = c - b;
  const double dot = u.dot_product(w);
  if (!(dot > 0.0))
    return pi;
  return std::min(std::fabs(u.cross_product(w)) / dot, pi);
}

// The distance between segments ab and cd, or some lower bound above
// margin when their envelopes lie farther apart than that.
double segment_distance(const Point_2D& a, const Point_2D& b, const Point_2D& c, const Point_2D& d,
                        double margin)
{
  const double gap =
      std::max({std::min(c.x, d.x) - std::max(a.x, b.x), std::min(a.x, b.x) - std::max(c.x, d.x),
                std::min(c.y, d.y) - std::max(a.y, b.y), std::min(a.y, b.y) - std::max(c.y, d.y)});
  if (gap > margin)
    return gap;
  const Point_2D ab = b - a, cd = d - c;
  const double d1 = ab.cross_product(c - a), d2 = ab.cross_product(d - a);
  const double d3 = cd.cross_product(a - c), d4 = cd.cross_product(b - c);
  if (d1 * d2 <= 0.0 && d3 * d4 <= 0.0 && (d1 != 0.0 || d2 != 0.0))
    return 0.0;
  return std::min({distance_to_segment(a, c, d), distance_to_segment(b, c, d),
                   distance_to_segment(c, a, b), distance_to_segment(d, a, b)});
}

bool inside(const std::vector<Point_2D>& ring, const Point_2D& p)
{
  bool in = false;
  for (std::size_t k = 0, m = ring.size(); k < m; ++k) {
    const Point_2D& a = ring[k];
    const Point_2D& b = ring[(k + 1) % m];
    if ((a.y <= p.y) != (b.y <= p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
      in = !in;
  }
  return in;
}

// A loop already cut off: the points inside it have lost its winding.
struct Cut_loop {
  std::vector<Point_2D> ring;
  int winding;
  double xmin, ymin, xmax, ymax;
};

} // namespace

void cut_isolated_loops(const std::vector<Point_2D>& xy, const std::vector<Point_2D>& ends,
                        const std::vector<int>& starts, const Segment_grid& grid, double margin,
                        Cut_rings& result)
{
  result.gone.assign(xy.size(), 0);
  // Nothing cut: the rings stay as they are, and are not copied.
  auto unchanged = [&] {
    result.xy.clear();
    result.starts.clear();
    result.origin.clear();
    std::fill(result.gone.begin(), result.gone.end(), 0);
    result.any = false;
  };
  std::vector<char>& gone = result.gone;
  std::vector<Cut_loop> cut;

  // The winding number of the rings as cut so far about p.
  auto winding_about = [&](const Point_2D& p, int& w) {
    if (!grid.winding_number(p, max_ray_cells, w))
      return false;
    for (const Cut_loop& c : cut)
      if (p.x >= c.xmin && p.x <= c.xmax && p.y >= c.ymin && p.y <= c.ymax && inside(c.ring, p))
        w -= c.winding;
    return true;
  };

  std::vector<Point_2D> loop;
  // Segment i from cur crosses segment j at x: the loop runs from x along
  // segment i, over vertices i + 1 .. j, and back to x along segment j.
  auto cuttable = [&](const Point_2D& cur, int i, int j, const Point_2D& x) {
    loop.assign(1, x);
    loop.insert(loop.end(), xy.begin() + i + 1, xy.begin() + j + 1);
    const std::size_t m = loop.size();
    double area = 0.0;
    double xmin = x.x, ymin = x.y, xmax = x.x, ymax = x.y;
    for (std::size_t k = 0; k < m; ++k) {
      const Point_2D& a = loop[k];
      const Point_2D& b = loop[(k + 1) % m];
      if (!(Point_2D::distance(a, b) > margin))
        return false;
      area += a.cross_product(b);
      xmin = std::min(xmin, a.x);
      ymin = std::min(ymin, a.y);
      xmax = std::max(xmax, a.x);
      ymax = std::max(ymax, a.y);
    }
    if (!(std::fabs(area) > margin * margin))
      return false;
    // The loop is simple, margin clear of itself.
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = a + 2; b < m; ++b)
        if (!(a == 0 && b == m - 1) &&
            !(segment_distance(loop[a], loop[a + 1], loop[b], loop[(b + 1) % m], margin) > margin))
          return false;
    // What stays of the two segments, cur to x and x to after, keeps clear
    // of the loop but at x.
    const Point_2D& after = xy[j + 1];
    if (!(Point_2D::distance(cur, x) > margin) || !(Point_2D::distance(x, after) > margin))
      return false;
    for (std::size_t k = 1; k + 1 < m; ++k)
      if (!(segment_distance(cur, x, loop[k], loop[k + 1], margin) > margin) ||
          !(segment_distance(x, after, loop[k], loop[k + 1], margin) > margin))
        return false;
    if (inside(loop, cur) || inside(loop, after))
      return false;
    Point_2D d1 = xy[i + 1] - cur, d2 = after - xy[j];
    d1.normalize();
    d2.normalize();
    if (!(std::fabs(d1.cross_product(d2)) > 1e-3))
      return false;
    // No other segment near the loop.
    xmin -= margin;
    ymin -= margin;
    xmax += margin;
    ymax += margin;
    auto meets_loop = [&](const Point_2D& a, const Point_2D& b) {
      if (inside(loop, a) || inside(loop, b))
        return true;
      for (std::size_t k = 0; k < m; ++k)
        if (!(segment_distance(a, b, loop[k], loop[(k + 1) % m], margin) > margin))
          return true;
      return false;
    };
    if (!grid.all_of(xmin, ymin, xmax, ymax, [&](int s) {
          return (s >= i && s <= j) || gone[s] || !meets_loop(xy[s], ends[s]);
        }))
      return false;
    // The winding number beside the loop at x, on either side (they are
    // equal: leaving the loop across either of its edges at x loses w_L).
    Point_2D u1 = loop[1] - x, u2 = after - x;
    u1.normalize();
    u2.normalize();
    Point_2D bisector = u1 + u2;
    if (!(bisector.length() > 1e-3))
      return false;
    bisector.normalize();
    double reach =
        0.5 * std::min({Point_2D::distance(cur, x), Point_2D::distance(x, after),
                        Point_2D::distance(x, loop[1]), Point_2D::distance(x, loop[m - 1])});
    grid.all_of(x.x - reach, x.y - reach, x.x + reach, x.y + reach, [&](int s) {
      if (s != i && s != j && !gone[s])
        reach = std::min(reach, distance_to_segment(x, xy[s], ends[s]));
      return true;
    });
    const double step = 0.25 * reach;
    if (!(step > 64.0 * margin))
      return false;
    int w = 0, w_other = 0;
    if (!winding_about(x + bisector * step, w) || !winding_about(x - bisector * step, w_other) ||
        w != w_other)
      return false;
    const int w_loop = area > 0.0 ? 1 : -1;
    if (w == 0 || w + w_loop == 0)
      return false;
    cut.push_back(Cut_loop{loop, w_loop, xmin, ymin, xmax, ymax});
    return true;
  };

  // Segments i .. j whose directions turn by less than π in all lie in one
  // open half-plane of directions: the path along them is strictly
  // monotone in some direction, so segment j cannot cross segment i. The
  // prefix sums of the turn bounds at the ring's vertices (turning[v] up to
  // vertex v) skip those j; the margin below π covers the rounding of the
  // bounds. Along the round joins and the offset lines this leaves only
  // the few places near inner corners to look at.
  constexpr double no_crossing_turn = 0.9 * pi;
  std::vector<double>& turning = result.turning;
  turning.resize(xy.size());
  for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
    const int s = starts[r], e = starts[r + 1];
    if (s == e)
      continue;
    // The bounds first, in a loop of their own (two at a time where SSE2
    // is there, each lane doing turn_bound's arithmetic: minpd(π, q) is
    // π < q ? π : q, as std::min(q, π) is), then their sums in order.
    int v = s + 1;
#if defined(__SSE2__)
    {
      const __m128d zero = _mm_setzero_pd(), half_turn = _mm_set1_pd(pi);
      const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
      for (; v + 2 < e; v += 2) {
        const __m128d p0 = _mm_loadu_pd(&xy[v - 1].x), p1 = _mm_loadu_pd(&xy[v].x);
        const __m128d p2 = _mm_loadu_pd(&xy[v + 1].x), p3 = _mm_loadu_pd(&xy[v + 2].x);
        const __m128d ux = _mm_sub_pd(_mm_unpacklo_pd(p1, p2), _mm_unpacklo_pd(p0, p1));
        const __m128d uy = _mm_sub_pd(_mm_unpackhi_pd(p1, p2), _mm_unpackhi_pd(p0, p1));
        const __m128d wx = _mm_sub_pd(_mm_unpacklo_pd(p2, p3), _mm_unpacklo_pd(p1, p2));
        const __m128d wy = _mm_sub_pd(_mm_unpackhi_pd(p2, p3), _mm_unpackhi_pd(p1, p2));
        const __m128d dot = _mm_add_pd(_mm_mul_pd(ux, wx), _mm_mul_pd(uy, wy));
        const __m128d cross =
            _mm_and_pd(_mm_sub_pd(_mm_mul_pd(ux, wy), _mm_mul_pd(uy, wx)), magnitude);
        const __m128d bound = _mm_min_pd(half_turn, _mm_div_pd(cross, dot));
        const __m128d ahead = _mm_cmpgt_pd(dot, zero);
        _mm_storeu_pd(&turning[v],
                      _mm_or_pd(_mm_and_pd(ahead, bound), _mm_andnot_pd(ahead, half_turn)));
      }
    }
#endif
    for (; v < e; ++v)
      turning[v] = v + 1 < e ? turn_bound(xy[v - 1], xy[v], xy[v + 1]) : pi;
    double sum = 0.0;
    turning[s] = sum;
    for (int k = s + 1; k < e; ++k) {
      sum += turning[k];
      turning[k] = sum;
    }
  }
  std::vector<Point_2D>& out = result.xy;
  std::vector<int>& origin = result.origin;
  out.clear();
  origin.clear();
  result.starts.clear();
  // Most rings lose no loop: the cut rings are written out only from the
  // first cut on, when everything before it is copied as it was.
  bool any = false;
  auto copy_until = [&](std::size_t ring, int last) {
    out.reserve(xy.size());
    origin.reserve(xy.size());
    result.starts.assign(1, 0);
    for (std::size_t q = 0; q < ring; ++q) {
      for (int k = starts[q]; k < starts[q + 1]; ++k) {
        out.push_back(xy[k]);
        origin.push_back(k);
      }
      result.starts.push_back(static_cast<int>(out.size()));
    }
    for (int k = starts[ring]; k <= last; ++k) {
      out.push_back(xy[k]);
      origin.push_back(k);
    }
  };
  for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
    const int s = starts[r], e = starts[r + 1];
    if (e - s < 6) {
      if (any) {
        for (int k = s; k < e; ++k) {
          out.push_back(xy[k]);
          origin.push_back(k);
        }
        result.starts.push_back(static_cast<int>(out.size()));
      }
      continue;
    }
    // Where this ring starts in the output, once there is one.
    std::size_t begin = out.size();
    // Loops within the ring's vertex order only: the closing segment and
    // the segments next to it are left alone.
    Point_2D cur = xy[s];
    if (any) {
      out.push_back(cur);
      origin.push_back(s);
    }
    int i = s;
    // The first segment that may cross segment i, by the turning.
    int first_j = s;
    while (i < e - 1) {
      // Along the runs where no segment within reach can cross segment i,
      // as the turning up to the farthest of them shows (the sums only
      // grow, so none nearer can either), the walk only steps on; before
      // the first cut nothing is written, and the search's next start is
      // past the last of them.
      if (!any) {
        const int stop = e - 1;
        int k = i;
        for (; k < stop; ++k) {
          const int far_j = std::min(k + max_loop_segments, e - 2);
          if (!(far_j < k + 2 || turning[far_j] - turning[k] < no_crossing_turn))
            break;
          first_j = std::max(first_j, far_j + 1);
        }
        if (k > i) {
          i = k;
          cur = xy[i];
          continue;
        }
      }
      bool dropped = false;
      const int last_j = std::min(i + max_loop_segments, e - 2);
      first_j = std::max(first_j, i + 2);
      while (first_j <= last_j && turning[first_j] - turning[i] < no_crossing_turn)
        ++first_j;
      const Point_2D& b = xy[i + 1];
      // Mostly no segment is left to look at, and the envelope is not needed.
      double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
      if (first_j <= last_j) {
        xmin = std::min(cur.x, b.x);
        xmax = std::max(cur.x, b.x);
        ymin = std::min(cur.y, b.y);
        ymax = std::max(cur.y, b.y);
      }
      for (int j = first_j; j <= last_j; ++j) {
        const Point_2D& c = xy[j];
        const Point_2D& d = xy[j + 1];
        // Most envelopes miss: one branch on all four sides, not four.
        if ((std::max(c.x, d.x) < xmin) | (std::min(c.x, d.x) > xmax) |
            (std::max(c.y, d.y) < ymin) | (std::min(c.y, d.y) > ymax))
          continue;
        Point_2D x;
        if (!proper_crossing(cur, b, c, d, x))
          continue;
        if (cuttable(cur, i, j, x)) {
          if (!any) {
            // Up to here the ring ran along its own vertices, s .. i.
            copy_until(r, i);
            begin = out.size() - static_cast<std::size_t>(i - s + 1);
          }
          for (int k = i + 1; k < j; ++k)
            gone[k] = 1;
          out.push_back(x);
          origin.push_back(j);
          cur = x;
          i = j;
          dropped = true;
          any = true;
        }
        break;
      }
      if (!dropped) {
        cur = xy[i + 1];
        if (any) {
          out.push_back(cur);
          origin.push_back(i + 1);
        }
        ++i;
      }
    }
    if (!any)
      continue;
    // Every cut was judged with the others in place: a ring too small to
    // keep means none may stand.
    if (out.size() - begin < 3) {
      unchanged();
      return;
    }
    result.starts.push_back(static_cast<int>(out.size()));
  }
  if (!any) {
    unchanged();
    return;
  }
  result.any = true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
