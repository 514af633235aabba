// Small cylindrical world maps, all on a sphere: Miller_Cylindrical (radius a)
// and its auxiliary-sphere form, Gall_Stereographic (radius a) and Times
// (radius the mean of the semi-axes on an ellipsoid).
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

// Both scales are set once from the semi-major axis. The tangent of half the latitude is 1 at a
// pole, so y_scale is also the northing of the north pole, about 1.7071 a.
struct Gall_constants {
  double x_scale;  // a / sqrt 2
  double y_scale;  // a + a / sqrt 2
};

// The easting per radian of longitude is x_at_equator - x_shrink s², where s = sin(pi/4
// tan(phi/2)). At longitude pi the map is 2.33246 R wide on the equator, and 2.33246 - 1.086778 /
// 2 = 1.789071 R wide at a pole, where s² is 0.5.
struct Times_constants {
  double r;
  double x_at_equator;  // (R / pi) 2.33246
  double x_shrink;      // (R / pi) 1.086778
  double y_scale;       // R (1 + sqrt 2 / 2)
};

// Miller keeps no constants block, hence the null constants function and the count of 0. No
// latitude parameter is listed either, where the Mercator record names Standard_Parallel_1.
constexpr Auxiliary_sphere_module auxiliary_miller = {pe_prj_miller_cylindrical_fwd,
                                                      pe_prj_miller_cylindrical_inv,
                                                      nullptr,
                                                      pe_prj_miller_cylindrical_auxs_constants,
                                                      0,
                                                      {},
                                                      0};

}  // namespace

extern "C" {

// Reads only the radius and the central meridian; sphere[1] is ignored, so an ellipsoid is treated
// as a sphere of radius a.
int pe_prj_miller_cylindrical_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *, const double *) {
  if (n <= 0) return 0;
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Scaling the latitude by 0.4 keeps the tangent finite at the poles, so they need no special
    // case: at 90 degrees the angle is 45 + 36 = 81 degrees, the tangent about 6.314, and y about
    // 2.303 a.
    double y = a * std::log(std::tan(quarter_pi + 0.4 * coord[i][1])) / 0.8;
    // The point is converted in place; its longitude is read while the arguments are evaluated,
    // before store overwrites it.
    count += store(coord[i], a * pe_delta(coord[i][0] - lam0), y);
  }
  return count;
}

int pe_prj_miller_cylindrical_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *, const double *) {
  if (n <= 0) return 0;
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // The constant is (pi/4) / 0.4 = 5 pi / 8, which brings y = 0 back to latitude 0. For a large
    // y the arctangent nears pi/2 and phi nears 1.9635, or 112.5 degrees, so phi can lie past the
    // pole when it reaches latitude_on_map.
    double phi = std::atan(std::exp(0.8 * coord[i][1] / a)) / 0.4 - 1.9634954084936207;
    count += store(coord[i], pe_delta(coord[i][0] / a + lam0), latitude_on_map(phi));
  }
  return count;
}

// The point loops never read the two false offsets, and a missing one only warns; Central_Meridian
// is read by each of them, and its absence makes the result 0. Gall and Times share this check.
int pe_prj_miller_cylindrical_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning}, {False_Northing, warning}, {Central_Meridian, error}});
}

int pe_prj_miller_cylindrical_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                             const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_miller, constants, sphere, parm);
}

int pe_prj_miller_cylindrical_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_miller, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_miller_cylindrical_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                       double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_miller, sphere, parm, n, coord, ivals, dvals);
}

// Adds the sphere type to Miller's parameters at error level, so a definition without it is
// rejected here, whereas the Mercator counterpart only warns.
int pe_prj_miller_cylindrical_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                         pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error}});
}

int pe_prj_gall_stereographic_constants(pe_constants_t *constants, const double sphere[2],
                                        const double[PE_PARM_MAX]) {
  Gall_constants *k = allocate_layout<Gall_constants>(constants);
  if (k == nullptr) return -1;
  double a = sphere[0];
  k->x_scale = a / 1.4142135623730951;
  k->y_scale = a + a / 1.4142135623730951;
  return count_of<Gall_constants>();
}

