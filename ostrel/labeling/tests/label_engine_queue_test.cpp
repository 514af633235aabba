// The label engine's change queue: batches and when they cause a pass,
// label classes added, updated, ranged and removed, data sources removed
// and ranged, cancellation and failing changes, animation settings.
#include "engine_fakes.h"

#include <gtest/gtest.h>

using namespace engine_fakes;

namespace {

using Strings = std::vector<std::string>;

// Members are built in declaration order, and this order matters: the engine is given the layer
// and the log, the source is given the same log, and source_id queues the source on the finished
// engine. Because engine and source write to one log, a test can read passes and queries in the
// order they happened. The source is only queued here; the first update_labels applies it.
struct Logged {
  std::vector<std::string> log;
  Recording_layer layer;
  Counting_engine engine{layer, log};
  std::shared_ptr<Logging_source> source = std::make_shared<Logging_source>(log);
  int source_id = engine.schedule_add_data_source(source);

  // Queues a square extent from the origin and drains the queue, including the source add left by
  // the constructor. Callers clear the log afterwards so that only their own changes show.
  void view(double size = 1000.0)
  {
    engine.schedule_reload_extent(extent(0, 0, size, size));
    engine.update_labels();
  }
};

} // namespace

TEST(Label_engine_queue, creation_and_defaults)
{
  Recording_layer layer;
  auto engine = L::create_label_engine_2d(layer);
  // The cast is to a reference, so a factory returning another type throws std::bad_cast and fails
  // the test here.
  auto& e = dynamic_cast<L::Label_engine_2D_&>(*engine);
  EXPECT_EQ(e.get_animation_fade_frames(), 18);
  EXPECT_EQ(e.get_animation_move_frames(), 0);
  EXPECT_EQ(e.get_animation_rotate_frames(), 0);
  EXPECT_TRUE(e.get_is_animation_enabled());
  EXPECT_EQ(e.get_deconfliction_type(), L::Label_class::deconfliction_alternative_positions);
  // Construction sends no animation settings to the layer, even though the fade default is not
  // zero.
  EXPECT_TRUE(layer.calls.empty());
  // Without a current extent every view needs loading, even an empty one.
  EXPECT_TRUE(e.does_need_to_reload(nullptr));
  EXPECT_TRUE(e.does_need_to_reload(extent(0, 0, 0, 0)));
  EXPECT_FALSE(e.has_pending_events());
  EXPECT_TRUE(e.get_label_class_factory());
}

TEST(Label_engine_queue, batches_and_passes)
{
  {
    Logged t;
    // Drains the add queued by the fixture's constructor; without this the second call would not
    // meet an empty queue.
    t.engine.update_labels(); // the data source
    t.log.clear();
    t.engine.update_labels();
    EXPECT_TRUE(t.log.empty()) << "an empty queue places nothing";
  }
  {
    // Adding a class bound to a data source queues a reload, which runs in
    // a later batch of the same call, after one pass.
    Logged t;
    // A current extent has to exist first, so that the reload queued by the class add has
    // something to query.
    t.view();
    t.log.clear();
    auto cls = make_class();
    EXPECT_EQ(t.engine.schedule_add_label_class(cls, t.source_id), cls->get_id());
    t.engine.update_labels();
    // Traced: the first batch holds the add and ends in a pass, then the reload it queued runs as
    // a second batch, which writes the query and ends in another pass.
    EXPECT_EQ(t.log, (Strings{"pass", "query " + std::to_string(cls->get_id()), "pass"}));
    EXPECT_FALSE(t.engine.has_pending_events());
  }
  {
    // Changes that all return false cause no pass...
    Logged t;
    t.view();
    t.log.clear();
    // Neither 12345 nor 99 was ever handed out in this block, so each of the three changes is
    // accepted into the queue but finds no target when it runs.
    t.engine.schedule_set_label_class_scale_range(12345, 0, 0);
    t.engine.schedule_remove_label_class(12345);
    t.engine.schedule_remove_data_source(99);
    t.engine.update_labels();
    EXPECT_TRUE(t.log.empty());
  }
  {
    // ...unless an earlier batch of the same call returned true: the
    // reload below finds nothing to load and still ends with a pass.
    Logged t;
    t.view();
    t.log.clear();
    t.engine.schedule_add_label_class(make_class(), t.source_id);
    t.engine.update_labels();
    EXPECT_EQ(t.engine.passes(), 2);
  }
}

