// Fixtures shared by coordsys_test.cpp and coordsys_concurrency_test.cpp.
#pragma once

#include "../support/pe_owner.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *kGcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],AUTHORITY[\"EPSG\",4326]]";

// Atomic because the callback can run on several threads at once.
std::atomic<int> g_const_calls{0};

// What fake_constants returns; a negative value makes it fail without setting constants. It is a
// plain int, so set it before starting threads.
int g_const_result = 0;

// The sleep holds the first call open long enough for other threads to arrive while loading is
// under way.
inline int fake_constants(pe_constants_t *c, const double *, const double *) {
  ++g_const_calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (g_const_result >= 0)
    pe_constants_dvals_set(c, static_cast<double *>(pe_allocate_rtn(8 * sizeof(double))));
  return g_const_result;
}

inline int fake_fwd(const double *, const double *, int n, double (*)[2], const int32_t *, const double *) {
  return n;
}

// The custom projection routes constant loading to fake_constants, which lets a test count the
// calls. The parameter slots are all passed as null.
inline pe_projcs_t *custom_projcs() {
  pe_projection_t *pr = pe_projection_new_extended("My_Projection", fake_fwd, fake_fwd, nullptr, nullptr,
                                                   nullptr, nullptr, fake_constants, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_geogcs_t *g = pe_geogcs_from_string(kGcs);
  return pe_projcs_new("Custom", g, pr, parms, pe_linunit_new("Meter", 1.0));
}

}  // namespace
