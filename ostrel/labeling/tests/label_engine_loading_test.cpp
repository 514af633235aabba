// Feature loading: reloads for a view (one waiting at a time), coalesced
// feature updates, features that leave a query or the view, what a new or
// re-read feature flags, measures and parts, and updates that must wait.
#include "engine_fakes.h"

#include <gtest/gtest.h>

using namespace engine_fakes;

namespace {

using Strings = std::vector<std::string>;
using Texts = std::multiset<std::string>;

struct Loaded : Engine_fixture {
  std::shared_ptr<L::Label_class_> cls = make_class();
  int class_id = engine->schedule_add_label_class(cls, source_id);

  void view(double xmin, double ymin, double xmax, double ymax)
  {
    engine->schedule_reload_extent(extent(xmin, ymin, xmax, ymax));
    engine->update_labels();
  }
};

} // namespace

TEST(Label_engine_loading, one_reload_waits_the_newest)
{
  Loaded t;
  t.source->rows = {point_row(1, 100, 100, "A"), point_row(2, 600, 600, "B")};
  t.engine->update_labels();
  t.source->queries.clear();
  t.engine->schedule_reload_extent(extent(0, 0, 200, 200));
  t.engine->schedule_reload_extent(extent(500, 500, 700, 700));
  t.engine->schedule_reload_extent(nullptr);
  t.engine->schedule_reload_extent(extent(0, 0, 0, 0));
  t.engine->update_labels();
  EXPECT_EQ(t.source->queries.size(), 1u);
  EXPECT_FALSE(t.engine->does_need_to_reload(extent(500, 500, 700, 700)));
  EXPECT_TRUE(t.engine->does_need_to_reload(extent(0, 0, 200, 200)));
  EXPECT_FALSE(t.engine->does_need_to_reload(nullptr));
  EXPECT_EQ(t.layer.shown(), (Texts{"B"}));
}

TEST(Label_engine_loading, feature_updates_coalesce_per_source)
{
  Loaded t;
  t.source->rows = {point_row(1, 100, 100, "A"), point_row(2, 200, 200, "B"),
                    point_row(5, 300, 300, "C")};
  t.view(0, 0, 1000, 1000);
  t.source->queries.clear();
  t.source->rows[1].text = "B2";
  const int s = t.source_id;
  t.engine->schedule_update_features({L::Feature_id(s, 5), L::Feature_id(s, 2)}, s);
  t.engine->schedule_update_features({L::Feature_id(s, 2), L::Feature_id(s, 1)}, s);
  t.layer.calls.clear();
  t.engine->update_labels();
  ASSERT_EQ(t.source->queries.size(), 1u);
  EXPECT_EQ(
      t.source->queries[0].ids,
      (std::vector<L::Feature_id>{L::Feature_id(s, 1), L::Feature_id(s, 2), L::Feature_id(s, 5)}));
  EXPECT_EQ(t.layer.calls_of("text"), (Strings{"text 2 B2"}));
  EXPECT_EQ(t.layer.shown(), (Texts{"A", "B2", "C"}));

  // A listed feature the source no longer delivers loses its label.
  t.source->rows.pop_back();
  t.engine->schedule_update_features({L::Feature_id(s, 5)}, s);
  t.engine->update_labels();
  EXPECT_EQ(t.family(5), nullptr);
  EXPECT_EQ(t.layer.shown(), (Texts{"A", "B2"}));
}