// Arguments are checked when a change is scheduled, not when the queue runs. Each call below
// carries something the engine refuses, so the queue must still be empty at the end without any
// update_labels.
TEST(Label_engine_queue, refused_schedules_queue_nothing)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  auto no_expression = std::make_shared<L::Label_class_>(std::make_shared<Font_symbol>(), "");
  EXPECT_EQ(engine.schedule_add_label_class(no_expression, 0), L::no_id);
  EXPECT_EQ(engine.schedule_add_label_class(nullptr, 0), L::no_id);
  // The null pointers are typed to pick the 2D and the 3D overload in turn; a bare nullptr would
  // not say which one is meant.
  EXPECT_EQ(engine.schedule_add_data_source(std::shared_ptr<L::Label_data_source<2>>()), L::no_id);
  EXPECT_EQ(engine.schedule_add_data_source(std::shared_ptr<L::Label_data_source<3>>()), L::no_id);
  engine.schedule_update_label_class(L::no_id, make_class());
  engine.schedule_update_label_class(3, nullptr);
  // One bad argument at a time: first a valid text with no class id, then a class id with an empty
  // text.
  engine.schedule_add_feature(L::Feature_id(0, 1), G::Point_2D(1, 1), 4, L::no_id, "A");
  engine.schedule_add_feature(L::Feature_id(0, 1), G::Point_2D(1, 1), 4, 3, "");
  engine.schedule_line_add_feature(L::Feature_id(0, 1), {G::Point_2D(1, 1)}, 4, L::no_id, "A");
  engine.schedule_update_features({}, 0);
  EXPECT_FALSE(engine.has_pending_events());
}

TEST(Label_engine_queue, data_source_ids)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  auto a = std::make_shared<Row_source>();
  auto b = std::make_shared<Row_source_3d>();
  // 2D and 3D sources draw ids from one sequence starting at 0, so the 3D source added second gets
  // 1.
  EXPECT_EQ(engine.schedule_add_data_source(a), 0);
  EXPECT_EQ(a->m_id, 0) << "written at once";
  EXPECT_EQ(engine.schedule_add_data_source(b), 1);
  EXPECT_EQ(b->m_id, 1);
  // The ids are known at once, but the lookup below needs the queued adds to have been applied.
  engine.update_labels();
  auto* adapter = dynamic_cast<L::Label_data_source_adapter_3d_2d*>(engine.data_source(1));
  // Stops the test before the null pointer would be dereferenced on the next line.
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->m_id, L::no_id) << "the 3D source carries the id";
}

namespace {

// One point feature labelled and shown by a class bound to the source.
struct Shown : Engine_fixture {
  // The caller's own object, separate from the copy the engine holds; tests copy it to build
  // updates.
  std::shared_ptr<L::Label_class_> cls = make_class();
  int class_id;

  // The row must be in place before update_labels, since the reload reads it there. Clearing the
  // calls at the end leaves the label on the layer but drops the setup from the record, so tests
  // see only what they cause themselves.
  Shown()
  {
    source->rows = {point_row(1, 100, 100, "AB")};
    class_id = engine->schedule_add_label_class(cls, source_id);
    engine->schedule_reload_extent(extent(0, 0, 1000, 1000));
    engine->update_labels();
    layer.calls.clear();
  }
};

} // namespace

TEST(Label_engine_queue, class_updates_review_or_rebuild)
{
  {
    Shown t;
    ASSERT_EQ(t.layer.shown(), (std::multiset<std::string>{"AB"}));
    L::Label_class_* before = &t.held(t.class_id);
    auto update = std::make_shared<L::Label_class_>(*t.cls);
    // Priority does not change which features the class labels, so the engine can take it over in
    // place and keep the graphics.
    update->set_label_priority(7);
    t.engine->schedule_update_label_class(t.class_id, update);
    t.engine->update_labels();
    EXPECT_EQ(&t.held(t.class_id), before) << "the copy stays: its labels refer to it";
    EXPECT_EQ(t.held(t.class_id).label_priority(), 7);
    // The update call names no data source, so the binding made by the add has to survive it.
    EXPECT_EQ(t.held(t.class_id).get_data_source_id(), t.source_id);
    EXPECT_TRUE(t.layer.calls_of("remove").empty());
    EXPECT_EQ(t.layer.shown(), (std::multiset<std::string>{"AB"}));
  }
  {
    Shown t;
    auto update = std::make_shared<L::Label_class_>(*t.cls);
    // A new where clause can change which features qualify, so the existing label is removed and
    // the features are queried again, even though this clause still matches the one row.
    update->set_where_clause("NAME = 'AB'");
    t.engine->schedule_update_label_class(t.class_id, update);
    t.engine->update_labels();
    EXPECT_EQ(t.layer.calls_of("remove"), (Strings{"remove 1"}));
    EXPECT_EQ(t.held(t.class_id).get_where_clause(), "NAME = 'AB'");
    EXPECT_EQ(t.held(t.class_id).get_id(), t.class_id);
    EXPECT_EQ(t.held(t.class_id).get_data_source_id(), t.source_id);
    // The reload it queued labels the feature again for the new copy.
    EXPECT_EQ(t.layer.shown(), (std::multiset<std::string>{"AB"}));
  }
}

