// The tiling scheme and the tile provider of the provider-based design:
// filling and refusing schemes, levels for a resolution, columns near tile
// edges, and the provider's requests, cache trim and GPU release.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hal/texture.h"
#include "tile_test_provider.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using mr::Tile_key;
using mr::Tiling_scheme;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;

std::shared_ptr<mr::Spatial_reference> sr()
{
  return map_renderer_test::fake_sr(3857);
}

std::shared_ptr<Tiling_scheme> scheme_of(const std::vector<double>& resolutions, int tile = 256)
{
  auto s = Tiling_scheme::create();
  std::vector<double> scales;
  for (double r : resolutions)
    scales.push_back(r * 96 / 0.0254);
  s->initialize(sr(), {0, 0}, Envelope_2D(0, -1000, 1000, 0), scales, resolutions, 96, tile, tile);
  return s;
}

TEST(Tiling_scheme, InitializeRefusesWhatItCannotUse)
{
  const auto own = sr();
  const struct {
    std::vector<double> scales, resolutions;
    int dpi, width;
    bool ok;
  } cases[] = {
      {{1, 2}, {8, 4}, 96, 256, true},   {{1}, {8, 4}, 96, 256, false}, // a level without a scale
      {{1, 2}, {8, 0}, 96, 256, false},                                 // zero resolution
      {{1, 2}, {8, -4}, 96, 256, false}, {{1, 2}, {8, std::nan("")}, 96, 256, false},
      {{1, 2}, {8, 4}, 96, 0, false},    {{1, 2}, {8, 4}, 0, 256, false},
      {{}, {8}, 96, 256, false},
  };
  for (const auto& c : cases) {
    auto s = Tiling_scheme::create();
    EXPECT_EQ(s->initialize(own, {0, 0}, Envelope_2D(0, 0, 1, 1), c.scales, c.resolutions, c.dpi,
                            c.width, 256),
              c.ok);
    // The reference is kept even when the rest is refused.
    EXPECT_EQ(s->spatial_reference(), own);
    EXPECT_EQ(s->lod_count(), c.ok ? 2u : 0u);
    EXPECT_EQ(s->is_initialized(), c.ok);
  }
  auto none = Tiling_scheme::create();
  EXPECT_FALSE(none->initialize(nullptr, {0, 0}, Envelope_2D(), {1}, {1}, 96, 256, 256));
  EXPECT_EQ(none->spatial_reference(), nullptr);
  EXPECT_TRUE(std::isnan(none->maximum_map_units_per_pixel()));
  EXPECT_EQ(none->lod_compute(1, 96, 0, 0, 1), -1);

  // A second initialisation appends, numbered from 0 again.
  auto s = scheme_of({8, 4});
  s->initialize(sr(), {0, 0}, Envelope_2D(0, 0, 1, 1), {5}, {2}, 96, 256, 256);
  ASSERT_EQ(s->lod_count(), 3u);
  EXPECT_EQ(s->lods()[2].level, 0);
  EXPECT_EQ(s->resolution(2), 2.0);
  EXPECT_TRUE(std::isnan(s->scale(3)));
}

TEST(Tiling_scheme, SettersCloneAndMoreLevels)
{
  auto s = scheme_of({8});
  s->set_image_format("png");
  s->set_image_format("");
  EXPECT_EQ(s->image_format(), "png");
  s->set_packet_size(128);
  s->set_packet_size(-1);
  EXPECT_EQ(s->packet_size(), 128);
  EXPECT_TRUE(s->ensure_minimum_number_of_lods(3));
  ASSERT_EQ(s->lod_count(), 3u);
  EXPECT_EQ(s->resolution(1), 4.0);
  EXPECT_EQ(s->resolution(2), 2.0);
  EXPECT_EQ(s->tile_width_in_map_units(2), 512.0);
  EXPECT_FALSE(Tiling_scheme::create()->ensure_minimum_number_of_lods(3));

  auto c = Tiling_scheme::create();
  EXPECT_TRUE(c->clone_other_tiling_scheme(*s));
  EXPECT_EQ(c->lod_count(), 3u);
  EXPECT_EQ(c->spatial_reference(), s->spatial_reference());
  EXPECT_FALSE(c->is_initialized());
}

