// Hotine oblique Mercator defined by a centre point and the azimuth of the
// central line there: Hotine_Oblique_Mercator_Azimuth_Natural_Origin and
// _Center, and the rectified skew orthomorphic pair, which rotate the grid by
// XY_Plane_Rotation (or by the central line's angle gamma0 for +-720 degrees).
// All four share one set of constants; the record alone picks the variant.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/hotine.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

void azimuth_constants(const double sphere[2], const double parm[PE_PARM_MAX], Hotine_constants *c) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot];
  double alpha = parm[Azimuth.slot], lamc = parm[Longitude_Of_Center.slot],
         phic = parm[Latitude_Of_Center.slot];
  // A centre at a pole: the central line is the meridian the azimuth names.
  if (at_pole(phic)) {
    if (phic > 0.0) {
      lamc = pe_delta(alpha + pi);
      alpha = 0.0;
    } else {
      lamc = pe_delta(alpha);
      alpha = pi;
    }
  }
  // A line's direction, folded into (-pi/2, pi/2].
  alpha = pe_delta(alpha);
  if (eq(alpha, half_pi) || eq(alpha, -half_pi)) {
    alpha = half_pi;
  } else if (alpha > half_pi) {
    alpha -= pi;
  } else if (alpha < -half_pi) {
    alpha += pi;
  }
  c->sin_alpha = alpha == half_pi ? 1.0 : std::sin(alpha);
  c->cos_alpha = cos_exact_at_right_angle(alpha);

  Hotine_centre h = hotine_centre(a, e2, phic, c->conformal);
  double gamma0 = std::asin(c->sin_alpha / h.d);
  c->cos_gamma0 = cos_exact_at_right_angle(gamma0);
  c->sin_gamma0 = std::sin(gamma0);
  double g = std::sinh(h.b * h.psic + h.ln_e);
  // asin(g tan gamma0) with g^2 = D^2 - 1 and sin gamma0 = sin alpha / D is
  // atan2(g sin alpha, D cos alpha). The arcsine form is ill-conditioned as
  // its argument nears 1, at azimuths near a right angle, where one rounding
  // of the argument moves the natural origin by centimetres.
  double turn = std::atan2(g * c->sin_alpha, h.d * c->cos_alpha);
  c->b = h.b;
  c->ln_e = h.ln_e;
  c->lam0 = pe_delta(lamc - turn / h.b);
  c->half_gamma0 = gamma0 / 2.0;
  double a_k0 = h.a * k0;
  c->a_over_b = a_k0 / h.b;
  c->b_over_a = h.b / a_k0;
  c->uc = hotine_uc(*c, a_k0, g, pe_delta(lamc - c->lam0));
}

// The constants given, or made for the call in local storage.
class Azimuth_call {
 public:
  Azimuth_call(const double sphere[2], const double parm[PE_PARM_MAX], const double *dvals) {
    if (dvals != nullptr) {
      c_ = &layout_of<Hotine_constants>(dvals);
    } else {
      azimuth_constants(sphere, parm, &own_);
      c_ = &own_;
    }
  }
  const Hotine_constants &operator*() const { return *c_; }

 private:
  Hotine_constants own_{};
  const Hotine_constants *c_;
};

int record_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err, bool rso) {
  int valid = check_parameters(parms, name, err,
                               {{False_Easting, warning},
                                {False_Northing, warning},
                                {Scale_Factor, warning},
                                {Longitude_Of_Center, error},
                                {Latitude_Of_Center, error},
                                {Azimuth, error}});
  if (rso && check_parameters(parms, name, err, {{XY_Plane_Rotation, error}}) == 0) valid = 0;
  return valid;
}

}  // namespace

extern "C" {

int pe_prj_hotine_azimuth_constants(pe_constants_t *constants, const double sphere[2],
                                    const double parm[PE_PARM_MAX]) {
  Hotine_constants *c = allocate_layout<Hotine_constants>(constants);
  if (c == nullptr) return -1;
  azimuth_constants(sphere, parm, c);
  return count_of<Hotine_constants>();
}

int pe_prj_hotine_azimuth_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                              double coord[][2], const int32_t *, const double *dvals) {
  if (n <= 0) return 0;
  Azimuth_call c(sphere, parm, dvals);
  return hotine_forward_points(sphere[1], *c, n, coord);
}

int pe_prj_hotine_azimuth_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                              double coord[][2], const int32_t *, const double *dvals) {
  if (n <= 0) return 0;
  Azimuth_call c(sphere, parm, dvals);
  return hotine_inverse_points(sphere[1], *c, n, coord);
}

#define PE_HOTINE_AZIMUTH_RECORD(key, rso, centre)                                                         \
  int pe_prj_##key##_constants(pe_constants_t *constants, const double sphere[2],                          \
                               const double parm[PE_PARM_MAX]) {                                           \
    return pe_prj_hotine_azimuth_constants(constants, sphere, parm);                                       \
  }                                                                                                        \
  int pe_prj_##key##_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *ivals, const double *dvals) {                                      \
    return hotine_record_forward({pe_prj_hotine_azimuth_constants, rso, centre}, sphere, parm, n, coord,   \
                                 ivals, dvals);                                                            \
  }                                                                                                        \
  int pe_prj_##key##_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2], \
                         const int32_t *ivals, const double *dvals) {                                      \
    return hotine_record_inverse({pe_prj_hotine_azimuth_constants, rso, centre}, sphere, parm, n, coord,   \
                                 ivals, dvals);                                                            \
  }                                                                                                        \
  int pe_prj_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {       \
    return record_valid(parms, name, err, rso);                                                            \
  }

PE_HOTINE_AZIMUTH_RECORD(hotine_azimuth_natorigin, false, false)
PE_HOTINE_AZIMUTH_RECORD(hotine_azimuth_center, false, true)
PE_HOTINE_AZIMUTH_RECORD(rso_natorigin, true, false)
PE_HOTINE_AZIMUTH_RECORD(rso_center, true, true)

#undef PE_HOTINE_AZIMUTH_RECORD

}  // extern "C"
