// Label points. For a polygon the centroid of its first ring competes with
// three vertical probes across the ring's x range, each placed in the
// middle of the lowest inside stretch of its line; the one deepest inside,
// weighted towards the centroid, wins.
//
// The renderer asks for one label point per polygon it centres a marker
// on, and a polygon takes up to fifty probes, each measured against every
// edge. The vertices are therefore read once into plain arrays and the
// probes and depths computed on them with the same line arithmetic the
// segment and proximity code uses, so the answers stay the same to the bit.
// A small polygon has every edge measured, eight at a time in vector
// registers where the processor has AVX-512, four where it has AVX, else
// two; a large one only the edges near enough to matter. The file is built
// without fused multiply-adds, which AVX-512 would otherwise bring: every
// lane must round as the scalar arithmetic does. Most polygons take each
// candidate's first probe, so the centroid and the three first probes are
// measured in one walk over the edges. The distance comes first: a point it puts clearly
// beyond the tolerance of every edge needs no border check per edge when
// its side is decided, and in that walk each edge's crossing of the
// point's ray is counted too, so such a point's side costs no second walk.
// A probe always cuts its first two edges (lowest first), so the three
// first probes' six first crossings are found together in vector lanes.
// With two lanes to a register, where every point and probe costs twice
// the operations of four lanes, the first probes are cut only against the
// edges that meet their lines, and a probe's middle that must lie inside
// when clear of every edge has no crossings counted. There the middles'
// depths are bounded from the edges meeting their lines and the gaps to
// the others, and a middle is measured against every edge only where its
// bounds leave where it lies open, or it could still win. With four lanes,
// where the four points share each edge's lanes, such middles let the walk
// count no crossings at all, and the centroid's are counted on their own,
// four edges at a time.
#include "operator_label_point_local.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "topology/point_in_polygon_helper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double largest = std::numeric_limits<double>::max();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();
constexpr double eps = std::numeric_limits<double>::epsilon();
// Polygons with at most this many edges have every edge measured.
constexpr std::size_t measure_all_up_to = 256;
// Polygons with at most this many edges have every edge cut by the three
// first probes at once, where the edges run clear across them.
constexpr std::size_t clear_pass_up_to = 64;
// How many points one walk over the edges measures: the centroid and the
// three probes' first points.
constexpr std::size_t batch = 4;

struct First_pass;

// Storage starting on a cache line: the walks load and store whole groups
// of eight edges' values, which would otherwise straddle two lines.
template <class T>
struct Line_aligned {
  using value_type = T;
  static constexpr std::align_val_t line{64};
  Line_aligned() = default;
  template <class U>
  Line_aligned(const Line_aligned<U>&)
  {
  }
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), line)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, line); }
  template <class U>
  bool operator==(const Line_aligned<U>&) const
  {
    return true;
  }
  template <class U>
  bool operator!=(const Line_aligned<U>&) const
  {
    return false;
  }
};
using Edge_values = std::vector<double, Line_aligned<double>>;

// A polygon's vertices and path starts (with the end after the last path),
// its edges in path order with their boxes, and whether any coordinate is
// NaN: only then can an edge's box be empty and reach a probe outside its
// x range. Filled once per polygon and reused by every probe.
struct Rings {
  struct Edge {
    Point_2D a, b;
  };
  // A ring's vertices copied out, only where storage holds them in more
  // than one run.
  std::vector<Point_2D> xy;
  std::vector<int> starts;
  std::vector<Edge> edges;
  // The edges' boxes, one array per side, so that the loops over them
  // run in vector registers.
  Edge_values xmin, xmax, ymin, ymax;
  // The edges again, one array per coordinate: a small polygon is measured
  // edge by edge in vector registers.
  Edge_values ax, ay, bx, by;
  // Per edge, the squared gap between its box and the current query point.
  Edge_values gaps;
  // Per edge, what the walk measuring four points at once takes from the
  // edge alone (see edge_steps_in_lanes): its direction, the bounds its
  // nearest point's dividend is clamped to, and the divisor.
  Edge_values step_x, step_y, dividend_low, dividend_high, divisor;
  // The edges a walk picked, gathered without a branch per edge: which
  // edges meet a probe or a band is as good as random, and mispredicted
  // branches would cost more than the tests.
  std::vector<int> picked;
  // The edge count every per-edge array above is sized for; none_sized
  // while they are being sized, so that a failure part way has them all
  // sized again next time.
  static constexpr std::size_t none_sized = std::numeric_limits<std::size_t>::max();
  std::size_t sized_for = 0;
  bool has_nan = false;
  // Whether a point's crossings may be counted by the sign of a product
  // (see min_sqr_distances_in_lanes): no coordinate beyond 2^400, and no
  // edge rising by less than 2^-300 unless it is level.
  bool sides_by_sign = false;
  // The largest coordinate magnitude, which bounds the rounding of points
  // computed on the edges.
  double magnitude = 0.0;
  // Whether the point-in-polygon test comes down to a walk over the edges.
  PointInPolygonHelper::Line_walk line_walk;
  double zero = 0.0;

  // Whether the edges' pairs of ends and boxes are filled: only the walks
  // that pick edges one by one need them, and most small polygons never
  // take one.
  bool detailed = false;

  // The polygon's envelope, when the caller has it, spares the point test
  // a second query of it. With a first pass planned, a polygon of one ring
  // has it taken in the walk over its edges' figures (see First_pass).
  void read(const Polygon& polygon, const Envelope_2D* envelope = nullptr,
            First_pass* first = nullptr);
  // Vertex i, which starts edge i.
  Point_2D vertex(std::size_t i) const { return Point_2D(ax[i], ay[i]); }
  // Fills the edges' pairs of ends and boxes, once per polygon read.
  void detail();
  // Fills the arrays of the edges from the v-th on of a ring of count
  // vertices, whose first edge is edge i, from the ring's x, y pairs.
  void copy_ring(const double* from, std::size_t count, std::size_t i, std::size_t v = 0);
};

// The indices of the ranges [low[i], high[i]] that reach into each range
// [lower[p], upper[p]] (NaN ends never dismiss a range), in order, written
// to out[p], and how many to counts[p]. The tests of two ranges are taken
// at once, so that the running count, on which every store waits, is not
// held up by the comparisons; several query ranges share the loads.
//
// The ranges are read through `ranges`: stored ends (Stored_ranges), or an
// edge's x range worked out from its ends as they are read (Edge_x_ranges).
template <std::size_t N, class Ranges>
void pick_meeting_in(const Ranges& ranges, std::size_t n, const double (&lower)[N],
                     const double (&upper)[N], int* const (&out)[N], std::size_t (&counts)[N])
{
  std::size_t k[N] = {};
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128d top[N], bottom[N];
  for (std::size_t p = 0; p < N; ++p) {
    top[p] = _mm_set1_pd(upper[p]);
    bottom[p] = _mm_set1_pd(lower[p]);
  }
  for (; i + 2 <= n; i += 2) {
    __m128d l, h;
    ranges.two(i, l, h);
    for (std::size_t p = 0; p < N; ++p) {
      const __m128d miss = _mm_or_pd(_mm_cmpgt_pd(l, top[p]), _mm_cmplt_pd(h, bottom[p]));
      const int meet = ~_mm_movemask_pd(miss);
      out[p][k[p]] = static_cast<int>(i);
      k[p] += static_cast<std::size_t>(meet & 1);
      out[p][k[p]] = static_cast<int>(i + 1);
      k[p] += static_cast<std::size_t>((meet >> 1) & 1);
    }
  }
#endif
  for (; i < n; ++i) {
    double low, high;
    ranges.one(i, low, high);
    for (std::size_t p = 0; p < N; ++p) {
      out[p][k[p]] = static_cast<int>(i);
      k[p] += static_cast<std::size_t>(!(low > upper[p]) & !(high < lower[p]));
    }
  }
  for (std::size_t p = 0; p < N; ++p)
    counts[p] = k[p];
}

struct Stored_ranges {
  const double* low;
  const double* high;
#if defined(__SSE2__)
  void two(std::size_t i, __m128d& l, __m128d& h) const
  {
    l = _mm_loadu_pd(low + i);
    h = _mm_loadu_pd(high + i);
  }
#endif
  void one(std::size_t i, double& l, double& h) const
  {
    l = low[i];
    h = high[i];
  }
};

// An edge's ends' smaller and larger x; a NaN end gives NaN (it never
// dismisses the edge).
struct Edge_x_ranges {
  const double* ax;
  const double* bx;
#if defined(__SSE2__)
  void two(std::size_t i, __m128d& l, __m128d& h) const
  {
    const __m128d a = _mm_loadu_pd(ax + i), b = _mm_loadu_pd(bx + i);
    l = _mm_min_pd(b, a);
    h = _mm_max_pd(b, a);
  }
#endif
  void one(std::size_t i, double& l, double& h) const
  {
    l = bx[i] < ax[i] ? bx[i] : ax[i];
    h = ax[i] < bx[i] ? bx[i] : ax[i];
  }
};

template <std::size_t N>
void pick_meeting(const double* low, const double* high, std::size_t n, const double (&lower)[N],
                  const double (&upper)[N], int* const (&out)[N], std::size_t (&counts)[N])
{
  pick_meeting_in(Stored_ranges{low, high}, n, lower, upper, out, counts);
}

std::size_t pick_meeting(const double* low, const double* high, std::size_t n, double lower,
                         double upper, int* out)
{
  const double lowers[1] = {lower}, uppers[1] = {upper};
  int* const outs[1] = {out};
  std::size_t counts[1];
  pick_meeting(low, high, n, lowers, uppers, outs, counts);
  return counts[0];
}

// The squared distance from q to the nearest point of an edge, as the
// proximity operator computes it.
double sqr_distance_to_edge(const Rings::Edge& edge, const Point_2D& q)
{
  Point_2D c;
  Line::query_coord_2D_(Line::closest_coordinate_(edge.a, edge.b, q, false), edge.a, edge.b, c);
  return Point_2D::sqr_distance(c, q);
}

// What the distance walk counts besides: nothing, or each point's ray
// crossings, found as the point-in-polygon test finds them or, where the
// polygon's numbers allow it, by the sign of a product (see below); or by
// that sign only whether the count is odd, all the even-odd rule asks.
enum Counting { no_crossings, crossings_by_division, crossings_by_sign, parity_by_sign };

// Lanes of doubles for the distance loop: one, two to an SSE2 register,
// four to an AVX one (eight to an AVX-512 one, below). The same operators
// on any of them give each lane the bits the scalar arithmetic gives, as
// long as nothing fuses a multiply into an add: AVX-512 brings fused
// multiply-adds, so the file is built with contraction off.
typedef double One_lane __attribute__((vector_size(8)));
typedef double Two_lanes __attribute__((vector_size(16)));
typedef double Four_lanes __attribute__((vector_size(32)));

// Whether a choice between two values in two lanes is better taken as bit
// flips: SSE2 alone has no blend, and a choice there takes three bit
// operations and copies (a build for SSE4.1 or later has one and takes
// the plain choice). The flips are kept where the compiler cannot see into
// them (an empty asm), or it turns them back into the choice.
#if defined(__SSE2__) && !defined(__SSE4_1__)
template <class Lanes>
constexpr bool choices_by_flips = sizeof(Lanes) == sizeof(Two_lanes);
#else
template <class Lanes>
constexpr bool choices_by_flips = false;
#endif

// Lanes filled by reference, never returned: a function returning a vector
// wider than its target's registers would change the calling convention.
template <class Lanes>
inline void load_lanes(Lanes& lanes, const double* from)
{
  std::memcpy(&lanes, from, sizeof lanes);
}

// Edges i, i + 1, ... a lane each: their starts (ax, ay) and ends (bx, by).
template <class Lanes>
__attribute__((always_inline)) inline void
load_edge_lanes(const Rings& rings, std::size_t i, Lanes& ax, Lanes& ay, Lanes& bx, Lanes& by)
{
  load_lanes(ax, rings.ax.data() + i);
  load_lanes(ay, rings.ay.data() + i);
  load_lanes(bx, rings.bx.data() + i);
  load_lanes(by, rings.by.data() + i);
}

// Those edges' boxes, lane by lane as std::min(a, b) is b < a ? b : a and
// std::max(a, b) a < b ? b : a.
template <class Lanes>
__attribute__((always_inline)) inline void
edge_box_lanes(const Lanes& ax, const Lanes& ay, const Lanes& bx, const Lanes& by, Lanes& xlo,
               Lanes& xhi, Lanes& ylo, Lanes& yhi)
{
  xlo = bx < ax ? bx : ax;
  xhi = ax < bx ? bx : ax;
  ylo = by < ay ? by : ay;
  yhi = ay < by ? by : ay;
}

template <class Lanes>
inline void fill_lanes(Lanes& lanes, double value)
{
  // Through an array: element stores into a vector not yet set are taken
  // by some compilers for reads of it.
  double values[sizeof lanes / sizeof value];
  for (double& v : values)
    v = value;
  std::memcpy(&lanes, values, sizeof lanes);
}

// The same for a value computed at run time, which a walk starts from:
// two lanes are filled by a shuffle in registers, as through memory the
// wide load waits for both narrow stores to leave (a load is not forwarded
// from two stores), at the head of every walk. Wider lanes are filled as
// above.
template <class Lanes>
__attribute__((always_inline)) inline void fill_lanes_from(Lanes& lanes, double value)
{
#if defined(__SSE2__)
  if constexpr (sizeof(Lanes) == sizeof(Two_lanes)) {
    lanes = Lanes(_mm_set1_pd(value));
    return;
  }
#endif
  fill_lanes(lanes, value);
}

// The smallest squared distance from each point q[p] to the edges from
// the i-th on, as many lanes at a time as whole groups of edges allow,
// folded into best[p]; returns where the edges left over begin. The
// arithmetic of sqr_distance_to_edge, each of its choices taken between two
// computed values (the comparisons choose as its clamps do, NaNs
// included), so the values are the same to the bit. A NaN distance never
// becomes the minimum, so the minimum does not depend on the order the
// edges come in. Several points share the loads of each edge.
//
// Counting, the same walk also adds up into crossings[p] what each edge
// adds to the crossing count of the ray from q[p] towards smaller x, as
// the point-in-polygon test counts an edge it knows lies beyond its
// tolerance from the point: the crossing's sense, whose sum is the winding
// number and has the even-odd count's parity. The rule's arithmetic is the
// test's, and whole numbers add up exactly in any order. Only a point with
// no NaN near it and beyond the tolerance of every edge may use the sum.
template <class Lanes, Counting counting, std::size_t N>
__attribute__((always_inline)) inline std::size_t
min_sqr_distances_in_lanes(const Rings& rings, const Point_2D (&q)[N], double (&best)[N],
                           double (&crossings)[N], std::size_t i)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t n = rings.edges.size();
  Lanes zero = {}, half, one, qx[N], qy[N], low_best[N], counts[N];
  fill_lanes(half, 0.5);
  fill_lanes(one, 1.0);
  for (std::size_t p = 0; p < N; ++p) {
    fill_lanes(qx[p], q[p].x);
    fill_lanes(qy[p], q[p].y);
    fill_lanes(low_best[p], best[p]);
    counts[p] = zero;
  }
  for (; i + width <= n; i += width) {
    Lanes ex, ey, fx, fy;
    load_edge_lanes(rings, i, ex, ey, fx, fy);
    // The edge's direction and squared length, as Point_2D computes them.
    const Lanes vx = fx - ex, vy = fy - ey, vv = vx * vx + vy * vy;
    // The nearest point's parameter, clamped to the edge; 0.5 on an edge
    // of zero length.
    const auto point_edge = vv == zero;
    const Lanes divisor = point_edge ? one : vv;
    for (std::size_t p = 0; p < N; ++p) {
      const Lanes along = (qx[p] - ex) * vx + (qy[p] - ey) * vy;
      Lanes t = along / divisor;
      t = t > zero ? t : zero;
      t = t < one ? t : one;
      t = point_edge ? half : t;
      // The point there, evaluated from the nearer end.
      const auto low = t <= half;
      const Lanes rest = one - t;
      const Lanes cx = low ? ex + t * vx : fx - vx * rest;
      const Lanes cy = low ? ey + t * vy : fy - vy * rest;
      const Lanes gx = cx - qx[p], gy = cy - qy[p];
      const Lanes d2 = gx * gx + gy * gy;
      low_best[p] = d2 < low_best[p] ? d2 : low_best[p];
    }
    if (counting == crossings_by_division) {
      // Choices between computed values only: AVX has no wide integer
      // operations to combine the comparisons' masks with.
      const Lanes xlo = ex < fx ? ex : fx, xhi = ex < fx ? fx : ex;
      // A level edge is never counted, so its parameter is never used.
      const Lanes rise = vy == zero ? one : vy;
      for (std::size_t p = 0; p < N; ++p) {
        // An edge counts where one end lies below the ray's line and the
        // other on or above it (so a vertex on the ray counts for the edge
        // whose other end lies below, and a level edge for neither): 1
        // running downwards, −1 upwards. The even-odd rule counts each
        // alike, and a sum of ones and minus ones has the count's parity.
        const Lanes sense = (ey >= qy[p] ? one : zero) - (fy >= qy[p] ? one : zero);
        // Where it meets the ray's line, evaluated from the nearer end;
        // between its ends in y the parameter lies in [0, 1] as computed.
        // An edge wholly to one side of the point is decided by its ends.
        const Lanes t = (qy[p] - ey) / rise;
        const Lanes cross = t <= half ? ex + t * vx : fx - vx * (one - t);
        Lanes left = cross <= qx[p] ? sense : zero;
        left = xlo > qx[p] ? zero : left;
        left = xhi < qx[p] ? sense : left;
        counts[p] += left;
      }
    }
    if (counting == crossings_by_sign || counting == parity_by_sign) {
      for (std::size_t p = 0; p < N; ++p) {
        // Counted as above; whether the edge meets the ray's line left of
        // the point is the sign of (cross − qx)·vy², taken without a
        // division. For a point whose distance to every edge exceeds
        // dozens of rounding units of the coordinates, the rounding here
        // and in the test's own evaluation cannot reach that sign, so both
        // give the exact answer; the caller sees to the range of the
        // numbers, where no product overflows or loses its sign below the
        // smallest doubles.
        // The differences are the distance's: with a = ex − qx, the sum
        // a·vy + (qy − ey)·vx is (qy − ey)·vx − (qx − ex)·vy, as rounding
        // is symmetric, so qx − ex is −a (but for a zero's sign), and
        // x + (−y) is x − y; a zero of either sign is not below zero.
        // (A count has the parity asked for.)
        const Lanes sense = (ey >= qy[p] ? one : zero) - (fy >= qy[p] ? one : zero);
        const Lanes side = ((qy[p] - ey) * vx - (qx[p] - ex) * vy) * vy;
        counts[p] += side < zero ? sense : zero;
      }
    }
  }
  for (std::size_t p = 0; p < N; ++p)
    for (std::size_t k = 0; k < width; ++k) {
      best[p] = low_best[p][k] < best[p] ? low_best[p][k] : best[p];
      crossings[p] += counts[p][k];
    }
  return i;
}

// The edges' own figures from the i-th on for the walk below, as many
// lanes at a time as whole groups allow: the direction (vx, vy), as
// Point_2D computes it, and what the nearest point's parameter is taken
// from. That parameter is the quotient along / vv, with vv = vx² + vy²,
// clamped to [0, 1], and 0.5 on an edge of zero length. The walk clamps
// the dividend instead, to [low, high], and divides by the divisor, so
// that nothing but the division stands between the edge's values and the
// point on it; max and min choose the second value where the first is not
// the larger (the smaller), NaN included. With q the quotient as rounded,
// which moves with the exact one and is exact at 0 and 1 (vv/vv is 1):
// - 0 < vv < ∞, bounds [0, vv], divisor vv: for 0 < along < vv the
//   dividend is along and q lies in [+0, 1], as the clamps leave it (a
//   quotient that rounds to +0 is the clamp's +0); for along ≥ vv, vv/vv is
//   1, where q ≥ 1 is clamped to 1; for along ≤ 0 or NaN, +0/vv is +0, the
//   clamp's answer to q ≤ 0 or NaN;
// - vv infinite, bounds [0, the largest double]: any finite dividend over
//   ∞ is +0, as every q there (±0 or NaN) is clamped to +0;
// - vv NaN: only where vx or vy is NaN, and so is the point on the edge
//   and its distance, whatever the parameter: such a distance is never the
//   minimum;
// - zero length, bounds [0.5, 0.5], divisor 1: 0.5.
// The arrays' starts are held apart from the vectors, which the stores
// could otherwise be taken to change: the loop would read them again for
// every group.
struct Edge_step_stores {
  double *x, *y, *low, *high, *divisor;

  explicit Edge_step_stores(Rings& r)
      : x(r.step_x.data()), y(r.step_y.data()), low(r.dividend_low.data()),
        high(r.dividend_high.data()), divisor(r.divisor.data())
  {
  }
};

template <class Lanes>
__attribute__((always_inline)) inline void edge_step_lanes(const Lanes& vx, const Lanes& vy,
                                                           Lanes& low, Lanes& high, Lanes& divisor)
{
  const Lanes zero = {};
  Lanes half, one, most;
  fill_lanes(half, 0.5);
  fill_lanes(one, 1.0);
  fill_lanes(most, largest);
  const Lanes vv = vx * vx + vy * vy;
  const auto point_edge = vv == zero;
  divisor = point_edge ? one : vv;
  low = point_edge ? half : zero;
  const Lanes capped = vv < most ? vv : most;
  high = point_edge ? half : capped;
}

