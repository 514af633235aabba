// The normal-aspect cylindrical equal-area projection: Cylindrical_Equal_Area
// with its standard parallel, through the authalic latitude series, and
// Behrmann, the same with the parallel fixed at 30 degrees, written with
// Snyder's closed q and its iterative inverse.
#include <algorithm>
#include <cmath>

#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Scales shared by the spherical forms of both projections and, as the head of Cea_ellipsoid, by
// the ellipsoidal Cylindrical_Equal_Area. The constants functions fill them once, the forwards
// multiply by them and the inverses divide by them.
struct Cea_sphere {
  double x_scale;  // a k1: easting per radian
  double y_scale;  // northing per unit sine of the (authalic) latitude
};

struct Cea_ellipsoid {
  // Must stay the first member: both directions read the scales through layout_of<Cea_sphere>
  // whichever block was built.
  Cea_sphere s;
  double authalic[latitude_series];
};

// Unlike Cea_ellipsoid this does not begin with a Cea_sphere, so the Behrmann directions have to
// pick the layout with the same is_sphere test that the constants function used.
struct Behrmann_ellipsoid {
  double e, two_e;
  double x_scale;       // a k
  double y_scale;       // a / (2k)
  double one_minus_e2;  // 1 - e^2
  double two_k;
  double q_p;
  double a_q_p;
};

constexpr double cos30 = 0.8660254037844386;

// With the standard parallel at a pole its cosine vanishes: every easting would collapse to zero
// and the northing scale would divide by zero.
bool cea_refused(const double parm[PE_PARM_MAX]) { return at_pole(parm[Standard_Parallel_1.slot]); }

void set_nan(int n, double coord[][2]) {
  for (int i = 0; i < n; ++i) store(coord[i], nan(), nan());
}

// The latitude of a sine beyond which the map has no top: the edge.
bool edge_latitude(double s, double *phi) {
  // Sines outside [-1, 1] go to the nearer pole, so 1.2 gives pi/2 and -1.2 gives -pi/2, and the
  // caller never takes the arcsine of them. Values within rounding of 0 or 1 give the exact
  // latitude. On false, phi is left unset and the caller must compute it.
  if (s > 1.0 || s < -1.0)
    *phi = std::copysign(half_pi, s);
  else if (near_zero(s))
    *phi = 0.0;
  else if (eq(std::fabs(s), 1.0))
    *phi = std::copysign(half_pi, s);
  else
    return false;
  return true;
}

}  // namespace

extern "C" {

// Returns the size of the layout it filled, or -1 when the parallel is refused or the allocation
// fails.
int pe_prj_cylindrical_eqarea_constants(pe_constants_t *constants, const double sphere[2],
                                        const double parm[PE_PARM_MAX]) {
  if (cea_refused(parm)) return -1;
  double a = sphere[0], e2 = sphere[1], phi1 = parm[Standard_Parallel_1.slot];
  if (is_sphere(e2)) {
    Cea_sphere *k = allocate_layout<Cea_sphere>(constants);
    if (k == nullptr) return -1;
    // The two scales are reciprocal about a, so their product is a^2 for any parallel, which keeps
    // areas true. At 60 degrees the cosine is 0.5, giving 0.5a and 2a.
    k->x_scale = a * std::cos(phi1);
    k->y_scale = a / std::cos(phi1);
    return count_of<Cea_sphere>();
  }
  Cea_ellipsoid *k = allocate_layout<Cea_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double k1 = std::cos(phi1) / pe_w(e2, phi1), r_a = pe_auth_r(a, e2);
  k->s.x_scale = a * k1;
  // Equals r_a^2 / (a k1), so the product with x_scale is r_a^2, the ellipsoidal counterpart of
  // a^2 on the sphere.
  k->s.y_scale = (r_a / a) * r_a / k1;
  // Only the inverse reads this series; the forward works from the sine directly.
  pe_beta_authalic_constants(e2, k->authalic, 0);
  return count_of<Cea_ellipsoid>();
}

int pe_prj_cylindrical_eqarea_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  // Tested before the constants so that the points become NaN. When the constants merely fail, the
  // function returns 0 and leaves the coordinates as they came.
  if (cea_refused(parm)) {
    set_nan(n, coord);
    return 0;
  }
  Call_constants k(pe_prj_cylindrical_eqarea_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  const Cea_sphere &c = layout_of<Cea_sphere>(k.dvals());
  // The authalic sine straight from sin phi: the authalic latitude itself
  // is never needed.
  const double authalic = sph ? 0.0 : pe_authalic_sine_constant(e2);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double phi = coord[i][1];
    // On the sphere the plain sine serves; on the ellipsoid the authalic sine takes its place, and
    // the same y_scale line below fits both.
    double sin_lat = sph ? std::sin(phi) : pe_lat::authalic_sine(e2, std::sin(phi), authalic);
    count += store(coord[i], c.x_scale * pe_delta(coord[i][0] - lam0), c.y_scale * sin_lat);
  }
  return count;
}

int pe_prj_cylindrical_eqarea_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  if (cea_refused(parm)) {
    set_nan(n, coord);
    return 0;
  }
  Call_constants k(pe_prj_cylindrical_eqarea_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  const Cea_sphere &c = layout_of<Cea_sphere>(k.dvals());
  const double *block = sph ? nullptr : layout_of<Cea_ellipsoid>(k.dvals()).authalic;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Undoes the forward's last step, leaving the sine of the latitude on the sphere and of the
    // authalic latitude on the ellipsoid.
    double s = coord[i][1] / c.y_scale;
    double phi;
    // The edge test comes first because the arcsine is NaN beyond 1. Only the ellipsoid needs the
    // series to turn the authalic latitude back into the geodetic one.
    if (!edge_latitude(s, &phi)) phi = sph ? std::asin(s) : pe_beta_to_phi_wconst(e2, std::asin(s), block);
    count += store(coord[i], pe_delta(coord[i][0] / c.x_scale + lam0), phi);
  }
  return count;
}

