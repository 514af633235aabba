// Transverse_Mercator_Complex: the transverse Mercator that stays exact over
// the whole ellipsoid, through the complex conformal mapping with Jacobi's
// elliptic functions of parameter m = e^2. The forward solves
// atanh(sn u) - e atanh(e sn u) = psi + i dlambda for u by Newton's method and
// maps u to E(am u) - m sn u cd u; the inverse solves that map for u. On the
// sphere the closed formulas of Gauss_Kruger serve.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// The sphere's constants are those of Gauss_Kruger on a sphere.
struct Tmc_sphere {
  double ak0, half_ak0;
};

struct Tmc_ellipsoid {
  double ak0;
  double one_minus_e2;
  double e;
  double eps, two_eps, sqrt_eps;  // Newton's stopping test
  double y0;                      // northing of the origin
  double conformal[latitude_series];
};

constexpr int max_steps = 50;

using C = pe_dcomp_t;

C operator+(C a, C b) { return pe_dcomp_add(a, b); }
C operator-(C a, C b) { return pe_dcomp_sub(a, b); }
C operator*(C a, C b) { return pe_dcomp_mult(a, b); }
C operator/(C a, C b) { return pe_dcomp_div(a, b); }
C real(double x) { return {x, 0.0}; }

// The complex isometric latitude of sn u.
C isometric(C s, double e) { return pe_dcomp_atanh(s) - real(e) * pe_dcomp_atanh(real(e) * s); }

bool converged(const Tmc_ellipsoid &c, C step, C u_new) {
  return pe_dcomp_abs(step) / 2.0 < c.sqrt_eps + c.two_eps * pe_dcomp_abs(u_new);
}

// Newton's method from u; false when 50 steps do not meet the test. A step
// that would carry Re u to or beyond +-limit is halved until it does not.
// The forward needs this: its isometric latitude has a logarithmic
// singularity at u = +-K, where sn u = +-1, and near the poles the spherical
// start lies far enough short of the root that a full step overshoots the
// singularity and never comes back.
template <class Step>
bool solve(const Tmc_ellipsoid &c, C *u, double limit, Step step) {
  for (int i = 0; i < max_steps; ++i) {
    C d = step(*u);
    C u_new = *u - d;
    for (int half = 0; half < 60 && std::fabs(u_new.re) >= limit; ++half) {
      d = {d.re / 2.0, d.im / 2.0};
      u_new = *u - d;
    }
    bool done = converged(c, d, u_new);
    *u = u_new;
    if (done) return true;
  }
  return false;
}

// What every point and step share: the Landen sequences of m = e^2 and
// 1 - m, and the theta series of m. The forward evaluates through the theta
// functions where their series hold (every Earth ellipsoid), else through
// the descents.
struct Parameters {
  pe_jacobi_parameter_t m, m1;
  pe_jacobi_theta_t theta;
  explicit Parameters(double e2) {
    pe_jacobi_parameter(e2, &m);
    pe_jacobi_parameter(1.0 - e2, &m1);
    pe_jacobi_theta(e2, &theta);
  }
};

// The forward's last root and the root's first two derivatives by the
// isometric latitude. Outlines and densified lines hand the forward points a
// small step apart, and a second-order step from the last root starts
// Newton's method within about 1e-9 of the next: one step meets the test
// where the spherical start takes three or four.
struct Continuation {
  bool usable = false;
  C zeta{}, u{}, du{}, d2u{};
};

// Beyond this step of the isometric latitude the second-order start is no
// better than the spherical one (near the poles a meridian's latitude steps
// are long ones of the isometric latitude).
constexpr double continuation_reach = 0.02;

// sn, cn, dn and E(am u) of u. Near u = K (the poles) 1 - sn u loses its
// digits while cn u keeps them, so the forward's isometric latitude and its
// derivative are written with cn and dn: atanh(sn) = ln((1 + sn) / cn),
// sqrt(1 - sn^2) = cn and sqrt(1 - m sn^2) = dn.
struct Evaluated {
  C sn, cn, dn, e;
};

