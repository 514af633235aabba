// The dictionary's search over its tree under the exact strategy (its own
// walk, against the general search) and a table-driven test strategy
// (skips, replacements, insertions, substitutions, the merging of states),
// the texts of keys by id, clones and links.
#include "engine/index/dictionary.h"

#include "dictionary_test_support.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using dictionary_test::found_ids;
using dictionary_test::street_keys;
using dictionary_test::Table_strategy;
using dictionary_test::Vector_array;

std::vector<std::wstring> sorted(std::vector<std::wstring> words)
{
  std::sort(words.begin(), words.end());
  return words;
}

// The texts of the keys found, in key order.
std::vector<std::wstring> found(Dictionary& d, const std::wstring& text, Search_strategy& strategy)
{
  auto results = d.find(text.c_str(), static_cast<std::uint32_t>(text.size()), &strategy);
  std::vector<std::wstring> out;
  Search_result_item item;
  while (results->next(&item)) {
    const wchar_t* key = nullptr;
    EXPECT_TRUE(d.get_key_by_id(item.id, &key));
    out.emplace_back(key);
  }
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

const std::vector<std::wstring> streets =
    sorted({L"MAIN", L"MAINE", L"MAN", L"MAXN", L"MAIIN", L"OAK", L"SAINT", L"MAIN ST", L"ELM"});

TEST(Dictionary_search, exact_strategy_finds_keys_equal_up_to_case)
{
  auto d = build_dictionary(streets);
  Exact_search_strategy exact;
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> expected;
  } cases[] = {{L"main", {L"MAIN"}}, {L"Main St", {L"MAIN ST"}}, {L"MAI", {}},
               {L"MAINES", {}},      {L"elm", {L"ELM"}},         {L"", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, found(*d, c.text, exact)) << c.text;
  // Length 0 finds the empty key, when there is one.
  auto with_empty = build_dictionary({L"", L"A"});
  EXPECT_EQ(std::vector<std::wstring>{L""}, found(*with_empty, L"", exact));
  EXPECT_EQ(std::vector<std::wstring>{L"A"}, found(*with_empty, L"a", exact));
}

// The exact strategy's searches take a walk of their own; a table strategy
// offering the same case forms and no edits goes through the general state
// lists. Both must find the same ids for every input: keys with case
// variants (where the walk hands over to the general search), keys ending
// inside others, the empty key, non-ASCII and non-BMP characters, NUL.
TEST(Dictionary_search, exact_walk_finds_what_the_general_search_finds)
{
  static const wchar_t* const pieces[] = {
      L"MA",     L"ma",     L"Ma",         L"IN",         L"in",     L" ",      L"ST",
      L"\u00c9", L"\u00e9", L"\u00df",     L"SS",         L"\u03a3", L"\u03c3", L"\u03c2",
      L"\u01c4", L"\u01c5", L"\u01c6",     L"\u0130",     L"I",      L"i",      L"\u0131",
      L"0",      L"7",      L"\U00010400", L"\U00010428", L"\u5317"};
  constexpr std::uint32_t piece_count = sizeof pieces / sizeof pieces[0];
  std::uint32_t state = 0x2545F491u;
  const auto random = [&state](std::uint32_t below) {
    state = index_test::xorshift32(state);
    return state % below;
  };
  std::set<std::wstring> unique{L""};
  while (unique.size() < 3000) {
    std::wstring key;
    for (std::uint32_t n = 1 + random(4); n > 0; --n)
      key += pieces[random(piece_count)];
    unique.insert(key);
  }
  const std::vector<std::wstring> keys(unique.begin(), unique.end());

  // The inputs: every key, a case-flipped copy, a prefix, an extension, one
  // character replaced, and a few that match nothing or only the empty key.
  std::vector<std::wstring> inputs = {L"", std::wstring(1, L'\0'), L"Q",
                                      L"\u5317\u5317\u5317\u5317\u5317"};
  for (const std::wstring& key : keys) {
    inputs.push_back(key);
    if (key.empty())
      continue;
    std::wstring flipped = key;
    for (wchar_t& c : flipped) {
      const auto code = static_cast<std::uint32_t>(c);
      c = static_cast<wchar_t>(random(2) == 0 ? lower_case(code) : upper_case(code));
    }
    inputs.push_back(flipped);
    inputs.push_back(key.substr(0, random(static_cast<std::uint32_t>(key.size()))));
    inputs.push_back(key + pieces[random(piece_count)]);
    std::wstring changed = key;
    changed[random(static_cast<std::uint32_t>(key.size()))] = pieces[random(piece_count)][0];
    inputs.push_back(changed);
  }
  inputs.push_back(keys.back() + L'\0');

  // The tree in memory and read word by word through an array.
  auto preloaded = build_dictionary(keys);
  auto tree = std::make_shared<Dictionary_tree>();
  tree->initialize(build_word_array(keys), false);
  auto through_array = std::make_shared<Dictionary_impl>();
  through_array->initialize(tree, 0, nullptr);

  Exact_search_strategy exact;
  Table_strategy general;
  std::size_t hits = 0;
  for (Dictionary* d : {preloaded.get(), static_cast<Dictionary*>(through_array.get())}) {
    for (const std::wstring& text : inputs) {
      const std::vector<std::uint32_t> expected = found_ids(*d, text, general);
      ASSERT_EQ(expected, found_ids(*d, text, exact)) << std::string(text.begin(), text.end());
      hits += expected.size();
    }
  }
  // Most of the inputs are keys in some case.
  EXPECT_GT(hits, keys.size() * 2);
}

TEST(Dictionary_search, exact_walk_reports_a_damaged_tree_as_the_general_search_does)
{
  const struct {
    const char* what;
    std::vector<std::uint32_t> words;
    const wchar_t* text;
  } cases[] = {
      {"a child past the end", {1, 0, 1, 1, 'A', 99}, L"A"},
      {"a child record longer than the array", {1, 0, 1, 1, 'B', 6, 0, 0, 7}, L"b"},
      {"the other case form's child past the end", {4, 0, 0, 0, 0, 1, 2, 'A', 'a', 1, 99}, L"A"},
      {"an end marker past the end", {1, 0, 1, 1, 0, 40}, L""},
  };
  Exact_search_strategy exact;
  Table_strategy general;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto tree = std::make_shared<Dictionary_tree>();
    tree->initialize(std::make_shared<Vector_array>(c.words), false);
    Dictionary_impl d;
    d.initialize(tree, 0, nullptr);
    for (Search_strategy* strategy :
         {static_cast<Search_strategy*>(&general), static_cast<Search_strategy*>(&exact)}) {
      try {
        found_ids(d, c.text, *strategy);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid tree", e.what());
      }
    }
  }
}

