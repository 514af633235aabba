// Drawing under clips: the canvas skips a path that keeps clear of the
// innermost clip's outline, so every case here, skipped or not, must come
// out byte for byte as Cairo draws the same path under the same clips —
// paths inside a clip, across its edge, just outside it within reach of the
// antialiasing, in the bounds of a concave clip but outside it, in a hole
// that the winding rule leaves out, under a clip restored away, under a
// turned and scaled matrix and under a clip of more corners than the canvas
// keeps an outline of; and a clip lands where the canvas's matrix puts
// it even when it is the first thing asked of the canvas.
#include "platform/sk_canvas.h"
#include "sk_path_helpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int side = 64;

SkBitmap make()
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, side, side);
  EXPECT_TRUE(bitmap.allocPixels());
  bitmap.eraseARGB(255, 250, 250, 250);
  return bitmap;
}

// A circle of `corners` straight sides about (32, 32).
SkPath circle(int corners, float radius)
{
  SkPath p;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners;
    const float x = float(32 + radius * std::cos(a)), y = float(32 + radius * std::sin(a));
    if (i == 0)
      p.moveTo(x, y);
    else
      p.lineTo(x, y);
  }
  p.close();
  return p;
}

using sk_test::line;
using sk_test::polygon;

void cairo_path_of(cairo_t* cr, const SkPath& path)
{
  cairo_new_path(cr);
  sk_test::append_to_cairo(cr, path);
}

struct Case {
  const char* name;
  std::vector<SkPath> clips; // intersected in turn
  // Clips taken after a save and restored away before drawing.
  std::vector<SkPath> restored_clips;
  SkPath path;
  SkPaint::Style style;
  SkMatrix matrix;
};

// The path drawn by the canvas under the case's clips.
SkBitmap through_canvas(const Case& c, const SkPaint& paint)
{
  SkBitmap b = make();
  SkCanvas canvas(b);
  canvas.setMatrix(c.matrix);
  for (const SkPath& clip : c.clips)
    canvas.clipPath(clip);
  if (!c.restored_clips.empty()) {
    canvas.save();
    for (const SkPath& clip : c.restored_clips)
      canvas.clipPath(clip);
    canvas.restore();
  }
  canvas.drawPath(c.path, paint);
  return b;
}

// The same by Cairo alone, bytes in the kit's order.
SkBitmap through_cairo(const Case& c, const SkPaint& paint)
{
  SkBitmap b = make();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(b.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(b.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t m;
  cairo_matrix_init(&m, c.matrix.get(SkMatrix::kMScaleX), c.matrix.get(SkMatrix::kMSkewY),
                    c.matrix.get(SkMatrix::kMSkewX), c.matrix.get(SkMatrix::kMScaleY),
                    c.matrix.get(SkMatrix::kMTransX), c.matrix.get(SkMatrix::kMTransY));
  cairo_set_matrix(cr, &m);
  for (const SkPath& clip : c.clips) {
    cairo_path_of(cr, clip);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_path_of(cr, c.path);
  const SkColor color = paint.getColor();
  cairo_set_source_rgba(cr, SkColorGetB(color) / 255.0, SkColorGetG(color) / 255.0,
                        SkColorGetR(color) / 255.0, SkColorGetA(color) / 255.0);
  if (c.style == SkPaint::kFill_Style) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, paint.getStrokeWidth());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, paint.getStrokeMiter());
    cairo_stroke(cr);
  }
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return b;
}

long painted_pixels(const SkBitmap& b)
{
  long n = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.getAddr32(x, y));
      n += p[0] != 250 || p[1] != 250 || p[2] != 250;
    }
  return n;
}