template <class Lanes>
__attribute__((always_inline)) inline void
store_edge_steps(const Edge_step_stores& to, std::size_t i, const Lanes& vx, const Lanes& vy)
{
  Lanes low, high, divisor;
  edge_step_lanes(vx, vy, low, high, divisor);
  std::memcpy(to.x + i, &vx, sizeof vx);
  std::memcpy(to.y + i, &vy, sizeof vy);
  std::memcpy(to.low + i, &low, sizeof low);
  std::memcpy(to.high + i, &high, sizeof high);
  std::memcpy(to.divisor + i, &divisor, sizeof divisor);
}

template <class Lanes>
__attribute__((always_inline)) inline std::size_t edge_steps_in_lanes(Rings& r, std::size_t i)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t n = r.edges.size();
  const Edge_step_stores to(r);
  for (; i + width <= n; i += width) {
    Lanes ex, ey, fx, fy;
    load_edge_lanes(r, i, ex, ey, fx, fy);
    store_edge_steps(to, i, Lanes(fx - ex), Lanes(fy - ey));
  }
  return i;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GAVLIN_LABEL_POINT_AVX 1
// Eight lanes to an AVX-512 register.
typedef double Eight_lanes __attribute__((vector_size(64)));

// The most lanes the walks may take at a time, set by tests so that each
// narrower path runs on a processor that has the wider ones.
std::atomic<int> lane_limit{8};

// The widest lanes the processor runs, within the limit: eight where it
// has AVX-512, four where it has AVX, else two.
int widest_lanes()
{
  static const int has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                                 __builtin_cpu_supports("avx512vl") &&
                                 __builtin_cpu_supports("avx512dq")
                             ? 8
                         : __builtin_cpu_supports("avx") ? 4
                                                         : 2;
  return std::min(has, lane_limit.load(std::memory_order_relaxed));
}

// Whether the walks take eight lanes at a time, or four.
bool has_avx512()
{
  return widest_lanes() >= 8;
}
bool has_avx()
{
  return widest_lanes() >= 4;
}

// An edge's value for a walk's step: lanes already filled, or one value
// to be filled into every lane where the step comes to it, so that it
// takes no register before.
struct Every_lane {
  const double* value;
};
template <class Lanes>
__attribute__((always_inline)) inline void take_lanes(Lanes& out, const Lanes& from)
{
  out = from;
}
template <class Lanes>
__attribute__((always_inline)) inline void take_lanes(Lanes& out, const Every_lane& from)
{
  fill_lanes(out, *from.value);
}

// The running values of the walk below for its lanes, and one step of it:
// an edge's values (one edge in every lane, or each lane its own) against
// the point of each lane.
template <class Lanes, Counting counting>
struct Distance_walk_lanes {
  static constexpr Counting counts_of = counting;
  typedef long long Masks __attribute__((vector_size(sizeof(Lanes))));
  Lanes half, one, qx, qy, low_best, counts;
  // For the parity, each lane's count is odd where its sign bit is set.
  Masks odd;

  // A walk of point q in every lane, from `low` as the least so far.
  __attribute__((always_inline)) void start_at(const Point_2D& q, double low)
  {
    counts = Lanes{};
    odd = Masks{};
    fill_lanes(half, 0.5);
    fill_lanes(one, 1.0);
    fill_lanes(qx, q.x);
    fill_lanes(qy, q.y);
    fill_lanes(low_best, low);
  }
  // The same with the point's lanes filled in registers (fill_lanes_from),
  // for the walks of one point, whose first edge would otherwise wait on
  // the stores. The walk of four points in two lanes keeps start_at: it is
  // inlined into depths_of beside the four- and eight-lane walks, and
  // filled this way it changed how the compiler laid out depths_of, which
  // cost those walks a third of their time.
  __attribute__((always_inline)) void start_in_registers_at(const Point_2D& q, double low)
  {
    counts = Lanes{};
    odd = Masks{};
    fill_lanes(half, 0.5);
    fill_lanes(one, 1.0);
    fill_lanes_from(qx, q.x);
    fill_lanes_from(qy, q.y);
    fill_lanes_from(low_best, low);
  }

  // What an edge from height ey to fy, of direction (vx, vy), adds to the
  // crossings of the point's ray, with (wx, wy) the point less the edge's
  // start; nothing without counting.
  __attribute__((always_inline)) void count(const Lanes& ey, const Lanes& fy, const Lanes& vx,
                                            const Lanes& vy, const Lanes& wx, const Lanes& wy)
  {
    const Lanes zero = {};
    if (counting == crossings_by_sign) {
      const Lanes sense = (ey >= qy ? one : zero) - (fy >= qy ? one : zero);
      const Lanes side = (wy * vx - wx * vy) * vy;
      counts += side < zero ? sense : zero;
    }
    if (counting == parity_by_sign) {
      // The edges that count are those with a sense: one end on or above
      // the ray's line and the other below. Such an edge's rise is not
      // zero, and below zero exactly where its start is the end on or above
      // the line. The count is read only for a point where the sign of
      // (cross − qx)·vy² is exact and not zero (see
      // min_sqr_distances_in_lanes), and there that product is below zero
      // exactly where the cross product below and the rise have opposite
      // signs: where the cross product is below zero unless the start lies
      // on or above the line. So the last product becomes a bit operation.
      // There the cross product is not zero either, nor NaN, so its sign
      // bit says whether it is below zero: only the sign bit of each lane's
      // count is kept, the other bits being whatever the cross products
      // leave in them.
      const auto start_above = ey >= qy;
      const Lanes cross = wy * vx - wx * vy;
      odd ^= Masks(start_above ^ (fy >= qy)) & (Masks(cross) ^ Masks(start_above));
    }
  }

  // One set of running values, which stays in registers beside the edge's
  // values: the crossing count is taken first, so that the differences to
  // the point it shares with the distance are let go early. (Two sets, for
  // even and odd edges, leave no room for an edge's values and send the
  // running values through the stack on every edge.)
  template <class Bound>
  __attribute__((always_inline)) void edge(const Lanes& ex, const Lanes& ey, const Bound& fx_from,
                                           const Lanes& fy, const Lanes& vx, const Lanes& vy,
                                           const Bound& lowest_from, const Bound& highest_from,
                                           const Bound& divisor_from)
  {
    const Lanes zero = {};
    const Lanes wx = qx - ex, wy = qy - ey;
    const Lanes along = wx * vx + wy * vy;
    count(ey, fy, vx, vy, wx, wy);
    // The parameter as the clamps after a division give it (see
    // edge_steps_in_lanes): the dividend clamped as the processor's
    // maximum and minimum choose (the second value where either is NaN),
    // which the compiler turns into them on any width of lanes.
    Lanes lowest, highest, divisor;
    take_lanes(lowest, lowest_from);
    take_lanes(highest, highest_from);
    take_lanes(divisor, divisor_from);
    const Lanes raised = along > lowest ? along : lowest;
    const Lanes dividend = raised < highest ? raised : highest;
    const Lanes t = dividend / divisor;
    // The point there from the nearer end, with one product a coordinate:
    // fx − vx·(1 − t) is fx + vx·(−(1 − t)), as negation is exact and x − y
    // is x + (−y) in the rounding to nearest the engine runs in (rounding
    // up or down would round the two products apart), so the end and the
    // factor are chosen first. The factor −(1 − t) is t − 1 (rounding to
    // nearest is symmetric, and for t in [0.5, 1] both are exact) but for
    // the sign of a zero at t = 1, which reaches only gx and gy, squared:
    // one subtraction instead of a subtraction and a negation.
    const auto low = t <= half;
    Lanes fx, along_edge, from_x, from_y;
    take_lanes(fx, fx_from);
    if constexpr (choices_by_flips<Lanes>) {
      // Without a blend: t − 0 is t (of either sign, NaN or not), so the
      // factor subtracts one or zero, and an end is chosen by flipping the
      // bits it differs in from the other, which the points share.
      Masks x_flips = Masks(ex) ^ Masks(fx), y_flips = Masks(ey) ^ Masks(fy);
#if defined(__SSE2__)
      asm("" : "+x"(x_flips), "+x"(y_flips));
#endif
      along_edge = t - Lanes(Masks(one) & ~Masks(low));
      from_x = Lanes(Masks(fx) ^ (Masks(low) & x_flips));
      from_y = Lanes(Masks(fy) ^ (Masks(low) & y_flips));
    } else {
      along_edge = low ? t : t - one;
      from_x = low ? ex : fx;
      from_y = low ? ey : fy;
    }
    const Lanes cx = from_x + along_edge * vx;
    const Lanes cy = from_y + along_edge * vy;
    const Lanes gx = cx - qx, gy = cy - qy;
    const Lanes d2 = gx * gx + gy * gy;
    low_best = d2 < low_best ? d2 : low_best;
    if (counting == crossings_by_division) {
      const Lanes xlo = ex < fx ? ex : fx, xhi = ex < fx ? fx : ex;
      const Lanes rise = vy == zero ? one : vy;
      const Lanes sense = (ey >= qy ? one : zero) - (fy >= qy ? one : zero);
      const Lanes u = (qy - ey) / rise;
      const Lanes cross = u <= half ? ex + u * vx : fx - vx * (one - u);
      Lanes left = cross <= qx ? sense : zero;
      left = xlo > qx ? zero : left;
      left = xhi < qx ? sense : left;
      counts += left;
    }
  }
};

// The arrays the walk below reads, one value per edge.
struct Edge_step_arrays {
  const double *ax, *ay, *bx, *by, *step_x, *step_y, *low, *high, *divisor;

  explicit Edge_step_arrays(const Rings& rings)
      : ax(rings.ax.data()), ay(rings.ay.data()), bx(rings.bx.data()), by(rings.by.data()),
        step_x(rings.step_x.data()), step_y(rings.step_y.data()), low(rings.dividend_low.data()),
        high(rings.dividend_high.data()), divisor(rings.divisor.data())
  {
  }
};

// Edge j's values, the same in all four lanes, as one step of a walk.
template <class Walk>
__attribute__((target("avx"), always_inline)) inline void
walk_edge_in_every_lane(Walk& walk, const Edge_step_arrays& e, std::size_t j)
{
  Four_lanes ex, ey, fy, vx, vy;
  fill_lanes(ex, e.ax[j]);
  fill_lanes(ey, e.ay[j]);
  fill_lanes(fy, e.by[j]);
  fill_lanes(vx, e.step_x[j]);
  fill_lanes(vy, e.step_y[j]);
  walk.edge(ex, ey, Every_lane{e.bx + j}, fy, vx, vy, Every_lane{e.low + j}, Every_lane{e.high + j},
            Every_lane{e.divisor + j});
}

// Four points at a time, a lane each, edge by edge: every edge's values
// are taken once for all of them, the four points' running values fit in
// the registers beside it, and no edges are left over. Each lane runs
// min_sqr_distances_in_lanes's arithmetic for its point on the same
// values, and neither the minimum nor the sum of whole crossings depends
// on the order the edges come in, so the answers are the same to the bit.
template <Counting counting>
__attribute__((target("avx"))) void min_sqr_distances_of_four(Rings& rings, const Point_2D (&q)[4],
                                                              double (&best)[4],
                                                              double (&crossings)[4])
{
  const std::size_t n = rings.edges.size();
  edge_steps_in_lanes<One_lane>(rings, edge_steps_in_lanes<Four_lanes>(rings, 0));
  const Edge_step_arrays e(rings);
  const Four_lanes zero = {};
  Distance_walk_lanes<Four_lanes, counting> walk;
  walk.counts = zero;
  walk.odd = typename Distance_walk_lanes<Four_lanes, counting>::Masks{};
  fill_lanes(walk.half, 0.5);
  fill_lanes(walk.one, 1.0);
  {
    double xs[4], ys[4];
    for (std::size_t p = 0; p < 4; ++p) {
      xs[p] = q[p].x;
      ys[p] = q[p].y;
    }
    load_lanes(walk.qx, xs);
    load_lanes(walk.qy, ys);
    load_lanes(walk.low_best, best);
  }
#pragma GCC unroll 2
  for (std::size_t i = 0; i < n; ++i)
    walk_edge_in_every_lane(walk, e, i);
  for (std::size_t p = 0; p < 4; ++p) {
    best[p] = walk.low_best[p] < best[p] ? walk.low_best[p] : best[p];
    crossings[p] += counting == parity_by_sign ? (walk.odd[p] < 0 ? 1.0 : 0.0) : walk.counts[p];
  }
}

// The crossings the walk above would count for the point q alone, four
// edges at a time, a lane each, from the edges' steps the walk left: the
// arithmetic of its count on the same values, and neither the sum of whole
// crossings nor the parities' combination depends on the order of the
// edges, so the count is the same to the bit. Where the other three points
// need no count (see depths_of), this costs a quarter of what counting in
// the walk's lanes costs every point.
template <Counting counting>
__attribute__((target("avx"))) double crossings_in_four_lanes(const Rings& rings, const Point_2D& q)
{
  const std::size_t n = rings.edges.size();
  const Edge_step_arrays e(rings);
  Distance_walk_lanes<Four_lanes, counting> walk;
  walk.start_at(q, largest);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Four_lanes ex, ey, fy, vx, vy;
    load_lanes(ex, e.ax + i);
    load_lanes(ey, e.ay + i);
    load_lanes(fy, e.by + i);
    load_lanes(vx, e.step_x + i);
    load_lanes(vy, e.step_y + i);
    walk.count(ey, fy, vx, vy, walk.qx - ex, walk.qy - ey);
  }
  long long odd = walk.odd[0] ^ walk.odd[1] ^ walk.odd[2] ^ walk.odd[3];
  double counts = (walk.counts[0] + walk.counts[1]) + (walk.counts[2] + walk.counts[3]);
  if (i < n) {
    Distance_walk_lanes<One_lane, counting> rest;
    rest.start_at(q, largest);
    for (; i < n; ++i) {
      One_lane ex, ey, fy, vx, vy;
      load_lanes(ex, e.ax + i);
      load_lanes(ey, e.ay + i);
      load_lanes(fy, e.by + i);
      load_lanes(vx, e.step_x + i);
      load_lanes(vy, e.step_y + i);
      rest.count(ey, fy, vx, vy, rest.qx - ex, rest.qy - ey);
    }
    odd ^= rest.odd[0];
    counts += rest.counts[0];
  }
  return counting == parity_by_sign ? (odd < 0 ? 1.0 : 0.0) : counts;
}

// The same where the processor has AVX-512: two edges at a time for the
// four points, each lane one edge and one point (lanes 2p and 2p + 1 the
// point p against the pair's first and second edge), and an edge left
// over on its own in four lanes. Each lane runs the same arithmetic on the
// same values; a point's minimum is taken over its lanes and its crossings
// added up (or their parities combined) from them, none of which depends
// on the order of the edges.
template <Counting counting>
__attribute__((target("avx2,avx512f,avx512vl,avx512dq"))) void
min_sqr_distances_of_four_in_pairs(Rings& rings, const Point_2D (&q)[4], double (&best)[4],
                                   double (&crossings)[4])
{
  const std::size_t n = rings.edges.size();
  edge_steps_in_lanes<One_lane>(rings, edge_steps_in_lanes<Four_lanes>(rings, 0));
  const Edge_step_arrays e(rings);
  Distance_walk_lanes<Eight_lanes, counting> pairs;
  Distance_walk_lanes<Four_lanes, counting> single;
  pairs.counts = Eight_lanes{};
  pairs.odd = typename Distance_walk_lanes<Eight_lanes, counting>::Masks{};
  single.counts = Four_lanes{};
  single.odd = typename Distance_walk_lanes<Four_lanes, counting>::Masks{};
  fill_lanes(single.half, 0.5);
  fill_lanes(single.one, 1.0);
  pairs.half = _mm512_set1_pd(0.5);
  pairs.one = _mm512_set1_pd(1.0);
  pairs.qx = _mm512_setr_pd(q[0].x, q[0].x, q[1].x, q[1].x, q[2].x, q[2].x, q[3].x, q[3].x);
  pairs.qy = _mm512_setr_pd(q[0].y, q[0].y, q[1].y, q[1].y, q[2].y, q[2].y, q[3].y, q[3].y);
  pairs.low_best = _mm512_set1_pd(largest);
  {
    double xs[4], ys[4];
    for (std::size_t p = 0; p < 4; ++p) {
      xs[p] = q[p].x;
      ys[p] = q[p].y;
    }
    load_lanes(single.qx, xs);
    load_lanes(single.qy, ys);
    fill_lanes(single.low_best, largest);
  }
  // Edges j and j + 1 side by side in every pair of lanes.
  const auto pair_of = [](Eight_lanes & out, const double* from)
      __attribute__((target("avx512f,avx512dq"), always_inline))
  {
    // Every lane taken, so that no lane is left undefined.
    out = _mm512_maskz_broadcast_f64x2(0xff, _mm_loadu_pd(from));
  };
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    Eight_lanes ex, ey, fx, fy, vx, vy, lowest, highest, divisor;
    pair_of(ex, e.ax + i);
    pair_of(ey, e.ay + i);
    pair_of(fx, e.bx + i);
    pair_of(fy, e.by + i);
    pair_of(vx, e.step_x + i);
    pair_of(vy, e.step_y + i);
    pair_of(lowest, e.low + i);
    pair_of(highest, e.high + i);
    pair_of(divisor, e.divisor + i);
    pairs.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
  }
  if (i < n)
    walk_edge_in_every_lane(single, e, i);
  for (std::size_t p = 0; p < 4; ++p) {
    for (const double d : {pairs.low_best[2 * p], pairs.low_best[2 * p + 1], single.low_best[p]})
      best[p] = d < best[p] ? d : best[p];
    if (counting == parity_by_sign) {
      const long long odd = pairs.odd[2 * p] ^ pairs.odd[2 * p + 1] ^ single.odd[p];
      crossings[p] += odd < 0 ? 1.0 : 0.0;
    } else {
      crossings[p] += (pairs.counts[2 * p] + pairs.counts[2 * p + 1]) + single.counts[p];
    }
  }
}

// The same with two lanes, where the processor has neither: the edges two
// at a time side by side, for each of the four points in turn. The pair's
// values are loaded as they lie in the arrays, with nothing filled per
// edge, and the four points' steps share them but not their results, so
// that the points' chains run side by side; an edge left over runs in one
// lane. Each lane runs the same arithmetic on the same values, and the
// minimum, the sums of whole crossings and the parities' combination do
// not depend on the order of the edges.
//
// With first_only, only the first point's crossings are counted: the
// others' are not asked for (see depths_of), which spares each of them the
// counting's arithmetic on every edge.
template <Counting counting, bool first_only = false>
void min_sqr_distances_of_four_in_two_lanes(Rings& rings, const Point_2D (&q)[4], double (&best)[4],
                                            double (&crossings)[4])
{
  constexpr Counting others = first_only ? no_crossings : counting;
  const std::size_t n = rings.edges.size();
  edge_steps_in_lanes<One_lane>(rings, edge_steps_in_lanes<Two_lanes>(rings, 0));
  const Edge_step_arrays e(rings);
  Distance_walk_lanes<Two_lanes, counting> first;
  Distance_walk_lanes<Two_lanes, others> walks[3];
  first.start_at(q[0], best[0]);
  for (std::size_t p = 1; p < 4; ++p)
    walks[p - 1].start_at(q[p], best[p]);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    Two_lanes ex, ey, fx, fy, vx, vy, lowest, highest, divisor;
    // The arrays start on a cache line and i is even, so that the
    // arithmetic takes the pairs straight from memory.
    const auto pair = [i](Two_lanes & out, const double* from) __attribute__((always_inline))
    {
      load_lanes(out, static_cast<const double*>(__builtin_assume_aligned(from + i, 16)));
    };
    pair(ex, e.ax);
    pair(ey, e.ay);
    pair(fx, e.bx);
    pair(fy, e.by);
    pair(vx, e.step_x);
    pair(vy, e.step_y);
    pair(lowest, e.low);
    pair(highest, e.high);
    pair(divisor, e.divisor);
    first.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
    for (std::size_t p = 0; p < 3; ++p)
      walks[p].edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
  }
  const auto fold = [&](const auto& walk, std::size_t p) __attribute__((always_inline))
  {
    constexpr Counting counts_of = std::decay_t<decltype(walk)>::counts_of;
    double low_best = best[p];
    for (std::size_t k = 0; k < 2; ++k)
      low_best = walk.low_best[k] < low_best ? walk.low_best[k] : low_best;
    long long odd = walk.odd[0] ^ walk.odd[1];
    double counts = walk.counts[0] + walk.counts[1];
    if (i < n) {
      Distance_walk_lanes<One_lane, counts_of> rest;
      rest.start_at(q[p], low_best);
      One_lane ex, ey, fx, fy, vx, vy, lowest, highest, divisor;
      load_lanes(ex, e.ax + i);
      load_lanes(ey, e.ay + i);
      load_lanes(fx, e.bx + i);
      load_lanes(fy, e.by + i);
      load_lanes(vx, e.step_x + i);
      load_lanes(vy, e.step_y + i);
      load_lanes(lowest, e.low + i);
      load_lanes(highest, e.high + i);
      load_lanes(divisor, e.divisor + i);
      rest.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
      low_best = rest.low_best[0];
      odd ^= rest.odd[0];
      counts += rest.counts[0];
    }
    best[p] = low_best;
    if (counts_of != no_crossings)
      crossings[p] += counts_of == parity_by_sign ? (odd < 0 ? 1.0 : 0.0) : counts;
  };
  fold(first, 0);
  for (std::size_t p = 1; p < 4; ++p)
    fold(walks[p - 1], p);
}

