// Lambert_Conformal_Conic (one or two standard parallels, Snyder's formulas
// with t written through the conformal latitude) and Ney_Modified_Conic, the
// same cone with the meridians at their true angles.
//
// Two limits of the cone are not cones: parallels that meet at a pole make the
// polar Stereographic, equal and opposite parallels the Mercator. Both are
// handed to those modules, whose constants then stand in the container.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "numerics/block_exp_log.h"
#include "numerics/bounded_trig.h"
#include "projections/conic_parameters.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Lcc_sphere {
  double n;    // cone constant
  double a_f;  // a m1 / (n t1^n)
  double rho0;
};

struct Lcc_ellipsoid {
  Lcc_sphere cone;
  double conformal[latitude_series];
};

// t of the clamped poles on the sphere: tan(pi/4 -+ 1.570796326794891/2).
constexpr double north_pole_t = 2.7755575615628914e-15;
constexpr double south_pole_t = 366869134531383.0;

enum class Configuration { cone, polar, opposite, invalid };

Configuration configuration_of(const double parm[PE_PARM_MAX]) {
  double phi1 = parm[Standard_Parallel_1.slot], phi2 = parm[Standard_Parallel_2.slot];
  if (eq(phi1, phi2) && at_pole(phi1)) return Configuration::polar;
  if (eq(phi1, -phi2)) return Configuration::opposite;
  if (at_pole(phi1) || at_pole(phi2)) return Configuration::invalid;
  return Configuration::cone;
}

// The Stereographic's parameters for the polar configuration.
void polar_parameters(const double parm[PE_PARM_MAX], double out[PE_PARM_MAX]) {
  std::fill(out, out + PE_PARM_MAX, 0.0);
  out[False_Easting.slot] = parm[False_Easting.slot];
  out[False_Northing.slot] = parm[False_Northing.slot];
  out[Central_Meridian.slot] = parm[Central_Meridian.slot];
  out[Scale_Factor.slot] = parm[Scale_Factor.slot];
  out[Latitude_Of_Origin.slot] = parm[Standard_Parallel_1.slot];
}

// The Mercator's parameters for the opposite configuration.
void opposite_parameters(const double parm[PE_PARM_MAX], double out[PE_PARM_MAX]) {
  std::fill(out, out + PE_PARM_MAX, 0.0);
  std::copy(parm, parm + Standard_Parallel_1.slot, out);
  out[Standard_Parallel_1.slot] = parm[Standard_Parallel_1.slot];
}

// The northing of (lam0, phi0) under a delegated forward.
double origin_northing(pe_prj_forward_func forward, const double sphere[2], const double parm[PE_PARM_MAX],
                       const double origin_parm[PE_PARM_MAX], const int32_t *ivals, const double *dvals) {
  double origin[1][2] = {{parm[Central_Meridian.slot], parm[Latitude_Of_Origin.slot]}};
  forward(sphere, origin_parm, 1, origin, ivals, dvals);
  return origin[0][1];
}

int polar_forward(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                  const int32_t *ivals, const double *dvals) {
  double p[PE_PARM_MAX];
  polar_parameters(parm, p);
  int count = pe_prj_stereographic_fwd(sphere, p, n, coord, ivals, dvals);
  if (!eq(parm[Latitude_Of_Origin.slot], parm[Standard_Parallel_1.slot])) {
    double y0 = origin_northing(pe_prj_stereographic_fwd, sphere, parm, p, ivals, dvals);
    for (int i = 0; i < n; ++i) coord[i][1] -= y0;
  }
  return count;
}

int polar_inverse(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                  const int32_t *ivals, const double *dvals) {
  double p[PE_PARM_MAX];
  polar_parameters(parm, p);
  if (!eq(parm[Latitude_Of_Origin.slot], parm[Standard_Parallel_1.slot])) {
    double y0 = origin_northing(pe_prj_stereographic_fwd, sphere, parm, p, ivals, dvals);
    for (int i = 0; i < n; ++i) coord[i][1] += y0;
  }
  return pe_prj_stereographic_inv(sphere, p, n, coord, ivals, dvals);
}