TEST(Tiling_scheme, LevelsForAResolution)
{
  auto s = scheme_of({8, 4, 2, 1});
  const double ipmu = 1 / 0.0254;
  const struct {
    double resolution;
    int level;
  } cases[] = {{3, 1}, {2.9, 2}, {0.5, 3}, {20, 0}, {4, 1}, {1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(s->lod_compute(c.resolution, 96, 0, 0, ipmu), c.level) << c.resolution;
  // The layer's scale range moves the choice into it.
  const double k = 96 * ipmu;
  EXPECT_EQ(s->lod_compute(0.5, 96, 0, 3 * k, ipmu), 1); // no finer than scale 3k
  EXPECT_EQ(s->lod_compute(20, 96, 3 * k, 0, ipmu), 2);  // no coarser than scale 3k
  EXPECT_EQ(s->lod_compute(3, 96, 0, 1 * k, ipmu), 1);   // inside the range: unchanged
  // Tiles made for another density: the resolution counts proportionally.
  EXPECT_EQ(s->lod_compute(4, 192, 0, 0, ipmu), 2);
  EXPECT_EQ(scheme_of({8})->lod_compute(1000, 96, 0, 0, ipmu), 0);

  EXPECT_EQ(s->find_nearest_lod_by_scale(s->scale(2) * 1.1), 2u);
  EXPECT_EQ(s->find_nearest_lod_by_scale(s->scale(1) / 1.2), 1u);
}

TEST(Tiling_scheme, ColumnsAndRowsNearTileEdges)
{
  auto s = scheme_of({1}); // 256 units a tile
  EXPECT_EQ(s->coordinate_to_column(Point_2D(-1.5 * 256, 0), 0), -2);
  EXPECT_EQ(s->coordinate_to_row(Point_2D(0, -2.5 * 256), 0), 2);
  const Point_2D near_left_of_5(5 * 256 + 0.4, 0);
  EXPECT_EQ(s->coordinate_to_col_inclined_towards_center(near_left_of_5, 0, 3), 4);
  EXPECT_EQ(s->coordinate_to_col_inclined_towards_center(near_left_of_5, 0, 7), 5);
  const Point_2D near_right_of_5(6 * 256 - 0.4, 0);
  EXPECT_EQ(s->coordinate_to_col_inclined_towards_center(near_right_of_5, 0, 7), 6);
  EXPECT_EQ(s->coordinate_to_row_inclined_towards_center(Point_2D(0, -(2 * 256 + 0.4)), 0, 0), 1);

  Envelope_2D e;
  s->query_tile_extent_without_wrap_around(&e, 0, 1, 2);
  EXPECT_EQ(e, Envelope_2D(512, -512, 768, -256));
  Tile_key k(0, 1, 9, 2);
  EXPECT_EQ(s->tile_origin(k).x, 512.0); // the source column, not the drawn one
  EXPECT_EQ(s->tile_origin(k).y, -512.0);
  EXPECT_EQ(s->tile_origin(Tile_key(4, 0, 0, 0)).x, 0.0);
}

std::shared_ptr<hal::Texture> texture()
{
  return hal::Texture::create();
}

TEST(Tile_provider, RequestsAndCancellations)
{
  auto p = tile_test::Table_tile_provider::create();
  const Tile_key a(1, 2, 3, 3), b(1, 2, 4, 4);
  p->submit_tile_request(a, texture());
  p->submit_tile_request(b);
  p->submit_tile_request(a);
  p->cancel_tile_request(Tile_key(1, 2, 3, 9)); // wrap column differs: no match
  EXPECT_EQ(p->request_count(), 3u);
  // The oldest of two: its texture is queued for release (this used to
  // lock the provider's mutex a second time).
  p->cancel_tile_request(a);
  EXPECT_EQ(p->requested_keys(), (std::vector<Tile_key>{b, a}));
  EXPECT_EQ(p->disposal_count(), 1u);
  p->dispose_gpresource(nullptr);
  EXPECT_EQ(p->disposal_count(), 1u);
  p->submit_tile_request(b, texture());
  p->cancel_all_tile_requests();
  EXPECT_EQ(p->request_count(), 0u);
  EXPECT_EQ(p->disposal_count(), 2u);
  p->release_unused();
  EXPECT_EQ(p->disposal_count(), 0u);
}

TEST(Tile_provider, CacheTrimDropsTheOldest)
{
  auto p = tile_test::Table_tile_provider::create();
  for (int i = 0; i < 110; ++i)
    p->put_in_cache(Tile_key(3, 0, i, i), 1000 - i, texture());
  EXPECT_TRUE(p->prepare());
  EXPECT_EQ(p->cache_count(), 110u);
  p->put_in_cache(Tile_key(3, 1, 0, 0), 5000, texture());
  p->prepare();
  EXPECT_EQ(p->cache_count(), 100u);
  EXPECT_EQ(p->disposal_count(), 11u);
  // Stamps 890 to 900 were the smallest: columns 100 to 109 and the 99th.
  for (int i = 99; i < 110; ++i)
    EXPECT_FALSE(p->cache_has(Tile_key(3, 0, i, i))) << i;
  EXPECT_TRUE(p->cache_has(Tile_key(3, 1, 0, 0)));
}

struct Counting_disposer : hal::Graphics_resource_disposer {
  void dispose_gpresource(const std::shared_ptr<hal::Graphics_hardware_resource>& r) override
  {
    if (r)
      held.push_back(r);
  }
  std::vector<std::shared_ptr<hal::Graphics_hardware_resource>> held;
};

TEST(Tile_provider, ReleaseLaterOrNow)
{
  auto p = tile_test::Table_tile_provider::create();
  auto kept = texture();
  p->submit_tile_request(Tile_key(0, 0, 0, 0), texture());
  p->put_in_cache(Tile_key(0, 0, 1, 1), 1, texture());
  p->dispose_gpresource(kept);
  auto disposer = std::make_shared<Counting_disposer>();
  p->dispose_all_graphics_resources_later(disposer);
  EXPECT_EQ(disposer->held.size(), 3u);
  EXPECT_EQ(p->request_count() + p->cache_count() + p->disposal_count(), 0u);

  // Without a disposer the textures wait in the provider; one still held
  // elsewhere survives the release.
  p->submit_tile_request(Tile_key(0, 0, 0, 0), texture());
  p->dispose_gpresource(kept);
  p->dispose_all_graphics_resources_later(nullptr);
  EXPECT_EQ(p->disposal_count(), 2u);
  p->release_unused();
  EXPECT_EQ(p->disposal_count(), 1u);
}

} // namespace
