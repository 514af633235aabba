// Atlas storage handed from destroyed mosaics to new ones: a reused atlas
// starts transparent and packs to the same pixels as a fresh one, storage
// still held elsewhere is never handed out, and the pool's bound and its
// owner's lifetime hold.
#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "atlas_mosaic_support.h"

#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace atlas_test;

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
