// Matching a dictionary against the start of an input: value matching
// (key ends, prefixes, a missing last character, leading zeros, digits
// only, the empty input), word matching through a words dictionary, and
// the cache of results.
#include "engine/index/dictionary.h"

#include "dictionary_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using dictionary_test::Map_relationship;
using dictionary_test::Table_strategy;

struct Hit {
  std::wstring key;
  bool exact;
  double score;
  bool operator==(const Hit& o) const
  {
    return key == o.key && exact == o.exact && score == o.score;
  }
};

void PrintTo(const Hit& h, std::ostream* os)
{
  *os << std::string(h.key.begin(), h.key.end()) << (h.exact ? " exact " : " ") << h.score;
}

using Matches = std::vector<std::pair<std::uint32_t, std::vector<Hit>>>;

// Every match item as (length, hits in browser order); empty when match
// answers false.
Matches match(Dictionary& d, const std::wstring& text, Search_strategy& strategy,
              bool prefix_at_end = false, const bool* mask = nullptr, bool whole_value = false)
{
  std::shared_ptr<Match_results> result;
  Matches out;
  if (!d.match(text.c_str(), static_cast<std::uint32_t>(text.size()), mask, whole_value, &strategy,
               prefix_at_end, &result))
    return out;
  Match_result_item m;
  while (result->next(&m)) {
    std::vector<Hit> hits;
    Search_result_item item;
    while (m.records->next(&item)) {
      const wchar_t* key = nullptr;
      EXPECT_TRUE(d.get_key_by_id(item.id, &key));
      hits.push_back({key, item.exact, item.score});
    }
    out.emplace_back(m.end_position, hits);
  }
  return out;
}

TEST(Dictionary_match, value_matching_without_edits)
{
  auto d = build_dictionary({L"MAIN", L"MAINE"});
  Exact_search_strategy exact;
  EXPECT_EQ((Matches{{4, {{L"MAIN", true, 1.0}}}}), match(*d, L"MAIN ST", exact));
  EXPECT_EQ((Matches{{5, {{L"MAINE", true, 1.0}}}, {4, {{L"MAIN", true, 1.0}}}}),
            match(*d, L"MAINE", exact));
  d->clear_cache();
  EXPECT_EQ((Matches{{3, {{L"MAIN", true, 1.0}, {L"MAINE", true, 1.0}}}}),
            match(*d, L"MAI", exact, true));
  EXPECT_TRUE(match(*d, L"OAK", exact).empty());
}

TEST(Dictionary_match, a_missing_last_character_of_a_word)
{
  auto d = build_dictionary({L"MAINS"});
  Table_strategy strategy;
  strategy.last_skip = L"S";
  strategy.max_penalty = 1;
  EXPECT_EQ((Matches{{4, {{L"MAINS", false, 1.0 - 1.0 / 6}}}}), match(*d, L"MAIN", strategy));
  // Not where the character must match exactly.
  const bool mask[] = {false, false, false, true};
  d->clear_cache();
  EXPECT_TRUE(match(*d, L"MAIN", strategy, false, mask).empty());
}

TEST(Dictionary_match, standardised_spellings_lead_to_their_keys)
{
  // Keys: MAIN ST 0, SAINT PAUL 1, ST PETER 2; spellings: ST PAUL 0 -> 1,
  // ST PETERS 1 -> 2.
  auto d = build_dictionary({L"MAIN ST", L"SAINT PAUL", L"ST PETER"});
  d->set_stan_dictionary(
      build_dictionary({L"ST PAUL", L"ST PETERS"}),
      std::make_shared<Map_relationship>(std::vector<std::vector<std::uint32_t>>{{1}, {2}}));
  Exact_search_strategy exact;
  EXPECT_EQ((Matches{{7, {{L"SAINT PAUL", true, 1.0}}}}), match(*d, L"ST PAUL", exact));
  // Both sources at one length: the key's own match and a spelling's.
  EXPECT_EQ((Matches{{9, {{L"ST PETER", true, 1.0}}}, {8, {{L"ST PETER", true, 1.0}}}}),
            match(*d, L"ST PETERS", exact, false));
  // Value matching alone asks no spelling.
  std::shared_ptr<Match_results> result;
  EXPECT_FALSE(d->match(L"ST PAUL", 7, nullptr, true, &exact, false, &result));
}

