// The canvas graphics layer's drawing: the symbol, rotation and selection
// flag each item gets, the time filter, graphic envelopes with their
// symbol's reach, the fringe and fetched pictures, and the pixels the
// canvas renderer draws from the layer.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas_test_support.h"
#include "graphics_canvas_support.h"
#include "map_renderer/canvas_renderer.h"
#include "map_renderer/item_queues.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"

namespace {

using namespace graphics_canvas_test;
using geo::Envelope_2D;

// A marker 8 points square without outline: it reaches 4 points a side.
std::shared_ptr<mr::Simple_marker_symbol> box(float offset_x = 0, float offset_y = 0)
{
  auto m = mr::Simple_marker_symbol::create();
  m->set_width(8);
  m->set_height(8);
  m->set_outline(nullptr);
  m->set_offset(offset_x, offset_y);
  return m;
}

// Turns graphics by their "angle" attribute. No symbol is set here, so tests compare with whatever
// renderer->symbol() returns.
std::shared_ptr<mr::Simple_renderer> turning_renderer()
{
  auto r = mr::Simple_renderer::create();
  r->set_rotation_expression("[angle]");
  return r;
}

TEST(Graphics_canvas_layer_drawing, each_item_gets_its_symbol_rotation_and_selection)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto renderer = turning_renderer();
  layer.set_renderer(renderer);
  // One symbol object is shared, and the checks below compare pointers, so they tell this very
  // symbol from an equal copy.
  auto own = square(6);

  auto with_own = point_graphic(10, 10, own);
  mr::Graphic_2D::Access::rotate_(with_own, 10, {}); // the stored orientation, before any sequence
  with_own->set_attribute("angle", mr::Variant(30.0));
  auto bare = point_graphic(20, 20);
  mr::Graphic_2D::Access::rotate_(bare, 10, {});
  bare->set_attribute("angle", mr::Variant(30.0));
  auto hidden = point_graphic(30, 30, own);
  hidden->set_visible(false);
  auto no_geometry = mr::Graphic_2D::create(own, nullptr);
  // The last two arguments refer to throwaway ints. The temporaries live until the end of the
  // whole expression, so the references hold during the call, and their values are not looked at.
  layer.add_graphics({with_own, bare, hidden, no_geometry}, *std::make_unique<int>(),
                     *std::make_unique<int>());

  // The queue keeps what the layer posts, in order, so the choice made for each graphic can be
  // read without drawing. The null request means that no time window applies.
  Keeping_queue queue;
  layer.load_items_for_display_(queue, nullptr, {});
  ASSERT_EQ(queue.posted.size(), 2u) << "hidden and geometry-less graphics are skipped";
  EXPECT_EQ(queue.posted[0]->symbol, own);
  EXPECT_FLOAT_EQ(queue.posted[0]->rotation, 10) << "an own symbol takes no rotation expression";
  EXPECT_EQ(queue.posted[1]->symbol, renderer->symbol());
  // The stored orientation and the expression add up: 10 + 30 = 40.
  EXPECT_FLOAT_EQ(queue.posted[1]->rotation, 40);

  // Selection: the selection symbol unflagged, else flagged.
  layer.select_graphic(with_own->id(), true);
  auto selection = square(9);
  layer.set_selection_symbol(selection);
  // Each state is loaded into a new queue, so posted[0] is with_own as this pass sees it and not
  // an item left from an earlier one.
  Keeping_queue selected;
  layer.load_items_for_display_(selected, nullptr, {});
  EXPECT_EQ(selected.posted[0]->symbol, selection);
  EXPECT_FALSE(selected.posted[0]->selected);
  // With no selection symbol the graphic keeps its own symbol, and the flag alone tells the
  // drawing that it is selected.
  layer.set_selection_symbol(nullptr);
  Keeping_queue flagged;
  layer.load_items_for_display_(flagged, nullptr, {});
  EXPECT_EQ(flagged.posted[0]->symbol, own);
  EXPECT_TRUE(flagged.posted[0]->selected);

  // Without a renderer a graphic without symbol is not drawn.
  layer.set_renderer(nullptr);
  Keeping_queue plain;
  layer.load_items_for_display_(plain, nullptr, {});
  // Only with_own is left. The bare graphic was posted before solely because the renderer lent it
  // a symbol.
  EXPECT_EQ(plain.posted.size(), 1u);
}

