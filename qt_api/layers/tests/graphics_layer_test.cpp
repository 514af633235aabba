// Graphics layers: who owns the Graphic objects as they join, are replaced
// and leave, batches with gaps, ids outside the container's range, draw
// order at its limits, selection, attribute values both ways, hit tests
// and the fixed answers for unknown ids.

#include <gtest/gtest.h>
#include "graphics_layer_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"

#include <iterator>
#include <memory>
#include <optional>

namespace {

using Gavlin::Graphic;
using layers_test::Test_graphics_layer;
namespace mr = Wexo_ostrel::Map_renderer;

// A Graphic whose private side has no record (as one made around a bare
// implementation).
Graphic* graphic_without_record() { return new Graphic(new Gavlin::Graphic_impl(), nullptr); }

// The layer becomes the owner of what it accepts. The QPointer turns null when its object is
// destroyed, so it tells a graphic that was deleted from one that merely left the layer.
TEST(Graphics_layer, a_graphic_joins_without_parent_and_is_deleted_when_removed)
{
  Test_graphics_layer layer;
  EXPECT_EQ(layer.layerType(), Gavlin::LayerTypeGraphics);
  // A null graphic gets the same -1 as a refused one, and no entry is made for it.
  EXPECT_EQ(layer.addGraphic(nullptr), -1);
  EXPECT_EQ(layer.numberOfGraphics(), 0);

  QObject owner;
  // The parent is given so that the null parent found after addGraphic shows a change made by the
  // layer. If the graphic stayed a child of owner, owner's end would delete it as well.
  QPointer<Graphic> g = point_graphic(1, 2, &owner);
  const qint64 id = layer.addGraphic(g);
  ASSERT_GT(id, 0);
  EXPECT_EQ(g->parent(), nullptr);
  EXPECT_EQ(g->graphicsLayer(), &layer);
  EXPECT_EQ(g->uniqueId(), id);
  EXPECT_EQ(layer.graphic(id), g.data());
  EXPECT_EQ(layer.graphicIds(), QList<qint64>{id});

  // The deletion happens within this call, with no event loop run in between. A caller must
  // therefore drop its plain pointers to a graphic before removing it by id.
  layer.removeGraphic(id);
  EXPECT_TRUE(g.isNull());
  EXPECT_EQ(layer.numberOfGraphics(), 0);
  EXPECT_EQ(layer.graphic(id), nullptr);
}

// The steps of exactly one hold because nothing else takes an id between the three calls. If first
// is 12, layer b gets 13 and the next graphic of a gets 14, so the ids within one layer may have
// gaps.
TEST(Graphics_layer, ids_come_from_one_counter_for_all_layers)
{
  Test_graphics_layer a;
  Test_graphics_layer b;
  const qint64 first = a.addGraphic(point_graphic(0, 0));
  const qint64 second = b.addGraphic(point_graphic(0, 0));
  const qint64 third = a.addGraphic(point_graphic(0, 0));
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, second + 1);
  // An id names one graphic: the other layer does not answer for it.
  EXPECT_EQ(b.graphic(first), nullptr);
}

TEST(Graphics_layer, a_graphic_bound_to_a_layer_is_refused_everywhere_else)
{
  Test_graphics_layer layer;
  Test_graphics_layer other;
  QPointer<Graphic> g = point_graphic(1, 1);
  const qint64 id = layer.addGraphic(g);
  ASSERT_GT(id, 0);

  // The graphic's own layer refuses it too: adding twice neither gives a second id nor hands back
  // the first.
  EXPECT_EQ(layer.addGraphic(g), -1);
  EXPECT_EQ(other.addGraphic(g), -1);
  // The list form reports a refusal by a -1 in the graphic's place; it does not shorten the list.
  EXPECT_EQ(other.addGraphics({g}), QList<qint64>{-1});
  // The other layer gets a graphic of its own so that the id passed to updateGraphic is a valid
  // one. The update can then fail for one reason alone: g is bound elsewhere.
  const qint64 other_id = other.addGraphic(point_graphic(2, 2));
  EXPECT_FALSE(other.updateGraphic(other_id, g.data()));
  EXPECT_EQ(layer.numberOfGraphics(), 1);
  EXPECT_EQ(other.numberOfGraphics(), 1);

  // Removing it from the other layer's id changes nothing here.
  other.removeGraphic(other_id);
  // Needed before the next check: if g had been deleted and its entry taken out, both sides there
  // would be null and would compare equal.
  ASSERT_FALSE(g.isNull());
  EXPECT_EQ(layer.graphic(id), g.data());
}

TEST(Graphics_layer, deleting_a_bound_graphic_takes_it_out_of_its_layer)
{
  Test_graphics_layer layer;
  Graphic* g = point_graphic(1, 1);
  const qint64 id = layer.addGraphic(g);
  const qint64 kept = layer.addGraphic(point_graphic(2, 2));
  // A plain delete, without telling the layer first. The graphic's end has to reach the layer's
  // bookkeeping, or graphic(id) would return a pointer to a destroyed object. The second graphic
  // shows that no other entry goes with it.
  delete g;
  EXPECT_EQ(layer.graphicIds(), QList<qint64>{kept});
  EXPECT_EQ(layer.graphic(id), nullptr);
}

// Two refusals come first, and the successful replacement after them shows that they left the id
// and its graphic usable. The replacement starts with a parent, so that the null parent afterwards
// proves the layer took it over.
TEST(Graphics_layer, a_replacement_takes_the_id_and_the_old_graphic_is_deleted)
{
  Test_graphics_layer layer;
  QPointer<Graphic> old_graphic = point_graphic(1, 1);
  const qint64 id = layer.addGraphic(old_graphic);
  QObject owner;
  QPointer<Graphic> replacement = point_graphic(5, 6, &owner);

  // The cast picks the Graphic* overload; updateGraphic also has forms for geometries, symbols,
  // attributes and draw orders.
  EXPECT_FALSE(layer.updateGraphic(id, static_cast<Graphic*>(nullptr)));
  // A refused graphic stays with the caller, so the unique_ptr has to free it when the test ends.
  std::unique_ptr<Graphic> bare(graphic_without_record());
  EXPECT_FALSE(layer.updateGraphic(id, bare.get()));
  ASSERT_TRUE(layer.updateGraphic(id, replacement.data()));
  EXPECT_TRUE(old_graphic.isNull());
  EXPECT_EQ(layer.graphic(id), replacement.data());
  EXPECT_EQ(replacement->parent(), nullptr);
  EXPECT_EQ(replacement->uniqueId(), id);
  EXPECT_EQ(layer.numberOfGraphics(), 1);
  // Replacing a graphic by itself keeps it.
  EXPECT_TRUE(layer.updateGraphic(id, replacement.data()));
  // Old and new graphic are one object here. The deletion of the old one, seen in the first
  // replacement, must not take place when both are the same.
  EXPECT_FALSE(replacement.isNull());
}

// Pending attributes made behind a record, in its own allocation, count
// how often they end; ending them by delete is a fault ASan reports.
class Counted_pending final : public Gavlin::Container_graphic::Pending_attributes {
public:
  // Keeps a reference to the counter, which must therefore outlive the object. The tests declare
  // their counter before the record, so it is still there when the record is destroyed at the end
  // of the scope.
  Counted_pending(int& ended, long long value) : ended_(ended), value_(value) {}
  // Counts up and does not just set a flag, so that ending the same object twice would show as 2.
  ~Counted_pending() override { ++ended_; }
  // One attribute, so index 0 is the one valid index, and name and value can ignore the index they
  // get.
  std::size_t size() const override { return 1; }
  // Returns a reference, so the string has to be a member: it stays valid for as long as this
  // object lives.
  const std::string& name(std::size_t) const override { return name_; }
  mr::Variant value(std::size_t) const override { return mr::Variant(value_); }

private:
  int& ended_;
  long long value_;
  // Lower case on purpose: the feature tests below ask for "N" and so also pass through the match
  // that ignores case.
  std::string name_ = "n";
};

