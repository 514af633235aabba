// The map's grid: made once the map item has bound the map, its grid
// layers installed in the core map, visibility kept across a change of
// type, the latitude-longitude grid's two levels styled through the public
// grid, and a kind the core cannot make yet leaving the previous grid.
#include "map_window.h"

#include "qt_api/internal/grid_impl.h"
#include "map_grid_host.h"
#include "qt_api/grid.h"
#include "qt_api/service_error.h"

#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/map.h"

#include <gtest/gtest.h>

namespace {

class Map_grid : public map_test::Map_window {};

TEST_F(Map_grid, the_map_makes_one_grid_bound_to_its_core_map)
{
  Gavlin::Map unbound;
  EXPECT_EQ(unbound.grid(), nullptr);

  Gavlin::Grid* grid = map->grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(map->grid(), grid);
  EXPECT_EQ(grid->parent(), impl);
  EXPECT_FALSE(grid->visible());
  EXPECT_EQ(grid->levelCount(), 0);

  auto* grid_impl = grid->findChild<Gavlin::Grid_impl*>();
  ASSERT_NE(grid_impl, nullptr);
  const auto installed = [&]() -> std::shared_ptr<Wexo_ostrel::Map_renderer::Grid_layer> {
    auto* levels = dynamic_cast<Gavlin::Core_grid_levels*>(grid_impl->layer().get());
    if (!levels)
      return nullptr;
    EXPECT_EQ(impl->core_map()->find_layer_by_id(levels->core()->id()), levels->core());
    return levels->core();
  };

  grid->setGridType(Gavlin::GridTypeLatLong);
  const auto first = installed();
  ASSERT_TRUE(first);
  EXPECT_TRUE(grid->visible());
  grid->setVisible(false);
  EXPECT_FALSE(first->is_visible());
  const auto* levels = dynamic_cast<Gavlin::Core_grid_levels*>(grid_impl->layer().get());
  ASSERT_TRUE(levels);
  ASSERT_EQ(levels->properties().count(7), 1u);
  EXPECT_EQ(levels->properties().at(7).value_as_double(), 1.0);

  // Circles and Grid, styled through the public grid.
  ASSERT_EQ(grid->levelCount(), 2);
  EXPECT_EQ(grid->lineColor(0), QColor(255, 255, 0, 192));
  EXPECT_EQ(grid->lineColor(1), QColor(255, 0, 0, 192));
  grid->setLineColor(1, QColor(0, 0, 255, 128));
  grid->setLineWidth(1, 3);
  EXPECT_EQ(grid->lineColor(1), QColor(0, 0, 255, 128));
  EXPECT_EQ(first->level_style(1).line_width, 3);
  EXPECT_EQ(first->level_style(1).line_color, (Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 0, 255, 128}));
  try {
    grid->setLineColor(2, Qt::red);
    ADD_FAILURE() << "no exception";
  } catch (const Gavlin::Exception& e) {
    EXPECT_STREQ(e.what(), "Error: A grid level of less than 0 or greater than 1 is not allowed.");
  }

  // A new type, a zone grid among them, replaces the core grid and keeps
  // it hidden.
  grid->setGridType(Gavlin::GridTypeUtm);
  const auto utm = installed();
  ASSERT_TRUE(utm);
  EXPECT_NE(utm, first);
  EXPECT_FALSE(utm->is_visible());
  EXPECT_EQ(impl->core_map()->find_layer_by_id(first->id()), nullptr);

  grid->setGridType(Gavlin::GridTypeLatLong);
  const auto second = installed();
  ASSERT_TRUE(second);
  EXPECT_NE(second, utm);
  EXPECT_FALSE(second->is_visible());
  EXPECT_EQ(impl->core_map()->find_layer_by_id(utm->id()), nullptr);
}

// Each zone grid type of the public grid makes its core grid: the zone
// level alone for UTM, the zone level and the four square levels for the
// military and the national grid.
TEST_F(Map_grid, zone_grid_types_make_their_core_levels)
{
  Gavlin::Grid* grid = map->grid();
  ASSERT_NE(grid, nullptr);
  auto* grid_impl = grid->findChild<Gavlin::Grid_impl*>();
  ASSERT_NE(grid_impl, nullptr);
  const struct {
    Gavlin::GridType type;
    int levels;
  } cases[] = {{Gavlin::GridTypeUtm, 1}, {Gavlin::GridTypeMgrs, 5}, {Gavlin::GridTypeUsng, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    grid->setGridType(c.type);
    EXPECT_EQ(grid->gridType(), c.type);
    EXPECT_EQ(grid->levelCount(), c.levels);
    auto* levels = dynamic_cast<Gavlin::Core_grid_levels*>(grid_impl->layer().get());
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->core(), nullptr);
    EXPECT_EQ(impl->core_map()->find_layer_by_id(levels->core()->id()), levels->core());
  }
}

} // namespace
