// Row changes and drawing items of the feature source layer on a running
// map, and its rows drawn by the canvas renderer and read back.
#include "feature_layer_support.h"

#include "map_renderer/canvas_renderer.h"
#include "map_renderer/display_properties.h"

#include "geometry/point.h"

#include "../canvas/canvas_test_support.h"

#include <algorithm>

namespace feature_layer_test {
namespace {

// Each test feeds the layer a change or a drawing request and reads the outcome back: the selected
// and hidden ids, the area marked for redrawing, the items posted to a queue, or pixels of a
// bitmap. Most start from a layer already on a map; the last one builds the pieces itself because
// it checks when the layer is bound to its source. Ids go through the sorted helpers before they
// are compared, so no check relies on the order in which the layer returns them.
std::vector<long long> sorted(std::vector<long long> ids)
{
  std::sort(ids.begin(), ids.end());
  return ids;
}

// std::int64_t can be long, a type distinct from long long even at the same width, and vectors of
// different element types do not compare. The ids are therefore copied over first, and the
// temporary then goes to the overload above.
std::vector<long long> sorted(const std::vector<std::int64_t>& ids)
{
  return sorted(std::vector<long long>(ids.begin(), ids.end()));
}

TEST(Feature_source_layer_rows, row_changes_keep_the_selection_and_hidden_rows_in_step)
{
  Layer_on_map m({{1, 100, 100, ""}, {2, 200, 200, ""}, {3, 300, 300, ""}});
  m.layer->select_rows({1, 2}, false);
  m.layer->set_row_hidden(3, true);
  ASSERT_EQ(sorted(m.layer->selected_ids()), (std::vector<long long>{1, 2}));

  // 1 is deleted and inserted again in one notification, 2 only deleted.
  m.layer->on_rows_changed_({{1, Change_type::deleted},
                             {2, Change_type::deleted},
                             {1, Change_type::inserted},
                             {3, Change_type::updated}},
                            geo::Envelope());
  // Row 1 stays selected because its insertion follows its deletion in the same list, so the net
  // effect counts and not the first entry. An update, as for row 3, leaves a hidden row hidden.
  EXPECT_EQ(sorted(m.layer->selected_ids()), std::vector<long long>{1});
  EXPECT_EQ(sorted(m.layer->hidden_ids()), std::vector<long long>{3});
  EXPECT_TRUE(m.layer->has_selection());

  // A real deletion reaches the layer through its registration.
  m.places.source->delete_rows_({3}, true);
  // The test does not call on_rows_changed_ for this deletion, so the set can only empty if the
  // source notifies the layer, and it must do so before delete_rows_ returns.
  EXPECT_TRUE(m.layer->hidden_ids().empty());

  // A notification that itemises nothing empties both sets.
  m.layer->set_row_hidden(2, true);
  // Row 2 could be hidden again because the notification that called it deleted was made by hand
  // and the table still has it. With row 1 selected and row 2 hidden, both sets hold something
  // before this call.
  m.layer->on_rows_changed_({}, geo::Envelope());
  EXPECT_TRUE(m.layer->selected_ids().empty());
  EXPECT_TRUE(m.layer->hidden_ids().empty());
  EXPECT_FALSE(m.layer->has_selection());
}

TEST(Feature_source_layer_rows, the_changed_area_or_everything_is_redrawn)
{
  Layer_on_map m({{1, 100, 100, ""}});
  const geo::Envelope_2D symbols = m.layer->renderer()->get_symbol_envelope();
  const double f = m.layer->get_fringe_scale_();
  // With a factor of 0 the symbols' reach would vanish, and the grown area in the second case
  // would equal the bare change.
  ASSERT_GT(f, 0);
  struct Case {
    const char* what;
    geo::Envelope change;
    bool everything;
    geo::Envelope_2D area;
  } cases[] = {
      {"no change area", geo::Envelope(), false, geo::Envelope_2D()},
      {"a small area, grown by the symbols", geo::Envelope(100, 100, 110, 120), false,
       geo::Envelope_2D(100 + symbols.xmin * f, 100 + symbols.ymin * f, 110 + symbols.xmax * f,
                        120 + symbols.ymax * f)},
      {"most of the view", geo::Envelope(0, 0, 600, 440), true, geo::Envelope_2D()},
  };
  // One layer serves all cases, so each takes both the flag and the area. The last change covers
  // 600 x 440 of the 640 x 480 view, about 86 percent, and marks the whole layer as changed
  // instead of leaving an area.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.layer->on_rows_changed_({{1, Change_type::updated}}, c.change);
    EXPECT_EQ(m.layer->take_changed_(), c.everything);
    const geo::Envelope_2D area = m.layer->take_update_envelope_();
    // An empty expected area stands for two outcomes, nothing to redraw and everything to redraw;
    // the flag checked above tells them apart.
    if (c.area.is_empty()) {
      EXPECT_TRUE(area.is_empty());
    } else {
      EXPECT_NEAR(area.xmin, c.area.xmin, 1e-9);
      EXPECT_NEAR(area.ymin, c.area.ymin, 1e-9);
      EXPECT_NEAR(area.xmax, c.area.xmax, 1e-9);
      EXPECT_NEAR(area.ymax, c.area.ymax, 1e-9);
    }
  }
}

TEST(Feature_source_layer_rows, items_only_for_drawable_rows)
{
  // Only POP 1 has a symbol.
  Layer_on_map m({{1, 1, 10, ", \"POP\": 1"},
                  {2, 2, 10, ", \"POP\": 1"},
                  {3, NAN, NAN, ", \"POP\": 1"},
                  {5, 5, 10, ", \"POP\": 2"},
                  {6, 6, 10, ", \"POP\": 1"}});
  // Row 4 holds a point without coordinates, while row 3 was imported with NAN for both. Neither
  // may give an item.
  m.places.source->insert_row_(
      {{"OBJECTID", 4LL},
       {"POP", 1},
       {"SHAPE", std::shared_ptr<geo::Geometry>(std::make_shared<geo::Point>())}},
      true);
  // The renderer has no default symbol, so row 5 with POP 2 gets none and must be left out rather
  // than posted without a symbol.
  m.layer->set_renderer(mr::Renderer::create(
      "{\"type\":\"uniqueValue\",\"field1\":\"POP\",\"uniqueValueInfos\":[{\"value\":\"1\","
      "\"symbol\":"
      "{\"type\":\"wexoSMS\",\"style\":\"wexoSMSSquare\",\"color\":[0,0,255,255],\"size\":4}}]}"));
  m.layer->set_row_hidden(2, true);
  m.layer->select_row(6, true);
  Keeping_queue queue;
  m.layer->load_items_for_display_(queue, std::make_shared<mr::Canvas_layer::Render_properties>(),
                                   {geo::Envelope_2D(-100, -100, 100, 100)});
  std::vector<long long> drawn;
  for (const auto& item : queue.posted) {
    geo::Envelope_2D e;
    item->geometry->query_envelope(e);
    // Each row with a place has its id as x, so the left edge of an item's geometry tells which
    // row it came from. Of rows 1 to 6 only 1 and 6 remain: 2 is hidden, 3 and 4 have no place, 5
    // has no symbol.
    drawn.push_back(static_cast<long long>(e.xmin));
    EXPECT_EQ(item->selected, e.xmin == 6);
    EXPECT_TRUE(item->symbol);
  }
  EXPECT_EQ(sorted(drawn), (std::vector<long long>{1, 6}));

  // Nothing of the table inside the envelopes: no query at all.
  Keeping_queue none;
  m.layer->load_items_for_display_(none, nullptr, {geo::Envelope_2D(5000, 5000, 6000, 6000)});
  EXPECT_TRUE(none.posted.empty());
}

TEST(Feature_source_layer_rows, cancelling_stops_after_the_current_row)
{
  Layer_on_map m({{1, 1, 10, ""}, {2, 2, 10, ""}, {3, 3, 10, ""}});
  auto drawing = std::make_shared<mr::Canvas_layer::Render_properties>();
  Keeping_queue queue;
  queue.after_post = [&] { drawing->set_canceled(false); };
  m.layer->load_items_for_display_(queue, drawing, {geo::Envelope_2D(-100, -100, 100, 100)});
  // All three rows lie inside the envelope, so a count of 1 shows that the drawing state is looked
  // at between rows: the item already posted stays and the other two are not posted.
  EXPECT_EQ(queue.posted.size(), 1u);
}

TEST(Feature_source_layer_rows, the_canvas_shows_drawn_rows_and_not_hidden_ones)
{
  // Rows at pixels (10, 38) and (40, 18) of the 64 x 48 window.
  Layer_on_map m({{1, 105, 95, ""}, {2, 405, 295, ""}});
  auto display = m.running.map->copy_display_properties();
  // Every call draws into a new bitmap, so a pixel left from an earlier drawing cannot pass for a
  // row. At 10 map units per pixel with y upwards, (105, 95) falls at x = 105 / 10 = 10.5 and y =
  // (480 - 95) / 10 = 38.5, the middle of pixel (10, 38).
  auto red_at = [&](int x, int y) {
    auto bitmap =
        std::make_shared<SkBitmap>(canvas_test::make_bitmap(display->width(), display->height()));
    mr::Canvas_renderer renderer;
    renderer.draw_image(bitmap, m.layer, display);
    return canvas_test::pixel(*bitmap, x, y) == (canvas_test::Rgba{255, 0, 0, 255});
  };
  EXPECT_TRUE(red_at(10, 38));
  EXPECT_TRUE(red_at(40, 18));
  // A pixel away from both rows must not be red, or a bitmap filled with red would pass the two
  // checks above.
  EXPECT_FALSE(red_at(25, 25));
  m.layer->set_row_hidden(2, true);
  EXPECT_TRUE(red_at(10, 38));
  EXPECT_FALSE(red_at(40, 18));
}

} // namespace
} // namespace feature_layer_test

