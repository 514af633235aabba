// Map binding of two-dimensional layers: refusals, deferred unbinding while
// drawing holds locks, and the binding under concurrent drawing and hosting.
#include "map_renderer/layer_2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_spatial_reference.h"
#include "test_layers.h"

namespace {

using map_renderer_test::Fake_map;
using map_renderer_test::Test_layer;
using Locker = Wexo_ostrel::Map_renderer::Layer_2D::Map_binding_locker;
using Wexo_ostrel::Map_renderer::Layer;

TEST(Layer_2D, ConstructionState)
{
  Test_layer l;
  EXPECT_EQ(l.type(), Layer::Type::tile_2d);
  EXPECT_EQ(l.spatial_reference_status(), Layer::not_set);
  EXPECT_TRUE(l.extent().is_empty());
  EXPECT_FALSE(l.is_bound());
}

TEST(Layer_2D, BindRefusesEmptyMapsAndASecondMap)
{
  auto l = std::make_shared<Test_layer>();
  auto a = std::make_shared<Fake_map>(), b = std::make_shared<Fake_map>();
  EXPECT_FALSE(l->bind_to_map_(nullptr));
  EXPECT_TRUE(l->bind_to_map_(a));
  EXPECT_FALSE(l->bind_to_map_(b));
  EXPECT_FALSE(l->bind_to_map_(a));
  EXPECT_EQ(l->map(), a);
  EXPECT_EQ(l->binds, 1);
  {
    Locker lock(l); // a lock without a pending unbind refuses too
    EXPECT_FALSE(l->bind_to_map_(b));
  }
  // The hook's answer is the result.
  auto r = std::make_shared<Test_layer>();
  r->refuse_bind = true;
  EXPECT_FALSE(r->bind_to_map_(a));
}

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

TEST(Layer_2D, BindingTheSameMapAgainCancelsAPendingUnbind)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  {
    Locker lock(l);
    l->unbind_from_map_(false);
    EXPECT_TRUE(l->bind_to_map_(m));
    EXPECT_FALSE(l->map_unbind_pending());
  }
  EXPECT_TRUE(l->is_bound());
  EXPECT_EQ(l->binds, 1);
  EXPECT_EQ(l->unbinds, 0);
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

TEST(Layer_2D, AGoneMapMeansUnbound)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  ASSERT_TRUE(l->lock_map_binding_());
  m.reset();
  {
    Locker lock(l);
    EXPECT_FALSE(lock.is_locked());
    EXPECT_EQ(lock.map(), nullptr);
  }
  l->unlock_map_binding_();
  EXPECT_EQ(l->map_bind_lock_count(), 0);
  EXPECT_FALSE(l->lock_map_binding_());
  Locker none(nullptr);
  EXPECT_FALSE(none.is_locked());
  // A new map can be bound at once.
  auto n = std::make_shared<Fake_map>();
  EXPECT_TRUE(l->bind_to_map_(n));
}

TEST(Layer_2D, UnbindingSendsTheSpatialReferenceBackToVerification)
{
  class Cb : public Layer::Spatial_reference_status_callback {
  public:
    void report_status(std::int32_t s) override { statuses.push_back(s); }
    std::vector<std::int32_t> statuses;
  };
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  l->set_spatial_reference_(map_renderer_test::fake_sr(3857), nullptr);
  ASSERT_TRUE(l->bind_to_map_(m));
  auto first = std::make_shared<Cb>();
  l->set_spatial_reference_status_callback(first);
  EXPECT_TRUE(l->verify_spatial_reference(map_renderer_test::fake_sr(102100)));
  EXPECT_EQ(first->statuses, std::vector<std::int32_t>{Layer::equivalent});
  l->unbind_from_map_(false);
  EXPECT_EQ(l->spatial_reference_status(), Layer::unverified); // verified again by the next map

  // A callback not called yet is released by the unbind.
  auto second = std::make_shared<Cb>();
  ASSERT_TRUE(l->bind_to_map_(m));
  l->set_spatial_reference_status_callback(second);
  l->unbind_from_map_(false);
  EXPECT_EQ(l->spatial_reference_status_callback(), nullptr);
  EXPECT_FALSE(l->verify_spatial_reference(map_renderer_test::fake_sr(4326)));
  EXPECT_TRUE(second->statuses.empty());
}

TEST(Layer_2D, CopyObservesTheSameMapWithoutLocks)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  Locker lock(l);
  Wexo_ostrel::Map_renderer::Layer_2D copy(
      static_cast<const Wexo_ostrel::Map_renderer::Layer_2D*>(l.get()));
  EXPECT_EQ(copy.map(), m);
  EXPECT_EQ(copy.map_bind_lock_count(), 0);
  EXPECT_EQ(copy.id(), l->id());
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