int opposite_forward(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  double p[PE_PARM_MAX];
  opposite_parameters(parm, p);
  int count = pe_prj_mercator_fwd(sphere, p, n, coord, ivals, dvals);
  double y0 = 0.0;
  if (parm[Latitude_Of_Origin.slot] != 0.0)
    y0 = origin_northing(pe_prj_mercator_fwd, sphere, parm, parm, ivals, dvals);
  double k0 = parm[Scale_Factor.slot];
  for (int i = 0; i < n; ++i) {
    coord[i][0] *= k0;
    coord[i][1] = (coord[i][1] - y0) * k0;
  }
  return count;
}

int opposite_inverse(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  double p[PE_PARM_MAX];
  opposite_parameters(parm, p);
  double y0 = 0.0;
  if (parm[Latitude_Of_Origin.slot] != 0.0)
    y0 = origin_northing(pe_prj_mercator_fwd, sphere, parm, parm, ivals, dvals);
  double k0 = parm[Scale_Factor.slot];
  for (int i = 0; i < n; ++i) {
    coord[i][0] /= k0;
    coord[i][1] = coord[i][1] / k0 + y0;
  }
  return pe_prj_mercator_inv(sphere, p, n, coord, ivals, dvals);
}

// The cone's own constants; -1 for the degenerate configurations, which the
// record functions hand on before they get here.
int cone_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  double phi0 = parm[Latitude_Of_Origin.slot], phi1 = parm[Standard_Parallel_1.slot],
         phi2 = parm[Standard_Parallel_2.slot];
  bool sph = is_sphere(e2);
  Lcc_sphere *cone;
  const double *block = nullptr;
  int count;
  if (sph) {
    cone = allocate_layout<Lcc_sphere>(constants);
    count = count_of<Lcc_sphere>();
  } else {
    Lcc_ellipsoid *k = allocate_layout<Lcc_ellipsoid>(constants);
    if (k == nullptr) return -1;
    pe_chi_conformal_constants(e2, k->conformal, 0);
    cone = &k->cone;
    block = k->conformal;
    count = count_of<Lcc_ellipsoid>();
  }
  if (cone == nullptr) return -1;
  auto t = [&](double phi) {
    double lat = sph ? phi : pe_phi_to_chi_wconst(e2, phi, block);
    return std::tan(quarter_pi - lat * 0.5);
  };
  auto m = [&](double phi) { return sph ? std::cos(phi) : std::cos(phi) / pe_w(e2, phi); };
  double t0 = std::fabs(t(phi0)), t1 = t(phi1), t2 = t(phi2), m1 = m(phi1), m2 = m(phi2);
  double n = (phi1 != phi2 && !eq(phi1, phi2)) ? (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2))
                                               : std::sin(phi1);
  cone->n = n;
  cone->a_f = a * m1 / (n * std::pow(t1, n));
  cone->rho0 = cone->a_f * std::pow(t0, n);
  return count;
}

// The cone on the ellipsoid (every named grid of the method), a block of
// points at a time: the sines and cosines of the latitudes and of the cone
// angles, the isometric latitudes' logarithms and the exponentials t^n are
// each evaluated over the whole block.
int ellipsoid_cone_forward(double e2, const Lcc_sphere &c, double lam0, double k0, int n, double coord[][2]) {
  return for_each_block(n, coord, [=](double(*p)[2], std::size_t m) {
    double lat[block_points], nt[block_points], sin_phi[block_points], cos_phi[block_points],
        sin_nt[block_points], cos_nt[block_points];
    int converted = 0;
    for (std::size_t j = 0; j < m; ++j) {
      double phi = p[j][1];
      if (at_pole(phi) || std::fabs(phi) > half_pi) phi = phi >= 0.0 ? half_pi_safe : -half_pi_safe;
      lat[j] = phi;
      nt[j] = c.n * fold_angle(p[j][0] - lam0);
    }
    sin_cos_block(lat, sin_phi, cos_phi, m);
    sin_cos_block(nt, sin_nt, cos_nt, m);
    // t = tan(pi/4 - chi/2) = exp(-psi) of the isometric latitude psi, so
    // t^n is one exponential of sin and cos phi.
    pe_lat::isometric_latitude_block(e2, sin_phi, cos_phi, nt, lat, m);
    for (std::size_t j = 0; j < m; ++j) lat[j] = -c.n * nt[j];
    exp_block(lat, nt, m);
    for (std::size_t j = 0; j < m; ++j) {
      double rho = c.a_f * nt[j];
      converted += store(p[j], k0 * rho * sin_nt[j], k0 * (c.rho0 - rho * cos_nt[j]));
    }
    return converted;
  });
}

