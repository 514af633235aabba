// The node recycler under hash tables: a table keeps the order of elements
// it has on the heap's nodes through any history of inserts, erases,
// growth and clearing, nodes given back are taken again before new ones
// are cut, and the chunks go as soon as the last node is given back.
#include "map_renderer/node_recycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using Recycled_set =
    std::unordered_set<int, std::hash<int>, std::equal_to<int>, mr::Node_recycling_allocator<int>>;
using Recycled_map =
    std::unordered_map<int, std::shared_ptr<int>, std::hash<int>, std::equal_to<int>,
                       mr::Node_recycling_allocator<std::pair<const int, std::shared_ptr<int>>>>;

template <class Table>
std::vector<int> keys_in_order(const Table& table)
{
  std::vector<int> keys;
  for (const auto& entry : table) {
    if constexpr (std::is_same_v<typename Table::value_type, int>)
      keys.push_back(entry);
    else
      keys.push_back(entry.first);
  }
  return keys;
}

// Histories a label layer's tables go through: growing one at a time from
// a reserve, emptying in steps, refilling, growing past many rehashes, and
// erasing at random.
struct History {
  const char* name;
  float max_load_factor;
  std::size_t reserve;
  int rounds;
  int inserts;
  int erase_every;
  bool clear_between;
};

class Node_recycler_order : public testing::TestWithParam<History> {};

TEST_P(Node_recycler_order, a_table_walks_its_elements_as_on_the_heaps_nodes)
{
  const History h = GetParam();
  mr::Node_recycler nodes;
  Recycled_set recycled{mr::Node_recycling_allocator<int>(nodes)};
  std::unordered_set<int> plain;
  recycled.max_load_factor(h.max_load_factor);
  plain.max_load_factor(h.max_load_factor);
  recycled.reserve(h.reserve);
  plain.reserve(h.reserve);
  std::mt19937 rng(7);
  int next = 1;
  for (int round = 0; round < h.rounds; ++round) {
    for (int i = 0; i < h.inserts; ++i) {
      const int key = (rng() % 3 == 0) ? static_cast<int>(rng() % 5000) : next++;
      ASSERT_EQ(recycled.insert(key).second, plain.insert(key).second);
    }
    ASSERT_EQ(keys_in_order(recycled), keys_in_order(plain)) << h.name << " round " << round;
    std::vector<int> keys = keys_in_order(plain);
    for (std::size_t i = 0; i < keys.size(); i += h.erase_every) {
      recycled.erase(keys[i]);
      plain.erase(keys[i]);
    }
    ASSERT_EQ(keys_in_order(recycled), keys_in_order(plain)) << h.name << " round " << round;
    EXPECT_EQ(nodes.live_nodes(), recycled.size());
    if (h.clear_between) {
      recycled.clear();
      plain.clear();
    }
  }
  ASSERT_EQ(keys_in_order(recycled), keys_in_order(plain));
}

INSTANTIATE_TEST_SUITE_P(
    Histories, Node_recycler_order,
    testing::Values(History{"labels_join_and_leave", 1.0f, 10, 6, 700, 1, false},
                    History{"graphics_come_and_some_go", 1.0f, 10, 8, 400, 3, false},
                    History{"refilled_after_clearing", 1.0f, 0, 4, 300, 5, true},
                    History{"dense_buckets_random_erases", 4.0f, 0, 5, 900, 2, false}),
    [](const testing::TestParamInfo<History>& info) { return info.param.name; });

TEST(Node_recycler, nodes_given_back_are_taken_again_before_new_ones_are_cut)
{
  mr::Node_recycler nodes;
  Recycled_map table{Recycled_map::allocator_type(nodes)};
  for (int i = 0; i < 40; ++i)
    table.emplace(i, std::make_shared<int>(i));
  const std::size_t chunks = nodes.chunk_count();
  ASSERT_EQ(chunks, 2u) << "40 nodes fill the first chunk of 16 and part of the next of 32";
  // Emptied but one, refilled: the nodes given back serve again, though
  // the second chunk still has 8 never cut.
  std::set<const void*> freed;
  for (int i = 1; i < 40; ++i) {
    freed.insert(&*table.find(i));
    table.erase(i);
  }
  EXPECT_EQ(nodes.live_nodes(), 1u);
  EXPECT_EQ(nodes.chunk_count(), chunks);
  std::set<const void*> taken;
  for (int i = 100; i < 139; ++i)
    taken.insert(&*table.emplace(i, std::make_shared<int>(i)).first);
  EXPECT_EQ(taken, freed);
  EXPECT_EQ(nodes.chunk_count(), chunks);
  EXPECT_EQ(nodes.live_nodes(), 40u);
  for (const auto& [key, value] : table)
    EXPECT_EQ(*value, key) << "every value is in a node of its own";

  // The node freed last is the next one taken.
  const auto* before = &*table.find(105);
  table.erase(105);
  table.emplace(7, std::make_shared<int>(7));
  EXPECT_EQ(&*table.find(7), before);
}

