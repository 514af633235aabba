// The planar buffer. Arcs are runs of one circle template scaled and
// shifted, so no trigonometry is evaluated per vertex; offsets are computed
// in coordinates local to a path's first vertex to keep precision far from
// the origin; negative buffers of areas are built as holes of the buffered
// outside inside an enclosing rectangle.
#include "construct/bufferer.h"

#include "construct/convex_hull.h"
#include "construct/generalizer.h"
#include "geometry/envelope.h"
#include "geometry/geometry_cursor.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_generalize.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_union.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/transformation_2d.h"
#include "model/internal_utils.h"
#include "index/thread_scratch.h"
#include "model/multi_path_impl.h"
#include "overlay/topological_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.14159265358979323846;
// 1 − cos(π/12): the deviation of a 12-gon on the unit circle, the coarsest
// circle the buffer makes.
constexpr double twelve_gon_deviation = 0.03407417371093169;
const char* const entry_text = "Geometry::Bufferer::Buffer";

Point_2D left_normal(const Point_2D& v)
{
  return Point_2D(-v.y, v.x);
}

// v scaled to length 1, (1, 0) for a zero vector, as Point_2D::normalize
// makes it.
Point_2D unit_vector(const Point_2D& v)
{
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0)
    return Point_2D(1.0, 0.0);
  return Point_2D(v.x / length, v.y / length);
}

Multi_path_impl& impl_of(Multi_path& mp)
{
  return *static_cast<Multi_path_impl*>(mp.get_impl_());
}
const Multi_path_impl& impl_of(const Multi_path& mp)
{
  return *static_cast<const Multi_path_impl*>(mp.get_impl_());
}

// Distances against one bound through their squares: squares clearly
// above or below the bound's square decide by themselves, and only those
// within rounding of it take the root, so the verdicts are those of the
// distances. A square too small to hold its precision leaves every verdict
// to the root.
class Distance_bound {
public:
  explicit Distance_bound(double bound) : m_bound(bound)
  {
    const double square = bound * bound;
    if (square > 1e-290) {
      m_below = square * (1.0 - 1e-9);
      m_above = square * (1.0 + 1e-9);
    }
  }
  // Point_2D::distance(p, q) <= bound.
  bool at_most(const Point_2D& p, const Point_2D& q) const
  {
    const double d2 = Point_2D::sqr_distance(p, q);
    if (d2 > m_above)
      return false;
    if (d2 < m_below)
      return true;
    return std::sqrt(d2) <= m_bound;
  }
  // Point_2D::distance(p, q) < bound.
  bool less(const Point_2D& p, const Point_2D& q) const
  {
    const double d2 = Point_2D::sqr_distance(p, q);
    if (d2 > m_above)
      return false;
    if (d2 < m_below)
      return true;
    return std::sqrt(d2) < m_bound;
  }

  // Whether every pair of neighbours round the ring xy[0 .. n - 1] lies
  // clearly farther apart than the bound, so that at_most is false for
  // each without a root.
  bool all_neighbours_beyond(const Point_2D* xy, int n) const
  {
    if (n < 2)
      return false;
    bool beyond = Point_2D::sqr_distance(xy[n - 1], xy[0]) > m_above;
    int i = 0;
#if defined(__SSE2__)
    {
      const __m128d above = _mm_set1_pd(m_above);
      __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
      for (; i + 2 < n; i += 2) {
        const __m128d p0 = _mm_loadu_pd(&xy[i].x), p1 = _mm_loadu_pd(&xy[i + 1].x);
        const __m128d p2 = _mm_loadu_pd(&xy[i + 2].x);
        const __m128d dx = _mm_sub_pd(_mm_unpacklo_pd(p0, p1), _mm_unpacklo_pd(p1, p2));
        const __m128d dy = _mm_sub_pd(_mm_unpackhi_pd(p0, p1), _mm_unpackhi_pd(p1, p2));
        const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        all = _mm_and_pd(all, _mm_cmpgt_pd(d2, above));
      }
      beyond = beyond && _mm_movemask_pd(all) == 3;
    }
#endif
    for (; i + 1 < n && beyond; ++i)
      beyond = Point_2D::sqr_distance(xy[i], xy[i + 1]) > m_above;
    return beyond;
  }

private:
  double m_bound;
  double m_below = 0.0;
  double m_above = std::numeric_limits<double>::infinity();
};

Point_2D envelope_center(const Envelope_2D& e)
{
  return Point_2D(0.5 * (e.xmin + e.xmax), 0.5 * (e.ymin + e.ymax));
}

// Whether each hole of the polygon follows the exterior ring that holds it,
// as far as that shows without testing where the rings lie: true where the
// polygon has no holes, or one exterior ring that comes first.
bool holes_follow_their_rings(const Polygon& polygon)
{
  int exteriors = 0;
  bool holes = false;
  for (int i = 0; i < polygon.get_path_count(); ++i) {
    if (polygon.calculate_ring_area_2D(i) > 0.0)
      ++exteriors;
    else if (exteriors == 0)
      return false;
    else
      holes = true;
  }
  return !holes || exteriors == 1;
}

} // namespace

// The pieces of a polygon: each exterior ring with the holes that follow it.
class Geometry_cursor_for_polygon final : public Geometry_cursor {
public:
  explicit Geometry_cursor_for_polygon(Bufferer* bufferer) : m_bufferer(bufferer) {}
  std::shared_ptr<Geometry> next() override
  {
    const Polygon& polygon = static_cast<const Polygon&>(*m_bufferer->m_geometry);
    const int count = polygon.get_path_count();
    if (m_index >= count)
      return nullptr;
    const int first = m_index;
    if (!(polygon.calculate_ring_area_2D(first) > 0.0))
      throw_internal_error_exception("release assert");
    int end = first + 1;
    while (end < count && !(polygon.calculate_ring_area_2D(end) > 0.0))
      ++end;
    m_index = end;
    return m_bufferer->buffer_polygon_impl_(polygon, first, end);
  }
  int get_geometry_ID() override { return 0; }

private:
  Bufferer* m_bufferer;
  int m_index = 0;
};

// The pieces of a polyline: each path, or a run of open paths each starting
// exactly where the previous one ends, offset as one path.
class Geometry_cursor_for_polyline final : public Geometry_cursor {
public:
  explicit Geometry_cursor_for_polyline(Bufferer* bufferer)
      : m_bufferer(bufferer), m_filter(bufferer->m_b_polyline_prepared_with_simplify)
  {
  }
  std::shared_ptr<Geometry> next() override
  {
    const Polyline& polyline = static_cast<const Polyline&>(*m_bufferer->m_geometry);
    const Multi_path_impl& impl = impl_of(polyline);
    const int count = polyline.get_path_count();
    while (m_index < count) {
      const int first = m_index++;
      int last = first;
      if (!impl.is_closed_path_in_xy_plane(first)) {
        while (m_index < count && !impl.is_closed_path_in_xy_plane(m_index) &&
               polyline.get_path_size(m_index) > 0 && polyline.get_path_size(last) > 0 &&
               polyline.get_xy(polyline.get_path_start(m_index)) ==
                   polyline.get_xy(polyline.get_path_end(last) - 1)) {
          last = m_index++;
        }
      }
      std::shared_ptr<Geometry> piece;
      if (last == first) {
        piece = m_bufferer->buffer_polyline_path_(polyline, first, m_filter);
      } else {
        Polyline joined(polyline.get_description());
        joined.add_path(polyline, first, true);
        for (int p = first + 1; p <= last; ++p)
          joined.add_segments_from_path(polyline, p, 0, polyline.get_segment_count(p), false);
        piece = m_bufferer->buffer_polyline_path_(joined, 0, m_filter);
      }
      if (piece)
        return piece;
    }
    return nullptr;
  }
  int get_geometry_ID() override { return 0; }

private:
  Bufferer* m_bufferer;
  // Dents are filtered only from paths the planar simplify has made clean.
  bool m_filter;
  int m_index = 0;
};

void Bufferer::Ring::remove(int v)
{
  const int n = next[v], p = prev[v];
  next[p] = n;
  prev[n] = p;
  if (first == v)
    first = n;
  --count;
  if (count == 0)
    first = -1;
}

Bufferer::Bufferer()
{
  // The ring copy and its links run to tens of bytes a vertex; the
  // arrays of the last buffer on the thread are already mapped.
  Kept kept;
  if (Thread_scratch<Kept>::take(kept))
    m_ring = std::move(kept.ring);
}

Bufferer::~Bufferer()
{
  constexpr std::size_t kept_max = std::size_t(8) << 20;
  const std::size_t bytes =
      sizeof(Point_2D) * (m_ring.xy.capacity() + m_ring.direction.capacity()) +
      sizeof(int) * (m_ring.next.capacity() + m_ring.prev.capacity());
  if (bytes > kept_max)
    return;
  Kept kept;
  kept.ring = std::move(m_ring);
  Thread_scratch<Kept>::give(std::move(kept));
}

