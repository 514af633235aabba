// The grid layer without a window: the levels each grid type makes with
// the level table's styles, refused levels, and when a pulse asks for a
// redraw (a map without spatial reference, the pulse after an animation).
#include "map_renderer/grids/grid_layer.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "grid_test_support.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/grids/lat_lon_grid_renderer.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Style = mr::Grid_renderer::Style;
using Wexo_ostrel::Cim_rasterizer::Color_RGBA;

// Names come back in index order, so comparing the result with a list checks the order of the
// levels as well as their number.
std::vector<std::string> level_names(const std::shared_ptr<mr::Grid_layer>& layer)
{
  std::vector<std::string> names;
  for (int i = 0; i < layer->level_count(); ++i)
    names.push_back(layer->renderer(i)->name());
  return names;
}

// The second argument of create caps the levels: -1 takes all the type has, and a larger number
// than it has is cut down. Type 3 with 3 stops at 10KM, with 9 it ends at 100M with five levels,
// and type 5 with 5 still has two.
TEST(Grid_layer, each_grid_type_makes_its_levels)
{
  using Names = std::vector<std::string>;
  struct Case {
    int type, levels;
    Names names;
  };
  for (const Case& c :
       {Case{5, -1, {"Circles", "Grid"}}, Case{7, -1, {"Circles", "Grid"}}, Case{7, 1, {"Circles"}},
        Case{6, -1, {"Circles", "Grid"}}, Case{5, 5, {"Circles", "Grid"}}, Case{1, -1, {"Map"}},
        Case{1, 3, {"Map"}}, Case{2, -1, {"UTM"}}, Case{2, 5, {"UTM"}}, Case{3, 1, {"UTM"}},
        Case{4, 1, {"UTM"}}, Case{3, 3, {"UTM", "100KM", "10KM"}},
        Case{4, -1, {"UTM", "100KM", "10KM", "1KM", "100M"}},
        Case{3, 9, {"UTM", "100KM", "10KM", "1KM", "100M"}}}) {
    const auto layer = mr::Grid_layer::create(c.type, c.levels);
    // Must be fatal, since level_names dereferences the layer.
    ASSERT_TRUE(layer) << c.type;
    EXPECT_EQ(level_names(layer), c.names) << c.type << " " << c.levels;
  }
  // Anything else is no grid, and a zone grid needs a level.
  for (const int type : {0, 8, -1})
    EXPECT_EQ(mr::Grid_layer::create(type, -1), nullptr) << type;
  // Zero is refused here while -1 is accepted, so the two can't be swapped as a way of saying "no
  // limit".
  for (const int type : {3, 4})
    EXPECT_EQ(mr::Grid_layer::create(type, 0), nullptr) << type;
}

// A maximum scale of 0 sets no limit: Map and Circles show at any scale, while Grid keeps its
// lines but drops its labels beyond 1:100000000.
TEST(Grid_layer, the_level_table)
{
  struct Case {
    const char* level;
    Color_RGBA line, label;
    int style, width;
    double line_max, label_max;
  };
  for (const Case& c :
       {Case{"Map", {255, 255, 255, 192}, {255, 255, 255, 192}, 3, 2, 0, 0},
        Case{"Circles", {255, 255, 0, 192}, {255, 255, 0, 192}, 0, 1, 0, 0},
        Case{"Grid", {255, 0, 0, 192}, {255, 0, 0, 192}, 5, 1, 0, 100000000},
        Case{"UTM", {255, 0, 56, 192}, {255, 0, 56, 192}, 5, 2, 0, 15000000},
        Case{"100KM", {175, 238, 238, 192}, {175, 238, 238, 255}, 5, 2, 5000000, 5000000},
        Case{"100M", {255, 160, 0, 192}, {255, 160, 0, 255}, 5, 2, 10000, 10000}}) {
    const Style s = mr::Grid_layer::default_style(c.level);
    EXPECT_EQ(s.line_color, c.line) << c.level;
    EXPECT_EQ(s.label_color, c.label) << c.level;
    EXPECT_EQ(s.line_style, c.style) << c.level;
    EXPECT_EQ(s.line_width, c.width) << c.level;
    EXPECT_EQ(s.line_max_scale, c.line_max) << c.level;
    EXPECT_EQ(s.label_max_scale, c.label_max) << c.level;
    EXPECT_TRUE(s.lines_visible && s.labels_visible) << c.level;
  }
}

// Styles are matched to levels by index and replace colours, widths and visibility, while the
// scale ranges still come from the level table.
TEST(Grid_layer, given_styles_change_the_appearance_never_the_ranges)
{
  Style first, second;
  first.line_color = {1, 1, 1, 1};
  second.line_color = {2, 2, 2, 2};
  second.line_width = 7;
  second.label_max_scale = 5; // ignored: the table's range stays
  second.labels_visible = false;

  EXPECT_EQ(mr::Grid_layer::create(1, {first}, -1)->level_style(0).line_color,
            mr::Grid_layer::default_style("Map").line_color)
      << "a single style keeps the map grid's look";
  // The map grid has one level but takes its look from the second style, so a lone style has no
  // effect on it.
  EXPECT_EQ(mr::Grid_layer::create(1, {first, second}, -1)->level_style(0).line_color,
            second.line_color);

  const auto lat_lon = mr::Grid_layer::create(5, {first, second}, -1);
  ASSERT_EQ(lat_lon->level_count(), 2);
  EXPECT_EQ(lat_lon->level_style(0).line_color, first.line_color);
  const Style grid = lat_lon->level_style(1);
  EXPECT_EQ(grid.line_color, second.line_color);
  EXPECT_EQ(grid.line_width, 7);
  EXPECT_FALSE(grid.labels_visible);
  EXPECT_EQ(grid.label_max_scale, 100000000);
  // The count of styles limits the levels even when -1 asks for all of them.
  EXPECT_EQ(mr::Grid_layer::create(5, {first}, -1)->level_count(), 1) << "levels follow the styles";
}

