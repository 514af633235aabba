// The provider-based tiled layer through a core map: what it submits and
// cancels at its provider, how it takes delivered tiles, clearing and
// pausing; and its drawing read back on the software rasteriser.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../map_test_support.h"
#include "../test_tile_provider.h"
#include "common/exception.h"
#include "platform/system_log.h"
#include "tile_gl_fixture.h"
#include "tile_test_provider.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using mr::Tile_key;
using tile_test::Rgb;

struct Provider_map {
  explicit Provider_map(int width = 48, int height = 48)
  {
    provider = tile_test::Table_tile_provider::create();
    provider->policy = [](const Tile_key&) { return 0; }; // nothing ready yet
    layer = mr::Tile_layer_2D::create(provider);
    map = map_renderer_test::make_map();
    map->add_layer(layer);
    map->set_size(width, height);
    map->un_pause(nullptr);
  }
  bool show(double x, double y, double units_per_pixel)
  {
    map->set_units_per_pixel(units_per_pixel);
    map->set_map_anchor(x, y);
    return map->on_pulse_();
  }
  std::shared_ptr<tile_test::Table_tile_provider> provider;
  std::shared_ptr<mr::Tile_layer_2D> layer;
  std::shared_ptr<mr::Map> map;
};

TEST(Tile_layer_2D, AnEmptyProviderIsRefused)
{
  try {
    mr::Tile_layer_2D::create(nullptr);
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::Null_ptr_exception& e) {
    EXPECT_STREQ(e.message(), "Tile_layer_base::Tile_layer_base provider is empty");
    EXPECT_EQ(e.component(), 11u);
  }
  // A provider without a scheme: no reference, not initialised.
  auto bare = mr::Tile_layer_2D::create(std::make_shared<map_renderer_test::Empty_tile_provider>());
  EXPECT_FALSE(bare->is_initialized());
  EXPECT_EQ(bare->spatial_reference(), nullptr);
  EXPECT_EQ(bare->full_extent(), nullptr);
}

TEST(Tile_layer_2D, SubmitsCentreFirstAndCancelsWhatLeaves)
{
  // 32 x 16 pixels at level 2 on a column edge: 4 x 3 tiles in the frame
  // (columns 6 to 9, rows 7 to 9), the 2 x 1 centre block first.
  Provider_map t(32, 16);
  ASSERT_TRUE(t.show(-256, 256 - 16, 2.0));
  auto keys = t.provider->requested_keys();
  ASSERT_EQ(keys.size(), 12u);
  EXPECT_EQ(keys[0], Tile_key(2, 8, 7, 7));
  EXPECT_EQ(keys[1], Tile_key(2, 8, 8, 8));
  EXPECT_EQ(keys[2], Tile_key(2, 7, 6, 6)); // then the ring's top row
  EXPECT_EQ(t.layer->fetch_count(), 12u);

  // A pan by less than a tile keeps them; nothing is asked twice.
  t.show(-256 + 8, 256 - 16, 2.0);
  EXPECT_LE(t.provider->request_count(), 20u);
  const auto after_pan = t.provider->requested_keys();
  for (const auto& k : after_pan)
    EXPECT_EQ(std::count(after_pan.begin(), after_pan.end(), k), 1);
  // Another level cancels every request of the old one.
  t.show(-256, 256 - 16, 4.0);
  for (const auto& k : t.provider->requested_keys())
    EXPECT_EQ(k.m_level, 1);
}

