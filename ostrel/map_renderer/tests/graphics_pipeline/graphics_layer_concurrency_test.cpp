// The GPU graphics layer under load from several threads: graphics added,
// moved, selected and removed on four threads while the map pulses and
// draws and the layer is unbound and bound again. Afterwards nothing is
// left queued and every graphic the layer holds has its sequences. And an
// unbinding that meets the update task's chain mid-way ends it: nothing of
// the chain is left once the layer is off the map, and one on the engine's
// only worker does not wait for the update queued behind it; nor does a
// pause there, whose held update is built when the map resumes, and an
// update dropped before the layer is bound again stays dropped. And the
// label source's reads of graphics that another thread removes, replaces
// and clears. And a listener that calls either graphics layer back while
// other threads change it.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pplx/pplxtasks.h>

#include "../gl_host.h"
#include "../map_test_support.h"
#include "task_schedulers.h"
#include "wait_until.h"
#include "common/exception.h"
#include "common/pending_engine_tasks.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "map_renderer/clock.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

std::shared_ptr<mr::Graphic_2D> graphic_for(int i)
{
  if (i % 3 == 0) {
    auto line = std::make_shared<geo::Polyline>();
    line->start_path(i % 600, 10);
    line->line_to(i % 600 + 30, 400);
    line->line_to(i % 600 + 10, 460);
    return mr::Graphic_2D::create(
        mr::Simple_line_symbol::create({0, 0, 255, 255}, 2, mr::Simple_line_symbol::Style::solid),
        line);
  }
  return mr::Graphic_2D::create(mr::Simple_marker_symbol::create(
                                    mr::Simple_marker_symbol::Style::circle, 5, {255, 0, 0, 255}),
                                std::make_shared<geo::Point>(i % 640, i % 480));
}

// An initialised graphics layer holding graphic_for(0) … graphic_for(n - 1).
std::shared_ptr<mr::Graphics_layer> layer_of_graphics(int n)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  for (int i = 0; i < n; ++i)
    layer->add_graphic(graphic_for(i));
  return layer;
}

// A clock that holds every reading on other threads than the test's while
// it is shut, and once open moves on by its step at each reading: by a
// whole second every batch ends at once and hands the queue on to the next
// task; by 15 ms every batch builds one graphic.
class Gate_clock : public mr::Clock {
public:
  explicit Gate_clock(double step) : step_(step) {}
  double now_seconds() const override
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() != owner_) {
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    now_ += step_;
    return now_;
  }
  void sleep_for_milliseconds(unsigned ms) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms / 1000.0;
  }
  void shut()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    held_ = 0;
  }
  bool wait_for_a_reading()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, gavlin_test::wait_limit, [this] { return held_ > 0; });
  }
  void open()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable double now_ = 1000.0;
  mutable int held_ = 0;
  const double step_;
  bool open_ = true;
  const std::thread::id owner_ = std::this_thread::get_id();
};

struct Installed_gate_clock {
  explicit Installed_gate_clock(double step = 1.0) : clock(std::make_shared<Gate_clock>(step))
  {
    mr::Clock::set_current(clock);
  }
  ~Installed_gate_clock() { mr::Clock::set_current(nullptr); }
  std::shared_ptr<Gate_clock> clock;
};

