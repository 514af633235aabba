// The local cache tile layer on the generated caches and packages: what its
// initialisation takes from the cache, the errors that leave it unusable,
// its answers to tile requests, and a folder cache drawn on a map.
#include "map_renderer/cache_tile_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../map_test_support.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/map.h"
#include "map_renderer/spatial_reference_factory.h"
#include "platform/sk_bitmap.h"
#include "tile_cache_fixtures.h"
#include "tile_gl_fixture.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using mr::Cache_tile_layer;
using Request = mr::Tile_layer::Tile_request;
using tile_cache_test::fixture;

constexpr double world = 20037508.342787001;
constexpr double level0_resolution = 156543.03392800014;

// Web Mercator references for every ID or text the caches name.
class Mercator_source : public mr::Spatial_reference_source {
public:
  std::shared_ptr<mr::Spatial_reference> create(int wkid) override { return make_(wkid); }
  std::shared_ptr<mr::Spatial_reference> create(const std::string&) override { return make_(0); }

private:
  static std::shared_ptr<mr::Spatial_reference> make_(int id)
  {
    auto sr = std::make_shared<map_renderer_test::Fake_spatial_reference>(id, "mercator", 3857);
    sr->pannable = true;
    sr->pannable_extent = Wexo_ostrel::Geometry::Envelope_2D(-world, -world, world, world);
    return sr;
  }
};

class With_references : public testing::Environment {
public:
  void SetUp() override
  {
    mr::Spatial_reference_factory::set_source(std::make_shared<Mercator_source>());
  }
  void TearDown() override { mr::Spatial_reference_factory::set_source(nullptr); }
};
const auto* const references = testing::AddGlobalTestEnvironment(new With_references);

std::shared_ptr<Cache_tile_layer> open_layer(const std::string& path)
{
  auto layer = Cache_tile_layer::create(nullptr);
  layer->initialize(path);
  return layer;
}

// The request answered by an unbound layer: its state and bitmap are set,
// the base drops it for want of a map.
std::shared_ptr<Request> ask(Cache_tile_layer& layer, int level, int row, int column)
{
  auto request = Request::create(mr::Tile_key(level, row, column, column));
  layer.process_tile_request_(request);
  return request;
}

// As 0xAARRGGBB; the bitmap keeps its bytes in red, green, blue order.
std::uint32_t centre_pixel(const SkBitmap& b)
{
  const auto* p =
      reinterpret_cast<const unsigned char*>(b.getAddr32(b.width() / 2, b.height() / 2));
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

std::uint32_t argb(int level, int row, int column)
{
  // The generator's colour of a tile.
  return 0xff000000u | std::uint32_t((level * 80 + 40) & 255) << 16 |
         std::uint32_t((row * 37 + 10) & 255) << 8 | std::uint32_t((column * 53 + 20) & 255);
}

TEST(Cache_tile_layer, FolderCacheGivesTheTilingSchemeOnly)
{
  const auto layer = open_layer(fixture("folder/Layers"));
  EXPECT_TRUE(layer->is_initialized());
  EXPECT_EQ(layer->type(), mr::Layer::Type::cache_tile);
  ASSERT_TRUE(layer->spatial_reference());
  EXPECT_EQ(layer->spatial_reference()->get_ID(), 3857);
  const auto lods = layer->levels_of_detail();
  ASSERT_EQ(lods.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lods[std::size_t(i)].m_level, i);
    EXPECT_DOUBLE_EQ(lods[std::size_t(i)].m_resolution_x, level0_resolution / (1 << i));
    EXPECT_DOUBLE_EQ(lods[std::size_t(i)].m_inverse_resolution, (1 << i) / level0_resolution);
    EXPECT_DOUBLE_EQ(lods[std::size_t(i)].m_tile_map_width, 256 * level0_resolution / (1 << i));
  }
  const auto* full = layer->full_extent();
  ASSERT_NE(full, nullptr);
  EXPECT_DOUBLE_EQ(full->xmin, -20037508.342787);
  EXPECT_DOUBLE_EQ(full->ymin, -19971868.880409);
  EXPECT_DOUBLE_EQ(full->ymax, 19971868.880409);
  // Only a package has these.
  EXPECT_TRUE(layer->initial_extent().is_empty());
  EXPECT_EQ(layer->minimum_scale(), 0);
  EXPECT_EQ(layer->maximum_scale(), 0);
  EXPECT_TRUE(layer->legend_json().empty());
  EXPECT_FALSE(layer->thumbnail());
}

