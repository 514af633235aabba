// Geodetic area: the loxodrome's closed form and the equal-area projection
// with chord corrections for the other curve types.
#include "geodesy/geodetic_area_calculator.h"

#include "curves/chord_area_refiner.h"
#include "geodesy/geodesic_edge_area.h"
#include "spatial_reference/gcs_spheroid.h"
#include "geodesy/geodetic_curve_line.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/polygon.h"
#include "geometry/progress_tracker.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "numerics/kahan_summator.h"
#include "numerics/math_utils.h"
#include "spatial_reference/metre_pcs.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

constexpr double pi = 3.14159265358979323846;

PeGeogcs* pe_geogcs_of(const Spatial_reference& gcs)
{
  return static_cast<PeGeogcs*>(
      static_cast<const Spatial_reference_impl&>(gcs).get_value()->get_coord_sys());
}

void spheroid_of(const Spatial_reference& gcs, double& a, double& e2)
{
  const Gcs_spheroid s = read_gcs_spheroid(gcs);
  a = s.a;
  e2 = s.e2;
}

// A chord of at most this length (metres in the equal-area system) whose
// ends lie short of the poles: its geodesic is a parabola in the plane to
// within (L / R)^2 of its sliver, far below the refiner's tolerance, so the
// sliver is 4/3 of the triangle on the curve's midpoint (Archimedes), as
// the refiner settles it, and that midpoint follows from the ends.
constexpr double short_chord_length = 1000.0;
constexpr double short_chord_latitude = 89.0 * pi / 180;

bool is_short_chord(const Point_2D& p1, const Point_2D& p2, const Point_2D& g1, const Point_2D& g2)
{
  return Point_2D::distance(p1, p2) <= short_chord_length &&
         std::fabs(g1.y) <= short_chord_latitude && std::fabs(g2.y) <= short_chord_latitude &&
         std::fabs(g2.x - g1.x) <= pi;
}

// The midpoint of the geodesic from g1 to g2 (radians), from the geodesic
// equations in longitude and latitude: x(t) = x1 + D t + G(D, D) t (1 - t) / 2
// with the ellipsoid's Christoffel symbols G at the mean latitude, whose
// error at the midpoint is of the fourth order in the chord (1e-9 m at
// 1 km).
Point_2D geodesic_midpoint(double e2, const Point_2D& g1, const Point_2D& g2)
{
  const double phi = 0.5 * (g1.y + g2.y);
  const double s = std::sin(phi), c = std::cos(phi);
  const double w2 = 1.0 - e2 * s * s;
  const double m = (1.0 - e2) / w2; // M / N
  const double dl = g2.x - g1.x, dp = g2.y - g1.y;
  // G^phi_phiphi = 3 e2 s c / W^2, G^phi_lamlam = N s c / M,
  // G^lam_lamphi = -(M / N) tan phi.
  const double curve_phi = 3.0 * e2 * s * c / w2 * dp * dp + s * c / m * dl * dl;
  const double curve_lambda = -2.0 * m * s / c * dl * dp;
  return Point_2D(0.5 * (g1.x + g2.x) + 0.125 * curve_lambda, phi + 0.125 * curve_phi);
}

// Whether at most one edge in 32 is beyond the short chords' length on the
// ground or near a pole. Such a polygon is measured in the equal-area
// plane, the short chords' slivers from their curves' midpoints: about the
// cost of the inverse solutions there with the few long edges refined, and
// nearer the exact area, its coordinates being local, than a sum of areas
// reaching down to the equator.
bool has_few_long_edges(const Polygon& polygon, double a)
{
  const double limit = 0.9 * short_chord_length / a; // radians of arc
  const std::size_t edges = static_cast<std::size_t>(polygon.get_point_count());
  std::size_t long_edges = 0;
  for (int path = 0, paths = polygon.get_path_count(); path < paths; ++path) {
    const int first = polygon.get_path_start(path);
    const int end = polygon.get_path_end(path);
    for (int i = first, prev = end - 1; i < end; prev = i++) {
      const Point_2D g1 = polygon.get_xy(prev), g2 = polygon.get_xy(i);
      const double dl = (g2.x - g1.x) * std::cos(0.5 * (g1.y + g2.y)), dp = g2.y - g1.y;
      const bool short_edge = std::fabs(g1.y) <= short_chord_latitude &&
                              std::fabs(g2.y) <= short_chord_latitude &&
                              dl * dl + dp * dp <= limit * limit;
      if (!short_edge && 32 * ++long_edges > edges)
        return false;
    }
  }
  return true;
}

} // namespace

