// Gauss_Kruger and Transverse_Mercator (one projection under two names).
//
// Ellipsoid: the forward is Redfearn's series (longitude difference to the
// 7th power in x, the 8th in y) over the exact meridian arc. The inverse starts
// from Redfearn's inverse series and then solves the forward series for the
// point with a globally convergent Newton method (backtracking line search),
// so that forward and inverse agree to rounding even far from the central
// meridian. Sphere: the closed formulas.
//
// On the ellipsoid both directions give a point only inside the band around
// the central meridian where the series is a projection (gauss_kruger_band.h);
// outside it a point is (NaN, NaN) and not counted.
//
// Constants: Gk_sphere and Gk_ellipsoid below.
//
// The ellipsoidal inverse is arranged for speed; its results are those of the
// plain refinement up to rounding: sines and cosines of nearby latitudes follow
// from known ones by the angle-sum formulas (one sine and cosine per point,
// that of the rectifying latitude), the residual leaves its polynomials to the
// Jacobian, and a Newton step small enough to be exact ends the refinement
// without a confirming residual. Below the series threshold the start and the
// first Newton step run four points at a time (numerics/lanes.h); that settles
// almost every point of the projection's usual domain, and the others (the
// equator's zero branch, the poles, starts far from the root) take the scalar
// refinement, which computes bit-identical values for the points the lanes
// settle.
#include <algorithm>
#include <limits>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "numerics/lanes.h"
#include "numerics/newton_2d.h"
#include "projections/gauss_kruger_band.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Gk_sphere {
  double ak0;       // a k0
  double half_ak0;  // a k0 / 2
};

struct Gk_ellipsoid {
  double ep2;  // e'^2
  double mu0;  // rectifying latitude of the origin
  double r;    // rectifying radius
  // The forward series' polynomials in cos 2phi, and their derivatives in
  // cos 2phi (for the Jacobian).
  double y4[4], y6[7], x5[6];
  double y4_c[3], y6_c[6], x5_c[5];
  double unused[71];  // zero
  double rectifying[latitude_series];
};

// Polar substitutes: latitude 1.570796326794891 with these cos and tan.
constexpr double polar_cos = 5.61234746308315e-15;
constexpr double polar_tan = 178178561925787.94;

// Ratio (1 + B) / (1 - B) at B = +-1 on the sphere.
constexpr double ratio_at_plus_one = 562949953421311.0;
constexpr double ratio_at_minus_one = 1.7763568394002536e-15;

// Reciprocals of the series' denominators (multiplying is much cheaper than
// dividing in the per-point loops).
constexpr double r6 = 1.0 / 6.0, r24 = 1.0 / 24.0, r120 = 1.0 / 120.0, r192 = 1.0 / 192.0;
constexpr double r720 = 1.0 / 720.0, r1920 = 1.0 / 1920.0, r5040 = 1.0 / 5040.0;
constexpr double r23040 = 1.0 / 23040.0, r40320 = 1.0 / 40320.0, r80640 = 1.0 / 80640.0;

struct Gk {
  const double *d;                  // the constants
  const Gk_sphere *s = nullptr;     // on a sphere
  const Gk_ellipsoid *k = nullptr;  // on an ellipsoid
  double a, e2, k0, lam0, phi0;
  // Derived once per call from the constants and the spheroid.
  double k0r = 0.0;       // k0 R: the northing of the meridian arc per radian of mu
  double inv_k0r = 0.0;   // 1 / (k0 R)
  double inv_k0a = 0.0;   // 1 / (k0 a)
  double inv_1me2 = 0.0;  // 1 / (1 - e^2)
  double k0a_1me2 = 0.0;  // k0 a (1 - e^2): d(k0 R mu)/dphi times W^3
  bool mu_series = true;  // the rectifying latitude by its series in cos 2phi

  Gk(const double *dv, const double sphere[2], const double parm[PE_PARM_MAX])
      : d(dv),
        a(sphere[0]),
        e2(sphere[1]),
        k0(parm[Scale_Factor.slot]),
        lam0(parm[Central_Meridian.slot]),
        phi0(parm[Latitude_Of_Origin.slot]) {
    if (is_sphere(e2)) {
      s = &layout_of<Gk_sphere>(d);
      return;
    }
    k = &layout_of<Gk_ellipsoid>(d);
    k0r = k0 * k->r;
    inv_k0r = 1.0 / k0r;
    inv_k0a = 1.0 / (k0 * a);
    inv_1me2 = 1.0 / (1.0 - e2);
    k0a_1me2 = k0 * a * (1.0 - e2);
    mu_series = e2 < series_threshold;
  }
};

