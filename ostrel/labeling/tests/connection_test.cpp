// Groups of connected line labels: which lines join a group, which member
// carries the label, and how groups fall apart when members leave. Groups
// are compared as sets of members: regrouping follows object addresses.
#include "connection.h"

#include "family_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace label_fakes;
using G::Point_2D;

namespace {

// The feature and family stay at one address when a Line is returned or moved, because only the
// owning pointers move. The groups are compared by label address, so this must hold. The family is
// declared after the feature it was built from and so is destroyed first.
struct Line {
  std::unique_ptr<L::Feature_family> feature;
  std::shared_ptr<L::Label_family> family;
  L::Label_2D& label() { return family->get_labels()[0]; }
};

using Members = std::set<const L::Label_2D*>;

class Connection_test : public ::testing::Test {
protected:
  // Clears the review flag on the new label, so a test that later finds it raised knows the
  // connection did it. A null class means the fixture's line_class.
  Line line(const Part& points, const std::string& text = "River", L::Label_class_* cls = nullptr)
  {
    Line l;
    l.feature = feature_family({points});
    l.family = label_family(*l.feature, cls ? *cls : *line_class, text);
    l.label().m_needs_review = false;
    return l;
  }
  // Flattens the groups of every key into one set, which drops the key and the order within a
  // group. Tests that depend on either read m_connection_sets directly.
  std::set<Members> groups() const
  {
    std::set<Members> out;
    for (const auto& entry : connection.m_connection_sets)
      for (const L::Connection_set& set : entry.second) {
        Members m;
        for (const auto& member : set.m_labels)
          m.insert(member.get());
        out.insert(m);
      }
    return out;
  }

  std::unique_ptr<L::Label_class_> line_class =
      label_class(L::Wexo_server_line_placement_above_along);
  L::Connection connection;
};

} // namespace

TEST_F(Connection_test, equal_lines_meeting_end_to_start_form_one_group)
{
  Line a = line({{0, 0}, {10, 0}});
  Line b = line({{10, 0}, {20, 5}});
  auto red = metric_symbol();
  red->color = 0xff0000ffu;
  auto red_class = label_class(L::Wexo_server_line_placement_above_along, red);
  // Starts where b ends, with the same text, so only the symbol's colour keeps it out of their
  // group.
  Line c = line({{20, 5}, {30, 5}}, "River", red_class.get());
  Line d = line({{50, 5}, {60, 5}});
  for (Line* l : {&a, &b, &c, &d})
    connection.add_label(*l->family);
  EXPECT_EQ(groups(), (std::set<Members>{{&a.label(), &b.label()}, {&c.label()}, {&d.label()}}));
  EXPECT_EQ(connection.m_connection_sets.size(), 2u) << "another colour is another key";
  EXPECT_TRUE(a.label().m_needs_review);
  EXPECT_TRUE(b.label().m_needs_review);
  // A line that meets no other keeps the flag as line() left it: joining a group raises it, being
  // added alone does not.
  EXPECT_FALSE(d.label().m_needs_review);
}

