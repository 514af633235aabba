// Rectangles on whole pixels, which the canvas fills itself, against Cairo
// filling the same rectangles: byte for byte, for every colour channel and
// alpha over varied premultiplied backgrounds, under the matrices the map
// and the swatches use, and the fills it must leave to Cairo drawn as
// Cairo draws them.
#include "platform/sk_canvas.h"
#include "platform/sk_shader.h"

#include "sk_rect_fill.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A premultiplied background that differs from pixel to pixel.
SkBitmap varied_background(int width, int height)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  EXPECT_TRUE(b.allocPixels());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned a = (x * 37 + y * 11) % 256;
      const std::uint8_t bytes[4] = {std::uint8_t(a * ((x + y) % 7) / 6),
                                     std::uint8_t(a * (y % 5) / 4), std::uint8_t(a * (x % 3) / 2),
                                     std::uint8_t(a)};
      std::memcpy(b.getAddr32(x, y), bytes, 4);
    }
  return b;
}

SkBitmap copy_of(const SkBitmap& b)
{
  SkBitmap c;
  EXPECT_TRUE(b.copyTo(&c));
  return c;
}

// The rectangle filled by Cairo itself, bytes in the kit's order.
void cairo_fill_rect(const SkBitmap& b, const SkMatrix& matrix, const SkRect& r,
                     const SkPaint& paint)
{
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(b.getPixels()), CAIRO_FORMAT_ARGB32, b.width(), b.height(),
      int(b.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t m;
  cairo_matrix_init(&m, matrix.get(SkMatrix::kMScaleX), matrix.get(SkMatrix::kMSkewY),
                    matrix.get(SkMatrix::kMSkewX), matrix.get(SkMatrix::kMScaleY),
                    matrix.get(SkMatrix::kMTransX), matrix.get(SkMatrix::kMTransY));
  cairo_set_matrix(cr, &m);
  cairo_move_to(cr, r.fLeft, r.fTop);
  cairo_line_to(cr, r.fRight, r.fTop);
  cairo_line_to(cr, r.fRight, r.fBottom);
  cairo_line_to(cr, r.fLeft, r.fBottom);
  cairo_close_path(cr);
  const SkColor c = paint.getColor();
  cairo_set_source_rgba(cr, SkColorGetB(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetR(c) / 255.0,
                        SkColorGetA(c) / 255.0);
  cairo_set_operator(cr, paint.getXfermodeMode() == SkPaint::kSrc_Mode ? CAIRO_OPERATOR_SOURCE
                                                                       : CAIRO_OPERATOR_OVER);
  cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The first pixel whose bytes differ, or an empty text.
std::string first_difference(const SkBitmap& ours, const SkBitmap& oracle)
{
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x)
      if (std::memcmp(ours.getAddr32(x, y), oracle.getAddr32(x, y), 4) != 0) {
        const auto* a = reinterpret_cast<const std::uint8_t*>(ours.getAddr32(x, y));
        const auto* b = reinterpret_cast<const std::uint8_t*>(oracle.getAddr32(x, y));
        std::string s = "(" + std::to_string(x) + ", " + std::to_string(y) + "):";
        for (int i = 0; i < 4; ++i)
          s += " " + std::to_string(a[i]) + "/" + std::to_string(b[i]);
        return s;
      }
  return {};
}

constexpr SkColor black = SkColorSetARGB(255, 0, 0, 0);

SkPaint fill(SkColor color, SkPaint::Xfermode_mode mode = SkPaint::kSrcOver_Mode)
{
  SkPaint p;
  p.setAntiAlias(true);
  p.setColor(color);
  p.setXfermodeMode(mode);
  return p;
}

// One one-pixel rectangle a pixel: red and alpha run along the two axes,
// green and blue change with them, so every channel value meets every alpha.
TEST(Sk_rect_fill, every_colour_and_alpha_blends_as_cairo_does)
{
  for (const auto mode : {SkPaint::kSrcOver_Mode, SkPaint::kSrc_Mode}) {
    SkBitmap ours = varied_background(256, 256);
    const SkBitmap oracle = copy_of(ours);
    SkCanvas canvas(ours);
    for (int a = 0; a < 256; ++a)
      for (int v = 0; v < 256; ++v) {
        const SkPaint paint = fill(
            SkColorSetARGB(U8CPU(a), U8CPU(v), U8CPU(255 - v), U8CPU((v * 7 + a) % 256)), mode);
        const SkRect r = SkRect::MakeLTRB(float(v), float(a), float(v + 1), float(a + 1));
        canvas.drawRect(r, paint);
        cairo_fill_rect(oracle, SkMatrix(), r, paint);
      }
    EXPECT_EQ(first_difference(ours, oracle), "")
        << (mode == SkPaint::kSrc_Mode ? "source" : "source over");
  }
}

TEST(Sk_rect_fill, rectangles_on_whole_pixels_are_filled_and_the_rest_left_to_cairo)
{
  SkMatrix swatch; // points to pixels with the y axis flipped, as legend swatches draw
  swatch.setScale(2, -2);
  swatch.postTranslate(32, 32);
  SkMatrix half;
  half.setScale(0.5f, 0.5f);
  SkMatrix rotated;
  rotated.setRotate(90);
  rotated.postTranslate(40, 0);
  SkMatrix skewed;
  skewed.set(SkMatrix::kMSkewX, 0.25f);
  const SkColor red = SkColorSetARGB(255, 200, 30, 60), glass = SkColorSetARGB(90, 20, 160, 240);
  struct Case {
    const char* name;
    SkMatrix matrix;
    SkRect rect;
    SkColor color;
    bool antialias;
    bool filled_here;
  } cases[] = {
      {"identity", SkMatrix(), SkRect::MakeLTRB(1, 1, 63, 63), red, true, true},
      {"flipped and scaled", swatch, SkRect::MakeLTRB(-15, -15, 15.5f, 10), glass, true, true},
      {"corners given right to left", SkMatrix(), SkRect::MakeLTRB(50, 40, 10, 5), glass, true,
       true},
      {"halved onto whole pixels", half, SkRect::MakeLTRB(4, 6, 100, 90), red, true, true},
      {"reaching past every edge", SkMatrix(), SkRect::MakeLTRB(-100, -3, 1000, 70), glass, true,
       true},
      {"wholly outside", SkMatrix(), SkRect::MakeLTRB(70, 70, 90, 90), red, true, true},
      {"zero width", SkMatrix(), SkRect::MakeLTRB(10, 10, 10, 40), red, true, false},
      {"without anti-aliasing", SkMatrix(), SkRect::MakeLTRB(3, 9, 17, 60), glass, false, true},
      {"fractional corners", SkMatrix(), SkRect::MakeLTRB(1.5f, 2.25f, 40.75f, 33), glass, true,
       false},
      {"fractional without anti-aliasing", SkMatrix(), SkRect::MakeLTRB(1.5f, 2.25f, 40.75f, 33),
       red, false, false},
      {"rotated", rotated, SkRect::MakeLTRB(2, 3, 30, 20), red, true, false},
      {"skewed", skewed, SkRect::MakeLTRB(2, 3, 30, 20), red, true, false},
  };
  for (const Case& c : cases) {
    SkBitmap ours = varied_background(64, 64);
    const SkBitmap oracle = copy_of(ours);
    SkPaint paint = fill(c.color);
    paint.setAntiAlias(c.antialias);
    SkCanvas canvas(ours);
    canvas.setMatrix(c.matrix);
    canvas.drawRect(c.rect, paint);
    cairo_fill_rect(oracle, c.matrix, c.rect, paint);
    EXPECT_EQ(first_difference(ours, oracle), "") << c.name;

    SkPath path;
    path.addRect(c.rect);
    SkBitmap scratch = varied_background(64, 64);
    sk_thin_stroke::Dirty dirty;
    EXPECT_EQ(sk_rect_fill::draw(scratch, c.matrix, path, paint, dirty), c.filled_here) << c.name;
  }
}

// Cairo keeps device coordinates in 24.8 fixed point, so a corner more than
// about 8.4 million pixels away wraps round: a rectangle reaching that far
// must still cover what it covers inside the bitmap, with or without whole
// pixel corners, as the same rectangle cut at the bitmap's edge does.
TEST(Sk_rect_fill, rectangles_reaching_millions_of_pixels_away_cover_the_bitmap)
{
  SkMatrix flipped;
  flipped.setScale(2, -2);
  flipped.postTranslate(8, 40);
  const SkColor glass = SkColorSetARGB(90, 20, 160, 240);
  struct Case {
    const char* name;
    SkMatrix matrix;
    SkRect rect;   // drawn
    SkRect inside; // the same rectangle cut short outside the bitmap
  } cases[] = {
      {"whole pixels", SkMatrix(), SkRect::MakeLTRB(-1.0e7f, 2, 10, 12),
       SkRect::MakeLTRB(-2, 2, 10, 12)},
      {"fractional", SkMatrix(), SkRect::MakeLTRB(-1.0e7f, 2.5f, 10.5f, 12.5f),
       SkRect::MakeLTRB(-2, 2.5f, 10.5f, 12.5f)},
      {"past every edge", SkMatrix(), SkRect::MakeLTRB(-3.0e7f, -2.0e7f, 5.0e8f, 9.0e6f),
       SkRect::MakeLTRB(-2, -2, 34, 34)},
      {"flipped and scaled", flipped, SkRect::MakeLTRB(1.25f, -6.0e6f, 3.0e7f, 7.75f),
       SkRect::MakeLTRB(1.25f, -2, 15, 7.75f)},
  };
  for (const Case& c : cases) {
    SkBitmap ours = varied_background(32, 32);
    const SkBitmap oracle = copy_of(ours);
    const SkPaint paint = fill(glass);
    SkCanvas canvas(ours);
    canvas.setMatrix(c.matrix);
    canvas.drawRect(c.rect, paint);
    cairo_fill_rect(oracle, c.matrix, c.inside, paint);
    EXPECT_EQ(first_difference(ours, oracle), "") << c.name;
  }
}

// Pixels the caller hands over need not start on a 32-bit word: the fill
// writes them as bytes along the row stride, to the same bytes Cairo gives
// for the same rectangle over word-aligned pixels.
TEST(Sk_rect_fill, pixels_off_the_word_boundary_are_filled_byte_for_byte)
{
  const int width = 13, height = 6;
  for (const std::size_t offset : {std::size_t(1), std::size_t(2), std::size_t(3)}) {
    for (const SkColor colour :
         {SkColorSetARGB(255, 200, 40, 7), SkColorSetARGB(90, 20, 160, 240)}) {
      for (const auto mode : {SkPaint::kSrcOver_Mode, SkPaint::kSrc_Mode}) {
        SCOPED_TRACE(std::to_string(offset) + " " + std::to_string(SkColorGetA(colour)) + " " +
                     std::to_string(int(mode)));
        const SkBitmap oracle = varied_background(width, height);
        std::vector<std::uint8_t> storage(oracle.getSize() + 8, 0xEE);
        SkBitmap shifted;
        shifted.setConfig(SkBitmap::kARGB_8888_Config, width, height);
        shifted.setPixels(storage.data() + offset);
        ASSERT_FALSE(shifted.isNull());
        std::memcpy(storage.data() + offset, oracle.getPixels(), oracle.getSize());
        const SkPaint paint = fill(colour, mode);
        SkPath path;
        path.addRect(SkRect::MakeLTRB(2, 1, 11, 5));
        sk_thin_stroke::Dirty dirty;
        ASSERT_TRUE(sk_rect_fill::draw(shifted, SkMatrix(), path, paint, dirty));
        cairo_fill_rect(oracle, SkMatrix(), SkRect::MakeLTRB(2, 1, 11, 5), paint);
        EXPECT_EQ(std::memcmp(storage.data() + offset, oracle.getPixels(), oracle.getSize()), 0);
        // Nothing before or after the pixels is written.
        for (std::size_t i = 0; i < offset; ++i)
          EXPECT_EQ(storage[i], 0xEE);
        for (std::size_t i = offset + oracle.getSize(); i < storage.size(); ++i)
          EXPECT_EQ(storage[i], 0xEE);
      }
    }
  }
}

// Strokes, shaders, clips and shapes other than one rectangle go to Cairo.
TEST(Sk_rect_fill, other_fills_are_declined)
{
  SkBitmap target = varied_background(16, 16);
  const SkBitmap before = copy_of(target);
  SkPath rect;
  rect.addRect(SkRect::MakeLTRB(2, 2, 10, 10));
  SkPath two;
  two.addRect(SkRect::MakeLTRB(2, 2, 10, 10));
  two.addRect(SkRect::MakeLTRB(11, 11, 14, 14));
  SkPath triangle;
  triangle.moveTo(2, 2);
  triangle.lineTo(10, 2);
  triangle.lineTo(2, 10);
  triangle.close();
  sk_thin_stroke::Dirty dirty;

  SkPaint stroke = fill(black);
  stroke.setStyle(SkPaint::kStroke_Style);
  EXPECT_FALSE(sk_rect_fill::draw(target, SkMatrix(), rect, stroke, dirty));
  stroke.setStyle(SkPaint::kStrokeAndFill_Style);
  EXPECT_FALSE(sk_rect_fill::draw(target, SkMatrix(), rect, stroke, dirty));
  EXPECT_FALSE(sk_rect_fill::draw(target, SkMatrix(), two, fill(black), dirty));
  EXPECT_FALSE(sk_rect_fill::draw(target, SkMatrix(), triangle, fill(black), dirty));
  SkBitmap tile = varied_background(2, 2);
  SkPaint shaded = fill(black);
  shaded.setShader(
      SkShader::CreateBitmapShader(tile, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode));
  EXPECT_FALSE(sk_rect_fill::draw(target, SkMatrix(), rect, shaded, dirty));
  EXPECT_EQ(first_difference(target, before), "");

  // Under a clip the canvas leaves even a whole-pixel rectangle to Cairo,
  // which clips it.
  SkBitmap ours = varied_background(16, 16);
  const SkBitmap oracle = copy_of(ours);
  SkCanvas canvas(ours);
  SkPath clip;
  clip.addRect(SkRect::MakeLTRB(0, 0, 6, 16));
  canvas.clipPath(clip);
  canvas.drawPath(rect, fill(black));
  cairo_fill_rect(oracle, SkMatrix(), SkRect::MakeLTRB(2, 2, 6, 10), fill(black));
  EXPECT_EQ(first_difference(ours, oracle), "");
}

} // namespace