// Every way a record lets go of attributes made in its room ends them
// once, and leaves the record answering with what it holds then.
TEST(Graphic_record, attributes_made_in_its_room_end_once_whichever_way_they_go)
{
  using Record = Gavlin::Container_graphic;
  // What each way is given: the record, the count of the room's
  // attributes ended, and that of attributes it brings itself.
  using Let_go = void (*)(std::shared_ptr<Record>&, const int& ended, int& brought_ended);
  // One way of letting go, with the state expected after it. The room's attributes hold 7, so a
  // row that expects 7 must have carried that value over, while 8, 9 or 10 shows that the new
  // value won.
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing; that is why both counters
    // reach them as parameters.
    Let_go let_go;
    // The value of "n" after it, or -1 for no record.
    long long after;
    int brought_ended;
  };
  // Each row must have ended the room's attributes by the time its function returns, because the
  // loop checks the count before it drops the record. Reading counts as letting go too:
  // get_attributes moves the values into the record's own map, and the pending object is done
  // with.
  const Case cases[] = {
      {"read", [](std::shared_ptr<Record>& r, const int&, int&) { EXPECT_EQ(r->get_attributes().size(), 1u); }, 7, 0},
      {"replaced by attributes",
       [](std::shared_ptr<Record>& r, const int&, int&) {
         Record::Attributes other;
         other["n"] = mr::Variant(8LL);
         r->set_attributes(other);
       },
       8, 0},
      {"replaced by pending attributes of the heap",
       [](std::shared_ptr<Record>& r, const int&, int& brought) {
         // This object comes from the heap and counts on its own counter. The counter of the room
         // rises when the new attributes displace the old, and the brought one must have ended by
         // the time the record is gone.
         r->set_pending_attributes(std::make_unique<Counted_pending>(brought, 9));
       },
       9, 1},
      {"one set", [](std::shared_ptr<Record>& r, const int&, int&) { r->set_attribute("n", mr::Variant(10LL)); }, 10,
       0},
      {"cloned, then the record dropped",
       [](std::shared_ptr<Record>& r, const int&, int&) {
         // Assigning the clone to r drops the last owner of the first record. The 7 read
         // afterwards comes from the clone, which must not lean on the room of the record it was
         // made from.
         std::shared_ptr<Record> copy = r->clone();
         r = copy;
       },
       7, 0},
      {"the record dropped while a weak pointer keeps its memory",
       [](std::shared_ptr<Record>& r, const int& ended, int&) {
         const std::weak_ptr<Record> kept = r;
         r.reset();
         EXPECT_TRUE(kept.expired());
         // Checked while kept is still in scope. Attributes have to end with the last shared
         // owner, not later when the last weak pointer lets the memory go; after the return the
         // two moments could not be told apart.
         EXPECT_EQ(ended, 1);
       },
       -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both counters are declared before the record so that they are destroyed after it, since the
    // attributes write to them as they end.
    int ended = 0;
    int brought_ended = 0;
    // The record provides bare memory of the size given, and the callback builds its object there
    // by placement new. The size must cover the type the callback builds. The last argument is the
    // geometry, none in this test.
    std::shared_ptr<Record> record = Record::create_with_room(
        sizeof(Counted_pending),
        [&ended](void* room) noexcept -> Record::Pending_attributes* { return new (room) Counted_pending(ended, 7); },
        nullptr);
    c.let_go(record, ended, brought_ended);
    // Checked before the record is reset, so the count comes from the way under test and not from
    // the record's own end.
    EXPECT_EQ(ended, 1);
    if (c.after >= 0) {
      ASSERT_NE(record, nullptr);
      // For the "read" row this is a second read. It must answer from what the record kept, as the
      // pending object has already ended.
      const Record::Attributes attributes = record->get_attributes();
      ASSERT_EQ(attributes.count("n"), 1u);
      EXPECT_EQ(attributes.find("n")->second.value_as_int64(), c.after);
      record.reset();
    }
    EXPECT_EQ(record, nullptr);
    // Still one after the record has gone: its destructor must not end again what was ended
    // earlier.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(brought_ended, c.brought_ended);
  }
}

// A read feature's geometry handle sits in room its record keeps and holds
// the record while it is there. Whichever of the feature, its first handle,
// a copy of that and a second handle (taken while the room is) goes first,
// the rest read the same point; the record ends once, when the feature and
// the handles in its room have all gone.
TEST(Graphic_record, a_geometry_handle_in_its_room_keeps_the_record_whatever_goes_first)
{
  using Record = Gavlin::Container_graphic;
  // The values serve twice, as the entries of order and as indices into handles. Slot 0 of handles
  // belongs to the feature and stays empty.
  enum Holder { feature_holder, first_handle, its_copy, second_handle };
  // Must start in ascending order: next_permutation stops after the highest arrangement, so only
  // from the sorted one does the loop go through all 24. The do-while makes sure the first order
  // is run as well.
  int order[] = {feature_holder, first_handle, its_copy, second_handle};
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    int ended = 0;
    std::shared_ptr<Record> record = Record::create_with_room(
        sizeof(Counted_pending),
        [&ended](void* room) noexcept -> Record::Pending_attributes* { return new (room) Counted_pending(ended, 7); },
        std::make_shared<Wexo_ostrel::Geometry::Point>(3, 4));
    // The record is moved in, so the test keeps no owner of its own. With one left here, ended
    // would stay 0 whatever was dropped.
    auto feature = std::make_unique<Gavlin::Feature>(new Gavlin::Feature_impl(std::move(record), nullptr), nullptr);
    std::optional<Gavlin::Geometry> handles[4];
    handles[first_handle] = feature->geometry();
    handles[its_copy] = handles[first_handle];
    // Taken while the first handle occupies the room, so this one has to be made elsewhere. It
    // holds the point but not the record.
    handles[second_handle] = feature->geometry();
    for (const int dropped : order) {
      if (dropped == feature_holder)
        feature.reset();
      else
        handles[dropped].reset();
      // All handles still there are read after each drop, not just at the end, so a point that
      // went too early is seen at the step that caused it.
      for (const auto& handle : handles)
        if (handle) {
          EXPECT_EQ(Gavlin::Point(*handle).x(), 3.0);
          EXPECT_EQ(Gavlin::Point(*handle).y(), 4.0);
        }
      if (feature) {
        // The room again once the first handle and its copy have gone.
        EXPECT_EQ(Gavlin::Point(feature->geometry()).y(), 4.0);
        // Reading a single value has to leave the pending attributes in place: ended is still
        // expected to be 0 just below, whereas get_attributes would have ended them.
        EXPECT_EQ(feature->attributeValue("N"), QVariant(7LL));
      }
      // The second handle is left out on purpose. With the order feature, first handle, copy,
      // second handle, the count turns to 1 at the third drop, while the second handle goes on
      // reading (3, 4).
      const bool record_held = feature || handles[first_handle] || handles[its_copy];
      EXPECT_EQ(ended, record_held ? 0 : 1);
    }
    EXPECT_EQ(ended, 1);
  } while (std::next_permutation(std::begin(order), std::end(order)));
}

