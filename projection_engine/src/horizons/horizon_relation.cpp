// Whether a point lies inside, on the boundary of or outside a projected
// coordinate system's horizon. Records are examined in order and the first
// one that holds the point decides, so a hole counts only before the
// inclusive record around it; geographic records are also tried 360 degrees
// east or west as their replicate code asks.
#include "horizons/horizon_support.h"

#include "internal/numerics.h"
#include "pe/pe_units.h"

namespace {

enum Relation { outside = 0, on_edge = 1, on_vertex = 3, inside = 4 };

// The crossing-count test of a ring against the point moved to the origin.
int ring_relation(const pe_horizon_t &r, double px, double py) {
  int right = 0, left = 0;
  const int n = r.size;
  for (int i = 0; i < n; ++i) {
    const double xi = r.coord[2 * i] - px, yi = r.coord[2 * i + 1] - py;
    if (xi == 0.0 && yi == 0.0) return on_vertex;
    const int j = (i + n - 1) % n;
    const double xj = r.coord[2 * j] - px, yj = r.coord[2 * j + 1] - py;
    const bool right_straddle = (yi > 0) != (yj > 0);
    const bool left_straddle = (yi < 0) != (yj < 0);
    if (right_straddle || left_straddle) {
      const double x = (xi * yj - xj * yi) / (yj - yi);
      if (right_straddle && x > 0) ++right;
      if (left_straddle && x < 0) ++left;
    }
  }
  if ((right % 2) != (left % 2)) return on_edge;
  return (right % 2) == 1 ? inside : outside;
}

}  // namespace

extern "C" {

int pe_point_to_horizon_relation(const pe_projcs_t *pcs, const pe_horizon_t *horizon, int point_type,
                                 double x, double y) {
  if (point_type != 1 && point_type != 2) return -1;
  double u = 1.0;
  if (point_type == 1) {
    u = pe_angunit_factor(pe_geogcs_unit(pe_projcs_geogcs(pcs)));
    x = pe_delta(x * u) / u;
  }
  pe_horizon_t *own = nullptr;
  if (!horizon) {
    own = point_type == 1 ? pe_horizon_gcs_generate(pcs) : pe_horizon_pcs_generate(pcs);
    horizon = own;
  }
  if (!horizon) return outside;
  const double turn = 2.0 * 3.141592653589793 / u;
  int result = outside;
  bool inclusive_seen = false;
  for (int k = 0; k < horizon[0].nump; ++k) {
    const pe_horizon_t &r = horizon[k];
    if (r.kind == PE_HORIZON_LINE) continue;
    if (r.inclusive) inclusive_seen = true;
    double shifts[3] = {0.0, 0.0, 0.0};
    int count = 1;
    if (point_type == 1) {
      if (r.replicate == 1 || r.replicate == 3) shifts[count++] = -turn;
      if (r.replicate == 2 || r.replicate == 3) shifts[count++] = turn;
    }
    int found = -1;
    if (r.kind == PE_HORIZON_POLYGON) {
      for (int s = 0; s < count && found < 0; ++s) {
        const int rel = ring_relation(r, x - shifts[s], y);
        if (rel == on_vertex || rel == on_edge) found = rel;
        if (rel == inside) found = r.inclusive ? inside : outside;
      }
      if (found < 0) result = inclusive_seen ? outside : inside;
    } else if (r.size >= 2) {
      const double x0 = r.coord[0], y0 = r.coord[1], x1 = r.coord[2], y1 = r.coord[3];
      if (y0 <= y && y <= y1) {
        for (int s = 0; s < count && found < 0; ++s) {
          const double h = shifts[s];
          if (!(x0 + h <= x && x <= x1 + h)) continue;
          const bool on_y = y == y0 || y == y1;
          if (x == x0 + h || x == x1 + h)
            found = on_y ? on_vertex : on_edge;
          else
            found = on_y ? on_edge : (r.inclusive ? inside : outside);
        }
      }
      if (found < 0 && !r.inclusive && !inclusive_seen) result = inside;
    }
    if (found >= 0) {
      result = found;
      break;
    }
  }
  pe_horizon_del(own);
  return result;
}

}  // extern "C"
