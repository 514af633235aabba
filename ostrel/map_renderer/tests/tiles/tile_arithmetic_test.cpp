// Tile keys and the tile layer's arithmetic: key order and sub-key trees,
// the level chosen for a view, spans, world copies and tile extents, with
// web mercator tile bounds checked against GDAL's gdal2tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "map_renderer/display_properties.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/tiles/wrap_frames.h"
#include "platform/sk_bitmap.h"
#include "tile_test_source.h"
#include "test_data_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using mr::Tile_key;
using Wexo_ostrel::Geometry::Envelope_2D;
using Props = mr::Tile_layer::Tile_render_properties;

constexpr double metres_inches = 1.0 / 0.0254;

TEST(Tile_key, OrderIgnoresSubKeysAndSurvivesFarColumns)
{
  const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
  const struct {
    Tile_key a, b;
    int sign;
  } cases[] = {
      {{1, 0, 0, 0}, {2, 0, 0, 0}, -1},
      {{2, 5, 0, 0}, {2, 4, 9, 9}, 1},
      {{2, 5, 3, 0}, {2, 5, 4, 0}, -1},
      {{2, 5, 3, 1}, {2, 5, 3, 0}, 1},        // wrap column decides last
      {{0, 0, small, 0}, {0, 0, big, 0}, -1}, // a difference would overflow
      {{0, 0, big, 0}, {0, 0, small, 0}, 1},
      {{3, 5, 7, 7}, {3, 5, 7, 7}, 0},
  };
  for (const auto& c : cases) {
    const int r = c.a.compare(c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  Tile_key with_subs(3, 5, 7, 7);
  with_subs.m_sub_keys = std::make_shared<Tile_key::Sub_keys>(1, Tile_key(4, 10, 14, 14));
  EXPECT_EQ(with_subs, Tile_key(3, 5, 7, 7));
  std::ostringstream text;
  text << with_subs << ' ' << Tile_key(0, 0, 0, 0);
  EXPECT_EQ(text.str(), "3_5_7 0_0_0");
}

TEST(Tile_key, SubKeyTrees)
{
  Tile_key fine(5, 20, 30, 30), finer(6, 40, 60, 60);
  fine.m_sub_keys = std::make_shared<Tile_key::Sub_keys>(1, finer);
  Tile_key carrier(4, 10, 15, 15);
  carrier.m_sub_keys = std::make_shared<Tile_key::Sub_keys>(Tile_key::Sub_keys{fine, finer});

  Tile_key coarse(3, 5, 7, 7);
  coarse.add_sub_keys(Tile_key(9, 0, 0, 0)); // no sub keys: nothing made
  EXPECT_EQ(coarse.m_sub_keys, nullptr);
  coarse.add_sub_keys(carrier); // its sub keys are two and three levels finer
  EXPECT_EQ(coarse.m_sub_keys, nullptr);
  Tile_key level4(4, 10, 15, 15);
  level4.add_sub_keys(carrier);
  ASSERT_EQ(level4.sub_keys().size(), 1u);
  EXPECT_EQ(level4.sub_keys()[0], fine);

  std::vector<Tile_key> found;
  Tile_key::lod_sub_keys_(found, carrier.m_sub_keys, 6);
  // The level-6 key under the level-5 one and the one listed directly.
  EXPECT_EQ(found, (std::vector<Tile_key>{finer, finer}));
  found.clear();
  Tile_key::lod_sub_keys_(found, nullptr, 6);
  EXPECT_TRUE(found.empty());

  Props p;
  p.m_level = 5;
  p.m_min_row = 20, p.m_max_row = 21, p.m_min_column = 30, p.m_max_column = 31;
  EXPECT_TRUE(p.is_tile_key_valid(carrier)); // through its level-5 sub key
  EXPECT_FALSE(p.is_tile_key_valid(Tile_key(4, 10, 15, 15)));
  EXPECT_FALSE(p.is_tile_key_valid(Tile_key(5, 22, 30, 30)));
}

std::shared_ptr<mr::Display_properties> view_at(double units_per_pixel)
{
  auto dp = mr::Display_properties::create(metres_inches, {0, 0}, 1000.0, 0.0, 64, 64, 96);
  dp->set_units_per_pixel(units_per_pixel);
  return dp;
}

struct Wide_layer : tile_test::Table_tile_layer {
  // Eight levels of halving resolutions from 128 units per pixel.
  Wide_layer()
  {
    std::lock_guard<std::mutex> lock(m_tiling_mutex);
    m_cache_info.m_lods.clear();
    for (int i = 0; i < 8; ++i)
      m_cache_info.add_lod(i, 0, 128.0 / (1 << i));
  }
  void set_dpi(int dpi) { m_cache_info.m_dpi = dpi; }
};

TEST(Tile_layer_arithmetic, LevelOfDetailForAView)
{
  auto layer = std::make_shared<Wide_layer>();
  const double r3 = 16, r4 = 8;
  const struct {
    double u;
    int level;
  } cases[] = {
      {r3, 3},
      {r3 - 0.6 * (r3 - r4), 4}, // past halfway: the finer level
      {r3 - 0.5 * (r3 - r4), 3}, // exactly halfway: the coarser one
      {1000.0, 0},               // coarser than level 0
      {0.01, 7},                 // finer than the finest
  };
  for (const auto& c : cases)
    EXPECT_EQ(layer->lod_compute(view_at(c.u)), c.level) << c.u;

  // Tiles made for 192 dpi: the view's units per pixel count half.
  layer->set_dpi(192);
  EXPECT_EQ(layer->lod_compute(view_at(r3)), 4);
  layer->set_dpi(96);
  // A render density above the screen's is the screen's.
  layer->set_render_pixels_per_inch(192);
  EXPECT_EQ(layer->lod_compute(view_at(r3)), 3);
  layer->set_render_pixels_per_inch(0);

  // A maximum scale between levels 4 and 5 stops the view at level 4.
  const double k = 96 * metres_inches;
  layer->set_maximum_scale(6.0 * k);
  EXPECT_EQ(layer->lod_compute(view_at(1.0)), 4);
  layer->set_maximum_scale(0);
  layer->set_minimum_scale(20.0 * k); // between levels 2 and 3
  EXPECT_EQ(layer->lod_compute(view_at(64.0)), 3);

  auto empty = std::make_shared<tile_test::Table_tile_layer>();
  empty->m_cache_info.m_lods.clear();
  EXPECT_EQ(empty->lod_compute(view_at(1.0)), -1);
  layer->stop();
  empty->stop();
}

TEST(Tile_layer_arithmetic, TooCoarseOnlyBeyondFourTimesLevelZero)
{
  auto layer = std::make_shared<tile_test::Table_tile_layer>();
  EXPECT_FALSE(layer->is_too_coarse_(*view_at(32.0)));
  EXPECT_TRUE(layer->is_too_coarse_(*view_at(32.0004)));
  layer->stop();
}

TEST(Tile_layer_arithmetic, SpansAreEmptyOrBounded)
{
  auto layer = std::make_shared<tile_test::Table_tile_layer>();
  Props p;
  int c0, r0, c1, r1;
  layer->query_tile_span_within_(c0, r0, c1, r1, Envelope_2D(), 2, p);
  EXPECT_EQ((std::vector<int>{c0, r0, c1, r1}), (std::vector<int>{0, 0, -1, -1}));
  // Level 2: 32-unit tiles from (-512, 512). A view touching tiles only
  // along their edges leaves them out.
  layer->query_tile_span_within_(c0, r0, c1, r1, Envelope_2D(-448, 384, -384, 448), 2, p);
  EXPECT_EQ((std::vector<int>{c0, r0, c1, r1}), (std::vector<int>{2, 2, 3, 3}));
  // Left of the origin without wrap-around: clamped to column 0.
  layer->query_tile_span_within_(c0, r0, c1, r1, Envelope_2D(-600, 400, -500, 500), 2, p);
  EXPECT_EQ(c0, 0);
  // Extreme extents stay in the int range instead of overflowing.
  layer->query_tile_span_within_(c0, r0, c1, r1, Envelope_2D(-1e300, -1e300, 1e300, 1e300), 2, p);
  EXPECT_EQ(c1, std::numeric_limits<int>::max());
  // A level with a zero resolution gives no tiles at all.
  layer->m_cache_info.m_lods[1].m_tile_map_width = 0;
  layer->query_tile_span_within_(c0, r0, c1, r1, Envelope_2D(-448, 384, -384, 448), 1, p);
  EXPECT_EQ((std::vector<int>{c0, r0, c1, r1}), (std::vector<int>{0, 0, -1, -1}));
  layer->stop();
}

TEST(Tile_layer_arithmetic, WrapColumnsAndWorldCopies)
{
  auto layer = std::make_shared<tile_test::Table_tile_layer>();
  Props p;
  p.m_level = 0;
  p.m_wrap_around = true;
  p.m_world_width = tile_test::world_width;
  int first = -5, last = -5;
  layer->get_world_span_(&first, &last, 0, tile_test::world_width);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 7);
  p.m_world_first_column = first, p.m_world_last_column = last, p.m_world_column_count = 8;
  const struct {
    int column, wrap;
  } cases[] = {{-1, 7},
               {0, 0},
               {8, 0},
               {-9, 7},
               {std::numeric_limits<int>::min(), 0},
               {std::numeric_limits<int>::max(), 7}};
  for (const auto& c : cases)
    EXPECT_EQ(layer->get_wrap_column_(c.column, p), c.wrap) << c.column;

  Envelope_2D left, seven;
  layer->query_tile_extent_(&left, 0, 0, -1, 7, p);
  layer->query_tile_extent_(&seven, 0, 0, 7, 7, p);
  EXPECT_EQ(left.xmin, seven.xmin - tile_test::world_width);
  EXPECT_EQ(left.xmax - left.xmin, 128.0);
  EXPECT_EQ(seven, Envelope_2D(384, 384, 512, 512));

  // A world of no columns cannot be wrapped: columns stay as they are.
  p.m_world_column_count = 0;
  EXPECT_EQ(layer->get_wrap_column_(-1, p), -1);
  layer->stop();
}

TEST(Tile_layer_arithmetic, WorldFrames)
{
  EXPECT_EQ(mr::frame_offset_for_x(10, -5, 20), -1);
  for (double w : {1.0, 20.0, 0.0, -3.0})
    EXPECT_EQ(mr::frame_offset_for_x(7.5, 7.5, w), 0);
  EXPECT_EQ(mr::frame_offset_for_x(0, 1e300, 1e-300), std::numeric_limits<int>::max());

  Envelope_2D e(50, 0, 60, 1);
  EXPECT_EQ(mr::normalize_envelope_with_target(e, 5, 20), -3);
  EXPECT_EQ(e, Envelope_2D(-10, 0, 0, 1));
  Envelope_2D empty;
  mr::normalize_to_envelope(Envelope_2D(0, 0, 10, 10), 20, empty);
  EXPECT_TRUE(empty.is_empty());
  Envelope_2D far(95, 0, 99, 1);
  mr::normalize_to_envelope(Envelope_2D(-2, 0, 2, 1), 100, far);
  EXPECT_EQ(far, Envelope_2D(-5, 0, -1, 1));
}

TEST(Tile_layer_arithmetic, TilesUnderAnEnvelope)
{
  auto layer = std::make_shared<tile_test::Table_tile_layer>();
  Props p;
  p.m_level = 2;
  std::vector<std::pair<int, int>> points;
  layer->find_intersecting_tiles_(points, Envelope_2D(-448, 416, -416, 448), p);
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{2, 2}}));
  points.clear();
  layer->find_intersecting_tiles_(points, Envelope_2D(-448, 416, -384, 448), p);
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {2, 2}}));
  layer->stop();
}

