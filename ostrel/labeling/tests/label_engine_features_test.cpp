// Features changed directly: single points and lines, removal, new text,
// moved points (and lines that must not move), points a reload keeps for
// their class without a data source, and 3D data sources and the reload's
// recognizer.
#include "engine_fakes.h"

#include <gtest/gtest.h>

using namespace engine_fakes;

namespace {

using Strings = std::vector<std::string>;
using Texts = std::multiset<std::string>;

// Records the records add_feature receives.
class Recording_engine : public L::Label_engine_2D_ {
public:
  using L::Label_engine_2D_::Label_engine_2D_;
  // Runs in front of the engine's own add_feature and then forwards the same data, so a test sees
  // which features got this far while labels are still placed as usual.
  bool add_feature(L::Feature_data<2>& data, L::Label_class_& cls) override
  {
    // The reference cast throws std::bad_cast if the data is not 2D, and the count is taken before
    // the base class handles the data.
    parts_seen.push_back(dynamic_cast<L::Feature_data_2D_&>(data).m_pntss.size());
    return L::Label_engine_2D_::add_feature(data, cls);
  }
  std::vector<std::size_t> parts_seen;
};

// An engine with a view from (0, 0) to (1000, 1000) and one label class, ready for features added
// by hand. The layer must stay declared before the engine: members are built in order and
// destroyed in reverse, and the engine is built on the layer.
struct Direct {
  Recording_layer layer;
  Recording_engine engine{layer};
  int cls;

  Direct()
  {
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    // No source id is passed, so the class is bound to no data source. The tests pair this with -1
    // as the source half of their feature ids.
    cls = engine.schedule_add_label_class(make_class());
    engine.update_labels();
  }
  L::Feature_family& family(std::int64_t id)
  {
    // The first dereference takes the iterator, the second the pointer it leads to. The feature
    // must exist, because a failed find gives end(), which must not be dereferenced.
    return **engine.find_feature_family(L::Feature_id(-1, id));
  }
};

} // namespace

TEST(Label_engine_features, adding_points_and_lines)
{
  Direct t;
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(100, 100), 4, t.cls, "A");
  // A line without points still reaches add_feature, with zero parts, but must end up without a
  // label.
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 2), {}, 0, t.cls, "EMPTY");
  // No class was added under this id, so the feature must be dropped before add_feature and leave
  // no family behind.
  t.engine.schedule_add_feature(L::Feature_id(-1, 3), G::Point_2D(100, 100), 4, 987654, "GONE");
  t.engine.update_labels();
  // One entry per call: 1 for the point A, 0 for the empty line, and none for GONE.
  EXPECT_EQ(t.engine.parts_seen, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(t.layer.shown(), (Texts{"A"}));
  EXPECT_EQ(t.engine.find_feature_family(L::Feature_id(-1, 3)), t.engine.m_feature_families.end());
}

TEST(Label_engine_features, moving_points_only)
{
  Direct t;
  auto line_class = make_class(L::Wexo_server_line_placement_above_after);
  const int lc = t.engine.schedule_add_label_class(line_class);
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(100, 100), 4, t.cls, "A");
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 2),
                                     {G::Point_2D(300, 300), G::Point_2D(600, 300)}, 0, lc, "ROAD");
  t.engine.update_labels();
  ASSERT_EQ(t.layer.shown(), (Texts{"A", "ROAD"}));
  // Moving a point to where it already is changes nothing and reports false, as does an unknown
  // id.
  EXPECT_FALSE(t.engine.set_feature_location(L::Feature_id(-1, 1), G::Point_2D(100, 100)));
  EXPECT_FALSE(t.engine.set_feature_location(L::Feature_id(-1, 77), G::Point_2D(1, 1)));
  // A line keeps its geometry and its kind.
  EXPECT_FALSE(t.engine.set_feature_location(L::Feature_id(-1, 2), G::Point_2D(0, 0)));
  EXPECT_EQ(t.family(2).m_feature_type, L::Feature_family::type_line);
  EXPECT_EQ(t.family(2).get_point(0), G::Point_2D(300, 300));
  // Elsewhere: only the point's visible labels are flagged.
  EXPECT_TRUE(t.engine.set_feature_location(L::Feature_id(-1, 1), G::Point_2D(200, 100)));
  // The label was shown at the old place, so the move flags it for the next pass; the road's label
  // is untouched.
  EXPECT_TRUE(t.family(1).m_label_families[0]->get_labels()[0].m_needs_review);
  EXPECT_FALSE(t.family(2).m_label_families[0]->get_labels()[0].m_needs_review);
  // A point whose label is hidden still reports the move.
  t.engine.update_labels();
  // Hiding takes effect in the following update, so the next move meets a label that is no longer
  // visible.
  t.engine.schedule_set_all_label_visibility(false);
  t.engine.update_labels();
  // The point stands at (200, 100) by now, so this is a real move. The result tells of the
  // location alone, not of whether a label was flagged.
  EXPECT_TRUE(t.engine.set_feature_location(L::Feature_id(-1, 1), G::Point_2D(250, 100)));
  EXPECT_FALSE(t.family(1).m_label_families[0]->get_labels()[0].m_needs_review);
}

