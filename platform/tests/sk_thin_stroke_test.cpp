// Thin round strokes, which the canvas rasterises itself, against Cairo's
// stroker drawing the same paths: coverage per pixel within a small
// tolerance and in total within a per cent, the colour blended source over
// a background, and the strokes it must leave to Cairo (other caps and
// joins, wide lines, clips, curves) drawn exactly as Cairo draws them.
#include "platform/sk_canvas.h"
#include "sk_path_helpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int side = 64;

SkBitmap make(SkColor background)
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, side, side);
  EXPECT_TRUE(bitmap.allocPixels());
  bitmap.eraseColor(background);
  return bitmap;
}

// The path stroked by Cairo itself, over the same background, bytes in the
// kit's order.
SkBitmap cairo_stroke(const SkPath& path, const SkPaint& paint, const SkMatrix& matrix,
                      SkColor background)
{
  SkBitmap b = make(background);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(b.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(b.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  const cairo_matrix_t m = sk_test::cairo_matrix_of(matrix);
  cairo_set_matrix(cr, &m);
  sk_test::append_to_cairo(cr, path);
  const SkColor c = paint.getColor();
  cairo_set_source_rgba(cr, SkColorGetB(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetR(c) / 255.0,
                        SkColorGetA(c) / 255.0);
  sk_test::set_cairo_pen(cr, paint);
  cairo_stroke(cr);
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return b;
}

struct Difference {
  int max_channel = 0;  // largest difference of one byte
  double alpha_sum = 0; // total alpha of ours
  double oracle_alpha_sum = 0;
};

Difference compare(const SkBitmap& ours, const SkBitmap& oracle)
{
  Difference d;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const auto* a = reinterpret_cast<const std::uint8_t*>(ours.getAddr32(x, y));
      const auto* b = reinterpret_cast<const std::uint8_t*>(oracle.getAddr32(x, y));
      for (int i = 0; i < 4; ++i)
        d.max_channel = std::max(d.max_channel, std::abs(int(a[i]) - int(b[i])));
      d.alpha_sum += a[3];
      d.oracle_alpha_sum += b[3];
    }
  return d;
}

SkPath polyline(const std::vector<SkPoint>& points, bool closed = false)
{
  SkPath p;
  p.moveTo(points[0].fX, points[0].fY);
  for (std::size_t i = 1; i < points.size(); ++i)
    p.lineTo(points[i].fX, points[i].fY);
  if (closed)
    p.close();
  return p;
}

// A random walk that stays in a 20-pixel box, as dense map lines do.
SkPath random_walk(unsigned seed, float step)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-step, step);
  std::vector<SkPoint> points;
  float x = 32, y = 32;
  for (int i = 0; i < 200; ++i) {
    points.push_back({x, y});
    x = std::min(42.f, std::max(22.f, x + d(rng)));
    y = std::min(42.f, std::max(22.f, y + d(rng)));
  }
  return polyline(points);
}

SkPaint round_stroke(float width, SkColor color)
{
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(width);
  paint.setStrokeCap(SkPaint::kRound_Cap);
  paint.setStrokeJoin(SkPaint::kRound_Join);
  paint.setColor(color);
  return paint;
}

SkMatrix rotated_and_scaled()
{
  SkMatrix m;
  m.setRotate(30);
  SkMatrix s;
  s.setScale(2, 2);
  m.preConcat(s);
  SkMatrix t;
  t.setTranslate(20, -10);
  m.postConcat(t);
  return m;
}

