// The NTv2 shift on synthesized parent/child/grandchild files: sub-grid
// choice on edges and corners, the zero margin of top-level grids, in-memory
// and on-demand reads, extents, the inverse, unreadable nodes, threads and
// PROJ's interpolator on the same files.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in ntv2_transform_test.cpp.
#include <gtest/gtest.h>

#include "ntv2_transform_fixture.h"

namespace {

using pe_test::Data_home;

using pe_test::Ntv2_file;

using pe_test::Ntv2_subgrid;

TEST(Ntv2_transform_concurrency, threads_share_one_on_demand_file) {
  Data_home home;
  save(home, pe_test::ntv2_tree(), "tree");
  Loaded demand("tree", 0), memory("tree", 1);
  ASSERT_EQ(demand.status, 1);
  ASSERT_EQ(memory.status, 1);
  constexpr int kPoints = 400;
  auto point = [](int i, double p[1][2]) {
    p[0][0] = (-3.9 + 3.8 * i / kPoints) * kDeg;
    p[0][1] = (40.1 + 3.8 * (i % 23) / 23.0) * kDeg;
  };
  std::vector<double> expected(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    double p[1][2];
    point(i, p);
    ASSERT_EQ(pe_ntv2_fwd(memory.grid(), 1, p), 1);
    expected[2 * i] = p[0][0];
    expected[2 * i + 1] = p[0][1];
  }
  const std::vector<int> failures = pe_test::failures_on_threads(kPoints, [&](int i) {
    double p[1][2];
    point(i, p);
    return pe_ntv2_fwd(demand.grid(), 1, p) == 1 && p[0][0] == expected[2 * i] &&
           p[0][1] == expected[2 * i + 1];
  });
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
