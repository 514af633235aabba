// Geodetic moves, distances and figures. Counts asked for by callers are
// worked out in 64 bits and checked against what vertex storage can hold
// before anything is built: the public API asks for up to 2^31 - 1 points,
// and a figure that cannot be stored must fail as an allocation failure,
// not wrap round or write past its reservation.
#include "geodesy/geodetic_utils.h"

#include "geodesy/geodetic_curve_line.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_project.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "spatial_reference/metre_pcs.h"
#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "spatial_reference/unit_impl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using WEXO_Torvik_PE::PeLineType;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2.0 * pi;
constexpr std::uint64_t min_points = 10;
constexpr std::size_t move_batch = 100;

struct Spheroid {
  double a;
  double e2;
  double radians_per_unit; // of the geographic system
};

Spheroid spheroid_of(const Spatial_reference& gcs)
{
  Spatial_reference::Spheroid_data data;
  gcs.query_spheroid_data(data);
  const double f = data.flattening;
  return {data.semi_major_axis, f * (2.0 - f), unit_factor_of(*gcs.get_unit())};
}

// A count estimate as a count of at most limit: NaN and estimates of 0 or
// less give 0, which the constructions raise to their minimum.
std::uint64_t clamp_count(double estimate, std::uint64_t limit)
{
  if (!(estimate > 0.0))
    return 0;
  if (estimate >= static_cast<double>(limit))
    return limit;
  return static_cast<std::uint64_t>(estimate);
}

// The arc's segment count major^2 / minor * angle / length. Past the square
// root of the largest double major^2 alone is infinite, which would size a
// circle of 1e200 m in steps of 1e199 m at the cap, and below it the square
// over a minor axis of less than a metre, or its product with the angle,
// may be (a flat ellipse in steps of 1e308 m): the two ratios taken first
// keep such a count finite. Over a minor axis among the denormals their
// ratio overflows as well (a metre's ellipse with a minor axis of 1e-309 m),
// and the major over the length, taken with the angle before the minor,
// keeps it so. Where the product in its first order is finite it is kept,
// so that no count moves by a rounding.
double arc_count_estimate(double major, double minor, double angle, double length)
{
  const double estimate = major * major / minor * angle / length;
  if (!std::isinf(estimate))
    return estimate;
  const double by_ratios = major / minor * (major / length) * angle;
  if (!std::isinf(by_ratios))
    return by_ratios;
  return major / length * angle * major / minor;
}

void check_figure_size(std::uint64_t vertices)
{
  if (vertices > Geodetic_utils::max_figure_point_count)
    throw std::bad_alloc();
}

// Every point transformed in place; one the transformation drops becomes
// NaN. Returns the number transformed.
std::size_t transform_points_in_place(const std::shared_ptr<Projection_transformation>& t,
                                      Point_2D* points, std::size_t n)
{
  const std::shared_ptr<Operator_project> project = Operator_project::local();
  Point_2D in[move_batch];
  std::copy(points, points + n, in);
  if (static_cast<std::size_t>(project->transform(t, in, static_cast<unsigned>(n), points)) == n)
    return n;
  // Some were dropped, and the survivors were packed together: find out
  // which, one at a time.
  std::size_t done = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Point_2D q;
    if (project->transform(t, &in[i], 1, &q) == 1) {
      points[i] = q;
      ++done;
    } else {
      points[i].set_NAN();
    }
  }
  return done;
}

// The centre in the geographic system of sr, or an invalid-argument
// exception with the caller's message when it has none there.
Point_2D center_in_gcs(const Spatial_reference& sr, const Point_2D& center,
                       const char* outside_message)
{
  if (sr.get_coordinate_system_type() != Spatial_reference::projected)
    return center;
  Point_2D c;
  if (Operator_project::local()->transform(sr.get_SR_to_GCS_transform(), &center, 1, &c) != 1)
    throw_invalid_argument_exception(outside_message);
  return c;
}

