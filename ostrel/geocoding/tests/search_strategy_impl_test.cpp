// The fuzzy cost model: search vectors per key position, the rebuild for a
// spelling sensitivity, substitution keys and edit costs, over small tables
// built here.

#include <gtest/gtest.h>

#include "search_strategy_impl_fixture.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Case is ignored unless case_sensitive is set, so chars(L"al", 90) covers A and L as well. The
// default cost of 0.5 goes unnoticed in tests that read only vectors.
Character_list_item chars(const wchar_t* characters, double level, double cost = 0.5,
                          bool case_sensitive = false)
{
  Character_list_item item;
  item.characters = characters;
  item.level = level;
  item.cost = cost;
  item.case_sensitive = case_sensitive;
  return item;
}

// Limits are indexed from 0, and the zeros they start with make up the exact prefix: {0, 1, 1, 2}
// gives a prefix of 1, {0, 0, 0} one of 3 and {2, 3} none.
Penalties_list_item penalties(std::vector<std::uint32_t> limits, double level)
{
  Penalties_list_item item;
  item.max_penalties = std::move(limits);
  item.level = level;
  return item;
}

// The length is taken from the terminator, so position must be below wcslen(key) or the call
// throws std::out_of_range. A new Vector is used for each call, so no flag or substitution carries
// over from an earlier position.
Search_strategy::Vector vector_at(Search_strategy& s, const wchar_t* key, std::uint32_t position)
{
  Search_strategy::Vector v;
  s.get_search_vector(key, static_cast<std::uint32_t>(std::wcslen(key)), position, v);
  return v;
}

// Looks for a neighbouring pair that does not strictly rise, which catches wrong order and repeats
// in one pass: "Aae" passes because A < a < e, "aa" fails. Empty and one-character texts pass.
bool sorted_unique(const std::wstring& text)
{
  return std::adjacent_find(text.begin(), text.end(),
                            [](wchar_t a, wchar_t b) { return a >= b; }) == text.end();
}

// A default-like table: look-alike vowels, skippable vowels, doubled L and
// S, word-final S, limits that start with one exact character.
Equivalency_table default_table()
{
  Equivalency_table t;
  // The levels in this table run from 85 to 95, so a strategy built at sensitivity 80 takes every
  // row. A test that raises the sensitivity past 85 would start to lose them.
  t.transitions.push_back(transition(L"a", L"e", 1, 90, true));
  t.insignificant_characters.push_back(chars(L"ae", 85));
  t.insignificant_characters.push_back(chars(L"t", 95));
  t.double_characters.push_back(chars(L"al", 90));
  t.last_skip_characters.push_back(chars(L"s", 90));
  // The single leading 0 makes the exact prefix 1, which the expected vectors at positions 0 and 1
  // rely on.
  t.penalties.push_back(penalties({0, 1, 1, 2}, 95));
  return t;
}

// Position 2 of a two-character key is the first one out of range. Both strategies have to check
// it before they write to the vector, since a caller may still hold earlier contents there.
TEST(Search_strategy_impl, refuses_a_position_past_the_key_and_keeps_the_vector)
{
  const Equivalency_table table = default_table();
  auto impl = make(&table, nullptr, 80);
  Search_strategy_impl::Equivalents equivalents;
  Substitutions_strategy substitutions(equivalents, L"");
  struct Case {
    Search_strategy* strategy;
    const char* message;
  } cases[] = {{impl.get(), "Key position is out of range"},
               {&substitutions, "Position is out of range"}};
  for (const Case& c : cases) {
    Search_strategy::Vector v;
    v.characters = L"kept";
    v.skip = true;
    try {
      // Reaching the line after this call means that nothing was thrown, so it is reported as a
      // failure with the message that was expected.
      c.strategy->get_search_vector(L"AB", 2, 2, v);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(c.message, e.what());
    }
    EXPECT_EQ(L"kept", v.characters);
    EXPECT_TRUE(v.skip);
  }
}