std::shared_ptr<Geometry>
Bufferer::Buffer(const std::shared_ptr<Geometry>& geometry, double distance,
                 const std::shared_ptr<Spatial_reference>& spatial_reference, double max_deviation,
                 int max_vertex_in_complete_circle, Progress_tracker* progress_tracker)
{
  if (!geometry || max_deviation < 0.0)
    throw_invalid_argument_exception(entry_text);
  // A NaN or infinite distance would make rings of NaN coordinates.
  if (!std::isfinite(distance))
    throw_invalid_argument_exception(entry_text);
  if (geometry->is_empty())
    return std::make_shared<Polygon>(geometry->get_description());

  Bufferer b;
  b.m_geometry = geometry;
  b.m_geometry_type = geometry->get_geometry_type();
  if (progress_tracker != nullptr)
    b.m_progress_tracker = *progress_tracker;
  b.m_spatial_reference = spatial_reference;
  b.m_distance = distance;

  Envelope_2D env;
  geometry->query_loose_envelope(env);
  if (distance > 0.0)
    env.inflate(distance, distance);
  b.m_tolerance =
      Internal_utils::calculate_tolerance_from_geometry(spatial_reference.get(), env, true);
  b.m_small_tolerance = Internal_utils::calculate_tolerance_from_geometry(nullptr, env, true);
  b.m_cleanup_tolerance = b.m_small_tolerance;

  const double r = std::fabs(distance);
  b.m_abs_distance = r;
  b.m_abs_distance_reversed = r != 0.0 ? 1.0 / r : 0.0;

  int n = max_vertex_in_complete_circle < 1 ? 96 : max_vertex_in_complete_circle;
  const double e = (std::isnan(max_deviation) || max_deviation == 0.0)
                       ? r * 1e-5
                       : std::min(max_deviation, r * 0.5);
  double u;
  if (n < 12) {
    n = 12;
    u = twelve_gon_deviation;
  } else {
    u = 1.0 - std::cos(pi / n);
  }
  b.m_max_deviation = r * u;
  if (r * u <= e) {
    b.m_max_deviation = e;
    const double t = pi / std::acos(1.0 - e / r);
    if (t < n - 1) {
      n = static_cast<int>(t);
      if (n < 12) {
        n = 12;
        b.m_max_deviation = r * twelve_gon_deviation;
      }
    }
  }
  b.m_max_vertex_in_complete_circle = n;
  b.m_filter_tolerance = std::min(b.m_max_deviation * 0.25, b.m_small_tolerance);
  std::shared_ptr<Geometry> result = b.buffer_();
  // The cleanup leaves a ring that touches itself at a vertex as one ring,
  // which is simple by the feature rules but not by the OGC ones, where
  // each loop is a ring of its own. Such touches come only from offsets
  // meeting exactly, so the split is rarely needed.
  if (result->get_geometry_type() == Geometry::enum_polygon && result != b.m_untouched_result &&
      has_ring_touching_itself_(static_cast<const Polygon&>(*result)))
    result = Operator_simplify_OGC::local()->execute(result, spatial_reference, true,
                                                     &b.m_progress_tracker);
  return result;
}

bool Bufferer::has_ring_touching_itself_(const Polygon& polygon)
{
  // One pass per ring over a hash table open on the coordinates' bits, so
  // that the test costs little beside the buffer itself.
  std::vector<Point_2D> xy;
  std::vector<int> slots;
  for (int i = 0; i < polygon.get_path_count(); ++i) {
    const int start = polygon.get_path_start(i), size = polygon.get_path_size(i);
    xy.resize(static_cast<std::size_t>(size));
    polygon.query_coordinates(xy.data(), size, start, start + size);
    std::size_t mask = 15;
    while (mask < 2u * static_cast<std::size_t>(size))
      mask = 2 * mask + 1;
    slots.assign(mask + 1, -1);
    for (int v = 0; v < size; ++v) {
      const Point_2D& p = xy[static_cast<std::size_t>(v)];
      // Adding 0 turns -0 into +0, which compare equal.
      const double x = p.x + 0.0, y = p.y + 0.0;
      std::uint64_t bx, by;
      std::memcpy(&bx, &x, sizeof bx);
      std::memcpy(&by, &y, sizeof by);
      std::uint64_t h =
          bx * 0x9E3779B97F4A7C15ull ^ (by + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
      h ^= h >> 31;
      std::size_t k = static_cast<std::size_t>(h) & mask;
      for (; slots[k] >= 0; k = (k + 1) & mask)
        if (xy[static_cast<std::size_t>(slots[k])] == p)
          return true;
      slots[k] = v;
    }
  }
  return false;
}

std::shared_ptr<Polygon> Bufferer::empty_polygon_() const
{
  return std::make_shared<Polygon>(m_geometry->get_description());
}

std::shared_ptr<Geometry> Bufferer::buffer_()
{
  const int type = m_geometry->get_geometry_type();
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(m_geometry->get_description());
    polyline->add_segment(static_cast<const Segment&>(*m_geometry), true);
    m_geometry = polyline;
    m_geometry_type = Geometry::enum_polyline;
    return buffer_();
  }
  // A line's band is twice the distance wide and is nothing only when no
  // wider than the tolerance; points are nothing up to the tolerance itself.
  const double least = type == Geometry::enum_polyline ? 0.5 * m_tolerance : m_tolerance;
  if (m_distance <= least) {
    if (type != Geometry::enum_polygon && type != Geometry::enum_envelope)
      return empty_polygon_();
    if (m_distance <= 0.0) {
      Envelope_2D e;
      m_geometry->query_envelope(e);
      if (e.get_width() <= 2.0 * m_abs_distance || e.get_height() <= 2.0 * m_abs_distance)
        return empty_polygon_();
    }
  }
  switch (type) {
  case Geometry::enum_point:
    return buffer_point_();
  case Geometry::enum_envelope:
    return buffer_envelope_();
  case Geometry::enum_multi_point:
    return buffer_multi_point_();
  case Geometry::enum_polyline:
    return buffer_polyline_();
  case Geometry::enum_polygon:
    return buffer_polygon_();
  default:
    throw_internal_error_exception("");
  }
}

int Bufferer::calc_n_(int min_n) const
{
  if (m_max_deviation == 0.0)
    return m_max_vertex_in_complete_circle;
  const double x = 1.0 - m_max_deviation * std::fabs(m_abs_distance_reversed);
  double v;
  if (x < -1.0) {
    v = min_n;
  } else {
    v = 2.0 * pi / std::acos(x) + 0.5;
    if (v < min_n)
      v = min_n;
  }
  return static_cast<int>(std::min(v, static_cast<double>(m_max_vertex_in_complete_circle)));
}

void Bufferer::generate_circle_template_()
{
  if (!m_circle_template.empty())
    return;
  int q = (calc_n_(4) + 3) / 4;
  if ((q & (1 << 29)) != 0)
    throw_invalid_argument_exception("");
  m_close_to_ends = 10.0 * m_tolerance;
  // The cleanup merges vertices nearer than its tolerance, and once it has
  // anything to snap it clusters at 2√2 times that; along an arc whose
  // vertices lie closer it merges them one into the next until a whole cap
  // or corner is one point, which drags the ends of the offset lines with
  // it: a line buffered by a few tolerances lost about half its band. A
  // line's arcs therefore keep their vertices three cleanup tolerances
  // apart, and so do their first and last vertices from the join's ends;
  // a multipoint's circles, merged by the same cleanup, keep theirs apart
  // too. The buffers of areas take the template as it is: there only
  // corners collapse, never the band.
  if (m_geometry_type == Geometry::enum_polyline || m_geometry_type == Geometry::enum_multi_point) {
    // Neighbours π/(2q) apart lie 2r·sin(π/(4q)) apart: the most quarter
    // steps that keep them apart, in a double, for it far exceeds any int
    // at a distance well above the tolerance.
    const double sine = 1.5 * m_cleanup_tolerance * m_abs_distance_reversed;
    const double fit = sine < std::sqrt(0.5) ? 0.25 * pi / std::asin(sine) : 1.0;
    if (fit < q) {
      q = std::max(1, static_cast<int>(fit));
      m_close_to_ends = std::min(m_close_to_ends, 3.0 * m_cleanup_tolerance);
    }
  }
  m_circle_template_step = (pi / 2.0) / q;
  m_circle_template.resize(4 * q);
  // The cosine and sine pairs advance by one rotation each step, so that the
  // quarter points come out exact and the quarters mirror one another.
  const double cr = std::cos(m_circle_template_step), sr = std::sin(m_circle_template_step);
  double c = 1.0, s = 0.0;
  for (int i = 0; i < q; ++i) {
    m_circle_template[i] = Point_2D(c, -s);
    m_circle_template[q + i] = Point_2D(-s, -c);
    m_circle_template[2 * q + i] = Point_2D(-c, s);
    m_circle_template[3 * q + i] = Point_2D(s, c);
    const double cn = c * cr - s * sr;
    s = s * cr + c * sr;
    c = cn;
  }
}

void Bufferer::add_circle_(Multi_path& destination, const Point_2D& center)
{
  generate_circle_template_();
  const int n = m_circle_template.size();
  const double r = m_abs_distance;
  Multi_path_impl& dst = impl_of(destination);
  dst.reserve(destination.get_point_count() + n);
  dst.start_path(center + m_circle_template[0] * r);
  for (int i = 1; i < n; ++i) {
    dst.line_to(center + m_circle_template[i] * r);
    progress_();
  }
}

inline bool Bufferer::in_template_sector_(const Point_2D& v, int k) const
{
  const int n = m_circle_template.size();
  const Point_2D* t = m_circle_template.data();
  const double margin = 1e-9 * (std::fabs(v.x) + std::fabs(v.y));
  return t[k].cross_product(v) < -margin && t[k + 1 == n ? 0 : k + 1].cross_product(v) > margin;
}

