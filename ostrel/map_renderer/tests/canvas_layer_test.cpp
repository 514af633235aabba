// Canvas layer settings (antialiasing, render resolution, continuous and
// progressive rendering and the regrouping they cause), the wrap-around
// intersection test and the 256-pixel request grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/renderer_settings.h"
#include "map_test_support.h"
#include "test_layers.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using map_renderer_test::Fake_map;
using Wexo_ostrel::Geometry::Envelope_2D;

class Extent_layer : public mr::Canvas_layer {
public:
  using Canvas_layer::set_full_extent_;
};

// A canvas layer the running map can bind and wrap around.
class Bound_canvas : public mr::Canvas_layer {
public:
  Bound_canvas() { set_initialized_(true); }
};

// A map with a view of (0, 0, 640, 480) at 10 units per pixel, and a canvas
// layer bound to it.
struct Canvas_on_map {
  explicit Canvas_on_map(
      std::shared_ptr<mr::Spatial_reference> sr = map_renderer_test::web_mercator())
      : running(std::move(sr))
  {
    running.map->add_layer(layer);
    running.map->on_pulse_();
  }
  map_renderer_test::Running_map running;
  std::shared_ptr<Bound_canvas> layer = std::make_shared<Bound_canvas>();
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

TEST_F(Canvas_layer_test, update_merges_only_what_can_be_drawn)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Unbound: nothing is waiting, whatever is asked.
  auto unbound = std::make_shared<Bound_canvas>();
  unbound->update(Envelope_2D(0, 0, 10, 10));
  EXPECT_TRUE(unbound->update_envelope().is_empty());

  Canvas_on_map m;
  auto& layer = *m.layer;
  const Envelope_2D nan_corner[] = {{nan, 0, 1, 1}, {0, nan, 1, 1}, {0, 0, nan, 1}, {0, 0, 1, nan}};
  for (const Envelope_2D& e : nan_corner) {
    Envelope_2D raw;
    raw.xmin = e.xmin, raw.ymin = e.ymin, raw.xmax = e.xmax, raw.ymax = e.ymax;
    layer.update(raw);
  }
  EXPECT_TRUE(layer.update_envelope().is_empty());

  layer.update(Envelope_2D(0, 0, 10, 10));
  layer.update(Envelope_2D(20, -5, 30, 5));
  EXPECT_EQ(layer.update_envelope(), Envelope_2D(0, -5, 30, 10));

  // Hidden, or out of its scale range at the view's scale: ignored.
  const double scale = m.running.map->copy_display_properties()->scale();
  layer.set_visible(false);
  layer.update(Envelope_2D(100, 100, 110, 110));
  layer.set_visible(true);
  layer.set_maximum_scale(scale * 2); // the view is zoomed in beyond the layer's range
  layer.update(Envelope_2D(100, 100, 110, 110));
  layer.set_maximum_scale(0);
  layer.set_minimum_scale(scale / 2); // zoomed out beyond it
  layer.update(Envelope_2D(100, 100, 110, 110));
  EXPECT_EQ(layer.update_envelope(), Envelope_2D(0, -5, 30, 10));
  layer.set_minimum_scale(0);

  // The drawable takes the area and leaves nothing waiting.
  EXPECT_EQ(layer.take_update_envelope_(), Envelope_2D(0, -5, 30, 10));
  EXPECT_TRUE(layer.update_envelope().is_empty());
  layer.update(Envelope_2D(100, 100, 110, 110));
  EXPECT_EQ(layer.update_envelope(), Envelope_2D(100, 100, 110, 110));
}

