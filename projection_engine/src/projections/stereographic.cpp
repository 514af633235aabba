// Stereographic (any aspect, chosen by the latitude of origin, with a scale
// factor), Stereographic_North_Pole and Stereographic_South_Pole (true scale on
// a standard parallel). Snyder's formulas; on the ellipsoid through the
// conformal latitude chi.
//
// Constants, Stereographic: sphere {2 a k0, sin phi0, cos phi0}; ellipsoid
// {2 a k0, e, m0, eps, chi0, sin chi0, cos chi0, conformal block}, with
// m0 = cos phi0 / w(phi0) and eps = sqrt((1+e)^(1+e) (1-e)^(1-e)).
// Polar modules: sphere {a (1 +- sin phic)}; ellipsoid {2 a k, eps, conformal
// block} with k making the scale true on phic.
#include "pe/ellipsoid.h"
#include "pe/numerics.h"
#include "pe/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;

namespace {

enum class Aspect { equatorial, north, south, oblique };

Aspect aspect_of(double phi0) {
  if (phi0 == 0.0 || eq(phi0, 0.0)) return Aspect::equatorial;
  if (phi0 > 0.0 && at_pole(phi0)) return Aspect::north;
  if (phi0 < 0.0 && at_pole(phi0)) return Aspect::south;
  return Aspect::oblique;
}

double epsilon_of(double e) { return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)); }

// Polar forward and inverse shared by the Stereographic's polar aspects and the
// pole modules: rho = d tan(pi/4 -+ chi/2) / eps (eps = 1 on the sphere).
int polar_fwd(bool north, double e2, const double* block, double d, double eps, double lam0, int n,
              double coord[][2]) {
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double chi = sph ? phi : pe_phi_to_chi_wconst(e2, phi, block);
    double rho = d * std::tan(north ? quarter_pi - chi * 0.5 : quarter_pi + chi * 0.5) / eps;
    double x = rho * std::sin(theta);
    double y = north ? -rho * std::cos(theta) : rho * std::cos(theta);
    count += store(coord[i], x, y);
  }
  return count;
}

}  // namespace

extern "C" {

int pe_prj_stereographic_constants(pe_constants_t* constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[5], phi0 = parm[6];
  if (is_sphere(e2)) {
    double* d = allocate_constants(constants, 3);
    if (d == nullptr) return -1;
    d[0] = 2.0 * a * k0;
    d[1] = std::sin(phi0);
    d[2] = std::cos(phi0);
    return 3;
  }
  double* d = allocate_constants(constants, 25);
  if (d == nullptr) return -1;
  double e = std::sqrt(e2);
  pe_chi_conformal_constants(e2, d + 7, 0);
  double chi0 = pe_phi_to_chi_wconst(e2, phi0, d + 7);
  d[0] = 2.0 * a * k0;
  d[1] = e;
  d[2] = std::cos(phi0) / pe_w(e2, phi0);
  d[3] = epsilon_of(e);
  d[4] = chi0;
  d[5] = std::sin(chi0);
  d[6] = std::cos(chi0);
  return 25;
}

int pe_prj_stereographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_stereographic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  double e2 = sphere[1], lam0 = parm[2];
  double c = d[0];
  bool sph = is_sphere(e2);
  Aspect aspect = aspect_of(parm[6]);
  if (aspect == Aspect::north || aspect == Aspect::south) {
    return polar_fwd(aspect == Aspect::north, e2, sph ? nullptr : d + 7, c, sph ? 1.0 : d[3], lam0,
                     n, coord);
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double lat = sph ? phi : pe_phi_to_chi_wconst(e2, phi, d + 7);
    double sl = std::sin(lat), cl = std::cos(lat);
    double st = std::sin(theta), ct = std::cos(theta);
    double x, y;
    if (aspect == Aspect::equatorial) {
      double big_a = c / (1.0 + cl * ct);
      x = big_a * cl * st;
      y = big_a * sl;
    } else if (sph) {
      double big_a = c / (1.0 + d[1] * sl + d[2] * cl * ct);
      x = big_a * cl * st;
      y = big_a * (d[2] * sl - d[1] * cl * ct);
    } else {
      double big_a = c * d[2] / (d[6] * (1.0 + d[5] * sl + d[6] * cl * ct));
      x = big_a * cl * st;
      y = big_a * (d[6] * sl - d[5] * cl * ct);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_stereographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_stereographic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  double e2 = sphere[1], lam0 = parm[2], phi0 = parm[6];
  double c = d[0];
  bool sph = is_sphere(e2);
  Aspect aspect = aspect_of(phi0);
  const double* block = d + 7;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    if (rho == 0.0 || eq(rho, 0.0)) {
      count += store(coord[i], pe_delta(lam0), phi0);
      continue;
    }
    double phi, dl;
    switch (aspect) {
      case Aspect::north:
      case Aspect::south: {
        bool north = aspect == Aspect::north;
        double chi = sph ? std::asin(std::cos(2.0 * std::atan(rho / c)))
                         : pe_chi_to_phi_wconst(e2, half_pi - 2.0 * std::atan(rho * d[3] / c), block);
        phi = north ? chi : -chi;
        dl = north ? std::atan2(x, -y) : std::atan2(x, y);
        break;
      }
      case Aspect::equatorial: {
        double ce = 2.0 * std::atan(rho / c);
        double lat = std::asin(y * std::sin(ce) / rho);
        phi = sph ? lat : pe_chi_to_phi_wconst(e2, lat, block);
        dl = std::atan2(x * std::sin(ce), rho * std::cos(ce));
        break;
      }
      case Aspect::oblique:
      default: {
        double s0 = sph ? d[1] : d[5], c0 = sph ? d[2] : d[6];
        double ce = sph ? 2.0 * std::atan(rho / c) : 2.0 * std::atan(rho * d[6] / (c * d[2]));
        double sc = std::sin(ce), cc = std::cos(ce);
        double lat = std::asin(cc * s0 + y * sc * c0 / rho);
        phi = sph ? lat : pe_chi_to_phi_wconst(e2, lat, block);
        dl = std::atan2(x * sc, rho * c0 * cc - y * s0 * sc);
        break;
      }
    }
    count += store(coord[i], pe_delta(dl + lam0), phi);
  }
  return count;
}

int pe_prj_stereographic_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                               pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {5, scale_factor, warning},
                           {2, central_meridian, error},
                           {6, latitude_of_origin, warning}});
}

}  // extern "C"

