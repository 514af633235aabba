// Treap: order, threaded list, unique insertion, bounds, deletions with and
// without balancing, against a sorted vector.
#include "index/treap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

// Treats the stored elements themselves as the sort keys and counts the notifications it gets from
// the treap. The counters move only if callbacks are switched on in the constructor.
class Int_comparator : public Treap::Comparator {
public:
  explicit Int_comparator(bool callbacks = false) : Treap::Comparator(callbacks) {}
  int compare(const Treap& treap, int element, int node) override
  {
    int other = treap.get_element(node);
    // Compares instead of subtracting, so that distant integers cannot overflow. The second
    // argument is a node handle, which must be turned into its element first.
    return element < other ? -1 : element > other ? 1 : 0;
  }
  void on_add_unique_element_failed(int) override { ++failures; }
  void on_delete(int) override { ++deletes; }
  int failures = 0;
  int deletes = 0;
};

// Lets a search look for a value that is not stored in the treap. The sign is that of the key
// relative to the node, the same direction as in Int_comparator.
class Key : public Treap::Moniker_comparator {
public:
  explicit Key(int k) : m_key(k) {}
  int compare(const Treap& treap, int node) override
  {
    int e = treap.get_element(node);
    return m_key < e ? -1 : m_key > e ? 1 : 0;
  }

private:
  int m_key;
};

// Walks the threaded list forwards and checks the back link at every step, so both directions are
// verified in one pass. Passing -1 as the treap means the default one.
std::vector<int> in_order(const Treap& t, int treap)
{
  std::vector<int> out;
  int prev = -1;
  for (int n = t.get_first(treap); n != -1; n = t.get_next(n)) {
    EXPECT_EQ(t.get_prev(n), prev);
    out.push_back(t.get_element(n));
    prev = n;
  }
  // For an empty treap prev is still -1 here, which is what get_last must return.
  EXPECT_EQ(t.get_last(treap), prev);
  EXPECT_EQ(t.size(treap), static_cast<int>(out.size()));
  return out;
}

// Checks the tree links and the heap order below node; returns the count.
int check_tree(const Treap& t, int node, bool heap)
{
  // An empty subtree counts as zero, which also covers the root of an empty treap.
  if (node == -1)
    return 0;
  for (int child : {t.get_left(node), t.get_right(node)}) {
    if (child == -1)
      continue;
    EXPECT_EQ(t.get_parent(child), node);
    // Smaller priorities sit nearer the root, and ties are allowed. The caller turns this off for
    // treaps built without balancing, where priorities do not shape the tree.
    if (heap) {
      EXPECT_LE(t.get_priority(node), t.get_priority(child));
    }
  }
  // Compares a node with its direct children only, and lets equal elements sit on either side. The
  // order of the whole sequence is checked by in_order.
  if (t.get_left(node) != -1) {
    EXPECT_LE(t.get_element(t.get_left(node)), t.get_element(node));
  }
  if (t.get_right(node) != -1) {
    EXPECT_GE(t.get_element(t.get_right(node)), t.get_element(node));
  }
  return 1 + check_tree(t, t.get_left(node), heap) + check_tree(t, t.get_right(node), heap);
}

} // namespace

