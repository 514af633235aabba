// Shapes reaching millions of pixels past the bitmap: Cairo's fixed-point
// device coordinates wrap round there, so such a shape must be cut before
// Cairo sees it. Each far shape is held against the same shape ending a few
// pixels outside the bitmap, which Cairo draws within its range: inside the
// bitmap the two must paint the same bytes.
#include "platform/sk_canvas.h"

#include "sk_far_paths.h"
#include "sk_path_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

SkBitmap background(int width, int height)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  EXPECT_TRUE(b.allocPixels());
  b.eraseARGB(255, 240, 230, 220);
  return b;
}

std::string first_difference(const SkBitmap& ours, const SkBitmap& oracle)
{
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x)
      if (std::memcmp(ours.getAddr32(x, y), oracle.getAddr32(x, y), 4) != 0)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

SkPaint paint_of(SkPaint::Style style, float width = 0, int join = SkPaint::kMiter_Join)
{
  SkPaint p;
  p.setAntiAlias(true);
  p.setColor(SkColorSetARGB(200, 30, 90, 200));
  p.setStyle(style);
  p.setStrokeWidth(width);
  p.setStrokeJoin(join);
  return p;
}

// A pentagon with its left side at x = left: one edge from the left side
// to a point inside, so that the path is no rectangle.
SkPath pentagon(float left)
{
  SkPath p;
  p.moveTo(left, 4);
  p.lineTo(10, 4);
  p.lineTo(20.5f, 12.25f);
  p.lineTo(10, 20);
  p.lineTo(left, 20);
  p.close();
  return p;
}

// An L-shaped line: in along y = 10 from the left, down along x = 16.
SkPath corner(float far)
{
  SkPath p;
  p.moveTo(-far, 10.5f);
  p.lineTo(16.5f, 10.5f);
  p.lineTo(16.5f, far);
  return p;
}

// The band 4 <= y <= 16 left of x = 20.5, its lower side a cubic whose
// control points lie on y = 16 millions of pixels away.
SkPath band_with_far_cubic()
{
  SkPath p;
  p.moveTo(20.5f, 4);
  p.lineTo(-3.0e7f, 4);
  p.lineTo(-3.0e7f, 16);
  p.cubicTo(-6.0e7f, 16, 4.0e7f, 16, 20.5f, 16);
  p.close();
  return p;
}

SkPath band_near()
{
  SkPath p;
  p.moveTo(20.5f, 4);
  p.lineTo(-5, 4);
  p.lineTo(-5, 16);
  p.lineTo(20.5f, 16);
  p.close();
  return p;
}

// A line along y = 16 as a cubic that runs out millions of pixels to the
// right and comes back to end right of the bitmap: its stroke covers the
// whole row band.
SkPath far_cubic_line()
{
  SkPath p;
  p.moveTo(-3.0e7f, 16);
  p.cubicTo(-6.0e7f, 16, 4.0e7f, 16, 50, 16);
  return p;
}

using sk_test::line;

} // namespace

