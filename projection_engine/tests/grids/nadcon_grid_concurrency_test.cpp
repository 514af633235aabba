// NADCON/HARN shift grid pairs on small synthesized grids: interpolation with
// the zero margin, the antimeridian and south-Pacific lookups, the inverse,
// extents, writing, listings and the checks on untrusted headers. Expected
// shifts come from an independent evaluation: bilinear interpolation on the
// node function extended by zeros around the grid.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in nadcon_grid_test.cpp.
#include <gtest/gtest.h>

#include "nadcon_grid_fixture.h"

namespace {

using pe_test::Data_home;

using pe_test::file_bytes;

using pe_test::Nadcon_grid;

using pe_test::text_of;

TEST(Nadcon_grid_concurrency, threads_share_one_on_demand_grid) {
  Data_home home;
  write_pair(home, "nadcon", "conus", Nadcon_grid());
  Loaded demand("conus", 0), memory("conus", 1);
  ASSERT_EQ(demand.status, 1);
  ASSERT_EQ(memory.status, 1);
  constexpr int kPoints = 400;
  std::vector<double> expected(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    double p[1][2] = {{(-100.4 + 3.8 * i / kPoints) * kDeg, (30.1 + 1.8 * (i % 17) / 17.0) * kDeg}};
    ASSERT_EQ(pe_mth_nh_fwd(memory.grid(), 1, p), 1);
    expected[2 * i] = p[0][0];
    expected[2 * i + 1] = p[0][1];
  }
  const std::vector<int> failures = pe_test::failures_on_threads(kPoints, [&](int i) {
    double p[1][2] = {{(-100.4 + 3.8 * i / kPoints) * kDeg, (30.1 + 1.8 * (i % 17) / 17.0) * kDeg}};
    return pe_mth_nh_fwd(demand.grid(), 1, p) == 1 && p[0][0] == expected[2 * i] &&
           p[0][1] == expected[2 * i + 1];
  });
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
