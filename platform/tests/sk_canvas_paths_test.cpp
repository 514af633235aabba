// Path drawing of the canvas: exact pixels of non-anti-aliased fills and
// strokes in the kit's byte order, clips that save and restore undo, shaded
// fills whose tiles follow the local matrix, alpha masks, and the dilate and
// blur filters.
#include "platform/sk_canvas.h"
#include "platform/sk_image_filter.h"
#include "platform/sk_recording_canvas.h"
#include "platform/sk_shader.h"

#include <gtest/gtest.h>

#include <vector>

#include <array>
#include <cmath>

namespace {

using Rgba = std::array<int, 4>;

// Reads the four bytes in memory order, so index 0 is red and index 3 is alpha whatever the
// machine's byte order. The ints make a failed comparison print numbers instead of characters.
// Only for 32-bit bitmaps: getAddr32 gives null on an alpha mask.
Rgba pixel(const SkBitmap& bitmap, int x, int y)
{
  const auto* p = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(x, y));
  return {p[0], p[1], p[2], p[3]};
}

// The pixels are cleared because the tests count whatever has alpha, so leftover memory would add
// to the counts. A failed allocation is reported but does not stop the caller.
SkBitmap make(int width, int height, SkBitmap::Config config = SkBitmap::kARGB_8888_Config)
{
  SkBitmap bitmap;
  bitmap.setConfig(config, width, height);
  EXPECT_TRUE(bitmap.allocPixels());
  bitmap.eraseARGB(0, 0, 0, 0);
  return bitmap;
}

SkPath rect_path(float l, float t, float r, float b)
{
  SkPath p;
  p.addRect(SkRect::MakeLTRB(l, t, r, b));
  return p;
}

// A pixel counts as soon as its alpha is non-zero, so partial coverage weighs as much as full. It
// reads through pixel and therefore needs a 32-bit bitmap too.
int count_set(const SkBitmap& b)
{
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      n += pixel(b, x, y)[3] != 0;
  return n;
}

