// Quad tree and its iterators against brute force over random integer
// boxes: counts, envelope and segment queries, sorted order, removals and
// hints, at heights from 0 to 16, in both storage modes.
#include "index/quad_tree_impl.h"

#include "thrown_message.h"

#include "common/exception.h"
#include "geometry/line.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Wexo_ostrel::Common::Invalid_call_exception;

namespace {

const Envelope_2D tree_extent(0, 0, 64, 64);

std::vector<Envelope_2D> random_boxes(std::mt19937& rng, int n, int max_side)
{
  std::uniform_int_distribution<int> v(0, 64);
  std::uniform_int_distribution<int> side(0, max_side);
  std::vector<Envelope_2D> out;
  for (int i = 0; i < n; ++i) {
    double x = v(rng), y = v(rng);
    out.push_back(Envelope_2D(x, y, std::min(64.0, x + side(rng)), std::min(64.0, y + side(rng))));
  }
  return out;
}

// Element values of the hits; a multiset, since duplicates mode returns one
// hit per stored copy.
std::multiset<int> hits_of(const Quad_tree_impl& tree, Quad_tree_impl::Quad_tree_iterator_impl& it)
{
  std::multiset<int> hits;
  for (int h = it.next(); h != -1; h = it.next())
    hits.insert(tree.get_element(h));
  EXPECT_EQ(it.next(), -1);
  return hits;
}

std::set<int> brute_force(const std::map<int, Envelope_2D>& boxes, const Envelope_2D& query,
                          double tolerance)
{
  Envelope_2D q = query;
  q.inflate(tolerance, tolerance);
  std::set<int> hits;
  for (const auto& kv : boxes)
    if (kv.second.is_intersecting(q))
      hits.insert(kv.first);
  return hits;
}

std::set<int> distinct(const std::multiset<int>& m)
{
  return std::set<int>(m.begin(), m.end());
}

} // namespace

// Inserts, queries, removes half (inserting with hints in between) and
// queries again; every answer is compared with brute force.
TEST(Quad_tree, queries_match_brute_force)
{
  std::mt19937 rng(21);
  for (bool duplicates : {false, true}) {
    for (int height : {0, 1, 3, 8, 16}) {
      Quad_tree_impl tree(tree_extent, height, duplicates);
      std::map<int, Envelope_2D> stored; // element value -> box
      std::map<int, int> handle_of;
      std::vector<Envelope_2D> boxes = random_boxes(rng, 300, height < 3 ? 20 : 6);
      int hint = -1;
      for (size_t i = 0; i < boxes.size(); ++i) {
        int h = tree.insert(static_cast<int>(i), boxes[i], hint);
        ASSERT_NE(h, -1);
        stored[static_cast<int>(i)] = boxes[i];
        if (!duplicates) {
          handle_of[static_cast<int>(i)] = h;
          hint = h;
        }
      }
      EXPECT_EQ(tree.get_element_count(), 300);
      auto it = tree.get_iterator();
      auto sorted = tree.get_sorted_iterator();
      for (int round = 0; round < 2; ++round) {
        for (const Envelope_2D& q : random_boxes(rng, 40, 20)) {
          for (double tolerance : {0.0, 1.0}) {
            std::set<int> expect = brute_force(stored, q, tolerance);
            it->reset_iterator(q, tolerance);
            std::multiset<int> got = hits_of(tree, *it);
            ASSERT_EQ(distinct(got), expect)
                << "height " << height << " dup " << duplicates << " " << q;
            if (!duplicates) {
              ASSERT_EQ(got.size(), expect.size());
              ASSERT_EQ(tree.get_intersection_count(q, tolerance, 0),
                        static_cast<int>(expect.size()));
            } else {
              // A covered quad adds its sub-tree count, which counts an
              // element once however many copies lie below.
              int count = tree.get_intersection_count(q, tolerance, 0);
              ASSERT_GE(count, static_cast<int>(expect.size()));
              ASSERT_LE(count, static_cast<int>(got.size()));
            }
            ASSERT_EQ(tree.has_data(q, tolerance), !expect.empty());
            // Sorted: the same hits in ascending element value.
            sorted->reset_iterator(q, tolerance);
            std::vector<int> in_order;
            for (int h = sorted->next(); h != -1; h = sorted->next())
              in_order.push_back(tree.get_element(h));
            ASSERT_TRUE(std::is_sorted(in_order.begin(), in_order.end()));
            ASSERT_EQ(std::multiset<int>(in_order.begin(), in_order.end()), got);
          }
        }
        if (duplicates || round == 1)
          break;
        // Remove every other element; a removed element's handle as a hint
        // must not derail the next insertions.
        for (int i = 0; i < 300; i += 2) {
          tree.remove_element(handle_of[i]);
          stored.erase(i);
        }
        int stale = handle_of[0];
        for (int i = 1000; i < 1020; ++i) {
          Envelope_2D b = random_boxes(rng, 1, 4)[0];
          ASSERT_NE(tree.insert(i, b, stale), -1);
          stored[i] = b;
        }
        EXPECT_EQ(tree.get_element_count(), static_cast<int>(stored.size()));
      }
    }
  }
}

// A segment query drops boxes inside the segment's envelope but farther
// than the tolerance from the segment; any other geometry is queried by its
// envelope only.
TEST(Quad_tree, segment_queries_drop_boxes_away_from_the_segment)
{
  Quad_tree_impl tree(tree_extent, 8);
  // A grid of unit boxes.
  std::map<int, Envelope_2D> stored;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      Envelope_2D b(i * 4, j * 4, i * 4 + 1, j * 4 + 1);
      tree.insert(i * 16 + j, b);
      stored[i * 16 + j] = b;
    }
  Line diagonal(0.5, 0.5, 60.5, 60.5);
  for (double tolerance : {0.0, 1.0, 3.0}) {
    std::set<int> expect;
    for (const auto& kv : stored) {
      Envelope_2D widened = kv.second;
      widened.inflate(tolerance, tolerance);
      Point_2D a(0.5, 0.5), b(60.5, 60.5);
      if (widened.clip_line(a, b) >= 1)
        expect.insert(kv.first);
    }
    auto it = tree.get_iterator(diagonal, tolerance);
    std::multiset<int> got = hits_of(tree, *it);
    EXPECT_EQ(distinct(got), expect) << tolerance;
    EXPECT_EQ(got.size(), expect.size());
    EXPECT_LT(expect.size(), stored.size() / 4); // the envelope alone would take all
  }
  Point p(8.5, 8.5);
  auto by_point = tree.get_iterator(p, 0.0);
  EXPECT_EQ(hits_of(tree, *by_point), (std::multiset<int>{2 * 16 + 2}));
}

