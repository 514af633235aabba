// Draw tasks of a canvas drawable across threads: the task limit with its
// first-in, first-out waiting list, cancellation while layers draw, and a
// newer drawing folded into one still waiting. And a drawable taken off its
// map on the engine's only worker, which must not wait for the draw tasks
// queued behind it.
#include "canvas_drawable_support.h"

#include "../fake_clock.h"
#include "task_schedulers.h"
#include "wait_until.h"

#include <algorithm>
#include <atomic>

#include <pplx/pplxtasks.h>

namespace {

using namespace canvas_test;

class Canvas_draw_tasks_concurrency : public Drawable_on_map {};

TEST_F(Canvas_draw_tasks_concurrency, ten_layers_on_two_tasks_wait_in_order)
{
  // Two tasks, not four: each layer's task starts a drawing task beside it,
  // and the engine has at most four workers, so held loads of more than two
  // layers could leave no worker for the next task to start on.
  drawable->set_task_limit(2);
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::shared_ptr<Box_layer>> layers;
  for (int i = 0; i < 10; ++i) {
    auto layer = add(i % 2 == 0);
    layer->on_load = [&, i] {
      {
        std::lock_guard<std::mutex> lock(order_mutex);
        order.push_back(i);
      }
      gate.pass();
    };
    layers.push_back(layer);
  }
  start(view_at(0, 0, 1));
  ASSERT_TRUE(gate.wait_for_arrivals(2));
  // Every request handed over, the eight beyond the limit queued: a third
  // task would have started by now.
  ASSERT_TRUE(gavlin_test::wait_until("eight requests waiting for a task",
                                      [&] { return drawable->waiting_requests() == 8u; }));
  EXPECT_EQ(gate.arrived(), 2);
  EXPECT_EQ(drawable->running_tasks(), 2u);
  EXPECT_EQ(drawable->waiting_requests(), 8u);
  gate.open();
  ASSERT_TRUE(settle());

  ASSERT_EQ(order.size(), 10u);
  // The first two requests took the tasks; the rest waited for them.
  std::vector<int> first(order.begin(), order.begin() + 2);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{0, 1}));
  const auto drawings = drawable->drawings();
  EXPECT_TRUE(drawings.empty() ||
              drawings.back()->state() == mr::Canvas_layer::Render_properties::finished);
  EXPECT_FALSE(drawable->chunks().empty());
}

TEST_F(Canvas_draw_tasks_concurrency, a_drawing_cancelled_while_it_draws_shows_nothing)
{
  drawable->set_task_limit(1);
  auto first = add(true);
  auto second = add(false);
  first->on_load = [&] { gate.pass(); };
  start(view_at(0, 0, 1));
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  const auto drawings = drawable->drawings();
  ASSERT_EQ(drawings.size(), 1u);
  drawings[0]->set_canceled(false);
  gate.open();
  ASSERT_TRUE(settle());
  EXPECT_EQ(drawings[0]->state(), mr::Canvas_layer::Render_properties::canceled_state);
  // The waiting layer's request was dropped, and no chunk was made.
  EXPECT_TRUE(second->loads().empty());
  EXPECT_TRUE(drawable->chunks().empty());
}

TEST_F(Canvas_draw_tasks_concurrency, a_drawing_taken_in_by_a_waiting_one_starts_no_request)
{
  drawable->set_task_limit(1);
  auto layer = add();
  layer->on_load = [&] { gate.pass(); };
  auto view = view_at(0, 0, 1, 1024);
  start(view);
  ASSERT_TRUE(gate.wait_for_arrivals(1));

  // Two updates while the first drawing is held: the first makes a
  // drawing that waits for the task, the second folds into it.
  auto unmoved = [] {
    auto v = view_at(0, 0, 1, 1024);
    v->set_view_changed(false);
    return v;
  };
  layer->update(Envelope_2D(10, 10, 20, 20));
  prepare(unmoved());
  EXPECT_EQ(drawable->waiting_requests(), 1u);
  EXPECT_EQ(drawable->drawings().size(), 2u);
  layer->update(Envelope_2D(-300, -300, -290, -290));
  prepare(unmoved());
  EXPECT_EQ(drawable->waiting_requests(), 1u);
  EXPECT_EQ(drawable->drawings().size(), 2u);

  gate.open();
  ASSERT_TRUE(settle());
  const auto loads = layer->loads();
  ASSERT_EQ(loads.size(), 2u);
  // The merged drawing covers both updates.
  bool first_in = false, second_in = false;
  for (const auto& e : loads[1]) {
    first_in = first_in || e.contains(Envelope_2D(10, 10, 20, 20));
    second_in = second_in || e.contains(Envelope_2D(-300, -300, -290, -290));
  }
  EXPECT_TRUE(first_in);
  EXPECT_TRUE(second_in);
}

