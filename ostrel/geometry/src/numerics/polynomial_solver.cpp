// Polynomial_solver: linear, quadratic and cubic roots with error bounds.
// The quadratic uses the cancellation-free pair q/a, c/q; the cubic isolates
// its roots between its critical points and brackets each one.
#include "numerics/polynomial_solver.h"

#include "geometry/geometry_exception.h"
#include "numerics/root_finder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Horner's scheme on plain double coefficients: the errors the original coefficients carry do not
// enter here, and the Newton wrappers add them in their shift term.
E_coordinate quadratic_at(const E_coordinate& x, double a, double b, double c)
{
  return (E_coordinate(a) * x + E_coordinate(b)) * x + E_coordinate(c);
}

E_coordinate cubic_at(const E_coordinate& x, double a, double b, double c, double d)
{
  return ((E_coordinate(a) * x + E_coordinate(b)) * x + E_coordinate(c)) * x + E_coordinate(d);
}

// Newton's iteration on p from x0; on success x and the derivative of the
// last step are left in x and dp.
template <class Value, class Slope>
bool newton(double x0, Value value, Slope slope, E_coordinate& x, E_coordinate& p, E_coordinate& dp)
{
  x = E_coordinate(x0);
  p = value(x);
  for (int step = 1; step <= 100; ++step) {
    dp = slope(x);
    // A flat slope, as at a double root, would make the step meaningless; the callers then keep
    // the root they had.
    if (dp.is_zero())
      return false;
    x = E_coordinate(x.value() - p.value() / dp.value());
    p = value(x);
    // An exact zero ends the iteration at once, while a value that is zero only within its error
    // is accepted from the fifth step on, giving the iteration time to settle.
    if (p.value() == 0.0 || (step >= 5 && p.is_zero()))
      return true;
  }
  return false;
}

} // namespace

int Polynomial_solver::monic_real_roots(const E_coordinate& a, const E_coordinate& b,
                                        const Envelope_1D& range, E_coordinate& root)
{
  // When a is indistinguishable from zero the division is skipped and b alone decides between no
  // root and all of them.
  if (a.is_zero())
    return b.is_zero() ? -1 : 0;
  root = -b / a;
  return root.intersects(range) ? 1 : 0;
}

int Polynomial_solver::quadratic_real_roots(const E_coordinate& a, const E_coordinate& b,
                                            const E_coordinate& c, const Envelope_1D& range,
                                            E_coordinate* roots)
{
  // An exact test, so a tiny non-zero a still takes the quadratic path. The linear result is
  // passed on unchanged, including −1, so callers must not take the result as a plain count.
  if (a.value() == 0.0)
    return monic_real_roots(b, c, range, roots[0]);
  E_coordinate disc = b * b - (a * c) * E_coordinate(4.0);
  // Gives up only when the discriminant is negative beyond its error; one that is negative within
  // rounding still goes on to yield a root.
  if (0.0 - disc.value() > disc.error())
    return 0;
  E_coordinate root_disc = disc;
  root_disc.sqrt();
  E_coordinate q = b;
  // The root is added with the sign of b, so no cancellation occurs. For t² − 3t + 2 the
  // discriminant is 1, q = −0.5 · (−3 − 1) = 2, and the roots are q/a = 2 and c/q = 1, swapped at
  // the end into 1, 2.
  if (b.value() < 0.0)
    q -= root_disc;
  else
    q += root_disc;
  q *= E_coordinate(-0.5);

  // Newton runs only if the polynomial at r is not already zero within its error; if it fails, r
  // keeps its closed-form value.
  auto refine = [&](E_coordinate& r) {
    if (!quadratic_at(E_coordinate(r.value()), a.value(), b.value(), c.value()).is_zero())
      Polynomial_solver_helper::iterative_quadratic_real_root_single(r, a, b, c, r);
  };
  roots[0] = q / a;
  refine(roots[0]);
  int count = roots[0].intersects(range) ? 1 : 0;
  // Stops here when both roots coincide; a zero q would also make the c / q below a division by
  // zero.
  if (disc.value() == 0.0 || q.value() == 0.0)
    return count;
  // If the first root was out of range, count is 0 and this reuses its slot.
  roots[count] = c / q;
  refine(roots[count]);
  if (roots[count].intersects(range))
    ++count;
  if (count == 2 && roots[0].value() > roots[1].value())
    std::swap(roots[0], roots[1]);
  return count;
}

int Polynomial_solver::cubic_real_roots(const E_coordinate& a, const E_coordinate& b,
                                        const E_coordinate& c, const E_coordinate& d,
                                        const Envelope_1D& range, E_coordinate* roots)
{
  if (a.value() == 0.0)
    return quadratic_real_roots(b, c, d, range, roots);
  return Polynomial_solver_helper::cubic_real_roots_iterations(a, b, c, d, range, roots);
}

