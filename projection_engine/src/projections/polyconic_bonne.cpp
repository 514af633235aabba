// Polyconic (the American polyconic: every parallel its own cone's arc) and
// Bonne (equal-area, concentric parallels about the standard parallel's cone
// apex, the sinusoidal at parallel 0). Snyder's formulas; the polyconic
// inverse is Newton's iteration on the latitude, started at A / (1 + X^2).
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Converts points in place between longitude/latitude and the plane for two projections, on a
// sphere or an ellipsoid. A constants function fills a layout picked by is_sphere(e2); forward and
// inverse obtain it through Call_constants and repeat the same test to know which layout they
// hold. The forwards are closed formulas per point. The Bonne inverse is closed too, recovering a
// signed radius about the apex, while the polyconic inverse iterates and can give up on a point.
// Results go through store, whose return values add up to the number returned.
struct Polyconic_sphere {
  double m0;  // a phi0
};

// m0 must stay the first member: forward and inverse read it through Polyconic_sphere before they
// look at which layout is held.
struct Polyconic_ellipsoid {
  double m0;     // meridian distance of phi0
  // Serves only as the slope in the inverse's Newton step, so ending the series at e^6 affects how
  // fast it converges, not the latitude it converges to.
  double dm[4];  // M'(phi) / a = dm0 - dm1 cos 2phi + dm2 cos 4phi - dm3 cos 6phi
  double r_m;    // rectifying radius
  double rectifying[latitude_series];
};

struct Bonne_sphere {
  double tan_phi1;
};

// tan_phi1 must stay first, since it is read through Bonne_sphere for both layouts.
struct Bonne_ellipsoid {
  double tan_phi1;
  double n1;  // prime-vertical radius at phi1
  double r_m;
  double m1;  // meridian distance of phi1
  double rectifying[latitude_series];
};

constexpr int polyconic_steps = 500;
// Steps 471 to 500, the last 30, accept a looser match, so an iterate that hovers around the root
// by rounding still counts as settled.
constexpr int relaxed_from = 471;

// Zero counts as positive and gives +pi.
double sign_pi(double v) { return v >= 0.0 ? pi : -pi; }

// A longitude difference that rounding carried just beyond the antimeridian.
double onto_antimeridian(double dl) {
  // Only an excess within eq's tolerance is pulled back to pi; a larger one passes through
  // unchanged.
  if (std::fabs(dl) > pi && eq(std::fabs(dl), pi)) return std::copysign(pi, dl);
  return dl;
}

// The next polyconic latitude reduced to [-pi/2, pi/2] by folding over the
// poles.
double fold_latitude(double phi) {
  phi = std::fmod(phi, two_pi);
  // One reflection is enough up to 3pi/2, a second covers the rest of the turn: 2.0 becomes pi -
  // 2.0 = 1.1416, while 5.0 gives h = -1.8584 and then -pi + 1.8584 = -1.2832, which is 5.0 - 2pi.
  if (std::fabs(phi) > half_pi) {
    double h = sign_pi(phi) - phi;
    phi = std::fabs(h) <= half_pi ? h : sign_pi(h) - h;
  }
  return phi;
}

}  // namespace

extern "C" {

// Returns the number of constants in the chosen layout, or -1 when the allocation fails.
int pe_prj_polyconic_constants(pe_constants_t *constants, const double sphere[2],
                               const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Polyconic_sphere *k = allocate_layout<Polyconic_sphere>(constants);
    if (k == nullptr) return -1;
    k->m0 = a * phi0;
    return count_of<Polyconic_sphere>();
  }
  Polyconic_ellipsoid *k = allocate_layout<Polyconic_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double e4 = e2 * e2, e6 = e4 * e2;
  // Must run before m0 is computed, because pe_phi_to_mu_wconst reads these coefficients.
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  k->r_m = pe_rect_r(a, e2);
  k->m0 = k->r_m * pe_phi_to_mu_wconst(e2, phi0, k->rectifying);
  // Term-by-term derivative of the meridian distance series: the sine terms in 2phi, 4phi and 6phi
  // bring down factors 2, 4 and 6, so 3/8 e2 becomes 3/4 e2.
  k->dm[0] = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
  k->dm[1] = 3.0 * e2 / 4.0 + 3.0 * e4 / 16.0 + 45.0 * e6 / 512.0;
  k->dm[2] = 15.0 * e4 / 64.0 + 45.0 * e6 / 256.0;
  k->dm[3] = 35.0 * e6 / 512.0;
  return count_of<Polyconic_ellipsoid>();
}

