// Small helpers for tests that call projection module functions directly.
#ifndef PE_TESTS_PROJECTIONS_MODULE_TEST_SUPPORT_H
#define PE_TESTS_PROJECTIONS_MODULE_TEST_SUPPORT_H

#include <cmath>
#include <vector>

#include "pe/pe_object.h"
#include "pe/projection_module.h"

namespace pe_test {

constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180.0;
constexpr double wgs84_a = 6378137.0;
constexpr double wgs84_e2 = 0.0066943799901413165;

// A parameter array with every slot 0 except the scale factor (1).
struct Parameters {
  double p[PE_PARM_MAX] = {0};
  Parameters() { p[5] = 1.0; }
  Parameters &set(int slot, double value) {
    p[slot] = value;
    return *this;
  }
};

// Constants of a module built once and kept for the test.
struct Loaded_constants {
  pe_constants_t *c = nullptr;
  int n = 0;
  Loaded_constants(pe_prj_constants_func make, const double sphere[2], const double parm[PE_PARM_MAX]) {
    c = pe_constants_new();
    // A module that keeps no constants has no constants function.
    n = make != nullptr ? make(c, sphere, parm) : 0;
  }
  ~Loaded_constants() { pe_constants_del(c); }
  const int32_t *ivals() const { return pe_constants_ivals(c); }
  const double *dvals() const { return pe_constants_dvals(c); }
};

inline std::vector<double> flatten(const double (*coord)[2], int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    v.push_back(coord[i][0]);
    v.push_back(coord[i][1]);
  }
  return v;
}

}  // namespace pe_test

#endif