namespace {

int pole_constants(bool north, pe_constants_t* constants, const double sphere[2],
                   const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phic = parm[3];
  if (is_sphere(e2)) {
    double* d = allocate_constants(constants, 1);
    if (d == nullptr) return -1;
    d[0] = 2.0 * a * (1.0 + std::cos((north ? half_pi : -half_pi) - phic)) / 2.0;
    return 1;
  }
  double* d = allocate_constants(constants, 20);
  if (d == nullptr) return -1;
  double e = std::sqrt(e2), s = std::sin(phic);
  double eps = epsilon_of(e);
  double ratio = north ? (1.0 - e * s) / (1.0 + e * s) : (1.0 + e * s) / (1.0 - e * s);
  double k = ((north ? 1.0 + s : 1.0 - s) / 2.0) * eps * std::sqrt(std::pow(ratio, e) / (1.0 - e2 * s * s));
  d[0] = 2.0 * a * k;
  d[1] = eps;
  pe_chi_conformal_constants(e2, d + 2, 0);
  return 20;
}

int pole_fwd(bool north, const double sphere[2], const double parm[PE_PARM_MAX], int n,
             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(north ? pe_prj_stereographic_north_pole_constants
                         : pe_prj_stereographic_south_pole_constants,
                   sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  bool sph = is_sphere(sphere[1]);
  return polar_fwd(north, sphere[1], sph ? nullptr : d + 2, d[0], sph ? 1.0 : d[1], parm[2], n, coord);
}

int pole_inv(bool north, const double sphere[2], const double parm[PE_PARM_MAX], int n,
             double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(north ? pe_prj_stereographic_north_pole_constants
                         : pe_prj_stereographic_south_pole_constants,
                   sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const double* d = k.dvals();
  double e2 = sphere[1], lam0 = parm[2];
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    double phi, dl;
    if (rho == 0.0 || eq(rho, 0.0)) {
      phi = north ? half_pi : -half_pi;
      dl = 0.0;
    } else {
      phi = sph ? std::asin(std::cos(2.0 * std::atan(rho / d[0])))
                : pe_chi_to_phi_wconst(e2, half_pi - 2.0 * std::atan(rho * d[1] / d[0]), d + 2);
      if (!north) phi = -phi;
      dl = north ? std::atan2(x, -y) : std::atan2(x, y);
    }
    count += store(coord[i], pe_delta(dl + lam0), phi);
  }
  return count;
}

int pole_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {2, central_meridian, error},
                           {3, standard_parallel_1, error}});
}

}  // namespace

extern "C" {

int pe_prj_stereographic_north_pole_constants(pe_constants_t* constants, const double sphere[2],
                                              const double parm[PE_PARM_MAX]) {
  return pole_constants(true, constants, sphere, parm);
}

int pe_prj_stereographic_north_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX],
                                        int n, double coord[][2], const int32_t* ivals,
                                        const double* dvals) {
  return pole_fwd(true, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_north_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX],
                                        int n, double coord[][2], const int32_t* ivals,
                                        const double* dvals) {
  return pole_inv(true, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_north_pole_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                                          pe_errext_t* err) {
  return pole_valid(parms, name, err);
}

int pe_prj_stereographic_south_pole_constants(pe_constants_t* constants, const double sphere[2],
                                              const double parm[PE_PARM_MAX]) {
  return pole_constants(false, constants, sphere, parm);
}

int pe_prj_stereographic_south_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX],
                                        int n, double coord[][2], const int32_t* ivals,
                                        const double* dvals) {
  return pole_fwd(false, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_south_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX],
                                        int n, double coord[][2], const int32_t* ivals,
                                        const double* dvals) {
  return pole_inv(false, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_south_pole_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                                          pe_errext_t* err) {
  return pole_valid(parms, name, err);
}

}  // extern "C"
