// Map binding of two-dimensional layers: refusals, deferred unbinding while
// drawing holds locks, the binding under concurrent drawing and hosting, and
// two hosts unbinding and rebinding at once.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in layer_2d_test.cpp.

#include <gtest/gtest.h>

#include <vector>

#include "layer_2d_fixture.h"
#include "wait_until.h"

namespace {

using map_renderer_test::Fake_map;

using map_renderer_test::Test_layer;

using Wexo_ostrel::Map_renderer::Layer;

TEST(Layer_2D_concurrency, UnbindWhileLockedRunsWhenTheLastLockGoes)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  std::thread::id drawer;
  {
    Locker outer(l);
    EXPECT_TRUE(outer.is_locked());
    EXPECT_EQ(outer.map(), m);
    std::thread draw([&] {
      drawer = std::this_thread::get_id();
      Locker inner(l);
      l->unbind_from_map_(false); // returns at once
      EXPECT_TRUE(l->map_unbind_pending());
      EXPECT_EQ(l->unbinds, 0);
    });
    draw.join();
    // The drawing thread's lock went; this one still holds.
    EXPECT_TRUE(l->is_bound());
    EXPECT_EQ(l->map_bind_lock_count(), 1);
    drawer = std::this_thread::get_id();
  }
  EXPECT_FALSE(l->is_bound());
  EXPECT_EQ(l->unbinds, 1);
  EXPECT_EQ(l->unbind_thread, drawer); // the last releaser ran the hook
  EXPECT_FALSE(l->map_unbind_pending());
}

TEST(Layer_2D_concurrency, BindingAnotherMapWaitsForThePendingUnbind)
{
  auto l = std::make_shared<Test_layer>();
  auto a = std::make_shared<Fake_map>(), b = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(a));
  auto lock = std::make_unique<Locker>(l);
  l->unbind_from_map_(false);
  std::atomic<bool> bound_b{false};
  std::thread host([&] { bound_b = l->bind_to_map_(b); });
  lock.reset(); // the drawing pass ends: the old binding goes
  host.join();
  EXPECT_TRUE(bound_b);
  EXPECT_EQ(l->map(), b);
  EXPECT_EQ(l->unbinds, 1);
  EXPECT_EQ(l->binds, 2);
}

TEST(Layer_2D_concurrency, UnbindWithWaitWaitsForLockHolders)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  auto lock = std::make_unique<Locker>(l);
  std::atomic<bool> done{false};
  std::thread host([&] {
    l->unbind_from_map_(true);
    done = true;
  });
  // The host cannot finish while the lock is held; its hook has not run.
  EXPECT_EQ(l->unbinds, 0);
  lock.reset();
  host.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(l->is_bound());
  EXPECT_EQ(l->unbinds, 1);
}

// Two hosts each take the layer off the map and put it back, round after
// round. A host that finds the other's unbind running waits for it, and
// must then see that the other has bound the layer again meanwhile: that
// binding stays, so it is refused instead of waiting for an unbind that
// never comes. An unbind never runs over a bind hook that has not
// finished, and in the end the layer is bound to the map once.
TEST(Layer_2D_concurrency, TwoHostsUnbindingAndRebindingBothReturn)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  l->hook_yields = 20;
  ASSERT_TRUE(l->bind_to_map_(m));
  // Many short bouts: a host left waiting when the other's last binding
  // lands waits for good, so every bout's end is a chance to show it.
  for (int bout = 0; bout < 400; ++bout) {
    gavlin_test::finishes_in_time("two hosts unbinding and rebinding", [&] {
      std::vector<std::thread> hosts;
      for (int t = 0; t < 2; ++t)
        hosts.emplace_back([&] {
          for (int round = 0; round < 4; ++round) {
            l->unbind_from_map_(true);
            // Refused when the other host has bound it again meanwhile.
            l->bind_to_map_(m);
          }
        });
      for (auto& h : hosts)
        h.join();
    });
    ASSERT_TRUE(l->is_bound()) << "bout " << bout;
    EXPECT_EQ(l->map(), m);
    EXPECT_EQ(l->binds - l->unbinds, 1);
    EXPECT_EQ(l->map_bind_lock_count(), 0);
  }
  EXPECT_EQ(l->overlapping.load(), 0);
}

TEST(Layer_2D_concurrency, StressDrawingLocksAgainstHostBinding)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  std::atomic<bool> stop{false};
  std::atomic<long> locked_passes{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 2; ++t)
    drawers.emplace_back([&] {
      while (!stop) {
        Locker lock(l);
        if (lock.is_locked()) {
          // While a lock is held the map stays and the layer stays bound.
          EXPECT_TRUE(lock.map() == m);
          EXPECT_TRUE(l->is_bound());
          ++locked_passes;
        }
      }
    });
  for (int i = 0; i < 3000; ++i) {
    l->bind_to_map_(m);
    l->unbind_from_map_(i % 3 == 0);
  }
  stop = true;
  for (auto& t : drawers)
    t.join();
  l->unbind_from_map_(true);
  EXPECT_FALSE(l->is_bound());
  EXPECT_EQ(l->map_bind_lock_count(), 0);
  // Every binding that took effect was undone exactly once.
  EXPECT_EQ(l->binds.load(), l->unbinds.load());
}

} // namespace