int Polynomial_solver_helper::cubic_real_roots_iterations(
    const E_coordinate& a, const E_coordinate& b, const E_coordinate& c, const E_coordinate& d,
    const Envelope_1D& range, E_coordinate* roots)
{
  // No shortcut at the inflection point: a root there may be the middle one
  // of three, and the bracketing below finds it with the others.
  E_coordinate critical[2] = {E_coordinate(0.0), E_coordinate(0.0)};
  // The roots of the derivative 3a·t² + 2b·t + c. Between neighbouring ones the cubic is monotone,
  // so a piece holds at most one root.
  int m = Polynomial_solver::quadratic_real_roots(a * E_coordinate(3.0), b * E_coordinate(2.0), c,
                                                  range, critical);
  for (int i = 0; i < m; ++i) {
    const E_coordinate x(critical[i].value());
    if (!cubic_at(x, a.value(), b.value(), c.value(), d.value()).is_zero())
      continue;
    // A double root at x; the third root follows from the sum of the roots.
    E_coordinate r3 = E_coordinate(-2.0) * x - b / a;
    int count = 0;
    if (range.vmin <= x.value() && x.value() <= range.vmax)
      roots[count++] = x;
    // A triple root is still one root.
    bool same = std::fabs(r3.value() - x.value()) <= r3.error();
    if (r3.intersects(range) && !(count == 1 && same))
      roots[count++] = r3;
    if (count == 2 && roots[0].value() > roots[1].value())
      std::swap(roots[0], roots[1]);
    return count;
  }

  // Two range ends and at most two critical points make at most three pieces, matching the three
  // slots of roots.
  double breaks[4];
  int n = 0;
  breaks[n++] = range.vmin;
  breaks[n++] = range.vmax;
  for (int i = 0; i < m; ++i)
    breaks[n++] = critical[i].value();
  std::sort(breaks, breaks + n);

  int count = 0;
  for (int j = 1; j < n; ++j) {
    // A critical point can meet the range through its error alone and lie just outside it. Pieces
    // ending at or before vmin are skipped here, and the stop at vmax drops those beyond.
    if (!(breaks[j] > range.vmin))
      continue;
    E_coordinate r;
    if (iterative_cubic_real_root_single2(breaks[j - 1], breaks[j], a, b, c, d, r)) {
      // A root lying on a break can turn up in both neighbouring pieces. The pieces ascend, so
      // comparing with the last root kept is enough.
      bool duplicate = count > 0 && std::fabs(r.value() - roots[count - 1].value()) <=
                                        r.error() + roots[count - 1].error();
      if (duplicate)
        continue;
      if (count == 3)
        throw_internal_error_exception("cubic_polynomial_solver_too_many_roots");
      roots[count++] = r;
    }
    if (breaks[j] == range.vmax)
      break;
  }
  return count;
}

bool Polynomial_solver_helper::iterative_quadratic_real_root_single(const E_coordinate& x0,
                                                                    const E_coordinate& a,
                                                                    const E_coordinate& b,
                                                                    const E_coordinate& c,
                                                                    E_coordinate& root)
{
  const double av = a.value(), bv = b.value(), cv = c.value();
  E_coordinate x, p, dp;
  bool ok = newton(
      x0.value(), [&](const E_coordinate& t) { return quadratic_at(t, av, bv, cv); },
      [&](const E_coordinate& t) { return E_coordinate(bv) + t * E_coordinate(2.0 * av); }, x, p,
      dp);
  if (!ok)
    return false;
  // Coefficient errors and what is left of p at x, moved to t through the
  // slope.
  double ax = std::fabs(x.value());
  // The uncertainty of p at x: coefficient errors weighted by powers of |x|, plus the residual and
  // its rounding. Dividing by the slope turns it into a distance in t, so a shift of 1e-12 at
  // slope 2 gives 5e-13. The slope is non-zero because newton() fails otherwise.
  double shift = c.error() + (b.error() + a.error() * ax) * ax + std::fabs(p.value()) + p.error();
  root = E_coordinate(x.value(), shift / std::fabs(dp.value()));
  return true;
}

bool Polynomial_solver_helper::iterative_cubic_real_root_single(
    const E_coordinate& x0, const E_coordinate& a, const E_coordinate& b, const E_coordinate& c,
    const E_coordinate& d, E_coordinate& root)
{
  const double av = a.value(), bv = b.value(), cv = c.value(), dv = d.value();
  E_coordinate x, p, dp;
  bool ok = newton(
      x0.value(), [&](const E_coordinate& t) { return cubic_at(t, av, bv, cv, dv); },
      [&](const E_coordinate& t) {
        return E_coordinate(cv) + t * (E_coordinate(2.0 * bv) + E_coordinate(3.0 * av) * t);
      },
      x, p, dp);
  if (!ok)
    return false;
  double ax = std::fabs(x.value());
  // Same first-order estimate as in the quadratic case, with Horner's scheme in |x| weighting the
  // error of a by |x|³, of b by |x|² and of c by |x|.
  double shift = d.error() + (c.error() + (b.error() + a.error() * ax) * ax) * ax +
                 std::fabs(p.value()) + p.error();
  root = E_coordinate(x.value(), shift / std::fabs(dp.value()));
  return true;
}

bool Polynomial_solver_helper::iterative_cubic_real_root_single2(
    double lo, double hi, const E_coordinate& a, const E_coordinate& b, const E_coordinate& c,
    const E_coordinate& d, E_coordinate& root)
{
  Cubic_root_finder_function f(a.value(), b.value(), c.value(), d.value());
  double found[10];
  int n = Root_finder::solve(&f, Envelope_1D(lo, hi), 10, found);
  // The caller passes a monotone piece, so one root is the only useful outcome; for another count
  // root stays untouched.
  if (n != 1)
    return false;
  root = E_coordinate(found[0], 0.0);
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
