// Gauss_Kruger and Transverse_Mercator (one projection under two names).
//
// Ellipsoid: the forward is Redfearn's series (longitude difference to the
// 7th power in x, the 8th in y) over the exact meridian arc. The inverse starts
// from Redfearn's inverse series and then solves the forward series for the
// point with a globally convergent Newton method (backtracking line search),
// so that forward and inverse agree to rounding even far from the central
// meridian. Sphere: the closed formulas.
//
// Constants, sphere: {a k0, a k0 / 2}. Ellipsoid (123 doubles): [0] e'^2,
// [1] mu0, [2] rectifying radius R, [3..19] the forward series polynomials in
// cos 2phi, [20..33] their derivatives in cos 2phi (for the Jacobian; the rest
// up to [104] is zero), [105..122] the rectifying-latitude block.
#include <algorithm>

#include "pe/ellipsoid.h"
#include "pe/numerics.h"
#include "pe/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;

namespace {

constexpr int ellipsoid_constants = 123;
constexpr int block_at = 105;
constexpr int derivative_at = 20;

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
  const double* d;
  double a, e2, k0, lam0, phi0;
};

// Horner evaluation of coefficients c[0] + c[1] u + ... + c[n-1] u^(n-1).
inline double poly(const double* c, int n, double u) {
  double v = c[n - 1];
  for (int i = n - 2; i >= 0; --i) v = v * u + c[i];
  return v;
}

// Quantities of the series at one latitude.
struct Terms {
  double sphi, cphi, w2, inv_w, nu, s, c, mu;
};

Terms terms_at(const Gk& g, double phi, double sphi, double cphi) {
  Terms t;
  t.sphi = sphi;
  t.cphi = cphi;
  t.w2 = 1.0 - g.e2 * sphi * sphi;
  t.inv_w = 1.0 / std::sqrt(t.w2);
  t.nu = g.a * t.inv_w;
  t.s = 2.0 * sphi * cphi;
  t.c = (cphi - sphi) * (cphi + sphi);
  const double* block = g.d + block_at;
  if (g.e2 < series_threshold) {
    // The rectifying series with the sine and cosine of 2 phi at hand.
    t.mu = (phi == 0.0 || at_pole(phi)) ? phi : phi + t.s * poly(block, 7, t.c);
  } else {
    t.mu = pe_phi_to_mu_wconst(g.e2, phi, block);
  }
  return t;
}

// The forward series at (dl, phi).
void series(const Gk& g, double dl, const Terms& t, double* x, double* y) {
  const double* d = g.d;
  double p = d[0], c = t.c, l = dl * dl;
  double j = g.k0 * t.nu;
  double jc = j * t.cphi, js = j * t.s;
  double q7 = -30.0 + c * (-59.0 + c * (60.0 + c * 90.0));
  double q8 = -148.0 + c * (63.0 + c * (840.0 + c * 630.0));
  *x = dl * (jc + l * (jc * r24 * (p + (4.0 + (c + 2.0) * p) * c) +
                       l * (jc * r1920 * poly(d + 14, 6, c) + l * jc * r5040 * q7)));
  *y = g.k0 * d[2] * (t.mu - d[1]) +
       l * (js / 4.0 + l * (js * r192 * poly(d + 3, 4, c) +
                            l * (js * r23040 * poly(d + 7, 7, c) + l * js * r80640 * q8)));
}