TEST_F(Canvas_layer_test, selection_size_and_fringe_scale_follow_the_binding)
{
  auto unbound = std::make_shared<Bound_canvas>();
  EXPECT_EQ(unbound->selection_size(), 7.0f);
  EXPECT_EQ(unbound->get_fringe_scale_(), 0.0);
  EXPECT_EQ(unbound->get_display_properties_(), nullptr);
  unbound->set_selection_size(3.5f);
  EXPECT_EQ(unbound->selection_size(), 3.5f);

  Canvas_on_map m;
  EXPECT_EQ(m.layer->selection_size(), float(mr::Map::selection_size()));
  ASSERT_NE(m.layer->get_display_properties_(), nullptr);
  const double scale = m.layer->get_display_properties_()->scale();
  // 10 units per pixel, 96 pixels per inch over 72 points per inch (a
  // quotient taken in float).
  const double points = double(96.0f / 72.0f);
  struct Case {
    double reference;
    double expected;
  } cases[] = {
      {0, 10.0 * points},            // no reference scale
      {scale * 2, 20.0 * points},    // symbols drawn twice their size
      {scale * 100, 150.0 * points}, // ratio kept at 15
      {scale / 1000, 0.1 * points},  // ratio kept at 0.01
  };
  for (const Case& c : cases) {
    m.layer->set_reference_scale(c.reference);
    EXPECT_NEAR(m.layer->get_fringe_scale_(), c.expected, 1e-9) << c.reference;
  }
}

// The visible area grows by the fringe in map units: 3 points at 96 pixels
// per inch and 10 units per pixel are 40 units, not 3.
TEST_F(Canvas_layer_test, envelope_intersects_display_grows_by_the_scaled_fringe)
{
  Canvas_on_map m;
  const Envelope_2D fringe(-3, -3, 3, 3);
  struct Case {
    const char* name;
    Envelope_2D e, fringe;
    bool expected;
  } cases[] = {
      {"inside", {100, 100, 110, 110}, fringe, true},
      {"30 units right of the view, inside the fringe", {670, 100, 675, 110}, fringe, true},
      {"45 units right of the view", {685, 100, 690, 110}, fringe, false},
      {"below, inside the fringe", {100, -39, 110, -35}, fringe, true},
      {"no fringe", {670, 100, 675, 110}, Envelope_2D(0, 0, 0, 0), false},
      {"empty fringe grows nothing", {670, 100, 675, 110}, Envelope_2D(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.layer->envelope_intersects_display_(c.e, c.fringe), c.expected) << c.name;
  EXPECT_FALSE(std::make_shared<Bound_canvas>()->envelope_intersects_display_(
      Envelope_2D(100, 100, 110, 110), fringe));
}

TEST_F(Canvas_layer_test, envelope_intersects_display_across_the_wrap_around)
{
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  sr->pannable_extent = Envelope_2D(-1000, -1000, 1000, 1000);
  Canvas_on_map m(sr);
  const Envelope_2D one_world_right(2100, 100, 2150, 110); // 100 ... 150 in the central world
  const Envelope_2D none(0, 0, 0, 0);
  EXPECT_FALSE(m.layer->envelope_intersects_display_(one_world_right, none));
  m.running.map->enable_wrap_around();
  m.running.map->on_pulse_();
  ASSERT_EQ(m.running.map->wrap_around_state(), mr::Map::wrap_in_force);
  EXPECT_TRUE(m.layer->envelope_intersects_display_(one_world_right, none));
  EXPECT_TRUE(m.layer->envelope_intersects_display_(Envelope_2D(-3900, 100, -3850, 110), none));
  EXPECT_FALSE(m.layer->envelope_intersects_display_(Envelope_2D(2700, 100, 2750, 110), none));
}

namespace {
// Hands out numbered items and records what comes back.
class Recording_queue : public mr::Canvas_layer::Item::Queue {
public:
  void post_item(const std::shared_ptr<mr::Canvas_layer::Item>& item) override
  {
    posted.push_back(item);
  }
  std::shared_ptr<mr::Canvas_layer::Item> get_next_available_item() override
  {
    handed.push_back(std::make_shared<mr::Canvas_layer::Item>());
    return handed.back();
  }
  std::vector<std::shared_ptr<mr::Canvas_layer::Item>> handed, posted;
};
} // namespace

TEST_F(Canvas_layer_test, base_layer_hands_its_item_back_unfilled)
{
  Recording_queue queue;
  auto layer = std::make_shared<Bound_canvas>();
  layer->load_items_for_display_(queue, nullptr, {Envelope_2D(0, 0, 1, 1)});
  ASSERT_EQ(queue.handed.size(), 1u);
  ASSERT_EQ(queue.posted.size(), 1u);
  EXPECT_EQ(queue.posted[0], queue.handed[0]);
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