// Forward and inverse of the cone. The Ney modified conic keeps the cone's
// radii but spreads the meridians at their true angles (no factor n).
int cone_forward(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                 const double *dvals, bool ney) {
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot], k0 = parm[Scale_Factor.slot];
  bool sph = is_sphere(e2);
  const Lcc_sphere &c = layout_of<Lcc_sphere>(dvals);
  if (!sph && !ney) return ellipsoid_cone_forward(e2, c, lam0, k0, n, coord);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = fold_angle(coord[i][0] - lam0), phi = coord[i][1];
    bool clamped = at_pole(phi) || std::fabs(phi) > half_pi;
    if (clamped) phi = phi >= 0.0 ? half_pi_safe : -half_pi_safe;
    double rho;
    if (sph) {
      double t = clamped ? (phi > 0.0 ? north_pole_t : south_pole_t) : std::tan(quarter_pi - phi * 0.5);
      rho = c.a_f * std::pow(t, c.n);
    } else {
      // t = tan(pi/4 - chi/2) = exp(-psi) of the isometric latitude psi,
      // so t^n is one exponential of sin and cos phi.
      rho = c.a_f * std::exp(-c.n * pe_lat::isometric_latitude(e2, std::sin(phi), std::cos(phi)));
    }
    double x, y;
    if (ney) {
      double psi = c.n >= 0.0 ? theta : -theta;
      x = k0 * rho * pe_sin(psi);
      y = k0 * (c.rho0 - rho * pe_cos(psi));
    } else {
      x = k0 * rho * std::sin(c.n * theta);
      y = k0 * (c.rho0 - rho * std::cos(c.n * theta));
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int cone_inverse(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                 const double *dvals, bool ney) {
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot], k0 = parm[Scale_Factor.slot];
  bool sph = is_sphere(e2);
  const Lcc_sphere &c = layout_of<Lcc_sphere>(dvals);
  const double *block = sph ? nullptr : layout_of<Lcc_ellipsoid>(dvals).conformal;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0] / k0, y = c.rho0 - coord[i][1] / k0;
    double rho = pe_zabs(x, y);
    double theta;
    if (c.n < 0.0) {
      rho = -rho;
      theta = std::atan2(-x, -y);
    } else {
      theta = std::atan2(x, y);
    }
    double t = std::pow(rho / c.a_f, 1.0 / c.n);
    double chi = half_pi - 2.0 * std::atan(t);
    double phi = sph ? chi : pe_chi_to_phi_wconst(e2, chi, block);
    double lam = ney ? (c.n >= 0.0 ? theta : -theta) : theta / c.n;
    // Rounding of theta / n must not carry a longitude on the antimeridian
    // across it.
    if (lam0 == 0.0 && std::fabs(lam) > pi && std::fabs(lam) - pi < 1e-15) lam = std::copysign(pi, lam);
    count += store(coord[i], fold_angle(lam + lam0), phi);
  }
  return count;
}

// The three ways of one direction: the delegated polar and opposite
// configurations and the cone itself.
struct Direction {
  int (*polar)(const double[2], const double[PE_PARM_MAX], int, double[][2], const int32_t *, const double *);
  int (*opposite)(const double[2], const double[PE_PARM_MAX], int, double[][2], const int32_t *,
                  const double *);
  int (*cone)(const double[2], const double[PE_PARM_MAX], int, double[][2], const double *, bool);
};