TEST(Search_strategy_impl, builds_each_position_from_the_word_rules)
{
  const Equivalency_table table = default_table();
  auto s = make(&table, nullptr, 80);
  // The rows below count on this value: position 0 lies inside the prefix, position 1 is the first
  // one after it, and the double rules start at 2.
  ASSERT_EQ(1u, s->exact_prefix_length());
  struct Case {
    const wchar_t* key;
    std::uint32_t position;
    // Characters are expected in code point order, upper case first. For S in BAS the case pair S,
    // s is joined by the pair of the doubled A before it, which sorts to "ASas". Equivalents
    // follow the case written in the table: a in "bead" brings in e, while E in "BOE" gives only
    // its own pair.
    const wchar_t* characters;
    bool skip;
    bool insert;
    const char* why;
  } cases[] = {
      {L"a", 0, L"Aa", false, false, "inside the exact prefix: the case pair only"},
      {L"ab", 0, L"Aa", false, false, "inside the exact prefix even with equivalents"},
      {L"ALl", 1, L"Ll", false, true, "double rules need a position past the exact prefix"},
      {L"ALl", 2, L"Ll", true, true, "a doubled letter, case ignored"},
      {L"bead", 2, L"Aae", true, true, "equivalents, insignificant"},
      {L"BAS", 2, L"ASas", true, true, "a double before it; word-final last-skip S"},
      {L"BOAS X", 3, L"ASas", true, true, "word-final before a space"},
      {L"BOE", 2, L"Ee", false, true, "word-final E is no last-skip character"},
      {L"A EB", 2, L"Ee", false, false, "after a space: no insert, no skip"},
      {L"A S", 2, L"Ss", true, false, "after a space but word-final and last-skip"},
      {L"BOXA", 2, L"AXax", false, true, "the next character is a double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Search_strategy::Vector v = vector_at(*s, c.key, c.position);
    EXPECT_EQ(std::wstring(c.characters), v.characters);
    EXPECT_EQ(c.skip, v.skip);
    EXPECT_EQ(c.insert, v.insert);
    EXPECT_TRUE(v.substitutions.empty());
  }
}

// The key has a space, a last-skip S, doubled letters and the substitution key ST at position 5,
// so the comparisons also run over a vector whose substitutions are not empty.
TEST(Search_strategy_impl, skip_stay_off_clears_only_the_flags)
{
  Equivalency_table table = default_table();
  table.transitions.push_back(transition(L"st", L"street", 1, 95));
  auto s = make(&table, nullptr, 80);
  const wchar_t* key = L"BOAS ST ALLE";
  for (std::uint32_t p = 0; key[p] != 0; ++p) {
    SCOPED_TRACE(p);
    // The switch is state of the strategy and outlasts the call, so it is set again before both
    // reads at each position.
    s->set_skip_stay(true);
    const Search_strategy::Vector on = vector_at(*s, key, p);
    s->set_skip_stay(false);
    const Search_strategy::Vector off = vector_at(*s, key, p);
    EXPECT_EQ(on.characters, off.characters);
    EXPECT_EQ(on.substitutions, off.substitutions);
    EXPECT_FALSE(off.skip);
    EXPECT_FALSE(off.insert);
  }
}

// The null table is there to put the built-in groups through the same check. Order is checked only
// where insert is set; that the vector holds at least one character is checked at every position.
TEST(Search_strategy_impl, keeps_characters_sorted_without_repeats_whenever_insert_is_set)
{
  Equivalency_table table = default_table();
  // The target text names o itself and its upper case again, so one character can arrive from the
  // case pair, from the equivalents and from a doubled neighbour. Without merging, a vector for o
  // would hold repeats.
  table.transitions.push_back(transition(L"o", L"ouOÖ", 2, 90, true));
  table.double_characters.push_back(chars(L"oÖ", 90));
  const Equivalency_table* tables[] = {&table, nullptr};
  for (const Equivalency_table* t : tables) {
    auto s = make(t, nullptr, 80);
    for (const wchar_t* key : {L"BOOÖLAA S", L"LLAOEIUYööß CÇ", L"aEeAaLlLSs"}) {
      for (std::uint32_t p = 0; key[p] != 0; ++p) {
        const Search_strategy::Vector v = vector_at(*s, key, p);
        if (v.insert) {
          EXPECT_TRUE(sorted_unique(v.characters)) << p;
        }
        EXPECT_FALSE(v.characters.empty());
      }
    }
  }
}

TEST(Search_strategy_impl, max_penalty_takes_the_last_limit_past_the_end)
{
  // The limits are 1 to 20 at indexes 0 to 19, so index 19 is the last one stored and 25 has to
  // give the same 20. No limit is 0, hence the empty exact prefix.
  Equivalency_table table;
  std::vector<std::uint32_t> limits;
  for (std::uint32_t i = 0; i < 20; ++i)
    limits.push_back(i + 1);
  table.penalties.push_back(penalties(limits, 90));
  auto s = make(&table, nullptr, 80);
  EXPECT_EQ(1u, s->get_max_penalty(0));
  EXPECT_EQ(20u, s->get_max_penalty(19));
  EXPECT_EQ(20u, s->get_max_penalty(25));
  EXPECT_EQ(0u, s->exact_prefix_length());
  // A table with no penalty items gives no limits at all, and every lookup is then 0. This differs
  // from a table whose items all miss the sensitivity, which gets the built-in limits.
  Equivalency_table none;
  EXPECT_EQ(0u, make(&none, nullptr, 80)->get_max_penalty(25));
  EXPECT_EQ(0u, make(nullptr, nullptr, 80)->get_max_penalty(3));
}

TEST(Search_strategy_impl, costs_come_from_the_scoring_table_only)
{
  Equivalency_table scoring;
  // Type 2 pairs each character of one text with each of the other, so "ck" and "kq" give c-k, c-q
  // and k-q at 0.25, here in both directions. Level 10 is far below the sensitivity of 80 and the
  // costs still count: scoring transitions are not filtered by level, unlike the insignificant
  // characters below.
  scoring.transitions.push_back(transition(L"ck", L"kq", 2, 10, true, 0.25));
  // One direction only: c to s costs 0.75 while s to c stays at 1.
  scoring.transitions.push_back(transition(L"c", L"s", 2, 10, false, 0.75));
  scoring.insignificant_characters.push_back(chars(L"h", 90, 0.1));
  scoring.insignificant_characters.push_back(chars(L"w", 70, 0.2));
  scoring.double_characters.push_back(chars(L"L", 90, 0.3, true));
  // With no scoring table even x against x costs 1. The 0 for equal characters appears only once a
  // scoring table is given.
  auto without = make(nullptr, nullptr, 80);
  auto with = make(nullptr, &scoring, 80);
  struct Case {
    wchar_t a, b;
    double without, with;
  } pairs[] = {
      {L'x', L'x', 1.0, 0.0},  {L'c', L'k', 1.0, 0.25}, {L'k', L'c', 1.0, 0.25},
      {L'c', L'q', 1.0, 0.25}, {L'k', L'q', 1.0, 0.25}, {L'c', L's', 1.0, 0.75},
      {L's', L'c', 1.0, 1.0},  {L'a', L'b', 1.0, 1.0},
  };
  for (const Case& c : pairs) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.a)) + static_cast<char>(c.b));
    EXPECT_DOUBLE_EQ(c.without, without->get_cost(c.a, c.b));
    EXPECT_DOUBLE_EQ(c.with, with->get_cost(c.a, c.b));
  }
  EXPECT_DOUBLE_EQ(0.1, with->get_cost(L'h'));
  EXPECT_DOUBLE_EQ(0.1, with->get_cost(L'H'));
  EXPECT_DOUBLE_EQ(1.0, with->get_cost(L'w')) << "level 70 is below the sensitivity";
  EXPECT_DOUBLE_EQ(1.0, without->get_cost(L'h'));
  EXPECT_DOUBLE_EQ(0.3, with->get_double_cost(L'L'));
  EXPECT_DOUBLE_EQ(1.0, with->get_double_cost(L'l')) << "case-sensitive item";
  EXPECT_DOUBLE_EQ(1.0, without->get_double_cost(L'L'));
}

