// Densify, densify by length and sub-curve. Densified points of a segment
// are always computed from its lower end towards its upper end, so that an
// edge shared by two polygons, walked in opposite directions, gets
// bit-identical new vertices and the polygons keep touching exactly.
#include "operator_densify_local.h"

#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "model/multi_path_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Adds vertices to curves and straight edges until limits on length, deviation and angle hold, and
// cuts a stretch by distance out of a multipath. Densifying goes through the cursor's
// process_geometry, which picks a route by type: plain straight paths work on bare coordinates,
// lines and arcs get equal parameter steps, and Beziers are split adaptively. Limits that are not
// positive are off. Vertices are counted before building, except for Beziers, whose vertices are
// counted as they are written. The cursor's point and segment buffers are scratch space reused
// between calls.
constexpr double half_pi = 1.5707963267948966;
constexpr double max_pieces = 2147483647.0;
// Held in 64 bits so that totals can pass the int range and be compared without overflow.
constexpr std::int64_t max_points = 2147483647;

// A result of more vertices than a geometry can index is refused, with what
// asked for it, before anything is allocated.
[[noreturn]] void refuse_vertex_count(double max_length, double max_deviation)
{
  throw_invalid_argument_exception(message_text("densifying with a maximum length of ", max_length,
                                                " and a maximum deviation of ", max_deviation,
                                                " makes more than ", max_points,
                                                " vertices, the most a geometry holds")
                                       .c_str());
}

// Whether points are computed on the segment as given: its start lies below
// its end, or left of it on a horizontal segment.
bool runs_upwards(const Point_2D& s, const Point_2D& e)
{
  return s.y < e.y || (s.y == e.y && s.x < e.x);
}

// The pieces and the interior points of a subdivision at parameter step s.
struct Subdivision {
  std::int64_t interior;
  double pieces;
};

// A step of 1 or more, or NaN, leaves the segment whole. A step of 0.3 gives ceil(3.33) = 4 pieces
// and 3 interior points. Huge counts, also the infinity from a step of 0, are capped before the
// cast to an integer; the capped count plus the two ends of a segment exceeds max_points, so it is
// refused.
Subdivision subdivide(double step)
{
  if (!(step < 1.0))
    return {0, 1.0};
  const double n = std::ceil(1.0 / step);
  if (n > max_pieces)
    return {max_points - 1, max_pieces};
  return {static_cast<std::int64_t>(n) - 1, n};
}

const Elliptic_arc* as_arc(const Segment& s)
{
  return s.get_geometry_type() == Geometry::enum_elliptic_arc ? static_cast<const Elliptic_arc*>(&s)
                                                              : nullptr;
}

bool is_flat_arc(const Elliptic_arc& a)
{
  return a.is_degenerate(0.0) || a.is_degenerate_to_line();
}

double length_step(const Segment& s, double m)
{
  const double u = s.calculate_upper_length_2D();
  if (!s.is_curve())
    return u == 0.0 ? 1.0 : m / u;
  const Elliptic_arc* a = as_arc(s);
  if (a == nullptr)
    throw_not_implemented_exception("");
  if (a->get_minor_major_ratio() == 1.0 || is_flat_arc(*a))
    return m / u;
  return m / u * (a->get_semi_minor_axis() / a->get_semi_major_axis());
}

// Arcs only: straight and flat segments need no step for a deviation or an
// angle.
const Elliptic_arc* bent_arc(const Segment& s)
{
  if (!s.is_curve())
    return nullptr;
  const Elliptic_arc* a = as_arc(s);
  if (a == nullptr)
    throw_not_implemented_exception("");
  return is_flat_arc(*a) ? nullptr : a;
}

// A chord over angle theta on a circle of radius b strays b * (1 - cos(theta / 2)) from it, which
// is solved here for theta. With b = 10 and a deviation of 1, theta is about 0.902; on a full
// circle that is a step of about 0.1436, so 7 pieces.
double deviation_step(const Segment& s, double deviation)
{
  const Elliptic_arc* a = bent_arc(s);
  if (a == nullptr)
    return 1.0;
  const double b = a->get_semi_minor_axis();
  double theta = half_pi;
  // The guard keeps acos in range when the deviation reaches the minor axis; theta then stays a
  // quarter turn. The lower bound stops tiny deviations from asking for ever smaller steps.
  if (1.0 - deviation / b > 0.0)
    theta = std::min(
        half_pi, std::max(2.0 * 3.141592653589793 / 10000.0, 2.0 * std::acos(1.0 - deviation / b)));
  return length_step(s, theta * b);
}