// Partial derivatives of the forward series: m[0][0] dx/ddl, m[0][1] dx/dphi,
// m[1][0] dy/ddl, m[1][1] dy/dphi.
void jacobian(const Gk& g, double dl, const Terms& t, double m[2][2]) {
  const double* d = g.d;
  const double* dd = d + derivative_at;
  double p = d[0], c = t.c, l = dl * dl;
  double j = g.k0 * t.nu;
  double jc = j * t.cphi, js = j * t.s;
  double dc = -2.0 * t.s;  // d(cos 2phi)/dphi

  double a1 = p + (4.0 + (c + 2.0) * p) * c;
  double a1c = 4.0 + 2.0 * p + 2.0 * p * c;
  double p5 = poly(d + 14, 6, c), p5c = poly(dd + 9, 5, c);
  double q7 = -30.0 + c * (-59.0 + c * (60.0 + c * 90.0));
  double q7c = -59.0 + c * (120.0 + c * 270.0);
  double f = 1.0 + l * (a1 * r24 + l * (p5 * r1920 + l * q7 * r5040));
  double fc = l * (a1c * r24 + l * (p5c * r1920 + l * q7c * r5040));
  double inv_w2 = t.inv_w * t.inv_w;
  double djc = -g.k0 * t.nu * t.sphi * (1.0 - g.e2) * inv_w2;  // d(J cos phi)/dphi
  m[0][0] = jc * (1.0 + l * (3.0 * a1 * r24 + l * (5.0 * p5 * r1920 + l * 7.0 * q7 * r5040)));
  m[0][1] = dl * (djc * f + jc * fc * dc);

  double p3 = poly(d + 3, 4, c), p3c = poly(dd, 3, c);
  double p6 = poly(d + 7, 7, c), p6c = poly(dd + 3, 6, c);
  double q8 = -148.0 + c * (63.0 + c * (840.0 + c * 630.0));
  double q8c = 63.0 + c * (1680.0 + c * 1890.0);
  double h = 0.25 + l * (p3 * r192 + l * (p6 * r23040 + l * q8 * r80640));
  double hc = l * (p3c * r192 + l * (p6c * r23040 + l * q8c * r80640));
  double djs = g.k0 * t.nu * (g.e2 * t.sphi * t.cphi * t.s * inv_w2 + 2.0 * c);  // d(J sin 2phi)/dphi
  m[1][0] = 2.0 * dl * js * (0.25 + l * (2.0 * p3 * r192 + l * (3.0 * p6 * r23040 + l * 4.0 * q8 * r80640)));
  m[1][1] = g.k0 * g.a * (1.0 - g.e2) * inv_w2 * t.inv_w + l * (djs * h + js * hc * dc);
}

// Forward series at z minus the target; t receives the terms at z, which the
// next Jacobian reuses. `near` holds the terms at a latitude close to z's
// (or null): for a latitude step below 1e-4 the sine and cosine follow from
// the angle-sum formulas with the Taylor series of the step, exact to
// rounding, which spares a sine and cosine per trial point.
void residual(const Gk& g, const double z[2], double tx, double ty, double r[2], Terms* t,
              const Terms* near = nullptr, double near_phi = 0.0) {
  double sphi, cphi;
  double h = z[1] - near_phi;
  if (near != nullptr && std::fabs(h) < 1e-4) {
    double h2 = h * h;
    double sh = h * (1.0 - h2 * (1.0 / 6.0) * (1.0 - h2 * 0.05));
    double ch = 1.0 - h2 * 0.5 * (1.0 - h2 * (1.0 / 12.0) * (1.0 - h2 * (1.0 / 30.0)));
    sphi = near->sphi * ch + near->cphi * sh;
    cphi = near->cphi * ch - near->sphi * sh;
  } else {
    sphi = std::sin(z[1]);
    cphi = std::cos(z[1]);
  }
  *t = terms_at(g, z[1], sphi, cphi);
  series(g, z[0], *t, &r[0], &r[1]);
  r[0] -= tx;
  r[1] -= ty;
}

// LU decomposition of a 2x2 matrix with partial pivoting and implicit row
// scaling; a zero pivot is replaced by 1e-20. Factor once, solve many.
struct Lu2 {
  bool swapped;
  double u01, l10, inv_u00, inv_u11;

  explicit Lu2(const double m[2][2]) {
    constexpr double tiny = 1e-20;
    // Pivot on the row whose first element is larger relative to its row:
    // |m10| / max|row 1| > |m00| / max|row 0|, compared without dividing.
    double big0 = std::max(std::fabs(m[0][0]), std::fabs(m[0][1]));
    double big1 = std::max(std::fabs(m[1][0]), std::fabs(m[1][1]));
    if (big0 == 0.0) big0 = 1.0;
    if (big1 == 0.0) big1 = 1.0;
    swapped = std::fabs(m[1][0]) * big0 > std::fabs(m[0][0]) * big1;
    int top = swapped ? 1 : 0, bottom = 1 - top;
    double u00 = m[top][0];
    u01 = m[top][1];
    if (u00 == 0.0) u00 = tiny;
    inv_u00 = 1.0 / u00;
    l10 = m[bottom][0] * inv_u00;
    double u11 = m[bottom][1] - l10 * u01;
    if (u11 == 0.0) u11 = tiny;
    inv_u11 = 1.0 / u11;
  }

