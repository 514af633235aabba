// The glyph store: atlas or own mosaic by size, the fill patterns, release
// and prepare, uploads on llvmpipe, and glyph requests racing for one key.

#include <gtest/gtest.h>

#include "textures_manager_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Common::Fixed_128;

namespace {

// Own mosaics keep their sizes only where the device takes any size;
// earlier GPU set-ups may have said otherwise.
struct Any_texture_size {
  // The old setting is saved before the body overrides it. The destructor restores it for later
  // tests, also when an ASSERT ends the test early.
  Any_texture_size() : saved(Texture_mosaic::non_power_of_two_supported())
  {
    Texture_mosaic::set_non_power_of_two_supported(true);
  }
  ~Any_texture_size() { Texture_mosaic::set_non_power_of_two_supported(saved); }
  bool saved;
};

// Answers any request with the same rectangle, anchor offset, size and blue 7 x 8 image. Setting
// empty turns the image into null while the other outputs are still filled in, which is how a test
// gets a symbol without data.
class Provider : public Symbol_data_provider {
public:
  std::shared_ptr<HAL::Image_ARGB_32> get_symbol_data(int, int, Geometry::Point_2D& p1,
                                                      Geometry::Point_2D& p2, float offset[2],
                                                      float& width, float& height) override
  {
    p1 = {1, 2};
    p2 = {3, 4};
    offset[0] = 5;
    offset[1] = 6;
    width = 7;
    height = 8;
    if (empty)
      return nullptr;
    auto image = HAL::Image_ARGB_32::create(7, 8);
    image->fill(0, 0, 255, 255);
    return image;
  }
  bool symbol_supports_halo() override { return false; }
  bool empty = false;
};

} // namespace

// The two sides are tested separately: 127 pixels beyond the margin still go to the shared atlas,
// 128 on either side alone give the glyph a mosaic of its own.
TEST(Textures_manager, glyphs_split_between_atlas_and_own_mosaic_by_size)
{
  Any_texture_size any_size;
  // Margins: twice the selection size in pixels, plus 4.
  const int margin = 2 * Vector_pipeline::selection_size_in_pixels() + 4;
  struct Case {
    int width, height;
    bool shared;
  };
  const Case cases[] = {{margin + 127, 10, true},
                        {margin + 128, 10, false},
                        {10, margin + 127, true},
                        {10, margin + 128, false}};
  for (const Case& c : cases) {
    auto m = Textures_manager::create();
    ASSERT_TRUE(m->initialize());
    const Fixed_128 key(1, 2, 3, std::uint32_t(c.width * 1000 + c.height));
    auto glyph = m->get_marker_glyph(key, true, keyed_image_of(key, c.width, c.height),
                                     Textures_manager::storage_atlas);
    ASSERT_TRUE(glyph);
    ASSERT_TRUE(glyph->mosaic());
    EXPECT_EQ(c.shared, glyph->mosaic()->shareable()) << c.width << " x " << c.height;
    if (!c.shared) {
      // A texture wraps as a whole, so repeating works just for a glyph that has the mosaic to
      // itself.
      EXPECT_EQ(Graphics_abstraction::Texture_wrap_mode::repeat, glyph->mosaic()->wrap_mode());
      EXPECT_EQ(2 * c.height, glyph->mosaic()->height()); // the halo below it
    } else {
      EXPECT_EQ(2048, glyph->mosaic()->width());
      EXPECT_EQ(1024, glyph->mosaic()->height());
    }
    // The null callback could not make a glyph, so the answer has to come from the store.
    EXPECT_EQ(glyph, m->get_marker_glyph(key, true, nullptr, Textures_manager::storage_atlas));
  }
}

