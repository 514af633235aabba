// Horizons, facts and domains of the cylindrical projections. A normal
// cylinder maps the world onto a rectangle, so its projected horizon is that
// rectangle in closed form (Mercator and Miller stop short of the poles). The
// transverse cylinders are valid in a band around the central meridian on
// the ellipsoid, traced in geographic coordinates and run through the
// module's forward function; on the sphere they cover the globe but for the
// far half of the equator, which is cut out as a hole.
#include <algorithm>
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"

namespace {

using pe_hzn::deg;
constexpr double pi = 3.141592653589793, half_pi = pi / 2;
constexpr double eps = pe_hzn::world_inset;
constexpr double lat89 = 1.5533430342749532;

// Writes the central meridian and the facts one member states.
int facts(pe_pcsinfo_t *info, const double parm[PE_PARM_MAX], double angular_factor, uint8_t poles,
          uint8_t set, uint8_t clear, bool pannable) {
  info->central_meridian = parm[2] / angular_factor;
  info->poles = poles;
  info->flags1 = static_cast<uint8_t>((info->flags1 | set) & ~clear);
  if (pannable) info->flags2 |= 1;
  return 0;
}

using namespace pe_hzn;

// ---- Normal cylinders: rectangles --------------------------------------

// The rectangle of half-width pi*c (just inside, so that the antimeridian
// is never on the map twice) from y0 to y1.
pe_horizon_t *rectangle(double c, double y0, double y1) {
  const double x = pi * c - 1e-6;
  return envelope(-x, y0, x, y1, 0);
}

// The radius an auxiliary-sphere member projects on.
double auxiliary_radius(const double sphere[2], int type) {
  const double a = sphere[0], e2 = sphere[1];
  if (is_sphere(sphere)) return a;
  if (type == 1) return a * std::sqrt(1.0 - e2);
  if (type == 2 || type == 3) return pe_auth_r(a, e2);
  return a;
}

// The auxiliary latitude scale c of the auxiliary-sphere members at phi1.
double auxiliary_scale(const double sphere[2], double phi1, int type) {
  if (type == 3 && !is_sphere(sphere))
    return pe_auth_r(sphere[0], sphere[1]) * std::cos(pe_phi_to_beta(sphere[1], phi1));
  return auxiliary_radius(sphere, type) * std::cos(phi1);
}

// The parallel scale of the members whose standard parallel is phi1: a cos
// phi1 on the sphere, a cos phi1 / w(phi1) on the ellipsoid.
double parallel_scale(const double sphere[2], double phi1) {
  const double k = std::cos(phi1);
  return is_sphere(sphere) ? k : k / pe_w(sphere[1], phi1);
}

constexpr double mercator_south = -4.7413487603646916, mercator_north = 4.741348760364697;
constexpr double miller_south = -1.842730034701113, miller_north = 1.8427300347011126;

// The half-height and the width of the equidistant cylinders.
pe_horizon_t *eqc_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double a = sphere[0];
  return rectangle(a * std::cos(parm[3]), -a * half_pi, a * half_pi);
}

pe_horizon_t *plate_carree_pcs(const double sphere[2], double[PE_PARM_MAX]) {
  const double a = sphere[0];
  return rectangle(a, -a * half_pi, a * half_pi);
}

pe_horizon_t *eqc_ellipsoidal_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double a = sphere[0], e2 = sphere[1], phi1 = parm[3];
  if (is_sphere(sphere)) return rectangle(a * std::cos(phi1), -a * half_pi, a * half_pi);
  const double c = std::fabs(phi1) <= 3.552713678800501e-15 ? a : a * std::cos(phi1) / pe_w(e2, phi1);
  const double y = pe_rect_r(a, e2) * half_pi;
  return rectangle(c, -y, y);
}

pe_horizon_t *eqc_auxs_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const int type = pe_hzn::option_value(parm[12], 0);
  const double r = auxiliary_radius(sphere, type);
  return rectangle(auxiliary_scale(sphere, parm[3], type), -r * half_pi, r * half_pi);
}

pe_horizon_t *behrmann_pcs(const double sphere[2], double[PE_PARM_MAX]) {
  constexpr double cos30 = 0.8660254037844386;
  const double a = sphere[0], e2 = sphere[1];
  if (is_sphere(sphere)) return rectangle(a * cos30, -a / cos30, a / cos30);
  const double k = cos30 / pe_w(e2, 30.0 * deg), e = std::sqrt(e2);
  const double y = a / (2.0 * k) * (1.0 - std::log((1.0 - e) / (1.0 + e)) / (2.0 * e) * (1.0 - e2));
  return rectangle(a * k, -y, y);
}