// One point's smallest squared distance to the edges, and counting its
// crossings, over two lanes: the edges two at a time as they lie in the
// arrays, each pair's steps worked out as it is read with the arithmetic
// that fills the arrays of them (edge_step_lanes), which a walk of one
// point would only store and load again; an edge left over runs in one
// lane. So each edge gives the bits the walk of four points gives it, and
// the minimum and the crossings are that walk's for this point.
//
// With plain, every edge is taken to have a length whose square is above
// zero and finite, as it is for coordinates no larger than 2^500 but where
// an edge's ends are the same or nearly so: its steps are then its squared
// length for the divisor and the dividend's bound above, and zero below,
// as edge_step_lanes gives them. False, with nothing folded in, where an
// edge's square comes out zero.
template <Counting counting, bool plain = false>
bool min_sqr_distance_of_one_in_two_lanes(const Rings& rings, const Point_2D& q, double& best,
                                          double& crossings)
{
  typedef long long Masks __attribute__((vector_size(16)));
  const std::size_t n = rings.edges.size();
  const double* const ax = rings.ax.data();
  const double* const ay = rings.ay.data();
  const double* const bx = rings.bx.data();
  const double* const by = rings.by.data();
  Distance_walk_lanes<Two_lanes, counting> walk;
  walk.start_in_registers_at(q, best);
  const Two_lanes zero = {};
  Masks flat = {};
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    Two_lanes ex, ey, fx, fy, lowest, highest, divisor;
    const auto pair = [i](Two_lanes & out, const double* from) __attribute__((always_inline))
    {
      load_lanes(out, static_cast<const double*>(__builtin_assume_aligned(from + i, 16)));
    };
    pair(ex, ax);
    pair(ey, ay);
    pair(fx, bx);
    pair(fy, by);
    const Two_lanes vx = fx - ex, vy = fy - ey;
    if constexpr (plain) {
      const Two_lanes vv = vx * vx + vy * vy;
      flat |= Masks(vv == zero);
      lowest = zero;
      highest = vv;
      divisor = vv;
    } else {
      edge_step_lanes(vx, vy, lowest, highest, divisor);
    }
    walk.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
  }
  if constexpr (plain)
    if ((flat[0] | flat[1]) != 0)
      return false;
  double low_best = best;
  for (std::size_t k = 0; k < 2; ++k)
    low_best = walk.low_best[k] < low_best ? walk.low_best[k] : low_best;
  long long odd = walk.odd[0] ^ walk.odd[1];
  double counts = walk.counts[0] + walk.counts[1];
  if (i < n) {
    Distance_walk_lanes<One_lane, counting> rest;
    rest.start_at(q, low_best);
    One_lane ex, ey, fx, fy, lowest, highest, divisor;
    load_lanes(ex, ax + i);
    load_lanes(ey, ay + i);
    load_lanes(fx, bx + i);
    load_lanes(fy, by + i);
    const One_lane vx = fx - ex, vy = fy - ey;
    edge_step_lanes(vx, vy, lowest, highest, divisor);
    rest.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
    low_best = rest.low_best[0];
    odd ^= rest.odd[0];
    counts += rest.counts[0];
  }
  best = low_best;
  if (counting != no_crossings)
    crossings += counting == parity_by_sign ? (odd < 0 ? 1.0 : 0.0) : counts;
  return true;
}

// The same for a polygon whose coordinates are no larger than 2^500, its
// edges taken as plain ones first.
template <Counting counting>
void min_sqr_distance_of_one_in_two_lanes_within(const Rings& rings, const Point_2D& q,
                                                 double& best, double& crossings)
{
  if (!min_sqr_distance_of_one_in_two_lanes<counting, true>(rings, q, best, crossings))
    min_sqr_distance_of_one_in_two_lanes<counting>(rings, q, best, crossings);
}

// Four edges at a time, where the processor has AVX; more than two points
// two at a time, which keeps each pass's lanes in the registers. Every
// point's values are its own, whichever points share its pass.
template <Counting counting, std::size_t N>
__attribute__((target("avx"))) std::size_t
min_sqr_distances_in_four_lanes(const Rings& rings, const Point_2D (&q)[N], double (&best)[N],
                                double (&crossings)[N])
{
  if constexpr (N > 2 && N % 2 == 0) {
    std::size_t i = 0;
    for (std::size_t p = 0; p < N; p += 2) {
      const Point_2D pair[2] = {q[p], q[p + 1]};
      double pair_best[2] = {best[p], best[p + 1]};
      double pair_crossings[2] = {crossings[p], crossings[p + 1]};
      i = min_sqr_distances_in_lanes<Four_lanes, counting>(rings, pair, pair_best, pair_crossings,
                                                           0);
      for (std::size_t k = 0; k < 2; ++k) {
        best[p + k] = pair_best[k];
        crossings[p + k] = pair_crossings[k];
      }
    }
    return i;
  } else {
    return min_sqr_distances_in_lanes<Four_lanes, counting>(rings, q, best, crossings, 0);
  }
}
#endif

// Whether the first pass's three probes' middles lie inside wherever they
// lie beyond the tolerance of every edge (see its definition).
bool probes_inside_if_beyond(const First_pass& first);

// The smallest squared distance from each point q[p] to an edge, every
// edge measured: four edges at a time where the processor can, then two,
// then one by one; counting, with the crossings as above.
// With the first pass of the method's four points (the centroid, then its
// three first probes' middles), a probe's middle that lies inside wherever
// it lies beyond the tolerance may be given a crossing count of one
// instead of its own (see depths_of).
template <Counting counting, std::size_t N>
void min_sqr_distances_to_edges(Rings& rings, const Point_2D (&q)[N], double (&best)[N],
                                double (&crossings)[N], const First_pass* first = nullptr)
{
  const std::size_t n = rings.edges.size();
  for (std::size_t p = 0; p < N; ++p) {
    best[p] = largest;
    crossings[p] = 0.0;
  }
  std::size_t i = 0;
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if constexpr (N == 4) {
    // Crossings by division stay on four lanes: they are rare (numbers at
    // the ends of the range), and the compiler takes their choices between
    // constants lane by lane on the widest registers.
    if (counting != crossings_by_division && has_avx512()) {
      min_sqr_distances_of_four_in_pairs<counting>(rings, q, best, crossings);
      return;
    }
    if (avx) {
      // The probes' middles spare their crossings where they need none:
      // the walk measures the four points' distances alone, and the
      // centroid's crossings are counted on their own.
      if (counting != crossings_by_division && first != nullptr &&
          probes_inside_if_beyond(*first)) {
        min_sqr_distances_of_four<no_crossings>(rings, q, best, crossings);
        crossings[0] = crossings_in_four_lanes<counting>(rings, q[0]);
        for (std::size_t p = 1; p < 4; ++p)
          crossings[p] = 1.0;
        return;
      }
      min_sqr_distances_of_four<counting>(rings, q, best, crossings);
      return;
    }
    // Two lanes count each point's crossings on its own: the probes'
    // middles spare theirs where they need none. (Eight lanes count all
    // four points' in the same lanes, and spare nothing.)
    if (counting != crossings_by_division && first != nullptr && probes_inside_if_beyond(*first)) {
      min_sqr_distances_of_four_in_two_lanes<counting, true>(rings, q, best, crossings);
      for (std::size_t p = 1; p < 4; ++p)
        crossings[p] = 1.0;
      return;
    }
    min_sqr_distances_of_four_in_two_lanes<counting>(rings, q, best, crossings);
    return;
  }
  if (avx && n >= 4)
    i = min_sqr_distances_in_four_lanes<counting>(rings, q, best, crossings);
#endif
  // The edges left over, if any; most small polygons have none after four
  // lanes, and setting up lanes for nothing is not free.
  if (i + 2 <= n)
    i = min_sqr_distances_in_lanes<Two_lanes, counting>(rings, q, best, crossings, i);
  if (i < n)
    min_sqr_distances_in_lanes<One_lane, counting>(rings, q, best, crossings, i);
}

double min_sqr_distance_to_edges(Rings& rings, const Point_2D& q)
{
  const Point_2D points[1] = {q};
  double best[1], unused[1];
  min_sqr_distances_to_edges<no_crossings>(rings, points, best, unused);
  return best[0];
}

// The smallest squared distance from q to an edge of a large polygon. The
// edge with the box nearest q is measured first; after it only edges whose
// boxes lie within reach. Reach is the best distance so far grown by a
// bound on the rounding of the points and distances computed, so an edge
// beyond it could not have come nearer, and the minimum is the one a
// measure of every edge gives. A NaN gap is never skipped.
double min_sqr_distance_to_near_edges(Rings& rings, const Point_2D& q)
{
  const std::size_t n = rings.edges.size();
  int* picked = rings.picked.data();
  double* gaps = rings.gaps.data();
  {
    const double* x0 = rings.xmin.data();
    const double* x1 = rings.xmax.data();
    const double* y0 = rings.ymin.data();
    const double* y1 = rings.ymax.data();
    const double qx = q.x, qy = q.y;
    // A zero the compiler cannot fold into the squares, or it branches
    // around them instead of taking the maximum.
    const double zero = rings.zero;
    for (std::size_t i = 0; i < n; ++i) {
      const double gx = std::max(std::max(x0[i] - qx, qx - x1[i]), zero);
      const double gy = std::max(std::max(y0[i] - qy, qy - y1[i]), zero);
      gaps[i] = gx * gx + gy * gy;
    }
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i < n; ++i)
    first = gaps[i] < gaps[first] ? i : first;
  const double slack = 64.0 * eps * (2.0 * rings.magnitude + std::fabs(q.x) + std::fabs(q.y));
  double best = largest, reach = inf_value;
  auto measure = [&](std::size_t i) {
    const double d2 = sqr_distance_to_edge(rings.edges[i], q);
    if (d2 < best) {
      best = d2;
      const double r = (std::sqrt(best) + slack) * (1.0 + 64.0 * eps);
      reach = r * r;
    }
  };
  measure(first);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    picked[k] = static_cast<int>(i);
    k += static_cast<std::size_t>((i != first) & !(gaps[i] > reach));
  }
  for (std::size_t j = 0; j < k; ++j)
    if (!(gaps[picked[j]] > reach))
      measure(static_cast<std::size_t>(picked[j]));
  return best;
}

// The smallest squared distance from q to an edge, as the proximity
// operator measures it (the largest double when there is no edge). Up to
// a few hundred edges measuring every one costs less than sorting out the
// few that matter.
double min_sqr_distance(Rings& rings, const Point_2D& q)
{
  const std::size_t n = rings.edges.size();
  if (n == 0)
    return largest;
  return n <= measure_all_up_to ? min_sqr_distance_to_edges(rings, q)
                                : min_sqr_distance_to_near_edges(rings, q);
}

// Whether a point whose smallest squared distance to an edge came out as
// best_sqr lies beyond the tolerance of every edge as the point-in-polygon
// test's border check computes it. That check takes the same parameter on
// the edge as the distance does but evaluates the point there from the
// start instead of the nearer end; the two points, and the rounding of the
// distances, differ by a few rounding units of the coordinates, well within
// the slack. Zero tolerance, NaNs, infinities and distances small enough
// to lose bits to underflow are left to the border check itself.
bool beyond_tolerance(const Rings& rings, const Point_2D& q, double tolerance, double best_sqr)
{
  if (!(tolerance > 0.0) || rings.has_nan)
    return false;
  const double slack = 64.0 * eps * (2.0 * rings.magnitude + std::fabs(q.x) + std::fabs(q.y));
  const double reach = (tolerance + slack) * (1.0 + 64.0 * eps);
  return best_sqr > 1e-280 && best_sqr > reach * reach;
}

// Where a point lies from the crossings of the lines picked for its band,
// in ring order, as the point-in-polygon test walks them: −1 on the border,
// 1 inside, 0 outside. A point beyond the tolerance of every line needs no
// border check, and the crossings alone decide.
int where_from_lines(const Rings& rings, PointInPolygonHelper& crossings, const int* picked,
                     std::size_t k, bool beyond)
{
  const Rings::Edge* edges = rings.edges.data();
  if (beyond) {
    for (std::size_t j = 0; j < k; ++j)
      crossings.count_line_beyond_tolerance_(edges[picked[j]].a, edges[picked[j]].b);
    return crossings.get_crossing_count() != 0 ? 1 : 0;
  }
  bool on_border = false;
  for (std::size_t j = 0; j < k && !on_border; ++j)
    on_border = crossings.process_line_(edges[picked[j]].a, edges[picked[j]].b);
  return on_border ? -1 : (crossings.get_crossing_count() != 0 ? 1 : 0);
}

// Whether q lies in the loose box grown by the tolerance, as the
// point-in-polygon test first asks. Growing a box by a finite tolerance no
// smaller than zero only widens it, so a point in the loose box needs no
// grown one; the method's points nearly always lie in it.
bool in_grown_box(const Envelope_2D& loose, double tolerance, const Point_2D& q)
{
  if (tolerance >= 0.0 && tolerance <= largest && loose.contains(q))
    return true;
  return PointInPolygonHelper::grown_envelope_(loose, tolerance).contains(q);
}

// How deep q lies: its distance to the nearest edge, as the proximity
// operator measures it, and where it lies as the point-in-polygon test with
// the tolerance answers (0 outside, 1 inside, −1 on the boundary), both
// from one walk over the edges.
struct Depth {
  double distance;
  int where;
};

Depth depth_of(Rings& rings, const Polygon& polygon, const Point_2D& query, double tolerance)
{
  const Point_2D q = query;
  if (std::isnan(q.x) || std::isnan(q.y))
    throw_invalid_argument_exception("NAN xy coordinates are not allowed");
  rings.detail();
  const double best = min_sqr_distance(rings, q);
  Depth depth{std::sqrt(best), 0};
  if (!rings.line_walk.applies) {
    depth.where = PointInPolygonHelper::IsPointInPolygon(polygon, q, tolerance);
    return depth;
  }
  if (!in_grown_box(rings.line_walk.loose, tolerance, q))
    return depth;
  PointInPolygonHelper crossings(rings.line_walk.even_odd, tolerance);
  crossings.SetInputPoint(q);
  // The crossing count does not depend on the order of the lines, and only
  // lines in the band change it, in ring order as the test takes them.
  int* picked = rings.picked.data();
  const std::size_t k = pick_meeting(rings.ymin.data(), rings.ymax.data(), rings.edges.size(),
                                     crossings.band_lower_(), crossings.band_upper_(), picked);
  depth.where =
      where_from_lines(rings, crossings, picked, k, beyond_tolerance(rings, q, tolerance, best));
  return depth;
}

// For each of the four points, whether it lies in the loose box as
// in_grown_box first asks (false sends it to in_grown_box itself), and
// whether it lies beyond the tolerance of every edge as beyond_tolerance
// answers: the same comparisons and arithmetic lane by lane, two points at
// a time.
__attribute__((always_inline)) inline void
boxes_and_reaches(const Rings& rings, const Point_2D (&queries)[batch],
                  const double (&tolerances)[batch], const double (&best)[batch],
                  bool (&in_box)[batch], bool (&beyond)[batch])
{
#if defined(__SSE2__)
  const Envelope_2D& loose = rings.line_walk.loose;
  const __m128d zero = _mm_setzero_pd(), most = _mm_set1_pd(largest), tiny = _mm_set1_pd(1e-280),
                unit = _mm_set1_pd(64.0 * eps), grow = _mm_set1_pd(1.0 + 64.0 * eps),
                magnitude = _mm_set1_pd(2.0 * rings.magnitude),
                magnitudes =
                    _mm_castsi128_pd(_mm_set1_epi64x(std::numeric_limits<long long>::max()));
  const __m128d xmin = _mm_set1_pd(loose.xmin), xmax = _mm_set1_pd(loose.xmax),
                ymin = _mm_set1_pd(loose.ymin), ymax = _mm_set1_pd(loose.ymax);
  for (std::size_t p = 0; p < batch; p += 2) {
    const __m128d first = _mm_loadu_pd(&queries[p].x), next = _mm_loadu_pd(&queries[p + 1].x);
    const __m128d qx = _mm_unpacklo_pd(first, next), qy = _mm_unpackhi_pd(first, next);
    const __m128d tolerance = _mm_loadu_pd(tolerances + p), best_sqr = _mm_loadu_pd(best + p);
    const __m128d box = _mm_and_pd(
        _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(tolerance, zero), _mm_cmple_pd(tolerance, most)),
                   _mm_and_pd(_mm_cmpge_pd(qx, xmin), _mm_cmple_pd(qx, xmax))),
        _mm_and_pd(_mm_cmpge_pd(qy, ymin), _mm_cmple_pd(qy, ymax)));
    const __m128d slack =
        _mm_mul_pd(unit, _mm_add_pd(_mm_add_pd(magnitude, _mm_and_pd(qx, magnitudes)),
                                    _mm_and_pd(qy, magnitudes)));
    const __m128d reach = _mm_mul_pd(_mm_add_pd(tolerance, slack), grow);
    const __m128d far =
        _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(tolerance, zero), _mm_cmpgt_pd(best_sqr, tiny)),
                   _mm_cmpgt_pd(best_sqr, _mm_mul_pd(reach, reach)));
    const int boxes = _mm_movemask_pd(box), fars = rings.has_nan ? 0 : _mm_movemask_pd(far);
    for (std::size_t k = 0; k < 2; ++k) {
      in_box[p + k] = (boxes >> k) & 1;
      beyond[p + k] = (fars >> k) & 1;
    }
  }
#else
  for (std::size_t p = 0; p < batch; ++p) {
    const double t = tolerances[p];
    in_box[p] = t >= 0.0 && t <= largest && rings.line_walk.loose.contains(queries[p]);
    beyond[p] = beyond_tolerance(rings, queries[p], t, best[p]);
  }
#endif
}

// The probes' middles whose depths the walk on two lanes leaves unmeasured:
// each lies inside, beyond the tolerance of every edge, and no deeper than
// its bound (see spare_probes).
struct Spared_depths {
  // Bit p for point p.
  unsigned points = 0;
  double upper[batch];
};

// The centroid's and the probes' middles' smallest squared distances and
// crossings, as min_sqr_distances_to_edges gives them, from a first pass
// that bounded the middles; a middle whose depth the bounds leave open but
// that is surely inside and clear of the tolerance is spared.
// Returns whether in_box and beyond hold boxes_and_reaches' answers for
// the distances given. Kept out of line, once a call: inlined into
// depths_of beside the four-lane walk, it cost the two-lane walks a tenth
// of their time.
template <Counting counting>
__attribute__((noinline)) bool
spare_probes(Rings& rings, const First_pass& first, const Point_2D (&q)[batch],
             const double (&tolerances)[batch], double (&best)[batch], double (&crossings)[batch],
             Spared_depths& spared, bool (&in_box)[batch], bool (&beyond)[batch]);

// Whether the first pass bounded its probes' middles and shows them inside
// wherever they lie beyond the tolerance.
bool spares_probes(const First_pass& first);

// A spared middle's depth, measured as the walk would have measured it;
// or, where the edges at its nearest vertex bring its bound below bound
// (the one it has), that bound, negated, which keeps it spared.
double spared_depth(Rings& rings, const Point_2D& q, double bound);

// The depths of several points, each as depth_of gives it, from one walk
// over the edges of a small polygon: the label method's centroid and its
// probes' first points. Each edge is loaded once for all of them; the
// arithmetic per edge and point is depth_of's.
// With the first pass that placed them, the points are the method's
// centroid and its three first probes' middles (see
// min_sqr_distances_to_edges).
//
// With spare, which asks for the first pass as well, a probe's middle may be
// left unmeasured (see spare_probes): it is answered inside with its bound
// for a distance, which lies above the tolerance, negated, and its distance
// is the caller's to measure where it matters, with spared_depth.
void depths_of(Rings& rings, const Polygon& polygon, const Point_2D (&queries)[batch],
               const double (&tolerances)[batch], Depth (&out)[batch],
               const First_pass* first = nullptr, bool spare = false)
{
  const std::size_t n = rings.edges.size();
  if (n == 0 || n > measure_all_up_to || !rings.line_walk.applies) {
    for (std::size_t p = 0; p < batch; ++p)
      out[p] = depth_of(rings, polygon, queries[p], tolerances[p]);
    return;
  }
  for (const Point_2D& q : queries)
    if (std::isnan(q.x) || std::isnan(q.y))
      throw_invalid_argument_exception("NAN xy coordinates are not allowed");
  // Each point's crossings come with its distances; only a point near an
  // edge, or with a NaN about, walks its band's lines one by one.
  double best[batch], sums[batch];
  bool in_box[batch], beyond[batch];
  bool boxed = false;
  Spared_depths spared;
  if (spare && rings.sides_by_sign && spares_probes(*first)) {
    if (rings.line_walk.even_odd)
      boxed = spare_probes<parity_by_sign>(rings, *first, queries, tolerances, best, sums, spared,
                                           in_box, beyond);
    else
      boxed = spare_probes<crossings_by_sign>(rings, *first, queries, tolerances, best, sums,
                                              spared, in_box, beyond);
  } else if (rings.sides_by_sign && rings.line_walk.even_odd)
    min_sqr_distances_to_edges<parity_by_sign>(rings, queries, best, sums, first);
  else if (rings.sides_by_sign)
    min_sqr_distances_to_edges<crossings_by_sign>(rings, queries, best, sums, first);
  else
    min_sqr_distances_to_edges<crossings_by_division>(rings, queries, best, sums);
  double lower[batch], upper[batch];
  bool walks[batch] = {};
  if (!boxed)
    boxes_and_reaches(rings, queries, tolerances, best, in_box, beyond);
  for (std::size_t p = 0; p < batch; ++p) {
    const Point_2D q = queries[p];
    out[p].distance = std::sqrt(best[p]);
    out[p].where = 0;
    // Outside the grown box, or decided by the crossings: what this empty
    // band picks is not used.
    lower[p] = inf_value;
    upper[p] = -inf_value;
    if (!in_box[p] && !in_grown_box(rings.line_walk.loose, tolerances[p], q))
      continue;
    if (beyond[p]) {
      // A whole number of crossings, well within a double's integers (or
      // only its parity, which is all the even-odd rule reads).
      const long long count = static_cast<long long>(sums[p]);
      out[p].where = (rings.line_walk.even_odd ? count % 2 != 0 : count != 0) ? 1 : 0;
      continue;
    }
    walks[p] = true;
  }
  if (spare)
    for (std::size_t p = 0; p < batch; ++p)
      out[p].distance = (spared.points >> p) & 1 ? -spared.upper[p] : out[p].distance;
  bool any_walks = false;
  for (const bool w : walks)
    any_walks = any_walks || w;
  if (!any_walks)
    return;
  rings.detail();
  // The walkers' tests, made only for a point that walks.
  std::optional<PointInPolygonHelper> crossings[batch];
  for (std::size_t p = 0; p < batch; ++p)
    if (walks[p]) {
      crossings[p].emplace(rings.line_walk.even_odd, tolerances[p]);
      crossings[p]->SetInputPoint(queries[p]);
      lower[p] = crossings[p]->band_lower_();
      upper[p] = crossings[p]->band_upper_();
    }
  int* picked[batch];
  for (std::size_t p = 0; p < batch; ++p)
    picked[p] = rings.picked.data() + p * n;
  std::size_t counts[batch];
  pick_meeting(rings.ymin.data(), rings.ymax.data(), n, lower, upper, picked, counts);
  for (std::size_t p = 0; p < batch; ++p)
    if (crossings[p])
      out[p].where = where_from_lines(rings, *crossings[p], picked[p], counts[p], false);
}