TEST(Label_engine_queue, scale_ranges)
{
  {
    Shown t;
    // The source already has the range 0 to 0, so setting it again must cause neither a reload nor
    // a layer call.
    t.engine->schedule_set_data_source_scale_range(t.source_id, 0.0, 0.0);
    t.engine->update_labels();
    EXPECT_FALSE(t.engine->has_pending_events()) << "no reload for an unchanged range";
    EXPECT_TRUE(t.layer.calls.empty());
  }
  {
    // Out of the view's scale (1000): hidden by the pass.
    Shown t;
    t.engine->schedule_set_label_class_scale_range(t.class_id, 0.0, 500.0);
    t.engine->update_labels();
    // The whole call list is compared, so this also shows that the label is hidden and not
    // removed: 1000 lies outside 0 to 500, yet no remove call appears.
    EXPECT_EQ(t.layer.calls, (Strings{"minscale 1 1", "maxscale 1 2", "visibility 1 false"}));
  }
}

TEST(Label_engine_queue, removing_a_data_source_removes_its_classes)
{
  Shown t;
  // A second class on the same source, so that one source removal has two classes to take with it.
  auto second = make_class();
  t.engine->schedule_add_label_class(second, t.source_id);
  t.engine->update_labels();
  t.layer.calls.clear();
  t.engine->schedule_remove_data_source(t.source_id);
  t.engine->update_labels();
  const std::string a = std::to_string(t.class_id), b = std::to_string(second->get_id());
  EXPECT_EQ(t.layer.calls_of("before_remove").size(), 2u);
  Strings notices;
  // Searching for "remove " matches the before and after notices as well as plain graphic
  // removals; the prefix test then drops the plain ones, such as "remove 1".
  for (const std::string& c : t.layer.calls)
    if (c.find("remove ") != std::string::npos && c.compare(0, 7, "remove ") != 0)
      notices.push_back(c);
  // The notices of one class are closed before those of the next begin, in the order the classes
  // were added.
  EXPECT_EQ(notices, (Strings{"before_remove " + a, "after_remove " + a, "before_remove " + b,
                              "after_remove " + b}));
  EXPECT_TRUE(t.layer.graphics.empty());
  EXPECT_TRUE(t.engine->label_classes().empty());
  EXPECT_EQ(t.engine->data_source(t.source_id), nullptr);
}

TEST(Label_engine_queue, adding_a_class_id_again_replaces_its_labels)
{
  Shown t;
  // The same object carries the same id, so this add collides with the copy already held.
  t.engine->schedule_add_label_class(t.cls, t.source_id);
  t.engine->update_labels();
  // The earlier copy's label went before the copy did; the reload made a
  // new one (under the sanitizers a dangling family would be caught here).
  EXPECT_EQ(t.layer.calls_of("remove"), (Strings{"remove 1"}));
  EXPECT_EQ(t.layer.shown(), (std::multiset<std::string>{"AB"}));
  EXPECT_EQ(t.engine->label_classes().size(), 1u);
  // Removing the class must also clear the label made after the replacement, which shows that
  // label belongs to the new copy.
  t.engine->schedule_remove_label_class(t.class_id);
  t.engine->update_labels();
  EXPECT_TRUE(t.layer.graphics.empty());
}

TEST(Label_engine_queue, animation_settings)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  engine.set_animation_rotate_frames(5);
  // Repeating the current value must not reach the layer, hence the single "rotate 5" below.
  engine.set_animation_rotate_frames(5);
  EXPECT_EQ(layer.calls, (Strings{"rotate 5"}));
  engine.set_is_animation_enabled(false);
  // While animation is off, new values are stored but not sent. Setting 30 and then 18 shows that
  // only the last one counts when it is switched on again.
  engine.set_animation_fade_frames(30);
  engine.set_animation_fade_frames(18);
  engine.set_is_animation_enabled(false);
  engine.set_is_animation_enabled(true);
  // Switching off sends three zeros and the repeated switch-off sends nothing. Switching on sends
  // the stored values: fade 18, move 0 and rotate 5.
  EXPECT_EQ(layer.calls,
            (Strings{"rotate 5", "fade 0", "move 0", "rotate 0", "fade 18", "move 0", "rotate 5"}));
  EXPECT_EQ(engine.get_animation_rotate_frames(), 5);
}

