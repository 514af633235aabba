// Geodesic buffers. Points become geodesic circles; the segments of paths
// are buffered in strips (the left side of a run of segments forward, a
// half-circle cap, the left side backward, a cap at the start) that the
// union merges. Strips that can reach a pole are built one segment at a time
// and repaired so that, in longitude and latitude, they enclose the pole.
// Positions are radians while a ring is built and GCS units once it becomes
// a polygon.
#include "geodesy/geodesic_bufferer.h"

#include "overlay/clipper.h"
#include "spatial_reference/gcs_spheroid.h"
#include "geodesy/geodetic_densify.h"
#include "geometry/envelope.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_union.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/segment.h"
#include "geometry/spatial_reference.h"
#include "model/internal_utils.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"
#include "spatial_reference/pe_coord_sys_value.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "overlay/topological_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double pole_epsilon = 3.552713678800501e-15; // 2^-48

// The step searches shrink by a tenth per round; these bounds end them long
// after any usable deviation is met, so a pathological spheroid cannot spin.
constexpr int max_step_rounds = 400;

using Ring = std::vector<Point_2D>;

// A latitude on a pole, by the densifier's test.
bool near_latitude(double y, double pole)
{
  return y == pole || std::fabs(y - pole) <= pole_epsilon * (1.0 + (std::fabs(y) + half_pi) / 2.0);
}
bool on_north_pole(double y)
{
  return near_latitude(y, half_pi);
}
bool on_south_pole(double y)
{
  return near_latitude(y, -half_pi);
}

double reduce_0_2pi(double x)
{
  const double r = x - two_pi * std::floor(x / two_pi);
  return r >= two_pi ? 0.0 : r;
}

// x moved by whole turns into (top - 2 pi, top].
double reduce_below(double x, double top)
{
  return x + two_pi * std::ceil((top - x) / two_pi - 1.0);
}

struct Geodetic_line {
  double length;
  double forward; // azimuth at the start toward the end
  double back;    // azimuth at the end toward the start
};

} // namespace

// The working state of one buffer call.
class Geodesic_bufferer::Impl {
public:
  std::shared_ptr<Spatial_reference> sr;
  std::shared_ptr<Spatial_reference> gcs;
  std::shared_ptr<Projection_transformation> transformation;
  Progress_tracker* progress = nullptr;
  double a = 0.0;
  double e2 = 0.0;
  double u = 1.0;
  double tolerance = 0.0;
  double rad_tolerance = 0.0;
  double q90 = 0.0;
  Geodetic_curve::Type curve = Geodetic_curve::geodesic;
  bool shape_preserving = false;
  double distance = 0.0;
  double abs_distance = 0.0;
  double max_deviation = 0.0;
  double corner_step = 0.0;
  double segment_step = 0.0;

  void set_up(const std::shared_ptr<Spatial_reference>& input_sr);

  Point_2D direct(const Point_2D& p, double d, double azimuth) const
  {
    PeDouble x = nan_value, y = nan_value;
    PeLineType::geodesic_coordinate(a, e2, p.x, p.y, d, azimuth, &x, &y);
    return Point_2D(x, y);
  }
  Point_2D along(const Point_2D& p, double d, double azimuth, Geodetic_curve::Type type) const
  {
    PeDouble x = nan_value, y = nan_value;
    PeLineType::geodetic_coordinate(a, e2, p.x, p.y, d, azimuth, &x, &y, static_cast<int>(type));
    return Point_2D(x, y);
  }
  Geodetic_line inverse(const Point_2D& p, const Point_2D& q, Geodetic_curve::Type type) const
  {
    PeDouble d = nan_value, az12 = nan_value, az21 = nan_value;
    PeLineType::geodetic_distance(a, e2, p.x, p.y, q.x, q.y, &d, &az12, &az21,
                                  static_cast<int>(type));
    return {d, az12, az21};
  }
  double geodesic_azimuth(const Point_2D& p, const Point_2D& q) const
  {
    PeDouble az = nan_value;
    PeLineType::geodesic_distance(a, e2, p.x, p.y, q.x, q.y, nullptr, &az, nullptr);
    return az;
  }

  double step_radius_() const
  {
    return std::min({abs_distance, std::fabs(a * pi - abs_distance), a * pi / 8.0});
  }
  void set_min_corner_step_();
  void set_min_segment_step_();