// A point made in its record's allocation is shared as any core is: the
// record's end does not end it, nor does its end end the record. Whichever
// of the feature, a handle over the point, the bare core and a copy of the
// record goes first, with the feature's geometry replaced first or not,
// the rest still read the point and the record; the record ends once,
// when the feature, the handle and the copy have gone, and the point when
// nothing holds it (ASan tells a freed allocation read, or one never freed).
TEST(Graphic_record, a_point_made_in_its_room_and_its_record_end_whichever_goes_first)
{
  using Record = Gavlin::Container_graphic;
  enum Holder { feature_holder, handle, core, record_copy };
  // Both rounds run all 24 orders. In the second, the feature has moved on to another point, so
  // the old one depends on the handle, the bare core and whatever the room still keeps.
  for (const bool replaced : {false, true}) {
    int order[] = {feature_holder, handle, core, record_copy};
    do {
      SCOPED_TRACE(::testing::PrintToString(order) + (replaced ? " replaced" : ""));
      int ended = 0;
      // Takes coordinates where create_with_room takes a finished geometry: the point is built
      // inside the record's allocation.
      std::shared_ptr<Record> record = Record::create_with_point_in_room(
          sizeof(Counted_pending),
          [&ended](void* room) noexcept -> Record::Pending_attributes* { return new (room) Counted_pending(ended, 7); },
          3, 4);
      // A second owner of the same record, not a clone, so it keeps the pending attributes from
      // ending.
      std::shared_ptr<Record> copy = record;
      std::shared_ptr<Wexo_ostrel::Geometry::Geometry> bare = record->geometry();
      ASSERT_NE(bare, nullptr);
      ASSERT_EQ(bare->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_point);
      // A weak pointer sees when the point ends without keeping it alive.
      const std::weak_ptr<Wexo_ostrel::Geometry::Geometry> watched = bare;
      auto feature = std::make_unique<Gavlin::Feature>(new Gavlin::Feature_impl(std::move(record), nullptr), nullptr);
      std::optional<Gavlin::Geometry> in_room = feature->geometry();
      // Replaced after the handle and the bare core were taken, so both must go on reading (3, 4)
      // while the feature answers (5, 6).
      if (replaced)
        feature->setGeometry(Gavlin::Point(5, 6));
      for (const int dropped : order) {
        switch (dropped) {
        case feature_holder:
          feature.reset();
          break;
        case handle:
          in_room.reset();
          break;
        case core:
          bare.reset();
          break;
        default:
          copy.reset();
          break;
        }
        if (in_room) {
          EXPECT_EQ(Gavlin::Point(*in_room).x(), 3.0);
          EXPECT_EQ(Gavlin::Point(*in_room).y(), 4.0);
        }
        if (bare) {
          // The plain cast relies on the type check made when bare was taken.
          const auto& point = static_cast<const Wexo_ostrel::Geometry::Point&>(*bare);
          EXPECT_EQ(point.get_x(), 3.0);
          EXPECT_EQ(point.get_y(), 4.0);
        }
        if (feature) {
          EXPECT_EQ(Gavlin::Point(feature->geometry()).x(), replaced ? 5.0 : 3.0);
          EXPECT_EQ(feature->attributeValue("N"), QVariant(7LL));
        }
        if (copy) {
          EXPECT_NE(copy->geometry(), nullptr);
        }
        // The bare core is missing from this list because it keeps the point and not the record.
        // If it is dropped last, ended is already 1 while its coordinates can still be read.
        EXPECT_EQ(ended, feature || in_room || copy ? 0 : 1);
        // The record holds the point until it takes another (its handle
        // room may keep a replaced one a while longer).
        if (bare || in_room || ((feature || copy) && !replaced)) {
          EXPECT_FALSE(watched.expired());
        }
        // With feature, copy and handle gone, the room can keep nothing either, so the point lives
        // exactly as long as bare does. While one of them remains, the check above asks only for
        // what is certain.
        if (!feature && !copy && !in_room) {
          EXPECT_EQ(watched.expired(), !bare);
        }
      }
      EXPECT_EQ(ended, 1);
      EXPECT_TRUE(watched.expired());
    } while (std::next_permutation(std::begin(order), std::end(order)));
  }
}

// A handle in the room keeps the geometry it was given when the feature
// takes another.
TEST(Graphic_record, a_geometry_handle_in_its_room_keeps_its_point_when_the_feature_changes)
{
  using Record = Gavlin::Container_graphic;
  // Not checked in this test, but Counted_pending needs a counter to refer to, one that outlives
  // the record.
  int ended = 0;
  std::shared_ptr<Record> record = Record::create_with_room(
      sizeof(Counted_pending),
      [&ended](void* room) noexcept -> Record::Pending_attributes* { return new (room) Counted_pending(ended, 7); },
      std::make_shared<Wexo_ostrel::Geometry::Point>(3, 4));
  Gavlin::Feature feature(new Gavlin::Feature_impl(record, nullptr), nullptr);
  // Taken before the change and kept, so it is in the room while the feature gets its new
  // geometry. The new geometry must not be written over the point it reads.
  const Gavlin::Point kept(feature.geometry());
  feature.setGeometry(Gavlin::Point(5, 6));
  EXPECT_EQ(kept.x(), 3.0);
  EXPECT_EQ(Gavlin::Point(feature.geometry()).x(), 5.0);
  // Gives up the test's own share of the record, so that the last read rests on what the feature
  // and the handle hold.
  record.reset();
  EXPECT_EQ(kept.y(), 4.0);
}

// The room keeps the record's core for the handles made in it. Whichever
// way the record's geometry changes, and whether a handle holds the room
// then or not, the next handle has the new geometry, and the old core is
// not kept once that handle is made.
TEST(Graphic_record, a_geometry_handle_in_its_room_follows_every_change_of_the_geometry)
{
  using Record = Gavlin::Container_graphic;
  // Three routes to a new geometry: one through the public feature and two straight on the record.
  // The last two bypass the feature, so a core remembered in the room has to be checked against
  // the record itself.
  enum class Change { feature_set, moved, record_cleared };
  const struct {
    Change change;
    bool room_held;
  } cases[] = {{Change::feature_set, false}, {Change::feature_set, true},     {Change::moved, false},
               {Change::moved, true},        {Change::record_cleared, false}, {Change::record_cleared, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "change " << static_cast<int>(c.change) << ", held " << c.room_held);
    int ended = 0;
    auto first = std::make_shared<Wexo_ostrel::Geometry::Point>(3, 4);
    // Taken before first is moved into the record. The test then holds no strong pointer to the
    // old point and can see when it is let go.
    const std::weak_ptr<Wexo_ostrel::Geometry::Geometry> first_core = first;
    std::shared_ptr<Record> record = Record::create_with_room(
        sizeof(Counted_pending),
        [&ended](void* room) noexcept -> Record::Pending_attributes* { return new (room) Counted_pending(ended, 7); },
        std::move(first));
    // The record is copied in, not moved, because two of the changes are made on it directly after
    // the feature exists.
    Gavlin::Feature feature(new Gavlin::Feature_impl(record, nullptr), nullptr);
    std::optional<Gavlin::Geometry> holding;
    if (c.room_held)
      holding = feature.geometry();
    switch (c.change) {
    case Change::feature_set:
      feature.setGeometry(Gavlin::Point(5, 6));
      break;
    case Change::moved:
      // Must give the record a new point and leave the old one as it was: a handle that holds the
      // room still reads x as 3 below.
      record->move_to(5, 6);
      break;
    case Change::record_cleared:
      record->set_geometry(nullptr);
      break;
    }
    if (holding) {
      EXPECT_EQ(Gavlin::Point(*holding).x(), 3.0);
      // Frees the room before the next request, so that the request can use it again. An old core
      // left there would come back at this point.
      holding.reset();
    }
    // Asked twice because the first handle goes at the end of its round. The second request then
    // meets a room that has been filled since the change, and has to give the same answer.
    for (int asked = 0; asked < 2; ++asked) {
      const Gavlin::Geometry now = feature.geometry();
      if (c.change == Change::record_cleared) {
        EXPECT_TRUE(now.isEmpty());
      } else {
        EXPECT_EQ(Gavlin::Point(now).x(), 5.0);
        EXPECT_EQ(Gavlin::Point(now).y(), 6.0);
      }
      // Checked while the new handle is alive: making it must already have pushed the old core
      // out, in the first round as in the second.
      EXPECT_TRUE(first_core.expired());
    }
  }
}

