// Stereographic (any aspect, chosen by the latitude of origin, with a scale
// factor), Stereographic_North_Pole and Stereographic_South_Pole (true scale on
// a standard parallel). Snyder's formulas; on the ellipsoid through the
// conformal latitude chi.
//
// The constants' layouts are in projections/stereographic_constants.h.
#include <cstddef>

#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "numerics/bounded_trig.h"
#include "projections/module_support.h"
#include "projections/stereographic_constants.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Maps points in place between longitude and latitude in radians and the plane, centred on the
// latitude of origin or on a fixed pole. Each constants function picks the spherical or the
// ellipsoidal layout by is_sphere, and the forward and inverse repeat that test on the same e2 to
// read the layout back. The general module sorts phi0 into one of these aspects; its polar aspects
// and the two pole modules meet in polar_fwd, but have separate inverse loops. On the ellipsoid
// latitudes pass through chi, so the plane formulas are the spherical ones with a changed scale.
enum class Aspect { equatorial, north, south, oblique };

// at_pole accepts either pole, so the sign of phi0 tells north from south. For example 0 is
// equatorial, -pi/2 is south and 0.7 is oblique.
Aspect aspect_of(double phi0) {
  if (phi0 == 0.0 || eq(phi0, 0.0)) return Aspect::equatorial;
  if (phi0 > 0.0 && at_pole(phi0)) return Aspect::north;
  if (phi0 < 0.0 && at_pole(phi0)) return Aspect::south;
  return Aspect::oblique;
}

// Needs 0 <= e < 1, since a negative base under a fractional power gives NaN. e = 0 gives 1, which
// agrees with the sphere; e = 0.5 gives sqrt(1.8371 * 0.7071), about 1.140.
double epsilon_of(double e) { return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)); }

// Polar forward and inverse shared by the Stereographic's polar aspects and the
// pole modules: rho = d tan(pi/4 -+ chi/2) / eps (eps = 1 on the sphere).
int polar_fwd(bool north, double e2, const double *block, double d, double eps, double lam0, int n,
              double coord[][2]) {
  int count = 0;
  if (is_sphere(e2)) {
    for (int i = 0; i < n; ++i) {
      double theta = fold_angle(coord[i][0] - lam0), phi = coord[i][1];
      // For the north pole, phi = pi/2 gives rho = 0 and the equator gives tan(pi/4) = 1, so rho =
      // d there. The south case mirrors this in phi.
      double rho = d * std::tan(north ? quarter_pi - phi * 0.5 : quarter_pi + phi * 0.5) / eps;
      double x = rho * std::sin(theta);
      // The central meridian runs down the page from the north pole and up the page from the south
      // pole; the inverses undo these signs in their atan2 arguments.
      double y = north ? -rho * std::cos(theta) : rho * std::cos(theta);
      count += store(coord[i], x, y);
    }
    return count;
  }
  // On the ellipsoid a block of points at a time: the sines and cosines of
  // the latitudes and the longitudes are evaluated together first.
  return for_each_block(n, coord, [=](double(*p)[2], std::size_t m) {
    // These arrays have room for block_points values, so m must not be larger than that.
    double lat[block_points], lon[block_points], sin_phi[block_points], cos_phi[block_points],
        sin_theta[block_points], cos_theta[block_points];
    int converted = 0;
    for (std::size_t j = 0; j < m; ++j) {
      lat[j] = p[j][1];
      lon[j] = fold_angle(p[j][0] - lam0);
    }
    sin_cos_block(lat, sin_phi, cos_phi, m);
    sin_cos_block(lon, sin_theta, cos_theta, m);
    for (std::size_t j = 0; j < m; ++j) {
      // tan(pi/4 -+ chi/2) = exp(-+psi) of the isometric latitude psi,
      // straight from sin and cos phi; at and beyond a pole, where cos phi
      // is 0 or negative, through the conformal latitude itself.
      double phi = lat[j], t;
      if (at_pole(phi) || std::fabs(phi) >= half_pi) {
        double chi = pe_phi_to_chi_wconst(e2, phi, block);
        t = std::tan(north ? quarter_pi - chi * 0.5 : quarter_pi + chi * 0.5);
      } else {
        // The south aspect's tan(pi/4 + chi/2) is the north one's of -phi.
        t = pe_lat::conformal_cotangent_half(e2, north ? sin_phi[j] : -sin_phi[j], cos_phi[j]);
      }
      // d is a diameter times a scale, and eps brings the conformal tangent to that scale; it has
      // to be the eps that belongs to the same e2.
      double rho = d * t / eps;
      double x = rho * sin_theta[j];
      double y = north ? -rho * cos_theta[j] : rho * cos_theta[j];
      converted += store(p[j], x, y);
    }
    return converted;
  });
}

}  // namespace

