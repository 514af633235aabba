// The square levels: 100 km lattice lines near 60° N stay inside their zone
// cells (none crosses the 31V/32V boundary at 3° E), a zone's central
// meridian is one of its lines, and a layer's chain of levels ends with the
// finest level marked.
#include "map_renderer/grids/mgrs_grid_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"

namespace {

using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

// Web Mercator in closed form.
Point_2D mercator(double lon, double lat)
{
  constexpr double r = 6378137.0, rad = M_PI / 180.0;
  return Point_2D(r * lon * rad, r * std::log(std::tan(M_PI / 4 + lat * rad / 2)));
}

TEST(MGRS_grid_renderer, lattice_lines_stay_inside_their_zone_cells)
{
  auto style = mr::Grid_layer::default_style("100KM");
  style.line_min_scale = style.line_max_scale = 0;
  auto level = mr::MGRS_grid_renderer::create("100KM", mr::UTM_grid::create(),
                                              mr::UPS_grid::create(), style, 100000, nullptr);
  grid_test::Bound_level bound(level, 3857);
  // About 0.4° E to 9.6° E around 60° N.
  auto result = bound.calculate(grid_test::view(mercator(5, 60), 1000, 1024, 1024));
  const auto& lines = result.second->added_lines();
  ASSERT_FALSE(lines.empty());
  const double boundary = mercator(3, 60).x;    // 31V | 32V
  const double meridian_32 = mercator(9, 60).x; // x = 0 of zone 32
  const double eps = 0.01;
  bool meridian_seen = false;
  for (const auto& line : lines) {
    const bool west = line.first.x <= boundary + eps && line.last.x <= boundary + eps;
    const bool east = line.first.x >= boundary - eps && line.last.x >= boundary - eps;
    EXPECT_TRUE(west || east) << line.first.x << " " << line.last.x;
    if (std::fabs(line.first.x - meridian_32) < eps && std::fabs(line.last.x - meridian_32) < eps)
      meridian_seen = true;
  }
  EXPECT_TRUE(meridian_seen);
}

TEST(MGRS_grid_renderer, a_layer_chains_its_square_levels)
{
  const auto layer = mr::Grid_layer::create(3, 5);
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->level_count(), 5);
  std::shared_ptr<mr::MGRS_grid_renderer> previous;
  int spacing = 100000;
  for (int i = 1; i < 5; ++i, spacing /= 10) {
    auto level = std::dynamic_pointer_cast<mr::MGRS_grid_renderer>(layer->renderer(i));
    ASSERT_TRUE(level) << i;
    EXPECT_EQ(level->spacing(), spacing);
    EXPECT_EQ(level->coarser(), previous);
    EXPECT_EQ(level->finest_level(), i == 4);
    previous = level;
  }
}

} // namespace
