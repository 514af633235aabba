// Searches and attribute reads over the hand-written test dictionary: the
// committed expected names of each keyword, filter and text condition,
// literal matching of "%", "_" and quotes, the filters a search takes, the
// filter values and keywords offered, and the attributes of one symbol's
// row.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in dictionary_search_test.cpp.

#include <gtest/gtest.h>

#include "dictionary_search_fixture.h"

namespace {

// One dictionary serves every thread of the process: searches and
// attribute reads from several threads at once share its connection.
class Dictionary_search_concurrency : public Dictionary_search_test {};

TEST_F(Dictionary_search_concurrency, threads_search_and_read_one_dictionary_at_once)
{
  const auto expected = dictionary_test::expected();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      const auto search = dictionary_->create_search(); // one search per caller
      for (int round = 0; round < 20; ++round) {
        const auto& c =
            expected.searches[static_cast<std::size_t>((t + round) % expected.searches.size())];
        for (const auto& keyword : c.keywords)
          search->add_keyword(keyword);
        for (const auto& filter : c.filters)
          search->add_filter(filter.first, filter.second);
        std::vector<std::string> names;
        search->search(c.text, names);
        search->clear();
        std::string key;
        dictionary_->get_symbol_attribute("Armour Friend", rule::Symbol_dictionary::Key, key);
        if (names != c.names || key != "SFGPUCA----")
          ++wrong;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

} // namespace