Evaluated evaluate(C u, const Parameters &m) {
  double sn[2], cn[2], dn[2], e[2];
  if (!pe_zsncndne_theta(u.re, u.im, &m.theta, sn, cn, dn, e))
    pe_zsncndne_descent(u.re, u.im, &m.m, &m.m1, sn, cn, dn, e);
  return {{sn[0], sn[1]}, {cn[0], cn[1]}, {dn[0], dn[1]}, {e[0], e[1]}};
}

// Newton's method for atanh(sn u) - e atanh(e sn u) = zeta from u, with the
// test and halving of solve. At the end, u is the last point evaluated, j its
// functions and E(am u), and d the step that met the test.
bool forward_newton(const Tmc_ellipsoid &c, const Parameters &m, double limit, C zeta, C *u, Evaluated *j,
                    C *d) {
  for (int i = 0; i < max_steps; ++i) {
    *j = evaluate(*u, m);
    C f = pe_dcomp_log((real(1.0) + j->sn) / j->cn) - real(c.e) * pe_dcomp_atanh(real(c.e) * j->sn) - zeta;
    // f / f' with f' = (1 - m) / (cn dn).
    *d = f * (j->cn * j->dn) * real(1.0 / c.one_minus_e2);
    C u_new = *u - *d;
    for (int half = 0; half < 60 && std::fabs(u_new.re) >= limit; ++half) {
      *d = {d->re / 2.0, d->im / 2.0};
      u_new = *u - *d;
    }
    if (converged(c, *d, u_new)) return true;
    *u = u_new;
  }
  return false;
}

bool forward_point(const Tmc_ellipsoid &c, double e2, const Parameters &m, double quarter_period, double dl,
                   double phi, Continuation *last, double *x, double *y) {
  if (at_pole(phi)) phi = phi > 0.0 ? half_pi_safe : -half_pi_safe;
  double chi = pe_phi_to_chi_wconst(e2, phi, c.conformal);
  double psi = chi == 0.0 ? 0.0 : std::log(std::tan(quarter_pi + chi * 0.5));
  C zeta{psi, dl};
  C u, d;
  Evaluated j;
  bool continued = false;
  if (last->usable && pe_dcomp_abs(zeta - last->zeta) < continuation_reach) {
    C h = zeta - last->zeta;
    u = last->u + h * (last->du + real(0.5) * h * last->d2u);
    continued = std::fabs(u.re) < quarter_period;
  }
  last->usable = false;
  bool ok = continued && forward_newton(c, m, quarter_period, zeta, &u, &j, &d);
  if (!ok) {
    u = pe_dcomp_asin(pe_dcomp_tanh(zeta));
    ok = forward_newton(c, m, quarter_period, zeta, &u, &j, &d);
  }
  if (!ok) return false;
  // w = E(am u) - m sn u cd u at the root u - d, from its value at u and
  // its derivatives there, w' = (1 - m) / dn^2 and
  // w'' = 2 m (1 - m) sn cn / dn^3: the step met the test, so the terms
  // left out are of its cube, far below the last place.
  C nd = real(1.0) / j.dn, cd = j.cn * nd, nd2 = nd * nd;
  C w = j.e - real(e2) * j.sn * cd - d * real(c.one_minus_e2) * nd2 * (real(1.0) - d * real(e2) * j.sn * cd);
  *x = c.ak0 * w.im;
  *y = c.ak0 * w.re - c.y0;
  // du/dzeta = cn dn / (1 - m) and its derivative
  // -sn (dn^2 + m cn^2) / (1 - m) du/dzeta, at u: the step changes them
  // by its own size only.
  C du = j.cn * j.dn * real(1.0 / c.one_minus_e2);
  *last = {true, zeta, u - d, du,
           real(-1.0 / c.one_minus_e2) * j.sn * (j.dn * j.dn + real(e2) * j.cn * j.cn) * du};
  return true;
}

