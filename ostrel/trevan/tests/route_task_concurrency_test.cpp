// One task solving on several threads at once while another thread gives
// it directions content: each solve builds its own view and state, and the
// content is taken under the task's lock, which a failing solve releases.
#include "route_network_fixture.h"

#include <atomic>
#include <chrono>
#include <future>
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

} // namespace