  void solve(const double b_in[2], double p[2]) const {
    double b0 = swapped ? b_in[1] : b_in[0], b1 = swapped ? b_in[0] : b_in[1];
    p[1] = (b1 - l10 * b0) * inv_u11;
    p[0] = (b0 - u01 * p[1]) * inv_u00;
  }
};

// max over i of |v_i| / max(|z_i|, 1) is below `limit`, without dividing.
inline bool relatively_below(const double v[2], const double z[2], double limit) {
  return std::fabs(v[0]) < limit * std::max(std::fabs(z[0]), 1.0) &&
         std::fabs(v[1]) < limit * std::max(std::fabs(z[1]), 1.0);
}

inline double half_norm2(const double r[2]) { return 0.5 * (r[0] * r[0] + r[1] * r[1]); }
inline double max_abs(const double r[2]) { return std::max(std::fabs(r[0]), std::fabs(r[1])); }

// Refines the start z (Redfearn's inverse) into the root of the residual.
// Returns false when the residual at the start is infinite.
bool newton(const Gk& g, double tx, double ty, double z[2]) {
  const double start[2] = {z[0], z[1]};
  double r[2];
  Terms t;
  residual(g, z, tx, ty, r, &t);
  if (std::isinf(r[0]) || std::isinf(r[1])) return false;
  if (max_abs(r) < 1e-18) return true;
  double f = half_norm2(r);
  double stpmax = 0.03665191429188092 * std::max(std::sqrt(z[0] * z[0] + z[1] * z[1]), 2.0);

  for (int step = 0; step < 75; ++step) {
    double m[2][2];
    jacobian(g, z[0], t, m);
    double grad[2] = {m[0][0] * r[0] + m[1][0] * r[1], m[0][1] * r[0] + m[1][1] * r[1]};
    double b[2] = {-r[0], -r[1]};
    double p[2];
    Lu2 lu(m);
    lu.solve(b, p);
    double len = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    if (len > stpmax) {
      p[0] *= stpmax / len;
      p[1] *= stpmax / len;
    }

    // Backtracking line search from z_old along p.
    const double zold[2] = {z[0], z[1]};
    const double fold = f;
    const Terms told = t;
    double slope = grad[0] * p[0] + grad[1] * p[1];
    // alpha_min = 1e-16 / test with test = max |p_i| / max(|z_old,i|, 1):
    // alpha < alpha_min exactly when alpha |p_i| < 1e-16 max(|z_old,i|, 1) for
    // both i, which needs no division.
    const double scaled[2] = {1e-16 * std::max(std::fabs(zold[0]), 1.0), 1e-16 * std::max(std::fabs(zold[1]), 1.0)};
    auto below_min = [&](double a) { return a * std::fabs(p[0]) < scaled[0] && a * std::fabs(p[1]) < scaled[1]; };
    double alam = 1.0, alam2 = 0.0, f2 = 0.0;
    bool accepted = false;
    for (int back = 0; back <= 201; ++back) {
      // A step below the smallest useful one ends the refinement at z_old
      // whatever the residual there would be, so it is not evaluated.
      if (below_min(alam)) {
        z[0] = zold[0];
        z[1] = zold[1];
        return true;
      }
      z[0] = zold[0] + alam * p[0];
      z[1] = zold[1] + alam * p[1];
      residual(g, z, tx, ty, r, &t, &told, zold[1]);
      f = half_norm2(r);
      if (f <= fold + 1e-10 * alam * slope) {
        accepted = true;
        break;
      }
      double tmplam;
      if (back == 0) {
        tmplam = -slope / (2.0 * (f - fold - slope));
      } else {
        double rhs1 = f - fold - alam * slope;
        double rhs2 = f2 - fold - alam2 * slope;
        double ca = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
        double cb = (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
        if (ca == 0.0) {
          tmplam = -slope / (2.0 * cb);
        } else {
          double disc = cb * cb - 3.0 * ca * slope;
          if (disc < 0.0) break;
          tmplam = (std::sqrt(disc) - cb) / (3.0 * ca);
        }
        if (tmplam > 0.5 * alam) tmplam = 0.5 * alam;
      }
      alam2 = alam;
      f2 = f;
      alam = std::fmax(tmplam, 0.1 * alam);
    }
    if (!accepted) {
      z[0] = start[0];
      z[1] = start[1];
      return true;
    }
    if (max_abs(r) < 1e-16) return true;
    const double moved[2] = {z[0] - zold[0], z[1] - zold[1]};
    if (relatively_below(moved, z, 1e-16)) return true;
    // The next Newton step, estimated with this step's Jacobian: when it is
    // within a few units in the last place of z, the residual is at the
    // rounding floor of the target and a further pass could only move z by
    // rounding noise, so z is the result now (this saves a Jacobian and one or
    // two residuals per point).
    double bn[2] = {-r[0], -r[1]}, pn[2];
    lu.solve(bn, pn);
    if (relatively_below(pn, z, 4e-16)) return true;
  }
  return true;
}

// Redfearn's inverse series: the start of the Newton refinement.
void redfearn_start(const Gk& g, double x, double y, double z[2]) {
  const double* d = g.d;
  double mu = y / (g.k0 * d[2]) + d[1];
  double phi1 = 0.0, t = 0.0, c1 = 1.0, s1 = 0.0;
  if (!(mu == 0.0 || std::fabs(mu) <= eps53)) {
    phi1 = pe_mu_to_phi_wconst(g.e2, mu, d + block_at);
    s1 = std::sin(phi1);
    c1 = std::cos(phi1);
    t = s1 / c1;
  }
  double tt = t * t;
  double n2 = d[0] * c1 * c1;  // eta^2
  double n4 = n2 * n2, n6 = n4 * n2, n8 = n4 * n4;
  double w2 = 1.0 - g.e2 * s1 * s1;
  double dd = std::sqrt(w2) * x / (g.k0 * g.a);
  double d2 = dd * dd, d4 = d2 * d2, d6 = d4 * d2, d8 = d4 * d4;
  z[1] = phi1 - (w2 / (1.0 - g.e2)) * t *
                    (d2 / 2.0 - d4 * r24 * (5.0 + 3.0 * tt + n2 - 4.0 * n4 - 9.0 * tt * n2) +
                     d6 * r720 *
                         (61.0 + 90.0 * tt + 45.0 * tt * tt + 46.0 * n2 - 252.0 * tt * n2 -
                          90.0 * tt * tt * n2 - 3.0 * n4 - 66.0 * tt * n4 + 225.0 * tt * tt * n4 +
                          100.0 * n6 + 84.0 * tt * n6 + 88.0 * n8 - 192.0 * tt * n8) -
                     d8 * r40320 * (1385.0 + 3633.0 * tt + 4095.0 * tt * tt + 1575.0 * tt * tt * tt));
  z[0] = (dd - dd * d2 * r6 * (1.0 + 2.0 * tt + n2) +
          dd * d4 * r120 *
              (5.0 + 28.0 * tt + 24.0 * tt * tt + 6.0 * n2 + 8.0 * tt * n2 - 3.0 * n4 + 4.0 * tt * n4 -
               4.0 * n6 + 24.0 * tt * n6) -
          dd * d6 * r5040 * (61.0 + 662.0 * tt + 1320.0 * tt * tt + 720.0 * tt * tt * tt)) /
         c1;
}

}  // namespace