TEST(Sk_canvas_clip_outline, drawings_under_clips_come_out_as_cairo_draws_them)
{
  const SkPath square = polygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}});
  // An L: the square's upper right quarter cut away.
  const SkPath ell = polygon({{10, 10}, {25, 10}, {25, 25}, {40, 25}, {40, 40}, {10, 40}});
  // A frame: the inner square runs the other way, so winding leaves it out.
  SkPath frame = polygon({{6, 6}, {58, 6}, {58, 58}, {6, 58}});
  frame.moveTo(20, 20);
  frame.lineTo(20, 44);
  frame.lineTo(44, 44);
  frame.lineTo(44, 20);
  frame.close();
  SkMatrix turned;
  // Turned by 30 degrees about (32, 32) and scaled by 1.3.
  turned.setTranslate(32, 32);
  turned.preRotate(30);
  turned.preScale(1.3f, 1.3f);
  turned.preTranslate(-32, -32);

  const Case cases[] = {
      {"inside the clip, far from its edges",
       {square},
       {},
       line(20, 25, 30, 25),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"across the clip's edge",
       {square},
       {},
       line(30, 20, 50, 30),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"just outside, within the stroke's reach",
       {square},
       {},
       line(41.2f, 15, 41.2f, 35),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"in a concave clip's bounds, outside the clip",
       {ell},
       {},
       line(31, 17, 38, 17),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"in the hole winding leaves out",
       {frame},
       {},
       line(28, 32, 36, 32),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"across the hole's edge",
       {frame},
       {},
       line(10, 32, 30, 32),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"outside a clip that was restored away",
       {square},
       {polygon({{50, 50}, {60, 50}, {60, 60}})},
       line(15, 20, 35, 20),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"outside both of two clips",
       {frame, square},
       {},
       line(48, 50, 56, 50),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"a fill across the clip's edge",
       {ell},
       {},
       polygon({{20, 20}, {36, 22}, {30, 36}}),
       SkPaint::kFill_Style,
       SkMatrix()},
      {"a fill outside the clip",
       {ell},
       {},
       polygon({{30, 12}, {38, 12}, {34, 20}}),
       SkPaint::kFill_Style,
       SkMatrix()},
      {"turned and scaled, near a corner",
       {ell},
       {},
       line(26, 24, 34, 16),
       SkPaint::kStroke_Style,
       turned},
      {"turned and scaled, outside",
       {ell},
       {},
       line(33, 12, 38, 12),
       SkPaint::kStroke_Style,
       turned},
      {"outside a clip of many corners",
       {circle(2000, 20)},
       {},
       line(2, 3, 9, 3),
       SkPaint::kStroke_Style,
       SkMatrix()},
      {"across a clip of many corners",
       {circle(2000, 20)},
       {},
       line(4, 32, 20, 32),
       SkPaint::kStroke_Style,
       SkMatrix()},
  };
  long skipped_cases = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(c.style);
    paint.setStrokeWidth(3);
    paint.setStrokeCap(SkPaint::kButt_Cap);
    paint.setStrokeJoin(SkPaint::kMiter_Join);
    paint.setColor(SkColorSetARGB(200, 30, 90, 160));
    const SkBitmap ours = through_canvas(c, paint), cairo = through_cairo(c, paint);
    EXPECT_EQ(std::memcmp(ours.getPixels(), cairo.getPixels(), ours.getSize()), 0);
    skipped_cases += painted_pixels(cairo) == 0;
  }
  // Both kinds are in the table: drawings that paint and drawings that
  // paint nothing.
  EXPECT_GE(skipped_cases, 5);
  EXPECT_LE(skipped_cases, 7);
}

// The matrix set before the first clip places the clip (the context's own
// matrix was still the identity and used to place it instead).
TEST(Sk_canvas_clip_outline, a_clip_taken_under_a_matrix_is_placed_by_it)
{
  SkBitmap b = make();
  SkCanvas canvas(b);
  SkMatrix shift;
  shift.setTranslate(20, 0);
  canvas.setMatrix(shift);
  canvas.clipPath(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  canvas.setMatrix(SkMatrix());
  SkPaint paint;
  paint.setColor(SkColorSetARGB(255, 200, 0, 0));
  canvas.drawPath(polygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}), paint);
  const auto* inside = reinterpret_cast<const unsigned char*>(b.getAddr32(25, 5));
  const auto* outside = reinterpret_cast<const unsigned char*>(b.getAddr32(5, 5));
  EXPECT_EQ(inside[0], 200);
  EXPECT_EQ(outside[0], 250);
}

} // namespace
