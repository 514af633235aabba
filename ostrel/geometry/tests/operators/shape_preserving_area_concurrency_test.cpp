// Shape-preserving area: lon/lat rectangles on geographic and Mercator maps
// against Planimeter's rhumb areas, equal-area maps against their planar
// area, the fixed equal-area systems and their cache.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in shape_preserving_area_test.cpp.

#include <gtest/gtest.h>

#include "shape_preserving_area_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

using namespace geoarea_shapes;

TEST(Shape_preserving_area_concurrency, eight_threads_on_two_datums)
{
  // Requests for the same fixed system on alternating datums replace the
  // cached entry over and over; no result may depend on which thread built
  // the system it used. The polar rectangle goes to the north polar slot,
  // the UTM rectangle (non-pannable) to the slot centred on 90°W.
  struct Case {
    std::shared_ptr<Spatial_reference> sr;
    std::shared_ptr<Polygon> polygon;
    double expected;
  };
  const auto polar = rectangle(0, 80, 30, 88);
  const auto utm = rectangle(400000, 4000000, 600000, 4800000);
  std::vector<Case> cases = {{Spatial_reference::create(4326), polar, 0},
                             {Spatial_reference::create(4267), polar, 0},
                             {Spatial_reference::create(32614), utm, 0},
                             {Spatial_reference::create(26714), utm, 0}};
  for (Case& c : cases)
    c.expected = sp_area(*c.polygon, c.sr);
  EXPECT_NE(cases[0].expected, cases[1].expected);
  EXPECT_NE(cases[2].expected, cases[3].expected);
  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) {
      }
      for (int i = 0; i < 8; ++i) {
        const Case& c = cases[(t + i) % cases.size()];
        if (sp_area(*c.polygon, c.sr) != c.expected)
          ++mismatches;
      }
    });
  go = true;
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(mismatches.load(), 0);
}