  // Appends (x, y) to the ring with its longitude made continuous; a
  // non-finite position is dropped.
  void append_(Ring& ring, double centre_x, const Point_2D& raw, double& offset) const;
  void buffer_corner_(const Point_2D& centre, double start, double end, double step, double& offset,
                      Ring& ring, double extra1, double extra2) const;
  void buffer_left_side_(const Ring& points, double start_normal, double end_normal, double& offset,
                         Ring& ring) const;
  void densify_segment_(Point_2D s, Point_2D e, Ring& out, double& forward, double& back) const;
  // The pieces a buffer of one segment may need when it reaches a pole.
  bool buffer_segment_(const Ring& points, double forward, double back,
                       std::shared_ptr<Polygon>& out) const;
  bool check_and_prep_segment_for_pole_(const Ring& points, double forward, double back,
                                        std::shared_ptr<Polygon>& out) const;
  bool buffer_point_(const Point_2D& centre, std::shared_ptr<Polygon>& out) const;
  // The ring as a polygon in GCS units, repaired where it touches or
  // surrounds a pole; true when the repair changed it.
  bool check_and_prep_for_pole_(Ring& ring, std::shared_ptr<Polygon>& out) const;
  std::shared_ptr<Polygon> to_polygon_(const Ring& ring) const;
  std::shared_ptr<Polygon> prep_single_pole_wrap_(const Ring& ring) const;
  void prep_double_pole_wrap_(Polygon& polygon) const;

  std::shared_ptr<Geometry> fold_(const std::shared_ptr<Geometry>& g) const
  {
    return Operator_project::local()->fold_into_360_range_geodetic(g, gcs,
                                                                   Geodetic_curve::great_elliptic);
  }
  // The union of the cursor's geometries, an empty polygon for none.
  std::shared_ptr<Geometry> union_(const std::shared_ptr<Geometry_cursor>& cursor,
                                   const std::shared_ptr<Spatial_reference>& in_sr) const
  {
    std::shared_ptr<Geometry> merged =
        Operator_union::local()->execute(cursor, in_sr, progress)->next();
    return merged ? merged : std::make_shared<Polygon>();
  }
  // The union of all strips. The strips are in radians, so the union takes
  // its tolerance from their own extent, not from the geographic system.
  std::shared_ptr<Geometry> merge_strips_(Geometry_cursor&& strips) const;
  std::shared_ptr<Geometry> buffer_point_geometry_(const Point& point) const;
  std::shared_ptr<Geometry> buffer_multi_point_(const std::shared_ptr<Multi_point>& points) const;
  std::shared_ptr<Geometry> buffer_multi_path_(const std::shared_ptr<Multi_path>& paths) const;
};

namespace {

// One closed strip per next(), over the segments of a multi-path in radians
// of the GCS (positions multiplied by u when read). For polygon input the
// densified rings are gathered into the accumulator on the way.
class Strip_cursor final : public Geometry_cursor {
public:
  Strip_cursor(const Geodesic_bufferer::Impl& bufferer, std::shared_ptr<Multi_path> paths,
               std::shared_ptr<Polygon> accumulator)
      : m_bufferer(bufferer), m_paths(std::move(paths)), m_accumulator(std::move(accumulator))
  {
  }

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return 0; }

private:
  struct Strip_segment {
    Ring points;
    double forward;
    double back;
  };

  int segment_count_(int path) const
  {
    const int size = m_paths->get_path_size(path);
    if (size < 2)
      return 0;
    return m_paths->is_closed_path(path) ? size : size - 1;
  }
  Point_2D vertex_(int path, int index) const
  {
    const int size = m_paths->get_path_size(path);
    const Point_2D p = m_paths->get_xy(m_paths->get_path_start(path) + index % size);
    return Point_2D(p.x * m_bufferer.u, p.y * m_bufferer.u);
  }
  void flush_accumulator_();
  std::shared_ptr<Geometry> simplified_(const std::shared_ptr<Polygon>& polygon,
                                        double tolerance) const
  {
    return Topological_operations::planar_simplify(polygon, tolerance, true, true,
                                                   m_bufferer.progress);
  }
  void add_join_and_buffer_left_side_(const Ring& points, double forward, double back);

  const Geodesic_bufferer::Impl& m_bufferer;
  std::shared_ptr<Multi_path> m_paths;
  std::shared_ptr<Polygon> m_accumulator;
  Ring m_accumulated_path;
  int m_path = -1;
  int m_segment = 0;
  bool m_b_next_segment_wraps_pole = false;
  std::shared_ptr<Polygon> m_work;

  // The current strip.
  Ring m_ring;
  double m_offset = 0.0;
  double m_previous_end_azimuth = nan_value;
  int m_inner_corners = 0;
};