// The root's own elements first, then quadrant 3's sub-tree, 2, 1 and 0.
TEST(Quad_tree, iteration_is_depth_first_from_quadrant_3)
{
  Quad_tree_impl tree(tree_extent, 2);
  const Envelope_2D boxes[] = {
      Envelope_2D(40, 40, 41, 41), // quadrant 0
      Envelope_2D(10, 40, 11, 41), // 1
      Envelope_2D(10, 10, 11, 11), // 2
      Envelope_2D(40, 10, 41, 11), // 3
      Envelope_2D(30, 30, 34, 34), // straddles the centre: stays at the root
      Envelope_2D(42, 42, 43, 43), // 0
      Envelope_2D(12, 12, 13, 13), // 2
      Envelope_2D(44, 12, 45, 13), // 3: the eighth, flushing the root
  };
  for (int i = 0; i < 8; ++i)
    tree.insert(i, boxes[i]);
  EXPECT_EQ(tree.get_sub_tree_element_count(tree.get_root()), 8);
  auto it = tree.get_iterator(tree_extent, 0.0);
  std::vector<int> order;
  for (int h = it->next(); h != -1; h = it->next())
    order.push_back(tree.get_element(h));
  EXPECT_EQ(order, (std::vector<int>{4, 3, 7, 2, 6, 1, 0, 5}));
}

// Within one quad the elements come in the order they were stored, whether
// they lie across its vertical centre line, its horizontal one, or neither.
TEST(Quad_tree, a_quads_own_elements_come_in_list_order)
{
  Quad_tree_impl tree(tree_extent, 0);
  const Envelope_2D kinds[] = {Envelope_2D(30, 1, 34, 2), Envelope_2D(1, 30, 2, 34),
                               Envelope_2D(1, 1, 2, 2), Envelope_2D(40, 40, 41, 41)};
  std::vector<int> expect;
  for (int i = 0; i < 24; ++i) {
    tree.insert(i, kinds[(i * 7) % 4]);
    expect.push_back(i);
  }
  auto it = tree.get_iterator(tree_extent, 0.0);
  std::vector<int> order;
  for (int h = it->next(); h != -1; h = it->next())
    order.push_back(tree.get_element(h));
  EXPECT_EQ(order, expect);
  // A query meeting only some kinds keeps their relative order.
  it->reset_iterator(Envelope_2D(0, 0, 3, 3), 0.0);
  std::vector<int> lower_left;
  for (int h = it->next(); h != -1; h = it->next())
    lower_left.push_back(tree.get_element(h));
  std::vector<int> want;
  for (int i = 0; i < 24; ++i)
    if ((i * 7) % 4 == 2)
      want.push_back(i);
  EXPECT_EQ(lower_left, want);
}

TEST(Quad_tree, placement_of_border_centre_and_outside_boxes)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Quad_tree_impl tree(tree_extent, 4);
  for (int i = 0; i < 8; ++i) // fill the root so that later boxes go down
    tree.insert(100 + i, Envelope_2D(31, 31, 33, 33));
  struct Case {
    const char* name;
    Envelope_2D box;
    bool stored;
    Envelope_2D quad; // expected extent of the holding quad when stored
  };
  Envelope_2D nan_box(0, 0, 1, 1);
  nan_box.ymax = nan;
  const Case cases[] = {
      {"on the border", Envelope_2D(0, 0, 64, 64), true, tree_extent},
      {"corner point", Envelope_2D(64, 64, 64, 64), true, Envelope_2D(32, 32, 64, 64)},
      {"centre point", Envelope_2D(32, 32, 32, 32), true, Envelope_2D(32, 32, 64, 64)},
      {"on a centre line", Envelope_2D(32, 10, 32, 12), true, Envelope_2D(0, 0, 32, 32)},
      {"sticking out", Envelope_2D(60, 60, 64.000001, 62), false, Envelope_2D()},
      {"empty", Envelope_2D(), false, Envelope_2D()},
      {"NaN", nan_box, false, Envelope_2D()},
  };
  for (const Case& c : cases) {
    int before = tree.get_element_count();
    int h = tree.insert(1, c.box);
    EXPECT_EQ(h != -1, c.stored) << c.name;
    EXPECT_EQ(tree.get_element_count(), before + (c.stored ? 1 : 0)) << c.name;
    if (h != -1) {
      EXPECT_EQ(tree.get_extent(tree.get_quad(h)), c.quad) << c.name;
    }
  }
  // Never stored, never found.
  EXPECT_EQ(tree.get_intersection_count(nan_box, 0, 0), 0);
  EXPECT_EQ(tree.get_iterator(Envelope_2D(), 1.0)->next(), -1);
  EXPECT_FALSE(tree.get_data_extent().is_empty());
}

TEST(Quad_tree, height_zero_keeps_everything_at_the_root)
{
  Quad_tree_impl tree(tree_extent, 0);
  std::vector<int> handles;
  for (int i = 0; i < 20; ++i)
    handles.push_back(tree.insert(i, Envelope_2D(i, i, i + 1, i + 1)));
  for (int h : handles)
    EXPECT_EQ(tree.get_quad(h), tree.get_root());
  EXPECT_EQ(tree.get_element_count(), 20);
}

TEST(Quad_tree, counts_stop_early_and_skip_covered_quads)
{
  Quad_tree_impl tree(tree_extent, 8);
  std::mt19937 rng(4);
  for (const Envelope_2D& b : random_boxes(rng, 500, 3))
    tree.insert(0, b);
  EXPECT_EQ(tree.get_intersection_count(tree_extent, 0, 1), 1);
  EXPECT_EQ(tree.get_intersection_count(tree_extent, 0, 77), 77);
  EXPECT_EQ(tree.get_intersection_count(tree_extent, 0, 0), 500);
  EXPECT_EQ(tree.get_intersection_count(Envelope_2D(-10, -10, 100, 100), 0, -1), 500);
  EXPECT_EQ(tree.get_intersection_count(Envelope_2D(200, 200, 300, 300), 0, 0), 0);
  EXPECT_FALSE(tree.has_data(Envelope_2D(200, 200, 300, 300), 10));
}

// After a removal the freed box index is used again, the quad keeps its
// place with lower counts, and the data extent still covers the removed box.
TEST(Quad_tree, removal_and_reuse)
{
  Quad_tree_impl tree(tree_extent, 4);
  std::vector<int> h;
  for (int i = 0; i < 9; ++i)
    h.push_back(tree.insert(i, Envelope_2D(50 + i, 50, 51 + i, 51)));
  int quad = tree.get_quad(h[8]);
  int sub = tree.get_sub_tree_element_count(quad);
  const int memory = tree.estimate_memory_size();
  tree.remove_element(h[8]);
  EXPECT_EQ(tree.get_sub_tree_element_count(quad), sub - 1);
  EXPECT_EQ(tree.get_data_extent().xmax, 59);
  int again = tree.insert(99, Envelope_2D(58, 50, 59, 51)); // where the removed one was
  EXPECT_EQ(tree.get_element(again), 99);
  EXPECT_EQ(tree.get_element_extent(again), Envelope_2D(58, 50, 59, 51));
  EXPECT_EQ(tree.estimate_memory_size(), memory); // the freed box slot and record were reused

  for (int bad : {-1, 0, again + 1000})
    EXPECT_THROW(tree.remove_element(bad), Invalid_argument_exception) << bad;
  tree.remove_element(h[0]);
  EXPECT_THROW(tree.remove_element(h[0]), Invalid_argument_exception); // removed twice
  EXPECT_EQ(tree.get_element_count(), 8);

  Quad_tree_impl dup(tree_extent, 4, true);
  EXPECT_EQ(dup.insert(1, Envelope_2D(1, 1, 2, 2)), 0);
  EXPECT_THROW(dup.remove_element(1), Invalid_call_exception);
  EXPECT_EQ(dup.get_element_count(), 1);
}

