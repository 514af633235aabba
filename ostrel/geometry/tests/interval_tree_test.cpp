// Interval tree in both modes against brute force over random integer
// intervals (zero-width, equal and touching ones included), its misuse
// errors, the consistency of the active tree after every update, and
// universes of values near the largest doubles.
#include "index/interval_tree_impl.h"

#include "address_space_limit.h"
#include "thrown_message.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <random>
#include <set>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Wexo_ostrel::Common::Invalid_call_exception;

namespace {

std::vector<Envelope_1D> random_intervals(std::mt19937& rng, int n, int range)
{
  std::uniform_int_distribution<int> v(0, range);
  std::vector<Envelope_1D> out;
  for (int i = 0; i < n; ++i) {
    int a = v(rng);
    int b = rng() % 4 == 0 ? a : v(rng); // a quarter zero-width
    out.push_back(Envelope_1D{double(a), double(b)});
  }
  return out;
}

std::multiset<int> query_tree(const Interval_tree_impl& tree, const Envelope_1D& q,
                              double tolerance)
{
  std::multiset<int> hits;
  auto it = tree.get_iterator(q, tolerance);
  for (int i = it->next(); i != -1; i = it->next())
    hits.insert(i);
  EXPECT_EQ(it->next(), -1);
  return hits;
}

std::multiset<int> brute_force(const std::vector<Envelope_1D>& intervals,
                               const std::vector<bool>& present, const Envelope_1D& q,
                               double tolerance)
{
  std::multiset<int> hits;
  for (size_t i = 0; i < intervals.size(); ++i)
    if (present[i] && intervals[i].vmin <= q.vmax + tolerance &&
        q.vmin - tolerance <= intervals[i].vmax)
      hits.insert(static_cast<int>(i));
  return hits;
}

void build(Interval_tree_impl& tree, const std::vector<Envelope_1D>& intervals)
{
  tree.start_construction();
  for (const Envelope_1D& e : intervals)
    tree.add_interval(e);
  tree.end_construction();
}

} // namespace

// Each query reports exactly the brute-force set, each interval once; the
// universe sizes cross the bucket sort's threshold.
TEST(Interval_tree, static_tree_matches_brute_force)
{
  std::mt19937 rng(1);
  for (int n : {0, 1, 2, 15, 16, 40, 500}) {
    for (int range : {3, 1000}) {
      std::vector<Envelope_1D> intervals = random_intervals(rng, n, range);
      Interval_tree_impl tree(false);
      build(tree, intervals);
      ASSERT_EQ(tree.size(), n);
      ASSERT_TRUE(tree.check_validation_());
      std::vector<bool> all(intervals.size(), true);
      for (const Envelope_1D& q : random_intervals(rng, 60, range + 2))
        for (double tolerance : {0.0, 1.0})
          ASSERT_EQ(query_tree(tree, q, tolerance), brute_force(intervals, all, q, tolerance))
              << "n " << n << " range " << range << " query [" << q.vmin << ", " << q.vmax
              << "] tol " << tolerance;
    }
  }
}