TEST(Sk_far_paths, far_shapes_paint_inside_what_the_near_ones_paint)
{
  SkMatrix scaled;
  scaled.setScale(1, -1);
  scaled.postTranslate(0, 32);
  struct Case {
    const char* name;
    SkMatrix matrix;
    SkPath far, near;
    SkPaint paint;
  };
  const Case cases[] = {
      {"filled polygon", SkMatrix(), pentagon(-1.0e8f), pentagon(-5),
       paint_of(SkPaint::kFill_Style)},
      {"filled polygon, flipped", scaled, pentagon(-4.0e7f), pentagon(-5),
       paint_of(SkPaint::kFill_Style)},
      {"stroked and filled polygon", SkMatrix(), pentagon(-1.0e8f), pentagon(-12),
       paint_of(SkPaint::kStrokeAndFill_Style, 3)},
      {"mitred stroke", SkMatrix(), corner(5.0e7f), corner(40),
       paint_of(SkPaint::kStroke_Style, 5)},
      {"round stroke", SkMatrix(), corner(5.0e7f), corner(40),
       paint_of(SkPaint::kStroke_Style, 5, SkPaint::kRound_Join)},
      {"hairline", SkMatrix(), corner(5.0e7f), corner(40), paint_of(SkPaint::kStroke_Style, 0)},
      {"fill with a far cubic", SkMatrix(), band_with_far_cubic(), band_near(),
       paint_of(SkPaint::kFill_Style)},
      {"stroke of a far cubic", SkMatrix(), far_cubic_line(), line(-10, 16, 50, 16),
       paint_of(SkPaint::kStroke_Style, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkBitmap ours = background(32, 32), oracle = background(32, 32);
    SkCanvas far_canvas(ours), near_canvas(oracle);
    far_canvas.setMatrix(c.matrix);
    near_canvas.setMatrix(c.matrix);
    far_canvas.drawPath(c.far, c.paint);
    near_canvas.drawPath(c.near, c.paint);
    EXPECT_EQ(first_difference(ours, oracle), "");
  }
}

TEST(Sk_far_paths, far_clips_cut_like_near_ones)
{
  SkBitmap ours = background(32, 32), oracle = background(32, 32);
  SkCanvas far_canvas(ours), near_canvas(oracle);
  far_canvas.clipPath(pentagon(-1.0e8f), SkRegion::kIntersect_Op, true);
  near_canvas.clipPath(pentagon(-5), SkRegion::kIntersect_Op, true);
  const SkPaint fill = paint_of(SkPaint::kFill_Style);
  SkPath all;
  all.moveTo(0, 0);
  all.lineTo(32, 0);
  all.lineTo(32, 32);
  all.lineTo(0, 32.5f);
  all.close();
  far_canvas.drawPath(all, fill);
  near_canvas.drawPath(all, fill);
  EXPECT_EQ(first_difference(ours, oracle), "");
}

// The cut pieces of a closed line that the box cuts join again at the
// contour's first point, which a cap there would not draw as a join does.
TEST(Sk_far_paths, cut_closed_lines_join_again_at_their_first_point)
{
  using sk_far_paths::Contour;
  const sk_far_paths::Box box{0, 0, 10, 10};
  const Contour square{{{5, 5}, {50, 5}, {50, 8}, {5, 8}}, true};
  const std::vector<Contour> pieces = sk_far_paths::clip_lines({square}, box);
  ASSERT_EQ(pieces.size(), 1u);
  const std::vector<sk_far_paths::Point>& p = pieces[0].points;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_FALSE(pieces[0].closed);
  EXPECT_EQ(p[0].x, 10);
  EXPECT_EQ(p[0].y, 8);
  EXPECT_EQ(p[1].x, 5);
  EXPECT_EQ(p[2].x, 5);
  EXPECT_EQ(p[2].y, 5);
  EXPECT_EQ(p[3].x, 10);
  // One the box does not cut stays closed, as it was.
  const Contour inner{{{1, 1}, {4, 1}, {4, 4}}, true};
  const std::vector<Contour> kept = sk_far_paths::clip_lines({inner}, box);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].closed);
  EXPECT_EQ(kept[0].points.size(), 3u);
}

// Which paths are cut and which are handed on as they are: a far point,
// however it comes about, is cut; a path near everywhere is not, even when
// its bounds reach more than halfway to the limit; and a path holding a
// point that is not finite is never cut, wherever its other points lie.
TEST(Sk_far_paths, only_a_finite_path_with_a_far_point_is_cut)
{
  const float limit = float(sk_far_paths::near_limit);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    const char* name;
    std::vector<SkPoint> points;
    SkMatrix matrix;
    bool cut;
  };
  SkMatrix identity, scaled, moved, turned;
  scaled.setScale(1000, 1000);
  moved.setTranslate(0.9f * limit, 0);
  turned.setRotate(45);
  const std::vector<Case> cases = {
      {"near", {{10, 10}, {500, 300}, {-20, 900}}, identity, false},
      {"near, bounds past half the limit",
       {{-0.9f * limit, 0}, {0.9f * limit, 0.9f * limit}},
       identity,
       false},
      {"one point past the limit", {{10, 10}, {1.5f * limit, 20}, {30, 30}}, identity, true},
      {"far under a scale", {{10, 10}, {5000, 20}}, scaled, true},
      {"near under a scale", {{10, 10}, {400, 20}}, scaled, false},
      {"far under a translation", {{0, 0}, {0.2f * limit, 0}}, moved, true},
      {"near under a turn, bounds' corners further",
       {{0, 0}, {0.7f * limit, 0.7f * limit}},
       turned,
       false},
      {"far under a turn", {{0, 0}, {0.8f * limit, 0.8f * limit}}, turned, true},
      {"a NaN among near points", {{10, 10}, {nan, 20}, {30, 30}}, identity, false},
      {"a NaN first, then a far point", {{nan, nan}, {2 * limit, 0}}, identity, false},
      {"a far point, then a NaN", {{2 * limit, 0}, {nan, 0}}, identity, false},
      {"an infinite point", {{10, 10}, {inf, 20}}, identity, false},
  };
  const sk_far_paths::Box box = sk_far_paths::grown_target(100, 100, 3);
  for (const Case& c : cases) {
    SkPath path;
    path.moveTo(c.points[0].fX, c.points[0].fY);
    for (std::size_t i = 1; i < c.points.size(); ++i)
      path.lineTo(c.points[i].fX, c.points[i].fY);
    std::vector<sk_far_paths::Contour> out{sk_far_paths::Contour{}};
    const bool cut = sk_far_paths::far_contours(path, c.matrix, box, out);
    EXPECT_EQ(cut, c.cut) << c.name;
    EXPECT_EQ(out.empty(), !c.cut) << c.name;
  }
}