TEST(Tile_layer_2D, DeliveredTilesAndStatuses)
{
  std::vector<std::string> logged;
  Wexo_ostrel::Platform::set_log_hook(
      [&](int priority, const std::string& tag, const std::string& text) {
        if (priority == 6)
          logged.push_back(tag + ": " + text);
      });
  Provider_map t(16, 16);
  const Tile_key odd(2, 8, 8, 8), failed(2, 8, 9, 9);
  t.provider->policy = [&](const Tile_key& k) {
    if (k == odd)
      return 3;
    if (k == failed)
      return int(mr::Tile::failed);
    return int(mr::Tile::texture_ready); // without a device: no texture
  };
  ASSERT_TRUE(t.show(-240, 240, 2.0));
  EXPECT_EQ(t.layer->fetch_count(), 9u);
  t.layer->receive_tiles(nullptr);
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  // Ready without texture stays requested; failed tiles stay fetched.
  EXPECT_EQ(t.layer->fetch_count(), 9u);
  EXPECT_EQ(t.layer->ready_count(), 0u);
  EXPECT_EQ(logged,
            (std::vector<std::string>{"Ostrel: Tile_layer_2d::process_tile_ - tile status = 3."}));
  // Not submitted again while in view.
  t.map->on_pulse_();
  EXPECT_EQ(t.provider->request_count(), 0u);
}

TEST(Tile_layer_2D, WrapsAroundTheAntimeridian)
{
  Provider_map t(48, 48);
  t.map->enable_wrap_around();
  // Level 0: 8 columns; the view across x = 512 wants columns 7 and 8.
  ASSERT_TRUE(t.show(512, 0, 8.0));
  bool saw_wrapped = false;
  for (const auto& k : t.provider->requested_keys()) {
    EXPECT_GE(k.m_wrap_column, 0);
    EXPECT_LE(k.m_wrap_column, 7);
    if (k.m_column == 8) {
      EXPECT_EQ(k.m_wrap_column, 0);
      saw_wrapped = true;
    }
  }
  EXPECT_TRUE(saw_wrapped);
}

TEST(Tile_layer_2D, ClearAndPauseRequestAgain)
{
  Provider_map t(16, 16);
  ASSERT_TRUE(t.show(-240, 240, 2.0));
  EXPECT_EQ(t.provider->request_count(), 9u);
  t.layer->clear_tiles();
  EXPECT_TRUE(t.map->on_pulse_()); // recomputes though nothing else changed
  EXPECT_EQ(t.layer->fetch_count(), 9u);
  t.map->pause_(nullptr, true);
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  EXPECT_EQ(t.provider->request_count(), 0u);
  t.map->un_pause(nullptr);
  t.map->on_pulse_();
  EXPECT_EQ(t.provider->request_count(), 9u);
}

class Tile_layer_2D_draw : public tile_test::Tile_gl_test {
protected:
  static Rgb pixel(int x, int y)
  {
    unsigned char b[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, b);
    return {b[0], b[1], b[2]};
  }
};

TEST_F(Tile_layer_2D_draw, TilesFadeInAndHalfOpacityIsCompositedOnce)
{
  Provider_map t;
  t.provider->policy = [](const Tile_key&) { return int(mr::Tile::texture_ready); };
  ASSERT_TRUE(t.show(-240, 240, 2.0)); // tile (8, 8) in the middle
  t.map->draw(device_);
  EXPECT_EQ(t.layer->ready_count(), 25u);
  EXPECT_TRUE(t.layer->processing_());
  const Rgb tile = tile_test::tile_color(2, 8, 8), background{0, 0, 47};
  EXPECT_EQ(pixel(24, 24), background); // fade at 0
  clock_->advance(1.0);
  t.map->draw(device_);
  EXPECT_EQ(pixel(24, 24), tile);
  EXPECT_EQ(pixel(4, 44), tile_test::tile_color(2, 7, 7)); // upper left cell
  EXPECT_FALSE(t.layer->processing_());
  EXPECT_TRUE(t.layer->is_complete());

  t.layer->set_opacity(0.5f);
  t.map->on_pulse_();
  t.map->draw(device_);
  const Rgb half = pixel(24, 24);
  EXPECT_NEAR(half.r, (tile.r + background.r) / 2.0, 1.0);
  EXPECT_NEAR(half.g, (tile.g + background.g) / 2.0, 1.0);
  EXPECT_NEAR(half.b, (tile.b + background.b) / 2.0, 1.0);
}

} // namespace
