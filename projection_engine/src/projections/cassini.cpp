// Cassini (Cassini-Soldner, the transverse equidistant cylinder) with a scale
// factor: closed formulas on the sphere, Snyder's series on the ellipsoid
// (fifth powers of A and D) with the exact meridian distance through the
// rectifying latitude. The ellipsoidal inverse starts from Snyder's inverse
// series, which alone is centimetres off the forward near the edges of a
// national grid, and then solves the forward series for the point by Newton
// steps, so that the inverse returns what the forward maps. No domain test:
// every point converts.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "numerics/newton_2d.h"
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

// Snyder's forward series (unscaled) at latitude phi, longitude difference
// dl, with cos phi and tan phi given (the forward substitutes them at the
// poles).
void series_xy(double a, double e2, const Cassini_ellipsoid &el, double phi, double dl, double cp, double tp,
               double &x, double &y) {
  double nu = pe_n(a, e2, phi), t = tp * tp, kk = e2 * cp * cp / (1.0 - e2), aa = dl * cp;
  double a2 = aa * aa, a3 = a2 * aa;
  x = nu * (aa - t * a3 / 6.0 - (8.0 - t + 8.0 * kk) * t * a3 * a2 / 120.0);
  y = tp * nu * (a2 / 2.0 + (5.0 - t + 6.0 * kk) * a2 * a2 / 24.0) +
      (pe_phi_to_mu_wconst(e2, phi, el.rectifying) - el.mu0) * el.r;
}

// The forward series minus the target (x, y), over z = (dl, phi), with its
// Jacobian taken term by term.
struct Series_problem : Newton_2d_problem {
  double a, e2;
  const Cassini_ellipsoid &el;
  double tx, ty;
  Series_problem(double a_, double e2_, const Cassini_ellipsoid &k, double x, double y)
      : a(a_), e2(e2_), el(k), tx(x), ty(y) {}
  void residual(const double z[2], double r[2]) const {
    double x, y;
    series_xy(a, e2, el, z[1], z[0], std::cos(z[1]), std::tan(z[1]), x, y);
    r[0] = x - tx;
    r[1] = y - ty;
  }
  void jacobian(const double z[2], double m[2][2]) const {
    const double dl = z[0], phi = z[1];
    const double sp = std::sin(phi), cp = std::cos(phi), tp = sp / cp, t = tp * tp;
    const double w2 = 1.0 - e2 * sp * sp, nu = a / std::sqrt(w2), rho = nu * (1.0 - e2) / w2;
    const double kk = e2 * cp * cp / (1.0 - e2), aa = dl * cp, a2 = aa * aa, a3 = a2 * aa, a4 = a2 * a2;
    // Derivatives along phi of the pieces.
    const double dnu = nu * e2 * sp * cp / w2, dt = 2.0 * tp * (1.0 + t),
                 dk = -2.0 * e2 * sp * cp / (1.0 - e2), da = -dl * sp;
    const double c8 = 8.0 - t + 8.0 * kk, c5 = 5.0 - t + 6.0 * kk;
    const double s = aa - t * a3 / 6.0 - c8 * t * a3 * a2 / 120.0;
    const double s_a = 1.0 - t * a2 / 2.0 - c8 * t * a4 / 24.0;
    const double s_t = -a3 / 6.0 - (8.0 - 2.0 * t + 8.0 * kk) * a3 * a2 / 120.0;
    const double s_k = -t * a3 * a2 / 15.0;
    const double q = a2 / 2.0 + c5 * a4 / 24.0;
    const double q_a = aa + c5 * a3 / 6.0, q_t = -a4 / 24.0, q_k = a4 / 4.0;
    m[0][0] = nu * s_a * cp;
    m[0][1] = dnu * s + nu * (s_a * da + s_t * dt + s_k * dk);
    m[1][0] = tp * nu * q_a * cp;
    m[1][1] = (1.0 + t) * nu * q + tp * dnu * q + tp * nu * (q_a * da + q_t * dt + q_k * dk) + rho;
  }
  // From the series start a Newton step is a few metres at most; below 1e-7
  // radians (0.6 m) what it leaves is of the order of its square, far below
  // 1e-12 degrees, so the step is the root without a confirming residual.
  bool exact_step(const double[2], const double p[2], const double[2][2]) const {
    return std::fabs(p[0]) < 1e-7 && std::fabs(p[1]) < 1e-7;
  }
};

// Residuals in metres: a start below 1e-9 m is the root, a step ends the
// search below 1e-9 m; a step turns by at most 2.1 degrees times max(|z|, 2).
constexpr Newton_2d_rule refinement{1e-9, 1e-9, 0.03665191429188092};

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
      series_xy(a, e2, *el, phi, dl, cp, tp, x, y);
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
      // Off the poles, where the series has no tangent, the start is refined
      // into the forward's root; a search that cannot start keeps it.
      double z[2] = {dl, phi};
      Series_problem problem(a, e2, *el, x, y);
      if (!at_pole(phi) && newton_2d(problem, refinement, z) && std::isfinite(z[0]) && std::isfinite(z[1])) {
        dl = z[0];
        phi = z[1];
      }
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