TEST(Node_recycler, the_chunks_go_with_the_last_node_and_come_back_with_the_next)
{
  mr::Node_recycler nodes;
  {
    Recycled_set table{mr::Node_recycling_allocator<int>(nodes)};
    table.reserve(10);
    for (int i = 0; i < 100; ++i)
      table.insert(i);
    EXPECT_GT(nodes.chunk_count(), 0u);
    for (int i = 0; i < 99; ++i)
      table.erase(i);
    EXPECT_GT(nodes.chunk_count(), 0u) << "one node is still out";
    table.erase(99);
    EXPECT_EQ(nodes.live_nodes(), 0u);
    EXPECT_EQ(nodes.chunk_count(), 0u) << "an empty table keeps no nodes";
    // The bucket array, still the table's, is not the recycler's: it is
    // untouched by the chunks going.
    for (int i = 0; i < 20; ++i)
      table.insert(i * 7);
    EXPECT_EQ(table.size(), 20u);
    EXPECT_EQ(nodes.chunk_count(), 2u) << "16 nodes, then 32";
    table.clear();
    EXPECT_EQ(nodes.chunk_count(), 0u);
  }
  EXPECT_EQ(nodes.live_nodes(), 0u);
}

} // namespace

namespace {

namespace ka = Wexo_ostrel::Map_renderer::Kept_arrays;

// Large chunks are cut at the kept block at or below their planned bytes,
// so they hold fewer nodes than planned where the node size does not divide
// the block: every byte of every node must still lie inside its chunk. The
// nodes are written whole and read back (under AddressSanitizer each chunk
// is a heap block of exactly its bytes, so a node past it is reported);
// where blocks are kept, the chunks are found again among the waiting
// blocks once the recycler goes, and every node lies inside one of them.
TEST(Node_recycler, every_byte_of_every_node_of_a_large_chunk_lies_inside_it)
{
  for (const std::size_t node_size : {32u, 48u, 80u, 144u, 256u}) {
    ka::release_kept();
    constexpr std::size_t nodes_taken = 5000;
    std::vector<unsigned char*> nodes_out;
    {
      mr::Node_recycler nodes;
      ASSERT_TRUE(nodes.serves(node_size));
      for (std::size_t i = 0; i < nodes_taken; ++i) {
        auto* node = static_cast<unsigned char*>(nodes.take());
        for (std::size_t b = 0; b < node_size; ++b)
          node[b] = static_cast<unsigned char>(i * 7 + b);
        nodes_out.push_back(node);
      }
      for (std::size_t i = 0; i < nodes_taken; ++i)
        for (std::size_t b = 0; b < node_size; ++b)
          ASSERT_EQ(nodes_out[i][b], static_cast<unsigned char>(i * 7 + b))
              << node_size << "-byte node " << i << " byte " << b
              << ": written over by another node";
      for (unsigned char* node : nodes_out)
        nodes.give(node);
      EXPECT_EQ(nodes.chunk_count(), 0u);
    }
    if (!ka::pooled())
      continue;
    // The large chunks wait now; take them out. A node is wholly inside one
    // of them or wholly outside all (a small chunk's, from the heap).
    struct Block {
      const unsigned char* begin;
      std::size_t size;
    };
    std::vector<Block> chunks;
    for (std::size_t size = ka::smallest_kept; size <= ka::largest_kept; size *= 2)
      while (ka::kept_bytes() > 0) {
        const std::size_t before = ka::kept_bytes();
        void* const block = ka::take(size);
        if (ka::kept_bytes() == before) {
          ::operator delete(block); // none of this size waited: a new block
          break;
        }
        chunks.push_back({static_cast<const unsigned char*>(block), size});
      }
    ASSERT_FALSE(chunks.empty()) << node_size << ": no chunk of the kept sizes";
    std::size_t in_large = 0;
    for (const unsigned char* node : nodes_out)
      for (const Block& chunk : chunks) {
        const bool starts_inside = node >= chunk.begin && node < chunk.begin + chunk.size;
        const bool ends_inside =
            node + node_size > chunk.begin && node + node_size <= chunk.begin + chunk.size;
        if (starts_inside || ends_inside) {
          EXPECT_TRUE(starts_inside && ends_inside)
              << node_size << "-byte node at " << static_cast<const void*>(node)
              << " passes the end of its " << chunk.size << "-byte chunk";
          ++in_large;
        }
      }
    EXPECT_GT(in_large, nodes_taken / 2) << node_size << ": most nodes are in large chunks";
    for (const Block& chunk : chunks)
      ka::give(const_cast<unsigned char*>(chunk.begin), chunk.size);
    ka::release_kept();
  }
}

} // namespace
