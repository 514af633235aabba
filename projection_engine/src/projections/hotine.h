// The Hotine oblique Mercator shared by its azimuth, rectified skew
// orthomorphic and two-point modules: one layout of constants, the per-point
// mapping between (lambda, phi) and the unrotated skew coordinates (v, u), and
// the rotation of the (u, v) grid that the record functions add.
#ifndef PE_SRC_PROJECTIONS_HOTINE_H
#define PE_SRC_PROJECTIONS_HOTINE_H

#include "projections/module_support.h"

namespace pe_prj {

struct Hotine_constants {
  double b;
  double ln_e;
  double lam0;  // natural origin; read at this place by the horizon code
  double sin_gamma0, cos_gamma0;
  double sin_alpha, cos_alpha;  // azimuth of the central line at the centre
  double uc;                    // u of the centre point
  double half_gamma0;
  double a_over_b;  // A (with k0) / B
  double b_over_a;
  double conformal[latitude_series];
};

// (lambda, phi) -> (v, u) and back, in place; every point that has a finite
// image counts.
int hotine_forward_points(double e2, const Hotine_constants &c, int n, double coord[][2]);
int hotine_inverse_points(double e2, const Hotine_constants &c, int n, double coord[][2]);

// A record of the family: where its constants come from, whether it rotates
// the grid by XY_Plane_Rotation (rectified skew orthomorphic) rather than by
// the central line's azimuth, and whether u is measured from the centre.
struct Hotine_record {
  pe_prj_constants_func constants;
  bool rso;
  bool centre;
};

// The record forward (the shared forward, then rotation and shift) and the
// record inverse (the reverse), with the conventions of a module's functions.
int hotine_record_forward(const Hotine_record &r, const double sphere[2], const double parm[PE_PARM_MAX],
                          int n, double coord[][2], const int32_t *ivals, const double *dvals);
int hotine_record_inverse(const Hotine_record &r, const double sphere[2], const double parm[PE_PARM_MAX],
                          int n, double coord[][2], const int32_t *ivals, const double *dvals);

// B, A (without k0), ln E and the conformal block for the centre latitude
// phic, whose pole is replaced by the latitude 2e-7 short of it; D is A over
// the parallel's radius, raised to 1. Also psi(phic).
struct Hotine_centre {
  double phic, cos_phic, sin_phic;
  double b, a, d, ln_e, psic;
};
Hotine_centre hotine_centre(double a, double e2, double phic, double conformal[latitude_series]);

// ln tan(pi/4 + chi/2) of phi, 0 at exactly 0.
double hotine_psi(double e2, double phi, const double conformal[latitude_series]);

// cos of an angle that is exactly 0 at exactly +-pi/2.
double cos_exact_at_right_angle(double angle);

// uc from the centre's longitude difference to the natural origin.
double hotine_uc(const Hotine_constants &c, double a_k0, double g, double delta);

}  // namespace pe_prj

extern "C" {
int pe_prj_hotine_azimuth_constants(pe_constants_t *constants, const double sphere[2],
                                    const double parm[PE_PARM_MAX]);
int pe_prj_hotine_azimuth_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                              double coord[][2], const int32_t *ivals, const double *dvals);
int pe_prj_hotine_azimuth_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                              double coord[][2], const int32_t *ivals, const double *dvals);
int pe_prj_hotine_two_point_constants(pe_constants_t *constants, const double sphere[2],
                                      const double parm[PE_PARM_MAX]);
int pe_prj_hotine_two_point_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *ivals, const double *dvals);
int pe_prj_hotine_two_point_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *ivals, const double *dvals);
}

#endif