// The figure, laid out in metres about the origin, into sr.
std::shared_ptr<Geometry> project_figure(const std::shared_ptr<Geometry>& figure,
                                         const std::shared_ptr<Spatial_reference>& sr,
                                         const Point_2D& c_gcs, bool clip_to_input_horizon,
                                         Progress_tracker* progress)
{
  const std::shared_ptr<Spatial_reference> gcs = sr->get_GCS();
  const std::shared_ptr<Spatial_reference> local =
      Geodetic_utils_helper::get_equidistant_PCS_instance_(*gcs, c_gcs);
  Projection_transformation::Extended_params params;
  params.clip_to_input_horizon = clip_to_input_horizon;
  params.clip_to_output_horizon = true;
  const std::shared_ptr<Projection_transformation> t =
      Projection_transformation::create_ex(local, sr, nullptr, &params);
  return Operator_project::local()->execute(figure, t, progress);
}

// An empty figure of the asked type, with room for n vertices.
std::shared_ptr<Multi_vertex_geometry> new_figure(Geometry::Geometry_type type, std::uint64_t n)
{
  std::shared_ptr<Multi_vertex_geometry> g;
  switch (type) {
  case Geometry::enum_polygon:
    g = std::make_shared<Polygon>();
    break;
  case Geometry::enum_polyline:
    g = std::make_shared<Polyline>();
    break;
  case Geometry::enum_multi_point:
    g = std::make_shared<Multi_point>();
    break;
  default:
    throw_invalid_argument_exception("");
  }
  g->reserve(static_cast<int>(n));
  return g;
}

// Appends a vertex: the first of a path starts it.
void add_vertex(Multi_vertex_geometry& g, const Point_2D& p, bool first)
{
  if (g.get_geometry_type() == Geometry::enum_multi_point) {
    static_cast<Multi_point&>(g).add(p);
    return;
  }
  auto& mp = static_cast<Multi_path&>(g);
  if (first)
    mp.start_path(p);
  else
    mp.line_to(p);
}

Point_2D rotated(double x, double y, double cos_t, double sin_t)
{
  return Point_2D(x * cos_t - y * sin_t, x * sin_t + y * cos_t);
}

void check_frame(const std::shared_ptr<Spatial_reference>& sr, const char* local_message)
{
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception(local_message);
}

} // namespace

double distance_to_antipode_(double a, double e2, const Point_2D& p)
{
  double x = p.x + pi;
  if (x > two_pi)
    x -= two_pi;
  else if (x < -two_pi)
    x += two_pi;
  double d = 0.0;
  PeLineType::geodesic_distance(a, e2, p.x, p.y, x, -p.y, &d, nullptr, nullptr);
  return d;
}

int Geodetic_utils::geodetic_densify_by_length(double semi_major, double semi_minor,
                                               const Point_2D& p1, const Point_2D& p2,
                                               Geodetic_curve::Type curve, double max_length,
                                               Point_2D* out, int max_count)
{
  const double f = (semi_major - semi_minor) / semi_major;
  const double e2 = f * (2.0 - f);
  double s = 0.0, azimuth = 0.0;
  PeLineType::geodetic_distance(semi_major, e2, p1.x, p1.y, p2.x, p2.y, &s, &azimuth, nullptr,
                                curve);
  const double m = std::ceil(s / max_length) + 1.0;
  if (m > static_cast<double>(INT_MAX))
    return -1;
  const int count = m >= 2.0 ? static_cast<int>(m) : 2;
  if (out == nullptr || count > max_count)
    return count;
  out[0] = p1;
  const Geodetic_curve_line line(semi_major, e2, curve, p1.x, p1.y, azimuth);
  for (int i = 1; i < count - 1; ++i) {
    double x = 0.0, y = 0.0;
    line.position(i * s / (count - 1), x, y);
    out[i] = Point_2D(x, y);
  }
  out[count - 1] = p2;
  return count;
}

std::size_t Geodetic_utils::move_points_by_distance(const std::shared_ptr<Spatial_reference>& sr,
                                                    Point_2D* points, std::size_t count,
                                                    double distance, double azimuth,
                                                    Geodetic_curve::Type curve)
{
  if (curve == Geodetic_curve::shape_preserving)
    throw_not_implemented_exception("");
  const Spheroid sph = spheroid_of(*sr->get_GCS());
  const std::shared_ptr<Projection_transformation> to_gcs = sr->get_SR_to_GCS_transform();
  const std::shared_ptr<Projection_transformation> from_gcs = sr->get_GCS_to_SR_transform();
  const double u = sph.radians_per_unit;
  std::size_t moved = 0;
  Point_2D batch[move_batch];
  for (std::size_t first = 0; first < count; first += move_batch) {
    const std::size_t n = std::min(move_batch, count - first);
    std::copy(points + first, points + first + n, batch);
    if (transform_points_in_place(to_gcs, batch, n) > 0) {
      for (std::size_t i = 0; i < n; ++i) {
        Point_2D& p = batch[i];
        if (p.is_NAN())
          continue;
        double x = 0.0, y = 0.0;
        PeLineType::geodetic_coordinate(sph.a, sph.e2, p.x * u, p.y * u, distance, azimuth, &x, &y,
                                        curve);
        p = Point_2D(x / u, y / u);
      }
      moved += transform_points_in_place(from_gcs, batch, n);
    }
    std::copy(batch, batch + n, points + first);
  }
  return moved;
}