// The map is let go on another thread while a batch of the layer's update
// task is held, and the batch is let go: the map's teardown runs on that
// thread or, when the held batch had the last reference, on the task, and
// meets the chain wherever it is. Either way the layer's queue is emptied
// and its chain ended, so that no task of it is left scheduled when the map
// lets the task schedulers go. The layer stands on the map itself or
// inside a group layer, which passes the map's end on to its children.
TEST(Graphics_layer_concurrency, the_maps_teardown_ends_the_layers_update_chain)
{
  Installed_gate_clock gate;
  // The last map to go tears the task schedulers down: this one keeps them
  // up across the rounds, whose maps come and go.
  const map_renderer_test::Running_map keeper;
  auto layer = layer_of_graphics(8);
  auto group = mr::Group_layer_2D::create(nullptr);
  for (int round = 0; round < 10; ++round) {
    // The first five rounds on the map itself, the others in the group.
    const bool in_group = round >= 5;
    if (round == 5) {
      ASSERT_GE(group->add_layer(layer), 0);
    }
    auto running = std::make_unique<map_renderer_test::Running_map>();
    gate.clock->shut();
    const std::shared_ptr<mr::Layer> on_map =
        in_group ? std::shared_ptr<mr::Layer>(group) : std::shared_ptr<mr::Layer>(layer);
    ASSERT_TRUE(running->map->add_layer(on_map));
    ASSERT_TRUE(gate.clock->wait_for_a_reading());
    std::thread ender([&] { running->map.reset(); });
    gate.clock->open();
    ender.join();
    ASSERT_TRUE(gavlin_test::wait_until(
        "the layer's chain to end",
        [&] { return !layer->is_bound() && !layer->sequence_task_active(); }))
        << "round " << round << (in_group ? ", in a group" : "");
    EXPECT_EQ(layer->pending_sequence_updates(), 0u)
        << "round " << round << (in_group ? ", in a group" : "");
  }
}

