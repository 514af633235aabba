// The perspective azimuthal pair, spherical only (radius a whatever the
// spheroid): Gnomonic (from the sphere's centre; the centre's open hemisphere
// has an image) and Orthographic (parallel rays; the near hemisphere with its
// rim), with their auxiliary-sphere forms. Snyder's spherical formulas.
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

// Maps longitude and latitude in radians to plane coordinates about a chosen centre and back, for
// both projections through one forward and one inverse loop switched by a flag. The constants are
// the centre latitude's cosine and sine; each call obtains them first, then rewrites the
// coordinate array in place and returns how many points converted. A point without an image
// becomes a NaN pair and the loop goes on. The exported functions only fix the flag, or pass a
// descriptor of these same functions to the auxiliary-sphere helpers.
struct Perspective_constants {
  double cos_phic, sin_phic;
};

// Returns the number of doubles in the layout, or -1 when the allocation gives null. The radius
// plays no part, so the same constants suit a sphere of any size and either projection.
int perspective_constants(pe_constants_t *constants, const double parm[PE_PARM_MAX]) {
  Perspective_constants *k = allocate_layout<Perspective_constants>(constants);
  if (k == nullptr) return -1;
  double phic = parm[Latitude_Of_Center.slot];
  k->cos_phic = std::cos(phic);
  k->sin_phic = std::sin(phic);
  return count_of<Perspective_constants>();
}

// One point's place relative to the centre.
struct Seen {
  // theta is the longitude east of the centre. cos_z is the cosine of the angular distance from
  // the centre: 1 at the centre, 0 at 90 degrees from it and negative on the far side.
  double theta, cos_phi, sin_phi, cos_z;
};

// Works on angles alone, so the caller applies the radius. cos_z comes from the spherical law of
// cosines, which lets the visibility test run without an arccosine.
Seen seen_from(const Perspective_constants &c, double lamc, const double point[2]) {
  Seen s;
  s.theta = pe_delta(point[0] - lamc);
  s.cos_phi = std::cos(point[1]);
  s.sin_phi = std::sin(point[1]);
  s.cos_z = c.cos_phic * (std::cos(s.theta) * s.cos_phi) + c.sin_phic * s.sin_phi;
  return s;
}

// No false easting or northing is added here: x and y are measured from the projection centre.
int perspective_forward(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals, bool gnomonic) {
  if (n <= 0) return 0;
  // k must pass ok() before its values are read, and must stay in scope while c, a reference to
  // those values, is in use. On failure the call returns 0 with the coordinates unchanged.
  Call_constants k(gnomonic ? pe_prj_gnomonic_constants : pe_prj_orthographic_constants, sphere, parm, ivals,
                   dvals);
  if (!k.ok()) return 0;
  const Perspective_constants &c = layout_of<Perspective_constants>(k.dvals());
  double a = sphere[0], lamc = parm[Longitude_Of_Center.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    Seen s = seen_from(c, lamc, coord[i]);
    // The gnomonic radius divides by cos_z and grows without bound towards 90 degrees, so it needs
    // a cosine above a small positive margin. The orthographic has no such division and accepts
    // exactly 0, the rim. A NaN cosine fails both tests.
    bool visible = gnomonic ? s.cos_z > eps48 : s.cos_z >= 0.0;
    if (!visible) {
      // The result of store is left out of the count; the NaN pair keeps the point's place in the
      // array.
      store(coord[i], nan(), nan());
      continue;
    }
    // With the centre at (0, 0) and a point at longitude 45 degrees on the equator, cos_z is
    // 0.7071: the gnomonic gives x = a / 0.7071 * 0.7071 = a, the orthographic x = 0.7071 a, and y
    // is 0 in both.
    double r = gnomonic ? a / s.cos_z : a;
    double x = r * s.cos_phi * std::sin(s.theta);
    double y = r * (c.cos_phic * s.sin_phi - c.sin_phic * s.cos_phi * std::cos(s.theta));
    count += store(coord[i], x, y);
  }
  return count;
}