// The centroid's sums over the edges [i, end) of a ring whose first vertex
// is p0, each edge's terms from its ends relative to p0, as many lanes at a
// time as whole groups allow; returns where the edges left over begin. The
// terms are computed lane by lane with the arithmetic of the sum one by one,
// and added in the ring's order, so the sums are the same to the bit.
struct Centroid_sums {
  double w = 0.0, x = 0.0, y = 0.0;
};

// One group of edges' terms, added lane by lane in the edges' order.
template <class Lanes>
__attribute__((always_inline)) inline void
add_centroid_terms(const Lanes& ex, const Lanes& ey, const Lanes& fx, const Lanes& fy,
                   const Point_2D& p0, Centroid_sums& sums)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const Lanes ax = ex - p0.x, ay = ey - p0.y, bx = fx - p0.x, by = fy - p0.y;
  const Lanes w = bx * ay - ax * by;
  const Lanes wx = (ax + bx) * w, wy = (ay + by) * w;
  for (std::size_t k = 0; k < width; ++k) {
    sums.w += w[k];
    sums.x += wx[k];
    sums.y += wy[k];
  }
}

// Four edges' terms, added in the edges' order to the three sums kept side
// by side in lanes (w, x, y and a spare): each edge's terms are gathered
// into one register and added in one step, where adding them one by one
// takes each out of its lane first. Each sum takes the same terms in the
// same order, so it is the same to the bit.
__attribute__((always_inline)) inline void add_centroid_term_lanes(const Four_lanes& w,
                                                                   const Four_lanes& wx,
                                                                   const Four_lanes& wy,
                                                                   Four_lanes& sums)
{
  // (w0, x0, w2, x2), (w1, x1, w3, x3), (y0, y0, y2, y2), (y1, y1, y3, y3).
  const Four_lanes even = __builtin_shufflevector(w, wx, 0, 4, 2, 6);
  const Four_lanes odd = __builtin_shufflevector(w, wx, 1, 5, 3, 7);
  const Four_lanes even_y = __builtin_shufflevector(wy, wy, 0, 0, 2, 2);
  const Four_lanes odd_y = __builtin_shufflevector(wy, wy, 1, 1, 3, 3);
  sums += __builtin_shufflevector(even, even_y, 0, 1, 4, 5);
  sums += __builtin_shufflevector(odd, odd_y, 0, 1, 4, 5);
  sums += __builtin_shufflevector(even, even_y, 2, 3, 6, 7);
  sums += __builtin_shufflevector(odd, odd_y, 2, 3, 6, 7);
}

// A group of edges' terms (four or eight), added in the edges' order so.
template <class Lanes>
__attribute__((always_inline)) inline void
add_centroid_terms_side_by_side(const Lanes& ex, const Lanes& ey, const Lanes& fx, const Lanes& fy,
                                const Point_2D& p0, Four_lanes& sums)
{
  const Lanes ax = ex - p0.x, ay = ey - p0.y, bx = fx - p0.x, by = fy - p0.y;
  const Lanes w = bx * ay - ax * by;
  const Lanes wx = (ax + bx) * w, wy = (ay + by) * w;
  if constexpr (sizeof(Lanes) == sizeof(Four_lanes)) {
    add_centroid_term_lanes(w, wx, wy, sums);
  } else {
    // The first four edges, then the next four.
    add_centroid_term_lanes(__builtin_shufflevector(w, w, 0, 1, 2, 3),
                            __builtin_shufflevector(wx, wx, 0, 1, 2, 3),
                            __builtin_shufflevector(wy, wy, 0, 1, 2, 3), sums);
    add_centroid_term_lanes(__builtin_shufflevector(w, w, 4, 5, 6, 7),
                            __builtin_shufflevector(wx, wx, 4, 5, 6, 7),
                            __builtin_shufflevector(wy, wy, 4, 5, 6, 7), sums);
  }
}

template <class Lanes>
__attribute__((always_inline)) inline std::size_t
centroid_sums_in_lanes(const Rings& rings, const Point_2D& p0, std::size_t i, std::size_t end,
                       Centroid_sums& sums)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  for (; i + width <= end; i += width) {
    Lanes ax, ay, bx, by;
    load_edge_lanes(rings, i, ax, ay, bx, by);
    add_centroid_terms(ax, ay, bx, by, p0, sums);
  }
  return i;
}

// The centroid from a ring's sums about its first vertex p0; none for a
// ring of no area within the tolerance.
Point_2D centroid_from_sums(const Point_2D& p0, const Centroid_sums& sums, double tolerance)
{
  const double sw = sums.w;
  if (std::fabs(sw) <= 2.0 * tolerance * tolerance)
    return Point_2D(nan_value, nan_value);
  return p0 + Point_2D(sums.x, sums.y) * (1.0 / (3.0 * sw));
}

#if defined(GAVLIN_LABEL_POINT_AVX)
__attribute__((target("avx"))) std::size_t
centroid_sums_in_four_lanes(const Rings& rings, const Point_2D& p0, std::size_t i, std::size_t end,
                            Centroid_sums& sums)
{
  return centroid_sums_in_lanes<Four_lanes>(rings, p0, i, end, sums);
}
#endif

// The centroid of one ring, from its first vertex: each edge's terms from
// the vertices relative to it, the edge from the first vertex adding
// nothing and the last closing the ring at the first, the origin. Vertex k
// starts edge k.
Point_2D ring_centroid(const Rings& rings, int path, double tolerance)
{
  // A ring the polygon does not have (the first of a polygon without
  // rings) reads as an empty one.
  const std::size_t at = static_cast<std::size_t>(path);
  const bool held = path >= 0 && at + 1 < rings.starts.size();
  const int start = held ? rings.starts[at] : 0, end = held ? rings.starts[at + 1] : 0;
  // An empty ring has no first vertex (its start is the next ring's, or
  // the end of the arrays); its sums stay 0 and it has no centroid.
  const Point_2D p0 = start < end ? rings.vertex(static_cast<std::size_t>(start)) : Point_2D(0, 0);
  Centroid_sums sums;
  auto add = [&](const Point_2D& a, const Point_2D& b) {
    const double w = b.x * a.y - a.x * b.y;
    sums.w += w;
    sums.x += (a.x + b.x) * w;
    sums.y += (a.y + b.y) * w;
  };
  if (start + 1 < end) {
    const std::size_t last = static_cast<std::size_t>(end) - 1;
    std::size_t i = static_cast<std::size_t>(start) + 1;
#if defined(GAVLIN_LABEL_POINT_AVX)
    const bool avx = has_avx();
    if (avx)
      i = centroid_sums_in_four_lanes(rings, p0, i, last, sums);
#endif
    i = centroid_sums_in_lanes<Two_lanes>(rings, p0, i, last, sums);
    for (; i < last; ++i)
      add(rings.vertex(i) - p0, rings.vertex(i + 1) - p0);
    add(rings.vertex(last) - p0, Point_2D(0, 0));
  }
  return centroid_from_sums(p0, sums, tolerance);
}

// How far below an edge's lowest end the crossing the line-line test finds
// with a vertical probe at x can lie, for an edge whose x range holds x:
// within the tolerance, or within the test's error bound, which for such a
// pair stays below a few dozen rounding units of the coordinates and the
// probe's length (the determinant is the edge's width times that length,
// and the edge's end lies no farther from x than its width). The probe's
// own ends, a unit beyond the extent, are met only with a tolerance of
// that size. −1 where the bound does not apply: NaNs, infinities, or
// tolerances near the unit.
double crossing_reach_below(const Rings& rings, const Envelope_2D& extent, double x,
                            double tolerance)
{
  const double scale = 4.0 * rings.magnitude + std::fabs(x) + std::fabs(extent.ymin) +
                       std::fabs(extent.ymax) + (extent.ymax - extent.ymin) + 4.0;
  const double reach = tolerance + 1024.0 * eps * scale;
  if (rings.has_nan || !std::isfinite(scale) || !(reach < 0.25))
    return -1.0;
  return reach;
}

// Where the vertical probe s→e crosses the edge a→b, decided as
// Line::intersect_line_line_ decides it for a pair of which no end lies
// within its margin of the other line's box, which is nearly every pair a
// probe meets: the same expressions, in the same order, on the same
// values, so the same bits, without the general test's lines, result
// vectors and end tests. 1 with the crossing's y, 0 for no crossing, −1
// where the general test has to decide: an end near the other line, or
// computed points too far apart for its first check.
static_assert(eps == 2.220446049250313e-16, "the line tests' rounding unit");
int probe_crossing(const Point_2D& s, const Point_2D& e, const Point_2D& a, const Point_2D& b,
                   double tolerance, double& y)
{
  auto magnitudes = [](const Point_2D& p) { return std::fabs(p.x) + std::fabs(p.y); };
  const double margin =
      tolerance * (1.0 + 64.0 * eps) +
      64.0 * eps * (magnitudes(s) + magnitudes(e) + magnitudes(a) + magnitudes(b));
  auto beyond_box = [margin](const Point_2D& from, const Point_2D& to, const Point_2D& p) {
    return p.x < std::min(from.x, to.x) - margin || p.x > std::max(from.x, to.x) + margin ||
           p.y < std::min(from.y, to.y) - margin || p.y > std::max(from.y, to.y) + margin;
  };
  if (!beyond_box(s, e, a) || !beyond_box(s, e, b) || !beyond_box(a, b, s) || !beyond_box(a, b, e))
    return -1;
  const Point_2D d1 = e - s, d2 = b - a, w = a - s;
  const double det = d2.x * d1.y - d1.x * d2.y;
  if (det == 0.0)
    return 0;
  const double e_det = 4.0 * eps * (std::fabs(d2.x * d1.y) + std::fabs(d1.x * d2.y));
  const double det2 = det * det;
  // The crossing's parameter on one line, with its error bound; false when
  // it falls off the line by more than that.
  auto parameter = [&](const Point_2D& d, double& t, double& err) {
    const double num = d.x * w.y - w.x * d.y;
    const double e_num = 4.0 * eps * (std::fabs(d.x * w.y) + std::fabs(w.x * d.y));
    t = num / det;
    err = (e_det * std::fabs(num) + e_num * std::fabs(det)) / det2 + eps * std::fabs(t);
    return !(t < -err || t > 1.0 + err);
  };
  double t1 = 0.0, err1 = 0.0, t2 = 0.0, err2 = 0.0;
  if (!parameter(d2, t1, err1) || !parameter(d1, t2, err2))
    return 0;
  t1 = std::min(1.0, std::max(0.0, t1));
  t2 = std::min(1.0, std::max(0.0, t2));
  Point_2D p1, p2;
  Line::query_coord_2D_(t1, s, e, p1);
  Line::query_coord_2D_(t2, a, b, p2);
  auto max_norm = [](const Point_2D& p) {
    return p.is_NAN() ? nan_value : std::max(std::fabs(p.x), std::fabs(p.y));
  };
  const double bound =
      err1 * d1.length() + err2 * d2.length() + 4.0 * eps * (max_norm(p1) + max_norm(p2));
  if (!(Point_2D::distance(p1, p2) <= std::max(tolerance, bound)))
    return -1;
  y = p1.y;
  return 1;
}

// Each kind of lanes as integers of the same width, for bit operations.
template <class Lanes>
struct Lane_bits;
template <>
struct Lane_bits<One_lane> {
  typedef long long Type __attribute__((vector_size(8)));
};
template <>
struct Lane_bits<Two_lanes> {
  typedef long long Type __attribute__((vector_size(16)));
};
template <>
struct Lane_bits<Four_lanes> {
  typedef long long Type __attribute__((vector_size(32)));
};
#if defined(GAVLIN_LABEL_POINT_AVX)
template <>
struct Lane_bits<Eight_lanes> {
  typedef long long Type __attribute__((vector_size(64)));
};
#endif

// The magnitude of each lane, as std::fabs gives it: the sign bit
// cleared. Like every helper here, it writes its lanes to a reference and
// is always inlined, so that no AVX vector crosses a call; and it uses no
// instruction set of its own, so that it inlines into either target.
template <class Lanes>
__attribute__((always_inline)) inline void lanes_fabs(Lanes& out, const Lanes& v)
{
  typedef typename Lane_bits<Lanes>::Type Bits;
  Bits magnitude;
  for (std::size_t k = 0; k < sizeof magnitude / sizeof(long long); ++k)
    magnitude[k] = std::numeric_limits<long long>::max();
  out = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(v) & magnitude);
}

// The square root of each lane, rounded correctly as std::sqrt rounds it.
template <class Lanes>
__attribute__((always_inline)) inline void lanes_sqrt(Lanes& out, const Lanes& v)
{
  for (std::size_t k = 0; k < sizeof out / sizeof(double); ++k)
    out[k] = std::sqrt(v[k]);
}

// 1 in each lane where the point (px, py) lies beyond the box [xlo, xhi] ×
// [ylo, yhi] grown by the margin, as probe_crossing tests it, else 0.
template <class Lanes>
__attribute__((always_inline)) inline void
beyond_box_lanes(Lanes& out, const Lanes& xlo, const Lanes& xhi, const Lanes& ylo, const Lanes& yhi,
                 const Lanes& px, const Lanes& py, const Lanes& margin)
{
  const Lanes zero = {};
  Lanes one;
  fill_lanes(one, 1.0);
  out = py > yhi + margin ? one : zero;
  out = py < ylo - margin ? one : out;
  out = px > xhi + margin ? one : out;
  out = px < xlo - margin ? one : out;
}

// The crossing's parameter t on the line along (dx, dy) with its error
// bound, as probe_crossing finds it; off is 1 where the parameter falls
// off the line by more than that.
template <class Lanes>
__attribute__((always_inline)) inline void
crossing_parameter(Lanes& t, Lanes& err, Lanes& off, const Lanes& dx, const Lanes& dy,
                   const Lanes& wx, const Lanes& wy, const Lanes& det, const Lanes& e_det,
                   const Lanes& det2)
{
  const Lanes zero = {};
  Lanes one, f1, f2, f3, f4, f5;
  fill_lanes(one, 1.0);
  const Lanes num = dx * wy - wx * dy;
  lanes_fabs(f1, dx * wy);
  lanes_fabs(f2, wx * dy);
  const Lanes e_num = (4.0 * eps) * (f1 + f2);
  t = num / det;
  lanes_fabs(f3, num);
  lanes_fabs(f4, det);
  lanes_fabs(f5, t);
  err = (e_det * f3 + e_num * f4) / det2 + eps * f5;
  off = t > one + err ? one : zero;
  off = t < -err ? one : off;
}

// The larger magnitude of a point's coordinates, NaN for a NaN point.
template <class Lanes>
__attribute__((always_inline)) inline void max_norm_lanes(Lanes& out, const Lanes& px,
                                                          const Lanes& py)
{
  Lanes mx, my, nan_lanes;
  fill_lanes(nan_lanes, nan_value);
  lanes_fabs(mx, px);
  lanes_fabs(my, py);
  out = mx < my ? my : mx;
  out = py != py ? nan_lanes : out;
  out = px != px ? nan_lanes : out;
}

// The edges' boxes from the i-th on, as many lanes at a time as whole
// groups allow, and what Rings keeps over the polygon's numbers: whether a
// coordinate is NaN, the largest magnitude, the smallest rise of an edge
// that is not level. Each vertex starts one edge, so the starts' numbers
// are all the vertices'. std::min(a, b) is b < a ? b : a and std::max(a, b)
// a < b ? b : a, lane by lane; a NaN is never the largest magnitude nor the
// smallest rise, as it is not for std::max and the comparisons read takes
// one by one, and neither figure depends on the order of the values.
struct Edge_figures {
  bool nan = false;
  double largest_magnitude = 0.0, smallest_rise = inf_value;
};

// The figures of a group of edges starting at (ex, ey) and ending at
// height fy, folded into lanes kept over the groups; without the NaN test
// where the caller learns of NaNs another way.
template <class Lanes, bool nan_test = true>
struct Edge_figure_lanes {
  Lanes unordered, most, least;

  __attribute__((always_inline)) void start()
  {
    const Lanes zero = {};
    unordered = zero;
    most = zero;
    fill_lanes(least, inf_value);
  }
  __attribute__((always_inline)) void add(const Lanes& ex, const Lanes& ey, const Lanes& fy)
  {
    const Lanes zero = {};
    Lanes one, gx, gy, rise;
    fill_lanes(one, 1.0);
    if constexpr (nan_test) {
      unordered = ex != ex ? one : unordered;
      unordered = ey != ey ? one : unordered;
    }
    lanes_fabs(gx, ex);
    lanes_fabs(gy, ey);
    const Lanes larger = gx < gy ? gy : gx;
    most = most < larger ? larger : most;
    lanes_fabs(rise, fy - ey);
    // A level edge's rise taken as +∞, which never lowers the least (no
    // lower than +∞ itself, nor NaN): one choice and one minimum.
    Lanes infinite;
    fill_lanes(infinite, inf_value);
    const Lanes counted = rise == zero ? infinite : rise;
    least = counted < least ? counted : least;
  }
  __attribute__((always_inline)) void fold(Edge_figures& figures) const
  {
    for (std::size_t k = 0; k < sizeof(Lanes) / sizeof(double); ++k) {
      if constexpr (nan_test)
        figures.nan = figures.nan || unordered[k] != 0.0;
      figures.largest_magnitude = std::max(figures.largest_magnitude, most[k]);
      figures.smallest_rise = least[k] < figures.smallest_rise ? least[k] : figures.smallest_rise;
    }
  }
};

template <class Lanes>
__attribute__((always_inline)) inline std::size_t edge_figures_in_lanes(Rings& r, std::size_t i,
                                                                        Edge_figures& figures)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t m = r.edges.size();
  const double* const ax = r.ax.data();
  const double* const ay = r.ay.data();
  const double* const by = r.by.data();
  Edge_figure_lanes<Lanes> lanes;
  lanes.start();
  for (; i + width <= m; i += width) {
    Lanes ex, ey, fy;
    load_lanes(ex, ax + i);
    load_lanes(ey, ay + i);
    load_lanes(fy, by + i);
    lanes.add(ex, ey, fy);
  }
  lanes.fold(figures);
  return i;
}

#if defined(GAVLIN_LABEL_POINT_AVX)
__attribute__((target("avx"))) std::size_t edge_figures_in_four_lanes(Rings& r,
                                                                      Edge_figures& figures)
{
  return edge_figures_in_lanes<Four_lanes>(r, 0, figures);
}
#endif

// The edges' boxes from the i-th on, as many lanes at a time as whole
// groups allow.
template <class Lanes>
__attribute__((always_inline)) inline std::size_t edge_boxes_in_lanes(Rings& r, std::size_t i)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t m = r.edges.size();
  for (; i + width <= m; i += width) {
    Lanes ex, ey, fx, fy, x0, x1, y0, y1;
    load_edge_lanes(r, i, ex, ey, fx, fy);
    edge_box_lanes(ex, ey, fx, fy, x0, x1, y0, y1);
    std::memcpy(r.xmin.data() + i, &x0, sizeof x0);
    std::memcpy(r.xmax.data() + i, &x1, sizeof x1);
    std::memcpy(r.ymin.data() + i, &y0, sizeof y0);
    std::memcpy(r.ymax.data() + i, &y1, sizeof y1);
  }
  return i;
}

#if defined(GAVLIN_LABEL_POINT_AVX)
__attribute__((target("avx"))) std::size_t edge_boxes_in_four_lanes(Rings& r)
{
  return edge_boxes_in_lanes<Four_lanes>(r, 0);
}
#endif

#if defined(GAVLIN_LABEL_POINT_AVX)
// Four vertices' x, y pairs into four lanes of x and four of y. The two
// registers of two vertices each, (0, 1) and (2, 3), are regrouped as
// (0, 2) and (1, 3): the low halves of those are the four x, the high
// halves the four y.
__attribute__((target("avx"), always_inline)) inline void
split_pairs_in_four_lanes(const double* pairs, double* xs, double* ys)
{
  const __m256d first = _mm256_loadu_pd(pairs), next = _mm256_loadu_pd(pairs + 4);
  const __m256d even = _mm256_permute2f128_pd(first, next, 0x20);
  const __m256d odd = _mm256_permute2f128_pd(first, next, 0x31);
  _mm256_storeu_pd(xs, _mm256_unpacklo_pd(even, odd));
  _mm256_storeu_pd(ys, _mm256_unpackhi_pd(even, odd));
}