// With a single worker (a one-processor machine) an update that a change
// on one of the engine's tasks queues can only run once that task has
// ended. The task then takes the layer off its map, by each of the map's
// ways: the unbinding must not wait for the update behind it. The update
// would only have built for the binding let go; it is dropped and builds
// nothing when it runs, and a new binding builds every graphic again.
TEST(Graphics_layer_concurrency, unbinding_on_the_only_worker_drops_the_update_queued_behind_it)
{
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  map_renderer_test::Running_map running;
  auto layer = layer_of_graphics(4);
  const std::vector<std::pair<const char*, std::function<void()>>> unbindings = {
      {"removed from the layers", [&] { running.map->remove_layer(1); }},
      {"unbound at once", [&] { layer->unbind_from_map_(true); }},
  };
  int next = 4;
  for (const auto& unbinding : unbindings) {
    SCOPED_TRACE(unbinding.first);
    ASSERT_TRUE(running.map->add_layer(layer));
    ASSERT_TRUE(gavlin_test::wait_until("the binding's graphics to be built",
                                        [&] { return !layer->sequence_task_active(); }));
    const auto built = layer->build_counts().full;
    const int tasks_before = Wexo_ostrel::Common::pending_engine_tasks();
    bool queued = false;
    gavlin_test::finishes_in_time(std::string("the layer ") + unbinding.first + " on the worker",
                                  [&] {
                                    pplx::create_task([&] {
                                      layer->add_graphic(graphic_for(next++));
                                      queued = layer->sequence_task_active();
                                      unbinding.second();
                                    }).wait();
                                  });
    EXPECT_TRUE(queued);
    EXPECT_FALSE(layer->is_bound());
    EXPECT_EQ(layer->graphic_buffer(), nullptr);
    EXPECT_FALSE(layer->sequence_task_active());
    // The dropped update has run, after the task that dropped it.
    ASSERT_TRUE(gavlin_test::wait_until("the dropped update to pass", [&] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
    EXPECT_EQ(layer->build_counts().full, built);
    EXPECT_EQ(layer->pending_sequence_updates(), 0u);
    if (running.map->layer_count() > 1)
      running.map->remove_layer(1);
  }
  const auto before_last = layer->build_counts().full;
  ASSERT_TRUE(running.map->add_layer(layer));
  ASSERT_TRUE(gavlin_test::wait_until("the graphics to be built again",
                                      [&] { return !layer->sequence_task_active(); }));
  EXPECT_EQ(layer->build_counts().full, before_last + layer->graphics_count());
}

// The same on the map's pause, which keeps the layer bound: the update the
// pausing task's change queued is dropped, builds nothing while the map is
// paused, and is built once the map resumes, or the layer would show its
// graphics stale; so are changes made while the map is paused. The layer
// stands on the map itself or inside a group layer, which passes the pause
// and the resume on to its children.
TEST(Graphics_layer_concurrency, pausing_on_the_only_worker_holds_the_update_queued_behind_it)
{
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  for (const bool in_group : {false, true}) {
    SCOPED_TRACE(in_group ? "in a group" : "on the map");
    map_renderer_test::Running_map running;
    auto layer = layer_of_graphics(4);
    std::shared_ptr<mr::Layer> on_map = layer;
    if (in_group) {
      auto group = mr::Group_layer_2D::create(nullptr);
      ASSERT_GE(group->add_layer(layer), 0);
      on_map = group;
    }
    ASSERT_TRUE(running.map->add_layer(on_map));
    ASSERT_TRUE(gavlin_test::wait_until("the binding's graphics to be built",
                                        [&] { return !layer->sequence_task_active(); }));
    const auto built = layer->build_counts().full;
    const int tasks_before = Wexo_ostrel::Common::pending_engine_tasks();
    bool queued = false;
    gavlin_test::finishes_in_time("the map paused on the worker", [&] {
      pplx::create_task([&] {
        layer->add_graphic(graphic_for(4));
        queued = layer->sequence_task_active();
        running.map->pause_(nullptr, true);
      }).wait();
    });
    EXPECT_TRUE(queued);
    EXPECT_TRUE(layer->is_bound());
    ASSERT_TRUE(gavlin_test::wait_until("the dropped update to pass", [&] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
    EXPECT_FALSE(layer->sequence_task_active());
    EXPECT_EQ(layer->build_counts().full, built);
    EXPECT_EQ(layer->pending_sequence_updates(), 1u);
    // A change while paused waits with it.
    layer->add_graphic(graphic_for(5));
    EXPECT_FALSE(layer->sequence_task_active());
    EXPECT_EQ(layer->pending_sequence_updates(), 2u);
    running.map->un_pause(nullptr);
    ASSERT_TRUE(gavlin_test::wait_until("the held updates to be built",
                                        [&] { return !layer->sequence_task_active(); }));
    EXPECT_EQ(layer->build_counts().full, built + 2);
    EXPECT_EQ(layer->pending_sequence_updates(), 0u);
  }
}

// A pause holds the layer's updates until that map resumes. A layer taken
// off a paused map hears of no resume, so its next binding must build
// regardless: on the same map once it has resumed, on another map, or on a
// new one after the paused map has gone.
TEST(Graphics_layer_concurrency, a_layer_taken_off_a_paused_map_builds_when_it_is_bound_again)
{
  enum class Next { same_map_resumed, another_map, after_the_map_went };
  const struct {
    Next next;
    const char* name;
  } cases[] = {
      {Next::same_map_resumed, "the same map, resumed"},
      {Next::another_map, "another running map"},
      {Next::after_the_map_went, "a new map after the paused one went"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_unique<map_renderer_test::Running_map>();
    auto layer = layer_of_graphics(4);
    ASSERT_TRUE(first->map->add_layer(layer));
    ASSERT_TRUE(gavlin_test::wait_until("the first binding's graphics to be built",
                                        [&] { return !layer->sequence_task_active(); }));
    first->map->pause_(nullptr, true);
    first->map->remove_layer(1);
    ASSERT_FALSE(layer->is_bound());
    const auto before = layer->build_counts().full;
    std::unique_ptr<map_renderer_test::Running_map> second;
    mr::Map* next = first->map.get();
    if (c.next == Next::same_map_resumed) {
      first->map->un_pause(nullptr);
    } else {
      if (c.next == Next::after_the_map_went)
        first.reset();
      second = std::make_unique<map_renderer_test::Running_map>();
      next = second->map.get();
    }
    ASSERT_TRUE(next->add_layer(layer));
    ASSERT_TRUE(gavlin_test::wait_until("the graphics to be built again",
                                        [&] { return !layer->sequence_task_active(); }));
    EXPECT_EQ(layer->build_counts().full, before + layer->graphics_count());
    EXPECT_EQ(layer->pending_sequence_updates(), 0u);
  }
}
// A pause from a thread of the host's (the render thread, as the map view
// pauses) while a batch builds: once the pause has returned nothing more is
// built until the map resumes, however far the chain had gone meanwhile,
// and the resume builds the rest. Each batch builds one graphic; the first
// is held until the pause has begun.
TEST(Graphics_layer_concurrency, after_a_pause_nothing_is_built_until_the_map_resumes)
{
  Installed_gate_clock gate(0.015);
  // Enough for the chain to be under way still when the pause returns.
  const std::uint64_t graphics = 200;
  map_renderer_test::Running_map running;
  auto layer = layer_of_graphics(int(graphics));
  gate.clock->shut();
  ASSERT_TRUE(running.map->add_layer(layer));
  ASSERT_TRUE(gate.clock->wait_for_a_reading());
  std::thread pausing([&] { running.map->pause_(nullptr, true); });
  gate.clock->open();
  pausing.join();
  const auto at_pause = layer->build_counts().full;
  ASSERT_TRUE(gavlin_test::wait_until("the layer's tasks to end", [&] {
    return Wexo_ostrel::Common::pending_engine_tasks() <= running.tasks_before;
  }));
  EXPECT_FALSE(layer->sequence_task_active());
  EXPECT_EQ(layer->build_counts().full, at_pause) << "built while paused";
  EXPECT_EQ(layer->pending_sequence_updates(), graphics - at_pause);
  running.map->un_pause(nullptr);
  ASSERT_TRUE(gavlin_test::wait_until("the held updates to be built",
                                      [&] { return !layer->sequence_task_active(); }));
  EXPECT_EQ(layer->build_counts().full, graphics);
  EXPECT_EQ(layer->pending_sequence_updates(), 0u);
}

// An engine task on the only worker changes the layer, which queues an
// update behind it, then unbinds it, which drops that update, and binds it
// again, whose update queues behind the dropped one. The dropped update
// must stay dropped when it runs: were it to take up the new binding's
// queue, the new binding's own update would follow it and the layer would
// have two update tasks, each handing the queue on to a successor of its
// own. Each batch builds one graphic; the first is held to count the
// layer's tasks still to come.
TEST(Graphics_layer_concurrency, an_update_dropped_before_a_rebinding_stays_dropped)
{
  Installed_gate_clock gate(0.015);
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  map_renderer_test::Running_map running;
  auto layer = layer_of_graphics(4);
  ASSERT_TRUE(running.map->add_layer(layer));
  ASSERT_TRUE(gavlin_test::wait_until("the binding's graphics to be built", [&] {
    return !layer->sequence_task_active() &&
           Wexo_ostrel::Common::pending_engine_tasks() <= running.tasks_before;
  }));
  const auto built = layer->build_counts().full;
  gavlin_test::finishes_in_time("the layer rebound on the worker", [&] {
    pplx::create_task([&] {
      layer->add_graphic(graphic_for(4));
      running.map->remove_layer(1);
      running.map->add_layer(layer);
      gate.clock->shut();
    }).wait();
  });
  ASSERT_TRUE(gate.clock->wait_for_a_reading());
  EXPECT_EQ(Wexo_ostrel::Common::pending_engine_tasks() - running.tasks_before, 1)
      << "update tasks of the layer while its first batch is held";
  gate.clock->open();
  ASSERT_TRUE(gavlin_test::wait_until("the new binding's graphics to be built", [&] {
    return !layer->sequence_task_active() &&
           Wexo_ostrel::Common::pending_engine_tasks() <= running.tasks_before;
  }));
  EXPECT_EQ(layer->build_counts().full, built + layer->graphics_count());
  EXPECT_EQ(layer->pending_sequence_updates(), 0u);
}

TEST(Graphics_layer_concurrency, changes_from_four_threads_while_the_map_pulses_draws_and_rebinds)
{
  // llvmpipe's own worker threads are not instrumented: drawing on the
  // calling thread keeps their locking out of the race detector's view.
  setenv("LP_NUM_THREADS", "0", 0);
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  map_renderer_test::Running_map running;
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  ASSERT_TRUE(running.map->add_layer(layer));

  std::atomic<bool> stop{false};
  std::vector<std::vector<std::shared_ptr<mr::Graphic_2D>>> added(4);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 random(t);
      std::vector<int> mine;
      for (int round = 0; round < 150; ++round) {
        std::vector<std::shared_ptr<mr::Graphic>> batch;
        for (int k = 0; k < 4; ++k) {
          added[t].push_back(graphic_for(round * 4 + k + t));
          batch.push_back(added[t].back());
        }
        int first = 0, last = 0;
        layer->add_graphics(batch, first, last);
        for (int id = first; id <= last; ++id)
          mine.push_back(id);
        added[t].push_back(graphic_for(round + t));
        mine.push_back(layer->add_graphic(added[t].back()));
        const int some = mine[random() % mine.size()];
        layer->move_graphic(some, double(random() % 640), double(random() % 480));
        layer->select_graphic(some, random() % 2 == 0);
        layer->rotate_graphic(some, float(random() % 360));
        if (mine.size() > 8) {
          const std::size_t at = random() % mine.size();
          layer->remove_graphic(mine[at]);
          mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
    });
  }
  std::thread rebinder([&] {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      running.map->remove_layer(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      running.map->add_layer(layer);
    }
  });
  // The pulse and the render thread: this one, which has the GL context.
  std::thread joiner([&] {
    for (auto& w : workers)
      w.join();
    stop = true;
  });
  while (!stop) {
    running.map->on_pulse_();
    if (device)
      running.map->draw(device);
  }
  joiner.join();
  rebinder.join();

  ASSERT_TRUE(gavlin_test::wait_until(
      "the layer's updates to finish", [&] { return !layer->processing_(); },
      [&] {
        running.map->on_pulse_();
        gavlin_test::nap();
      }));
  EXPECT_EQ(layer->pending_sequence_updates(), 0u);
  EXPECT_TRUE(layer->graphic_buffer());
  // Every graphic still stored has its sequences.
  std::size_t stored = 0, without = 0;
  for (const auto& of_thread : added)
    for (const auto& g : of_thread)
      if (layer->has_graphic(g->id())) {
        ++stored;
        without += g->has_sequences() ? 0 : 1;
      }
  EXPECT_EQ(stored, layer->graphics_count());
  EXPECT_EQ(without, 0u);
  EXPECT_GT(layer->graphics_count(), 0u);
  EXPECT_GE(layer->build_counts().full, layer->graphics_count());
  if (device)
    running.map->draw(device);
}

// Batches added to both kinds of layer at once, with single adds between:
// each batch's ids are consecutive.
TEST(Graphics_layer_concurrency, a_batch_takes_consecutive_ids_while_others_add)
{
  auto gpu = mr::Graphics_layer::create(nullptr);
  auto canvas = mr::Graphics_canvas_layer::create(nullptr);
  std::atomic<int> broken{0};
  auto batches = [&](mr::Graphics_container& layer) {
    for (int round = 0; round < 50; ++round) {
      std::vector<std::shared_ptr<mr::Graphic>> batch;
      for (int i = 0; i < 20; ++i)
        batch.push_back(graphic_for(i));
      int first = 0, last = 0;
      layer.add_graphics(batch, first, last);
      if (last - first != 19)
        ++broken;
      for (int i = 0; i < 20; ++i)
        if (batch[std::size_t(i)]->id() != first + i)
          ++broken;
    }
  };
  std::thread a([&] { batches(*gpu); });
  std::thread b([&] { batches(*canvas); });
  std::thread c([&] {
    for (int i = 0; i < 500; ++i)
      gpu->add_graphic(graphic_for(i));
  });
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(broken.load(), 0);
  EXPECT_EQ(gpu->graphics_count(), 1500u);
}

// The label source reads a graphic without a reference of its own, so the
// whole read must happen while the layer holds it: here the layer holds
// each graphic's only reference, and another thread removes, replaces and
// clears them away while the reads go on. A read finds a graphic whole or
// not at all, and what it was given stays good after the graphic goes.
TEST(Graphics_layer_concurrency, graphics_read_for_labels_while_another_thread_takes_them_away)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  // Graphic i is a line when i is a multiple of 3, and named after i.
  const auto named = [](int i) {
    auto g = graphic_for(i);
    g->set_attribute("NAME", mr::Variant("N" + std::to_string(i)));
    return g;
  };
  std::atomic<int> lowest{layer->add_graphic(named(0))}, highest{lowest.load()};
  std::atomic<bool> stop{false};
  std::atomic<int> found{0}, torn{0};
  std::thread reader([&] {
    std::mt19937 random(11);
    const std::vector<std::string> names{"NAME", "MISSING"};
    std::vector<mr::Variant> values;
    std::vector<std::shared_ptr<geo::Geometry>> kept;
    while (!stop) {
      const int lo = lowest, hi = highest;
      const int id = lo + static_cast<int>(random() % unsigned(hi - lo + 1));
      bool visible = false;
      std::shared_ptr<geo::Geometry> geometry;
      std::shared_ptr<mr::Symbol> symbol;
      if (!layer->read_for_labels(id, visible, geometry, symbol, names, values))
        continue;
      ++found;
      const std::string name = values.size() == 2 ? values[0].value_as_string() : "";
      if (!visible || !symbol || !geometry || name.size() < 2 || name[0] != 'N' ||
          !values[1].is_empty()) {
        ++torn;
        continue;
      }
      const bool line = std::stoi(name.substr(1)) % 3 == 0;
      if (line != (geometry->get_geometry_type() == geo::Geometry::enum_polyline))
        ++torn;
      kept.push_back(std::move(geometry));
      if (kept.size() > 32)
        kept.erase(kept.begin());
      for (const auto& g : kept)
        if (g->is_empty())
          ++torn;
    }
  });
  std::mt19937 random(5);
  int next = 1;
  for (int round = 0; round < 160; ++round) {
    std::vector<int> ids;
    for (int i = 0; i < 50; ++i) {
      ids.push_back(layer->add_graphic(named(next++)));
      highest = ids.back();
    }
    for (int i = 0; i < 30; ++i) {
      const int id = ids[random() % ids.size()];
      if (!layer->has_graphic(id))
        continue;
      if (i % 3 == 0)
        layer->replace_graphic(id, named(next++));
      else
        layer->remove_graphic(id);
    }
    if (round % 8 == 7) {
      layer->remove_all_graphics();
      lowest = highest.load();
    }
  }
  // On a loaded machine the reader may not have run at all yet: the last
  // graphics stay until it has found one (or long past any real wait).
  for (int i = 0; i < 50; ++i)
    highest = layer->add_graphic(named(next++));
  EXPECT_TRUE(gavlin_test::wait_until("the reader to find a graphic", [&] { return found > 0; }));
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

} // namespace

// A listener that reads the layer back, and changes it, from its notices
// while two threads add graphics and two others remove them as soon as
// they are in the layer: no other thread's change comes between a change and its
// notices, so an added or changed graphic is still in the layer when the
// listener is told of it, a removed one is gone, and each graphic's
// notices come in the order add, changes, removal. Both graphics layers
// keep it; the canvas layer's graphics are observations of a temporal
// renderer, whose passes on the notices take the layer's lock themselves.
TEST(Graphics_layer_concurrency, a_listener_reads_and_changes_the_layer_while_others_add_and_remove)
{
  struct Checker : mr::Graphics_container::Content_changed_callback {
    explicit Checker(mr::Graphics_container& l) : layer(l) {}
    void on_graphics_added(const std::vector<int>& ids) override
    {
      for (const int id : ids) {
        note(id, 'a', layer.has_graphic(id));
        try {
          layer.set_attribute(id, "SEEN", mr::Variant(1),
                              mr::Graphics_container::symbology_unchanged);
        } catch (const Wexo_ostrel::Common::Exception&) {
          note(id, 'x', false);
        }
      }
    }
    void on_graphics_updated(const std::vector<int>& ids) override
    {
      for (const int id : ids) {
        bool seen = false;
        try {
          seen = layer.get_attribute(id, "SEEN").value_as_int32() == 1;
        } catch (const Wexo_ostrel::Common::Exception&) {
          // Gone already.
        }
        note(id, 'u', seen);
      }
    }
    void on_graphics_removed(const std::vector<int>& ids) override
    {
      for (const int id : ids)
        note(id, 'r', !layer.has_graphic(id));
    }
    void note(int id, char what, bool as_told)
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!as_told)
        ++wrong;
      std::string& seen = told[id];
      const char last = seen.empty() ? ' ' : seen.back();
      if ((what == 'a') != (last == ' ') || last == 'r')
        ++out_of_order;
      seen += what;
    }
    mr::Graphics_container& layer;
    std::mutex mutex;
    std::map<int, std::string> told;
    int wrong = 0, out_of_order = 0;
  };

  // No map holds the schedulers here.
  const gavlin_test::Task_schedulers schedulers;
  auto gpu = mr::Graphics_layer::create(nullptr);
  gpu->initialize(nullptr, nullptr, nullptr);
  auto canvas = mr::Graphics_canvas_layer::create(nullptr);
  canvas->initialize(nullptr, nullptr, nullptr);
  auto temporal = mr::Temporal_renderer::create();
  temporal->set_track_id_field("track");
  canvas->set_start_time_field("t");
  canvas->set_time_aware(true);
  canvas->set_renderer(temporal);
  const std::pair<const char*, mr::Graphics_container*> layers[] = {{"GPU layer", gpu.get()},
                                                                    {"canvas layer", canvas.get()}};
  for (const auto& [name, layer] : layers) {
    SCOPED_TRACE(name);
    auto checker = std::make_shared<Checker>(*layer);
    layer->add_content_changed_callback(checker);

    std::atomic<int> adders_left{2};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t, layer = layer] {
        for (int i = 0; i < 1000; ++i) {
          auto g = graphic_for(t + 2 * i);
          g->set_attribute("t", mr::Variant(static_cast<long long>(i)));
          g->set_attribute("track", mr::Variant(i % 5));
          layer->add_graphic(g);
        }
        --adders_left;
      });
    // The removers take what they find, an add's notices told or not.
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, layer = layer] {
        for (;;) {
          const bool last = adders_left == 0;
          const std::vector<int> ids = layer->get_graphics_ids();
          if (last && ids.empty())
            return;
          for (const int id : ids) {
            try {
              layer->remove_graphic(id);
            } catch (const Wexo_ostrel::Common::Exception&) {
              // The other remover took it first.
            }
          }
        }
      });
    for (auto& t : threads)
      t.join();

    EXPECT_EQ(layer->graphics_count(), 0u);
    std::lock_guard<std::mutex> lock(checker->mutex);
    EXPECT_EQ(checker->wrong, 0);
    EXPECT_EQ(checker->out_of_order, 0);
    ASSERT_EQ(checker->told.size(), 2000u);
    for (const auto& entry : checker->told)
      ASSERT_EQ(entry.second, "aur") << entry.first;
  }
  EXPECT_TRUE(canvas->latest_observations_().empty());
}