pe_horizon_t *cea_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // A standard parallel at a pole squeezes the map to a line.
  if (pe_eq(std::fabs(parm[3]), half_pi)) return nullptr;
  const double a = sphere[0], e2 = sphere[1], k = parallel_scale(sphere, parm[3]);
  double y = a / k;
  if (!is_sphere(sphere)) {
    const double rq = pe_auth_r(a, e2);
    y = rq * rq / (a * k);
  }
  return rectangle(a * k, -y, y);
}

pe_horizon_t *gall_pcs(const double sphere[2], double[PE_PARM_MAX]) {
  const double a = sphere[0], y = (a + a / std::sqrt(2.0)) * 0.9999999999999999;
  return rectangle(a / std::sqrt(2.0), -y, y);
}

pe_horizon_t *miller_pcs(const double sphere[2], double[PE_PARM_MAX]) {
  const double a = sphere[0];
  return rectangle(a, a * miller_south / 0.8, a * miller_north / 0.8);
}

pe_horizon_t *miller_auxs_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double r = auxiliary_radius(sphere, pe_hzn::option_value(parm[12], 0));
  return rectangle(r, r * miller_south / 0.8, r * miller_north / 0.8);
}

pe_horizon_t *mercator_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double c = sphere[0] * parallel_scale(sphere, parm[3]);
  if (is_sphere(sphere)) return rectangle(c, c * mercator_south, c * mercator_north);
  const double e2 = sphere[1];
  const double south = std::log(std::tan(pi / 4 + pe_phi_to_chi(e2, -lat89) / 2));
  const double north = std::log(std::tan(pi / 4 + pe_phi_to_chi(e2, lat89) / 2));
  return rectangle(c, c * south, c * north);
}

pe_horizon_t *mercator_auxs_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double c = auxiliary_scale(sphere, parm[3], pe_hzn::option_value(parm[12], 0));
  return rectangle(c, c * mercator_south, c * mercator_north);
}

pe_horizon_t *normal_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return pe_horizon_gcs_normal_cylindrical(sphere, parm);
}

pe_horizon_t *mercator_gcs(const double[2], double parm[PE_PARM_MAX]) {
  return world_box(parm[2], -lat89, lat89, eps);
}

pe_horizon_t *mercator_auxs_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The authalic sphere stops at 89 degrees of authalic latitude.
  double lat = lat89;
  if (pe_hzn::option_value(parm[12], 0) == 3 && !is_sphere(sphere)) lat = pe_beta_to_phi(sphere[1], lat89);
  return world_box(parm[2], -lat, lat, eps);
}

int mercator_domain(const pe_projcs_t *pcs, double lat, double min[2], double max[2]) {
  const double q = lat / half_pi;
  const double points[2][2] = {{-2, -q}, {2, q}};
  return points_domain(pcs, points, 2, min, max);
}

int mercator_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  return mercator_domain(pcs, lat89, min, max);
}

int mercator_auxs_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  double lat = lat89;
  if (!is_sphere(s.sphere) && pe_hzn::option_value(s.parm[12], 0) == 3)
    lat = pe_beta_to_phi(s.sphere[1], lat89);
  return mercator_domain(pcs, lat, min, max);
}

// ---- Facts of the normal cylinders ---------------------------------------

constexpr uint8_t straight_line_poles = pole_byte(pole_boundary, pole_straight, pole_boundary, pole_straight);

int normal_cylinder_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                         const double parm[PE_PARM_MAX]) {
  return facts(info, parm, angular_factor, straight_line_poles, convex_hull | entire_world | cm_vertical, 0,
               true);
}

int mercator_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                  const double parm[PE_PARM_MAX]) {
  return facts(info, parm, angular_factor, pole_byte(pole_outside, pole_none, pole_outside, pole_none),
               convex_hull | cm_vertical, 0, true);
}

// ---- Transverse cylinders ----------------------------------------------

