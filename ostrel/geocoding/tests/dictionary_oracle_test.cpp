// The dictionary search over the writer's 3000 street keys against
// brute-force oracles over the key list: case-folded equality for the
// exact strategy, and for a unit-cost strategy (every key character
// acceptable, skips and insertions allowed) an edit distance computed by
// dynamic programming under the same edits: a key character replaced, an
// input character dropped, or one key character inserted before an input
// character (never two in a row, never after the last input character).
#include "engine/index/dictionary.h"

#include "dictionary_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using dictionary_test::street_keys;
using dictionary_test::Table_strategy;

std::set<std::uint32_t> found_ids(Dictionary& d, const std::wstring& text, Search_strategy& strategy) {
  auto results = d.find(text.c_str(), static_cast<std::uint32_t>(text.size()), &strategy);
  std::set<std::uint32_t> ids;
  Search_result_item item;
  while (results->next(&item)) ids.insert(item.id);
  return ids;
}

// The fewest edits turning the input into the key under the search's
// edit model, or more than limit.
unsigned edit_distance(const std::wstring& input, const std::wstring& key, unsigned limit) {
  const std::size_t n = input.size();
  const std::size_t m = key.size();
  const unsigned none = limit + 1;
  std::vector<std::vector<unsigned>> f(n + 1, std::vector<unsigned>(m + 1, none));
  f[0][0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= m; ++j) {
      const unsigned here = f[i][j];
      if (here > limit) continue;
      auto relax = [&](std::size_t a, std::size_t b, unsigned cost) { f[a][b] = std::min(f[a][b], here + cost); };
      relax(i + 1, j, 1);
      if (j < m) relax(i + 1, j + 1, input[i] == key[j] ? 0 : 1);
      if (j + 1 < m) relax(i + 1, j + 2, 1 + (input[i] == key[j + 1] ? 0 : 1));
    }
  }
  return f[n][m];
}

struct Dictionary_oracle : ::testing::Test {
  std::vector<std::wstring> keys = street_keys();
  std::shared_ptr<Dictionary> d = build_dictionary(keys);
  std::uint32_t state = 0x9E3779B9u;

  std::uint32_t random(std::uint32_t below) {
    state = index_test::xorshift32(state);
    return state % below;
  }
};

TEST_F(Dictionary_oracle, exact_strategy_is_case_folded_membership) {
  Exact_search_strategy exact;
  const std::set<std::wstring> all(keys.begin(), keys.end());
  for (int q = 0; q < 2000; ++q) {
    std::wstring text = keys[random(static_cast<std::uint32_t>(keys.size()))];
    if (q % 3 == 1 && !text.empty()) text.pop_back();
    if (q % 3 == 2) text += L'S';
    std::wstring folded = text;
    for (wchar_t& c : text)
      if (random(2) == 0) c = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(c)));
    const std::set<std::uint32_t> ids = found_ids(*d, text, exact);
    const auto at = std::lower_bound(keys.begin(), keys.end(), folded);
    std::set<std::uint32_t> expected;
    if (at != keys.end() && *at == folded) expected.insert(static_cast<std::uint32_t>(at - keys.begin()));
    ASSERT_EQ(expected, ids) << std::string(text.begin(), text.end());
    ASSERT_EQ(expected.empty(), all.count(folded) == 0);
  }
}

TEST_F(Dictionary_oracle, unit_cost_search_finds_the_keys_within_the_penalty) {
  std::wstring alphabet;
  for (const std::wstring& k : keys) alphabet += k;
  std::sort(alphabet.begin(), alphabet.end());
  alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
  for (unsigned max : {1u, 2u}) {
    SCOPED_TRACE(max);
    Table_strategy strategy;
    strategy.skip = true;
    strategy.insert = true;
    strategy.max_penalty = max;
    strategy.extra[0] = alphabet;
    for (int q = 0; q < 150; ++q) {
      // A key with up to three random edits.
      std::wstring text = keys[random(static_cast<std::uint32_t>(keys.size()))];
      for (std::uint32_t e = random(4); e > 0; --e) {
        const std::uint32_t at = random(static_cast<std::uint32_t>(text.size()) + 1);
        const wchar_t c = alphabet[random(static_cast<std::uint32_t>(alphabet.size()))];
        switch (random(3)) {
        case 0:
          text.insert(text.begin() + at, c);
          break;
        case 1:
          if (at < text.size()) text.erase(text.begin() + at);
          break;
        default:
          if (at < text.size()) text[at] = c;
        }
      }
      std::set<std::uint32_t> expected;
      for (std::uint32_t id = 0; id < keys.size(); ++id)
        if (edit_distance(text, keys[id], max) <= max) expected.insert(id);
      ASSERT_EQ(expected, found_ids(*d, text, strategy)) << std::string(text.begin(), text.end());
    }
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
