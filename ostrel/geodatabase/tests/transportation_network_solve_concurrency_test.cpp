// Solves on several threads at once: one view per thread over the same
// town network, each with its own restrictions, barriers and adjustments,
// built and searched at the same time; every thread finds what the same
// search finds alone.
#include "transportation_network_town.h"

#include <gtest/gtest.h>

#include <limits>
#include <queue>
#include <thread>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;

namespace {

constexpr int thread_count = 4;

// Distances from junction 1 over the view, with traffic at a time for the
// travel time.
std::vector<double> distances(const View& view)
{
  std::vector<double> distance(town_junctions + 1, std::numeric_limits<double>::infinity());
  using Item = std::pair<double, std::int64_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  distance[1] = 0;
  queue.push({0, 1});
  std::vector<View::Adjacency> out;
  const Date_time start = Date_time::from_unix_milliseconds(1797984000000 + 8 * 3600000);
  while (!queue.empty()) {
    const auto [d, j] = queue.top();
    queue.pop();
    if (d > distance[static_cast<std::size_t>(j)])
      continue;
    view.query_traversable_adjacencies(j, View::null_eid, View::null_eid, true, 2, out);
    for (const View::Adjacency& a : out) {
      if (!a.junction_is_traversable)
        continue;
      const double next =
          d +
          a.edge_penalty_factor *
              (view.get_edge_cost(a.edge_range, minutes) +
               view.get_edge_cost_at_time(a.edge_range, travel_time, start,
                                          View::Time_usage::query_time_is_before_traversal)) +
          view.get_junction_cost(a.junction_eid, minutes) * a.junction_penalty_factor;
      if (next < distance[static_cast<std::size_t>(a.junction_eid)]) {
        distance[static_cast<std::size_t>(a.junction_eid)] = next;
        queue.push({next, a.junction_eid});
      }
    }
  }
  return distance;
}

// Thread k's solve: restrictions from the k-th on, a barrier junction and
// a scaled edge of its own.
std::vector<double> solve(const std::shared_ptr<Network>& network, int k)
{
  const std::vector<std::int32_t> all = {oneway, avoid_avenues, avoid_north, closed};
  const std::vector<std::int32_t> restrictions(all.begin() + k % 4, all.end());
  View::Network_barriers barriers;
  barriers.junction_eids = {static_cast<std::int64_t>(100 + k)};
  View::Network_cost_adjustments adjustments;
  adjustments.edge_ranges = {
      {{ten_minute_edge, 0.2, 0.6}, {minutes, View::Cost_adjustment_type::scale_cost, 2.0 + k}}};
  adjustments.junction_adjustments = {
      {ten_minute_junction, {minutes, View::Cost_adjustment_type::add_cost, 1.0 * k}}};
  const View view(network, k % 4, &restrictions, nullptr, &barriers, &adjustments);
  return distances(view);
}

class Solves_concurrency : public Town_test {};

TEST_F(Solves_concurrency, views_of_one_network_solve_at_once)
{
  const std::shared_ptr<Network> network = open_town();
  std::vector<std::vector<double>> alone;
  for (int k = 0; k < thread_count; ++k)
    alone.push_back(solve(network, k));
  std::vector<std::vector<double>> together(thread_count);
  std::vector<std::thread> threads;
  for (int k = 0; k < thread_count; ++k)
    threads.emplace_back([&, k] {
      for (int round = 0; round < 3; ++round)
        together[static_cast<std::size_t>(k)] = solve(network, k);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int k = 0; k < thread_count; ++k)
    EXPECT_EQ(alone[static_cast<std::size_t>(k)], together[static_cast<std::size_t>(k)]) << k;
  // The settings differ, and so do the answers.
  EXPECT_NE(alone[0], alone[1]);
}

} // namespace