TEST(Sk_thin_stroke, coverage_follows_cairo)
{
  const SkColor red = SkColorSetARGB(255, 220, 30, 10);
  const SkColor clear = 0, grey = SkColorSetARGB(255, 90, 90, 90);
  struct Case {
    const char* name;
    SkPath path;
    SkPaint paint;
    SkMatrix matrix;
    SkColor background;
  } cases[] = {
      {"horizontal on pixel centres", polyline({{8, 10.5f}, {50, 10.5f}}), round_stroke(1.5f, red),
       SkMatrix(), clear},
      {"diagonal", polyline({{5, 7}, {55, 48}}), round_stroke(1.5f, red), SkMatrix(), clear},
      {"dense walk", random_walk(3, 0.6f), round_stroke(1.5f, red), SkMatrix(), clear},
      {"wider walk", random_walk(4, 3.0f), round_stroke(3.0f, red), SkMatrix(), clear},
      {"one pixel, translucent over grey", random_walk(5, 1.0f),
       round_stroke(1, SkColorSetARGB(128, 0, 200, 255)), SkMatrix(), grey},
      {"hairline", polyline({{3, 3}, {60, 20}, {10, 60}}), round_stroke(0, red), SkMatrix(), clear},
      {"closed triangle", polyline({{10, 10}, {50, 14}, {30, 50}}, true), round_stroke(2, red),
       SkMatrix(), clear},
      {"zero-length line is a dot", polyline({{20.3f, 20.6f}, {20.3f, 20.6f}}),
       round_stroke(3, red), SkMatrix(), clear},
      {"rotated and scaled", polyline({{2, 10}, {12, 14}, {20, 4}}), round_stroke(1.5f, red),
       rotated_and_scaled(), clear},
      {"reaching far outside the target", polyline({{-1e6f, 30}, {1e6f, 33}, {31, 2e7f}}),
       round_stroke(1.5f, red), SkMatrix(), clear},
  };
  for (const Case& c : cases) {
    SkBitmap ours = make(c.background);
    SkCanvas canvas(ours);
    canvas.setMatrix(c.matrix);
    canvas.drawPath(c.path, c.paint);
    const Difference d = compare(ours, cairo_stroke(c.path, c.paint, c.matrix, c.background));
    EXPECT_LE(d.max_channel, 32) << c.name;
    EXPECT_NEAR(d.alpha_sum, d.oracle_alpha_sum, 0.02 * d.oracle_alpha_sum + 255) << c.name;
    EXPECT_GT(d.alpha_sum, 0) << c.name;
  }
}

// Strokes drawn one after the other leave nothing of one in the next: the
// coverage kept between strokes must start clear each time.
TEST(Sk_thin_stroke, consecutive_strokes_blend_like_cairo)
{
  const SkPaint paint = round_stroke(1.5f, SkColorSetARGB(200, 250, 120, 0));
  const SkPath first = random_walk(8, 0.8f);
  SkPath second;
  second.moveTo(5, 60);
  second.lineTo(60, 60);
  SkBitmap ours = make(0);
  SkCanvas canvas(ours);
  canvas.drawPath(first, paint);
  canvas.drawPath(second, paint);
  canvas.drawPath(first, paint);

  SkBitmap oracle = make(0);
  for (const SkPath* p : {&first, static_cast<const SkPath*>(&second), &first}) {
    SkBitmap layer = cairo_stroke(*p, paint, SkMatrix(), 0);
    // Source over of the layer onto the oracle, premultiplied.
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        auto* d = reinterpret_cast<std::uint8_t*>(oracle.getAddr32(x, y));
        const auto* s = reinterpret_cast<const std::uint8_t*>(layer.getAddr32(x, y));
        for (int i = 0; i < 4; ++i)
          d[i] = std::uint8_t(s[i] + (d[i] * (255 - s[3]) + 127) / 255);
      }
  }
  const Difference d = compare(ours, oracle);
  EXPECT_LE(d.max_channel, 32);
  EXPECT_NEAR(d.alpha_sum, d.oracle_alpha_sum, 0.02 * d.oracle_alpha_sum);
  // The bottom line lies apart from the walk: nothing of the walk below it.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(ours.getAddr32(30, 62))[3], 0);
}