TEST(Graphics_layer, a_graphic_added_by_id_only_gets_one_wrapper_that_shares_its_data)
{
  Test_graphics_layer layer;
  // Put into the container directly, so no public Graphic exists until the layer is asked for one.
  auto record = Gavlin::Container_graphic::create();
  const int id = layer.impl()->container()->add_graphic(record);
  Graphic* wrapper = layer.graphic(id);
  ASSERT_NE(wrapper, nullptr);
  // The wrapper is kept after the first request, so a caller may compare pointers and hold on to
  // it while the graphic stays in the layer.
  EXPECT_EQ(layer.graphic(id), wrapper);
  EXPECT_EQ(wrapper->graphicsLayer(), &layer);

  // The edits that follow go by id, through the layer, and are read through the wrapper. If the
  // wrapper held a copy of the record, it would still give the old values.
  ASSERT_TRUE(layer.updateGraphic(id, QVariantMap{{"name", "north"}}));
  EXPECT_EQ(wrapper->attributeValue("NAME"), QVariant("north"));
  ASSERT_TRUE(layer.updateGraphic(id, 7));
  EXPECT_EQ(wrapper->drawOrder(), 7);
  // The record was given no geometry, so the move has to make the point (3, 4) and not just shift
  // one.
  layer.moveGraphic(id, Gavlin::Point(3, 4));
  EXPECT_EQ(Gavlin::Point(wrapper->geometry()).x(), 3.0);
  EXPECT_EQ(Gavlin::Point(wrapper->geometry()).y(), 4.0);
}

// A message processor draws straight into the core layer; the public layer
// answers for those graphics too, read as the engine keeps them.
TEST(Graphics_layer, graphics_the_engine_drew_into_the_core_layer_are_read_afresh_and_dropped_when_gone)
{
  Gavlin::GraphicsLayer layer;
  // Reaches the layer beneath the public one; what is added there passes none of the public
  // layer's own calls.
  auto core = std::dynamic_pointer_cast<mr::Graphics_layer>(layer.getImpl()->core_layer());
  ASSERT_TRUE(core);
  auto drawn = mr::Graphic_2D::create();
  drawn->set_geometry(std::make_shared<Wexo_ostrel::Geometry::Point>(5, 6));
  drawn->set_attributes({{"name", mr::Variant(std::string("first"))}});
  const int id = core->add_graphic(drawn);
  ASSERT_GT(id, 0);

  Graphic* wrapper = layer.graphic(id);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->uniqueId(), id);
  EXPECT_EQ(wrapper->graphicsLayer(), &layer);
  EXPECT_EQ(wrapper->attributeValue("name"), QVariant("first"));
  EXPECT_EQ(Gavlin::Point(wrapper->geometry()).x(), 5.0);

  core->set_attributes(id, {{"name", mr::Variant(std::string("second"))}}, mr::Graphics_container::symbology_may_change,
                       true);
  // Asked for again after the change in the core: the same wrapper has to come back, now answering
  // with the new value.
  EXPECT_EQ(layer.graphic(id), wrapper);
  EXPECT_EQ(wrapper->attributeValue("name"), QVariant("second"));

  QPointer<Graphic> watched = wrapper;
  core->remove_graphic(id);
  EXPECT_EQ(layer.graphic(id), nullptr);
  // Looked at after graphic(id) has been asked, so the test leaves open whether the removal or
  // that request deletes the wrapper.
  EXPECT_TRUE(watched.isNull()); // the layer's wrapper goes with the graphic
  EXPECT_EQ(layer.graphic(id + 1000), nullptr);
}

TEST(Graphics_layer, a_batch_gives_consecutive_ids_and_minus_one_where_a_graphic_is_refused)
{
  Test_graphics_layer layer;
  Graphic* a = point_graphic(0, 0);
  Graphic* bare = graphic_without_record();
  Graphic* b = point_graphic(1, 1);
  Graphic* c = point_graphic(2, 2);
  // Six entries go in and five results come out, so after a null the results no longer line up
  // with the input. If a gets 20, the list is 20, -1, 21, -1, 22: refused graphics use up no id.
  const QList<qint64> ids = layer.addGraphics({a, nullptr, bare, b, b, c});
  // The null is skipped; the bare graphic and the repeat of b get −1.
  ASSERT_EQ(ids.size(), 5);
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[1], -1);
  EXPECT_EQ(ids[2], ids[0] + 1);
  EXPECT_EQ(ids[3], -1);
  EXPECT_EQ(ids[4], ids[0] + 2);
  EXPECT_EQ(layer.graphic(ids[2]), b);
  EXPECT_EQ(layer.graphic(ids[4]), c);
  EXPECT_EQ(layer.numberOfGraphics(), 3);
  EXPECT_EQ(bare->graphicsLayer(), nullptr);
  // A refused graphic is still the caller's to delete.
  delete bare;

  EXPECT_TRUE(layer.addGraphics({}).isEmpty());
  // The unknown id is passed over and the others are removed all the same, unlike setSelectionIds,
  // where one unknown id stops the whole call.
  layer.removeGraphics({ids[0], ids[4], 999999999});
  EXPECT_EQ(layer.graphicIds(), QList<qint64>{ids[2]});
  layer.removeAll();
  EXPECT_EQ(layer.numberOfGraphics(), 0);
}

// Public ids have 64 bits while the container works with int. For id 5 the test tries 4294967301
// and -4294967291, whose low 32 bits are both 5; a range check before the conversion has to turn
// them away.
TEST(Graphics_layer, ids_beyond_32_bits_address_no_graphic)
{
  Test_graphics_layer layer;
  QPointer<Graphic> g = point_graphic(1, 1);
  const qint64 id = layer.addGraphic(g);
  // Draw order 3 and the selection differ from the answers for an unknown id, so a call that
  // reached the real graphic by mistake would give itself away.
  ASSERT_TRUE(layer.updateGraphic(id, 3));
  layer.select(id);
  // Cut to 32 bits, these would be id itself.
  for (const qint64 far : {id + (qint64(1) << 32), id - (qint64(1) << 32)}) {
    SCOPED_TRACE(far);
    EXPECT_EQ(layer.graphic(far), nullptr);
    EXPECT_EQ(layer.drawOrder(far), INT_MAX);
    EXPECT_FALSE(layer.isGraphicSelected(far));
    EXPECT_FALSE(layer.isGraphicVisible(far));
    EXPECT_FALSE(layer.updateGraphic(far, 9));
    EXPECT_TRUE(layer.attributes(far).isEmpty());
    // These three return nothing, so their lack of effect is checked after the loop: the graphic
    // still exists, keeps its order and stays selected.
    layer.unselect(far);
    layer.setSelectionIds({far}, false);
    layer.removeGraphic(far);
  }
  EXPECT_FALSE(g.isNull());
  EXPECT_EQ(layer.drawOrder(id), 3);
  EXPECT_EQ(layer.selectionIds(), QList<qint64>{id});
}

TEST(Graphics_layer, unknown_ids_get_the_fixed_answers)
{
  Test_graphics_layer layer;
  // Fits into 32 bits, so it gets past any range check and the lookup itself has to miss.
  const qint64 unknown = 123456789;
  EXPECT_EQ(layer.graphic(unknown), nullptr);
  // This is INT_MAX, which a graphic may also have as its real draw order. The value alone does
  // not prove that an id is unknown.
  EXPECT_EQ(layer.drawOrder(unknown), 2147483647);
  EXPECT_FALSE(layer.updateGraphic(unknown, Gavlin::Point(1, 1)));
  EXPECT_FALSE(layer.updateGraphic(unknown, QVariantMap{{"a", 1}}));
  EXPECT_FALSE(layer.updateGraphic(unknown, Gavlin::Symbol(Gavlin::SimpleMarkerSymbol(Qt::blue, 4))));
  // Here one draw order goes to a list of ids, a separate overload from the one that takes a list
  // of orders.
  EXPECT_FALSE(layer.updateGraphic(QList<qint64>{unknown}, 2));
  EXPECT_FALSE(layer.bringToFront(unknown));
  EXPECT_FALSE(layer.hasAttribute(unknown, "a"));
  EXPECT_TRUE(layer.symbol(unknown).isNull());
  EXPECT_EQ(layer.symbolType(unknown), Gavlin::SymbolType::Symbol);
  EXPECT_TRUE(layer.geometry(unknown).isNull());
  EXPECT_EQ(layer.geometryType(unknown), Gavlin::GeometryType::Geometry);
  layer.moveGraphic(unknown, Gavlin::Point(1, 1));
  layer.setGraphicVisible(unknown, false);
  // The two calls before this have no result to check; the count shows that they made no entry for
  // the unknown id.
  EXPECT_EQ(layer.numberOfGraphics(), 0);
}

