// Root_finder: the derivative cascade and Brent's method, plus the double
// forms of the closed-form polynomial solvers.
#include "numerics/root_finder.h"

#include "numerics/e_coordinate.h"
#include "geometry/geometry_exception.h"
#include "numerics/polynomial_solver.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Finds the real roots of a function on a range by working down its derivatives. solve_ starts
// with the two range ends as breakpoints and gives each piece between neighbours to brent_, from
// order get_max_derivative() - 1 down to 0. Roots of one order split the range for the order
// below; those of order 0 are the answer. The polynomial functions at the end instead wrap their
// coefficients in E_coordinate and call Polynomial_solver.
constexpr double eps = E_coordinate::eps_coordinate();
constexpr int max_breakpoints = 64;

// Strict sign: 0 stays 0.
int sign_of(double v)
{
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// A breakpoint list of fixed capacity; the cascade cannot outgrow it for
// functions of moderate degree, and is stopped rather than overrun otherwise.
struct Breakpoints {
  double v[max_breakpoints];
  int n = 0;
  void push(double x)
  {
    if (n == max_breakpoints)
      throw_internal_error_exception(
          "Root_finder: more than 64 breakpoints on one derivative level");
    v[n++] = x;
  }
};

} // namespace

int Root_finder::solve(const Root_finder_function* f, const Envelope_1D& range, int max_roots,
                       double* roots)
{
  double rel_tol = 4.0 * eps;
  double abs_tol = 4.0 * eps * (std::fabs(range.vmin) + std::fabs(range.vmax));
  return Root_finder_helper::solve_(rel_tol, abs_tol, f, range, max_roots, roots);
}

int Root_finder::solve(double rel_tol, double abs_tol, const Root_finder_function* f,
                       const Envelope_1D& range, int max_roots, double* roots)
{
  return Root_finder_helper::solve_(rel_tol, abs_tol, f, range, max_roots, roots);
}

int Root_finder_helper::solve_(double rel_tol, double abs_tol, const Root_finder_function* f,
                               const Envelope_1D& range, int max_roots, double* roots)
{
  int top = f->get_max_derivative();
  // With top = 1 there is a single pass, over the function itself; with top = 0 or less f is not
  // evaluated at all.
  if (top - 1 < 0)
    return 0;
  Breakpoints lists[2];
  Breakpoints* old_list = &lists[0];
  Breakpoints* new_list = &lists[1];
  old_list->push(range.vmin);
  old_list->push(range.vmax);
  int count = 0;
  double last_root = 0.0;
  for (int k = top - 1; k >= 0; --k) {
    if (old_list->n < 2)
      continue;
    new_list->n = 0;
    new_list->push(old_list->v[0]);
    for (int j = 1; j < old_list->n; ++j) {
      Envelope_1D piece(old_list->v[j - 1], old_list->v[j]);
      double x, fx;
      if (brent_(f, k, piece, rel_tol, abs_tol, x, fx) == 1) {
        // A root on a breakpoint is found by the pieces on both sides of it. For t² on [-1, 1]
        // with top = 3, order 1 adds the breakpoint 0, and then [-1, 0] and [0, 1] both return x =
        // 0; the second is within 10·eps of last_root and is not counted.
        if (k == 0 && !(count > 0 && x - last_root <= 10.0 * eps)) {
          if (count < max_roots)
            roots[count] = x;
          ++count;
          last_root = x;
        }
        if (x - new_list->v[new_list->n - 1] > 4.0 * eps && old_list->v[j] - x > 4.0 * eps)
          new_list->push(x);
      }
      double end = old_list->v[j];
      // An end too close to the last kept point replaces it instead of being dropped, so the list
      // still finishes exactly at range.vmax.
      if (end - new_list->v[new_list->n - 1] <= 4.0 * eps)
        new_list->v[new_list->n - 1] = end;
      else
        new_list->push(end);
    }
    std::swap(old_list, new_list);
  }
  return count;
}

