// Markers at fixed places of lines: their transforms (scale, turn, place),
// the order of the ends, the marker scale a geometry carries, and that the
// input is left exactly as it was.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in line_marker_placement_test.cpp.

#include "path_fixture.h"
#include "placement_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using cim_test::line;

using Geometry::Point_2D;

using cim_test::expect_placed;

using cim_test::pi;

using cim_test::place;

using cim_test::Placed;

TEST(Line_marker_placement_concurrency, input_stays_as_it_was)
{
  // The ends are found without reversing the caller's paths: a reader on
  // another thread sees the vertices in their order throughout.
  const auto l = line({{0, 0}, {3, 0}, {3, 4}, {10, 4}});
  std::vector<Point_2D> before;
  for (int i = 0; i < l->get_point_count(); ++i)
    before.push_back(l->get_xy(i));
  std::atomic<bool> stop{false};
  int changed = 0;
  std::thread reader([&] {
    while (!stop)
      for (int i = 0; i < l->get_point_count(); ++i)
        if (l->get_xy(i) != before[i])
          ++changed;
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(place(101, {{1, 1}}, {{0, 0}}, true, 2, {l}).size(), 2u);
    EXPECT_EQ(place(104, {{0, 1}}, {{1, 2}}, true, 2, {l}).size(), 1u);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(changed, 0);
}

} // namespace