void Bufferer::add_join_(Multi_path& destination, const Point_2D& center, const Point_2D& from,
                         const Point_2D& to, bool start_path, bool add_end_point)
{
  generate_circle_template_();
  const int n = m_circle_template.size();
  const double r = m_abs_distance;
  const double rr = m_abs_distance_reversed;
  const Point_2D a = (from - center) * rr;
  const Point_2D b = (to - center) * rr;
  // A distance so small that its reciprocal overflows (below about 5.6e-309)
  // leaves a and b infinite or NaN, without a direction: the join is then
  // the chord. Left to the angles, a NaN would index far outside the
  // template.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    m_last_sector.valid = false;
    if (start_path)
      impl_of(destination).start_path(from);
    if (add_end_point)
      impl_of(destination).line_to(to);
    return;
  }
  // The template steps clockwise from (1, 0): the direction at angle θ
  // falls at u = n − θ / step, and the join takes the template vertices
  // from ⌈u(a)⌉ to ⌊u(b)⌋, past n where it wraps. Where both directions lie
  // clearly inside sectors of the template those follow from the sectors
  // alone, and within one sector from which way b turns from a; the angles
  // decide only near a template direction or when a and b nearly agree.
  int dindex_from = 0, dindex_to = -1;
  int ka = 0, kb = 0;
  // Along a run of outer corners each join mostly starts in the direction
  // the one before ended in: its sector is known.
  const bool known = m_last_sector.valid && a == m_last_sector.v;
  bool settled = known ? m_last_sector.found : template_sector_(a, ka);
  if (known)
    ka = m_last_sector.k;
  m_last_sector.valid = false;
  if (settled) {
    // Mostly b turned less than a template step from a and lies clearly in
    // a's sector still: the sectors do not overlap, and with steps well
    // above the error of its first guess template_sector_ reaches that
    // sector within its tries and places b there by the same test.
    settled = m_circle_template_step > 0.01 && in_template_sector_(b, ka);
    if (settled)
      kb = ka;
    else
      settled = template_sector_(b, kb);
    // Field by field: a whole Sector put together on the stack is copied
    // through loads that straddle its parts' stores, which stalls.
    m_last_sector.v = b;
    m_last_sector.k = kb;
    m_last_sector.found = settled;
    m_last_sector.valid = true;
  }
  // In one sector: b counter-clockwise from a has the smaller u, and the
  // join wraps round.
  bool wraps = kb < ka;
  if (settled && ka == kb) {
    const double turn = a.cross_product(b);
    const double margin =
        1e-9 * (std::fabs(a.x) + std::fabs(a.y)) * (std::fabs(b.x) + std::fabs(b.y));
    settled = turn > margin || turn < -margin;
    wraps = turn > 0.0;
  }
  if (settled) {
    dindex_from = ka + 1;
    dindex_to = wraps ? kb + n : kb;
  } else {
    double a1 = std::atan2(a.y, a.x) / m_circle_template_step;
    if (a1 < 0.0)
      a1 += n;
    const double u1 = n - a1;
    double a2 = std::atan2(b.y, b.x) / m_circle_template_step;
    if (a2 < 0.0)
      a2 += n;
    double u2 = n - a2;
    if (u2 < u1)
      u2 += n;
    dindex_from = static_cast<int>(std::ceil(u1));
    dindex_to = static_cast<int>(u2);
  }
  Multi_path_impl& dst = impl_of(destination);
  if (start_path)
    dst.start_path(from);
  // Template vertices that nearly coincide with the ends would make
  // needless short segments.
  const Distance_bound close(m_close_to_ends);
  // The indices run below 2n: one subtraction wraps them, where a
  // division would cost more than the rest of a short join.
  auto wrap = [n](int k) { return k < n ? k : k - n < n ? k - n : k % n; };
  if (close.less(center + m_circle_template[wrap(dindex_from)] * r, from))
    ++dindex_from;
  if (close.less(center + m_circle_template[wrap(dindex_to)] * r, to))
    --dindex_to;
  for (int k = dindex_from; k <= dindex_to; ++k) {
    dst.line_to(center + m_circle_template[wrap(k)] * r);
    progress_();
  }
  if (add_end_point)
    dst.line_to(to);
}

bool Bufferer::template_sector_(const Point_2D& v, int& k) const
{
  const int n = m_circle_template.size();
  const Point_2D* t = m_circle_template.data();
  // A first guess from a rough angle (within a few thousandths of a radian,
  // well under a template step), clockwise from (1, 0); the template
  // directions themselves then place v.
  const double ax = std::fabs(v.x), ay = std::fabs(v.y);
  const double big = std::max(ax, ay);
  if (!(big > 0.0) || !std::isfinite(big))
    return false;
  const double z = std::min(ax, ay) / big;
  double angle = z * (0.7853981633974483 + 0.273 * (1.0 - z));
  if (ay > ax)
    angle = 0.5 * pi - angle;
  if (v.x < 0.0)
    angle = pi - angle;
  // Counter-clockwise angle in [0, 2π), and the clockwise one from it.
  if (v.y < 0.0)
    angle = 2.0 * pi - angle;
  const double clockwise = angle > 0.0 ? 2.0 * pi - angle : 0.0;
  k = static_cast<int>(clockwise / m_circle_template_step);
  if (k >= n)
    k = n - 1;
  // Far enough from both sector edges that neither the rounding of the
  // angle nor that of the template can put v on the other side.
  const double margin = 1e-9 * (ax + ay);
  for (int tries = 0; tries < 3; ++tries) {
    const double before = t[k].cross_product(v);
    const double after = t[k + 1 == n ? 0 : k + 1].cross_product(v);
    if (before < -margin && after > margin)
      return true;
    if (!(before < -margin) && !(after > margin))
      return false;
    // Still counter-clockwise of k: step back; clockwise past k + 1: on.
    k = !(before < -margin) ? (k == 0 ? n - 1 : k - 1) : (k + 1 == n ? 0 : k + 1);
  }
  return false;
}

inline bool Bufferer::is_gap_(const Point_2D& a, const Point_2D& b, const Point_2D& c) const
{
  const double r = m_abs_distance;
  const Point_2D ac = c - a;
  const double l2 = ac.sqr_length();
  const double d = r * r - l2 * 0.25;
  if (!(d > 0.0))
    return false;
  const double h = std::sqrt(d);
  // ac normalized here as Point_2D::normalize does it, (1, 0) when a and
  // c coincide.
  const double length = ac.length();
  const Point_2D n = length == 0.0 ? Point_2D(1.0, 0.0) : Point_2D(ac.x / length, ac.y / length);
  const double s = (b.x - a.x) * n.y - n.x * (b.y - a.y);
  return r <= h + s;
}

inline bool Bufferer::joins_run_(const Point_2D& a, const Point_2D& b, const Point_2D& n) const
{
  // The signs of the cross and dot products do not depend on the lengths,
  // so the directions need no normalizing.
  const Point_2D u = b - a, w = n - b;
  const double cross = u.cross_product(w);
  const bool left = cross > 0.0 || (cross == 0.0 && u.dot_product(w) >= 0.0);
  return left && is_gap_(a, b, n);
}

void Bufferer::filter_path_(Ring& ring, int dir)
{
  if (ring.count < 3)
    return;
  const std::vector<int>& fwd = dir > 0 ? ring.next : ring.prev;
  const std::vector<int>& bwd = dir > 0 ? ring.prev : ring.next;
  const std::vector<Point_2D>& xy = ring.xy;
  const int steps = ring.count;
  int b = ring.first;
  int a = bwd[b];
  // The run is every vertex strictly between the anchor a and b.
  bool pending = false;
  for (int i = 0; i < steps && ring.count >= 3; ++i) {
    const int n = fwd[b];
    if (a == n)
      break;
    for (;;) {
      if (joins_run_(xy[a], xy[b], xy[n])) {
        pending = true;
        break;
      }
      if (!pending) {
        a = b;
        break;
      }
      // The dent may have begun before the anchor: move it back while the
      // old anchor lies in the gap too, then look at b again.
      const int p = bwd[a];
      if (p != b && p != n &&
          (is_gap_(xy[p], xy[a], xy[b]) ||
           (is_gap_(xy[p], xy[a], xy[n]) && is_gap_(xy[p], xy[b], xy[n])))) {
        a = p;
        continue;
      }
      collapse_run_(ring, a, b, dir);
      pending = false;
      a = b;
      break;
    }
    b = n;
  }
  if (pending && ring.count >= 3)
    collapse_run_(ring, a, b, dir);
  filter_ring_close_points_(ring);
}

void Bufferer::collapse_run_(Ring& ring, int a, int b, int dir)
{
  const std::vector<int>& fwd = dir > 0 ? ring.next : ring.prev;
  const std::vector<int>& bwd = dir > 0 ? ring.prev : ring.next;
  const int last = bwd[b];
  if (last == a)
    return;
  const double r = m_abs_distance;
  const Point_2D pa = ring.xy[a], pb = ring.xy[b];
  const Point_2D chord = pb - pa;
  const double half = 0.5 * chord.length();
  const double h2 = r * r - half * half;
  // No arc of radius r spans the chord: the run cannot be replaced.
  if (!(h2 > 0.0) || half == 0.0)
    return;
  const double h = std::sqrt(h2);
  const double sagitta = r - h;
  auto remove_run = [&](bool keep_last) {
    for (int v = fwd[a]; v != last;) {
      const int nv = fwd[v];
      ring.remove(v);
      v = nv;
    }
    if (!keep_last)
      ring.remove(last);
  };
  // A shallow enough arc: the offset of the chord itself lies within the
  // deviation of the two circles about a and b that bound the true offset.
  if (sagitta <= m_max_deviation * 0.5) {
    remove_run(false);
    return;
  }
  const Point_2D mid = pa + chord * 0.5;
  Point_2D right(chord.y, -chord.x);
  right.normalize();
  // Every removed vertex must lie beyond both new edges, so that nothing
  // removed reaches closer than r to the cusp of the two circles, which
  // is then a point of the true offset.
  auto beyond_both = [&](const Point_2D& apex) {
    const Point_2D e1 = apex - pa, e2 = pb - apex;
    for (int v = fwd[a]; v != b; v = fwd[v])
      if (e1.cross_product(ring.xy[v] - pa) > 0.0 || e2.cross_product(ring.xy[v] - apex) > 0.0)
        return false;
    return true;
  };
  // An apex at depth t below the chord's midpoint puts the corner of the
  // offset on the dent's axis at the height r·√(1 + (t/half)²) − t above
  // the chord. On the arc (t = s) that is about a quarter of the sagitta
  // outside the cusp. The height is least, the cusp itself, at t = half²/h,
  // where both new edges touch the arc; but there the two offsets would
  // meet exactly at their ends, which the cleanup finds only by chance, and
  // the loop left through the apex makes the cracking fall back to its
  // slow path. So the apex goes to the depth that puts the corner a quarter
  // of the deviation outside the cusp, where the offsets cross cleanly.
  const double corner = -sagitta + r * std::sqrt(1.0 + (sagitta / half) * (sagitta / half));
  const double overshoot = std::sqrt(half * half + corner * corner) - r;
  double depth = sagitta;
  if (overshoot > m_max_deviation * 0.5) {
    const double rr = r + 0.25 * m_max_deviation;
    const double y = std::sqrt(rr * rr - half * half);
    const double k = h2 / (half * half);
    const double disc = y * y - k * (r * r - y * y);
    depth = (y - std::sqrt(std::max(disc, 0.0))) / k;
  }
  const Point_2D apex = mid + right * depth;
  if (!beyond_both(apex))
    return;
  remove_run(true);
  ring.xy[last] = apex;
}

