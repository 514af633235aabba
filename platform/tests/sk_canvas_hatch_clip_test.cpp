// Lattices of short strokes laid over a clip's bounds, as hatched fills draw
// them tile by tile, must come out byte for byte as Cairo strokes the same
// tiles under the same clips: the canvas skips tiles clear of the clip and
// strokes tiles deep inside it through a mask of their own, and either
// shortcut shows here as moved pixels. The clips are large and small stars,
// a frame whose hole winding leaves out, a sliver, a clip off the target's
// edge, a self-crossing bow tie, two islands, nested clips and an
// antialiased clip, under plain, turned and half-pixel matrices; the pens
// are opaque and translucent, thin and wide, round, butt and square, with
// polylines whose joins show. Short strokes laid thickly along the edges
// of spiky stars, slivers and a self-crossing outline pin down which
// strokes close to a clip's edge Cairo leaves wholly unpainted: the canvas
// skips those too.
#include "platform/sk_canvas.h"
#include "sk_path_helpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int side = 160;

// A background of stripes, some translucent, so that every way of blending
// a pixel shows in its bytes.
SkBitmap make()
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, side, side);
  EXPECT_TRUE(bitmap.allocPixels());
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      auto* p = reinterpret_cast<std::uint8_t*>(bitmap.getAddr32(x, y));
      const bool translucent = (x / 5 + y / 3) % 3 == 0;
      const int a = translucent ? 128 : 255;
      p[0] = std::uint8_t((x * 3) % a), p[1] = std::uint8_t((y * 5) % a);
      p[2] = std::uint8_t((x ^ y) % a), p[3] = std::uint8_t(a);
    }
  return bitmap;
}

// A contour of `points` spikes about (cx, cy), appended to the path.
void add_star(SkPath& p, float cx, float cy, float inner, float outer, int points, float turn)
{
  for (int i = 0; i < 2 * points; ++i) {
    const double a = M_PI * i / points + turn;
    const double r = i % 2 ? outer : inner;
    const float x = float(cx + r * std::cos(a)), y = float(cy + r * std::sin(a));
    if (i == 0)
      p.moveTo(x, y);
    else
      p.lineTo(x, y);
  }
  p.close();
}

SkPath star(float cx, float cy, float inner, float outer, int points, float turn)
{
  SkPath p;
  add_star(p, cx, cy, inner, outer, points, turn);
  return p;
}

using sk_test::polygon;

struct Clip {
  SkPath path;
  bool antialias = false;
};

struct Pen {
  const char* name;
  float width;
  SkPaint::Cap cap;
  SkPaint::Join join;
  SkColor color;
  bool zigzag; // tiles of three segments instead of one line
};

// One tile per 7.5 units over the bounds of the last clip, in user space.
std::vector<SkPath> lattice(const SkRect& bounds, bool zigzag)
{
  constexpr float t = 7.5f, half = t / 2;
  std::vector<SkPath> tiles;
  for (float y = bounds.fTop + half; y < bounds.fBottom + t; y += t)
    for (float x = bounds.fLeft + half; x < bounds.fRight + t; x += t) {
      SkPath p;
      p.moveTo(x - half, y);
      if (zigzag) {
        p.lineTo(x - half / 3, y - 2);
        p.lineTo(x + half / 3, y + 2);
      }
      p.lineTo(x + half, y);
      tiles.push_back(p);
    }
  return tiles;
}

SkPaint paint_of(const Pen& pen)
{
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(pen.width);
  paint.setStrokeCap(pen.cap);
  paint.setStrokeJoin(pen.join);
  paint.setColor(pen.color);
  return paint;
}

SkBitmap through_canvas(const std::vector<Clip>& clips, const SkMatrix& matrix,
                        const std::vector<SkPath>& tiles, const SkPaint& paint)
{
  SkBitmap b = make();
  SkCanvas canvas(b);
  canvas.setMatrix(matrix);
  canvas.save();
  for (const Clip& c : clips)
    canvas.clipPath(c.path, SkRegion::kIntersect_Op, c.antialias);
  for (const SkPath& tile : tiles)
    canvas.drawPath(tile, paint);
  canvas.restore();
  return b;
}

