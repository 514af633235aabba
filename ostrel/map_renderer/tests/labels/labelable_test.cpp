// Registration of a layer's label classes with the label engine: which
// events the engine receives for each change of the labels-enabled and
// bound flags, the copies it receives, and the layer's attribute list.
#include "labelable_fakes.h"

#include "common/exception.h"
#include "labeling/label_expression.h"
#include "map_renderer/map.h"
#include "../map_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace labelable_fakes;
using Change = M::Labelable<2>::Source_change_type;

namespace {

// Drives a test layer through its labels-enabled flag and its map-binding notifications, and
// compares what a recording engine was told with what was expected. A layer counts as registered
// once both flags are set and an engine is at hand; from then on, changes to its classes and data
// turn into engine events. Those events land in the engine's applied list when update_labels()
// runs, so tests pump the engine before they look. The fixture starts with two classes and neither
// flag set, and its engine is declared ahead of the layer because the layer is constructed from
// it.
struct Fixture {
  std::shared_ptr<Recording_engine> engine = std::make_shared<Recording_engine>();
  Test_layer layer{engine};
  std::shared_ptr<L::Label_class> a = make_class();
  std::shared_ptr<L::Label_class> b = make_class("[POP]");

  Fixture()
  {
    layer.add_label_class(a);
    layer.add_label_class(b);
  }
  std::string id(const std::shared_ptr<L::Label_class>& c) const
  {
    return std::to_string(c->get_id());
  }
  // The events applied since the last call, with class ids in the order
  // the layer holds them (its table has no order of its own).
  std::vector<std::string> events()
  {
    // Requests wait in the engine until this call; without it the swap below would miss whatever
    // the last step asked for.
    engine->update_labels();
    std::vector<std::string> out;
    // Swapping with an empty list both returns the events and resets the log, so two calls in a
    // row never report the same event twice.
    out.swap(engine->applied);
    // The received copies go too, so a test that wants to inspect them has to call update_labels()
    // itself instead of events().
    engine->received.clear();
    return out;
  }
};

// Both lists come in by value and are sorted here, so callers keep theirs unchanged. The
// comparison covers content and number of events, not their sequence: an event sent twice still
// makes the lists differ.
bool same_events(std::vector<std::string> got, std::vector<std::string> want)
{
  // Events about the two classes may come in either order; sources first
  // and last are in place.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  return got == want;
}

} // namespace

