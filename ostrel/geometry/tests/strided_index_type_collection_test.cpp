// Record pool: reuse order, block layout, liveness of handles.
#include "index/strided_index_type_collection.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel::Geometry;

TEST(Strided_index_type_collection, fresh_records_fill_one_block_and_read_minus_one)
{
  Strided_index_type_collection pool(3);
  EXPECT_EQ(pool.capacity(), 0);
  int a = pool.new_element();
  EXPECT_EQ(pool.element_to_index(a), 0);
  EXPECT_EQ(pool.capacity(), 16384); // 65536 ints in records of 3 fields and an index slot
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(pool.get_field(a, f), -1);
  EXPECT_TRUE(Strided_index_type_collection::is_valid_element(a));
}

TEST(Strided_index_type_collection, freed_records_come_back_last_first_with_fields_cleared)
{
  Strided_index_type_collection pool(2);
  std::vector<int> h;
  for (int i = 0; i < 5; ++i)
    h.push_back(pool.new_element());
  pool.set_field(h[1], 0, 11);
  pool.set_field(h[3], 1, 33);

  // The last record gives its index back without the free list.
  pool.delete_element(h[4]);
  EXPECT_EQ(pool.new_element(), h[4]);

  pool.delete_element(h[1]);
  pool.delete_element(h[3]);
  EXPECT_EQ(pool.size(), 3);
  int first = pool.new_element();
  int second = pool.new_element();
  EXPECT_EQ(first, h[3]);
  EXPECT_EQ(second, h[1]);
  EXPECT_EQ(pool.element_to_index(second), 1);
  EXPECT_EQ(pool.get_field(first, 1), -1);
  EXPECT_EQ(pool.get_field(second, 0), -1);
  EXPECT_EQ(pool.size(), 5);
}

TEST(Strided_index_type_collection, records_across_blocks_keep_their_fields)
{
  // Stride 11 leaves 65536 mod 12 ints unused at each block end; records
  // must never straddle that gap.
  Strided_index_type_collection pool(11);
  std::vector<int> h;
  for (int i = 0; i < 20000; ++i) {
    h.push_back(pool.new_element());
    for (int f = 0; f < 11; ++f)
      pool.set_field(h.back(), f, i * 16 + f);
  }
  for (int i = 0; i < 20000; ++i)
    for (int f = 0; f < 11; ++f)
      ASSERT_EQ(pool.get_field(h[i], f), i * 16 + f) << i;
  // Removing the tail in decreasing order and adding again reuses the
  // records of the next fresh index, back in the first block.
  for (int i = 19999; i >= 5000; --i)
    pool.delete_element(h[i]);
  EXPECT_EQ(pool.new_element(), h[5000]);
}

TEST(Strided_index_type_collection, delete_all_restarts_numbering)
{
  Strided_index_type_collection pool(4);
  int a = pool.new_element();
  pool.new_element();
  pool.delete_all(false);
  EXPECT_EQ(pool.size(), 0);
  EXPECT_GT(pool.capacity(), 0);
  EXPECT_EQ(pool.new_element(), a);
  pool.delete_all(true);
  EXPECT_EQ(pool.capacity(), 0);
  EXPECT_EQ(pool.estimate_memory_size(), 40);
}

TEST(Strided_index_type_collection, capacity_rounds_up_to_whole_blocks)
{
  Strided_index_type_collection pool(3); // 16384 records a block
  pool.set_capacity(16384 * 2);
  EXPECT_EQ(pool.capacity(), 16384 * 2);
  pool.set_capacity(16384 * 2 + 1);
  EXPECT_EQ(pool.capacity(), 16384 * 3);
  pool.set_capacity(5);
  EXPECT_EQ(pool.capacity(), 16384 * 3);
}

TEST(Strided_index_type_collection, liveness_and_markers)
{
  Strided_index_type_collection pool(3);
  int a = pool.new_element();
  int b = pool.new_element();
  pool.new_element();
  pool.delete_element(b);
  EXPECT_TRUE(pool.is_live_element(a));
  EXPECT_FALSE(pool.is_live_element(b));
  for (int bad : {-1, 0, 1000, Strided_index_type_collection::impossible_index_2(),
                  Strided_index_type_collection::impossible_index_3()})
    EXPECT_FALSE(pool.is_live_element(bad)) << bad;
  for (int marker : {-1, 0, Strided_index_type_collection::impossible_index_2(),
                     Strided_index_type_collection::impossible_index_3()})
    EXPECT_FALSE(Strided_index_type_collection::is_valid_element(marker)) << marker;
  EXPECT_NE(Strided_index_type_collection::impossible_index_2(),
            Strided_index_type_collection::impossible_index_3());
}

TEST(Strided_index_type_collection, a_pool_on_given_back_blocks_starts_clean)
{
  // The blocks of a dropped pool serve the next one: nothing the first one
  // wrote may show through, neither as fields nor as live handles.
  std::vector<int> handles;
  {
    Strided_index_type_collection first(3);
    for (int i = 0; i < 40000; ++i) {
      handles.push_back(first.new_element());
      for (int f = 0; f < 3; ++f)
        first.set_field(handles.back(), f, i);
    }
  }
  Strided_index_type_collection second(3);
  int a = second.new_element();
  int b = second.new_element();
  second.delete_element(a);
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(second.get_field(b, f), -1);
  for (int h : {handles[0], handles[2], handles[20000], handles[39999]})
    EXPECT_FALSE(second.is_live_element(h)) << h;
  EXPECT_EQ(second.new_element(), a);
  second.delete_all(true);
  EXPECT_EQ(second.capacity(), 0);
  EXPECT_EQ(second.new_element(), a);
}