extern "C" {

// Returns the size of the layout it filled, or -1 when the allocation fails. Both layouts start
// with two_ak0, an order the forward and inverse rely on.
int pe_prj_stereographic_constants(pe_constants_t *constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], k0 = parm[Scale_Factor.slot], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Stereographic_sphere *k = allocate_layout<Stereographic_sphere>(constants);
    if (k == nullptr) return -1;
    k->two_ak0 = 2.0 * a * k0;
    k->sin_phi0 = std::sin(phi0);
    k->cos_phi0 = std::cos(phi0);
    return count_of<Stereographic_sphere>();
  }
  Stereographic_ellipsoid *k = allocate_layout<Stereographic_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double e = std::sqrt(e2);
  // The series must be filled before the next line, which already uses it to turn phi0 into chi0.
  pe_chi_conformal_constants(e2, k->conformal, 0);
  double chi0 = pe_phi_to_chi_wconst(e2, phi0, k->conformal);
  k->two_ak0 = 2.0 * a * k0;
  k->e = e;
  // With chi0 this corrects the oblique scale: m0 / cos chi0 is the factor by which the
  // ellipsoid's formula differs from the sphere's at the origin.
  k->m0 = std::cos(phi0) / pe_w(e2, phi0);
  k->eps = epsilon_of(e);
  k->chi0 = chi0;
  k->sin_chi0 = std::sin(chi0);
  k->cos_chi0 = std::cos(chi0);
  return count_of<Stereographic_ellipsoid>();
}