// A short chord and its curve's midpoint, geographic until projected.
struct Geodetic_area_calculator::Short_chord {
  Point_2D a, b, middle;
};

double Geodetic_area_calculator::short_chord_correction(const Spatial_reference_impl& ea,
                                                        std::vector<Short_chord>& chords)
{
  if (chords.empty())
    return 0.0;
  PeProjcsForward forward;
  forward.setup(static_cast<PeProjcs*>(ea.get_value()->get_coord_sys()));
  std::vector<double> middles(2 * chords.size());
  for (std::size_t i = 0; i < chords.size(); ++i) {
    middles[2 * i] = chords[i].middle.x;
    middles[2 * i + 1] = chords[i].middle.y;
  }
  forward.project(static_cast<int>(chords.size()), reinterpret_cast<double(*)[2]>(middles.data()));
  Kahan_summator sum;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const Point_2D m(middles[2 * i], middles[2 * i + 1]);
    const double triangle =
        -0.5 * Point_2D::distance(chords[i].a, chords[i].b) * m.offset(chords[i].a, chords[i].b);
    // A midpoint that does not project drops its share, as in the refiner.
    if (std::isfinite(triangle))
      sum.add(triangle * (4.0 / 3.0));
  }
  return sum.get_result();
}

Loxodrome_area_constants::Loxodrome_area_constants(double e2)
{
  e = std::sqrt(e2);
  one_plus_e = 1.0 + e;
  one_minus_e = 1.0 - e;
  const bool real_ellipsoid = e2 < 1.0;
  c3 = real_ellipsoid ? 1.0 - e2 : 0.0;
  c4 = Math_utils::atanh_u_over_u(e);
  c5 = real_ellipsoid ? 0.5 * (1.0 + (1.0 - e2) * c4) : 1.0;
  a = pi / 4;
  b = 3 * pi / 4;
}

void Loxodrome_area_variables::initialize(double phi, double e, double a, double b)
{
  v1 = std::sin(phi);
  v2 = 1.0 + v1;
  v3 = 1.0 - v1;
  v4 = (1.0 + e * v1) * (1.0 - e * v1);
  v5 = std::sin(0.5 * phi + a);
  v6 = std::sin(0.5 * phi + b);
  const double chi = std::asin(e * v1);
  v7 = std::sin(0.5 * chi + a);
  v8 = std::sin(0.5 * chi + b);
  v9 = std::log(v5 / v6);
  v10 = std::log(v7 / v8);
  reflected = false;
}

Geodetic_area_calculator::Geodetic_area_calculator(const std::shared_ptr<Spatial_reference>& sr,
                                                   Geodetic_curve::Type curve_type,
                                                   Progress_tracker* progress)
    : m_curve_type(curve_type), m_progress_tracker(progress)
{
  if (curve_type == Geodetic_curve::shape_preserving)
    throw_internal_error_exception("release assert");
  m_spatial_reference = sr;
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  m_gcs = sr->get_GCS();
}

double Geodetic_area_calculator::calculate(const Geometry& geometry)
{
  if (geometry.is_empty() || geometry.get_dimension() < 2)
    return 0.0;
  if (geometry.get_geometry_type() == Geometry::enum_envelope) {
    Polygon polygon;
    polygon.add_envelope(static_cast<const Envelope&>(geometry), false);
    return calculate(polygon);
  }
  if (m_spatial_reference != m_gcs && !m_sr_to_gcs)
    m_sr_to_gcs =
        Projection_transformation::create_ex(m_spatial_reference, m_gcs, nullptr, nullptr);
  return execute_polygon_geodetic_area_(static_cast<const Polygon&>(geometry));
}

