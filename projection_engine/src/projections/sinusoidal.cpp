// Sinusoidal: the equal-area pseudocylinder with true parallel lengths. On the
// ellipsoid the northing is the meridian distance, taken through the
// rectifying latitude so that a point costs one series evaluation.
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Converts arrays of longitude and latitude in radians to and from plane coordinates in place, x
// being the length along the point's parallel from the central meridian. The constants function
// fills this layout for an ellipsoid only; both directions name it as the builder for
// Call_constants and then loop over the points. The inverse has to find the latitude from y first,
// because x scales with the radius of that parallel. A point that cannot be inverted is stored as
// NaN and the loop goes on.
struct Sinusoidal_ellipsoid {
  double rectifying_radius;
  double rectifying[latitude_series];
};

}  // namespace

extern "C" {

int pe_prj_sinusoidal_constants(pe_constants_t *constants, const double sphere[2],
                                const double[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  // The sphere needs no constants, so 0 here means nothing to store, while -1 below means the
  // allocation failed.
  if (is_sphere(e2)) return 0;
  Sinusoidal_ellipsoid *k = allocate_layout<Sinusoidal_ellipsoid>(constants);
  if (k == nullptr) return -1;
  k->rectifying_radius = pe_rect_r(a, e2);
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  return count_of<Sinusoidal_ellipsoid>();
}

int pe_prj_sinusoidal_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                          const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  Call_constants k(sph ? nullptr : pe_prj_sinusoidal_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  // el points into the values reached through k and stays null on the sphere, whose branches do
  // not read it.
  const Sinusoidal_ellipsoid *el = sph ? nullptr : &layout_of<Sinusoidal_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dlam = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    double x, y;
    if (sph) {
      // With a = 1, phi = pi/3 and dlam = 1 this gives x = 0.5 and y = 1.0472; the inverse divides
      // 0.5 by cos(pi/3) to get 1 back.
      x = a * dlam * std::cos(phi);
      y = a * phi;
    } else {
      x = pe_n(a, e2, phi) * dlam * std::cos(phi);
      y = el->rectifying_radius * pe_phi_to_mu_wconst(e2, phi, el->rectifying);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_sinusoidal_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                          const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  Call_constants k(sph ? nullptr : pe_prj_sinusoidal_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Sinusoidal_ellipsoid *el = sph ? nullptr : &layout_of<Sinusoidal_ellipsoid>(k.dvals());
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double phi = sph ? y / a : pe_mu_to_phi_wconst(e2, y / el->rectifying_radius, el->rectifying);
    // A northing beyond the pole has no point on the globe.
    if (!latitude_on_globe(&phi)) {
      count += store(coord[i], nan(), nan());
      continue;
    }
    double d = 0.0;
    // At a pole the parallel shrinks to a point, so the division by cos phi is skipped and the
    // longitude becomes lam0.
    if (!at_pole(phi)) {
      double h = sph ? a : pe_n(a, e2, phi);
      d = snap_to_bound(x / (h * std::cos(phi)), pi);
    }
    count += store(coord[i], pe_delta(d + lam0), phi);
  }
  return count;
}

int pe_prj_sinusoidal_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

}  // extern "C"
