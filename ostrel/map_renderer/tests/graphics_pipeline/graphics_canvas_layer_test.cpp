// The canvas graphics layer's graphics by id: drawing order, what each
// change redraws and notifies, selection rules, moves (with wrap-around),
// batches that refuse part of their input, the errors of the layer, and
// listeners that call the layer back from their notices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "../canvas/graphics_canvas_support.h"
#include "common/exception.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "wait_until.h"

namespace {

using namespace graphics_canvas_test;
using geo::Envelope_2D;
using Common_invalid_argument = Wexo_ostrel::Common::Invalid_argument_exception;

// Lets a list of ids stand inside the test macros. The preprocessor splits macro arguments at
// commas within braces, but not at commas within the parentheses of a call.
std::vector<int> ids_of(std::initializer_list<int> ids)
{
  return std::vector<int>(ids);
}

// Ids are listed from the lowest draw index to the highest, and graphics with equal indexes in the
// order they were stored.
TEST(Graphics_canvas_layer, keeps_graphics_by_draw_index_then_by_storing_order)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  // Stored first but with the highest index, so it must come last in the list. Storing order
  // decides just between the two graphics at 3.
  const int five = layer.add_graphic(point_graphic(10, 10, square(4), 5));
  const int three = layer.add_graphic(point_graphic(20, 20, square(4), 3));
  const int also_three = layer.add_graphic(point_graphic(30, 30, square(4), 3));
  EXPECT_EQ(layer.get_graphics_ids(), ids_of({three, also_three, five}));
  EXPECT_EQ(layer.highest_draw_index_in_use(), 5);
  EXPECT_EQ(layer.lowest_draw_index_in_use(), 3);

  // Setting the index a graphic has changes and redraws nothing.
  layer.take_update_envelope_();
  // The area gathered while adding was taken just before, so an envelope that is not empty could
  // only come from this call.
  layer.set_graphic_draw_index(five, 5);
  EXPECT_TRUE(layer.take_update_envelope_().is_empty());
  // Another index moves it and keeps its id.
  layer.set_graphic_draw_index(five, 0);
  // At index 0 the graphic goes ahead of the two at 3, which keep their order.
  EXPECT_EQ(layer.get_graphics_ids(), ids_of({five, three, also_three}));
  EXPECT_FALSE(layer.take_update_envelope_().is_empty());
  EXPECT_EQ(layer.graphic_draw_index(five), 0);

  layer.remove_graphic(three);
  layer.remove_graphic(also_three);
  layer.remove_graphic(five);
  // An empty layer has no highest index. The result is an optional without a value, not 0, which
  // is a valid index.
  EXPECT_FALSE(layer.highest_draw_index_in_use().has_value());
}

TEST(Graphics_canvas_layer, changes_redraw_the_graphics_area_and_notify)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto observer = std::make_shared<Recording_callback>();
  layer.add_content_changed_callback(observer);
  const int id = layer.add_graphic(point_graphic(100, 100, square(8)));
  // Taking the envelope also empties it, so each take covers the changes since the one before.
  const Envelope_2D area = layer.take_update_envelope_();
  ASSERT_FALSE(area.is_empty());
  // The point grown by the marker's reach (4 points a side, 10 units a pixel).
  EXPECT_LT(area.xmin, 100 - 40);
  EXPECT_GT(area.xmax, 100 + 40);

  // A new geometry has to redraw two places, the one the graphic leaves and the one it goes to.
  // Without the first, the old drawing would stay on the map.
  layer.set_geometry(id, std::make_shared<geo::Point>(300, 300));
  const Envelope_2D moved = layer.take_update_envelope_();
  EXPECT_TRUE(moved.contains(geo::Point_2D(100, 100)) && moved.contains(geo::Point_2D(300, 300)))
      << "old and new place are both redrawn";

  layer.set_attribute(id, "a", mr::Variant(1), mr::Graphics_container::symbology_may_change);
  EXPECT_TRUE(layer.take_update_envelope_().is_empty()) << "attributes redraw nothing";
  layer.set_info_template(id, "n", "t");
  // The order is turned round: the setter takes the name and then the text, while the getter
  // returns the text first.
  EXPECT_EQ(layer.info_template(id), std::make_pair(std::string("t"), std::string("n")));

  layer.set_graphic_visibility(id, false);
  // The same value a second time is no change, and the listener must not hear of it.
  layer.set_graphic_visibility(id, false);
  layer.remove_graphic(id);
  EXPECT_EQ(observer->added, std::vector<std::vector<int>>{{id}});
  // Three notices: the geometry, the attribute and the first change of visibility. The info
  // template and the repeated visibility add none.
  EXPECT_EQ(observer->updated, (std::vector<std::vector<int>>{{id}, {id}, {id}}));
  EXPECT_EQ(observer->removed, std::vector<std::vector<int>>{{id}});
}