double Geodetic_area_calculator::execute_polygon_geodetic_area_(const Polygon& input)
{
  std::shared_ptr<Geometry> polygon(input.clone());
  polygon->drop_all_attributes();
  if (static_cast<const Polygon&>(*polygon).has_non_linear_segments()) {
    const double tolerance = m_spatial_reference->get_tolerance(Vertex_description::enum_xy);
    polygon = Operator_densify::local()->execute(polygon, 0.0, tolerance, 0.0, m_progress_tracker);
  }

  if (m_spatial_reference->is_pannable()) {
    Envelope_2D e;
    polygon->query_envelope(e);
    const Envelope_2D p = m_spatial_reference->get_pannable_extent();
    if (!p.contains(e)) {
      const double d = 0.5 * (p.xmin + p.xmax) - 0.5 * (e.xmin + e.xmax);
      Transformation_2D shift;
      shift.set_shift(d, 0.0);
      polygon->apply_transformation(shift);
      if (!e.is_empty())
        e.move(d, 0.0);
      if (!e.is_empty() && e.xmin >= p.xmin && e.xmax <= p.xmax)
        polygon = Projection_utils::clip_geometry_from_top_and_bottom(polygon, m_spatial_reference);
      else
        polygon = Operator_project::local()->fold_into_360_range_geodetic(
            polygon, m_spatial_reference, m_curve_type);
    }
  }

  // Into geographic coordinates, simple in the system the vertices are in.
  if (m_sr_to_gcs) {
    polygon = Operator_simplify::local()->execute(polygon, m_spatial_reference, false,
                                                  m_progress_tracker);
    polygon = Operator_project::local()->execute(polygon, m_sr_to_gcs, m_progress_tracker);
  } else {
    polygon = Operator_simplify::local()->execute(polygon, m_gcs, false, m_progress_tracker);
  }
  if (!polygon || polygon->is_empty())
    return 0.0;
  const Polygon& gcs_polygon = static_cast<const Polygon&>(*polygon);

  const double to_radians = read_gcs_spheroid(*m_gcs).radians_per_unit;
  if (m_curve_type == Geodetic_curve::loxodrome) {
    spheroid_of(*m_gcs, m_semi_major_axis, m_eccentricity_squared);
    m_to_radians.set_scale(to_radians, to_radians);
    return loxodrome_area_(gcs_polygon);
  }

  m_to_radians.set_scale(to_radians, to_radians);
  auto radian_polygon = std::make_shared<Polygon>();
  gcs_polygon.copy_to(*radian_polygon);
  radian_polygon->apply_transformation(m_to_radians);

  PeAngunit* radian = PeFactory::angunit(9101);
  PeGeogcs* radian_gcs = radian ? pe_geogcs_of(*m_gcs)->cloneAlterUnits(radian) : nullptr;
  if (radian)
    radian->Delete();
  if (!radian_gcs)
    throw std::bad_alloc();
  std::shared_ptr<Spatial_reference> radian_sr;
  try {
    radian_sr = Spatial_reference_impl::create_impl(
        radian_gcs, nullptr, Spatial_reference_precision_descriptor::enum_integer_64, false);
  } catch (...) {
    radian_gcs->Delete();
    throw;
  }
  radian_gcs->Delete();
  spheroid_of(*radian_sr, m_semi_major_axis, m_eccentricity_squared);
  if (m_curve_type == Geodetic_curve::geodesic) {
    double area = 0.0;
    if (geodesic_area_in_closed_form_(*radian_polygon, area))
      return area;
  }

  Envelope_2D envelope;
  radian_polygon->query_envelope(envelope);
  // The system, the planar area and the curves depend on the polygon
  // alone: every level refines the same chords.
  const Equal_area_polygon prepared = prepare_equal_area_polygon_(
      *radian_polygon, get_equal_area_PCS_instance_(radian_sr, envelope));
  Curve_point_memo memo;
  double previous = execute_clipped_polygon_geodetic_area_(prepared, 0, memo);
  for (int level = 1;; ++level) {
    const double area = execute_clipped_polygon_geodetic_area_(prepared, level, memo);
    if (std::fabs(area) <= 1.0 || std::fabs(area - previous) <= 1e-8 * std::fabs(area) ||
        level == 7)
      return area;
    previous = area;
  }
}