TEST(Dictionary_search, each_edit_costs_its_penalty)
{
  auto d = build_dictionary(streets);
  const struct {
    const char* what;
    const wchar_t* text;
    bool skip, insert;
    std::uint32_t max;
    std::vector<std::wstring> expected;
  } cases[] = {
      // Skipping X or I, or taking I for X.
      {"a skipped input character costs 1", L"MAIXN", true, false, 1, {L"MAIIN", L"MAIN", L"MAXN"}},
      {"not within 0", L"MAIXN", true, false, 0, {}},
      {"a replaced character costs 1", L"MAXN", false, true, 1, {L"MAIN", L"MAXN"}},
      {"an inserted tree character costs 1", L"MAN", false, true, 1, {L"MAIN", L"MAN", L"MAXN"}},
      // MA, I inserted, N for Q; OAK by two replacements.
      {"an insert followed by a replace costs 2",
       L"MAQ",
       false,
       true,
       2,
       {L"MAIN", L"MAN", L"MAXN", L"OAK"}},
      {"which 1 does not allow", L"MAQ", false, true, 1, {L"MAN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Table_strategy strategy;
    strategy.skip = c.skip;
    strategy.insert = c.insert;
    strategy.max_penalty = c.max;
    // Any letter of the keys may stand in for a walked character.
    strategy.extra[0] = L"ABEIKLMNOSTX";
    EXPECT_EQ(c.expected, found(*d, c.text, strategy)) << c.text;
  }
}

TEST(Dictionary_search, a_substitution_waits_out_the_input_it_stands_for)
{
  auto d = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary(streets));
  Table_strategy strategy;
  strategy.substitutions[0] = {{L"SAINT", 3}};
  EXPECT_EQ(std::vector<std::wstring>{L"SAINT"}, found(*d, L"STE", strategy));

  // The state it makes starts again at penalty and cost 0 and waits two
  // positions, whatever its origin had spent.
  Dictionary_impl::Search_state state;
  state.current.push_back({d->tree()->get_root_node(), 0, 0, 0, 2.5});
  Search_strategy::Vector v;
  strategy.get_search_vector(L"STE", 3, 0, v);
  d->make_search_step(v, &strategy, L'S', 0, state);
  const auto waiting =
      std::find_if(state.next.begin(), state.next.end(),
                   [](const Dictionary_impl::State_node& s) { return s.wait > 0; });
  ASSERT_NE(state.next.end(), waiting);
  EXPECT_EQ(2u, waiting->wait);
  EXPECT_EQ(0u, waiting->penalty);
  EXPECT_EQ(0.0, waiting->cost);
  EXPECT_EQ(5u, waiting->depth);
  for (std::uint32_t position : {1u, 2u}) {
    std::swap(state.current, state.next);
    state.next.clear();
    strategy.get_search_vector(L"STE", 3, position, v);
    d->make_search_step(v, &strategy, L"STE"[position], position, state);
  }
  ASSERT_EQ(1u, state.next.size());
  EXPECT_EQ(0u, state.next[0].wait);
}

TEST(Dictionary_search, states_merge_above_100_keeping_the_lowest_penalty)
{
  auto d = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary(streets));
  Table_strategy strategy;
  strategy.skip = true;
  strategy.max_penalty = 10;
  Search_strategy::Vector v;
  strategy.get_search_vector(L"Q", 1, 0, v);
  v.characters.clear();
  for (std::size_t count : {100u, 101u}) {
    SCOPED_TRACE(count);
    Dictionary_impl::Search_state state;
    const auto root = d->tree()->get_root_node();
    state.current.push_back({root, 0, 0, 2, 0.0});
    state.current.push_back({root, 0, 0, 1, 0.0});
    while (state.current.size() < count)
      state.current.push_back({root, 0, 0, 3, 0.0});
    d->make_search_step(v, &strategy, L'Q', 0, state);
    if (count == 100) {
      EXPECT_EQ(100u, state.next.size());
    } else {
      ASSERT_EQ(1u, state.next.size());
      EXPECT_EQ(2u, state.next[0].penalty); // the penalty-1 state, skipped once
    }
  }
}