extern "C" {

int pe_prj_gauss_kruger_constants(pe_constants_t* constants, const double sphere[2],
                                  const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[5], phi0 = parm[6];
  if (is_sphere(e2)) {
    double* d = allocate_constants(constants, 2);
    if (d == nullptr) return -1;
    d[0] = a * k0;
    d[1] = a * k0 / 2.0;
    return 2;
  }
  double* d = allocate_constants(constants, ellipsoid_constants);
  if (d == nullptr) return -1;
  double p = e2 / (1.0 - e2);
  double p2 = p * p, p3 = p2 * p, p4 = p2 * p2;
  pe_mu_rectifying_constants(e2, d + block_at, 0);
  d[0] = p;
  d[1] = pe_phi_to_mu_wconst(e2, phi0, d + block_at);
  d[2] = pe_rect_r(a, e2);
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
  for (int i = 0; i < 17; ++i) d[3 + i] = forward[i];
  // Derivatives in cos 2phi: of [3..6] at [20..22], of [7..13] at [23..28],
  // of [14..19] at [29..33].
  double* dd = d + derivative_at;
  for (int k = 1; k < 4; ++k) dd[k - 1] = k * d[3 + k];
  for (int k = 1; k < 7; ++k) dd[3 + k - 1] = k * d[7 + k];
  for (int k = 1; k < 6; ++k) dd[9 + k - 1] = k * d[14 + k];
  return ellipsoid_constants;
}

int pe_prj_gauss_kruger_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                            double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gauss_kruger_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  Gk g{k.dvals(), sphere[0], sphere[1], parm[5], parm[2], parm[6]};
  int count = 0;
  if (is_sphere(g.e2)) {
    double c1 = g.d[0], c2 = g.d[1];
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
      if (eq(b, 1.0)) r = ratio_at_plus_one;
      else if (eq(b, -1.0)) r = ratio_at_minus_one;
      else r = (1.0 + b) / (1.0 - b);
      count += store(coord[i], c2 * std::log(r), c1 * (std::atan2(tphi, std::cos(dl)) - g.phi0));
    }
    return count;
  }
  for (int i = 0; i < n; ++i) {
    double dl = pe_delta(coord[i][0] - g.lam0), phi = coord[i][1];
    double sphi, cphi;
    if (at_pole(phi)) {
      phi = phi > 0.0 ? half_pi_safe : -half_pi_safe;
      sphi = std::sin(phi);
      cphi = polar_cos;
    } else {
      sphi = std::sin(phi);
      cphi = std::cos(phi);
    }
    Terms t = terms_at(g, phi, sphi, cphi);
    double x, y;
    series(g, dl, t, &x, &y);
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_gauss_kruger_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                            double coord[][2], const int32_t* ivals, const double* dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gauss_kruger_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  Gk g{k.dvals(), sphere[0], sphere[1], parm[5], parm[2], parm[6]};
  int count = 0;
  if (is_sphere(g.e2)) {
    double c1 = g.d[0];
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
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double z[2];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      store(coord[i], nan(), nan());
      continue;
    }
    redfearn_start(g, x, y, z);
    if (!newton(g, x, y, z)) {
      store(coord[i], nan(), nan());
      continue;
    }
    count += store(coord[i], pe_delta(z[0] + g.lam0), z[1]);
  }
  return count;
}

