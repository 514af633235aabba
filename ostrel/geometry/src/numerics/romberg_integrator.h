// Romberg integration: trapezoid sums on halving steps, extrapolated to step
// zero by Neville's scheme over the last nOrder levels. Curve lengths use it
// on smooth monotone pieces, where it converges in a few levels.
#pragma once

#include "geometry/geometry_exception.h"
#include "numerics/kahan_summator.h"

#include <cmath>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geometry {

template <class F, int nOrder>
class Romberg_integrator {
public:
  static constexpr int max_levels = 32;

  static double integrate_by_romberg_impl_(double x_from, double x_to, const F& f, double rel_tol,
                                           double abs_tol)
  {
    if (x_to < x_from)
      throw std::invalid_argument("xTo < xFrom");
    if (x_to == x_from)
      return 0.0;
    double h[max_levels + 1];
    double s[max_levels + 1];
    const double width = x_to - x_from;
    double sum = 0.0;
    double ss = 0.0;
    long long m = 1;
    h[0] = 1.0;
    for (int j = 0; j < max_levels; ++j) {
      if (j == 0) {
        sum = width / 2 * (f(x_from) + f(x_to));
      } else {
        Kahan_summator mid(0.0);
        for (long long i = 1; i <= m; ++i)
          mid.add(f(x_from + (static_cast<double>(i) - 0.5) * width / static_cast<double>(m)));
        sum = (sum + width * mid.get_result() / static_cast<double>(m)) / 2;
        m *= 2;
      }
      s[j] = sum;
      if (j + 1 >= nOrder) {
        double dss;
        ss = extrapolate_to_zero_(h + j + 1 - nOrder, s + j + 1 - nOrder, dss);
        if (std::fabs(dss) <= abs_tol + rel_tol * std::fabs(ss))
          return ss;
      }
      h[j + 1] = h[j] / 4;
    }
    return ss;
  }

private:
  // Neville's polynomial through (xa[i], ya[i]) evaluated at 0; dy receives
  // the last correction as the error estimate.
  static double extrapolate_to_zero_(const double* xa, const double* ya, double& dy)
  {
    double c[nOrder], d[nOrder];
    int ns = 0;
    double dif = std::fabs(xa[0]);
    for (int i = 0; i < nOrder; ++i) {
      double dift = std::fabs(xa[i]);
      if (dift < dif) {
        ns = i;
        dif = dift;
      }
      c[i] = ya[i];
      d[i] = ya[i];
    }
    double y = ya[ns--];
    dy = 0.0;
    for (int m = 1; m < nOrder; ++m) {
      for (int i = 0; i < nOrder - m; ++i) {
        double ho = xa[i];
        double hp = xa[i + m];
        double w = c[i + 1] - d[i];
        double den = ho - hp;
        if (den == 0.0)
          throw_internal_error_exception("");
        den = w / den;
        d[i] = hp * den;
        c[i] = ho * den;
      }
      dy = 2 * (ns + 1) < nOrder - m ? c[ns + 1] : d[ns--];
      y += dy;
    }
    return y;
  }
};

} // namespace Geometry
} // namespace Wexo_ostrel
