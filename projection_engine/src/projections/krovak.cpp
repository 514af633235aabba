// Krovak oblique conformal conic (Czech Republic and Slovakia): the ellipsoid
// goes conformally to a Gaussian sphere, the sphere is turned so that the
// cone's axis becomes its pole, and a Lambert cone on the pseudo standard
// parallel projects it. Per-axis scales and a turn in the plane then give
// either the classic south/west axes or an east/north grid.
#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Krovak_sphere {
  double cos_r, sin_r;          // turn in the plane
  double cos_alpha, sin_alpha;  // co-latitude of the cone axis
  double n;                     // cone constant, sin of the pseudo standard parallel
  double g;                     // rho = g tan(pi/4 - T/2)^n
};

struct Krovak_ellipsoid {
  Krovak_sphere s;
  double b;         // exponent of the conformal transformation
  double t0;        // its constant
  double max_dlam;  // pi / B, the largest longitude difference
  double conformal[latitude_series];
};

// The radius on the cone at the cone axis' poles, from fixed tangents
// instead of an unbounded tan.
constexpr double tan_near_zero = 2.7755575615628914e-15;
constexpr double tan_near_infinity = 366869134531383.0;
constexpr double longitude_margin = 1e-12;

}  // namespace

extern "C" {

void pe_prj_krovak_parm(pe_parameter_t *[PE_PARM_MAX], double parm[PE_PARM_MAX]) {
  // An absent (or zero) axis scale means 1.
  if (parm[X_Scale.slot] == 0.0) parm[X_Scale.slot] = 1.0;
  if (parm[Y_Scale.slot] == 0.0) parm[Y_Scale.slot] = 1.0;
}

int pe_prj_krovak_constants(pe_constants_t *constants, const double sphere[2],
                            const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double phip = parm[Pseudo_Standard_Parallel_1.slot], phic = parm[Latitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  Krovak_ellipsoid *el;
  Krovak_sphere *k = allocate_sphere_or_ellipsoid<Krovak_sphere>(constants, sph, &el);
  if (k == nullptr) return -1;
  double r = fold_angle(parm[XY_Plane_Rotation.slot]);
  k->cos_r = std::cos(r);
  k->sin_r = std::sin(r);
  double alpha = fold_angle(parm[Azimuth.slot]);
  if (std::sin(phip) < 0.0) alpha = -alpha;
  k->cos_alpha = std::cos(alpha);
  k->sin_alpha = std::sin(alpha);
  k->n = std::sin(phip);
  double sc = std::sin(phic);
  double radius = sph ? a : a * std::sqrt(1.0 - e2) / (1.0 - e2 * sc * sc);
  k->g = radius * k0 * std::cos(phip) / (k->n * std::pow(std::tan(quarter_pi - phip / 2.0), k->n));
  if (sph) return count_of<Krovak_sphere>();

  pe_chi_conformal_constants(e2, el->conformal, 0);
  double cc = std::cos(phic);
  el->b = std::sqrt(1.0 + e2 * cc * cc * cc * cc / (1.0 - e2));
  double gamma0 = std::asin(sc / el->b);
  double chic = pe_phi_to_chi_wconst(e2, phic, el->conformal);
  el->t0 = std::tan(quarter_pi + gamma0 / 2.0) / std::pow(std::tan(quarter_pi + chic / 2.0), el->b);
  el->max_dlam = pi / el->b;
  return count_of<Krovak_ellipsoid>();
}

int pe_prj_krovak_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  // The cone constant would be 0.
  if (near_zero(parm[Pseudo_Standard_Parallel_1.slot])) return 0;
  Call_constants kc(pe_prj_krovak_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double e2 = sphere[1], lamc = parm[Longitude_Of_Center.slot];
  double sx = parm[X_Scale.slot], sy = parm[Y_Scale.slot];
  bool sph = is_sphere(e2);
  const auto &k = layout_of<Krovak_sphere>(kc.dvals());
  const Krovak_ellipsoid *el = sph ? nullptr : &layout_of<Krovak_ellipsoid>(kc.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dlam = fold_angle(coord[i][0] - lamc), phi = coord[i][1];
    double su, cu, v;
    if (sph) {
      su = std::sin(phi);
      cu = std::cos(phi);
      v = dlam;
    } else {
      if (std::fabs(dlam) > el->max_dlam + longitude_margin) {
        store(coord[i], nan(), nan());
        continue;
      }
      // The sphere's latitude U = 2 atan(G) - pi/2 with G = t0 exp(b psi)
      // of the isometric latitude psi, so sin U = (G^2 - 1) / (G^2 + 1) and
      // cos U = 2 G / (G^2 + 1) without U itself; at the poles, where
      // cos phi is 0, the conformal latitude.
      double g;
      if (at_pole(phi) || std::fabs(phi) >= half_pi) {
        double chi = pe_phi_to_chi_wconst(e2, phi, el->conformal);
        g = el->t0 * std::pow(std::tan(quarter_pi + chi / 2.0), el->b);
      } else {
        g = el->t0 * std::exp(el->b * pe_lat::isometric_latitude(e2, std::sin(phi), std::cos(phi)));
      }
      double g2 = g * g + 1.0;
      su = (g - 1.0) * (g + 1.0) / g2;
      cu = 2.0 * g / g2;
      if (std::isinf(g2)) {
        su = 1.0;
        cu = 0.0;
      }
      v = el->b * dlam;
    }
    double cv = std::cos(v);
    double sin_t = k.cos_alpha * su + k.sin_alpha * cu * cv;
    double d = std::atan2(cu * std::sin(v), k.cos_alpha * cu * cv - k.sin_alpha * su);
    double theta = k.n * d;
    double rho;
    if (std::fabs(sin_t) < 1.0 - 1e-9) {
      // tan(pi/4 - T/2)^n = ((1 - sin T) / (1 + sin T))^(n/2).
      rho = k.g * std::pow((1.0 - sin_t) / (1.0 + sin_t), 0.5 * k.n);
    } else {
      double t = std::asin(sin_t);
      if (t == half_pi || eq(t, half_pi)) {
        rho = k.n > 0.0 ? 0.0 : k.g * std::pow(tan_near_zero, k.n);
      } else if (t == -half_pi || eq(t, -half_pi)) {
        rho = k.n < 0.0 ? 0.0 : k.g * std::pow(tan_near_infinity, k.n);
      } else {
        rho = k.g * std::pow(std::tan(quarter_pi - t / 2.0), k.n);
      }
    }
    double xp = sx * rho * std::cos(theta);
    double yp = -sy * rho * std::sin(theta);
    count += store(coord[i], xp * k.cos_r - yp * k.sin_r, yp * k.cos_r + xp * k.sin_r);
  }
  return count;
}

int pe_prj_krovak_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  // As the forward: with a pseudo standard parallel of 0 the cone constant is
  // 0 and every division by it would count garbage.
  if (near_zero(parm[Pseudo_Standard_Parallel_1.slot])) return 0;
  Call_constants kc(pe_prj_krovak_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double e2 = sphere[1], lamc = parm[Longitude_Of_Center.slot];
  double sx = parm[X_Scale.slot], sy = parm[Y_Scale.slot], r = parm[XY_Plane_Rotation.slot];
  bool sph = is_sphere(e2);
  const auto &k = layout_of<Krovak_sphere>(kc.dvals());
  const Krovak_ellipsoid *el = sph ? nullptr : &layout_of<Krovak_ellipsoid>(kc.dvals());
  const bool turned = r != 0.0 && std::fabs(r) > eps48;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double xp = x, yp = y;
    if (turned) {
      xp = x * k.cos_r + y * k.sin_r;
      yp = -x * k.sin_r + y * k.cos_r;
    }
    double xs = xp / sx, ys = yp / sy;
    double dp, rho;
    if (k.n > 0.0) {
      dp = std::atan2(-ys, xs);
      rho = pe_zabs(ys, xs);
    } else {
      dp = std::atan2(ys, -xs);
      rho = pe_zabs(ys, xs);
      if (k.n < 0.0) rho = -rho;
    }
    double t = half_pi - 2.0 * std::atan(std::pow(rho / k.g, 1.0 / k.n));
    double d = dp / k.n;
    double st = std::sin(t), ct = std::cos(t), cd = std::cos(d);
    double v = std::atan2(ct * std::sin(d), k.sin_alpha * st + k.cos_alpha * ct * cd);
    double u = std::asin(k.cos_alpha * st - k.sin_alpha * ct * cd);
    if (sph) {
      count += store(coord[i], fold_angle(v + lamc), u);
      continue;
    }
    double vb = v / el->b;
    if (std::fabs(vb) > el->max_dlam + longitude_margin) {
      store(coord[i], nan(), nan());
      continue;
    }
    double chi =
        2.0 * (std::atan(std::pow(std::tan(quarter_pi + u / 2.0) / el->t0, 1.0 / el->b)) - quarter_pi);
    count += store(coord[i], fold_angle(vb + lamc), pe_chi_to_phi_wconst(e2, chi, el->conformal));
  }
  return count;
}

int pe_prj_krovak_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Longitude_Of_Center, error},
                           {Latitude_Of_Center, error},
                           {Pseudo_Standard_Parallel_1, error},
                           {Azimuth, error},
                           {X_Scale, warning},
                           {Y_Scale, warning},
                           {XY_Plane_Rotation, warning}});
}

}  // extern "C"