TEST(Graphics_canvas_layer_drawing, an_unselectable_layer_draws_selected_graphics_unselected)
{
  Layer_on_map m;
  m.layer->set_selectable(false);
  auto g = point_graphic(10, 10, square(6));
  // Selected before it is added, so the selection comes in with the graphic and not through the
  // layer's select call.
  g->set_selected(true);
  m.layer->add_graphic(g);
  // Makes sure that the layer does count a selection. Otherwise the missing flag below would prove
  // nothing about unselectable layers.
  ASSERT_TRUE(m.layer->has_selection());
  Keeping_queue queue;
  m.layer->load_items_for_display_(queue, nullptr, {});
  ASSERT_EQ(queue.posted.size(), 1u);
  EXPECT_FALSE(queue.posted[0]->selected);
}

TEST(Graphics_canvas_layer_drawing, time_filter)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  layer.set_start_time_field("t");
  auto stamped = point_graphic(0, 0, square(4));
  stamped->set_attribute("t", mr::Variant(100));
  // Has no value in the time field, and so must pass every window tried below.
  auto unstamped = point_graphic(0, 0, square(4));
  layer.add_graphic(stamped);
  layer.add_graphic(unstamped);

  // The stamp is 100. A window starting at 100 takes it in, so the start is inclusive, and one
  // starting at 101 does not. An offset of 5 makes the stamp count as 105, which lies within 101
  // to 200.
  struct Case {
    const char* name;
    bool filtering;
    std::int64_t offset, start, end;
    bool stamped_in;
  } cases[] = {
      {"start inside", true, 0, 100, 200, true},
      {"start before the window", true, 0, 101, 200, false},
      {"offset moves it in", true, 5, 101, 200, true},
      {"after the window", true, 0, 0, 99, false},
      {"filtering off", false, 0, 101, 200, true},
  };
  for (const Case& c : cases) {
    // Both settings are written for each row, so no row depends on the one before it.
    layer.set_time_aware(c.filtering);
    layer.set_time_offset(c.offset);
    const mr::Time_extent window{c.start, c.end};
    EXPECT_EQ(layer.test_time_extent_(*stamped, window), c.stamped_in) << c.name;
    EXPECT_TRUE(layer.test_time_extent_(*unstamped, window)) << c.name;
  }
  // The id form tests regardless of the layer's filtering.
  layer.set_time_offset(0);
  // The last row left the filtering off, yet the stamp 100 still fails the window 101 to 200 here.
  EXPECT_FALSE(layer.graphic_intersects_time_extent(stamped->id(), mr::Time_extent{101, 200}));

  // The drawing pass filters by its request's window.
  layer.set_time_aware(true);
  // Has to be switched on again after the last row of the table, or the pass would post both
  // graphics.
  auto request = std::make_shared<mr::Canvas_layer::Render_properties>();
  request->time_extent_start = 101;
  request->time_extent_end = 200;
  Keeping_queue queue;
  layer.load_items_for_display_(queue, request, {});
  // The one item left is the unstamped graphic.
  EXPECT_EQ(queue.posted.size(), 1u);
}

TEST(Graphics_canvas_layer_drawing, graphic_envelopes_grow_by_the_symbol_in_map_units)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto plain = point_graphic(10, 20, box());
  layer.add_graphic(plain);
  // Pins the reach of 4 points a side on which all the sums below rest.
  ASSERT_EQ(box()->get_inflate_envelope(), Envelope_2D(-4, -4, 4, 4));
  // At 0.5 map units a point the reach of 4 becomes 2, so the point (10, 20) grows to 8 to 12
  // across and 18 to 22 up.
  EXPECT_EQ(layer.get_graphic_envelope_(plain, 0.5), Envelope_2D(8, 18, 12, 22));

  // Turned by the renderer's rotation: the corners of (-2 .. 2) reach 2.83.
  layer.set_renderer(turning_renderer());
  plain->set_attribute("angle", mr::Variant(45.0));
  // The graphic has a symbol of its own, and its envelope still takes the renderer's 45 degrees
  // into account.
  const Envelope_2D turned = layer.get_graphic_envelope_(plain, 0.5);
  EXPECT_NEAR(turned.xmin, 10 - 2 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(turned.ymax, 20 + 2 * std::sqrt(2.0), 1e-9);

  // An offset marker turns about its own offset, both in map units: a
  // quarter turn of its square leaves the envelope where it was.
  auto offset = point_graphic(10, 20, box(4, 0));
  offset->set_attribute("angle", mr::Variant(90.0));
  layer.add_graphic(offset);
  // Unturned, the marker spans 0 to 8 points across and -4 to 4 up from its point. Halved and
  // added to (10, 20), that gives 10 to 14 and 18 to 22, the values expected after the turn.
  // Mixing points with map units while turning would shift them.
  const Envelope_2D e = layer.get_graphic_envelope_(offset, 0.5);
  EXPECT_NEAR(e.xmin, 10, 1e-9);
  EXPECT_NEAR(e.xmax, 14, 1e-9);
  EXPECT_NEAR(e.ymin, 18, 1e-9);
  EXPECT_NEAR(e.ymax, 22, 1e-9);

  EXPECT_TRUE(layer.get_graphic_envelope_(mr::Graphic_2D::create(box(), nullptr), 1).is_empty());
}

