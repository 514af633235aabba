// The GPU graphics layer's graphics by id on a layer that is not bound to
// a map: ids, the errors of unknown ids, adding and removing with their
// notifications, one graphic object in one container only, the draw-index
// cache, alpha deltas, selection, the symbol a graphic is drawn with and
// attributes read as text.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "map_renderer/symbol.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace cm = Wexo_ostrel::Common;
using Ids = std::vector<int>;

class Recorder : public mr::Graphics_container::Content_changed_callback {
public:
  // Each notice becomes one entry holding its whole id list, so a test can check how many notices
  // came and which ids each one carried. A notice with an empty list still counts as an entry.
  void on_graphics_added(const Ids& ids) override { added.push_back(ids); }
  void on_graphics_updated(const Ids& ids) override { updated.push_back(ids); }
  void on_graphics_removed(const Ids& ids) override { removed.push_back(ids); }
  std::vector<Ids> added, updated, removed;
};

// Each call makes a new graphic object with a symbol of its own. Tests rely on that, since a layer
// refuses an object that already sits in a container.
std::shared_ptr<mr::Graphic_2D> point_graphic(double x = 0, double y = 0)
{
  return mr::Graphic_2D::create(mr::Simple_marker_symbol::create(
                                    mr::Simple_marker_symbol::Style::circle, 8, {0, 0, 255, 255}),
                                std::make_shared<geo::Point>(x, y));
}

// The members are built before the constructor body runs, so layer and recorder both exist when
// the recorder is registered. Nothing has been added by then, so the recorder misses no change.
struct Layer_with_recorder {
  Layer_with_recorder() { layer->add_content_changed_callback(recorder); }
  std::shared_ptr<mr::Graphics_layer> layer = mr::Graphics_layer::create(nullptr);
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST(Graphics_layer, ids_come_from_one_counter_for_every_layer)
{
  auto a = mr::Graphics_layer::create(nullptr);
  auto b = mr::Graphics_layer::create(nullptr);
  auto g1 = point_graphic(), g2 = point_graphic();
  // -1 marks a graphic that has not been added to a layer; add_graphic writes the new id into the
  // caller's object.
  EXPECT_EQ(g1->id(), -1);
  const int id1 = a->add_graphic(g1);
  const int id2 = b->add_graphic(g2);
  EXPECT_EQ(g1->id(), id1);
  // Two layers with counters of their own could both hand out the same id here. Only the order is
  // checked, not a step of one.
  EXPECT_GT(id2, id1);
  EXPECT_TRUE(a->has_graphic(id1));
  EXPECT_FALSE(a->has_graphic(id2));
  // A null graphic is refused by the return value -1, not by an exception.
  EXPECT_EQ(a->add_graphic(nullptr), -1);
  // What is handed out is a copy: changing it changes nothing stored.
  auto copy = a->graphic(id1);
  EXPECT_NE(copy, g1);
  EXPECT_EQ(copy->id(), id1);
  EXPECT_FALSE(g1->has_sequences()) << "an unbound layer builds nothing";
}

TEST(Graphics_layer, unknown_ids_and_null_graphics_are_refused)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  // The layer holds a single graphic, so its id plus 1000 cannot be in it.
  const int unknown = layer->add_graphic(point_graphic()) + 1000;
  // Every call in this table must fail with the same exception type and the same text. The lambdas
  // capture the local layer and id by reference and run before the test ends.
  const std::vector<std::pair<const char*, std::function<void()>>> lookups = {
      {"graphic", [&] { layer->graphic(unknown); }},
      {"set_graphic_visibility", [&] { layer->set_graphic_visibility(unknown, false); }},
      {"set_graphic_alpha", [&] { layer->set_graphic_alpha(unknown, 3); }},
      {"move_graphic", [&] { layer->move_graphic(unknown, 1, 1); }},
      {"transform_graphic", [&] { layer->transform_graphic(unknown, {}); }},
      {"set_symbol", [&] { layer->set_symbol(unknown, nullptr); }},
      {"select_graphic", [&] { layer->select_graphic(unknown, true); }},
      {"replace_graphic", [&] { layer->replace_graphic(unknown, point_graphic()); }},
      {"get_attribute_text",
       [&] {
         std::string text;
         layer->get_attribute_text(unknown, "Name", text);
       }},
  };
  for (const auto& lookup : lookups) {
    try {
      lookup.second();
      // ADD_FAILURE does not return, so the remaining rows are still tried after one fails.
      ADD_FAILURE() << lookup.first << ": no exception";
    } catch (const cm::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid graphic ID!") << lookup.first;
    }
  }
  // remove_graphic stands outside the table because it reports the same text with a different
  // exception type, Internal_error_exception.
  try {
    layer->remove_graphic(unknown);
    ADD_FAILURE() << "remove_graphic: no exception";
  } catch (const cm::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid graphic ID!");
  }
  // Both arguments are bad here, and the null error is the one expected: the pointer is checked
  // before the id is looked up.
  try {
    layer->replace_graphic(unknown, nullptr);
    ADD_FAILURE() << "replace_graphic with null: no exception";
  } catch (const cm::Null_value_exception& e) {
    EXPECT_STREQ(e.message(), "Graphic pointer must not be null!");
  }
  // select_graphics skips what it does not know.
  EXPECT_NO_THROW(layer->select_graphics(Ids{unknown}, true));
}