TEST(Sk_canvas_paths, fill_covers_exact_pixels_in_byte_order)
{
  SkBitmap b = make(10, 10);
  SkCanvas canvas(b);
  SkPaint paint;
  paint.setColor(SkColorSetARGB(255, 200, 100, 50));
  canvas.drawRect(SkRect::MakeLTRB(2, 3, 6, 5), paint);
  // Columns 2 to 5 times rows 3 and 4 give 8: the right and bottom edges are exclusive, which the
  // last two checks confirm at x 6 and y 5.
  EXPECT_EQ(count_set(b), 8);
  EXPECT_EQ(pixel(b, 2, 3), (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(pixel(b, 5, 4), (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(pixel(b, 6, 4)[3], 0);
  EXPECT_EQ(pixel(b, 2, 5)[3], 0);
}

TEST(Sk_canvas_paths, stroke_width_caps_and_hairline)
{
  struct Case {
    const char* name;
    float width;
    int cap;
    int expected;
  } cases[] = {
      {"butt 2 px", 2, SkPaint::kButt_Cap, 2 * 6},
      {"square 2 px adds a pixel each end", 2, SkPaint::kSquare_Cap, 2 * 8},
      {"hairline is one pixel", 0, SkPaint::kButt_Cap, 6},
      {"cap out of range stays butt", 2, 7, 2 * 6},
  };
  for (const Case& c : cases) {
    SkBitmap b = make(12, 12);
    SkCanvas canvas(b);
    SkPaint paint;
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(c.width);
    paint.setStrokeCap(c.cap);
    SkPath p;
    // A 2 px stroke centred on y 5 fills rows 4 and 5 exactly, while the hairline runs through the
    // pixel centres of row 5. From x 3 to 9 that is 6 columns; a square cap adds half the width at
    // each end, giving x 2 to 10, or 8 columns.
    const float y = c.width == 0 ? 5.5f : 5;
    p.moveTo(3, y);
    p.lineTo(9, y);
    canvas.drawPath(p, paint);
    EXPECT_EQ(count_set(b), c.expected) << c.name;
  }
}

TEST(Sk_canvas_paths, clip_and_matrix_are_restored)
{
  SkBitmap b = make(10, 10);
  SkRecordingCanvas canvas(b);
  SkPaint paint;
  // save returns the count from before the call. The flag names only the clip, yet the identity
  // check after restore expects the translation to be undone as well.
  EXPECT_EQ(canvas.save(SkCanvas::kClip_SaveFlag), 1);
  canvas.clipPath(rect_path(0, 0, 5, 10));
  // The clip was set before this translation, so it stays at x 0 to 5 on the bitmap while the
  // rectangle moves to start at x 1.
  canvas.translate(1, 0);
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 10, 1), paint); // x 1..4 survive
  canvas.restore();
  EXPECT_TRUE(canvas.getTotalMatrix().isIdentity());
  canvas.drawRect(SkRect::MakeLTRB(0, 2, 10, 3), paint); // whole row
  // A surplus restore does nothing.
  canvas.restore();
  EXPECT_EQ(canvas.getSaveCount(), 1);
  EXPECT_EQ(count_set(b), 4 + 10);
  EXPECT_EQ(pixel(b, 0, 0)[3], 0);
  // The log holds calls, not effects: the surplus restore is listed although it changed nothing.
  EXPECT_EQ(canvas.ops(), "save clipPath translate drawRect restore drawRect restore");
}

TEST(Sk_canvas_paths, bitmap_under_clip_is_cut)
{
  SkBitmap src = make(4, 4);
  src.eraseARGB(255, 0, 255, 0);
  SkBitmap b = make(8, 8);
  SkCanvas canvas(b);
  canvas.save();
  canvas.clipPath(rect_path(0, 0, 2, 8));
  canvas.drawBitmap(src, 0, 0);
  canvas.restore();
  canvas.drawBitmap(src, 4, 4);
  // The clip leaves 2 columns of the first copy's 4 rows, 8 pixels; the second copy lands whole in
  // the far corner, 16 more, which shows the clip is gone.
  EXPECT_EQ(count_set(b), 8 + 16);
  EXPECT_EQ(pixel(b, 1, 1), (Rgba{0, 255, 0, 255}));
}

TEST(Sk_canvas_paths, repeating_shader_follows_local_matrix)
{
  // A 2 x 1 tile: red then blue.
  SkBitmap tile = make(2, 1);
  *reinterpret_cast<std::array<unsigned char, 4>*>(tile.getAddr32(0, 0)) = {255, 0, 0, 255};
  *reinterpret_cast<std::array<unsigned char, 4>*>(tile.getAddr32(1, 0)) = {0, 0, 255, 255};
  for (int shift : {0, 1}) {
    SkBitmap b = make(6, 2);
    SkCanvas canvas(b);
    auto shader =
        SkShader::CreateBitmapShader(tile, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
    ASSERT_TRUE(shader);
    SkMatrix local;
    local.setTranslate(float(shift), 0);
    shader->setLocalMatrix(local);
    SkPaint paint;
    paint.setShader(shader);
    canvas.drawRect(SkRect::MakeLTRB(0, 0, 6, 2), paint);
    for (int x = 0; x < 6; ++x) {
      // The remainder of a negative number is negative in C++, so 2 is added and the remainder
      // taken again. With shift 1 and x 0: -1, then 1, so the pixel is blue.
      const bool red = ((x - shift) % 2 + 2) % 2 == 0;
      EXPECT_EQ(pixel(b, x, 1)[red ? 0 : 2], 255) << "shift " << shift << " x " << x;
    }
  }
}

TEST(Sk_canvas_paths, alpha_mask_takes_coverage)
{
  SkBitmap mask = make(6, 3, SkBitmap::kA8_Config);
  // Six one-byte pixels take an 8-byte row, so rows of a mask can carry padding.
  EXPECT_EQ(mask.rowBytes(), 8u);
  SkCanvas canvas(mask);
  SkPaint paint;
  paint.setColor(0x80FFFFFF);
  canvas.drawRect(SkRect::MakeLTRB(1, 1, 3, 2), paint);
  EXPECT_EQ(*mask.getAddr8(1, 1), 128);
  EXPECT_EQ(*mask.getAddr8(3, 1), 0);
  EXPECT_EQ(mask.getAddr32(0, 0), nullptr);
}

TEST(Sk_canvas_paths, singular_matrix_and_non_finite_points_draw_nothing)
{
  SkBitmap b = make(6, 6);
  SkCanvas canvas(b);
  SkPaint paint;
  SkMatrix zero;
  zero.setScale(0, 0);
  canvas.setMatrix(zero);
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 6, 6), paint);
  // Back to identity, so that the NaN edge alone must stop the next draw.
  canvas.setMatrix(SkMatrix());
  canvas.drawRect(SkRect::MakeLTRB(0, 0, NAN, 6), paint);
  EXPECT_EQ(count_set(b), 0);
  // The canvas still draws afterwards.
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 1, 1), paint);
  EXPECT_EQ(count_set(b), 1);
}