TEST(Graphics_layer, bring_to_front_and_send_to_back_step_past_the_extremes_and_saturate)
{
  // front is high + 1 and back is low - 1, held at the limits of int. With low -3 and high
  // INT_MAX, the front stays INT_MAX, since one more would overflow, while the back becomes -4.
  struct Case {
    int low, high;
    int front, back;
  };
  const Case cases[] = {{0, 5, 6, -1}, {-3, INT_MAX, INT_MAX, -4}, {INT_MIN, 2, 3, INT_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.high);
    Test_graphics_layer layer;
    // An empty layer answers 0 for both extremes.
    EXPECT_EQ(layer.minDrawOrder(), 0);
    EXPECT_EQ(layer.maxDrawOrder(), 0);
    const QList<qint64> ids = layer.addGraphics({point_graphic(0, 0), point_graphic(1, 1), point_graphic(2, 2)});
    ASSERT_TRUE(layer.updateGraphic(QList<qint64>{ids[0], ids[1]}, QList<int>{c.low, c.high}));
    // The third graphic still has draw order 0, so it takes part in the minimum. The maximum needs
    // no such care because high is above 0 in each row.
    EXPECT_EQ(layer.minDrawOrder(), std::min(c.low, 0));
    EXPECT_EQ(layer.maxDrawOrder(), c.high);
    // Put level with the lowest first, so that it has to pass the highest to reach the front.
    // Before sendToBack it is put level with the highest for the same reason.
    ASSERT_TRUE(layer.updateGraphic(ids[2], c.low));
    ASSERT_TRUE(layer.bringToFront(ids[2]));
    EXPECT_EQ(layer.drawOrder(ids[2]), c.front);
    ASSERT_TRUE(layer.updateGraphic(ids[2], c.high));
    ASSERT_TRUE(layer.sendToBack(ids[2]));
    EXPECT_EQ(layer.drawOrder(ids[2]), c.back);
  }
}

TEST(Graphics_layer, draw_orders_by_list_try_every_id)
{
  Test_graphics_layer layer;
  const QList<qint64> ids = layer.addGraphics({point_graphic(0, 0), point_graphic(1, 1)});
  // The result is false for the call as a whole, yet 4 and 6 are both applied: a miss in the
  // middle neither stops the rest nor undoes what came before. False therefore does not mean that
  // nothing changed.
  EXPECT_FALSE(layer.updateGraphic(QList<qint64>{ids[0], 42424242, ids[1]}, QList<int>{4, 5, 6}));
  EXPECT_EQ(layer.drawOrder(ids[0]), 4);
  EXPECT_EQ(layer.drawOrder(ids[1]), 6);
  // A missing draw order counts as a failure for its id.
  EXPECT_FALSE(layer.updateGraphic(ids, QList<int>{8}));
  EXPECT_EQ(layer.drawOrder(ids[0]), 8);
  // Keeps the 6 from the earlier call; an id without a matching order is left alone.
  EXPECT_EQ(layer.drawOrder(ids[1]), 6);
}

TEST(Graphics_layer, selection_follows_single_list_and_clearing_calls)
{
  Test_graphics_layer layer;
  const QList<qint64> ids = layer.addGraphics({point_graphic(0, 0), point_graphic(1, 1), point_graphic(2, 2)});
  layer.select(ids[1]);
  EXPECT_TRUE(layer.isGraphicSelected(ids[1]));
  EXPECT_TRUE(layer.graphic(ids[1])->isSelected());
  // Adds to the selection and does not replace it: the middle graphic, selected on its own before,
  // is still in the list that follows.
  layer.setSelectionIds({ids[0], ids[2]}, true);
  EXPECT_EQ(layer.selectionIds(), ids);
  layer.unselect(ids[0]);
  EXPECT_EQ(layer.selectionIds(), (QList<qint64>{ids[1], ids[2]}));
  // One unknown id leaves the whole call without effect.
  layer.setSelectionIds({ids[1], 987654321}, false);
  EXPECT_EQ(layer.selectionIds(), (QList<qint64>{ids[1], ids[2]}));
  layer.clearSelection();
  EXPECT_TRUE(layer.selectionIds().isEmpty());

  layer.setSelectionColor(QColor(10, 20, 30, 40));
  EXPECT_EQ(layer.selectionColor(), QColor(10, 20, 30, 40));
  // The core packs the colour with alpha in the highest byte and red in the lowest: 40, 30, 20 and
  // 10 are 0x28, 0x1E, 0x14 and 0x0A.
  EXPECT_EQ(layer.impl()->core_layer()->selection_color(), 0x281E140Au);
  EXPECT_TRUE(layer.selectionSymbol().isNull());
  layer.setSelectionSymbol(Gavlin::Symbol());
  EXPECT_TRUE(layer.selectionSymbol().isNull());
  layer.setSelectionSymbol(Gavlin::SimpleMarkerSymbol(Qt::yellow, 12));
  EXPECT_EQ(layer.selectionSymbol().type(), Gavlin::SymbolType::SimpleMarkerSymbol);
}

TEST(Graphics_layer, per_graphic_state_reaches_the_container_and_the_wrapper)
{
  Test_graphics_layer layer;
  Graphic* g = point_graphic(1, 1);
  const qint64 id = layer.addGraphic(g);
  layer.setGraphicVisible(id, false);
  EXPECT_FALSE(layer.isGraphicVisible(id));
  EXPECT_FALSE(g->isVisible());

  ASSERT_TRUE(layer.updateGraphic(id, QVariantMap{{"a", 1}, {"b", "two"}, {"c", 3.5}}));
  EXPECT_TRUE(layer.hasAttribute(id, "b"));
  layer.removeAttributes(id, {"a", "c"});
  // Compares the whole map, so it would also show an attribute removed or left by mistake.
  EXPECT_EQ(layer.attributes(id), (QVariantMap{{"b", "two"}}));
  layer.removeAttribute(id, "b");
  EXPECT_TRUE(g->attributes().isEmpty());

  ASSERT_TRUE(layer.updateGraphic(id, Gavlin::Envelope(0, 0, 4, 2)));
  EXPECT_EQ(layer.geometryType(id), Gavlin::GeometryType::Envelope);
  layer.moveGraphic(id, Gavlin::Point(10, 10));
  const Gavlin::Envelope moved(layer.geometry(id));
  // An envelope is moved by its centre and keeps its size. The centre goes from (2, 1) to (10, 10)
  // with half sizes 2 and 1, which gives 8 to 12 in x and 9 to 11 in y.
  EXPECT_EQ(moved, Gavlin::Envelope(8, 9, 12, 11));
  EXPECT_EQ(Gavlin::Envelope(g->geometry()), moved);
  // A point without coordinates is no target, so the move is ignored and the envelope stays where
  // it was.
  layer.moveGraphic(id, Gavlin::Point());
  EXPECT_EQ(Gavlin::Envelope(layer.geometry(id)), moved);

  ASSERT_TRUE(layer.updateGraphic(id, Gavlin::Symbol(Gavlin::SimpleLineSymbol(Qt::green, 2))));
  EXPECT_EQ(layer.symbolType(id), Gavlin::SymbolType::SimpleLineSymbol);
  EXPECT_EQ(g->symbol().type(), Gavlin::SymbolType::SimpleLineSymbol);
}