// The number in each pair is how many key characters the substitution replaces: 2 for ST, 3 for
// AVE. A space in the target text separates alternatives, so one row gives both street and saint,
// and upper-case keys match the lower-case rows.
TEST(Search_strategy_impl, finds_substitutions_that_start_at_a_position)
{
  Equivalency_table table;
  table.transitions.push_back(transition(L"st", L"street saint", 1, 95));
  table.transitions.push_back(transition(L"ave", L"avenue", 1, 95));
  auto s = make(&table, nullptr, 80);
  ASSERT_TRUE(s->has_substitution_dictionary());
  using Subs = std::vector<std::pair<std::wstring, std::uint32_t>>;
  struct Case {
    const wchar_t* key;
    std::uint32_t position;
    Subs expected;
  } cases[] = {
      {L"ST MAIN", 0, {{L"street", 2}, {L"saint", 2}}},
      {L"MAIN ST", 5, {{L"street", 2}, {L"saint", 2}}},
      {L"MAIN AVE", 5, {{L"avenue", 3}}},
      {L"MAIN AVE", 6, {}},
      {L"MAIN", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(c.expected, vector_at(*s, c.key, c.position).substitutions);
  }
  // The one transition in this table has a single character on each side. It becomes an equivalent
  // and not a substitution key, so no dictionary is built.
  Equivalency_table plain = default_table();
  auto none = make(&plain, nullptr, 80);
  EXPECT_FALSE(none->has_substitution_dictionary());
  EXPECT_TRUE(vector_at(*none, L"ST MAIN", 0).substitutions.empty());
}

// A window of key characters seen before gives its substitutions again
// without a new key search; the window must cover the key length asked
// for, and a rebuild must forget what the old keys found.
TEST(Search_strategy_impl, substitutions_found_before_follow_the_key_length_and_the_rebuilds)
{
  Equivalency_table table;
  table.transitions.push_back(transition(L"st", L"street", 1, 95));
  table.transitions.push_back(transition(L"st", L"saint", 1, 85));
  auto s = make(&table, nullptr, 80);
  using Subs = std::vector<std::pair<std::wstring, std::uint32_t>>;
  // Order is part of the comparison: saint is expected ahead of street although its row was added
  // second.
  const Subs both = {{L"saint", 2}, {L"street", 2}};
  const auto at = [&](const wchar_t* key, std::uint32_t length) {
    Search_strategy::Vector v;
    s->get_search_vector(key, length, 0, v);
    return v.substitutions;
  };
  // The first round finds the substitutions and the second asks for the same windows again, so
  // both ways to an answer are compared with the same values. The length 1 call comes straight
  // after the length 6 one on the same text; a memo that ignored the length would answer it with
  // two substitutions.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(both, at(L"STREET", 6));
    EXPECT_EQ(Subs{}, at(L"STREET", 1)) << "one key character cannot hold a key of two";
    EXPECT_EQ(both, at(L"ST MAIN", 7));
  }
  // At 90 the saint row, level 85, drops out. An answer remembered from sensitivity 80 would still
  // contain it.
  s->set_spelling_sensitivity(90, nullptr);
  EXPECT_EQ((Subs{{L"street", 2}}), at(L"ST MAIN", 7));
  // More windows than are kept (a window is the longest key and the
  // character after it): the answers stay right.
  std::wstring key = L"STx";
  for (int i = 0; i < 5000; ++i) {
    // Only the character after ST changes, so each of the 5000 keys is a new window with the same
    // right answer.
    key[2] = static_cast<wchar_t>(0x4E00 + i);
    ASSERT_EQ((Subs{{L"street", 2}}), at(key.c_str(), 3)) << i;
  }
}

