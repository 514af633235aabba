// Indexed doubly linked lists: links both ways, chain of lists, reuse.
#include "index/index_multi_dc_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

// The list's data front to back, checking the back links on the way.
std::vector<int> contents(const Index_multi_dc_list& lists, int list)
{
  std::vector<int> out;
  // The first node's back link must be -1, the same value that ends the forward walk.
  int prev = -1;
  for (int n = lists.get_first(list); n != -1; n = lists.get_next(n)) {
    EXPECT_EQ(lists.get_prev(n), prev);
    out.push_back(lists.get_data(n));
    prev = n;
  }
  // After the walk prev is the last node visited, or -1 for an empty list, so this holds in both
  // cases.
  EXPECT_EQ(lists.get_last(list), prev);
  EXPECT_EQ(lists.get_list_size(list), static_cast<int>(out.size()));
  return out;
}

} // namespace

TEST(Index_multi_dc_list, inserts_and_deletes_keep_both_links)
{
  Index_multi_dc_list lists;
  int l = lists.create_list(7);
  EXPECT_TRUE(lists.is_empty(l));
  int b = lists.add_element(l, 2);
  EXPECT_EQ(lists.get_first(l), b);
  EXPECT_EQ(lists.get_last(l), b);
  int a = lists.insert_element(l, b, 1); // before the first
  int d = lists.add_element(l, 4);
  int c = lists.insert_element(l, d, 3); // before a middle node
  EXPECT_EQ(contents(lists, l), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lists.get_first(l), a);

  // Deletion returns the node that followed, or -1 at the tail, so a loop can delete and go on
  // without reading a freed node.
  EXPECT_EQ(lists.delete_element(l, c), d);
  EXPECT_EQ(lists.delete_element(l, d), -1);
  EXPECT_EQ(lists.delete_element(l, a), b);
  EXPECT_EQ(contents(lists, l), (std::vector<int>{2}));
  // Removing the only node resets both ends to -1, but the list itself and its data 7 remain.
  EXPECT_EQ(lists.delete_element(l, b), -1);
  EXPECT_EQ(lists.get_first(l), -1);
  EXPECT_EQ(lists.get_last(l), -1);
  EXPECT_EQ(lists.get_list_size(l), 0);
  EXPECT_EQ(lists.get_list_data(l), 7);
}

TEST(Index_multi_dc_list, chain_of_lists_is_newest_first)
{
  Index_multi_dc_list lists(true);
  int l1 = lists.create_list(1);
  int l2 = lists.create_list(2);
  int l3 = lists.create_list(3);
  EXPECT_EQ(lists.get_first_list(), l3);
  EXPECT_EQ(lists.get_next_list(l3), l2);
  int n = lists.add_element(l2, 5);
  EXPECT_EQ(lists.get_list(n), l2);

  EXPECT_EQ(lists.delete_list(l3), l2); // the head: the next becomes head
  EXPECT_EQ(lists.get_first_list(), l2);
  // l1 was created first and so ends the chain; its removal must also cut the link from l2.
  EXPECT_EQ(lists.delete_list(l1), -1); // the last of the chain
  EXPECT_EQ(lists.get_next_list(l2), -1);
  // l2 still holds a node here, so clear must release nodes along with lists.
  lists.clear();
  EXPECT_TRUE(lists.is_empty());
  EXPECT_EQ(lists.get_node_count(), 0);
  EXPECT_EQ(lists.get_first_list(), -1);
}

TEST(Index_multi_dc_list, freed_node_is_handed_out_again)
{
  Index_multi_dc_list lists;
  int l = lists.create_list(0);
  lists.add_element(l, 1);
  int mid = lists.add_element(l, 2);
  lists.add_element(l, 3);
  lists.delete_element(l, mid);
  // The new element gets the handle of the deleted one, so a handle kept after deletion can name
  // another element. Order follows the links, not the handle numbers: 4 comes last.
  EXPECT_EQ(lists.add_element(l, 4), mid);
  EXPECT_EQ(contents(lists, l), (std::vector<int>{1, 3, 4}));
  // Clearing one list frees its nodes but keeps the list handle usable.
  lists.clear(l);
  EXPECT_TRUE(lists.is_empty(l));
  EXPECT_EQ(lists.get_node_count(), 0);
}