// The edges from the v-th on of a ring whose vertices are the x, y pairs
// from, its last vertex the last-th, four at a time into the arrays of
// their ends; returns where the edges left over begin. Five vertices give
// four edges' ends.
__attribute__((target("avx"))) std::size_t copy_edges_in_four_lanes(const double* from,
                                                                    std::size_t v, std::size_t last,
                                                                    double* ax, double* ay,
                                                                    double* bx, double* by)
{
  for (; v + 4 <= last; v += 4) {
    split_pairs_in_four_lanes(from + 2 * v, ax + v, ay + v);
    split_pairs_in_four_lanes(from + 2 * v + 2, bx + v, by + v);
  }
  return v;
}
#endif

void Rings::copy_ring(const double* from, std::size_t count, std::size_t i, std::size_t v)
{
  // The arrays' starts held apart from the vectors, which the stores could
  // otherwise be taken to change.
  double* const to_ax = ax.data() + i;
  double* const to_ay = ay.data() + i;
  double* const to_bx = bx.data() + i;
  double* const to_by = by.data() + i;
  const std::size_t last = count - 1;
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if (avx)
    v = copy_edges_in_four_lanes(from, v, last, to_ax, to_ay, to_bx, to_by);
#endif
#if defined(__SSE2__)
  // Two edges at a time: three vertices' pairs give both edges' ends.
  if (v + 2 <= last) {
    __m128d p0 = _mm_loadu_pd(from + 2 * v);
    for (; v + 2 <= last; v += 2) {
      const __m128d p1 = _mm_loadu_pd(from + 2 * v + 2), p2 = _mm_loadu_pd(from + 2 * v + 4);
      _mm_storeu_pd(to_ax + v, _mm_unpacklo_pd(p0, p1));
      _mm_storeu_pd(to_ay + v, _mm_unpackhi_pd(p0, p1));
      _mm_storeu_pd(to_bx + v, _mm_unpacklo_pd(p1, p2));
      _mm_storeu_pd(to_by + v, _mm_unpackhi_pd(p1, p2));
      p0 = p2;
    }
  }
#endif
  // Each vertex to the next, and the last back to the first.
  for (; v < last; ++v) {
    to_ax[v] = from[2 * v];
    to_ay[v] = from[2 * v + 1];
    to_bx[v] = from[2 * v + 2];
    to_by[v] = from[2 * v + 3];
  }
  to_ax[last] = from[2 * last];
  to_ay[last] = from[2 * last + 1];
  to_bx[last] = from[0];
  to_by[last] = from[1];
}

void Rings::detail()
{
  if (detailed)
    return;
  detailed = true;
  const std::size_t m = edges.size();
  for (std::size_t i = 0; i < m; ++i)
    edges[i] = {Point_2D(ax[i], ay[i]), Point_2D(bx[i], by[i])};
  std::size_t k = 0;
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if (avx && m >= 4)
    k = edge_boxes_in_four_lanes(*this);
#endif
  if (k + 2 <= m)
    k = edge_boxes_in_lanes<Two_lanes>(*this, k);
  if (k < m)
    edge_boxes_in_lanes<One_lane>(*this, k);
}

// Whether the walk below applies to a polygon of one ring of n edges.
bool first_pass_applies(std::size_t n);

// The walk over a polygon of one ring's edges for its figures and the
// method's first answers; false where it does not apply. With the ring's
// x, y pairs, the walk fills the edges' arrays itself, as the ring is read
// (see first_pass_in_lanes).
bool run_first_pass(Rings& rings, First_pass& first, Edge_figures& figures,
                    const double* pairs = nullptr);

// The figures of every edge, four at a time where the processor can, then
// two, then one.
void edge_figures(Rings& rings, Edge_figures& figures)
{
  const std::size_t m = rings.edges.size();
  std::size_t k = 0;
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if (avx && m >= 4)
    k = edge_figures_in_four_lanes(rings, figures);
#endif
  if (k + 2 <= m)
    k = edge_figures_in_lanes<Two_lanes>(rings, k, figures);
  if (k < m)
    edge_figures_in_lanes<One_lane>(rings, k, figures);
}

void Rings::read(const Polygon& polygon, const Envelope_2D* envelope, First_pass* first)
{
  detailed = false;
  const auto& storage = static_cast<const Multi_path_impl&>(*polygon.get_impl_());
  const int n = storage.get_point_count(), paths = storage.get_path_count();
  starts.resize(static_cast<std::size_t>(paths) + 1);
  for (int p = 0; p < paths; ++p)
    starts[static_cast<std::size_t>(p)] = storage.path_start_unchecked_(p);
  starts[static_cast<std::size_t>(paths)] = n;
  std::size_t m = 0;
  for (int p = 0; p < paths; ++p)
    m += static_cast<std::size_t>(
        std::max(0, starts[static_cast<std::size_t>(p) + 1] - starts[static_cast<std::size_t>(p)]));
  // Polygons labelled one after another often have as many edges as the
  // last one, and then the arrays are already of their size.
  if (sized_for != m) {
    sized_for = none_sized;
    edges.resize(m);
    for (Edge_values* v : {&ax, &ay, &bx, &by, &xmin, &xmax, &ymin, &ymax, &gaps, &step_x, &step_y,
                           &dividend_low, &dividend_high, &divisor})
      v->resize(m);
    // Room for one list per point a batched walk measures.
    picked.resize(batch * m);
    sized_for = m;
  }
  // A ring the first pass walks is copied by that walk.
  const bool walked = first && paths == 1 && first_pass_applies(m);
  const double* walked_pairs = nullptr;
  std::size_t i = 0;
  for (int p = 0; p < paths; ++p) {
    const int s = starts[static_cast<std::size_t>(p)], e = starts[static_cast<std::size_t>(p) + 1];
    if (e <= s)
      continue;
    // The ring straight from storage where its vertices lie in one run, as
    // they do unless the geometry grew block by block; else a copy.
    int count = 0;
    const double* from = storage.xy_run(s, e - s, count);
    if (count < e - s) {
      xy.resize(static_cast<std::size_t>(e - s));
      polygon.query_coordinates(xy.data(), e - s, s, e);
      from = &xy[0].x;
    }
    if (walked)
      walked_pairs = from;
    else
      copy_ring(from, static_cast<std::size_t>(e - s), i);
    i += static_cast<std::size_t>(e - s);
  }
  Edge_figures figures;
  if (walked)
    run_first_pass(*this, *first, figures, walked_pairs);
  else if (!first || paths != 1 || !run_first_pass(*this, *first, figures))
    edge_figures(*this, figures);
  has_nan = figures.nan;
  magnitude = figures.largest_magnitude;
  sides_by_sign = figures.largest_magnitude <= 0x1p400 && figures.smallest_rise >= 0x1p-300;
  line_walk = PointInPolygonHelper::line_walk_(polygon, envelope);
}

// Pairs of a probe and an edge, one array per coordinate, with room for
// whole groups of four lanes.
struct Probe_pairs {
  static constexpr std::size_t room = 8;
  double sx[room], sy[room], ex[room], ey[room], ax[room], ay[room], bx[room], by[room];
  std::size_t count = 0;

  void add(const Point_2D& s, const Point_2D& e, const Point_2D& a, const Point_2D& b)
  {
    sx[count] = s.x;
    sy[count] = s.y;
    ex[count] = e.x;
    ey[count] = e.y;
    ax[count] = a.x;
    ay[count] = a.y;
    bx[count] = b.x;
    by[count] = b.y;
    ++count;
  }
  // Slots past the last pair repeat it, up to a whole group of lanes;
  // their answers are not kept.
  void pad()
  {
    for (std::size_t i = count; i < room && count > 0 && i % 4 != 0; ++i)
      for (double* v : {sx, sy, ex, ey, ax, ay, bx, by})
        v[i] = v[count - 1];
  }
};

// Where each pair's probe s→e crosses its edge a→b, as probe_crossing
// decides it, several pairs at a time: the same expressions on the same
// values, each choice taken between computed values, so the same answers
// to the bit. status[i] is probe_crossing's answer, y[i] the crossing's y
// where it is 1. Only for coordinates without NaNs.
template <class Lanes>
__attribute__((always_inline)) inline void
probe_crossings_in_lanes(const Probe_pairs& pairs, double tolerance, int* status, double* y)
{
  const std::size_t count = pairs.count;
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const Lanes zero = {};
  Lanes half, one, minus_one, tolerances, tolerance_part;
  fill_lanes(half, 0.5);
  fill_lanes(one, 1.0);
  fill_lanes(minus_one, -1.0);
  fill_lanes(tolerances, tolerance);
  fill_lanes(tolerance_part, tolerance * (1.0 + 64.0 * eps));
  for (std::size_t j = 0; j < count; j += width) {
    Lanes sx, sy, ex, ey, ax, ay, bx, by;
    load_lanes(sx, pairs.sx + j);
    load_lanes(sy, pairs.sy + j);
    load_lanes(ex, pairs.ex + j);
    load_lanes(ey, pairs.ey + j);
    load_lanes(ax, pairs.ax + j);
    load_lanes(ay, pairs.ay + j);
    load_lanes(bx, pairs.bx + j);
    load_lanes(by, pairs.by + j);
    Lanes fsx, fsy, fex, fey, fax, fay, fbx, fby;
    lanes_fabs(fsx, sx);
    lanes_fabs(fsy, sy);
    lanes_fabs(fex, ex);
    lanes_fabs(fey, ey);
    lanes_fabs(fax, ax);
    lanes_fabs(fay, ay);
    lanes_fabs(fbx, bx);
    lanes_fabs(fby, by);
    const Lanes margin =
        tolerance_part + (64.0 * eps) * ((((fsx + fsy) + (fex + fey)) + (fax + fay)) + (fbx + fby));
    // An end near the other line is the general test's.
    const Lanes pxlo = ex < sx ? ex : sx, pxhi = sx < ex ? ex : sx;
    const Lanes pylo = ey < sy ? ey : sy, pyhi = sy < ey ? ey : sy;
    const Lanes xlo = bx < ax ? bx : ax, xhi = ax < bx ? bx : ax;
    const Lanes ylo = by < ay ? by : ay, yhi = ay < by ? by : ay;
    Lanes clear, beyond;
    beyond_box_lanes(clear, pxlo, pxhi, pylo, pyhi, ax, ay, margin);
    beyond_box_lanes(beyond, pxlo, pxhi, pylo, pyhi, bx, by, margin);
    clear = beyond > zero ? clear : zero;
    beyond_box_lanes(beyond, xlo, xhi, ylo, yhi, sx, sy, margin);
    clear = beyond > zero ? clear : zero;
    beyond_box_lanes(beyond, xlo, xhi, ylo, yhi, ex, ey, margin);
    clear = beyond > zero ? clear : zero;
    const Lanes d1x = ex - sx, d1y = ey - sy;
    const Lanes d2x = bx - ax, d2y = by - ay, wx = ax - sx, wy = ay - sy;
    const Lanes det = d2x * d1y - d1x * d2y;
    Lanes f1, f2;
    lanes_fabs(f1, d2x * d1y);
    lanes_fabs(f2, d1x * d2y);
    const Lanes e_det = (4.0 * eps) * (f1 + f2);
    const Lanes det2 = det * det;
    Lanes t1, err1, off1, t2, err2, off2;
    crossing_parameter(t1, err1, off1, d2x, d2y, wx, wy, det, e_det, det2);
    crossing_parameter(t2, err2, off2, d1x, d1y, wx, wy, det, e_det, det2);
    t1 = zero < t1 ? t1 : zero;
    t1 = t1 < one ? t1 : one;
    t2 = zero < t2 ? t2 : zero;
    t2 = t2 < one ? t2 : one;
    const auto low1 = t1 <= half, low2 = t2 <= half;
    const Lanes p1x = low1 ? sx + t1 * d1x : ex - d1x * (one - t1);
    const Lanes p1y = low1 ? sy + t1 * d1y : ey - d1y * (one - t1);
    const Lanes p2x = low2 ? ax + t2 * d2x : bx - d2x * (one - t2);
    const Lanes p2y = low2 ? ay + t2 * d2y : by - d2y * (one - t2);
    Lanes norm1, norm2, d1_length, d2_length, distance;
    max_norm_lanes(norm1, p1x, p1y);
    max_norm_lanes(norm2, p2x, p2y);
    lanes_sqrt(d1_length, d1x * d1x + d1y * d1y);
    lanes_sqrt(d2_length, d2x * d2x + d2y * d2y);
    const Lanes bound = err1 * d1_length + err2 * d2_length + (4.0 * eps) * (norm1 + norm2);
    const Lanes gx = p1x - p2x, gy = p1y - p2y;
    lanes_sqrt(distance, gx * gx + gy * gy);
    const Lanes reach = tolerances < bound ? bound : tolerances;
    // The answer, from the last test back to the first.
    Lanes answer = distance <= reach ? one : minus_one;
    answer = off1 + off2 > zero ? zero : answer;
    answer = det == zero ? zero : answer;
    answer = clear > zero ? answer : minus_one;
    for (std::size_t l = 0; l < width && j + l < count; ++l) {
      status[j + l] = static_cast<int>(answer[l]);
      y[j + l] = p1y[l];
    }
  }
}

#if defined(GAVLIN_LABEL_POINT_AVX)
__attribute__((target("avx"))) void
probe_crossings_in_four_lanes(const Probe_pairs& pairs, double tolerance, int* status, double* y)
{
  probe_crossings_in_lanes<Four_lanes>(pairs, tolerance, status, y);
}
#endif

// probe_crossing for each pair, four pairs at a time where the processor
// can, else two.
void probe_crossings(Probe_pairs& pairs, double tolerance, int* status, double* y)
{
  pairs.pad();
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if (avx && pairs.count > 2) {
    probe_crossings_in_four_lanes(pairs, tolerance, status, y);
    return;
  }
#endif
  probe_crossings_in_lanes<Two_lanes>(pairs, tolerance, status, y);
}

// The middle of the lowest inside stretch of the vertical line at x,
// spanning the extent with a margin. The probe and edge lines are the
// caller's, so that none is made per call.
struct Prober {
  Line probe;
  Line edge;
  std::vector<Point_2D> points = std::vector<Point_2D>(2);

  Point_2D paracentroid(Rings& rings, const Envelope_2D& extent, double x, double tolerance)
  {
    rings.detail();
    const std::size_t n = rings.edges.size();
    // A NaN may leave an edge's box empty; every edge is then cut.
    int* picked = rings.picked.data();
    std::size_t k = n;
    if (rings.has_nan)
      for (std::size_t i = 0; i < n; ++i)
        picked[i] = static_cast<int>(i);
    else
      k = pick_meeting(rings.xmin.data(), rings.xmax.data(), n, x, x, picked);
    return paracentroid(rings, extent, x, tolerance, picked, k);
  }

  // The same with the edges whose x range holds x (every edge where a
  // coordinate is NaN) already picked, in order; the list is reordered.
  Point_2D paracentroid(Rings& rings, const Envelope_2D& extent, double x, double tolerance,
                        int* picked, std::size_t k)
  {
    const double reach_below = lowest_first(rings, extent, x, tolerance, picked, k);
    return lowest_stretch_middle(rings, extent, x, tolerance, picked, k, reach_below, nullptr,
                                 nullptr, 0);
  }

  // The same for the three first probes, at xs, with their edges picked:
  // the first two edges of each probe are always cut, so those six
  // crossings are found together.
  void paracentroids(Rings& rings, const Envelope_2D& extent, const double (&xs)[3],
                     double tolerance, int* const (&picked)[3], const std::size_t (&counts)[3],
                     Point_2D* out)
  {
    constexpr std::size_t first_cuts = 2;
    static_assert(3 * first_cuts <= Probe_pairs::room, "room for the first cuts");
    double reach_below[3];
    Probe_pairs pairs;
    for (std::size_t c = 0; c < 3; ++c) {
      reach_below[c] = lowest_first(rings, extent, xs[c], tolerance, picked[c], counts[c]);
      if (reach_below[c] < 0.0)
        continue;
      for (std::size_t j = 0; j < first_cuts && j < counts[c]; ++j) {
        const Rings::Edge& cut = rings.edges[static_cast<std::size_t>(picked[c][j])];
        pairs.add(Point_2D(xs[c], extent.ymin - 1.0), Point_2D(xs[c], extent.ymax + 1.0), cut.a,
                  cut.b);
      }
    }
    int status[Probe_pairs::room];
    double y[Probe_pairs::room];
    if (pairs.count > 0)
      probe_crossings(pairs, tolerance, status, y);
    std::size_t first = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t cut = reach_below[c] < 0.0 ? 0 : std::min(first_cuts, counts[c]);
      out[c] = lowest_stretch_middle(rings, extent, xs[c], tolerance, picked[c], counts[c],
                                     reach_below[c], status + first, y + first, cut);
      first += cut;
    }
  }

private:
  // Orders the picked edges lowest first where crossings can be passed
  // over (see crossing_reach_below), and returns that bound, or −1.
  static double lowest_first(const Rings& rings, const Envelope_2D& extent, double x,
                             double tolerance, int* picked, std::size_t k)
  {
    // Lowest edges first: once two crossings are known, an edge that
    // starts too high above both cannot give a lower one and is passed
    // over. The two lowest of a set of crossings, and their sum, do not
    // depend on the order they come in.
    const double reach_below = crossing_reach_below(rings, extent, x, tolerance);
    if (reach_below >= 0.0)
      for (std::size_t j = 1; j < k; ++j)
        for (std::size_t i = j; i > 0 && rings.ymin[static_cast<std::size_t>(picked[i])] <
                                             rings.ymin[static_cast<std::size_t>(picked[i - 1])];
             --i)
          std::swap(picked[i], picked[i - 1]);
    return reach_below;
  }

  // The middle of the two lowest crossings with the picked edges, in the
  // order given; the first known of them come with probe_crossing's
  // answers already found.
  Point_2D lowest_stretch_middle(const Rings& rings, const Envelope_2D& extent, double x,
                                 double tolerance, const int* picked, std::size_t k,
                                 double reach_below, const int* known_status, const double* known_y,
                                 std::size_t known)
  {
    probe.set_start_xy(Point_2D(x, extent.ymin - 1.0));
    probe.set_end_xy(Point_2D(x, extent.ymax + 1.0));
    double y1 = largest, y2 = largest;
    const double height = probe.get_end_xy().y - probe.get_start_xy().y;
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t index = static_cast<std::size_t>(picked[j]);
      const Rings::Edge& edge_box = rings.edges[index];
      const Point_2D& a = edge_box.a;
      const Point_2D& b = edge_box.b;
      // The bound holds for edges that run clear across the probe; a nearly
      // vertical one is always cut. Until two crossings are known none is
      // passed over.
      if (reach_below >= 0.0 && std::max(y1, y2) < largest &&
          std::fabs(b.x - a.x) * height > 1e-100 &&
          rings.ymin[index] - reach_below > std::max(y1, y2))
        continue;
      if (rings.has_nan) {
        // A NaN may leave the edge's box empty, and an empty box clips
        // nothing away.
        Envelope_2D se;
        se.set_coords(a.x, a.y, b.x, b.y);
        Point_2D pa = probe.get_start_xy(), pb = probe.get_end_xy();
        if (se.clip_line(pa, pb) == 0)
          continue;
      }
      double y = 0.0;
      int crossing = 0;
      if (j < known) {
        crossing = known_status[j];
        y = known_y[j];
      } else {
        crossing = probe_crossing(probe.get_start_xy(), probe.get_end_xy(), a, b, tolerance, y);
      }
      if (crossing == 0)
        continue;
      if (crossing < 0) {
        edge.set_start_xy(a);
        edge.set_end_xy(b);
        if (Line::intersect_line_line_(probe, edge, &points, nullptr, nullptr, tolerance) != 1)
          continue;
        y = points[0].y;
      }
      // Keep the two lowest crossings.
      if (y < y1 || y < y2) {
        if (y1 > y2)
          y1 = y;
        else
          y2 = y;
      }
    }
    return Point_2D(x, (y1 + y2) * 0.5);
  }
};

// The two lowest crossings of vertical probes with a small polygon's edges,
// every edge cut in one pass, for probes where each edge that meets the
// line runs clear across it: both ends beyond probe_crossing's margin to
// either side of x, and the edge's y range inside the probe's by more than
// the margin. For such an edge every end test of probe_crossing passes, and
// so do its parameter and distance tests, so its answer is 1 with the
// crossing's y as it evaluates it, found here without its error bounds.
//
// Why the distance test passes: with u the unit roundoff and T the sum of
// the coordinate magnitudes in the margin (|x| twice, the probe's two
// ends' y, the edge's four), |x − a.x| ≤ |b.x − a.x| and |a.y − s.y|,
// |b.y − a.y| ≤ the probe's length, so each computed point lies within
// about 15u·T of the exact crossing whatever the angle, and the two within
// about 30u·T of each other. Only where the tolerance is at least
// 64·eps·T (128u·T; the label method's always is) is the edge taken here,
// and probe_crossing accepts any distance within the tolerance. Underflow
// adds at most a few times 2^-1074 before a division by a determinant of
// at least twice the margin, nothing the tolerance notices, and overflow
// fails the parameter's range test below.
//
// The two lowest of a set of values do not depend on the order they come
// in, except for zeros of both signs; the y evaluated from the probe's
// start or end, neither of them −0, is a sum of two values of which one is
// never −0, so it is never −0 either.
// The probes share their ends' y, and so the edges' differences from the
// start and the determinants; the margin taken is one bound for every pair,
// no smaller than any pair's own margin, so that an end beyond it lies
// beyond the pair's.
struct Clear_probes {
  double start, end, height, margin;
};