int pe_prj_polyconic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                         const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_polyconic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  // Valid for both layouts because each begins with m0.
  double m0 = layout_of<Polyconic_sphere>(k.dvals()).m0;
  const Polyconic_ellipsoid *el = sph ? nullptr : &layout_of<Polyconic_ellipsoid>(k.dvals());
  // To be called only on the ellipsoid; on the sphere el is null.
  auto big_m = [&](double phi) { return el->r_m * pe_phi_to_mu_wconst(e2, phi, el->rectifying); };
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double x, y;
    if (at_pole(phi)) {
      x = 0.0;
      y = sph ? a * (std::copysign(half_pi, phi) - phi0) : big_m(phi) - m0;
    } else if (phi == 0.0 || std::fabs(phi) <= (std::fabs(phi) / 2.0 + 1.0) * eps48) {
      // The equator is a straight line at true length. The general formula would divide by
      // tan(phi) = 0 here.
      x = a * theta;
      y = -m0;
    } else {
      // e is the angle along the parallel's arc, whose radius is nu cot(phi). With a = 1, phi0 =
      // 0, phi = 30 degrees and theta = 60 degrees: e = 0.5236, t = 0.5774, x = 0.8660, y = 0.5236
      // + 0.1340 / 0.5774 = 0.7556.
      double e = theta * std::sin(phi), t = std::tan(phi);
      if (sph) {
        x = a * std::sin(e) / t;
        y = a * (phi - phi0 + (1.0 - std::cos(e)) / t);
      } else {
        double nu = pe_n(a, e2, phi);
        x = nu * std::sin(e) / t;
        y = big_m(phi) - m0 + nu * (1.0 - std::cos(e)) / t;
      }
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_polyconic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                         const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_polyconic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  double m0 = layout_of<Polyconic_sphere>(k.dvals()).m0;
  const Polyconic_ellipsoid *el = sph ? nullptr : &layout_of<Polyconic_ellipsoid>(k.dvals());
  auto big_m = [&](double phi) { return el->r_m * pe_phi_to_mu_wconst(e2, phi, el->rectifying); };
  // One Newton step of phi for the point (A, B).
  auto newton = [&](double phi, double big_a, double big_b) {
    double t = std::tan(phi);
    if (sph) {
      return phi -
             (big_a * (phi * t + 1.0) - phi - 0.5 * (phi * phi + big_b) * t) / ((phi - big_a) / t - 1.0);
    }
    double ma = big_m(phi) / a, tt = pe_w(e2, phi) * t, s2 = std::sin(2.0 * phi);
    double mp = el->dm[0] - el->dm[1] * std::cos(2.0 * phi) + el->dm[2] * std::cos(4.0 * phi) -
                el->dm[3] * std::cos(6.0 * phi);
    double num = big_a * (tt * ma + 1.0) - ma - 0.5 * (ma * ma + big_b) * tt;
    double den = e2 * s2 * (ma * ma + big_b - 2.0 * big_a * ma) / (4.0 * tt) +
                 (big_a - ma) * (tt * mp - 2.0 / s2) - mp;
    return phi - num / den;
  };
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    // big_a is the height above the equator in units of a, whatever phi0 is; on the sphere y / a +
    // phi0 equals (y + m0) / a because m0 = a phi0.
    double big_a = sph ? y / a + phi0 : (y + m0) / a, xx = x / a, big_b = xx * xx + big_a * big_a;
    double phi, dl;
    // On the equator the iteration would start at phi = 0, where its step divides by tan(phi), so
    // the forward's straight line is inverted directly.
    if (eq(y + m0, 0.0)) {
      phi = 0.0;
      dl = xx;
    } else {
      // For the forward's example, A = 0.7556 and X = 0.8660 start the iteration at 0.7556 / 1.75
      // = 0.4318, on the way to 0.5236.
      phi = big_a / (1.0 + xx * xx);
      bool done = false;
      for (int step = 1; step <= polyconic_steps && !done; ++step) {
        // Keeps the tangent in the step away from its pole at 90 degrees.
        if (at_pole(phi)) phi = phi > 0.0 ? half_pi_safe : -half_pi_safe;
        double next = fold_latitude(newton(phi, big_a, big_b));
        // A NaN iterate (tan phi = 0 divides) cannot recover.
        if (std::isnan(next)) break;
        // The late tolerance of 3e-8 radians is about 0.19 m on a radius of 6378137 m.
        done = next == phi || eq(next, phi) || (step >= relaxed_from && std::fabs(phi - next) <= 3e-8);
        // The latitude has the sign of A, so an iterate that jumped across the equator is mirrored
        // back: with A = 0.5, a next of -0.1 continues as 0.1. An accepted iterate is kept as it
        // is.
        phi = (done || (next >= 0.0) == (big_a >= 0.0)) ? next : -next;
      }
      // A point Newton's method does not settle on has no image; the others
      // go on.
      if (!done) {
        // Overwrites the point with NaN and leaves it out of count, so the return value can be
        // below n.
        store(coord[i], nan(), nan());
        continue;
      }
      if (at_pole(phi)) {
        // All longitudes meet at the pole; the central meridian is chosen.
        dl = 0.0;
      } else {
        double t = std::tan(phi);
        if (sph) {
          // The two arguments are sin(e) and cos(e) of the forward, so atan2 also recovers arcs
          // beyond 90 degrees; dividing by sin(phi) turns e back into longitude. In the example,
          // atan2(0.5, 0.8660) / 0.5 = 1.0472, or 60 degrees.
          dl = std::atan2(xx * t, 1.0 - t * (big_a - phi)) / std::sin(phi);
        } else {
          double nu = pe_n(a, e2, phi);
          dl = std::atan2(x * t / nu, 1.0 - t * (y + m0 - big_m(phi)) / nu) / std::sin(phi);
        }
      }
      // On the sphere, a difference that rounding left near pi is capped there and takes the sign
      // of x, so the side follows the point's position on the map.
      if (sph && (std::fabs(dl) == pi || eq(std::fabs(dl), pi))) {
        dl = std::copysign(std::fmin(std::fabs(dl), pi), x);
      }
    }
    count += store(coord[i], pe_delta(onto_antimeridian(dl) + lam0), phi);
  }
  return count;
}

