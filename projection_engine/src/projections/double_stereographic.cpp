// Double (oblique) stereographic of the Netherlands, Poland and Romania: the
// ellipsoid goes conformally onto the Gaussian sphere at the latitude of
// origin, which the Stereographic module then projects. The constants begin
// with the Stereographic's spherical ones, so one container serves both.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/stereographic_constants.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Double_stereographic_ellipsoid {
  // Must stay first: both directions hand this same block to the Stereographic, which would
  // otherwise take r or chi0 for its own constants.
  Stereographic_sphere s;  // 2 R k0, sin chi0, cos chi0
  double r;                // radius of the Gaussian sphere
  double chi0;             // latitude of origin on it
  double n_lam0;           // n lambda0 (not read by the directions)
  double n;                // longitude factor
  double c;                // constant of the latitude transformation
};

// Upper bound on the steps in phi_of; if it is reached, the last estimate is returned as it
// stands.
constexpr int newton_steps = 31;

// The ellipsoidal factor of the conformal latitude: 1 at the equator, below 1 to the north and
// above 1 to the south.
double g_of(double e, double sin_phi) { return std::pow((1.0 - e * sin_phi) / (1.0 + e * sin_phi), e / 2.0); }

double chi_of(const Double_stereographic_ellipsoid &k, double e, double phi) {
  // Only the north pole needs a case of its own, because the tangent grows without bound there. At
  // -pi/2 the tangent is 0, the arctangent is 0 and the result is -pi/2 by itself.
  if (phi == half_pi || eq(phi, half_pi)) return half_pi;
  return 2.0 * std::atan(k.c * std::pow(std::tan(quarter_pi + phi / 2.0) * g_of(e, std::sin(phi)), k.n)) -
         half_pi;
}

// Inverts chi_of by Newton steps on c (tan(pi/4 + phi/2) g)^n - tan(pi/4 + chi/2), starting from
// phi = chi, which is close because the eccentricity is small.
double phi_of(const Double_stereographic_ellipsoid &k, double e, double e2, double chi) {
  if (chi == half_pi || eq(chi, half_pi)) return half_pi;
  const double target = std::tan(quarter_pi + chi / 2.0);
  double phi = chi;
  for (int step = 0; step < newton_steps; ++step) {
    // At a pole the derivative below degenerates, so an estimate that lands there is the answer. A
    // chi of -pi/2 leaves here on the first step.
    if (at_pole(phi)) return phi >= 0.0 ? half_pi : -half_pi;
    double s = std::sin(phi), c = std::cos(phi), t = std::tan(quarter_pi + phi / 2.0);
    double g = g_of(e, s), b = t * g;
    double ct = std::cos(quarter_pi + phi / 2.0);
    double f = k.c * std::pow(b, k.n) - target;
    // The chain rule on b = t g: the first term in the brackets comes from the tangent, the second
    // from g, whose logarithmic derivative is -e2 c / (1 - e2 s^2).
    double df = k.n * k.c * std::pow(b, k.n - 1.0) * g * (0.5 / (ct * ct) - e2 * c * t / (1.0 - e2 * s * s));
    double next = phi - f / df;
    if (near_zero(next - phi)) return next;
    phi = next;
  }
  return phi;
}

// The parameters the Stereographic reads on the Gaussian sphere.
void sphere_parameters(const double parm[PE_PARM_MAX], double chi0, double out[PE_PARM_MAX]) {
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = 0.0;
  // Zero because the forward subtracts the real central meridian before scaling by n, and the
  // inverse adds it after dividing by n.
  out[Central_Meridian.slot] = 0.0;
  out[Scale_Factor.slot] = parm[Scale_Factor.slot];
  out[Latitude_Of_Origin.slot] = chi0;
}

// Longitude differences beyond 2 pi / n - pi are halved towards it, so that
// n times the difference stays within a half turn.
double squeeze(double dlam, double limit) {
  if (std::fabs(dlam) <= limit) return dlam;
  // With n = 1.0005 the limit is 179.82 degrees. A difference of 180 becomes (180 + 179.82) / 2 =
  // 179.91, and n times that is 180 again. At the limit itself the value is unchanged, so there is
  // no jump.
  return dlam > 0.0 ? (dlam + limit) / 2.0 : (dlam - limit) / 2.0;
}

// The exact inverse of squeeze with the same limit: 179.91 degrees becomes 2 * 179.91 - 179.82 =
// 180.
double unsqueeze(double dlam, double limit) {
  if (std::fabs(dlam) <= limit) return dlam;
  return dlam > 0.0 ? 2.0 * dlam - limit : 2.0 * dlam + limit;
}

}  // namespace