TEST(Label_engine_features, new_text)
{
  Direct t;
  const int second = t.engine.schedule_add_label_class(make_class());
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(100, 100), 4, t.cls, "OLD");
  // The same feature id with a second class gives one feature with two label families, in the
  // order added: families[0] reads OLD, families[1] reads NEW.
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(100, 100), 4, second, "NEW");
  t.engine.update_labels();
  t.engine.review_label_positions();
  // Flags are cleared by hand so that one seen below can only come from set_feature_text.
  for (const auto& f : t.family(1).m_label_families)
    for (L::Label_2D& l : f->get_labels())
      l.m_needs_review = false;
  EXPECT_TRUE(t.engine.set_feature_text(L::Feature_id(-1, 1), "NEW"));
  const auto& families = t.family(1).m_label_families;
  EXPECT_EQ(families[0]->get_text(), "NEW");
  // Both labels belong to the same point and may compete for room, so the test does not fix which
  // is shown: the changed label is flagged exactly when it is visible.
  EXPECT_EQ(families[0]->get_labels()[0].m_needs_review, families[0]->get_labels()[0].is_visible());
  // This family already had the text NEW, so it must not be flagged along with its neighbour.
  EXPECT_FALSE(families[1]->get_labels()[0].m_needs_review);
  // With both families at NEW nothing is left to change, so the result turns false.
  EXPECT_FALSE(t.engine.set_feature_text(L::Feature_id(-1, 1), "NEW"));
  EXPECT_FALSE(t.engine.set_feature_text(L::Feature_id(-1, 99), "NEW"));
}

TEST(Label_engine_features, line_groups_follow_a_new_text)
{
  // Re-adding a line with another text must leave its group under the old
  // text first; the sanitizers catch a group left pointing at labels that
  // went.
  Direct t;
  const int lc =
      t.engine.schedule_add_label_class(make_class(L::Wexo_server_line_placement_above_after));
  // The two lines meet end to end at (300, 500), and with one class and one text they form a
  // single group.
  const std::vector<G::Point_2D> a = {G::Point_2D(100, 500), G::Point_2D(300, 500)};
  const std::vector<G::Point_2D> b = {G::Point_2D(300, 500), G::Point_2D(500, 500)};
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 1), a, 0, lc, "MAIN ST");
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 2), b, 0, lc, "MAIN ST");
  t.engine.update_labels();
  // Same id and geometry, other text: feature 1 must move out of the MAIN ST group, which feature
  // 2 stays in.
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 1), a, 0, lc, "HIGH ST");
  t.engine.update_labels();
  t.engine.schedule_remove_feature(L::Feature_id(-1, 1));
  t.engine.update_labels();
  // Takes the place feature 1 had, under the old text, so it joins feature 2 in a group that has
  // already lost a member.
  t.engine.schedule_line_add_feature(L::Feature_id(-1, 3), a, 0, lc, "MAIN ST");
  t.engine.update_labels();
  // Features 2 and 3 both carry the text, yet their group shows it once.
  EXPECT_EQ(t.layer.shown().count("MAIN ST"), 1u);
  // Each group is keyed by its text, so each member's family must still have that text. The walk
  // also follows every member pointer, which touches any label that is gone.
  for (const auto& entry : t.engine.m_connection.m_connection_sets)
    for (const auto& set : entry.second)
      for (const auto& member : set.m_labels)
        EXPECT_EQ(member->m_label_family->get_text(), entry.first.m_text);
}

TEST(Label_engine_features, removing_a_point_frees_what_it_blocked)
{
  Direct t;
  // C's label lies on B's point: hidden while B is there.
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(110, 106), 4, t.cls, "B");
  // B is placed in an update of its own, so it is already there when CCCC looks for room.
  t.engine.update_labels();
  t.engine.schedule_add_feature(L::Feature_id(-1, 2), G::Point_2D(100, 100), 4, t.cls, "CCCC");
  t.engine.update_labels();
  ASSERT_EQ(t.layer.shown(), (Texts{"B"}));
  t.engine.schedule_remove_feature(L::Feature_id(-1, 1));
  t.engine.update_labels();
  // Removal alone is enough to bring the hidden label back: no new view is scheduled.
  EXPECT_EQ(t.layer.shown(), (Texts{"CCCC"}));
  EXPECT_FALSE(t.engine.remove_feature_change(L::Feature_id(-1, 1)));
}