void Bufferer::filter_ring_close_points_(Ring& ring) const
{
  if (ring.count < 2)
    return;
  // Walk once around, dropping each vertex that lies too close to the last
  // kept one; the closing pair is checked at the end.
  const Distance_bound tolerance(m_filter_tolerance);
  // A ring that has lost no vertex still runs in storage order; mostly no
  // two of its neighbours are near, and one scan over the array shows it.
  if (ring.count == static_cast<int>(ring.xy.size()) &&
      tolerance.all_neighbours_beyond(ring.xy.data(), ring.count))
    return;
  auto too_close = [&](const Point_2D& p, const Point_2D& q) { return tolerance.at_most(p, q); };
  int v = ring.first;
  int steps = ring.count;
  int kept = v;
  v = ring.next[v];
  for (int i = 1; i < steps; ++i) {
    const int nv = ring.next[v];
    if (too_close(ring.xy[v], ring.xy[kept]))
      ring.remove(v);
    else
      kept = v;
    v = nv;
  }
  while (ring.count > 1 && too_close(ring.xy[ring.prev[ring.first]], ring.xy[ring.first]))
    ring.remove(ring.prev[ring.first]);
}

void Bufferer::buffer_closed_path_(const Multi_path& geometry, int path, Multi_path& destination,
                                   bool filter, int dir)
{
  const int start = geometry.get_path_start(path);
  const int size = geometry.get_path_size(path);
  m_ring.xy.resize(static_cast<std::size_t>(size));
  geometry.query_coordinates(m_ring.xy.data(), size, start, start + size);
  buffer_ring_(destination, filter, dir);
}

void Bufferer::buffer_ring_(Multi_path& destination, bool filter, int dir)
{
  Ring& ring = m_ring;
  const int size = static_cast<int>(ring.xy.size());
  ring.next.resize(static_cast<std::size_t>(size));
  ring.prev.resize(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    ring.next[i] = i + 1 == size ? 0 : i + 1;
    ring.prev[i] = i == 0 ? size - 1 : i - 1;
  }
  ring.first = size > 0 ? 0 : -1;
  ring.count = size;
  filter_ring_close_points_(ring);

  const Point_2D first_point = size > 0 ? ring.xy[0] : Point_2D();
  auto too_small = [&] {
    if (ring.count >= 2)
      return false;
    if (dir > 0 && size > 0)
      add_circle_(destination, first_point);
    return true;
  };
  if (too_small())
    return;

  // Every slot, dropped vertices too, in storage order: nothing reads the
  // dropped ones again, and the plain loop needs no walk along the links.
  const Point_2D origin = ring.xy[ring.first];
  for (Point_2D& p : ring.xy)
    p -= origin;
  if (filter) {
    filter_path_(ring, dir);
    if (too_small())
      return;
  }

  const double r = m_abs_distance;
  const std::vector<int>& step = dir > 0 ? ring.next : ring.prev;
  // The steps' directions first, in a loop of their own: their roots and
  // quotients do not wait on one another there.
  const int steps = ring.count;
  ring.direction.resize(static_cast<std::size_t>(steps));
  Point_2D* const direction = ring.direction.data();
  int i = 0, v = ring.first;
#if defined(__SSE2__)
  // Two steps at once, each lane doing unit_vector's arithmetic.
  {
    const __m128d zero = _mm_setzero_pd();
    for (; i + 2 <= steps; i += 2) {
      const int w = step[v], u = step[w];
      const __m128d p0 = _mm_loadu_pd(&ring.xy[v].x), p1 = _mm_loadu_pd(&ring.xy[w].x);
      const __m128d p2 = _mm_loadu_pd(&ring.xy[u].x);
      const __m128d dx = _mm_sub_pd(_mm_unpacklo_pd(p1, p2), _mm_unpacklo_pd(p0, p1));
      const __m128d dy = _mm_sub_pd(_mm_unpackhi_pd(p1, p2), _mm_unpackhi_pd(p0, p1));
      const __m128d length = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
      const __m128d none = _mm_cmpeq_pd(length, zero);
      // A zero step points along (1, 0).
      const __m128d ux = _mm_or_pd(_mm_andnot_pd(none, _mm_div_pd(dx, length)),
                                   _mm_and_pd(none, _mm_set1_pd(1.0)));
      const __m128d uy = _mm_andnot_pd(none, _mm_div_pd(dy, length));
      _mm_storeu_pd(&direction[i].x, _mm_unpacklo_pd(ux, uy));
      _mm_storeu_pd(&direction[i + 1].x, _mm_unpackhi_pd(ux, uy));
      v = u;
    }
  }
#endif
  for (; i < steps; ++i) {
    const int w = step[v];
    direction[i] = unit_vector(ring.xy[w] - ring.xy[v]);
    v = w;
  }
  int a = ring.first;
  // The step into the first vertex is the last one.
  Point_2D p = direction[steps - 1];
  Point_2D l = ring.xy[a] + left_normal(p) * r;
  // The ring is written as it is walked. Each step adds a round join at an
  // outer corner, or at an inner one the two connectors through the vertex
  // unless the offset lines on either side cross, when the earlier one ends
  // at the crossing and the later one starts there; so the end of the last
  // offset line is written only once the next step is known. Where the
  // first step has connectors, the last line may cross the first one: the
  // ring then starts at that crossing, set when the walk comes round.
  m_intersection_points.resize(9);
  Multi_path_impl& dst = impl_of(destination);
  const int first_vertex = destination.get_point_count();
  auto put = [&](const Point_2D& q) {
    dst.line_to(q);
    progress_();
  };
  // The offset line of the step before, its end not yet written.
  Point_2D line_from, line_end;
  // The ring's first vertex, and for a first step with connectors its
  // vertex and the first line's end as the second step left it.
  Point_2D ring_start, first_pa, first_end;
  bool first_connectors = false;
  for (int i = 0; i < steps; ++i) {
    const Point_2D& pa = ring.xy[a];
    const int b = step[a];
    const Point_2D& pb = ring.xy[b];
    const Point_2D c = direction[i];
    const Point_2D normal = left_normal(c) * r;
    const Point_2D s = pa + normal;
    const double cross = p.cross_product(c);
    const Point_2D e = pb + normal;
    const bool join = cross < 0.0 || (cross == 0.0 && p.dot_product(c) < 0.0);
    const bool connectors = !join && l != s;
    Point_2D from = s;
    if (i == 0) {
      ring_start = join ? l : s;
      dst.start_path(ring_start);
      if (join) {
        add_join_(destination, pa, l, s, false, true);
      } else if (connectors) {
        first_connectors = true;
        first_pa = pa;
      }
    } else {
      bool crossed = false;
      if (connectors) {
        Point_2D hit;
        if (intersect_offsets_(line_from, line_end, s, e, hit) == 1) {
          line_end = hit;
          from = hit;
          crossed = true;
        }
      }
      if (i == 1)
        first_end = line_end;
      put(line_end);
      if (join) {
        add_join_(destination, pa, l, s, false, true);
      } else if (connectors && !crossed) {
        put(pa);
        put(s);
      }
    }
    line_from = from;
    line_end = e;
    l = e;
    p = c;
    a = b;
  }
  // The last line ends where the ring starts, as a rule, and that vertex
  // is not written twice.
  if (first_connectors) {
    Point_2D hit;
    if (intersect_offsets_(line_from, line_end, ring_start, first_end, hit) == 1) {
      ring_start = hit;
      dst.set_xy(first_vertex, hit);
      if (!(hit == ring_start))
        put(hit);
    } else {
      put(line_end);
      put(first_pa);
      if (!(ring_start == ring_start))
        put(ring_start);
    }
  } else if (!(line_end == ring_start)) {
    put(line_end);
  }
  Transformation_2D back_shift;
  back_shift.set_shift(origin.x, origin.y);
  impl_of(destination).apply_transformation(back_shift, destination.get_path_count() - 1);
}