// The polynomial coefficients that the series read, for one computation
// type: pointers into the constants for double, the same values copied into
// every lane for Lanes.
template <class T>
struct Coefficients {
  const T *to_mu;   // rectifying series, phi to mu (7)
  const T *to_phi;  // rectifying series, mu to phi (7)
  const T *y4;      // [3..6]
  const T *y6;      // [7..13]
  const T *x5;      // [14..19]
  const T *y4_c;    // their derivatives in cos 2phi (3, 6, 5)
  const T *y6_c;
  const T *x5_c;
};

Coefficients<double> coefficients(const double *d) {
  const Gk_ellipsoid &k = layout_of<Gk_ellipsoid>(d);
  // The rectifying block holds the series phi to mu, then mu to phi.
  return {k.rectifying, k.rectifying + 7, k.y4, k.y6, k.x5, k.y4_c, k.y6_c, k.x5_c};
}

// The coefficients broadcast into lanes (made once per call).
struct Lane_coefficients {
  Lanes v[45];
  Coefficients<Lanes> k;

  explicit Lane_coefficients(const Coefficients<double> &c) {
    const double *from[8] = {c.to_mu, c.to_phi, c.y4, c.y6, c.x5, c.y4_c, c.y6_c, c.x5_c};
    const int count[8] = {7, 7, 4, 7, 6, 3, 6, 5};
    const Lanes *to[8];
    int at = 0;
    for (int i = 0; i < 8; ++i) {
      to[i] = v + at;
      for (int j = 0; j < count[i]; ++j) v[at++] = Lanes(from[i][j]);
    }
    k = {to[0], to[1], to[2], to[3], to[4], to[5], to[6], to[7]};
  }
};

// Horner evaluation of coefficients c[0] + c[1] u + ... + c[n-1] u^(n-1).
template <class T>
inline T poly(const T *c, int n, T u) {
  T v = c[n - 1];
  for (int i = n - 2; i >= 0; --i) v = v * u + c[i];
  return v;
}

// Quantities of the series at one latitude, and the polynomials in cos 2phi
// that the series evaluates there (the Jacobian at the same point reuses them).
template <class T>
struct Terms {
  T sphi, cphi, inv_w, nu, s, c, mu;
  T a1, p5, q7;  // x series
  T p3, p6, q8;  // y series
};

// The terms that follow from the sine and cosine of the latitude alone.
template <class T>
inline void trig_terms(const Gk &g, T sphi, T cphi, Terms<T> *t) {
  t->sphi = sphi;
  t->cphi = cphi;
  t->inv_w = 1.0 / vsqrt(1.0 - g.e2 * sphi * sphi);
  t->nu = g.a * t->inv_w;
  t->s = 2.0 * sphi * cphi;
  t->c = (cphi - sphi) * (cphi + sphi);
}

// The rectifying latitude by its series, with the sine and cosine of 2 phi
// at hand (not for phi = 0 or a pole, which stay as they are).
template <class T>
inline T mu_by_series(const Coefficients<T> &k, T phi, const Terms<T> &t) {
  return phi + t.s * poly(k.to_mu, 7, t.c);
}

void terms_at(const Gk &g, const Coefficients<double> &k, double phi, double sphi, double cphi,
              Terms<double> *t) {
  trig_terms(g, sphi, cphi, t);
  if (g.mu_series) {
    t->mu = (phi == 0.0 || at_pole(phi)) ? phi : mu_by_series(k, phi, *t);
  } else {
    t->mu = pe_phi_to_mu_wconst(g.e2, phi, g.k->rectifying);
  }
}

