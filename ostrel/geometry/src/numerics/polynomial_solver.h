// Closed-form real roots of polynomials up to degree three on error-tracking
// coefficients, so that "is the discriminant zero", "is this a double root"
// are answered against the rounding the coefficients carry. Roots come back
// ascending, each with its own error bound; a root counts as in the range
// when its error interval meets the range.
#pragma once

#include "numerics/e_coordinate.h"

namespace Wexo_ostrel {
namespace Geometry {

class Polynomial_solver {
public:
  // a·t + b: −1 when both are zero within their errors (every t is a root),
  // 0 when a alone is (no root, root untouched), else 1 or 0 by the range
  // (the root is written either way).
  static int monic_real_roots(const E_coordinate& a, const E_coordinate& b,
                              const Envelope_1D& range, E_coordinate& root);
  // a·t² + b·t + c into two slots; a double root is reported once.
  static int quadratic_real_roots(const E_coordinate& a, const E_coordinate& b,
                                  const E_coordinate& c, const Envelope_1D& range,
                                  E_coordinate* roots);
  // a·t³ + b·t² + c·t + d into three slots.
  static int cubic_real_roots(const E_coordinate& a, const E_coordinate& b, const E_coordinate& c,
                              const E_coordinate& d, const Envelope_1D& range, E_coordinate* roots);
};

class Polynomial_solver_helper {
public:
  // The cubic proper (a non-zero): critical points split the range, one
  // bracketing search per piece. Throws "cubic_polynomial_solver_too_many_roots"
  // should a fourth distinct root appear.
  static int cubic_real_roots_iterations(const E_coordinate& a, const E_coordinate& b,
                                         const E_coordinate& c, const E_coordinate& d,
                                         const Envelope_1D& range, E_coordinate* roots);
  // Newton refinement from x0, at most 100 steps; false leaves root alone.
  static bool iterative_quadratic_real_root_single(const E_coordinate& x0, const E_coordinate& a,
                                                   const E_coordinate& b, const E_coordinate& c,
                                                   E_coordinate& root);
  static bool iterative_cubic_real_root_single(const E_coordinate& x0, const E_coordinate& a,
                                               const E_coordinate& b, const E_coordinate& c,
                                               const E_coordinate& d, E_coordinate& root);
  // The root of the cubic between lo and hi, where it is monotone.
  static bool iterative_cubic_real_root_single2(double lo, double hi, const E_coordinate& a,
                                                const E_coordinate& b, const E_coordinate& c,
                                                const E_coordinate& d, E_coordinate& root);
};

} // namespace Geometry
} // namespace Wexo_ostrel