int Bufferer::intersect_offsets_(const Point_2D& a0, const Point_2D& a1, const Point_2D& b0,
                                 const Point_2D& b1, Point_2D& hit)
{
  // Offsets meeting at an inner corner mostly cross well inside both and
  // at a clear angle, where solving for the crossing directly is exact
  // enough; near their ends or near parallel the general intersector
  // decides.
  const Point_2D da = a1 - a0, db = b1 - b0;
  const double den = da.cross_product(db);
  if (den * den > 1e-12 * da.sqr_length() * db.sqr_length()) {
    const Point_2D w = b0 - a0;
    const double t = w.cross_product(db) / den, s = w.cross_product(da) / den;
    constexpr double margin = 1e-9;
    if (t > margin && t < 1.0 - margin && s > margin && s < 1.0 - margin) {
      hit = a0 + da * t;
      return 1;
    }
    if (t < -margin || t > 1.0 + margin || s < -margin || s > 1.0 + margin)
      return 0;
  }
  m_line_1.set_start_xy(a0);
  m_line_1.set_end_xy(a1);
  m_line_2.set_start_xy(b0);
  m_line_2.set_end_xy(b1);
  const int hits = m_line_1.intersect_(m_line_2, &m_intersection_points, nullptr, nullptr, 0.0);
  if (hits == 1)
    hit = m_intersection_points[0];
  return hits;
}

std::shared_ptr<Polygon> Bufferer::buffer_convex_path_(const Multi_path& multi_path, int path)
{
  generate_circle_template_();
  auto polygon = std::make_shared<Polygon>(m_geometry->get_description());
  const int start = multi_path.get_path_start(path);
  const int size = multi_path.get_path_size(path);
  Multi_path_impl& dst = impl_of(*polygon);
  dst.reserve(size * (m_circle_template.size() / 10 + 4));
  const double r = m_abs_distance;
  for (int i = 0; i < size; ++i) {
    const Point_2D a = multi_path.get_xy(start + i);
    const Point_2D b = multi_path.get_xy(start + (i + 1) % size);
    const Point_2D d = multi_path.get_xy(start + (i + 2) % size);
    if (a == b || b == d)
      throw_internal_error_exception("");
    Point_2D u = b - a;
    u.normalize();
    Point_2D w = d - b;
    w.normalize();
    const Point_2D normal = left_normal(u) * r;
    if (i == 0)
      dst.start_path(a + normal);
    else
      dst.line_to(a + normal);
    dst.line_to(b + normal);
    add_join_(*polygon, b, b + normal, b + left_normal(w) * r, false, false);
  }
  return set_weak_simple_(polygon);
}

std::shared_ptr<Polygon> Bufferer::buffer_cleanup_(const std::shared_ptr<Multi_path>& geometry)
{
  if (geometry->is_empty())
    return empty_polygon_();
  std::shared_ptr<Geometry> g = simplify_(geometry, true);
  if (g->get_geometry_type() != Geometry::enum_polygon)
    throw_internal_error_exception("release assert");
  return std::static_pointer_cast<Polygon>(g);
}

std::shared_ptr<Geometry> Bufferer::simplify_(const std::shared_ptr<const Multi_path>& geometry,
                                              bool winding)
{
  // Stretches with nothing near need no cracking: the simplify sees their
  // chords. The margin keeps them well beyond its snapping distance.
  std::shared_ptr<Multi_path> stand_in;
  if (geometry->get_description()->get_attribute_count() == 1)
    stand_in = m_chain_stash.stash(*geometry, 16.0 * m_cleanup_tolerance);
  std::shared_ptr<Geometry> g = Topological_operations::planar_simplify(
      stand_in ? std::static_pointer_cast<const Multi_vertex_geometry>(stand_in)
               : std::static_pointer_cast<const Multi_vertex_geometry>(geometry),
      m_cleanup_tolerance, winding, true, &m_progress_tracker);
  if (!stand_in)
    return g;
  std::shared_ptr<Multi_path> result = m_chain_stash.restore(static_cast<const Multi_path&>(*g));
  // As the simplify marks its own result.
  if (result->get_geometry_type() == Geometry::enum_polygon) {
    impl_of(*result).set_is_simple(1, 0.0, false);
    // The vertices put back lie far from every other, so the rings touch
    // themselves where the simplified stand-in's do: the test on the far
    // fewer vertices of the stand-in serves for the result.
    if (!has_ring_touching_itself_(static_cast<const Polygon&>(*g)))
      m_untouched_result = result;
  }
  return result;
}

std::shared_ptr<Geometry> Bufferer::buffer_point_()
{
  return buffer_point_(static_cast<const Point&>(*m_geometry).get_xy());
}

std::shared_ptr<Polygon> Bufferer::buffer_point_(const Point_2D& point)
{
  auto polygon = std::make_shared<Polygon>(m_geometry->get_description());
  add_circle_(*polygon, point);
  return set_strong_simple_(polygon);
}

std::shared_ptr<Geometry> Bufferer::buffer_envelope_()
{
  const Envelope& envelope = static_cast<const Envelope&>(*m_geometry);
  auto polygon = std::make_shared<Polygon>(m_geometry->get_description());
  if (m_distance == 0.0) {
    polygon->add_envelope(envelope, false);
    return polygon;
  }
  if (m_distance < 0.0) {
    Envelope shrunk(envelope);
    shrunk.inflate(m_distance, m_distance);
    polygon->add_envelope(shrunk, false);
    return polygon;
  }
  Envelope_2D e;
  envelope.query_envelope(e);
  // A rectangle flat in one direction has repeated corners: it is buffered
  // as its diagonal, a segment or a point.
  if (e.get_width() == 0.0 || e.get_height() == 0.0) {
    auto line = std::make_shared<Polyline>(m_geometry->get_description());
    line->start_path(Point_2D(e.xmin, e.ymin));
    line->line_to(Point_2D(e.xmax, e.ymax));
    m_geometry = line;
    m_geometry_type = Geometry::enum_polyline;
    return buffer_polyline_();
  }
  polygon->add_envelope(envelope, false);
  m_geometry = polygon;
  return buffer_convex_path_(*polygon, 0);
}

void Bufferer::union_pieces_(const std::shared_ptr<Geometry_cursor>& pieces,
                             std::shared_ptr<Geometry>& out)
{
  std::shared_ptr<Geometry_cursor> merged =
      Operator_union::local()->execute(pieces, m_spatial_reference, &m_progress_tracker);
  out = merged->next();
  if (!out)
    out = empty_polygon_();
}

std::shared_ptr<Geometry> Bufferer::buffer_multi_point_()
{
  // One circle, translated to every further point. Circles that meet no
  // other are already rings of the result. The rest fall into groups that
  // meet only among themselves; each batch of neighbouring groups is merged
  // by one planar simplify under the winding rule, which costs far less
  // than merging the circles one by one, and small batches keep the work
  // in cache.
  const Multi_point& points = static_cast<const Multi_point&>(*m_geometry);
  std::vector<Point_2D> centers;
  centers.reserve(static_cast<std::size_t>(points.get_point_count()));
  for (int i = 0; i < points.get_point_count(); ++i) {
    const Point_2D p = points.get_xy(i);
    if (!p.is_NAN())
      centers.push_back(p);
  }
  if (centers.empty())
    return empty_polygon_();
  set_thin_band_cleanup_tolerance_();
  generate_circle_template_();
  const std::vector<int> order = circle_groups_(centers);

  const Point_2D origin = centers[0];
  std::vector<Point_2D> circle(static_cast<std::size_t>(m_circle_template.size()));
  for (std::size_t k = 0; k < circle.size(); ++k)
    circle[k] = origin + m_circle_template[static_cast<int>(k)] * m_abs_distance;
  std::vector<Point_2D> moved(circle.size());
  auto add_circle_at = [&](Polygon& into, int i) {
    const Point_2D shift = centers[static_cast<std::size_t>(i)] - origin;
    for (std::size_t k = 0; k < circle.size(); ++k)
      moved[k] = circle[k] + shift;
    into.add_path(moved.data(), static_cast<int>(moved.size()), true);
    progress_();
  };
  auto result = empty_polygon_();
  auto batch = empty_polygon_();
  // About ten thousand vertices a batch: 10,000 overlapping circles merge
  // in about 30 % less time than by one simplify over them all.
  const int batch_circles = std::max(1, 10000 / m_circle_template.size());
  int in_batch = 0;
  // Groups of a few circles merge quickly whatever their spacing.
  constexpr std::size_t dense_group_least = 16;
  // order lists the groups one after another, each closed by -1; a group of
  // one is a lone circle.
  std::size_t k = 0;
  while (k < order.size()) {
    std::size_t end = k;
    while (order[end] >= 0)
      ++end;
    std::vector<Point_2D> hull;
    if (end - k >= dense_group_least)
      hull = dense_group_hull_(centers, &order[k], static_cast<int>(end - k));
    if (end - k == 1) {
      add_circle_at(*result, order[k]);
    } else if (!hull.empty()) {
      Polygon ring(m_geometry->get_description());
      ring.add_path(hull.data(), static_cast<int>(hull.size()), true);
      // Hull corners that rounding leaves along a row or a lattice's side
      // turn by a few ten-thousandths of a radian, and the grown ring's
      // segments there come out far shorter than the tolerance: the one
      // ring is cleaned up as the merged circles would be.
      result->add(*buffer_cleanup_(buffer_convex_path_(ring, 0)), false);
    } else {
      for (std::size_t j = k; j < end; ++j)
        add_circle_at(*batch, order[j]);
      in_batch += static_cast<int>(end - k);
    }
    k = end + 1;
    if (in_batch >= batch_circles || (k == order.size() && in_batch > 0)) {
      result->add(*buffer_cleanup_(batch), false);
      batch = empty_polygon_();
      in_batch = 0;
    }
  }
  return result->get_path_count() == 1 ? set_strong_simple_(result) : set_weak_simple_(result);
}