TEST(Label_engine_features, three_d_sources)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  auto source = std::make_shared<Row_source_3d>();
  const int s = engine.schedule_add_data_source(source);
  engine.schedule_add_label_class(make_class(), s);
  source->rows = {point_row(1, 100, 100, "A"),
                  Row{2, {{G::Point_2D(1, 2), G::Point_2D(3, 4), G::Point_2D(5, 6)}}, "TRI"}};
  engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
  engine.update_labels();
  EXPECT_EQ(layer.shown(), (Texts{"A", "TRI"}));

  // The adapter on its own: the result passes through, the buffer is
  // copied even at the end, z goes and the part count follows the buffer.
  L::Label_data_source_adapter_3d_2d adapter(source);
  L::Feature_data_2D_ out;
  // Three points left in the output beforehand, so that the read must replace them rather than add
  // to them.
  out.add_point(G::Point_2D(9, 9));
  out.add_point(G::Point_2D(8, 8));
  out.add_point(G::Point_2D(7, 7));
  adapter.set_query(*make_class(), *extent(0, 0, 1000, 1000), {L::Feature_id(s, 2)}, nullptr);
  // The id list must reach the wrapped source unchanged.
  EXPECT_EQ(source->queries.back().ids, (std::vector<L::Feature_id>{L::Feature_id(s, 2)}));
  ASSERT_TRUE(adapter.get_next_feature(out));
  ASSERT_EQ(out.m_pntss.size(), 1u);
  EXPECT_EQ(out.m_pntss[0].coords,
            (std::vector<G::Point_2D>{G::Point_2D(1, 2), G::Point_2D(3, 4), G::Point_2D(5, 6)}));
  EXPECT_EQ(out.get_text(), "TRI");
  // Marks the adapter's own buffer, so that a copy made by the failing read below can be told from
  // the TRI already in the output.
  adapter.m_buffer.set_text("KEPT");
  EXPECT_FALSE(adapter.get_next_feature(out));
  EXPECT_EQ(out.get_text(), "KEPT") << "copied even when the source has no more";
}

TEST(Label_engine_features, recognizers)
{
  Direct t;
  t.engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(100, 100), 4, t.cls, "A");
  t.engine.update_labels();
  std::vector<L::Feature_id> seen;
  // Must be the class object the engine holds, not a look-alike: a fresh class from make_class is
  // not recognized below.
  const L::Label_class_& held = *t.engine.label_classes().at(t.cls);
  L::Feature_recognizer_ recognizer(held, t.engine, seen);
  EXPECT_TRUE(recognizer.is_feature_known(L::Feature_id(-1, 1)));
  EXPECT_TRUE(recognizer.is_feature_known(L::Feature_id(-1, 1)));
  EXPECT_FALSE(recognizer.is_feature_known(L::Feature_id(-1, 2)));
  EXPECT_FALSE(
      L::Feature_recognizer_(*make_class(), t.engine, seen).is_feature_known(L::Feature_id(-1, 1)));
  // Every question is logged, known or not and repeats included, and both recognizers append to
  // the same list: 1, 1, 2, then 1 from the second one.
  EXPECT_EQ(seen, (std::vector<L::Feature_id>{L::Feature_id(-1, 1), L::Feature_id(-1, 1),
                                              L::Feature_id(-1, 2), L::Feature_id(-1, 1)}));
  // Answers false even for a feature the engine holds.
  EXPECT_FALSE(L::Update_feature_recognizer().is_feature_known(L::Feature_id(-1, 1)));
}

// A point added directly for a class bound to no data source is kept by a
// reload whose view left it: no query would report it again. Whether it
// was new or added again, its family counts the class once.
TEST(Label_engine_features, a_point_of_a_class_without_source_outlives_the_view)
{
  Direct t;
  const L::Feature_id id(-1, 1);
  t.engine.schedule_add_feature(id, G::Point_2D(100, 100), 4, t.cls, "A");
  t.engine.update_labels();
  ASSERT_EQ(t.layer.shown(), (Texts{"A"}));
  EXPECT_EQ(t.family(1).m_num_unbound_label_families, 1u);
  // The new view starts at 5000, far from the point at (100, 100).
  t.engine.schedule_reload_extent(extent(5000, 5000, 6000, 6000));
  t.engine.update_labels();
  ASSERT_NE(t.engine.find_feature_family(id), t.engine.m_feature_families.end());
  // The same id and class again, now inside the new view and with another text: this replaces the
  // label instead of adding a second family for the class.
  t.engine.schedule_add_feature(id, G::Point_2D(5100, 5100), 4, t.cls, "B");
  t.engine.update_labels();
  EXPECT_EQ(t.family(1).m_num_unbound_label_families, 1u);
  EXPECT_EQ(t.layer.shown(), (Texts{"B"}));
  // Back in the first view the point, now at (5100, 5100), lies outside again and must be kept
  // once more.
  t.engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
  t.engine.update_labels();
  EXPECT_NE(t.engine.find_feature_family(id), t.engine.m_feature_families.end());
}