int pe_prj_polyconic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  // The false origin is checked here, yet the forward and inverse do not read it: their plane
  // coordinates count from the projection's own origin.
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Latitude_Of_Origin, warning},
                           {Central_Meridian, error}});
}

// A standard parallel of 0 is accepted and stores a tangent of 0; forward and inverse branch away
// before using a quotient by it.
int pe_prj_bonne_constants(pe_constants_t *constants, const double sphere[2],
                           const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi1 = parm[Standard_Parallel_1.slot];
  if (is_sphere(e2)) {
    Bonne_sphere *k = allocate_layout<Bonne_sphere>(constants);
    if (k == nullptr) return -1;
    k->tan_phi1 = std::tan(phi1);
    return count_of<Bonne_sphere>();
  }
  Bonne_ellipsoid *k = allocate_layout<Bonne_ellipsoid>(constants);
  if (k == nullptr) return -1;
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  k->tan_phi1 = std::tan(phi1);
  k->n1 = pe_n(a, e2, phi1);
  k->r_m = pe_rect_r(a, e2);
  k->m1 = k->r_m * pe_phi_to_mu_wconst(e2, phi1, k->rectifying);
  return count_of<Bonne_ellipsoid>();
}

int pe_prj_bonne_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_bonne_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi1 = parm[Standard_Parallel_1.slot];
  // As phi1 nears 0 the apex recedes to infinity and a / tan1 is no longer usable, so this flag
  // selects formulas that need neither the apex nor rho.
  bool sph = is_sphere(e2), sinusoidal = near_zero(phi1);
  double tan1 = layout_of<Bonne_sphere>(k.dvals()).tan_phi1;
  const Bonne_ellipsoid *el = sph ? nullptr : &layout_of<Bonne_ellipsoid>(k.dvals());
  // The cone's apex: a cot phi1 (N1 cot phi1) above the origin.
  double apex = sph ? a / tan1 : (el != nullptr ? el->n1 / tan1 : 0.0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double nu = sph ? a : pe_n(a, e2, phi);
    double x, y;
    if (sinusoidal) {
      x = nu * theta * std::cos(phi);
      y = sph ? a * phi : pe_q(a, e2, phi);
    } else {
      // rho is the parallel's distance from the apex, negative when phi1 is southern. With a = 1,
      // phi1 = 45 degrees and phi = 30 degrees: rho = 1 + 0.7854 - 0.5236 = 1.2618.
      double rho = sph ? a * (1.0 / tan1 + phi1 - phi)
                       : el->n1 / tan1 + el->m1 - el->r_m * pe_phi_to_mu_wconst(e2, phi, el->rectifying);
      if (rho == 0.0) {
        // The pole of the Werner case is the apex itself (E would be 0 / 0).
        x = 0.0;
        y = apex;
      } else {
        // Chosen so that rho e equals the parallel's true length nu cos(phi) theta, which keeps
        // areas equal.
        double e = nu * theta * std::cos(phi) / rho;
        x = rho * std::sin(e);
        y = apex - rho * std::cos(e);
      }
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_bonne_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_bonne_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi1 = parm[Standard_Parallel_1.slot];
  bool sph = is_sphere(e2), sinusoidal = near_zero(phi1);
  double tan1 = layout_of<Bonne_sphere>(k.dvals()).tan_phi1;
  const Bonne_ellipsoid *el = sph ? nullptr : &layout_of<Bonne_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double phi, dl;
    if (sinusoidal) {
      // Here y is the plain meridian distance, so dividing by the rectifying radius gives the
      // rectifying latitude.
      phi = sph ? y / a : pe_mu_to_phi(e2, y / pe_rect_r(a, e2));
      dl = at_pole(phi) ? 0.0 : x / ((sph ? a : pe_n(a, e2, phi)) * std::cos(phi));
    } else {
      double l = (sph ? a : el->n1) / tan1 - y;
      double rho = pe_zabs(x, l);
      double sign = phi1 < 0.0 ? -1.0 : 1.0;
      // The modulus has lost the sign that rho has in the forward for a southern phi1; it must be
      // restored before the latitude is taken from it.
      rho *= sign;
      phi = sph ? 1.0 / tan1 + phi1 - rho / a
                : pe_mu_to_phi_wconst(e2, (el->n1 / tan1 + el->m1 - rho) / el->r_m, el->rectifying);
      if (at_pole(phi)) {
        dl = 0.0;
      } else {
        double nu = sph ? a : pe_n(a, e2, phi);
        // Undoes e = nu theta cos(phi) / rho. Both atan2 arguments are multiplied by sign because
        // for a southern phi1 the apex lies below the map and l is negative; without that the
        // angle would be off by half a turn.
        dl = rho * std::atan2(sign * x, sign * l) / (nu * std::cos(phi));
      }
    }
    count += store(coord[i], pe_delta(onto_antimeridian(dl) + lam0), phi);
  }
  return count;
}

int pe_prj_bonne_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  // Central_Meridian and Standard_Parallel_1, both read by the forward and inverse, are the two
  // checked at error level.
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

}  // extern "C"
