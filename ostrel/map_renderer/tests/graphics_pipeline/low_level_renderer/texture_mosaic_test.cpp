// Glyph packing in atlases (exact places, refusals, the halo half), glyph
// geometry after placement, single-glyph mosaics and their power-of-two
// sizes, and the batched uploads seen through the GL call recorder.
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "../../gl_host.h"

#include "common/exception.h"
#include "hal/gl_call_recorder.h"
#include "hal/image_argb_32.h"
#include "hal/texture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Common::Fixed_128;

namespace {

// Opaque image of one colour. The red value is the mark by which the tests tell a halo or a second
// glyph from the first image in an atlas.
std::shared_ptr<HAL::Image_ARGB_32> solid(int width, int height, unsigned char red = 255)
{
  auto image = HAL::Image_ARGB_32::create(width, height);
  image->fill(red, 0, 0, 255);
  return image;
}

// Copies the whole image out to read one pixel, with rows from the top and four bytes a pixel.
// Pixel (13, 523) of a 2048 wide atlas starts at byte (523 * 2048 + 13) * 4 = 4284468. The caller
// keeps x and y inside the image.
std::vector<unsigned char> pixel(const HAL::Image_ARGB_32& image, int x, int y)
{
  std::vector<unsigned char> bytes(static_cast<std::size_t>(image.byte_count()));
  image.copy_pixel_data(bytes.data(), image.byte_count());
  const auto* p = &bytes[(static_cast<std::size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The setting is static and outlives a test, so the destructor puts it back, also when an ASSERT
// returns from the test early.
struct Non_power_of_two_guard {
  // The old value is read in the initializer list, before the body overwrites it.
  explicit Non_power_of_two_guard(bool supported)
      : saved(Texture_mosaic::non_power_of_two_supported())
  {
    Texture_mosaic::set_non_power_of_two_supported(supported);
  }
  ~Non_power_of_two_guard() { Texture_mosaic::set_non_power_of_two_supported(saved); }
  bool saved;
};

} // namespace

// The table pins these rules: a row starts at x 4, the pen moves on by the glyph's width plus 8,
// and the next row starts 8 below the tallest glyph so far. A 10 x 12 glyph at (4, 0) leaves the
// pen at 4 + 10 + 8 = 22 and the next row at 0 + 12 + 8 = 20.
TEST(Texture_mosaic, packs_rows_exactly)
{
  struct Place {
    int w, h;
    int left, top; // -1: refused
  };
  struct Case {
    const char* what;
    int width, height;
    bool halo_area;
    std::vector<Place> glyphs;
    // The state after the last glyph; -1, -1 and 0 mean that no row was opened.
    int pen_x, row_y, next_row_y;
  };
  // With a halo area the images get the upper half, so a height of 72 leaves 36 rows and 64 leaves
  // 32.
  const Case cases[] = {
      {"first glyph of a shared atlas", 2048, 1024, true, {{10, 12, 4, 0}}, 22, 0, 20},
      {"row grows to its tallest glyph",
       2048,
       1024,
       true,
       {{10, 12, 4, 0}, {5, 30, 22, 0}, {5, 6, 35, 0}},
       48,
       0,
       38},
      // 32 + 20 + 3 < 64 still fits; 60 + 1 + 3 reaches the width.
      {"right edge plus 3 reaching the width opens a row",
       64,
       64,
       false,
       {{20, 4, 4, 0}, {20, 4, 32, 0}, {1, 4, 4, 12}},
       13,
       12,
       24},
      // Usable height 36: 28 + 5 + 4 > 36, though the halo half below is
      // empty; 28 + 4 + 4 fits exactly.
      {"a new row must fit above the halo half",
       64,
       72,
       true,
       {{50, 20, 4, 0}, {50, 5, -1, -1}, {50, 4, 4, 28}},
       62,
       28,
       40},
      // The second glyph would reach 0 + 30 + 4 > 32 in the current row and
      // cannot open a row either; 27 still fits the row.
      {"a tall glyph never runs into the halo half",
       64,
       64,
       true,
       {{4, 4, 4, 0}, {4, 30, -1, -1}, {4, 27, 16, 0}},
       28,
       0,
       35},
      {"a glyph wider than a row is refused", 64, 64, false, {{61, 4, -1, -1}}, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mosaic = Texture_mosaic::create(c.width, c.height, c.halo_area);
    std::uint32_t n = 0;
    // The glyphs go into one mosaic in order, so a place depends on those accepted before it. A
    // refusal must leave the rows as they were: in the fourth case the 50 x 4 glyph still opens
    // the row at 28 after the 50 x 5 one was turned away.
    for (const Place& p : c.glyphs) {
      auto glyph = Texture_glyph::create(Fixed_128(1, 0, 0, ++n), float(p.w), float(p.h));
      const bool added = mosaic->try_add_glyph(glyph, solid(p.w, p.h), nullptr);
      ASSERT_EQ(p.left >= 0, added) << "glyph " << n;
      if (!added) {
        EXPECT_FALSE(glyph->mosaic());
        continue;
      }
      // Anchored at the image's top-left corner: the anchor is the place.
      EXPECT_EQ(p.left, glyph->anchor().x) << "glyph " << n;
      // Places count y from the top, anchors from the bottom: top 28 in an atlas 72 high is 72 -
      // 28 = 44.
      EXPECT_EQ(c.height - p.top, glyph->anchor().y) << "glyph " << n;
    }
    EXPECT_EQ(c.pen_x, mosaic->pen_x());
    EXPECT_EQ(c.row_y, mosaic->row_y());
    EXPECT_EQ(c.next_row_y, mosaic->next_row_y());
  }
}

TEST(Texture_mosaic, placed_glyph_geometry_and_halo_rows)
{
  auto mosaic = Texture_mosaic::create(2048, 1024, true);
  auto glyph = Texture_glyph::create(Fixed_128(1, 2, 3, 4), 10, 12);
  // -1 stands for a glyph without a place yet.
  EXPECT_EQ(-1.0f, glyph->placed_width());
  ASSERT_TRUE(mosaic->try_add_glyph(glyph, solid(10, 12), solid(10, 12, 7)));

  // Placement adds a border of 2 pixels around the 10 x 12 image, measured here from the anchor at
  // its top-left corner: left 0 - 2, bottom -12 - 2, right 10 + 2, top 0 + 2.
  EXPECT_EQ(-2.0f, glyph->bounds().left);
  EXPECT_EQ(-14.0f, glyph->bounds().bottom);
  EXPECT_EQ(12.0f, glyph->bounds().right);
  EXPECT_EQ(2.0f, glyph->bounds().top);
  EXPECT_EQ(14.0f, glyph->placed_width());
  EXPECT_EQ(16.0f, glyph->placed_height());
  // Once placed, width() takes in the border while height() stays that of the image.
  EXPECT_EQ(14.0f, glyph->width());
  EXPECT_EQ(12.0f, glyph->height());
  // The texture coordinates cover the border too: x from 4 - 2 to 14 + 2, y from 1024 - 12 - 2 to
  // 1024 + 2. The image touches the atlas's top edge, so its border passes it and v_top is above
  // 1.
  EXPECT_FLOAT_EQ(2.0f / 2048, glyph->tex_coords().u_left);
  EXPECT_FLOAT_EQ(16.0f / 2048, glyph->tex_coords().u_right);
  EXPECT_FLOAT_EQ(1010.0f / 1024, glyph->tex_coords().v_bottom);
  EXPECT_FLOAT_EQ(1026.0f / 1024, glyph->tex_coords().v_top);
  EXPECT_EQ(mosaic, glyph->mosaic());

  // The image at rows 0-11, its halo at rows 512-523, both at x 4-13.
  EXPECT_EQ((std::vector<unsigned char>{255, 0, 0, 255}), pixel(*mosaic->image(), 4, 0));
  EXPECT_EQ((std::vector<unsigned char>{7, 0, 0, 255}), pixel(*mosaic->image(), 13, 523));
  EXPECT_EQ(0, pixel(*mosaic->image(), 4, 524)[3]);
  EXPECT_EQ(0, pixel(*mosaic->image(), 14, 0)[3]);

  // One rectangle for the image, then one for the halo, both without the border. Top and bottom
  // count from the atlas bottom, and the right edge is exclusive: columns 4-13 give 4 and 14, rows
  // 0-11 give 1024 and 1012.
  const auto& updates = mosaic->pending_updates();
  ASSERT_EQ(2u, updates.size());
  EXPECT_EQ(1024, updates[0].top);
  EXPECT_EQ(1012, updates[0].bottom);
  EXPECT_EQ(4, updates[0].left);
  EXPECT_EQ(14, updates[0].right);
  EXPECT_EQ(512, updates[1].top);
  EXPECT_EQ(500, updates[1].bottom);

  // A glyph made from a part of its image keeps its anchor inside it.
  auto inner = Texture_glyph::create(Fixed_128(5, 0, 0, 0), {1, 2}, {9, 10}, {5, 6}, 10, 12);
  ASSERT_TRUE(mosaic->try_add_glyph(inner, solid(10, 12), nullptr));
  // The image lands at the pen, 4 + 10 + 8 = 22. The bounds follow the part (1, 2)-(9, 10) around
  // the anchor (5, 6), plus the border: left 1 - 5 - 2 = -6, right 9 - 5 + 2 = 6, bottom 6 - 10 -
  // 2 = -6, top 6 - 2 + 2 = 6.
  EXPECT_EQ(Geometry::Point_2D(22 + 5, 1024 - 6), inner->anchor());
  EXPECT_EQ(-6.0f, inner->bounds().left);
  EXPECT_EQ(-6.0f, inner->bounds().bottom);
  EXPECT_EQ(6.0f, inner->bounds().right);
  EXPECT_EQ(6.0f, inner->bounds().top);
}

TEST(Texture_mosaic, refusals_repeats_and_removal)
{
  auto plain = Texture_mosaic::create(256, 256, false);
  auto halo_glyph = Texture_glyph::create(Fixed_128(1, 0, 0, 0), 8, 8);
  // There is no halo half to draw into. The refusal comes before anything changes, so no update is
  // queued and no row is opened.
  EXPECT_FALSE(plain->try_add_glyph(halo_glyph, solid(8, 8), solid(8, 8)));
  EXPECT_TRUE(plain->pending_updates().empty());
  EXPECT_EQ(-1, plain->pen_x());

  auto own = Texture_mosaic::create(Texture_glyph::create(Fixed_128(2, 0, 0, 0), 8, 8), solid(8, 8),
                                    Graphics_abstraction::Texture_wrap_mode::repeat);
  EXPECT_FALSE(own->accepts_glyphs());
  EXPECT_FALSE(
      own->try_add_glyph(Texture_glyph::create(Fixed_128(3, 0, 0, 0), 8, 8), solid(8, 8), nullptr));

  // A repeated id is drawn again but the first glyph stays the one found.
  const Fixed_128 id(4, 0, 0, 0);
  auto first = Texture_glyph::create(id, 8, 8);
  auto second = Texture_glyph::create(id, 8, 8);
  ASSERT_TRUE(plain->try_add_glyph(first, solid(8, 8), nullptr));
  ASSERT_TRUE(plain->try_add_glyph(second, solid(8, 8, 9), nullptr));
  EXPECT_EQ(first, plain->glyph(id));
  EXPECT_EQ(1u, plain->glyph_count());
  // The id counts once, yet both images were drawn and both wait for upload.
  EXPECT_EQ(2u, plain->pending_updates().size());
  // The second image lies at 4 + 8 + 8 = 20, beside the first and not over it.
  EXPECT_EQ(9, pixel(*plain->image(), 20, 0)[0]);

  // Freed space stays used.
  plain->remove_glyph(first);
  EXPECT_FALSE(plain->has_glyph(id));
  auto third = Texture_glyph::create(Fixed_128(5, 0, 0, 0), 8, 8);
  ASSERT_TRUE(plain->try_add_glyph(third, solid(8, 8), nullptr));
  // Removal does not move the pen back: the place is 20 + 8 + 8 = 36, not 4.
  EXPECT_EQ(36, third->anchor().x);
}

TEST(Texture_mosaic, single_glyph_mosaics)
{
  {
    Non_power_of_two_guard guard(true);
    auto glyph = Texture_glyph::create(Fixed_128(1, 0, 0, 0), 100, 60);
    auto mosaic = Texture_mosaic::create(glyph, solid(100, 60), solid(100, 50, 7),
                                         Graphics_abstraction::Texture_wrap_mode::repeat);
    EXPECT_EQ(100, mosaic->mosaic_width());
    // The halo's slot is as high as the image even if the halo is lower: 2 * 60, not 60 + 50.
    EXPECT_EQ(120, mosaic->mosaic_height());
    EXPECT_EQ(Graphics_abstraction::Texture_wrap_mode::repeat, mosaic->wrap_mode());
    // A glyph alone in its mosaic gets no border, so the bounds are those of the image.
    EXPECT_EQ(0.0f, glyph->bounds().left);
    EXPECT_EQ(-60.0f, glyph->bounds().bottom);
    EXPECT_EQ(100.0f, glyph->bounds().right);
    EXPECT_EQ(0.0f, glyph->bounds().top);
    EXPECT_FLOAT_EQ(0.5f, glyph->tex_coords().v_bottom);
    EXPECT_FLOAT_EQ(1.0f, glyph->tex_coords().v_top);
    EXPECT_FLOAT_EQ(1.0f, glyph->tex_coords().u_right);
    // The halo (50 rows) starts half way down.
    EXPECT_EQ(255, pixel(*mosaic->image(), 0, 60)[3]);
    // Row 60 + 50 = 110 is the first one below the halo.
    EXPECT_EQ(0, pixel(*mosaic->image(), 0, 110)[3]);
  }
  struct Case {
    bool non_power_of_two;
    int w, h, mosaic_w, mosaic_h;
  };
  // Where powers of two are required, width and height are rounded up separately: 100 to 128, 60
  // to 64, 3 to 4, while 1 and 64 stay.
  const Case cases[] = {{false, 100, 60, 128, 64},
                        {false, 64, 64, 64, 64},
                        {false, 1, 3, 1, 4},
                        {true, 100, 60, 100, 60}};
  for (const Case& c : cases) {
    Non_power_of_two_guard guard(c.non_power_of_two);
    auto glyph = Texture_glyph::create(Fixed_128(2, 0, 0, 0), float(c.w), float(c.h));
    auto mosaic = Texture_mosaic::create(glyph, solid(c.w, c.h),
                                         Graphics_abstraction::Texture_wrap_mode::repeat);
    EXPECT_EQ(c.mosaic_w, mosaic->mosaic_width()) << c.w << " x " << c.h;
    EXPECT_EQ(c.mosaic_h, mosaic->mosaic_height()) << c.w << " x " << c.h;
    // Fractions of the mosaic, so a rescale keeps them.
    EXPECT_FLOAT_EQ(1.0f, glyph->tex_coords().u_right);
    EXPECT_FLOAT_EQ(0.0f, glyph->tex_coords().v_bottom);
  }
  // Zero and negative values come back unchanged, as do exact powers of two.
  EXPECT_EQ(0, Texture_mosaic::next_power_of_two(0));
  EXPECT_EQ(-3, Texture_mosaic::next_power_of_two(-3));
  EXPECT_EQ(1, Texture_mosaic::next_power_of_two(1));
  EXPECT_EQ(128, Texture_mosaic::next_power_of_two(65));
  EXPECT_EQ(2048, Texture_mosaic::next_power_of_two(2048));

  EXPECT_THROW(Texture_mosaic::create(Texture_glyph::create(Fixed_128(), 0, 0),
                                      HAL::Image_ARGB_32::create(),
                                      Graphics_abstraction::Texture_wrap_mode::repeat),
               Common::Invalid_argument_exception);
}

TEST(Texture_mosaic, uploads_whole_then_in_one_batch_per_frame)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto mosaic = Texture_mosaic::create(2048, 1024, true);
  ASSERT_TRUE(mosaic->try_add_glyph(Texture_glyph::create(Fixed_128(1, 0, 0, 0), 8, 8), solid(8, 8),
                                    nullptr));
  {
    HAL::Gl_call_recorder recorder;
    mosaic->prepare(device);
    // The first upload sends the whole atlas, glyph included, so the queued rectangle is dropped
    // without a call of its own.
    EXPECT_EQ(1u, recorder.count("glTexImage2D"));
    EXPECT_EQ(0u, recorder.count("glTexSubImage2D"));
  }
  ASSERT_TRUE(mosaic->texture());
  EXPECT_TRUE(mosaic->pending_updates().empty());
  // Another texture takes the unit meanwhile, as drawing would.
  auto other = Texture_mosaic::create(64, 64, false);
  other->prepare(device);

  for (std::uint32_t i = 2; i <= 4; ++i)
    ASSERT_TRUE(mosaic->try_add_glyph(Texture_glyph::create(Fixed_128(i, 0, 0, 0), 8, 12),
                                      solid(8, 12), i == 3 ? solid(8, 12) : nullptr));
  {
    HAL::Gl_call_recorder recorder;
    mosaic->prepare(device);
    EXPECT_EQ(0u, recorder.count("glTexImage2D"));
    // One bind serves the four rectangles; it is needed because the other mosaic was bound last.
    EXPECT_EQ(1u, recorder.count("glBindTexture"));
    // Arguments 2 and 3 of glTexSubImage2D are the x and y offsets, recorded as text. The order is
    // glyph 2, glyph 3, the halo of glyph 3, glyph 4. The x values step by 8 + 8 from 20, and 1024
    // - 12 = 1012.
    const auto subs = recorder.calls_of("glTexSubImage2D");
    ASSERT_EQ(4u, subs.size());
    // x and y of each rectangle, y from the atlas bottom: the glyphs at
    // rows 0-11, the halo of the third glyph at rows 512-523.
    EXPECT_EQ("20", subs[0].args[2]);
    EXPECT_EQ("1012", subs[0].args[3]);
    EXPECT_EQ("36", subs[1].args[2]);
    EXPECT_EQ("36", subs[2].args[2]);
    EXPECT_EQ("500", subs[2].args[3]);
    EXPECT_EQ("52", subs[3].args[2]);
    recorder.clear();
    // With nothing pending, not even a bind may be issued.
    mosaic->prepare(device);
    EXPECT_TRUE(recorder.calls().empty());
  }
  // Releasing drops the texture but keeps the image in memory. The next prepare therefore sends
  // the whole atlas again, with the glyph added in between as part of it.
  mosaic->release_graphics_hardware_resources(device);
  EXPECT_FALSE(mosaic->texture());
  ASSERT_TRUE(mosaic->try_add_glyph(Texture_glyph::create(Fixed_128(9, 0, 0, 0), 8, 8), solid(8, 8),
                                    nullptr));
  {
    HAL::Gl_call_recorder recorder;
    mosaic->prepare(device);
    EXPECT_EQ(1u, recorder.count("glTexImage2D"));
    EXPECT_EQ(0u, recorder.count("glTexSubImage2D"));
  }
  EXPECT_TRUE(mosaic->texture());
  EXPECT_EQ(mosaic->texture(), mosaic->glyph(Fixed_128(9, 0, 0, 0))->texture());
}
