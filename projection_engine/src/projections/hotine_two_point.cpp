// Hotine oblique Mercator defined by two points on its central line and the
// latitude of a centre point (Snyder's alternative A on the engine's conformal
// latitude): Hotine_Oblique_Mercator_Two_Point_Natural_Origin and _Center.
// The constants have the azimuth variants' layout and the points go through
// the same per-point mapping; only the way to the constants differs.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "projections/hotine.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Latitude that stands in for a pole, 2e-7 rad short of pi/2. The isometric latitude is infinite
// at the pole itself, and this keeps psi1 and psi2 finite.
constexpr double polar_point = 1.5707961267948967;

double sgn(double x) { return x >= 0.0 ? 1.0 : -1.0; }

// Walks the struct as a flat array of doubles, so Hotine_constants must hold nothing but doubles;
// a member of another type would be read as garbage here.
bool all_finite(const Hotine_constants &c) {
  const double *d = reinterpret_cast<const double *>(&c);
  for (int i = 0; i < count_of<Hotine_constants>(); ++i)
    if (!std::isfinite(d[i])) return false;
  return true;
}

// False when the two points define no central line through the centre
// latitude: coinciding points, both at one pole, no real azimuth at the
// centre, or constants that are not finite (two points on one parallel that
// the cone's equator bisects give J = atan(0/0)).
bool two_point_constants(const double sphere[2], const double parm[PE_PARM_MAX], Hotine_constants *c) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double phi1 = parm[Latitude_Of_1st_Point.slot], phi2 = parm[Latitude_Of_2nd_Point.slot];
  double lam1 = parm[Longitude_Of_1st_Point.slot], lam2 = parm[Longitude_Of_2nd_Point.slot];
  double phic = parm[Latitude_Of_Center.slot];
  if (eq(lam1, lam2) && eq(phi1, phi2)) return false;
  // Opposite poles pass this test: both points then take the second one's longitude and the
  // central line is that meridian.
  if (at_pole(phi1) && at_pole(phi2) && eq(phi1, phi2)) return false;
  // A point at a pole lies on the other point's meridian.
  if (at_pole(phi1)) {
    // With equal longitudes d is 0, so j and gamma0 come out 0 and lam0 is the shared meridian.
    lam1 = lam2;
    phi1 = std::copysign(polar_point, phi1);
  }
  if (at_pole(phi2)) {
    lam2 = lam1;
    phi2 = std::copysign(polar_point, phi2);
  }
  // Has to run before the hotine_psi calls, which read the conformal block handed over here.
  Hotine_centre h = hotine_centre(a, e2, phic, c->conformal);
  double b = h.b, ln_e = h.ln_e;
  double a_k0 = h.a * k0;
  double psi1 = hotine_psi(e2, phi1, c->conformal), psi2 = hotine_psi(e2, phi2, c->conformal);
  double d = lam1 - lam2, lam2p = lam2;
  // Takes the short way across the date line. For lam1 = 3.0 and lam2 = -3.0, d is 6.0, lam2p
  // becomes 3.283 and d becomes -0.283; the mean longitude below is then 3.142 instead of 0, on
  // the far side of the globe.
  if (std::fabs(d) > pi) {
    lam2p = lam2 + two_pi * sgn(d);
    d = lam1 - lam2p;
  }
  // Snyder's J with his quotients of powers of t written as tanh, which stays within -1 and 1.
  // Points on one parallel make the divisor 0, which still gives j = +-pi/2 unless the numerator
  // is 0 too.
  double j = std::atan(std::tan(b * d / 2.0) * std::tanh(ln_e + b * (psi1 + psi2) / 2.0) /
                       std::tanh(b * (psi1 - psi2) / 2.0));
  double lam0 = pe_delta((lam1 + lam2p) / 2.0 - j / b);
  double gamma0;
  // On a sphere a first point on the equator is itself the crossing at lam0, so the general
  // formula would be 0/0. The azimuth of the great circle at that point is the angle wanted.
  if (is_sphere(e2) && phi1 == 0.0) {
    double az = 0.0;
    pe_geodesic_distance(a, 0.0, lam1, 0.0, pe_delta(lam2p), phi2, nullptr, &az, nullptr);
    // Folds the azimuth to the range atan gives in the other branch, since a line has no
    // direction: 2.0 becomes -1.142.
    if (az > half_pi)
      az -= pi;
    else if (az < -half_pi)
      az += pi;
    gamma0 = az;
  } else {
    gamma0 = std::atan(std::sin(b * pe_delta(lam1 - lam0)) / std::sinh(ln_e + b * psi1));
  }
  c->cos_gamma0 = cos_exact_at_right_angle(gamma0);
  c->sin_gamma0 = std::sin(gamma0);
  double sin_alpha = h.d * c->sin_gamma0;
  // Written as a negated range test so that a NaN from gamma0 is refused too. With h.d = 2 and
  // gamma0 = 1.0, sin_alpha is 1.68 and the line never reaches the centre latitude.
  if (!(sin_alpha >= -1.0 && sin_alpha <= 1.0)) return false;
  double alpha = std::asin(sin_alpha);
  c->sin_alpha = sin_alpha;
  c->cos_alpha = cos_exact_at_right_angle(alpha);
  double g = std::sinh(b * h.psic + ln_e);
  // Rounding can push the product just past 1, where asin gives NaN. fmin and fmax drop a NaN
  // operand, so the test on sin_alpha must come first.
  double s = std::fmax(-1.0, std::fmin(1.0, g * std::tan(gamma0)));
  double lamc = pe_delta(std::asin(s) / b + lam0);
  c->b = b;
  c->ln_e = ln_e;
  c->lam0 = lam0;
  c->half_gamma0 = gamma0 / 2.0;
  c->a_over_b = a_k0 / b;
  c->b_over_a = b / a_k0;
  // Comes last because hotine_uc receives the whole struct and the other constants must already be
  // in it.
  c->uc = hotine_uc(*c, a_k0, g, pe_delta(lamc - lam0));
  return all_finite(*c);
}

