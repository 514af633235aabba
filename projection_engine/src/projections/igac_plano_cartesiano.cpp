// IGAC Plano Cartesiano, the Colombian city planes: the ellipsoid projected
// onto a plane at a given height above it at the origin. Eastings come from
// the prime-vertical radius scaled by 1 + H / nu0, northings from the
// meridian radius at the origin scaled by 1 + H / rho at the mean latitude,
// with a second-order term in the longitude difference; the scale factor
// multiplies the result.
#include <algorithm>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Igac_sphere {
  double a_factor;      // A = 1 + H / a
  double tan_phi0;      // stored, not read
  double b;             // tan phi0 / 2
  double max_phi0;      // the largest accepted |phi0|
  double height_bound;  // H must lie above this
};

struct Igac_ellipsoid {
  double a_factor;  // A = 1 + H / nu0
  double tan_phi0;  // stored, not read
  double b;         // tan phi0 (1 - e2 sin^2 phi0)^2 / (2 (1 - e2))
  double rho0;      // meridian radius at the origin
  double c4;        // 3 e2 H / (2 a (1 - e2)), for the inverse's derivative
  double rho0_h;    // rho0 + H
  double max_phi0;
  double height_bound;
};

constexpr double largest_phi0 = 1.567305668290908;  // 89.8 degrees
constexpr int newton_steps = 100;

// Both directions refuse an origin too near a pole and a plane at or below
// the height that would bring 1 + H / radius near zero.
bool usable(const double sphere[2], const double parm[PE_PARM_MAX], const double *dvals) {
  double phi0 = std::fabs(parm[Latitude_Of_Center.slot]), h = parm[Height.slot];
  if (is_sphere(sphere[1])) {
    const auto &k = layout_of<Igac_sphere>(dvals);
    return phi0 <= k.max_phi0 && h > k.height_bound;
  }
  const auto &k = layout_of<Igac_ellipsoid>(dvals);
  return phi0 <= k.max_phi0 && h > k.height_bound;
}

}  // namespace

extern "C" {

int pe_prj_igac_plano_cartesiano_constants(pe_constants_t *constants, const double sphere[2],
                                           const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi0 = parm[Latitude_Of_Center.slot], h = parm[Height.slot];
  if (is_sphere(e2)) {
    Igac_sphere *k = allocate_layout<Igac_sphere>(constants);
    if (k == nullptr) return -1;
    k->a_factor = 1.0 + h / a;
    k->tan_phi0 = std::tan(phi0);
    k->b = k->tan_phi0 / 2.0;
    k->max_phi0 = largest_phi0;
    k->height_bound = -0.99 * a;
    return count_of<Igac_sphere>();
  }
  Igac_ellipsoid *k = allocate_layout<Igac_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double s0 = std::sin(phi0), w2 = 1.0 - e2 * s0 * s0;
  double nu0 = pe_n(a, e2, phi0);
  k->a_factor = 1.0 + h / nu0;
  k->tan_phi0 = std::tan(phi0);
  k->b = k->tan_phi0 * w2 * w2 / (2.0 * (1.0 - e2));
  k->rho0 = pe_m(a, e2, phi0);
  k->c4 = 3.0 * e2 * h / (2.0 * a * (1.0 - e2));
  k->rho0_h = k->rho0 + h;
  k->max_phi0 = largest_phi0;
  // The latitude whose meridian radius bounds the plane's height.
  double m = std::fabs(phi0);
  double half_band =
      m < 1.4817845349431857 ? 0.08726646259971647 : 0.08726646259971647 - (m - 1.4817845349431857);
  double phib = m <= half_band ? m / 2.0 : (m - half_band) / 2.0;
  k->height_bound = std::max(-0.99 * pe_m(a, e2, phib), -0.99 * nu0);
  return count_of<Igac_ellipsoid>();
}

int pe_prj_igac_plano_cartesiano_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_igac_plano_cartesiano_constants, sphere, parm, ivals, dvals);
  if (!kc.ok() || !usable(sphere, parm, kc.dvals())) return 0;
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double lam0 = parm[Longitude_Of_Center.slot], phi0 = parm[Latitude_Of_Center.slot], h = parm[Height.slot];
  bool sph = is_sphere(e2);
  for (int i = 0; i < n; ++i) {
    double phi = coord[i][1];
    double t = std::cos(phi) * pe_delta(coord[i][0] - lam0);
    double east, north;
    if (sph) {
      const auto &k = layout_of<Igac_sphere>(kc.dvals());
      north = a * k.a_factor * (phi - phi0 + t * t * k.b);
      east = a * k.a_factor * t;
    } else {
      const auto &k = layout_of<Igac_ellipsoid>(kc.dvals());
      double s = std::sin(phi);
      double rho_m = pe_m(a, e2, (phi + phi0) / 2.0);
      north = k.rho0 * (1.0 + h / rho_m) * (phi - phi0 + t * t * k.b / (1.0 - e2 * s * s));
      east = pe_n(a, e2, phi) * k.a_factor * t;
    }
    coord[i][0] = k0 * east;
    coord[i][1] = k0 * north;
  }
  return n;
}

int pe_prj_igac_plano_cartesiano_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_igac_plano_cartesiano_constants, sphere, parm, ivals, dvals);
  if (!kc.ok() || !usable(sphere, parm, kc.dvals())) return 0;
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double lam0 = parm[Longitude_Of_Center.slot], phi0 = parm[Latitude_Of_Center.slot], h = parm[Height.slot];
  bool sph = is_sphere(e2);
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0] / k0, y = coord[i][1] / k0;
    double phi, dlam;
    if (sph) {
      const auto &k = layout_of<Igac_sphere>(kc.dvals());
      double t = x / (a * k.a_factor);
      phi = y / (a * k.a_factor) - t * t * k.b + phi0;
      dlam = t / std::cos(phi);
    } else {
      const auto &k = layout_of<Igac_ellipsoid>(kc.dvals());
      double t = x / (a * k.a_factor);
      double u = k.b * t * t - phi0;
      double target = y / k.rho0;
      phi = y / k.rho0_h - u;
      for (int step = 0; step < newton_steps; ++step) {
        double m = (phi + phi0) / 2.0;
        double g = h / pe_m(a, e2, m) + 1.0;
        double next =
            phi - (g * (phi + u) - target) / (g - k.c4 * std::cos(m) * std::sin(m) * pe_w(e2, m) * (phi + u));
        bool settled =
            next == phi || std::fabs(next - phi) <= ((std::fabs(phi) + std::fabs(next)) / 2.0 + 1.0) * eps52;
        phi = next;
        if (settled) break;
      }
      dlam = x / (pe_n(a, e2, phi) * k.a_factor * std::cos(phi));
    }
    coord[i][0] = pe_delta(dlam + lam0);
    coord[i][1] = phi;
  }
  return n;
}

int pe_prj_igac_plano_cartesiano_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                       pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Longitude_Of_Center, error},
                           {Latitude_Of_Center, error},
                           {Height, error}});
}

}  // extern "C"
