// Several readers fill the caches of one fresh polygon at the same time: all
// see the same measures, and ThreadSanitizer sees no race between the lazy
// updates and the readers of the path flags.
#include "geometry/polygon.h"
#include "model/multi_path_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;

TEST(Path_measures_concurrency, fresh_polygon_measured_by_many_threads)
{
  constexpr int threads = 6;
  for (int round = 0; round < 20; ++round) {
    // An exterior ring of 200 vertices and a square hole.
    Polygon g;
    std::vector<Point_2D> ring;
    for (int i = 0; i < 200; ++i) {
      const double a = -2.0 * 3.141592653589793 * i / 200; // clockwise
      ring.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    g.add_path(ring.data(), 200, true);
    const Point_2D hole[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    g.add_path(hole, 4, true);
    const auto& m = static_cast<const Multi_path_impl&>(*g.get_impl_());

    struct Seen {
      double area = 0, length = 0;
      bool exterior0 = false, exterior1 = true, closed = false;
      int count = -1;
    };
    std::vector<Seen> seen(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < threads) {
        }
        Seen& s = seen[t];
        // Different threads start with different caches.
        if (t % 3 == 0) {
          s.exterior0 = m.is_exterior_ring(0);
          s.area = g.calculate_area_2D();
        } else if (t % 3 == 1) {
          s.area = g.calculate_area_2D();
          s.exterior0 = m.is_exterior_ring(0);
        }
        s.length = g.calculate_length_2D();
        s.closed = m.is_closed_path(1); // reads the path flags without a lock
        s.exterior0 = m.is_exterior_ring(0);
        s.exterior1 = m.is_exterior_ring(1);
        s.count = m.get_OGC_polygon_count();
        s.area = g.calculate_area_2D();
      });
    }
    for (auto& th : pool)
      th.join();
    for (int t = 0; t < threads; ++t) {
      EXPECT_EQ(seen[t].area, seen[0].area);
      EXPECT_EQ(seen[t].length, seen[0].length);
      EXPECT_TRUE(seen[t].exterior0);
      EXPECT_FALSE(seen[t].exterior1);
      EXPECT_TRUE(seen[t].closed);
      EXPECT_EQ(seen[t].count, 1);
    }
    EXPECT_NEAR(seen[0].area, 200 * 50 * std::sin(2 * 3.141592653589793 / 200) - 4, 1e-9);
  }
}
