// A tiled layer under load from every side at once: answers from eight
// threads while the pulse pans, zooms and clears, then a pause and an
// unbind with answers still arriving; and answers given on the request
// tasks while the pulse clears. Run under the sanitizers; the threads meet
// only through the layer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tile_map_fixture.h"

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

} // namespace