TEST(Dictionary_search, keys_by_id_in_order_and_again_after_clear_cache)
{
  const std::vector<std::wstring> keys = street_keys();
  auto d = build_dictionary(keys);
  ASSERT_EQ(keys.size(), d->num_keys());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (std::uint32_t id = 0; id < keys.size(); ++id) {
      const wchar_t* text = nullptr;
      ASSERT_TRUE(d->get_key_by_id(id, &text)) << id;
      ASSERT_EQ(keys[id], text) << id;
    }
    // Backwards, through the cache and the path.
    for (std::uint32_t id = static_cast<std::uint32_t>(keys.size()); id-- > 0;) {
      const wchar_t* text = nullptr;
      ASSERT_TRUE(d->get_key_by_id(id, &text));
      ASSERT_EQ(keys[id], text) << id;
    }
    d->clear_cache();
  }
  const wchar_t* text = nullptr;
  try {
    d->get_key_by_id(d->num_keys(), &text);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("Key id is out of range", e.what());
  }
}

TEST(Dictionary_search, a_path_that_does_not_end_at_its_key_is_an_invalid_tree)
{
  const struct {
    const char* what;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {"the end marker covers two keys", {1, 0, 1, 1, 0, 6, 0, 1, 0}},
      {"a child leads back to the root", {1, 0, 1, 1, 'A', 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto tree = std::make_shared<Dictionary_tree>();
    tree->initialize(std::make_shared<Vector_array>(c.words), true);
    Dictionary_impl d;
    d.initialize(tree, 3, nullptr);
    const wchar_t* text = nullptr;
    try {
      d.get_key_by_id(0, &text);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Invalid tree", e.what());
    }
  }
}

TEST(Dictionary_search, clones_answer_alike_with_their_own_state)
{
  auto origin = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary(streets));
  auto words = build_dictionary({L"MAIN", L"ST"});
  origin->set_words_dictionary(words, L" ", nullptr);
  origin->set_unmapped(true);
  origin->skip_leading_zeros = true;
  // Empty splitters are refused and the old links stay.
  EXPECT_THROW(origin->set_words_dictionary(nullptr, L"", nullptr), std::invalid_argument);
  EXPECT_EQ(words, origin->words_dictionary());
  EXPECT_EQ(L" ", origin->word_splitters());

  auto copy = std::dynamic_pointer_cast<Dictionary_impl>(origin->clone());
  ASSERT_NE(nullptr, copy);
  EXPECT_FALSE(copy->unmapped());
  EXPECT_TRUE(copy->skip_leading_zeros);
  EXPECT_EQ(origin->tree(), copy->tree());
  ASSERT_NE(nullptr, copy->words_dictionary());
  EXPECT_NE(words, copy->words_dictionary());
  EXPECT_EQ(L" ", copy->word_splitters());
  Exact_search_strategy exact;
  EXPECT_EQ(found(*origin, L"oak", exact), found(*copy, L"oak", exact));
  // The clone keeps its origin alive.
  std::weak_ptr<Dictionary_impl> watch = origin;
  origin.reset();
  EXPECT_FALSE(watch.expired());
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