extern "C" {

int pe_prj_double_stereographic_constants(pe_constants_t *constants, const double sphere[2],
                                          const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot], phi0 = parm[Latitude_Of_Origin.slot];
  // On a sphere the module is the Stereographic, constants and all.
  if (is_sphere(e2)) return pe_prj_stereographic_constants(constants, sphere, parm);
  Double_stereographic_ellipsoid *k = allocate_layout<Double_stereographic_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double e = std::sqrt(e2);
  double s0 = at_pole(phi0) ? (phi0 > 0.0 ? 1.0 : -1.0) : std::sin(phi0);
  double w2 = 1.0 - e2 * s0 * s0;
  // The product of the meridian and prime vertical radii at the origin; its square root is the
  // radius of the Gaussian sphere.
  double rho_nu = a * (1.0 - e2) / std::pow(w2, 1.5) * a / std::sqrt(w2);
  k->r = std::sqrt(rho_nu);
  // The general formula for c would take a power of an infinite or zero tangent at a pole, so the
  // polar values are set directly.
  if (at_pole(phi0)) {
    k->n = 1.0;
    k->chi0 = phi0 > 0.0 ? half_pi : -half_pi;
    k->s.sin_phi0 = phi0 > 0.0 ? 1.0 : -1.0;
    k->s.cos_phi0 = 0.0;
    k->c = std::pow((1.0 + e) / (1.0 - e), e / 2.0);
    k->n_lam0 = parm[Central_Meridian.slot];
  } else {
    double c0 = std::cos(phi0);
    k->n = std::sqrt(1.0 + e2 * c0 * c0 * c0 * c0 / (1.0 - e2));
    // n is at least 1, so the arcsine's argument stays within [-1, 1].
    k->chi0 = std::asin(s0 / k->n);
    k->s.sin_phi0 = std::sin(k->chi0);
    k->s.cos_phi0 = std::cos(k->chi0);
    // Chosen so that chi_of maps phi0 exactly onto chi0; it therefore needs n and chi0 to be set
    // first.
    k->c = std::tan(quarter_pi + k->chi0 / 2.0) *
           std::pow(std::tan(quarter_pi + phi0 / 2.0) * g_of(e, s0), -k->n);
    k->n_lam0 = k->n * parm[Central_Meridian.slot];
  }
  // Uses the Gaussian radius, not a, and so must follow the computation of r.
  k->s.two_ak0 = 2.0 * k->r * k0;
  return count_of<Double_stereographic_ellipsoid>();
}

int pe_prj_double_stereographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *ivals, const double *dvals) {
  if (is_sphere(sphere[1])) return pe_prj_stereographic_fwd(sphere, parm, n, coord, ivals, dvals);
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_double_stereographic_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  const auto &k = layout_of<Double_stereographic_ellipsoid>(kc.dvals());
  double e = std::sqrt(sphere[1]), lam0 = parm[Central_Meridian.slot];
  const double limit = two_pi / k.n - pi;
  for (int i = 0; i < n; ++i) {
    double dlam = squeeze(pe_delta(coord[i][0] - lam0), limit);
    // The caller's array holds Gaussian sphere coordinates from here until the Stereographic
    // overwrites them with the projected ones.
    coord[i][1] = chi_of(k, e, coord[i][1]);
    coord[i][0] = k.n * dlam;
  }
  // The zero eccentricity makes this a sphere for the Stereographic, matching the spherical
  // constants at the head of the block.
  const double gauss[2] = {k.r, 0.0};
  double gauss_parm[PE_PARM_MAX];
  sphere_parameters(parm, k.chi0, gauss_parm);
  return pe_prj_stereographic_fwd(gauss, gauss_parm, n, coord, kc.ivals(), kc.dvals());
}

int pe_prj_double_stereographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *ivals, const double *dvals) {
  if (is_sphere(sphere[1])) return pe_prj_stereographic_inv(sphere, parm, n, coord, ivals, dvals);
  if (n <= 0) return 0;
  Call_constants kc(pe_prj_double_stereographic_constants, sphere, parm, ivals, dvals);
  if (!kc.ok()) return 0;
  const auto &k = layout_of<Double_stereographic_ellipsoid>(kc.dvals());
  double e2 = sphere[1], e = std::sqrt(e2), lam0 = parm[Central_Meridian.slot];
  const double gauss[2] = {k.r, 0.0};
  double gauss_parm[PE_PARM_MAX];
  sphere_parameters(parm, k.chi0, gauss_parm);
  // The forward's steps in reverse: plane to Gaussian sphere first, then longitude and latitude
  // back to the ellipsoid. The count is the Stereographic's own, and the loop below does not
  // change it.
  int count = pe_prj_stereographic_inv(gauss, gauss_parm, n, coord, kc.ivals(), kc.dvals());
  const double limit = two_pi / k.n - pi;
  for (int i = 0; i < n; ++i) {
    // Divided by n before unsqueezing, because the forward squeezed before multiplying.
    double dlam = unsqueeze(coord[i][0] / k.n, limit);
    coord[i][0] = pe_delta(dlam + lam0);
    coord[i][1] = phi_of(k, e, e2, coord[i][1]);
  }
  return count;
}

int pe_prj_double_stereographic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                      pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
