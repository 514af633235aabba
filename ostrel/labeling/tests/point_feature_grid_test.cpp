// The point features' grid against a plain filter: every point whose cell
// meets a window, and so every point inside it, must be handed out once,
// whatever the spread of the points, windows beyond the grid and points
// that are not finite.
#include "point_feature_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

TEST(Point_feature_grid, hands_out_every_point_inside_a_window_once)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<G::Point_2D> points;
    double cell;
  };
  std::mt19937 random(3);
  std::uniform_real_distribution<double> u(0.0, 1000.0), far(-1e7, 1e7);
  std::vector<G::Point_2D> spread, clustered, wide;
  for (int i = 0; i < 500; ++i) {
    spread.emplace_back(u(random), u(random));
    clustered.emplace_back(std::floor(u(random) / 100.0),
                           5.0); // a few points, many times, on a line
    wide.emplace_back(i < 490 ? u(random) : far(random), i < 490 ? u(random) : far(random));
  }
  std::vector<G::Point_2D> with_bad = spread;
  with_bad.insert(with_bad.begin() + 3, {G::Point_2D(nan, 4.0), G::Point_2D(inf, 1.0)});
  const Case cases[] = {
      {"spread", spread, 16.0},
      {"on one line, repeated", clustered, 16.0},
      {"a few far off (the cells grow)", wide, 1.0},
      {"not finite ones are in no cell", with_bad, 16.0},
      {"one point", {G::Point_2D(7.0, 7.0)}, 16.0},
      {"no cell size: one cell", spread, 0.0},
      {"none", {}, 16.0},
  };
  for (const Case& c : cases) {
    L::Point_feature_grid grid;
    grid.build(c.points, c.cell);
    for (int w = 0; w < 300; ++w) {
      const double x = u(random) * 1.4 - 200.0, y = u(random) * 1.4 - 200.0;
      const double side = w % 3 == 0 ? 2e7 : u(random) / 10.0;
      const G::Envelope_2D window(x, y, x + side, y + side);
      std::multiset<std::uint32_t> got;
      std::vector<std::uint32_t> in_order;
      grid.any_near(window, [&](std::uint32_t k) {
        got.insert(k);
        in_order.push_back(k);
        return false;
      });
      // Points at one place share a cell, whose points come in the
      // group's order.
      for (std::size_t a = 0; a < in_order.size(); ++a)
        for (std::size_t b = a + 1; b < in_order.size(); ++b) {
          const G::Point_2D& p = c.points[in_order[a]];
          const G::Point_2D& q = c.points[in_order[b]];
          if (p.x == q.x && p.y == q.y) {
            EXPECT_LT(in_order[a], in_order[b]) << c.name << ": points at one place out of order";
          }
        }
      for (std::uint32_t k : got)
        EXPECT_EQ(got.count(k), 1u) << c.name << ": point " << k;
      for (std::uint32_t k = 0; k < c.points.size(); ++k) {
        const G::Point_2D& p = c.points[k];
        if (p.x >= window.xmin && p.x <= window.xmax && p.y >= window.ymin && p.y <= window.ymax) {
          EXPECT_EQ(got.count(k), 1u) << c.name << ": point " << k << " missed";
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
          EXPECT_EQ(got.count(k), 0u) << c.name << ": point " << k;
        }
      }
    }
    // The walk stops at the first point the caller takes.
    int calls = 0;
    const bool found = grid.any_near(G::Envelope_2D(-1e9, -1e9, 1e9, 1e9), [&](std::uint32_t) {
      ++calls;
      return true;
    });
    EXPECT_EQ(found, !c.points.empty()) << c.name;
    EXPECT_EQ(calls, c.points.empty() ? 0 : 1) << c.name;
  }
}

TEST(Point_feature_grid, windows_whose_edges_sit_on_points_at_cell_sides_hand_them_out)
{
  // Points a few ulps either side of the cells' sides, with cell sizes that
  // are not powers of two, so that where a point is filed and which cells
  // a window reaches both round; windows end exactly on points. The span is
  // 20 cells a side with a point at nearly every corner, few enough cells
  // for the grid to keep the size asked.
  auto step = [](double x, int ulps) {
    for (; ulps > 0; --ulps)
      x = std::nextafter(x, std::numeric_limits<double>::infinity());
    for (; ulps < 0; ++ulps)
      x = std::nextafter(x, -std::numeric_limits<double>::infinity());
    return x;
  };
  std::mt19937 random(5);
  for (const double cell : {0.37, 1.0 / 3.0, 7.3, 47.36, 3e-5})
    for (const double origin : {0.0, 0.3, -1234.5678, 98765.4321, 3.3e7}) {
      const double base = step(origin, -3);
      std::vector<G::Point_2D> points{G::Point_2D(base, base)};
      for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j)
          points.emplace_back(
              step(base + static_cast<double>(i) * cell, static_cast<int>(random() % 5) - 2),
              step(base + static_cast<double>(j) * cell, static_cast<int>(random() % 5) - 2));
      L::Point_feature_grid grid;
      grid.build(points, cell);
      for (const G::Point_2D& p : points)
        for (const G::Envelope_2D& window :
             {G::Envelope_2D(p.x, p.y, p.x, p.y), G::Envelope_2D(p.x - cell, p.y - cell, p.x, p.y),
              G::Envelope_2D(p.x, p.y, p.x + 0.5 * cell, p.y + 0.5 * cell)}) {
          std::vector<int> times(points.size(), 0);
          grid.any_near(window, [&](std::uint32_t k) {
            ++times[k];
            return false;
          });
          for (std::size_t k = 0; k < points.size(); ++k) {
            const G::Point_2D& q = points[k];
            const bool inside = q.x >= window.xmin && q.x <= window.xmax && q.y >= window.ymin &&
                                q.y <= window.ymax;
            ASSERT_EQ(times[k], inside ? 1 : 0)
                << "cell " << cell << ", origin " << origin << ", point " << k << " at " << q.x
                << " " << q.y << ", window " << window.xmin << " " << window.ymin << " "
                << window.xmax << " " << window.ymax;
          }
        }
    }
}