// The forward series at (dl, phi); t holds the terms at phi and receives the
// polynomials.
template <class T>
inline void series(const Gk &g, const Coefficients<T> &k, T dl, Terms<T> *t, T *x, T *y) {
  const double p = g.k->ep2;
  T c = t->c, l = dl * dl;
  T j = g.k0 * t->nu;
  T jc = j * t->cphi, js = j * t->s;
  t->a1 = p + (4.0 + (c + 2.0) * p) * c;
  t->p5 = poly(k.x5, 6, c);
  t->q7 = -30.0 + c * (-59.0 + c * (60.0 + c * 90.0));
  t->p3 = poly(k.y4, 4, c);
  t->p6 = poly(k.y6, 7, c);
  t->q8 = -148.0 + c * (63.0 + c * (840.0 + c * 630.0));
  *x = dl * (jc + l * (jc * r24 * t->a1 + l * (jc * r1920 * t->p5 + l * jc * r5040 * t->q7)));
  *y = g.k0r * (t->mu - g.k->mu0) +
       l * (js * 0.25 + l * (js * r192 * t->p3 + l * (js * r23040 * t->p6 + l * js * r80640 * t->q8)));
}

// Partial derivatives of the forward series at (dl, phi), from the terms and
// polynomials that the residual left in t: m[0][0] dx/ddl, m[0][1] dx/dphi,
// m[1][0] dy/ddl, m[1][1] dy/dphi.
template <class T>
void jacobian(const Gk &g, const Coefficients<T> &k, T dl, const Terms<T> &t, T m[2][2]) {
  const double p = g.k->ep2;
  T c = t.c, l = dl * dl;
  T j = g.k0 * t.nu;
  T jc = j * t.cphi, js = j * t.s;
  T dc = -2.0 * t.s;  // d(cos 2phi)/dphi
  T inv_w2 = t.inv_w * t.inv_w;

  T a1c = 4.0 + 2.0 * p + 2.0 * p * c;
  T p5c = poly(k.x5_c, 5, c);
  T q7c = -59.0 + c * (120.0 + c * 270.0);
  T f = 1.0 + l * (t.a1 * r24 + l * (t.p5 * r1920 + l * t.q7 * r5040));
  T fc = l * (a1c * r24 + l * (p5c * r1920 + l * q7c * r5040));
  T djc = -j * t.sphi * (1.0 - g.e2) * inv_w2;  // d(J cos phi)/dphi
  m[0][0] = jc * (1.0 + l * (3.0 * r24 * t.a1 + l * (5.0 * r1920 * t.p5 + l * (7.0 * r5040) * t.q7)));
  m[0][1] = dl * (djc * f + jc * fc * dc);

  T p3c = poly(k.y4_c, 3, c);
  T p6c = poly(k.y6_c, 6, c);
  T q8c = 63.0 + c * (1680.0 + c * 1890.0);
  T h = 0.25 + l * (t.p3 * r192 + l * (t.p6 * r23040 + l * t.q8 * r80640));
  T hc = l * (p3c * r192 + l * (p6c * r23040 + l * q8c * r80640));
  T djs = j * (g.e2 * t.sphi * t.cphi * t.s * inv_w2 + 2.0 * c);  // d(J sin 2phi)/dphi
  m[1][0] = 2.0 * dl * js *
            (0.25 + l * (2.0 * r192 * t.p3 + l * (3.0 * r23040 * t.p6 + l * (4.0 * r80640) * t.q8)));
  m[1][1] = g.k0a_1me2 * inv_w2 * t.inv_w + l * (djs * h + js * hc * dc);
}

// A latitude with its sine and cosine: the point from which the sine and
// cosine of a nearby latitude are carried over.
struct Angle {
  double phi, s, c;
};

// The step h from a latitude with cosine c0 for which turn() is exact to
// rounding: |h| <= 1e-2, where the truncated Taylor series below are good to
// 3e-21, and |h| at most half of |c0|, so that the new cosine keeps the
// relative precision of c0 (it cannot cancel toward the pole).
template <class T>
inline mask_t<T> turn_ok(T h, T c0) {
  T ah = vabs(h);
  return both(ah <= 1e-2, ah <= 0.5 * vabs(c0));
}

