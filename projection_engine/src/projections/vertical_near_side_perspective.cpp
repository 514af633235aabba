// Vertical near-side perspective: the earth as seen from a point at height H
// above the centre, projected onto the plane tangent at the centre, on the
// sphere and on the ellipsoid (Snyder's formulas, the point heights taken as
// 0). What the viewer cannot see has no image.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Perspective_sphere {
  double cos_phi1, sin_phi1;
  double p;          // distance of the viewpoint from the centre, in units of a
  double cos_c_min;  // 1 / P: nothing farther than this is visible
  double disc;       // radius of the visible disc in the plane
};

struct Perspective_ellipsoid {
  double cos_phi1, sin_phi1;
  double p;
  double cos_c_min;
  double unused;
  double b, d;        // P cos(phi1 - phig), P sin(phi1 - phig)
  double l, g, j, t;  // the inverse's quadratic in K
};

// The latitude of the viewpoint's foot seen from the earth's centre settles
// within a few steps; a height that keeps it from settling is refused.
constexpr int foot_steps = 30;

bool height_usable(double h) { return h > 0.0 && !near_zero(h); }

void no_image(int n, double coord[][2]) {
  for (int i = 0; i < n; ++i) coord[i][0] = coord[i][1] = nan();
}

}  // namespace

extern "C" {

int pe_prj_vertical_near_side_perspective_constants(pe_constants_t *constants, const double sphere[2],
                                                    const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi1 = parm[Latitude_Of_Center.slot], h = parm[Height.slot];
  if (!height_usable(h)) return 0;
  double c1 = std::cos(phi1), s1 = std::sin(phi1);
  if (is_sphere(e2)) {
    Perspective_sphere *k = allocate_layout<Perspective_sphere>(constants);
    if (k == nullptr) return -1;
    k->cos_phi1 = c1;
    k->sin_phi1 = s1;
    k->p = 1.0 + h / a;
    k->cos_c_min = 1.0 / k->p;
    k->disc = a * std::sqrt((k->p - 1.0) / (k->p + 1.0));
    return count_of<Perspective_sphere>();
  }
  double nu1 = pe_n(a, e2, phi1);
  auto p_of = [&](double phig) { return (c1 / std::cos(phig)) * (nu1 + h) / a; };
  double phig = phi1;
  bool settled = false;
  for (int step = 0; step < foot_steps; ++step) {
    double next = phi1 - std::asin(nu1 * e2 * s1 * c1 / (a * p_of(phig)));
    settled = std::fabs(next - phig) <= 1e-15;
    phig = next;
    if (settled) break;
  }
  if (!settled || !std::isfinite(phig)) return -1;
  Perspective_ellipsoid *k = allocate_layout<Perspective_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double p = p_of(phig), cg = std::cos(phig);
  k->cos_phi1 = c1;
  k->sin_phi1 = s1;
  k->p = p;
  k->cos_c_min = 1.0 / p;
  k->b = p * std::cos(phi1 - phig);
  k->d = p * std::sin(phi1 - phig);
  k->l = 1.0 - e2 * c1 * c1;
  k->g = 1.0 - e2 * s1 * s1;
  k->j = 2.0 * e2 * s1 * c1;
  k->t = p * p * (1.0 - e2 * cg * cg) - (1.0 - e2);
  return count_of<Perspective_ellipsoid>();
}

int pe_prj_vertical_near_side_perspective_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                              double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double h = parm[Height.slot];
  if (!height_usable(h)) {
    no_image(n, coord);
    return 0;
  }
  Call_constants kc(pe_prj_vertical_near_side_perspective_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Longitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dlam = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double sp = std::sin(phi), cp = std::cos(phi), sd = std::sin(dlam), cd = std::cos(dlam);
    if (sph) {
      const auto &k = layout_of<Perspective_sphere>(kc.dvals());
      double cos_c = k.sin_phi1 * sp + k.cos_phi1 * cp * cd;
      if (cos_c < k.cos_c_min) {
        store(coord[i], nan(), nan());
        continue;
      }
      double kk = a * (k.p - 1.0) / (k.p - cos_c);
      count += store(coord[i], kk * cp * sd, kk * (k.cos_phi1 * sp - k.sin_phi1 * cp * cd));
      continue;
    }
    const auto &k = layout_of<Perspective_ellipsoid>(kc.dvals());
    double cos_c = k.sin_phi1 * sp + k.cos_phi1 * cp * cd;
    if (cos_c < k.cos_c_min) {
      store(coord[i], nan(), nan());
      continue;
    }
    double w = pe_w(e2, phi);
    double c_phi = cp / w, s_phi = (1.0 - e2) * sp / w;
    double kk = h / (k.b - (c_phi * k.cos_phi1 * cd + s_phi * k.sin_phi1));
    // Past the true horizon the line of sight meets the plane behind the
    // viewer, or never.
    if (!(kk > 0.0) || !std::isfinite(kk)) {
      store(coord[i], nan(), nan());
      continue;
    }
    count += store(coord[i], kk * c_phi * sd, kk * (k.d + s_phi * k.cos_phi1 - c_phi * k.sin_phi1 * cd));
  }
  return count;
}

int pe_prj_vertical_near_side_perspective_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                              double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double h = parm[Height.slot];
  if (!height_usable(h)) {
    no_image(n, coord);
    return 0;
  }
  Call_constants kc(pe_prj_vertical_near_side_perspective_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Longitude_Of_Center.slot],
         phi1 = parm[Latitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    if (sph) {
      const auto &k = layout_of<Perspective_sphere>(kc.dvals());
      double rho = pe_zabs(x, y);
      if (near_zero(rho)) {
        count += store(coord[i], pe_delta(lam0), phi1);
        continue;
      }
      if (rho > k.disc) {
        store(coord[i], nan(), nan());
        continue;
      }
      double pm = k.p - 1.0;
      double sin_c =
          (k.p - std::sqrt(1.0 - rho * rho * (k.p + 1.0) / (a * a * pm))) / (a * pm / rho + rho / (a * pm));
      double cos_c = std::cos(std::asin(sin_c));
      double phi = std::asin(y * sin_c * k.cos_phi1 / rho + cos_c * k.sin_phi1);
      double lam = pe_delta(std::atan2(x * sin_c, rho * k.cos_phi1 * cos_c - y * k.sin_phi1 * sin_c) + lam0);
      count += store(coord[i], lam, phi);
      continue;
    }
    const auto &k = layout_of<Perspective_ellipsoid>(kc.dvals());
    double u = -2.0 * k.b * k.l * h - 2.0 * k.d * k.g * y + k.b * k.j * y + k.d * h * k.j;
    double v = k.l * h * h + k.g * y * y - h * k.j * y + (1.0 - e2) * x * x;
    // A negative discriminant: the line of sight misses the ellipsoid.
    double kp = (std::sqrt(u * u - 4.0 * k.t * v) - u) / (2.0 * k.t);
    double lam = pe_delta(
        std::atan2(a * x / kp, a * ((k.b - h / kp) * k.cos_phi1 - (y / kp - k.d) * k.sin_phi1)) + lam0);
    double s = (y / kp - k.d) * k.cos_phi1 + (k.b - h / kp) * k.sin_phi1;
    double phi = std::atan(s / std::sqrt((1.0 - e2 - s * s) * (1.0 - e2)));
    count += store(coord[i], lam, phi);
  }
  return count;
}

int pe_prj_vertical_near_side_perspective_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                                pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Longitude_Of_Center, error},
                           {Latitude_Of_Center, error},
                           {Height, error}});
}

}  // extern "C"
