// The dictionary search over the writer's street keys (3000, and 200,000
// for the larger runs) against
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

#include <zlib.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using dictionary_test::street_keys;
using dictionary_test::Table_strategy;

std::set<std::uint32_t> found_set(Dictionary& d, const std::wstring& text,
                                  Search_strategy& strategy)
{
  const std::vector<std::uint32_t> ids = dictionary_test::found_ids(d, text, strategy);
  return std::set<std::uint32_t>(ids.begin(), ids.end());
}

// The fewest edits turning the input into the key under the search's
// edit model, or more than limit.
unsigned edit_distance(const std::wstring& input, const std::wstring& key, unsigned limit)
{
  const std::size_t n = input.size();
  const std::size_t m = key.size();
  const unsigned none = limit + 1;
  std::vector<std::vector<unsigned>> f(n + 1, std::vector<unsigned>(m + 1, none));
  f[0][0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= m; ++j) {
      const unsigned here = f[i][j];
      if (here > limit)
        continue;
      auto relax = [&](std::size_t a, std::size_t b, unsigned cost) {
        f[a][b] = std::min(f[a][b], here + cost);
      };
      relax(i + 1, j, 1);
      if (j < m)
        relax(i + 1, j + 1, input[i] == key[j] ? 0 : 1);
      if (j + 1 < m)
        relax(i + 1, j + 2, 1 + (input[i] == key[j + 1] ? 0 : 1));
    }
  }
  return f[n][m];
}

std::vector<std::wstring> large_street_keys()
{
  std::vector<std::wstring> keys;
  gzFile file = gzopen(index_test::data_path("dictionary_200000.txt.gz").c_str(), "rb");
  EXPECT_NE(nullptr, file);
  if (file == nullptr)
    return keys;
  char line[256];
  while (gzgets(file, line, sizeof line) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    keys.emplace_back(text.begin(), text.end());
  }
  gzclose(file);
  return keys;
}

struct Dictionary_oracle : ::testing::Test {
  std::vector<std::wstring> keys = street_keys();
  std::shared_ptr<Dictionary> d = build_dictionary(keys);
  std::uint32_t state = 0x9E3779B9u;

  std::uint32_t random(std::uint32_t below)
  {
    state = index_test::xorshift32(state);
    return state % below;
  }

  // A key with up to three random edits from the alphabet.
  std::wstring edited(const std::wstring& alphabet)
  {
    std::wstring text = keys[random(static_cast<std::uint32_t>(keys.size()))];
    for (std::uint32_t e = random(4); e > 0; --e) {
      const std::uint32_t at = random(static_cast<std::uint32_t>(text.size()) + 1);
      const wchar_t c = alphabet[random(static_cast<std::uint32_t>(alphabet.size()))];
      switch (random(3)) {
      case 0:
        text.insert(text.begin() + at, c);
        break;
      case 1:
        if (at < text.size())
          text.erase(text.begin() + at);
        break;
      default:
        if (at < text.size())
          text[at] = c;
      }
    }
    return text;
  }

  std::wstring alphabet() const
  {
    std::wstring all;
    for (const std::wstring& k : keys)
      all += k;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }

  // Every key within max edits of queries edited keys, found by the search
  // as by the edit distance over the whole list.
  void check_unit_cost(unsigned max, int queries)
  {
    SCOPED_TRACE(max);
    const std::wstring letters = alphabet();
    Table_strategy strategy;
    strategy.skip = true;
    strategy.insert = true;
    strategy.max_penalty = max;
    strategy.extra[0] = letters;
    for (int q = 0; q < queries; ++q) {
      const std::wstring text = edited(letters);
      std::set<std::uint32_t> expected;
      for (std::uint32_t id = 0; id < keys.size(); ++id) {
        // Each edit changes the length by one at most.
        const std::size_t a = text.size(), b = keys[id].size();
        if ((a > b ? a - b : b - a) > 2 * max)
          continue;
        if (edit_distance(text, keys[id], max) <= max)
          expected.insert(id);
      }
      ASSERT_EQ(expected, found_set(*d, text, strategy)) << std::string(text.begin(), text.end());
    }
  }

  void check_exact(int queries)
  {
    Exact_search_strategy exact;
    for (int q = 0; q < queries; ++q) {
      std::wstring text = keys[random(static_cast<std::uint32_t>(keys.size()))];
      if (q % 3 == 1 && !text.empty())
        text.pop_back();
      if (q % 3 == 2)
        text += L'S';
      const std::wstring folded = text;
      for (wchar_t& c : text)
        if (random(2) == 0)
          c = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(c)));
      const auto at = std::lower_bound(keys.begin(), keys.end(), folded);
      std::set<std::uint32_t> expected;
      if (at != keys.end() && *at == folded)
        expected.insert(static_cast<std::uint32_t>(at - keys.begin()));
      ASSERT_EQ(expected, found_set(*d, text, exact)) << std::string(text.begin(), text.end());
    }
  }
};

TEST_F(Dictionary_oracle, exact_strategy_is_case_folded_membership)
{
  check_exact(2000);
}

TEST_F(Dictionary_oracle, unit_cost_search_finds_the_keys_within_the_penalty)
{
  check_unit_cost(1, 150);
  check_unit_cost(2, 150);
}

TEST_F(Dictionary_oracle, two_hundred_thousand_keys)
{
  keys = large_street_keys();
  ASSERT_EQ(200000u, keys.size());
  ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  d = build_dictionary(keys);
  check_exact(2000);
  // Few fuzzy queries: each is checked against every key.
  check_unit_cost(1, 15);
  check_unit_cost(2, 4);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
