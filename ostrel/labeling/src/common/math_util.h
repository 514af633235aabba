// Small numeric helpers of label placement: bringing a coordinate into the
// central copy of a world that repeats every W map units, and the sign of a
// number. The text-side helpers (angles, segment distance, rectangle
// corners) are declared in labeling/text_utils.h and live in math_util.cpp.
#pragma once

namespace Wexo_ostrel {
namespace Labeling {

// v moved by whole multiples of W into [-W/2, W/2). W of 0 or less, and a
// non-finite v or W, give v unchanged. A value a few worlds away is stepped
// one world at a time (so ordinary results match step-by-step subtraction
// bit for bit); one farther away is reduced in one step with floor.
double reduce_by_wrap(double v, double W);

inline int sign_of(double v)
{
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

} // namespace Labeling
} // namespace Wexo_ostrel