// Turns the angle into an arc length on the minor axis radius. On a full circle the radius
// cancels: an angle of 1 gives a step of 1 / 6.283, or 7 pieces.
double angular_step(const Segment& s, double angle)
{
  const Elliptic_arc* a = bent_arc(s);
  return a == nullptr ? 1.0 : length_step(s, angle * a->get_semi_minor_axis());
}

// The cast is unchecked, so callers must pass a Bezier.
void control_points(const Segment& s, Point_2D p[4])
{
  const auto& b = static_cast<const Cubic_bezier&>(s);
  p[0] = b.get_start_xy();
  p[1] = b.get_control_point_1();
  p[2] = b.get_control_point_2();
  p[3] = b.get_end_xy();
}

// The parameter where the Bezier moves slowest: a split there keeps pieces
// around a cusp or a tight turn short.
double min_derivative_parameter(const Point_2D p[4])
{
  const Point_2D a = p[1] - p[0], b = p[2] - p[1], c = p[3] - p[2];
  // The squared length of the derivative without its constant factor 3, which does not move the
  // minimum.
  auto speed2 = [&](double t) {
    const double u = 1.0 - t;
    const Point_2D d = a * (u * u) + b * (2.0 * u * t) + c * (t * t);
    return d.sqr_length();
  };
  double best = 0.0, best_v = speed2(0.0);
  for (int i = 1; i <= 32; ++i) {
    const double t = i / 32.0, v = speed2(t);
    if (v < best_v) {
      best_v = v;
      best = t;
    }
  }
  // The 33 samples pick the right valley, since the speed can have more than one. The search then
  // keeps two thirds of the bracket each time, clamped to the curve's range.
  double lo = std::max(0.0, best - 1.0 / 32.0), hi = std::min(1.0, best + 1.0 / 32.0);
  for (int i = 0; i < 40; ++i) {
    const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
    if (speed2(m1) < speed2(m2))
      hi = m2;
    else
      lo = m1;
  }
  return 0.5 * (lo + hi);
}

} // namespace

// Measures the control points, not the curve. The curve lies within their hull, so a pass holds
// for the curve too, while a failure may be overcautious: with ends (0,0) and (4,0) and controls
// (1,1) and (3,2) the measure is 2, though the curve is only 1.125 from the chord at its middle.
bool check_bezier_max_deviation(const Point_2D p[4], double deviation)
{
  if (p[3] != p[0]) {
    Point_2D n(p[0].y - p[3].y, p[3].x - p[0].x);
    n.normalize();
    return std::max(std::fabs(n.dot_product(p[0] - p[1])), std::fabs(n.dot_product(p[0] - p[2]))) <=
           deviation;
  }
  // Without a chord there is no normal to measure along, so distance from the shared end point is
  // used, squared on both sides to save the roots.
  return std::max(Point_2D::sqr_distance(p[1], p[0]), Point_2D::sqr_distance(p[2], p[0])) <=
         deviation * deviation;
}

bool check_bezier_max_angle(const Point_2D p[4], double cos_angle)
{
  // A closed piece has no chord direction to compare with, so it fails and the caller splits it.
  if (p[3] == p[0])
    return false;
  Point_2D u = p[3] - p[0];
  u.normalize();
  for (const Point_2D v : {p[1] - p[0], p[2] - p[0], p[2] - p[1]}) {
    const double d = v.dot_product(u);
    // Comparing against cos_angle times the length avoids normalising v. A zero vector, from
    // coincident control points, gives 0 on both sides and passes.
    if (d < 0.0 || d < cos_angle * v.length())
      return false;
  }
  return true;
}

std::shared_ptr<Operator_densify> Operator_densify::local()
{
  return operator_from_factory<Operator_densify>(*Operator_factory_local::get_instance(),
                                                 Type_densify);
}

std::shared_ptr<Operator_densify> Operator_densify::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_densify>(factory, Type_densify);
}

std::shared_ptr<Operator_densify_by_length> Operator_densify_by_length::local()
{
  return operator_from_factory<Operator_densify_by_length>(*Operator_factory_local::get_instance(),
                                                           Type_densify_by_length);
}