int pe_prj_gall_stereographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gall_stereographic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  // This reference points into the doubles held by k or by the caller, so k must outlive the loop.
  const Gall_constants &c = layout_of<Gall_constants>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i)
    count +=
        store(coord[i], c.x_scale * pe_delta(coord[i][0] - lam0), c.y_scale * std::tan(coord[i][1] / 2.0));
  return count;
}

int pe_prj_gall_stereographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_gall_stereographic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Gall_constants &c = layout_of<Gall_constants>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // With a positive y_scale, atan2 stays within ±pi/2 and phi within ±pi. A northing of twice
    // y_scale gives 2 atan(2), about 126.9 degrees, which is beyond the pole and is left to
    // latitude_on_map.
    double phi = 2.0 * std::atan2(coord[i][1], c.y_scale);
    count += store(coord[i], pe_delta(coord[i][0] / c.x_scale + lam0), latitude_on_map(phi));
  }
  return count;
}

int pe_prj_gall_stereographic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_prj_miller_cylindrical_valid(parms, name, err);
}

int pe_prj_times_constants(pe_constants_t *constants, const double sphere[2], const double[PE_PARM_MAX]) {
  Times_constants *k = allocate_layout<Times_constants>(constants);
  if (k == nullptr) return -1;
  double a = sphere[0], e2 = sphere[1];
  // a sqrt(1 - e2) is the semi-minor axis. With a = 10 and e2 = 0.36 it is 8, and the radius
  // becomes 9.
  double r = is_sphere(e2) ? a : (a + a * std::sqrt(1.0 - e2)) / 2.0;
  k->r = r;
  k->x_at_equator = (r / pi) * 2.33246;
  k->x_shrink = (r / pi) * 1.086778;
  k->y_scale = r * 1.7071067811865475;
  return count_of<Times_constants>();
}

int pe_prj_times_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_times_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Times_constants &c = layout_of<Times_constants>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // big_s runs from -1 to 1 between the poles and gives the northing directly; s bends the
    // meridians, narrowing the map as the latitude grows.
    double big_s = std::tan(coord[i][1] / 2.0), s = std::sin(quarter_pi * big_s);
    count += store(coord[i], (c.x_at_equator - c.x_shrink * s * s) * pe_delta(coord[i][0] - lam0),
                   c.y_scale * big_s);
  }
  return count;
}

// Undoes the northing first, because the width that turns x into a longitude depends on the
// latitude. Points off the map become (NaN, NaN) and are not counted, but the loop goes on with
// the next point.
int pe_prj_times_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                     const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_times_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Times_constants &c = layout_of<Times_constants>(k.dvals());
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double big_s = coord[i][1] / c.y_scale;
    double phi, s;
    if (big_s >= -1.0 && big_s <= 1.0) {
      phi = 2.0 * std::atan(big_s);
      s = std::sin(quarter_pi * big_s);
    } else if (eq(big_s, 1.0) || eq(big_s, -1.0)) {
      phi = std::copysign(half_pi, big_s);
      s = std::copysign(0.7071067811865475, big_s);
    } else {
      store(coord[i], nan(), nan());
      continue;
    }
    // The divisor stays positive for a positive radius, since s² is at most about 0.5. The map's
    // edge therefore depends on the row: x = 1.789071 R is longitude pi at a pole but only about
    // 138 degrees on the equator.
    double g = coord[i][0] / (c.x_at_equator - c.x_shrink * s * s);
    if (std::fabs(g) > pi) {
      // A longitude that eq matches to ±pi is clamped to the edge; one farther out has no point on
      // the map. The test must precede pe_delta, which gets g with the central meridian already
      // added.
      if (!(eq(g, pi) || eq(g, -pi))) {
        store(coord[i], nan(), nan());
        continue;
      }
      g = std::copysign(pi, g);
    }
    count += store(coord[i], pe_delta(g + lam0), phi);
  }
  return count;
}

int pe_prj_times_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_prj_miller_cylindrical_valid(parms, name, err);
}

}  // extern "C"