TEST(Label_engine_queue, cancellation_does_not_stick)
{
  {
    // The layer cancels on every view check: a later batch still places.
    Shown t;
    // No update is running at this point, so the request must not carry over and stop the next
    // one.
    t.engine->cancel_update_labels();
    t.engine->schedule_add_feature(L::Feature_id(-1, 9), G::Point_2D(500, 500), 4, t.class_id,
                                   "NEW");
    t.engine->update_labels();
    EXPECT_EQ(t.layer.shown(), (std::multiset<std::string>{"AB", "NEW"}));
  }
  {
    // A pass cancelled half-way stays pending and finishes next time.
    struct Cancelling_layer : Recording_layer {
      L::Label_engine<2>* engine = nullptr;
      // Cancels from inside the pass, while the first label is being added. That label is still
      // passed on to the base class, so the cancelled pass leaves it shown.
      int add_graphic_label(const std::string& text, const L::Label_class& cls,
                            const L::Render_position<2>& position) override
      {
        if (engine) {
          engine->cancel_update_labels();
          // Disarms after one use; otherwise the second update would be cancelled too and B would
          // never be placed.
          engine = nullptr;
        }
        return Recording_layer::add_graphic_label(text, cls, position);
      }
    } layer;
    L::Label_engine_2D_ engine(layer);
    auto source = std::make_shared<Row_source>();
    const int s = engine.schedule_add_data_source(source);
    source->rows = {point_row(1, 100, 100, "A"), point_row(2, 500, 500, "B")};
    engine.schedule_add_label_class(make_class(), s);
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    // Armed only now, just before the update that is to be interrupted.
    layer.engine = &engine;
    engine.update_labels();
    // The cancel arrives while A is being added, so the pass stops before B and stays pending.
    EXPECT_EQ(layer.shown(), (std::multiset<std::string>{"A"}));
    EXPECT_TRUE(engine.has_pending_events());
    engine.update_labels();
    EXPECT_EQ(layer.shown(), (std::multiset<std::string>{"A", "B"}));
    EXPECT_FALSE(engine.has_pending_events());
  }
  {
    // A reload cancelled mid-query (its extent already current) is queued
    // again rather than lost.
    struct Cancelling_source : Row_source {
      L::Label_engine<2>* engine = nullptr;
      // Cancels once, on the first row asked for, then behaves like a plain row source so that the
      // repeated reload can finish.
      bool get_next_feature(L::Feature_data<2>& out) override
      {
        if (engine) {
          engine->cancel_update_labels();
          engine = nullptr;
        }
        return Row_source::get_next_feature(out);
      }
    };
    Recording_layer layer;
    L::Label_engine_2D_ engine(layer);
    auto source = std::make_shared<Cancelling_source>();
    const int s = engine.schedule_add_data_source(source);
    source->rows = {point_row(1, 100, 100, "A"), point_row(2, 500, 500, "B")};
    engine.schedule_add_label_class(make_class(), s);
    // Applies the source and class adds first, so the update below has just the reload to
    // interrupt.
    engine.update_labels();
    source->engine = &engine;
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    engine.update_labels();
    // The extent counts as current although its rows were not all loaded, so comparing extents
    // would not start another load. Only the requeued reload brings the labels in.
    EXPECT_FALSE(engine.does_need_to_reload(extent(0, 0, 1000, 1000)));
    EXPECT_TRUE(engine.has_pending_events());
    engine.update_labels();
    EXPECT_EQ(layer.shown(), (std::multiset<std::string>{"A", "B"}));
  }
}

TEST(Label_engine_queue, a_failing_change_leaves_the_rest_of_the_batch)
{
  // Fails as soon as a reload queries it, while adding it to the engine still succeeds.
  struct Throwing_query : Row_source {
    void set_query(const L::Label_class&, const L::Extent&, const std::vector<L::Feature_id>&,
                   const std::shared_ptr<L::Feature_recognizer>&) override
    {
      throw std::runtime_error("broken source");
    }
  };
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  const int s = engine.schedule_add_data_source(std::make_shared<Throwing_query>());
  auto bound = make_class();
  auto own = make_class();
  engine.schedule_add_label_class(bound, s);
  // Bound to no source, so its one label comes from the feature scheduled directly below and does
  // not depend on the failing query.
  engine.schedule_add_label_class(own);
  engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
  // Queued after the reload that throws, so its label appears only if the engine carries on past
  // the failure.
  engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(10, 10), 4, own->get_id(), "OWN");
  ASSERT_NO_THROW(engine.update_labels());
  EXPECT_EQ(layer.shown(), (std::multiset<std::string>{"OWN"}));
  // A failed reload is dropped, unlike a cancelled one, which is queued again.
  EXPECT_FALSE(engine.has_pending_events());
}