// An attribute read as text is what the Variant's text is, whatever the
// string it goes to held before.
TEST(Graphics_layer, an_attribute_read_as_text_is_its_value_as_text)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  const int id = layer->add_graphic(point_graphic());
  const struct {
    const char* name;
    mr::Variant value;
  } cases[] = {
      {"Text", mr::Variant("SFGPUCI----K")},
      {"Long", mr::Variant(std::string(40, 'x'))},
      {"Empty text", mr::Variant("")},
      {"Number", mr::Variant(7)},
      {"Fraction", mr::Variant(2.5)},
      {"Truth", mr::Variant(true)},
      {"Null", mr::Variant(mr::Variant::Null{})},
  };
  // One string is reused for all rows, so each read starts from the previous row's text. The first
  // text is longer than the 40 characters of the longest value, so a read that appended or left an
  // old tail behind would show.
  std::string text = "what the string held before, longer than any value here";
  for (const auto& c : cases) {
    layer->set_attribute(id, c.name, c.value, mr::Graphics_container::symbology_may_change);
    layer->get_attribute_text(id, c.name, text);
    EXPECT_EQ(text, c.value.value_as_string()) << c.name;
  }
  // A missing attribute of a known graphic is not an error: the string is emptied. An unknown
  // graphic id throws instead.
  text = "stale";
  layer->get_attribute_text(id, "Absent", text);
  EXPECT_EQ(text, "");
}

