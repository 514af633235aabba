// Projected domains of a coordinate system: the extent of its projected
// horizon, or the extent of a world map traced from a few points around the
// central meridian set to 0. A domain that cannot be computed returns 0, so
// that the facts generator falls back to the default domain.
#include "horizons/horizon_support.h"

#include "internal/numerics.h"
#include "pe/pe_numbers.h"
#include "pe/pe_units.h"
#include "pe/projection_drivers.h"

namespace pe_hzn {

// The callers' point lists are small and fixed; the largest has ten.
constexpr int max_points = 16;

int points_domain(const pe_projcs_t *pcs, const double (*quarter_turns)[2], int n, double min[2],
                  double max[2], unsigned zeroed_slots) {
  return points_domain(pcs, quarter_turns, n, min, max, zeroed_slots, -1, 0.0);
}

int points_domain(const pe_projcs_t *pcs, const double (*quarter_turns)[2], int n, double min[2],
                  double max[2], unsigned zeroed_slots, int angle_slot, double angle_quarter_turns) {
  if (!pe_projcs_p(pcs) || n < 1 || n > max_points) return 0;
  pe_projcs_t *copy = pe_projcs_clone(pcs);
  if (!copy) return 0;
  pe_parameter_t **parms = pe_projcs_parameters_ptr(copy);
  bool made = true;
  for (int slot = 0; slot < PE_PARM_MAX; ++slot) {
    if (!(zeroed_slots >> slot & 1u)) continue;
    if (parms[slot])
      pe_parameter_value_set(parms[slot], 0.0);
    else
      parms[slot] = pe_parameter_new("", 0.0);
    made = made && parms[slot];
  }
  const double q = 1.5707963267948966 / pe_angunit_factor(pe_geogcs_unit(pe_projcs_geogcs(copy)));
  if (made && angle_slot >= 0 && angle_slot < PE_PARM_MAX) {
    if (parms[angle_slot])
      pe_parameter_value_set(parms[angle_slot], angle_quarter_turns * q);
    else
      parms[angle_slot] = pe_parameter_new("", angle_quarter_turns * q);
    made = parms[angle_slot] != nullptr;
  }
  double pts[max_points][2];
  for (int i = 0; i < n; ++i) {
    pts[i][0] = quarter_turns[i][0] * q;
    pts[i][1] = quarter_turns[i][1] * q;
  }
  const int done = made ? pe_geog_to_proj(copy, n, pts) : 0;
  pe_projcs_del(copy);
  if (done != n) return 0;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(pts[i][0]) || !std::isfinite(pts[i][1])) return 0;
  pe_xyminmax_from_coordarray(pts, n, min, max);
  return 1;
}

}  // namespace pe_hzn

extern "C" {

int pe_horizon_default_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  min[0] = min[1] = max[0] = max[1] = pe_double_nan();
  pe_horizon_t *h = pe_horizon_pcs_generate(pcs);
  if (!h) return 0;
  double lo[2] = {1e100, 1e100}, hi[2] = {-1e100, -1e100};
  bool any = false;
  for (int r = 0; r < h[0].nump; ++r)
    for (int i = 0; i < h[r].size; ++i) {
      const double x = h[r].coord[2 * i], y = h[r].coord[2 * i + 1];
      // A vertex that projected to infinity or NaN says nothing about the
      // domain and must not become its edge.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
      hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
      any = true;
    }
  pe_horizon_del(h);
  if (!any) return 0;
  min[0] = lo[0], min[1] = lo[1], max[0] = hi[0], max[1] = hi[1];
  return 1;
}

int pe_horizon_world_box_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  static const double corners[2][2] = {{-2, -1}, {2, 1}};
  return pe_hzn::points_domain(pcs, corners, 2, min, max);
}

int pe_horizon_world_oval_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  static const double ring[8][2] = {{-2, 0}, {-2, 1}, {0, 1}, {2, 1}, {2, 0}, {2, -1}, {0, -1}, {-2, -1}};
  return pe_hzn::points_domain(pcs, ring, 8, min, max);
}

}  // extern "C"
