// Cassini (Cassini-Soldner, the transverse equidistant cylinder) with a scale
// factor: closed formulas on the sphere, Snyder's series on the ellipsoid
// (fifth powers of A and D) with the exact meridian distance through the
// rectifying latitude. No domain test: every point converts.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Cassini_ellipsoid {
  double mu0;
  double r;  // rectifying radius
  double rectifying[latitude_series];
};

constexpr double polar_cos = 5.61234746308315e-15;
constexpr double polar_tan = 178178561925787.94;

// Quarter and half turns that are such up to rounding give exact zeros, so
// that 90 degrees from the meridian lands on x = a pi/2 and 180 on x = 0.
bool snapped_to(double t, double target) {
  double at = std::fabs(t);
  return at == target || (eq(at, target) && std::fabs(at - target) <= 2e-16);
}
double snapped_cos(double t) { return snapped_to(t, half_pi) ? 0.0 : std::cos(t); }
double snapped_sin(double t) { return snapped_to(t, pi) ? 0.0 : std::sin(t); }

}  // namespace

extern "C" {

int pe_prj_cassini_constants(pe_constants_t *constants, const double sphere[2],
                             const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  if (is_sphere(e2)) return 0;
  Cassini_ellipsoid *k = allocate_layout<Cassini_ellipsoid>(constants);
  if (k == nullptr) return -1;
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  k->mu0 = pe_phi_to_mu_wconst(e2, parm[Latitude_Of_Origin.slot], k->rectifying);
  k->r = pe_rect_r(a, e2);
  return count_of<Cassini_ellipsoid>();
}

int pe_prj_cassini_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                       const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot], k0 = parm[Scale_Factor.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  Call_constants k(sph ? nullptr : pe_prj_cassini_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Cassini_ellipsoid *el = sph ? nullptr : &layout_of<Cassini_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dl = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double cp, tp;
    if (at_pole(phi)) {
      phi = phi > 0.0 ? half_pi_safe : -half_pi_safe;
      cp = polar_cos;
      tp = phi > 0.0 ? polar_tan : -polar_tan;
    } else {
      cp = std::cos(phi);
      tp = std::tan(phi);
    }
    double x, y;
    if (sph) {
      x = a * std::asin(snapped_sin(dl) * cp);
      y = a * (std::atan2(tp, snapped_cos(dl)) - phi0);
    } else {
      double nu = pe_n(a, e2, phi), t = tp * tp, kk = e2 * cp * cp / (1.0 - e2), aa = dl * cp;
      double a2 = aa * aa, a3 = a2 * aa;
      x = nu * (aa - t * a3 / 6.0 - (8.0 - t + 8.0 * kk) * t * a3 * a2 / 120.0);
      y = tp * nu * (a2 / 2.0 + (5.0 - t + 6.0 * kk) * a2 * a2 / 24.0) +
          (pe_phi_to_mu_wconst(e2, phi, el->rectifying) - el->mu0) * el->r;
    }
    count += store(coord[i], x * k0, y * k0);
  }
  return count;
}

int pe_prj_cassini_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                       const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot], k0 = parm[Scale_Factor.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  Call_constants k(sph ? nullptr : pe_prj_cassini_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Cassini_ellipsoid *el = sph ? nullptr : &layout_of<Cassini_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0] / k0, y = coord[i][1] / k0;
    double phi, dl;
    if (sph) {
      double d = y / a + phi0, xx = x / a;
      double tx, cx;
      if (std::fabs(xx) > half_pi && eq(std::fabs(xx), half_pi)) {
        tx = std::copysign(1e100, xx);
        cx = 0.0;
      } else {
        tx = std::tan(xx);
        cx = std::cos(xx);
      }
      phi = std::asin(snapped_sin(d) * cx);
      dl = std::atan2(tx, snapped_cos(d));
    } else {
      double phi1 = pe_mu_to_phi_wconst(e2, y / el->r + el->mu0, el->rectifying);
      double nu1 = pe_n(a, e2, phi1), rho1 = pe_m(a, e2, phi1), t1 = std::tan(phi1) * std::tan(phi1);
      double d = x / nu1, d2 = d * d;
      phi = phi1 - (std::tan(phi1) * nu1 / rho1) * (d2 / 2.0 - (1.0 + 3.0 * t1) * d2 * d2 / 24.0);
      dl = (d - t1 * d2 * d / 3.0 + (1.0 + 3.0 * t1) * t1 * d2 * d2 * d / 15.0) / std::cos(phi1);
    }
    count += store(coord[i], pe_delta(dl + lam0), phi);
  }
  return count;
}

int pe_prj_cassini_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
