// Threads measuring equal Bezier curves and elliptic arcs at once: they
// share constants through the curve data cache and through copies, and
// every one must see the same lengths.
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/polygon.h"

#include "curves/cubic_bezier_helper.h"
#include "curves/curve_data_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;

TEST(Curve_data_cache_concurrency, threads_share_constants_of_equal_curves)
{
  auto curve = [](int i) {
    return Cubic_bezier(Point_2D(0, 0), Point_2D(1, 2 + i % 7), Point_2D(3, 2), Point_2D(4, 0));
  };
  std::vector<double> expected;
  for (int i = 0; i < 7; ++i) {
    // Fresh objects with their own integration, outside the threads.
    Cubic_bezier c = curve(i);
    expected.push_back(Cubic_bezier::Helper::calculate_sub_length_internal_(c, 0, 1, 1e-15, 1e-15));
  }
  const Cubic_bezier shared = curve(3);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        Cubic_bezier c = curve(i + t);
        if (std::fabs(c.calculate_length_2D() - expected[(i + t) % 7]) > 1e-10)
          ++mismatches;
        Cubic_bezier copy(shared); // shares the pointer under the lock
        if (std::fabs(copy.calculate_length_2D() - expected[3]) > 1e-10)
          ++mismatches;
        if (i % 50 == 0)
          Curve_data_cache_2d::get_instance().trim_excess();
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(Curve_data_cache_concurrency, threads_share_constants_of_equal_arcs)
{
  auto arc = [](int i) {
    Elliptic_arc a;
    a.construct_elliptic_arc(2.0, 0.2 + 0.1 * (i % 5), Point_2D(1, -1), 0.25, 2.5, 0.3);
    return a;
  };
  std::vector<double> expected;
  for (int i = 0; i < 5; ++i)
    expected.push_back(arc(i).calculate_length_2D());
  const Elliptic_arc shared = arc(2);
  shared.calculate_length_2D(); // its copies take the constants under the lock
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        Elliptic_arc a = arc(i + t);
        if (a.calculate_length_2D() != expected[(i + t) % 5])
          ++mismatches;
        Elliptic_arc copy(shared);
        if (copy.t_to_length(1.0) != expected[2])
          ++mismatches;
        if (i % 50 == 0)
          Curve_data_cache_2d::get_instance().trim_excess();
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(mismatches.load(), 0);
}