// The geographic hole of the transverse cylinders on the sphere: two small
// circles of one degree around the points of the equator 90 degrees from
// the central meridian, joined along the far half of the equator.
pe_horizon_t *transverse_sphere_hole(const double sphere[2], const double parm[PE_PARM_MAX]) {
  const double a = sphere[0], e2 = sphere[1], d = pe_delta(parm[2]);
  int replicate = 3;
  if (d > -89.0 * deg && d < 0.0) replicate = 1;
  if (d >= 0.0 && d < 89.0 * deg) replicate = 2;
  const double c1 = d >= 0.0 ? d - 270.0 * deg : d + 90.0 * deg;
  const double c2 = d >= 0.0 ? d - 90.0 * deg : d + 270.0 * deg;
  const double r = a * pi / 180.0;
  std::vector<double> v;
  v.reserve(2 * 2890);
  // Points of the circle about c, kept within 90 degrees of it in longitude;
  // the points on the equator where the circle meets the joining line are
  // dropped.
  auto circle = [&](double c, double start, bool east_side) {
    for (int i = 0; i < 1440; ++i) {
      const double az = start + i * 0.25 * deg;
      double lam, phi;
      pe_geodesic_coordinate(a, e2, c, 0.0, r, az, &lam, &phi);
      if (std::fabs(lam - c) > half_pi) lam += lam < c ? 2.0 * pi : -2.0 * pi;
      const bool on_join =
          std::fabs(phi) < eps && (east_side ? (az > 0.0 && az < pi) || az > 2.0 * pi : az < 0.0 || az > pi);
      if (on_join) continue;
      v.push_back(lam);
      v.push_back(phi);
    }
  };
  circle(c1, half_pi, true);
  if (v.empty()) return nullptr;
  const double first[2] = {v[0], v[1]};
  v.insert(v.end(), {c1 + deg, eps, c2 - deg, eps});
  circle(c2, -half_pi, false);
  v.insert(v.end(), {c2 - deg, -eps, c1 + deg, -eps, first[0], first[1]});
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 0, replicate, static_cast<int>(v.size() / 2));
  if (h) std::copy(v.begin(), v.end(), h->coord);
  return h;
}

// The sphere hole turned into the ring bounding the valid area, projected
// with the Gauss-Kruger forward function.
pe_horizon_t *transverse_sphere_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  pe_horizon_t *hole = transverse_sphere_hole(sphere, parm);
  if (!hole) return nullptr;
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, hole->size);
  if (h)
    for (int i = 0, n = hole->size; i < n; ++i) {
      h->coord[2 * i] = hole->coord[2 * (n - 1 - i)];
      h->coord[2 * i + 1] = hole->coord[2 * (n - 1 - i) + 1];
    }
  pe_horizon_del(hole);
  return project(pe_prj_gauss_kruger_vector, sphere, parm, h);
}

// The band d - w to d + w from pole to pole (or between the latitudes),
// with the copies a point test must try when it crosses the antimeridian.
pe_horizon_t *band(double central_meridian, double half_width, double lat) {
  const double d = pe_delta(central_meridian);
  const int replicate = std::fabs(d) <= half_width ? 3 : (d > 0.0 ? 1 : 2);
  return envelope(d - half_width, -lat, d + half_width, lat, replicate);
}

pe_horizon_t *gauss_kruger_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere)) return transverse_sphere_hole(sphere, parm);
  return band(parm[2], 45.0 * deg, half_pi);
}

// The ellipsoidal Gauss-Kruger band narrows towards the poles, where the
// series lose accuracy: 45 degrees either side below 70 degrees of
// latitude, 35 up to 80 and 30 above, in quarter-degree steps.
pe_horizon_t *gauss_kruger_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere)) return transverse_sphere_pcs(sphere, parm);
  std::vector<double> q;  // the north-east quarter, vertices 0 to 420, degrees
  q.reserve(2 * 421);
  auto add = [&](double x, double y) { q.insert(q.end(), {x, y}); };
  add(0, 90);
  for (int k = 1; k <= 39; ++k) add(30, 90 - k * 0.25);
  for (int i = 0; i <= 19; ++i) add(30 + i * 0.25, 80);
  for (int i = 0; i <= 39; ++i) add(35, 80 - i * 0.25);
  for (int i = 0; i <= 39; ++i) add(35 + i * 0.25, 70);
  for (int i = 0; i <= 279; ++i) add(45, 70 - i * 0.25);
  add(45, 0);
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 1681);
  if (!h) return nullptr;
  int n = 0;
  auto put = [&](int i, double sx, double sy) {
    h->coord[2 * n] = sx * q[2 * i] * deg;
    h->coord[2 * n + 1] = sy * q[2 * i + 1] * deg;
    ++n;
  };
  for (int i = 0; i <= 420; ++i) put(i, 1, 1);
  for (int i = 419; i >= 1; --i) put(i, 1, -1);
  for (int i = 0; i <= 420; ++i) put(i, -1, -1);
  for (int i = 419; i >= 0; --i) put(i, -1, 1);
  parm[2] = 0.0;
  return project(pe_prj_gauss_kruger_vector, sphere, parm, h);
}

