// Brent's root finder on the fixed interval [0, pi/2].
//
// With f(0) and f(pi/2) of opposite signs the bracket shrinks until the
// tolerance is met. Callers outside that contract (no sign change, or an f
// that returns NaN) must still get an answer in bounded time: the loop is
// capped, a NaN value of f ends it with NaN, and the cap returns the best
// point found.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

constexpr double tau = 5.580589596813811e-15;  // (pi/2) 2^-48
constexpr int max_steps = 500;

bool same_sign(double x, double y) { return (x > 0.0 && y > 0.0) || (x < 0.0 && y < 0.0); }

}  // namespace

extern "C" {

double pe_zeroin(void *data, double (*f)(double x, void *data)) {
  if (f == nullptr) return nan();
  double a = 0.0, fa = f(a, data);
  double b = half_pi, fb = f(b, data);
  double c = a, fc = fa;
  double e = b - a;  // step before the last one
  double d = e;      // last step
  for (int step = 0; step < max_steps; ++step) {
    if (std::isnan(fa) || std::isnan(fb)) return nan();
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    double m = (c - b) * 0.5;
    if (std::fabs(m) <= tau || fb == 0.0 || std::fabs(fb) <= eps48) return b;
    if (std::fabs(e) >= tau && std::fabs(fb) < std::fabs(fa)) {
      double r = fb / fa;
      double p, q;
      if (eq(a, c)) {
        p = 2.0 * m * r;
        q = 1.0 - r;
      } else {
        double q1 = fa / fc, r1 = fb / fc;
        p = r * (2.0 * m * q1 * (q1 - r1) - (b - a) * (r1 - 1.0));
        q = (q1 - 1.0) * (r1 - 1.0) * (r - 1.0);
      }
      if (p > 0.0)
        q = -q;
      else
        p = -p;
      double s = e;
      e = d;
      if (2.0 * p < 3.0 * m * q - std::fabs(tau * q) && 2.0 * p < std::fabs(s * q)) {
        d = p / q;
      } else {
        d = m;
        e = d;
      }
    } else {
      d = m;
      e = d;
    }
    if (std::fabs(d) < tau) d = d >= 0.0 ? tau : -tau;
    a = b;
    fa = fb;
    b += d;
    fb = f(b, data);
    if (same_sign(fb, fc)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
  }
  return b;
}

}  // extern "C"