std::vector<int> Bufferer::circle_groups_(const std::vector<Point_2D>& centers) const
{
  // Two circles may meet when their centres lie closer than 2r, widened by
  // the tolerance the simplify would snap across. A grid of that cell size
  // finds every such pair among the 3 × 3 cells about each centre.
  const double reach = 2.0 * m_abs_distance + 4.0 * m_small_tolerance;
  const double reach2 = reach * reach;
  struct Cell_hash {
    std::size_t operator()(const std::pair<double, double>& c) const
    {
      return std::hash<double>()(c.first) * 1000003u ^ std::hash<double>()(c.second);
    }
  };
  std::unordered_map<std::pair<double, double>, std::vector<int>, Cell_hash> cells;
  cells.reserve(centers.size());
  std::vector<int> parent(centers.size());
  for (std::size_t i = 0; i < parent.size(); ++i)
    parent[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
      int& up = parent[static_cast<std::size_t>(i)];
      up = parent[static_cast<std::size_t>(up)];
      i = up;
    }
    return i;
  };
  for (std::size_t i = 0; i < centers.size(); ++i) {
    const Point_2D& p = centers[i];
    const double cx = std::floor(p.x / reach), cy = std::floor(p.y / reach);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        auto it = cells.find({cx + dx, cy + dy});
        if (it == cells.end())
          continue;
        for (const int j : it->second) {
          if ((centers[static_cast<std::size_t>(j)] - p).sqr_length() < reach2) {
            const int a = find(static_cast<int>(i)), b = find(j);
            if (a != b)
              parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
          }
        }
      }
    }
    cells[{cx, cy}].push_back(static_cast<int>(i));
  }
  // Groups in the order of their first centre along y, so that a batch of
  // groups covers one band of the plane.
  std::vector<int> members(centers.size());
  for (std::size_t i = 0; i < members.size(); ++i)
    members[i] = static_cast<int>(i);
  for (std::size_t i = 0; i < parent.size(); ++i)
    parent[i] = find(static_cast<int>(i));
  std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
    const int ra = parent[static_cast<std::size_t>(a)], rb = parent[static_cast<std::size_t>(b)];
    const double ya = centers[static_cast<std::size_t>(ra)].y,
                 yb = centers[static_cast<std::size_t>(rb)].y;
    return ya != yb ? ya < yb : ra < rb;
  });
  std::vector<int> order;
  order.reserve(2 * centers.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    order.push_back(members[i]);
    if (i + 1 == members.size() || parent[static_cast<std::size_t>(members[i + 1])] !=
                                       parent[static_cast<std::size_t>(members[i])])
      order.push_back(-1);
  }
  return order;
}

std::shared_ptr<Geometry> Bufferer::generalize_in_runs_(const std::shared_ptr<Geometry>& polyline)
{
  // Farthest-point splitting takes time quadratic in a path's length when
  // the farthest vertex keeps falling next to one end, as on a wave, whose
  // crests all lie equally far from the chord. Runs of a few dozen
  // segments bound that; the runs' ends are kept, which costs a vertex
  // every run at most, and the deviation holds within each run.
  constexpr int run = 32;
  const Multi_path& mp = static_cast<const Multi_path&>(*polyline);
  bool long_path = false;
  for (int p = 0; p < mp.get_path_count() && !long_path; ++p)
    long_path = mp.get_segment_count(p) > run;
  const double deviation = m_max_deviation * 0.25;
  if (!long_path)
    return Operator_generalize::local()->execute(polyline, deviation, false, &m_progress_tracker);
  // Split in place where it can be, rather than through copies of the runs.
  {
    OperatorGeneralizeCursor in_place(nullptr, deviation, false, &m_progress_tracker);
    if (std::shared_ptr<Multi_path> g = in_place.generalize_in_runs(mp, run))
      return g;
  }
  auto runs = std::make_shared<Polyline>(mp.get_description());
  // Every run but a path's first repeats the vertex it starts from.
  runs->reserve(mp.get_point_count() + mp.get_point_count() / run + mp.get_path_count());
  for (int p = 0; p < mp.get_path_count(); ++p) {
    const int segments = mp.get_segment_count(p);
    if (segments <= run) {
      runs->add_path(mp, p, true);
      continue;
    }
    for (int k = 0; k < segments; k += run)
      runs->add_segments_from_path(mp, p, k, std::min(run, segments - k), true);
  }
  std::shared_ptr<Geometry> g =
      Operator_generalize::local()->execute(runs, deviation, false, &m_progress_tracker);
  const Multi_path& pieces = static_cast<const Multi_path&>(*g);
  auto joined = std::make_shared<Polyline>(mp.get_description());
  joined->reserve(pieces.get_point_count());
  int piece = 0;
  for (int p = 0; p < mp.get_path_count(); ++p) {
    const int segments = mp.get_segment_count(p);
    joined->add_path(pieces, piece++, true);
    if (segments <= run)
      continue;
    for (int k = run; k < segments; k += run, ++piece)
      joined->add_segments_from_path(pieces, piece, 0, pieces.get_segment_count(piece), false);
    if (mp.is_closed_path(p)) {
      // The last run ends on the first vertex, which the closed path has once.
      const int last = joined->get_path_count() - 1;
      joined->remove_point(last, joined->get_path_size(last) - 1);
      joined->close_path_with_line();
    }
  }
  return joined;
}

std::shared_ptr<Geometry> Bufferer::prepare_polyline_(const std::shared_ptr<Geometry>& polyline)
{
  std::shared_ptr<Geometry> g = generalize_in_runs_(polyline);
  const Multi_path& mp = static_cast<const Multi_path&>(*g);
  bool long_path = false;
  for (int p = 0; p < mp.get_path_count() && !long_path; ++p)
    long_path = mp.get_path_size(p) > 31;
  m_b_polyline_prepared_with_simplify = long_path;
  if (!long_path)
    return g;
  return simplify_(std::static_pointer_cast<const Multi_path>(g), false);
}

double Bufferer::dense_cover_radius_() const
{
  // A point within rho of a centre lies no deeper than the scallop depth
  // inside that centre's circle grown outwards by the distance.
  const double depth = dense_scallop_depth_();
  return std::sqrt(depth * (2.0 * m_abs_distance - depth));
}