int gauss_kruger_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
                      const double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere))
    return facts(info, parm, angular_factor, pole_byte(pole_inside, pole_point, pole_inside, pole_point),
                 convex_hull | entire_world | cm_vertical, 0, false);
  return facts(info, parm, angular_factor, pole_byte(pole_boundary, pole_point, pole_boundary, pole_point),
               densify | cm_vertical, entire_world, false);
}

// On the sphere the central meridian is zeroed but for two points that keep
// the hole's far side; on the ellipsoid the band's four extreme points.
int transverse_domain(const pe_projcs_t *pcs, bool first_and_third_swapped, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  double sphere[2];
  spheroid_of(pcs, sphere);
  if (!is_sphere(sphere)) {
    const double points[4][2] = {{-0.5, 0}, {0, 1}, {0.5, 0}, {0, -1}};
    return points_domain(pcs, points, 4, min, max);
  }
  const double off = -2e-10 / half_pi;
  double points[4][2] = {{-1, 0}, {2, 0}, {1, 0}, {2, off}};
  if (first_and_third_swapped) std::swap(points[0], points[2]);
  return points_domain(pcs, points, 4, min, max);
}

int gauss_kruger_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  return transverse_domain(pcs, false, min, max);
}

pe_horizon_t *tm_complex_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere)) return transverse_sphere_hole(sphere, parm);
  return band(parm[2], 1.3962634015954636, lat89);
}

// The complex-formula series hold to 80 degrees from the central meridian,
// short of the poles. The outline is a rectangle about the origin, and the
// mapping is odd in longitude and, with the origin on the equator, in
// latitude: the second half of the ring is the first one negated, the
// lower half of the first side mirrors its upper half and the second half
// of the second side its first half. Only those quarters go through the
// forward's Newton steps; the rest are mirror images, within the roots'
// own last places. An origin off the equator moves y, so that outline is
// projected whole.
pe_horizon_t *tm_complex_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere)) return transverse_sphere_pcs(sphere, parm);
  constexpr double lat = 1.5533430342749535, x = 80.0 * deg, step = 0.1 * deg;
  constexpr int side1 = 1780, side2 = 1600, half = side1 + side2, size = 2 * half + 1;
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, size);
  if (!h) return nullptr;
  auto at = [&](int i, double lam, double phi) {
    h->coord[2 * i] = lam;
    h->coord[2 * i + 1] = phi;
  };
  at(0, x, lat);
  for (int i = 1; i < side1; ++i) at(i, x, lat - i * step);
  at(side1, x, -lat);
  for (int i = 1; i < side2; ++i) at(side1 + i, x - i * step, -lat);
  at(half, -x, -lat);
  for (int i = 1; i < side1; ++i) at(half + i, -x, -lat + i * step);
  at(half + side1, -x, lat);
  for (int i = 1; i < side2; ++i) at(half + side1 + i, -x + i * step, lat);
  at(size - 1, x, lat);
  parm[2] = 0.0;
  if (parm[6] != 0.0) return project(pe_prj_transverse_mercator_complex_vector, sphere, parm, h);

  // The upper half of the first side and the first half of the second,
  // projected as one run.
  constexpr int upper = side1 / 2 + 1, first = side2 / 2 + 1;
  std::vector<double> run(2 * (upper + first));
  std::copy(h->coord, h->coord + 2 * upper, run.begin());
  std::copy(h->coord + 2 * side1, h->coord + 2 * (side1 + first), run.begin() + 2 * upper);
  if (pe_prj_transverse_mercator_complex_vector.forward(sphere, parm, upper + first,
                                                        reinterpret_cast<double(*)[2]>(run.data()), nullptr,
                                                        nullptr) != upper + first) {
    // A point without an image: let every vertex show its own.
    return project(pe_prj_transverse_mercator_complex_vector, sphere, parm, h);
  }
  double *c = h->coord;
  std::copy(run.begin(), run.begin() + 2 * upper, c);
  std::copy(run.begin() + 2 * upper, run.end(), c + 2 * side1);
  for (int i = upper; i < side1; ++i) {
    c[2 * i] = c[2 * (side1 - i)];
    c[2 * i + 1] = -c[2 * (side1 - i) + 1];
  }
  for (int i = first; i <= side2; ++i) {
    c[2 * (side1 + i)] = -c[2 * (side1 + side2 - i)];
    c[2 * (side1 + i) + 1] = c[2 * (side1 + side2 - i) + 1];
  }
  for (int i = 1; i < half; ++i) {
    c[2 * (half + i)] = -c[2 * i];
    c[2 * (half + i) + 1] = -c[2 * i + 1];
  }
  c[2 * (size - 1)] = c[0];
  c[2 * (size - 1) + 1] = c[1];
  return h;
}

