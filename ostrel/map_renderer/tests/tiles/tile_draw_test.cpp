// Tiled layers drawn for real on the software rasteriser and read back:
// each cell shows its own tile, tiles fade in over a quarter of a second,
// uploads are spread over frames, a tile without image shows its coarser
// stand-in, the antimeridian puts the last column left of the first, and a
// half-transparent layer is composited once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tile_gl_fixture.h"
#include "tile_map_fixture.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using tile_test::Answer;
using tile_test::Rgb;
using tile_test::Tile_map;

constexpr int size = tile_test::gl_size;
const Rgb background{0, 0, 47};

class Tile_draw : public tile_test::Tile_gl_test {
protected:
  // Pixels bottom row first.
  static std::vector<Rgb> frame()
  {
    std::vector<unsigned char> bytes(size * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Rgb> px;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
      px.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return px;
  }
  // The tile (level, row, source column) whose colour belongs at each pixel.
  static std::vector<Rgb> expected(const Tile_map& t, int level, int columns_in_world = 0)
  {
    const double tile = tile_test::tile_pixels * 8.0 / (1 << level);
    std::vector<Rgb> px;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double mx = 0, my = 0;
        t.map->display_to_map(mx, my, x + 0.5f, size - y - 0.5f);
        int column = int(std::floor((mx + 512) / tile));
        if (columns_in_world > 0)
          column = ((column % columns_in_world) + columns_in_world) % columns_in_world;
        px.push_back(tile_test::tile_color(level, int(std::floor((512 - my) / tile)), column));
      }
    return px;
  }
  static Rgb mix(const Rgb& a, const Rgb& b, double wa)
  {
    return {int(std::lround(a.r * wa + b.r * (1 - wa))),
            int(std::lround(a.g * wa + b.g * (1 - wa))),
            int(std::lround(a.b * wa + b.b * (1 - wa)))};
  }
  static int mismatches(const std::vector<Rgb>& got, const std::vector<Rgb>& want, int tolerance)
  {
    int n = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      n += std::abs(got[i].r - want[i].r) > tolerance ||
           std::abs(got[i].g - want[i].g) > tolerance || std::abs(got[i].b - want[i].b) > tolerance;
    return n;
  }
  // Draws until every delivered image is uploaded; the uploads per frame.
  std::vector<std::size_t> upload_all(Tile_map& t)
  {
    std::vector<std::size_t> left;
    for (int i = 0; i < 50 && t.layer->process_count() > 0; ++i) {
      t.map->draw(device_);
      left.push_back(t.layer->process_count());
    }
    return left;
  }
};

TEST_F(Tile_draw, CellsShowTheirTilesFadingIn)
{
  Tile_map t(size, size);
  // Level 2, centred on tile (8, 8): 5 x 5 tiles in the frame.
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_answers(25);
  ASSERT_EQ(t.layer->process_count(), 25u);
  // Three uploads a frame.
  const auto left = upload_all(t);
  EXPECT_EQ(left.front(), 22u);
  EXPECT_EQ(left.size(), 9u);
  EXPECT_EQ(t.layer->render_tile_count(), 25u);

  const auto want = expected(t, 2);
  t.map->draw(device_);
  EXPECT_EQ(mismatches(frame(), std::vector<Rgb>(want.size(), background), 1), 0);
  EXPECT_TRUE(t.layer->processing_());
  std::vector<Rgb> half;
  for (const auto& w : want)
    half.push_back(mix(w, background, 0.5));
  clock_->advance(0.125);
  t.map->draw(device_);
  EXPECT_EQ(mismatches(frame(), half, 2), 0);
  clock_->advance(0.13);
  t.map->draw(device_);
  EXPECT_EQ(mismatches(frame(), want, 0), 0);
  EXPECT_FALSE(t.layer->processing_());

  // Clearing hands every texture to the map for release on this thread.
  const std::size_t before = t.map->pending_disposals();
  t.layer->request_clear_tiles();
  t.map->on_pulse_();
  EXPECT_EQ(t.map->pending_disposals(), before + 25);
  EXPECT_EQ(t.layer->render_tile_count(), 0u);
}