TEST(Textures_manager, a_glyph_no_fresh_atlas_can_hold_gets_its_own_mosaic)
{
  Any_texture_size any_size;
  // A wide selection halo lets a glyph through the size test that no row of
  // an atlas's upper half can hold.
  const int saved = Vector_pipeline::selection_size();
  // The setting is shared by the whole program, hence the old value kept for the end of the test.
  // The margin below must be computed after this call to take in the new size.
  Vector_pipeline::set_selection_size(200);
  const int margin = 2 * Vector_pipeline::selection_size_in_pixels() + 4;
  // Height 515 has to pass the size test and still not fit: the upper half of a 1024 high atlas
  // has 512 rows. If the margin stayed too small the glyph would get its own mosaic by size alone
  // and prove nothing, so the case is skipped and the check at the end fails.
  if (515 - margin <= Textures_manager::atlas_glyph_limit) {
    auto m = Textures_manager::create();
    ASSERT_TRUE(m->initialize());
    const Fixed_128 key(6, 6, 6, 6);
    auto glyph = m->get_marker_glyph(key, true, keyed_image_of(key, 10, 515),
                                     Textures_manager::storage_atlas);
    ASSERT_TRUE(glyph);
    ASSERT_TRUE(glyph->mosaic());
    EXPECT_FALSE(glyph->mosaic()->accepts_glyphs());
    // Image and halo slot, 2 * 515.
    EXPECT_EQ(1030, glyph->mosaic()->mosaic_height());
  }
  Vector_pipeline::set_selection_size(saved);
  EXPECT_LE(515 - margin, Textures_manager::atlas_glyph_limit)
      << "the selection size did not widen the margin";
}

TEST(Textures_manager, fill_patterns)
{
  auto m = Textures_manager::create();
  // Styles run from 0 to 7; a number outside gives null, not an exception.
  EXPECT_FALSE(m->get_fill_glyph(8));
  EXPECT_FALSE(m->get_fill_glyph(-1));

  // Style 5 draws nothing but still yields a glyph, a 2 x 2 image of 16 zero bytes. The buffer
  // starts as ones, so the zeros must come from the copy.
  auto null_glyph = m->get_fill_glyph(5);
  ASSERT_TRUE(null_glyph);
  EXPECT_EQ(2.0f, null_glyph->width());
  auto null_image = null_glyph->mosaic()->image();
  std::vector<unsigned char> bytes(16, 1);
  ASSERT_TRUE(null_image->copy_pixel_data(bytes.data(), 16));
  EXPECT_EQ(std::vector<unsigned char>(16, 0), bytes);

  struct Case {
    int style, size;
    // Alpha at (x, y) for a few pixels.
    std::vector<std::array<int, 3>> alphas;
  };
  // The samples are x, y and alpha, with y from the top. In style 0 the opaque pixels (0, 9) and
  // (9, 0) lie on the diagonal x + y = 9, and (0, 8) beside it has the soft edge's 96. Style 3
  // runs along x = y, and style 2 has both diagonals. Styles 4 and 7 are sampled on the middle
  // rows and the middle columns, style 1 on one of each.
  const Case cases[] = {
      {0, 10, {{0, 9, 255}, {9, 0, 255}, {0, 8, 96}, {0, 0, 0}}},
      {1, 10, {{0, 4, 255}, {5, 9, 255}, {0, 0, 0}}},
      {2, 10, {{0, 0, 255}, {9, 0, 255}, {1, 0, 96}}},
      {3, 10, {{0, 0, 255}, {1, 0, 96}, {9, 0, 0}}},
      {4, 10, {{0, 4, 255}, {9, 5, 255}, {4, 0, 0}}},
      {6, 16, {{0, 0, 255}, {15, 15, 255}}},
      {7, 10, {{4, 0, 255}, {5, 9, 255}, {0, 4, 0}}},
  };
  for (const Case& c : cases) {
    auto image = Textures_manager::fill_pattern_image(c.style);
    ASSERT_TRUE(image);
    ASSERT_EQ(c.size, image->width());
    std::vector<unsigned char> px(static_cast<std::size_t>(image->byte_count()));
    ASSERT_TRUE(image->copy_pixel_data(px.data(), image->byte_count()));
    // Alpha is the fourth byte of a pixel: (0, 9) in a 10 wide image is byte (9 * 10 + 0) * 4 + 3
    // = 363.
    for (const auto& a : c.alphas)
      EXPECT_EQ(a[2], px[(std::size_t(a[1]) * c.size + a[0]) * 4 + 3])
          << "style " << c.style << " at " << a[0] << ", " << a[1];
    auto glyph = m->get_fill_glyph(c.style);
    ASSERT_TRUE(glyph);
    // A pattern is kept out of the shared atlas, and asking for it again gives the stored glyph.
    EXPECT_FALSE(glyph->mosaic()->shareable());
    EXPECT_EQ(glyph, m->get_fill_glyph(c.style));
  }
}