// The sine and cosine of phi0 + h from those of phi0 (s0, c0) by the
// angle-sum formulas, with sin h to h^7 and 1 - cos h to h^6: a fraction of
// the cost of a sine and cosine. Only for steps that pass turn_ok().
template <class T>
inline void turn(T s0, T c0, T h, T *s, T *c) {
  T h2 = h * h;
  T sh = h * (1.0 - h2 * r6 * (1.0 - h2 * (1.0 / 20.0) * (1.0 - h2 * (1.0 / 42.0))));
  T vh = h2 * 0.5 * (1.0 - h2 * (1.0 / 12.0) * (1.0 - h2 * (1.0 / 30.0)));  // 1 - cos h
  *s = s0 + (c0 * sh - s0 * vh);
  *c = c0 - (s0 * sh + c0 * vh);
}

// Forward series at z minus the target; t receives the terms and polynomials
// at z, which the next Jacobian reuses. `near` is a latitude close to z's
// with its sine and cosine (or null), from which those of z follow by turn().
void residual(const Gk &g, const Coefficients<double> &k, const double z[2], double tx, double ty,
              double r[2], Terms<double> *t, const Angle *near) {
  double sphi, cphi;
  double h = near != nullptr ? z[1] - near->phi : 0.0;
  if (near != nullptr && turn_ok(h, near->c)) {
    turn(near->s, near->c, h, &sphi, &cphi);
  } else {
    sphi = std::sin(z[1]);
    cphi = std::cos(z[1]);
  }
  terms_at(g, k, z[1], sphi, cphi, t);
  series(g, k, z[0], t, &r[0], &r[1]);
  r[0] = r[0] - tx;
  r[1] = r[1] - ty;
}

// The two ways a Newton step from z along p (Jacobian m at z) ends the
// refinement at once, with zs_i = max(|z_i|, 1):
// - `below`: a full step below the smallest useful one (alpha_min > 1): the
//   refinement ends at z whatever the residual there would be;
// - `last`: Newton's method converges quadratically, the error after the step
//   being C |p|^2 (relative to zs). While each equation is governed by its own
//   unknown (|m01| zs1 < |m00| zs0 and |m10| zs0 < |m11| zs1), C stays below
//   0.3 / |cos phi| (measured over |dl| up to 40 degrees and all latitudes),
//   so a step with |p_i|^2 < 1e-20 |cos phi| zs_i^2 lands within 1e-20 of the
//   root, far below the rounding of z: z + p is the result, without a
//   residual to confirm it. Where the equations are coupled, as near a pole
//   far from the central meridian, the part of a latitude step lost in
//   rounding z has to be made up by the longitude, which only further steps
//   do, so those points take the line search.
template <class T>
struct Step_end {
  mask_t<T> below, last;

  Step_end(const T z[2], const T p[2], const T m[2][2], T cphi) {
    T zs0 = vmax(vabs(z[0]), T(1.0)), zs1 = vmax(vabs(z[1]), T(1.0));
    below = step_below_rounding(z, p);
    T lim = 1e-20 * vabs(cphi);
    last = both(both(p[0] * p[0] < lim * zs0 * zs0, p[1] * p[1] < lim * zs1 * zs1),
                both(vabs(m[0][1]) * zs1 < vabs(m[0][0]) * zs0, vabs(m[1][0]) * zs0 < vabs(m[1][1]) * zs1));
  }
};

// The forward series at z minus the target (tx, ty), the problem that the
// Newton refinement solves. Trial points take their sines and cosines from the
// latitude of the point the last step started from.
struct Series_problem : Newton_2d_problem {
  const Gk &g;
  const Coefficients<double> &k;
  double tx, ty;
  Angle near;         // the base latitude, with its sine and cosine
  double phi = 0.0;   // latitude of the last residual
  Terms<double> t{};  // terms at the last residual, which the Jacobian reuses

  // The last residual and its point, and whether the search ended on a step
  // known to land on the root.
  double last_z[2] = {0.0, 0.0}, last_r[2] = {0.0, 0.0};
  mutable bool ended_exact = false;