void Strip_cursor::flush_accumulator_()
{
  if (m_accumulator && m_accumulated_path.size() >= 2) {
    const double inv = 1.0 / m_bufferer.u;
    for (Point_2D& p : m_accumulated_path)
      p = Point_2D(p.x * inv, p.y * inv);
    m_accumulator->add_path(m_accumulated_path.data(), static_cast<int>(m_accumulated_path.size()),
                            true);
  }
  m_accumulated_path.clear();
}

void Strip_cursor::add_join_and_buffer_left_side_(const Ring& points, double forward, double back)
{
  const Geodesic_bufferer::Impl& b = m_bufferer;
  const double g = m_previous_end_azimuth;
  const double s = b.corner_step;
  const Point_2D& v = points.front();
  double e;
  if (std::isnan(g)) {
    e = forward - half_pi;
  } else {
    const double h = g + half_pi;
    const double theta = reduce_0_2pi(g - forward);
    e = h + pi - theta;
    // Dropping the last point may leave the running offset a turn away
    // from the raw longitude of the new last point.
    auto drop_last = [&] {
      m_ring.pop_back();
      if (m_ring.empty())
        return;
      const double raw = m_ring.back().x - m_offset;
      if (raw < -pi)
        m_offset -= two_pi;
      else if (raw > pi)
        m_offset += two_pi;
    };
    if (theta <= pi) {
      if (std::fabs(e - h) <= s / 2.0 && !m_ring.empty()) {
        drop_last();
        e = (e + h) / 2.0;
      } else {
        b.buffer_corner_(v, h, e, s, m_offset, m_ring, nan_value, nan_value);
      }
    } else {
      bool dropped = false;
      if (std::fabs(e - h) <= s / 2.0 && m_ring.size() >= 2) {
        const double az = reduce_below(b.geodesic_azimuth(v, m_ring[m_ring.size() - 2]), h);
        if (az < e) {
          drop_last();
          dropped = true;
        }
      }
      if (!dropped) {
        b.append_(m_ring, v.x, Point_2D(reduce_0_2pi(v.x), v.y), m_offset);
        ++m_inner_corners;
      }
    }
  }
  b.buffer_left_side_(points, e, back + half_pi, m_offset, m_ring);
  m_previous_end_azimuth = back;
}

std::shared_ptr<Geometry> Strip_cursor::next()
{
  const Geodesic_bufferer::Impl& b = m_bufferer;
  if (m_b_next_segment_wraps_pole) {
    m_b_next_segment_wraps_pole = false;
    ++m_segment;
    return simplified_(m_work, b.tolerance);
  }
  for (;;) {
    while (m_path < 0 || m_segment >= segment_count_(m_path)) {
      flush_accumulator_();
      if (m_path + 1 >= m_paths->get_path_count())
        return nullptr;
      ++m_path;
      m_segment = 0;
    }

    m_offset = 0.0;
    m_previous_end_azimuth = nan_value;
    m_inner_corners = 0;
    m_ring.clear();
    std::vector<Strip_segment> strip;
    bool pole = false;
    const int count = segment_count_(m_path);
    const int first_segment = m_segment;
    for (; m_segment < count; ++m_segment) {
      const Point_2D s = vertex_(m_path, m_segment);
      const Point_2D e = vertex_(m_path, m_segment + 1);
      Strip_segment seg;
      b.densify_segment_(s, e, seg.points, seg.forward, seg.back);
      if (m_accumulator) {
        if (m_accumulated_path.empty())
          m_accumulated_path.push_back(s);
        m_accumulated_path.insert(m_accumulated_path.end(), seg.points.begin() + 1,
                                  seg.points.end());
      }
      if (Geodetic_densify::check_for_within_pole(s, e)) {
        pole = b.buffer_point_(s, m_work);
      } else {
        if (seg.points.size() < 2)
          continue; // a zero-length segment adds nothing of its own
        pole = b.check_and_prep_segment_for_pole_(seg.points, seg.forward, seg.back, m_work);
      }
      if (pole)
        break;
      add_join_and_buffer_left_side_(seg.points, seg.forward, seg.back);
      strip.push_back(std::move(seg));
      if (m_inner_corners > 7) {
        ++m_segment;
        break;
      }
    }
    if (pole && strip.empty()) {
      ++m_segment;
      return simplified_(m_work, b.tolerance);
    }
    if (strip.empty()) {
      // A path that stays on one spot is buffered as that point, as the
      // planar buffer does, rather than left out; a polygon shrunk by a
      // negative distance keeps ignoring such a ring, as a hole of no area.
      if (first_segment > 0 || b.distance < 0.0)
        continue; // only zero-length segments were left on this path
      b.buffer_point_(vertex_(m_path, 0), m_work);
      return simplified_(m_work, b.tolerance);
    }
    if (pole)
      m_b_next_segment_wraps_pole = true; // m_segment stays on the pole segment

    // Back along the other side; the first join is the cap at the far end.
    for (auto it = strip.rbegin(); it != strip.rend(); ++it) {
      Ring reversed(it->points.rbegin(), it->points.rend());
      add_join_and_buffer_left_side_(reversed, it->back, it->forward);
    }
    const double g = m_previous_end_azimuth;
    b.buffer_corner_(strip.front().points.front(), g + half_pi, g + 3.0 * half_pi, b.corner_step,
                     m_offset, m_ring, nan_value, nan_value);
    std::shared_ptr<Polygon> polygon = b.to_polygon_(m_ring);
    const double tolerance =
        Internal_utils::calculate_tolerance_from_geometry(nullptr, *polygon, true);
    return simplified_(polygon, tolerance);
  }
}

