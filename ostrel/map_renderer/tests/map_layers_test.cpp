// The map's layer list and the drawables built from it: groups flattened,
// neighbouring canvas layers sharing a drawable, look-ups, moves, removals
// and the refusals that must leave the list (and the picture) unchanged.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/exception.h"
#include "map_renderer/canvas_drawable.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/map_screen_overlay.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/tile_layer_2d.h"
#include "fake_clock.h"
#include "test_tile_provider.h"
#include "map_test_support.h"
#include "test_layers.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using map_renderer_test::Drawing_layer;
using map_renderer_test::make_map;
using map_renderer_test::Plain_layer;
using map_renderer_test::Running_map;

// The kinds of the live drawables, after the pulse that builds them.
std::string kinds(mr::Map& map)
{
  // Layers added since the last pulse show up in drawables() only after this one, so it has to run
  // first. The map must already be un-paused, as a paused map's pulse prepares no layers.
  map.on_pulse_();
  std::string s;
  for (const auto& d : map.drawables()) {
    // Each drawable gives one letter in drawing order, bottom first. D stands for whatever is
    // neither a canvas drawable nor a tile layer, such as the Drawing_layer under the others.
    if (std::dynamic_pointer_cast<mr::Canvas_drawable>(d))
      s += "C";
    else if (std::dynamic_pointer_cast<mr::Tile_layer_2D>(d))
      s += "T";
    else
      s += "D";
  }
  return s;
}

std::shared_ptr<mr::Canvas_layer> canvas(int drawable_break = 0, bool continuous = false)
{
  auto c = std::make_shared<mr::Canvas_layer>();
  c->set_drawable_break(drawable_break);
  c->set_continuous_render(continuous);
  return c;
}

TEST(Map_layers, GroupsFlattenAndCanvasLayersShareDrawables)
{
  Running_map r;
  auto group = mr::Group_layer_2D::create(nullptr);
  group->add_layer(map_renderer_test::empty_tile_layer_2d());
  group->add_layer(map_renderer_test::empty_tile_layer_2d());
  r.map->add_layer(canvas());
  r.map->add_layer(group);
  r.map->add_layer(canvas());
  // D is the layer Running_map brings along at index 0, and TT the group's two children in place
  // of the group. The two canvas layers have equal settings but stay apart, because the tile
  // layers lie between them.
  EXPECT_EQ(kinds(*r.map), "DCTTC");

  struct Case {
    const char* what;
    std::vector<std::shared_ptr<mr::Canvas_layer>> layers;
    const char* expected;
  };
  // Each case has its own layer objects, since adding a layer binds it to a map. One C means both
  // layers went into a single drawable; a break on either side of the boundary, or a differing
  // continuous flag, gives CC.
  const Case cases[] = {
      {"same settings share", {canvas(), canvas()}, "C"},
      {"break before the second", {canvas(), canvas(mr::Canvas_layer::break_before)}, "CC"},
      {"break after the first", {canvas(mr::Canvas_layer::break_after), canvas()}, "CC"},
      {"continuous after plain", {canvas(), canvas(0, true)}, "CC"},
      {"continuous pair", {canvas(0, true), canvas(0, true)}, "C"},
  };
  for (const auto& c : cases) {
    auto map = make_map();
    auto base = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
    // The base layer supplies the spatial reference and the extent for the view; the canvas layers
    // are given neither.
    base->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 10, 10));
    map->add_layer(base);
    for (const auto& l : c.layers)
      map->add_layer(l);
    map->set_size(10, 10);
    map->un_pause(nullptr);
    EXPECT_EQ(kinds(*map), "D" + std::string(c.expected)) << c.what;
  }
}

TEST(Map_layers, CanvasDrawablesHoldTheirLayersBindingUntilRebuilt)
{
  Running_map r;
  auto c = canvas();
  r.map->add_layer(c);
  // Called for its pulse alone; the string is dropped.
  kinds(*r.map);
  EXPECT_EQ(c->map_bind_lock_count(), 1);
  // Index 0 is Running_map's own layer, so 1 is the canvas layer. No pulse or draw follows, so the
  // removal itself has to release the binding.
  r.map->remove_layer(1);
  // Drawables and snapshot let go: the deferred unbind has run.
  EXPECT_FALSE(c->is_bound());
}

TEST(Map_layers, FindByIdsSearchesNestedGroupsAndSpecialLayers)
{
  Running_map r;
  auto outer = mr::Group_layer_2D::create(nullptr);
  auto inner = mr::Group_layer_2D::create(nullptr);
  auto deep = map_renderer_test::empty_tile_layer_2d();
  inner->add_layer(deep);
  outer->add_layer(inner);
  r.map->add_layer(outer);
  EXPECT_EQ(r.map->find_layer_by_id(deep->id()), std::shared_ptr<mr::Layer>(deep));
  EXPECT_EQ(r.map->find_layer_by_id(-12345), nullptr);
  // The sketch layer was not put in with add_layer, yet both look-ups must find it by its id.
  auto sketch = r.map->sketch_layer();
  EXPECT_EQ(r.map->sketch_layer(), sketch);
  EXPECT_EQ(r.map->find_layer_by_id(sketch->id()), std::shared_ptr<mr::Layer>(sketch));

  const auto found = r.map->find_layers_by_ids({deep->id(), r.layer->id(), -12345});
  // The unknown id is left out rather than mapped to null: three ids asked, two entries back. The
  // check is fatal because at() below would throw on a missing key.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at(deep->id()), std::shared_ptr<mr::Layer>(deep));
  EXPECT_EQ(found.at(r.layer->id()), std::shared_ptr<mr::Layer>(r.layer));
  EXPECT_EQ(r.map->find_layers_by_ids({sketch->id()}).at(sketch->id()),
            std::shared_ptr<mr::Layer>(sketch));
}