  Series_problem(const Gk &gk, const Coefficients<double> &kd, double x, double y, const Angle &foot)
      : g(gk), k(kd), tx(x), ty(y), near(foot) {}
  void residual(const double z[2], double r[2]) {
    ::residual(g, k, z, tx, ty, r, &t, &near);
    phi = z[1];
    last_z[0] = z[0];
    last_z[1] = z[1];
    last_r[0] = r[0];
    last_r[1] = r[1];
  }
  void jacobian(const double z[2], double m[2][2]) { ::jacobian(g, k, z[0], t, m); }
  void rebase() { near = {phi, t.sphi, t.cphi}; }
  bool exact_step(const double z[2], const double p[2], const double m[2][2]) const {
    ended_exact = Step_end<double>(z, p, m, t.cphi).last;
    return ended_exact;
  }
  // Whether the forward series maps z within 1 mm of the target. A search
  // that no step could improve ends on its start or on a point at a pole,
  // which for a target beyond the band's image is no root at all.
  bool lands(const double z[2]) {
    if (ended_exact) return true;
    double r[2] = {last_r[0], last_r[1]};
    if (z[0] != last_z[0] || z[1] != last_z[1]) residual(z, r);
    return std::fabs(r[0]) <= 1e-3 && std::fabs(r[1]) <= 1e-3;
  }
};

// Residuals in meters: the start is the root below 1e-18 m, a step ends the
// search below 1e-16 m; a step turns by at most 2.1 degrees times max(|z|, 2).
constexpr Newton_2d_rule refinement{1e-18, 1e-16, 0.03665191429188092};

// Refines the start z (Redfearn's inverse) into the root of the residual.
// `foot` is the latitude the start was derived from, with its sine and cosine.
// Returns false when the residual at the start is infinite or the search
// ends off the root (a target the band does not map to).
bool newton(const Gk &g, const Coefficients<double> &k, double tx, double ty, double z[2],
            const Angle &foot) {
  Series_problem problem(g, k, tx, ty, foot);
  return newton_2d(problem, refinement, z) && problem.lands(z);
}

// The footpoint latitude below the series threshold: phi1 = mu + sin 2mu
// P(cos 2mu), with sin 2mu and cos 2mu from the sine and cosine of mu by the
// double-angle formulas.
template <class T>
inline T footpoint_by_series(const Coefficients<T> &k, T mu, T smu, T cmu) {
  T s2 = 2.0 * smu * cmu, c2 = (cmu - smu) * (cmu + smu);
  return mu + s2 * poly(k.to_phi, 7, c2);
}

// The footpoint latitude phi1 (the geodetic latitude of the rectifying
// latitude mu) with its sine and cosine; below the series threshold those
// follow from the sine and cosine of mu by turn().
Angle footpoint(const Gk &g, const Coefficients<double> &k, double mu) {
  if (!g.mu_series) {
    double phi1 = pe_mu_to_phi_wconst(g.e2, mu, g.k->rectifying);
    return {phi1, std::sin(phi1), std::cos(phi1)};
  }
  Angle m{mu, std::sin(mu), std::cos(mu)};
  if (at_pole(mu)) return m;
  Angle f{footpoint_by_series(k, mu, m.s, m.c), 0.0, 0.0};
  double h = f.phi - mu;
  if (turn_ok(h, m.c)) {
    turn(m.s, m.c, h, &f.s, &f.c);
  } else {
    f.s = std::sin(f.phi);
    f.c = std::cos(f.phi);
  }
  return f;
}

// The starting latitude of the inverse: mu = y / (k0 R) + mu0.
template <class T>
inline T start_mu(const Gk &g, T y) {
  return y * g.inv_k0r + g.k->mu0;
}

