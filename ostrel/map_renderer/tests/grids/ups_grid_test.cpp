// The polar grid: the pole told by the map's reference, the lines through
// the pole at the UTM limits (against PROJ's UPS and Antarctic polar
// stereographic coordinates), the limit line along the zone cells, and a
// new binding choosing its pole afresh.
#include "map_renderer/grids/ups_grid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid_test_support.h"
#include "map_renderer/grids/utm_grid.h"

namespace {

using grid_test::cache_over;
using grid_test::proj;
using grid_test::sr;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

void expect_near(const Point_2D& p, const Point_2D& expected, const char* what)
{
  EXPECT_NEAR(p.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(p.y, expected.y, 1e-3) << what;
}

TEST(UPS_grid, the_pole_follows_the_maps_reference)
{
  struct Case {
    int wkid, pole;
  };
  for (const Case& c : {Case{3857, 1}, Case{4326, 1}, Case{32631, 1}, Case{3031, 3}, Case{32761, 3},
                        Case{3413, 2}, Case{32661, 2}}) {
    EXPECT_EQ(mr::UPS_grid::pole_type_from_sr(sr(c.wkid)), c.pole) << c.wkid;
  }
  EXPECT_EQ(mr::UPS_grid::pole_type_from_sr(nullptr), 1);
}

TEST(UPS_grid, other_maps_have_no_polar_lines)
{
  for (int wkid : {3857, 4326}) {
    auto grid = mr::UPS_grid::create();
    grid->initialize(sr(wkid));
    EXPECT_EQ(grid->pole_type(), 1);
    EXPECT_EQ(grid->ups_projection(), nullptr);
    Point_2D p1(0, 0), p2(0, 0);
    grid->get_0_180_line(p1, p2, cache_over(wkid));
    EXPECT_TRUE(p1.is_NAN() && p2.is_NAN());
    grid->get_90_90_line(p1, p2, nullptr);
    EXPECT_TRUE(p1.is_NAN() && p2.is_NAN());
    EXPECT_TRUE(grid->get_projected_extent(*mr::UTM_grid::create(), *cache_over(wkid)).empty());
  }
}

TEST(UPS_grid, an_antarctic_map_gets_the_south_grid)
{
  auto grid = mr::UPS_grid::create();
  grid->initialize(sr(3031));
  ASSERT_EQ(grid->pole_type(), 3);
  ASSERT_NE(grid->ups_projection(), nullptr);
  EXPECT_EQ(grid->ups_projection()->spatial_reference()->get_ID(), 32761);
  EXPECT_EQ(grid->limit_latitude(), -80);
  EXPECT_EQ(grid->west_letter(), 'A');
  EXPECT_EQ(grid->east_letter(), 'B');
  Point_2D p1, p2;
  grid->get_0_180_line(p1, p2, nullptr);
  expect_near(p1, proj(32761, 0, -80), "UPS 0");
  expect_near(p2, proj(32761, 180, -80), "UPS 180");
  EXPECT_NEAR(p1.x, mr::UPS_grid::c_ups_pole_x, 1e-3);
  grid->get_90_90_line(p1, p2, cache_over(3031));
  expect_near(p1, proj(3031, -90, -80), "3031 90 W");
  expect_near(p2, proj(3031, 90, -80), "3031 90 E");

  // A later north reference keeps the pole of this binding.
  grid->initialize(sr(32661));
  EXPECT_EQ(grid->pole_type(), 3);
  // A new binding chooses afresh.
  grid->reset();
  grid->initialize(sr(32661));
  EXPECT_EQ(grid->pole_type(), 2);
  EXPECT_EQ(grid->west_letter(), 'Y');
  EXPECT_EQ(grid->east_letter(), 'Z');
  grid->get_90_90_line(p1, p2, nullptr);
  expect_near(p1, proj(32661, -90, 84), "UPS 90 W");
  expect_near(p2, proj(32661, 90, 84), "UPS 90 E");
}

TEST(UPS_grid, the_limit_runs_west_to_east_along_the_limit_latitude_through_every_zone)
{
  struct Case {
    int wkid;
    double lat;
    // Eastwards is counter-clockwise around the north pole, clockwise
    // around the south pole (both seen in the map).
    double east_turn;
  };
  for (const Case& c : {Case{32661, 84, 1}, Case{32761, -80, -1}}) {
    auto grid = mr::UPS_grid::create();
    grid->initialize(sr(c.wkid));
    auto cache = cache_over(c.wkid);
    const auto utm = mr::UTM_grid::create();
    const auto& extent = grid->get_projected_extent(*utm, *cache);
    ASSERT_GT(extent.size(), 60u) << c.wkid;
    // Every point lies on the limit circle around the pole, and the line
    // turns once around it eastwards, no step wider than the widened X
    // cells' 12 degrees: 32X, 34X and 36X are covered by their neighbours.
    const double radius = proj(c.wkid, 90, c.lat).x - mr::UPS_grid::c_ups_pole_x;
    const auto angle = [](const Point_2D& p) {
      return std::atan2(p.y - mr::UPS_grid::c_ups_pole_y, p.x - mr::UPS_grid::c_ups_pole_x);
    };
    double turned = 0;
    for (std::size_t i = 0; i < extent.size(); ++i) {
      EXPECT_NEAR(std::hypot(extent[i].x - mr::UPS_grid::c_ups_pole_x,
                             extent[i].y - mr::UPS_grid::c_ups_pole_y),
                  radius, 1e-3)
          << c.wkid << " " << i;
      if (i == 0)
        continue;
      const double step =
          c.east_turn * std::remainder(angle(extent[i]) - angle(extent[i - 1]), 2 * M_PI);
      EXPECT_GE(step, 0) << c.wkid << " " << i;
      EXPECT_LE(step, 12.0 * M_PI / 180.0 + 1e-9) << c.wkid << " " << i;
      turned += step;
    }
    EXPECT_NEAR(turned * 180 / M_PI, 359.9998, 1e-6) << c.wkid;
    // Built once: another cache gives the same points.
    EXPECT_EQ(&grid->get_projected_extent(*utm, *cache_over(3857)), &extent) << c.wkid;
  }
}

} // namespace
