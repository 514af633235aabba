// Label classes: reading the label JSON with its defaults, the placement
// names and predicates, priorities, scale ranges, copying and ids,
// validity, and the stacking of long texts.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in label_class_test.cpp.

#include <gtest/gtest.h>

#include "label_class_fixture.h"

using label_fakes::Fake_symbol;

TEST(Label_class_concurrency, ids_are_unique_across_threads)
{
  constexpr int per_thread = 200;
  std::vector<std::vector<int>> ids(4);
  std::vector<std::thread> threads;
  for (auto& list : ids)
    threads.emplace_back([&list] {
      for (int i = 0; i < per_thread; ++i)
        list.push_back(L::Label_class_().get_id());
    });
  for (auto& t : threads)
    t.join();
  std::set<int> all;
  for (const auto& list : ids)
    all.insert(list.begin(), list.end());
  EXPECT_EQ(4u * per_thread, all.size());
  EXPECT_GT(*all.begin(), 0);
}
