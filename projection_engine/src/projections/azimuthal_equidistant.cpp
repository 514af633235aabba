// Azimuthal_Equidistant: distances and azimuths from the centre are true. The
// polar aspects are closed forms through the meridian distance; the oblique
// and equatorial aspects solve the geodesic (great circle on the sphere) from
// the centre, so they are exact rather than a series. With its auxiliary-sphere
// form, Azimuthal_Equidistant_Auxiliary_Sphere.
#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "projections/auxiliary_sphere.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// On the sphere (and on the auxiliary sphere) the functions read no constants
// but these are what the auxiliary-sphere module stores in front of its block.
struct Aeqd_sphere {
  // The number of fields here is also block_at in auxiliary_aeqd, so a field added here moves the
  // authalic block with it.
  double sin_phi0, cos_phi0;
};

// Laid over the plain array of constants through allocate_layout and layout_of, so the constants
// function and both directions share this one order of fields.
struct Aeqd_ellipsoid {
  double m_p;  // meridian distance from the equator to the pole
  // Rectifying radius: multiplied by a difference of rectifying latitudes it gives the distance
  // along the meridian.
  double r_m;
  double rectifying[latitude_series];
};

// The value general covers the equatorial aspect as well as the oblique one.
enum class Aspect { north, south, general };

// The sign of phi0 picks the pole. A centre that at_pole does not accept, however close, takes the
// geodesic path instead of the closed form.
Aspect aspect_of(double phi0) {
  if (phi0 > 0.0 && at_pole(phi0)) return Aspect::north;
  if (phi0 < 0.0 && at_pole(phi0)) return Aspect::south;
  return Aspect::general;
}

// Beyond the antipodal circle there is no point: folding such a radius back
// would name a wrong one.
bool beyond(double rho, double limit) { return rho > limit && !eq(rho, limit); }

// Only Latitude_Of_Origin is listed, because it is the one latitude parameter the plain functions
// read; Central_Meridian is a longitude and needs no authalic form.
constexpr Auxiliary_sphere_module auxiliary_aeqd = {pe_prj_azimuthal_equidistant_fwd,
                                                    pe_prj_azimuthal_equidistant_inv,
                                                    pe_prj_azimuthal_equidistant_constants,
                                                    pe_prj_azimuthal_equidistant_auxs_constants,
                                                    count_of<Aeqd_sphere>(),
                                                    {Latitude_Of_Origin},
                                                    1};

}  // namespace

extern "C" {

int pe_prj_azimuthal_equidistant_constants(pe_constants_t *constants, const double sphere[2],
                                           const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1], phi0 = parm[Latitude_Of_Origin.slot];
  if (is_sphere(e2)) {
    Aeqd_sphere *k = allocate_layout<Aeqd_sphere>(constants);
    if (k == nullptr) return -1;
    k->sin_phi0 = pe_sin(phi0);
    k->cos_phi0 = pe_cos(phi0);
    return count_of<Aeqd_sphere>();
  }
  Aeqd_ellipsoid *k = allocate_layout<Aeqd_ellipsoid>(constants);
  if (k == nullptr) return -1;
  // One block serves both directions: the forward goes from phi to mu with it, the inverse from mu
  // to phi.
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  k->r_m = pe_rect_r(a, e2);
  // The rectifying latitude of the pole is half_pi, so the quarter meridian is the radius times
  // half_pi.
  k->m_p = k->r_m * half_pi;
  return count_of<Aeqd_ellipsoid>();
}

