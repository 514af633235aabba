// Readers on several threads share a fresh quad tree whose inserts still
// wait to be placed: the first read of each builds it, the build happens
// once, and every reader sees the tree as one thread alone would.
#include "index/quad_tree_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

const Envelope_2D tree_extent(0, 0, 64, 64);

// Handles in the order yielded, a query after another, each closed by -1,
// the query's count, and the quad, height and sub-tree count of its first
// hit's quad.
std::vector<int> answers_of(const Quad_tree_impl& tree, const std::vector<Envelope_2D>& queries)
{
  std::vector<int> out;
  auto it = tree.get_iterator();
  for (const Envelope_2D& q : queries) {
    it->reset_iterator(q, 0.0);
    int first = -1;
    for (int h = it->next(); h != -1; h = it->next()) {
      out.push_back(h);
      first = first == -1 ? h : first;
    }
    out.push_back(-1);
    out.push_back(tree.get_intersection_count(q, 0.0, 0));
    if (first != -1) {
      const int quad = tree.get_quad(first);
      out.insert(out.end(), {quad, tree.get_height(quad), tree.get_sub_tree_element_count(quad)});
    }
  }
  return out;
}

} // namespace

TEST(Quad_tree_concurrency, readers_that_all_read_first_build_the_tree_once)
{
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> v(0, 62), side(0, 2);
  std::vector<Envelope_2D> boxes, queries;
  for (int i = 0; i < 5000; ++i) {
    const double x = v(rng), y = v(rng);
    boxes.emplace_back(x, y, x + side(rng), y + side(rng));
  }
  for (int k = 0; k < 60; ++k) {
    const double x = v(rng), y = v(rng);
    queries.emplace_back(x, y, x + 2, y + 2);
  }
  Quad_tree_impl alone(tree_extent, 8);
  for (size_t i = 0; i < boxes.size(); ++i)
    alone.insert(static_cast<int>(i), boxes[i], -1);
  const std::vector<int> expected = answers_of(alone, queries);
  constexpr int readers = 4;
  for (int round = 0; round < 20; ++round) {
    Quad_tree_impl tree(tree_extent, 8);
    for (size_t i = 0; i < boxes.size(); ++i)
      tree.insert(static_cast<int>(i), boxes[i], -1);
    std::atomic<int> waiting{readers};
    std::vector<std::vector<int>> answers(readers);
    std::vector<std::thread> threads;
    for (int t = 0; t < readers; ++t)
      threads.emplace_back([&, t] {
        // Held until every reader has started, so that they meet in the
        // build; half of them start with a count, half with a query.
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
          std::this_thread::yield();
        std::vector<int>& mine = answers[static_cast<size_t>(t)];
        if (t % 2 == 1)
          mine.push_back(tree.get_element_count());
        const std::vector<int> rest = answers_of(tree, queries);
        mine.insert(mine.end(), rest.begin(), rest.end());
      });
    for (std::thread& thread : threads)
      thread.join();
    for (int t = 0; t < readers; ++t) {
      std::vector<int> seen = answers[static_cast<size_t>(t)];
      if (t % 2 == 1) {
        EXPECT_EQ(seen.front(), 5000) << "round " << round << " reader " << t;
        seen.erase(seen.begin());
      }
      EXPECT_EQ(seen, expected) << "round " << round << " reader " << t;
    }
  }
}
