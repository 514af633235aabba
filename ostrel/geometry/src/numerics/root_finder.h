// Real roots of a one-variable function on a closed range. The function
// reports its derivatives; roots of each derivative split the range into
// pieces on which the next lower one is monotone, so one bracketing search
// per piece finds every root. Curves use it for closest points and for the
// parameter at a length. Everything runs on the stack.
#pragma once

#include "geometry/envelope_1d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Root_finder_function {
public:
  // The derivative order that may be taken as identically zero on the
  // range; 1 declares the function itself monotone there.
  virtual int get_max_derivative() const = 0;
  // The k-th derivative at t (k = 0: the function).
  virtual double get_value(int k, double t) const = 0;

protected:
  ~Root_finder_function() = default;
};

// a·t³ + b·t² + c·t + d, searched as a monotone function between breakpoints
// the caller already knows.
class Cubic_root_finder_function final : public Root_finder_function {
public:
  Cubic_root_finder_function(double a, double b, double c, double d) : a_(a), b_(b), c_(c), d_(d) {}
  int get_max_derivative() const override { return 1; }
  double get_value(int k, double t) const override
  {
    return k == 1 ? 0.0 : ((a_ * t + b_) * t + c_) * t + d_;
  }

private:
  double a_, b_, c_, d_;
};

class Root_finder {
public:
  // Roots in ascending order; returns how many there are, which may exceed
  // max_roots (only the first max_roots are stored). Tolerances default to
  // 4ε relative and 4ε·(|vmin| + |vmax|) absolute.
  static int solve(const Root_finder_function* f, const Envelope_1D& range, int max_roots,
                   double* roots);
  static int solve(double rel_tol, double abs_tol, const Root_finder_function* f,
                   const Envelope_1D& range, int max_roots, double* roots);

  // The closed-form solvers on exact copies of the coefficients: a·t + b,
  // a·t² + b·t + c, a·t³ + b·t² + c·t + d. Every result slot is written
  // (0.0 where the solver found nothing); −1 means every t is a root.
  static int monic_real_roots(double a, double b, const Envelope_1D& range, double& root);
  static int quadratic_real_roots(double a, double b, double c, const Envelope_1D& range,
                                  double* roots);
  static int cubic_real_roots(double a, double b, double c, double d, const Envelope_1D& range,
                              double* roots);
};

class Root_finder_helper {
public:
  static int solve_(double rel_tol, double abs_tol, const Root_finder_function* f,
                    const Envelope_1D& range, int max_roots, double* roots);
  // Brent's method on the order-k derivative: 1 when x is a root (fx the
  // value there), 0 when the range shows no sign change. Throws an internal
  // error after 66 steps without convergence.
  static int brent_(const Root_finder_function* f, int k, const Envelope_1D& range, double rel_tol,
                    double abs_tol, double& x, double& fx);
};

} // namespace Geometry
} // namespace Wexo_ostrel