std::vector<Point_2D> Bufferer::dense_group_hull_(const std::vector<Point_2D>& centers,
                                                  const int* members, int count) const
{
  // Circles whose centres lie a few tolerances apart nearly coincide, and
  // the simplify that merges them clusters and cracks their close vertices
  // with one another at a cost that grows far faster than their number: a
  // lattice of 20 × 20 points 1.5 tolerances apart, grown by 200 of them,
  // did not finish in a minute. Where every point of the centres' hull lies
  // within rho of a centre, the circles cover the hull, and where the
  // centres along each edge come within the small tolerance of every point
  // of its offset, the union of the circles is the hull grown by the
  // distance less scallops no deeper than that, within the buffer's own
  // allowance; such a group is buffered as its convex hull.
  std::vector<Point_2D> points(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    points[static_cast<std::size_t>(i)] = centers[static_cast<std::size_t>(members[i])];
  std::vector<int> index(points.size());
  const int n = Convex_hull::construct(points.data(), count, index.data());
  std::vector<Point_2D> hull;
  hull.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Point_2D& p = points[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])];
    if (hull.empty() || !(p == hull.back()))
      hull.push_back(p);
  }
  while (hull.size() > 1 && hull.front() == hull.back())
    hull.pop_back();
  if (hull.size() < 3)
    return dense_group_segment_(points);
  double twice_area = 0.0;
  for (std::size_t i = 0; i < hull.size(); ++i)
    twice_area += (hull[i] - hull[0]).cross_product(hull[(i + 1) % hull.size()] - hull[0]);
  if (twice_area == 0.0)
    return dense_group_segment_(points);
  // Counterclockwise for the inside test below.
  if (twice_area < 0.0)
    std::reverse(hull.begin(), hull.end());
  // The offset joins each corner's edges by the arc the ring turns through
  // there: a corner that does not turn, as the rounding may leave one
  // between nearly collinear centres, would take the whole circle.
  for (bool dropped = true; dropped && hull.size() >= 3;) {
    dropped = false;
    for (std::size_t i = 0; i < hull.size() && hull.size() >= 3; ++i) {
      const Point_2D& a = hull[(i + hull.size() - 1) % hull.size()];
      const Point_2D& b = hull[i];
      const Point_2D& c = hull[(i + 1) % hull.size()];
      if ((b - a).cross_product(c - b) <= 0.0) {
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
      }
    }
  }
  if (hull.size() < 3)
    return dense_group_segment_(points);

  const double rho = dense_cover_radius_();
  // The edges first. A centre t inside an edge and a along it from a point
  // of the edge comes within r + slack of that point's offset where
  // a² + (r + t)² ≤ (r + slack)², and the centres' reaches along each edge
  // must cover it. Centres that cover an edge only from some way inside
  // leave the circles short of its offset by about that depth: a row 5.4
  // tolerances inside a 280-tolerance edge, grown by 200 tolerances, came
  // out that much too far there and over the circle of a lone point just
  // beyond, which the groups' margin of four tolerances keeps clear only of
  // rings that stay within the slack. The slack is a whole tolerance: at
  // two tenths of one, a lattice whose points were jittered by half a
  // tolerance failed the test along every edge and went to the circle by
  // circle merge, 30 × 30 of them grown by 100 tolerances in some 40 s.
  const double slack = m_small_tolerance;
  const double r = m_abs_distance;
  std::vector<std::pair<double, double>> reaches;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const Point_2D& a = hull[i];
    Point_2D u = hull[(i + 1) % hull.size()] - a;
    const double length = u.length();
    u = u * (1.0 / length);
    reaches.clear();
    for (const Point_2D& p : points) {
      const Point_2D ap = p - a;
      const double t = u.cross_product(ap);
      const double reach2 = slack * (2.0 * r + slack) - t * (2.0 * r + t);
      if (reach2 > 0.0) {
        const double along = u.dot_product(ap), reach = std::sqrt(reach2);
        reaches.emplace_back(along - reach, along + reach);
      }
    }
    std::sort(reaches.begin(), reaches.end());
    double covered = 0.0;
    for (const std::pair<double, double>& span : reaches) {
      if (!(span.first <= covered))
        return {};
      covered = std::max(covered, span.second);
      if (covered >= length)
        break;
    }
    if (!(covered >= length))
      return {};
  }

  // The hull is probed at the centres of square cells of side step; a
  // centre within rho − half_diagonal of a probe covers its whole cell.
  const double step = 0.25 * rho;
  const double half_diagonal = step * std::sqrt(0.5);
  const double reach = rho - half_diagonal;
  Envelope_2D box;
  box.set_empty();
  for (const Point_2D& p : hull)
    box.merge(p);
  const double columns = std::ceil(box.get_width() / step) + 1.0;
  const double rows = std::ceil(box.get_height() / step) + 1.0;
  // So many probes mean centres too sparse to cover the hull anyway.
  if (!(columns * rows <= 64.0 * count))
    return {};
  const int nx = static_cast<int>(columns), ny = static_cast<int>(rows);

  // The centres by cells of side reach, so that the 3 × 3 cells about a
  // probe hold every centre within reach of it.
  const int gx = static_cast<int>(std::floor(box.get_width() / reach)) + 1;
  const int gy = static_cast<int>(std::floor(box.get_height() / reach)) + 1;
  auto cell_of = [&](const Point_2D& p, int& cx, int& cy) {
    cx = std::min(gx - 1, std::max(0, static_cast<int>(std::floor((p.x - box.xmin) / reach))));
    cy = std::min(gy - 1, std::max(0, static_cast<int>(std::floor((p.y - box.ymin) / reach))));
  };
  std::vector<int> cell_start(static_cast<std::size_t>(gx) * static_cast<std::size_t>(gy) + 1, 0);
  std::vector<int> cell_of_point(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    int cx = 0, cy = 0;
    cell_of(points[i], cx, cy);
    cell_of_point[i] = cy * gx + cx;
    ++cell_start[static_cast<std::size_t>(cell_of_point[i]) + 1];
  }
  for (std::size_t c = 1; c < cell_start.size(); ++c)
    cell_start[c] += cell_start[c - 1];
  std::vector<int> fill(cell_start.begin(), cell_start.end() - 1);
  std::vector<int> in_cell(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    in_cell[static_cast<std::size_t>(fill[static_cast<std::size_t>(cell_of_point[i])]++)] =
        static_cast<int>(i);

  const double reach2 = reach * reach;
  auto covered = [&](const Point_2D& probe) {
    int cx = 0, cy = 0;
    cell_of(probe, cx, cy);
    for (int y = std::max(0, cy - 1); y <= std::min(gy - 1, cy + 1); ++y) {
      for (int x = std::max(0, cx - 1); x <= std::min(gx - 1, cx + 1); ++x) {
        const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(gx) +
                              static_cast<std::size_t>(x);
        for (int j = cell_start[c]; j < cell_start[c + 1]; ++j)
          if ((points[static_cast<std::size_t>(in_cell[static_cast<std::size_t>(j)])] - probe)
                  .sqr_length() <= reach2)
            return true;
      }
    }
    return false;
  };
  // Whether the probe's cell may hold a point of the hull: the probe lies
  // inside it or within half a diagonal of an edge.
  auto near_hull = [&](const Point_2D& probe) {
    bool inside = true;
    double nearest2 = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const Point_2D& a = hull[i];
      const Point_2D& b = hull[(i + 1) % hull.size()];
      const Point_2D ab = b - a, ap = probe - a;
      if (ab.cross_product(ap) < 0.0) {
        inside = false;
        const double t = std::min(1.0, std::max(0.0, ap.dot_product(ab) / ab.sqr_length()));
        nearest2 = std::min(nearest2, (ap - ab * t).sqr_length());
      }
    }
    return inside || nearest2 <= half_diagonal * half_diagonal;
  };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const Point_2D probe(box.xmin + (i + 0.5) * step, box.ymin + (j + 0.5) * step);
      if (near_hull(probe) && !covered(probe))
        return {};
    }
  }
  std::reverse(hull.begin(), hull.end());
  return hull;
}

std::vector<Point_2D> Bufferer::dense_group_segment_(const std::vector<Point_2D>& points) const
{
  // Centres along one line have no hull of three corners, and their
  // circles merged as slowly (200 points 1.5 tolerances apart, grown by 200
  // of them, took over a second and came back a tolerance in all round).
  // Where every centre lies within a tenth of the small tolerance of the
  // line through the two farthest apart and neighbours along it leave no
  // point of the segment farther than rho from a centre, the union is the
  // segment grown by the distance, to the same scallops: its two ends make
  // the ring, each joined round by half a circle.
  const double depth = dense_scallop_depth_();
  const double rho = dense_cover_radius_();
  auto farthest_from = [&points](const Point_2D& q) {
    std::size_t far = 0;
    double most = -1.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double d2 = (points[i] - q).sqr_length();
      if (d2 > most) {
        most = d2;
        far = i;
      }
    }
    return points[far];
  };
  const Point_2D a = farthest_from(points.front());
  const Point_2D b = farthest_from(a);
  Point_2D u = b - a;
  const double length = u.length();
  if (!(length > 0.0) || !std::isfinite(length))
    return {};
  u = u * (1.0 / length);
  std::vector<double> along;
  along.reserve(points.size());
  double off_most = 0.0;
  for (const Point_2D& p : points) {
    const Point_2D ap = p - a;
    off_most = std::max(off_most, std::fabs(u.cross_product(ap)));
    along.push_back(u.dot_product(ap));
  }
  if (!(off_most <= depth))
    return {};
  std::sort(along.begin(), along.end());
  // A point of the segment between two neighbours lies within half their
  // gap along it and off_most across of the nearer.
  const double half_gap_most = std::sqrt(rho * rho - off_most * off_most);
  double before = 0.0;
  for (const double t : along) {
    if (!(t - before <= 2.0 * half_gap_most))
      return {};
    before = std::max(before, t);
  }
  if (!(length - before <= 2.0 * half_gap_most))
    return {};
  return {a, b};
}

void Bufferer::set_thin_band_cleanup_tolerance_()
{
  // The cleanup, the line's preparing simplify and the union's merge all
  // cluster at 2√2 times their tolerance once anything lies near, and go
  // on from each merged vertex to the next: a band less than a few dozen
  // tolerances wide was dragged in wherever its offsets, crossings or
  // circles lay that close, so that about one random line in twenty
  // between 5 and 46 tolerances, and one multipoint in six, lost more than
  // its perimeter times the tolerance. Such buffers are cleaned up and
  // merged at a 46th of the distance, which keeps the vertices of a 96-gon
  // arc three of it apart, though never below the tolerance the simplify
  // operator works at, so that the result stays simple by it. From 46
  // tolerances on this is the small tolerance, as at every ordinary
  // distance.
  const double plain = 0.25 * m_small_tolerance;
  m_cleanup_tolerance = std::max(plain, std::min(m_small_tolerance, m_abs_distance / 46.0));
}

std::shared_ptr<Geometry> Bufferer::buffer_polyline_()
{
  if (is_degenerate_geometry_(*m_geometry)) {
    Envelope_2D e;
    m_geometry->query_envelope(e);
    return buffer_point_(envelope_center(e));
  }
  set_thin_band_cleanup_tolerance_();
  // Made before for a polygon's rings, whose arcs need not be coarser.
  m_circle_template.clear();
  m_geometry = prepare_polyline_(m_geometry);
  auto cursor = std::make_shared<Geometry_cursor_for_polyline>(this);
  std::shared_ptr<Geometry> result;
  if (m_cleanup_tolerance == m_small_tolerance) {
    union_pieces_(cursor, result);
    return result;
  }
  // The pieces' rings all turn one way, outer rings and holes alike.
  return merge_thin_pieces_(*cursor);
}

std::shared_ptr<Geometry> Bufferer::buffer_polyline_path_(const Multi_path& polyline, int path,
                                                          bool filter)
{
  generate_circle_template_();
  const int size = polyline.get_path_size(path);
  if (size == 0)
    return nullptr;
  if (is_degenerate_path_(polyline, path)) {
    Envelope_2D e;
    polyline.query_path_envelope(path, e);
    return buffer_point_(envelope_center(e));
  }
  auto rings = std::make_shared<Polygon>(m_geometry->get_description());
  impl_of(*rings).reserve(size * (m_circle_template.size() / 10 + 4));
  if (!impl_of(polyline).is_closed_path_in_xy_plane(path)) {
    // There and back again: one left-side offset covers both sides, and the
    // two reversals become the round caps. The walk runs from the last
    // vertex back to the first and out again to the one before the last;
    // the ring closes by itself.
    // Sized once: the kept array mostly has that size already, and is not
    // filled in again first.
    std::vector<Point_2D>& walk = m_ring.xy;
    walk.resize(static_cast<std::size_t>(std::max(size, 2 * size - 2)));
    const int start = polyline.get_path_start(path);
    polyline.query_coordinates(walk.data(), size, start, start + size);
    std::reverse(walk.begin(), walk.begin() + size);
    const std::size_t n = static_cast<std::size_t>(size);
    walk.resize(2 * n - 2);
    for (std::size_t j = 0; j + 2 < n; ++j)
      walk[n + j] = walk[n - 2 - j];
    buffer_ring_(*rings, filter, 1);
  } else {
    buffer_closed_path_(polyline, path, *rings, filter, 1);
    buffer_closed_path_(polyline, path, *rings, filter, -1);
  }
  return buffer_cleanup_(rings);
}