std::shared_ptr<Spatial_reference> Geodetic_area_calculator::get_equal_area_PCS_instance_(
    const std::shared_ptr<Spatial_reference>& radians, const Envelope_2D& envelope)
{
  Equal_area_parameters p{};
  p.central_meridian = 0.5 * (envelope.xmin + envelope.xmax);
  p.standard_parallel_2 = NAN;
  if (envelope.ymin > pi / 4 || envelope.ymax < -pi / 4) {
    p.projection = 43033;
    p.latitude_of_origin = 0.5 * (envelope.ymin + envelope.ymax) >= 0 ? pi / 2 : -pi / 2;
    p.standard_parallel_1 = NAN;
  } else {
    p.projection = 43034;
    p.latitude_of_origin = 0.5 * (envelope.ymin + envelope.ymax);
    p.standard_parallel_1 = envelope.ymin + (envelope.ymax - envelope.ymin) * 2 / 3;
  }
  return create_equal_area_pcs(*pe_geogcs_of(*radians), p);
}

Geodetic_area_calculator::Equal_area_polygon
Geodetic_area_calculator::prepare_equal_area_polygon_(const Polygon& polygon,
                                                      const std::shared_ptr<Spatial_reference>& ea)
{
  const auto& ea_impl = static_cast<const Spatial_reference_impl&>(*ea);
  Equal_area_polygon out;
  out.system = ea;
  Polygon projected;
  polygon.copy_to(projected);
  Projection_utils::PE_geog_to_proj(ea_impl, projected);
  out.total_area = projected.calculate_area_2D();

  const double a = m_semi_major_axis;
  const double e2 = m_eccentricity_squared;
  const int line_type = static_cast<int>(m_curve_type);
  // A geodesic between two equator points further apart than this leaves
  // the equator over a pole's side; other curve types stay on it.
  const double equator_limit = std::sqrt(1.0 - e2) * pi; // (1 - f)·π
  out.segments.reserve(polygon.get_point_count());
  // The midpoints of the short chords' curves, projected together.
  std::vector<Short_chord> short_chords;
  for (int path = 0, paths = polygon.get_path_count(); path < paths; ++path) {
    const int first = polygon.get_path_start(path);
    const int end = polygon.get_path_end(path);
    for (int i = first, prev = end - 1; i < end; prev = i++) {
      Point_2D g1 = polygon.get_xy(prev), g2 = polygon.get_xy(i);
      const Point_2D p1 = projected.get_xy(prev), p2 = projected.get_xy(i);
      g1.y = std::fmax(-pi / 2, std::fmin(pi / 2, g1.y));
      g2.y = std::fmax(-pi / 2, std::fmin(pi / 2, g2.y));
      if (Point_2D::distance(p1, p2) < 50.0)
        continue;
      if (g1.y == 0.0 && g2.y == 0.0 &&
          (m_curve_type != Geodetic_curve::geodesic ||
           std::fabs(std::remainder(g2.x - g1.x, 2 * pi)) <= equator_limit))
        continue;
      if (m_curve_type == Geodetic_curve::geodesic && is_short_chord(p1, p2, g1, g2)) {
        short_chords.push_back(Short_chord{p1, p2, geodesic_midpoint(e2, g1, g2)});
        continue;
      }
      double length = 0.0, azimuth = 0.0;
      PeLineType::geodetic_distance(a, e2, g1.x, g1.y, g2.x, g2.y, &length, &azimuth, nullptr,
                                    line_type);
      out.segments.push_back(Curve_segment{
          p1, p2, length, Geodetic_curve_line(a, e2, line_type, g1.x, g1.y, azimuth)});
    }
  }
  out.short_correction = short_chord_correction(ea_impl, short_chords);
  return out;
}

