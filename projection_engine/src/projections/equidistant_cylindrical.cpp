// The normal-aspect equidistant cylinder: Equidistant_Cylindrical (spherical
// formulas on the radius a whatever the spheroid), its auxiliary-sphere form,
// Equidistant_Cylindrical_Ellipsoidal (true meridian distances through the
// rectifying latitude) and Plate_Carree (standard parallel 0).
//
// A standard parallel at a pole squeezes the map to a line (cos phi1 ~ 6e-17),
// from which no inverse can come back: such a definition projects nothing.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/cylinder_latitude.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Longitude differences are multiplied by one constant x scale, and latitudes by the radius or, on
// an ellipsoid, turned into meridian distance. The spherical and Plate_Carree functions and the
// sphere case of the ellipsoidal ones share spherical_forward and spherical_inverse, differing
// only in the scale they pass. The ellipsoidal constants function fills one of two layouts
// depending on is_sphere(e2), and the forward and inverse must repeat that test to read the right
// one. Points are converted in place in coord, and the result is the count summed from store. A
// standard parallel at a pole ends a call early, with 0 from the projections and -1 from the
// constants functions.
bool parallel_at_pole(const double parm[PE_PARM_MAX]) { return at_pole(parm[Standard_Parallel_1.slot]); }

// x = x_scale dlambda, y = a phi.
int spherical_forward(double a, double x_scale, double lam0, int n, double coord[][2]) {
  int count = 0;
  // The difference passes through pe_delta while still an angle, before x_scale makes it a length.
  // Both values are computed from coord[i] before store overwrites it.
  for (int i = 0; i < n; ++i)
    count += store(coord[i], x_scale * pe_delta(coord[i][0] - lam0), a * coord[i][1]);
  return count;
}

// Divides by x_scale, so callers must rule out a standard parallel at a pole first. With a = 1 and
// phi1 = 60 degrees the scale is 0.5: a difference of 1 radian is drawn at x = 0.5 and comes back
// as 0.5 / 0.5 = 1.
int spherical_inverse(double a, double x_scale, double lam0, int n, double coord[][2]) {
  int count = 0;
  for (int i = 0; i < n; ++i)
    count += store(coord[i], pe_delta(coord[i][0] / x_scale + lam0), latitude_on_map(coord[i][1] / a));
  return count;
}

// Constants layout used when is_sphere(e2) holds; the spherical formulas need nothing beyond the
// scale.
struct Eqc_ellipsoidal_sphere {
  double x_scale;  // a cos phi1 (a at phi1 = 0)
};

// Constants layout for a true ellipsoid. It is viewed through the double array of dvals, so its
// fields are doubles, and a change to them must suit the constants function, the forward and the
// inverse together.
struct Eqc_ellipsoidal {
  // Kept without the ellipsoid's correction; the forward divides by w1 and the inverse multiplies
  // by it.
  double x_scale;
  double w1;  // w(phi1) (1 at phi1 = 0)
  // Turns the rectifying latitude in radians into y, and y back into that latitude.
  double r;   // rectifying radius
  // Series coefficients that depend on e2 alone, not on the standard parallel.
  double rectifying[latitude_series];
};

// Points at the spherical functions, so the auxiliary form never uses the ellipsoidal formulas.
// The standard parallel is the one extra parameter listed, and the trailing 1 has to agree with
// that list.
constexpr Auxiliary_sphere_module auxiliary_eqc = {pe_prj_equidistant_cylindrical_fwd,
                                                   pe_prj_equidistant_cylindrical_inv,
                                                   nullptr,
                                                   pe_prj_equidistant_cylindrical_auxs_constants,
                                                   0,
                                                   {Standard_Parallel_1},
                                                   1};

}  // namespace

extern "C" {

int pe_prj_equidistant_cylindrical_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *, const double *) {
  // On either condition coord is left untouched.
  if (n <= 0 || parallel_at_pole(parm)) return 0;
  double a = sphere[0];
  return spherical_forward(a, a * std::cos(parm[Standard_Parallel_1.slot]), parm[Central_Meridian.slot], n,
                           coord);
}

int pe_prj_equidistant_cylindrical_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *, const double *) {
  // The inverse makes the same test as the forward, because here the vanishing scale would be a
  // divisor.
  if (n <= 0 || parallel_at_pole(parm)) return 0;
  double a = sphere[0];
  return spherical_inverse(a, a * std::cos(parm[Standard_Parallel_1.slot]), parm[Central_Meridian.slot], n,
                           coord);
}

// The ellipsoidal form validates through this function too, so a change to the list affects both.
int pe_prj_equidistant_cylindrical_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                         pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

// Passes the radius twice, as a and as the x scale, since cos 0 = 1. Standard_Parallel_1 is never
// read, so no pole test is needed.
int pe_prj_plate_carree_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *, const double *) {
  if (n <= 0) return 0;
  return spherical_forward(sphere[0], sphere[0], parm[Central_Meridian.slot], n, coord);
}

int pe_prj_plate_carree_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *, const double *) {
  if (n <= 0) return 0;
  return spherical_inverse(sphere[0], sphere[0], parm[Central_Meridian.slot], n, coord);
}