// Web mercator as gdal2tiles lays it out: 256-pixel tiles, zoom z at
// 2 pi R / 256 / 2^z metres per pixel, rows from the top.
struct Mercator_layer : tile_test::Table_tile_layer {
  static constexpr double half = 20037508.342789244;
  Mercator_layer()
  {
    std::lock_guard<std::mutex> lock(m_tiling_mutex);
    m_cache_info.set_tile_size(256, 256);
    m_cache_info.m_origin = {-half, half};
    m_cache_info.m_full_extent = Envelope_2D(-half, -half, half, half);
    m_cache_info.m_lods.clear();
    for (int z = 0; z <= 12; ++z)
      m_cache_info.add_lod(z, 0, 2 * half / 256 / std::pow(2.0, z));
  }
};

TEST(Tile_layer_arithmetic, MercatorTilesAgreeWithGdal)
{
  std::ifstream csv(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/mercator_tiles.csv");
  ASSERT_TRUE(csv.is_open());
  auto layer = std::make_shared<Mercator_layer>();
  std::string line;
  std::getline(csv, line);
  int bounds = 0, corners = 0;
  while (std::getline(csv, line)) {
    std::istringstream in(line);
    std::string kind, f;
    std::getline(in, kind, ',');
    std::vector<double> v;
    while (std::getline(in, f, ','))
      v.push_back(std::stod(f));
    ASSERT_EQ(v.size(), 7u) << line;
    const int z = int(v[0]), column = int(v[1]), row = int(v[2]);
    Props p;
    p.m_level = z;
    if (kind == "bounds") {
      Envelope_2D e;
      layer->query_tile_extent_(&e, z, row, column, column, p);
      const double tol = 1e-6;
      EXPECT_NEAR(e.xmin, v[3], tol) << line;
      EXPECT_NEAR(e.ymin, v[4], tol) << line;
      EXPECT_NEAR(e.xmax, v[5], tol) << line;
      EXPECT_NEAR(e.ymax, v[6], tol) << line;
      ++bounds;
    } else {
      // A tiny envelope round the corner lies in one tile.
      std::vector<std::pair<int, int>> points;
      p.m_min_column = p.m_min_row = -100;
      layer->find_intersecting_tiles_(points, Envelope_2D(v[3] - 1, v[4] - 1, v[3] + 1, v[4] + 1),
                                      p);
      ASSERT_EQ(points.size(), 1u) << line;
      EXPECT_EQ(points[0], std::make_pair(column, row)) << line;
      ++corners;
    }
  }
  EXPECT_EQ(bounds, 7);
  EXPECT_EQ(corners, 36);
  layer->stop();
}

TEST(Tile, OnlyAWaitingImageIsUploaded)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, 4, 4);
  ASSERT_TRUE(bitmap->allocPixels());
  auto tile = mr::Tile::create(Envelope_2D(0, 0, 1, 1), Tile_key(1, 2, 3, 3));
  EXPECT_EQ(tile->m_status, mr::Tile::created);
  EXPECT_TRUE(std::isnan(tile->m_fader.value()));
  tile->m_status = mr::Tile::requested;
  tile->m_bitmap = bitmap;
  EXPECT_FALSE(tile->convert_bitmap_to_texture(nullptr));
  EXPECT_EQ(tile->m_bitmap, bitmap);
  tile->m_status = mr::Tile::image_ready;
  tile->m_bitmap.reset();
  EXPECT_FALSE(tile->convert_bitmap_to_texture(nullptr));
  EXPECT_EQ(tile->m_status, mr::Tile::image_ready);
  // No texture can be made without a device: failed, bitmap released.
  tile->m_bitmap = bitmap;
  EXPECT_TRUE(tile->convert_bitmap_to_texture(nullptr));
  EXPECT_EQ(tile->m_status, mr::Tile::failed);
  EXPECT_EQ(tile->m_bitmap, nullptr);
}

TEST(Tile_layer_arithmetic, ImageAdjustmentsMarkTheLayerOnlyWhenTheyChange)
{
  auto layer = std::make_shared<tile_test::Table_tile_layer>();
  layer->set_changed(false);
  layer->set_brightness(0.0f);
  layer->set_contrast(0.0f);
  layer->set_gamma(0.0f);
  EXPECT_FALSE(layer->changed());
  layer->set_gamma(1.5f);
  EXPECT_TRUE(layer->changed());
  EXPECT_EQ(layer->gamma(), 1.5f);
  layer->stop();
}

} // namespace