TEST(Substitutions_strategy, matches_later_characters_through_the_owners_equivalents)
{
  // Declared before the strategy that is given it, so it is destroyed after it.
  Search_strategy_impl::Equivalents equivalents;
  equivalents[L't'] = {L"Dd", false};
  Substitutions_strategy s(equivalents, L"S");
  EXPECT_STREQ(L"S", s.get_last_skip_chars());
  Search_strategy::Vector v;
  // The vector is reused for all three calls to show what a call overwrites: characters and both
  // flags are set anew, while this entry has to survive.
  v.substitutions.push_back({L"kept", 1});
  v.skip = v.insert = true;
  s.get_search_vector(L"st", 2, 0, v);
  EXPECT_EQ(L"Ss", v.characters);
  EXPECT_FALSE(v.skip || v.insert);
  s.get_search_vector(L"st", 2, 1, v);
  // The t at position 1 joins its case pair T, t with the stored D, d. An x has no entry, so the
  // next call gives the case pair alone.
  EXPECT_EQ(L"DTdt", v.characters);
  EXPECT_EQ(1u, v.substitutions.size()) << "substitutions are left alone";
  s.get_search_vector(L"sx", 2, 1, v);
  EXPECT_EQ(L"Xx", v.characters);
  EXPECT_EQ(0u, s.get_max_penalty(3));
  EXPECT_DOUBLE_EQ(1.0, s.get_cost(L'a', L'a'));
}

// ---- spelling sensitivity

