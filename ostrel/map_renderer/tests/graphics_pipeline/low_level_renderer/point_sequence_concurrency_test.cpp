// Point and text quads: corner placement and turning, texture coordinates,
// the nearest-optimizable bit through adds, turns, scales and transforms,
// and the text glyph given back only by its last holder.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in point_sequence_test.cpp.
#include "graphics_pipeline/low_level_renderer/point_sequence.h"

#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "hal/image_argb_32.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using Geometry::Point_2D;

TEST(Text_sequence_concurrency, of_two_last_holders_leaving_together_one_releases)
{
  auto manager = Textures_manager::create();
  for (int round = 0; round < 50; ++round) {
    const Common::Fixed_128 key(0x104, 9, 9, std::uint32_t(round));
    auto glyph = manager->get_marker_glyph(
        key, false,
        [&](std::shared_ptr<Texture_glyph>& g) {
          g = Texture_glyph::create(key, 8, 8);
          auto image = HAL::Image_ARGB_32::create(8, 8);
          image->fill(0, 0, 0, 255);
          return image;
        },
        Textures_manager::storage_atlas);
    auto mosaic = glyph->mosaic();
    std::shared_ptr<Text_sequence> texts[2];
    for (auto& t : texts) {
      t = Text_sequence::create(mosaic, {0, 0}, 0.0, {}, {0, 0, 0, 255}, 1, 1);
      t->set_glyph(glyph);
    }
    glyph.reset();
    std::atomic<bool> go{false};
    std::thread a([&] {
      while (!go.load())
        std::this_thread::yield();
      texts[0].reset();
    });
    std::thread b([&] {
      while (!go.load())
        std::this_thread::yield();
      texts[1].reset();
    });
    go = true;
    a.join();
    b.join();
    EXPECT_FALSE(mosaic->has_glyph(key)) << "round " << round;
  }
}
