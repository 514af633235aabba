// Local tangent plane: an orthographic projection of the ellipsoid onto the
// plane tangent at an origin, through geocentric coordinates, turned by an
// azimuth and scaled. The inverse puts a point back on the ellipsoid along the
// origin's normal: in closed form on a sphere, by a bisection on the distance
// along the normal on the ellipsoid, after a test against the outline of the
// ellipsoid seen along that normal.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Local_sphere {
  double cos_phi0, sin_phi0;
  double cos_alpha, sin_alpha;
  double x0, y0, z0;  // the origin, geocentric, longitudes taken from lambda0
};

// The ellipsoid's outline seen along the origin's normal, in tangent-plane
// coordinates: an ellipse of semi-axes a (east) and nn (north) centred at
// north offset g, and the depth of the plane holding it, q at its southern
// end and p at its northern one.
struct Local_ellipsoid {
  Local_sphere s;
  double g_minus_nn;
  double depth_slope;  // (p - q) / (2 nn)
  double q;
  double g;
  double nn;
  double flattening_of_outline;  // 1 - nn^2 / a^2
};

constexpr int search_steps = 1000;
constexpr double outline_margin = 1e-9;

bool same(double a, double b) { return a == b || eq(a, b); }

}  // namespace

extern "C" {

int pe_prj_local_constants(pe_constants_t *constants, const double sphere[2],
                           const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi0 = parm[Latitude_Of_Center.slot], alpha = parm[Azimuth.slot];
  bool sph = is_sphere(e2);
  Local_ellipsoid *el;
  Local_sphere *k = allocate_sphere_or_ellipsoid<Local_sphere>(constants, sph, &el);
  if (k == nullptr) return -1;
  k->cos_phi0 = std::cos(phi0);
  k->sin_phi0 = std::sin(phi0);
  k->cos_alpha = std::cos(alpha);
  k->sin_alpha = std::sin(alpha);
  pe_curv_to_cart(a, e2, phi0, 0.0, 0.0, &k->x0, &k->y0, &k->z0);
  if (sph) return count_of<Local_sphere>();

  double phi1 = pe_phig_to_phi(e2, phi0);
  double x1, y1, z1;
  pe_curv_to_cart(a, e2, phi1, 0.0, 0.0, &x1, &y1, &z1);
  double g = (z1 - k->z0) * k->cos_phi0 - (x1 - k->x0) * k->sin_phi0;
  double psi0 = pe_phi_to_phig(e2, phi0), beta0 = pe_phi_to_eta(e2, phi0);
  double b_axis = a * std::sqrt(1.0 - e2);
  double j = pe_zabs(a * std::cos(beta0), b_axis * std::sin(beta0));
  double l = phi0 >= 0.0 ? half_pi - phi0 : -(half_pi + phi0);
  double beta_l = pe_phi_to_eta(e2, l);
  double kk = pe_zabs(a * std::cos(beta_l), b_axis * std::sin(beta_l));
  double gamma = std::fabs(phi0) + pe_phi_to_phig(e2, std::fabs(l));
  double nn = std::sin(gamma) * kk;
  double p = std::cos(phi0 - psi0) * j, q = p;
  if (!near_zero(phi0) && !at_pole(phi0)) {
    double kc = std::cos(gamma) * kk;
    if (phi0 > 0.0) {
      q = p - kc;
      p = p + kc;
    } else {
      q = p + kc;
      p = p - kc;
    }
  }
  el->g_minus_nn = g - nn;
  el->depth_slope = (p - q) / (2.0 * nn);
  el->q = q;
  el->g = g;
  el->nn = nn;
  el->flattening_of_outline = 1.0 - nn * nn / (a * a);
  return count_of<Local_ellipsoid>();
}

int pe_prj_local_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_local_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot], lam0 = parm[Longitude_Of_Center.slot];
  const auto &k = layout_of<Local_sphere>(kc.dvals());
  for (int i = 0; i < n; ++i) {
    double x, y, z;
    pe_curv_to_cart(a, e2, coord[i][1], pe_delta(coord[i][0] - lam0), 0.0, &x, &y, &z);
    double east = y - k.y0;
    double north = (z - k.z0) * k.cos_phi0 - (x - k.x0) * k.sin_phi0;
    coord[i][0] = k0 * (east * k.cos_alpha - north * k.sin_alpha);
    coord[i][1] = k0 * (north * k.cos_alpha + east * k.sin_alpha);
  }
  return n;
}

int pe_prj_local_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_local_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double lam0 = parm[Longitude_Of_Center.slot], phi0 = parm[Latitude_Of_Center.slot];
  bool sph = is_sphere(e2);
  const auto &k = layout_of<Local_sphere>(kc.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double east = (x * k.cos_alpha + y * k.sin_alpha) / k0;
    double north = (y * k.cos_alpha - x * k.sin_alpha) / k0;
    double r = pe_zabs(east, north);
    if (r == 0.0 || r <= (1.0 + r / 2.0) * eps48) {
      count += store(coord[i], pe_delta(lam0), phi0);
      continue;
    }
    // The tangent-plane point, and the point s along the origin's normal.
    const double px = k.x0 - north * k.sin_phi0, py = k.y0 + east, pz = k.z0 + north * k.cos_phi0;
    auto curv_at = [&](double s, double *phi, double *lam, double *h) {
      pe_cart_to_curv(a, e2, px + s * k.cos_phi0, py, pz + s * k.sin_phi0, phi, lam, h);
    };
    if (sph) {
      if (a < r) {
        store(coord[i], nan(), nan());
        continue;
      }
      double phi, lam, h;
      curv_at((std::cos(std::asin(r / a)) - 1.0) * a, &phi, &lam, &h);
      count += store(coord[i], pe_delta(lam0 + lam), phi);
      continue;
    }
    const auto &el = layout_of<Local_ellipsoid>(kc.dvals());
    double theta = std::atan2(north - el.g, east);
    double theta_p = std::atan2(std::sin(theta), std::cos(theta) * std::sqrt(1.0 - el.flattening_of_outline));
    double re = pe_zabs(a * std::cos(theta_p), el.nn * std::sin(theta_p));
    double rp = pe_zabs(east, north - el.g);
    if (re < rp && rp - re >= outline_margin) {
      store(coord[i], nan(), nan());
      continue;
    }
    double v = el.q + (north - el.g_minus_nn) * el.depth_slope;
    double prev_phi, prev_lam, prev_h;
    curv_at(0.0, &prev_phi, &prev_lam, &prev_h);
    double s = -prev_h, w = 0.0;
    bool done = false, failed = false;
    double phi = 0.0, lam = 0.0, h = 0.0;
    for (int step = 0; step < search_steps; ++step) {
      curv_at(s, &phi, &lam, &h);
      if (same(lam, prev_lam) && same(phi, prev_phi) && same(h, prev_h)) {
        done = true;
        break;
      }
      if (h > 0.0 && s > -v) {
        w = s;
        s = (s - v) / 2.0;
      } else if (h < 0.0 && s > -v) {
        v = -s;
        s = (s + w) / 2.0;
      } else if (s < -v) {
        failed = true;
        break;
      }
      prev_phi = phi;
      prev_lam = lam;
      prev_h = h;
    }
    if (!done || failed) {
      store(coord[i], nan(), nan());
      continue;
    }
    count += store(coord[i], pe_delta(lam0 + lam), phi);
  }
  return count;
}

int pe_prj_local_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Longitude_Of_Center, error},
                           {Latitude_Of_Center, error},
                           {Azimuth, error}});
}

}  // extern "C"
