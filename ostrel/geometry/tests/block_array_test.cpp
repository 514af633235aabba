// Dynamic and block arrays: inline storage, growth across blocks, strided
// copies, shifts and reversal.
#include "geometry/block_array.h"
#include "geometry/geometry_exception.h"

#include <gtest/gtest.h>
#include <climits>
#include <limits>
#include <utility>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

std::vector<int> contents(const Block_array<int>& a)
{
  std::vector<int> v;
  for (int i = 0; i < a.size(); ++i)
    v.push_back(a[i]);
  return v;
}

Block_array<int> iota_array(int block, int n)
{
  Block_array<int> a(block);
  for (int i = 0; i < n; ++i)
    a.add(i);
  return a;
}

// An array filled another way holds the storage and the values appending
// left in added (its one block lent room or not), and both grow alike.
void expect_as_added(Block_array<int>& other, Block_array<int>& added, bool lent)
{
  ASSERT_EQ(other.size(), added.size());
  ASSERT_EQ(other.block_count(), added.block_count());
  ASSERT_EQ(other.block_size(), added.block_size());
  if (added.block_count() > 0) {
    EXPECT_EQ(other.block(0).capacity(), added.block(0).capacity());
    EXPECT_EQ(other.block(0).is_unowned_(), lent);
  }
  EXPECT_EQ(contents(other), contents(added));
  for (int i = 0; i < 40; ++i) {
    added.add(i);
    other.add(i);
  }
  EXPECT_EQ(contents(other), contents(added));
  EXPECT_EQ(other.block_count(), added.block_count());
}

} // namespace

TEST(Dynamic_array, inline_and_heap_storage)
{
  Dynamic_array<int, 4> a;
  EXPECT_TRUE(a.is_inline());
  for (int i = 0; i < 4; ++i)
    a.add(i);
  EXPECT_TRUE(a.is_inline());
  a.add(4);
  EXPECT_FALSE(a.is_inline());
  Dynamic_array<int, 4> copy(a);
  EXPECT_EQ(copy.capacity(), (3 * 5 >> 1) + 1);
  a.resize(3);
  a.set_capacity(4);
  EXPECT_TRUE(a.is_inline());
  EXPECT_EQ(a[2], 2);
  EXPECT_THROW(a.resize(-1), Common::Invalid_argument_exception);
  a.resize(10, 7);
  EXPECT_EQ(a[9], 7);
  a.resize_limited(40, 1, 20);
  EXPECT_EQ(a.size(), 40);
}

// Assigning a copy over an array frees the heap storage it had (the leak
// checker reports the storage lost otherwise), whether the copy is inline
// or on the heap.
TEST(Dynamic_array, copy_assignment_frees_the_storage_it_replaces)
{
  Dynamic_array<double, 4> small;
  small.resize(2, 3.0);
  Dynamic_array<double, 4> large;
  large.resize(12, 4.0);
  Dynamic_array<double, 4> a;
  a.resize(20, 1.0);
  a = small;
  EXPECT_TRUE(a.is_inline());
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[1], 3.0);
  a.resize(30, 1.0);
  a = large;
  ASSERT_EQ(a.size(), 12);
  EXPECT_EQ(a[11], 4.0);
}