TEST(Textures_manager, symbol_glyphs_from_a_provider)
{
  auto m = Textures_manager::create();
  Provider provider;
  const Fixed_128 key(9, 9, 9, 9);
  // The manager was not initialized, so this request also has to bring the first atlas into being.
  auto glyph = m->get_symbol_glyph(key, &provider, Textures_manager::storage_atlas);
  ASSERT_TRUE(glyph);
  // The rectangle (1, 2)-(3, 4) anchored at (5, 6) of its image, packed at
  // (4, 0) of the atlas.
  EXPECT_EQ(Geometry::Point_2D(9, 1024 - 6), glyph->anchor());
  // Measured from the anchor, with the 2 pixel border of a packed glyph: 1 - 5 - 2 = -6 on the
  // left and 3 - 5 + 2 = 0 on the right. The height is the provider's 8, not that of the
  // rectangle.
  EXPECT_EQ(-6.0f, glyph->bounds().left);
  EXPECT_EQ(0.0f, glyph->bounds().right);
  EXPECT_EQ(8.0f, glyph->height());
  EXPECT_FALSE(
      m->get_symbol_glyph(Fixed_128(1, 1, 1, 1), nullptr, Textures_manager::storage_atlas));
  // A missing provider and a provider without an image both end in a null glyph.
  provider.empty = true;
  EXPECT_FALSE(
      m->get_symbol_glyph(Fixed_128(2, 2, 2, 2), &provider, Textures_manager::storage_atlas));
  // This callback returns an image without a size and leaves the glyph unset. That counts as an
  // error and throws, unlike the null results above.
  EXPECT_THROW(m->get_marker_glyph(
                   Fixed_128(3, 3, 3, 3), false,
                   [](std::shared_ptr<Texture_glyph>&) { return HAL::Image_ARGB_32::create(); },
                   Textures_manager::storage_atlas),
               Common::Internal_error_exception);
}

