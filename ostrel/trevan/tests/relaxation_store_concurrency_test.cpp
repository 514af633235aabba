// Solves on several threads at once over one network, under two view
// configurations in turn, so that the relaxations the network keeps pass
// from thread to thread and between solves of either configuration: each
// answer must be the one a lone solve of its configuration gives.
#include "relaxation_store.h"

#include "grid_oracle_paths.h"
#include "route_network_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Relaxation_store;

class Relaxation_store_concurrency : public Route_network_test {};

TEST_F(Relaxation_store_concurrency, solves_on_threads_share_the_kept_relaxations)
{
  constexpr int thread_count = 4;
  constexpr int rounds = 6;
  std::vector<Expected_path> pairs;
  for (const Expected_path& p : read_paths("grid60_paths.csv"))
    if (p.from != p.to && p.key >= 0.0 && p.edges.size() >= 20 && pairs.size() < 4)
      pairs.push_back(p);
  ASSERT_EQ(4u, pairs.size());
  // Configuration 0 the oracle's rules, 1 without one-way streets and with
  // U-turns anywhere.
  const auto solve = [](trevan::Route_task& task, int configuration, const Expected_path& p) {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_restriction_attribute_names =
        configuration == 0 ? std::vector<std::string>{"Oneway", "AvoidAvenues"}
                           : std::vector<std::string>{"AvoidAvenues"};
    settings.m_uturn_policy = configuration == 0 ? 0 : 4;
    settings.m_use_hierarchy = false;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    settings.m_stops = {located_stop(junctions, p.from, 0.0), located_stop(junctions, p.to, 0.0)};
    const trevan::Route_cancel cancel;
    return task.solve(settings, cancel).m_total_costs.at("Minutes");
  };
  std::vector<double> alone[2];
  for (int configuration = 0; configuration < 2; ++configuration) {
    trevan::Route_task lone(open_grid60());
    for (const Expected_path& p : pairs)
      alone[configuration].push_back(solve(lone, configuration, p));
  }

  const auto grid = open_grid60();
  trevan::Route_task task(grid);
  // Thread t, round r: pair (t + r) under configuration (t + r) % 2.
  std::vector<std::vector<double>> answers(thread_count);
  std::vector<std::string> failures(thread_count);
  std::vector<std::thread> threads;
  std::vector<std::future<void>> done;
  for (int t = 0; t < thread_count; ++t) {
    auto finished = std::make_shared<std::promise<void>>();
    done.push_back(finished->get_future());
    threads.emplace_back([&, t, finished] {
      try {
        for (int r = 0; r < rounds; ++r)
          answers[t].push_back(solve(task, (t + r) % 2, pairs[(t + r) % pairs.size()]));
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
      finished->set_value();
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int t = 0; t < thread_count; ++t)
    if (done[t].wait_until(deadline) != std::future_status::ready) {
      for (auto& thread : threads)
        thread.detach();
      FAIL() << "thread " << t << " did not finish its solves in time";
    }
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < thread_count; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ("", failures[t]);
    ASSERT_EQ(static_cast<std::size_t>(rounds), answers[t].size());
    for (int r = 0; r < rounds; ++r)
      EXPECT_EQ(alone[(t + r) % 2][(t + r) % pairs.size()], answers[t][r]) << "round " << r;
  }
  // Both configurations' caches, both directions, were kept.
  EXPECT_EQ(4u, Relaxation_store::of(*grid).size());
}

} // namespace