// Runs each step from a prepared state and checks just the events of that step. Registration needs
// both flags, so the second one to be set triggers it and the first one to be cleared undoes it;
// repeating a flag's value sends nothing.
TEST(Labelable, registration_follows_the_enabled_and_bound_flags)
{
  enum Step { enable, disable, bind, unbind };
  struct Case {
    const char* name;
    // Steps that bring a fresh fixture into the starting state; the events they cause are thrown
    // away.
    std::vector<Step> before;
    Step step;
    // "S" stands for the data source id the engine handed out last, "A"
    // and "B" for the two classes' ids.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"enabling an unbound layer", {}, enable, {}},
      {"binding a layer without labels", {}, bind, {}},
      {"binding an enabled layer",
       {enable},
       bind,
       {"add_source S", "add_class A S", "add_class B S"}},
      {"enabling a bound layer",
       {bind},
       enable,
       {"add_source S", "add_class A S", "add_class B S"}},
      {"disabling a registered layer",
       {enable, bind},
       disable,
       {"remove_class A", "remove_class B", "remove_source S"}},
      {"unbinding a registered layer",
       {enable, bind},
       unbind,
       {"remove_class A", "remove_class B", "remove_source S"}},
      {"enabling again", {enable, bind}, enable, {}},
      {"binding again", {enable, bind}, bind, {}},
      {"disabling an unregistered layer", {bind}, disable, {}},
      {"rebinding after unbinding",
       {enable, bind, unbind},
       bind,
       {"add_source S", "add_class A S", "add_class B S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layer and engine per case keep flags and source ids from leaking into the next one.
    Fixture f;
    auto run = [&](Step s) {
      switch (s) {
      case enable:
        f.layer.set_labels_enabled(true);
        break;
      case disable:
        f.layer.set_labels_enabled(false);
        break;
      case bind:
        f.layer.on_label_source_change_(Change::bound_to_map);
        break;
      case unbind:
        f.layer.on_label_source_change_(Change::unbound_from_map);
        break;
      }
    };
    for (Step s : c.before)
      run(s);
    // Drains the events of the preparation, so that the check below sees those of the tested step
    // alone.
    f.events();
    run(c.step);
    std::vector<std::string> want;
    for (const std::string& e : c.expected) {
      std::istringstream words(e);
      std::string word, line;
      while (words >> word) {
        // Letters are replaced after the step has run, since a registration is what gives the
        // layer its source id. The removal cases also rely on the layer still reporting that id
        // once it is unregistered. With class id 4 and source id 2, "add_class A S" becomes
        // "add_class 4 2".
        if (word == "S")
          word = std::to_string(f.layer.label_data_source_id_());
        else if (word == "A")
          word = f.id(f.a);
        else if (word == "B")
          word = f.id(f.b);
        line += (line.empty() ? "" : " ") + word;
      }
      want.push_back(line);
    }
    EXPECT_TRUE(same_events(f.events(), want));
  }
}

// Checks object identity rather than content: the engine must hold objects of its own, so that the
// caller's classes and the engine's copies can change independently.
TEST(Labelable, classes_reach_the_engine_as_copies_when_registered)
{
  Fixture f;
  auto late = make_class("[LATE]");
  f.layer.add_label_class(late);
  EXPECT_TRUE(f.events().empty()) << "nothing reaches an unregistered engine";

  f.layer.set_labels_enabled(true);
  f.layer.on_label_source_change_(Change::bound_to_map);
  // Pumps the engine directly, because events() would clear the received list that the next lines
  // examine.
  f.engine->update_labels();
  // Three are the fixture's two classes plus the late one.
  ASSERT_EQ(f.engine->received.size(), 3u) << "a class added before registration comes with it";
  for (const auto& r : f.engine->received) {
    // These compare shared pointers, so they fail if the layer hands over the very object it was
    // given, even though the content would match.
    EXPECT_NE(r.cls, f.a);
    EXPECT_NE(r.cls, f.b);
    EXPECT_NE(r.cls, late);
  }
  // Empties both logs, which makes index 0 below the copy of the class added next.
  f.events();

  auto now = make_class("[NOW]");
  f.layer.add_label_class(now);
  f.engine->update_labels();
  ASSERT_EQ(f.engine->applied.size(), 1u) << "a class added while registered goes at once";
  EXPECT_EQ(f.engine->applied[0],
            "add_class " + f.id(now) + " " + std::to_string(f.layer.label_data_source_id_()));
  EXPECT_NE(f.engine->received[0].cls, now);
  // The copy keeps the id of its original; remove_class events name a class by that id alone.
  EXPECT_EQ(f.engine->received[0].cls->get_id(), now->get_id());
}

// Registers one class per case and compares the engine's copy with the expected mix of class and
// layer values, then makes sure the mixing did not write back into the class.
TEST(Labelable, copies_combine_the_class_with_its_layer)
{
  struct Case {
    const char* name;
    bool class_visible;
    double class_opacity;
    // Scales are denominators, so the maximum is the smaller number, and 0 means no limit. Mind
    // the column order: class and expected values list the maximum first, the layer's lists the
    // minimum first.
    double class_max, class_min;
    bool layer_visible;
    float layer_opacity;
    double layer_min, layer_max;
    bool want_visible;
    // The product of both opacities: 0.5 for the class and 0.5 for the layer give 0.25.
    double want_opacity;
    // Where both sides set a limit, the larger maximum and the smaller minimum win. Class 20000 to
    // 50000 within layer 5000 to 100000 gives 20000 and 50000; a class with 0 and 0 takes 5000 and
    // 100000 from the layer.
    double want_max, want_min;
  };
  const std::vector<Case> cases = {
      {"opacities multiply", true, 0.5, 0, 0, true, 0.5f, 0, 0, true, 0.25, 0, 0},
      {"an invisible class stays invisible", false, 1, 0, 0, true, 1.0f, 0, 0, false, 1, 0, 0},
      {"an invisible layer hides every copy", true, 1, 0, 0, false, 1.0f, 0, 0, false, 1, 0, 0},
      {"an open class takes the layer's range", true, 1, 0, 0, true, 1.0f, 100000, 5000, true, 1,
       5000, 100000},
      {"the narrower range wins", true, 1, 20000, 50000, true, 1.0f, 100000, 5000, true, 1, 20000,
       50000},
      {"an open layer keeps the class's range", true, 1, 20000, 50000, true, 1.0f, 0, 0, true, 1,
       20000, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = std::make_shared<Recording_engine>();
    Test_layer layer(engine);
    auto cls = make_class();
    cls->set_visibility(c.class_visible);
    cls->set_opacity(c.class_opacity);
    cls->set_scale_range(c.class_max, c.class_min);
    // The layer's values are in place before the binding below, so the copy made for the
    // registration is built from them.
    layer.visible = c.layer_visible;
    layer.opacity = c.layer_opacity;
    layer.min_scale = c.layer_min;
    layer.max_scale = c.layer_max;
    layer.add_label_class(cls);
    layer.set_labels_enabled(true);
    layer.on_label_source_change_(Change::bound_to_map);
    engine->update_labels();
    ASSERT_EQ(engine->received.size(), 1u);
    const auto& copy = *engine->received[0].cls;
    EXPECT_EQ(copy.is_visible(), c.want_visible);
    EXPECT_DOUBLE_EQ(copy.get_opacity(), c.want_opacity);
    // Scale limits are taken over unchanged from one side, so they can be compared exactly, unlike
    // the computed opacity.
    EXPECT_EQ(copy.get_maxscale(), c.want_max);
    EXPECT_EQ(copy.get_minscale(), c.want_min);
    // The layer's own class is untouched.
    EXPECT_EQ(cls->is_visible(), c.class_visible);
    EXPECT_DOUBLE_EQ(cls->get_opacity(), c.class_opacity);
    EXPECT_EQ(cls->get_maxscale(), c.class_max);
  }
}

TEST(Labelable, a_second_class_with_the_same_id_is_refused)
{
  Fixture f;
  f.layer.set_labels_enabled(true);
  f.layer.on_label_source_change_(Change::bound_to_map);
  f.events();
  // A clone keeps the id, which yields a different object that collides with the class already
  // held.
  auto twin = L::Label_class::clone(f.a);
  // Marks the twin: an opacity of 0.1 showing up later would reveal that it had replaced the first
  // class.
  twin->set_opacity(0.1);
  try {
    f.layer.add_label_class(twin);
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Label class with same id already added");
    EXPECT_EQ(e.component(), 11u);
  }
  // The refusal comes before anything is sent to the engine, even though the layer is registered.
  // The call also clears the received copies, so the loop below sees only those of the new
  // binding.
  EXPECT_TRUE(f.events().empty());
  // The first class is still the one the layer refreshes from.
  f.layer.on_label_source_change_(Change::unbound_from_map);
  f.layer.on_label_source_change_(Change::bound_to_map);
  f.engine->update_labels();
  for (const auto& r : f.engine->received) {
    if (r.cls->get_id() == f.a->get_id()) {
      EXPECT_DOUBLE_EQ(r.cls->get_opacity(), 1.0);
    }
  }
}

// Replaces the whole class list in three situations: unregistered, registered, and with lists that
// must be refused as a unit.
TEST(Labelable, setting_the_classes_replaces_them_in_the_layer_and_the_engine)
{
  Fixture f;
  auto c = make_class("[C]");
  // Unregistered: the layer alone changes.
  f.layer.set_label_classes({c});
  EXPECT_TRUE(f.events().empty());
  EXPECT_EQ(f.layer.label_class_ids(), std::vector<int>{c->get_id()});
  // The list is rebuilt from the current classes: POP from the fixture's second class is gone.
  EXPECT_EQ(f.layer.labeling_attributes(), std::set<std::string>{"C"});

  f.layer.set_labels_enabled(true);
  f.layer.on_label_source_change_(Change::bound_to_map);
  // The source id is available as soon as the layer is bound, before the engine has applied the
  // queued events.
  const std::string source = std::to_string(f.layer.label_data_source_id_());
  EXPECT_TRUE(
      same_events(f.events(), {"add_source " + source, "add_class " + f.id(c) + " " + source}))
      << "only the classes set are registered";

  // Registered: the engine drops the old classes and takes the new ones.
  f.layer.set_label_classes({f.a, f.b});
  EXPECT_TRUE(
      same_events(f.events(), {"remove_class " + f.id(c), "add_class " + f.id(f.a) + " " + source,
                               "add_class " + f.id(f.b) + " " + source}));
  std::vector<int> ids{f.a->get_id(), f.b->get_id()};
  // The layer reports its ids in ascending order, whatever order the classes were set in.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(f.layer.label_class_ids(), ids);

  // A list with a null or a repeated class changes nothing.
  for (const auto& bad : std::vector<std::vector<std::shared_ptr<L::Label_class>>>{
           {c, nullptr}, {c, L::Label_class::clone(c)}}) {
    EXPECT_THROW(f.layer.set_label_classes(bad), Wexo_ostrel::Common::Invalid_argument_exception);
    EXPECT_TRUE(f.events().empty());
    EXPECT_EQ(f.layer.label_class_ids(), ids);
  }

  // An empty list leaves the registered layer without classes.
  f.layer.set_label_classes({});
  // Only the classes go; without a remove_source event the layer remains registered and can take
  // classes again.
  EXPECT_TRUE(same_events(f.events(), {"remove_class " + f.id(f.a), "remove_class " + f.id(f.b)}));
  EXPECT_TRUE(f.layer.label_class_ids().empty());
}

TEST(Labelable, data_changes_reload_only_a_registered_layer)
{
  Fixture f;
  // Neither flag is set yet, so the change has no registered source to reload.
  f.layer.on_label_source_change_(Change::data_changed);
  EXPECT_TRUE(f.events().empty());
  f.layer.set_labels_enabled(true);
  f.layer.on_label_source_change_(Change::bound_to_map);
  f.events();
  f.layer.on_label_source_change_(Change::data_changed);
  // Exactly one event: a data change reloads the existing source and does not register the classes
  // anew.
  EXPECT_EQ(f.events(), std::vector<std::string>{"reload empty"});
}

TEST(Labelable, a_map_without_label_engine_leaves_the_layer_unregistered)
{
  Fixture f;
  // Without an engine both flags can still be set, but the registration they would trigger cannot
  // happen.
  f.layer.set_engine(nullptr);
  f.layer.set_labels_enabled(true);
  f.layer.on_label_source_change_(Change::bound_to_map);
  {
    // One lock covers the three reads, so they describe the same state; the block gives it back
    // before the layer is called again.
    std::lock_guard<std::mutex> lock(f.layer.labelable_mutex());
    EXPECT_TRUE(f.layer.labels_enabled_());
    EXPECT_TRUE(f.layer.bound_());
    EXPECT_FALSE(f.layer.registered_());
  }
  EXPECT_EQ(f.layer.registrations, 0);
  // With no registration made, neither the data change nor the unbinding has anything to undo.
  f.layer.on_label_source_change_(Change::data_changed);
  f.layer.on_label_source_change_(Change::unbound_from_map);
  EXPECT_EQ(f.layer.unregistrations, 0);

  // The engine appears; the next binding registers.
  f.layer.set_engine(f.engine);
  f.layer.on_label_source_change_(Change::bound_to_map);
  EXPECT_EQ(f.layer.registrations, 1);
  // The labels flag survived the unbinding, so binding alone brings the source and the fixture's
  // two classes.
  EXPECT_EQ(f.events().size(), 3u);
}

// Takes the engine away from a registered layer, then sends the kinds of change that would
// normally reach it.
TEST(Labelable, an_engine_that_went_away_is_not_called)
{
  auto engine = std::make_shared<Recording_engine>();
  Test_layer layer(engine);
  layer.add_label_class(make_class());
  layer.set_labels_enabled(true);
  layer.on_label_source_change_(Change::bound_to_map);
  layer.set_engine(nullptr);
  std::weak_ptr<Recording_engine> gone = engine;
  engine.reset();
  // Proves that no one, the layer included, keeps the engine alive; otherwise the calls below
  // would not exercise an expired engine.
  ASSERT_TRUE(gone.expired());
  layer.on_label_source_change_(Change::data_changed);
  layer.add_label_class(make_class());
  layer.on_label_source_change_(Change::unbound_from_map);
  // The layer had been registered, yet no unregistration is counted, since there was no engine
  // left to take it.
  EXPECT_EQ(layer.unregistrations, 0);
}

// Collects field names from label expressions and where clauses. The layers here have no
// registration, so the list depends on the classes alone.
TEST(Labelable, labeling_attributes_unite_expressions_and_where_clauses)
{
  Test_layer layer;
  layer.add_label_class(make_class("[NAME]", "POP > 1000"));
  layer.add_label_class(make_class("[POP] + \" \" + [NAME]", "POP < 5000000"));
  // NAME and POP each occur in more than one place but are listed once; the quoted blank and the
  // numbers are not fields.
  EXPECT_EQ(layer.labeling_attributes(), (std::set<std::string>{"NAME", "POP"}));

  Test_layer mixed;
  mixed.add_label_class(make_class("[Name]", "Kind = 'city'"));
  // Names keep their letter case, and the literal 'city' is not taken for a field.
  EXPECT_EQ(mixed.labeling_attributes(), (std::set<std::string>{"Kind", "Name"}));
  EXPECT_TRUE(Test_layer().labeling_attributes().empty());
}

TEST(Labelable, a_layer_registers_with_the_engine_its_map_installed)
{
  // A layer that takes its engine from the map it is bound to.
  struct Map_layer : Test_layer {
    // Weak, so the layer does not keep its map alive; a map that is gone simply yields no engine.
    std::weak_ptr<M::Map> map;
    std::shared_ptr<Engine> label_engine_() override
    {
      auto m = map.lock();
      return m ? m->label_engine() : nullptr;
    }
  };
  auto map = map_renderer_test::make_map();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->label_engine(), nullptr) << "no label layer has installed an engine";
  Map_layer layer;
  layer.map = map;
  layer.add_label_class(make_class());
  layer.set_labels_enabled(true);
  // The notification is sent by hand; the map serves here purely as the place to look up the
  // engine.
  layer.on_label_source_change_(Change::bound_to_map);
  EXPECT_EQ(layer.registrations, 0);

  auto engine = std::make_shared<Recording_engine>();
  map->set_label_engine_(engine);
  EXPECT_EQ(map->label_engine(), engine);
  // The engine is looked up again on this notification, so one installed after the first binding
  // is still found.
  layer.on_label_source_change_(Change::bound_to_map);
  EXPECT_EQ(layer.registrations, 1);
  engine->update_labels();
  // One source and one class.
  EXPECT_EQ(engine->applied.size(), 2u);
}