std::shared_ptr<Operator_densify_by_length>
Operator_densify_by_length::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_densify_by_length>(factory, Type_densify_by_length);
}

std::shared_ptr<Operator_sub_curve> Operator_sub_curve::local()
{
  return operator_from_factory<Operator_sub_curve>(*Operator_factory_local::get_instance(),
                                                   Type_sub_curve);
}

std::shared_ptr<Operator_sub_curve> Operator_sub_curve::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_sub_curve>(factory, Type_sub_curve);
}

// Runs the cursor for a single step. Here a max_length that is not positive merely switches the
// length limit off, so densifying by deviation or angle alone is possible; the streaming overload
// requires a positive length.
std::shared_ptr<Geometry> Operator_densify::execute(const std::shared_ptr<Geometry>& geometry,
                                                    double max_length, double max_deviation,
                                                    double max_angle,
                                                    Progress_tracker* progress) const
{
  Operator_densify_local_cursor cursor(std::make_shared<Simple_geometry_cursor>(geometry),
                                       max_length, max_deviation, max_angle, progress);
  return cursor.next();
}

std::shared_ptr<Geometry_cursor>
Operator_densify_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                double max_length, double max_deviation, double max_angle,
                                Progress_tracker* progress) const
{
  if (!(max_length > 0.0))
    throw_invalid_argument_exception("");
  return std::make_shared<Operator_densify_local_cursor>(geometries, max_length, max_deviation,
                                                         max_angle, progress);
}

std::shared_ptr<Geometry>
Operator_densify_by_length::execute(const std::shared_ptr<Geometry>& geometry, double max_length,
                                    Progress_tracker* progress) const
{
  // Written as a negation so that NaN is refused along with zero and negative lengths.
  if (!(max_length > 0.0))
    throw_invalid_argument_exception("");
  // The two values of -1.0 switch off the deviation and angle limits.
  return Operator_densify::local()->execute(geometry, max_length, -1.0, -1.0, progress);
}

std::shared_ptr<Geometry_cursor>
Operator_densify_by_length_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                          double max_length, Progress_tracker* progress) const
{
  if (!(max_length > 0.0))
    throw_invalid_argument_exception("");
  return Operator_densify::local()->execute(geometries, max_length, -1.0, -1.0, progress);
}

// The base constructor refuses a null input. Capping the angle at a quarter turn keeps its cosine
// from going negative in the Bezier test, and negative angles pass through and stay off.
Operator_densify_local_cursor::Operator_densify_local_cursor(std::shared_ptr<Geometry_cursor> input,
                                                             double max_length,
                                                             double max_deviation, double max_angle,
                                                             const Progress_tracker* progress)
    : Operator_geometry_cursor(std::move(input), progress), m_max_length(max_length),
      m_max_deviation(max_deviation), m_max_angle(std::min(max_angle, half_pi))
{
}

std::shared_ptr<Geometry>
Operator_densify_local_cursor::densify(const std::shared_ptr<Geometry>& geometry)
{
  return process_geometry(geometry);
}

std::shared_ptr<Geometry>
Operator_densify_local_cursor::process_geometry(const std::shared_ptr<Geometry>& geometry)
{
  geometry_progress(progress());
  // There is nothing to densify in empty geometries and points, so the input object itself is
  // returned, not a copy.
  if (geometry->is_empty() || geometry->get_dimension() == 0)
    return geometry;
  const int type = geometry->get_geometry_type();
  if (Geometry::is_multi_path(type))
    return densify_multi_path_(std::static_pointer_cast<Multi_path>(geometry));
  if (Geometry::is_segment(type))
    return densify_segment_(static_cast<const Segment&>(*geometry));
  if (type == Geometry::enum_envelope)
    return densify_envelope_(static_cast<const Envelope&>(*geometry));
  throw_internal_error_exception("");
}