// What the canvas leaves to Cairo comes out exactly as Cairo draws it.
TEST(Sk_thin_stroke, other_strokes_stay_with_cairo)
{
  const SkColor red = SkColorSetARGB(255, 220, 30, 10);
  SkPaint butt = round_stroke(1.5f, red);
  butt.setStrokeCap(SkPaint::kButt_Cap);
  SkPaint miter = round_stroke(1.5f, red);
  miter.setStrokeJoin(SkPaint::kMiter_Join);
  SkMatrix skewed;
  skewed.setScale(3, 1);
  struct Case {
    const char* name;
    SkPaint paint;
    SkMatrix matrix;
  } cases[] = {
      {"butt caps", butt, SkMatrix()},
      {"miter joins", miter, SkMatrix()},
      {"wider than four pixels", round_stroke(6, red), SkMatrix()},
      {"circles not kept round", round_stroke(1.5f, red), skewed},
  };
  const SkPath path = polyline({{6, 6}, {15, 50}, {40, 20}});
  for (const Case& c : cases) {
    SkBitmap ours = make(0);
    SkCanvas canvas(ours);
    canvas.setMatrix(c.matrix);
    canvas.drawPath(path, c.paint);
    EXPECT_EQ(compare(ours, cairo_stroke(path, c.paint, c.matrix, 0)).max_channel, 0) << c.name;
  }

  // Under a clip the stroke is cut by it.
  SkBitmap clipped = make(0);
  SkCanvas canvas(clipped);
  SkPath left;
  left.addRect(SkRect::MakeLTRB(0, 0, 20, side));
  canvas.clipPath(left);
  canvas.drawPath(path, round_stroke(1.5f, red));
  int beyond = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 20; x < side; ++x)
      beyond += reinterpret_cast<const std::uint8_t*>(clipped.getAddr32(x, y))[3] != 0;
  EXPECT_EQ(beyond, 0);
  EXPECT_GT(compare(clipped, make(0)).alpha_sum, 0);
}

// Paths of every kind of verb reach Cairo as the path's walk reads them:
// curves from the point before them, closes whether or not the contour
// ends at its start, and a contour begun by a curve after a close.
TEST(Sk_thin_stroke, curves_and_closes_reach_cairo_as_the_walk_reads_them)
{
  const SkColor blue = SkColorSetARGB(200, 20, 60, 220);
  SkPaint wide = round_stroke(3, blue);
  wide.setStrokeJoin(SkPaint::kMiter_Join);
  wide.setStrokeCap(SkPaint::kSquare_Cap);
  SkPath open_ended; // closed away from its start, then a second contour
  open_ended.moveTo(6, 6);
  open_ended.lineTo(40, 8);
  open_ended.lineTo(30, 30);
  open_ended.close();
  open_ended.moveTo(50, 50);
  open_ended.lineTo(58, 40);
  SkPath back_at_start;
  back_at_start.moveTo(10, 50);
  back_at_start.lineTo(30, 58);
  back_at_start.lineTo(10, 50);
  back_at_start.close();
  SkPath quads; // the second quad starts where the first ends
  quads.moveTo(4, 60);
  quads.quadTo(20, 2, 36, 40);
  quads.quadTo(50, 60, 60, 10);
  SkPath curve_after_close;
  curve_after_close.moveTo(8, 8);
  curve_after_close.lineTo(20, 8);
  curve_after_close.lineTo(20, 20);
  curve_after_close.close();
  curve_after_close.quadTo(40, 60, 60, 30); // from the last point, not the contour's start
  curve_after_close.cubicTo(50, 2, 20, 40, 5, 30);
  curve_after_close.close();
  const struct {
    const char* name;
    SkPath path;
  } cases[] = {{"closed away from its start", open_ended},
               {"closed at its start", back_at_start},
               {"quads in a row", quads},
               {"curves after a close", curve_after_close}};
  for (const auto& c : cases) {
    SkBitmap ours = make(0);
    SkCanvas canvas(ours);
    canvas.drawPath(c.path, wide);
    EXPECT_EQ(compare(ours, cairo_stroke(c.path, wide, SkMatrix(), 0)).max_channel, 0) << c.name;
    EXPECT_GT(compare(ours, make(0)).alpha_sum, 0) << c.name;
  }
}

} // namespace