int pe_prj_azimuthal_equidistant_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_azimuthal_equidistant_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  // Null on the sphere, so each use of el has to stay behind a test of sph. It points into the
  // doubles that k hands out and must not be used after k is gone.
  const Aeqd_ellipsoid *el = sph ? nullptr : &layout_of<Aeqd_ellipsoid>(k.dvals());
  Aspect aspect = aspect_of(phi0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Wrapping keeps the difference on the short way round: 170 degrees seen from a central
    // meridian of -170 gives 340, which becomes -20.
    double dl = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double x, y;
    if (aspect == Aspect::general) {
      // The centre is placed at longitude 0 in the calls below because dl is already relative to
      // the central meridian.
      double s = 0.0, az = 0.0;
      if (sph)
        pe_great_circle_distance(a, 0.0, phi0, dl, phi, &s, &az, nullptr);
      else
        pe_geodesic_distance(a, e2, 0.0, phi0, dl, phi, &s, &az, nullptr);
      // The azimuth counts clockwise from north, hence sine for x and cosine for y: an azimuth of
      // 90 degrees puts the point at (s, 0).
      x = s * pe_sin(az);
      y = s * pe_cos(az);
    } else {
      // In the polar aspects the meridian is itself the shortest path to the centre, so the
      // distance needs only the latitude, as the rectifying one on an ellipsoid.
      double lat = sph ? phi : pe_phi_to_mu_wconst(e2, phi, el->rectifying);
      double scale = sph ? a : el->r_m;
      // Zero at the centre pole and growing towards the other one. On a sphere with a north
      // centre, latitude 60 degrees gives a * pi / 6 and the equator a * pi / 2.
      double rho = aspect == Aspect::north ? scale * (half_pi - lat) : scale * (half_pi + lat);
      x = rho * pe_sin(dl);
      // The central meridian runs down from a north centre and up from a south centre, so the sign
      // of y differs between the two.
      y = aspect == Aspect::north ? -rho * pe_cos(dl) : rho * pe_cos(dl);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_azimuthal_equidistant_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_azimuthal_equidistant_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2);
  const Aeqd_ellipsoid *el = sph ? nullptr : &layout_of<Aeqd_ellipsoid>(k.dvals());
  Aspect aspect = aspect_of(phi0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    // At the centre the direction is undefined, so the centre itself is the answer. Under a polar
    // aspect all longitudes meet there and the central meridian stands for them.
    if (near_zero(rho)) {
      count += store(coord[i], pe_delta(lam0), phi0);
      continue;
    }
    // The limit is the distance to the antipode: half a great circle on the sphere, two quarter
    // meridians for a polar centre on the ellipsoid. The general ellipsoidal aspect has no such
    // test here. The order of the conditions also keeps el from being read on the sphere, where it
    // is null.
    if ((sph && beyond(rho, pi * a)) || (!sph && aspect != Aspect::general && beyond(rho, 2.0 * el->m_p))) {
      // The result of store is not added, so the point becomes NaN without entering the count.
      store(coord[i], nan(), nan());
      continue;
    }
    double phi, dl;
    if (aspect == Aspect::general) {
      // With x first, atan2 measures from the y axis, matching the forward: (1, 0) gives 90
      // degrees.
      double az = std::atan2(x, y);
      if (sph)
        pe_great_circle_coordinate(a, 0.0, phi0, rho, az, &dl, &phi);
      else
        pe_geodesic_coordinate(a, e2, 0.0, phi0, rho, az, &dl, &phi);
    } else {
      // Both branches below find the latitude as if the centre were the north pole. On the sphere
      // rho / a = 120 degrees gives asin(-0.5), or -30 degrees; on the ellipsoid rho = 1.5 * m_p
      // gives a rectifying latitude of -45 degrees.
      bool north = aspect == Aspect::north;
      if (sph)
        phi = std::asin(pe_cos(rho / a));
      else
        phi = pe_mu_to_phi_wconst(e2, (1.0 - rho / el->m_p) * half_pi, el->rectifying);
      // A south centre is the mirror image, so changing the sign undoes the forward's half_pi +
      // lat.
      if (!north) phi = -phi;
      // The sign of y follows the forward: a point straight below a north centre has dl = 0, as
      // has one straight above a south centre.
      dl = north ? std::atan2(x, -y) : std::atan2(x, y);
    }
    // Adding the central meridian can leave the range again: 170 + 20 degrees is wrapped to -170.
    count += store(coord[i], pe_delta(lam0 + dl), phi);
  }
  return count;
}

int pe_prj_azimuthal_equidistant_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                       pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Latitude_Of_Origin, warning}});
}

// Also reached through auxiliary_aeqd.constants, so it has to lay out the doubles exactly as the
// forward and inverse below read them.
int pe_prj_azimuthal_equidistant_auxs_constants(pe_constants_t *constants, const double sphere[2],
                                                const double parm[PE_PARM_MAX]) {
  return auxiliary_sphere_constants(auxiliary_aeqd, constants, sphere, parm);
}

// The plain forward sees a sphere in every case, the given one or {R, 0}, so its geodesic and
// rectifying branches do not run from here.
int pe_prj_azimuthal_equidistant_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                          double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_forward(auxiliary_aeqd, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_azimuthal_equidistant_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                          double coord[][2], const int32_t *ivals, const double *dvals) {
  return auxiliary_sphere_inverse(auxiliary_aeqd, sphere, parm, n, coord, ivals, dvals);
}

int pe_prj_azimuthal_equidistant_auxs_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                            pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