std::shared_ptr<Geometry>
Operator_densify_local_cursor::densify_multi_path_(const std::shared_ptr<Multi_path>& mp)
{
  if (!mp->has_non_linear_segments()) {
    // The fast route carries coordinates only, so it is open only to geometries whose description
    // has a single attribute; others take the general route, which queries whole points.
    if (mp->get_description()->get_attribute_count() == 1)
      return densify_multi_path_linear_(mp);
    // Straight segments respond to the length limit alone, so without one the input is returned as
    // it is.
    if (!(m_max_length > 0.0))
      return mp;
  }
  m_point.assign_vertex_description(mp->get_description());
  // Count first, so that a result beyond the int vertex indices fails
  // before anything is built.
  std::int64_t total = 0;
  Multi_path::Segment_iterator it = mp->query_segment_iterator();
  while (it.next_path()) {
    // One for the path's start vertex; each segment then adds its interior points and, unless it
    // closes the path, its end.
    ++total;
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      total += count_segment_points_(*s, it.is_closing_segment());
    }
  }
  if (total > max_points)
    refuse_vertex_count(m_max_length, m_max_deviation);

  // Created from the input, so the result keeps its type and a polygon stays a polygon.
  std::shared_ptr<Multi_path> result(static_cast<Multi_path*>(mp->create_instance().release()));
  result->reserve(mp->get_point_count());
  it = mp->query_segment_iterator();
  while (it.next_path()) {
    bool first = true;
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      // The closing segment ends on the path's start vertex. Its end is left out and the path is
      // closed instead, which avoids a duplicate vertex.
      const bool closing = it.is_closing_segment();
      densify_segment_(*s, *result, first, closing);
      first = false;
      if (closing)
        result->close_path_with_line();
    }
  }
  return result;
}

std::shared_ptr<Geometry>
Operator_densify_local_cursor::densify_multi_path_linear_(const std::shared_ptr<Multi_path>& mp)
{
  if (!(m_max_length > 0.0))
    return mp;
  const int n = mp->get_point_count();
  std::vector<Point_2D> in(static_cast<std::size_t>(n));
  mp->query_coordinates(in.data(), n, 0, -1);
  const int paths = mp->get_path_count();
  // Used for both counting and emitting, so the two cannot disagree. A length of 10 with a limit
  // of 3 gives 4 pieces and 3 interior points; a length equal to the limit is not split.
  auto pieces = [&](const Point_2D& a, const Point_2D& b) {
    const double l = Point_2D::distance(a, b);
    if (!(l > m_max_length))
      return Subdivision{0, 1.0};
    const double c = std::ceil(l / m_max_length);
    return c > max_pieces ? Subdivision{max_points - 1, max_pieces}
                          : Subdivision{static_cast<std::int64_t>(c) - 1, c};
  };

  std::int64_t total = 0;
  for (int p = 0; p < paths; ++p) {
    const int start = mp->get_path_start(p), end = mp->get_path_end(p);
    if (end == start)
      continue;
    total += end - start;
    for (int v = start + 1; v < end; ++v)
      total += pieces(in[v - 1], in[v]).interior;
    if (mp->is_closed_path(p))
      total += pieces(in[end - 1], in[start]).interior;
  }
  if (total > max_points)
    refuse_vertex_count(m_max_length, m_max_deviation);

  std::shared_ptr<Multi_path> result(static_cast<Multi_path*>(mp->create_instance().release()));
  // The cast is sound only because the total was checked against max_points just above.
  result->reserve(static_cast<int>(total));
  std::vector<Point_2D> out;
  auto emit = [&](const Point_2D& a, const Point_2D& b) {
    const Subdivision d = pieces(a, b);
    if (d.interior == 0)
      return;
    // Picks the shared direction of computation while points are still emitted from a to b. With 4
    // pieces an upward edge uses t = 0.25, 0.5, 0.75 and a downward one 0.75, 0.5, 0.25 on the
    // same lower and upper ends.
    const bool up = runs_upwards(a, b);
    const Point_2D& lo = up ? a : b;
    const Point_2D& hi = up ? b : a;
    Point_2D q;
    for (std::int64_t k = 1; k <= d.interior; ++k) {
      const double t =
          static_cast<double>(up ? k : static_cast<std::int64_t>(d.pieces) - k) / d.pieces;
      Line::query_coord_2D_(t, lo, hi, q);
      out.push_back(q);
    }
  };
  for (int p = 0; p < paths; ++p) {
    const int start = mp->get_path_start(p), end = mp->get_path_end(p);
    if (end == start)
      continue;
    out.clear();
    out.push_back(in[start]);
    for (int v = start + 1; v < end; ++v) {
      emit(in[v - 1], in[v]);
      out.push_back(in[v]);
    }
    const bool closed = mp->is_closed_path(p);
    // Adds only the interior points of the closing edge; the start vertex is already first in the
    // buffer.
    if (closed)
      emit(in[end - 1], in[start]);
    result->add_path(out.data(), static_cast<int>(out.size()), true);
    if (closed)
      result->close_path_with_line();
    geometry_progress(progress());
  }
  return result;
}