TEST_F(Tile_draw, AFailedTileShowsItsCoarserStandIn)
{
  Tile_map t(size, size);
  t.layer->set_keep_render_properties(true);
  t.layer->policy = [](const mr::Tile_key& k) {
    return k.m_level == 2 && k.m_row == 8 && k.m_column == 8 ? Answer::no_image : Answer::image;
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_answers(25);
  t.map->on_pulse_();
  t.layer->wait_for_answers(26);
  t.map->on_pulse_();
  upload_all(t);
  clock_->advance(1.0);
  t.map->draw(device_);
  auto want = expected(t, 2);
  // The middle cell (pixels 16 to 31 both ways) shows level-1 tile (4, 4).
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 32; ++x)
      want[std::size_t(y * size + x)] = tile_test::tile_color(1, 4, 4);
  EXPECT_EQ(mismatches(frame(), want, 0), 0);
}

TEST_F(Tile_draw, AcrossTheAntimeridian)
{
  Tile_map t(size, size);
  t.map->enable_wrap_around();
  // Level 0 (8 columns of 128 units), centred on the world's right edge.
  const std::int32_t first_request = mr::Tile_layer::Tile_request::ms_next_id;
  ASSERT_TRUE(t.show(512, 0, 8.0));
  // All of the frame's 6 x 6 tiles: drawing after only some of them raced
  // with the tasks still delivering the visible ones.
  t.layer->wait_for_answers(std::size_t(mr::Tile_layer::Tile_request::ms_next_id - first_request));
  t.map->on_pulse_();
  upload_all(t);
  clock_->advance(1.0);
  t.map->draw(device_);
  const auto got = frame();
  EXPECT_EQ(mismatches(got, expected(t, 0, 8), 0), 0);
  // Column 7 left of the middle, column 0 right of it.
  EXPECT_EQ(got[size * 24 + 18].b, tile_test::tile_color(0, 0, 7).b);
  EXPECT_EQ(got[size * 24 + 30].b, tile_test::tile_color(0, 0, 0).b);
}

TEST_F(Tile_draw, HalfOpacityIsCompositedOnce)
{
  Tile_map t(size, size);
  t.layer->set_opacity(0.5f);
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_answers(25);
  upload_all(t);
  clock_->advance(1.0);
  t.map->draw(device_);
  std::vector<Rgb> want;
  for (const auto& w : expected(t, 2))
    want.push_back(mix(w, background, 0.5));
  EXPECT_EQ(mismatches(frame(), want, 1), 0);
}

TEST_F(Tile_draw, LocalCacheTilesAreCutToTheLayersExtent)
{
  // The data end in the middle of column 8 (x = -240), or begin in the
  // middle of row 8 (y = 240, so the north half of those tiles is cut: a
  // tile drawn upside down would show its cut half at the bottom): the part
  // of the tiles beyond stays transparent, and the tiles wholly beyond are
  // not asked for.
  struct Case {
    const char* name;
    Wexo_ostrel::Geometry::Envelope_2D full;
  } cases[] = {{"cut in x", {-512, -512, -240, 512}}, {"cut in y", {-512, -512, 512, 240}}};
  for (const Case& c : cases) {
    auto cache = std::make_shared<tile_test::Table_tile_layer>(mr::Layer::Type::cache_tile);
    cache->m_cache_info.m_full_extent = c.full;
    Tile_map t(size, size, cache);
    const auto centre = Tile_map::tile_centre(8, 8, 2.0);
    ASSERT_TRUE(t.show(centre.first, centre.second, 2.0)) << c.name;
    t.layer->wait_for_answers(15);
    for (const auto& k : t.layer->requested()) {
      if (c.full.xmax < 0)
        EXPECT_LE(k.m_column, 8) << c.name;
      else
        EXPECT_GE(k.m_row, 8) << c.name;
    }
    upload_all(t);
    clock_->advance(1.0);
    t.map->draw(device_);
    auto want = expected(t, 2);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double mx = 0, my = 0;
        t.map->display_to_map(mx, my, x + 0.5f, size - y - 0.5f);
        if (mx > c.full.xmax || my > c.full.ymax)
          want[std::size_t(y * size + x)] = background;
      }
    EXPECT_EQ(mismatches(frame(), want, 0), 0) << c.name;
  }
}

} // namespace
