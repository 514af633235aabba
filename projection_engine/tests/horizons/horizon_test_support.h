// What the horizon tests share: the WGS 84 and spherical spheroid pairs and
// an owner of one horizon array.
#ifndef PE_TESTS_HORIZONS_HORIZON_TEST_SUPPORT_H
#define PE_TESTS_HORIZONS_HORIZON_TEST_SUPPORT_H

#include "pe/pe_horizon.h"

namespace pe_test {

constexpr double kPi = 3.141592653589793, kHalfPi = kPi / 2, kDeg = kPi / 180;
constexpr double kA = 6378137.0, kE2 = 0.0066943799901413165;  // WGS 84
constexpr double kSphere[2] = {kA, 0.0};
constexpr double kEllipsoid[2] = {kA, kE2};

// Frees the array at the end of the test; x and y of vertex i of the
// record r.
struct Horizon {
  pe_horizon_t *h;
  explicit Horizon(pe_horizon_t *p) : h(p) {}
  ~Horizon() { pe_horizon_del(h); }
  Horizon(const Horizon &) = delete;
  Horizon &operator=(const Horizon &) = delete;
  double x(int i, int r = 0) const { return h[r].coord[2 * i]; }
  double y(int i, int r = 0) const { return h[r].coord[2 * i + 1]; }
};

}  // namespace pe_test

#endif
