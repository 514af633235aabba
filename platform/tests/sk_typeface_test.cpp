// Typefaces and text of the 2D-kit stand-in, checked against what the font
// file itself says (its hhea table) and against Cairo's own text engine on
// the same face: advances, ink extents and rasterised coverage.

#include <gtest/gtest.h>

#include "sk_typeface_fixture.h"

namespace {

// Checks face lookup, font tables, text measuring and text drawing against two independent
// readings: the raw bytes of the font's tables and Cairo running unhinted on the same family.
// Table tests pack a name big-endian with tag, so "hhea" becomes 0x68686561, and decode the bytes
// themselves. Drawing tests reduce each rendering to summed alpha and a bounding box, so two
// rasterisers can be compared without matching pixel for pixel. Most cases start from the shared
// DejaVu Sans face, and the Cairo environment clears its font cache after the last test.
constexpr std::uint32_t tag(const char (&t)[5])
{
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// Joins two big-endian bytes and reinterprets them as signed, which a descender needs: FF 38 gives
// 65336 as unsigned and -200 here. Both at and at + 1 must lie inside b.
int be16(const std::vector<unsigned char>& b, std::size_t at)
{
  return std::int16_t(std::uint16_t(b[at] << 8 | b[at + 1]));
}

// Antialiasing is on because the drawing test sums partial alpha.
SkPaint text_paint(float size)
{
  SkPaint p;
  p.setTypeface(sans());
  p.setTextSize(size);
  p.setAntiAlias(true);
  return p;
}

// Cairo's unhinted measure of the same UTF-8 text in the same face.
cairo_text_extents_t cairo_extents(const char* text, double size)
{
  // The small surface only provides a context to measure with; nothing is drawn on it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  // With metric hinting on, Cairo rounds advances to whole pixels, which would break the tolerance
  // of a thousandth of the text size.
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, o);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_font_options_destroy(o);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return e;
}

// Cairo's toy text API keeps its faces in a cache until told to let go.
struct Cairo_font_cache_reset : testing::Environment {
  // Runs after all tests have finished. Cairo requires that none of its objects are still in use
  // at this call, so each test must destroy its own contexts, surfaces and options.
  void TearDown() override { cairo_debug_reset_static_data(); }
};
// The namespace-scope initialiser registers the environment before the tests run. GoogleTest takes
// ownership of it, so the pointer must not be deleted.
testing::Environment* const cairo_reset =
    testing::AddGlobalTestEnvironment(new Cairo_font_cache_reset);

// The box is inclusive on all sides and starts inverted, so the first inked pixel sets every edge.
// One pixel at (5, 7) gives left = right = 5 and top = bottom = 7; with no ink, right stays -1.
struct Ink {
  double coverage = 0; // summed alpha / 255
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Expects four bytes per pixel and a stride in bytes, which may exceed width * 4.
Ink ink_of(const unsigned char* pixels, int width, int height, int stride)
{
  Ink ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t px;
      // Copying the word avoids alignment and aliasing trouble. Cairo's ARGB32 is a native-endian
      // word, so alpha is the top eight bits.
      std::memcpy(&px, pixels + y * stride + x * 4, 4);
      const unsigned a = px >> 24;
      // Even an alpha of 1 widens the box, so faint edge pixels can move it; the callers allow a
      // pixel for that.
      if (a == 0)
        continue;
      ink.coverage += a / 255.0;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

} // namespace

TEST(Sk_typeface, faces_by_family_and_style)
{
  auto regular = sans();
  ASSERT_TRUE(regular);
  EXPECT_EQ(regular->familyName(), "DejaVu Sans");
  // One face per file and style: asking again hands out the same object.
  EXPECT_EQ(SkTypeface::CreateFromName("dejavu sans", SkTypeface::kNormal), regular);
  auto bold = SkTypeface::CreateFromName("DejaVu Sans", SkTypeface::kBold);
  ASSERT_TRUE(bold);
  EXPECT_NE(bold, regular);
  // Glyph 0 stands for a missing character, so it is ruled out before advances are compared.
  const std::uint16_t a = regular->charToGlyph('a');
  ASSERT_NE(a, 0);
  // Glyph ids belong to one font file, so the bold face maps the character itself instead of
  // reusing a.
  EXPECT_GT(bold->glyph(bold->charToGlyph('a'))->advance, regular->glyph(a)->advance);

  // Fontconfig always finds some face; a family the machine lacks is none.
  EXPECT_FALSE(SkTypeface::CreateFromName("No Such Family Anywhere", SkTypeface::kBold));
  EXPECT_TRUE(SkTypeface::RefDefault());
  EXPECT_EQ(SkTypeface::CreateFromName("", SkTypeface::kNormal), SkTypeface::RefDefault());
}

TEST(Sk_typeface, a_registered_font_file_comes_before_the_installed_faces)
{
  // What is not a readable scalable face registers nothing.
  EXPECT_EQ(SkTypeface::RegisterFontFile(nullptr), "");
  EXPECT_EQ(SkTypeface::RegisterFontFile(""), "");
  EXPECT_EQ(SkTypeface::RegisterFontFile("/no/such/face.ttf"), "");
  // Unlike the path above, this file exists and opens, so the refusal has to come from its
  // contents.
  const std::string not_a_font = std::string(::testing::TempDir()) + "/sk_typeface_not_a_font.ttf";
  std::FILE* f = std::fopen(not_a_font.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("not a font", f);
  std::fclose(f);
  EXPECT_EQ(SkTypeface::RegisterFontFile(not_a_font.c_str()), "");

  // A copy of an installed face, registered: its family name now gives the
  // copy (another typeface with the same tables), in any case of the name;
  // the family's other styles still come from the installed faces.
  const char* installed_file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  // Both installed faces are fetched before the registration, because afterwards the regular name
  // leads to the copy.
  const auto installed = SkTypeface::CreateFromName("DejaVu Sans Mono", SkTypeface::kNormal);
  ASSERT_TRUE(installed);
  const auto installed_bold = SkTypeface::CreateFromName("DejaVu Sans Mono", SkTypeface::kBold);
  std::FILE* in = std::fopen(installed_file, "rb");
  ASSERT_TRUE(in) << installed_file;
  const std::string copy = std::string(::testing::TempDir()) + "/sk_typeface_registered_copy.ttf";
  std::FILE* out = std::fopen(copy.c_str(), "wb");
  ASSERT_TRUE(out);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    std::fwrite(buffer, 1, n, out);
  std::fclose(in);
  // Closing writes out what stdio still buffers; the file has to be complete before it is
  // registered.
  std::fclose(out);

  EXPECT_EQ(SkTypeface::RegisterFontFile(copy.c_str()), "DejaVu Sans Mono");
  // Registering the same path again reports the family name again rather than an empty string.
  EXPECT_EQ(SkTypeface::RegisterFontFile(copy.c_str()), "DejaVu Sans Mono");
  const auto registered = SkTypeface::CreateFromName("dejavu sans mono", SkTypeface::kNormal);
  ASSERT_TRUE(registered);
  EXPECT_NE(registered, installed);
  EXPECT_EQ(registered->familyName(), "DejaVu Sans Mono");
  const std::uint32_t glyf = 0x676c7966;
  // The size must be nonzero, or the equality below would also hold for two faces that both lack
  // the table.
  EXPECT_GT(registered->getTableSize(glyf), 0u);
  EXPECT_EQ(registered->getTableSize(glyf), installed->getTableSize(glyf));
  EXPECT_EQ(SkTypeface::CreateFromName("DejaVu Sans Mono", SkTypeface::kBold), installed_bold);
  std::remove(not_a_font.c_str());
  std::remove(copy.c_str());
}

TEST(Sk_typeface, metrics_and_tables_agree_with_the_font_file)
{
  auto face = sans();
  ASSERT_TRUE(face);
  const std::size_t size = face->getTableSize(tag("hhea"));
  // An hhea table is 36 bytes long; the offsets and short reads below depend on that.
  ASSERT_EQ(size, 36u);
  std::vector<unsigned char> hhea(size);
  ASSERT_EQ(face->getTableData(tag("hhea"), 0, size, hhea.data()), size);
  // Ascender and descender are the signed 16-bit fields right after the table's four-byte version.
  EXPECT_EQ(face->unit_metrics().ascender, be16(hhea, 4));
  EXPECT_EQ(face->unit_metrics().descender, be16(hhea, 6));
  // A read from an offset, and one past the end, stay inside the table.
  unsigned char tail[8];
  // Eight bytes are asked for at offset 32 of 36, so four are returned; at offset 36 none are
  // left.
  EXPECT_EQ(face->getTableData(tag("hhea"), 32, sizeof tail, tail), 4u);
  EXPECT_EQ(face->getTableData(tag("hhea"), 36, sizeof tail, tail), 0u);
  EXPECT_EQ(face->getTableSize(tag("zzzz")), 0u);
  EXPECT_EQ(face->getTableSize(0), 0u);

  std::vector<unsigned char> head(face->getTableSize(tag("head")));
  ASSERT_GE(head.size(), 20u);
  face->getTableData(tag("head"), 0, head.size(), head.data());
  // The units per em are unsigned at bytes 18 and 19, hence the size check of 20 and no use of
  // be16, which would sign the value.
  EXPECT_EQ(face->getUnitsPerEm(), std::uint16_t(head[18] << 8 | head[19]));

  EXPECT_EQ(face->charToGlyph(0x10FFFD), 0); // a private-use point: no glyph
  // A font counts its glyphs in 16 bits, so the highest possible id is 0xFFFE and this one is out
  // of range in any face.
  EXPECT_EQ(face->glyph(0xFFFF), nullptr);
}

TEST(Sk_paint_text, measures_match_cairo_on_the_same_face)
{
  const char* text = "Hello, World";
  for (float size : {9.5f, 20.0f, 64.0f}) {
    SCOPED_TRACE(size);
    SkPaint p = text_paint(size);
    SkRect bounds;
    const float advance = p.measureText(text, std::strlen(text), &bounds);
    const cairo_text_extents_t e = cairo_extents(text, size);
    // The tolerance grows with the text: 0.0095 px at size 9.5 and 0.064 px at size 64.
    EXPECT_NEAR(advance, e.x_advance, 1e-3 * size);
    // Cairo's ink box is the tight one; the outline control box holds it.
    EXPECT_LE(bounds.fLeft, e.x_bearing + 1e-3);
    // Y grows downwards from the baseline, so a box that contains Cairo's has a top that is
    // smaller or equal and a bottom that is larger or equal.
    EXPECT_LE(bounds.fTop, e.y_bearing + 1e-3);
    EXPECT_GE(bounds.fRight, e.x_bearing + e.width - 1e-3);
    EXPECT_GE(bounds.fBottom, e.y_bearing + e.height - 1e-3);
    // Keeps the containment checks honest: a hugely oversized box would satisfy them, but its top
    // must also lie within 5% of the text size.
    EXPECT_NEAR(bounds.fTop, e.y_bearing, 0.05 * size);

    // Glyph ids measure as their characters do.
    std::vector<std::uint16_t> ids(std::strlen(text));
    // The text is ASCII, so its 12 bytes give 12 glyphs and the buffer fits exactly.
    ASSERT_EQ(p.textToGlyphs(text, std::strlen(text), ids.data()), int(ids.size()));
    SkPaint g = p;
    g.setTextEncoding(SkPaint::kGlyphID_TextEncoding);
    // Lengths are in bytes whatever the encoding, so 12 two-byte ids are passed as 24.
    EXPECT_FLOAT_EQ(g.measureText(ids.data(), ids.size() * 2), advance);
  }
}

TEST(Sk_paint_text, encodings_decode_to_the_same_glyphs)
{
  SkPaint p = text_paint(12);
  const char utf8[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € 😀
  // Characters of one, two, three and four bytes. In UTF-16 the last takes the pair D83D DE00:
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, so five units must still give four glyphs.
  const std::uint16_t utf16[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00};
  const std::uint32_t utf32[] = {'a', 0xE9, 0x20AC, 0x1F600};
  std::uint16_t from8[8], from16[8], from32[8];
  ASSERT_EQ(p.textToGlyphs(utf8, std::strlen(utf8), from8), 4);
  p.setTextEncoding(SkPaint::kUTF16_TextEncoding);
  ASSERT_EQ(p.textToGlyphs(utf16, sizeof utf16, from16), 4);
  p.setTextEncoding(SkPaint::kUTF32_TextEncoding);
  ASSERT_EQ(p.textToGlyphs(utf32, sizeof utf32, from32), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(from8[i], from16[i]);
    EXPECT_EQ(from8[i], from32[i]);
  }
  // Equal ids alone would also result if everything decoded to the missing glyph; the accented
  // letter must be a real one.
  EXPECT_NE(from8[1], 0);
  // Truncated and stray bytes each count as one replacement, never more.
  p.setTextEncoding(SkPaint::kUTF8_TextEncoding);
  // A null output array asks for the count alone.
  EXPECT_EQ(p.textToGlyphs("\xE2\x82", 2, nullptr), 2);
  EXPECT_EQ(p.textToGlyphs("\x80x", 2, nullptr), 2);
}

TEST(Sk_canvas_text, fill_covers_what_cairo_draws_and_a_halo_grows_it)
{
  const int w = 160, h = 48;
  const char* text = "Gavlin 42";
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, w, h);
  ASSERT_TRUE(bitmap.allocPixels());
  bitmap.eraseColor(0);
  SkPaint p = text_paint(24);
  {
    SkCanvas canvas(bitmap);
    canvas.drawText(text, std::strlen(text), 10, 32, p);
  }
  const Ink ours =
      ink_of(static_cast<const unsigned char*>(bitmap.getPixels()), w, h, int(bitmap.rowBytes()));

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 24);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_move_to(cr, 10, 32);
  cairo_show_text(cr, text);
  // Cairo must finish pending drawing before its pixels are read directly.
  cairo_surface_flush(s);
  const Ink theirs =
      ink_of(cairo_image_surface_get_data(s), w, h, cairo_image_surface_get_stride(s));
  // The surface owns the pixels ink_of reads, so it is released only after theirs is computed.
  cairo_font_options_destroy(o);
  cairo_destroy(cr);
  cairo_surface_destroy(s);

  // Demands over 100 fully covered pixels' worth of ink, so the 3% comparison cannot pass on two
  // blank images.
  ASSERT_GT(theirs.coverage, 100);
  EXPECT_NEAR(ours.coverage, theirs.coverage, 0.03 * theirs.coverage);
  EXPECT_NEAR(ours.left, theirs.left, 1);
  EXPECT_NEAR(ours.right, theirs.right, 1);
  EXPECT_NEAR(ours.top, theirs.top, 1);
  EXPECT_NEAR(ours.bottom, theirs.bottom, 1);

  // The same text stroked 3 px wide reaches about 1.5 px beyond the fill.
  bitmap.eraseColor(0);
  SkPaint halo = p;
  halo.setStyle(SkPaint::kStroke_Style);
  halo.setStrokeWidth(3);
  halo.setStrokeJoin(SkPaint::kRound_Join);
  {
    SkCanvas canvas(bitmap);
    canvas.drawText(text, std::strlen(text), 10, 32, halo);
  }
  const Ink stroked =
      ink_of(static_cast<const unsigned char*>(bitmap.getPixels()), w, h, int(bitmap.rowBytes()));
  EXPECT_GT(stroked.coverage, ours.coverage);
  // Half of the 3 px pen falls outside the outline, and the boxes count whole pixels, hence the
  // slack of 1.
  EXPECT_NEAR(stroked.left, ours.left - 1.5, 1);
  EXPECT_NEAR(stroked.right, ours.right + 1.5, 1);

  // Centre and right alignment move the run by half and all of its advance.
  const float advance = p.measureText(text, std::strlen(text));
  for (auto [align, shift] :
       {std::pair{SkPaint::kCenter_Align, 0.5f}, {SkPaint::kRight_Align, 1.0f}}) {
    SkPaint aligned = p;
    aligned.setTextAlign(align);
    SkPath left_path, aligned_path;
    p.getTextPath(text, std::strlen(text), 100, 32, &left_path);
    aligned.getTextPath(text, std::strlen(text), 100, 32, &aligned_path);
    // Outlines are compared rather than pixels, so the shift can be checked to a thousandth: an
    // advance of 120 would move the left edge by 60 when centred and by 120 when right-aligned.
    EXPECT_NEAR(aligned_path.getBounds().fLeft, left_path.getBounds().fLeft - shift * advance,
                1e-3);
  }
}

TEST(Sk_canvas_text, without_a_typeface_nothing_is_drawn)
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
  ASSERT_TRUE(bitmap.allocPixels());
  bitmap.eraseColor(0);
  SkPaint p;
  SkCanvas canvas(bitmap);
  // The origin lies inside the 8 by 8 bitmap, so a glyph drawn here would leave ink.
  canvas.drawText("x", 1, 1, 7, p);
  EXPECT_EQ(
      ink_of(static_cast<const unsigned char*>(bitmap.getPixels()), 8, 8, int(bitmap.rowBytes()))
          .coverage,
      0);
}
