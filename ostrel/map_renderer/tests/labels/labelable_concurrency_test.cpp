// The debounced label refresh with real threads: a burst of visibility and
// opacity changes becomes one refresh of every class about 100 ms after
// the first change; a refresh racing with binding and unbinding; layers
// destroyed while a refresh waits or runs.
#include "labelable_fakes.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace labelable_fakes;
using namespace std::chrono_literals;
using Change = M::Labelable<2>::Source_change_type;

namespace {

// An event shorter than the prefix simply does not match, since compare stops at the end of the
// string.
int count_prefix(const std::vector<std::string>& events, const std::string& prefix)
{
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
    return e.compare(0, prefix.size(), prefix) == 0;
  }));
}

// Brings a layer to the registered state: labels on, bound to a map, events applied. The two logs
// are cleared so that later counts start at zero, but the engine's scheduled total keeps running,
// which is why tests take it as their base.
void register_layer(Test_layer& layer, Recording_engine& engine)
{
  layer.set_labels_enabled(true);
  layer.on_label_source_change_(Change::bound_to_map);
  engine.update_labels();
  engine.applied.clear();
  engine.received.clear();
}

} // namespace

TEST(Labelable_concurrency, a_burst_of_changes_gives_one_refresh_of_every_class)
{
  auto engine = std::make_shared<Recording_engine>();
  Test_layer layer(engine);
  layer.add_label_class(make_class());
  layer.add_label_class(make_class("[POP]"));
  register_layer(layer, *engine);
  const int before = engine->scheduled();

  const auto first = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    // Set before each change is reported; the refresh has to carry the value current when it runs.
    layer.opacity = 0.5f;
    layer.on_label_source_change_(i % 2 ? Change::visibility_changed : Change::opacity_changed);
  }
  layer.on_label_source_change_(Change::scale_range_changed);
  // One refresh sends one update for each class, so two classes give two events, however many
  // changes were reported.
  ASSERT_TRUE(engine->wait_for_scheduled(before + 2, gavlin_test::wait_limit));
  const auto at = engine->scheduled_at();
  // Times are indexed from 0, so the entry at the old total is the first event after registration.
  // Only the lower bound is checked, as a busy machine may deliver later.
  EXPECT_GE(at[before] - first, 100ms);
  // Nothing more comes within another delay.
  EXPECT_FALSE(engine->wait_for_scheduled(before + 3, 300ms));
  // The refresh only queues its events; they reach the logs once this thread applies them.
  engine->update_labels();
  EXPECT_EQ(count_prefix(engine->applied, "update_class "), 2);
  for (const auto& r : engine->received)
    EXPECT_DOUBLE_EQ(r.cls->get_opacity(), 0.5);
}

// Two ways of being unregistered are tried: labels off, then labels on but never bound to a map.
// Neither may schedule a single event.
TEST(Labelable_concurrency, changes_of_an_unregistered_layer_arm_nothing)
{
  auto engine = std::make_shared<Recording_engine>();
  Test_layer layer(engine);
  layer.add_label_class(make_class());
  layer.on_label_source_change_(Change::visibility_changed);
  layer.set_labels_enabled(true);
  layer.on_label_source_change_(Change::opacity_changed);
  EXPECT_FALSE(engine->wait_for_scheduled(1, 300ms));
}

TEST(Labelable_concurrency, a_refresh_after_unregistering_sends_nothing)
{
  auto engine = std::make_shared<Recording_engine>();
  Test_layer layer(engine);
  layer.add_label_class(make_class());
  register_layer(layer, *engine);
  layer.on_label_source_change_(Change::visibility_changed);
  layer.on_label_source_change_(Change::unbound_from_map);
  // Unbinding schedules events of its own, so the base is read after it and anything beyond it
  // would be the refresh.
  const int after_unbind = engine->scheduled();
  EXPECT_FALSE(engine->wait_for_scheduled(after_unbind + 1, 300ms));
}

