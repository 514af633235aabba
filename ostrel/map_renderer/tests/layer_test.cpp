// The layer base: effective scale range, change hooks, render resolution
// and spatial-reference verification.
#include "map_renderer/layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exception.h"
#include "fake_spatial_reference.h"
#include "hal/image_argb_32.h"
#include "map_renderer/renderer_settings.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_image_codec.h"

namespace {

using map_renderer_test::fake_sr;
using Wexo_ostrel::Map_renderer::Layer;

// Counts the calls of the layer's change hooks and opens protected members to the tests. The tests
// set a layer's own values and those of its group, then check the effective result and whether a
// hook ran, which happens when the effective value can change. Others follow spatial-reference
// verification from unset to a settled status, and check what a copy takes over, the guard against
// late initialisation and image decoding.
class Hooked_layer : public Layer {
public:
  Hooked_layer() = default;
  explicit Hooked_layer(const Layer* source) : Layer(source) {}
  using Layer::decode_bitmap_;
  using Layer::set_group_maximum_scale_;
  using Layer::set_initialized_;
  using Layer::set_spatial_reference_;
  using Layer::throw_if_initialized_;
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
  // Two layers differ in id, while the copy made below shares the id of its source.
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
    // Own limits, group limits and the expected result; 0 stands for no limit. The effective
    // minimum is the larger of the limits set and the effective maximum the smaller, so the wider
    // range wins: 5000 to 100 in a group of 8000 to 50 gives 8000 to 50.
    double own_min, own_max, group_min, group_max, eff_min, eff_max;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {5000, 100, 0, 0, 5000, 100},
      {0, 0, 8000, 200, 8000, 200},
      {5000, 100, 8000, 50, 8000, 50},   // own max above the group's: group's
      {9000, 300, 8000, 200, 9000, 200}, // own max above group max: group's
      {9000, 100, 8000, 200, 9000, 100}, // own max below: own
      {0, 100, 8000, 200, 8000, 100},    // the same without an own minimum
      {9000, 0, 0, 200, 9000, 200},      // an own minimum does not drop the group maximum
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
  // Scales are denominators: 500 is closer in than the maximum of 1000, and 20000 is farther out
  // than the minimum of 10000.
  EXPECT_TRUE(l.is_out_of_scale_range(500));
  EXPECT_TRUE(l.is_out_of_scale_range(20000));
}

TEST(Layer, ChangesCallHooksOnlyWhenTheEffectiveValueCanChange)
{
  Hooked_layer l;
  // Clears the mark, so that changed() answers for the calls that follow.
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

  // Values are clamped to 0 through 1 before they are compared. 1.5 becomes 1, the value already
  // held, so no hook runs; -1 becomes 0, which is a change.
  l.set_opacity(1.5f);
  EXPECT_EQ(l.opacity(), 1.0f);
  EXPECT_EQ(l.opacity_changes, 0);
  l.set_opacity(-1.0f);
  EXPECT_EQ(l.opacity(), 0.0f);
  EXPECT_EQ(l.opacity_changes, 1);
  l.set_group_opacity_(0.5f);
  // At an own opacity of 0 the group's opacity makes no visible difference, so the count stays.
  EXPECT_EQ(l.opacity_changes, 1);

  l.set_minimum_scale(5000);
  EXPECT_EQ(l.min_changes, 1);
  l.set_group_minimum_scale_(2000); // below the own limit: nothing changes
  EXPECT_EQ(l.min_changes, 1);
  Hooked_layer m;
  m.set_group_maximum_scale_(100);
  // Without an own maximum the group's limit takes effect, going from 0 to 100; setting 100 again
  // changes nothing.
  EXPECT_EQ(m.max_changes, 1);
  m.set_group_maximum_scale_(100);
  EXPECT_EQ(m.max_changes, 1);
}

TEST(Layer, RenderPixelsPerInchIsCappedByTheProcessSetting)
{
  Hooked_layer l;
  EXPECT_EQ(l.render_pixels_per_inch(), 0.0f);
  l.set_render_pixels_per_inch(300.0f);
  // The smaller of the requested value and the process setting is returned. The test counts on
  // that setting lying between 72 and 300.
  EXPECT_EQ(l.render_pixels_per_inch(), Wexo_ostrel::Map_renderer::pixels_per_inch());
  l.set_render_pixels_per_inch(72.0f);
  EXPECT_EQ(l.render_pixels_per_inch(), 72.0f);
}

// Keeps every reported status instead of the last one, so a second call would show up as a second
// entry.
class Recording_callback : public Layer::Spatial_reference_status_callback {
public:
  void report_status(std::int32_t status) override { statuses.push_back(status); }
  std::vector<std::int32_t> statuses;
};

// Each case goes from unset to a final status. A layer without a reference and one equivalent to
// the map's pass at once; otherwise the supported list decides.
TEST(Layer, VerifySpatialReferenceSettlesOnceAndCallsBackOnce)
{
  const auto map_sr = fake_sr(3857);
  const struct {
    std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference> own;
    // Searched for the map's reference: in the third case 3857 is the second entry, in the fourth
    // it is missing.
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
    // Until a reference has been set, even to null, there is no verdict and the status stays
    // not_set.
    EXPECT_FALSE(l.verify_spatial_reference(map_sr)); // nothing to verify yet
    l.set_spatial_reference_(c.own, &c.supported);
    l.set_spatial_reference_status_callback(cb);
    EXPECT_EQ(l.verify_spatial_reference(map_sr), c.result);
    EXPECT_EQ(l.spatial_reference_status(), c.status);
    // The reference passed here differs from the map's, so an unchanged answer shows that the
    // first verdict was kept.
    EXPECT_EQ(l.verify_spatial_reference(fake_sr(1)), c.result); // settled: not asked again
    EXPECT_EQ(cb->statuses, std::vector<std::int32_t>{c.status});
    // The callback is let go after its single report.
    EXPECT_EQ(l.spatial_reference_status_callback(), nullptr);
  }
}

TEST(Layer, OneEntryListOfItsOwnReferenceIsSupportedAnywhere)
{
  Hooked_layer l;
  const auto own = fake_sr(4326);
  // The list holds the very object that is the layer's own reference, and that is what makes the
  // layer acceptable on a map with a different one.
  const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>> just_own{own};
  l.set_spatial_reference_(own, &just_own);
  EXPECT_TRUE(l.verify_spatial_reference(fake_sr(2193)));
  EXPECT_EQ(l.spatial_reference_status(), Layer::supported);
  // An equal but different object does not count.
  Hooked_layer m;
  const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>> lookalike{
      fake_sr(4326)};
  m.set_spatial_reference_(own, &lookalike);
  // Both references are built from 4326, but the list is matched by object identity, so the
  // ordinary search for 2193 applies and fails.
  EXPECT_FALSE(m.verify_spatial_reference(fake_sr(2193)));
}

TEST(Layer, CopyKeepsItsOwnValuesAndStartsTheRestAfresh)
{
  Hooked_layer a;
  a.set_name("roads");
  a.set_opacity(0.25f);
  a.set_minimum_scale(50000);
  a.set_group_opacity_(0.5f);
  a.set_group_maximum_scale_(2000);
  a.set_group_visible_(false);
  a.set_selection_color(0xFF0000FFu);
  a.set_legend_json("{}");
  a.set_time_aware(true);
  a.set_thumbnail(Wexo_ostrel::HAL::Image_ARGB_32::create(2, 2));
  // Made after the source has been given non-default values throughout, so that a value copied by
  // mistake would be visible below.
  const Hooked_layer c(&a);
  EXPECT_EQ(c.id(), a.id());
  EXPECT_EQ(c.name(), "roads");
  EXPECT_EQ(c.opacity(), 0.25f);
  EXPECT_EQ(c.minimum_scale(), 50000);
  EXPECT_EQ(c.selection_color(), 0xFF0000FFu);
  // Group values belong to the place in a group and return to their defaults: opacity 1, no
  // maximum, visible.
  EXPECT_EQ(c.group_opacity(), 1.0f);
  EXPECT_EQ(c.group_maximum_scale(), 0);
  EXPECT_TRUE(c.group_visible());
  EXPECT_EQ(c.legend_json(), "");
  EXPECT_FALSE(c.is_time_aware());
  EXPECT_EQ(c.thumbnail(), nullptr);
  // The setters above changed the source, but the copy starts without the mark.
  EXPECT_FALSE(c.changed());
}

TEST(Layer, SelectionColourAndInitialisation)
{
  Hooked_layer l;
  EXPECT_EQ(l.selection_color(), 0xFFFFFF00u);
  l.set_changed(false);
  l.set_selection_color(0xFFFFFF00u);
  // Setting the default colour again is not a change.
  EXPECT_FALSE(l.changed());
  l.set_selection_color(0xFF00FF00u);
  EXPECT_TRUE(l.changed());

  // Must pass silently before initialisation; an exception here would fail the test.
  l.throw_if_initialized_();
  l.set_initialized_(true);
  try {
    l.throw_if_initialized_();
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::Invalid_call_exception& e) {
    EXPECT_STREQ(e.message(), "Layer has already been initialized!");
    EXPECT_EQ(e.component(), 11u);
  }
}

TEST(Layer, DecodesImagesIntoThirtyTwoBitBitmaps)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, 3, 2);
  ASSERT_TRUE(b.allocPixels());
  // Fully opaque, since JPEG has no alpha channel to carry anything else.
  b.eraseARGB(255, 10, 20, 30);
  for (auto type : {SkImageEncoder::kPNG_Type, SkImageEncoder::kJPEG_Type}) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(SkImageEncoder::EncodeData(b, type, 100, &bytes));
    const auto decoded = Hooked_layer::decode_bitmap_(bytes.data(), int(bytes.size()));
    ASSERT_NE(decoded, nullptr);
    // Only format and size are compared, because JPEG is lossy and the colours need not come back
    // exactly.
    EXPECT_EQ(decoded->config(), SkBitmap::kARGB_8888_Config);
    EXPECT_EQ(decoded->width(), 3);
    EXPECT_EQ(decoded->height(), 2);
  }
  const std::string junk = "not an image";
  // Unreadable bytes, a null pointer with a length and a length of 0 all end in a null result
  // instead of an exception.
  EXPECT_EQ(Hooked_layer::decode_bitmap_(junk.data(), int(junk.size())), nullptr);
  EXPECT_EQ(Hooked_layer::decode_bitmap_(nullptr, 10), nullptr);
  EXPECT_EQ(Hooked_layer::decode_bitmap_(junk.data(), 0), nullptr);
}

} // namespace
