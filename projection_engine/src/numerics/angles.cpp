// Angle folding, the engine's tolerance test and the factor W of the radii of
// curvature.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

double pe_delta(double x) { return fold_angle(x); }

double pe_delta_center(double x, double center) { return pe_delta(x - center) + center; }

int pe_eq(double x, double y) { return eq(x, y) ? 1 : 0; }

int pe_eq_eps(double x, double y, double eps) { return eq_eps(x, y, eps) ? 1 : 0; }

double pe_w(double e2, double phi) {
  double s = std::sin(phi);
  return std::sqrt(1.0 - e2 * s * s);
}

}  // extern "C"