double
Geodetic_area_calculator::execute_clipped_polygon_geodetic_area_(const Equal_area_polygon& polygon,
                                                                 int level, Curve_point_memo& memo)
{
  PeProjcs* pcs = static_cast<PeProjcs*>(
      static_cast<const Spatial_reference_impl&>(*polygon.system).get_value()->get_coord_sys());
  // The curve points are projected one at a time: the system is read once.
  PeProjcsForward forward;
  forward.setup(pcs);
  Chord_area_refiner refiner(std::fabs(polygon.total_area) * 1e-10 + 1e-6, m_progress_tracker);
  using Entry = Curve_point_memo::Entry;
  const bool have_previous = !memo.previous_start.empty();
  memo.current.clear();
  memo.current_start.assign(1, 0);
  for (std::size_t s = 0; s < polygon.segments.size(); ++s) {
    const Curve_segment& c = polygon.segments[s];
    const Entry* known = have_previous ? memo.previous.data() + memo.previous_start[s] : nullptr;
    const Entry* known_end =
        have_previous ? memo.previous.data() + memo.previous_start[s + 1] : nullptr;
    refiner.add_correction(c.a, c.b, level, [&](double t) {
      const Entry* hit =
          std::lower_bound(known, known_end, t, [](const Entry& e, double v) { return e.t < v; });
      Point_2D p;
      if (hit != known_end && hit->t == t) {
        p = hit->p;
      } else {
        double xy[1][2] = {{0.0, 0.0}};
        c.line.position(c.length * t, xy[0][0], xy[0][1]);
        p = forward.project(1, xy) == 1 ? Point_2D(xy[0][0], xy[0][1]) : Point_2D(NAN, NAN);
      }
      memo.current.push_back(Entry{t, p});
      return p;
    });
    const auto first =
        memo.current.begin() + static_cast<std::ptrdiff_t>(memo.current_start.back());
    std::sort(first, memo.current.end(), [](const Entry& x, const Entry& y) { return x.t < y.t; });
    memo.current_start.push_back(memo.current.size());
  }
  std::swap(memo.previous, memo.current);
  std::swap(memo.previous_start, memo.current_start);
  return std::fabs(refiner.get_sum() + polygon.short_correction + polygon.total_area);
}

bool Geodetic_area_calculator::geodesic_area_in_closed_form_(const Polygon& polygon, double& area)
{
  // The edge scan first: most polygons go to the projected measure, and
  // need none of the series the edge areas set up.
  if (has_few_long_edges(polygon, m_semi_major_axis))
    return false;
  const Geodesic_edge_area edges(m_semi_major_axis, m_eccentricity_squared);
  if (!edges.usable())
    return false;
  // The ring bounds its area in the longitude-latitude plane, edge by edge
  // the area between the edge and the equator. An edge on a pole runs along
  // the pole's line of that plane: its geodesic is a meridian, with no area,
  // and the rest is the band between the pole and the equator.
  Kahan_summator sum;
  int evaluations = 0;
  auto latitude_of = [&](int vertex) {
    return edges.reduced(std::fmax(-pi / 2, std::fmin(pi / 2, polygon.get_xy(vertex).y)));
  };
  for (int path = 0, paths = polygon.get_path_count(); path < paths; ++path) {
    const int first = polygon.get_path_start(path);
    const int end = polygon.get_path_end(path);
    if (end <= first)
      continue;
    Geodesic_edge_area::Latitude p1 = latitude_of(end - 1);
    for (int i = first, prev = end - 1; i < end; prev = i++) {
      if (evaluations++ % 1000 == 0)
        geometry_progress(m_progress_tracker);
      const Geodesic_edge_area::Latitude p2 = latitude_of(i);
      const double dl = polygon.get_xy(i).x - polygon.get_xy(prev).x;
      const bool pole1 = std::fabs(p1.phi) == pi / 2, pole2 = std::fabs(p2.phi) == pi / 2;
      double e = 0.0;
      if (pole1 || pole2) {
        // From one pole to the other the meridian is not known.
        if ((pole1 && pole2 && p1.phi != p2.phi) || !std::isfinite(dl))
          return false;
        e = std::copysign(edges.polar_band(), pole1 ? p1.phi : p2.phi) * dl;
      } else if (!(std::fabs(dl) < pi) || !edges.edge(dl, p1, p2, e)) {
        // An edge over half the globe in the plane does not follow its
        // geodesic, which takes the other way round: the projected measure
        // keeps such rings.
        return false;
      }
      sum.add(e);
      p1 = p2;
    }
  }
  area = std::fabs(sum.get_result());
  return true;
}