// A listener that calls the layer back from its notices: it finds each
// change made, and the changes it makes are told after the notice it was
// given, to every listener, in the order they were made (so it may find
// the layer as its later changes left it).
TEST(Graphics_layer, a_listener_may_read_and_change_the_layer_from_its_notices)
{
  // Logs what it finds in the layer at each notice and makes further changes from inside the
  // notices. The value after "added" and "removed" is has_graphic at that moment, 1 or 0.
  struct Echo : mr::Graphics_container::Content_changed_callback {
    explicit Echo(mr::Graphics_layer& l) : layer(l) {}
    void on_graphics_added(const Ids& ids) override
    {
      for (const int id : ids) {
        told.push_back("added " + std::to_string(layer.has_graphic(id)));
        layer.set_attribute(id, "K", mr::Variant(7), mr::Graphics_container::symbology_unchanged);
        layer.set_graphic_visibility(id, false);
      }
    }
    void on_graphics_updated(const Ids& ids) override
    {
      for (const int id : ids) {
        // Several updated notices may be waiting for one graphic, and the first may already have
        // led to its removal. The id has to be looked up before its attribute is read.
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
    // The listener does not own the layer, so the layer must live as long as notices can arrive.
    mr::Graphics_layer& layer;
    std::vector<std::string> told;
  };
  Layer_with_recorder l;
  auto echo = std::make_shared<Echo>(*l.layer);
  l.layer->add_content_changed_callback(echo);
  // This one add sets off the whole chain. The added notice sets K to 7 and hides the graphic,
  // which leaves two updated notices waiting. The first finds both changes made, logs "updated 7
  // visible 0" and removes the graphic. The second finds it gone, and the removed notice comes
  // last.
  const int id = l.layer->add_graphic(point_graphic());
  // Each listener hears of the changes as they were made, whichever of the
  // two is told first.
  EXPECT_EQ(echo->told, (std::vector<std::string>{"added 1", "updated 7 visible 0", "updated, gone",
                                                  "removed 0"}));
  EXPECT_EQ(l.recorder->added, (std::vector<Ids>{{id}}));
  // The attribute and the visibility change are told separately, not merged into one notice, and
  // the recorder hears of them although the other listener made them.
  EXPECT_EQ(l.recorder->updated, (std::vector<Ids>{{id}, {id}}));
  EXPECT_EQ(l.recorder->removed, (std::vector<Ids>{{id}}));
  EXPECT_EQ(l.layer->graphics_count(), 0u);

  // A listener's failure reaches the caller once the change is made and
  // the changes made before it are told.
  struct Failing : mr::Graphics_container::Content_changed_callback {
    explicit Failing(mr::Graphics_layer& l) : layer(l) {}
    void on_graphics_added(const Ids& ids) override
    {
      // This change is made before the throw, so it must be stored and its updated notice
      // delivered even though the added notice itself fails.
      layer.set_attribute(ids.at(0), "K", mr::Variant(1),
                          mr::Graphics_container::symbology_unchanged);
      throw cm::Invalid_argument_exception("listener", cm::component_map_renderer);
    }
    void on_graphics_updated(const Ids& ids) override { updated.push_back(ids); }
    void on_graphics_removed(const Ids&) override {}
    mr::Graphics_layer& layer;
    std::vector<Ids> updated;
  };
  auto layer = mr::Graphics_layer::create(nullptr);
  auto failing = std::make_shared<Failing>(*layer);
  layer->add_content_changed_callback(failing);
  auto g = point_graphic();
  // The add throws and returns no id, yet the graphic is stored. The id can still be read from g,
  // which the layer filled in before telling anyone.
  EXPECT_THROW(layer->add_graphic(g), cm::Invalid_argument_exception);
  ASSERT_EQ(layer->get_graphics_ids(), (Ids{g->id()}));
  EXPECT_EQ(layer->get_attribute(g->id(), "K").value_as_int32(), 1);
  EXPECT_EQ(failing->updated, (std::vector<Ids>{{g->id()}}));
  // A failed notice leaves the layer usable: the listener can be taken off and the graphic removed
  // as usual.
  layer->remove_content_changed_callback(failing);
  layer->remove_graphic(g->id());
  EXPECT_EQ(layer->graphics_count(), 0u);
}

// Every change a listener hears of is told once the layer's lock is let
// go: a listener that reads the layer from each notice finds it whichever
// change told it, and the change returns.
TEST(Graphics_layer, every_change_tells_its_listeners_outside_the_layers_lock)
{
  struct Reader : mr::Graphics_container::Content_changed_callback {
    explicit Reader(mr::Graphics_layer& l) : layer(l) {}
    void on_graphics_added(const Ids& ids) override { read(ids); }
    void on_graphics_updated(const Ids& ids) override { read(ids); }
    void on_graphics_removed(const Ids& ids) override { read(ids); }
    // Looks up the reported ids and lists all ids from inside the notice. Were the change still
    // holding the layer's lock, these reads could wait for a lock that is not let go until they
    // return.
    void read(const Ids& ids)
    {
      ++told;
      for (const int id : ids)
        layer.has_graphic(id);
      layer.get_graphics_ids();
    }
    mr::Graphics_layer& layer;
    int told = 0;
  };
  using Change = std::function<void(mr::Graphics_layer&, int)>;
  // Each row receives a fresh layer and the id of a graphic already in it; rows that need no
  // existing graphic leave the id unnamed.
  const std::pair<const char*, Change> changes[] = {
      {"add_graphic", [](mr::Graphics_layer& l, int) { l.add_graphic(point_graphic(1, 1)); }},
      {"add_graphics",
       [](mr::Graphics_layer& l, int) {
         int first = 0, count = 0;
         l.add_graphics({point_graphic(1, 1), point_graphic(2, 2)}, first, count);
       }},
      {"replace_graphic",
       [](mr::Graphics_layer& l, int id) { l.replace_graphic(id, point_graphic(3, 3)); }},
      {"set_graphic_visibility",
       [](mr::Graphics_layer& l, int id) { l.set_graphic_visibility(id, false); }},
      {"move_graphic", [](mr::Graphics_layer& l, int id) { l.move_graphic(id, 4, 4); }},
      {"set_attribute",
       [](mr::Graphics_layer& l, int id) {
         l.set_attribute(id, "K", mr::Variant(1), mr::Graphics_container::symbology_may_change);
       }},
      {"remove_attribute",
       [](mr::Graphics_layer& l, int id) {
         // The attribute has to exist before it can be removed, so this row makes two changes, and
         // either may raise the reader's count.
         l.set_attribute(id, "K", mr::Variant(1), mr::Graphics_container::symbology_unchanged);
         l.remove_attribute(id, "K");
       }},
      {"set_symbol",
       [](mr::Graphics_layer& l, int id) {
         l.set_symbol(id, mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square,
                                                           9, {255, 0, 0, 255}));
       }},
      {"set_geometry", [](mr::Graphics_layer& l,
                          int id) { l.set_geometry(id, std::make_shared<geo::Point>(5, 5)); }},
      {"rotate_graphic", [](mr::Graphics_layer& l, int id) { l.rotate_graphic(id, 30); }},
      {"remove_graphic", [](mr::Graphics_layer& l, int id) { l.remove_graphic(id); }},
      {"remove_graphics", [](mr::Graphics_layer& l, int id) { l.remove_graphics({id}); }},
      {"remove_all_graphics", [](mr::Graphics_layer& l, int) { l.remove_all_graphics(); }},
  };
  for (const auto& row : changes) {
    const char* const name = row.first;
    const Change& change = row.second;
    SCOPED_TRACE(name);
    // Rows that remove or replace the graphic would spoil a shared layer, so each gets its own.
    // The reader is registered after the first add; a count above zero can therefore only come
    // from the change under test.
    auto layer = mr::Graphics_layer::create(nullptr);
    const int id = layer->add_graphic(point_graphic());
    auto reader = std::make_shared<Reader>(*layer);
    layer->add_content_changed_callback(reader);
    // A change that blocks on its own listener shows up here as a named failure of the time limit.
    gavlin_test::finishes_in_time(name, [&] { change(*layer, id); });
    EXPECT_GT(reader->told, 0);
  }
}

TEST(Graphics_layer, batches_report_only_the_graphics_they_added)
{
  Layer_with_recorder l;
  auto g = point_graphic();
  // Both start at 5 so that values left unwritten would be noticed.
  int first = 5, last = 5;
  // Nulls are skipped without an error and take no part in the range: with g as the only graphic
  // stored, first and last are both its id.
  l.layer->add_graphics({nullptr, nullptr, g}, first, last);
  EXPECT_EQ(first, g->id());
  EXPECT_EQ(last, g->id());
  ASSERT_EQ(l.recorder->added.size(), 1u);
  EXPECT_EQ(l.recorder->added[0], Ids{g->id()});

  // A batch of nulls alone stores nothing and gives -1 for both ends, but it still sends a notice,
  // with an empty list.
  l.layer->add_graphics({nullptr, nullptr}, first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(l.recorder->added.back(), Ids{});

  // An empty batch differs from one of nulls: both ends become 0 and no notice is sent, so the
  // count stays at the two from the batches above.
  l.layer->add_graphics({}, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(l.recorder->added.size(), 2u) << "an empty list notifies nobody";
}

// What is refused is the object, not its id: a copy taken from one layer carries the same id as
// the stored graphic, and the other layer accepts it.
TEST(Graphics_layer, one_graphic_object_lives_in_one_container)
{
  auto a = mr::Graphics_layer::create(nullptr);
  auto b = mr::Graphics_layer::create(nullptr);
  auto g = point_graphic();
  const int id = a->add_graphic(g);
  EXPECT_THROW(a->add_graphic(g), cm::Invalid_argument_exception);
  EXPECT_THROW(b->add_graphic(g), cm::Invalid_argument_exception);
  EXPECT_EQ(g->id(), id) << "a refused add leaves the graphic's id alone";
  EXPECT_EQ(a->graphics_count(), 1u);
  EXPECT_EQ(b->graphics_count(), 0u);

  // A batch with one refused graphic stores none of it.
  auto fresh = point_graphic();
  // The acceptable graphic comes before the refused one, so a batch stored item by item would
  // already have kept it when the refusal came.
  int first = 0, last = 0;
  EXPECT_THROW(b->add_graphics({fresh, g}, first, last), cm::Invalid_argument_exception);
  EXPECT_EQ(b->graphics_count(), 0u);
  EXPECT_NO_THROW(b->add_graphic(fresh)) << "the refused batch let its graphics go";

  // A clone is a graphic of its own; a removed graphic is free again.
  EXPECT_NO_THROW(b->add_graphic(a->graphic(id)));
  a->remove_graphic(id);
  EXPECT_NO_THROW(b->add_graphic(g));
}

TEST(Graphics_layer, a_removal_with_an_unknown_id_removes_nothing)
{
  Layer_with_recorder l;
  const int a = l.layer->add_graphic(point_graphic());
  const int b = l.layer->add_graphic(point_graphic());
  // The unknown id stands between two known ones. Removing one by one would have dropped the first
  // before failing; two graphics left and no notice show that all ids are checked beforehand.
  EXPECT_THROW(l.layer->remove_graphics({a, b + 100, b}), cm::Internal_error_exception);
  EXPECT_EQ(l.layer->graphics_count(), 2u);
  EXPECT_TRUE(l.recorder->removed.empty());

  // The flag is cleared first, so finding it set afterwards can only be due to the empty removal.
  // Unlike an empty add, an empty removal sends a notice and marks the layer changed.
  l.layer->set_changed(false);
  l.layer->remove_graphics({});
  EXPECT_EQ(l.recorder->removed.back(), Ids{});
  EXPECT_TRUE(l.layer->changed());

  // The notice keeps the order of the request, here the higher id first, and does not sort it.
  l.layer->remove_graphics({b, a});
  EXPECT_EQ(l.recorder->removed.back(), (Ids{b, a}));
  EXPECT_EQ(l.layer->graphics_count(), 0u);

  const int c = l.layer->add_graphic(point_graphic());
  l.layer->remove_all_graphics();
  EXPECT_EQ(l.recorder->removed.back(), Ids{c});
}

TEST(Graphics_layer, the_draw_index_range_follows_adds_removes_and_changes)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  // An empty layer has no draw index in use, so the result tests as false instead of naming some
  // default.
  EXPECT_FALSE(layer->highest_draw_index_in_use());
  auto low = point_graphic(), high = point_graphic();
  low->set_draw_index(1);
  high->set_draw_index(5);
  layer->add_graphic(low);
  const int high_id = layer->add_graphic(high);
  EXPECT_EQ(layer->highest_draw_index_in_use(), 5);
  EXPECT_EQ(layer->lowest_draw_index_in_use(), 1);
  // Taking away the graphic at the top must shrink the range from 1 to 5 down to 1 to 1. A cached
  // range that only ever widened would still say 5.
  layer->remove_graphic(high_id);
  EXPECT_EQ(layer->highest_draw_index_in_use(), 1);
  EXPECT_EQ(layer->lowest_draw_index_in_use(), 1);

  auto only = mr::Graphics_layer::create(nullptr);
  auto g = point_graphic();
  g->set_draw_index(3);
  const int id = only->add_graphic(g);
  // The only graphic goes from 3 to 7, so both ends must move; widening the old range would leave
  // the lowest at 3.
  only->set_graphic_draw_index(id, 7);
  EXPECT_EQ(only->highest_draw_index_in_use(), 7);
  EXPECT_EQ(only->lowest_draw_index_in_use(), 7);
}

TEST(Graphics_layer, alpha_deltas_are_clamped)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  struct Case {
    int start, delta, expected;
  };
  // 200 - 300 is -100 and becomes 0, 200 + 100 is 300 and becomes 255, and 200 - 50 stays 150.
  // Kept in eight bits without the clamp, 300 would wrap to 44.
  for (const Case c :
       {Case{200, -300, 0}, Case{200, 100, 255}, Case{200, -50, 150}, Case{0, 0, 0}}) {
    auto g = point_graphic();
    g->set_alpha(std::uint8_t(c.start));
    const int id = layer->add_graphic(g);
    EXPECT_EQ(layer->set_graphic_alpha_delta(id, c.delta), c.expected) << c.start << " " << c.delta;
    // The caller's own object shows the new alpha, so the layer stores that object and not a copy.
    EXPECT_EQ(g->alpha(), c.expected);
  }
}

TEST(Graphics_layer, selection_and_the_symbol_drawn)
{
  Layer_with_recorder l;
  auto a = point_graphic(), b = point_graphic();
  const int ia = l.layer->add_graphic(a), ib = l.layer->add_graphic(b);
  l.layer->select_graphics(Ids{ia, ib}, true);
  EXPECT_EQ(l.layer->get_selected_graphic_ids().size(), 2u);
  l.layer->select_graphics(Ids{}, false);
  EXPECT_TRUE(l.layer->get_selected_graphic_ids().empty()) << "append false unselects first";

  auto selection =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::x, 12, {0, 255, 0, 255});
  // Nothing is selected at this point, so the graphic's own symbol comes back, and as the same
  // object, since the pointers are compared.
  EXPECT_EQ(l.layer->query_symbol(ia), a->symbol());
  l.layer->set_selection_symbol(selection);
  l.layer->select_graphic(ia, true);
  // The selection symbol replaces the own symbol only for the selected graphic; the other one
  // keeps its own.
  EXPECT_EQ(l.layer->query_symbol(ia), selection);
  EXPECT_EQ(l.layer->query_symbol(ib), b->symbol());
}