// Room grows by half again, held to what an int counts: for a geodesic
// figure at its cap of 2^30 - 1 points the growth of a copy had overflowed.
TEST(Dynamic_array, growth_stays_within_an_int)
{
  using A = Dynamic_array<int, 4>;
  const struct {
    long long n;
    int grown;
  } cases[] = {{0, 1},
               {10, 16},
               {715827882, 1073741824},
               {1073741823, 1610612735},
               {1431655765, std::numeric_limits<int>::max()},
               {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
  for (const auto& c : cases)
    EXPECT_EQ(A::grown_capacity(c.n), c.grown) << c.n;
}

// Arrays sized to more than some 715 million elements in one step, as the
// streams of a geodesic figure near its cap of 2^30 - 1 points are: their
// room grows within an int, where the growth of half again had overflowed
// and left the elements in the inline room. Plain elements are taken
// uninitialised, so only the last is written.
TEST(Dynamic_array, sizes_past_715_million_elements_are_given_their_room)
{
  for (const int n : {715827883, (1 << 30) - 1}) {
    SCOPED_TRACE(n);
    {
      Dynamic_array<char, 4> a;
      a.resize(n);
      ASSERT_EQ(a.size(), n);
      ASSERT_GE(a.capacity(), n);
      a[n - 1] = 'z';
      EXPECT_EQ(a.back(), 'z');
    }
    {
      Block_array<char> b(1 << 30);
      b.resize(n);
      ASSERT_EQ(b.size(), n);
      b[n - 1] = 'z';
      EXPECT_EQ(b[n - 1], 'z');
    }
  }
}

// Storage the array does not own is never freed or reallocated (a stack
// buffer here, which the address sanitizer reports if either happens), and
// whatever the array does next keeps the values.
TEST(Dynamic_array, unowned_storage_is_left_to_its_owner)
{
  double room[8];
  {
    Dynamic_array<double, 4> grown;
    grown.use_unowned_storage_(room, 8);
    EXPECT_TRUE(grown.is_unowned_());
    for (int i = 0; i < 8; ++i)
      grown.add(i);
    EXPECT_EQ(grown.data(), room);
    grown.add(8); // past the room: storage of its own
    EXPECT_FALSE(grown.is_unowned_());
    EXPECT_NE(grown.data(), room);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(grown[i], i);
  }
  {
    Dynamic_array<double, 4> moved_from;
    moved_from.use_unowned_storage_(room, 8);
    moved_from.resize(6, 2.5);
    Dynamic_array<double, 4> moved(std::move(moved_from));
    EXPECT_TRUE(moved.is_unowned_());
    EXPECT_EQ(moved.data(), room);
    moved.trim_excess(); // keeps the room it does not own
    EXPECT_EQ(moved.data(), room);
    moved.resize(3);
    moved.set_capacity(4); // back inline
    EXPECT_TRUE(moved.is_inline());
    EXPECT_EQ(moved[2], 2.5);
    moved.resize(20, 1.0); // heap storage taken after inline: owned
    EXPECT_FALSE(moved.is_unowned_());
  }
  {
    Dynamic_array<double, 4> assigned;
    assigned.resize(12, 1.0); // owned heap storage, freed by the assignment
    Dynamic_array<double, 4> source;
    source.use_unowned_storage_(room, 8);
    source.resize(5, 3.0);
    assigned = std::move(source);
    EXPECT_EQ(assigned.data(), room);
    Dynamic_array<double, 4> copy(assigned); // a copy owns its storage
    EXPECT_FALSE(copy.is_unowned_());
    EXPECT_EQ(copy[4], 3.0);
  }
  Block_array<double> blocks(16);
  EXPECT_FALSE(blocks.use_unowned_storage_(room, 4)); // inline room holds 4
  double wide[32];
  EXPECT_FALSE(blocks.use_unowned_storage_(wide, 32)); // more than a block
  ASSERT_TRUE(blocks.use_unowned_storage_(wide, 16));  // a whole block
  EXPECT_FALSE(blocks.use_unowned_storage_(room, 8));  // has its block
  for (int i = 0; i < 40; ++i)
    blocks.add(i);
  EXPECT_EQ(blocks.address_of(0), wide); // the first block stays in it
  EXPECT_EQ(blocks.block_count(), 3);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(blocks[i], i);
}

namespace {

// Counts the objects alive, so that an element ended twice or never shows.
struct Counted {
  static int alive;
  int value = 0;
  Counted() { ++alive; }
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(const Counted& x) : value(x.value) { ++alive; }
  Counted(Counted&& x) noexcept : value(x.value) { ++alive; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --alive; }
};
int Counted::alive = 0;

} // namespace

TEST(Dynamic_array, elements_live_once_through_every_change_of_storage)
{
  // Growing out of the inline room, growing on the heap, going back inline,
  // shrinking, copying and moving: each element is ended exactly once.
  Counted::alive = 0;
  {
    Dynamic_array<Counted, 2> a;
    for (int i = 0; i < 2; ++i)
      a.add(Counted(i));
    EXPECT_EQ(Counted::alive, 2);
    a.add(Counted(2)); // inline to heap
    EXPECT_FALSE(a.is_inline());
    EXPECT_EQ(Counted::alive, 3);
    a.resize(9); // heap to a larger heap block
    EXPECT_EQ(Counted::alive, 9);
    a.resize(2);
    a.set_capacity(2); // heap back to inline
    EXPECT_TRUE(a.is_inline());
    EXPECT_EQ(Counted::alive, 2);
    Dynamic_array<Counted, 2> copy(a);
    Dynamic_array<Counted, 2> moved(std::move(copy));
    EXPECT_EQ(Counted::alive, 4);
    a.set_capacity(5); // inline to heap again, by capacity alone
    EXPECT_EQ(Counted::alive, 4);
    EXPECT_EQ(a[1].value, 1);
    EXPECT_EQ(moved[1].value, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(Dynamic_array, block_list_keeps_inline_blocks_when_growing)
{
  Dynamic_array<Dynamic_array<int, 4>, 0> list;
  for (int k = 0; k < 50; ++k) {
    Dynamic_array<int, 4> block;
    for (int i = 0; i <= k % 7; ++i)
      block.add(k * 10 + i);
    list.add(block);
  }
  for (int k = 0; k < 50; ++k) {
    ASSERT_EQ(list[k].size(), k % 7 + 1);
    for (int i = 0; i <= k % 7; ++i)
      EXPECT_EQ(list[k][i], k * 10 + i);
    EXPECT_EQ(list[k].is_inline(), list[k].size() <= 4);
  }
  list.add(list[3]); // an element of this very list
  EXPECT_EQ(list[50][0], 30);
}

TEST(Block_array, resize_blocks_and_growth)
{
  Block_array<int> a(16);
  EXPECT_EQ(a.block_size(), 16);
  EXPECT_EQ(a.block_count(), 0);
  a.resize(32);
  EXPECT_EQ(a.block_count(), 2);
  EXPECT_EQ(a.block(1).size(), 16);
  a.resize(33);
  EXPECT_EQ(a.block_count(), 3);
  EXPECT_EQ(a.block(2).size(), 1);
  a.resize(0);
  EXPECT_EQ(a.block_count(), 0);
  EXPECT_THROW(a.resize(-1), Common::Invalid_argument_exception);
  EXPECT_EQ(Block_array<int>(3).block_size(), 4);
  EXPECT_EQ(Block_array<int>(65536).block_size(), 65536);
}

TEST(Block_array, block_size_is_the_power_of_two_that_holds_the_request)
{
  // Powers of two stay, one past takes the next; from 4 up to 2^30.
  const std::pair<int, int> cases[] = {
      {-1, 4},
      {0, 4},
      {1, 4},
      {4, 4},
      {5, 8},
      {8, 8},
      {9, 16},
      {32767, 32768},
      {32768, 32768},
      {32769, 65536},
      {1 << 29, 1 << 29},
      {(1 << 29) + 1, 1 << 30},
      {1 << 30, 1 << 30},
      {(1 << 30) + 1, 1 << 30},
      {INT_MAX, 1 << 30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Block_array<char>(c.first).block_size(), c.second) << "requested " << c.first;
}

TEST(Block_array, add_block_reserves_by_fill)
{
  const int b = 64;
  Block_array<int> a(b);
  a.resize(b);
  EXPECT_EQ(a.add_block_().capacity(), b / 4); // the second block
  Block_array<int> five(b);
  five.resize(5 * b);
  EXPECT_EQ(five.add_block_().capacity(), 5 * b / 4); // the sixth
  Block_array<int> six(b);
  six.resize(6 * b);
  EXPECT_EQ(six.add_block_().capacity(), b); // the seventh
}

TEST(Block_array, read_and_write_with_strides)
{
  Block_array<int> a = iota_array(4, 6); // a b c d e f = 0..5, across blocks of 4
  int out[6];
  a.read(0, out, 6, false, 2);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{4, 5, 2, 3, 0, 1}));
  a.read(0, out, 6, false, 1);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{5, 4, 3, 2, 1, 0}));
  a.read(0, out, 6, true, 1);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  const int src[4] = {9, 8, 7, 6};
  a.write(1, src, 4, false, 2);
  EXPECT_EQ(contents(a), (std::vector<int>{0, 7, 6, 9, 8, 5}));
}

TEST(Block_array, shift_uses_the_spare_tail)
{
  Block_array<int> a = iota_array(4, 8);
  a.shift(2, 3, 4); // live part 0..3, tail of 4 absorbs the gap
  EXPECT_EQ(a.size(), 8);
  EXPECT_EQ(a[5], 2);
  EXPECT_EQ(a[6], 3);
  Block_array<int> b = iota_array(4, 8);
  b.shift(2, 3, 1); // live part 0..6, the tail is too short
  EXPECT_EQ(b.size(), 10);
  EXPECT_EQ(b[9], 6);
  EXPECT_EQ(b[5], 2);
  EXPECT_THROW(b.shift(11, 1, 0), Common::Out_of_range_exception);
}

TEST(Block_array, reverse_clips_and_checks)
{
  Block_array<int> a = iota_array(4, 10);
  a.reverse(6, 8, 2); // clipped to 6..9
  EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 9, 6, 7}));
  Block_array<int> b = iota_array(4, 10);
  b.reverse(3, 1, 1);
  EXPECT_EQ(contents(b), contents(iota_array(4, 10)));
  EXPECT_THROW(b.reverse(10, 0, 1), Common::Out_of_range_exception);
  EXPECT_THROW(b.reverse(0, 5, 2), Common::Invalid_argument_exception);
}