double Geodetic_area_calculator::loxodrome_area_(const Polygon& polygon)
{
  const Loxodrome_area_constants k(m_eccentricity_squared);
  Loxodrome_area_variables equator;
  equator.initialize(0.0, k.e, k.a, k.b);
  const double to_radians = m_to_radians.xx;
  double sum = 0.0;
  for (int path = 0, paths = polygon.get_path_count(); path < paths; ++path) {
    const int first = polygon.get_path_start(path);
    const int end = polygon.get_path_end(path);
    if (end <= first)
      continue;
    Point_2D start = polygon.get_xy(end - 1);
    start.x *= to_radians;
    start.y *= to_radians;
    Loxodrome_area_variables v1;
    v1.initialize(start.y, k.e, k.a, k.b);
    for (int i = first; i < end; ++i) {
      Point_2D next = polygon.get_xy(i);
      next.x *= to_radians;
      next.y *= to_radians;
      Loxodrome_area_variables v2;
      v2.initialize(next.y, k.e, k.a, k.b);
      const double l1 = start.x, l2 = next.x;
      if (start.y * next.y < 0.0) {
        if ((start.y >= pi / 2 && next.y <= -pi / 2) || (start.y <= -pi / 2 && next.y >= pi / 2))
          return NAN;
        const double psi1 = v1.psi(k.e), psi2 = v2.psi(k.e);
        const double lx = (psi2 * l1 - psi1 * l2) / (psi2 - psi1);
        if (start.y < 0.0) {
          sum -= loxodrome_area_(k, l1, v1.reflect(), lx, equator);
          sum += loxodrome_area_(k, lx, equator, l2, v2);
        } else {
          sum += loxodrome_area_(k, l1, v1, lx, equator);
          sum -= loxodrome_area_(k, lx, equator, l2, v2.reflect());
        }
      } else if (start.y >= 0.0) {
        sum += loxodrome_area_(k, l1, v1, l2, v2);
      } else {
        sum -= loxodrome_area_(k, l1, v1.reflect(), l2, v2.reflect());
      }
      start = next;
      v1 = v2;
    }
  }
  return m_semi_major_axis * m_semi_major_axis * sum;
}

double Geodetic_area_calculator::loxodrome_area_(const Loxodrome_area_constants& k, double lambda1,
                                                 Loxodrome_area_variables v1, double lambda2,
                                                 Loxodrome_area_variables v2)
{
  const double dlambda = lambda2 - lambda1;
  const double s1 = v1.s(), s2 = v2.s();
  if (std::fabs(s1) == 1.0 || std::fabs(s2) == 1.0)
    return k.c5 * dlambda;
  const double e = k.e;
  auto half_authalic = [&](double s, double w) {
    return 0.5 * k.c3 * s * (1.0 / w + Math_utils::atanh_u_over_u(e * s));
  };
  const double q1 = half_authalic(s1, v1.w()), q2 = half_authalic(s2, v2.w());
  if (s1 == s2)
    return q1 * dlambda;
  const double dL = std::log(v2.c() * v1.d() / (v2.d() * v1.c()));
  const double dM = std::log(v2.ee() * v1.f() / (v2.f() * v1.ee()));
  const double e2 = e * e;
  double G = 0.0, H = 0.0, Psi;
  if (e2 != 1.0) {
    G = -2.0 * k.c4 * (std::log(v2.one_plus_s() / v1.one_plus_s()) - e * dM);
    H = (std::log(v2.w() / v1.w()) + G / k.c4) / k.c3;
    Psi = (dL - e * dM) / k.c3;
  } else {
    Psi = 0.5 * (s2 / v2.w() + dL - s1 / v1.w());
  }
  auto Li = [&](double z) { return Math_utils::dilogarithm_ez_over_e(z, e); };
  const double A1 = v1.one_plus_s(), A2 = v2.one_plus_s();
  const double B1 = v1.one_minus_s(), B2 = v2.one_minus_s();
  const double T = (Li(B2 / k.one_plus_e) - Li(B1 / k.one_plus_e)) +
                   (Li(A2 / k.one_plus_e) - Li(A1 / k.one_plus_e)) +
                   (Li(-B1 / k.one_minus_e) - Li(-B2 / k.one_minus_e)) +
                   (Li(-A1 / k.one_minus_e) - Li(-A2 / k.one_minus_e));
  double R = k.c5 + (0.25 / Psi) *
                        (H - dM * (v1.m() + v2.m()) + (1.0 / v1.w() - 1.0 / v2.w()) + G + 0.5 * T);
  R = std::fmax(std::fmin(q1, q2), std::fmin(std::fmax(q1, q2), R));
  return R * dlambda;
}

} // namespace Geometry
} // namespace Wexo_ostrel