// The probes at xs across the extent, with their margin from the largest
// coordinate magnitude of the edges; false where the tolerance is too small
// for the bound above, or the magnitude above 2^500 (see
// Clear_crossing_lanes::add).
template <std::size_t N>
bool clear_probes_for(const Envelope_2D& extent, const double (&xs)[N], double tolerance,
                      double magnitude, Clear_probes& probes)
{
  probes.start = extent.ymin - 1.0;
  probes.end = extent.ymax + 1.0;
  probes.height = probes.end - probes.start;
  // No pair's magnitudes add up to more than these: the largest |x|, and
  // no edge end's two coordinates to more than twice the largest one.
  double largest_x = 0.0;
  for (const double x : xs)
    largest_x = std::max(largest_x, std::fabs(x));
  const double ends = 2.0 * magnitude;
  const double magnitude_part =
      64.0 * eps *
      ((((largest_x + std::fabs(probes.start)) + (largest_x + std::fabs(probes.end))) + ends) +
       ends);
  probes.margin = tolerance * (1.0 + 64.0 * eps) + magnitude_part;
  return tolerance >= magnitude_part && magnitude <= 0x1p500;
}

// The probes' lowest two clear crossings in each lane, kept over the
// groups of edges. An edge that meets a probe but not clearly enters as
// −∞, below any crossing, which the walk finds only finite: the lowest
// crossing then marks the probe for the general walk, and no count of such
// edges takes registers of its own. (A probe marked without need would
// only be cut the general way, which gives the same middle.)
template <class Lanes, std::size_t N>
struct Clear_crossing_lanes {
  Lanes lowest[N], second[N];
  double left[N], right[N];
  // The probes' ends in every lane, filled once: filled in the loop, a
  // value held in a register goes through four stores and a wide load,
  // which waits until the stores have left.
  Lanes start_lanes, end_lanes;

  __attribute__((always_inline)) void start(const Clear_probes& probes, const double (&xs)[N])
  {
    for (std::size_t p = 0; p < N; ++p) {
      fill_lanes(lowest[p], largest);
      fill_lanes(second[p], largest);
      left[p] = xs[p] - probes.margin;
      right[p] = xs[p] + probes.margin;
    }
    fill_lanes_from(start_lanes, probes.start);
    fill_lanes_from(end_lanes, probes.end);
  }
  // One group of edges from (ax, ay) to (bx, by), with their boxes.
  __attribute__((always_inline)) void add(const Clear_probes& probes, const double (&xs)[N],
                                          const Lanes& ax, const Lanes& ay, const Lanes& bx,
                                          const Lanes& by, const Lanes& xlo, const Lanes& xhi,
                                          const Lanes& ylo, const Lanes& yhi)
  {
    Lanes none, unclear;
    fill_lanes(none, largest);
    fill_lanes(unclear, -inf_value);
    // An edge that meets the probe's line but not clearly is the general
    // walk's.
    add_with(
        probes, xs, ax, ay, bx, by, xlo, xhi, ylo,
        yhi, [&](std::size_t p, Lanes & out) __attribute__((always_inline)) {
          const auto misses = (xlo > xs[p]) | (xhi < xs[p]);
          out = misses ? none : unclear;
        });
  }
  // The same where each probe's edges are known to meet its line or miss
  // it, and its lanes hold the value an edge takes that is not clear
  // across: the largest double where the edge misses, −∞ where it meets.
  template <class Unclear>
  __attribute__((always_inline)) void
  add_with(const Clear_probes& probes, const double (&xs)[N], const Lanes& ax, const Lanes& ay,
           const Lanes& bx, const Lanes& by, const Lanes& xlo, const Lanes& xhi, const Lanes& ylo,
           const Lanes& yhi, const Unclear& unclear_of)
  {
    Lanes half, one;
    fill_lanes(half, 0.5);
    fill_lanes(one, 1.0);
    const Lanes start = start_lanes, end = end_lanes;
    // The crossing's parameter on the probe as probe_crossing computes
    // it: the probe's own x difference is zero, so the determinant is the
    // edge's width times the probe's length.
    const Lanes d2x = bx - ax, d2y = by - ay, wy = ay - probes.start;
    const Lanes det = d2x * probes.height, rise_part = d2x * wy;
    // The tests as masks of lanes, combined bit by bit: a choice of a
    // value or zero per test would be the same, but compilers take such
    // chains on the widest registers for lane by lane work.
    const auto inside = (start < ylo - probes.margin) & (end > yhi + probes.margin);
    for (std::size_t p = 0; p < N; ++p) {
      const Lanes wx = ax - xs[p];
      const Lanes t = (rise_part - wx * d2y) / det;
      // No test of t against 0 and 1: for an edge clear across the probe
      // it lies between them as computed. The edge's x range holds x with
      // the margin to spare, and its y range lies inside the probe's, so
      // the exact crossing's parameter is at least margin / height from
      // either end, and margin / height is at least 128 rounding units
      // (the margin takes 64·eps of |start| + |end|, no less than the
      // height). Both products in the dividend are at most the edge's
      // width times the height (|wx| is at most the width, |d2y| below the
      // height), so the dividend's rounding moves t by a dozen units at
      // most. The width and the height each exceed twice the margin, which
      // is at least 64·eps·2 (|start| + |end| is no less than about 2), so
      // the divisor does not underflow, and with coordinates no larger than
      // 2^500 (clear_probes_for) nothing overflows. (A polygon with a NaN
      // has these crossings taken but never used.)
      const auto clear = inside & (xlo < left[p]) & (xhi > right[p]);
      // From the nearer end: end − height·(1 − t) is end + (t − 1)·height,
      // as t − 1 is −(1 − t) for t in [0.5, 1] (both exact, and both +0 at
      // t = 1, where the end, never −0, takes either zero alike), and x − y
      // is x + (−y) in rounding to nearest; so the end and the factor are
      // chosen first, and one product and one sum follow.
      const auto low = t <= half;
      Lanes from, factor;
      if constexpr (choices_by_flips<Lanes>) {
        // Without a blend, t less one or zero, as t − 0 is t, and the end
        // flipped in the bits it differs in from the start.
        typedef typename Lane_bits<Lanes>::Type Bits;
        Bits flips = Bits(start) ^ Bits(end);
#if defined(__SSE2__)
        asm("" : "+x"(flips));
#endif
        from = Lanes(Bits(end) ^ (Bits(low) & flips));
        factor = t - Lanes(Bits(one) & ~Bits(low));
      } else {
        from = low ? start : end;
        factor = low ? t : t - one;
      }
      const Lanes y = from + factor * probes.height;
      // An edge that is not clear across, as it comes.
      Lanes unclear;
      unclear_of(p, unclear);
      const Lanes candidate = clear ? y : unclear;
      // Each choice written as the processor's maximum or minimum takes it:
      // one instruction each, where one comparison shared by two blends
      // would take three. Of two equal values either may be kept: none is
      // −0 nor NaN (see above), so equal values have the same bits.
      const Lanes above = lowest[p] > candidate ? lowest[p] : candidate;
      lowest[p] = lowest[p] < candidate ? lowest[p] : candidate;
      second[p] = above < second[p] ? above : second[p];
    }
  }
  // The lanes' lowest two folded in as they were kept, without a branch:
  // y1 the lowest so far, y2 the next (never below y1). Every value is
  // finite or −∞, and none is −0 (see above), so the lowest two of them
  // do not depend on the order they are taken in: four lanes are folded
  // as pairs of lanes, each pair's lowest two from the two lowest of
  // either.
  __attribute__((always_inline)) void fold(double (&y1)[N], double (&y2)[N],
                                           bool (&general)[N]) const
  {
    constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
    if constexpr (width == 4 || width == 8) {
      for (std::size_t p = 0; p < N; ++p) {
        Four_lanes low, next;
        const auto merge = [&](const Four_lanes& other_low, const Four_lanes& other_next)
            __attribute__((always_inline))
        {
          const Four_lanes higher = low < other_low ? other_low : low;
          const Four_lanes nexts = next < other_next ? next : other_next;
          low = low < other_low ? low : other_low;
          next = higher < nexts ? higher : nexts;
        };
        if constexpr (width == 8) {
          // Eight lanes are first folded to four, the upper half into the
          // lower.
          low = __builtin_shufflevector(lowest[p], lowest[p], 0, 1, 2, 3);
          next = __builtin_shufflevector(second[p], second[p], 0, 1, 2, 3);
          merge(__builtin_shufflevector(lowest[p], lowest[p], 4, 5, 6, 7),
                __builtin_shufflevector(second[p], second[p], 4, 5, 6, 7));
        } else {
          low = lowest[p];
          next = second[p];
        }
        merge(__builtin_shufflevector(low, low, 2, 3, 0, 1),
              __builtin_shufflevector(next, next, 2, 3, 0, 1));
        merge(__builtin_shufflevector(low, low, 1, 0, 3, 2),
              __builtin_shufflevector(next, next, 1, 0, 3, 2));
        const double higher = low[0] < y1[p] ? y1[p] : low[0];
        const double nexts = next[0] < y2[p] ? next[0] : y2[p];
        y1[p] = low[0] < y1[p] ? low[0] : y1[p];
        y2[p] = higher < nexts ? higher : nexts;
        general[p] = general[p] || y1[p] == -inf_value;
      }
      return;
    }
    for (std::size_t p = 0; p < N; ++p) {
      for (std::size_t k = 0; k < width; ++k) {
        for (const double y : {lowest[p][k], second[p][k]}) {
          const double above = y < y1[p] ? y1[p] : y;
          y1[p] = y < y1[p] ? y : y1[p];
          y2[p] = above < y2[p] ? above : y2[p];
        }
      }
      general[p] = general[p] || y1[p] == -inf_value;
    }
  }
};

template <class Lanes, std::size_t N>
__attribute__((always_inline)) inline std::size_t
clear_crossings_in_lanes(const Rings& rings, const Clear_probes& probes, const double (&xs)[N],
                         double (&y1)[N], double (&y2)[N], bool (&general)[N], std::size_t i)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t n = rings.edges.size();
  Clear_crossing_lanes<Lanes, N> lanes;
  lanes.start(probes, xs);
  for (; i + width <= n; i += width) {
    Lanes ax, ay, bx, by, xlo, xhi, ylo, yhi;
    load_edge_lanes(rings, i, ax, ay, bx, by);
    edge_box_lanes(ax, ay, bx, by, xlo, xhi, ylo, yhi);
    lanes.add(probes, xs, ax, ay, bx, by, xlo, xhi, ylo, yhi);
  }
  lanes.fold(y1, y2, general);
  return i;
}

#if defined(GAVLIN_LABEL_POINT_AVX)
template <std::size_t N>
__attribute__((target("avx"))) std::size_t
clear_crossings_in_four_lanes(const Rings& rings, const Clear_probes& probes, const double (&xs)[N],
                              double (&y1)[N], double (&y2)[N], bool (&general)[N])
{
  return clear_crossings_in_lanes<Four_lanes>(rings, probes, xs, y1, y2, general, 0);
}
#endif

// The middles of the probes at xs, each as lowest_stretch_middle gives it,
// where every edge meeting a probe runs clear across it; true in
// general[p] for a probe where one does not, or where the tolerance is too
// small for the bound above. Only for a polygon without NaNs.
template <std::size_t N>
void clear_paracentroids(const Rings& rings, const Envelope_2D& extent, const double (&xs)[N],
                         double tolerance, Point_2D* out, bool (&general)[N])
{
  Clear_probes probes;
  const bool too_tight = !clear_probes_for(extent, xs, tolerance, rings.magnitude, probes);
  double y1[N], y2[N];
  for (std::size_t p = 0; p < N; ++p) {
    y1[p] = y2[p] = largest;
    general[p] = too_tight;
  }
  if (too_tight)
    return;
  const std::size_t n = rings.edges.size();
  std::size_t i = 0;
#if defined(GAVLIN_LABEL_POINT_AVX)
  const bool avx = has_avx();
  if (avx && n >= 4)
    i = clear_crossings_in_four_lanes(rings, probes, xs, y1, y2, general);
#endif
  if (i + 2 <= n)
    i = clear_crossings_in_lanes<Two_lanes>(rings, probes, xs, y1, y2, general, i);
  if (i < n)
    clear_crossings_in_lanes<One_lane>(rings, probes, xs, y1, y2, general, i);
  for (std::size_t p = 0; p < N; ++p)
    out[p] = Point_2D(xs[p], (y1[p] + y2[p]) * 0.5);
}

// What the method takes first from a polygon of one ring, in the walk that
// reads its edges' figures: the ring's centroid sums and its three first
// probes' clear crossings, each edge loaded once for all three. The probes'
// margin is taken before the walk from the largest magnitude the polygon's
// box gives, and the walk's answers hold only where that is the one the
// walk finds and no coordinate is NaN or infinite (First_pass::holds).
//
// The centroid's sums take every edge, in ring order, with its ends about
// the first vertex p0, where ring_centroid leaves out the first edge and
// closes the ring at the origin. With finite coordinates whose differences
// do not overflow (the plan asks the box's magnitude to be at most half the
// largest double; above it a first edge of inf·0 would add a NaN the old
// sums never meet) they add the same:
// the first edge's start is p0 − p0 = (+0, +0), so its terms are zeros, and
// +0 plus a zero of either sign is +0, the sums' start; the last edge's
// end, the first vertex, is (+0, +0) about itself, as the origin is.
//
// The walk leaves the NaN test to the area sum: a NaN coordinate of vertex
// v is its edge's start, which enters that edge's area term b.x·a.y −
// a.x·b.y as a factor (a.x in a.x·b.y, a.y in b.x·a.y), and a NaN factor
// makes the product, the difference and every sum after it NaN, whatever
// the other values. So a sum that is not NaN shows that no coordinate is;
// a NaN sum, which infinities can give as well, has the figures taken again
// by their own walk, NaN test included.
struct First_pass {
  // Set before the walk.
  double xs[3];
  Clear_probes probes;
  double magnitude = 0.0;
  // Set by it.
  bool taken = false;
  Point_2D p0;
  Centroid_sums sums;
  double y1[3], y2[3];
  bool general[3];
  // Set by the walk on two lanes, for a probe whose middle it found from
  // clear crossings (see clear_crossings_of_meeting_edges): the least of
  // the squared distances from the middle to the edges meeting its line,
  // as the distance walk computes each, and the least gap, in x, between
  // the line and an edge that misses it.
  bool bounded = false;
  double near_sqr[3], gap[3];

  // Whether the walk's answers are the method's, with the figures of the
  // edges it read.
  bool holds(const Rings& rings) const
  {
    return taken && !rings.has_nan && rings.magnitude == magnitude;
  }
};

// The probes at xs for a polygon with the given box, where their clear
// crossings can be found in the walk; false where the box's magnitude is
// above half the largest double (or not finite) or the tolerance too small.
bool plan_first_pass(const Envelope_2D& extent, const double (&xs)[3], double tolerance,
                     First_pass& first)
{
  first.taken = false;
  for (std::size_t c = 0; c < 3; ++c)
    first.xs[c] = xs[c];
  first.magnitude = std::max(std::max(std::fabs(extent.xmin), std::fabs(extent.xmax)),
                             std::max(std::fabs(extent.ymin), std::fabs(extent.ymax)));
  if (!(first.magnitude <= largest * 0.5))
    return false;
  return clear_probes_for(extent, first.xs, tolerance, first.magnitude, first.probes);
}

// The first loop picks no probe's edges.
struct No_meeting_pick {
  template <class Lanes>
  __attribute__((always_inline)) void two(std::size_t, const Lanes&, const Lanes&)
  {
  }
};

#if defined(GAVLIN_LABEL_POINT_AVX)
// The edges whose x range holds each probe's x, as pick_meeting_in picks
// them from Edge_x_ranges, as bits (edge i the i-th; no more than 64
// edges), and the least gap between the line and an edge that misses it.
// The gap is the larger of low − x and x − high: two different doubles
// never subtract to zero, so it lies above zero exactly where low > x or
// high < x, the test of a miss; an edge's low and high are NaN together or
// not at all, and a NaN gap is no miss, as a NaN range never dismisses an
// edge. A meeting edge's gap goes in as NaN, which the minimum passes
// over; +∞ where every edge meets the line.
//
// Two edges at a time as the first loop on two lanes reads them (two()),
// with the ends it stores, so that the edges are not loaded again for the
// pick; the edges left over one by one from the arrays (finish()).
static_assert(clear_pass_up_to <= 64, "a ring the first pass takes has its edges in 64 bits");
struct Meeting_pick {
  __m128d at[3], least[3];
  std::uint64_t meeting[3];

  void start(const double (&xs)[3])
  {
    for (std::size_t p = 0; p < 3; ++p) {
      at[p] = _mm_set1_pd(xs[p]);
      least[p] = _mm_set1_pd(inf_value);
      meeting[p] = 0;
    }
  }
  // Edges i and i + 1, from (a, .) to (b, .).
  __attribute__((always_inline)) void two(std::size_t i, const __m128d& a, const __m128d& b)
  {
    const __m128d zero = _mm_setzero_pd();
    const __m128d l = _mm_min_pd(b, a), h = _mm_max_pd(b, a);
    for (std::size_t p = 0; p < 3; ++p) {
      const __m128d gap = _mm_max_pd(_mm_sub_pd(l, at[p]), _mm_sub_pd(at[p], h));
      const __m128d meets = _mm_cmpngt_pd(gap, zero);
      meeting[p] |= static_cast<std::uint64_t>(_mm_movemask_pd(meets)) << i;
      least[p] = _mm_min_pd(_mm_or_pd(gap, meets), least[p]);
    }
  }
  // The lanes' gaps folded, then edges [i, n) one by one.
  void finish(const double* ax, const double* bx, std::size_t i, std::size_t n,
              const double (&xs)[3], double (&gaps)[3])
  {
    for (std::size_t p = 0; p < 3; ++p) {
      double lanes[2];
      _mm_storeu_pd(lanes, least[p]);
      gaps[p] = lanes[0] < lanes[1] ? lanes[0] : lanes[1];
    }
    for (; i < n; ++i) {
      double low, high;
      Edge_x_ranges{ax, bx}.one(i, low, high);
      for (std::size_t p = 0; p < 3; ++p) {
        const bool meet = !(low > xs[p]) & !(high < xs[p]);
        meeting[p] |= static_cast<std::uint64_t>(meet) << i;
        const double below = low - xs[p], above = xs[p] - high;
        const double gap = below > above ? below : above;
        gaps[p] = !meet && gap < gaps[p] ? gap : gaps[p];
      }
    }
  }
};
#endif