// Padding goes where a glyph has no neighbouring copy of itself: around a point, above and below a
// line tile, nowhere on a fill tile. Padding between repeated tiles would show as gaps.
TEST(Textures_manager, marker_glyphs_are_padded_and_stored_by_the_geometry_they_draw)
{
  const auto symbol = create_symbol_sms(Simple_marker_symbol::Style::square, 10, {255, 0, 0, 255},
                                        Simple_line_symbol::Style::null, 0, {0, 0, 0, 0}, 0, 0, 0);
  // The symbol's first layer must be a marker layer; its marker is what the manager rasterizes.
  const auto marker =
      std::dynamic_pointer_cast<Cim_rasterizer::Marker_layer>(symbol->get_layer(0))->m_marker;
  const Geometry::Envelope_2D e = marker->get_envelope();
  const double ppp = 2.0;
  // Sizes round up to whole pixels: at 2 pixels a unit, a side of 10.2 would become 21.
  const int w = int(std::ceil(e.get_width() * ppp)), h = int(std::ceil(e.get_height() * ppp));
  // The selection size plus one pixel, on both sides.
  const int room = 2 * (Vector_pipeline::selection_size() + 1);
  struct Case {
    const char* what;
    std::uint32_t type;
    int width, height;
    bool own; // a mosaic of its own although an atlas was asked for
  };
  const Case cases[] = {
      {"point", Textures_manager::point_glyph, w + room, h + room, false},
      {"line tile", Textures_manager::line_glyph, w, h + room, true},
      {"fill tile", Textures_manager::fill_glyph, w, h, true},
  };
  auto m = Textures_manager::create();
  ASSERT_TRUE(m->initialize());
  std::uint32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new key for each kind, as a repeated one would return the glyph stored before.
    const Fixed_128 key(7, 7, 7, ++n);
    auto glyph = m->get_symbol_glyph(key, marker, ppp, c.type, Textures_manager::storage_atlas);
    ASSERT_TRUE(glyph);
    // A packed glyph takes 2 pixels of the spacing on either side.
    EXPECT_EQ(float(c.width + (c.own ? 0 : 4)), glyph->width());
    EXPECT_EQ(float(c.height), glyph->height());
    EXPECT_EQ(c.own, !glyph->mosaic()->accepts_glyphs());
    EXPECT_EQ(glyph,
              m->get_symbol_glyph(key, marker, ppp, c.type, Textures_manager::storage_atlas));
  }

  // A scale that would make the image larger than the cap on a side makes
  // nothing and stores nothing, whatever the kind.
  const std::size_t mosaics = m->mosaic_count();
  // Chosen so that the image would be one pixel wider than the cap.
  const double past_cap = (Glyph_rasterizer::max_image_side + 1) / e.get_width();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These keys were not stored before, so a glyph found here could not come from an earlier
    // request.
    EXPECT_FALSE(m->get_symbol_glyph(Fixed_128(8, 8, 8, c.type), marker, past_cap, c.type,
                                     Textures_manager::storage_atlas));
  }
  // At this scale a side is far beyond the range of int, so the size has to be refused before it
  // is converted.
  EXPECT_FALSE(m->get_symbol_glyph(Fixed_128(9, 9, 9, 9), marker, 1e300,
                                   Textures_manager::point_glyph, Textures_manager::storage_atlas));
  EXPECT_EQ(mosaics, m->mosaic_count());

  // Under the cap on each side but past it in all: refused by the
  // rasterizer itself.
  Glyph_rasterizer rasterizer;
  Geometry::Point_2D anchor, top_left, bottom_right;
  // 8000 x 8000 is 64 million pixels and is refused, 8000 x 1000 is 8 million and is drawn, though
  // the longer side is the same.
  EXPECT_FALSE(
      rasterizer.create_symbol_image(marker, 8000, 8000, anchor, top_left, bottom_right, 0, 0));
  EXPECT_TRUE(
      rasterizer.create_symbol_image(marker, 8000, 1000, anchor, top_left, bottom_right, 0, 0));
}

// Releasing takes a glyph out of its mosaic at once, but an emptied mosaic stays in the manager
// until the next prepare.
TEST(Textures_manager, released_glyphs_leave_and_empty_mosaics_go_at_prepare)
{
  auto m = Textures_manager::create();
  ASSERT_TRUE(m->initialize());
  EXPECT_EQ(1u, m->mosaic_count());
  m->prepare(nullptr); // nothing to upload; the empty atlas goes
  EXPECT_EQ(0u, m->mosaic_count());

  const Fixed_128 a(1, 0, 0, 0), b(2, 0, 0, 0);
  auto ga = m->get_marker_glyph(a, false, keyed_image_of(a, 8, 8), Textures_manager::storage_atlas);
  auto gb = m->get_marker_glyph(b, false, keyed_image_of(b, 8, 8), Textures_manager::storage_atlas);
  // The first request made a new atlas in place of the dropped one, and the second shared it.
  ASSERT_EQ(1u, m->mosaic_count());
  EXPECT_EQ(ga->mosaic(), gb->mosaic());
  EXPECT_NE(ga->anchor().x, gb->anchor().x);

  // A glyph that was never stored releases nothing.
  Texture_glyph::create(a, 8, 8)->release();
  EXPECT_EQ(2u, stored_glyphs(*m));

  ga->release();
  EXPECT_EQ(1u, stored_glyphs(*m));
  gb->release();
  EXPECT_EQ(1u, m->mosaic_count()); // empty, but kept until prepare
  m->prepare(nullptr);
  EXPECT_EQ(0u, m->mosaic_count());
  gb->release(); // its mosaic is gone: nothing happens
}

