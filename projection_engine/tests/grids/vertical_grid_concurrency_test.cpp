// Vertical grids on small synthesized files of every format and byte order:
// heights through the method records in memory and on demand, wrapping and
// snapping, empty values, the interpolation kernels, extents, writers,
// listings, untrusted headers and PROJ's vgridshift on the same nodes.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in vertical_grid_test.cpp.
#include <gtest/gtest.h>

#include "vertical_grid_fixture.h"

namespace {

using pe_test::Data_home;

using pe_test::file_bytes;

using pe_test::text_of;

using pe_test::Vertical_grid;

TEST(Vertical_grid_concurrency, threads_share_one_on_demand_grid) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 8, g.nrows = 8;
  g.value = [](double lat, double lon) { return lat * 0.3 + std::sin(lon); };
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "g.vtd")));
  Vertical demand("VTGridFile", "g", 0, 4), memory("VTGridFile", "g", 1, 4);
  ASSERT_EQ(demand.status, 1);
  ASSERT_EQ(memory.status, 1);
  constexpr int kPoints = 300;
  auto point = [](int i, double &lon, double &lat) {
    lon = -2 + 6.9 * i / kPoints;
    lat = 40 + 6.9 * (i % 13) / 13.0;
  };
  std::vector<double> expected(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    double lon, lat, z = 0;
    point(i, lon, lat);
    ASSERT_EQ(memory.run(0, lon, lat, z), 1);
    expected[i] = z;
  }
  const std::vector<int> failures = pe_test::failures_on_threads(kPoints, [&](int i) {
    double lon, lat, z = 0;
    point(i, lon, lat);
    return demand.run(0, lon, lat, z) == 1 && z == expected[i];
  });
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