// In progressive mode a layer drawn through the item queue shows what it
// has about every half second while its loader is still busy; otherwise
// nothing shows before the layer is done.
TEST_F(Canvas_draw_tasks_concurrency, a_long_drawing_shows_its_progress_only_in_progressive_mode)
{
  map_renderer_test::Installed_fake_clock clock;
  for (bool progressive : {true, false}) {
    map_renderer_test::Running_map other;
    auto d = mr::Canvas_drawable::create();
    d->bind_drawable_to_map_(other.map);
    auto layer = std::make_shared<Box_layer>(false);
    other.map->add_layer(layer);
    ASSERT_TRUE(layer->lock_map_binding_());
    d->attach_layer(layer);
    layer->set_progressive_update(progressive);
    // A slow loader: a second passes before each of its boxes; then it
    // waits before ending the stream.
    layer->boxes.assign(30, Envelope_2D(-100, -100, 100, 100));
    layer->before_item = [&] {
      clock->advance(1.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    Gate held;
    layer->after_items = [&] { held.pass(); };
    std::shared_ptr<mr::Drawable::Render_properties> unused;
    auto view = view_at(0, 0, 1);
    d->prepare(unused, view);
    d->prepare(unused, view);
    ASSERT_TRUE(held.wait_for_arrivals(1)) << progressive;
    // The stream is still open: progress shows only in progressive mode.
    if (progressive) {
      EXPECT_TRUE(gavlin_test::wait_until("the drawing's progress to show",
                                          [&] { return !d->chunks().empty(); }));
    } else {
      EXPECT_TRUE(d->chunks().empty());
    }
    held.open();
    EXPECT_TRUE(
        gavlin_test::wait_until("the drawing to finish", [&] { return !d->processing_(); }));
    EXPECT_FALSE(d->chunks().empty()) << "the finished drawing shows either way";
    d->unbind_drawable_from_map_();
  }
}

// With a single worker (a one-processor machine) the draw tasks that a
// drawing started on one of the engine's tasks hands its layers can only
// run once that task has ended. The task then takes the drawable off its
// map: the drawing is cancelled, its tasks are not waited for, and they
// load nothing when they run. Nor does a later leave in the same task
// while they are still queued, after the drawable was put back.
TEST(Canvas_drawable_concurrency,
     leaving_the_map_on_the_only_worker_drops_the_draws_queued_behind_it)
{
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "taken off, put back and taken off again" : "taken off once");
    map_renderer_test::Running_map running;
    auto drawable = mr::Canvas_drawable::create();
    drawable->bind_drawable_to_map_(running.map);
    std::atomic<int> loads{0};
    std::vector<std::shared_ptr<Box_layer>> layers;
    for (int i = 0; i < 3; ++i) {
      auto layer = std::make_shared<Box_layer>();
      running.map->add_layer(layer);
      ASSERT_TRUE(layer->lock_map_binding_());
      drawable->attach_layer(layer);
      layer->on_load = [&] { ++loads; };
      layers.push_back(layer);
    }
    std::size_t queued = 0;
    gavlin_test::finishes_in_time("the drawable taken off its map on the worker", [&] {
      pplx::create_task([&] {
        std::shared_ptr<mr::Drawable::Render_properties> unused;
        const auto view = view_at(0, 0, 1);
        // A new drawable's first view takes two pulses.
        drawable->prepare(unused, view);
        drawable->prepare(unused, view);
        queued = drawable->running_tasks();
        drawable->unbind_drawable_from_map_();
        if (twice) {
          drawable->bind_drawable_to_map_(running.map);
          drawable->unbind_drawable_from_map_();
        }
      }).wait();
    });
    EXPECT_GT(queued, 0u);
    ASSERT_TRUE(gavlin_test::wait_until("the dropped draws to pass",
                                        [&] { return drawable->running_tasks() == 0; }));
    EXPECT_EQ(loads, 0);
  }
}

} // namespace