// The result is a polygon even when nothing is added. The sides are straight, so only the length
// limit matters, and it is skipped when both width and height fit within it.
std::shared_ptr<Geometry> Operator_densify_local_cursor::densify_envelope_(const Envelope& envelope)
{
  auto polygon = std::make_shared<Polygon>(envelope.get_description());
  polygon->add_envelope(envelope, false);
  Envelope_2D e;
  envelope.query_envelope(e);
  if (!(m_max_length > 0.0) || (m_max_length >= e.get_width() && m_max_length >= e.get_height()))
    return polygon;
  return densify_multi_path_(polygon);
}

std::shared_ptr<Geometry> Operator_densify_local_cursor::densify_segment_(const Segment& segment)
{
  m_point.assign_vertex_description(segment.get_description());
  // The extra one is the start point, which the count leaves out.
  if (count_segment_points_(segment, false) + 1 > max_points)
    refuse_vertex_count(m_max_length, m_max_deviation);
  auto result = std::make_shared<Polyline>(segment.get_description());
  densify_segment_(segment, *result, true, false);
  return result;
}

// The strictest active limit wins, since the smallest step makes the most pieces. With no limit
// on, the step is 1 and the segment stays whole. Beziers must not come here, as the step functions
// refuse them.
double Operator_densify_local_cursor::subdivision_step_(const Segment& segment) const
{
  double step = 1.0;
  if (m_max_length > 0.0)
    step = length_step(segment, m_max_length);
  if (m_max_deviation > 0.0)
    step = std::min(step, deviation_step(segment, m_max_deviation));
  if (m_max_angle > 0.0)
    step = std::min(step, angular_step(segment, m_max_angle));
  return step;
}

std::int64_t Operator_densify_local_cursor::count_segment_points_(const Segment& segment,
                                                                  bool skip_end) const
{
  // The end of a closing segment is the path's start, which has been counted already.
  const std::int64_t end = skip_end ? 0 : 1;
  // A Bezier's count shows only while it is subdivided; it is checked there.
  if (segment.get_geometry_type() == Geometry::enum_bezier)
    return end;
  if (segment.get_geometry_type() == Geometry::enum_line && !(m_max_length > 0.0))
    return end;
  return subdivide(subdivision_step_(segment)).interior + end;
}

void Operator_densify_local_cursor::densify_segment_(const Segment& segment, Multi_path& dst,
                                                     bool start_path, bool skip_end)
{
  const int type = segment.get_geometry_type();
  if (type == Geometry::enum_bezier) {
    densify_cubic_bezier_(segment, dst, start_path, skip_end);
    return;
  }
  // A line with no length limit needs no stepping and is added as a segment. If its end is to be
  // skipped, all that may remain to write is the start of the path.
  if (type == Geometry::enum_line && !(m_max_length > 0.0)) {
    if (!skip_end) {
      dst.add_segment(segment, start_path);
    } else if (start_path) {
      segment.query_start(m_point);
      dst.start_path(m_point);
    }
    return;
  }
  densify_segment_by_step_(segment, subdivision_step_(segment), dst, start_path, skip_end);
}

void Operator_densify_local_cursor::densify_segment_by_step_(const Segment& segment, double step,
                                                             Multi_path& dst, bool start_path,
                                                             bool skip_end)
{
  if (segment.get_geometry_type() == Geometry::enum_bezier)
    throw_internal_error_exception("release assert");
  if (start_path) {
    segment.query_start(m_point);
    dst.start_path(m_point);
  }
  const Subdivision d = subdivide(step);
  if (d.interior > 0) {
    const Point_2D& s = segment.get_start_xy();
    const Point_2D& e = segment.get_end_xy();
    bool up = runs_upwards(s, e);
    // Only an arc can have equal ends and still need interior points, as a line of length 0 gets a
    // step of 1. With no lower end to choose, the sign of the sweep decides, so a closed arc and
    // its reverse are computed the same way.
    if (s == e) {
      const Elliptic_arc* a = as_arc(segment);
      if (a == nullptr)
        throw_internal_error_exception("release assert");
      up = !(a->get_sweep_angle() < 0.0);
    }
    const Segment* src = &segment;
    // The points are computed on a reversed copy, so its parameters run from the agreed end; the
    // caller's segment is left unchanged.
    if (!up) {
      m_buffer.create(segment.get_geometry_type());
      segment.copy_to(*m_buffer.get());
      m_buffer.get()->reverse();
      src = m_buffer.get();
    }
    const auto n = static_cast<std::int64_t>(d.pieces);
    for (std::int64_t k = 1; k <= d.interior; ++k) {
      // On the reversed copy k counts down from n - 1, which keeps the output in the order of the
      // original segment.
      const double t = static_cast<double>(up ? k : n - k) / d.pieces;
      src->query_coord(t, m_point);
      dst.line_to(m_point);
      geometry_progress(progress());
    }
  }
  if (!skip_end) {
    // The end is taken from the segment itself rather than computed at a parameter, so it matches
    // the next segment's start without rounding.
    segment.query_end(m_point);
    dst.line_to(m_point);
  }
}