TEST(Graphics_layer, attribute_values_convert_both_ways)
{
  // Ends in 123 milliseconds so that a conversion that rounds to seconds would fail.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123);
  const QUuid uuid("{6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b}");
  struct Case {
    QVariant in;
    // The core kind expected, or -1 where the value has no counterpart and the core value must be
    // empty.
    int kind;
    QVariant out;
  };
  const Case cases[] = {
      {QVariant(int(-7)), mr::Variant::kind_int32, QVariant(int(-7))},
      {QVariant(uint(7)), mr::Variant::kind_uint32, QVariant(uint(7))},
      {QVariant(qlonglong(1) << 40), mr::Variant::kind_int64, QVariant(qlonglong(1) << 40)},
      {QVariant(qulonglong(1) << 63), mr::Variant::kind_uint64, QVariant(qulonglong(1) << 63)},
      {QVariant(2.5), mr::Variant::kind_double, QVariant(2.5)},
      {QVariant(1.25f), mr::Variant::kind_float, QVariant(1.25f)},
      {QVariant("Fjällbacka"), mr::Variant::kind_string, QVariant("Fjällbacka")},
      {QVariant(true), mr::Variant::kind_bool, QVariant(true)},
      {QVariant(when), mr::Variant::kind_date, QVariant(when)},
      {QVariant(uuid), mr::Variant::kind_uuid, QVariant(uuid)},
      // The small integer kinds keep their value.
      {QVariant::fromValue<short>(7), mr::Variant::kind_int32, QVariant(int(7))},
      {QVariant::fromValue<ushort>(9), mr::Variant::kind_uint32, QVariant(uint(9))},
      {QVariant::fromValue<signed char>(-5), mr::Variant::kind_int32, QVariant(int(-5))},
      {QVariant::fromValue<uchar>(200), mr::Variant::kind_uint32, QVariant(uint(200))},
      // Bytes stay bytes, none told from NULL: a binary column's value
      // goes through a feature and back unchanged.
      {QVariant(QByteArray("x\0\xff", 3)), mr::Variant::kind_bytes, QVariant(QByteArray("x\0\xff", 3))},
      {QVariant(QByteArray("", 0)), mr::Variant::kind_bytes, QVariant(QByteArray("", 0))},
      // Other types: bool where Qt converts them, else nothing.
      {QVariant(QChar('x')), mr::Variant::kind_bool, QVariant(true)},
      {QVariant(QPoint(1, 2)), -1, QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.typeName());
    const mr::Variant core = Gavlin::to_core_value(c.in);
    if (c.kind < 0)
      EXPECT_TRUE(core.is_empty());
    else
      EXPECT_EQ(core.type(), c.kind);
    const QVariant back = Gavlin::from_core_value(core);
    EXPECT_EQ(back, c.out);
    // Compared on its own because QVariant's equality can hold between different number types: an
    // int 7 and a uint 7 could pass the check above.
    EXPECT_EQ(back.type(), c.out.type());
  }
  EXPECT_DOUBLE_EQ(Gavlin::to_core_value(when).value_as_date().value, 1700000000123.0);
  // A core value can hold a short although to_core_value makes none, turning a short into an
  // int32. Such a value still has to come out as an int.
  EXPECT_EQ(Gavlin::from_core_value(mr::Variant(short(-3))), QVariant(int(-3)));
  EXPECT_EQ(Gavlin::from_core_value(mr::Variant(static_cast<unsigned short>(3))), QVariant(uint(3)));
  EXPECT_FALSE(Gavlin::from_core_value(mr::Variant(mr::Variant::Null{})).isValid());
}

// A name finds its attribute whatever the case, folded as text folds it:
// beyond ASCII too, where a letter's case partner is no ASCII byte.
TEST(Graphics_layer, an_attribute_is_found_by_its_name_in_any_case)
{
  Gavlin::Graphic graphic;
  graphic.setAttributes({{"Depth", 4.5},
                         {QString::fromUtf8("Br\xc3\xb8nn"), 1},
                         {QString(QChar(0x212A)) + "ind", 2},
                         {"DepthMax", 9},
                         {QString::fromUtf8("n\xc3\xa9t"), 5}});
  // An invalid QVariant stands for no match. "Dept" and "Depth " are one character short and one
  // too long, so neither a prefix nor padding may count as the name.
  const std::pair<QString, QVariant> cases[] = {
      {"Depth", 4.5},
      {"DEPTH", 4.5},
      {"depth", 4.5},
      {"depthmax", 9},
      {"Dept", QVariant()},
      {"Depth ", QVariant()},
      {QString::fromUtf8("BR\xc3\x98NN"), 1},
      // The Kelvin sign folds to an ASCII k.
      {"kind", 2},
      {"KIND", 2},
      // Four bytes, three letters: no ASCII name of four letters is it.
      {QString::fromUtf8("N\xc3\x89T"), 5},
      {"net", QVariant()},
      {"neet", QVariant()},
      {"", QVariant()},
  };
  for (const auto& [name, value] : cases)
    EXPECT_EQ(graphic.attributeValue(name), value) << name.toStdString();
}

TEST(Graphics_layer, rendering_mode_decides_the_marker_rotation_mode)
{
  Test_graphics_layer dynamic_layer(Gavlin::RenderingModeDynamic);
  EXPECT_EQ(dynamic_layer.markerRotationMode(), Gavlin::MarkerRotationModeAroundMarkerOrigin);
  dynamic_layer.setMarkerRotationMode(Gavlin::MarkerRotationModeAroundMarkerCenter);
  EXPECT_EQ(dynamic_layer.markerRotationMode(), Gavlin::MarkerRotationModeAroundMarkerCenter);
  // The number 5 is no enumerator and is ignored. The mode was changed from its default just
  // before, so falling back to the default would be noticed too.
  dynamic_layer.setMarkerRotationMode(static_cast<Gavlin::MarkerRotationMode>(5));
  EXPECT_EQ(dynamic_layer.markerRotationMode(), Gavlin::MarkerRotationModeAroundMarkerCenter);

  Test_graphics_layer static_layer(Gavlin::RenderingModeStatic);
  EXPECT_EQ(static_layer.renderingMode(), Gavlin::RenderingModeStatic);
  // A static layer keeps to the marker's centre: the call is accepted without a result and changes
  // nothing.
  static_layer.setMarkerRotationMode(Gavlin::MarkerRotationModeAroundMarkerOrigin);
  EXPECT_EQ(static_layer.markerRotationMode(), Gavlin::MarkerRotationModeAroundMarkerCenter);

  Gavlin::GraphicsLayer made(Gavlin::MarkerRotationModeAroundMarkerCenter);
  EXPECT_EQ(made.renderingMode(), Gavlin::RenderingModeDynamic);
  EXPECT_EQ(made.markerRotationMode(), Gavlin::MarkerRotationModeAroundMarkerCenter);
}

TEST(Graphics_layer, initialises_at_once_and_only_once)
{
  Gavlin::GraphicsLayer layer;
  // The spies are in place before initialize because the signal comes during that call; the count
  // is checked without running an event loop.
  QSignalSpy complete(&layer, &Gavlin::Layer::layerCreateComplete);
  QSignalSpy errors(&layer, &Gavlin::Layer::layerCreateError);
  layer.initialize();
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  EXPECT_EQ(complete.count(), 1);
  layer.initialize();
  // An assertion that ends the test, as the next line reads the first entry of the list.
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors[0][0].toString(), "Layer already initialized");
  layer.setMaxScale(1000);
  layer.setMinScale(50000);
  EXPECT_EQ(layer.maxScale(), 1000.0);
  EXPECT_EQ(layer.getImpl()->core_layer()->minimum_scale(), 50000.0);
}

