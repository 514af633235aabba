// One task solving on several threads at once while another thread gives
// it directions content: each solve builds its own view and state, and the
// content is taken under the task's lock, which a failing solve releases.
// Real routes solved on several threads over one network, by a task per
// thread and by one shared task, give what the same solves give one at a
// time: every leg reads its source features through the network's one
// database, whose kept statements all threads share.
#include "grid_oracle_paths.h"
#include "route_network_fixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace route_test;

class Route_task_concurrency : public Route_network_test {};

TEST_F(Route_task_concurrency, solves_and_directions_content_on_one_task)
{
  trevan::Route_task task(open_town());
  trevan::Route_cancel cancel;
  cancel.set();
  std::atomic<int> canceled{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        trevan::Route_settings settings = Route_network_test::town_settings();
        // Every other solve fails its checks instead.
        if ((t + i) % 2)
          settings.m_impedance_attribute_name = "Nope";
        try {
          task.solve(settings, cancel);
        } catch (const trevan::Trevan_exception& e) {
          (e.code() == 5003 ? canceled : refused)++;
        }
      }
    });
  threads.emplace_back([&] {
    for (int i = 0; i < 50; ++i) {
      try {
        task.set_directions_json_content(i % 2 ? "{}" : "");
      } catch (const trevan::Trevan_exception&) {
      }
    }
  });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(10, canceled.load());
  EXPECT_EQ(10, refused.load());
}

// A leg whose directions fail ends the solve with that failure and the
// task's lock released: content and further solves are taken.
TEST_F(Route_task_concurrency, a_failing_directions_step_leaves_the_task_usable)
{
  Definition::Directions directions;
  directions.length_attribute_name = "Scaled";
  trevan::Route_task task(open_town(town_variant(
      [](std::vector<Definition::Attribute>& attributes) {
        attribute_named(attributes, "Scaled").units = Definition::Attribute_units::kilometers;
      },
      directions)));
  const trevan::Route_cancel cancel;
  trevan::Route_settings settings = town_settings();
  settings.m_output_lines = trevan::Route_shape_type::straight_line;
  settings.m_return_directions = true;
  EXPECT_ANY_THROW(task.solve(settings, cancel));

  std::promise<void> taken;
  std::future<void> done = taken.get_future();
  std::thread other([&task, &taken] {
    task.set_directions_json_content("{}");
    taken.set_value();
  });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    other.detach();
    FAIL() << "the task's lock is still held";
  }
  other.join();
  settings.m_return_directions = false;
  EXPECT_GT(task.solve(settings, cancel).m_total_costs.at("Minutes"), 0.0);
}

// What a solve answered, compared between the lone and the threaded run.
struct Solved {
  std::map<std::string, double> totals;
  std::vector<double> cumulative;
  bool operator==(const Solved& other) const
  {
    return totals == other.totals && cumulative == other.cumulative;
  }
};

class Route_task_grid_concurrency : public Route_network_test {
protected:
  static constexpr int thread_count = 4;

  void SetUp() override
  {
    Route_network_test::SetUp();
    grid_ = open_grid60();
    // Pairs far enough apart that each leg expands a good part of the grid
    // and reads a few dozen source features.
    for (const Expected_path& p : read_paths("grid60_paths.csv"))
      if (p.from != p.to && p.key >= 0.0 && p.edges.size() >= 20 && pairs_.size() < 8)
        pairs_.push_back(p);
    ASSERT_EQ(8u, pairs_.size());
  }

  static Solved solve(trevan::Route_task& task, const Expected_path& p)
  {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_accumulate_attribute_names = {"Scaled"};
    settings.m_restriction_attribute_names = {"Oneway", "AvoidAvenues"};
    settings.m_uturn_policy = 0;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    // Three stops, so that one solve runs two legs through one traversal
    // result.
    settings.m_stops = {located_stop(junctions, p.from, 0.0), located_stop(junctions, p.to, 0.0),
                        located_stop(junctions, p.from, 0.0)};
    const trevan::Route_cancel cancel;
    const trevan::Route_result result = task.solve(settings, cancel);
    Solved solved{result.m_total_costs, {}};
    for (const trevan::Stop& stop : settings.m_stops)
      solved.cumulative.push_back(stop.get_cumulative_cost("Minutes"));
    return solved;
  }

  // Thread t solves every pair from the t-th on, so that the threads are in
  // different legs at any moment; a failure is kept as its text.
  void run_threads(const std::function<trevan::Route_task&(int)>& task_of,
                   std::vector<std::vector<Solved>>& answers, std::vector<std::string>& failures)
  {
    answers.assign(thread_count, {});
    failures.assign(thread_count, {});
    std::vector<std::thread> threads;
    std::vector<std::future<void>> done;
    for (int t = 0; t < thread_count; ++t) {
      auto finished = std::make_shared<std::promise<void>>();
      done.push_back(finished->get_future());
      threads.emplace_back([&, t, finished] {
        try {
          for (std::size_t i = 0; i < pairs_.size(); ++i)
            answers[t].push_back(solve(task_of(t), pairs_[(i + t) % pairs_.size()]));
        } catch (const std::exception& e) {
          failures[t] = e.what();
        }
        finished->set_value();
      });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int t = 0; t < thread_count; ++t) {
      if (done[t].wait_until(deadline) != std::future_status::ready) {
        for (auto& thread : threads)
          thread.detach();
        FAIL() << "thread " << t << " did not finish its solves in time";
      }
    }
    for (auto& thread : threads)
      thread.join();
  }

  void expect_lone_answers(const std::vector<std::vector<Solved>>& answers,
                           const std::vector<std::string>& failures)
  {
    trevan::Route_task lone(grid_);
    std::vector<Solved> expected;
    for (const Expected_path& p : pairs_)
      expected.push_back(solve(lone, p));
    for (int t = 0; t < thread_count; ++t) {
      SCOPED_TRACE("thread " + std::to_string(t));
      EXPECT_EQ("", failures[t]);
      ASSERT_EQ(pairs_.size(), answers[t].size());
      for (std::size_t i = 0; i < pairs_.size(); ++i)
        EXPECT_TRUE(answers[t][i] == expected[(i + t) % pairs_.size()]) << "pair " << i;
    }
  }

  std::shared_ptr<Network> grid_;
  std::vector<Expected_path> pairs_;
};

TEST_F(Route_task_grid_concurrency, tasks_of_one_network_solve_at_once)
{
  std::vector<std::unique_ptr<trevan::Route_task>> tasks;
  for (int t = 0; t < thread_count; ++t)
    tasks.push_back(std::make_unique<trevan::Route_task>(grid_));
  std::vector<std::vector<Solved>> answers;
  std::vector<std::string> failures;
  run_threads([&](int t) -> trevan::Route_task& { return *tasks[t]; }, answers, failures);
  expect_lone_answers(answers, failures);
}

TEST_F(Route_task_grid_concurrency, one_task_solves_on_several_threads_at_once)
{
  trevan::Route_task task(grid_);
  std::vector<std::vector<Solved>> answers;
  std::vector<std::string> failures;
  run_threads([&](int) -> trevan::Route_task& { return task; }, answers, failures);
  expect_lone_answers(answers, failures);
}

} // namespace