double Geodetic_utils::calculate_distance_and_azimuth(const std::shared_ptr<Spatial_reference>& sr,
                                                      const Point_2D& p1, const Point_2D& p2,
                                                      Geodetic_curve::Type curve, double& azimuth,
                                                      double& back_azimuth)
{
  if (curve == Geodetic_curve::shape_preserving)
    throw_not_implemented_exception("");
  const Spheroid sph = spheroid_of(*sr->get_GCS());
  const Point_2D in[2] = {p1, p2};
  Point_2D g[2];
  if (Operator_project::local()->transform(sr->get_SR_to_GCS_transform(), in, 2, g) != 2)
    return std::numeric_limits<double>::quiet_NaN();
  const double u = sph.radians_per_unit;
  double d = 0.0, az = 0.0, back = 0.0;
  PeLineType::geodetic_distance(sph.a, sph.e2, g[0].x * u, g[0].y * u, g[1].x * u, g[1].y * u, &d,
                                &az, &back, curve);
  azimuth = az;
  back_azimuth = back;
  return d;
}

namespace {

// The straight line between two points of the spheroid (geographic
// coordinates in radians) through its inside: no line along the surface
// is shorter.
double chord_length(const Spheroid& sph, const Point_2D& from, const Point_2D& to)
{
  const auto centred = [&sph](const Point_2D& p, double xyz[3]) {
    const double sin_lat = std::sin(p.y);
    const double n = sph.a / std::sqrt(1.0 - sph.e2 * sin_lat * sin_lat);
    const double cos_lat = std::cos(p.y);
    xyz[0] = n * cos_lat * std::cos(p.x);
    xyz[1] = n * cos_lat * std::sin(p.x);
    xyz[2] = n * (1.0 - sph.e2) * sin_lat;
  };
  double a[3], b[3];
  centred(from, a);
  centred(to, b);
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

void Geodetic_utils::calculate_distances(const std::shared_ptr<Spatial_reference>& sr,
                                         const Point_2D* p1, const Point_2D* p2, std::size_t count,
                                         Geodetic_curve::Type curve, double* distances,
                                         double* azimuths)
{
  measure_pairs_(sr, p1, p2, count, curve, nullptr, distances, azimuths);
}

void Geodetic_utils::calculate_distances_within(const std::shared_ptr<Spatial_reference>& sr,
                                                const Point_2D* p1, const Point_2D* p2,
                                                std::size_t count, Geodetic_curve::Type curve,
                                                const double* limits, double* distances)
{
  measure_pairs_(sr, p1, p2, count, curve, limits, distances, nullptr);
}

void Geodetic_utils::measure_pairs_(const std::shared_ptr<Spatial_reference>& sr,
                                    const Point_2D* p1, const Point_2D* p2, std::size_t count,
                                    Geodetic_curve::Type curve, const double* limits,
                                    double* distances, double* azimuths)
{
  if (curve == Geodetic_curve::shape_preserving)
    throw_not_implemented_exception("");
  if (count == 0)
    return;
  const Spheroid sph = spheroid_of(*sr->get_GCS());
  std::vector<Point_2D> points(2 * count);
  std::copy(p1, p1 + count, points.begin());
  std::copy(p2, p2 + count, points.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<Point_2D> g(points.size());
  // The move drops the points it cannot bring over, so that the output no
  // longer lines up with the pairs: then each pair is measured alone,
  // which gives those pairs NaN.
  if (points.size() > static_cast<std::size_t>(INT_MAX) ||
      Operator_project::local()->transform(sr->get_SR_to_GCS_transform(), points.data(),
                                           static_cast<unsigned>(points.size()),
                                           g.data()) != static_cast<int>(points.size())) {
    for (std::size_t i = 0; i < count; ++i) {
      double azimuth = std::numeric_limits<double>::quiet_NaN();
      double back = 0.0;
      distances[i] = calculate_distance_and_azimuth(sr, p1[i], p2[i], curve, azimuth, back);
      if (azimuths)
        azimuths[i] = azimuth;
    }
    return;
  }
  const double u = sph.radians_per_unit;
  for (std::size_t i = 0; i < count; ++i) {
    const Point_2D from(g[i].x * u, g[i].y * u);
    const Point_2D to(g[count + i].x * u, g[count + i].y * u);
    // A micrometre and a billionth to spare for the rounding of both
    // lengths: a pair is left out only when certainly beyond its limit.
    if (limits && limits[i] < std::numeric_limits<double>::infinity() &&
        chord_length(sph, from, to) > limits[i] * (1.0 + 1e-9) + 1e-6) {
      distances[i] = std::numeric_limits<double>::infinity();
      continue;
    }
    // The azimuths cost two arctangents a pair: asked for only when wanted.
    double d = 0.0;
    if (azimuths)
      azimuths[i] = 0.0;
    PeLineType::geodetic_distance(sph.a, sph.e2, from.x, from.y, to.x, to.y, &d,
                                  azimuths ? &azimuths[i] : nullptr, nullptr, curve);
    distances[i] = d;
  }
}

std::shared_ptr<Geometry> Geodetic_utils::construct_geodesic_ellipse(
    Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
    const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
    std::uint64_t point_count, Progress_tracker* progress)
{
  check_frame(sr, "");
  const Point_2D c =
      center_in_gcs(*sr, center, "construct_geodesic_ellipse: center point is outside the horizon");
  const double major = std::max(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double minor = std::min(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const Spheroid sph = spheroid_of(*sr->get_GCS());
  // Within 10 m of the point opposite the centre the figure wraps round the
  // spheroid, and the local projection must clip it to its own horizon.
  const bool antipode =
      distance_to_antipode_(sph.a, sph.e2,
                            Point_2D(c.x * sph.radians_per_unit, c.y * sph.radians_per_unit)) -
          10.0 <
      major;

  const std::uint64_t n = std::max(point_count, min_points);
  const bool polyline = type == Geometry::enum_polyline;
  check_figure_size(polyline ? n + 1 : n);
  const std::shared_ptr<Multi_vertex_geometry> figure = new_figure(type, polyline ? n + 1 : n);
  const double cos_t = std::cos(axis_direction), sin_t = std::sin(axis_direction);
  for (std::uint64_t j = 0; j < n; ++j) {
    const double angle = -two_pi * static_cast<double>(j) / static_cast<double>(n);
    add_vertex(*figure, rotated(major * std::cos(angle), minor * std::sin(angle), cos_t, sin_t),
               j == 0);
  }
  if (polyline)
    add_vertex(*figure, figure->get_xy(0), false);
  return project_figure(figure, sr, c, antipode, progress);
}

std::shared_ptr<Geometry> Geodetic_utils::construct_geodesic_ellipse2(
    Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
    const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
    double max_segment_length, std::uint64_t max_point_count, Progress_tracker* progress)
{
  if (max_point_count == 0)
    throw_invalid_argument_exception("max_point_count");
  const double major = std::max(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double minor = std::min(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  std::uint64_t n = max_point_count;
  if (minor != 0.0)
    n = clamp_count(std::floor(arc_count_estimate(major, minor, two_pi, max_segment_length) + 0.5),
                    max_point_count);
  return construct_geodesic_ellipse(type, sr, center, semi_axis_1, semi_axis_2, axis_direction, n,
                                    progress);
}

std::shared_ptr<Geometry> Geodetic_utils::construct_geodesic_sector(
    Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
    const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
    double start_direction, double sector_angle, std::uint64_t arc_point_count,
    std::uint64_t radius_point_count, Progress_tracker* progress)
{
  check_frame(sr, "construct_geodesic_sector: local sr");
  const std::uint64_t k = std::max(arc_point_count, min_points);
  const std::uint64_t r = std::max(radius_point_count, min_points);
  const std::uint64_t limit = max_figure_point_count;
  if (k > limit || r > limit || k + 2 * r > limit)
    throw std::bad_alloc();
  const Point_2D c =
      center_in_gcs(*sr, center, "construct_geodesic_sector: center point is outside the horizon");

  const double major = std::max(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double minor = std::min(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double sweep = std::min(std::fabs(sector_angle), two_pi);
  // The parametric angle where the ray in direction delta from the major
  // axis meets the ellipse.
  auto parameter = [&](double delta) {
    return std::atan2(major * std::sin(delta), minor * std::cos(delta));
  };
  const double t_s = parameter(start_direction - axis_direction);
  double t_e = parameter(start_direction - sweep - axis_direction);
  if (t_e - t_s > 0.0 || sweep - std::fabs(t_e - t_s) > pi)
    t_e -= two_pi;

  const std::shared_ptr<Multi_vertex_geometry> figure = new_figure(type, k + 2 * r);
  const double cos_t = std::cos(axis_direction), sin_t = std::sin(axis_direction);
  auto arc_point = [&](double t) {
    return rotated(major * std::cos(t), minor * std::sin(t), cos_t, sin_t);
  };
  const double step = (t_e - t_s) / static_cast<double>(k - 1);
  for (std::uint64_t i = 0; i + 1 < k; ++i)
    add_vertex(*figure, arc_point(t_s + static_cast<double>(i) * step), i == 0);
  const Point_2D last = arc_point(t_e);
  add_vertex(*figure, last, false);
  const Point_2D first = figure->get_xy(0);
  const double spokes = static_cast<double>(r - 1);
  for (std::uint64_t j = r - 1; j-- > 0;)
    add_vertex(*figure, last * (static_cast<double>(j) / spokes), false);
  const std::uint64_t out_end = type == Geometry::enum_polyline ? r : r - 1;
  for (std::uint64_t i = 1; i < out_end; ++i)
    add_vertex(*figure, first * (static_cast<double>(i) / spokes), false);
  return project_figure(figure, sr, c, false, progress);
}

std::shared_ptr<Geometry> Geodetic_utils::construct_geodesic_sector2(
    Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
    const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
    double start_direction, double sector_angle, double max_segment_length,
    std::uint64_t max_point_count, Progress_tracker* progress)
{
  if (max_point_count == 0)
    throw_invalid_argument_exception("max_point_count");
  const double major = std::max(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double minor = std::min(std::fabs(semi_axis_1), std::fabs(semi_axis_2));
  const double sweep = std::min(std::fabs(sector_angle), two_pi);
  const std::uint64_t n = max_point_count;
  std::uint64_t k, r;
  if (minor != 0.0 && max_segment_length > 0.0) {
    k = clamp_count(std::floor(arc_count_estimate(major, minor, sweep, max_segment_length) + 0.5),
                    n);
    r = clamp_count(std::trunc(major / max_segment_length), n);
    // Share out the limit in proportion; k + r itself may not fit 64 bits.
    const long double total = static_cast<long double>(k) + static_cast<long double>(r);
    if (static_cast<long double>(n) < total) {
      r = static_cast<std::uint64_t>(std::floor(static_cast<long double>(n) * r / total));
      k = n - r;
    }
  } else {
    k = r = n / 2;
  }
  return construct_geodesic_sector(type, sr, center, semi_axis_1, semi_axis_2, axis_direction,
                                   start_direction, sweep, k, r, progress);
}

std::shared_ptr<Spatial_reference>
Geodetic_utils_helper::get_equidistant_PCS_instance_(const Spatial_reference& gcs,
                                                     const Point_2D& center)
{
  using namespace WEXO_Torvik_PE;
  std::unique_ptr<PeGeogcs, void (*)(PeGeogcs*)> geogcs(
      static_cast<PeGeogcs*>(gcs.get_pe_coordsys_copy()), [](PeGeogcs* g) {
        if (g)
          g->Delete();
      });
  if (!geogcs)
    throw_internal_error_exception("");
  // The centre is in the system's own angular unit.
  PeAngunit* unit = geogcs->getUnit();
  const double radians_per_unit = unit ? unit->getUnitFactor() : 1.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Metre_pcs_parameters parameters{43032, center.x * radians_per_unit,
                                        center.y * radians_per_unit, nan, nan};
  return create_metre_pcs(*geogcs, "INTERNALAzimutalEquidistant", parameters,
                          Spatial_reference_precision_descriptor::enum_floating_point);
}

} // namespace Geometry
} // namespace Wexo_ostrel