bool Operator_densify_local_cursor::bezier_needs_split_(const Segment& bezier, double t0, double t1)
{
  // The walk over a reversed copy runs from 1 down to 0, so the parameters are put in ascending
  // order before the cut.
  const Segment* piece = bezier.cut(std::min(t0, t1), std::max(t0, t1), m_piece);
  // An upper bound of the length is compared, so a piece that passes is within the limit, though
  // some are split sooner than needed.
  if (m_max_length > 0.0 && piece->calculate_upper_length_2D() > m_max_length)
    return true;
  Point_2D p[4];
  control_points(*piece, p);
  if (m_max_deviation > 0.0 && !check_bezier_max_deviation(p, m_max_deviation))
    return true;
  return m_max_angle > 0.0 && !check_bezier_max_angle(p, std::cos(m_max_angle));
}

// Splits the curve where a limit fails, without recursion. The stack holds the ends of intervals
// still to do, nearest on top, and last is the parameter reached so far. If only the whole range
// fails, 0.5 is pushed over 1, then 0.5 and 1 are emitted in turn. Intervals are tested on the
// same directed copy whichever way the curve is given, so the splits agree.
void Operator_densify_local_cursor::densify_cubic_bezier_(const Segment& segment, Multi_path& dst,
                                                          bool start_path, bool skip_end)
{
  Point_2D p[4];
  control_points(segment, p);
  const double upper = segment.calculate_upper_length_2D();
  bool reversed = runs_upwards(p[3], p[0]);
  // Equal ends leave no lower one, so the turn between the control points sets the direction,
  // provided the curve has any length.
  if (p[0] == p[3] && upper > 0.0)
    reversed = Point_2D::compare_vectors(p[1] - p[0], p[2] - p[0]) < 0;
  if (start_path) {
    segment.query_start(m_point);
    dst.start_path(m_point);
  }
  const Segment* src = &segment;
  if (reversed) {
    m_buffer.create(Geometry::enum_bezier);
    segment.copy_to(*m_buffer.get());
    m_buffer.get()->reverse();
    src = m_buffer.get();
  }
  Point_2D q[4];
  control_points(*src, q);
  std::vector<double> stack;
  stack.reserve(256);
  // The walk follows the original curve, so on a reversed copy it starts at 1 and ends at 0.
  stack.push_back(reversed ? 0.0 : 1.0);
  double last = reversed ? 1.0 : 0.0;
  double r = std::numeric_limits<double>::quiet_NaN();
  // Starts from what the destination already holds, so the limit covers the whole result and not
  // just this curve.
  std::int64_t written = dst.get_point_count();
  while (!stack.empty()) {
    geometry_progress(progress());
    const double top = stack.back();
    if (bezier_needs_split_(*src, last, top)) {
      // NaN marks the slowest parameter as not yet computed; it is searched for once, and only if
      // some split is needed.
      if (std::isnan(r))
        r = min_derivative_parameter(q);
      const double mid = 0.5 * (last + top);
      // The slowest point is used only when it lies in the middle 80 percent of the interval, so
      // no sliver is cut off. On 0 to 1, r = 0.3 is 0.2 from the middle and is taken; r = 0.05 is
      // 0.45 away and the middle is used.
      const double split = std::fabs(r - mid) < 0.4 * std::fabs(top - last) ? r : mid;
      // An interval that no longer halves in doubles is emitted as it is.
      if (split != last && split != top) {
        stack.push_back(split);
        continue;
      }
    }
    stack.pop_back();
    last = top;
    // An empty stack means top is the end of the curve, which the caller closes with the path's
    // start vertex instead.
    if (stack.empty() && skip_end)
      break;
    if (++written > max_points)
      refuse_vertex_count(m_max_length, m_max_deviation);
    src->query_coord(top, m_point);
    dst.line_to(m_point);
  }
}