// With the ring's x, y pairs (two, four or eight lanes), the first loop takes
// each group's edges from them, splitting a lane's worth of vertices' pairs
// into as many x and y as copy_ring does, and stores them in the edges' arrays for the
// loops after it: the same values, split once and not read back, and no
// copy before the walk. The edges left over after the whole groups are the
// caller's to copy. Without crossings, the probes' walk is the caller's;
// with a pick, two lanes' edges are picked for it as they are read.
template <class Lanes, bool crossings = true, class Pick = No_meeting_pick>
__attribute__((always_inline)) inline std::size_t
first_pass_in_lanes(Rings& rings, First_pass& first, Edge_figures& figures, std::size_t i,
                    const double* pairs = nullptr, Pick* pick = nullptr)
{
  constexpr std::size_t width = sizeof(Lanes) / sizeof(double);
  const std::size_t n = rings.edges.size();
  Edge_figure_lanes<Lanes, false> figure_lanes;
  figure_lanes.start();
  Clear_crossing_lanes<Lanes, 3> crossing_lanes;
  crossing_lanes.start(first.probes, first.xs);
  const Point_2D p0 = first.p0;
  Centroid_sums sums = first.sums;
  Four_lanes sum_lanes = {sums.w, sums.x, sums.y, 0.0};
  // Two walks over the same edges: the probes' running values and their
  // figures fill the registers, and the figures' and sums' would send them
  // through the stack on every group; a second load of an edge costs less.
  const std::size_t from = i;
  // The arrays' starts held apart from the vectors, which the stores could
  // otherwise be taken to change.
  double* const to_ax = rings.ax.data();
  double* const to_ay = rings.ay.data();
  double* const to_bx = rings.bx.data();
  double* const to_by = rings.by.data();
  for (; i + width <= n; i += width) {
    Lanes ax, ay, bx, by;
    if constexpr (width == 8) {
      if (pairs != nullptr) {
        // Vertices i to i + 7 start the group's edges, i + 1 to i + 8 end
        // them, and the ring's last edge ends at its first vertex.
        Lanes starts_low, starts_high, ends_low, ends_high;
        load_lanes(starts_low, pairs + 2 * i);
        load_lanes(starts_high, pairs + 2 * i + 8);
        load_lanes(ends_low, pairs + 2 * i + 2);
        if (i + width < n) {
          load_lanes(ends_high, pairs + 2 * i + 10);
        } else {
          const double closing[8] = {pairs[2 * i + 10], pairs[2 * i + 11], pairs[2 * i + 12],
                                     pairs[2 * i + 13], pairs[2 * i + 14], pairs[2 * i + 15],
                                     pairs[0],          pairs[1]};
          load_lanes(ends_high, closing);
        }
        ax = __builtin_shufflevector(starts_low, starts_high, 0, 2, 4, 6, 8, 10, 12, 14);
        ay = __builtin_shufflevector(starts_low, starts_high, 1, 3, 5, 7, 9, 11, 13, 15);
        bx = __builtin_shufflevector(ends_low, ends_high, 0, 2, 4, 6, 8, 10, 12, 14);
        by = __builtin_shufflevector(ends_low, ends_high, 1, 3, 5, 7, 9, 11, 13, 15);
        std::memcpy(to_ax + i, &ax, sizeof ax);
        std::memcpy(to_ay + i, &ay, sizeof ay);
        std::memcpy(to_bx + i, &bx, sizeof bx);
        std::memcpy(to_by + i, &by, sizeof by);
      } else {
        load_edge_lanes(rings, i, ax, ay, bx, by);
      }
    } else if constexpr (width == 4) {
      if (pairs != nullptr) {
        // Vertices i to i + 3 start the group's edges, i + 1 to i + 4 end
        // them, and the ring's last edge ends at its first vertex.
        Lanes starts_low, starts_high, ends_low, ends_high;
        load_lanes(starts_low, pairs + 2 * i);
        load_lanes(starts_high, pairs + 2 * i + 4);
        load_lanes(ends_low, pairs + 2 * i + 2);
        if (i + width < n) {
          load_lanes(ends_high, pairs + 2 * i + 6);
        } else {
          const double closing[4] = {pairs[2 * i + 6], pairs[2 * i + 7], pairs[0], pairs[1]};
          load_lanes(ends_high, closing);
        }
        ax = __builtin_shufflevector(starts_low, starts_high, 0, 2, 4, 6);
        ay = __builtin_shufflevector(starts_low, starts_high, 1, 3, 5, 7);
        bx = __builtin_shufflevector(ends_low, ends_high, 0, 2, 4, 6);
        by = __builtin_shufflevector(ends_low, ends_high, 1, 3, 5, 7);
        std::memcpy(to_ax + i, &ax, sizeof ax);
        std::memcpy(to_ay + i, &ay, sizeof ay);
        std::memcpy(to_bx + i, &bx, sizeof bx);
        std::memcpy(to_by + i, &by, sizeof by);
      } else {
        load_edge_lanes(rings, i, ax, ay, bx, by);
      }
    } else if constexpr (width == 2) {
      if (pairs != nullptr) {
        // Vertices i and i + 1 start the pair's edges, i + 1 and i + 2 end
        // them, and the ring's last edge ends at its first vertex.
        Lanes first_vertex, next_vertex, end_vertex;
        load_lanes(first_vertex, pairs + 2 * i);
        load_lanes(next_vertex, pairs + 2 * i + 2);
        load_lanes(end_vertex, i + width < n ? pairs + 2 * i + 4 : pairs);
        ax = __builtin_shufflevector(first_vertex, next_vertex, 0, 2);
        ay = __builtin_shufflevector(first_vertex, next_vertex, 1, 3);
        bx = __builtin_shufflevector(next_vertex, end_vertex, 0, 2);
        by = __builtin_shufflevector(next_vertex, end_vertex, 1, 3);
        std::memcpy(to_ax + i, &ax, sizeof ax);
        std::memcpy(to_ay + i, &ay, sizeof ay);
        std::memcpy(to_bx + i, &bx, sizeof bx);
        std::memcpy(to_by + i, &by, sizeof by);
      } else {
        load_edge_lanes(rings, i, ax, ay, bx, by);
      }
    } else {
      load_edge_lanes(rings, i, ax, ay, bx, by);
    }
    if constexpr (!std::is_same_v<Pick, No_meeting_pick>)
      pick->two(i, ax, bx);
    figure_lanes.add(ax, ay, by);
    if constexpr (width >= 4)
      add_centroid_terms_side_by_side(ax, ay, bx, by, p0, sum_lanes);
    else
      add_centroid_terms(ax, ay, bx, by, p0, sums);
  }
  if constexpr (crossings)
    for (std::size_t j = from; j + width <= n; j += width) {
      Lanes ax, ay, bx, by, xlo, xhi, ylo, yhi;
      load_edge_lanes(rings, j, ax, ay, bx, by);
      edge_box_lanes(ax, ay, bx, by, xlo, xhi, ylo, yhi);
      crossing_lanes.add(first.probes, first.xs, ax, ay, bx, by, xlo, xhi, ylo, yhi);
    }
  if constexpr (width >= 4) {
    sums.w = sum_lanes[0];
    sums.x = sum_lanes[1];
    sums.y = sum_lanes[2];
  }
  first.sums = sums;
  figure_lanes.fold(figures);
  if constexpr (crossings)
    crossing_lanes.fold(first.y1, first.y2, first.general);
  return i;
}

#if defined(GAVLIN_LABEL_POINT_AVX)
__attribute__((target("avx"))) std::size_t first_pass_in_four_lanes(Rings& rings, First_pass& first,
                                                                    Edge_figures& figures,
                                                                    const double* pairs)
{
  return first_pass_in_lanes<Four_lanes>(rings, first, figures, 0, pairs);
}

// Eight edges at a time where the processor has AVX-512, then a group of
// four: the same values, each walk's running figures, sums and crossings
// going on from where the one before left them.
__attribute__((target("avx2,avx512f,avx512vl,avx512dq"))) std::size_t
first_pass_in_eight_lanes(Rings& rings, First_pass& first, Edge_figures& figures,
                          const double* pairs)
{
  const std::size_t i = first_pass_in_lanes<Eight_lanes, false>(rings, first, figures, 0, pairs);
  // The probes' crossings over the same groups, as Clear_crossing_lanes
  // adds them, written with the processor's masks: the same tests, choices
  // and arithmetic lane by lane.
  const Clear_probes& probes = first.probes;
  Clear_crossing_lanes<Eight_lanes, 3> lanes;
  lanes.start(probes, first.xs);
  const __m512d half = _mm512_set1_pd(0.5), one = _mm512_set1_pd(1.0),
                none = _mm512_set1_pd(largest), unclear = _mm512_set1_pd(-inf_value);
  for (std::size_t j = 0; j < i; j += 8) {
    Eight_lanes ax, ay, bx, by, xlo, xhi, ylo, yhi;
    load_edge_lanes(rings, j, ax, ay, bx, by);
    edge_box_lanes(ax, ay, bx, by, xlo, xhi, ylo, yhi);
    const Eight_lanes d2x = bx - ax, d2y = by - ay, wy = ay - probes.start;
    const Eight_lanes det = d2x * probes.height, rise_part = d2x * wy;
    const __mmask8 inside = _mm512_cmp_pd_mask(lanes.start_lanes, ylo - probes.margin, _CMP_LT_OQ) &
                            _mm512_cmp_pd_mask(lanes.end_lanes, yhi + probes.margin, _CMP_GT_OQ);
    for (std::size_t p = 0; p < 3; ++p) {
      const Eight_lanes wx = ax - first.xs[p];
      const Eight_lanes t = (rise_part - wx * d2y) / det;
      const __mmask8 clear = inside &
                             _mm512_cmp_pd_mask(xlo, _mm512_set1_pd(lanes.left[p]), _CMP_LT_OQ) &
                             _mm512_cmp_pd_mask(xhi, _mm512_set1_pd(lanes.right[p]), _CMP_GT_OQ);
      const __mmask8 low = _mm512_cmp_pd_mask(t, half, _CMP_LE_OQ);
      const Eight_lanes from = _mm512_mask_blend_pd(low, lanes.end_lanes, lanes.start_lanes);
      const Eight_lanes factor = _mm512_mask_blend_pd(low, t - one, t);
      const Eight_lanes y = from + factor * probes.height;
      const __m512d x = _mm512_set1_pd(first.xs[p]);
      const __mmask8 misses =
          _mm512_cmp_pd_mask(xlo, x, _CMP_GT_OQ) | _mm512_cmp_pd_mask(xhi, x, _CMP_LT_OQ);
      __m512d candidate = _mm512_mask_blend_pd(misses, unclear, none);
      candidate = _mm512_mask_blend_pd(clear, candidate, y);
      const Eight_lanes lowest = lanes.lowest[p], second = lanes.second[p], y_or_not = candidate;
      const Eight_lanes above = lowest > y_or_not ? lowest : y_or_not;
      lanes.lowest[p] = lowest < y_or_not ? lowest : y_or_not;
      lanes.second[p] = above < second ? above : second;
    }
  }
  lanes.fold(first.y1, first.y2, first.general);
  // A group of four left, if any; setting up its lanes for nothing is not
  // free.
  if (i + 4 > rings.edges.size())
    return i;
  return first_pass_in_lanes<Four_lanes>(rings, first, figures, i, pairs);
}
#endif

#if defined(GAVLIN_LABEL_POINT_AVX)
// The three first probes' clear crossings over two lanes, taking only the
// edges whose x range holds a probe's x. With two lanes to a register every
// probe's arithmetic costs as much as the rest of the walk, and a probe
// line meets a handful of a ring's edges: an edge that misses the line
// enters Clear_crossing_lanes as the largest double, which changes neither
// of the lowest two (they start there), and the lowest two of the others
// do not depend on the order they are taken in (see its fold). So each
// probe takes its meeting edges, found without a branch per edge, two at
// a time through the same arithmetic; an odd one out shares its group with
// an edge at +∞ in x, which misses every line.
//
// A probe decided from two clear crossings then has its middle measured
// against the edges it met, each as the distance walk measures it (the
// edge at +∞ gives NaN, never the least), which bounds the middle's depth
// from above; with the gap to the edges it missed, which bounds their
// distances from below (see spare_probes), that is all most middles need.
// The three probes' crossings are all taken before any middle is measured:
// a middle waits for its probe's last division and the fold after it, and
// measured straight after its own probe's crossings it held the next
// probe's crossings back behind that wait. Each probe's values see the same
// groups in the same order either way.
void clear_crossings_of_meeting_edges(Rings& rings, First_pass& first,
                                      const std::uint64_t (&meeting)[3])
{
  const double* const ax = rings.ax.data();
  const double* const ay = rings.ay.data();
  const double* const bx = rings.bx.data();
  const double* const by = rings.by.data();
  // The groups the probes took, kept for their middles' distances: no more
  // than half the edges of a ring the first pass takes, rounded up, for each
  // probe.
  constexpr std::size_t most_groups = (clear_pass_up_to + 1) / 2;
  Two_lanes group_ax[3][most_groups], group_ay[3][most_groups], group_bx[3][most_groups],
      group_by[3][most_groups];
  std::size_t groups[3];
  Clear_crossing_lanes<Two_lanes, 1> probe_lanes[3];
  for (std::size_t c = 0; c < 3; ++c) {
    const double x[1] = {first.xs[c]};
    Clear_crossing_lanes<Two_lanes, 1>& lanes = probe_lanes[c];
    lanes.start(first.probes, x);
    std::size_t k = 0;
    // The meeting edges two at a time, in order.
    for (std::uint64_t left = meeting[c]; left != 0;) {
      const std::size_t e = static_cast<std::size_t>(__builtin_ctzll(left));
      left &= left - 1;
      const bool pair = left != 0;
      const std::size_t f = pair ? static_cast<std::size_t>(__builtin_ctzll(left)) : e;
      left &= left - 1;
      const Two_lanes ex = {ax[e], pair ? ax[f] : inf_value}, ey = {ay[e], ay[f]},
                      fx = {bx[e], pair ? bx[f] : inf_value}, fy = {by[e], by[f]};
      // Each edge taken meets the line: the pick found its x range, from
      // the same ends, neither above x nor below it, which is the miss test
      // Clear_crossing_lanes::add would make again (a NaN end, which the
      // pick takes, fails that test too). The odd one out, at +∞ in x,
      // misses every line.
      const Two_lanes unclear = {-inf_value, pair ? -inf_value : largest};
      Two_lanes xlo, xhi, ylo, yhi;
      edge_box_lanes(ex, ey, fx, fy, xlo, xhi, ylo, yhi);
      lanes.add_with(
          first.probes, x, ex, ey, fx, fy, xlo, xhi, ylo,
          yhi, [&](std::size_t, Two_lanes & out) __attribute__((always_inline)) { out = unclear; });
      group_ax[c][k] = ex;
      group_ay[c][k] = ey;
      group_bx[c][k] = fx;
      group_by[c][k] = fy;
      ++k;
    }
    groups[c] = k;
  }
  // Each probe's lowest two from its two lanes' lowest two, as the fold of
  // four lanes merges pairs of lanes: the middle waits on this, and a merge
  // takes two steps where folding the four values in one by one takes four.
  // Every value is the largest double, finite or −∞, and none is −0 (see
  // Clear_crossing_lanes), so the lowest two do not depend on the order;
  // and the caller starts each probe at the largest double, which no value
  // lies above, so the lanes' two are the probe's.
  for (std::size_t c = 0; c < 3; ++c) {
    const Two_lanes low = probe_lanes[c].lowest[0], next = probe_lanes[c].second[0];
    const double higher = low[0] < low[1] ? low[1] : low[0];
    const double nexts = next[0] < next[1] ? next[0] : next[1];
    first.y1[c] = low[0] < low[1] ? low[0] : low[1];
    first.y2[c] = higher < nexts ? higher : nexts;
    first.general[c] = first.general[c] || first.y1[c] == -inf_value;
  }
  // The near walks take the edges as plain ones, as
  // min_sqr_distance_of_one_in_two_lanes does where it can: steps (0, vv,
  // vv), which are edge_step_lanes' for 0 < vv < ∞. A probe's walk runs
  // only where every edge it took is clear across its line (one that is not
  // enters as −∞ and marks the probe general), so each such edge is wider
  // than right − left. That is nearly twice the margin (which is at least
  // 128·eps·|x|, so x ± margin rounds by far less than it), and the margin
  // is at least 64·eps times |start| + |end| (clear_probes_for), a sum no
  // less than 1 as one of ymin − 1 ≤ −1 and ymax + 1 ≥ 1 holds. So |vx| is
  // at least 2^-46 and vv above zero. Where the pass holds, coordinates
  // are no larger than 2^500 and vv is finite (elsewhere near_sqr is not
  // read). The odd one out's lane (both ends at +∞ in x) has a NaN
  // direction, and a NaN distance with either steps, which the minimum
  // passes over.
  for (std::size_t c = 0; c < 3; ++c) {
    first.near_sqr[c] = largest;
    if (first.general[c] || !(first.y2[c] < largest))
      continue;
    // The middle as first_paracentroids_from takes it.
    Distance_walk_lanes<Two_lanes, no_crossings> walk;
    walk.start_in_registers_at(Point_2D(first.xs[c], (first.y1[c] + first.y2[c]) * 0.5), largest);
    const Two_lanes zero = {};
    for (std::size_t g = 0; g < groups[c]; ++g) {
      const Two_lanes vx = group_bx[c][g] - group_ax[c][g], vy = group_by[c][g] - group_ay[c][g];
      const Two_lanes vv = vx * vx + vy * vy;
      walk.edge(group_ax[c][g], group_ay[c][g], group_bx[c][g], group_by[c][g], vx, vy, zero, vv,
                vv);
    }
    first.near_sqr[c] = walk.low_best[0] < walk.low_best[1] ? walk.low_best[0] : walk.low_best[1];
  }
  first.bounded = true;
}
#endif

bool first_pass_applies(std::size_t n)
{
#if defined(GAVLIN_LABEL_POINT_AVX)
  return n >= 4 && n <= clear_pass_up_to;
#else
  static_cast<void>(n);
  return false;
#endif
}

bool run_first_pass(Rings& rings, First_pass& first, Edge_figures& figures, const double* pairs)
{
  const std::size_t n = rings.edges.size();
#if defined(GAVLIN_LABEL_POINT_AVX)
  if (!first_pass_applies(n))
    return false;
  first.p0 = pairs != nullptr ? Point_2D(pairs[0], pairs[1]) : rings.vertex(0);
  first.sums = Centroid_sums();
  for (std::size_t c = 0; c < 3; ++c) {
    first.y1[c] = first.y2[c] = largest;
    first.general[c] = false;
  }
  std::size_t i = 0;
  if (has_avx512()) {
    i = first_pass_in_eight_lanes(rings, first, figures, pairs);
  } else if (has_avx()) {
    i = first_pass_in_four_lanes(rings, first, figures, pairs);
  } else {
    // The probes' edges are picked in the first loop, which has their ends
    // at hand.
    Meeting_pick pick;
    pick.start(first.xs);
    i = first_pass_in_lanes<Two_lanes, false>(rings, first, figures, 0, pairs, &pick);
    // An edge left over has its figures and sums taken as below, and is
    // picked from the arrays; the probes' crossings take every edge, from
    // the arrays.
    if (pairs != nullptr && i < n)
      rings.copy_ring(pairs, n, 0, i);
    pairs = nullptr;
    pick.finish(rings.ax.data(), rings.bx.data(), i, n, first.xs, first.gap);
    if (i < n) {
      edge_figures_in_lanes<One_lane>(rings, i, figures);
      centroid_sums_in_lanes<One_lane>(rings, first.p0, i, n, first.sums);
      i = n;
    }
    clear_crossings_of_meeting_edges(rings, first, pick.meeting);
  }
  // The edges left over, each part as its own walk takes them, copied first
  // where the walk took the ring from its pairs.
  if (pairs != nullptr && i < n)
    rings.copy_ring(pairs, n, 0, i);
  if (i < n) {
    std::size_t k = i;
    if (k + 2 <= n)
      k = edge_figures_in_lanes<Two_lanes>(rings, k, figures);
    if (k < n)
      edge_figures_in_lanes<One_lane>(rings, k, figures);
    k = centroid_sums_in_lanes<Two_lanes>(rings, first.p0, i, n, first.sums);
    centroid_sums_in_lanes<One_lane>(rings, first.p0, k, n, first.sums);
    if (i + 2 <= n)
      i = clear_crossings_in_lanes<Two_lanes>(rings, first.probes, first.xs, first.y1, first.y2,
                                              first.general, i);
    if (i < n)
      clear_crossings_in_lanes<One_lane>(rings, first.probes, first.xs, first.y1, first.y2,
                                         first.general, i);
  }
  if (std::isnan(first.sums.w)) {
    figures = Edge_figures();
    edge_figures(rings, figures);
  }
  first.taken = true;
  return true;
#else
  static_cast<void>(rings);
  static_cast<void>(first);
  static_cast<void>(figures);
  static_cast<void>(pairs);
  static_cast<void>(n);
  return false;
#endif
}

// A probe's middle found from clear crossings alone (every edge meeting
// its line runs clear across it, and there are two) lies inside wherever
// it lies beyond the tolerance of every edge. Each computed crossing lies
// within some 15u·T of the exact one (see Clear_probes), and the
// tolerance, at least 128u·T there, keeps such a middle, which lies
// between the lowest two, farther than that from every crossing: so of
// the exact crossings only the lowest lies below it, and the ray down from
// it crosses the ring once. Its winding number is ±1, odd and not zero,
// which the count by sign gives such a point exactly (see
// min_sqr_distances_in_lanes). Only for a first pass that holds.
bool probes_inside_if_beyond(const First_pass& first)
{
  bool inside = true;
  for (std::size_t c = 0; c < 3; ++c)
    inside = inside && !first.general[c] && first.y2[c] < largest;
  return inside;
}

// The centroid is measured in full, alone. A probe's middle q lies on the
// probe's line x = q.x, and the first pass gave it near_sqr, the least of
// the walk's own values for the edges meeting that line. An edge that
// misses the line is bounded by its gap g to it, with the coordinates
// finite, as they are where the first pass holds:
// - the walk's point on the edge lies within the edge's x range: the
//   parameter is in [0, 1] as computed (see edge_steps_in_lanes), and the
//   point is taken from the nearer end at most half the edge's direction
//   away; half the rounded direction is no longer than the edge (halving
//   is exact but for a subnormal direction, and a subtraction that comes
//   out subnormal is exact), the product rounds no farther than that, and
//   a sum between two doubles rounds between them;
// - so the point's x difference to q is at least g in magnitude: both are
//   the same subtraction, rounded alike, from values of which the point's
//   lies no nearer q.x; and its square, and the sum of squares with a
//   square no lower than zero, round no lower than g·g does.
// So the walk's minimum for q lies between the lower of near_sqr and g·g,
// and near_sqr, and is near_sqr where g·g is no lower. Otherwise a middle
// whose lower bound already puts it beyond the tolerance, as
// boxes_and_reaches decides from it (the decision only grows more certain
// with the distance), and that lies in the loose box, lies inside
// (probes_inside_if_beyond) with a distance above the tolerance: the walk
// would have given it a count of one and the candidate would take it. Its
// answer is known but for its distance, and the square root of near_sqr
// bounds that from above, a square root's rounding being monotone: it is
// spared. A middle left open either way is measured alone.
//
// A spared middle is given its lower bound for a distance, which
// boxes_and_reaches answers alike.
template <Counting counting>
bool spare_probes(Rings& rings, const First_pass& first, const Point_2D (&q)[batch],
                  const double (&tolerances)[batch], double (&best)[batch],
                  double (&crossings)[batch], Spared_depths& spared, bool (&in_box)[batch],
                  bool (&beyond)[batch])
{
#if defined(GAVLIN_LABEL_POINT_AVX)
  best[0] = largest;
  crossings[0] = 0.0;
  min_sqr_distance_of_one_in_two_lanes_within<counting>(rings, q[0], best[0], crossings[0]);
  double lower[batch] = {best[0]};
  bool exact[batch] = {};
  for (std::size_t p = 1; p < batch; ++p) {
    const double near = first.near_sqr[p - 1], floor_sqr = first.gap[p - 1] * first.gap[p - 1];
    exact[p] = !(floor_sqr < near);
    lower[p] = exact[p] ? near : floor_sqr;
  }
  boxes_and_reaches(rings, q, tolerances, lower, in_box, beyond);
  bool boxed = true;
  for (std::size_t p = 1; p < batch; ++p) {
    // Inside where beyond the tolerance (the caller asks for the first
    // pass to show it), and only then is the count read.
    crossings[p] = 1.0;
    best[p] = lower[p];
    if (exact[p])
      continue;
    if (in_box[p] && beyond[p]) {
      spared.points |= 1u << p;
      spared.upper[p] = std::sqrt(first.near_sqr[p - 1]);
      continue;
    }
    best[p] = largest;
    double unused = 0.0;
    min_sqr_distance_of_one_in_two_lanes_within<no_crossings>(rings, q[p], best[p], unused);
    boxed = false;
  }
  return boxed;
#else
  static_cast<void>(first);
  static_cast<void>(spared);
  static_cast<void>(tolerances);
  static_cast<void>(in_box);
  static_cast<void>(beyond);
  min_sqr_distances_to_edges<counting>(rings, q, best, crossings);
  return false;
#endif
}