int pe_prj_stereographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_stereographic_constants, sphere, parm, ivals, dvals);
  // On failure the result is 0 and the coordinates are left as they came in.
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  // Reading through the spherical layout is meant for two_ak0 on either surface, as it is the
  // first member of both; the sines and cosines in s are used on the sphere only.
  const auto &s = layout_of<Stereographic_sphere>(k.dvals());
  const Stereographic_ellipsoid *el = sph ? nullptr : &layout_of<Stereographic_ellipsoid>(k.dvals());
  double c = s.two_ak0;
  Aspect aspect = aspect_of(parm[Latitude_Of_Origin.slot]);
  // The polar aspects leave before the loop, because at a pole m0 and cos chi0 both go to 0 and
  // the ellipsoid's oblique scale would be their quotient.
  if (aspect == Aspect::north || aspect == Aspect::south) {
    return polar_fwd(aspect == Aspect::north, e2, sph ? nullptr : el->conformal, c, sph ? 1.0 : el->eps, lam0,
                     n, coord);
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = fold_angle(coord[i][0] - lam0), phi = coord[i][1];
    // From here lat is chi on the ellipsoid, so the sines and cosines below fit the spherical
    // formulas.
    double lat = sph ? phi : pe_phi_to_chi_wconst(e2, phi, el->conformal);
    double sl = std::sin(lat), cl = std::cos(lat);
    double st = std::sin(theta), ct = std::cos(theta);
    double x, y;
    if (aspect == Aspect::equatorial) {
      // With phi0 = 0, m0 and cos chi0 are 1 and sin chi0 is 0, so one formula serves both
      // surfaces. For c = 2, lat = 0 and theta = pi/2 it gives big_a = 2 and the point (2, 0).
      double big_a = c / (1.0 + cl * ct);
      x = big_a * cl * st;
      y = big_a * sl;
    } else if (sph) {
      // The sum in brackets is 1 plus the cosine of the angular distance from the origin: 2 at the
      // origin, where big_a = a k0, and falling towards 0 at the opposite point, which the
      // projection sends to infinity.
      double big_a = c / (1.0 + s.sin_phi0 * sl + s.cos_phi0 * cl * ct);
      x = big_a * cl * st;
      y = big_a * (s.cos_phi0 * sl - s.sin_phi0 * cl * ct);
    } else {
      double big_a = c * el->m0 / (el->cos_chi0 * (1.0 + el->sin_chi0 * sl + el->cos_chi0 * cl * ct));
      x = big_a * cl * st;
      y = big_a * (el->cos_chi0 * sl - el->sin_chi0 * cl * ct);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_stereographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_stereographic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot], phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  const auto &s = layout_of<Stereographic_sphere>(k.dvals());
  const Stereographic_ellipsoid *el = sph ? nullptr : &layout_of<Stereographic_ellipsoid>(k.dvals());
  double c = s.two_ak0;
  Aspect aspect = aspect_of(phi0);
  const double *block = sph ? nullptr : el->conformal;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    // The origin is answered directly: the formulas below divide by rho, and phi0 is returned
    // without a round trip through chi.
    if (rho == 0.0 || eq(rho, 0.0)) {
      count += store(coord[i], fold_angle(lam0), phi0);
      continue;
    }
    double phi, dl;
    switch (aspect) {
      case Aspect::north:
      case Aspect::south: {
        bool north = aspect == Aspect::north;
        // Works as if for the north pole: 2 atan(rho / c) is the angle from the pole and
        // asin(cos(..)) its complement. rho = c gives pi/2 and so latitude 0, matching the
        // forward. The ellipsoid's branch takes the complement as chi and converts it to phi.
        double chi = sph ? std::asin(std::cos(2.0 * std::atan(rho / c)))
                         : pe_chi_to_phi_wconst(e2, half_pi - 2.0 * std::atan(rho * el->eps / c), block);
        // The south aspect is the mirror image, so only the sign of the latitude changes.
        phi = north ? chi : -chi;
        dl = north ? std::atan2(x, -y) : std::atan2(x, y);
        break;
      }
      case Aspect::equatorial: {
        // ce is the angular distance from the centre, from rho = c tan(ce / 2).
        double ce = 2.0 * std::atan(rho / c);
        double lat = std::asin(y * std::sin(ce) / rho);
        phi = sph ? lat : pe_chi_to_phi_wconst(e2, lat, block);
        // atan2 keeps the quadrant for points more than 90 degrees away. With y = 0 and x = 2c, ce
        // is 2.2143, its sine 0.8 and its cosine -0.6, so dl is 2.2143 again; a plain arctangent
        // of the quotient would lose pi.
        dl = std::atan2(x * std::sin(ce), rho * std::cos(ce));
        break;
      }
      case Aspect::oblique:
      // Sharing the label with oblique means that phi and dl are set on every path through the
      // switch.
      default: {
        double s0 = sph ? s.sin_phi0 : el->sin_chi0, c0 = sph ? s.cos_phi0 : el->cos_chi0;
        // The ellipsoid's branch divides out the same c m0 / cos chi0 that the forward multiplied
        // in.
        double ce = sph ? 2.0 * std::atan(rho / c) : 2.0 * std::atan(rho * el->cos_chi0 / (c * el->m0));
        double sc = std::sin(ce), cc = std::cos(ce);
        // lat is still chi on the ellipsoid, because s0 and c0 belong to chi0 there; the next line
        // converts it.
        double lat = std::asin(cc * s0 + y * sc * c0 / rho);
        phi = sph ? lat : pe_chi_to_phi_wconst(e2, lat, block);
        dl = std::atan2(x * sc, rho * c0 * cc - y * s0 * sc);
        break;
      }
    }
    // dl is measured from the central meridian, so lam0 is added before the folding.
    count += store(coord[i], fold_angle(dl + lam0), phi);
  }
  return count;
}

int pe_prj_stereographic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Scale_Factor, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"

