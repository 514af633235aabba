// Pooled singly linked lists and the fixed-bucket hash table built on them.
#include "index/index_hash_table.h"
#include "index/index_multi_list.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

std::vector<int> elements(const Index_multi_list& lists, int list)
{
  std::vector<int> out;
  for (int n = lists.get_first(list); n != -1; n = lists.get_next(n))
    out.push_back(lists.get_element(n));
  return out;
}

// Elements hash to themselves.
class Identity_hash final : public Index_hash_table::Hash_function {
public:
  int get_hash(int element) const override { return element; }
  bool equal(int a, int b) const override { return a == b; }
  int get_hash(void* key) const override { return *static_cast<int*>(key); }
  bool equal(void* key, int element) const override { return *static_cast<int*>(key) == element; }
};

} // namespace

TEST(Index_multi_list, concatenation_and_tail_deletion_keep_the_tail_usable)
{
  Index_multi_list lists;
  int a = lists.create_list();
  int b = lists.create_list();
  int c = lists.create_list();
  // Newest first in the list of lists.
  EXPECT_EQ(lists.get_first_list(), c);
  EXPECT_EQ(lists.get_next_list(c), b);
  EXPECT_EQ(lists.get_next_list(b), a);
  EXPECT_EQ(lists.get_next_list(a), -1);

  lists.add_element(a, 1);
  int last = lists.add_element(a, 2);
  lists.delete_element(a, last);
  lists.add_element(a, 3); // must link behind 1, the new tail
  EXPECT_EQ(elements(lists, a), (std::vector<int>{1, 3}));

  // An empty first list takes over the second's nodes; an empty second is
  // only freed and leaves the list of lists.
  lists.add_element(b, 7);
  lists.add_element(b, 8);
  int empty = lists.create_list();
  EXPECT_EQ(lists.concatenate_lists(empty, b), empty);
  EXPECT_EQ(elements(lists, empty), (std::vector<int>{7, 8}));
  lists.add_element(empty, 9);
  EXPECT_EQ(elements(lists, empty), (std::vector<int>{7, 8, 9}));
  lists.concatenate_lists(a, c);
  EXPECT_EQ(elements(lists, a), (std::vector<int>{1, 3}));
  std::vector<int> remaining;
  for (int l = lists.get_first_list(); l != -1; l = lists.get_next_list(l))
    remaining.push_back(l);
  EXPECT_EQ(remaining, (std::vector<int>{empty, a}));

  lists.delete_list(empty);
  lists.delete_list(a);
  EXPECT_TRUE(lists.is_empty());
}

TEST(Index_hash_table, buckets_are_shared_and_the_filter_answers_absent_hashes)
{
  Index_hash_table table(3, std::make_shared<Identity_hash>());
  int n1 = table.add_element(1);
  table.add_element(4);
  table.add_element(7);
  // 1, 4 and 7 share bucket 1; the bucket is walked in insertion order.
  EXPECT_EQ(table.get_first_in_bucket(4), n1);
  std::vector<int> bucket;
  for (int n = table.get_first_in_bucket(1); n != -1; n = table.get_next_in_bucket(n))
    bucket.push_back(table.get_element(n));
  EXPECT_EQ(bucket, (std::vector<int>{1, 4, 7}));
  // One filter word of 32 bits: hash 10 maps to bucket 1 but its bit is clear.
  EXPECT_EQ(table.get_first_in_bucket(10), -1);

  int key = 4;
  EXPECT_EQ(table.get_element(table.find_node(&key)), 4);
  table.add_element(4);
  table.delete_element(4); // every node holding 4 goes
  bucket.clear();
  for (int n = table.get_first_in_bucket(1); n != -1; n = table.get_next_in_bucket(n))
    bucket.push_back(table.get_element(n));
  EXPECT_EQ(bucket, (std::vector<int>{1, 7}));
  table.delete_node(table.find_node(1));
  table.delete_element(7);
  EXPECT_EQ(table.get_first_in_bucket(1), -1);
}

TEST(Index_hash_table, refuses_zero_buckets_and_deletion_from_an_empty_bucket)
{
  using Wexo_ostrel::Common::Invalid_argument_exception;
  auto hash = std::make_shared<Identity_hash>();
  EXPECT_THROW(Index_hash_table(0, hash), Invalid_argument_exception);
  EXPECT_THROW(Index_hash_table(-2, hash), Invalid_argument_exception);
  Index_hash_table table(5, hash);
  EXPECT_THROW(table.delete_element(3), Invalid_argument_exception);
}
