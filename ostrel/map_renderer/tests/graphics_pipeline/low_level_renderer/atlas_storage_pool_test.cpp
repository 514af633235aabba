// Atlas storage handed from destroyed mosaics to new ones: a reused atlas
// starts transparent and packs to the same pixels as a fresh one, storage
// still held elsewhere is never handed out, the pool's bound and its
// owner's lifetime hold, and atlases made and dropped on several threads
// at once all start clear.
#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Common::Fixed_128;

namespace {

std::shared_ptr<HAL::Image_ARGB_32> solid(int width, int height, unsigned char red)
{
  auto image = HAL::Image_ARGB_32::create(width, height);
  image->fill(red, 0, 0, 255);
  return image;
}

const void* pixels_of(const Texture_mosaic& mosaic)
{
  return mosaic.image()->sk_bitmap()->getPixels();
}

// Pixels whose bytes are not all zero.
std::size_t painted(const Texture_mosaic& mosaic)
{
  const SkBitmap& b = *mosaic.image()->sk_bitmap();
  const auto* p = static_cast<const unsigned char*>(b.getPixels());
  std::size_t n = 0;
  for (std::size_t i = 0; i < b.rowBytes() * std::size_t(b.height()); i += 4)
    n += (p[i] | p[i + 1] | p[i + 2] | p[i + 3]) != 0;
  return n;
}

std::vector<unsigned char> bytes_of(const Texture_mosaic& mosaic)
{
  const SkBitmap& b = *mosaic.image()->sk_bitmap();
  const auto* p = static_cast<const unsigned char*>(b.getPixels());
  return {p, p + b.rowBytes() * std::size_t(b.height())};
}

// Packs glyphs of growing sizes (with halos when the mosaic has a halo
// area) until one is refused or `count` are in.
void fill(Texture_mosaic& mosaic, int count, unsigned char red)
{
  for (int i = 0; i < count; ++i) {
    const int w = 5 + i % 23, h = 4 + i % 17;
    auto glyph =
        Texture_glyph::create(Fixed_128(0, 0, red, std::uint32_t(i + 1)), float(w), float(h));
    if (!mosaic.try_add_glyph(glyph, solid(w, h, red),
                              mosaic.halo_area() ? solid(w + 2, h + 2, 7) : nullptr))
      return;
  }
}

} // namespace

TEST(Atlas_storage_pool, a_reused_atlas_starts_transparent_and_packs_as_a_fresh_one)
{
  struct Case {
    const char* what;
    int width, height;
    bool halo_area;
    int glyphs;
  };
  const Case cases[] = {
      {"a few glyphs", 256, 128, false, 12},
      {"filled until refused", 256, 128, false, 10000},
      {"with halos", 256, 256, true, 40},
      {"halos, filled until refused", 256, 256, true, 10000},
      {"one glyph row at the very top", 512, 64, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_shared<Atlas_storage_pool>(4);
    auto first = Texture_mosaic::create(c.width, c.height, c.halo_area, pool);
    fill(*first, c.glyphs, 200);
    ASSERT_GT(painted(*first), 0u);
    const void* storage = pixels_of(*first);
    first.reset();
    ASSERT_EQ(pool->kept(), 1u);

    auto reused = Texture_mosaic::create(c.width, c.height, c.halo_area, pool);
    EXPECT_EQ(pixels_of(*reused), storage) << "the storage was not reused";
    EXPECT_EQ(pool->kept(), 0u);
    EXPECT_EQ(painted(*reused), 0u) << "a reused atlas must start transparent";

    // Other glyphs than the first mosaic's, so leftovers would show.
    fill(*reused, c.glyphs / 2 + 1, 90);
    auto fresh = Texture_mosaic::create(c.width, c.height, c.halo_area);
    fill(*fresh, c.glyphs / 2 + 1, 90);
    EXPECT_EQ(reused->glyph_count(), fresh->glyph_count());
    EXPECT_EQ(reused->next_row_y(), fresh->next_row_y());
    EXPECT_TRUE(bytes_of(*reused) == bytes_of(*fresh));
  }
}

TEST(Atlas_storage_pool, storage_still_held_or_of_another_size_is_not_handed_out)
{
  auto pool = std::make_shared<Atlas_storage_pool>(1);
  {
    // The image itself kept by someone (an upload, a test reading it).
    auto mosaic = Texture_mosaic::create(128, 64, false, pool);
    fill(*mosaic, 5, 200);
    std::shared_ptr<HAL::Image_ARGB_32> held = mosaic->image();
    const auto before = bytes_of(*mosaic);
    mosaic.reset();
    EXPECT_EQ(pool->kept(), 0u);
    auto next = Texture_mosaic::create(128, 64, false, pool);
    fill(*next, 3, 50);
    EXPECT_NE(next->image()->sk_bitmap()->getPixels(), held->sk_bitmap()->getPixels());
    const SkBitmap& b = *held->sk_bitmap();
    const auto* p = static_cast<const unsigned char*>(b.getPixels());
    EXPECT_TRUE(std::vector<unsigned char>(p, p + b.rowBytes() * std::size_t(b.height())) ==
                before);
  }
  {
    // Only the image's bitmap kept.
    auto mosaic = Texture_mosaic::create(128, 64, false, pool);
    std::shared_ptr<SkBitmap> held = mosaic->image()->sk_bitmap();
    mosaic.reset();
    EXPECT_EQ(pool->kept(), 0u);
    auto next = Texture_mosaic::create(128, 64, false, pool);
    EXPECT_NE(next->image()->sk_bitmap()->getPixels(), held->getPixels());
  }
  {
    // Past the bound nothing more is kept; another size is not matched.
    auto a = Texture_mosaic::create(128, 64, false, pool);
    auto b = Texture_mosaic::create(128, 64, false, pool);
    a.reset();
    b.reset();
    EXPECT_EQ(pool->kept(), 1u);
    auto other = Texture_mosaic::create(64, 128, false, pool);
    EXPECT_EQ(pool->kept(), 1u);
    EXPECT_EQ(other->width(), 64);
    EXPECT_EQ(other->height(), 128);
    EXPECT_EQ(painted(*other), 0u);
  }
}

TEST(Atlas_storage_pool, mosaics_outliving_the_pool_free_their_own_storage)
{
  auto pool = std::make_shared<Atlas_storage_pool>(2);
  auto mosaic = Texture_mosaic::create(128, 64, false, pool);
  fill(*mosaic, 5, 200);
  std::weak_ptr<Atlas_storage_pool> watch = pool;
  pool.reset();
  EXPECT_TRUE(watch.expired()) << "a mosaic must not keep its pool alive";
  mosaic.reset(); // the leak checker sees whether the storage was freed
}

TEST(Atlas_storage_pool, atlases_made_and_dropped_on_several_threads_all_start_clear)
{
  auto pool = std::make_shared<Atlas_storage_pool>(3);
  std::vector<int> dirty_starts(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        auto mosaic = Texture_mosaic::create(128, 128, (i % 2) != 0, pool);
        if (painted(*mosaic) != 0)
          ++dirty_starts[std::size_t(t)];
        fill(*mosaic, 8 + i, static_cast<unsigned char>(10 + t));
      }
    });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(dirty_starts[std::size_t(t)], 0) << "thread " << t;
  EXPECT_LE(pool->kept(), 3u);
}
