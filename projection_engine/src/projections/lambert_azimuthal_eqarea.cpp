// Lambert_Azimuthal_Equal_Area in its polar, equatorial and oblique aspects
// (Snyder's formulas, on the ellipsoid written with the authalic latitude) and
// Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere, whose constants begin with
// the plain module's spherical ones for the auxiliary sphere.
#include <algorithm>
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Projects longitude and latitude pairs in radians to equal-area plane coordinates and back,
// overwriting coord in place. The constants function picks a spherical or an ellipsoidal layout by
// is_sphere(e2), and the forward and inverse entry points repeat that test to read the block, so
// constants and calls must use the same sphere and origin latitude. Each entry point also derives
// an aspect from the origin latitude, which selects the formulas in the four point loops. The
// loops return how many points store accepted; a point without an image becomes NaN and is left
// out. The auxiliary sphere entry points pass one shared record to common helpers.
struct Laea_sphere {
  double two_a;
  double cos_phi0, sin_phi0;
};

// The polar branches read only r_q and two_r_q besides the series. The other aspects also use D,
// which stretches east and shrinks north by the same factor, so that area is kept while the scale
// at the centre is true.
struct Laea_ellipsoid {
  double r_q, two_r_q;
  double r_q2_over_a;  // R_q^2 / a
  double a_over_r_q;   // D of the equatorial aspect
  double cos_beta0, sin_beta0;
  double g;         // cos phi0 / (w(phi0) cos beta0): 0 polar, 1 equatorial
  double g_a_over;  // g a / R_q: D of the oblique aspect
  double authalic[latitude_series];
};

enum class Aspect { north, south, equatorial, oblique };

// The sign is tested along with at_pole because at_pole holds at either pole. The oblique case is
// what remains, so its formulas may divide by cos beta0 and g.
Aspect aspect_of(double phi0) {
  if (phi0 > 0.0 && at_pole(phi0)) return Aspect::north;
  if (phi0 < 0.0 && at_pole(phi0)) return Aspect::south;
  if (near_zero(phi0)) return Aspect::equatorial;
  return Aspect::oblique;
}

int sphere_forward(const double sphere[2], double lam0, Aspect aspect, const Laea_sphere &c, int n,
                   double coord[][2]) {
  double a = sphere[0];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double st = std::sin(theta), ct = std::cos(theta);
    double x, y;
    if (aspect == Aspect::north || aspect == Aspect::south) {
      // psi is half the angular distance from the north pole, and its cosine serves for the
      // distance from the south pole. At phi = 30 degrees psi is 30 degrees, so r is 2a * 0.5 = a
      // in the north aspect and about 1.732a in the south one.
      double psi = quarter_pi - phi * 0.5;
      double r = aspect == Aspect::north ? c.two_a * std::sin(psi) : c.two_a * std::cos(psi);
      x = r * st;
      // The central meridian runs down from the north pole and up from the south pole, hence the
      // opposite signs. Both inverses undo this in their atan2 arguments.
      y = aspect == Aspect::north ? -r * ct : r * ct;
    } else {
      double sp = std::sin(phi), cp = std::cos(phi);
      // e is 1 + cos of the angular distance from the centre. It falls from 2 at the centre to 0
      // at the antipode; at 90 degrees it is 1, which makes k = sqrt(2).
      double e = aspect == Aspect::equatorial ? 1.0 + cp * ct : 1.0 + c.sin_phi0 * sp + c.cos_phi0 * cp * ct;
      // The antipode of the centre has no image.
      if (near_zero(e)) {
        store(coord[i], nan(), nan());
        continue;
      }
      double k = std::sqrt(2.0 / e);
      x = a * k * cp * st;
      y = aspect == Aspect::equatorial ? a * k * sp : a * k * (c.cos_phi0 * sp - c.sin_phi0 * cp * ct);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

// Same scheme as sphere_forward, with the authalic latitude beta in place of phi and the authalic
// radius R_q in place of a. c.authalic must have been built from the same e2.
int ellipsoid_forward(double a, double e2, double lam0, Aspect aspect, const Laea_ellipsoid &c, int n,
                      double coord[][2]) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = pe_delta(coord[i][0] - lam0);
    double beta = pe_phi_to_beta_wconst(e2, coord[i][1], c.authalic);
    double st = std::sin(theta), ct = std::cos(theta);
    double x, y;
    if (aspect == Aspect::north || aspect == Aspect::south) {
      double psi = quarter_pi - beta * 0.5;
      double r = aspect == Aspect::north ? c.two_r_q * std::sin(psi) : c.two_r_q * std::cos(psi);
      x = r * st;
      y = aspect == Aspect::north ? -r * ct : r * ct;
    } else {
      double sb = std::sin(beta), cb = std::cos(beta);
      bool equatorial = aspect == Aspect::equatorial;
      double e = equatorial ? 1.0 + cb * ct : 1.0 + c.sin_beta0 * sb + c.cos_beta0 * cb * ct;
      // This test must precede the division by e below. The NaN store is not added to count.
      if (near_zero(e)) {
        store(coord[i], nan(), nan());
        continue;
      }
      double k = std::sqrt(2.0 / e);
      if (equatorial) {
        // Here D = a / R_q, so R_q * D reduces to a and R_q / D to R_q^2 / a.
        x = a * k * cb * st;
        y = c.r_q2_over_a * k * sb;
      } else {
        // a * g equals R_q * D, and R_q^2 / (a * g) equals R_q / D. The division by g is why the
        // poles, where g is 0, need their own branch.
        x = a * c.g * k * cb * st;
        y = (c.r_q2_over_a / c.g) * k * (c.cos_beta0 * sb - c.sin_beta0 * cb * ct);
      }
    }
    count += store(coord[i], x, y);
  }
  return count;
}