TEST(Graphics_canvas_layer_drawing, the_fringe_grows_and_is_recomputed_when_symbols_go)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  // A layer with nothing to draw has a fringe of zero size at the origin, not an empty envelope.
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(0, 0, 0, 0));
  const int id = layer.add_graphic(point_graphic(0, 0, box()));
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(-4, -4, 4, 4));
  // Twenty points wide, so it reaches 10 a side and outgrows the graphic's own 4.
  auto big = mr::Simple_marker_symbol::create();
  big->set_width(20);
  big->set_height(20);
  big->set_outline(nullptr);
  layer.set_selection_symbol(big);
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(-10, -10, 10, 10));
  // A smaller one only grows it: nothing shrinks until a recomputation.
  layer.set_selection_symbol(box());
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(-10, -10, 10, 10));
  // Clearing the selection symbol is what sets off the recomputation: the 10 goes, and the 4 of
  // the graphic still in the layer remains.
  layer.set_selection_symbol(nullptr);
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(-4, -4, 4, 4));
  // Removing the last graphic recomputes as well, which brings the fringe back to zero.
  layer.remove_graphic(id);
  EXPECT_EQ(layer.get_fringe(), Envelope_2D(0, 0, 0, 0));
}

TEST(Graphics_canvas_layer_drawing, a_fetched_picture_redraws_only_its_graphics)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto used = std::make_shared<mr::Picture_marker_symbol>();
  used->set_width(8);
  used->set_height(8);
  auto unused = std::make_shared<mr::Picture_marker_symbol>();
  layer.add_graphic(point_graphic(100, 100, used));
  // Adding the graphic marked its area for redrawing. Taking the envelope also resets it, so this
  // call clears the ground, and what is read later can only come from bind_to_symbol.
  layer.take_update_envelope_();
  // No graphic uses this symbol, so its picture arriving must not ask for any redraw.
  layer.bind_to_symbol(unused, nullptr);
  EXPECT_TRUE(layer.take_update_envelope_().is_empty());
  layer.bind_to_symbol(used, nullptr);
  const Envelope_2D area = layer.take_update_envelope_();
  ASSERT_FALSE(area.is_empty());
  EXPECT_TRUE(area.contains(geo::Point_2D(100, 100)));
}

