// Angle folding, the engine's tolerance test and the factor W of the radii of
// curvature.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

double pe_delta(double x) {
  // fmod(x, 2 pi) is x itself inside (-2 pi, 2 pi); skipping the call there
  // gives the same result much faster.
  double r = (x > -two_pi && x < two_pi) ? x : std::fmod(x, two_pi);
  if (r >= -pi && r <= pi) return r;
  if (r < -pi) return r + two_pi;
  return r - two_pi;
}

double pe_delta_center(double x, double center) { return pe_delta(x - center) + center; }

int pe_eq(double x, double y) { return eq(x, y) ? 1 : 0; }

int pe_eq_eps(double x, double y, double eps) { return eq_eps(x, y, eps) ? 1 : 0; }

double pe_w(double e2, double phi) {
  double s = std::sin(phi);
  return std::sqrt(1.0 - e2 * s * s);
}

}  // extern "C"
