// The block sine and cosine, compiled once: each block function holds its
// kernels inlined whole, whichever point loop calls it (inlined into a
// caller, the kernels were split off as calls that pass the lanes through
// memory).
#include <cmath>
#include <cstddef>

#include "numerics/bounded_trig.h"

namespace pe_math {

// sine[i] = sin(x[i]) for i < n, four at a time. x must not overlap sine:
// the points outside the bound are taken from it again at the end.
void sin_block(const double *x, double *sine, std::size_t n) {
  map_lanes(
      x, sine, n, [](auto v) { return sin_bounded(v); }, [](auto v) { return vabs(v) <= trig_bound; },
      [](double v) { return std::sin(v); });
}

// sine[i], cosine[i] = sin(x[i]), cos(x[i]) for i < n; x overlaps neither
// output.
void sin_cos_block(const double *x, double *sine, double *cosine, std::size_t n) {
  std::size_t i = 0;
  int outside = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes v(x[i], x[i + 1], x[i + 2], x[i + 3]);
    outside |= lane_bits(vabs(v) <= trig_bound) ^ 0xF;
    Lanes s, c;
    sin_cos_bounded(v, s, c);
    s.store(sine + i);
    c.store(cosine + i);
  }
  for (; i < n; ++i) {
    outside |= !(std::fabs(x[i]) <= trig_bound);
    sin_cos_bounded(x[i], sine[i], cosine[i]);
  }
  if (outside == 0) return;
  for (std::size_t j = 0; j < n; ++j) {
    double v = x[j];
    if (!(std::fabs(v) <= trig_bound)) {
      sine[j] = std::sin(v);
      cosine[j] = std::cos(v);
    }
  }
}

}  // namespace pe_math