TEST(Dictionary_match, results_are_kept_for_the_last_eight_texts)
{
  auto d = build_dictionary({L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I"});
  Table_strategy strategy;
  const std::vector<std::wstring> texts = {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"};
  for (const auto& t : texts)
    ASSERT_EQ(1u, match(*d, t, strategy).size());
  const int asked = strategy.vectors_asked;
  // Repeated: answered from the cache, whatever the strategy or prefix flag.
  Exact_search_strategy exact;
  EXPECT_EQ((Matches{{1, {{L"A", true, 1.0}}}}), match(*d, L"A", exact, true));
  EXPECT_EQ(asked, strategy.vectors_asked);
  // A ninth text replaces the oldest, A.
  match(*d, L"I", strategy);
  match(*d, L"B", strategy);
  EXPECT_EQ(asked + 1, strategy.vectors_asked);
  match(*d, L"A", strategy);
  EXPECT_EQ(asked + 2, strategy.vectors_asked);
  // After clear_cache everything is searched again.
  d->clear_cache();
  match(*d, L"C", strategy);
  EXPECT_EQ(asked + 3, strategy.vectors_asked);
}

TEST(Dictionary_match, a_shorter_length_of_a_kept_text_is_searched_again)
{
  auto d = build_dictionary({L"ST", L"STREET"});
  Exact_search_strategy exact;
  const wchar_t* text = L"STREET";
  std::shared_ptr<Match_results> result;
  ASSERT_TRUE(d->match(text, 6, nullptr, true, &exact, false, &result));
  // The first four characters cover "ST" only, never the six of STREET.
  ASSERT_TRUE(d->match(text, 4, nullptr, true, &exact, false, &result));
  std::vector<std::uint32_t> ends;
  Match_result_item m;
  while (result->next(&m))
    ends.push_back(m.end_position);
  EXPECT_EQ(std::vector<std::uint32_t>{2}, ends);
}

TEST(Dictionary_match, the_empty_input)
{
  auto empty_key = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary({L""}));
  Exact_search_strategy exact;
  EXPECT_TRUE(match(*empty_key, L"", exact).empty());
  empty_key->set_unmapped(true);
  EXPECT_EQ((Matches{{0, {{L"", true, 1.0}}}}), match(*empty_key, L"", exact));
  auto other = build_dictionary({L"", L"A"});
  other->set_unmapped(true);
  EXPECT_TRUE(match(*other, L"", exact).empty());
}

TEST(Dictionary_match, leading_zeros_and_digit_only_fields)
{
  auto zeros =
      std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary({L"0007", L"07B", L"7", L"70"}));
  zeros->skip_leading_zeros = true;
  Exact_search_strategy exact;
  EXPECT_EQ((Matches{{3, {{L"0007", true, 1.0}, {L"7", true, 1.0}}}}),
            match(*zeros, L"007", exact));

  auto digits = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary({L"12", L"12B"}));
  digits->digits_only = true;
  EXPECT_EQ((Matches{{2, {{L"12", true, 1.0}}}}), match(*digits, L"12B", exact));
}

// Keys and their words: word key ids AVE 0, MAIN 1, NORTH 2, OAK 3, ST 4.
struct Word_fixture {
  std::shared_ptr<Dictionary_impl> streets = std::dynamic_pointer_cast<Dictionary_impl>(
      build_dictionary({L"MAIN ST", L"NORTH MAIN ST", L"NORTH OAK AVE", L"OAK ST"}));
  Word_fixture()
  {
    auto words = build_dictionary({L"AVE", L"MAIN", L"NORTH", L"OAK", L"ST"});
    auto links = std::make_shared<Map_relationship>(
        std::vector<std::vector<std::uint32_t>>{{2}, {0, 1}, {1, 2}, {2, 3}, {0, 1, 3}});
    streets->set_words_dictionary(words, L" -", links);
  }
};

TEST(Dictionary_match, words_lead_to_the_keys_that_hold_them_all)
{
  Word_fixture f;
  Exact_search_strategy exact;
  EXPECT_EQ((Matches{{10, {{L"NORTH MAIN ST", false, 0.0}}},
                     {5, {{L"NORTH MAIN ST", false, 0.0}, {L"NORTH OAK AVE", false, 0.0}}}}),
            match(*f.streets, L"NORTH MAIN", exact));
  // A word without keys ends the word matches before it.
  EXPECT_EQ((Matches{{5, {{L"NORTH MAIN ST", false, 0.0}, {L"NORTH OAK AVE", false, 0.0}}}}),
            match(*f.streets, L"NORTH ELM MAIN", exact));
  // The value match joins the word match of its length.
  const Matches whole = match(*f.streets, L"OAK ST", exact);
  ASSERT_EQ(2u, whole.size());
  EXPECT_EQ(6u, whole[0].first);
  EXPECT_EQ((std::vector<Hit>{{L"OAK ST", true, 1.0}}), whole[0].second);
  EXPECT_EQ(3u, whole[1].first);
}

TEST(Dictionary_match, words_restore_skip_stay_and_read_the_mask_at_their_first_character)
{
  Word_fixture f;
  Table_strategy fuzzy;
  fuzzy.insert = true;
  fuzzy.max_penalty = 1;
  fuzzy.extra[0] = L"ABEIKLMNORSTVX";
  const Matches loose = match(*f.streets, L"NORTH MAXN", fuzzy);
  ASSERT_FALSE(loose.empty());
  EXPECT_EQ(10u, loose[0].first);
  EXPECT_TRUE(fuzzy.skip_stay);

  // MAXN starts at character 6: exact there, so no word key matches it.
  f.streets->clear_cache();
  bool mask[10] = {};
  mask[6] = true;
  const Matches strict = match(*f.streets, L"NORTH MAXN", fuzzy, false, mask);
  ASSERT_EQ(1u, strict.size());
  EXPECT_EQ(5u, strict[0].first);
}

TEST(Dictionary_match, separators_only_leave_value_matching)
{
  Word_fixture f;
  Exact_search_strategy exact;
  EXPECT_TRUE(match(*f.streets, L" - ", exact).empty());
  auto dashes = std::dynamic_pointer_cast<Dictionary_impl>(build_dictionary({L"--", L"MAIN"}));
  dashes->set_words_dictionary(
      build_dictionary({L"MAIN"}), L"-",
      std::make_shared<Map_relationship>(std::vector<std::vector<std::uint32_t>>{{1}}));
  EXPECT_EQ((Matches{{2, {{L"--", true, 1.0}}}}), match(*dashes, L"--", exact));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