// Redfearn's inverse series from the footpoint latitude phi1 (with its sine
// and cosine): the start z of the Newton refinement.
template <class T>
inline void redfearn(const Gk &g, T x, T phi1, T s1, T c1, T *z0, T *z1) {
  T inv_c1 = 1.0 / c1;
  T t = s1 * inv_c1;
  T tt = t * t;
  T n2 = g.k->ep2 * c1 * c1;  // eta^2
  T w2 = 1.0 - g.e2 * s1 * s1;
  T dd = vsqrt(w2) * x * g.inv_k0a;
  T q = dd * dd;
  // Coefficients of D^4/24, D^6/720, D^8/40320 (latitude) and D^3/6, D^5/120,
  // D^7/5040 (longitude), as polynomials in eta^2 with coefficients in T.
  T b4 = 5.0 + 3.0 * tt + n2 * ((1.0 - 9.0 * tt) - 4.0 * n2);
  T b6 =
      61.0 + tt * (90.0 + 45.0 * tt) +
      n2 * ((46.0 - tt * (252.0 + 90.0 * tt)) + n2 * ((-3.0 + tt * (-66.0 + 225.0 * tt)) +
                                                      n2 * ((100.0 + 84.0 * tt) + n2 * (88.0 - 192.0 * tt))));
  T b8 = 1385.0 + tt * (3633.0 + tt * (4095.0 + tt * 1575.0));
  T c3 = 1.0 + 2.0 * tt + n2;
  T c5 = 5.0 + tt * (28.0 + 24.0 * tt) +
         n2 * ((6.0 + 8.0 * tt) + n2 * ((-3.0 + 4.0 * tt) + n2 * (-4.0 + 24.0 * tt)));
  T c7 = 61.0 + tt * (662.0 + tt * (1320.0 + tt * 720.0));
  *z1 = phi1 - (w2 * g.inv_1me2) * t * q * (0.5 - q * (b4 * r24 - q * (b6 * r720 - q * b8 * r40320)));
  *z0 = dd * (1.0 - q * (c3 * r6 - q * (c5 * r120 - q * c7 * r5040))) * inv_c1;
}

// Redfearn's inverse series at (x, y): the start of the Newton refinement.
// Returns the footpoint latitude it started from, with its sine and cosine.
Angle redfearn_start(const Gk &g, const Coefficients<double> &k, double x, double y, double z[2]) {
  double mu = start_mu(g, y);
  Angle foot{0.0, 0.0, 1.0};
  if (!(mu == 0.0 || std::fabs(mu) <= eps53)) foot = footpoint(g, k, mu);
  redfearn(g, x, foot.phi, foot.s, foot.c, &z[0], &z[1]);
  return foot;
}

// One point of the ellipsoidal inverse; false for a point without an image.
bool invert_point(const Gk &g, const Coefficients<double> &k, double x, double y, double z[2]) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  Angle foot = redfearn_start(g, k, x, y, z);
  return newton(g, k, x, y, z, foot);
}

// The latitude beyond which a point leaves the lane path (a superset of the
// latitudes at a pole under the tolerance test).
constexpr double near_pole = 1.5707963267948;

// Points of the ellipsoidal inverse in step (Lanes::count at a time), below
// the series threshold. This is the scalar computation for the common case: a
// start away from the equator's zero branch and the poles whose sines and
// cosines all come by turn(), and a first Newton step that ends the
// refinement. Every lane computes exactly what the scalar path computes for
// its point. Returns the lanes resolved (bit i for point i, result in z[i]);
// the other points go through the scalar path.
int invert_lanes(const Gk &g, const Coefficients<Lanes> &k, const double (*xy)[2], double (*z)[2]) {
  static_assert(Lanes::count == 4, "four points per call");
  Lanes x(xy[0][0], xy[1][0], xy[2][0], xy[3][0]), y(xy[0][1], xy[1][1], xy[2][1], xy[3][1]);
  Lanes mu = start_mu(g, y);
  Lanes amu = vabs(mu);
  Lane_mask ok = (amu > eps53) & (amu < near_pole);
  if (lane_bits(ok) == 0) return 0;
  double v[4];
  mu.store(v);
  Lanes smu(std::sin(v[0]), std::sin(v[1]), std::sin(v[2]), std::sin(v[3]));
  Lanes cmu(std::cos(v[0]), std::cos(v[1]), std::cos(v[2]), std::cos(v[3]));

  Lanes phi1 = footpoint_by_series(k, mu, smu, cmu);
  Lanes h1 = phi1 - mu;
  ok = ok & turn_ok(h1, cmu);
  Lanes s1, c1;
  turn(smu, cmu, h1, &s1, &c1);

  Lanes z0, z1;
  redfearn(g, x, phi1, s1, c1, &z0, &z1);
  Lanes h = z1 - phi1;
  Lanes az1 = vabs(z1);
  ok = ok & turn_ok(h, c1) & (z1 != 0.0) & (az1 < near_pole);
  Terms<Lanes> t;
  Lanes sphi, cphi;
  turn(s1, c1, h, &sphi, &cphi);
  trig_terms(g, sphi, cphi, &t);
  t.mu = mu_by_series(k, z1, t);
  Lanes r[2];
  series(g, k, z0, &t, &r[0], &r[1]);
  r[0] = r[0] - x;
  r[1] = r[1] - y;
  const double inf = std::numeric_limits<double>::infinity();
  Lane_mask small = vmax(vabs(r[0]), vabs(r[1])) < 1e-18;
  ok = ok & (vabs(r[0]) < inf) & (vabs(r[1]) < inf);

  Lanes m[2][2];
  jacobian(g, k, z0, t, m);
  Lanes b[2] = {-r[0], -r[1]};
  Lanes p[2];
  Lu2<Lanes> lu(m);
  lu.solve(b, p);
  Lanes zs[2] = {z0, z1};
  // A step that ends the refinement is far shorter than the maximum step, so
  // the scalar path's shortening of long steps never applies here.
  Step_end<Lanes> end(zs, p, m, t.cphi);
  Lane_mask keep = small | end.below;
  Lane_mask done = ok & (keep | end.last);
  double lon[4], lat[4];
  select(keep, z0, z0 + p[0]).store(lon);
  select(keep, z1, z1 + p[1]).store(lat);
  for (int i = 0; i < 4; ++i) {
    z[i][0] = lon[i];
    z[i][1] = lat[i];
  }
  return lane_bits(done);
}

}  // namespace