TEST(Graphics_layer, graphics_move_by_the_centre_of_their_geometry)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  auto square = std::make_shared<geo::Polygon>();
  square->start_path(0, 0);
  square->line_to(4, 0);
  square->line_to(4, 2);
  square->line_to(0, 2);
  const int id = layer->add_graphic(mr::Graphic_2D::create(nullptr, square));
  // What a reader took before the move (a label source, a hit test on its
  // own thread) keeps the position it read; the graphic's geometry moves.
  const std::shared_ptr<geo::Geometry> read_before = layer->get_geometry(id);
  // The square spans 0 to 4 by 0 to 2, so its centre is (2, 1). Moving that to (10, 10) shifts it
  // by (8, 9), giving x from 8 to 12 and y from 9 to 11.
  layer->move_graphic(id, 10, 10);
  geo::Envelope_2D e;
  layer->get_geometry(id)->query_envelope(e);
  EXPECT_DOUBLE_EQ(e.xmin, 8);
  EXPECT_DOUBLE_EQ(e.xmax, 12);
  EXPECT_DOUBLE_EQ(e.ymin, 9);
  EXPECT_DOUBLE_EQ(e.ymax, 11);
  for (const auto& held : {std::shared_ptr<geo::Geometry>(square), read_before}) {
    held->query_envelope(e);
    EXPECT_DOUBLE_EQ(e.xmin, 0);
    EXPECT_DOUBLE_EQ(e.xmax, 4);
  }
  // Held by the graphic alone, the geometry is moved where it is.
  const geo::Geometry* own = layer->get_geometry(id).get();
  square.reset();
  // The centre goes from (10, 10) to (20, 20), so xmin goes from 8 to 18. The raw pointer taken
  // above adds no owner; a held shared_ptr would make this move work on a copy and the address
  // check fail.
  layer->move_graphic(id, 20, 20);
  EXPECT_EQ(layer->get_geometry(id).get(), own);
  layer->get_geometry(id)->query_envelope(e);
  EXPECT_DOUBLE_EQ(e.xmin, 18);

  // Without geometry a move gives the graphic a point; a NaN takes it away.
  auto bare = mr::Graphic_2D::create();
  const int bare_id = layer->add_graphic(bare);
  layer->move_graphic(bare_id, 3, 4);
  ASSERT_TRUE(bare->geometry());
  EXPECT_DOUBLE_EQ(static_cast<const geo::Point&>(*bare->geometry()).get_x(), 3);
  // One NaN coordinate is enough to drop the geometry, even with a finite y.
  layer->move_graphic(bare_id, std::nan(""), 4);
  EXPECT_FALSE(bare->geometry());
}