// Boxes are kept by their element's handle: through removals (of the
// last record, which gives its place back, and of others, which go on the
// free list) and the inserts that reuse those places, every live handle
// must still give its own element and box, and a query the boxes it meets.
TEST(Quad_tree, boxes_follow_their_handles_through_removals_and_reuse)
{
  Quad_tree_impl tree(tree_extent, 5);
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> at(0.0, 60.0), size(0.0, 4.0);
  std::map<int, std::pair<int, Envelope_2D>> live; // handle: element, box
  int next_element = 0;
  auto add = [&] {
    const double x = at(rng), y = at(rng);
    const Envelope_2D box(x, y, x + size(rng), y + size(rng));
    const int handle = tree.insert(next_element, box);
    ASSERT_NE(handle, -1);
    ASSERT_EQ(live.count(handle), 0u);
    live[handle] = {next_element++, box};
  };
  for (int i = 0; i < 300; ++i)
    add();
  for (int round = 0; round < 4; ++round) {
    // The newest handle first, then random ones.
    tree.remove_element(live.rbegin()->first);
    live.erase(std::prev(live.end()));
    for (int k = 0; k < 60; ++k) {
      auto victim = std::next(live.begin(), static_cast<long>(rng() % live.size()));
      tree.remove_element(victim->first);
      live.erase(victim);
    }
    for (int k = 0; k < 40; ++k)
      add();
    for (const auto& entry : live) {
      EXPECT_EQ(tree.get_element(entry.first), entry.second.first) << "round " << round;
      EXPECT_EQ(tree.get_element_extent(entry.first), entry.second.second) << "round " << round;
    }
    auto it = tree.get_iterator();
    for (int q = 0; q < 50; ++q) {
      const double x = at(rng), y = at(rng);
      const Envelope_2D query(x, y, x + 5, y + 5);
      std::set<int> want, got;
      for (const auto& entry : live)
        if (entry.second.second.is_intersecting(query))
          want.insert(entry.second.first);
      it->reset_iterator(query, 0.0);
      for (int h = it->next(); h != -1; h = it->next()) {
        EXPECT_TRUE(tree.get_element_extent(h).is_intersecting(query));
        got.insert(tree.get_element(h));
      }
      EXPECT_EQ(got, want) << "round " << round << " query " << q;
    }
  }
}

// Callers keep handles, so the places of removed elements come back in a
// fixed order: the newest one removed first, except that removing the
// newest element of all gives its place back at the end. A removed handle
// is no hint: the box it starts from is placed as without one.
TEST(Quad_tree, removed_handles_come_back_in_a_fixed_order)
{
  struct Case {
    const char* name;
    std::vector<int> removed; // positions in insertion order, 1 first
    std::vector<int> reused;  // the handles the next inserts return
  };
  const Case cases[] = {
      {"others newest first", {2, 4}, {4, 2, 6}},
      {"the newest gives its place back", {3, 5}, {3, 5, 6}},
      {"the newest twice in a row", {5, 4}, {4, 5, 6}},
      {"the newest between others", {1, 5, 2}, {2, 1, 5, 6}},
  };
  for (const Case& c : cases) {
    Quad_tree_impl tree(tree_extent, 4);
    std::vector<int> handles;
    for (int i = 0; i < 5; ++i)
      handles.push_back(tree.insert(i, Envelope_2D(10 * i + 1, 1, 10 * i + 2, 2)));
    ASSERT_EQ(handles, (std::vector<int>{1, 2, 3, 4, 5}));
    for (int position : c.removed)
      tree.remove_element(handles[static_cast<size_t>(position - 1)]);
    std::vector<int> got;
    for (size_t k = 0; k < c.reused.size(); ++k) {
      const Envelope_2D box(40 + static_cast<double>(k), 40, 41 + static_cast<double>(k), 41);
      got.push_back(tree.insert(100 + static_cast<int>(k), box));
      EXPECT_EQ(tree.get_element_extent(got.back()), box) << c.name;
    }
    EXPECT_EQ(got, c.reused) << c.name;
  }

  Quad_tree_impl hinted(tree_extent, 4), plain(tree_extent, 4);
  int gone = -1;
  for (int i = 0; i < 12; ++i) {
    const Envelope_2D box(1 + (i % 4), 1 + (i / 4), 1.5 + (i % 4), 1.5 + (i / 4));
    const int handle = hinted.insert(i, box);
    plain.insert(i, box);
    if (i == 5)
      gone = handle; // not the newest: its place goes on the free list
  }
  hinted.remove_element(gone);
  plain.remove_element(gone);
  const Envelope_2D far(50, 50, 51, 51);
  const int a = hinted.insert(13, far, gone);
  const int b = plain.insert(13, far);
  EXPECT_EQ(a, b);
  EXPECT_EQ(hinted.get_quad(a), plain.get_quad(b));
  EXPECT_EQ(hinted.get_height(hinted.get_quad(a)), plain.get_height(plain.get_quad(b)));
}

TEST(Quad_tree, invalid_heights_are_refused_without_harm)
{
  for (int height : {-1, 17, 100})
    EXPECT_EQ(thrown_message([&] { Quad_tree_impl t(tree_extent, height); }), "invalid height")
        << height;
  Quad_tree_impl tree(tree_extent, 16);
  int h = tree.insert(5, Envelope_2D(1, 1, 2, 2));
  EXPECT_EQ(thrown_message([&] { tree.reset(tree_extent, 17); }), "invalid height");
  // The refused reset left the tree as it was.
  EXPECT_EQ(tree.get_element_count(), 1);
  EXPECT_EQ(tree.get_element(h), 5);
  tree.reset(Envelope_2D(0, 0, 1, 1), 0);
  EXPECT_EQ(tree.get_element_count(), 0);
  EXPECT_TRUE(tree.get_data_extent().is_empty());
  EXPECT_NE(tree.insert(1, Envelope_2D(0, 0, 1, 1)), -1);
}