// Random inserts and removes of a fixed universe; after every update the
// active tree is consistent and queries match brute force over what is in.
TEST(Interval_tree, offline_dynamic_tree_matches_brute_force)
{
  std::mt19937 rng(2);
  for (int range : {4, 200}) {
    std::vector<Envelope_1D> intervals = random_intervals(rng, 120, range);
    Interval_tree_impl tree(true);
    build(tree, intervals);
    EXPECT_EQ(tree.size(), 0);
    std::vector<bool> present(intervals.size(), false);
    int count = 0;
    for (int step = 0; step < 1500; ++step) {
      int i = static_cast<int>(rng() % intervals.size());
      if (present[static_cast<size_t>(i)]) {
        tree.remove(i);
        --count;
      } else {
        tree.insert(i);
        ++count;
      }
      present[static_cast<size_t>(i)] = !present[static_cast<size_t>(i)];
      ASSERT_EQ(tree.size(), count);
      ASSERT_TRUE(tree.check_validation_()) << "step " << step;
      if (step % 5 == 0) {
        std::uniform_int_distribution<int> v(-1, range + 1);
        Envelope_1D q{double(v(rng)), double(v(rng))};
        double tolerance = step % 2 ? 1.0 : 0.0;
        ASSERT_EQ(query_tree(tree, q, tolerance), brute_force(intervals, present, q, tolerance))
            << "step " << step;
      }
    }
    // Removing everything in a random order leaves an empty, valid tree.
    std::vector<int> in;
    for (size_t i = 0; i < present.size(); ++i)
      if (present[i])
        in.push_back(static_cast<int>(i));
    std::shuffle(in.begin(), in.end(), rng);
    for (int i : in) {
      tree.remove(i);
      ASSERT_TRUE(tree.check_validation_());
    }
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(query_tree(tree, Envelope_1D{-1e9, 1e9}, 0).size(), 0u);

    // After a reset the same insertions give the same answers.
    std::fill(present.begin(), present.end(), false);
    for (int k = 0; k < 30; ++k) {
      tree.insert(k);
      present[static_cast<size_t>(k)] = true;
    }
    auto before = query_tree(tree, Envelope_1D{0, double(range / 2)}, 0);
    tree.reset();
    EXPECT_EQ(tree.size(), 0);
    for (int k = 0; k < 30; ++k)
      tree.insert(k);
    EXPECT_TRUE(tree.check_validation_());
    EXPECT_EQ(query_tree(tree, Envelope_1D{0, double(range / 2)}, 0), before);
    EXPECT_EQ(before, brute_force(intervals, present, Envelope_1D{0, double(range / 2)}, 0));
  }
}

TEST(Interval_tree, closed_intervals_and_points)
{
  for (bool dynamic : {false, true}) {
    Interval_tree_impl tree(dynamic);
    tree.start_construction();
    tree.add_interval(1, 1);
    tree.add_interval(1, 2);
    tree.add_interval(5, 2); // stored as [2, 5]
    tree.end_construction();
    if (dynamic)
      for (int i = 0; i < 3; ++i)
        tree.insert(i);
    EXPECT_EQ(query_tree(tree, Envelope_1D{1, 1}, 0), (std::multiset<int>{0, 1}));
    EXPECT_EQ(query_tree(tree, Envelope_1D{3, 3}, 0), (std::multiset<int>{2}));
    EXPECT_EQ(query_tree(tree, Envelope_1D{5, 5}, 0), (std::multiset<int>{2}));
    EXPECT_EQ(query_tree(tree, Envelope_1D{5.5, 6}, 0), (std::multiset<int>{}));
    EXPECT_EQ(query_tree(tree, Envelope_1D{5.5, 6}, 0.5), (std::multiset<int>{2}));
    EXPECT_EQ(query_tree(tree, Envelope_1D{-3, 0}, 0), (std::multiset<int>{}));
    auto point = tree.get_iterator(2.0, 0.0);
    std::multiset<int> at_2;
    for (int i = point->next(); i != -1; i = point->next())
      at_2.insert(i);
    EXPECT_EQ(at_2, (std::multiset<int>{1, 2}));
    // An empty query meets nothing.
    EXPECT_EQ(query_tree(tree, Envelope_1D{}, 1.0), (std::multiset<int>{}));
    // An iterator made without a query has nothing to report.
    EXPECT_EQ(tree.get_iterator()->next(), -1);
  }
}