TEST(Graphics_layer, initialize_runs_once_and_a_flat_extent_is_none)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  // This envelope is 10 wide and 0 high; without an area it is not kept as the full extent.
  const geo::Envelope_2D flat(0, 0, 10, 0);
  layer->initialize(nullptr, nullptr, &flat);
  EXPECT_EQ(layer->full_extent(), nullptr);
  try {
    // The second call is refused whatever it passes, which is why the valid extent below needs a
    // new layer.
    layer->initialize(nullptr, nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const cm::Invalid_call_exception& e) {
    EXPECT_STREQ(e.message(), "Layer has already been initialized!");
  }
  auto other = mr::Graphics_layer::create(nullptr);
  const geo::Envelope_2D box(0, 0, 10, 5);
  other->initialize(nullptr, nullptr, &box);
  ASSERT_NE(other->full_extent(), nullptr);
  EXPECT_DOUBLE_EQ(other->full_extent()->xmax, 10);
}

TEST(Graphics_layer, a_pause_before_the_first_binding_finds_nothing_to_wait_for)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->add_graphic(point_graphic());
  // The layer has a graphic but has never been bound, so no build is running and the pause must
  // return at once.
  EXPECT_NO_THROW(layer->on_map_pause_());
  EXPECT_FALSE(layer->processing_());
}