TEST(Textures_manager, a_new_atlas_reuses_a_dropped_ones_storage_and_starts_transparent)
{
  // Takes the raw pixel memory, rowBytes times height, so the comparison misses no byte of the
  // atlas.
  const auto bytes_of = [](const Texture_mosaic& mosaic) {
    const SkBitmap& b = *mosaic.image()->sk_bitmap();
    const auto* p = static_cast<const unsigned char*>(b.getPixels());
    return std::vector<unsigned char>(p, p + b.rowBytes() * std::size_t(b.height()));
  };
  auto m = Textures_manager::create();
  const Fixed_128 a(1, 0, 0, 0), b(2, 0, 0, 0);
  // Larger than the second glyph on purpose of the check: it covers x 4-43 and rows 0-29, the 8 x
  // 8 one just x 4-11 and rows 0-7, so pixels left over would show beside it.
  auto ga =
      m->get_marker_glyph(a, true, keyed_image_of(a, 40, 30), Textures_manager::storage_atlas);
  ASSERT_TRUE(ga && ga->mosaic());
  // Kept to compare addresses later and not read through, since the atlas it belongs to is dropped
  // below.
  const void* storage = ga->mosaic()->image()->sk_bitmap()->getPixels();
  ga->release();
  m->prepare(nullptr); // the emptied atlas goes
  ASSERT_EQ(0u, m->mosaic_count());

  auto gb = m->get_marker_glyph(b, true, keyed_image_of(b, 8, 8), Textures_manager::storage_atlas);
  ASSERT_TRUE(gb && gb->mosaic());
  // The same address shows that the memory was handed on, without which the comparison below would
  // prove nothing about clearing.
  EXPECT_EQ(gb->mosaic()->image()->sk_bitmap()->getPixels(), storage);
  // The same glyph in a fresh manager's atlas: no pixel of the first glyph
  // or its halo may be left over.
  auto fresh = Textures_manager::create();
  auto gf =
      fresh->get_marker_glyph(b, true, keyed_image_of(b, 8, 8), Textures_manager::storage_atlas);
  ASSERT_TRUE(gf && gf->mosaic());
  // Compared inside EXPECT_TRUE, so a mismatch does not print two atlases of 2048 * 1024 * 4
  // bytes.
  EXPECT_TRUE(bytes_of(*gb->mosaic()) == bytes_of(*gf->mosaic()));
}

TEST(Textures_manager, mosaics_upload_at_prepare_and_again_after_a_release)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto m = Textures_manager::create();
  auto glyph = m->get_fill_glyph(4);
  ASSERT_TRUE(glyph);
  // Making the glyph draws in memory; the texture comes with prepare, which needs the device.
  EXPECT_FALSE(glyph->mosaic()->texture());
  m->prepare(device);
  ASSERT_TRUE(glyph->mosaic()->texture());
  const auto first = glyph->mosaic()->texture();
  m->prepare(device);
  // With nothing changed, a second prepare keeps the texture it has.
  EXPECT_EQ(first, glyph->mosaic()->texture());
  // The texture goes, while the glyph and its mosaic stay stored, so the next prepare can upload
  // again without a new request.
  m->release_graphics_hardware_resources(device);
  EXPECT_FALSE(glyph->mosaic()->texture());
  m->prepare(device);
  EXPECT_TRUE(glyph->mosaic()->texture());
}