// Recovers the angular distance ce from the radius, then solves the spherical triangle for
// latitude and longitude difference. phi0 is passed only for the point at the centre.
int sphere_inverse(double lam0, double phi0, Aspect aspect, const Laea_sphere &c, int n, double coord[][2]) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    // At the centre the direction is undefined and the formulas below would divide by zero, so the
    // origin itself is returned.
    if (near_zero(rho)) {
      count += store(coord[i], pe_delta(lam0), phi0);
      continue;
    }
    // Beyond the rim the point lies on the antipode's circle.
    double ce = 2.0 * std::asin(std::min(rho / c.two_a, 1.0));
    // With rho = a the ratio is 0.5 and ce is 60 degrees. Without the cap at 1, asin would give
    // NaN beyond the rim.
    double sc = std::sin(ce), cc = std::cos(ce);
    double phi, dl;
    switch (aspect) {
      case Aspect::north:
        phi = std::asin(cc);
        dl = std::atan2(x, -y);
        break;
      case Aspect::south:
        phi = std::asin(-cc);
        dl = std::atan2(x, y);
        break;
      case Aspect::equatorial:
        phi = std::asin(y * sc / rho);
        // Both arguments carry the factor rho instead of dividing by it; rho is positive, so the
        // quadrant is unchanged.
        dl = std::atan2(x * sc, rho * cc);
        break;
      default:
        phi = std::asin(cc * c.sin_phi0 + y * sc * c.cos_phi0 / rho);
        dl = std::atan2(x * sc, rho * c.cos_phi0 * cc - y * c.sin_phi0 * sc);
        break;
    }
    count += store(coord[i], pe_delta(dl + lam0), phi);
  }
  return count;
}

int ellipsoid_inverse(double e2, double lam0, double phi0, Aspect aspect, const Laea_ellipsoid &c, int n,
                      double coord[][2]) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    if (near_zero(rho)) {
      count += store(coord[i], pe_delta(lam0), phi0);
      continue;
    }
    double beta, dl;
    if (aspect == Aspect::north || aspect == Aspect::south) {
      double r = rho / c.r_q;
      // From r = 2 sin(psi) follows r^2 / 2 = 1 - sin(beta). For rho = R_q, u is 0.5 and beta is
      // 30 degrees in the north aspect. The cap at 2 keeps asin in its domain and sends points
      // beyond the rim to the opposite pole.
      double u = std::min(r * r * 0.5, 2.0);
      beta = aspect == Aspect::north ? std::asin(1.0 - u) : -std::asin(1.0 - u);
      dl = aspect == Aspect::north ? std::atan2(x, -y) : std::atan2(x, y);
    } else {
      double d = aspect == Aspect::equatorial ? c.a_over_r_q : c.g_a_over;
      // Dividing x by D and multiplying y by D undoes the forward stretch, so rho1 is a radius on
      // the authalic sphere and ce follows as on the sphere.
      double rho1 = pe_zabs(x / d, d * y);
      double ce = 2.0 * std::asin(std::min(rho1 / c.two_r_q, 1.0));
      double sc = std::sin(ce), cc = std::cos(ce);
      if (aspect == Aspect::equatorial) {
        beta = std::asin(d * y * sc / rho1);
        dl = std::atan2(x * sc, d * rho1 * cc);
      } else {
        beta = std::asin(cc * c.sin_beta0 + d * y * sc * c.cos_beta0 / rho1);
        // The positive factor d is moved from x to the second argument, which leaves the angle as
        // it was.
        dl = std::atan2(x * sc, d * (rho1 * c.cos_beta0 * cc - d * y * c.sin_beta0 * sc));
      }
    }
    count += store(coord[i], pe_delta(dl + lam0), pe_beta_to_phi_wconst(e2, beta, c.authalic));
  }
  return count;
}