TEST(Labelable_concurrency, refreshes_race_with_binding_and_unbinding)
{
  auto engine = std::make_shared<Recording_engine>();
  Test_layer layer(engine);
  for (int i = 0; i < 5; ++i)
    layer.add_label_class(make_class());
  layer.set_labels_enabled(true);
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    while (!stop) {
      // A read followed by a write, which is fine for a flag that only this thread changes.
      layer.visible = !layer.visible;
      layer.on_label_source_change_(Change::visibility_changed);
      layer.on_label_source_change_(Change::data_changed);
      std::this_thread::yield();
    }
  });
  std::thread adder([&] {
    for (int i = 0; i < 20; ++i)
      layer.add_label_class(make_class());
  });
  // 200 pairs of binding and unbinding plus the last binding below make 201 added and 200 removed
  // sources, whatever the other threads do in between.
  for (int i = 0; i < 200; ++i) {
    layer.on_label_source_change_(Change::bound_to_map);
    layer.on_label_source_change_(Change::unbound_from_map);
  }
  layer.on_label_source_change_(Change::bound_to_map);
  adder.join();
  stop = true;
  changer.join();
  // Let the last refresh come, then check that registrations pair up.
  const int scheduled = engine->scheduled();
  // 25 is the number of classes, 5 from the start and 20 from the adder. The result is ignored:
  // the wait only gives a late refresh time to come.
  engine->wait_for_scheduled(scheduled + 25, 500ms);
  engine->update_labels();
  EXPECT_EQ(count_prefix(engine->applied, "add_source "), 201);
  EXPECT_EQ(count_prefix(engine->applied, "remove_source "), 200);
  EXPECT_EQ(layer.registrations, 201);
  EXPECT_EQ(layer.unregistrations, 200);
}

TEST(Labelable_concurrency, a_layer_destroyed_while_a_refresh_waits)
{
  auto engine = std::make_shared<Recording_engine>();
  {
    // The inner scope ends the layer within the delay, while the refresh is still waiting. The
    // engine lives on and would show any event sent afterwards.
    Test_layer layer(engine);
    layer.add_label_class(make_class());
    register_layer(layer, *engine);
    layer.on_label_source_change_(Change::visibility_changed);
  }
  const int scheduled = engine->scheduled();
  // The refresh would have come within this time and used the freed layer.
  EXPECT_FALSE(engine->wait_for_scheduled(scheduled + 1, 300ms));
}

TEST(Labelable_concurrency, a_layer_destroyed_while_its_refresh_runs)
{
  auto engine = std::make_shared<Recording_engine>();
  std::mutex mutex;
  std::condition_variable changed;
  bool in_refresh = false;
  bool go_on = false;
  // Declared after the mutex, condition and flags that its hook refers to, so those outlive it.
  auto layer = std::make_unique<Test_layer>(engine);
  layer->add_label_class(make_class());
  register_layer(*layer, *engine);
  // Installed only after registration, so that a query made on this thread while registering
  // cannot block in it.
  layer->on_query = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    in_refresh = true;
    changed.notify_all();
    changed.wait(lock, [&] { return go_on; });
  };
  layer->on_label_source_change_(Change::visibility_changed);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Goes on only once the refresh is known to be inside the hook, so the layer is destroyed
    // during the refresh and not before it.
    ASSERT_TRUE(changed.wait_for(lock, gavlin_test::wait_limit, [&] { return in_refresh; }));
  }
  // Another thread must release the hook, because this one is about to wait in the layer's
  // destructor. The 50 ms let the destructor begin while the refresh is still held.
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    {
      std::lock_guard<std::mutex> lock(mutex);
      go_on = true;
    }
    changed.notify_all();
  });
  // Must not return before the running refresh has ended, or the refresh would go on using freed
  // members.
  layer.reset();
  releaser.join();
  engine->update_labels();
  // A refresh already running is finished, not dropped: its one class still gets its update.
  EXPECT_EQ(count_prefix(engine->applied, "update_class "), 1);
}
