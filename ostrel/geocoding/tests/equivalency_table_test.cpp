// Copy and move of equivalency tables: entries travel, names stay.
#include "engine/equivalency_table.h"

#include <gtest/gtest.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Builds small tables with a chosen number of transitions and checks that copying and moving, by
// construction and by assignment, carry every list of entries while the name stays with its
// object. The targets start with a different number of transitions than the source, so leftovers
// would show. Moves are compared with a copy taken beforehand, and a moved-from table with a
// default-constructed one.
Equivalency_table table_with(std::size_t transitions, const std::string& name)
{
  Equivalency_table t;
  t.name = name;
  // Neighbouring transitions differ, so a dropped or reordered one is noticed: for three, A, B and
  // C lead to X at costs 0, 0.25 and 0.5, with both_directions true, false, true.
  for (std::size_t i = 0; i < transitions; ++i)
    t.transitions.push_back({std::wstring(1, static_cast<wchar_t>(L'A' + i)), L"X", 0.5, 0.25 * i,
                             i % 2 == 0, Transition_item::character_transition});
  t.insignificant_characters.push_back({L"-'", 0.7, 0.1, false});
  t.double_characters.push_back({L"LS", 0.6, 0.2, true});
  t.last_skip_characters.push_back({L"S", 0.9, 0.3, false});
  t.penalties.push_back({{0, 0, 1, 1, 2}, 0.8});
  return t;
}

// Compares entries only, never names. A size mismatch ends the helper before the loop, so no index
// runs past the shorter list. Exact equality of the doubles is right because they are copied, not
// computed.
void expect_same_entries(const Equivalency_table& a, const Equivalency_table& b)
{
  ASSERT_EQ(a.transitions.size(), b.transitions.size());
  for (std::size_t i = 0; i < a.transitions.size(); ++i) {
    EXPECT_EQ(a.transitions[i].from, b.transitions[i].from);
    EXPECT_EQ(a.transitions[i].to, b.transitions[i].to);
    EXPECT_EQ(a.transitions[i].level, b.transitions[i].level);
    EXPECT_EQ(a.transitions[i].cost, b.transitions[i].cost);
    EXPECT_EQ(a.transitions[i].both_directions, b.transitions[i].both_directions);
    EXPECT_EQ(a.transitions[i].type, b.transitions[i].type);
  }
  // A failed ASSERT_EQ leaves only this lambda, so the remaining lists are still compared.
  auto same_list = [](const std::vector<Character_list_item>& x,
                      const std::vector<Character_list_item>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i].characters, y[i].characters);
      EXPECT_EQ(x[i].level, y[i].level);
      EXPECT_EQ(x[i].cost, y[i].cost);
      EXPECT_EQ(x[i].case_sensitive, y[i].case_sensitive);
    }
  };
  same_list(a.insignificant_characters, b.insignificant_characters);
  same_list(a.double_characters, b.double_characters);
  same_list(a.last_skip_characters, b.last_skip_characters);
  ASSERT_EQ(a.penalties.size(), b.penalties.size());
  for (std::size_t i = 0; i < a.penalties.size(); ++i) {
    EXPECT_EQ(a.penalties[i].max_penalties, b.penalties[i].max_penalties);
    EXPECT_EQ(a.penalties[i].level, b.penalties[i].level);
  }
}

TEST(Equivalency_table, a_copy_has_the_entries_and_no_name)
{
  const Equivalency_table original = table_with(3, "default");
  const Equivalency_table copy(original);
  expect_same_entries(original, copy);
  EXPECT_TRUE(copy.name.empty());

  // Assigning three transitions onto five leaves three; the target keeps
  // its own name.
  Equivalency_table target = table_with(5, "scoring");
  target = original;
  EXPECT_EQ(3u, target.transitions.size());
  expect_same_entries(original, target);
  EXPECT_EQ("scoring", target.name);

  // Through the alias, source and target are one object: an assignment that cleared its target
  // before reading would lose the three transitions.
  Equivalency_table& self = target;
  target = self;
  expect_same_entries(original, target);
}

TEST(Equivalency_table, a_moved_from_table_is_empty_and_keeps_its_name)
{
  Equivalency_table source = table_with(4, "default");
  // Must be taken before the move, which empties the source.
  const Equivalency_table reference(source);
  Equivalency_table moved(std::move(source));
  expect_same_entries(reference, moved);
  EXPECT_TRUE(moved.name.empty());
  EXPECT_EQ("default", source.name);
  expect_same_entries(Equivalency_table(), source);

  Equivalency_table target = table_with(1, "scoring");
  target = std::move(moved);
  expect_same_entries(reference, target);
  EXPECT_EQ("scoring", target.name);
  expect_same_entries(Equivalency_table(), moved);
}

TEST(Equivalency_table, an_empty_table_copies_to_an_empty_table)
{
  const Equivalency_table empty;
  Equivalency_table target = table_with(2, "x");
  // The copy has to clear the entries the target already holds, not add to them.
  target = empty;
  expect_same_entries(empty, target);
  EXPECT_TRUE(target.transitions.empty() && target.penalties.empty());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