extern "C" {

int pe_prj_gauss_kruger_constants(pe_constants_t *constants, const double sphere[2],
                                  const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Gk_sphere *s = allocate_layout<Gk_sphere>(constants);
    if (s == nullptr) return -1;
    s->ak0 = a * k0;
    s->half_ak0 = a * k0 / 2.0;
    return count_of<Gk_sphere>();
  }
  Gk_ellipsoid *d = allocate_layout<Gk_ellipsoid>(constants);
  if (d == nullptr) return -1;
  double p = e2 / (1.0 - e2);
  double p2 = p * p, p3 = p2 * p, p4 = p2 * p2;
  pe_mu_rectifying_constants(e2, d->rectifying, 0);
  d->ep2 = p;
  d->mu0 = pe_phi_to_mu_wconst(e2, phi0, d->rectifying);
  d->r = pe_rect_r(a, e2);
  const double forward[17] = {
      8.0 + 9.0 * p + 2.0 * p2,
      12.0 + 18.0 * p + 6.0 * p2,
      9.0 * p + 6.0 * p2,
      2.0 * p2,
      16.0 - 120.0 * p - 235.0 * p2 - 138.0 * p3 - 26.0 * p4,
      480.0 + 960.0 * p + 420.0 * p2 - 90.0 * p3 - 60.0 * p4,
      480.0 + 2280.0 * p + 2670.0 * p2 + 1020.0 * p3 + 90.0 * p4,
      1200.0 * p + 3140.0 * p2 + 2220.0 * p3 + 440.0 * p4,
      1125.0 * p2 + 1710.0 * p3 + 570.0 * p4,
      462.0 * p3 + 324.0 * p4,
      70.0 * p4,
      -48.0 - 88.0 * p - 51.0 * p2 - 10.0 * p3,
      32.0 - 32.0 * p - 76.0 * p2 - 26.0 * p3,
      96.0 + 200.0 * p + 78.0 * p2 - 4.0 * p3,
      144.0 * p + 180.0 * p2 + 44.0 * p3,
      77.0 * p2 + 46.0 * p3,
      14.0 * p3,
  };
  std::copy(forward, forward + 4, d->y4);
  std::copy(forward + 4, forward + 11, d->y6);
  std::copy(forward + 11, forward + 17, d->x5);
  for (int k = 1; k < 4; ++k) d->y4_c[k - 1] = k * d->y4[k];
  for (int k = 1; k < 7; ++k) d->y6_c[k - 1] = k * d->y6[k];
  for (int k = 1; k < 6; ++k) d->x5_c[k - 1] = k * d->x5[k];
  return count_of<Gk_ellipsoid>();
}