// In duplicates mode a small box across a centre line is stored once per
// quad it overlaps; the root counts the element once.
TEST(Quad_tree, duplicates_are_returned_once_per_copy)
{
  Quad_tree_impl tree(tree_extent, 4, true);
  for (int i = 0; i < 8; ++i)
    tree.insert(100 + i, Envelope_2D(1 + i, 1, 2 + i, 2)); // fill quadrant 2 to split
  tree.insert(7, Envelope_2D(14, 14, 18, 18));             // across a centre line of quadrant 2
  EXPECT_EQ(tree.get_sub_tree_element_count(tree.get_root()), 9);
  auto sorted = tree.get_sorted_iterator(Envelope_2D(15, 15, 17, 17), 0.0);
  std::vector<int> values;
  for (int h = sorted->next(); h != -1; h = sorted->next())
    values.push_back(tree.get_element(h));
  EXPECT_GT(values.size(), 1u);
  EXPECT_EQ(std::count(values.begin(), values.end(), 7), static_cast<long>(values.size()));
  // A fresh collection after a reset of the sorted iterator.
  sorted->reset_iterator(Envelope_2D(1, 1, 1, 1), 0.0);
  std::vector<int> again;
  for (int h = sorted->next(); h != -1; h = sorted->next())
    again.push_back(tree.get_element(h));
  EXPECT_EQ(again, (std::vector<int>{100}));
}

// The fixed 64-entry stacks hold at the deepest tree: many tiny boxes down
// to height 16, counted and inserted in duplicates mode across centre lines.
TEST(Quad_tree, deepest_trees_stay_within_the_fixed_stacks)
{
  for (bool duplicates : {false, true}) {
    Quad_tree_impl tree(tree_extent, 16, duplicates);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> v(0, 64);
    std::map<int, Envelope_2D> stored;
    for (int i = 0; i < 3000; ++i) {
      double x = v(rng), y = v(rng);
      Envelope_2D b(x, y, x + 1e-4, y + 1e-4);
      if (i % 3 == 0) // on the centre lines, down to the finest levels
        b = Envelope_2D(32 - 1e-4, 32 - 1e-4 * (i % 7), 32 + 1e-4, 32 + 1e-4);
      ASSERT_NE(tree.insert(i, b), -1);
      stored[i] = b;
    }
    for (const Envelope_2D& q : {Envelope_2D(0, 0, 64, 64), Envelope_2D(31.9, 31.9, 32.1, 32.1),
                                 Envelope_2D(10, 10, 40, 12)}) {
      int count = tree.get_intersection_count(q, 0, 0);
      if (!duplicates) {
        EXPECT_EQ(count, static_cast<int>(brute_force(stored, q, 0).size()));
      } else {
        EXPECT_GE(count, static_cast<int>(brute_force(stored, q, 0).size()));
      }
    }
  }
}

TEST(Quad_tree, iterators_without_a_query_or_missing_the_tree_yield_nothing)
{
  Quad_tree_impl tree(tree_extent, 8);
  tree.insert(1, Envelope_2D(1, 1, 2, 2));
  EXPECT_EQ(tree.get_iterator()->next(), -1);
  EXPECT_EQ(tree.get_sorted_iterator()->next(), -1);
  auto it = tree.get_iterator(Envelope_2D(100, 100, 101, 101), 1.0);
  EXPECT_EQ(it->next(), -1);
  EXPECT_EQ(it->next(), -1);
  it->reset_iterator(Envelope_2D(0, 0, 1, 1), 0.0);
  EXPECT_NE(it->next(), -1);
  EXPECT_GT(tree.estimate_memory_size(), 376);
}

// A query envelope given inverted (a minimum above its maximum) is widened
// by the tolerance like any other and meets nothing while it stays
// inverted, even where its sides reach over a box.
TEST(Quad_tree, inverted_query_envelopes_meet_nothing_unless_the_tolerance_opens_them)
{
  Quad_tree_impl tree(tree_extent, 8);
  tree.insert(1, Envelope_2D(1, 1, 4, 4));
  tree.insert(2, Envelope_2D(40, 40, 41, 41));
  struct Case {
    double xmin, ymin, xmax, ymax, tolerance;
    int hits;
  };
  const Case cases[] = {
      {3.5, 1, 1.5, 4, 0.0, 0},     // inverted across x
      {1, 3.5, 4, 1.5, 0.0, 0},     // inverted across y
      {3.5, 3.5, 1.5, 1.5, 0.0, 0}, // inverted across both
      {3.5, 1, 1.5, 4, 0.5, 0},     // still inverted once widened
      {3.5, 1, 1.5, 4, 1.5, 1},     // widened into [2, 3]
      {1.5, 1, 3.5, 4, 0.0, 1},     // the same sides the right way round
  };
  auto it = tree.get_iterator();
  for (const Case& c : cases) {
    Envelope_2D query;
    query.xmin = c.xmin;
    query.ymin = c.ymin;
    query.xmax = c.xmax;
    query.ymax = c.ymax;
    it->reset_iterator(query, c.tolerance);
    int hits = 0;
    for (int h = it->next(); h != -1; h = it->next())
      ++hits;
    EXPECT_EQ(hits, c.hits) << query << " tolerance " << c.tolerance;
    EXPECT_EQ(tree.get_intersection_count(query, c.tolerance, 0), c.hits) << query;
  }
}

namespace {

// The hits in the order the quad records themselves give: a quad's own list
// from head to tail, then its children from quadrant 3 down to 0.
void walk_records(const Quad_tree_impl& tree, int quad, const Envelope_2D& extent,
                  const Envelope_2D& query, std::vector<int>& out)
{
  for (int el = tree.get_first_element_(quad); el != -1; el = tree.get_next_element_(el))
    if (tree.get_element_extent(el).is_intersecting(query))
      out.push_back(tree.get_element(el));
  Envelope_2D children[4];
  Quad_tree_impl::set_child_extents_(extent, children);
  for (int quadrant = 3; quadrant >= 0; --quadrant) {
    const int child = tree.get_child_(quad, quadrant);
    if (child != -1 && children[quadrant].is_intersecting(query))
      walk_records(tree, child, children[quadrant], query, out);
  }
}

} // namespace

// Trees large enough for deep, crowded quads, whose query data move as they
// grow: the iterator must give the order of the quad lists, through
// removals, re-insertions with hints and box kinds that straddle centre
// lines at every level.
TEST(Quad_tree, crowded_trees_keep_the_order_of_the_quad_lists)
{
  for (int height : {4, 8}) {
    Quad_tree_impl tree(tree_extent, height);
    std::mt19937 rng(height);
    std::uniform_real_distribution<double> v(0, 62);
    std::vector<int> handles;
    int hint = -1;
    auto add = [&](int element) {
      const double x = v(rng), y = v(rng);
      const double w = element % 7 == 0 ? 1 : 0.05;
      hint = tree.insert(element, Envelope_2D(x, y, x + w, y + w * (element % 3)), hint);
      ASSERT_NE(hint, -1);
      handles.push_back(hint);
    };
    for (int i = 0; i < 12000; ++i)
      add(i);
    for (size_t i = 0; i < handles.size(); i += 3)
      tree.remove_element(handles[i]);
    for (int i = 20000; i < 24000; ++i)
      add(i);
    auto it = tree.get_iterator();
    std::uniform_real_distribution<double> side(0, 6);
    for (int q = 0; q < 60; ++q) {
      const double x = v(rng), y = v(rng);
      const Envelope_2D query(x, y, x + side(rng), y + (q % 4 == 0 ? 0 : side(rng)));
      std::vector<int> expect;
      walk_records(tree, tree.get_root(), tree_extent, query, expect);
      it->reset_iterator(query, 0.0);
      std::vector<int> got;
      for (int h = it->next(); h != -1; h = it->next())
        got.push_back(tree.get_element(h));
      ASSERT_EQ(got, expect) << "height " << height << " query " << q;
    }
  }
}