TEST(Graphics_layer, scale_range_takes_the_stricter_group_limit)
{
  struct Case {
    double own_max, own_min, group_max, scale;
    bool in_range;
  };
  const Case cases[] = {
      {0, 0, 1000, 500, false},    {0, 20000, 1000, 500, false}, {5000, 0, 1000, 2000, true},
      {5000, 0, 1000, 6000, true}, {5000, 0, 1000, 900, false},
  };
  // An own maximum of 0 sets no limit, so the group's 1000 alone puts 500 out of range. With 5000
  // of its own and 1000 from the group, the rows expect 2000 and 6000 in range and 900 out.
  for (const Case& c : cases) {
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->set_maximum_scale(c.own_max);
    layer->set_minimum_scale(c.own_min);
    layer->set_group_maximum_scale_(c.group_max);
    EXPECT_EQ(!layer->is_out_of_scale_range(c.scale), c.in_range) << c.own_max << " " << c.scale;
  }
}

TEST(Symbols, CopiesAreIndependent)
{
  auto marker = std::make_shared<mr::Simple_marker_symbol>();
  auto line = std::make_shared<mr::Simple_line_symbol>();
  line->set_width_points(3);
  marker->set_outline(line);
  marker->set_angle(15.0);
  EXPECT_TRUE(marker->dirty());
  auto copy = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(marker->clone());
  ASSERT_TRUE(copy && copy->outline());
  EXPECT_NE(copy->outline(), line);
  // Changing the original outline after cloning shows whether the copy shares it; the copy must
  // keep the width of 3 it was cloned with.
  line->set_width_points(5);
  EXPECT_FLOAT_EQ(copy->outline()->width_points(), 3);
  EXPECT_DOUBLE_EQ(copy->angle(), 15.0);

  // Setting the same angle or offset again does not mark it dirty.
  copy->clear_dirty();
  // The flag was just cleared, so only the setters from here on can raise it. Both pass the values
  // the copy already has, an offset of zero included.
  copy->set_angle(15.0);
  copy->set_offset(0.0f, 0.0f);
  EXPECT_FALSE(copy->dirty());
  copy->set_offset(1.0f, 0.0f);
  EXPECT_TRUE(copy->dirty());

  auto fill = std::static_pointer_cast<mr::Fill_symbol>(
      mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_fill));
  fill->set_outline(line);
  auto fill_copy = std::static_pointer_cast<mr::Fill_symbol>(fill->clone());
  EXPECT_NE(fill_copy->outline(), line);
  // The kind is a set of bits, so only the fill bit is masked out and compared; other bits may be
  // set too.
  EXPECT_EQ(fill_copy->kind() & mr::Symbol::fill_bit, mr::Symbol::fill_bit);
}

} // namespace