// The count is that of the spherical layout, because the plain module is run on a sphere here.
constexpr Auxiliary_sphere_module auxiliary_laea = {pe_prj_lambert_azimuthal_eqarea_fwd,
                                                    pe_prj_lambert_azimuthal_eqarea_inv,
                                                    pe_prj_lambert_azimuthal_eqarea_constants,
                                                    pe_prj_lambert_azimuthal_eqarea_auxs_constants,
                                                    count_of<Laea_sphere>(),
                                                    {Latitude_Of_Origin},
                                                    1};

}  // namespace

extern "C" {

// Returns the number of constants in the chosen layout, or -1 if the allocation fails.
int pe_prj_lambert_azimuthal_eqarea_constants(pe_constants_t *constants, const double sphere[2],
                                              const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Laea_sphere *k = allocate_layout<Laea_sphere>(constants);
    if (k == nullptr) return -1;
    k->two_a = 2.0 * a;
    k->cos_phi0 = std::cos(phi0);
    k->sin_phi0 = std::sin(phi0);
    return count_of<Laea_sphere>();
  }
  Laea_ellipsoid *k = allocate_layout<Laea_ellipsoid>(constants);
  if (k == nullptr) return -1;
  // The series must be filled before beta0 is computed from it on the next line.
  pe_beta_authalic_constants(e2, k->authalic, 0);
  double r_q = pe_auth_r(a, e2), beta0 = pe_phi_to_beta_wconst(e2, phi0, k->authalic);
  k->r_q = r_q;
  k->two_r_q = 2.0 * r_q;
  k->r_q2_over_a = r_q * r_q / a;
  k->a_over_r_q = a / r_q;
  k->cos_beta0 = std::cos(beta0);
  k->sin_beta0 = std::sin(beta0);
  // At a pole cos phi0 / cos beta0 is a ratio of two vanishing values, so g is set directly. These
  // tests match those of aspect_of, and the polar loops never read g.
  if (at_pole(phi0))
    k->g = 0.0;
  else if (near_zero(phi0))
    k->g = 1.0;
  else
    k->g = std::cos(phi0) / (pe_w(e2, phi0) * k->cos_beta0);
  k->g_a_over = k->g * a / r_q;
  return count_of<Laea_ellipsoid>();
}

int pe_prj_lambert_azimuthal_eqarea_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_lambert_azimuthal_eqarea_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double lam0 = parm[Central_Meridian.slot];
  Aspect aspect = aspect_of(parm[Latitude_Of_Origin.slot]);
  // This has to be the same test as in the constants function, since it decides which layout the
  // block is read as.
  if (is_sphere(sphere[1]))
    return sphere_forward(sphere, lam0, aspect, layout_of<Laea_sphere>(k.dvals()), n, coord);
  return ellipsoid_forward(sphere[0], sphere[1], lam0, aspect, layout_of<Laea_ellipsoid>(k.dvals()), n,
                           coord);
}

int pe_prj_lambert_azimuthal_eqarea_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_lambert_azimuthal_eqarea_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  // phi0 selects the aspect and is also the latitude given back for a point at the centre.
  double lam0 = parm[Central_Meridian.slot], phi0 = parm[Latitude_Of_Origin.slot];
  Aspect aspect = aspect_of(phi0);
  if (is_sphere(sphere[1]))
    return sphere_inverse(lam0, phi0, aspect, layout_of<Laea_sphere>(k.dvals()), n, coord);
  return ellipsoid_inverse(sphere[1], lam0, phi0, aspect, layout_of<Laea_ellipsoid>(k.dvals()), n, coord);
}

int pe_prj_lambert_azimuthal_eqarea_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                          pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

int pe_prj_lambert_azimuthal_eqarea_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                                   const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_laea, constants, sphere, parm);
}

int pe_prj_lambert_azimuthal_eqarea_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                             double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_laea, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_lambert_azimuthal_eqarea_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                             double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_laea, sphere, parm, n, coord, ivals, dvals);
}

// Differs from the plain check only by Auxiliary_Sphere_Type, which is listed with error severity
// like the central meridian.
int pe_prj_lambert_azimuthal_eqarea_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                               pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