// A tree of several MiB of blocks makes its walks load children's blocks
// ahead, on a path of its own: envelope and segment queries there must give
// the hits of the quad lists in their order as well.
TEST(Quad_tree, trees_that_load_blocks_ahead_keep_the_order_of_the_quad_lists)
{
  // The segments of a random walk, as a long line's accelerator holds them.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> step(-5, 5);
  std::vector<Envelope_2D> boxes;
  Envelope_2D extent;
  extent.set_empty();
  double x = 0, y = 0;
  for (int i = 0; i < 100000; ++i) {
    const double nx = x + step(rng), ny = y + step(rng);
    boxes.push_back(
        Envelope_2D(std::min(x, nx), std::min(y, ny), std::max(x, nx), std::max(y, ny)));
    extent.merge(boxes.back());
    x = nx;
    y = ny;
  }
  Quad_tree_impl tree(extent, 8);
  int hint = -1;
  for (size_t i = 0; i < boxes.size(); ++i) {
    hint = tree.insert(static_cast<int>(i), boxes[i], hint);
    ASSERT_NE(hint, -1);
  }
  // Well above the 4 MiB of blocks from which walks load ahead.
  ASSERT_GT(tree.estimate_memory_size(), 10 << 20);
  std::uniform_real_distribution<double> px(extent.xmin, extent.xmax), py(extent.ymin, extent.ymax),
      side(0, 4);
  auto it = tree.get_iterator();
  const auto drained = [&tree, &it] {
    std::vector<int> got;
    for (int h = it->next(); h != -1; h = it->next())
      got.push_back(tree.get_element(h));
    return got;
  };
  for (int q = 0; q < 200; ++q) {
    const double qx = px(rng), qy = py(rng);
    const Envelope_2D query(qx, qy, qx + side(rng), qy + side(rng));
    std::vector<int> expect;
    walk_records(tree, tree.get_root(), extent, query, expect);
    it->reset_iterator(query, 0.0);
    ASSERT_EQ(drained(), expect) << "envelope " << q;
    // The query's diagonal as a segment, widened by a tolerance.
    const double tolerance = 0.5;
    Envelope_2D widened = query;
    widened.inflate(tolerance, tolerance);
    std::vector<int> near;
    walk_records(tree, tree.get_root(), extent, widened, near);
    expect.clear();
    for (int element : near) {
      Envelope_2D box = boxes[static_cast<size_t>(element)];
      box.inflate(tolerance, tolerance);
      Point_2D a(query.xmin, query.ymin), b(query.xmax, query.ymax);
      if (box.clip_line(a, b) >= 1)
        expect.push_back(element);
    }
    it->reset_iterator(Line(query.xmin, query.ymin, query.xmax, query.ymax), tolerance);
    ASSERT_EQ(drained(), expect) << "segment " << q;
  }
}

// Scans compare boxes rounded to floats first and leave the decision to the
// exact boxes only where a side lies within a float step of the query's.
// Boxes and queries whose sides differ by far less than a step, around
// values that floats cannot hold, must still give the exact hits and
// counts; so must segment queries, which always decide exactly.
TEST(Quad_tree, sides_closer_than_a_float_step_are_decided_exactly)
{
  const Envelope_2D extent(0, 0, 1 << 20, 1 << 20);
  const double bases[] = {1000.0 / 3, 524288.1, 12345.678, 65536.0};
  const double offsets[] = {-3e-9, -1e-9, 0, 1e-9, 3e-9};
  const double sides[] = {0, 1e-9, 0.5, 300};
  std::mt19937 rng(11);
  auto pick = [&rng](const auto& values) {
    return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(rng)];
  };
  // An interval with one end at a base moved by an offset.
  auto interval = [&](double& lo, double& hi) {
    const double end = pick(bases) + pick(offsets);
    const double side = pick(sides);
    if (rng() % 2 == 0)
      lo = end, hi = end + side;
    else
      lo = end - side, hi = end;
  };
  auto box = [&] {
    Envelope_2D b;
    interval(b.xmin, b.xmax);
    interval(b.ymin, b.ymax);
    return b;
  };
  for (int height : {8, 16}) {
    Quad_tree_impl tree(extent, height);
    std::map<int, Envelope_2D> stored;
    for (int i = 0; i < 3000; ++i) {
      stored[i] = box();
      ASSERT_NE(tree.insert(i, stored[i]), -1);
    }
    auto it = tree.get_iterator();
    for (int q = 0; q < 400; ++q) {
      const Envelope_2D query = box();
      const std::set<int> expect = brute_force(stored, query, 0.0);
      it->reset_iterator(query, 0.0);
      const std::multiset<int> got = hits_of(tree, *it);
      ASSERT_EQ(distinct(got), expect) << "height " << height << " " << query;
      ASSERT_EQ(got.size(), expect.size());
      ASSERT_EQ(tree.get_intersection_count(query, 0.0, 0), static_cast<int>(expect.size()));
      // The query's diagonal: a box off the envelope's sides by less than
      // a step is off the segment too.
      Line diagonal(query.xmin, query.ymin, query.xmax, query.ymax);
      std::set<int> on_segment;
      for (const auto& kv : stored) {
        Point_2D a(query.xmin, query.ymin), b(query.xmax, query.ymax);
        if (kv.second.clip_line(a, b) >= 1)
          on_segment.insert(kv.first);
      }
      it->reset_iterator(diagonal, 0.0);
      ASSERT_EQ(distinct(hits_of(tree, *it)), on_segment) << "height " << height << " " << query;
    }
  }
}