bool inverse_point(const Tmc_ellipsoid &c, double e2, double x, double y, double *dl, double *phi) {
  C target{(y + c.y0) / c.ak0, x / c.ak0};
  C u = target;
  bool ok = solve(c, &u, inf(), [&](C v) {
    C s = pe_dcomp_sn(v, e2);
    C s2 = s * s;
    C dn2 = real(1.0) - real(e2) * s2;
    C f = pe_dcomp_iellint2(v, e2) - real(e2) * s * pe_dcomp_sqrt((real(1.0) - s2) / dn2);
    C f_prime = dn2 - real(e2) * ((real(1.0) - s2) - real(c.one_minus_e2) * s2 / dn2);
    return (f - target) / f_prime;
  });
  if (!ok) return false;
  C zeta = isometric(pe_dcomp_sn(u, e2), c.e);
  *dl = zeta.im;
  *phi = pe_chi_to_phi_wconst(e2, 2.0 * std::atan(std::exp(zeta.re)) - half_pi, c.conformal);
  return true;
}

}  // namespace

extern "C" {

int pe_prj_transverse_mercator_complex_constants(pe_constants_t *constants, const double sphere[2],
                                                 const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Tmc_sphere *k = allocate_layout<Tmc_sphere>(constants);
    if (k == nullptr) return -1;
    k->ak0 = a * k0;
    k->half_ak0 = a * k0 / 2.0;
    return count_of<Tmc_sphere>();
  }
  double y0 = 0.0;
  if (!near_zero(phi0)) {
    // The origin's northing is this module's own northing of (lam0, phi0)
    // from the equator, so that the origin maps to (0, 0) exactly.
    double p[PE_PARM_MAX] = {0};
    p[Central_Meridian.slot] = parm[Central_Meridian.slot];
    p[Scale_Factor.slot] = k0;
    double origin[1][2] = {{parm[Central_Meridian.slot], phi0}};
    if (pe_prj_transverse_mercator_complex_fwd(sphere, p, 1, origin, nullptr, nullptr) != 1) return -1;
    y0 = origin[0][1];
  }
  Tmc_ellipsoid *k = allocate_layout<Tmc_ellipsoid>(constants);
  if (k == nullptr) return -1;
  k->ak0 = a * k0;
  k->one_minus_e2 = 1.0 - e2;
  k->e = std::sqrt(e2);
  k->eps = eps53;
  k->two_eps = eps52;
  k->sqrt_eps = 1.0536712127723509e-08;
  k->y0 = y0;
  pe_chi_conformal_constants(e2, k->conformal, 0);
  return count_of<Tmc_ellipsoid>();
}

int pe_prj_transverse_mercator_complex_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                           double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_transverse_mercator_complex_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  if (is_sphere(e2)) return pe_prj_gauss_kruger_fwd(sphere, parm, n, coord, k.ivals(), k.dvals());
  const Tmc_ellipsoid &c = layout_of<Tmc_ellipsoid>(k.dvals());
  double quarter_period = pe_ellint1(e2);  // K(m): sn u is +-1 at u = +-K
  const Parameters m(e2);
  Continuation last;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = nan(), y = nan();
    if (!forward_point(c, e2, m, quarter_period, pe_delta(coord[i][0] - lam0), coord[i][1], &last, &x, &y))
      x = y = nan();
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_transverse_mercator_complex_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                           double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_transverse_mercator_complex_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  if (is_sphere(e2)) return pe_prj_gauss_kruger_inv(sphere, parm, n, coord, k.ivals(), k.dvals());
  const Tmc_ellipsoid &c = layout_of<Tmc_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dl = nan(), phi = nan();
    if (inverse_point(c, e2, coord[i][0], coord[i][1], &dl, &phi)) dl = pe_delta(dl + lam0);
    count += store(coord[i], dl, phi);
  }
  return count;
}

int pe_prj_transverse_mercator_complex_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                             pe_errext_t *err) {
  return pe_prj_gauss_kruger_valid(parms, name, err);
}

}  // extern "C"
