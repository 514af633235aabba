// Meridian convergence: the direction in which a short northward step along
// the meridian projects, measured from grid north. At the poles the
// projection's facts record tells where the pole lies and which meridian to
// follow.
#include "pe/convergence.h"

#include "numerics/math_constants.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_units.h"
#include "pe/projection_drivers.h"

using namespace pe_math;

// The horizon test sits above this folder (it generates horizons through the
// projected coordinate systems); a late-bound hook that the library's link
// options keep in every program.
extern "C" int pe_point_to_horizon_relation(const pe_projcs_t *pcs, const void *horizon, int point_type,
                                            double x, double y) __attribute__((weak));

namespace {

constexpr double step = 1.5707963267948966e-7;    // pi/2 * 1e-7 of rectifying latitude
constexpr double below_pole = 1.570796169715264;  // pi/2 * (1 - 1e-7)

}  // namespace

extern "C" {

double pe_convergence_angle(pe_projcs_t *pcs, int point_type, double x, double y, int sign, int check,
                            const void *horizon) {
  if (!pe_projcs_p(pcs)) return nan();
  if (check != 0) {
    if (pe_point_to_horizon_relation == nullptr) return nan();
    if (pe_point_to_horizon_relation(pcs, horizon, point_type, x, y) == 0) return nan();
  }
  if (point_type != 1 && point_type != 2) return nan();
  const pe_geogcs_t *gcs = pe_projcs_geogcs(pcs);
  double f = pe_spheroid_flattening(pe_datum_spheroid(pe_geogcs_datum(gcs)));
  double e2 = (2.0 - f) * f;
  double fa = pe_angunit_factor(pe_geogcs_unit(gcs));

  double first[1][2] = {{x, y}};  // geographic, in the unit of the coordinate system
  double first_projected[1][2] = {{x, y}};
  if (point_type == 2 && pe_proj_to_geog(pcs, 1, first) != 1) return nan();
  double lam = first[0][0], phi = first[0][1] * fa;

  double second[1][2];
  bool first_moved = false;
  if (!(std::fabs(phi) == half_pi || eq(std::fabs(phi), half_pi))) {
    second[0][0] = lam;
    second[0][1] = pe_mu_to_phi(e2, pe_phi_to_mu(e2, phi) + step) / fa;
  } else {
    pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(pcs, 0);
    if (info == nullptr) return nan();
    unsigned poles = info->poles;
    double meridian = info->central_meridian;
    pe_pcsinfo_del(info);
    bool north = phi > 0.0;
    unsigned code = north ? (poles & 0x0F) : ((poles >> 4) & 0x0F);
    if (code == 6) return 0.0;
    unsigned kind = code & 3, placement = (code >> 2) & 3;
    if (kind == 0) return nan();
    double pole = (north ? half_pi : -half_pi) / fa;
    double near_pole = pe_mu_to_phi(e2, north ? below_pole : -below_pole) / fa;
    double along = lam;
    if (kind == 1 && placement == 1) along = meridian;
    if (kind == 1 && (placement == 1 || placement == 2 || placement == 3)) {
      if (north) {
        first[0][0] = along;
        first[0][1] = near_pole;
        second[0][0] = along;
        second[0][1] = pole;
      } else {
        first[0][0] = along;
        first[0][1] = pole;
        second[0][0] = along;
        second[0][1] = near_pole;
      }
    } else {
      first[0][0] = along;
      first[0][1] = pole;
      second[0][0] = along;
      second[0][1] = 0.0;
    }
    first_moved = true;
  }
  if (point_type == 1 || first_moved) {
    first_projected[0][0] = first[0][0];
    first_projected[0][1] = first[0][1];
    if (pe_geog_to_proj(pcs, 1, first_projected) != 1) return nan();
  }
  if (pe_geog_to_proj(pcs, 1, second) != 1) return nan();
  double s = sign < 0 ? 1.0 : -1.0;
  return s * std::atan2(second[0][0] - first_projected[0][0], second[0][1] - first_projected[0][1]);
}

}  // extern "C"