// The float rounding steps each side outward by hand: downward for a
// positive float, upward in magnitude for a negative one, across zero to
// the smallest negative subnormal, and from infinity back to the largest
// float. Sides on both signs, at zero, among the subnormals and beyond the
// float range, each a hair off a query side, must give the exact hits.
TEST(Quad_tree, rounding_to_floats_holds_on_both_signs_and_beyond_the_float_range)
{
  const double big = 1e40;
  const Envelope_2D extent(-big, -big, big, big);
  const double values[] = {-1e39,  -3.5e38, -3.4e38, -1.0 / 3, -1e-40, -1e-300, 0.0,
                           1e-300, 1e-40,   1.0 / 3, 3.4e38,   3.5e38, 1e39};
  const double nudges[] = {-1.0, 0.0, 1.0}; // in steps of the value's own double
  std::vector<Envelope_2D> boxes;
  for (double lo : values)
    for (double hi : values)
      if (lo <= hi)
        for (double nudge : nudges) {
          const double l = nudge < 0   ? std::nextafter(lo, -big)
                           : nudge > 0 ? std::nextafter(lo, big)
                                       : lo;
          boxes.push_back(Envelope_2D(l, lo, std::max(l, hi), hi));
        }
  for (int height : {0, 8}) {
    Quad_tree_impl tree(extent, height);
    std::map<int, Envelope_2D> stored;
    for (size_t i = 0; i < boxes.size(); ++i) {
      stored[static_cast<int>(i)] = boxes[i];
      ASSERT_NE(tree.insert(static_cast<int>(i), boxes[i]), -1) << boxes[i];
    }
    auto it = tree.get_iterator();
    for (const Envelope_2D& query : boxes) {
      it->reset_iterator(query, 0.0);
      ASSERT_EQ(distinct(hits_of(tree, *it)), brute_force(stored, query, 0.0))
          << "height " << height << " " << query;
      ASSERT_EQ(tree.get_intersection_count(query, 0.0, 0),
                static_cast<int>(brute_force(stored, query, 0.0).size()));
    }
  }
}

// Eight boxes that fit the same quadrant all the way down to the level
// where the last one parts from the others end where storing them one by
// one puts them: the seven in one quad at that level in their order, the
// eighth beside it, every quad above counting all eight.
TEST(Quad_tree, a_full_quad_whose_boxes_share_a_quadrant_passes_them_down_together)
{
  Quad_tree_impl tree(tree_extent, 6);
  std::vector<int> handles;
  for (int i = 0; i < 7; ++i)
    handles.push_back(tree.insert(i, Envelope_2D(1 + 0.05 * i, 1, 1.5, 1.5)));
  handles.push_back(tree.insert(7, Envelope_2D(3, 3, 3.5, 3.5)));
  // Quads of 64, 32, 16, 8 and 4 hold all eight; at 2 they part.
  const int lower = tree.get_quad(handles[0]);
  const int upper = tree.get_quad(handles[7]);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(tree.get_height(lower), 5);
  EXPECT_EQ(tree.get_height(upper), 5);
  EXPECT_EQ(tree.get_extent(lower), Envelope_2D(0, 0, 2, 2));
  EXPECT_EQ(tree.get_extent(upper), Envelope_2D(2, 2, 4, 4));
  std::vector<int> lower_list;
  for (int h = tree.get_first_element_(lower); h != -1; h = tree.get_next_element_(h))
    lower_list.push_back(tree.get_element(h));
  EXPECT_EQ(lower_list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(tree.get_sub_tree_element_count(lower), 7);
  EXPECT_EQ(tree.get_sub_tree_element_count(upper), 1);
  int quad = tree.get_root();
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(tree.get_sub_tree_element_count(quad), 8) << "level " << level;
    EXPECT_EQ(tree.get_first_element_(quad), -1) << "level " << level;
    quad = tree.get_child_(quad, 2);
  }
  auto it = tree.get_iterator(tree_extent, 0.0);
  std::vector<int> order;
  for (int h = it->next(); h != -1; h = it->next())
    order.push_back(tree.get_element(h));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// A height-0 tree keeps everything in the root, whose block outgrows the
// pooled sizes and is then taken from the heap on its own; it must survive
// removals, a reset and a second fill.
TEST(Quad_tree, a_root_with_thousands_of_entries_grows_past_the_pooled_sizes)
{
  Quad_tree_impl tree(tree_extent, 0);
  std::mt19937 rng(8);
  for (int fill = 0; fill < 2; ++fill) {
    std::map<int, Envelope_2D> stored;
    std::vector<int> handles;
    const std::vector<Envelope_2D> boxes = random_boxes(rng, 9000, 3);
    for (size_t i = 0; i < boxes.size(); ++i) {
      handles.push_back(tree.insert(static_cast<int>(i), boxes[i]));
      stored[static_cast<int>(i)] = boxes[i];
    }
    for (size_t i = 0; i < handles.size(); i += 3) {
      tree.remove_element(handles[i]);
      stored.erase(static_cast<int>(i));
    }
    auto it = tree.get_iterator();
    for (const Envelope_2D& q : random_boxes(rng, 30, 10)) {
      it->reset_iterator(q, 0.0);
      ASSERT_EQ(distinct(hits_of(tree, *it)), brute_force(stored, q, 0.0))
          << "fill " << fill << " " << q;
    }
    EXPECT_GT(tree.estimate_memory_size(), 6000 * 56);
    tree.reset(tree_extent, 0);
    EXPECT_EQ(tree.get_element_count(), 0);
  }
}

namespace {

// A quad's list of element values, head to tail.
std::vector<int> list_of(const Quad_tree_impl& tree, int quad)
{
  std::vector<int> out;
  for (int h = tree.get_first_element_(quad); h != -1; h = tree.get_next_element_(h))
    out.push_back(tree.get_element(h));
  return out;
}

} // namespace

// When the eighth box fills a childless quad, each box that fits a
// quadrant goes one level down into that child, made when its first box
// comes, and the boxes across the centre lines stay, all lists in the order
// of storing. The lists must then take further boxes at their ends, lose
// boxes anywhere and still be walked in order.
TEST(Quad_tree, a_full_quad_hands_its_boxes_to_children_made_in_list_order)
{
  constexpr int across = -1; // a box across the root's centre lines
  // Kinds of the eight boxes: the quadrant each fits, or across.
  const std::vector<int> cases[] = {
      {3, across, 0, 3, 1, across, 0, 2},
      {across, across, across, across, across, across, across, 2},
      {1, 1, 1, 1, 1, 1, across, across},
      {across, across, across, across, across, across, across, across},
      {2, 0, 2, 0, 2, 0, 2, 0},
  };
  // A box of a kind, the n-th of its kind a little further along.
  auto box_of = [](int kind, int n) {
    const double d = 0.5 * n;
    switch (kind) {
    case 0:
      return Envelope_2D(40 + d, 40, 41 + d, 41);
    case 1:
      return Envelope_2D(10 + d, 40, 11 + d, 41);
    case 2:
      return Envelope_2D(10 + d, 10, 11 + d, 11);
    case 3:
      return Envelope_2D(40 + d, 10, 41 + d, 11);
    default: // across both centre lines, across one, across the other
      return n % 3 == 0   ? Envelope_2D(30, 30 - d, 34, 34 - d)
             : n % 3 == 1 ? Envelope_2D(30, 5 + d, 34, 6 + d)
                          : Envelope_2D(5 + d, 30, 6 + d, 34);
    }
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    Quad_tree_impl tree(tree_extent, 4);
    const int root = tree.get_root();
    std::vector<int> kinds = cases[c];
    std::vector<int> handles;
    std::map<int, int> made_of_kind;
    auto add = [&](int kind) {
      const int element = static_cast<int>(handles.size());
      handles.push_back(tree.insert(element, box_of(kind, made_of_kind[kind]++)));
      ASSERT_NE(handles.back(), -1);
    };
    for (int kind : kinds)
      add(kind);
    // Children are made in the order of their kinds' first boxes.
    std::vector<int> first_seen;
    for (int kind : kinds)
      if (kind != across &&
          std::find(first_seen.begin(), first_seen.end(), kind) == first_seen.end())
        first_seen.push_back(kind);
    for (size_t k = 1; k < first_seen.size(); ++k)
      EXPECT_LT(tree.get_child_(root, first_seen[k - 1]), tree.get_child_(root, first_seen[k]))
          << "case " << c;
    // Then more boxes of each kind, the first box of the first kind and the
    // last of the second taken out, and one more box of each kind: the
    // lists and the walk must follow.
    std::vector<bool> removed(kinds.size(), false);
    auto add_one_of_each = [&] {
      for (int kind : {across, 0, 1, 2, 3}) {
        kinds.push_back(kind);
        removed.push_back(false);
        add(kind);
      }
    };
    add_one_of_each();
    const size_t first =
        static_cast<size_t>(std::find(kinds.begin(), kinds.end(), kinds[0]) - kinds.begin());
    const size_t last =
        static_cast<size_t>(std::find(kinds.rbegin(), kinds.rend(), kinds[1]).base() -
                            kinds.begin()) -
        1;
    for (size_t at : {first, last}) {
      tree.remove_element(handles[at]);
      removed[at] = true;
    }
    add_one_of_each();
    std::vector<int> walk;
    for (int kind : {across, 3, 2, 1, 0}) {
      std::vector<int> expect;
      for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind && !removed[i])
          expect.push_back(static_cast<int>(i));
      const int quad = kind == across ? root : tree.get_child_(root, kind);
      ASSERT_NE(quad, -1) << "case " << c << " kind " << kind;
      EXPECT_EQ(list_of(tree, quad), expect) << "case " << c << " kind " << kind;
      for (int element : expect)
        EXPECT_EQ(tree.get_quad(handles[static_cast<size_t>(element)]), quad);
      if (kind != across) {
        EXPECT_EQ(tree.get_sub_tree_element_count(quad), static_cast<int>(expect.size()))
            << "case " << c << " kind " << kind;
        EXPECT_EQ(tree.get_extent(quad), Quad_tree_impl::child_extent_(tree_extent, kind));
      }
      walk.insert(walk.end(), expect.begin(), expect.end());
    }
    EXPECT_EQ(tree.get_sub_tree_element_count(root), static_cast<int>(walk.size()));
    auto it = tree.get_iterator(tree_extent, 0.0);
    std::vector<int> order;
    for (int h = it->next(); h != -1; h = it->next())
      order.push_back(tree.get_element(h));
    EXPECT_EQ(order, walk) << "case " << c;
  }
}