TEST(Spelling_sensitivity, rebuilds_only_for_a_new_value)
{
  auto s = make(nullptr, nullptr, 80);
  // Starts as true so that the check proves false was written for the value make already set. A
  // null flag is accepted too, as the last call shows.
  bool changed = true;
  s->set_spelling_sensitivity(80, &changed);
  EXPECT_FALSE(changed);
  s->set_spelling_sensitivity(70, &changed);
  EXPECT_TRUE(changed);
  EXPECT_DOUBLE_EQ(70, s->sensitivity());
  s->set_spelling_sensitivity(70, nullptr);
}

// With no search table the look-alike groups are filled in for both cases, accented letters
// included, but there are no penalty limits and no substitution keys.
TEST(Spelling_sensitivity, falls_back_to_the_built_in_groups_without_a_search_table)
{
  auto s = make(nullptr, nullptr, 80);
  const auto& e = s->equivalents();
  EXPECT_EQ(remove_duplicates(L"AOaoÀÁÄÅÓÔÕÖØàáâãäåðòóôõöøĀāăĄąŐő"), e.at(L'o').first);
  EXPECT_EQ(remove_duplicates(L"CGKScgksÇçĆćČčğĢģĶķŚśŞşŠš"), e.at(L'C').first);
  for (wchar_t c : std::wstring(L" EiUy"))
    EXPECT_TRUE(e.at(c).second) << static_cast<char>(c);
  // at throws for a missing key, so b must have an entry of its own, just one that is not marked
  // as skippable.
  EXPECT_FALSE(e.at(L'b').second);
  EXPECT_TRUE(s->max_penalties().empty());
  EXPECT_EQ(0u, s->get_max_penalty(0));
  EXPECT_EQ(0u, s->get_max_penalty(40));
  EXPECT_FALSE(s->has_substitution_dictionary());
}

// Of the items that reach the sensitivity, the one with the lowest level wins and the earlier one
// on a tie: among levels 90, 85 and 85 at sensitivity 80 the first 85 gives {0, 2}. When none
// reaches it, as with 50 and 60, the built-in list of 20 limits is used.
TEST(Spelling_sensitivity, picks_penalty_limits_by_level)
{
  struct Case {
    std::vector<Penalties_list_item> items;
    double sensitivity;
    std::vector<std::uint32_t> expected;
    std::uint32_t exact_prefix;
  } cases[] = {
      {{penalties({3}, 50), penalties({4}, 60)},
       80,
       {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5},
       1},
      {{penalties({0, 0, 9}, 90), penalties({0, 2}, 85), penalties({0, 0, 0, 7}, 85)},
       80,
       {0, 2},
       1},
      {{penalties({0, 0, 0}, 95)}, 80, {0, 0, 0}, 3},
      {{penalties({2, 3}, 95)}, 80, {2, 3}, 0},
  };
  for (const Case& c : cases) {
    Equivalency_table table;
    table.penalties = c.items;
    auto s = make(&table, nullptr, c.sensitivity);
    EXPECT_EQ(c.expected, s->max_penalties());
    EXPECT_EQ(c.exact_prefix, s->exact_prefix_length());
  }
  Equivalency_table table;
  table.penalties.push_back(penalties({3}, 50));
  auto s = make(&table, nullptr, 80);
  EXPECT_EQ(5u, s->get_max_penalty(100));
  const Search_strategy::Vector first = vector_at(*s, L"ebe", 0);
  EXPECT_EQ(L"Ee", first.characters) << "the first character by case only";
  // Clearing the items takes effect through a new initialize. The exact prefix must then fall from
  // 1 to 0 and not keep the value of the earlier build.
  table.penalties.clear();
  s->initialize(&table, nullptr);
  s->set_spelling_sensitivity(80, nullptr);
  EXPECT_EQ(0u, s->exact_prefix_length());
}