// Tuples of three components straddle block boundaries when the block size is
// a power of two; reversing them must still swap whole tuples.
TEST(Block_array, reverse_three_component_tuples_across_blocks)
{
  const int n = 65536 + 400;    // crosses one block boundary of int blocks
  const int start = 65536 - 98; // 98 is not a multiple of 3
  const int count = 3 * 100;
  Block_array<int> a(65536);
  for (int i = 0; i < n; ++i)
    a.add(i);
  a.reverse(start, count, 3);
  for (int q = 0; q < 100; ++q)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(a[start + 3 * q + k], start + 3 * (99 - q) + k);
  EXPECT_EQ(a[start - 1], start - 1);
  EXPECT_EQ(a[start + count], start + count);
}

TEST(Block_array, copy_from_another_array_and_itself)
{
  Block_array<int> a = iota_array(4, 10);
  Block_array<int> b(16);
  b.resize(6);
  b.write(0, a, 3, 6, true, 1);
  EXPECT_EQ(contents(b), (std::vector<int>{3, 4, 5, 6, 7, 8}));
  b.write(0, a, 0, 6, false, 3);
  EXPECT_EQ(contents(b), (std::vector<int>{3, 4, 5, 0, 1, 2}));
  a.write(2, a, 0, 6, true, 1); // overlapping forward copy
  EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 0, 1, 2, 3, 4, 5, 8, 9}));
  EXPECT_THROW(a.write(2, a, 0, 6, false, 2), Common::Out_of_range_exception);

  Block_array<int> copy(a);
  EXPECT_EQ(copy.block_size(), 16);
  EXPECT_EQ(contents(copy), contents(a));
  Block_array<int> part(a, 3);
  EXPECT_EQ(contents(part), (std::vector<int>{0, 1, 0}));
}