TEST(Graphics_canvas_layer, selection_rules)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  // Added selected: selected even on a layer that does not select.
  layer.set_selectable(false);
  auto pre = point_graphic(1, 1, square(4));
  // The flag is set on the graphic itself before the layer has it, so it does not go through the
  // layer's check for being selectable.
  pre->set_selected(true);
  const int pre_id = layer.add_graphic(pre);
  EXPECT_TRUE(layer.is_graphic_selected(pre_id));
  EXPECT_TRUE(layer.has_selection());
  layer.set_selectable(true);

  const int a = layer.add_graphic(point_graphic(10, 10, square(4)));
  const int b = layer.add_graphic(point_graphic(20, 20, square(4)));
  // Without append the list becomes the whole selection, and the graphic selected before it drops
  // out.
  layer.select_graphics(ids_of({a, b}), false);
  EXPECT_FALSE(layer.is_graphic_selected(pre_id)) << "without append the old selection goes";

  // Replacing a selected graphic keeps the id selected.
  auto old = layer.find_observation_(a);
  auto replacement = point_graphic(11, 11, square(4));
  // The id moves to the new graphic together with its selected state. The graphic taken out gets
  // the id -1, so it no longer passes for a member of the layer.
  layer.replace_graphic(a, replacement);
  EXPECT_TRUE(layer.is_graphic_selected(a));
  EXPECT_EQ(old->id(), -1);
  EXPECT_EQ(replacement->id(), a);

  // A failing list empties the old selection and selects none of its ids.
  EXPECT_THROW(layer.select_graphics(ids_of({pre_id, 999999999}), false), Common_invalid_argument);
  EXPECT_TRUE(layer.get_selected_graphic_ids().empty());

  layer.select_graphics(ids_of({a, b}), true);
  // Removing the graphics has to empty the selection too, or it would go on listing ids that the
  // layer no longer has.
  layer.remove_all_graphics();
  EXPECT_FALSE(layer.has_selection());
  EXPECT_TRUE(layer.get_selected_graphic_ids().empty());

  const int c = layer.add_graphic(point_graphic(30, 30, square(4)));
  layer.select_graphic(c, true);
  // Switching selection off drops what is selected at that moment. This differs from the start of
  // the test, where a graphic arrived selected on a layer already switched off.
  layer.set_selectable(false);
  EXPECT_FALSE(layer.has_selection());
  EXPECT_TRUE(layer.changed()) << "the drawing must go again";
  try {
    layer.select_graphic(c, true);
    FAIL() << "no throw";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Layer is not selectable.");
  }
  // Once the layer is not selectable, taking a selection back is refused just like making one.
  EXPECT_THROW(layer.un_select_all_graphics(), Wexo_ostrel::Common::Internal_error_exception);
}

TEST(Graphics_canvas_layer, moving_graphics)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto observer = std::make_shared<Recording_callback>();
  layer.add_content_changed_callback(observer);
  // The observer is already listening, but adding gives an added notice and does not count among
  // the updates checked at the end.
  const int id = layer.add_graphic(point_graphic(10, 10, square(4)));
  layer.move_graphic(id, 50, 60);
  auto p = std::dynamic_pointer_cast<geo::Point>(layer.get_geometry(id));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->get_x(), 50, 1e-9);
  EXPECT_NEAR(p->get_y(), 60, 1e-9);

  // A line is moved so that its envelope's centre lands on the place.
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(0, 0);
  line->line_to(100, 40);
  const int line_id =
      layer.add_graphic(mr::Graphic_2D::create(mr::Simple_line_symbol::create(), line));
  // The line's envelope runs from (0, 0) to (100, 40), with its centre at (50, 20). Moving it to
  // (500, 500) therefore shifts each vertex by 450 and 480.
  layer.move_graphic(line_id, 500, 500);
  Envelope_2D e;
  layer.get_geometry(line_id)->query_envelope(e);
  EXPECT_NEAR(e.get_center().x, 500, 1e-9);
  EXPECT_NEAR(e.get_center().y, 500, 1e-9);

  // NaN takes the geometry away; a graphic without one gets a point.
  layer.move_graphic(id, NAN, 0);
  EXPECT_EQ(layer.get_geometry(id), nullptr);
  // There is no geometry left to shift, so a point is made at the place itself. That is why its
  // coordinates are compared exactly, without the tolerance used above.
  layer.move_graphic(id, 7, 8);
  p = std::dynamic_pointer_cast<geo::Point>(layer.get_geometry(id));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->get_x(), 7);
  EXPECT_EQ(p->get_y(), 8);
  // One update for each of the four moves, including the one that took the geometry away.
  EXPECT_EQ(observer->updated.size(), 4u);
}