int tm_complex_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
                    const double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere))
    return facts(info, parm, angular_factor, pole_byte(pole_inside, pole_point, pole_inside, pole_point),
                 convex_hull | entire_world | cm_vertical, 0, false);
  return facts(info, parm, angular_factor, 0, cm_vertical, convex_hull | entire_world, false);
}

pe_horizon_t *cassini_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (!is_sphere(sphere)) return band(parm[2], 45.0 * deg, half_pi);
  // A sliver along the far half of the equator, where the sphere's
  // transverse meridians meet.
  const double d = pe_delta(parm[2]);
  const double w = d >= 0.0 ? d - 270.0 * deg - eps : d + 90.0 * deg - eps;
  const double e = d >= 0.0 ? d - 90.0 * deg + eps : d + 270.0 * deg + eps;
  int replicate = 3;
  if (d > -half_pi && d < 0.0) replicate = 1;
  if (d >= 0.0 && d < half_pi) replicate = 2;
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 0, replicate, 5);
  if (!h) return nullptr;
  const double v[10] = {w, -eps, w, eps, e, eps, e, -eps, w, -eps};
  std::copy(v, v + 10, h->coord);
  return h;
}

pe_horizon_t *cassini_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere)) {
    const double s = sphere[0] * parm[5], phi0 = parm[6];
    return envelope(-s * half_pi, s * (-pi - phi0), s * half_pi, s * (pi - phi0), 0);
  }
  constexpr double step = 0.1 * deg, side = 45.0 * deg;
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 3601);
  if (!h) return nullptr;
  int n = 0;
  auto add = [&](double lam, double phi) {
    h->coord[2 * n] = lam;
    h->coord[2 * n + 1] = phi;
    ++n;
  };
  add(0, half_pi);
  for (int i = 1; i <= 1799; ++i) add(side, half_pi - i * step);
  add(0, -half_pi);
  for (int i = 1; i <= 1799; ++i) add(-side, -half_pi + i * step);
  add(0, half_pi);
  parm[2] = 0.0;
  return project(pe_prj_cassini_vector, sphere, parm, h);
}

int cassini_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
                 const double parm[PE_PARM_MAX]) {
  if (is_sphere(sphere))
    return facts(info, parm, angular_factor, pole_byte(pole_inside, pole_point, pole_inside, pole_point),
                 convex_hull | entire_world | cm_vertical, 0, false);
  return facts(info, parm, angular_factor, pole_byte(pole_boundary, pole_point, pole_boundary, pole_point),
               convex_hull | cm_vertical, entire_world, false);
}

int cassini_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  return transverse_domain(pcs, true, min, max);
}

// ---- The transverse Mercator shares the Gauss-Kruger record ----------------

pe_horizon_t *tm_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return pe_hzn_gauss_kruger_vector.horizon_gcs(s, p);
}
pe_horizon_t *tm_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return pe_hzn_gauss_kruger_vector.horizon_pcs(s, p);
}
int tm_info(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double s[2], double f,
            const double p[PE_PARM_MAX]) {
  return pe_hzn_gauss_kruger_vector.info(info, pcs, s, f, p);
}
int tm_defaults(pe_parameter_t *parms[PE_PARM_MAX]) { return pe_hzn_gauss_kruger_vector.defaults(parms); }
int tm_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  return pe_hzn_gauss_kruger_vector.pcsminmax(pcs, min, max);
}

}  // namespace