TEST(Cache_tile_layer, PackageAddsExtentScalesLegendAndThumbnail)
{
  const auto layer = open_layer(fixture("packages/cache.tpk"));
  EXPECT_EQ(layer->levels_of_detail().size(), 3u);
  const auto initial = layer->initial_extent();
  EXPECT_DOUBLE_EQ(initial.xmin, -1000.5);
  EXPECT_DOUBLE_EQ(initial.ymin, -2000.25);
  EXPECT_DOUBLE_EQ(initial.xmax, 3000.0);
  EXPECT_DOUBLE_EQ(initial.ymax, 4000.0);
  // minScale 1000 and maxScale 50000 in the file: the larger is the minimum.
  EXPECT_EQ(layer->minimum_scale(), 50000);
  EXPECT_EQ(layer->maximum_scale(), 1000);
  const auto legend = tile_cache_test::file_bytes(fixture("expected/legend.json"));
  EXPECT_EQ(layer->legend_json(), std::string(legend.begin(), legend.end()));
  ASSERT_TRUE(layer->thumbnail());
  EXPECT_TRUE(layer->thumbnail()->has_data());
}

TEST(Cache_tile_layer, FailedInitialisationLeavesTheLayerWithoutTiles)
{
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"", "Path is empty!"},
      {fixture("folder/missing"),
       "Error reading cache configuration! (conf.xml is missing or unreadable)"},
      {fixture("folder/OnlyConf"),
       "Error reading cache extent! (conf.cdi is missing or unreadable)"},
      {fixture("packages/root_conf.tpk"), "File is not a valid tile package"},
      {fixture("packages/missing.tpk"), "Failed to open file. May not be a valid tile package."},
  };
  for (const auto& c : cases) {
    auto layer = Cache_tile_layer::create(nullptr);
    try {
      layer->initialize(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const Wexo_ostrel::Common::Exception& e) {
      EXPECT_EQ(std::string(e.message()), c.message) << c.path;
      EXPECT_EQ(e.component(), 11u) << c.path;
    }
    EXPECT_FALSE(layer->is_initialized()) << c.path;
    EXPECT_EQ(ask(*layer, 0, 0, 0)->m_state, Request::no_image) << c.path;
  }
}

TEST(Cache_tile_layer, SecondInitialisationIsRefusedAndChangesNothing)
{
  const auto layer = open_layer(fixture("packages/cache.tpk"));
  EXPECT_THROW(layer->initialize(fixture("folder/Renumbered")),
               Wexo_ostrel::Common::Invalid_call_exception);
  EXPECT_EQ(layer->levels_of_detail()[0].m_level, 0);
  EXPECT_EQ(layer->minimum_scale(), 50000);
  EXPECT_EQ(ask(*layer, 1, 1, 1)->m_state, Request::delivered);
}

TEST(Cache_tile_layer, RequestsAreAnsweredFromTheBundles)
{
  struct Case {
    int level, row, column;
    bool tile;
  };
  const Case cases[] = {
      {0, 0, 0, true},      {1, 1, 0, true},
      {2, 300, 130, true},                    // a bundle of its own, not the first
      {2, 128, 129, true},  {2, 2, 0, false}, // stored as deleted
      {2, 3, 3, false},                       // absent from a bundle that exists
      {2, 600, 600, false},                   // no bundle there
      {3, 0, 0, false},                       // no such level
      {-1, 0, 0, false},
  };
  for (const char* path : {"folder/Layers", "packages/cache.tpk"}) {
    const auto layer = open_layer(fixture(path));
    for (const auto& c : cases) {
      const auto r = ask(*layer, c.level, c.row, c.column);
      SCOPED_TRACE(std::string(path) + " " + std::to_string(c.level) + "/" + std::to_string(c.row) +
                   "/" + std::to_string(c.column));
      if (!c.tile) {
        EXPECT_EQ(r->m_state, Request::no_image);
        continue;
      }
      EXPECT_EQ(r->m_state, Request::delivered);
      ASSERT_TRUE(r->m_bitmap);
      EXPECT_EQ(r->m_bitmap->width(), 256);
      EXPECT_EQ(centre_pixel(*r->m_bitmap), argb(c.level, c.row, c.column));
    }
  }
}