TEST(Graphics_canvas_layer_drawing, the_canvas_renderer_draws_the_topmost_graphic_last)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto red =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square, 12,
                                       Wexo_ostrel::Cim_rasterizer::Color_RGBA{255, 0, 0, 255});
  auto blue =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square, 12,
                                       Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 0, 255, 255});
  red->set_outline(nullptr);
  blue->set_outline(nullptr);
  // Blue stored first but with the higher draw index: it is on top.
  layer.add_graphic(point_graphic(320, 240, blue, 5));
  // Red is stored later but has the lower index. Drawing in order of storage would put it over
  // blue and fail the first pixel check.
  layer.add_graphic(point_graphic(320, 240, red, 3));
  layer.add_graphic(point_graphic(100, 100, red, 3)); // at pixel (10, 38)

  // The display scales ten map units to a pixel and turns y over: (320, 240) lands on pixel (32,
  // 24), and (100, 100) on (10, 48 - 10) = (10, 38).
  const auto display = m.running.map->display_properties();
  ASSERT_TRUE(display);
  auto bitmap =
      std::make_shared<SkBitmap>(canvas_test::make_bitmap(display->width(), display->height()));
  mr::Canvas_renderer renderer;
  ASSERT_TRUE(renderer.draw_image(bitmap, m.layer, display));
  EXPECT_EQ(canvas_test::pixel(*bitmap, 32, 24), (canvas_test::Rgba{0, 0, 255, 255}));
  EXPECT_EQ(canvas_test::pixel(*bitmap, 10, 38), (canvas_test::Rgba{255, 0, 0, 255}));
  // A pixel far from all three markers stays transparent, so the renderer paints no background.
  EXPECT_EQ(canvas_test::pixel(*bitmap, 50, 5)[3], 0);

  // Hidden, the top one lets the one below show.
  layer.set_graphic_visibility(layer.get_graphics_ids().back(), false);
  // The id just hidden is blue's: the ids come in drawing order, so the topmost is last although
  // it was stored first. Wiping the bitmap keeps blue from the first drawing out of the next
  // check.
  bitmap->eraseColor(0);
  ASSERT_TRUE(renderer.draw_image(bitmap, m.layer, display));
  EXPECT_EQ(canvas_test::pixel(*bitmap, 32, 24), (canvas_test::Rgba{255, 0, 0, 255}));
}

TEST(Graphics_canvas_layer_drawing,
     the_canvas_renderer_draws_each_of_many_graphics_with_its_own_symbol)
{
  // More graphics than the renderer's item pool holds and than one batch
  // of items, the symbol changing from one to the next and staying for a
  // few: each marker shows in its own colour.
  Layer_on_map m;
  auto& layer = *m.layer;
  const Wexo_ostrel::Cim_rasterizer::Color_RGBA colours[3] = {
      {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 160, 0, 255}};
  // Kept in the same order as the colours, so one index picks both the symbol to draw with and the
  // colour to expect.
  std::vector<std::shared_ptr<mr::Simple_marker_symbol>> symbols;
  for (const auto& c : colours) {
    symbols.push_back(
        mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square, 4, c));
    symbols.back()->set_outline(nullptr);
  }
  // Remembers the pixel and the colour index of each marker, so the check after drawing need not
  // repeat the layout rule.
  struct Placed {
    int column, row, colour;
  };
  std::vector<Placed> placed;
  int i = 0;
  // Rows 4 to 44 and columns 4 to 60 in steps of 8 make 6 * 8 = 48 markers, far enough apart not
  // to touch.
  for (int row = 4; row < 48; row += 8)
    for (int column = 4; column < 64; column += 8, ++i) {
      // In every seven, the first three share colour 0 and the other four alternate between 1 and
      // 2. For i from 0 to 6 this gives 0, 0, 0, 2, 1, 2, 1, so both a kept and a changed symbol
      // occur.
      const int colour = i % 7 < 3 ? 0 : 1 + i % 2;
      placed.push_back({column, row, colour});
      // Goes from the wanted pixel back to map units: row 4 becomes y = 480 - 40 = 440, since rows
      // count downwards and y upwards.
      layer.add_graphic(
          point_graphic(10.0 * column, 480.0 - 10.0 * row, symbols[std::size_t(colour)]));
    }
  // Guards the premise: if the pool grows to 24 items or more, the grid has to grow too, or the
  // reuse of items would no longer be tested.
  ASSERT_GT(placed.size(), std::size_t(2 * mr::Item_queue::pool_size));

  const auto display = m.running.map->display_properties();
  ASSERT_TRUE(display);
  auto bitmap =
      std::make_shared<SkBitmap>(canvas_test::make_bitmap(display->width(), display->height()));
  mr::Canvas_renderer renderer;
  ASSERT_TRUE(renderer.draw_image(bitmap, m.layer, display));
  for (const auto& p : placed) {
    const auto& c = colours[p.colour];
    EXPECT_EQ(canvas_test::pixel(*bitmap, p.column, p.row), (canvas_test::Rgba{c.r, c.g, c.b, 255}))
        << "at " << p.column << ", " << p.row;
  }
  // Pixel (8, 8) is midway between the markers centred at 4 and 12, so any paint here would mean a
  // marker drawn too large or out of place.
  EXPECT_EQ(canvas_test::pixel(*bitmap, 8, 8)[3], 0) << "between the markers";
}

} // namespace