TEST(Interval_tree, misuse_raises_and_changes_nothing)
{
  Interval_tree_impl fixed(false);
  EXPECT_THROW(fixed.add_interval(0, 1), Invalid_call_exception);
  EXPECT_THROW(fixed.end_construction(), Invalid_call_exception);
  build(fixed, {Envelope_1D{0, 1}});
  EXPECT_THROW(fixed.add_interval(0, 1), Invalid_call_exception);
  EXPECT_THROW(fixed.insert(0), Invalid_call_exception);
  EXPECT_THROW(fixed.remove(0), Invalid_call_exception);
  EXPECT_THROW(fixed.reset(), Invalid_call_exception);

  Interval_tree_impl tree(true);
  tree.start_construction();
  EXPECT_THROW(tree.insert(0), Invalid_call_exception);
  tree.add_interval(0, 1);
  tree.add_interval(Envelope_1D{3, 2});
  tree.add_interval(2, 4);
  // No order for an interval without bounds.
  EXPECT_THROW(tree.add_interval(std::numeric_limits<double>::quiet_NaN(), 1),
               Invalid_argument_exception);
  EXPECT_THROW(tree.add_interval(1, std::numeric_limits<double>::quiet_NaN()),
               Invalid_argument_exception);
  EXPECT_THROW(tree.add_interval(Envelope_1D{}), Invalid_argument_exception);
  auto it = tree.get_iterator(0.0, 0.0);
  EXPECT_THROW(it->next(), Invalid_call_exception); // before the end of construction
  tree.end_construction();

  EXPECT_EQ(thrown_message([&] { tree.remove(1); }),
            "the interval does not exist in the interval tree");
  tree.insert(1);
  tree.remove(1);
  EXPECT_EQ(thrown_message([&] { tree.remove(1); }),
            "the interval does not exist in the interval tree");
  tree.insert(0);
  tree.insert(2);
  for (int bad : {-1, 3, 1000}) {
    EXPECT_THROW(tree.insert(bad), Invalid_argument_exception) << bad;
    EXPECT_THROW(tree.remove(bad), Invalid_argument_exception) << bad;
  }
  EXPECT_THROW(tree.insert(2), Invalid_argument_exception); // already in
  EXPECT_EQ(tree.size(), 2);
  EXPECT_TRUE(tree.check_validation_());
  EXPECT_EQ(query_tree(tree, Envelope_1D{-10, 10}, 0), (std::multiset<int>{0, 2}));
}

// A tree reset before its first insertion has not sorted its end points
// yet; the insertions after the reset must still find them.
TEST(Interval_tree, reset_before_the_first_insertion)
{
  Interval_tree_impl tree(true);
  build(tree, {Envelope_1D{0, 1}, Envelope_1D{5, 6}, Envelope_1D{2, 8}});
  tree.reset();
  tree.insert(0);
  tree.insert(2);
  EXPECT_TRUE(tree.check_validation_());
  EXPECT_EQ(query_tree(tree, Envelope_1D{5, 5}, 0), (std::multiset<int>{2}));
}

// The midpoint of -DBL_MAX and -1e308 overflows to -inf, and the search's
// range below it no longer holds the intervals sent there; inserting
// [-DBL_MAX, -DBL_MAX] created nodes for ever. On the positive side (the
// second universe) the search recovers by itself, and must go on doing so.
// In a child with a bounded address space, both modes must place every
// interval and answer queries as brute force does.
TEST(Interval_tree_DeathTest, values_near_the_largest_doubles)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::vector<Envelope_1D>> universes = {
      {{-DBL_MAX, -DBL_MAX}, {-1e308, -1e308}, {0, 0}},
      {{DBL_MAX, DBL_MAX}, {1e308, 1e308}, {0, 0}, {-1e308, 1e308}},
      {{-DBL_MAX, -1e308}, {-1.5e308, -1.5e308}, {-DBL_MAX, -DBL_MAX}, {1, 2}, {DBL_MAX, DBL_MAX}},
  };
  for (const auto& intervals : universes) {
    SCOPED_TRACE(testing::Message()
                 << "universe from [" << intervals[0].vmin << ", " << intervals[0].vmax << "]");
    EXPECT_EXIT(exit_under_address_space_limit([&] {
                  const std::vector<bool> all(intervals.size(), true);
                  const Envelope_1D queries[] = {
                      {-DBL_MAX, -DBL_MAX}, {-1e308, 0}, {0, 0}, {1e308, DBL_MAX}, {-1, 1}};
                  Interval_tree_impl fixed(false);
                  build(fixed, intervals);
                  Interval_tree_impl tree(true);
                  build(tree, intervals);
                  for (int i = 0; i < static_cast<int>(intervals.size()); ++i)
                    tree.insert(i);
                  if (!tree.check_validation_())
                    return 1;
                  for (const Envelope_1D& q : queries) {
                    const auto want = brute_force(intervals, all, q, 0);
                    if (query_tree(fixed, q, 0) != want || query_tree(tree, q, 0) != want)
                      return 2;
                  }
                  return 0;
                }),
                testing::ExitedWithCode(0), "");
  }
}