TEST(Graphics_canvas_layer, a_move_across_the_wrap_around_lands_in_the_central_world)
{
  // The reference is changed to a pannable extent 360 units wide, which gives the wrap-around a
  // round period to calculate with.
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  sr->pannable_extent = Envelope_2D(-180, -90, 180, 90);
  Layer_on_map m(sr);
  m.running.map->enable_wrap_around();
  // The state is read after a pulse following the enabling. The two assertions stop the test if
  // wrapping is not in force, as the moves below would then prove nothing.
  m.running.map->on_pulse_();
  ASSERT_EQ(m.running.map->wrap_around_state(), mr::Map::wrap_in_force);
  ASSERT_DOUBLE_EQ(m.running.map->wrap_around_boundary(), 360);
  const int id = m.layer->add_graphic(point_graphic(0, 0, square(4)));
  // Each x is brought into -180 to 180 by whole worlds of 360: 200 - 360 = -160, and -200 + 360 =
  // 160. 170 is inside already and stays, and 560 - 720 = -160 needs two worlds.
  for (auto [x, expected] :
       {std::pair<double, double>{200, -160}, {-200, 160}, {170, 170}, {560, -160}}) {
    m.layer->move_graphic(id, x, 0);
    auto p = std::dynamic_pointer_cast<geo::Point>(m.layer->get_geometry(id));
    EXPECT_NEAR(p->get_x(), expected, 1e-9) << x;
  }
}

TEST(Graphics_canvas_layer, batches_and_refusals)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto observer = std::make_shared<Recording_callback>();
  layer.add_content_changed_callback(observer);

  // Nulls take no id; the outs name the stored ones.
  auto g = point_graphic(1, 1, square(4));
  // Both start at 7, so a call that left them unset could not pass for one that wrote an id or -1.
  int first = 7, last = 7;
  // The nulls are skipped and one graphic is stored, so the first and the last id are the same.
  layer.add_graphics({nullptr, nullptr, g}, first, last);
  EXPECT_EQ(first, g->id());
  EXPECT_EQ(last, g->id());
  // With nothing stored both outs become -1. The listeners are still told, with an empty list, so
  // a listener must be ready for one.
  layer.add_graphics({nullptr}, first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  ASSERT_EQ(observer->added.size(), 2u);
  EXPECT_EQ(observer->added[0], ids_of({g->id()}));
  EXPECT_TRUE(observer->added[1].empty());
  // A single null differs from a batch of nulls: it returns -1 and sends no notice, as the count
  // of two further down confirms.
  EXPECT_EQ(layer.add_graphic(nullptr), -1);

  // A graphic the layer holds is not stored twice, and nobody hears of it.
  EXPECT_EQ(layer.add_graphic(g), -1);
  EXPECT_EQ(layer.graphics_count(), 1u);
  EXPECT_EQ(observer->added.size(), 2u);

  // Removal is all or nothing.
  const int other = layer.add_graphic(point_graphic(2, 2, square(4)));
  // One id is valid and the other unknown. The ids have to be checked before the first removal, or
  // the valid graphic would be gone when the exception arrives.
  EXPECT_THROW(layer.remove_graphics(ids_of({other, 999999999})), Common_invalid_argument);
  EXPECT_EQ(layer.graphics_count(), 2u);
  EXPECT_TRUE(observer->removed.empty());
  // Kept beforehand, because removal sets the graphic's own id to -1.
  const int g_id = g->id();
  layer.remove_graphics(ids_of({other, g_id}));
  EXPECT_EQ(layer.graphics_count(), 0u);
  // The batch makes a single notice, with the ids in the order they were given and not in drawing
  // order.
  EXPECT_EQ(observer->removed, std::vector<std::vector<int>>{ids_of({other, g_id})});
  EXPECT_EQ(g->id(), -1);
}