TEST(Sk_image_filters, dilate_then_blur)
{
  SkBitmap src = make(9, 9);
  *reinterpret_cast<std::array<unsigned char, 4>*>(src.getAddr32(4, 4)) = {255, 255, 255, 255};
  SkBitmap dilated;
  SkDilateImageFilter dilate(1, 2);
  ASSERT_TRUE(dilate.filterImage(nullptr, src, SkMatrix(), &dilated, nullptr));
  // Radius 1 across and 2 down spread the single pixel at (4, 4) over columns 3 to 5 and rows 2 to
  // 6.
  EXPECT_EQ(count_set(dilated), 3 * 5);
  EXPECT_EQ(pixel(dilated, 5, 6)[3], 255);
  EXPECT_EQ(pixel(dilated, 6, 4)[3], 0);

  SkBitmap blurred;
  SkBlurImageFilter blur(1, 1);
  // The input is the single-pixel source again, not the dilated result, so the blurred values are
  // the plain Gaussian weights times 255.
  ASSERT_TRUE(blur.filterImage(nullptr, src, SkMatrix(), &blurred, nullptr));
  // Gaussian weights of sigma 1: centre 0.399^2, one step 0.242 x 0.399.
  EXPECT_NEAR(pixel(blurred, 4, 4)[3], 255 * 0.399 * 0.399, 2);
  EXPECT_NEAR(pixel(blurred, 5, 4)[3], 255 * 0.242 * 0.399, 2);
  EXPECT_EQ(pixel(blurred, 8, 8)[3], 0);
}

TEST(Sk_paint, equality_and_text_measure)
{
  SkPaint a, b;
  EXPECT_EQ(a, b);
  b.setStrokeWidth(2);
  EXPECT_NE(a, b);
  // Copying a back drops the stroke width, leaving the shader as the only difference.
  b = a;
  b.setShader(SkShader::CreateBitmapShader(make(1, 1), SkShader::kRepeat_TileMode,
                                           SkShader::kRepeat_TileMode));
  EXPECT_NE(a, b);
  SkPaint text;
  text.setTextEncoding(SkPaint::kGlyphID_TextEncoding);
  text.setTextSize(10);
  const std::uint16_t glyphs[3] = {1, 2, 3};
  SkRect bounds;
  // The length is in bytes, 6 for three 16-bit glyph ids. The expected 15 is an advance of 5 per
  // glyph at text size 10.
  EXPECT_FLOAT_EQ(text.measureText(glyphs, sizeof glyphs, &bounds), 15);
  EXPECT_EQ(bounds, SkRect::MakeLTRB(0, -10, 15, 2));
}

TEST(Sk_path, bounds_transform_and_rectangles)
{
  SkPath r = rect_path(1, 2, 5, 4);
  EXPECT_TRUE(r.isRect());
  EXPECT_EQ(r.getBounds(), SkRect::MakeLTRB(1, 2, 5, 4));
  SkMatrix rot;
  rot.setRotate(90);
  SkPath turned = r;
  turned.transform(rot);
  // A quarter turn takes (x, y) to (-y, x), so x 1..5 and y 2..4 become x -4..-2 and y 1..5. The
  // tolerance absorbs rounding in the rotation.
  EXPECT_NEAR(turned.getBounds().fLeft, -4, 1e-5);
  EXPECT_NEAR(turned.getBounds().fBottom, 5, 1e-5);
  SkPath tri;
  tri.moveTo(0, 0);
  tri.lineTo(4, 0);
  tri.lineTo(0, 4);
  tri.close();
  EXPECT_FALSE(tri.isRect());
  SkMatrix rot45;
  rot45.setRotate(45);
  r.transform(rot45);
  EXPECT_FALSE(r.isRect());

  // Four or five corners given point by point: only a closed outline whose
  // sides turn at every corner is one rectangle.
  const struct {
    const char* name;
    std::vector<SkPoint> points;
    bool rectangle;
  } outlines[] = {
      {"four corners", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true},
      {"back to the start", {{0, 0}, {0, 3}, {4, 3}, {4, 0}, {0, 0}}, true},
      {"fifth corner elsewhere", {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 1}}, false},
      {"a step", {{0, 0}, {4, 0}, {4, 4}, {8, 4}}, false},
      {"overshooting its start", {{0, 0}, {4, 0}, {4, 4}, {-2, 4}}, false},
      {"a side of no length", {{0, 0}, {0, 0}, {4, 3}, {0, 3}}, false},
  };
  for (const auto& o : outlines) {
    SkPath p;
    p.moveTo(o.points[0].fX, o.points[0].fY);
    for (std::size_t i = 1; i < o.points.size(); ++i)
      p.lineTo(o.points[i].fX, o.points[i].fY);
    // close supplies the last side. It completes the four-corner outline, but in the step it runs
    // aslant from (8, 4) to (0, 0), so that is no rectangle.
    p.close();
    SkRect bounds;
    EXPECT_EQ(p.isRect(&bounds), o.rectangle) << o.name;
    if (o.rectangle) {
      EXPECT_EQ(bounds, SkRect::MakeLTRB(0, 0, 4, 3)) << o.name;
    }
  }
}

} // namespace
