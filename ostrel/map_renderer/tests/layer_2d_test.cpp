// Map binding of two-dimensional layers: refusals, deferred unbinding while
// drawing holds locks, and the binding under concurrent drawing and hosting.

#include <gtest/gtest.h>

#include "layer_2d_fixture.h"

namespace {

using map_renderer_test::Fake_map;
using map_renderer_test::Test_layer;

using Wexo_ostrel::Map_renderer::Layer;

// Exercises, on a single thread, how a layer is bound to a map, locked for drawing and unbound
// again. An unbind requested under a lock stays pending, and binding the same map again withdraws
// it. The test layer counts its bind and unbind hooks, which tells a real change of binding from a
// refused or cancelled one.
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
  // Even the map already bound is refused while no unbind is pending.
  EXPECT_FALSE(l->bind_to_map_(a));
  EXPECT_EQ(l->map(), a);
  // Refused attempts never got as far as the hook.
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

TEST(Layer_2D, BindingTheSameMapAgainCancelsAPendingUnbind)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  {
    Locker lock(l);
    l->unbind_from_map_(false);
    // The lock has kept the unbind pending, so this succeeds by cancelling it; neither hook runs,
    // hence one bind and no unbinds below.
    EXPECT_TRUE(l->bind_to_map_(m));
    EXPECT_FALSE(l->map_unbind_pending());
  }
  EXPECT_TRUE(l->is_bound());
  EXPECT_EQ(l->binds, 1);
  EXPECT_EQ(l->unbinds, 0);
}

TEST(Layer_2D, AGoneMapMeansUnbound)
{
  auto l = std::make_shared<Test_layer>();
  auto m = std::make_shared<Fake_map>();
  ASSERT_TRUE(l->bind_to_map_(m));
  // Taken without a locker so that the lock outlives the map.
  ASSERT_TRUE(l->lock_map_binding_());
  m.reset();
  {
    Locker lock(l);
    EXPECT_FALSE(lock.is_locked());
    EXPECT_EQ(lock.map(), nullptr);
  }
  // A lock taken earlier can still be returned after its map is gone, bringing the count back to
  // 0.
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
  // 3857 and 102100 are two codes for Web Mercator, hence equivalent.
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
  // The layer's 3857 does not match 4326 and no supported list was given, so the answer is false;
  // the released callback hears nothing.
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
  // The source holds a lock at this moment; the count is not carried over.
  EXPECT_EQ(copy.map_bind_lock_count(), 0);
  EXPECT_EQ(copy.id(), l->id());
}

} // namespace