TEST(Graphics_canvas_layer, errors)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  // Gives the message of the library's exception, or "no throw". A call that wrongly succeeds then
  // fails the comparison with readable text. Exceptions of other types pass through and fail the
  // test.
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const Wexo_ostrel::Common::Exception& e) {
      return std::string(e.message());
    }
    return std::string("no throw");
  };
  EXPECT_EQ(message([&] { layer.graphic(12345678); }), "Invalid graphic ID!");
  EXPECT_EQ(message([&] { layer.remove_graphic(12345678); }), "Invalid graphic ID!");
  // The layer is empty, so id 1 is unknown as well. The message shows that the graphic is checked
  // for null before the id is looked up.
  EXPECT_EQ(message([&] { layer.replace_graphic(1, nullptr); }), "Graphic must not be null!");
  EXPECT_EQ(message([&] { layer.replace_graphics({}); }), "Graphics map is empty.");
  EXPECT_EQ(message([&] { layer.replace_graphics({{1, nullptr}}); }), "Graphic must not be null!");
  // The layer on a map has been initialized already. That is refused before the null arguments
  // matter.
  EXPECT_EQ(message([&] { layer.initialize(nullptr, nullptr, nullptr); }),
            "Layer has already been initialized!");
  EXPECT_FALSE(layer.has_graphic(12345678));
  // Selecting by list names the id in its message, since the caller could not tell otherwise which
  // one of the list failed.
  EXPECT_EQ(message([&] { layer.select_graphics(ids_of({12345678}), true); }),
            "Invalid graphic ID: 12345678");
  // An unbounded window answers yes without looking the id up.
  EXPECT_TRUE(layer.graphic_intersects_time_extent(12345678, mr::Time_extent{}));
  // A bounded window needs the graphic's times, so here the id is looked up and the unknown one is
  // refused.
  EXPECT_EQ(message([&] {
              layer.graphic_intersects_time_extent(12345678, mr::Time_extent{0, 1});
            }),
            "Invalid graphic ID!");
}

TEST(Graphics_canvas_layer, queries_hand_out_clones_and_symbols)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto symbol = square(4);
  const int own = layer.add_graphic(point_graphic(1, 1, symbol));
  const int bare = layer.add_graphic(point_graphic(2, 2));
  // The symbol comes back as the same object and not as a clone, so changing it changes what the
  // layer draws with.
  EXPECT_EQ(layer.query_symbol(own), symbol);
  // Without a symbol of its own and without a renderer there is nothing to give: null, and the
  // type -1.
  EXPECT_EQ(layer.query_symbol(bare), nullptr);
  EXPECT_EQ(layer.symbol_type(bare), -1);
  auto renderer = mr::Simple_renderer::create();
  layer.set_renderer(renderer);
  // With a renderer set, a graphic that has no symbol is answered with the renderer's.
  EXPECT_EQ(layer.query_symbol(bare), renderer->symbol());
  EXPECT_EQ(layer.symbol_type(bare), int(renderer->symbol()->symbol_type()));
  auto copy = layer.graphic(own);
  // graphic() hands out a copy that carries the id, while find_observation_ gives the stored
  // graphic itself. Changes to the copy do not reach the layer.
  EXPECT_NE(copy, layer.find_observation_(own));
  EXPECT_EQ(copy->id(), own);
  EXPECT_EQ(layer.get_graphics().size(), 2u);
}