TEST_F(Connection_test, a_bridging_line_merges_two_groups)
{
  Line l1 = line({{0, 0}, {1, 0}}); // P to Q
  Line l2 = line({{5, 0}, {6, 0}}); // R to S
  Line l3 = line({{1, 0}, {5, 0}}); // Q to R
  connection.add_label(*l1.family);
  connection.add_label(*l2.family);
  connection.add_label(*l3.family);
  // All three lines share class and text, so there is one key and the first entry holds every
  // group.
  const auto& sets = connection.m_connection_sets.begin()->second;
  ASSERT_EQ(sets.size(), 1u);
  std::vector<L::Label_2D*> members;
  for (const auto& m : sets[0].m_labels)
    members.push_back(m.get());
  // The members follow the chain from P to S, not the order of adding, which was l1, l2, l3: the
  // bridge goes between the groups it joins.
  EXPECT_EQ(members, (std::vector<L::Label_2D*>{&l1.label(), &l3.label(), &l2.label()}));
  for (Line* l : {&l1, &l2, &l3})
    EXPECT_TRUE(l->label().m_needs_review);

  // Three lines ending at one point are one group.
  L::Connection star;
  Line s1 = line({{0, 10}, {5, 10}});
  Line s2 = line({{5, 10}, {9, 10}});
  // Meets s2 start to start at (5,10), so lines need not run end to start to be joined.
  Line s3 = line({{5, 10}, {5, 20}});
  for (Line* l : {&s1, &s2, &s3})
    star.add_label(*l->family);
  ASSERT_EQ(star.m_connection_sets.begin()->second.size(), 1u);
  EXPECT_EQ(star.m_connection_sets.begin()->second[0].m_labels.size(), 3u);
}

TEST_F(Connection_test, the_longer_line_carries_the_label)
{
  Line short_line = line({{0, 0}, {10, 0}});
  Line long_line = line({{10, 0}, {30, 0}});
  connection.add_label(*short_line.family);
  connection.add_label(*long_line.family);
  L::Label_2D& s = short_line.label();
  L::Label_2D& l = long_line.label();
  const L::Points& s_geometry = *s.get_geometry();
  const L::Points& l_geometry = *l.get_geometry();

  // The long line shown and settled: the short one is not tried.
  l.m_visible = true;
  // Adding the lines raised the flag on both labels, so each state is set by hand before asking.
  l.m_needs_review = false;
  s.m_needs_review = true;
  EXPECT_FALSE(connection.should_attempt_placement(*short_line.family, s, s_geometry));
  // Awaiting review it blocks nothing.
  l.m_needs_review = true;
  EXPECT_TRUE(connection.should_attempt_placement(*short_line.family, s, s_geometry));

  // Only the short one shown: the long one is tried and, once placed, takes
  // the label from it.
  l.m_visible = false;
  s.m_visible = true;
  s.m_needs_review = false;
  // The short label is shown and settled, but its length of 10 does not block a line of length 20.
  EXPECT_TRUE(connection.should_attempt_placement(*long_line.family, l, l_geometry));
  l.m_pending = true;
  EXPECT_EQ(connection.label_to_remove(*long_line.family, l), &s);
  // The long label is neither visible nor reviewed at this point, so its pending mark alone blocks
  // the short one.
  EXPECT_FALSE(connection.should_attempt_placement(*short_line.family, s, s_geometry));
}

TEST_F(Connection_test, equal_lengths_do_not_block_each_other)
{
  Line a = line({{0, 0}, {10, 0}});
  Line b = line({{10, 0}, {20, 0}});
  connection.add_label(*a.family);
  connection.add_label(*b.family);
  a.label().m_visible = true;
  a.label().m_needs_review = false;
  // Both lines are 10 long. Only a strictly longer neighbour blocks, so b may be tried although a
  // is shown and settled.
  EXPECT_TRUE(connection.should_attempt_placement(*b.family, b.label(), *b.label().get_geometry()));
  b.label().m_pending = true;
  EXPECT_EQ(connection.label_to_remove(*b.family, b.label()), &a.label());
  EXPECT_TRUE(connection.should_attempt_placement(*a.family, a.label(), *a.label().get_geometry()));
  // With equal lengths the answer is symmetric: whichever line is asked about, the other one is to
  // give up the label.
  EXPECT_EQ(connection.label_to_remove(*a.family, a.label()), &b.label());
}