// Built in the points' order, the grid hands the points of each window out
// as the grid of the same points sorted by x, then y, does (mapped back to
// the points' own indices); with two equal points, or one that is not
// finite, the points alone do not settle that order, and it says so.
TEST(Point_feature_grid, in_point_order_meets_points_as_the_grid_of_the_sorted_list)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(9);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  std::vector<G::Point_2D> spread, on_few_columns, crowded, signed_zeros;
  for (int i = 0; i < 600; ++i) {
    spread.emplace_back(u(random), u(random));
    on_few_columns.emplace_back(std::floor(u(random) / 100.0), u(random));
    // Many points to a cell (about 150), in no order.
    crowded.emplace_back(u(random) / 50.0, u(random) / 50.0);
  }
  signed_zeros = {G::Point_2D(0.0, 3.0), G::Point_2D(-0.0, 1.0), G::Point_2D(-0.0, 2.0)};
  struct Case {
    const char* name;
    std::vector<G::Point_2D> points;
    bool settled;
  };
  std::vector<G::Point_2D> with_equal = spread, with_nan = spread, with_inf = spread,
                           zeros_equal = signed_zeros;
  // Too far apart for any cell, finite all the same.
  const std::vector<G::Point_2D> beyond_cells = {G::Point_2D(-1e300, -1e300),
                                                 G::Point_2D(1e300, 1e300), G::Point_2D(0, 0)};
  with_equal.push_back(spread[17]);
  std::vector<G::Point_2D> crowded_equal = crowded;
  crowded_equal.push_back(crowded[3]);
  with_nan[5].y = nan;
  with_inf[8].x = inf;
  zeros_equal.emplace_back(0.0, 1.0); // equal to (-0, 1)
  const Case cases[] = {
      {"spread", spread, true},
      {"on a few columns", on_few_columns, true},
      {"crowded cells", crowded, true},
      {"zeros of both signs, apart", signed_zeros, true},
      {"none", {}, true},
      {"two equal", with_equal, false},
      {"two equal in a crowded cell", crowded_equal, false},
      {"zeros of both signs, equal", zeros_equal, false},
      {"not a number", with_nan, false},
      {"infinite", with_inf, false},
      {"spread too wide for cells", beyond_cells, false},
  };
  for (const Case& c : cases) {
    L::Point_feature_grid in_order;
    const bool settled = in_order.build_in_point_order(
        c.points.size(), [&](std::size_t k) -> const G::Point_2D& { return c.points[k]; }, 16.0);
    EXPECT_EQ(settled, c.settled) << c.name;
    if (!settled)
      continue;
    std::vector<std::uint32_t> by_point(c.points.size());
    for (std::uint32_t k = 0; k < by_point.size(); ++k)
      by_point[k] = k;
    std::sort(by_point.begin(), by_point.end(), [&](std::uint32_t a, std::uint32_t b) {
      const G::Point_2D& p = c.points[a];
      const G::Point_2D& q = c.points[b];
      return p.x != q.x ? p.x < q.x : p.y < q.y;
    });
    std::vector<G::Point_2D> sorted;
    for (std::uint32_t k : by_point)
      sorted.push_back(c.points[k]);
    L::Point_feature_grid of_sorted;
    of_sorted.build(sorted, 16.0);
    for (int w = 0; w < 200; ++w) {
      const double x = u(random) * 1.2 - 100.0, y = u(random) * 1.2 - 100.0;
      const double side = w % 4 == 0 ? 2000.0 : u(random) / 5.0;
      const G::Envelope_2D window(x, y, x + side, y + side);
      std::vector<std::uint32_t> got, want;
      in_order.any_near(window, [&](std::uint32_t k) {
        got.push_back(k);
        return false;
      });
      of_sorted.any_near(window, [&](std::uint32_t k) {
        want.push_back(by_point[k]);
        return false;
      });
      ASSERT_EQ(got, want) << c.name << ", window " << w;
    }
  }
}
