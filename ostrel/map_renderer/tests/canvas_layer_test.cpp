// Canvas layer settings (antialiasing, render resolution, continuous and
// progressive rendering and the regrouping they cause), the wrap-around
// intersection test and the 256-pixel request grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/renderer_settings.h"
#include "test_layers.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Envelope_2D;
using map_renderer_test::Fake_map;

class Extent_layer : public mr::Canvas_layer {
public:
  using Canvas_layer::set_full_extent_;
};

// Restores the process-wide display resolution the tests change.
class Canvas_layer_test : public ::testing::Test {
protected:
  void TearDown() override { mr::set_pixels_per_inch(96.0f); }
};

TEST_F(Canvas_layer_test, antialias_follows_mode_and_effective_resolution)
{
  struct Case {
    float display, render;
    int mode;
    bool expected;
  } cases[] = {
      {240.0f, 0.0f, 0, true},   // exactly at the threshold
      {240.5f, 0.0f, 0, false},  // just above
      {300.0f, 240.0f, 0, true}, // own value decides when lower
      {200.0f, 300.0f, 0, true}, // capped at the display's 200
      {96.0f, 0.0f, 1, false},   // forced off
      {480.0f, 0.0f, 2, true},   // any other mode is on
      {480.0f, 0.0f, -1, true},
  };
  for (const Case& c : cases) {
    mr::set_pixels_per_inch(c.display);
    auto layer = std::make_shared<mr::Canvas_layer>();
    layer->set_render_pixels_per_inch(c.render);
    layer->set_antialias_mode(c.mode);
    EXPECT_EQ(layer->antialias(), c.expected)
        << "display " << c.display << " render " << c.render << " mode " << c.mode;
  }
  mr::set_pixels_per_inch(200.0f);
  auto layer = std::make_shared<mr::Canvas_layer>();
  layer->set_render_pixels_per_inch(300.0f);
  EXPECT_EQ(layer->effective_render_pixels_per_inch(), 200.0f);
}

TEST_F(Canvas_layer_test, full_extent_needs_area)
{
  Extent_layer layer;
  EXPECT_EQ(layer.full_extent(), nullptr);
  layer.set_full_extent_(Envelope_2D(5, 0, 5, 10));
  EXPECT_EQ(layer.full_extent(), nullptr);
  layer.set_full_extent_(Envelope_2D(0, 5, 10, 5));
  EXPECT_EQ(layer.full_extent(), nullptr);
  layer.set_full_extent_(Envelope_2D(0, 0, 10, 10));
  ASSERT_NE(layer.full_extent(), nullptr);
  EXPECT_EQ(*layer.full_extent(), Envelope_2D(0, 0, 10, 10));
}

TEST_F(Canvas_layer_test, progressive_updates_imply_continuous_rendering)
{
  auto layer = std::make_shared<mr::Canvas_layer>();
  auto map = std::make_shared<Fake_map>();
  ASSERT_TRUE(layer->bind_to_map_(map));
  EXPECT_TRUE(layer->continuous_rendering());

  layer->set_continuous_render(false);
  EXPECT_FALSE(layer->continuous_rendering());
  EXPECT_EQ(map->resets, 1);

  layer->set_progressive_update(true);
  EXPECT_TRUE(layer->progressive_update());
  EXPECT_TRUE(layer->continuous_rendering());
  EXPECT_EQ(map->resets, 2);

  layer->set_continuous_render(false);
  EXPECT_FALSE(layer->progressive_update());
  layer->set_continuous_render(false); // unchanged: no regrouping
  EXPECT_EQ(map->resets, 3);
}

TEST_F(Canvas_layer_test, regroups_only_when_grouping_settings_change)
{
  mr::set_pixels_per_inch(200.0f);
  auto layer = std::make_shared<mr::Canvas_layer>();
  auto map = std::make_shared<Fake_map>();
  ASSERT_TRUE(layer->bind_to_map_(map));

  // Not custom before and after: the drawables are kept.
  layer->set_render_pixels_per_inch(200.0f);
  EXPECT_EQ(map->resets, 0);
  layer->set_render_pixels_per_inch(300.0f); // capped at the display's: still not custom
  EXPECT_EQ(map->resets, 0);
  layer->set_render_pixels_per_inch(150.0f);
  EXPECT_EQ(map->resets, 1);
  layer->set_render_pixels_per_inch(120.0f); // custom to custom
  EXPECT_EQ(map->resets, 1);
  layer->set_render_pixels_per_inch(0.0f);
  EXPECT_EQ(map->resets, 2);

  layer->set_drawable_break(mr::Canvas_layer::break_before);
  layer->set_drawable_break(mr::Canvas_layer::break_before);
  EXPECT_EQ(map->resets, 3);
}

TEST(Canvas_layer_wrap, envelope_intersects_tests_whole_world_shifts)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Envelope_2D e, area;
    double w;
    bool expected;
  } cases[] = {
      {"unshifted hit", {170, 0, 190, 10}, {175, 0, 180, 5}, 360, true},
      {"hit only one world to the left", {170, 0, 190, 10}, {-175, 0, -171, 5}, 360, true},
      {"between the two shifts", {170, 0, 190, 10}, {-165, 0, -160, 5}, 360, false},
      {"no wrap-around: no shift", {170, 0, 190, 10}, {-175, 0, -171, 5}, 0, false},
      {"y apart", {170, 0, 190, 10}, {175, 20, 180, 30}, 360, false},
      {"many worlds to the right", {7200 + 10, 0, 7200 + 20, 1}, {15, 0, 16, 1}, 360, true},
      {"spanning many worlds", {-1e12, 0, 1e12, 1}, {15, 0, 16, 1}, 360, true},
      {"huge span, area elsewhere in y", {-1e12, 0, 1e12, 1}, {15, 5, 16, 6}, 360, false},
      {"empty envelope", {nan, nan, nan, nan}, {0, 0, 1, 1}, 360, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mr::Canvas_layer::envelope_intersects_(c.e, c.area, c.w), c.expected) << c.name;
}

TEST(Canvas_layer_wrap, quantize_envelope_snaps_to_256_pixel_cells)
{
  struct Case {
    Envelope_2D e;
    double resolution;
    Envelope_2D map_units, pixels;
  } cases[] = {
      {{10, 10, 300, 20}, 1, {0, 0, 512, 256}, {0, 0, 512, 256}},
      {{-10, -600, 0, 0}, 2, {-512, -1024, 0, 0}, {-256, -512, 0, 0}},
      {{0, 0, 256, 256}, 0.5, {0, 0, 256, 256}, {0, 0, 512, 512}},
  };
  for (const Case& c : cases) {
    const auto q = mr::Image_drawable::quantize_envelope(c.e, c.resolution);
    EXPECT_EQ(q.first, c.map_units);
    EXPECT_EQ(q.second, c.pixels);
  }
}

} // namespace