// One point buffer per next().
class Point_buffer_cursor final : public Geometry_cursor {
public:
  Point_buffer_cursor(const Geodesic_bufferer::Impl& bufferer, std::shared_ptr<Multi_point> points)
      : m_bufferer(bufferer), m_points(std::move(points))
  {
  }
  std::shared_ptr<Geometry> next() override
  {
    if (m_index + 1 >= m_points->get_point_count())
      return nullptr;
    ++m_index;
    const Point_2D p = m_points->get_xy(m_index);
    std::shared_ptr<Polygon> polygon;
    m_bufferer.buffer_point_(Point_2D(p.x * m_bufferer.u, p.y * m_bufferer.u), polygon);
    return polygon;
  }
  int get_geometry_ID() override { return 0; }

private:
  const Geodesic_bufferer::Impl& m_bufferer;
  std::shared_ptr<Multi_point> m_points;
  int m_index = -1;
};

} // namespace

double Geodesic_bufferer::default_max_deviation(double abs_distance)
{
  const double s = abs_distance > 50000.0 ? 100.0 : abs_distance > 10000.0 ? 10.0 : 1.0;
  const double deviation = abs_distance / s < 500.0 ? abs_distance / 500.0 : s;
  return std::max(deviation, 0.01);
}

double Geodesic_bufferer::rectify_buffered_delta(double centre, double x, double previous,
                                                 double offset)
{
  if (!std::isfinite(x))
    return offset;
  if (std::isnan(previous)) {
    if (!std::isfinite(centre))
      return offset;
    // One floor instead of a walk by turns: a huge longitude takes no longer
    // than a small one.
    const double shifted = offset - two_pi * std::floor((x + offset - centre + pi) / two_pi);
    return std::isfinite(shifted) ? shifted : offset;
  }
  const double d = x + offset - previous;
  if (d > pi)
    return offset - two_pi;
  if (d < -pi)
    return offset + two_pi;
  return offset;
}

void Geodesic_bufferer::Impl::set_up(const std::shared_ptr<Spatial_reference>& input_sr)
{
  sr = input_sr;
  gcs = sr->get_GCS();
  transformation = Projection_transformation::create_ex(sr, gcs, nullptr, nullptr);
  const Gcs_spheroid spheroid = read_gcs_spheroid(*gcs);
  a = spheroid.a;
  e2 = spheroid.e2;
  u = spheroid.radians_per_unit;
  tolerance = gcs->get_tolerance(Vertex_description::enum_xy);
  rad_tolerance = tolerance * u;
  q90 = PeMath::q90(a, e2);
}

void Geodesic_bufferer::Impl::set_min_corner_step_()
{
  const double r = step_radius_();
  const Point_2D centre(0.0, 10.0 * u);
  const Point_2D p0 = direct(centre, r, 0.0);
  const double coarsest = 45.0 * u;
  double theta = coarsest;
  for (int round = 0; round < max_step_rounds; ++round) {
    const Point_2D p1 = direct(centre, r, theta);
    const Point_2D m = direct(centre, r, theta / 2.0);
    const Geodetic_line chord = inverse(p0, p1, Geodetic_curve::great_elliptic);
    const Point_2D mid =
        along(p0, chord.length / 2.0, chord.forward, Geodetic_curve::great_elliptic);
    const double deviation = inverse(m, mid, Geodetic_curve::great_elliptic).length;
    if (!(deviation > max_deviation))
      break; // fits, or NaN: no finer step can be judged
    theta *= 0.9;
  }
  if (!(theta > 0.0) || !std::isfinite(theta))
    theta = coarsest;
  corner_step = two_pi / std::ceil(two_pi / theta);
}

