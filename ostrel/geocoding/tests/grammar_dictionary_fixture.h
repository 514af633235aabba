// Fixtures shared by grammar_dictionary_test.cpp and grammar_dictionary_concurrency_test.cpp.
#pragma once

#include "engine/grammar_dictionary.h"

#include "engine/exact_search_strategy.h"
#include "engine/search_strategy_impl.h"
#include "equivalency_table_fixtures.h"
#include "grammar_test_support.h"
#include "model_output_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

using Dict = Grammar_dictionary<int>;

// Follows the next links from v and copies each item's value, in list order; a null v gives an
// empty vector.
inline std::vector<int> items_of(const Dict::Value* v)
{
  std::vector<int> out;
  for (; v != nullptr; v = v->next)
    out.push_back(*v->item);
  return out;
}

// Items are passed to add_string by address, so these are named objects that outlive the
// dictionaries built in the tests.
const int one = 1, two = 2, three = 3, four = 4;

// Every (end offset, items) that successive matches report from text.
inline std::vector<std::pair<std::ptrdiff_t, std::vector<int>>> all_matches(const Dict& d,
                                                                            const wchar_t* text)
{
  Dict::Match_handle h;
  // Both begin at text; match moves position, and the offsets below are measured from text.
  h.start = h.position = text;
  std::vector<std::pair<std::ptrdiff_t, std::vector<int>>> out;
  while (d.match(h)) {
    out.emplace_back(h.position - text, items_of(h.match->values));
    // Ends the loop at 1001 entries, so a match that kept returning true could not hang the test.
    if (out.size() > 1000)
      break;
  }
  return out;
}

// Random texts over a few letters (one of them outside ASCII) against a map
// of upper-cased texts.
struct Random_texts {
  std::vector<std::wstring> stored;
  std::vector<std::wstring> queries;
  explicit Random_texts(unsigned seed)
  {
    std::mt19937 rng(seed);
    const std::wstring letters = L"abAB \u00e9\u00c9Z";
    const auto text = [&](std::size_t max_length) {
      std::wstring t;
      // With max_length 6 this is rng() % 7, so lengths run from 0 to 6 and empty texts occur.
      const std::size_t n = rng() % (max_length + 1);
      for (std::size_t i = 0; i < n; ++i)
        t.push_back(letters[rng() % letters.size()]);
      return t;
    };
    for (int i = 0; i < 2000; ++i)
      stored.push_back(text(6));
    // Needs stored filled first, as it draws from it. Even indexes repeat a stored text, odd ones
    // may miss; a reader stepping by 2 sees just one kind.
    for (int i = 0; i < 10000; ++i)
      queries.push_back(i % 2 == 0 ? stored[rng() % stored.size()] : text(6));
  }
};

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
