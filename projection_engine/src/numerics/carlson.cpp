// The arithmetic-geometric mean and Carlson's symmetric elliptic integrals
// RF, RD, RC and RJ by the duplication method.
//
// The duplication loops shrink the spread of their arguments by four per step,
// so finite arguments stop after a few steps. A non-finite argument, or a
// degenerate set that never meets the stopping test, gives NaN: the loops are
// capped so that no input can keep them running.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

// Each integral replaces its arguments by closer ones until their relative deviations from a
// weighted mean are tiny, then finishes with a short series about that mean. pe_rd and pe_rj also
// add up one term per step, weighted by 1, 1/4, 1/16 and so on, and pe_rj takes its term from
// pe_rc. pe_agm works separately, filling arrays that the caller owns.
constexpr int max_duplications = 100;

bool finite3(double x, double y, double z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

extern "C" {

// The caller sets a[0] and b[0]; c[0] is not touched. Returns the index of the last entry filled,
// or count - 1 if the tolerance is not met. From a = 1, b = 0.5 the first step gives a = 0.75, b =
// 0.7071, c = 0.25, and the second c = 0.0214.
int pe_agm(double a[], double b[], double c[], int count) {
  int i;
  for (i = 1; i < count; ++i) {
    a[i] = (a[i - 1] + b[i - 1]) * 0.5;
    b[i] = std::sqrt(a[i - 1] * b[i - 1]);
    c[i] = (a[i - 1] - b[i - 1]) * 0.5;
    if (std::fabs(c[i]) < eps48) return i;
  }
  return count - 1;
}

double pe_rf(double x, double y, double z) {
  if (!finite3(x, y, z)) return nan();
  for (int step = 0; step <= max_duplications; ++step) {
    double mu = (x + y + z) / 3.0;
    double dx = 1.0 - x / mu;
    double dy = 1.0 - y / mu;
    double dz = 1.0 - z / mu;
    if (std::fabs(dx) < 1e-4 && std::fabs(dy) < 1e-4 && std::fabs(dz) < 1e-4) {
      // The three deviations add up to zero, so dx dy - dz^2 equals the sum of their pairwise
      // products. The series drops terms from the sixth degree on, about 1e-24 at this tolerance.
      double e2 = dx * dy - dz * dz;
      double e3 = dx * dy * dz;
      return (1.0 + (0.041666666666666664 * e2 - 0.1 - 0.06818181818181818 * e3) * e2 +
              0.07142857142857142 * e3) /
             std::sqrt(mu);
    }
    double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    double lambda = sy * sz + (sy + sz) * sx;
    // The step leaves RF unchanged, so no factor is carried. From (0, 1, 1) lambda is 1 and the
    // arguments become (0.25, 0.5, 0.5).
    x = (x + lambda) * 0.25;
    y = (y + lambda) * 0.25;
    z = (z + lambda) * 0.25;
  }
  return nan();
}

// Symmetric in x and y only: z has weight three in the mean and is the divisor in the summed term.
double pe_rd(double x, double y, double z) {
  if (!finite3(x, y, z)) return nan();
  double sum = 0.0;
  double f = 1.0;
  for (int step = 0; step <= max_duplications; ++step) {
    double mu = (x + y + 3.0 * z) / 5.0;
    double dx = (mu - x) / mu;
    double dy = (mu - y) / mu;
    double dz = (mu - z) / mu;
    if (std::fabs(dx) < 1e-4 && std::fabs(dy) < 1e-4 && std::fabs(dz) < 1e-4) {
      double ea = dx * dy;
      double eb = dz * dz;
      double ec = ea - eb;
      double ed = ea - 6.0 * eb;
      double ee = ed + ec + ec;
      return 3.0 * sum +
             f *
                 (1.0 +
                  ed * (-0.21428571428571427 + 0.10227272727272728 * ed - 0.17307692307692307 * dz * ee) +
                  dz * (0.16666666666666666 * ee +
                        dz * (-0.4090909090909091 * ec + dz * 0.11538461538461539 * ea))) /
                 (mu * std::sqrt(mu));
    }
    double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    double lambda = sy * sz + (sy + sz) * sx;
    // Uses this step's z, lambda and f, so it must come before they are updated.
    sum += f / (sz * (z + lambda));
    f *= 0.25;
    x = (x + lambda) * 0.25;
    y = (y + lambda) * 0.25;
    z = (z + lambda) * 0.25;
  }
  return nan();
}

double pe_rc(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return nan();
  for (int step = 0; step <= max_duplications; ++step) {
    double mu = (x + 2.0 * y) / 3.0;
    double s = (y - mu) / mu;
    // x lies twice as far from the mean as y, on the other side, so 5e-5 here holds x to the 1e-4
    // used by the other integrals.
    if (std::fabs(s) < 5e-5) {
      return (1.0 + s * s * (0.3 + s * (0.14285714285714285 + s * (0.375 + s * 0.4090909090909091)))) /
             std::sqrt(mu);
    }
    // Separate roots keep x * y from overflowing for large arguments.
    double lambda = 2.0 * std::sqrt(x) * std::sqrt(y) + y;
    x = (x + lambda) * 0.25;
    y = (y + lambda) * 0.25;
  }
  return nan();
}

// p must be positive. Zero or a negative p makes beta zero or negative, for which pe_rc returns
// NaN, and that carries through the sum.
double pe_rj(double x, double y, double z, double p) {
  if (!finite3(x, y, z) || !std::isfinite(p)) return nan();
  double sum = 0.0;
  double f = 1.0;
  for (int step = 0; step <= max_duplications; ++step) {
    double mu = (x + y + z + 2.0 * p) / 5.0;
    double dx = (mu - x) / mu;
    double dy = (mu - y) / mu;
    double dz = (mu - z) / mu;
    // dp needs no test of its own: dx + dy + dz + 2 dp = 0, so it stays below 1.5e-4.
    if (std::fabs(dx) < 1e-4 && std::fabs(dy) < 1e-4 && std::fabs(dz) < 1e-4) {
      double dp = (mu - p) / mu;
      double ea = dx * (dy + dz) + dy * dz;
      double eb = dx * dy * dz;
      double ec = dp * dp;
      double ed = ea - 3.0 * ec;
      double ee = eb + 2.0 * dp * (ea - ec);
      return 3.0 * sum +
             f *
                 (1.0 + ed * (-0.21428571428571427 + 0.10227272727272727 * ed - 0.17307692307692307 * ee) +
                  eb * (0.16666666666666666 + dp * (-0.2727272727272727 + dp * 0.11538461538461539)) +
                  dp * ea * (0.3333333333333333 - dp * 0.13636363636363635) - 0.3333333333333333 * dp * ec) /
                 (mu * std::sqrt(mu));
    }
    double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    double alpha = p * (sx + sy + sz) + sx * sy * sz;
    alpha *= alpha;
    double lambda = sy * sz + (sy + sz) * sx;
    double beta = p * (p + lambda) * (p + lambda);
    sum += f * pe_rc(alpha, beta);
    f *= 0.25;
    x = (x + lambda) * 0.25;
    y = (y + lambda) * 0.25;
    z = (z + lambda) * 0.25;
    p = (p + lambda) * 0.25;
  }
  return nan();
}

}  // extern "C"
