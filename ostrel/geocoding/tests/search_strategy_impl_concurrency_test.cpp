// The fuzzy cost model: search vectors per key position, the rebuild for a
// spelling sensitivity, substitution keys and edit costs, over small tables
// built here.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in search_strategy_impl_test.cpp.

#include <gtest/gtest.h>

#include "search_strategy_impl_fixture.h"

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

// Parses share a grammar's strategies: vectors with substitution keys,
// which the strategy remembers as it finds them, asked from eight threads
// at once give what one thread gets (ThreadSanitizer checks the rest).
TEST(Search_strategy_concurrency, vectors_with_substitutions_from_eight_threads_agree_with_one)
{
  Equivalency_table table;
  table.transitions.push_back(transition(L"st", L"street", 1, 95));
  table.transitions.push_back(transition(L"st", L"saint", 1, 85));
  table.transitions.push_back(transition(L"rd", L"road", 1, 95));
  table.transitions.push_back(transition(L"av", L"avenue", 1, 95));
  auto s = make(&table, nullptr, 80);
  std::vector<std::wstring> keys;
  for (int i = 0; i < 400; ++i) {
    std::wstring key = (i % 3 == 0 ? L"ST " : i % 3 == 1 ? L"RD " : L"AV ");
    key += static_cast<wchar_t>(L'A' + i % 26);
    key += static_cast<wchar_t>(0x4E00 + i);
    key += L" ST";
    keys.push_back(key);
  }
  using Vectors =
      std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::uint32_t>>>>;
  const auto all_vectors = [&](std::size_t from, std::size_t step) {
    Vectors out;
    Search_strategy::Vector v;
    for (std::size_t k = from; k < keys.size(); k += step)
      for (std::uint32_t p = 0; p < keys[k].size(); ++p) {
        s->get_search_vector(keys[k].c_str(), static_cast<std::uint32_t>(keys[k].size()), p, v);
        out.emplace_back(v.characters, v.substitutions);
      }
    return out;
  };
  const Vectors expected = all_vectors(0, 1);
  s->set_spelling_sensitivity(70, nullptr);
  s->set_spelling_sensitivity(80, nullptr); // a rebuild empties the memo
  std::vector<Vectors> got(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] { got[t] = all_vectors(0, 1); });
  for (std::thread& t : threads)
    t.join();
  for (std::size_t t = 0; t < 8; ++t)
    EXPECT_TRUE(got[t] == expected) << "thread " << t;
}

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