TEST(Map_layers, MovesAndTheirRefusals)
{
  Running_map r;
  auto a = std::make_shared<Drawing_layer>(), b = std::make_shared<Drawing_layer>();
  r.map->add_layer(a);
  r.map->add_layer(b);
  // The list is now r.layer, a, b. Moving a layer onto its own index counts as a success.
  EXPECT_TRUE(r.map->move_layer(2, 2));
  EXPECT_FALSE(r.map->move_layer(0, 5));
  EXPECT_FALSE(r.map->move_layer(-1, 0));
  // The target is the index the layer ends up at once taken out: r.layer leaves 0, a and b shift
  // down, and it lands at 2.
  EXPECT_TRUE(r.map->move_layer(0, 2));
  EXPECT_EQ(r.map->layer_at(0), std::shared_ptr<mr::Layer>(a));
  EXPECT_EQ(r.map->layer_at(1), std::shared_ptr<mr::Layer>(b));
  EXPECT_EQ(r.map->layer_at(2), std::shared_ptr<mr::Layer>(r.layer));
}

TEST(Map_layers, BadIndicesChangeNothingNotEvenThePicture)
{
  Running_map r;
  ASSERT_TRUE(r.first_pulse);
  auto before = r.draws->requests.load();
  EXPECT_THROW(r.map->remove_layer(-1), std::out_of_range);
  // With one layer, 1 is the first index past the end. Removal throws there, whereas move_layer
  // returns false.
  EXPECT_THROW(r.map->remove_layer(1), std::out_of_range);
  auto extra = std::make_shared<Drawing_layer>();
  EXPECT_THROW(r.map->insert_layer(extra, 3), std::out_of_range);
  // A refused insert must not leave the layer bound, or the same object could not be inserted
  // properly further down.
  EXPECT_FALSE(extra->is_bound());
  EXPECT_EQ(r.map->layer_count(), 1);
  // The published snapshot survived: its layer is still drawn.
  EXPECT_EQ(r.draws->requests.load(), before);
  EXPECT_EQ(r.layer->map_bind_lock_count(), 2); // live drawables and snapshot

  EXPECT_TRUE(r.map->insert_layer(extra, 0));
  EXPECT_EQ(r.map->layer_at(0), std::shared_ptr<mr::Layer>(extra));
  // The list holds two layers here, so an index equal to the count is accepted and appends.
  EXPECT_TRUE(r.map->insert_layer(std::make_shared<Drawing_layer>(), 2));
  EXPECT_EQ(r.map->layer_count(), 3);
}

TEST(Map_layers, OnlyTwoDimensionalLayersAreAdded)
{
  Running_map r;
  // A plain EXPECT_THROW could not look at the message and component. FAIL returns from the test,
  // so the catch is not reached after it.
  try {
    r.map->add_layer(std::make_shared<Plain_layer>());
    FAIL() << "a plain layer was added";
  } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Layer type can not be added to a 2D map");
    EXPECT_EQ(e.component(), 11u);
  }
  EXPECT_EQ(r.map->layer_count(), 1);
}

TEST(Map_layers, DenseScreensRenderCanvasLayersAt240UnlessTheySayOtherwise)
{
  auto map = make_map(nullptr, nullptr, 320.0f);
  auto plain = canvas(), own = canvas();
  // Set before the layer is added, so this shows that adding keeps a resolution the layer already
  // has.
  own->set_render_pixels_per_inch(100.0f);
  map->add_layer(plain);
  map->add_layer(own);
  EXPECT_FLOAT_EQ(plain->render_pixels_per_inch(), 240.0f);
  EXPECT_FLOAT_EQ(own->render_pixels_per_inch(), 100.0f);
  // Creating the map set the process-wide resolution to 320; later tests count on 96.
  mr::set_pixels_per_inch(96.0f);
}

TEST(Map_layers, ANewGridIsDrawnAtTheNextPulse)
{
  // Time stands still: the GPS layer's held-back first upload never falls
  // due and makes a frame of its own.
  map_renderer_test::Installed_fake_clock clock;
  Running_map r;
  // Shows that nothing is left over from the first pulse, so the frame after set_grid can only
  // come from the grid.
  EXPECT_FALSE(r.map->on_pulse_());
  auto grid = mr::Grid_layer::create(int(mr::Grid_type::lat_lon_decimal));
  r.map->set_grid(grid);
  EXPECT_TRUE(grid->is_bound());
  EXPECT_TRUE(r.map->on_pulse_());
  EXPECT_EQ(r.map->find_layer_by_id(grid->id()), std::shared_ptr<mr::Layer>(grid));
  r.map->set_grid(grid); // the same grid: nothing to redraw
  EXPECT_FALSE(r.map->on_pulse_());
}

class Overlay : public mr::Map_screen_overlay {
public:
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
            const std::shared_ptr<mr::Display_properties>&,
            const std::shared_ptr<mr::Vector_pipeline>&, float) override
  {
  }
};

TEST(Map_layers, ScreenOverlaysByIdentifier)
{
  Running_map r;
  // A null overlay is refused without an exception: the result is the largest 32-bit unsigned
  // value in place of an id.
  EXPECT_EQ(r.map->add_screen_overlay(nullptr), 4294967295u);
  auto o = std::make_shared<Overlay>();
  const auto id = r.map->add_screen_overlay(o);
  EXPECT_EQ(id, o->id());
  // No pulse is needed in between: look-ups see additions and removals at once, unlike the drawn
  // snapshot.
  EXPECT_EQ(r.map->get_screen_overlay(id), o);
  r.map->remove_screen_overlay(id);
  EXPECT_EQ(r.map->get_screen_overlay(id), nullptr);
}

} // namespace