void Geodesic_bufferer::Impl::set_min_segment_step_()
{
  const double r = step_radius_();
  const Point_2D s(0.0, 10.0 * u);
  const Point_2D e(10.0 * u, 10.0 * u);
  const Geodetic_line line = inverse(s, e, curve);
  const double length = line.length;
  const Point_2D s_offset = direct(s, r, line.forward - half_pi);
  Point_2D end = e;
  double end_back = line.back;
  double n = 1.0;
  for (int round = 0; round < max_step_rounds; ++round) {
    const Point_2D e_offset = direct(end, r, end_back + half_pi);
    const Point_2D m = along(s, n * length / 2.0, line.forward, curve);
    const double m_back = inverse(s, m, curve).back;
    const Point_2D m_offset = direct(m, r, m_back + half_pi);
    const Geodetic_line chord = inverse(s_offset, e_offset, Geodetic_curve::great_elliptic);
    const Point_2D mid =
        along(s_offset, chord.length / 2.0, chord.forward, Geodetic_curve::great_elliptic);
    const double deviation = inverse(m_offset, mid, Geodetic_curve::great_elliptic).length;
    if (!(deviation > max_deviation))
      break;
    n *= 0.9;
    end = along(s, n * length, line.forward, curve);
    end_back = inverse(s, end, curve).back;
  }
  double step = n * length;
  if (!(step > 0.0) || !std::isfinite(step))
    step = length;
  if (!(step > 0.0) || !std::isfinite(step))
    step = 100000.0;
  segment_step = std::min(step, 100000.0);
}

void Geodesic_bufferer::Impl::append_(Ring& ring, double centre_x, const Point_2D& raw,
                                      double& offset) const
{
  if (!std::isfinite(raw.x) || !std::isfinite(raw.y))
    return;
  const double previous = ring.empty() ? nan_value : ring.back().x;
  offset = Geodesic_bufferer::rectify_buffered_delta(centre_x, raw.x, previous, offset);
  ring.emplace_back(raw.x + offset, raw.y);
}

void Geodesic_bufferer::Impl::buffer_corner_(const Point_2D& centre, double start, double end,
                                             double step, double& offset, Ring& ring, double extra1,
                                             double extra2) const
{
  if (!(end - start >= step) || !(step > 0.0) || !std::isfinite(end - start))
    return;
  double extras[2] = {extra1, extra2};
  int extra_count = 0;
  if (std::isfinite(extra1)) {
    const double shift = two_pi * std::floor((extra1 - start) / two_pi);
    extras[extra_count++] = extra1 - shift;
    if (std::isfinite(extra2))
      extras[extra_count++] = extra2 - shift;
  }
  // Azimuths that land on end (up to rounding) would repeat the point that
  // the next piece of the ring starts with.
  const double stop = end - step * 1e-9;
  double last = start;
  double k = std::floor(start / step) + 1.0;
  int next_extra = 0;
  const double rounds = std::ceil((end - start) / step) + 4.0;
  for (double i = 0.0; i < rounds; i += 1.0) {
    double multiple = k * step;
    if (multiple <= last) {
      k += 1.0;
      continue;
    }
    double azimuth;
    if (next_extra < extra_count && extras[next_extra] > last && extras[next_extra] < multiple) {
      azimuth = extras[next_extra++];
    } else {
      azimuth = multiple;
      k += 1.0;
    }
    if (azimuth >= stop)
      break;
    append_(ring, centre.x, direct(centre, abs_distance, azimuth), offset);
    last = azimuth;
  }
}

void Geodesic_bufferer::Impl::buffer_left_side_(const Ring& points, double start_normal,
                                                double end_normal, double& offset, Ring& ring) const
{
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    double azimuth;
    if (i == 0)
      azimuth = start_normal;
    else if (i + 1 == n)
      azimuth = end_normal;
    else
      azimuth = inverse(points[i], points[n - 1], curve).forward - half_pi;
    append_(ring, points[i].x, direct(points[i], abs_distance, azimuth), offset);
  }
}