TEST(Graphics_layer, a_static_layers_graphics_live_in_the_core_canvas_layer)
{
  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeStatic);
  // The cast relies on this layer's private side being a Graphics_layer_impl; it is needed to
  // reach the container.
  auto* impl = static_cast<Gavlin::Graphics_layer_impl*>(layer.getImpl());
  auto core = std::dynamic_pointer_cast<mr::Graphics_canvas_layer>(impl->container()->core_layer());
  ASSERT_NE(core, nullptr);
  Graphic* g = point_graphic(1, 1);
  Graphic* h = point_graphic(2, 2);
  const QList<qint64> ids = layer.addGraphics({g, h});
  ASSERT_EQ(ids.size(), 2);
  EXPECT_EQ(ids[1], ids[0] + 1) << "a batch takes consecutive ids";
  const int id = int(ids[0]);
  EXPECT_EQ(core->get_graphics_ids(), (std::vector<int>{id, id + 1}));

  // Edits through the layer and through the Graphic both reach the core.
  layer.setGraphicVisible(id, false);
  EXPECT_FALSE(core->is_graphic_visible(id));
  g->setVisible(true);
  EXPECT_TRUE(core->is_graphic_visible(id));
  g->setDrawOrder(7);
  // The core lists ids in draw order. At 7, the first graphic is drawn after the second, which
  // still has its starting order, so the two swap places.
  EXPECT_EQ(core->get_graphics_ids(), (std::vector<int>{id + 1, id}));
  g->setSelected(true);
  EXPECT_TRUE(core->is_graphic_selected(id));
  layer.moveGraphic(id, Gavlin::Point(10, 10));
  auto moved = std::dynamic_pointer_cast<Wexo_ostrel::Geometry::Point>(core->get_geometry(id));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->get_x(), 10);
  ASSERT_TRUE(layer.updateGraphic(id, QVariantMap{{"a", 1}}));
  EXPECT_TRUE(core->has_attribute(id, "a"));

  layer.removeGraphic(id);
  EXPECT_EQ(core->get_graphics_ids(), std::vector<int>{id + 1});
  layer.removeAll();
  EXPECT_EQ(core->graphics_count(), 0u);
}

TEST(Graphics_layer, a_renderer_set_stays_the_applications_and_one_is_made_over_the_containers)
{
  Test_graphics_layer layer;
  EXPECT_EQ(layer.renderer(), nullptr);
  EXPECT_FALSE(layer.hasRenderer());
  layer.setRenderer(nullptr);
  // A renderer without core renderer (the base class's own state).
  struct Bare_renderer : Gavlin::Renderer {
    Bare_renderer() : Gavlin::Renderer(nullptr) {}
  } empty;
  // Lives on the stack, so this also relies on the layer not taking ownership of a renderer it is
  // given.
  layer.setRenderer(&empty);
  EXPECT_FALSE(layer.hasRenderer());

  auto* renderer = new Gavlin::SimpleRenderer();
  layer.setRenderer(renderer);
  EXPECT_TRUE(layer.hasRenderer());
  EXPECT_EQ(layer.renderer(), renderer);
  EXPECT_EQ(layer.impl()->container()->renderer(), Gavlin::core_renderer_of(renderer));
  // No parent is set, so the application remains responsible for deleting its renderer, as the
  // test does below.
  EXPECT_EQ(renderer->parent(), nullptr);
  // Deleting it leaves the container's renderer, which a new public
  // renderer then wraps.
  const auto core = Gavlin::core_renderer_of(renderer);
  delete renderer;
  Gavlin::Renderer* made = layer.renderer();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Gavlin::core_renderer_of(made), core);
  // A renderer the layer makes itself has a parent, which deletes it, so callers must not. Asking
  // again returns the same object.
  EXPECT_EQ(made->parent(), layer.impl());
  EXPECT_EQ(made->rendererType(), Gavlin::RendererType::Simple);
  EXPECT_EQ(layer.renderer(), made);

  // Set on the container by another component: wrapped on first request.
  Test_graphics_layer other;
  other.impl()->container()->set_renderer(
      Wexo_ostrel::Map_renderer::Renderer::create(Wexo_ostrel::Map_renderer::Renderer_type::class_breaks));
  ASSERT_NE(other.renderer(), nullptr);
  EXPECT_EQ(other.renderer()->rendererType(), Gavlin::RendererType::ClassBreak);
}

TEST(Features, attributes_match_names_ignoring_case_only_when_reading)
{
  Gavlin::Feature feature(Gavlin::Point(1, 2, Gavlin::SpatialReference(3857)), {{"name", "a"}, {"Zeta", 1}});
  EXPECT_EQ(feature.attributeValue("NAME"), QVariant("a"));
  EXPECT_FALSE(feature.attributeValue("missing").isValid());
  // Writing takes the name as it stands. "name" exists already, yet "NAME" becomes a second
  // attribute beside it, although a read treats the two as equal.
  feature.setAttributeValue("NAME", "b");
  // The names come sorted by character code, so capitals stand before small letters.
  EXPECT_EQ(feature.attributeNames(), (QStringList{"NAME", "Zeta", "name"}));
  feature.removeAttribute("Zeta");
  EXPECT_EQ(feature.attributes(), (QVariantMap{{"NAME", "b"}, {"name", "a"}}));
  EXPECT_EQ(feature.uniqueId(), -1);
  EXPECT_EQ(feature.spatialReference(), Gavlin::SpatialReference(3857));

  // A geometry without reference keeps the one recorded.
  feature.setGeometry(Gavlin::Point(5, 6));
  EXPECT_EQ(feature.spatialReference(), Gavlin::SpatialReference(3857));
  EXPECT_EQ(Gavlin::Point(feature.geometry()).x(), 5.0);

  std::unique_ptr<Gavlin::Feature> copy(feature.clone());
  // The clone has attributes of its own; if the record were shared, this write would change the
  // first feature as well.
  copy->setAttributeValue("name", "changed");
  EXPECT_EQ(feature.attributes().value("name"), QVariant("a"));
  EXPECT_EQ(copy->attributes().value("name"), QVariant("changed"));
  EXPECT_EQ(copy->spatialReference(), Gavlin::SpatialReference(3857));

  Gavlin::Feature bare;
  bare.setAttributeValue("x", 1);
  bare.removeAttribute("x");
  EXPECT_TRUE(bare.attributes().isEmpty());
  EXPECT_TRUE(bare.geometry().isNull());
  bare.setAttributes({{"x", 1}});
  bare.setAttributeValue("y", 2);
  EXPECT_EQ(bare.attributeNames(), (QStringList{"x", "y"}));
}

TEST(Features, graphics_keep_symbol_order_and_flags_and_clone_unbound)
{
  const QVariantMap attributes{{"kind", "buoy"}};
  Graphic g(Gavlin::Point(1, 1), Gavlin::SimpleMarkerSymbol(Qt::red, 6), attributes, 4);
  EXPECT_EQ(g.drawOrder(), 4);
  EXPECT_EQ(g.attributes(), attributes);
  EXPECT_EQ(g.symbol().type(), Gavlin::SymbolType::SimpleMarkerSymbol);
  EXPECT_TRUE(g.isVisible());
  // An empty symbol is ignored, so a graphic cannot be stripped of its symbol this way.
  g.setSymbol(Gavlin::Symbol());
  EXPECT_EQ(g.symbol().type(), Gavlin::SymbolType::SimpleMarkerSymbol);
  EXPECT_EQ(g.uniqueId(), -1);

  Test_graphics_layer layer;
  Graphic* added = point_graphic(2, 2);
  const qint64 id = layer.addGraphic(added);
  std::unique_ptr<Gavlin::Feature> copy(added->clone());
  // clone is called on a Graphic but returns a Feature pointer; the cast shows that the full type
  // was kept.
  auto* copied = qobject_cast<Graphic*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->graphicsLayer(), nullptr);
  EXPECT_EQ(copied->uniqueId(), -1);
  // The clone starts without id or layer, so the layer that holds the first graphic accepts it as
  // a new one. release hands it over, since from here on the layer deletes it.
  EXPECT_GT(layer.addGraphic(static_cast<Graphic*>(copy.release())), id);

  Graphic bare(new Gavlin::Graphic_impl(), nullptr);
  // Without a record the graphic answers -1, unlike the INT_MAX a layer gives for an unknown id.
  EXPECT_EQ(bare.drawOrder(), -1);
  EXPECT_FALSE(bare.isVisible());
  EXPECT_FALSE(bare.isSelected());
  EXPECT_TRUE(bare.symbol().isNull());
}