TEST_F(Connection_test, removing_the_middle_of_a_chain_leaves_two_groups)
{
  Line a = line({{0, 0}, {1, 0}});
  Line b = line({{1, 0}, {2, 0}});
  Line c = line({{2, 0}, {3, 0}});
  for (Line* l : {&a, &b, &c})
    connection.add_label(*l->family);
  ASSERT_EQ(groups().size(), 1u);
  // Adding raised these flags. Cleared here, they show below that the removal itself asks for a
  // new review of the lines left.
  for (Line* l : {&a, &b, &c})
    l->label().m_needs_review = false;
  connection.remove_feature_family(*b.feature);
  // Without b, a ends at x = 1 and c starts at x = 2, so they share no point and cannot stay
  // together.
  EXPECT_EQ(groups(), (std::set<Members>{{&a.label()}, {&c.label()}}));
  EXPECT_TRUE(a.label().m_needs_review);
  EXPECT_TRUE(c.label().m_needs_review);

  // remove_label regroups the other families without the removed one.
  L::Connection other;
  for (Line* l : {&a, &b, &c})
    other.add_label(*l->family);
  other.remove_label(*b.family);
  // groups() reads only the fixture's connection, so the other one is copied into it to be
  // compared.
  connection = other;
  EXPECT_EQ(groups(), (std::set<Members>{{&a.label()}, {&c.label()}}));
  other.remove_label(*a.family);
  connection = other;
  // A group left without members would appear here as an empty set and fail the comparison.
  EXPECT_EQ(groups(), (std::set<Members>{{&c.label()}}));
}

TEST_F(Connection_test, point_and_polygon_classes_take_no_part)
{
  for (L::Label_position p : {L::Wexo_server_point_placement_above_right,
                              L::Wexo_server_polygon_placement_always_horizontal}) {
    auto cls = label_class(p);
    Line a = line({{0, 0}, {10, 0}}, "River", cls.get());
    Line b = line({{10, 0}, {30, 0}}, "River", cls.get());
    connection.add_label(*a.family);
    connection.add_label(*b.family);
    EXPECT_TRUE(connection.m_connection_sets.empty()) << p;
    // A longer neighbour, shown and settled, would block a in a line class. Here it must neither
    // block it nor be named for removal.
    b.label().m_visible = true;
    EXPECT_TRUE(
        connection.should_attempt_placement(*a.family, a.label(), *a.label().get_geometry()));
    EXPECT_EQ(connection.label_to_remove(*a.family, a.label()), nullptr);
    // Neither the family nor the feature was ever entered in a group, so both removals must cope
    // with finding nothing.
    connection.remove_label(*a.family);
    connection.remove_feature_family(*a.feature);
  }
}

// A plain comparison with NaN is false both ways, which would make a NaN key equivalent to 10 and
// to 12 at once and break the ordering a sorted container relies on.
TEST_F(Connection_test, keys_order_nan_sizes_after_numbers)
{
  L::Connection_set_key a, b, nan;
  a.m_text_size = 10.0f;
  b.m_text_size = 12.0f;
  nan.m_text_size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < nan);
  EXPECT_FALSE(nan < b);
  EXPECT_FALSE(nan < nan);
  // Differs from its source only in the font, so the tie between two NaN sizes has to fall through
  // to the next field.
  L::Connection_set_key other_font = nan;
  other_font.m_font_name = "Serif";
  EXPECT_TRUE(nan < other_font) << "the font still orders keys of NaN size";

  // Families of a symbol whose size is NaN still find their group.
  auto symbol = metric_symbol();
  symbol->text_size = std::numeric_limits<float>::quiet_NaN();
  auto cls = label_class(L::Wexo_server_line_placement_above_along, symbol);
  Line x = line({{0, 0}, {1, 0}}, "River", cls.get());
  Line y = line({{1, 0}, {2, 0}}, "River", cls.get());
  Line z = line({{5, 0}, {6, 0}});
  // z goes in first, so the NaN key is looked up beside another key. x and y can form one group
  // only if y finds the key that x created.
  for (Line* l : {&z, &x, &y})
    connection.add_label(*l->family);
  EXPECT_EQ(groups(), (std::set<Members>{{&x.label(), &y.label()}, {&z.label()}}));
}
