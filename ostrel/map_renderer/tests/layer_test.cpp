// The layer base: effective scale range, change hooks, render resolution
// and spatial-reference verification.
#include "map_renderer/layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_spatial_reference.h"
#include "map_renderer/renderer_settings.h"

namespace {

using map_renderer_test::fake_sr;
using Wexo_ostrel::Map_renderer::Layer;

class Hooked_layer : public Layer {
public:
  using Layer::set_spatial_reference_;
  int visibility = 0, opacity_changes = 0, min_changes = 0, max_changes = 0;

protected:
  void on_visibility_changed_() override { ++visibility; }
  void on_opacity_changed_() override { ++opacity_changes; }
  void on_min_scale_changed_() override { ++min_changes; }
  void on_max_scale_changed_() override { ++max_changes; }
};

TEST(Layer, DefaultsAndUniqueIdentifiers)
{
  Hooked_layer a, b;
  EXPECT_NE(a.id(), b.id());
  EXPECT_FALSE(a.is_initialized());
  EXPECT_TRUE(a.is_visible());
  EXPECT_EQ(a.opacity(), 1.0f);
  EXPECT_TRUE(a.group_visible());
  EXPECT_EQ(a.full_extent(), nullptr);
  a.set_name("roads");
  Layer copy(&a);
  EXPECT_EQ(copy.id(), a.id());
  EXPECT_EQ(copy.name(), "roads");
}

TEST(Layer, EffectiveScaleRange)
{
  const struct {
    double own_min, own_max, group_min, group_max, eff_min, eff_max;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {5000, 100, 0, 0, 5000, 100},
      {0, 0, 8000, 200, 8000, 200},
      {5000, 100, 8000, 50, 8000, 50},     // own max above the group's: group's
      {9000, 300, 8000, 200, 9000, 200},   // own max above group max: group's
      {9000, 100, 8000, 200, 9000, 100},   // own max below: own
      {0, 100, 8000, 200, 8000, 100},      // the same without an own minimum
      {9000, 0, 0, 200, 9000, 200},        // an own minimum does not drop the group maximum
  };
  for (const auto& c : cases) {
    Hooked_layer l;
    l.set_minimum_scale(c.own_min);
    l.set_maximum_scale(c.own_max);
    l.set_group_minimum_scale_(c.group_min);
    l.set_group_maximum_scale_(c.group_max);
    EXPECT_EQ(l.effective_minimum_scale(), c.eff_min) << c.own_min << " " << c.own_max;
    EXPECT_EQ(l.effective_maximum_scale(), c.eff_max) << c.own_min << " " << c.own_max;
  }
  Hooked_layer l;
  l.set_minimum_scale(10000);
  l.set_maximum_scale(1000);
  EXPECT_FALSE(l.is_out_of_scale_range(5000));
  EXPECT_TRUE(l.is_out_of_scale_range(500));
  EXPECT_TRUE(l.is_out_of_scale_range(20000));
}

TEST(Layer, ChangesCallHooksOnlyWhenTheEffectiveValueCanChange)
{
  Hooked_layer l;
  l.set_changed(false);
  l.set_visible(true);
  EXPECT_EQ(l.visibility, 0);
  EXPECT_FALSE(l.changed());
  l.set_visible(false);
  EXPECT_EQ(l.visibility, 1);
  EXPECT_TRUE(l.changed());
  // Hidden by its own flag: the group flag cannot change what is seen.
  l.set_group_visible_(false);
  EXPECT_EQ(l.visibility, 1);
  EXPECT_FALSE(l.group_visible());

  l.set_opacity(1.5f);
  EXPECT_EQ(l.opacity(), 1.0f);
  EXPECT_EQ(l.opacity_changes, 0);
  l.set_opacity(-1.0f);
  EXPECT_EQ(l.opacity(), 0.0f);
  EXPECT_EQ(l.opacity_changes, 1);
  l.set_group_opacity_(0.5f);
  EXPECT_EQ(l.opacity_changes, 1);

  l.set_minimum_scale(5000);
  EXPECT_EQ(l.min_changes, 1);
  l.set_group_minimum_scale_(2000);  // below the own limit: nothing changes
  EXPECT_EQ(l.min_changes, 1);
  Hooked_layer m;
  m.set_group_maximum_scale_(100);
  EXPECT_EQ(m.max_changes, 1);
  m.set_group_maximum_scale_(100);
  EXPECT_EQ(m.max_changes, 1);
}

TEST(Layer, RenderPixelsPerInchIsCappedByTheProcessSetting)
{
  Hooked_layer l;
  EXPECT_EQ(l.render_pixels_per_inch(), 0.0f);
  l.set_render_pixels_per_inch(300.0f);
  EXPECT_EQ(l.render_pixels_per_inch(), Wexo_ostrel::Map_renderer::pixels_per_inch());
  l.set_render_pixels_per_inch(72.0f);
  EXPECT_EQ(l.render_pixels_per_inch(), 72.0f);
}

class Recording_callback : public Layer::Spatial_reference_status_callback {
public:
  void report_status(std::int32_t status) override { statuses.push_back(status); }
  std::vector<std::int32_t> statuses;
};

TEST(Layer, VerifySpatialReferenceSettlesOnceAndCallsBackOnce)
{
  const auto map_sr = fake_sr(3857);
  const struct {
    std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference> own;
    std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>> supported;
    std::int32_t status;
    bool result;
  } cases[] = {
      {nullptr, {}, Layer::no_spatial_reference, true},
      {fake_sr(102100), {}, Layer::equivalent, true},
      {fake_sr(4326), {fake_sr(2193), fake_sr(3857)}, Layer::supported, true},
      {fake_sr(4326), {fake_sr(2193)}, Layer::not_supported, false},
  };
  for (const auto& c : cases) {
    Hooked_layer l;
    auto cb = std::make_shared<Recording_callback>();
    EXPECT_EQ(l.spatial_reference_status(), Layer::not_set);
    EXPECT_FALSE(l.verify_spatial_reference(map_sr));  // nothing to verify yet
    l.set_spatial_reference_(c.own, &c.supported);
    l.set_spatial_reference_status_callback(cb);
    EXPECT_EQ(l.verify_spatial_reference(map_sr), c.result);
    EXPECT_EQ(l.spatial_reference_status(), c.status);
    EXPECT_EQ(l.verify_spatial_reference(fake_sr(1)), c.result);  // settled: not asked again
    EXPECT_EQ(cb->statuses, std::vector<std::int32_t>{c.status});
    EXPECT_EQ(l.spatial_reference_status_callback(), nullptr);
  }
}

}  // namespace