TEST(Label_engine_loading, updates_wait_until_they_can_run)
{
  // Hidden source, no view yet, labels off: the ids stay pending and are
  // read once an update can run, so no label keeps a stale text.
  struct Case {
    const char* name;
    std::function<void(Loaded&)> block, unblock;
  };
  const std::vector<Case> cases = {
      {"hidden source",
       [](Loaded& t) { t.engine->schedule_set_data_source_visibility(t.source_id, false); },
       [](Loaded& t) { t.engine->schedule_set_data_source_visibility(t.source_id, true); }},
      {"labels off", [](Loaded& t) { t.engine->schedule_set_all_label_visibility(false); },
       [](Loaded& t) { t.engine->schedule_set_all_label_visibility(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded t;
    t.source->rows = {point_row(1, 100, 100, "OLD")};
    t.view(0, 0, 1000, 1000);
    c.block(t);
    t.engine->update_labels();
    t.source->rows[0].text = "NEW";
    t.engine->schedule_update_features({L::Feature_id(t.source_id, 1)}, t.source_id);
    t.engine->update_labels();
    c.unblock(t);
    t.engine->update_labels();
    EXPECT_EQ(t.layer.shown(), (Texts{"NEW"}));
  }
  {
    SCOPED_TRACE("no view yet");
    Loaded t;
    t.source->rows = {point_row(1, 100, 100, "NEW")};
    t.engine->schedule_update_features({L::Feature_id(t.source_id, 1)}, t.source_id);
    t.engine->update_labels();
    EXPECT_FALSE(t.engine->has_pending_events());
    t.view(0, 0, 1000, 1000);
    EXPECT_EQ(t.layer.shown(), (Texts{"NEW"}));
  }
  {
    SCOPED_TRACE("unknown source: dropped");
    Loaded t;
    t.engine->schedule_update_features({L::Feature_id(42, 1)}, 42);
    t.engine->update_labels();
    std::lock_guard<std::mutex> lock(t.engine->m_pending_updates_mutex);
    EXPECT_TRUE(t.engine->m_pending_feature_updates[42].empty());
  }
}

TEST(Label_engine_loading, features_leaving_a_query_or_the_view)
{
  {
    // Two classes; the feature leaves the first class's query only.
    Loaded t;
    auto second = make_class();
    const int second_id = t.engine->schedule_add_label_class(second, t.source_id);
    t.source->rows = {point_row(1, 100, 100, "A")};
    t.view(0, 0, 1000, 1000);
    ASSERT_EQ(t.family(1)->m_label_families.size(), 2u);
    t.source->rows[0].class_id = second_id;
    t.view(0, 0, 900, 900);
    ASSERT_NE(t.family(1), nullptr);
    EXPECT_FALSE(t.family(1)->has_label_family(t.held(t.class_id)));
    EXPECT_TRUE(t.family(1)->has_label_family(t.held(second_id)));
    // Leaving the last query takes the feature and its shown label.
    t.source->rows.clear();
    const std::size_t graphics = t.layer.graphics.size();
    t.view(0, 0, 800, 800);
    EXPECT_EQ(t.family(1), nullptr);
    EXPECT_EQ(t.layer.graphics.size(), graphics - 1);
  }
  {
    // A point outside the new view goes, unless a class of its own keeps it.
    Loaded t;
    auto own = make_class();
    t.engine->schedule_add_label_class(own);
    t.source->rows = {point_row(1, 100, 100, "A"), point_row(2, 150, 150, "B")};
    t.view(0, 0, 1000, 1000);
    t.engine->schedule_add_feature(L::Feature_id(t.source_id, 2), G::Point_2D(150, 150), 4,
                                   own->get_id(), "B");
    t.engine->update_labels();
    t.view(500, 500, 1000, 1000);
    EXPECT_EQ(t.family(1), nullptr);
    EXPECT_NE(t.family(2), nullptr);
  }
}

// Each class of a reload loses the features its own query no longer
// delivers, and keeps the rest, whatever the classes queried before it
// (of its source or another) loaded or lost: two classes on one source and
// a third on a second source, over three views in which features come,
// move from class to class and go.
TEST(Label_engine_loading, each_class_loses_only_its_own_features_left_out_of_its_query)
{
  Loaded t;
  const int a = t.class_id;
  const int b = t.engine->schedule_add_label_class(make_class(), t.source_id);
  auto other = std::make_shared<Row_source>();
  const int other_id = t.engine->schedule_add_data_source(other);
  const int c = t.engine->schedule_add_label_class(make_class(), other_id);
  auto row = [](std::int64_t id, int cls) {
    Row r = point_row(id, 100.0 + 40.0 * static_cast<double>(id), 100, "F" + std::to_string(id));
    r.class_id = cls;
    return r;
  };
  // The classes (in a, b, c order) holding a label family of the feature.
  auto classes_of = [&](std::int64_t id, int source) {
    std::vector<int> held;
    const L::Feature_family* f = t.family(id, source);
    if (f)
      for (const int cls : {a, b, c})
        if (f->has_label_family(t.held(cls)))
          held.push_back(cls);
    return held;
  };
  using Held = std::vector<int>;
  struct View {
    std::vector<Row> rows, other_rows;
    // Per feature 1 .. 5 of the first source, and feature 1 of the second.
    std::vector<Held> held;
    Held other_held;
  };
  const View views[] = {
      {{row(1, a), row(2, 0), row(3, b)}, {row(1, 0)}, {{a}, {a, b}, {b}, {}, {}}, {c}},
      // 1 leaves a's query, its only class; 4 and 5 are new.
      {{row(2, 0), row(3, b), row(4, a), row(5, b)}, {row(1, 0)}, {{}, {a, b}, {b}, {a}, {b}}, {c}},
      // 2 leaves a's query but stays in b's; 5 leaves b's; 1 comes back for b.
      {{row(1, b), row(2, b), row(3, b), row(4, a)}, {row(1, 0)}, {{b}, {b}, {b}, {a}, {}}, {c}},
      // The second source delivers nothing: its class loses its feature.
      {{row(1, b), row(2, b), row(3, b), row(4, a)}, {}, {{b}, {b}, {b}, {a}, {}}, {}},
  };
  double size = 1000;
  for (std::size_t v = 0; v < std::size(views); ++v) {
    t.source->rows = views[v].rows;
    other->rows = views[v].other_rows;
    // Each view another extent, so that every class is queried again.
    t.view(0, 0, size, size);
    size -= 10;
    for (std::int64_t id = 1; id <= 5; ++id)
      EXPECT_EQ(classes_of(id, t.source_id), views[v].held[static_cast<std::size_t>(id - 1)])
          << "view " << v << ", feature " << id;
    EXPECT_EQ(classes_of(1, other_id), views[v].other_held) << "view " << v;
  }
}

// A source may deliver more than the view holds. The points it read
// outside the view go, those with a part inside stay, and lines stay
// whatever their place: so on the first view of an empty engine (each
// feature new) and on a later view (features held from before, one new).
TEST(Label_engine_loading, points_read_outside_the_view_go_on_a_first_view_and_later)
{
  // Reads every row, wherever the view is.
  struct Wide_source : Row_source {
    void set_query(const L::Label_class& cls, const L::Extent&,
                   const std::vector<L::Feature_id>& ids,
                   const std::shared_ptr<L::Feature_recognizer>& recognizer) override
    {
      Row_source::set_query(cls, *extent(-1e6, -1e6, 1e6, 1e6), ids, recognizer);
    }
  };
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  auto source = std::make_shared<Wide_source>();
  const int s = engine.schedule_add_data_source(source);
  const int points = engine.schedule_add_label_class(make_class(), s);
  const int lines =
      engine.schedule_add_label_class(make_class(L::Wexo_server_line_placement_above_after), s);
  // Its first part outside, its second inside.
  Row two_parts = point_row(4, 2000, 2000, "D");
  two_parts.parts.push_back({G::Point_2D(100, 100)});
  Row both_outside = point_row(5, 1500, 100, "E");
  both_outside.parts.push_back({G::Point_2D(2000, 2000)});
  Row line = line_row(3, {G::Point_2D(1200, 100), G::Point_2D(1400, 100)}, "C");
  line.class_id = lines;
  source->rows = {
      point_row(1, 100, 100, "A"), point_row(2, 1500, 500, "B"), line, two_parts, both_outside,
      point_row(6, 900, 900, "F")};
  for (Row& row : source->rows)
    if (row.object_id != 3)
      row.class_id = points;
  auto held = [&] {
    std::vector<std::int64_t> ids;
    for (const auto& family : engine.m_feature_families)
      ids.push_back(family->m_id.object_id);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
  engine.update_labels();
  EXPECT_EQ(held(), (std::vector<std::int64_t>{1, 3, 4, 6}));
  // A view no longer holding 6, and a new point outside it.
  source->rows.push_back(point_row(7, -50, 100, "G"));
  source->rows.back().class_id = points;
  engine.schedule_reload_extent(extent(0, 0, 800, 800));
  engine.update_labels();
  EXPECT_EQ(held(), (std::vector<std::int64_t>{1, 3, 4}));
}

TEST(Label_engine_loading, labels_off_reload_takes_nothing)
{
  Loaded t;
  t.source->rows = {point_row(1, 100, 100, "A")};
  t.engine->schedule_set_all_label_visibility(false);
  t.engine->update_labels();
  t.view(0, 0, 1000, 1000);
  EXPECT_TRUE(t.source->queries.empty());
  EXPECT_TRUE(t.engine->does_need_to_reload(extent(0, 0, 1000, 1000)));
  EXPECT_TRUE(t.engine->m_feature_families.empty());
}

TEST(Label_engine_loading, a_new_point_flags_hidden_and_overlapped_labels)
{
  Loaded t;
  // A and B shown far apart, C hidden behind A (fixed positions).
  t.source->rows = {point_row(1, 100, 100, "AAAA"), point_row(2, 500, 500, "B"),
                    point_row(3, 95, 108, "CCCC")};
  t.view(0, 0, 1000, 1000);
  ASSERT_TRUE(t.family(1)->m_label_families[0]->get_labels()[0].is_visible());
  ASSERT_FALSE(t.family(3)->m_label_families[0]->get_labels()[0].is_visible());
  for (L::Label_2D* l : t.labels())
    ASSERT_FALSE(l->m_needs_review);
  // A point inside A's label.
  L::Feature_data_2D_ data;
  data.set_id(L::Feature_id(t.source_id, 9));
  data.add_point(G::Point_2D(110, 106));
  data.set_width_pixel(4);
  data.set_text("P");
  t.engine->add_feature(data, t.held(t.class_id));
  EXPECT_TRUE(t.family(1)->m_label_families[0]->get_labels()[0].m_needs_review);
  EXPECT_FALSE(t.family(2)->m_label_families[0]->get_labels()[0].m_needs_review);
  EXPECT_TRUE(t.family(3)->m_label_families[0]->get_labels()[0].m_needs_review);
}

TEST(Label_engine_loading, measures_texts_and_parts)
{
  Loaded t;
  auto& symbol = dynamic_cast<Font_symbol&>(*t.cls->get_label_symbol());
  t.source->rows = {point_row(1, 100, 100, "AB")};
  t.view(0, 0, 1000, 1000);
  const int measured = *symbol.measures;
  const std::int64_t id = 1;
  auto update = [&t, id] {
    t.engine->schedule_update_features({L::Feature_id(t.source_id, id)}, t.source_id);
    t.engine->update_labels();
  };
  update();
  EXPECT_EQ(*symbol.measures, measured) << "the same text keeps its measures";
  t.source->rows[0].text = "ABC";
  update();
  EXPECT_EQ(*symbol.measures, measured + 1);
  EXPECT_EQ(t.family(1)->m_label_families[0]->m_width, 30.0);

  // Three parts, then two: the third label's graphic goes.
  t.source->rows[0].parts = {
      {G::Point_2D(100, 100)}, {G::Point_2D(300, 300)}, {G::Point_2D(600, 600)}};
  update();
  ASSERT_EQ(t.layer.shown().size(), 3u);
  const int third = t.family(1)->m_label_families[0]->get_labels()[2].m_graphic_id;
  t.layer.calls.clear();
  t.source->rows[0].parts.pop_back();
  update();
  EXPECT_EQ(t.layer.calls_of("remove"), (Strings{"remove " + std::to_string(third)}));
  EXPECT_EQ(t.family(1)->m_label_families[0]->get_labels().size(), 2u);
}

TEST(Label_engine_loading, stacking_classes_stack_before_measuring)
{
  Engine_fixture t;
  auto cls = make_class();
  cls->set_stacking(L::Label_class::stacking_on);
  cls->set_stack_after_num_chars(4);
  t.engine->schedule_add_label_class(cls, t.source_id);
  t.source->rows = {point_row(1, 100, 100, "NORTH GATE")};
  t.engine->schedule_reload_extent(extent(0, 0, 1000, 1000));
  t.engine->update_labels();
  const L::Label_family& family = *t.family(1)->m_label_families[0];
  EXPECT_EQ(family.get_text(), "NORTH\nGATE");
  EXPECT_EQ(family.m_width, 50.0);
  EXPECT_EQ(family.m_height, 12.0 + 14.0);
  // Re-read with the same text: not measured again.
  auto& symbol = dynamic_cast<Font_symbol&>(*cls->get_label_symbol());
  const int measured = *symbol.measures;
  t.engine->schedule_update_features({L::Feature_id(t.source_id, 1)}, t.source_id);
  t.engine->update_labels();
  EXPECT_EQ(*symbol.measures, measured);
}

TEST(Label_engine_loading, a_feature_the_source_fails_on_gets_no_label)
{
  Loaded t;
  t.source->rows = {point_row(1, 100, 100, "A"), point_row(2, 300, 300, "B"),
                    point_row(3, 500, 500, "C")};
  t.view(0, 0, 1000, 1000);
  ASSERT_EQ(t.layer.shown(), (Texts{"A", "B", "C"}));
  // Re-read in a new view: B's expression now fails.
  t.source->rows[1].throws = true;
  t.source->rows[1].text = "B2";
  t.engine->schedule_update_features({L::Feature_id(t.source_id, 2)}, t.source_id);
  t.engine->update_labels();
  EXPECT_EQ(t.layer.shown(), (Texts{"A", "C"}));
  EXPECT_EQ(t.family(2), nullptr);
}

TEST(Label_engine_loading, a_pan_reviews_only_labels_that_crossed_the_edge)
{
  Loaded t;
  auto line_class = make_class(L::Wexo_server_line_placement_above_after);
  const int lc = t.engine->schedule_add_label_class(line_class, t.source_id);
  Row road = line_row(3, {G::Point_2D(300, 500), G::Point_2D(600, 500)}, "ROAD");
  road.class_id = lc;
  Row a = point_row(1, 100, 100, "AAAA");
  a.class_id = t.class_id;
  // B's label is hidden behind A's.
  Row b = point_row(2, 95, 108, "BBBB");
  b.class_id = t.class_id;
  t.source->rows = {a, b, road};
  t.view(0, 0, 1000, 1000);
  ASSERT_EQ(t.layer.shown(), (Texts{"AAAA", "ROAD"}));
  t.layer.calls.clear();
  // A pan by one unit flags the hidden label, not the shown ones.
  ASSERT_TRUE(t.engine->reload(extent(1, 0, 1001, 1000)));
  EXPECT_FALSE(t.family(1)->m_label_families[0]->get_labels()[0].m_needs_review);
  EXPECT_TRUE(t.family(2)->m_label_families[0]->get_labels()[0].m_needs_review);
  EXPECT_FALSE(t.family(3)->m_label_families[0]->get_labels()[0].m_needs_review);
  t.engine->place_labels();
  EXPECT_TRUE(t.layer.calls.empty());
  // Same scale, 400 units right: the points leave, the road stays settled.
  t.engine->schedule_reload_extent(extent(400, 0, 1400, 1000));
  t.engine->schedule_reload_extent(extent(400, 0, 1400, 1000));
  t.engine->update_labels();
  EXPECT_EQ(t.family(1), nullptr) << "points that left the view go";
  EXPECT_EQ(t.family(2), nullptr);
  const L::Label_2D& r = t.family(3)->m_label_families[0]->get_labels()[0];
  EXPECT_FALSE(r.m_needs_review);
  EXPECT_TRUE(t.engine->get_current_extent()->contains(r.m_render_position.get_feature_anchor()) ||
              r.is_invisible());
  // A small pan leaves a shown label in peace: no calls at all.
  t.source->rows = {road};
  t.view(0, 0, 1000, 1000);
  t.layer.calls.clear();
  t.view(1, 0, 1001, 1000);
  EXPECT_TRUE(t.layer.calls.empty());
}
