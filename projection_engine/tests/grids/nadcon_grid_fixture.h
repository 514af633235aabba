// Fixtures shared by nadcon_grid_test.cpp and nadcon_grid_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "grid_files.h"
#include "grids/nadcon_grid.h"
#include "pe/pe_object.h"

namespace {

using pe_test::Data_home;

using pe_test::file_bytes;

using pe_test::Nadcon_grid;

using pe_test::text_of;

constexpr double kDeg = 0.017453292519943295;

// Exact in single precision and bilinear, so interpolation reproduces them.
inline double las_node(int c, int r) { return 1 + 0.5 * c + 0.25 * r + 0.125 * c * r; }

// At column 2, row 1 this gives 2 - 1.5 + 0.5 + 0.125 = 1.125 where las_node gives 2.5, and
// neither function is symmetric in c and r, so exchanged files or exchanged axes show up as wrong
// shifts.
inline double los_node(int c, int r) { return 2 - 0.75 * c + 0.5 * r + 0.0625 * c * r; }

inline void write_pair(const Data_home &home, const std::string &dir, const std::string &name,
                       const Nadcon_grid &g, double (*las)(int, int) = las_node,
                       double (*los)(int, int) = los_node) {
  // A failed ASSERT_TRUE leaves this helper, not the calling test, and it compiles only because
  // the helper returns void.
  ASSERT_TRUE(g.bytes(name, [&](int c, int r) { return las(c, r); }).save(home.path(dir, name + ".las")));
  ASSERT_TRUE(g.bytes(name, [&](int c, int r) { return los(c, r); }).save(home.path(dir, name + ".los")));
}

// A grid pair loaded into a constants container, unloaded at scope end.
struct Loaded {
  pe_constants_t *c = pe_constants_new();
  int status = 0;
  Loaded(const char *dataset, int in_memory, const pe_gcs_extent_t *extent = nullptr,
         const char *dirs = "nadcon") {
    pe_mth_nh_t *h = pe_mth_nh_open(dataset, dirs);
    // A pair that cannot be opened gives -1, the same value the tests expect for refused headers;
    // otherwise the loader's own code is kept, 1 for success.
    status = h ? pe_mth_nh_load_constants(c, h, in_memory, extent) : -1;
  }
  ~Loaded() {
    // Unloading works through the container, so it has to come before the container is deleted.
    pe_mth_nh_unload_constants(c);
    pe_constants_del(c);
  }
  pe_mth_nh_t *grid() const { return static_cast<pe_mth_nh_t *>(pe_constants_data(c)); }
};

}  // namespace
