// Grammar dictionaries: storing texts with their items, exact and fuzzy
// look-ups and match enumerations (by hand and against the Python model
// of tools/grammar_dictionary_model.py), synonym groups, and concurrent
// readers.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in grammar_dictionary_test.cpp.

#include <gtest/gtest.h>

#include "grammar_dictionary_fixture.h"

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

TEST(Grammar_dictionary_concurrency, serves_eight_readers_at_once)
{
  const Random_texts texts(136);
  // As filled, and compacted (the exact look-ups then go through the index).
  for (const bool compacted : {false, true}) {
    Dict d;
    for (const std::wstring& t : texts.stored)
      d.add_string(t.c_str(), &one);
    if (compacted)
      d.compact();
    auto exact = std::make_shared<Exact_search_strategy>();
    std::vector<std::size_t> expected;
    for (const std::wstring& q : texts.queries) {
      Dict::Value* v = nullptr;
      expected.push_back((d.find(q.c_str(), &v) ? 1u : 0u) + all_matches(d, q.c_str()).size() +
                         (d._find(q.c_str(), exact, &v) ? 1u : 0u));
    }
    std::vector<std::size_t> mismatches(8, 0);
    std::vector<std::thread> readers;
    for (std::size_t r = 0; r < 8; ++r)
      readers.emplace_back([&, r] {
        for (std::size_t i = r; i < texts.queries.size(); i += 2) {
          const std::wstring& q = texts.queries[i];
          Dict::Value* v = nullptr;
          const std::size_t got = (d.find(q.c_str(), &v) ? 1u : 0u) +
                                  all_matches(d, q.c_str()).size() +
                                  (d._find(q.c_str(), exact, &v) ? 1u : 0u);
          if (got != expected[i])
            ++mismatches[r];
        }
      });
    for (std::thread& t : readers)
      t.join();
    EXPECT_EQ(std::vector<std::size_t>(8, 0), mismatches);
  }
}

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