bool spares_probes(const First_pass& first)
{
  return first.bounded && probes_inside_if_beyond(first);
}

// A middle's distance is no more than the walk's value for any one edge,
// as near_sqr is no more than the least of some of them (see spare_probes):
// the walk measures each edge with the same arithmetic whichever lane and
// whatever order it comes in. The edges at the vertex nearest the middle
// are the ones likely to bound it best (a middle near the centroid is
// often nearer a vertex than any edge its line meets), so their two values
// are taken as the walk takes them, and only where they bound the middle no
// lower than it was bound already is it measured against every edge. Which
// vertex is the nearest only decides which edges are taken; any would do.
// A tighter bound is still no lower than the depth, which lies above the
// tolerance, so it stays above zero and the middle stays spared; and as a
// bound is only ever lowered, a middle is looked at twice at most.
double spared_depth(Rings& rings, const Point_2D& q, double bound)
{
#if defined(GAVLIN_LABEL_POINT_AVX)
  const std::size_t n = rings.edges.size();
  if (n > 0) {
    const double* const ax = rings.ax.data();
    const double* const ay = rings.ay.data();
    const double* const bx = rings.bx.data();
    const double* const by = rings.by.data();
    std::size_t nearest = 0;
    double least = largest;
    for (std::size_t i = 0; i < n; ++i) {
      const double dx = ax[i] - q.x, dy = ay[i] - q.y, d = dx * dx + dy * dy;
      nearest = d < least ? i : nearest;
      least = d < least ? d : least;
    }
    // Vertex i starts edge i and, in a ring, ends the edge before it.
    const std::size_t i = nearest, j = i == 0 ? n - 1 : i - 1;
    const Two_lanes ex = {ax[i], ax[j]}, ey = {ay[i], ay[j]}, fx = {bx[i], bx[j]},
                    fy = {by[i], by[j]};
    const Two_lanes vx = fx - ex, vy = fy - ey;
    Two_lanes lowest, highest, divisor;
    edge_step_lanes(vx, vy, lowest, highest, divisor);
    Distance_walk_lanes<Two_lanes, no_crossings> walk;
    walk.start_in_registers_at(q, largest);
    walk.edge(ex, ey, fx, fy, vx, vy, lowest, highest, divisor);
    const double upper =
        std::sqrt(walk.low_best[0] < walk.low_best[1] ? walk.low_best[0] : walk.low_best[1]);
    if (upper < bound)
      return -upper;
  }
  double best = largest, unused = 0.0;
  min_sqr_distance_of_one_in_two_lanes_within<no_crossings>(rings, q, best, unused);
  return std::sqrt(best);
#else
  static_cast<void>(bound);
  return std::sqrt(min_sqr_distance_to_edges(rings, q));
#endif
}

// The probes' middles from the walk's crossings; a probe it could not
// decide is cut alone.
void first_paracentroids_from(Rings& rings, Prober& prober, const Envelope_2D& extent,
                              const First_pass& first, double tolerance, Point_2D* out)
{
  for (std::size_t c = 0; c < 3; ++c)
    out[c] = first.general[c] ? prober.paracentroid(rings, extent, first.xs[c], tolerance)
                              : Point_2D(first.xs[c], (first.y1[c] + first.y2[c]) * 0.5);
}

// The middles of the probes at xs, as the method takes its three first
// probes: their edges picked in one pass, and their first crossings found
// together.
void first_paracentroids(Rings& rings, Prober& prober, const Envelope_2D& extent,
                         const double (&xs)[3], double tolerance, Point_2D* out)
{
  if (rings.has_nan) {
    for (std::size_t c = 0; c < 3; ++c)
      out[c] = prober.paracentroid(rings, extent, xs[c], tolerance);
    return;
  }
  const std::size_t n = rings.edges.size();
  if (n <= clear_pass_up_to) {
    // Every edge cut by every probe in one pass costs less than picking a
    // small polygon's edges for each; a probe the pass cannot decide is
    // cut alone.
    bool general[3];
    clear_paracentroids(rings, extent, xs, tolerance, out, general);
    for (std::size_t c = 0; c < 3; ++c)
      if (general[c])
        out[c] = prober.paracentroid(rings, extent, xs[c], tolerance);
    return;
  }
  rings.detail();
  int* picked[3];
  for (std::size_t c = 0; c < 3; ++c)
    picked[c] = rings.picked.data() + c * n;
  std::size_t counts[3];
  pick_meeting(rings.xmin.data(), rings.xmax.data(), n, xs, xs, picked, counts);
  prober.paracentroids(rings, extent, xs, tolerance, picked, counts, out);
}

// One set of arrays and lines per thread, reused: the renderer labels
// polygon after polygon. Arrays grown by a very large polygon are let go
// after it, so that a thread does not hold them for good.
struct Scratch {
  Rings rings;
  Prober prober;
};

struct Scratch_trim {
  Rings& rings;
  ~Scratch_trim()
  {
    if (rings.ax.capacity() > (std::size_t{1} << 16))
      rings = Rings();
  }
};

Scratch& scratch()
{
  thread_local Scratch s;
  return s;
}

Point_2D polyline_label_point(const Polyline& polyline)
{
  const int n = polyline.get_point_count(), paths = polyline.get_path_count();
  if (n > 2 * paths) {
    int best_path = -1;
    double best = -1.0;
    for (int p = 0; p < paths; ++p) {
      if (polyline.get_path_size(p) <= 2)
        continue;
      const double l = polyline.calculate_path_length_2D(p);
      if (best_path < 0 || l > best) {
        best = l;
        best_path = p;
      }
    }
    return polyline.get_xy((polyline.get_path_start(best_path) + polyline.get_path_end(best_path)) /
                           2);
  }
  Point_2D best_mid(nan_value, nan_value);
  double best = -1.0;
  for (int p = 0; p < paths; ++p) {
    if (polyline.get_path_size(p) < 2)
      continue;
    const Point_2D a = polyline.get_xy(polyline.get_path_start(p));
    const Point_2D b = polyline.get_xy(polyline.get_path_start(p) + 1);
    const double l = Point_2D::distance(a, b);
    if (l > best) {
      best = l;
      best_mid = (a + b) * 0.5;
    }
  }
  return best_mid;
}

} // namespace

std::shared_ptr<Operator_label_point> Operator_label_point::local()
{
  return operator_from_factory<Operator_label_point>(*Operator_factory_local::get_instance(),
                                                     Type_label_point);
}

std::shared_ptr<Operator_label_point> Operator_label_point::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_label_point>(factory, Type_label_point);
}

std::shared_ptr<Geometry_cursor>
Operator_label_point_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                    Progress_tracker* progress) const
{
  return std::make_shared<OperatorLabelPointCursor>(geometries, progress);
}

std::shared_ptr<Geometry>
Operator_label_point_local::execute(const std::shared_ptr<Geometry>& geometry,
                                    Progress_tracker*) const
{
  return label_point(geometry);
}

Point_2D Operator_label_point::execute_xy(const std::shared_ptr<Geometry>& geometry) const
{
  const std::shared_ptr<Geometry> point = execute(geometry, nullptr);
  if (!point || point->get_geometry_type() != Geometry::enum_point || point->is_empty())
    return Point_2D(nan_value, nan_value);
  return static_cast<const Point&>(*point).get_xy();
}

void Operator_label_point_local::limit_lanes(int lanes)
{
#if defined(GAVLIN_LABEL_POINT_AVX)
  lane_limit.store(lanes, std::memory_order_relaxed);
#else
  (void)lanes; // two lanes or one only
#endif
}

Point_2D Operator_label_point_local::execute_xy(const std::shared_ptr<Geometry>& geometry) const
{
  // A polygon's point straight from the method; the rest as execute.
  if (geometry && geometry->get_geometry_type() == Geometry::enum_polygon && !geometry->is_empty())
    return polygon_label_point_(static_cast<const Polygon&>(*geometry));
  return Operator_label_point::execute_xy(geometry);
}

std::shared_ptr<Geometry>
Operator_label_point_local::label_point(const std::shared_ptr<Geometry>& geometry)
{
  if (!geometry)
    throw_invalid_argument_exception("null pointer is not allowed");
  const int type = geometry->get_geometry_type();
  if (type == Geometry::enum_point)
    return geometry;
  if (geometry->is_empty())
    return std::make_shared<Point>(geometry->get_description());
  switch (type) {
  case Geometry::enum_envelope: {
    Envelope_2D e;
    geometry->query_envelope(e);
    return std::make_shared<Point>(e.get_center());
  }
  case Geometry::enum_multi_point: {
    Envelope_2D e;
    geometry->query_envelope(e);
    return std::make_shared<Point>(
        Operator_proximity_2D::local()
            ->get_nearest_coordinate(*geometry, e.get_center(), false, false)
            .get_coordinate());
  }
  case Geometry::enum_polyline:
    return std::make_shared<Point>(polyline_label_point(static_cast<const Polyline&>(*geometry)));
  case Geometry::enum_polygon:
    return std::make_shared<Point>(polygon_label_point_(static_cast<const Polygon&>(*geometry)));
  default:
    throw_invalid_argument_exception("geometry is not supported");
  }
}

std::vector<double> Operator_label_point_local::probe_fractions(int candidate)
{
  std::vector<double> f;
  if (candidate == 1 || candidate == 3) {
    double x = candidate == 1 ? 0.25 : 0.75;
    const double step = candidate == 1 ? -0.01 : 0.01;
    for (int k = 0; k < 15; ++k, x += step)
      f.push_back(x);
    return f;
  }
  // Outwards from the middle, alternating sides. The offset is accumulated
  // in doubles so that the 21st fraction falls just below 0.3 and ends the
  // search at 20 tries.
  double offset = 0.0;
  f.push_back(0.5);
  for (int k = 1;; ++k) {
    offset += 0.01;
    const double x = k % 2 == 1 ? 0.5 + offset : 0.5 - offset;
    if (x < 0.3 || x > 0.7)
      break;
    f.push_back(x);
  }
  return f;
}

Point_2D Operator_label_point_local::calculate_centroid_of_ring(const Polygon& polygon, int path,
                                                                double tolerance)
{
  Rings rings;
  rings.read(polygon);
  return ring_centroid(rings, path, tolerance);
}

std::array<Point_2D, 3> Operator_label_point_local::calculate_first_paracentroids(
    const Polygon& polygon, const std::array<double, 3>& xs, double tolerance)
{
  Rings rings;
  rings.read(polygon);
  Envelope_2D e;
  polygon.query_envelope(e);
  Prober prober;
  const double at[3] = {xs[0], xs[1], xs[2]};
  Point_2D out[3];
  first_paracentroids(rings, prober, e, at, tolerance, out);
  return {out[0], out[1], out[2]};
}

Operator_label_point_local::First_answers Operator_label_point_local::calculate_first_answers(
    const Polygon& polygon, const std::array<double, 3>& xs, double tolerance)
{
  Envelope_2D e;
  polygon.query_envelope(e);
  const double at[3] = {xs[0], xs[1], xs[2]};
  First_pass first;
  const bool planned = polygon.get_path_count() == 1 && plan_first_pass(e, at, tolerance, first);
  Rings rings;
  rings.read(polygon, &e, planned ? &first : nullptr);
  Prober prober;
  Point_2D out[3];
  First_answers answers;
  answers.walked = first.holds(rings);
  if (answers.walked) {
    answers.centroid = centroid_from_sums(first.p0, first.sums, tolerance);
    first_paracentroids_from(rings, prober, e, first, tolerance, out);
  } else {
    answers.centroid = ring_centroid(rings, 0, tolerance);
    first_paracentroids(rings, prober, e, at, tolerance, out);
  }
  answers.middles = {out[0], out[1], out[2]};
  return answers;
}

Point_2D Operator_label_point_local::calculate_paracentroid(const Polygon& polygon, double x,
                                                            double tolerance)
{
  Rings rings;
  rings.read(polygon);
  Envelope_2D e;
  polygon.query_envelope(e);
  Prober prober;
  return prober.paracentroid(rings, e, x, tolerance);
}

double Operator_label_point_local::distance_to_boundary(const Polygon& polygon, const Point_2D& q)
{
  Rings rings;
  rings.read(polygon);
  return depth_of(rings, polygon, q, 0.0).distance;
}

std::vector<int> Operator_label_point_local::sides_of(const Polygon& polygon,
                                                      const std::vector<Point_2D>& points,
                                                      double tolerance)
{
  Rings rings;
  Envelope_2D extent;
  polygon.query_envelope(extent);
  rings.read(polygon, &extent);
  std::vector<int> sides(points.size());
  std::size_t i = 0;
  for (; i + batch <= points.size(); i += batch) {
    Point_2D queries[batch];
    double tolerances[batch];
    for (std::size_t p = 0; p < batch; ++p) {
      queries[p] = points[i + p];
      tolerances[p] = tolerance;
    }
    Depth depths[batch];
    depths_of(rings, polygon, queries, tolerances, depths);
    for (std::size_t p = 0; p < batch; ++p)
      sides[i + p] = depths[p].where;
  }
  for (; i < points.size(); ++i)
    sides[i] = depth_of(rings, polygon, points[i], tolerance).where;
  return sides;
}

Point_2D Operator_label_point_local::polygon_label_point_(const Polygon& input)
{
  // The envelope is read once: every query of it takes the geometry's lock.
  Envelope_2D extent;
  input.query_envelope(extent);
  // The probes' tolerance, and the one the proximity operator takes for its
  // interior test (inside or on the boundary), both from the one extent.
  double tolerance = 0.0, interior_tolerance = 0.0;
  Internal_utils::calculate_tolerances_from_geometry(nullptr, extent, tolerance,
                                                     interior_tolerance);
  // The probes cut lines only: curves are flattened within the tolerance.
  std::shared_ptr<Geometry> flat;
  const Polygon* polygon = &input;
  if (input.has_non_linear_segments()) {
    flat = Operator_densify::local()->execute(std::shared_ptr<Geometry>(input.clone()), 0.0,
                                              tolerance, 0.0, nullptr);
    polygon = static_cast<const Polygon*>(flat.get());
    polygon->query_envelope(extent);
    // The interior test's tolerance is the flattened polygon's.
    interior_tolerance = Internal_utils::calculate_tolerance_from_geometry(nullptr, extent, false);
  }
  static const std::vector<double> fractions[3] = {probe_fractions(1), probe_fractions(2),
                                                   probe_fractions(3)};
  constexpr std::size_t probes = batch - 1;
  // A polygon of one ring with no side at zero has its box for the ring's
  // (below), so its three first probes are known before its edges are read.
  First_pass first;
  bool planned = false;
  if (polygon->get_path_count() == 1 && extent.xmin != 0.0 && extent.xmax != 0.0 &&
      extent.ymin != 0.0 && extent.ymax != 0.0) {
    double at[probes];
    for (std::size_t c = 0; c < probes; ++c)
      at[c] = extent.xmin + fractions[c][0] * (extent.xmax - extent.xmin);
    planned = plan_first_pass(extent, at, tolerance, first);
  }
  Scratch& work = scratch();
  Rings& rings = work.rings;
  const Scratch_trim trim{rings};
  rings.read(*polygon, &extent, planned ? &first : nullptr);
  const bool first_holds = first.holds(rings);
  Envelope_2D e;
  e.set_empty();
  if (rings.starts.size() == 2 && !rings.has_nan && extent.xmin != 0.0 && extent.xmax != 0.0 &&
      extent.ymin != 0.0 && extent.ymax != 0.0) {
    // One ring: its box is the polygon's. With no side at zero no minimum
    // or maximum can come out as the other zero, so the values are the
    // same to the bit.
    e = extent;
  } else if (rings.has_nan) {
    for (int i = rings.starts[0]; i < rings.starts[1]; ++i)
      e.merge(rings.vertex(static_cast<std::size_t>(i)));
  } else {
    // Without NaNs merging is taking minima and maxima, written as selects.
    e.merge(rings.vertex(static_cast<std::size_t>(rings.starts[0])));
    for (int i = rings.starts[0] + 1; i < rings.starts[1]; ++i) {
      const Point_2D v = rings.vertex(static_cast<std::size_t>(i));
      e.xmin = v.x < e.xmin ? v.x : e.xmin;
      e.xmax = v.x > e.xmax ? v.x : e.xmax;
      e.ymin = v.y < e.ymin ? v.y : e.ymin;
      e.ymax = v.y > e.ymax ? v.y : e.ymax;
    }
  }
  const Point_2D g = first_holds ? centroid_from_sums(first.p0, first.sums, tolerance)
                                 : ring_centroid(rings, 0, tolerance);
  if (std::isnan(g.x))
    return e.get_center();
  if (polygon->get_point_count() < 4)
    return g;

  struct Candidate {
    Point_2D point;
    // A spared candidate's bound on it, negated: below every depth.
    double depth;
    double sqr_to_centroid;
    int id;
  };
  Candidate candidates[4];
  std::size_t candidate_count = 0;
  Prober& prober = work.prober;
  auto probe = [&](double f) {
    return prober.paracentroid(rings, extent, e.xmin + f * (e.xmax - e.xmin), tolerance);
  };
  // Every probe but the first of each candidate depends on the one before;
  // the three first probes pick their edges in one pass, and they and the
  // centroid are measured together.
  Point_2D firsts[batch] = {g};
  if (first_holds) {
    // One ring without NaNs and with no side at zero: e is the extent the
    // probes were placed on.
    first_paracentroids_from(rings, prober, extent, first, tolerance, firsts + 1);
  } else {
    double xs[probes];
    for (std::size_t c = 0; c < probes; ++c)
      xs[c] = e.xmin + fractions[c][0] * (e.xmax - e.xmin);
    first_paracentroids(rings, prober, extent, xs, tolerance, firsts + 1);
  }
  Depth first_depths[batch];
  depths_of(rings, *polygon, firsts, {interior_tolerance, tolerance, tolerance, tolerance},
            first_depths, first_holds ? &first : nullptr, first_holds && first.bounded);
  bool any_spared = false;
  const Depth centroid = first_depths[0];
  const bool centroid_inside = centroid.where != 0 || centroid.distance == 0.0;
  if (centroid_inside)
    candidates[candidate_count++] = {g, centroid.distance, 0.0, 0};
  for (int c = 1; c <= 3; ++c) {
    // Most candidates take their first probe, measured with the centroid:
    // as the tries below take it at once. A spared one lies inside, clear
    // of the tolerance, with its bound for a distance negated, and its
    // depth is measured below only if it could win with it.
    const Depth& first_at = first_depths[c];
    const double first_depth = first_at.distance;
    if ((first_depth > tolerance || first_depth < 0.0) && first_at.where == 1) {
      candidates[candidate_count++] = {firsts[c], first_depth, Point_2D::sqr_distance(firsts[c], g),
                                       c};
      any_spared = any_spared || first_depth < 0.0;
      continue;
    }
    Point_2D best(nan_value, nan_value);
    double best_depth = -1.0;
    const std::vector<double>& tries = fractions[c - 1];
    for (std::size_t k = 0; k < tries.size(); ++k) {
      const Point_2D q = k == 0 ? firsts[c] : probe(tries[k]);
      const Depth at = k == 0 ? first_depths[c] : depth_of(rings, *polygon, q, tolerance);
      const double d = at.distance;
      if (d > tolerance && at.where == 1) {
        best = q;
        best_depth = d;
        break;
      }
      if (d > best_depth) {
        best_depth = d;
        best = q;
      }
    }
    candidates[candidate_count++] = {best, best_depth, Point_2D::sqr_distance(best, g), c};
  }
  // Nearer the centroid first; equal values keep their order.
  for (std::size_t i = 0; i < candidate_count; ++i)
    for (std::size_t j = 0; j + 1 < candidate_count - i; ++j)
      if (candidates[j].sqr_to_centroid > candidates[j + 1].sqr_to_centroid)
        std::swap(candidates[j], candidates[j + 1]);
  static const double weights[4] = {2.0, 1.66666666, 1.33333333, 1.0};
  const int first_position = centroid_inside ? 0 : 1;
  double best_score = 0.0;
  int winner = -1;
  for (;;) {
    // The first of the highest scores wins; a spared candidate's is below
    // zero, below any other. Its real score is no higher than its bound's
    // (a depth no deeper than the bound, and the same weight, round no
    // higher), so one whose bound is below the others' winning score, or
    // equal to it and after the winner, cannot win, whatever its depth:
    // the winner among the rest is the winner.
    best_score = 0.0;
    winner = -1;
    for (std::size_t i = 0; i < candidate_count; ++i) {
      const double score = candidates[i].depth * weights[first_position + i];
      if (score > best_score) {
        best_score = score;
        winner = static_cast<int>(i);
      }
    }
    if (!any_spared)
      break;
    // A bound made tighter leaves the scores as they were; only a depth
    // measured has them taken again.
    std::size_t open = candidate_count;
    for (;;) {
      open = candidate_count;
      for (std::size_t i = 0; i < candidate_count && open == candidate_count; ++i) {
        const double bound = -candidates[i].depth * weights[first_position + i];
        if (candidates[i].depth < 0.0 &&
            !(winner >= 0 &&
              (bound < best_score || (bound == best_score && static_cast<int>(i) > winner))))
          open = i;
      }
      if (open == candidate_count)
        break;
      candidates[open].depth = spared_depth(rings, candidates[open].point, -candidates[open].depth);
      if (candidates[open].depth >= 0.0)
        break;
    }
    if (open == candidate_count)
      break;
  }
  if (winner >= 0)
    return candidates[winner].point;
  const int fallback = centroid_inside ? 0 : 1;
  for (std::size_t i = 0; i < candidate_count; ++i)
    if (candidates[i].id == fallback)
      return candidates[i].point;
  return g;
}

} // namespace Geometry
} // namespace Wexo_ostrel