namespace feature_layer_test {
namespace {

TEST(Feature_source_layer_rows, row_changes_arrive_exactly_while_bound_and_initialised)
{
  Places places;
  places.import({{1, 100, 100, ""}, {2, 200, 200, ""}, {3, 300, 300, ""}});
  map_renderer_test::Running_map running;
  auto layer = Feature_source_layer::create(nullptr);
  running.map->add_layer(layer);
  // A first initialisation fails after taking the source; the second,
  // still bound, registers the layer (once) with it.
  EXPECT_NE(message_of([&] {
              layer->initialize(places.source, places_with("labelingInfo", ""),
                                json("{\"drawingInfo\": "
                                     "{\"labelingInfo\": 5}}"),
                                nullptr);
            }),
            "no exception");
  layer->initialize(places.source, nullptr);
  layer->select_rows({1, 2, 3}, false);
  places.source->delete_rows_({1}, true);
  EXPECT_EQ(sorted(layer->selected_ids()), (std::vector<long long>{2, 3}));

  // The layer was added last, so the last index is its own.
  running.map->remove_layer(running.map->layer_count() - 1);
  places.source->delete_rows_({2}, true);
  // Row 2 is gone from the table but stays selected, since the layer is off the map and hears
  // nothing of the deletion.
  EXPECT_EQ(sorted(layer->selected_ids()), (std::vector<long long>{2, 3}));

  running.map->add_layer(layer);
  places.source->delete_rows_({3}, true);
  // Binding again brings later changes only. The deletion of row 3 arrives, while the one missed
  // in between is not made up for, so id 2 remains.
  EXPECT_EQ(sorted(layer->selected_ids()), std::vector<long long>{2});
}

} // namespace
} // namespace feature_layer_test