int pe_prj_gauss_kruger_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gauss_kruger_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  Gk g(k.dvals(), sphere, parm);
  int count = 0;
  if (is_sphere(g.e2)) {
    double c1 = g.s->ak0, c2 = g.s->half_ak0;
    for (int i = 0; i < n; ++i) {
      double dl = pe_delta(coord[i][0] - g.lam0), phi = coord[i][1];
      double cphi, tphi;
      if (at_pole(phi)) {
        cphi = polar_cos;
        tphi = phi > 0.0 ? polar_tan : -polar_tan;
      } else {
        cphi = std::cos(phi);
        tphi = std::tan(phi);
      }
      double b = cphi * std::sin(dl);
      double r;
      if (eq(b, 1.0))
        r = ratio_at_plus_one;
      else if (eq(b, -1.0))
        r = ratio_at_minus_one;
      else
        r = (1.0 + b) / (1.0 - b);
      count += store(coord[i], c2 * std::log(r), c1 * (std::atan2(tphi, std::cos(dl)) - g.phi0));
    }
    return count;
  }
  const Coefficients<double> kd = coefficients(g.d);
  for (int i = 0; i < n; ++i) {
    double dl = pe_delta(coord[i][0] - g.lam0), phi = coord[i][1];
    if (!gauss_kruger_in_band(dl, phi)) {
      store(coord[i], nan(), nan());
      continue;
    }
    double sphi, cphi;
    if (at_pole(phi)) {
      phi = phi > 0.0 ? half_pi_safe : -half_pi_safe;
      sphi = std::sin(phi);
      cphi = polar_cos;
    } else {
      sphi = std::sin(phi);
      cphi = std::cos(phi);
    }
    Terms<double> t;
    terms_at(g, kd, phi, sphi, cphi, &t);
    double x, y;
    series(g, kd, dl, &t, &x, &y);
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_gauss_kruger_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gauss_kruger_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  Gk g(k.dvals(), sphere, parm);
  int count = 0;
  if (is_sphere(g.e2)) {
    double c1 = g.s->ak0;
    for (int i = 0; i < n; ++i) {
      double x = coord[i][0], y = coord[i][1];
      double dd = y / c1 + g.phi0;
      double ep = std::exp(x / c1), em = std::exp(-x / c1);
      double s = 2.0 * std::sin(dd) / (ep + em);
      s = std::min(1.0, std::max(-1.0, s));
      double dl = std::atan2(ep - em, 2.0 * std::cos(dd));
      count += store(coord[i], pe_delta(dl + g.lam0), std::asin(s));
    }
    return count;
  }
  const Coefficients<double> kd = coefficients(g.d);
  auto finish = [&](double point[2], bool ok, const double z[2]) {
    if (!ok || !gauss_kruger_in_band(z[0], z[1])) {
      store(point, nan(), nan());
      return 0;
    }
    return store(point, pe_delta(z[0] + g.lam0), z[1]);
  };
  int i = 0;
  if (g.mu_series && n >= Lanes::count) {
    const Lane_coefficients kl(kd);
    for (; i + Lanes::count <= n; i += Lanes::count) {
      double z[Lanes::count][2];
      bool finite = true;
      for (int j = 0; j < Lanes::count; ++j) {
        finite = finite && std::isfinite(coord[i + j][0]) && std::isfinite(coord[i + j][1]);
      }
      // Points the lanes leave (or all four, when one is not finite) take the
      // scalar path.
      int done = finite ? invert_lanes(g, kl.k, coord + i, z) : 0;
      for (int j = 0; j < Lanes::count; ++j) {
        bool ok = true;
        if ((done & (1 << j)) == 0) ok = invert_point(g, kd, coord[i + j][0], coord[i + j][1], z[j]);
        count += finish(coord[i + j], ok, z[j]);
      }
    }
  }
  for (; i < n; ++i) {
    double z[2];
    bool ok = invert_point(g, kd, coord[i][0], coord[i][1], z);
    count += finish(coord[i], ok, z);
  }
  return count;
}

int pe_prj_gauss_kruger_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

int pe_prj_transverse_mercator_constants(pe_constants_t *constants, const double sphere[2],
                                         const double parm[PE_PARM_MAX]) {
  return pe_prj_gauss_kruger_constants(constants, sphere, parm);
}

int pe_prj_transverse_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t *ivals, const double *dvals) {
  return pe_prj_gauss_kruger_fwd(sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_transverse_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t *ivals, const double *dvals) {
  return pe_prj_gauss_kruger_inv(sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_transverse_mercator_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_prj_gauss_kruger_valid(parms, name, err);
}

}  // extern "C"