TEST(Cache_tile_layer, BundlesAreFoundByTheLevelsNumber)
{
  // Levels numbered 5, 6 and 7: the key's level 2 reads L07, which holds
  // the tiles of the main cache's level 2.
  const auto layer = open_layer(fixture("folder/Renumbered"));
  EXPECT_EQ(layer->levels_of_detail()[2].m_level, 7);
  const auto r = ask(*layer, 2, 300, 130);
  ASSERT_EQ(r->m_state, Request::delivered);
  EXPECT_EQ(centre_pixel(*r->m_bitmap), argb(2, 300, 130));
}

TEST(Cache_tile_layer, CancelledRequestIsLeftAlone)
{
  const auto layer = open_layer(fixture("folder/Layers"));
  auto request = Request::create(mr::Tile_key(0, 0, 0, 0));
  request->m_cancelled = true;
  layer->process_tile_request_(request);
  EXPECT_EQ(request->m_state, Request::waiting);
  EXPECT_FALSE(request->m_bitmap);
}

class Cache_tile_layer_draw : public tile_test::Tile_gl_test {
protected:
  // The frame (bottom row first, 0xAARRGGBB) of a cache at level 2 with
  // the view centred on (x, y).
  std::vector<std::uint32_t> draw(const std::string& path, double x, double y, std::size_t tiles)
  {
    constexpr int size = tile_test::gl_size;
    const auto layer = open_layer(path);
    auto map = map_renderer_test::make_map();
    map->add_layer(layer);
    map->set_size(size, size);
    map->un_pause(nullptr);
    map->set_units_per_pixel(resolution);
    map->set_map_anchor(x, y);
    // The layer asks at the first pulse.
    map->on_pulse_();
    EXPECT_TRUE(gavlin_test::wait_until(
        "the layer's tiles to be read",
        [&] { return layer->process_count() >= tiles && layer->running_task_count() == 0; },
        [&] {
          gavlin_test::nap();
          map->on_pulse_();
        }))
        << path;
    EXPECT_EQ(layer->process_count(), tiles) << path;
    for (int i = 0; i < 20 && layer->process_count() > 0; ++i)
      map->draw(device_);
    clock_->advance(1.0);
    map->draw(device_);
    std::vector<unsigned char> bytes(size * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<std::uint32_t> frame;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
      frame.push_back(0xff000000u | std::uint32_t(bytes[i]) << 16 |
                      std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    if (const auto* full = layer->full_extent())
      full_ = *full;
    map_ = map;
    layer->on_map_pause_();
    return frame;
  }
  // The colour each pixel of the last frame must show: its tile's, or the
  // background beyond the cache's extent.
  int wrong_pixels(const std::vector<std::uint32_t>& frame) const
  {
    constexpr int size = tile_test::gl_size;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double mx = 0, my = 0;
        map_->display_to_map(mx, my, x + 0.5f, float(size) - y - 0.5f);
        const int column = int(std::floor((mx + world) / tile));
        const int row = int(std::floor((world - my) / tile));
        const std::uint32_t want = my > full_.ymax ? 0xff00002fu : argb(2, row, column);
        wrong += frame[std::size_t(y * size + x)] != want;
      }
    return wrong;
  }

  static constexpr double resolution = level0_resolution / 4;
  static constexpr double tile = 256 * resolution;
  Wexo_ostrel::Geometry::Envelope_2D full_;
  std::shared_ptr<mr::Map> map_;
};

// A folder cache and its package draw their tiles' own pixels, and the
// rows their extent cuts off the top of row 0 stay transparent.
TEST_F(Cache_tile_layer_draw, FolderAndPackageShowTheirTilesCutToTheExtent)
{
  // Each frame reaches a tile beyond the view, so (1, 0) comes too.
  struct Case {
    const char* name;
    double x, y;
    std::size_t tiles;
  } views[] = {
      {"seam of (0, 0) and (0, 1)", -world + tile, world - tile / 2, 3},
      {"the world's top edge, across the cut", -world + tile, world - 20 * resolution, 3},
  };
  for (const Case& v : views) {
    const auto folder = draw(fixture("folder/Layers"), v.x, v.y, v.tiles);
    EXPECT_EQ(wrong_pixels(folder), 0) << v.name;
    // The package may carry another extent: it is held to its own.
    const auto package = draw(fixture("packages/cache.tpk"), v.x, v.y, v.tiles);
    EXPECT_EQ(wrong_pixels(package), 0) << v.name;
  }
}

} // namespace