// Cairo stroking every tile under the clips itself, bytes in the kit's
// order (red and blue of the colour exchanged, as the canvas hands them).
SkBitmap through_cairo(const std::vector<Clip>& clips, const SkMatrix& matrix,
                       const std::vector<SkPath>& tiles, const SkPaint& paint)
{
  SkBitmap b = make();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(b.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(b.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  const cairo_matrix_t m = sk_test::cairo_matrix_of(matrix);
  cairo_set_matrix(cr, &m);
  for (const Clip& c : clips) {
    cairo_new_path(cr);
    sk_test::append_to_cairo(cr, c.path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, c.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  const SkColor color = paint.getColor();
  cairo_set_source_rgba(cr, SkColorGetB(color) / 255.0, SkColorGetG(color) / 255.0,
                        SkColorGetR(color) / 255.0, SkColorGetA(color) / 255.0);
  sk_test::set_cairo_pen(cr, paint);
  for (const SkPath& tile : tiles) {
    cairo_new_path(cr);
    sk_test::append_to_cairo(cr, tile);
    cairo_stroke(cr);
  }
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return b;
}

std::size_t differing_bytes(const SkBitmap& a, const SkBitmap& b)
{
  const auto* p = static_cast<const std::uint8_t*>(a.getPixels());
  const auto* q = static_cast<const std::uint8_t*>(b.getPixels());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.getSize(); ++i)
    n += p[i] != q[i];
  return n;
}

TEST(Sk_canvas_hatch_clip, tile_lattices_come_out_as_cairo_strokes_them_under_the_clips)
{
  SkPath frame = polygon({{10, 10}, {150, 10}, {150, 150}, {10, 150}});
  // The inner square runs the other way: winding leaves it out.
  frame.moveTo(50, 50);
  frame.lineTo(50, 110);
  frame.lineTo(110, 110);
  frame.lineTo(110, 50);
  frame.close();
  SkPath islands = polygon({{12, 14}, {70, 20}, {60, 70}, {15, 66}});
  islands.moveTo(90, 95);
  islands.lineTo(148, 100);
  islands.lineTo(130, 150);
  islands.lineTo(96, 140);
  islands.close();
  SkPath small_stars = star(30, 30, 4, 10, 6, 0);
  add_star(small_stars, 60.3f, 42.7f, 4, 10, 6, 0.3f);
  add_star(small_stars, 101.6f, 77.2f, 4, 10, 6, 1.1f);
  add_star(small_stars, 130.1f, 120.4f, 5, 12, 6, 0.7f);

  const struct {
    const char* name;
    std::vector<Clip> clips;
  } clip_cases[] = {
      {"a large concave star", {{star(80, 80, 28, 74, 6, 0.2f)}}},
      {"a frame with a hole", {{frame}}},
      {"a sliver", {{polygon({{6, 20}, {154, 34}, {6, 27}})}}},
      {"a star off the target's edge", {{star(140, 20, 30, 80, 5, 0.4f)}}},
      {"a self-crossing bow tie", {{polygon({{10, 10}, {150, 150}, {150, 10}, {10, 150}})}}},
      {"two islands", {{islands}}},
      {"small stars", {{small_stars}}},
      {"a star inside a square",
       {{polygon({{4, 4}, {156, 4}, {156, 156}, {4, 156}})}, {star(80, 80, 30, 70, 7, 0)}}},
      {"a star inside a square that crosses it",
       {{polygon({{30, 0}, {130, 0}, {130, 160}, {30, 160}})}, {star(80, 80, 30, 78, 7, 0)}}},
      {"an antialiased square around a star",
       {{polygon({{4.5f, 4.5f}, {155.5f, 4.5f}, {155.5f, 155.5f}, {4.5f, 155.5f}}), true},
        {star(80, 80, 30, 70, 7, 0)}}},
  };
  SkMatrix turned;
  // Turned by 25 degrees about the centre and scaled by 0.8.
  turned.setTranslate(80, 80);
  turned.preRotate(25);
  turned.preScale(0.8f, 0.8f);
  turned.preTranslate(-80, -80);
  SkMatrix shifted;
  shifted.setTranslate(0.5f, 0.25f);
  const struct {
    const char* name;
    SkMatrix matrix;
  } matrices[] = {{"plain", SkMatrix()}, {"turned and scaled", turned}, {"half-pixel", shifted}};
  const Pen pens[] = {
      {"1 px round, opaque", 1, SkPaint::kRound_Cap, SkPaint::kRound_Join,
       SkColorSetARGB(255, 40, 120, 200), false},
      {"2.5 px butt, translucent", 2.5f, SkPaint::kButt_Cap, SkPaint::kMiter_Join,
       SkColorSetARGB(150, 200, 30, 60), false},
      {"hairline, opaque", 0, SkPaint::kRound_Cap, SkPaint::kRound_Join,
       SkColorSetARGB(255, 10, 10, 10), false},
      {"3.5 px square zigzag, mitred, translucent", 3.5f, SkPaint::kSquare_Cap,
       SkPaint::kMiter_Join, SkColorSetARGB(90, 0, 160, 90), true},
      {"2 px round zigzag, bevelled, opaque", 2, SkPaint::kRound_Cap, SkPaint::kBevel_Join,
       SkColorSetARGB(255, 250, 200, 0), true},
  };
  for (const auto& clip : clip_cases)
    for (const auto& matrix : matrices)
      for (const Pen& pen : pens) {
        SCOPED_TRACE(std::string(clip.name) + ", " + matrix.name + ", " + pen.name);
        const std::vector<SkPath> tiles = lattice(clip.clips.back().path.getBounds(), pen.zigzag);
        const SkPaint paint = paint_of(pen);
        const SkBitmap ours = through_canvas(clip.clips, matrix.matrix, tiles, paint);
        const SkBitmap cairo = through_cairo(clip.clips, matrix.matrix, tiles, paint);
        EXPECT_EQ(differing_bytes(ours, cairo), 0u);
      }
}

// A stream of numbers in [0, 1) that is the same on every library.
class Stream {
public:
  explicit Stream(std::uint32_t seed) : state_(seed) {}
  double next()
  {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24);
  }

private:
  std::uint32_t state_;
};

// Short strokes, flat or at any angle, each starting within 3 pixels of
// an edge of the outline (corners given on the device), inside or outside
// it, on float coordinates as paths keep them: close enough that no test
// of distance alone can skip them.
std::vector<SkPath> near_edges(const std::vector<SkPoint>& corners, std::uint32_t seed, int count)
{
  Stream s(seed);
  std::vector<SkPath> strokes;
  const std::size_t n = corners.size();
  for (int i = 0; i < count; ++i) {
    const auto k = std::min(n - 1, std::size_t(s.next() * double(n)));
    const SkPoint a = corners[k], b = corners[(k + 1) % n];
    const double t = s.next(), dx = b.fX - a.fX, dy = b.fY - a.fY;
    const double length = std::max(std::hypot(dx, dy), 1e-9);
    const double off = 6 * s.next() - 3;
    const double x = a.fX + t * dx - off * dy / length, y = a.fY + t * dy + off * dx / length;
    const double reach = s.next() < 0.5 ? 7.5 : 0.1 + 10 * s.next();
    const double angle = s.next() < 0.5 ? 0 : 6.3 * s.next();
    strokes.push_back(sk_test::line(float(x), float(y), float(x + reach * std::cos(angle)),
                                    float(y + reach * std::sin(angle))));
  }
  return strokes;
}

std::vector<SkPoint> corners_of(const SkPath& path)
{
  std::vector<SkPoint> corners;
  SkPath::Iter it(path);
  SkPoint p[4];
  for (SkPath::Verb v; (v = it.next(p)) != SkPath::kDone_Verb;)
    if (v == SkPath::kMove_Verb)
      corners.push_back(p[0]);
    else if (v == SkPath::kLine_Verb && !it.isCloseLine())
      corners.push_back(p[1]);
  return corners;
}

TEST(Sk_canvas_hatch_clip, strokes_about_a_clips_edges_come_out_as_cairo_strokes_them)
{
  // Spikes longer than a tile pass by strokes close to their sides and
  // tips; the edges of an outline that crosses itself mislead Cairo.
  const struct {
    const char* name;
    SkPath path;
    std::vector<SkPath> pinned; // strokes that decided the rule
  } clip_cases[] = {
      {"a star of long thin spikes", star(80, 80, 2, 70, 9, 0.3f), {}},
      {"a star of short spikes", star(80, 80, 6, 30, 13, 1.0f), {}},
      {"small stars", star(40, 40, 4, 10, 6, 0.2f), {}},
      {"a thin sliver", polygon({{8, 40}, {150, 110}, {150, 110.6f}}), {}},
      {"a sliver across the rows", polygon({{70, 6}, {78, 154}, {77.7f, 6}}), {}},
      {"a self-crossing outline",
       polygon({{112.688f, 145.268f},
                {151.326f, 144.210f},
                {135.011f, 116.871f},
                {159.687f, 151.150f},
                {135.436f, 133.421f},
                {153.563f, 107.379f},
                {150.951f, 106.060f},
                {139.011f, 148.151f},
                {106.133f, 137.988f},
                {115.269f, 132.166f}}),
       // Cairo paints this one, whose rows no edge of the outline meets
       // but edges that cross each other pass beside it.
       {sk_test::line(132.472862f, 131.126801f, 132.297167f, 132.733522f)}},
  };
  SkMatrix turned;
  turned.setTranslate(80, 80);
  turned.preRotate(-35);
  turned.preScale(1.3f, 0.7f);
  turned.preTranslate(-80, -80);
  SkMatrix shifted;
  shifted.setTranslate(0.5f, 0.75f);
  const struct {
    const char* name;
    SkMatrix matrix;
  } matrices[] = {{"plain", SkMatrix()}, {"turned and scaled", turned}, {"shifted", shifted}};
  const Pen pens[] = {
      {"1 px round, opaque", 1, SkPaint::kRound_Cap, SkPaint::kRound_Join,
       SkColorSetARGB(255, 40, 120, 200), false},
      {"0.6 px round, translucent", 0.6f, SkPaint::kRound_Cap, SkPaint::kRound_Join,
       SkColorSetARGB(160, 200, 30, 60), false},
      {"2.5 px butt, opaque", 2.5f, SkPaint::kButt_Cap, SkPaint::kMiter_Join,
       SkColorSetARGB(255, 0, 160, 90), false},
      {"hairline, opaque", 0, SkPaint::kRound_Cap, SkPaint::kRound_Join,
       SkColorSetARGB(255, 10, 10, 10), false},
  };
  std::uint32_t seed = 1;
  for (const auto& clip : clip_cases)
    for (const auto& matrix : matrices)
      for (const Pen& pen : pens) {
        SCOPED_TRACE(std::string(clip.name) + ", " + matrix.name + ", " + pen.name);
        std::vector<SkPoint> corners = corners_of(clip.path);
        for (SkPoint& c : corners)
          matrix.matrix.mapXY(c.fX, c.fY, &c);
        SkMatrix inverse;
        ASSERT_TRUE(matrix.matrix.invert(&inverse));
        // Strokes near the edges on the device, drawn in user space.
        std::vector<SkPath> strokes;
        for (const SkPath& p : near_edges(corners, seed++, 1500)) {
          SkPoint a, b;
          inverse.mapXY(p.points()[0].fX, p.points()[0].fY, &a);
          inverse.mapXY(p.points()[1].fX, p.points()[1].fY, &b);
          strokes.push_back(sk_test::line(a.fX, a.fY, b.fX, b.fY));
        }
        strokes.insert(strokes.end(), clip.pinned.begin(), clip.pinned.end());
        const std::vector<Clip> clips = {{clip.path}};
        const SkPaint paint = paint_of(pen);
        const SkBitmap ours = through_canvas(clips, matrix.matrix, strokes, paint);
        const SkBitmap cairo = through_cairo(clips, matrix.matrix, strokes, paint);
        EXPECT_EQ(differing_bytes(ours, cairo), 0u);
      }
}

// A wide stroke whose caps reach over the top of a clip of thin spikes:
// Cairo cuts the stroke's pixels short at the clip's bounds, so its mask
// starts a column later, next to a spike's tip, and paints there.
TEST(Sk_canvas_hatch_clip, a_wide_stroke_over_a_clips_top_comes_out_as_cairo_strokes_it)
{
  const SkPath clip = polygon({{137.268902f, 133.964578f},
                               {130.85038f, 134.65803f},
                               {137.219391f, 133.602569f},
                               {131.856776f, 130.008037f},
                               {137.414159f, 133.293429f},
                               {135.616678f, 127.092835f},
                               {137.762071f, 133.181808f},
                               {140.370786f, 127.276479f},
                               {138.100336f, 133.319935f},
                               {143.894599f, 130.47304f},
                               {138.270675f, 133.643179f},
                               {144.539287f, 135.186811f},
                               {138.193386f, 134.00029f},
                               {142.003193f, 139.212167f},
                               {137.904632f, 134.224172f},
                               {137.472983f, 140.665599f},
                               {137.539525f, 134.210069f},
                               {133.068393f, 138.86703f}});
  const SkPath stroke = sk_test::line(139.718262f, 125.682541f, 147.218262f, 125.682541f);
  const SkColor blue = SkColorSetARGB(255, 40, 120, 200);
  const Pen pen{"2.98 px round",      2.9778197f, SkPaint::kRound_Cap,
                SkPaint::kRound_Join, blue,       false};
  const std::vector<Clip> clips = {{clip}};
  const SkPaint paint = paint_of(pen);
  const SkBitmap ours = through_canvas(clips, SkMatrix(), {stroke}, paint);
  const SkBitmap cairo = through_cairo(clips, SkMatrix(), {stroke}, paint);
  EXPECT_EQ(differing_bytes(ours, cairo), 0u);
}

} // namespace