// A listener that calls the layer back from its notices: it finds each
// change made, and the changes it makes are told after the notice it was
// given, to every listener, in the order they were made (so it may find
// the layer as its later changes left it).
TEST(Graphics_canvas_layer, a_listener_may_read_and_change_the_layer_from_its_notices)
{
  using Ids = std::vector<int>;
  // Notes what the layer answers during each notice and then changes the layer again from inside
  // it, so that one added graphic sets off a chain of further notices.
  struct Echo : mr::Graphics_container::Content_changed_callback {
    explicit Echo(mr::Graphics_canvas_layer& l) : layer(l) {}
    void on_graphics_added(const Ids& ids) override
    {
      for (const int id : ids) {
        told.push_back("added " + std::to_string(layer.has_graphic(id)));
        // Two changes from within one notice make two updated notices. They are delivered after
        // this function has returned, so the first of them already finds both changes made.
        layer.set_attribute(id, "K", mr::Variant(7), mr::Graphics_container::symbology_unchanged);
        layer.set_graphic_visibility(id, false);
      }
    }
    void on_graphics_updated(const Ids& ids) override
    {
      for (const int id : ids) {
        // The second updated notice arrives after the first has removed the graphic, so the id
        // must be looked up before its attributes are read.
        if (!layer.has_graphic(id)) {
          told.push_back("updated, gone");
          continue;
        }
        told.push_back("updated " + layer.get_attribute(id, "K").value_as_string() + " visible " +
                       std::to_string(layer.is_graphic_visible(id)));
        if (!layer.is_graphic_visible(id))
          layer.remove_graphic(id);
      }
    }
    void on_graphics_removed(const Ids& ids) override
    {
      for (const int id : ids)
        told.push_back("removed " + std::to_string(layer.has_graphic(id)));
    }
    // Not owned. The layer has to outlive the callback's use of it.
    mr::Graphics_canvas_layer& layer;
    std::vector<std::string> told;
  };
  Layer_on_map m;
  auto recorder = std::make_shared<Recording_callback>();
  // Registered before the echo, so it hears each notice first and can show whether the order holds
  // for a listener that changes nothing.
  m.layer->add_content_changed_callback(recorder);
  auto echo = std::make_shared<Echo>(*m.layer);
  m.layer->add_content_changed_callback(echo);
  int id = -1;
  // A layer that waited for its own lock, or for its own notice to end, would hang here. The call
  // therefore runs inside the helper that watches the time.
  gavlin_test::finishes_in_time("a listener calling the layer back",
                                [&] { id = m.layer->add_graphic(point_graphic(100, 100)); });
  // Adding tells "added", and the echo sets K and hides the graphic. The first update sees 7 and
  // visible 0 and removes the graphic. The second update, queued before that removal, finds it
  // gone, and the removed notice comes last.
  EXPECT_EQ(echo->told, (std::vector<std::string>{"added 1", "updated 7 visible 0", "updated, gone",
                                                  "removed 0"}));
  // The recorder made none of the changes but hears the same ones: one addition, two updates, one
  // removal.
  EXPECT_EQ(recorder->added, (std::vector<Ids>{{id}}));
  EXPECT_EQ(recorder->updated, (std::vector<Ids>{{id}, {id}}));
  EXPECT_EQ(recorder->removed, (std::vector<Ids>{{id}}));
  EXPECT_EQ(m.layer->graphics_count(), 0u);

  // A listener's failure reaches the caller once the whole change is made
  // and told: a batch is replaced whole and redrawn, and the listener hears
  // of every graphic in it.
  struct Failing : mr::Graphics_container::Content_changed_callback {
    void on_graphics_added(const Ids&) override {}
    void on_graphics_updated(const Ids& ids) override
    {
      // Noted before the throw, so the list also shows the notices that failed.
      updated.push_back(ids);
      throw Common_invalid_argument("listener", Wexo_ostrel::Common::component_map_renderer);
    }
    void on_graphics_removed(const Ids&) override {}
    std::vector<Ids> updated;
  };
  Layer_on_map f;
  const int a = f.layer->add_graphic(point_graphic(10, 10, square(4)));
  const int b = f.layer->add_graphic(point_graphic(20, 20, square(4)));
  auto failing = std::make_shared<Failing>();
  f.layer->add_content_changed_callback(failing);
  // Empties the area left by adding, so the check after the failure sees just what the replacement
  // redraws.
  f.layer->take_update_envelope_();
  const auto new_a = point_graphic(300, 300, square(4));
  const auto new_b = point_graphic(400, 400, square(4));
  EXPECT_THROW(f.layer->replace_graphics({{a, new_a}, {b, new_b}}), Common_invalid_argument);
  // The stored geometries are those of the new graphics, for both ids: the exception from the
  // first notice did not stop the second replacement.
  EXPECT_EQ(f.layer->get_geometry(a), new_a->geometry());
  EXPECT_EQ(f.layer->get_geometry(b), new_b->geometry());
  EXPECT_TRUE(f.layer->take_update_envelope_().contains(geo::Point_2D(400, 400)));
  // Replacing a batch tells one notice per graphic, unlike removing a batch. The second is
  // delivered although the listener threw at the first.
  EXPECT_EQ(failing->updated, (std::vector<Ids>{{a}, {b}}));
}