// A size known up front takes one block of exactly that size; an array that
// already spans blocks keeps its blocks. Either way the values, later growth
// and copies behave as with any block size.
TEST(Block_array, exact_resize_takes_one_block)
{
  struct Case {
    int kept; // values added before the resize
    int n;
    int blocks;
    int block_size;
  };
  const Case cases[] = {
      {0, 0, 0, 16},    // nothing to hold
      {0, 10, 1, 16},   // within a block: the ordinary resize
      {0, 16, 1, 16},   // exactly one block
      {0, 17, 1, 32},   // one past: the block size widens
      {5, 100, 1, 128}, // a partial block keeps its values
      {20, 100, 7, 16}, // two blocks already: split as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kept " << c.kept << ", n " << c.n);
    Block_array<int> a = iota_array(16, c.kept);
    a.resize_exact(c.n);
    ASSERT_EQ(a.size(), c.n);
    EXPECT_EQ(a.block_count(), c.blocks);
    EXPECT_EQ(a.block_size(), c.block_size);
    if (c.blocks == 1 && c.n > 16) {
      EXPECT_EQ(a.block(0).capacity(), c.n);
    }
    for (int i = 0; i < c.kept; ++i)
      ASSERT_EQ(a[i], i);
    for (int i = c.kept; i < c.n; ++i)
      a[i] = i;
    for (int i = c.n; i < c.n + 40; ++i) // growth past the exact room
      a.add(i);
    std::vector<int> expected(static_cast<std::size_t>(c.n + 40));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(contents(a), expected);
    EXPECT_EQ(contents(Block_array<int>(a)), expected);
    a.shift(3, 2, 0); // opens a gap across the whole array
    EXPECT_EQ(a[5], 3);
    EXPECT_EQ(a[a.size() - 1], c.n + 39);
  }
}

// An empty array extended in one step holds what add() leaves: the same
// elements, blocks and capacity (the lent room where it has one), and
// grows on alike; arrays it cannot take so are refused unchanged.
// A stream read from storage is made at its length and then written; it
// must hold what appending the values to an empty array (lent the same
// room) leaves, and grow from there the same way.
TEST(Block_array, an_array_made_at_its_length_leaves_what_add_leaves)
{
  int room[2][16];
  struct Case {
    int n;
    bool lent;
  };
  const Case cases[] = {{0, false},  {1, false},  {4, false}, {5, false},
                        {11, false}, {16, false}, {5, true},  {16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << (c.lent ? " in lent room" : ""));
    std::vector<int> values(static_cast<std::size_t>(c.n));
    std::iota(values.begin(), values.end(), 100);
    Block_array<int> added(16);
    if (c.lent) {
      ASSERT_TRUE(added.use_unowned_storage_(room[0], c.n));
    }
    added.add(values.data(), c.n);
    Block_array<int> made(16, c.n, c.lent ? room[1] : nullptr);
    if (c.n > 0)
      std::copy(values.begin(), values.end(), made.address_of(0));
    expect_as_added(made, added, c.lent);
  }
  int small_room[4];
  EXPECT_THROW(Block_array<int>(16, 17, nullptr), Common::Invalid_argument_exception);
  EXPECT_THROW(Block_array<int>(16, -1, nullptr), Common::Invalid_argument_exception);
  EXPECT_THROW(Block_array<int>(16, 4, small_room), Common::Invalid_argument_exception);
}
