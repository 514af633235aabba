// Hit tests of the GPU graphics layer on the software rasteriser, with the
// map drawing the layer: one-result requests answered by GPU picking at the
// next draw, the others geometrically at the next pulse, both topmost first;
// masks for round shapes, what is never reported, cancelled and pending
// requests completed empty, shapes off screen, and ids past the 24 bits a
// pick colour holds.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in graphics_layer_hit_test_test.cpp.

#include <gtest/gtest.h>

#include "graphics_layer_hit_test_fixture.h"

namespace {

using geo::Point_2D;

// Hit tests of both kinds from four threads while graphics come and go and
// move, the map pulsing and drawing on this thread: every request is
// completed exactly once, and only with ids of the layer.
class Graphics_layer_hit_test_concurrency : public Graphics_layer_hit_test {
protected:
  void SetUp() override
  {
    // llvmpipe's own worker threads are not instrumented: drawing on the
    // calling thread keeps their locking out of the race detector's view.
    // Set before the context is made, which reads it once.
    setenv("LP_NUM_THREADS", "0", 0);
    Graphics_layer_hit_test::SetUp();
  }
};

TEST_F(Graphics_layer_hit_test_concurrency, requests_from_many_threads_while_graphics_change)
{
  for (int i = 0; i < 40; ++i)
    add_disc(20 + (i % 8) * 20, 20 + (i / 8) * 25, i % 3);
  frame();
  std::atomic<int> issued{0}, completed{0}, twice{0}, strange{0};
  std::atomic<bool> workers_done{false};
  auto check = [&](const Ids& ids) {
    for (std::int64_t id : ids)
      if (id <= 0)
        ++strange;
  };
  auto worker = [&](int seed) {
    std::mt19937 random{unsigned(seed)};
    std::uniform_real_distribution<double> sx(0, 200), sy(0, 150);
    std::vector<int> mine;
    for (int step = 0; step < 40; ++step) {
      const double x = sx(random), y = sy(random);
      for (unsigned count : {1u, 0u, 3u}) {
        auto once = std::make_shared<std::atomic<bool>>(false);
        ++issued;
        layer_->hit_test(
            box(x, y, 12),
            [&, once](const Request& r) {
              if (once->exchange(true))
                ++twice;
              check(r->results);
              ++completed;
            },
            count);
      }
      check(layer_->hit_test(box(x, y, 12), 2));
      mine.push_back(add_disc(x, y, step % 4));
      const Point_2D to = to_map(sy(random), sy(random));
      layer_->move_graphic(mine.back(), to.x, to.y);
      if (mine.size() > 3) {
        layer_->remove_graphic(mine.front());
        mine.erase(mine.begin());
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(worker, 90 + t);
  std::thread joiner([&] {
    for (auto& t : threads)
      t.join();
    workers_done = true;
  });
  EXPECT_TRUE(gavlin_test::wait_until(
      "the workers' hit tests to complete", [&] { return workers_done && completed >= issued; },
      [&] {
        running_.map->on_pulse_();
        running_.map->draw(device_);
        gavlin_test::nap();
      }));
  joiner.join();
  EXPECT_EQ(completed.load(), issued.load());
  EXPECT_EQ(twice.load(), 0);
  EXPECT_EQ(strange.load(), 0);
}

} // namespace