// Every change a listener hears of is told once the layer's lock is let
// go: a listener that reads the layer from each notice finds it whichever
// change told it, and the change returns.
TEST(Graphics_canvas_layer, every_change_tells_its_listeners_outside_the_layers_lock)
{
  // Sends the three notices through one function that reads the layer again, which needs the layer
  // to be free at that moment.
  struct Reader : mr::Graphics_container::Content_changed_callback {
    explicit Reader(mr::Graphics_canvas_layer& l) : layer(l) {}
    void on_graphics_added(const std::vector<int>& ids) override { read(ids); }
    void on_graphics_updated(const std::vector<int>& ids) override { read(ids); }
    void on_graphics_removed(const std::vector<int>& ids) override { read(ids); }
    void read(const std::vector<int>& ids)
    {
      // Counted before the reads, so a listener that was told nothing can be recognised by a count
      // of 0.
      ++told;
      // The answers are not compared, as they depend on the change: a removed id is gone, an added
      // one is there. What matters is that the calls return.
      for (const int id : ids)
        layer.has_graphic(id);
      layer.get_graphics_ids();
    }
    mr::Graphics_canvas_layer& layer;
    int told = 0;
  };
  using Layer = mr::Graphics_canvas_layer;
  using Change = std::function<void(Layer&, int)>;
  // Captured by value in the lambdas below that set attributes.
  const auto keep = mr::Graphics_container::symbology_unchanged;
  // The changes to try, by name. Each gets the layer and the id of a graphic already in it, and
  // those that need no id ignore it.
  const std::pair<const char*, Change> changes[] = {
      {"add_graphic", [](Layer& l, int) { l.add_graphic(point_graphic(1, 1)); }},
      {"add_graphics",
       [](Layer& l, int) {
         int first = 0, last = 0;
         l.add_graphics({point_graphic(1, 1), point_graphic(2, 2)}, first, last);
       }},
      {"replace_graphic", [](Layer& l, int id) { l.replace_graphic(id, point_graphic(3, 3)); }},
      {"replace_graphics",
       [](Layer& l, int id) {
         l.replace_graphics({{id, point_graphic(3, 3)}});
       }},
      {"set_graphic_visibility", [](Layer& l, int id) { l.set_graphic_visibility(id, false); }},
      {"move_graphic", [](Layer& l, int id) { l.move_graphic(id, 4, 4); }},
      // Moving to no place sets the geometry instead.
      {"move_graphic to NaN", [](Layer& l, int id) { l.move_graphic(id, std::nan(""), 4); }},
      {"set_attribute", [=](Layer& l, int id) { l.set_attribute(id, "K", mr::Variant(1), keep); }},
      {"set_attributes",
       [=](Layer& l, int id) {
         l.set_attributes(id, {{"K", mr::Variant(1)}}, keep, false);
       }},
      {"remove_attribute", [](Layer& l, int id) { l.remove_attribute(id, "K"); }},
      {"remove_attributes", [](Layer& l, int id) { l.remove_attributes(id, {"K"}); }},
      {"set_symbol", [](Layer& l, int id) { l.set_symbol(id, square(9)); }},
      {"set_geometry",
       [](Layer& l, int id) { l.set_geometry(id, std::make_shared<geo::Point>(5, 5)); }},
      {"remove_graphic", [](Layer& l, int id) { l.remove_graphic(id); }},
      {"remove_graphics", [](Layer& l, int id) { l.remove_graphics({id}); }},
      {"remove_all_graphics", [](Layer& l, int) { l.remove_all_graphics(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Layer_on_map m;
    // Added before the reader is registered, so the reader counts just the notices of the change
    // under test.
    const int id = m.layer->add_graphic(point_graphic(100, 100, square(4)));
    auto reader = std::make_shared<Reader>(*m.layer);
    m.layer->add_content_changed_callback(reader);
    // The init-capture is needed because a structured binding cannot be captured directly by a
    // lambda in C++17. It makes an ordinary reference to the same function.
    gavlin_test::finishes_in_time(name, [&, &change = change] { change(*m.layer, id); });
    // More than zero and no exact number, since the count of notices differs between the changes.
    // A change that told nobody would otherwise pass without testing anything.
    EXPECT_GT(reader->told, 0);
  }
}

} // namespace