int Root_finder_helper::brent_(const Root_finder_function* f, int k, const Envelope_1D& range,
                               double rel_tol, double abs_tol, double& x, double& fx)
{
  auto g = [f, k](double t) { return f->get_value(k, t); };
  double a = range.vmin, b = range.vmax;
  double fa = g(a), fb = g(b);
  // No strict sign change. An exact zero at either end also lands here, and it alone makes the
  // result 1: values 0 and 5 give the end with 0, values 1 and 5 give no root.
  if ((fa >= 0.0 && fb >= 0.0) || (fa <= 0.0 && fb <= 0.0)) {
    if (std::fabs(fa) < std::fabs(fb)) {
      x = a;
      fx = fa;
    } else {
      x = b;
      fx = fb;
    }
    return fx == 0.0 ? 1 : 0;
  }
  if (std::fabs(fa) < std::fabs(fb)) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  // b is the best estimate and a the far end with the opposite sign; c is the previous b and d the
  // one before. d is not read while bisected is true, so its first value does not matter.
  double c = a, fc = fa;
  double d = DBL_MAX;
  bool bisected = true;
  int steps = 0;
  for (;;) {
    double delta = abs_tol + rel_tol * std::fabs(b);
    if (fb == 0.0 || !(std::fabs(a - b) > delta))
      break;
    double s;
    // Three distinct values allow inverse quadratic interpolation. On the first pass c equals a,
    // so the secant step is taken.
    if (fa != fc && fb != fc)
      s = a * fb * fc / ((fa - fb) * (fa - fc)) + b * fa * fc / ((fb - fa) * (fb - fc)) +
          c * fa * fb / ((fc - fa) * (fc - fb));
    else
      s = b - (b - a) * fb / (fb - fa);
    // The estimate must lie between b and the point a quarter of the way from a: with a = 0 and b
    // = 4, between 1 and 4. It must also move less than half of an earlier step, or the bracket is
    // bisected.
    double q = (3.0 * a + b) / 4.0;
    bool between = q < b ? (q < s && s < b) : (b < s && s < q);
    if (!between ||
        (bisected && (std::fabs(s - b) >= std::fabs(b - c) / 2.0 || delta > std::fabs(b - c))) ||
        (!bisected && (std::fabs(s - b) >= std::fabs(c - d) / 2.0 || delta > std::fabs(c - d)))) {
      s = (a + b) / 2.0;
      bisected = true;
    } else {
      bisected = false;
    }
    double fs = g(s);
    if (fs == 0.0) {
      x = s;
      fx = 0.0;
      return 1;
    }
    // A lopsided bracket: try to pull the far end in towards the estimate.
    if (std::fabs(a - s) > 10.0 * std::fabs(s - b)) {
      // With b = 0, s = 0.1 and a = 2 the probe is at 0.3. If the value there has the sign of fa,
      // the bracket shrinks from 2 to 0.3 at once.
      double xp = b + 3.0 * (s - b);
      double fp = g(xp);
      if (sign_of(fp) != 0 && sign_of(fp) == sign_of(fa)) {
        a = xp;
        fa = fp;
      }
    } else if (std::fabs(s - b) > 10.0 * std::fabs(a - s)) {
      double xp = a - 3.0 * (a - s);
      double fp = g(xp);
      if (sign_of(fp) != 0 && sign_of(fp) == sign_of(fb)) {
        b = xp;
        fb = fp;
      }
    }
    // The history must be shifted before b is overwritten below.
    d = c;
    c = b;
    fc = fb;
    if (sign_of(fa) * sign_of(fs) < 0) {
      b = s;
      fb = fs;
    } else {
      a = s;
      fa = fs;
    }
    if (std::fabs(fa) < std::fabs(fb)) {
      std::swap(a, b);
      std::swap(fa, fb);
    }
    if (steps > 64)
      throw_internal_error_exception("");
    ++steps;
  }
  x = b;
  fx = fb;
  return 1;
}

int Root_finder::monic_real_roots(double a, double b, const Envelope_1D& range, double& root)
{
  E_coordinate r(0.0);
  int n = Polynomial_solver::monic_real_roots(E_coordinate(a), E_coordinate(b), range, r);
  root = r.value();
  return n;
}

int Root_finder::quadratic_real_roots(double a, double b, double c, const Envelope_1D& range,
                                      double* roots)
{
  E_coordinate r[2] = {E_coordinate(0.0), E_coordinate(0.0)};
  int n = Polynomial_solver::quadratic_real_roots(E_coordinate(a), E_coordinate(b), E_coordinate(c),
                                                  range, r);
  // Both slots are written whatever n is, so the caller's array needs room for two.
  roots[0] = r[0].value();
  roots[1] = r[1].value();
  return n;
}

int Root_finder::cubic_real_roots(double a, double b, double c, double d, const Envelope_1D& range,
                                  double* roots)
{
  E_coordinate r[3] = {E_coordinate(0.0), E_coordinate(0.0), E_coordinate(0.0)};
  int n = Polynomial_solver::cubic_real_roots(E_coordinate(a), E_coordinate(b), E_coordinate(c),
                                              E_coordinate(d), range, r);
  for (int i = 0; i < 3; ++i)
    roots[i] = r[i].value();
  return n;
}

} // namespace Geometry
} // namespace Wexo_ostrel
