// What the horizon builders share: single-record arrays and the rounding of
// vertex counts from a step.
#ifndef PE_SRC_HORIZONS_HORIZON_SUPPORT_H
#define PE_SRC_HORIZONS_HORIZON_SUPPORT_H

#include <cmath>

#include "pe/pe_horizon.h"

namespace pe_hzn {

constexpr double deg = 0.017453292519943295;
constexpr double world_inset = 2e-7;  // keeps whole-world boxes inside the antimeridian

// A one-record array with room for size vertices; null when memory runs out.
pe_horizon_t *single(int kind, int inclusive, int replicate, int size);
// A one-record envelope from (x0, y0) to (x1, y1), inclusive.
pe_horizon_t *envelope(double x0, double y0, double x1, double y1, int replicate);
// (int)(span / step + 0.5), or -1 when the step is not in (0, 360] or the
// count would be absurd.
int step_count(double span, double step);

}  // namespace pe_hzn

#endif