// A comma in the source text separates keys as a space does in the target, so "st,str" in both
// directions also maps street back to st and str. The key st reaches street through two rows and
// lists it once.
TEST(Spelling_sensitivity, turns_transitions_into_equivalents_and_substitution_keys)
{
  Equivalency_table table;
  table.transitions.push_back(transition(L"a", L"e", 1, 90));
  table.transitions.push_back(transition(L"st", L"street", 1, 90));
  table.transitions.push_back(transition(L"st,str", L"street", 1, 90, true));
  // Traced for type 2: o and ö each take u and o, then u and o each take o and ö. That leaves o
  // with o, u, ö, so a character may be its own equivalent, ö with o, u, and u with o, ö.
  table.transitions.push_back(transition(L"oö", L"uo", 2, 90, true));
  table.transitions.push_back(transition(L"x", L"ks", 2, 70));
  table.insignificant_characters.push_back(chars(L"h", 90));
  auto s = make(&table, nullptr, 80);
  const auto& e = s->equivalents();
  EXPECT_EQ(L"e", e.at(L'a').first);
  EXPECT_EQ(e.end(), e.find(L'e')) << "one way only";
  EXPECT_EQ(L"ouö", e.at(L'o').first);
  EXPECT_EQ(L"ou", e.at(L'ö').first);
  EXPECT_EQ(L"oö", e.at(L'u').first);
  EXPECT_EQ(e.end(), e.find(L'x')) << "level 70 is below the sensitivity";
  EXPECT_TRUE(e.at(L'h').second);
  EXPECT_TRUE(e.at(L'H').second);
  const Search_strategy_impl::Substitutions expected = {
      {L"st", {L"street"}}, {L"str", {L"street"}}, {L"street", {L"st", L"str"}}};
  EXPECT_EQ(expected, s->substitutions());
}

TEST(Spelling_sensitivity, refuses_an_unknown_transition_type_and_stays_usable)
{
  Equivalency_table table;
  table.transitions.push_back(transition(L"x", L"y", 3, 85));
  table.transitions.push_back(transition(L"st", L"street", 1, 95));
  table.transitions.push_back(transition(L"q", L"k", 2, 95));
  // Sensitivity 0, applied by initialize, already takes the bad transition.
  auto s = std::make_shared<Search_strategy_impl>();
  EXPECT_THROW(s->initialize(&table, nullptr), std::invalid_argument);
  // At 90 the type 3 row, level 85, is left out, so the same object builds properly after the
  // failed initialize.
  s->set_spelling_sensitivity(90, nullptr);
  ASSERT_EQ(1u, s->substitutions().size());
  ASSERT_EQ(L"Qkq", vector_at(*s, L"xq", 1).characters);
  try {
    s->set_spelling_sensitivity(80, nullptr);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Unsupported transition type", e.what());
  }
  // The failed rebuild keeps the old sensitivity of 90 although it has already dropped the old
  // equivalents and keys. Asking for 80 again therefore counts as a change and throws again, and
  // changed is true even then.
  EXPECT_DOUBLE_EQ(90, s->sensitivity());
  // The substitution keys of the old configuration are gone with it.
  EXPECT_TRUE(vector_at(*s, L"ST MAIN", 0).substitutions.empty());
  EXPECT_EQ(L"Qq", vector_at(*s, L"xq", 1).characters);
  bool changed = false;
  EXPECT_THROW(s->set_spelling_sensitivity(80, &changed), std::invalid_argument);
  EXPECT_TRUE(changed);
}

TEST(Spelling_sensitivity, folds_case_the_same_whatever_the_callers_locale)
{
  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    GTEST_SKIP() << "no C.UTF-8 locale";
  Equivalency_table table;
  table.double_characters.push_back(chars(L"é", 90));
  table.last_skip_characters.push_back(chars(L"Ö", 90));
  Equivalency_table scoring;
  scoring.insignificant_characters.push_back(chars(L"ø", 90, 0.25));
  std::vector<std::wstring> seen;
  // Wide-character case functions depend on LC_CTYPE and in the "C" locale can leave é or Ö as
  // they are. A strategy is built from scratch under each locale, so folding at build time and at
  // lookup are both covered.
  for (const char* locale : {"C.UTF-8", "C"}) {
    std::setlocale(LC_CTYPE, locale);
    auto s = make(&table, &scoring, 80);
    seen.push_back(s->double_chars() + L"|" + s->last_skip_chars() + L"|" +
                   vector_at(*s, L"xé", 1).characters);
    // Must not become an ASSERT: leaving the test here would skip the restore below and change the
    // locale for later tests in the process.
    EXPECT_DOUBLE_EQ(0.25, s->get_cost(L'Ø')) << locale;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(L"Éé|Öö|Éé", seen[0]);
  EXPECT_EQ(seen[0], seen[1]);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
