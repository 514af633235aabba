// A tiled layer under load from every side at once: answers from eight
// threads while the pulse pans, zooms and clears, then a pause and an
// unbind with answers still arriving; and answers given on the request
// tasks while the pulse clears. Run under the sanitizers; the threads meet
// only through the layer. And a pause or an unbind on the engine's only
// worker, which must not wait for the request tasks queued behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <pplx/pplxtasks.h>

#include "task_schedulers.h"
#include "tile_map_fixture.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using tile_test::Answer;
using tile_test::Tile_map;

TEST(Tile_layer_concurrency, DeliveriesPulsesClearsPauseAndUnbind)
{
  Tile_map t(48, 48);
  t.layer->policy = [](const mr::Tile_key&) { return Answer::late; };
  std::atomic<bool> done{false};
  std::vector<std::thread> answerers;
  for (int i = 0; i < 8; ++i)
    answerers.emplace_back([&] {
      while (!done) {
        auto requests = t.layer->take_late();
        for (const auto& r : requests)
          t.layer->deliver(r);
        std::this_thread::yield();
      }
    });
  for (int step = 0; step < 60; ++step) {
    const double upp = step % 3 == 0 ? 4.0 : 2.0;
    t.show(-200 + 13.0 * step, 100 - 7.0 * step, upp);
    if (step % 7 == 0)
      t.layer->request_clear_tiles();
    if (step % 11 == 0)
      t.layer->set_brightness(float(step));
  }
  t.layer->on_map_pause_();
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  EXPECT_EQ(t.layer->process_count(), 0u);
  t.show(0, 0, 2.0);
  t.map->remove_layer(0);
  done = true;
  for (auto& a : answerers)
    a.join();
  EXPECT_EQ(t.layer->running_task_count(), 0u);
}

// Answers given on the request tasks themselves, each handing its task
// the next request, while the pulse pans and clears: the clears make the
// dropped tiles over for the next view while tasks still let go of theirs.
TEST(Tile_layer_concurrency, AnswersOnTheTasksWhileThePulseClears)
{
  Tile_map t(48, 48);
  t.layer->policy = [](const mr::Tile_key&) { return Answer::image_now; };
  for (int step = 0; step < 40; ++step) {
    t.show(-200 + 13.0 * step, 100 - 7.0 * step, step % 3 == 0 ? 4.0 : 2.0);
    if (step % 4 == 0)
      t.layer->request_clear_tiles();
  }
  t.layer->on_map_pause_();
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  EXPECT_EQ(t.layer->process_count(), 0u);
  EXPECT_EQ(t.layer->running_task_count(), 0u);
}

// With a single worker (a one-processor machine) the request tasks that a
// pulse on one of the engine's tasks starts can only run once that task
// has ended. The task then pauses the map, or takes the layer off it: the
// clear cancels the requests, and neither waits for their tasks, which ask
// the source for nothing when they run. Nor does a later stop in the same
// task while they are still queued. A paused map asks again once it
// resumes.
TEST(Tile_layer_concurrency, PausingOrUnbindingOnTheOnlyWorkerDropsTheRequestsQueuedBehindIt)
{
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  const struct {
    const char* how;
    bool resumes;
    std::function<void(Tile_map&)> stop;
  } cases[] = {
      {"the map paused", true, [](Tile_map& t) { t.map->pause_(nullptr, true); }},
      {"the map paused twice", true,
       [](Tile_map& t) {
         t.map->pause_(nullptr, true);
         t.map->pause_(nullptr, true);
       }},
      {"the map paused, resumed, shown and paused again", true,
       [](Tile_map& t) {
         t.map->pause_(nullptr, true);
         t.map->un_pause(nullptr);
         const auto c = Tile_map::tile_centre(8, 8, 2.0);
         t.show(c.first, c.second, 2.0);
         t.map->pause_(nullptr, true);
       }},
      {"the layer removed", false, [](Tile_map& t) { t.map->remove_layer(0); }},
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.how);
    Tile_map t(16, 16);
    std::size_t queued = 0;
    gavlin_test::finishes_in_time(std::string(k.how) + " on the worker", [&] {
      pplx::create_task([&] {
        t.show(c.first, c.second, 2.0);
        queued = t.layer->running_task_count();
        k.stop(t);
      }).wait();
    });
    EXPECT_GT(queued, 0u);
    ASSERT_TRUE(gavlin_test::wait_until("the dropped request tasks to pass",
                                        [&] { return t.layer->running_task_count() == 0; }));
    EXPECT_TRUE(t.layer->requested().empty());
    EXPECT_EQ(t.layer->fetch_count(), 0u);
    if (!k.resumes)
      continue;
    t.map->un_pause(nullptr);
    t.show(c.first, c.second, 2.0);
    EXPECT_TRUE(gavlin_test::wait_until("the view to be asked for again",
                                        [&] { return !t.layer->requested().empty(); }));
  }
}

} // namespace