namespace {

// Finds the scale that makes the parallel phic true for the given pole; the layout depends on e2
// as in the general module, again with the scale first.
int pole_constants(bool north, pe_constants_t *constants, const double sphere[2],
                   const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phic = parm[Standard_Parallel_1.slot];
  if (is_sphere(e2)) {
    Stereographic_pole_sphere *d = allocate_layout<Stereographic_pole_sphere>(constants);
    if (d == nullptr) return -1;
    // The cosine equals sin phic for the north and -sin phic for the south. For the north and phic
    // = pi/6 the result is 1.5 a, and rho on that parallel is 1.5 a tan(pi/6) = 0.866 a, the
    // parallel's true radius a cos(pi/6).
    d->two_ak = 2.0 * a * (1.0 + std::cos((north ? half_pi : -half_pi) - phic)) / 2.0;
    return count_of<Stereographic_pole_sphere>();
  }
  Stereographic_pole_ellipsoid *d = allocate_layout<Stereographic_pole_ellipsoid>(constants);
  if (d == nullptr) return -1;
  double e = std::sqrt(e2), s = std::sin(phic);
  double eps = epsilon_of(e);
  // The south ratio is the north one with -s for s, so a southern parallel gets the scale of its
  // northern mirror image.
  double ratio = north ? (1.0 - e * s) / (1.0 + e * s) : (1.0 + e * s) / (1.0 - e * s);
  // k carries the factor eps that polar_fwd divides out again. With phic at the pole itself, the
  // factors cancel to k = 1.
  double k = ((north ? 1.0 + s : 1.0 - s) / 2.0) * eps * std::sqrt(std::pow(ratio, e) / (1.0 - e2 * s * s));
  d->two_ak = 2.0 * a * k;
  d->eps = eps;
  pe_chi_conformal_constants(e2, d->conformal, 0);
  return count_of<Stereographic_pole_ellipsoid>();
}

int pole_fwd(bool north, const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
             const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  // The builder has no argument for the pole, so the choice is made by passing the wrapper that
  // fixes it.
  Call_constants k(
      north ? pe_prj_stereographic_north_pole_constants : pe_prj_stereographic_south_pole_constants, sphere,
      parm, ivals, dvals);
  if (!k.ok()) return 0;
  bool sph = is_sphere(sphere[1]);
  // two_ak leads both pole layouts, so this read holds on the ellipsoid too.
  double two_ak = layout_of<Stereographic_pole_sphere>(k.dvals()).two_ak;
  const Stereographic_pole_ellipsoid *d = sph ? nullptr : &layout_of<Stereographic_pole_ellipsoid>(k.dvals());
  return polar_fwd(north, sphere[1], sph ? nullptr : d->conformal, two_ak, sph ? 1.0 : d->eps,
                   parm[Central_Meridian.slot], n, coord);
}

int pole_inv(bool north, const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
             const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(
      north ? pe_prj_stereographic_north_pole_constants : pe_prj_stereographic_south_pole_constants, sphere,
      parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  double two_ak = layout_of<Stereographic_pole_sphere>(k.dvals()).two_ak;
  const Stereographic_pole_ellipsoid *d = sph ? nullptr : &layout_of<Stereographic_pole_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    double phi, dl;
    // At the pole every longitude meets, so the central meridian is returned with the exact pole
    // latitude.
    if (rho == 0.0 || eq(rho, 0.0)) {
      phi = north ? half_pi : -half_pi;
      dl = 0.0;
    } else {
      // Inverts rho = two_ak t / eps, with eps = 1 on the sphere, to a northern latitude; the next
      // line mirrors it for the south.
      phi = sph ? std::asin(std::cos(2.0 * std::atan(rho / two_ak)))
                : pe_chi_to_phi_wconst(e2, half_pi - 2.0 * std::atan(rho * d->eps / two_ak), d->conformal);
      if (!north) phi = -phi;
      dl = north ? std::atan2(x, -y) : std::atan2(x, y);
    }
    count += store(coord[i], fold_angle(dl + lam0), phi);
  }
  return count;
}

// Serves both poles. Scale_Factor is not in the list, since the scale comes from the standard
// parallel, which is at level error here.
int pole_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

}  // namespace

extern "C" {

// The constants, forward and inverse of one pole must pass the same flag: on a sphere phic = pi/6
// gives 1.5 a for the north but 0.5 a for the south.
int pe_prj_stereographic_north_pole_constants(pe_constants_t *constants, const double sphere[2],
                                              const double parm[PE_PARM_MAX]) {
  return pole_constants(true, constants, sphere, parm);
}

int pe_prj_stereographic_north_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  return pole_fwd(true, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_north_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  return pole_inv(true, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_north_pole_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                          pe_errext_t *err) {
  return pole_valid(parms, name, err);
}

// The southern set differs from the northern one only in passing false; a southern parallel is
// given as a negative phic, so -pi/6 yields 1.5 a on a sphere.
int pe_prj_stereographic_south_pole_constants(pe_constants_t *constants, const double sphere[2],
                                              const double parm[PE_PARM_MAX]) {
  return pole_constants(false, constants, sphere, parm);
}

int pe_prj_stereographic_south_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  return pole_fwd(false, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_south_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                        double coord[][2], const int32_t *ivals, const double *dvals) {
  return pole_inv(false, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_stereographic_south_pole_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                          pe_errext_t *err) {
  return pole_valid(parms, name, err);
}

}  // extern "C"