std::shared_ptr<Geometry> Bufferer::buffer_polygon_()
{
  if (m_distance == 0.0)
    return m_geometry;
  // Below 46 tolerances the band is as thin as a line's, and the input's
  // simplify, the cleanup and the final merge or simplify all snapped at
  // the small tolerance: they clustered a star's inner vertices, whose
  // points went with them, and shrank a comb's last sliver to nothing, so
  // that about one random polygon in fifty buffered or shrunk by 2 to 46
  // tolerances missed its area by more than its perimeter times the
  // tolerance. Such buffers work at the thin band's tolerance throughout,
  // as a line's do; from 46 tolerances on nothing changes.
  const bool thin = m_abs_distance < 46.0 * m_small_tolerance;
  if (thin)
    set_thin_band_cleanup_tolerance_();
  generate_circle_template_();
  const std::shared_ptr<Geometry> input = m_geometry;
  if (thin) {
    const Polygon& given = static_cast<const Polygon&>(*input);
    m_geometry = simplify_(std::static_pointer_cast<const Multi_path>(input),
                           given.get_fill_rule() != enum_fill_rule_odd_even);
  } else {
    m_geometry =
        Operator_simplify::local()->execute(m_geometry, nullptr, false, &m_progress_tracker);
  }
  if (m_distance > 0.0 && m_geometry->is_empty())
    return buffer_flat_rings_(static_cast<const Polygon&>(*input));
  const Polygon& polygon = static_cast<const Polygon&>(*m_geometry);
  if (m_distance < 0.0) {
    std::shared_ptr<Polygon> shrunk = buffer_polygon_impl_(polygon, 0, polygon.get_path_count());
    // The cleanup inside has already made the rings simple at the thin
    // band's tolerance, but they come out of it turned round and in its
    // order, where a hole can come before the exterior ring that holds it
    // (two holes 0.4 tolerances apart grown by 4 into one came first, and
    // the polygon was written as two overlapping ones) or after another.
    // Only then is the cleanup run again, at the same tolerance, to order
    // them.
    if (thin)
      return holes_follow_their_rings(*shrunk) ? shrunk : buffer_cleanup_(shrunk);
    return Operator_simplify::local()->execute(shrunk, m_spatial_reference, false,
                                               &m_progress_tracker);
  }
  if (is_degenerate_geometry_(polygon)) {
    Envelope_2D e;
    polygon.query_envelope(e);
    return buffer_point_(envelope_center(e));
  }
  auto cursor = std::make_shared<Geometry_cursor_for_polygon>(this);
  std::shared_ptr<Geometry> result;
  if (!thin) {
    union_pieces_(cursor, result);
    return result;
  }
  // Each piece's outer rings and holes turn as a polygon's do.
  return merge_thin_pieces_(*cursor);
}

std::shared_ptr<Geometry> Bufferer::merge_thin_pieces_(Geometry_cursor& pieces)
{
  // Rings that turn as outer rings and holes do are merged by the winding
  // rule in one cleanup at the thin band's tolerance.
  auto merged = empty_polygon_();
  std::shared_ptr<Geometry> last;
  int count = 0;
  while (std::shared_ptr<Geometry> piece = pieces.next()) {
    if (piece->is_empty())
      continue;
    merged->add(static_cast<const Multi_path&>(*piece), false);
    last = piece;
    ++count;
  }
  if (count == 0)
    return empty_polygon_();
  if (count == 1)
    return last;
  return buffer_cleanup_(merged);
}

std::shared_ptr<Geometry> Bufferer::buffer_flat_rings_(const Polygon& polygon)
{
  // Rings without area, such as one that runs along a segment and back,
  // simplify to nothing; their points are still there to be buffered, as
  // the closed lines they trace, and like those lines they are nothing
  // where the band is no wider than the tolerance.
  if (m_distance <= 0.5 * m_tolerance)
    return empty_polygon_();
  auto lines = std::make_shared<Polyline>(polygon.get_description());
  for (int i = 0; i < polygon.get_path_count(); ++i)
    lines->add_path(polygon, i, true);
  m_geometry = lines;
  m_geometry_type = Geometry::enum_polyline;
  return buffer_polyline_();
}

std::shared_ptr<Polygon> Bufferer::buffer_polygon_impl_(const Polygon& polygon, int first, int end)
{
  auto result = empty_polygon_();
  const double r = m_abs_distance;
  // The rectangles that enclose rings offset the other way lie r beyond
  // their boxes. Nearer than a few times the cleanup's snapping tolerance a
  // rectangle snaps onto the ring's outermost stretches and the ring is
  // lost with it (a polygon shrunk by such a distance came back empty, a
  // hole vanished from a small positive buffer), so a rectangle lies at
  // least four tolerances out; only the rectangle moves, not the rings.
  const double frame_margin = std::max(r, 4.0 * m_small_tolerance);
  // Appends the rings of the cleaned geometry but the enclosing rectangle,
  // the one ring of largest area.
  auto append_without_frame = [&](const Polygon& cleaned, bool reversed) {
    int frame = -1;
    double best = 0.0;
    for (int k = 0; k < cleaned.get_path_count(); ++k) {
      const double a = cleaned.calculate_ring_area_2D(k);
      if (frame < 0 || a > best) {
        best = a;
        frame = k;
      }
    }
    impl_of(*result).reserve(result->get_point_count() + cleaned.get_point_count());
    for (int k = 0; k < cleaned.get_path_count(); ++k)
      if (k != frame)
        result->add_path(cleaned, k, !reversed);
  };

  for (int i = first; i < end; ++i) {
    if (polygon.get_path_size(i) == 0)
      continue;
    const double a = polygon.calculate_ring_area_2D(i);
    Envelope_2D e;
    polygon.query_path_envelope(i, e);
    const bool wide =
        m_tolerance + e.get_width() > 2.0 * r && m_tolerance + e.get_height() > 2.0 * r;
    if (m_distance > 0.0) {
      if (a > 0.0) {
        if (is_degenerate_path_(polygon, i)) {
          add_circle_(*result, envelope_center(e));
        } else if (Convex_hull::is_path_convex(polygon, i, &m_progress_tracker)) {
          result->add(*buffer_convex_path_(polygon, i), false);
        } else {
          auto rings = std::make_shared<Polygon>(m_geometry->get_description());
          buffer_closed_path_(polygon, i, *rings, true, 1);
          result->add(*buffer_cleanup_(rings), false);
        }
      } else if (wide) {
        auto rings = std::make_shared<Polygon>(m_geometry->get_description());
        buffer_closed_path_(polygon, i, *rings, true, 1);
        if (!rings->is_empty()) {
          rings->add_envelope(e.get_inflated(frame_margin, frame_margin), false);
          append_without_frame(*buffer_cleanup_(rings), false);
        }
      }
    } else {
      if (a > 0.0) {
        if (wide) {
          auto rings = std::make_shared<Polygon>(m_geometry->get_description());
          buffer_closed_path_(polygon, i, *rings, true, -1);
          if (!rings->is_empty()) {
            Envelope_2D frame;
            rings->query_loose_envelope(frame);
            rings->add_envelope(frame.get_inflated(frame_margin, frame_margin), false);
            append_without_frame(*buffer_cleanup_(rings), false);
          }
        }
      } else {
        auto rings = std::make_shared<Polygon>(m_geometry->get_description());
        buffer_closed_path_(polygon, i, *rings, true, -1);
        result->add(*buffer_cleanup_(rings), false);
      }
    }
  }

  if (m_distance > 0.0) {
    if (result->get_path_count() < 2)
      return set_weak_simple_(result);
    return buffer_cleanup_(result);
  }
  if (result->is_empty())
    return set_weak_simple_(result);
  Envelope_2D frame;
  result->query_loose_envelope(frame);
  result->add_envelope(frame.get_inflated(frame_margin, frame_margin), false);
  std::shared_ptr<Polygon> cleaned = buffer_cleanup_(result);
  result = empty_polygon_();
  append_without_frame(*cleaned, true);
  return set_weak_simple_(result);
}

bool Bufferer::is_degenerate_geometry_(const Geometry& geometry) const
{
  Envelope_2D e;
  geometry.query_envelope(e);
  return std::max(e.get_width(), e.get_height()) < m_max_deviation * 0.5;
}

bool Bufferer::is_degenerate_path_(const Multi_path& multi_path, int path) const
{
  if (multi_path.get_path_size(path) == 1)
    return true;
  Envelope_2D e;
  multi_path.query_path_envelope(path, e);
  return std::max(e.get_width(), e.get_height()) < m_max_deviation * 0.5;
}

std::shared_ptr<Polygon> Bufferer::set_weak_simple_(const std::shared_ptr<Polygon>& polygon) const
{
  static_cast<const Multi_vertex_geometry_impl*>(polygon->get_impl_())
      ->set_is_simple(1, 0.0, false);
  return polygon;
}

std::shared_ptr<Polygon> Bufferer::set_strong_simple_(const std::shared_ptr<Polygon>& polygon) const
{
  const Multi_path_impl& impl = impl_of(*polygon);
  impl.set_is_simple(2, m_tolerance, false);
  impl.update_OGC_flags_unsafe_();
  return polygon;
}

} // namespace Geometry
} // namespace Wexo_ostrel