// Distances run on through all paths in order, with no length for the gaps between them. The walk
// skips whole paths and segments up to f0, cuts the first and last segments touched and copies
// what lies between. The result is a polyline, also for a polygon.
std::shared_ptr<Multi_path> Operator_sub_curve_local::get_sub_curve(std::shared_ptr<Multi_path> mp,
                                                                    double f0, double f1,
                                                                    bool relative) const
{
  if (f0 > f1)
    throw_invalid_argument_exception("fromDistance is greater than toDistance");
  // A separate test is needed because NaN compares false in the check above.
  if (std::isnan(f0) || std::isnan(f1))
    throw_invalid_argument_exception("");
  const double length = mp->calculate_length_2D();
  if (relative) {
    f0 *= length;
    f1 *= length;
  }
  // A range that starts before the curve starts at its start: cut
  // parameters never extrapolate.
  f0 = std::max(f0, 0.0);
  f1 = std::max(f1, 0.0);
  // The range covers everything. A polyline is returned as the same object, while a polygon's
  // rings are copied and opened, each repeating its start vertex at the end, so a ring of 4
  // vertices becomes a path of 5.
  if (f0 <= 0.0 && f1 >= length) {
    if (mp->get_geometry_type() == Geometry::enum_polyline)
      return mp;
    auto lines = std::make_shared<Polyline>(mp->get_description());
    for (int p = 0; p < mp->get_path_count(); ++p)
      lines->add_path(*mp, p, true);
    static_cast<Multi_path_impl*>(lines->get_impl_())->open_all_paths_and_duplicate_start_vertex();
    return lines;
  }

  auto result = std::make_shared<Polyline>(mp->get_description());
  Segment_buffer read, cut;
  // The distance along the curve at the start of the path or segment in hand.
  double g = 0.0;
  bool started = false;
  for (int p = 0; p < mp->get_path_count(); ++p) {
    const double path_length = mp->calculate_path_length_2D(p);
    // A range starting exactly at the end of a path starts in the next one: with paths of length
    // 10 and 5, f0 = 10 begins at the second.
    if (!started && f0 >= g + path_length) {
      g += path_length;
      continue;
    }
    if (started && f1 >= g + path_length) {
      result->add_segments_from_path(*mp, p, 0, mp->get_segment_count(p), true);
      g += path_length;
      continue;
    }
    const int first = mp->get_path_start(p);
    const int segments = mp->get_segment_count(p);
    // Whether the range starts in this path, and whether this path has
    // received a segment yet.
    const bool starts_here = !started;
    bool path_begun = false;
    for (int k = 0; k < segments; ++k) {
      const Segment* s = mp->get_segment(first + k, read, false);
      const double l = s->calculate_length_2D();
      if (!started) {
        // This also passes over segments of length 0, so the division below has a positive length.
        if (f0 >= g + l) {
          g += l;
          continue;
        }
        const double t0 = (f0 - g) / l;
        started = path_begun = true;
        // The range starts and ends in one segment. For a segment from 10 to 14, the range 11 to
        // 13 is cut at 0.25 and 0.75.
        if (f1 <= g + l) {
          result->add_segment(*s->cut(t0, (f1 - g) / l, cut), true);
          return result;
        }
        result->add_segment(*s->cut(t0, 1.0, cut), true);
        g += l;
        continue;
      }
      // In a later path an f1 exactly at the segment's end does not stop here; the segment is
      // added whole below instead of being cut at 1.
      if (starts_here ? f1 <= g + l : f1 < g + l) {
        const double t1 = (f1 - g) / l;
        // In a later path t1 is 0 when the range ended with the path before, and adding that piece
        // would open a path without length.
        if (starts_here || t1 > 0.0)
          result->add_segment(*s->cut(0.0, t1, cut), !path_begun);
        return result;
      }
      // The flag starts a new path for the first segment taken from this path and joins the rest
      // to it.
      result->add_segment(*s, !path_begun);
      path_begun = true;
      g += l;
    }
  }
  // Reached when f1 lies at or beyond the end of the last path; if f0 does too, the polyline is
  // empty.
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
