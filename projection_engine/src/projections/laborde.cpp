// Laborde oblique Mercator (the Madagascar grid): the ellipsoid goes to a
// sphere by a Gaussian conformal transformation centred on the latitude of
// centre, the sphere is turned so that the centre becomes its origin, and a
// cubic complex term H + G H^3, set by the azimuth of the central line,
// finishes the mapping.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// The constants on a sphere; the ellipsoid adds the conformal-latitude block.
struct Laborde_sphere {
  double b;                         // exponent of the conformal transformation
  double exp_c;                     // e^C of the transformation
  double r;                         // radius of the sphere, k0 included
  double cos_phis, sin_phis;        // latitude of the centre on the sphere
  double re_g, im_g3, re_g3, im_g;  // G, with 3 Im G and 3 Re G
};

struct Laborde_ellipsoid {
  Laborde_sphere s;
  double conformal[latitude_series];
};

// The Newton iteration of the inverse: the residual relative to the point
// and the bound after which a point that has not settled has no image.
constexpr double inverse_tolerance = 1e-14;
constexpr int inverse_steps = 50;

double chi_of(double e2, double phi, const double *block) {
  return block == nullptr ? phi : pe_phi_to_chi_wconst(e2, phi, block);
}

double phi_of(double e2, double chi, const double *block) {
  return block == nullptr ? chi : pe_chi_to_phi_wconst(e2, chi, block);
}

pe_dcomp_t complex(double re, double im) { return pe_dcomp_t{re, im}; }

}  // namespace

extern "C" {

int pe_prj_laborde_constants(pe_constants_t *constants, const double sphere[2],
                             const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double phic = parm[Latitude_Of_Center.slot], alpha = parm[Azimuth.slot];
  bool sph = is_sphere(e2);
  Laborde_ellipsoid *el;
  Laborde_sphere *k = allocate_sphere_or_ellipsoid<Laborde_sphere>(constants, sph, &el);
  if (k == nullptr) return -1;
  double *block = el == nullptr ? nullptr : el->conformal;
  if (at_pole(phic)) {
    // The block stays zero: the latitude transformations give back their input.
    k->b = 1.0;
    k->exp_c = 1.0;
    k->r = a * k0 / std::sqrt(1.0 - e2);
    k->cos_phis = 0.0;
    k->sin_phis = phic > 0.0 ? 1.0 : -1.0;
  } else {
    if (block != nullptr) pe_chi_conformal_constants(e2, block, 0);
    double sc = std::sin(phic), cc = std::cos(phic);
    k->b = std::sqrt(1.0 + e2 * cc * cc * cc * cc / (1.0 - e2));
    k->sin_phis = sc / k->b;
    k->cos_phis = std::sqrt(1.0 - k->sin_phis * k->sin_phis);
    k->r = a * k0 * std::sqrt(1.0 - e2) / (1.0 - e2 * sc * sc);
    double s = std::sin(chi_of(e2, phic, block));
    k->exp_c = std::sqrt((1.0 + k->sin_phis) / (1.0 - k->sin_phis) * std::pow((1.0 - s) / (1.0 + s), k->b));
  }
  double sa = std::sin(alpha), ca = std::cos(alpha);
  k->re_g = sa * sa / 6.0;
  k->im_g3 = sa * ca / 2.0;
  k->re_g3 = sa * sa / 2.0;
  k->im_g = sa * ca / 6.0;
  return sph ? count_of<Laborde_sphere>() : count_of<Laborde_ellipsoid>();
}

int pe_prj_laborde_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                       const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_laborde_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double e2 = sphere[1], lamc = parm[Longitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  const auto &k = layout_of<Laborde_sphere>(kc.dvals());
  const double *block = sph ? nullptr : layout_of<Laborde_ellipsoid>(kc.dvals()).conformal;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double l = k.b * pe_delta(coord[i][0] - lamc);
    double chi = chi_of(e2, coord[i][1], block);
    double sp, cp;
    if (at_pole(chi)) {
      sp = chi >= 0.0 ? 1.0 : -1.0;
      cp = 0.0;
    } else if (sph) {
      sp = std::sin(chi);
      cp = std::cos(chi);
    } else {
      // P = 2 atan(t) - pi/2 with t = ((1 + sin chi)/(1 - sin chi))^(B/2) e^C;
      // its sine and cosine straight from t.
      double sc = std::sin(chi);
      double t = std::pow((1.0 + sc) / (1.0 - sc), k.b / 2.0) * k.exp_c;
      double t2 = t * t;
      sp = (t2 - 1.0) / (t2 + 1.0);
      cp = 2.0 * t / (t2 + 1.0);
    }
    double cl = std::cos(l);
    double u = sp * k.sin_phis + cp * cl * k.cos_phis;
    double v = sp * k.cos_phis - cp * cl * k.sin_phis;
    double w = cp * std::sin(l);
    // |(U, V')| within 2^-48 of 0, tested on its square.
    double p, q;
    if (u * u + v * v <= eps48 * eps48) {
      // The pole of the oblique sphere has no image.
      p = 0.0;
      q = std::copysign(inf(), w);
    } else {
      p = std::atan2(v, u);
      q = 0.5 * std::log((1.0 + w) / (1.0 - w));
    }
    double p2 = p * p, p3 = p2 * p, q2 = q * q, q3 = q2 * q;
    double re = p + k.re_g * p3 - k.im_g3 * q * p2 - k.re_g3 * q2 * p + k.im_g * q3;
    double im = q + k.im_g * p3 + k.re_g3 * q * p2 - k.im_g3 * q2 * p - k.re_g * q3;
    count += store(coord[i], k.r * im, k.r * re);
  }
  return count;
}