int pe_prj_plate_carree_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning}, {False_Northing, warning}, {Central_Meridian, error}});
}

int pe_prj_equidistant_cylindrical_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                                  const double parm[PE_PARM_MAX]) {
  // Refuses before the shared routine is called, so constants is not touched for such a
  // definition.
  if (parallel_at_pole(parm)) return -1;
  return auxiliary_sphere_constants(auxiliary_eqc, constants, sphere, parm);
}

// Has no pole test of its own; the constants function and the spherical forward named in
// auxiliary_eqc both make it.
int pe_prj_equidistant_cylindrical_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                            double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_eqc, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_equidistant_cylindrical_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                            double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_eqc, sphere, parm, n, coord, ivals, dvals);
}

// Repeats the spherical list and adds the sphere type, so the two lists have to be kept in step.
int pe_prj_equidistant_cylindrical_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                              pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error},
                           {Auxiliary_Sphere_Type, error}});
}

// Returns the count for the layout it filled, or -1 when the standard parallel is at a pole or
// allocation fails.
int pe_prj_equidistant_cylindrical_ellipsoidal_constants(pe_constants_t *constants, const double sphere[2],
                                                         const double parm[PE_PARM_MAX]) {
  if (parallel_at_pole(parm)) return -1;
  double a = sphere[0], e2 = sphere[1], phi1 = parm[Standard_Parallel_1.slot];
  // Near zero the scale is exactly a and w1 exactly 1, so an equatorial standard parallel brings
  // in no rounding from the cosine or pe_w.
  bool zero = near_zero(phi1);
  double x_scale = zero ? a : a * std::cos(phi1);
  // The forward and inverse make this same choice from e2; if the tests differed, they would read
  // the wrong layout.
  if (is_sphere(e2)) {
    Eqc_ellipsoidal_sphere *k = allocate_layout<Eqc_ellipsoidal_sphere>(constants);
    if (k == nullptr) return -1;
    k->x_scale = x_scale;
    return count_of<Eqc_ellipsoidal_sphere>();
  }
  Eqc_ellipsoidal *k = allocate_layout<Eqc_ellipsoidal>(constants);
  if (k == nullptr) return -1;
  k->x_scale = x_scale;
  k->w1 = zero ? 1.0 : pe_w(e2, phi1);
  k->r = pe_rect_r(a, e2);
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  return count_of<Eqc_ellipsoidal>();
}

int pe_prj_equidistant_cylindrical_ellipsoidal_fwd(const double sphere[2], const double parm[PE_PARM_MAX],
                                                   int n, double coord[][2], const int32_t *ivals,
                                                   const double *dvals) {
  if (n <= 0) return 0;
  // Given the constants function together with ivals and dvals; when no usable constants result,
  // ok() is false and no point is projected.
  Call_constants k(pe_prj_equidistant_cylindrical_ellipsoidal_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  if (is_sphere(e2))
    return spherical_forward(a, layout_of<Eqc_ellipsoidal_sphere>(k.dvals()).x_scale, lam0, n, coord);
  // A reference into the constants held through k, so k must stay in scope until the loop ends.
  const Eqc_ellipsoidal &c = layout_of<Eqc_ellipsoidal>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // x_scale / w1 plays the part that x_scale alone has on the sphere: it is the radius of the
    // standard parallel on the ellipsoid.
    double x = c.x_scale * pe_delta(coord[i][0] - lam0) / c.w1;
    // Distance along the meridian is proportional to the rectifying latitude, which is what keeps
    // the spacing of parallels true. At a pole that latitude is pi/2, so y = r pi/2.
    count += store(coord[i], x, c.r * pe_phi_to_mu_wconst(e2, coord[i][1], c.rectifying));
  }
  return count;
}

int pe_prj_equidistant_cylindrical_ellipsoidal_inv(const double sphere[2], const double parm[PE_PARM_MAX],
                                                   int n, double coord[][2], const int32_t *ivals,
                                                   const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_equidistant_cylindrical_ellipsoidal_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  if (is_sphere(e2))
    return spherical_inverse(a, layout_of<Eqc_ellipsoidal_sphere>(k.dvals()).x_scale, lam0, n, coord);
  const Eqc_ellipsoidal &c = layout_of<Eqc_ellipsoidal>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Undoes the forward's y: dividing by r gives the rectifying latitude, and the same
    // coefficients lead back to phi. It is read from coord[i] before store replaces the pair.
    double phi = pe_mu_to_phi_wconst(e2, coord[i][1] / c.r, c.rectifying);
    // The central meridian is added before pe_delta, so the wrapping applies to the final
    // longitude rather than to the difference.
    count += store(coord[i], pe_delta(c.w1 * (coord[i][0] / c.x_scale) + lam0), phi);
  }
  return count;
}

// The ellipsoidal form takes the same four parameters as the spherical one, with the same
// severities.
int pe_prj_equidistant_cylindrical_ellipsoidal_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                                     pe_errext_t *err) {
  return pe_prj_equidistant_cylindrical_valid(parms, name, err);
}

}  // extern "C"