// The constants given, or made for the call in local storage.
class Two_point_call {
 public:
  // Given constants are used as they are, without looking at sphere or parm, and dvals must
  // outlive this object. If the constants cannot be made, c_ stays null.
  Two_point_call(const double sphere[2], const double parm[PE_PARM_MAX], const double *dvals) {
    if (dvals != nullptr)
      c_ = &layout_of<Hotine_constants>(dvals);
    else if (two_point_constants(sphere, parm, &own_))
      c_ = &own_;
  }
  bool ok() const { return c_ != nullptr; }
  // Only valid after ok() has returned true.
  const Hotine_constants &operator*() const { return *c_; }

 private:
  Hotine_constants own_{};
  // May point at own_ inside the same object, so use the object in place; a copy would still point
  // into the first one.
  const Hotine_constants *c_ = nullptr;
};

// Shared by both records. No azimuth is listed because the two points determine it.
int record_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Longitude_Of_1st_Point, error},
                           {Longitude_Of_2nd_Point, error},
                           {Latitude_Of_1st_Point, error},
                           {Latitude_Of_2nd_Point, error},
                           {Latitude_Of_Center, error}});
}

}  // namespace

extern "C" {

int pe_prj_hotine_two_point_constants(pe_constants_t *constants, const double sphere[2],
                                      const double parm[PE_PARM_MAX]) {
  // Built locally first, so points that define no line return -1 before anything is allocated.
  Hotine_constants c{};
  if (!two_point_constants(sphere, parm, &c)) return -1;
  Hotine_constants *k = allocate_layout<Hotine_constants>(constants);
  if (k == nullptr) return -1;
  *k = c;
  return count_of<Hotine_constants>();
}

// Returns 0 with coord untouched when the points give no constants.
int pe_prj_hotine_two_point_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *dvals) {
  if (n <= 0) return 0;
  Two_point_call c(sphere, parm, dvals);
  if (!c.ok()) return 0;
  return hotine_forward_points(sphere[1], *c, n, coord);
}

int pe_prj_hotine_two_point_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *dvals) {
  if (n <= 0) return 0;
  Two_point_call c(sphere, parm, dvals);
  if (!c.ok()) return 0;
  return hotine_inverse_points(sphere[1], *c, n, coord);
}

// Both records build identical constants and differ only in the centre flag passed to the shared
// forward and inverse.
#define PE_HOTINE_TWO_POINT_RECORD(key, centre)                                                              \
  int pe_prj_##key##_constants(pe_constants_t *constants, const double sphere[2],                            \
                               const double parm[PE_PARM_MAX]) {                                             \
    return pe_prj_hotine_two_point_constants(constants, sphere, parm);                                       \
  }                                                                                                          \
  int pe_prj_##key##_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],   \
                         const int32_t *ivals, const double *dvals) {                                        \
    return hotine_record_forward({pe_prj_hotine_two_point_constants, false, centre}, sphere, parm, n, coord, \
                                 ivals, dvals);                                                              \
  }                                                                                                          \
  int pe_prj_##key##_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],   \
                         const int32_t *ivals, const double *dvals) {                                        \
    return hotine_record_inverse({pe_prj_hotine_two_point_constants, false, centre}, sphere, parm, n, coord, \
                                 ivals, dvals);                                                              \
  }                                                                                                          \
  int pe_prj_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {         \
    return record_valid(parms, name, err);                                                                   \
  }

// The key is pasted into the names, giving pe_prj_hotine_two_point_natorigin_fwd and its
// companions.
PE_HOTINE_TWO_POINT_RECORD(hotine_two_point_natorigin, false)
PE_HOTINE_TWO_POINT_RECORD(hotine_two_point_center, true)

#undef PE_HOTINE_TWO_POINT_RECORD

}  // extern "C"