int pe_prj_laborde_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                       const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_laborde_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double e2 = sphere[1], lamc = parm[Longitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  const auto &k = layout_of<Laborde_sphere>(kc.dvals());
  const double *block = sph ? nullptr : layout_of<Laborde_ellipsoid>(kc.dvals()).conformal;
  const pe_dcomp_t g = complex(k.re_g, k.im_g), g2 = complex(2.0 * k.re_g, 2.0 * k.im_g),
                   g3 = complex(k.re_g3, k.im_g3), one = complex(1.0, 0.0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const pe_dcomp_t z = complex(coord[i][1] / k.r, coord[i][0] / k.r);
    // First estimate z / (1 + G z^2): the same as z^2 / (z + G z^3) but
    // defined at the centre, where z is 0.
    pe_dcomp_t h = pe_dcomp_div(z, pe_dcomp_add(one, pe_dcomp_mult(g, pe_dcomp_mult(z, z))));
    // Squared magnitudes: the test needs no square root.
    const double tolerance = inverse_tolerance * (1.0 + std::sqrt(z.re * z.re + z.im * z.im));
    const double tolerance2 = tolerance * tolerance;
    bool settled = false;
    for (int step = 0; step <= inverse_steps; ++step) {
      pe_dcomp_t h2 = pe_dcomp_mult(h, h), h3 = pe_dcomp_mult(h2, h);
      pe_dcomp_t r = pe_dcomp_sub(pe_dcomp_add(h, pe_dcomp_mult(g, h3)), z);
      double residual2 = r.re * r.re + r.im * r.im;
      if (!std::isfinite(residual2)) break;
      if (residual2 <= tolerance2) {
        settled = true;
        break;
      }
      if (step == inverse_steps) break;
      h = pe_dcomp_div(pe_dcomp_add(z, pe_dcomp_mult(g2, h3)), pe_dcomp_add(one, pe_dcomp_mult(g3, h2)));
    }
    if (!settled) {
      store(coord[i], nan(), nan());
      continue;
    }
    double p = h.re, q = h.im;
    double sq = 1.0 - 2.0 / (1.0 + std::exp(2.0 * q));
    double cq = std::sqrt(1.0 - sq * sq);
    double sp = cq * std::sin(p) * k.cos_phis + cq * std::cos(p) * k.sin_phis;
    double c1 = cq * std::cos(p) * k.cos_phis - cq * std::sin(p) * k.sin_phis;
    double c2 = sq;
    double cp = pe_zabs(c1, c2);
    double lam, phi;
    if (near_zero(cp)) {
      lam = pe_delta(lamc);
      phi = sp >= 0.0 ? half_pi : -half_pi;
    } else {
      lam = pe_delta(std::atan2(c2, c1) / k.b + lamc);
      if (std::fabs(sp) == 1.0 || eq(std::fabs(sp), 1.0)) {
        phi = sp > 0.0 ? half_pi : -half_pi;
      } else {
        double kk = std::pow((1.0 + sp) / ((1.0 - sp) * k.exp_c * k.exp_c), 1.0 / k.b);
        phi = phi_of(e2, std::asin(1.0 - 2.0 / (kk + 1.0)), block);
      }
    }
    count += store(coord[i], lam, phi);
  }
  return count;
}

int pe_prj_laborde_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Longitude_Of_Center, error},
                           {Latitude_Of_Center, error},
                           {Azimuth, error}});
}

}  // extern "C"