void Geodesic_bufferer::Impl::densify_segment_(Point_2D s, Point_2D e, Ring& out, double& forward,
                                               double& back) const
{
  // An end on a pole has no longitude of its own; the other end's keeps the
  // meridian the segment arrives on.
  if (Geodetic_densify::check_start_for_pole_touch(s, e))
    s.x = e.x;
  else if (Geodetic_densify::check_end_for_pole_touch(s, e))
    e.x = s.x;
  out.clear();
  forward = nan_value;
  back = nan_value;
  if (s.x == e.x && s.y == e.y) {
    out.push_back(s);
    return;
  }
  Geodetic_densify::Points points;
  double longitude_offset = 0.0;
  Geodetic_densify::geodetic_densify_segment(a, e2, curve, s, e, segment_step, nan_value,
                                             rad_tolerance, &forward, &back, points,
                                             longitude_offset);
  if (points.size() == 0) {
    out.push_back(s);
    return;
  }
  // The densifier works in the engine's longitude range; the path may have
  // been made continuous beyond it.
  const double shift = two_pi * std::round((s.x - points[0].x) / two_pi);
  out.reserve(static_cast<size_t>(points.size()));
  for (int i = 0; i < points.size(); ++i)
    out.emplace_back(points[i].x + shift, points[i].y);
}

bool Geodesic_bufferer::Impl::check_and_prep_segment_for_pole_(const Ring& points, double forward,
                                                               double back,
                                                               std::shared_ptr<Polygon>& out) const
{
  const double length = inverse(points.front(), points.back(), curve).length;
  const double low = std::min(points.front().y, points.back().y);
  const double high = std::max(points.front().y, points.back().y);
  const double q_low = PeMath::q(a, e2, low);
  const double q_high = PeMath::q(a, e2, high);
  if (q90 - (q_low + length + abs_distance) > 0.001 &&
      q90 + (q_high - length - abs_distance) > 0.001)
    return false;
  return buffer_segment_(points, forward, back, out);
}

bool Geodesic_bufferer::Impl::buffer_segment_(const Ring& points, double forward, double back,
                                              std::shared_ptr<Polygon>& out) const
{
  Ring ring;
  double offset = 0.0;
  const double t = forward - half_pi;
  const double b = back + half_pi;
  const Point_2D& q0 = points.front();
  const Point_2D& qn = points.back();
  buffer_left_side_(points, t, b, offset, ring);
  // The caps also pass through the directions of the other end's offsets,
  // so the strip keeps its full width where the two circles meet.
  double second = geodesic_azimuth(qn, direct(q0, abs_distance, t - pi));
  double first = reduce_below(geodesic_azimuth(qn, direct(q0, abs_distance, t)), second);
  buffer_corner_(qn, b, b + pi, corner_step, offset, ring, first, second);
  const Ring reversed(points.rbegin(), points.rend());
  buffer_left_side_(reversed, b + pi, t + pi, offset, ring);
  second = geodesic_azimuth(q0, direct(qn, abs_distance, b));
  first = reduce_below(geodesic_azimuth(q0, direct(qn, abs_distance, b + pi)), second);
  buffer_corner_(q0, t - pi, t, corner_step, offset, ring, first, second);
  return check_and_prep_for_pole_(ring, out);
}

bool Geodesic_bufferer::Impl::buffer_point_(const Point_2D& centre,
                                            std::shared_ptr<Polygon>& out) const
{
  Ring ring;
  double offset = 0.0;
  buffer_corner_(centre, -corner_step, two_pi, corner_step, offset, ring, nan_value, nan_value);
  return check_and_prep_for_pole_(ring, out);
}

std::shared_ptr<Polygon> Geodesic_bufferer::Impl::to_polygon_(const Ring& ring) const
{
  auto polygon = std::make_shared<Polygon>();
  if (ring.size() < 3)
    return polygon;
  const double inv = 1.0 / u;
  polygon->start_path(ring[0].x * inv, ring[0].y * inv);
  for (size_t i = 1; i < ring.size(); ++i)
    polygon->line_to(ring[i].x * inv, ring[i].y * inv);
  return polygon;
}