int pe_prj_cylindrical_eqarea_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  // The standard parallel is required here, since both scales depend on its cosine.
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

// The parameter array is unnamed because the parallel is fixed: these constants depend on the
// sphere alone.
int pe_prj_behrmann_constants(pe_constants_t *constants, const double sphere[2], const double[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  if (is_sphere(e2)) {
    Cea_sphere *k = allocate_layout<Cea_sphere>(constants);
    if (k == nullptr) return -1;
    k->x_scale = a * cos30;
    k->y_scale = a / cos30;
    return count_of<Cea_sphere>();
  }
  Behrmann_ellipsoid *k = allocate_layout<Behrmann_ellipsoid>(constants);
  if (k == nullptr) return -1;
  double e = std::sqrt(e2);
  // The angle is the 30 degree parallel in radians and belongs with cos30; changing one without
  // the other would give a wrong scale.
  double kk = cos30 / pe_w(e2, 0.5235987755982988);
  // The value of q at the pole, where sin phi is 1 and the first term of q reduces to 1. The
  // division by e is possible because the sphere has already returned.
  double q_p = 1.0 - ((1.0 - e2) / (2.0 * e)) * std::log((1.0 - e) / (1.0 + e));
  k->e = e;
  k->two_e = 2.0 * e;
  k->x_scale = a * kk;
  k->y_scale = a / (2.0 * kk);
  k->one_minus_e2 = 1.0 - e2;
  k->two_k = 2.0 * kk;
  k->q_p = q_p;
  k->a_q_p = a * q_p;
  return count_of<Behrmann_ellipsoid>();
}

int pe_prj_behrmann_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_behrmann_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  int count = 0;
  if (is_sphere(e2)) {
    const Cea_sphere &c = layout_of<Cea_sphere>(k.dvals());
    for (int i = 0; i < n; ++i)
      count += store(coord[i], c.x_scale * pe_delta(coord[i][0] - lam0), c.y_scale * std::sin(coord[i][1]));
    return count;
  }
  const Behrmann_ellipsoid &c = layout_of<Behrmann_ellipsoid>(k.dvals());
  for (int i = 0; i < n; ++i) {
    double sp = std::sin(coord[i][1]), t = c.e * sp;
    // This is a q / (2k), with q written out. It is 0 at the equator and a q_p / (2k) at the north
    // pole.
    double y =
        c.y_scale * c.one_minus_e2 * (sp / (1.0 - e2 * sp * sp) - std::log((1.0 - t) / (1.0 + t)) / c.two_e);
    count += store(coord[i], c.x_scale * pe_delta(coord[i][0] - lam0), y);
  }
  return count;
}

int pe_prj_behrmann_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_behrmann_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  int count = 0;
  if (is_sphere(e2)) {
    const Cea_sphere &c = layout_of<Cea_sphere>(k.dvals());
    for (int i = 0; i < n; ++i) {
      // Clamping sends a northing beyond the map to the pole: a ratio of 1.2 becomes 1 and returns
      // pi/2. The ellipsoidal branch below treats such northings differently.
      double s = std::min(1.0, std::max(-1.0, coord[i][1] / c.y_scale));
      count += store(coord[i], pe_delta(coord[i][0] / c.x_scale + lam0), std::asin(s));
    }
    return count;
  }
  const Behrmann_ellipsoid &c = layout_of<Behrmann_ellipsoid>(k.dvals());
  for (int i = 0; i < n; ++i) {
    // The fraction q / q_p, which is 1 for the northing of the north pole and -1 for the south
    // pole.
    double v = coord[i][1] * c.two_k / c.a_q_p;
    double phi;
    if (near_zero(v)) {
      phi = 0.0;
    } else if (eq(std::fabs(v), 1.0)) {
      phi = std::copysign(half_pi, v);
    } else {
      // Snyder's iteration for the latitude of q; beyond the map (|v| > 1)
      // it has no root and ends in NaN, which leaves the point uncounted.
      double q = c.q_p * v;
      // On a sphere q would be 2 sin phi, so this start is off only by the effect of the
      // eccentricity.
      phi = std::asin(q / 2.0);
      for (int step = 0; step < 10; ++step) {
        double sp = std::sin(phi), w = 1.0 - e2 * sp * sp;
        double next =
            phi + w * w / (2.0 * std::cos(phi)) *
                      (q / c.one_minus_e2 - sp / w + std::log((1.0 - c.e * sp) / (1.0 + c.e * sp)) / c.two_e);
        // Written as a negated comparison so that a NaN step also ends the loop; a plain "<="
        // would run through all the remaining steps.
        bool done = !(std::fabs(phi - next) > 1e-16);
        phi = next;
        if (done) break;
      }
    }
    count += store(coord[i], pe_delta(coord[i][0] / c.x_scale + lam0), phi);
  }
  return count;
}

int pe_prj_behrmann_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  // No standard parallel is listed, as the projection reads none.
  return check_parameters(parms, name, err,
                          {{False_Easting, warning}, {False_Northing, warning}, {Central_Meridian, error}});
}

}  // extern "C"