TEST(Grid_layer, a_level_outside_the_layer_is_refused)
{
  const auto layer = mr::Grid_layer::create(7, -1);
  // The layer has levels 0 and 1, so 2 is the first index past the end. Here -1 is an ordinary bad
  // index, not "all" as it is in create.
  for (const int level : {-1, 2, 100}) {
    // Caught by hand because the message and component are compared too, which EXPECT_THROW can't
    // do.
    try {
      layer->level_style(level);
      ADD_FAILURE() << level;
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid level value");
      EXPECT_EQ(e.component(), 11);
    }
    EXPECT_THROW(layer->set_level_style(level, Style()),
                 Wexo_ostrel::Common::Invalid_argument_exception);
  }
  // This is a copy, so the new width reaches the layer only through set_level_style.
  Style s = layer->level_style(1);
  s.line_width = 9;
  layer->set_level_style(1, s);
  EXPECT_EQ(layer->level_style(1).line_width, 9);
}

TEST(Grid_layer, degree_minute_second_grids_label_in_seconds)
{
  const auto layer = mr::Grid_layer::create(6, -1);
  auto grid = std::dynamic_pointer_cast<mr::Lat_lon_grid_renderer>(layer->renderer(1));
  ASSERT_TRUE(grid);
  grid_test::Bound_level bound(grid, 3857);
  // At 1:10000 a pixel is about 2.65 m, so 800 pixels span some 2117 m. The expected 1/240 degree
  // is 15 seconds, about 464 m at the equator, or between four and five intervals across the view.
  bound.calculate(grid_test::view({0, 0}, 10000.0 / (96 * grid_test::inches_per_metre), 800, 600));
  EXPECT_DOUBLE_EQ(grid->interval(), 1.0 / 240);
}

// The calls depend on each other: each prepare answers from what earlier pulses and plan_draw left
// in the levels, so reordering them changes the expected results.
TEST(Grid_layer, a_pulse_redraws_once_after_an_animation)
{
  map_renderer_test::Running_map running(mr::as_map_spatial_reference(grid_test::sr(3857)));
  // Flags of 6 leave the lowest bit clear. With 7 a level recomputes during an animation, and the
  // "kept while animating" check below would fail.
  const auto layer =
      mr::create_grid_layer(7, {{mr::Grid_property_tag::renderer_flags, mr::Variant(6)}}, {}, -1);
  std::shared_ptr<mr::Drawable::Render_properties> properties;
  auto d = grid_test::view({320, 240}, 10, 64, 48);
  EXPECT_FALSE(layer->prepare(properties, d)) << "not bound to a map";
  running.map->set_grid(layer);
  EXPECT_TRUE(layer->prepare(properties, d));
  ASSERT_TRUE(properties);
  auto* grid = dynamic_cast<mr::Grid_layer::Grid_render_properties*>(properties.get());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->sequences.size(), 2u);
  // Stands in for the frame's draw, handing each level its own sequences, looked up by level name.
  // The raw pointers are owned by properties, so this has to come before the reset.
  for (int i = 0; i < layer->level_count(); ++i)
    layer->renderer(i)->plan_draw(*d, grid->sequences[layer->renderer(i)->name()].get());

  properties.reset();
  EXPECT_FALSE(layer->prepare(properties, d));
  // A copy, so that d itself stays still. Its extent is the same, which means the redraw after it
  // comes from the animation ending and not from a moved view.
  auto animated = d->copy();
  animated->change_animating(1);
  EXPECT_FALSE(layer->prepare(properties, animated)) << "kept while animating";
  EXPECT_TRUE(layer->prepare(properties, d)) << "the pulse after it";
  // The request is used up by one pulse, even though no plan_draw ran in between.
  EXPECT_FALSE(layer->prepare(properties, d));

  layer->set_visible(false);
  EXPECT_FALSE(layer->render_properties_required());
  running.map->set_grid(nullptr);
}

TEST(Grid_layer, a_map_without_spatial_reference_initialises_nothing)
{
  auto map = map_renderer_test::make_map();
  const auto layer = mr::Grid_layer::create(7, -1);
  map->set_grid(layer);
  std::shared_ptr<mr::Drawable::Render_properties> properties;
  EXPECT_FALSE(layer->prepare(properties, grid_test::view({0, 0}, 10, 64, 48)));
  // The level itself exists from create on; only its buffers wait for the spatial reference, so
  // code reaching a level early must expect a null buffer.
  EXPECT_FALSE(layer->renderer(0)->lines_buffer()) << "no buffers before a spatial reference";
  map->set_grid(nullptr);
}

} // namespace