// Builders hint every insert with the element stored just before, and a
// flush may just have moved that element down, together with its quad's
// neighbours or on its own, at any level down to the last. A hinted box
// must land where the same box lands from the root: in the same quad, at
// the same place of its list.
TEST(Quad_tree, boxes_hinted_by_the_box_before_land_where_they_would_from_the_root)
{
  // A walk of short steps, whose boxes fill quads at every level and whose
  // clusters pass down together to the last level; and scattered boxes of
  // every size, many across centre lines. None lies on a centre line: a
  // box there may go to either side, and from a hint it goes to the
  // hint's.
  std::vector<Envelope_2D> walk;
  {
    std::mt19937 rng(11);
    std::normal_distribution<double> turn(0.0, 0.4);
    double x = 32, y = 32, heading = 0;
    for (int i = 0; i < 3000; ++i) {
      heading += turn(rng);
      const double nx = std::clamp(x + 0.3 * std::cos(heading), 0.0, 64.0);
      const double ny = std::clamp(y + 0.3 * std::sin(heading), 0.0, 64.0);
      walk.push_back(
          Envelope_2D(std::min(x, nx), std::min(y, ny), std::max(x, nx), std::max(y, ny)));
      x = nx;
      y = ny;
    }
  }
  std::vector<Envelope_2D> scattered;
  {
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> v(0, 55), side(0, 4.5);
    for (int i = 0; i < 3000; ++i) {
      const double x = v(rng), y = v(rng);
      scattered.push_back(Envelope_2D(x, y, x + side(rng) * (i % 2), y + side(rng) * (i % 3)));
    }
  }
  const std::vector<Envelope_2D>* const sets[] = {&walk, &scattered};
  for (const std::vector<Envelope_2D>* boxes : sets) {
    for (int height : {1, 2, 3, 5, 8, 16}) {
      Quad_tree_impl hinted(tree_extent, height), plain(tree_extent, height);
      std::vector<int> hinted_handles, plain_handles;
      int hint = -1;
      for (size_t i = 0; i < boxes->size(); ++i) {
        hint = hinted.insert(static_cast<int>(i), (*boxes)[i], hint);
        hinted_handles.push_back(hint);
        plain_handles.push_back(plain.insert(static_cast<int>(i), (*boxes)[i]));
        ASSERT_NE(hint, -1);
      }
      const char* data = boxes == &walk ? "walk" : "scattered";
      // Quads are numbered as they are made, so equal trees number them
      // alike.
      std::set<int> quads;
      for (size_t i = 0; i < boxes->size(); ++i) {
        const int quad = hinted.get_quad(hinted_handles[i]);
        ASSERT_EQ(quad, plain.get_quad(plain_handles[i]))
            << data << " height " << height << " box " << i;
        quads.insert(quad);
      }
      for (int quad : quads)
        ASSERT_EQ(list_of(hinted, quad), list_of(plain, quad))
            << data << " height " << height << " quad " << quad;
    }
  }
}

namespace {

// Everything a caller can read of a tree's quads, walked from the root: each
// quad's number, height, extent, counts, list and children.
std::vector<double> quads_of(const Quad_tree_impl& tree)
{
  std::vector<double> out;
  std::vector<int> stack{tree.get_root()};
  while (!stack.empty()) {
    const int quad = stack.back();
    stack.pop_back();
    const Envelope_2D e = tree.get_extent(quad);
    out.insert(out.end(),
               {static_cast<double>(quad), static_cast<double>(tree.get_height(quad)), e.xmin,
                e.ymin, e.xmax, e.ymax, static_cast<double>(tree.get_sub_tree_element_count(quad)),
                static_cast<double>(tree.get_contained_sub_tree_element_count(quad))});
    for (int h = tree.get_first_element_(quad); h != -1; h = tree.get_next_element_(h))
      out.insert(out.end(), {static_cast<double>(h), static_cast<double>(tree.get_quad(h))});
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const int child = tree.get_child_(quad, quadrant);
      out.push_back(child);
      if (child != -1)
        stack.push_back(child);
    }
  }
  const Envelope_2D d = tree.get_data_extent();
  out.insert(out.end(), {static_cast<double>(tree.get_element_count()), d.xmin, d.ymin, d.xmax,
                         d.ymax, std::signbit(d.xmin) ? 1.0 : 0.0});
  return out;
}