int pe_prj_gauss_kruger_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                              pe_errext_t* err) {
  return check_parameters(parms, name, err,
                          {{0, false_easting, warning},
                           {1, false_northing, warning},
                           {5, scale_factor, warning},
                           {2, central_meridian, error},
                           {6, latitude_of_origin, warning}});
}

int pe_prj_transverse_mercator_constants(pe_constants_t* constants, const double sphere[2],
                                         const double parm[PE_PARM_MAX]) {
  return pe_prj_gauss_kruger_constants(constants, sphere, parm);
}

int pe_prj_transverse_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t* ivals, const double* dvals) {
  return pe_prj_gauss_kruger_fwd(sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_transverse_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t* ivals, const double* dvals) {
  return pe_prj_gauss_kruger_inv(sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_transverse_mercator_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name,
                                     pe_errext_t* err) {
  return pe_prj_gauss_kruger_valid(parms, name, err);
}

const pe_prj_vector_t pe_prj_gauss_kruger_vector = {
    43005, "WEXO", "10.2.1", "Gauss_Kruger", pe_prj_gauss_kruger_fwd, pe_prj_gauss_kruger_inv,
    pe_prj_gauss_kruger_constants, pe_prj_gauss_kruger_valid, nullptr, nullptr};

const pe_prj_vector_t pe_prj_transverse_mercator_vector = {
    43006, "WEXO", "10.2.1", "Transverse_Mercator", pe_prj_transverse_mercator_fwd,
    pe_prj_transverse_mercator_inv, pe_prj_transverse_mercator_constants,
    pe_prj_transverse_mercator_valid, nullptr, nullptr};

}  // extern "C"