bool Geodesic_bufferer::Impl::check_and_prep_for_pole_(Ring& ring,
                                                       std::shared_ptr<Polygon>& out) const
{
  bool changed = false;
  // Touch: a vertex on a pole gets companions on the pole line a quarter
  // turn to either side, so the ring runs along the pole instead of through
  // one point of it.
  for (size_t i = ring.size(); i-- > 0;) {
    const double y = ring[i].y;
    const bool north = on_north_pole(y);
    if (!north && !on_south_pole(y))
      continue;
    const double pole = north ? half_pi : -half_pi;
    const double east = north ? half_pi : -half_pi;
    const size_t n = ring.size();
    const Point_2D v = ring[i];
    const bool next_on_pole = near_latitude(ring[(i + 1) % n].y, pole);
    const bool previous_on_pole = near_latitude(ring[(i + n - 1) % n].y, pole);
    if (!next_on_pole) {
      ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(i) + 1, Point_2D(v.x + east, pole));
      changed = true;
    }
    if (!previous_on_pole) {
      ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(i), Point_2D(v.x - east, pole));
      changed = true;
    }
  }
  if (ring.size() >= 3 && std::fabs(ring.front().x - ring.back().x) > pi) {
    out = prep_single_pole_wrap_(ring);
    return true;
  }
  out = to_polygon_(ring);
  if (out->calculate_area_2D() < 0.0) {
    prep_double_pole_wrap_(*out);
    return true;
  }
  return changed;
}

std::shared_ptr<Polygon> Geodesic_bufferer::Impl::prep_single_pole_wrap_(const Ring& ring) const
{
  // A ring that goes once around a pole ends a turn away from its start.
  // Three copies side by side, closed along the pole, cut to one world
  // width, give the cap over the pole.
  const bool north = ring.front().x > ring.back().x;
  const double shift = north ? -two_pi : two_pi;
  const double pole = north ? half_pi : -half_pi;
  Ring wrapped;
  wrapped.reserve(ring.size() * 3 + 2);
  for (int copy = 0; copy < 3; ++copy)
    for (const Point_2D& p : ring)
      wrapped.emplace_back(p.x + copy * shift, p.y);
  wrapped.emplace_back(ring.back().x + 2.0 * shift, pole);
  wrapped.emplace_back(ring.front().x, pole);
  std::shared_ptr<Polygon> polygon = to_polygon_(wrapped);

  Envelope_2D first_copy;
  first_copy.set_empty();
  for (const Point_2D& p : ring)
    first_copy.merge(Point_2D((p.x + shift) / u, p.y / u));
  const double centre = first_copy.get_center().x;
  const Envelope_2D clip(centre - pi / u, -half_pi / u, centre + pi / u, half_pi / u);

  auto gcs_impl = std::static_pointer_cast<Spatial_reference_impl>(gcs);
  std::shared_ptr<Geometry> g = Projection_utils::insert_geodetic_points(
      polygon, gcs_impl, Geodetic_curve::great_elliptic, true, clip.xmin);
  g = Projection_utils::insert_geodetic_points(std::static_pointer_cast<Multi_path>(g), gcs_impl,
                                               Geodetic_curve::great_elliptic, true, clip.xmax);
  g = Clipper::clip(g, clip, tolerance, nan_value);
  auto clipped = std::dynamic_pointer_cast<Polygon>(g);
  return clipped ? clipped : std::make_shared<Polygon>();
}

void Geodesic_bufferer::Impl::prep_double_pole_wrap_(Polygon& polygon) const
{
  // A ring with negative area is the outline of what the buffer leaves out:
  // the buffer covers both poles. The world around it makes it a hole.
  Envelope_2D env;
  polygon.query_envelope(env);
  const double centre = env.get_center().x;
  const double w = centre - pi / u;
  const double e = centre + pi / u;
  const double m = centre;
  const double n = half_pi / u;
  const double s = -half_pi / u;
  const Point_2D world[] = {{w, s}, {w, n}, {m, n}, {e, n}, {e, s}, {m, s}};
  polygon.add_path(world, 6, true);
}

std::shared_ptr<Geometry> Geodesic_bufferer::Impl::buffer_point_geometry_(const Point& point) const
{
  const Point_2D p = point.get_xy();
  std::shared_ptr<Polygon> polygon;
  buffer_point_(Point_2D(p.x * u, p.y * u), polygon);
  return fold_(polygon);
}

std::shared_ptr<Geometry>
Geodesic_bufferer::Impl::buffer_multi_point_(const std::shared_ptr<Multi_point>& points) const
{
  return fold_(union_(std::make_shared<Point_buffer_cursor>(*this, points), gcs));
}

std::shared_ptr<Geometry> Geodesic_bufferer::Impl::merge_strips_(Geometry_cursor&& strips) const
{
  std::vector<std::shared_ptr<Geometry>> pieces;
  while (std::shared_ptr<Geometry> strip = strips.next())
    if (!strip->is_empty())
      pieces.push_back(std::move(strip));
  if (pieces.empty())
    return std::make_shared<Polygon>();
  return union_(std::make_shared<Simple_geometry_cursor>(std::move(pieces)), nullptr);
}