// The handles every kind of query yields, in the order yielded.
std::vector<int> answers_of(const Quad_tree_impl& tree, const std::vector<Envelope_2D>& queries)
{
  std::vector<int> out;
  auto it = tree.get_iterator();
  auto sorted = tree.get_sorted_iterator();
  for (size_t k = 0; k < queries.size(); ++k) {
    const Envelope_2D& q = queries[k];
    const double tolerance = k % 4 == 0 ? 0.5 : 0.0;
    it->reset_iterator(q, tolerance);
    for (int h = it->next(); h != -1; h = it->next())
      out.push_back(h);
    out.push_back(-2);
    sorted->reset_iterator(q, tolerance);
    for (int h = sorted->next(); h != -1; h = sorted->next())
      out.push_back(h);
    out.push_back(-3);
    it->reset_iterator(Line(Point_2D(q.xmin, q.ymin), Point_2D(q.xmax, q.ymax)), tolerance);
    for (int h = it->next(); h != -1; h = it->next())
      out.push_back(h);
    out.push_back(tree.get_intersection_count(q, tolerance, 0));
    out.push_back(tree.get_intersection_count(q, tolerance, 2));
  }
  return out;
}

template <typename T>
std::ptrdiff_t first_difference(const std::vector<T>& a, const std::vector<T>& b)
{
  const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return at.first == a.end() && at.second == b.end() ? -1 : at.first - a.begin();
}

} // namespace

// A fresh tree places its inserts in quads only at the first read. Read
// after every insert, each insert is made one by one into a built tree; both
// must end alike: handles, quad numbers, lists, counts, extents and every
// query's answer in its order. The data has boxes on centre lines and
// borders (where a hint decides the side), clusters that pass down to the
// last level, boxes outside the extent or NaN (refused), dead hints, and a
// tree of many levels.
TEST(Quad_tree, a_tree_built_at_its_first_read_equals_one_read_after_every_insert)
{
  struct Data {
    const char* name;
    int count;
    std::function<Envelope_2D(std::mt19937&, int)> box;
  };
  const Data data[] = {
      {"integer boxes", 3000,
       [](std::mt19937& rng, int) {
         std::uniform_int_distribution<int> v(0, 64), side(0, 3);
         const double x = v(rng), y = v(rng);
         return Envelope_2D(x, y, std::min(64.0, x + side(rng)), std::min(64.0, y + side(rng)));
       }},
      {"a walk on centre lines", 4000,
       [x = 128, y = 128](std::mt19937& rng, int i) mutable {
         // Quarters lie on the centre lines of the first eight levels, and
         // the box before mostly lies on the same ones.
         std::uniform_int_distribution<int> step(-1, 1);
         if (i == 0)
           x = y = 128;
         x = std::clamp(x + step(rng), 0, 256);
         y = std::clamp(y + step(rng), 0, 256);
         const double side = i % 3 == 0 ? 0.25 : 0.0;
         return Envelope_2D(x * 0.25, y * 0.25, std::min(64.0, x * 0.25 + side), y * 0.25);
       }},
      {"clusters", 3000,
       [](std::mt19937& rng, int i) {
         std::uniform_real_distribution<double> jitter(0, 1e-6);
         const double x = 40 + (i % 4) * 3 + jitter(rng), y = 10 + (i % 3) * 5 + jitter(rng);
         return Envelope_2D(x, y, x, y);
       }},
      {"walk with strays", 20000,
       [x = 32.0, y = 32.0](std::mt19937& rng, int i) mutable {
         std::uniform_real_distribution<double> step(-0.4, 0.4), stray(-10, 80);
         if (i == 0)
           x = y = 32;
         if (i % 97 == 5)
           return Envelope_2D(stray(rng), stray(rng), stray(rng), stray(rng));
         if (i % 211 == 7)
           return Envelope_2D(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1);
         const double nx = std::clamp(x + step(rng), 0.0, 64.0);
         const double ny = std::clamp(y + step(rng), 0.0, 64.0);
         const Envelope_2D b(std::min(x, nx), std::min(y, ny), std::max(x, nx), std::max(y, ny));
         x = nx;
         y = ny;
         return b;
       }},
  };
  for (const Data& d : data) {
    std::mt19937 rng(31);
    std::vector<Envelope_2D> boxes;
    for (int i = 0; i < d.count; ++i)
      boxes.push_back(d.box(rng, i));
    std::vector<Envelope_2D> queries;
    std::uniform_real_distribution<double> corner(-2, 64), side(0, 6);
    for (int k = 0; k < 150; ++k) {
      const double x = corner(rng), y = corner(rng);
      queries.push_back(k % 25 == 0 ? tree_extent
                                    : Envelope_2D(x, y, x + side(rng), y + side(rng)));
    }
    for (int height : {0, 1, 2, 4, 8, 16}) {
      for (const char* hints : {"none", "the box before", "dead or foreign"}) {
        Quad_tree_impl deferred(tree_extent, height), one_by_one(tree_extent, height);
        // Read while empty, which leaves its inserts to wait all the same.
        EXPECT_EQ(deferred.get_iterator(tree_extent, 0)->next(), -1);
        std::vector<int> deferred_handles, one_by_one_handles;
        int hint = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
          const int h = hints[0] == 'n' ? -1 : hints[0] == 't' ? hint : (i % 3 == 0 ? 1 << 20 : -7);
          deferred_handles.push_back(deferred.insert(static_cast<int>(i), boxes[i], h));
          one_by_one_handles.push_back(one_by_one.insert(static_cast<int>(i), boxes[i], h));
          one_by_one.get_element_count();
          if (deferred_handles.back() != -1)
            hint = deferred_handles.back();
        }
        const std::string where =
            std::string(d.name) + ", height " + std::to_string(height) + ", hints: " + hints;
        ASSERT_EQ(deferred_handles, one_by_one_handles) << where;
        // Queries first, on the deferred side: the first read of all.
        const std::vector<int> answers = answers_of(deferred, queries);
        EXPECT_EQ(first_difference(answers, answers_of(one_by_one, queries)), -1) << where;
        EXPECT_EQ(first_difference(quads_of(deferred), quads_of(one_by_one)), -1) << where;
        // Both take further inserts and removals alike.
        for (int k = 0; k < 40; ++k) {
          const Envelope_2D b = d.box(rng, k);
          EXPECT_EQ(deferred.insert(-k, b, deferred_handles.back()),
                    one_by_one.insert(-k, b, one_by_one_handles.back()));
          const int gone = deferred_handles[static_cast<size_t>(k) * 37 % boxes.size()];
          if (gone != -1 && k % 2 == 0) {
            deferred.remove_element(gone);
            one_by_one.remove_element(gone);
          }
        }
        EXPECT_EQ(first_difference(answers_of(deferred, queries), answers_of(one_by_one, queries)),
                  -1)
            << where << ", after more";
        EXPECT_EQ(first_difference(quads_of(deferred), quads_of(one_by_one)), -1)
            << where << ", after more";
      }
    }
  }
}