TEST(Treap, default_treap_is_created_by_the_first_insertion)
{
  Treap t;
  t.set_comparator(std::make_shared<Int_comparator>());
  // Queries on the default treap must work before it exists, giving -1 for nodes and 0 for the
  // size. The same answers are expected again after the last deletion.
  EXPECT_EQ(t.get_root(-1), -1);
  EXPECT_EQ(t.get_first(-1), -1);
  EXPECT_EQ(t.size(-1), 0);
  int n1 = t.add_element(1, -1);
  int n2a = t.add_element(2, -1);
  int n3 = t.add_element(3, -1);
  int n2b = t.add_element(2, -1);
  EXPECT_EQ(in_order(t, -1), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(t.get_next(n2a), n2b); // equal elements go after the present ones
  EXPECT_EQ(t.get_next(n2b), n3);
  EXPECT_EQ(t.get_prev(n2a), n1);
  t.delete_node(n1, -1);
  t.delete_node(n2a, -1);
  t.delete_node(n2b, -1);
  t.delete_node(n3, -1);
  EXPECT_EQ(t.get_root(-1), -1);
  EXPECT_EQ(t.get_first(-1), -1);
  EXPECT_EQ(t.get_last(-1), -1);
  EXPECT_EQ(t.size(-1), 0);
}

TEST(Treap, unique_insertion_reports_the_present_node)
{
  for (bool callbacks : {false, true}) {
    Treap t;
    auto cmp = std::make_shared<Int_comparator>(callbacks);
    t.set_comparator(cmp);
    int treap = t.create_treap(42);
    EXPECT_EQ(t.get_treap_data(treap), 42);
    t.add_unique_element(5, treap);
    int present = t.add_unique_element(7, treap);
    // A rejected duplicate gives -1 and leaves the size at 2; the node that blocked it is then
    // available from get_duplicate_element, with callbacks on or off.
    EXPECT_EQ(t.add_unique_element(7, treap), -1);
    EXPECT_EQ(t.size(treap), 2);
    EXPECT_EQ(t.get_duplicate_element(treap), present);
    EXPECT_EQ(cmp->failures, callbacks ? 1 : 0);
  }
}

TEST(Treap, bound_searches_find_the_neighbours)
{
  Treap t;
  t.set_comparator(std::make_shared<Int_comparator>());
  int treap = t.create_treap(0);
  std::map<int, int> node_of;
  for (int v : {10, 20, 30, 40})
    node_of[v] = t.add_element(v, treap);
  // The lower bound is the greatest element not above the key, the upper bound the smallest not
  // below it, unlike std::lower_bound. Key 25 gives 20 and 30, while 30 gives itself twice.
  struct Case {
    int key;
    int lower; // -1: none
    int upper;
  };
  for (const Case& c : {Case{5, -1, 10}, Case{45, 40, -1}, Case{25, 20, 30}, Case{30, 30, 30}}) {
    Key k(c.key);
    int lo = t.search_lower_bound(k, treap);
    int up = t.search_upper_bound(k, treap);
    EXPECT_EQ(lo, c.lower == -1 ? -1 : node_of[c.lower]) << c.key;
    EXPECT_EQ(up, c.upper == -1 ? -1 : node_of[c.upper]) << c.key;
  }
  EXPECT_EQ(t.search(20, treap), node_of[20]);
  EXPECT_EQ(t.search(21, treap), -1);
}

// Random insertions and deletions in several treaps of one pool, with
// balancing on and off: order, links, heap property and node handles hold.
TEST(Treap, random_operations_match_a_sorted_vector)
{
  for (bool balancing : {true, false}) {
    Treap t;
    auto cmp = std::make_shared<Int_comparator>(true);
    t.set_comparator(cmp);
    t.set_balancing(balancing);
    std::mt19937 rng(balancing ? 3 : 4);
    // Only 51 distinct values over 3000 steps, so long runs of equal elements are certain.
    std::uniform_int_distribution<int> value(0, 50);
    int treaps[2] = {t.create_treap(0), t.create_treap(1)};
    std::vector<std::pair<int, int>> live[2]; // (node, element)
    int deletes = 0;
    for (int step = 0; step < 3000; ++step) {
      int k = step % 2;
      // The empty test must come first: it forces an insertion and keeps the modulo below from
      // dividing by zero. Otherwise about two steps in three insert.
      if (live[k].empty() || rng() % 3 != 0) {
        int v = value(rng);
        live[k].push_back({t.add_element(v, treaps[k]), v});
      } else {
        size_t i = rng() % live[k].size();
        t.delete_node(live[k][i].first, treaps[k]);
        ++deletes;
        live[k].erase(live[k].begin() + static_cast<long>(i));
      }
      // A full check is costly, so it runs every 97 steps and on the last nine. Both treaps are
      // checked, because a change to one must not disturb the other in the shared pool.
      if (step % 97 == 0 || step > 2990) {
        for (int j = 0; j < 2; ++j) {
          std::vector<int> expect;
          for (auto& p : live[j]) {
            // Handles must survive the insertions and deletions of other nodes.
            ASSERT_EQ(t.get_element(p.first), p.second);
            expect.push_back(p.second);
          }
          std::sort(expect.begin(), expect.end());
          ASSERT_EQ(in_order(t, treaps[j]), expect);
          ASSERT_EQ(check_tree(t, t.get_root(treaps[j]), balancing),
                    static_cast<int>(expect.size()));
          if (t.get_root(treaps[j]) != -1) {
            ASSERT_EQ(t.get_parent(t.get_root(treaps[j])), -1);
          }
        }
      }
    }
    EXPECT_EQ(cmp->deletes, deletes);
    if (balancing) {
      // Each treap ends near 500 elements (1500 steps, two insertions per deletion). A perfect
      // tree would need 9 levels, so 40 leaves ample room yet catches a degenerate one.
      EXPECT_LT(t.get_max_depth(treaps[0]), 40);
    }
  }
}

TEST(Treap, insertion_between_known_neighbours)
{
  Treap t;
  t.set_comparator(std::make_shared<Int_comparator>());
  int treap = t.create_treap(0);
  // nodes[i] holds the element 10 * i, so nodes[2] and nodes[3] are 20 and 30.
  std::vector<int> nodes;
  for (int v = 0; v < 100; v += 10)
    nodes.push_back(t.add_element(v, treap));
  // Between 20 and 30, and at both ends.
  int mid = t.add_element_at_position(nodes[2], nodes[3], 25, false, true, treap);
  EXPECT_EQ(t.get_prev(mid), nodes[2]);
  EXPECT_EQ(t.get_next(mid), nodes[3]);
  // A neighbour of -1 means there is none on that side.
  t.add_element_at_position(-1, nodes[0], -5, false, true, treap);
  t.add_element_at_position(nodes.back(), -1, 95, false, true, treap);
  EXPECT_EQ(in_order(t, treap),
            (std::vector<int>{-5, 0, 10, 20, 25, 30, 40, 50, 60, 70, 80, 90, 95}));
  EXPECT_EQ(check_tree(t, t.get_root(treap), true), 13);
  // The first flag asks for uniqueness. As 20 equals its left neighbour, nothing is added and that
  // neighbour is recorded as the duplicate.
  EXPECT_EQ(t.add_element_at_position(nodes[2], nodes[3], 20, true, true, treap), -1);
  EXPECT_EQ(t.get_duplicate_element(treap), nodes[2]);
  int biggest = t.add_biggest_element(100, treap);
  EXPECT_EQ(t.get_last(treap), biggest);
}

TEST(Treap, priorities_follow_the_seeded_generator)
{
  Treap t;
  t.set_comparator(std::make_shared<Int_comparator>());
  // Repeats the treap's generator: one step per added node, modulo 2^31, from a fixed start, which
  // makes tree shapes reproducible. Unsigned wraparound is harmless because the mask keeps just
  // the low bits.
  std::uint32_t state = 124234251u;
  for (int i = 0; i < 5; ++i) {
    int node = t.add_element(i, -1);
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    EXPECT_EQ(t.get_priority(node), static_cast<int>(state & 0x3FFFFFFFu));
  }
}