TEST(Features, feature_json_reads_and_writes_attributes_geometry_and_the_object_id)
{
  const QString json = R"({"attributes": {"OBJECTID": 42, "name": "pier"},
    "geometry": {"x": 10, "y": 0, "spatialReference": {"wkid": 4326}}})";
  struct Case {
    QString oid_field;
    qint64 id;
  };
  for (const Case& c : {Case{"OBJECTID", 42}, Case{"missing", -1}, Case{"", -1}}) {
    SCOPED_TRACE(c.oid_field.toStdString());
    Gavlin::Feature feature;
    feature.fromJson(json, Gavlin::SpatialReference(), c.oid_field);
    // The id is taken from the attribute that the field name points to; when the JSON has no
    // attribute of that name, the id stays at -1.
    EXPECT_EQ(feature.uniqueId(), c.id);
    EXPECT_EQ(feature.attributeValue("name"), QVariant("pier"));
    // The reference passed to fromJson is a default one, so this 4326 comes from the geometry in
    // the text.
    EXPECT_EQ(feature.spatialReference(), Gavlin::SpatialReference(4326));
    EXPECT_EQ(Gavlin::Point(feature.geometry()).x(), 10.0);
  }

  Gavlin::Feature feature;
  feature.fromJson(json);
  QVariantMap out;
  ASSERT_TRUE(Gavlin::json_to_variant_map(out, feature.toJson()));
  EXPECT_EQ(out.value("attributes").toMap().value("name"), QVariant("pier"));
  EXPECT_EQ(out.value("geometry").toMap().value("x").toDouble(), 10.0);
  // Written in another reference, the geometry is projected first.
  ASSERT_TRUE(Gavlin::json_to_variant_map(out, feature.toJson(Gavlin::SpatialReference(3857))));
  // Web Mercator x is the longitude in radians times the radius 6378137: for 10 degrees that is
  // 0.1745329 × 6378137, about 1113194.91.
  EXPECT_NEAR(out.value("geometry").toMap().value("x").toDouble(), 1113194.9079, 0.01);

  Gavlin::Feature geometry_only(Gavlin::Point(1, 2), {});
  QVariantMap geometry_out;
  ASSERT_TRUE(Gavlin::json_to_variant_map(geometry_out, geometry_only.toJson()));
  // A feature without attributes leaves the key out altogether and does not write an empty object.
  EXPECT_FALSE(geometry_out.contains("attributes"));
  EXPECT_TRUE(geometry_out.contains("geometry"));
}

TEST(Features, graphic_json_also_reads_draw_order_visibility_and_selection)
{
  Graphic g;
  // The text has neither geometry nor symbol. Reading must cope with that, and writing must leave
  // both keys out again.
  g.fromJson(R"({"attributes": {"a": 1}, "drawOrder": 7, "visible": false, "selected": true})");
  EXPECT_EQ(g.drawOrder(), 7);
  EXPECT_FALSE(g.isVisible());
  EXPECT_TRUE(g.isSelected());
  EXPECT_TRUE(g.geometry().isNull());
  QVariantMap out;
  ASSERT_TRUE(Gavlin::json_to_variant_map(out, g.toJson()));
  EXPECT_FALSE(out.contains("symbol"));
  EXPECT_FALSE(out.contains("geometry"));
}

TEST(Features, graphic_json_carries_its_symbol)
{
  Graphic g;
  g.fromJson(R"({"geometry": {"x": 1, "y": 2},
                 "symbol": {"type": "wexoSMS", "style": "wexoSMSDiamond", "color": [0, 0, 255, 255], "size": 9}})");
  ASSERT_EQ(g.symbol().type(), Gavlin::SymbolType::SimpleMarkerSymbol);
  // The colour is listed as red, green, blue, alpha, so 0, 0, 255, 255 is opaque blue.
  EXPECT_EQ(Gavlin::SimpleMarkerSymbol(g.symbol()).color(), QColor(Qt::blue));
  QVariantMap out;
  ASSERT_TRUE(Gavlin::json_to_variant_map(out, g.toJson()));
  const QVariantMap symbol = out.value("symbol").toMap();
  EXPECT_EQ(symbol.value("type").toString(), "wexoSMS");
  EXPECT_EQ(symbol.value("style").toString(), "wexoSMSDiamond");
  EXPECT_EQ(symbol.value("size").toDouble(), 9.0);

  // A symbol of a kind not read leaves the graphic's own.
  Graphic kept(Gavlin::Point(0, 0), Gavlin::SimpleLineSymbol(Qt::red, 2));
  kept.fromJson(R"({"symbol": {"type": "wexoPFS"}})");
  // The line symbol from the constructor survives, so reading must not clear the old symbol before
  // the new one is known to be usable.
  EXPECT_EQ(kept.symbol().type(), Gavlin::SymbolType::SimpleLineSymbol);
  // Text symbols are read like every public kind.
  kept.fromJson(R"({"symbol": {"type": "wexoTS", "text": "x"}})");
  ASSERT_EQ(kept.symbol().type(), Gavlin::SymbolType::TextSymbol);
  EXPECT_EQ(Gavlin::TextSymbol(kept.symbol()).text(), "x");
}

} // namespace

namespace {

TEST(Graphics_layer, every_edit_of_a_graphic_asks_its_layer_for_a_redraw)
{
  // A GPU layer takes its graphics' edits only when the map prepares a
  // frame, and the map prepares one when a layer says it changed: an edit
  // made on the graphic itself must say so. (A static layer hands each edit
  // to its canvas at once, which redraws the area it touches.)
  struct Edit {
    const char* what;
    std::function<void(Graphic&)> apply;
  };
  // The edits are made on the Graphic and not through its layer. Each sets something the new
  // graphic does not have yet, so even code that skips edits without effect would have to report
  // them.
  const Edit edits[] = {
      {"geometry", [](Graphic& g) { g.setGeometry(Gavlin::Point(5, 5)); }},
      {"symbol", [](Graphic& g) { g.setSymbol(Gavlin::SimpleMarkerSymbol(Qt::green, 4)); }},
      {"attributes",
       [](Graphic& g) {
         g.setAttributes({{"kind", 2}});
       }},
      {"one attribute", [](Graphic& g) { g.setAttributeValue("kind", 3); }},
      {"visibility", [](Graphic& g) { g.setVisible(false); }},
      {"draw order", [](Graphic& g) { g.setDrawOrder(7); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    // A new layer and graphic for each edit, so that no edit profits from a flag or a value left
    // by the one before.
    Gavlin::GraphicsLayer layer(Gavlin::RenderingModeDynamic);
    Graphic* g = point_graphic(1, 1);
    layer.addGraphic(g);
    const auto core = layer.getImpl()->core_layer();
    ASSERT_TRUE(core);
    // Cleared after addGraphic, because adding may mark the layer as changed by itself. From here
    // on, the edit alone can set the flag again.
    core->set_changed(false);
    edit.apply(*g);
    EXPECT_TRUE(core->changed());
  }
}

} // namespace