constexpr Direction forward_direction = {polar_forward, opposite_forward, cone_forward};
constexpr Direction inverse_direction = {polar_inverse, opposite_inverse, cone_inverse};

int conic_run(const Direction &d, const double sphere[2], const double parm[PE_PARM_MAX], int n,
              double coord[][2], const int32_t *ivals, const double *dvals, bool ney) {
  if (n <= 0) return 0;
  switch (configuration_of(parm)) {
    case Configuration::polar:
      return d.polar(sphere, parm, n, coord, ivals, dvals);
    case Configuration::opposite:
      return ney ? 0 : d.opposite(sphere, parm, n, coord, ivals, dvals);
    case Configuration::invalid:
      return 0;
    case Configuration::cone:
      break;
  }
  Call_constants k(cone_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  return d.cone(sphere, parm, n, coord, k.dvals(), ney);
}

int conic_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX],
                    bool ney) {
  switch (configuration_of(parm)) {
    case Configuration::polar: {
      double p[PE_PARM_MAX];
      polar_parameters(parm, p);
      p[False_Easting.slot] = p[False_Northing.slot] = 0.0;
      return pe_prj_stereographic_constants(constants, sphere, p);
    }
    case Configuration::opposite:
      return ney ? -1 : pe_prj_mercator_constants(constants, sphere, parm);
    case Configuration::invalid:
      return -1;
    case Configuration::cone:
      break;
  }
  return cone_constants(constants, sphere, parm);
}

// Same projection: false origin, scale, meridian and origin latitude equal,
// and the standard parallels equal as a pair in either order.
int same_cone(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  if (!same_values(a, b, {False_Easting, False_Northing, Scale_Factor, Central_Meridian, Latitude_Of_Origin}))
    return 0;
  int s1 = Standard_Parallel_1.slot, s2 = Standard_Parallel_2.slot;
  return (a[s1] == b[s1] && a[s2] == b[s2]) || (a[s1] == b[s2] && a[s2] == b[s1]);
}

}  // namespace

extern "C" {

int pe_prj_lambert_conformal_conic_constants(pe_constants_t *constants, const double sphere[2],
                                             const double parm[PE_PARM_MAX]) {
  return conic_constants(constants, sphere, parm, false);
}

int pe_prj_lambert_conformal_conic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *ivals, const double *dvals) {
  return conic_run(forward_direction, sphere, parm, n, coord, ivals, dvals, false);
}

int pe_prj_lambert_conformal_conic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *ivals, const double *dvals) {
  return conic_run(inverse_direction, sphere, parm, n, coord, ivals, dvals, false);
}

int pe_prj_lambert_conformal_conic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                         pe_errext_t *err) {
  return check_conic_parameters(parms, name, err, true);
}

int pe_prj_lambert_conformal_conic_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  return same_cone(a, b);
}

// A definition with only a latitude of origin is the tangent cone there: the
// origin becomes the first parallel, which the parameter array then mirrors
// into the second.
void pe_prj_lambert_conformal_conic_parm(pe_parameter_t *parms[PE_PARM_MAX], double parm[PE_PARM_MAX]) {
  if (parms == nullptr) return;
  if (parms[Standard_Parallel_1.slot] == nullptr && parms[Standard_Parallel_2.slot] == nullptr &&
      parms[Latitude_Of_Origin.slot] != nullptr)
    parm[Standard_Parallel_1.slot] = parm[Latitude_Of_Origin.slot];
}

int pe_prj_ney_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX]) {
  return conic_constants(constants, sphere, parm, true);
}

int pe_prj_ney_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                   const int32_t *ivals, const double *dvals) {
  return conic_run(forward_direction, sphere, parm, n, coord, ivals, dvals, true);
}

int pe_prj_ney_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                   const int32_t *ivals, const double *dvals) {
  return conic_run(inverse_direction, sphere, parm, n, coord, ivals, dvals, true);
}

int pe_prj_ney_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_conic_parameters(parms, name, err, false);
}

int pe_prj_ney_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) { return same_cone(a, b); }

}  // extern "C"