std::shared_ptr<Geometry>
Geodesic_bufferer::Impl::buffer_multi_path_(const std::shared_ptr<Multi_path>& paths) const
{
  const bool polygon_input = paths->get_geometry_type() == Geometry::enum_polygon;
  std::shared_ptr<Polygon> accumulator = polygon_input ? std::make_shared<Polygon>() : nullptr;
  std::shared_ptr<Geometry> strips = fold_(merge_strips_(Strip_cursor(*this, paths, accumulator)));
  if (!polygon_input)
    return strips;
  std::shared_ptr<Geometry> area = fold_(accumulator);
  if (distance >= 0.0)
    return Operator_union::local()->execute(area, strips, gcs, progress);
  return Operator_difference::local()->execute(area, strips, gcs, progress);
}

std::shared_ptr<Geometry> Geodesic_bufferer::buffer(const std::shared_ptr<Geometry>& geometry,
                                                    const std::shared_ptr<Spatial_reference>& sr,
                                                    Geodetic_curve::Type curve_type,
                                                    double distance, double max_deviation,
                                                    Progress_tracker* progress)
{
  // A NaN or infinite distance would only give rings of NaN.
  if (!geometry || !std::isfinite(distance))
    throw_invalid_argument_exception("Geometry::Geodesic_bufferer::buffer");
  if (geometry->is_empty())
    return std::make_shared<Polygon>(geometry->get_description());
  if (!sr)
    throw_invalid_argument_exception("Geometry::Geodesic_bufferer::buffer");

  Impl b;
  b.set_up(sr);
  b.progress = progress;
  if (curve_type == Geodetic_curve::shape_preserving) {
    b.curve = Geodetic_curve::great_elliptic;
    b.shape_preserving = true;
  } else {
    b.curve = curve_type;
  }
  b.distance = distance;
  b.abs_distance = std::fabs(distance);
  b.max_deviation = max_deviation >= 0.001 ? max_deviation : default_max_deviation(b.abs_distance);

  std::shared_ptr<Geometry> input = geometry;
  const int type = geometry->get_geometry_type();
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(geometry->get_description());
    polyline->add_segment(static_cast<const Segment&>(*geometry), true);
    input = polyline;
  } else if (type == Geometry::enum_envelope) {
    auto polygon = std::make_shared<Polygon>(geometry->get_description());
    polygon->add_envelope(static_cast<const Envelope&>(*geometry), false);
    input = polygon;
  }
  const int kind = input->get_geometry_type();
  if (b.abs_distance <= b.max_deviation / 2.0) {
    if (kind == Geometry::enum_polygon)
      return input;
    return std::make_shared<Polygon>(input->get_description());
  }
  if (distance < 0.0 && kind != Geometry::enum_polygon)
    return std::make_shared<Polygon>(input->get_description());

  const bool multi_path = Geometry::is_multi_path(kind);
  // Curve type 4 follows the input's own segments: densified where it
  // stands, they are then buffered along great ellipses.
  if (b.shape_preserving && multi_path)
    input = Geodetic_densify::densify(input, sr, Geodetic_curve::shape_preserving, nan_value,
                                      b.max_deviation, progress);
  std::shared_ptr<Geometry> projected =
      Operator_project::local()->execute(input, b.transformation, progress);
  projected = Projection_utils::clip_geometry_from_top_and_bottom(projected, b.gcs);
  if (projected->is_empty())
    return std::make_shared<Polygon>(projected->get_description());
  if (multi_path && !b.shape_preserving)
    projected = Geodetic_densify::normalize_multi_path_gcs(
        b.u, std::static_pointer_cast<Multi_path>(projected));

  b.set_min_corner_step_();
  if (multi_path)
    b.set_min_segment_step_();

  std::shared_ptr<Geometry> result;
  switch (projected->get_geometry_type()) {
  case Geometry::enum_multi_point:
    result = b.buffer_multi_point_(std::static_pointer_cast<Multi_point>(projected));
    break;
  case Geometry::enum_point:
    result = b.buffer_point_geometry_(static_cast<const Point&>(*projected));
    break;
  case Geometry::enum_polyline:
  case Geometry::enum_polygon:
    result = b.buffer_multi_path_(std::static_pointer_cast<Multi_path>(projected));
    break;
  default:
    throw_Corrupted_geometry_exception("");
  }
  result = Operator_project::local()->execute(result, b.transformation->get_inverse(), progress);
  result->merge_vertex_description(projected->get_description());
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