extern "C" {

const pe_hzn_vector_t pe_hzn_plate_carree_vector = {43001,
                                                    normal_gcs,
                                                    plate_carree_pcs,
                                                    nullptr,
                                                    nullptr,
                                                    normal_cylinder_info,
                                                    pe_hzn_plate_carree_defaults,
                                                    pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_equidistant_cylindrical_vector = {43002,
                                                               normal_gcs,
                                                               eqc_pcs,
                                                               nullptr,
                                                               nullptr,
                                                               normal_cylinder_info,
                                                               pe_hzn_equidistant_cylindrical_defaults,
                                                               pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_equidistant_cylindrical_auxs_vector = {
    43102,
    normal_gcs,
    eqc_auxs_pcs,
    nullptr,
    nullptr,
    normal_cylinder_info,
    pe_hzn_equidistant_cylindrical_auxs_defaults,
    pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_equidistant_cylindrical_ellipsoidal_vector = {
    43061,
    normal_gcs,
    eqc_ellipsoidal_pcs,
    nullptr,
    nullptr,
    normal_cylinder_info,
    pe_hzn_equidistant_cylindrical_ellipsoidal_defaults,
    pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_behrmann_vector = {43017,
                                                normal_gcs,
                                                behrmann_pcs,
                                                nullptr,
                                                nullptr,
                                                normal_cylinder_info,
                                                pe_hzn_behrmann_defaults,
                                                pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_cylindrical_eqarea_vector = {
    43034,  normal_gcs, cea_pcs, nullptr, nullptr, normal_cylinder_info, pe_hzn_cylindrical_eqarea_defaults,
    nullptr};
const pe_hzn_vector_t pe_hzn_gall_stereographic_vector = {43016,
                                                          normal_gcs,
                                                          gall_pcs,
                                                          nullptr,
                                                          nullptr,
                                                          normal_cylinder_info,
                                                          pe_hzn_gall_stereographic_defaults,
                                                          pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_miller_cylindrical_vector = {43003,
                                                          normal_gcs,
                                                          miller_pcs,
                                                          nullptr,
                                                          nullptr,
                                                          normal_cylinder_info,
                                                          pe_hzn_miller_cylindrical_defaults,
                                                          pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_miller_cylindrical_auxs_vector = {43103,
                                                               normal_gcs,
                                                               miller_auxs_pcs,
                                                               nullptr,
                                                               nullptr,
                                                               normal_cylinder_info,
                                                               pe_hzn_miller_cylindrical_auxs_defaults,
                                                               pe_horizon_world_box_pcsminmax};
const pe_hzn_vector_t pe_hzn_mercator_vector = {
    43004,          mercator_gcs, mercator_pcs, nullptr, nullptr, mercator_info, pe_hzn_mercator_defaults,
    mercator_minmax};
const pe_hzn_vector_t pe_hzn_mercator_auxs_vector = {43104,
                                                     mercator_auxs_gcs,
                                                     mercator_auxs_pcs,
                                                     nullptr,
                                                     nullptr,
                                                     mercator_info,
                                                     pe_hzn_mercator_auxs_defaults,
                                                     mercator_auxs_minmax};
const pe_hzn_vector_t pe_hzn_gauss_kruger_vector = {43005,
                                                    gauss_kruger_gcs,
                                                    gauss_kruger_pcs,
                                                    nullptr,
                                                    nullptr,
                                                    gauss_kruger_info,
                                                    pe_hzn_gauss_kruger_defaults,
                                                    gauss_kruger_minmax};
const pe_hzn_vector_t pe_hzn_transverse_mercator_vector = {43006,   tm_gcs,  tm_pcs,      nullptr,
                                                           nullptr, tm_info, tm_defaults, tm_minmax};
const pe_hzn_vector_t pe_hzn_transverse_mercator_complex_vector = {
    43056,
    tm_complex_gcs,
    tm_complex_pcs,
    nullptr,
    nullptr,
    tm_complex_info,
    pe_hzn_transverse_mercator_complex_defaults,
    nullptr};
const pe_hzn_vector_t pe_hzn_cassini_vector = {
    43028, cassini_gcs, cassini_pcs, nullptr, nullptr, cassini_info, pe_hzn_cassini_defaults, cassini_minmax};

}  // extern "C"
