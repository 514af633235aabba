// The block logarithm and exponential, compiled once with their kernels
// inlined whole (see bounded_trig.cpp).
#include <cmath>
#include <cstddef>
#include <limits>

#include "numerics/block_exp_log.h"

namespace pe_math {

// out[i] = log(x[i]) for i < n, four at a time; x does not overlap out.
void log_block(const double *x, double *out, std::size_t n) {
  map_lanes(
      x, out, n, [](auto v) { return log_normal(v); },
      [](auto v) {
        using T = decltype(v);
        return (T(std::numeric_limits<double>::min()) <= v) & (v <= std::numeric_limits<double>::max());
      },
      [](double v) { return std::log(v); });
}

// out[i] = exp(x[i]) for i < n, four at a time; x does not overlap out.
void exp_block(const double *x, double *out, std::size_t n) {
  map_lanes(
      x, out, n, [](auto v) { return exp_bounded(v); },
      [](auto v) {
        using T = decltype(v);
        return (T(exp_low) <= v) & (v <= exp_high);
      },
      [](double v) { return std::exp(v); });
}

}  // namespace pe_math