// Turns the distance rho from the origin into the angular distance z, then solves the spherical
// triangle of centre, pole and point for latitude and longitude.
int perspective_inverse(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals, bool gnomonic) {
  if (n <= 0) return 0;
  Call_constants k(gnomonic ? pe_prj_gnomonic_constants : pe_prj_orthographic_constants, sphere, parm, ivals,
                   dvals);
  if (!k.ok()) return 0;
  const Perspective_constants &c = layout_of<Perspective_constants>(k.dvals());
  double a = sphere[0], lamc = parm[Longitude_Of_Center.slot], phic = parm[Latitude_Of_Center.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = std::sqrt(x * x + y * y);
    // At the origin the direction to the point is undefined and the latitude formula below would
    // divide by zero, so the centre itself is the answer.
    if (near_zero(rho)) {
      count += store(coord[i], pe_delta(lamc), phic);
      continue;
    }
    double z;
    if (gnomonic) {
      // Every finite rho has an angle below 90 degrees here: rho = a gives 45 degrees. The
      // orthographic arcsine puts the same rho at 90 degrees, on the rim.
      z = std::atan(rho / a);
    } else if (a >= rho) {
      // The branch condition keeps the ratio at or below 1, within the arcsine's domain; a NaN rho
      // fails it and ends as a NaN pair.
      z = std::asin(rho / a);
    } else {
      // Outside the disc of the visible hemisphere.
      store(coord[i], nan(), nan());
      continue;
    }
    double sz = std::sin(z), cz = std::cos(z);
    // Written as a negated comparison so that a NaN cosine is turned away too.
    if (gnomonic && !(cz > 0.0)) {
      store(coord[i], nan(), nan());
      continue;
    }
    double phi = std::asin(y * sz * c.cos_phic / rho + cz * c.sin_phic);
    // Longitude difference from the central meridian. In the general form both atan2 arguments
    // carry the factor rho, which avoids a division and keeps the quadrant. Orthographic example
    // with the centre at (0, 0), x = a/2 and y = 0: z is 30 degrees, and atan2(0.25 a, 0.433 a)
    // gives 30 degrees.
    double dl;
    // With the centre at a pole the cos_phic term vanishes and sz cancels, leaving only x and y.
    // The sign of phic tells the poles apart: from the north pole the central meridian runs down
    // the map (x = 0, y < 0 gives 0), from the south pole it runs up.
    if (!gnomonic && phic > 0.0 && at_pole(phic))
      dl = std::atan2(x, -y);
    else if (!gnomonic && phic < 0.0 && at_pole(phic))
      dl = std::atan2(x, y);
    else
      dl = std::atan2(x * sz, rho * c.cos_phic * cz - y * c.sin_phic * sz);
    count += store(coord[i], pe_delta(dl + lamc), phi);
  }
  return count;
}

// The auxiliary check runs even when the first one has failed, so both sets of parameters are
// examined in one call. It can only turn the result to 0, never restore it.
int perspective_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err, bool auxs) {
  int valid = check_parameters(parms, name, err,
                               {{False_Easting, warning},
                                {False_Northing, warning},
                                {Longitude_Of_Center, error},
                                {Latitude_Of_Center, error}});
  if (auxs && check_parameters(parms, name, err, {{Auxiliary_Sphere_Type, error}}) == 0) valid = 0;
  return valid;
}

// Binds the plain sphere functions to the auxiliary form. The initialisers are positional, so
// their order must follow the struct, and the count must match the layout that
// perspective_constants fills.
constexpr Auxiliary_sphere_module auxiliary_gnomonic = {pe_prj_gnomonic_fwd,
                                                        pe_prj_gnomonic_inv,
                                                        pe_prj_gnomonic_constants,
                                                        pe_prj_gnomonic_auxs_constants,
                                                        count_of<Perspective_constants>(),
                                                        {Latitude_Of_Center},
                                                        1};

// Differs from the gnomonic descriptor only in its four functions; the layout and the latitude
// parameter are shared.
constexpr Auxiliary_sphere_module auxiliary_orthographic = {pe_prj_orthographic_fwd,
                                                            pe_prj_orthographic_inv,
                                                            pe_prj_orthographic_constants,
                                                            pe_prj_orthographic_auxs_constants,
                                                            count_of<Perspective_constants>(),
                                                            {Latitude_Of_Center},
                                                            1};

}  // namespace

extern "C" {

// The sphere argument is unnamed because the constants depend on the centre latitude alone; it
// stays in the signature that Call_constants expects.
int pe_prj_gnomonic_constants(pe_constants_t *constants, const double[2], const double parm[PE_PARM_MAX]) {
  return perspective_constants(constants, parm);
}

int pe_prj_gnomonic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  return perspective_forward(sphere, parm, n, coord, ivals, dvals, true);
}

int pe_prj_gnomonic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  return perspective_inverse(sphere, parm, n, coord, ivals, dvals, true);
}

// The false flag leaves Auxiliary_Sphere_Type unchecked, as the plain form never reads it.
int pe_prj_gnomonic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return perspective_valid(parms, name, err, false);
}

int pe_prj_orthographic_constants(pe_constants_t *constants, const double[2],
                                  const double parm[PE_PARM_MAX]) {
  return perspective_constants(constants, parm);
}

int pe_prj_orthographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *ivals, const double *dvals) {
  return perspective_forward(sphere, parm, n, coord, ivals, dvals, false);
}

int pe_prj_orthographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                            const int32_t *ivals, const double *dvals) {
  return perspective_inverse(sphere, parm, n, coord, ivals, dvals, false);
}

int pe_prj_orthographic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return perspective_valid(parms, name, err, false);
}

// Unlike the plain constants function, this one passes the sphere on. The descriptor it hands over
// also holds this function's own address, so the two must be kept paired.
int pe_prj_gnomonic_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_gnomonic, constants, sphere, parm);
}

int pe_prj_gnomonic_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_gnomonic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_gnomonic_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_gnomonic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_gnomonic_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return perspective_valid(parms, name, err, true);
}

// Must use the orthographic descriptor, as its forward and inverse do; the gnomonic one would
// select the other projection's functions.
int pe_prj_orthographic_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                       const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_orthographic, constants, sphere, parm);
}

int pe_prj_orthographic_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_orthographic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_orthographic_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_orthographic, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_orthographic_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return perspective_valid(parms, name, err, true);
}

}  // extern "C"
