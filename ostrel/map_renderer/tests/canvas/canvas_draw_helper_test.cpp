// Canvas draw helper: path building (pixel cells, collapsed parts, values
// that are not finite), strokes and their checks, colour and highlight
// rules, stroke batches, recording, the clip stack, pattern phase across a
// pan, images and the rasterisation of point symbols.
#include "map_renderer/canvas_draw_helper.h"

#include "canvas_test_support.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/symbol.h"
#include "common/exception.h"
#include "geometry/point.h"
#include "hal/image_argb_32.h"
#include "platform/sk_recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Cim_rasterizer::Cap_type;
using Cim_rasterizer::Color_RGBA;
using Cim_rasterizer::Join_type;
using Geometry::Polygon;
using Geometry::Polyline;
using Dl = Display_list;

const Color_RGBA red{255, 0, 0, 255};
const Color_RGBA blue{0, 0, 255, 255};
const Color_RGBA white{255, 255, 255, 255};

// A helper drawing geometry (x, y) at pixel (x, height - y).
struct Fixture {
  // The canvas is built on the bitmap, so the bitmap has to stay declared before it: members are
  // initialised in declaration order.
  SkBitmap bitmap;
  std::shared_ptr<SkRecordingCanvas> canvas;
  Canvas_draw_helper helper;

  // Antialiasing is off by default, so tests can count covered pixels and compare colours exactly.
  explicit Fixture(int w = 16, int h = 16, bool aa = false)
      : bitmap(make_bitmap(w, h)), canvas(std::make_shared<SkRecordingCanvas>(bitmap)), helper(aa)
  {
    // A scale of -1 in y with the anchor at the bottom edge turns y upwards: in a 16 pixel bitmap,
    // y = 4.2 lands at 16 - 4.2 = 11.8, in pixel row 11.
    helper.set_device_scale(1, -1);
    helper.set_device_anchor(0, h);
    helper.set_canvas(canvas);
  }
};

// Lists the verbs of a path without the closing kDone_Verb, so a test can compare the shape of a
// path apart from its coordinates.
std::vector<SkPath::Verb> verbs(const SkPath& path)
{
  std::vector<SkPath::Verb> out;
  SkPath::Iter it(path);
  SkPoint p[4];
  for (SkPath::Verb v; (v = it.next(p)) != SkPath::kDone_Verb;)
    out.push_back(v);
  return out;
}

TEST(Canvas_draw_helper, path_keeps_one_vertex_per_pixel_cell)
{
  const auto M = SkPath::kMove_Verb, L = SkPath::kLine_Verb;
  struct Case {
    const char* name;
    Polyline line;
    std::vector<SkPath::Verb> expected;
  } cases[] = {
      {"all in one pixel: move and zero-length line",
       make_path<Polyline>({{{1.1, 1.1}, {1.5, 1.2}, {1.9, 1.9}}}),
       {M, L}},
      {"a later collapsed part gets its own zero-length line",
       make_path<Polyline>({{{0, 0}, {5, 5}}, {{8.1, 8.1}, {8.2, 8.3}}}),
       {M, L, M, L}},
      {"runs inside a cell are dropped",
       make_path<Polyline>({{{0.1, 0.1}, {0.5, 0.5}, {3.5, 0.5}, {3.6, 0.4}, {6, 0}}}),
       {M, L, L}},
      {"a vertex that is not finite ends the contour",
       make_path<Polyline>({{{0, 0}, {4, 0}, {NAN, 1}, {8, 8}}}),
       {M, L}},
      {"huge coordinates compare as floats",
       make_path<Polyline>({{{1e20, 0}, {3e20, 0}, {-1e30, 5}}}),
       {M, L, L}},
  };
  // The identity transformation makes geometry units pixels. In the "runs inside a cell" case
  // (0.5, 0.5) shares cell (0, 0) with the start and (3.6, 0.4) shares cell (3, 0) with the vertex
  // before it, which leaves a move and two lines.
  for (const Case& c : cases) {
    SkPath path;
    ASSERT_TRUE(Canvas_draw_helper::geometry_to_path(path, c.line, Geometry::Transformation_2D()))
        << c.name;
    EXPECT_EQ(verbs(path), c.expected) << c.name;
  }
  // Empty geometry returns false and must leave the caller's path as it was, here with its single
  // point.
  SkPath untouched;
  untouched.moveTo(1, 1);
  EXPECT_FALSE(
      Canvas_draw_helper::geometry_to_path(untouched, Polyline(), Geometry::Transformation_2D()));
  EXPECT_EQ(untouched.countPoints(), 1);
}

TEST(Canvas_draw_helper, collapsed_round_capped_stroke_marks_a_dot)
{
  Fixture f;
  // Both ends fall in pixel (4, 11), so the path is a move and a zero-length line; the round cap
  // is what makes it visible, as a dot about 3 pixels across.
  f.helper.draw_stroke(make_path<Polyline>({{{4.2, 4.2}, {4.6, 4.4}}}), 3, Cap_type::Round,
                       Join_type::Round, red);
  EXPECT_GT(count_alpha(f.bitmap), 4);
  EXPECT_EQ(pixel(f.bitmap, 4, 11), (Rgba{255, 0, 0, 255}));
}

TEST(Canvas_draw_helper, stroke_width_checks_and_floor)
{
  // NaN is in the list because it is neither above nor below zero: a check written as width <= 0
  // would let it through.
  for (double bad : {0.0, -1.0, double(NAN)}) {
    Fixture f;
    try {
      f.helper.draw_stroke(make_path<Polyline>({{{1, 1}, {9, 1}}}), bad, Cap_type::Butt,
                           Join_type::Miter, red);
      ADD_FAILURE() << "no exception for width " << bad;
    } catch (const Common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid stroke width.");
      EXPECT_EQ(e.component(), 11u);
    }
    // The width is rejected before anything reaches the canvas, so a failed call leaves no partial
    // drawing.
    EXPECT_TRUE(f.canvas->calls().empty());
  }
  Fixture f;
  // y = 8.5 is the middle of a pixel row, so a stroke one pixel wide covers that row alone, and
  // butt caps add nothing to the 8 pixels from x = 2 to x = 10.
  f.helper.draw_stroke(make_path<Polyline>({{{2, 8.5}, {10, 8.5}}}), 0.4, Cap_type::Butt,
                       Join_type::Miter, red);
  EXPECT_EQ(count_alpha(f.bitmap), 8) << "0.4 px is drawn one pixel wide";
}

TEST(Canvas_draw_helper, stroke_caps_reach_the_paint)
{
  struct Case {
    Cap_type cap;
    SkPaint::Cap expected;
  } cases[] = {{Cap_type::Butt, SkPaint::kButt_Cap},
               {Cap_type::Round, SkPaint::kRound_Cap},
               {Cap_type::Square, SkPaint::kSquare_Cap},
               {Cap_type::HollowButt, SkPaint::kButt_Cap},
               {Cap_type::HollowFlat, SkPaint::kButt_Cap}};
  // Both hollow caps end up as butt caps in the paint. The join is the same in every case, so it
  // shows that the cap does not disturb it.
  for (const Case& c : cases) {
    Fixture f;
    f.helper.draw_stroke(make_path<Polyline>({{{1, 1}, {9, 1}}}), 2, c.cap, Join_type::Bevel, red);
    ASSERT_EQ(f.canvas->calls().size(), 1u);
    EXPECT_EQ(f.canvas->calls()[0].paint.getStrokeCap(), c.expected) << int(c.cap);
    EXPECT_EQ(f.canvas->calls()[0].paint.getStrokeJoin(), SkPaint::kBevel_Join);
  }
}

TEST(Canvas_draw_helper, override_colour_and_null_symbol)
{
  const auto square = make_path<Polygon>({{{2, 2}, {2, 6}, {6, 6}, {6, 2}}});
  const auto line = make_path<Polyline>({{{1, 10}, {12, 10}}});
  {
    Fixture f;
    // The override replaces the colour of fills and strokes alike, whatever colour the call
    // passes.
    f.helper.m_override_color = white;
    f.helper.draw_solid_fill(square, red);
    f.helper.draw_stroke(line, 2, Cap_type::Butt, Join_type::Miter, blue);
    ASSERT_EQ(f.canvas->calls().size(), 2u);
    EXPECT_EQ(f.canvas->calls()[0].paint.getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(f.canvas->calls()[1].paint.getColor(), 0xFFFFFFFFu);
    f.helper.m_rasterizing = true; // marker images keep their colours
    f.helper.draw_solid_fill(square, red);
    EXPECT_EQ(f.canvas->calls()[2].paint.getColor(), 0xFFFF0000u);
  }
  // A null symbol draws nothing unless it is selected; then it takes the highlight colour, and an
  // override colour wins over that. A default-constructed override colour counts as no override.
  struct Case {
    bool selected;
    Color_RGBA override_color;
    int calls;
    SkColor colour;
  } cases[] = {{false, {}, 0, 0}, {true, {}, 1, 0xFF00FF00}, {true, white, 1, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    Fixture f;
    f.helper.m_null_symbol = true;
    f.helper.m_selected = c.selected;
    f.helper.m_highlight_color = {0, 255, 0, 255};
    f.helper.m_override_color = c.override_color;
    f.helper.draw_stroke(line, 2, Cap_type::Butt, Join_type::Miter, blue);
    // The size is asserted first because the colour check below indexes the first call.
    ASSERT_EQ(int(f.canvas->calls().size()), c.calls);
    if (c.calls) {
      EXPECT_EQ(f.canvas->calls()[0].paint.getColor(), c.colour);
    }
  }
}

// A batch draws one path per run of strokes with the same paint: a stroke
// that changes any part of the paint, or the highlight, starts a path of
// its own with the paint it would have alone, also when it goes back to a
// paint the batch had before.
TEST(Canvas_draw_helper, a_stroke_batch_starts_a_path_whenever_the_paint_changes)
{
  struct Stroke {
    double width;
    Cap_type cap;
    Join_type join;
    Color_RGBA color;
    Color_RGBA override_color;
    bool round_caps;
    bool selected;
  };
  const Stroke base{2, Cap_type::Butt, Join_type::Miter, red, {}, false, false};
  // Copies the base stroke and changes one thing, so each case tests a single part of the paint.
  auto with = [&](auto change) {
    Stroke s = base;
    change(s);
    return s;
  };
  // The pattern base, changed, base gives 3 paths when the change matters, since the return to the
  // first paint does not join the first path. It gives 1 when both strokes reach the same paint:
  // widths 0.5 and 1 are both drawn one pixel wide.
  const struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    std::size_t paths;
  } cases[] = {
      {"one paint", {base, base, base}, 1},
      {"a hollow cap draws as butt",
       {base, with([](Stroke& s) { s.cap = Cap_type::HollowButt; }), base},
       1},
      {"width", {base, with([](Stroke& s) { s.width = 3; }), base}, 3},
      {"width below the floor",
       {with([](Stroke& s) { s.width = 0.5; }), with([](Stroke& s) { s.width = 1; })},
       1},
      {"colour", {base, with([](Stroke& s) { s.color = blue; }), base}, 3},
      {"override colour", {base, with([](Stroke& s) { s.override_color = white; }), base}, 3},
      {"cap", {base, with([](Stroke& s) { s.cap = Cap_type::Square; }), base}, 3},
      {"join", {base, with([](Stroke& s) { s.join = Join_type::Round; }), base}, 3},
      {"round caps for hit tests", {base, with([](Stroke& s) { s.round_caps = true; }), base}, 3},
      {"highlight", {base, with([](Stroke& s) { s.selected = true; }), base}, 3},
  };
  const auto dash = make_path<Polyline>({{{1, 4}, {6, 4}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same strokes go to both helpers. The one without a batch draws each at once, and so
    // supplies the paint that a stroke has on its own.
    Fixture batched, alone;
    for (Fixture* f : {&batched, &alone}) {
      f->helper.m_highlight_width = 2;
      f->helper.m_highlight_color = {0, 255, 0, 255};
      f->helper.set_use_highlighter(true);
    }
    batched.helper.begin_stroke_batch();
    std::vector<SkPaint> expected;
    // The selection is tracked beside the paint because a stroke that differs only in being
    // highlighted must also start a new path, even if the paints compare equal.
    bool last_selected = false;
    for (const Stroke& s : c.strokes) {
      for (Fixture* f : {&batched, &alone}) {
        f->helper.m_override_color = s.override_color;
        f->helper.m_round_caps = s.round_caps;
        f->helper.m_selected = s.selected;
        f->helper.draw_stroke(dash, s.width, s.cap, s.join, s.color);
      }
      const SkPaint& paint = alone.canvas->calls().back().paint;
      // Rebuilds the expected runs from the single strokes: a new entry is added only where the
      // paint or the selection differs from the stroke just before, not from any earlier one.
      if (expected.empty() || !(expected.back() == paint) || s.selected != last_selected)
        expected.push_back(paint);
      last_selected = s.selected;
    }
    // No change of paint follows the last run, so the calls are counted only after the batch is
    // closed.
    batched.helper.end_stroke_batch();
    // The first check holds the table's count against the strokes drawn alone, the second against
    // the batch. Both assert, because the loop below indexes both lists up to that count.
    ASSERT_EQ(expected.size(), c.paths);
    ASSERT_EQ(batched.canvas->calls().size(), c.paths);
    for (std::size_t i = 0; i < c.paths; ++i)
      EXPECT_TRUE(batched.canvas->calls()[i].paint == expected[i]) << i;
  }
}

template <typename T>
int count_items(const std::deque<std::shared_ptr<Dl::Item>>& items)
{
  int n = 0;
  // The cast gives null for items of other types, so each match adds 1.
  for (const auto& i : items)
    n += dynamic_cast<const T*>(i.get()) != nullptr;
  return n;
}

TEST(Canvas_draw_helper, recording_files_items_by_level_with_highlights)
{
  Fixture f;
  f.helper.set_use_display_list(true);
  f.helper.m_selected = true;
  f.helper.m_highlight_width = 2;
  f.helper.m_highlight_color = {0, 255, 0, 255};
  const auto square = make_path<Polygon>({{{2, 2}, {2, 6}, {6, 6}, {6, 2}}});
  // Items are filed under the level set at the time of the draw call, so the level has to be set
  // before each group of calls.
  f.helper.m_drawing_level = 2;
  f.helper.draw_solid_fill(square, red); // fills not highlighted: no mark
  f.helper.draw_solid_fill(square, red); // same style again: dropped
  f.helper.m_drawing_level = 5;
  f.helper.draw_stroke(square, 1, Cap_type::Butt, Join_type::Miter, blue);
  const auto& fills = f.helper.display_list()->items(2);
  EXPECT_EQ(count_items<Dl::Style>(fills), 1);
  EXPECT_EQ(count_items<Dl::Shape>(fills), 2);
  EXPECT_EQ(count_items<Dl::Highlight>(fills), 0);
  const auto& strokes = f.helper.display_list()->items(5);
  // The highlight mark comes first, ahead of the other items of the stroke it applies to.
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_TRUE(dynamic_cast<const Dl::Highlight*>(strokes[0].get()));
  EXPECT_TRUE(f.canvas->calls().empty()) << "nothing drawn before the replay";

  f.helper.replay_display_list(Flag_cancelable());
  // Fills of level 2, then strokes of level 5, then the halo of the stroke,
  // which shows around the square in the highlight colour.
  EXPECT_EQ(f.canvas->ops(), "drawPath drawPath drawPath drawBitmap");
  // The square covers pixels 2 to 6 across and 10 to 14 down, so (8, 8) lies outside it, two
  // pixels away both ways. Green without red there can only come from the halo.
  EXPECT_GT(pixel(f.bitmap, 8, 8)[1], 0);
  EXPECT_EQ(pixel(f.bitmap, 8, 8)[0], 0);
}

TEST(Canvas_draw_helper, direct_drawing_with_highlighter_halo)
{
  Fixture f(24, 24);
  f.helper.m_highlight_width = 3;
  f.helper.m_highlight_color = {0, 255, 0, 255};
  f.helper.set_use_highlighter(true);
  ASSERT_TRUE(f.helper.highlighter());
  f.helper.m_selected = true;
  // Selection alone does not highlight fills; this flag has to be set as well.
  f.helper.m_highlight_fills = true;
  f.helper.draw_solid_fill(make_path<Polygon>({{{8, 8}, {8, 14}, {14, 14}, {14, 8}}}), red);
  // The bounds are in device pixels: y from 8 to 14 becomes 24 - 14 = 10 to 24 - 8 = 16. They hold
  // the square itself, without the 3 pixels of the halo.
  EXPECT_EQ(f.helper.highlight_bounds(), SkRect::MakeLTRB(8, 10, 14, 16));
  // The fill was already drawn directly; the replay call is still needed here, as the halo is
  // checked after it. Pixel (6, 12) is just left of the square, while (10, 12) inside keeps its
  // own red.
  f.helper.replay_display_list(Flag_cancelable());
  EXPECT_GT(pixel(f.bitmap, 6, 12)[1], 0);
  EXPECT_EQ(pixel(f.bitmap, 10, 12), (Rgba{255, 0, 0, 255}));

  // Asking for the highlighter on a helper that has no canvas leaves it without one.
  Canvas_draw_helper no_canvas(false);
  no_canvas.set_use_highlighter(true);
  EXPECT_FALSE(no_canvas.highlighter());
}

// Direct drawing builds every item's path in the same storage: an item
// with no geometry draws nothing rather than the item before it, and each
// drawn path holds only its own item's points.
TEST(Canvas_draw_helper, direct_drawing_draws_each_item_once)
{
  Fixture f;
  f.helper.draw_stroke(make_path<Polyline>({{{1, 1}, {9, 1}, {9, 9}}}), 2, Cap_type::Round,
                       Join_type::Round, red);
  f.helper.draw_solid_fill(Polygon(), red);
  f.helper.draw_stroke(Polyline(), 2, Cap_type::Round, Join_type::Round, red);
  f.helper.draw_solid_fill(make_path<Polygon>({{{2, 2}, {2, 6}, {6, 6}}}), blue);
  const auto& calls = f.canvas->calls();
  ASSERT_EQ(calls.size(), 2u);
  // Three points for the bent line and three for the triangle. Points left over from the line
  // would make the second count 6.
  EXPECT_EQ(calls[0].path.countPoints(), 3);
  EXPECT_EQ(calls[1].path.countPoints(), 3);
  EXPECT_EQ(calls[1].paint.getStyle(), SkPaint::kFill_Style);
}
TEST(Canvas_draw_helper, clip_envelope_with_wrap_width)
{
  // The wrap width holds one side at half its value. With 400, left -300 becomes -200 and right
  // stays at 300; with left at -100, right goes from 300 to 200. A wrap of 0 leaves both sides
  // alone.
  struct Case {
    const char* name;
    Geometry::Envelope_2D envelope;
    double wrap;
    std::vector<float> clip; // left, right in device pixels, or empty
  } cases[] = {
      {"left side held", {-300, 0, 300, 10}, 400, {-200, 300}},
      {"right side held", {-100, 0, 300, 10}, 400, {-100, 200}},
      {"no wrap", {-300, 0, 300, 10}, 0, {-300, 300}},
      {"empty", {5, 0, 5, 10}, 0, {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.helper.push_clip_path(c.envelope, c.wrap);
    // An envelope without width pushes no clip and saves nothing, so the pops below must not
    // restore either.
    if (c.clip.empty()) {
      EXPECT_TRUE(f.canvas->calls().empty()) << c.name;
    } else {
      ASSERT_EQ(f.canvas->ops(), "save clipPath") << c.name;
      // Arguments 0 and 2 are the left and right edges; x is neither scaled nor flipped by the
      // fixture, so they equal the geometry values.
      EXPECT_EQ(f.canvas->calls()[1].args[0], c.clip[0]) << c.name;
      EXPECT_EQ(f.canvas->calls()[1].args[2], c.clip[1]) << c.name;
    }
    f.helper.pop_clip_path();
    f.helper.pop_clip_path(); // one pop too many does nothing
    // A save count of 1 is the canvas's base state, so pushes and pops balanced out.
    EXPECT_EQ(f.canvas->getSaveCount(), 1) << c.name;
    EXPECT_EQ(f.canvas->ops(), c.clip.empty() ? "" : "save clipPath restore") << c.name;
  }
  Fixture rec;
  rec.helper.set_use_display_list(true);
  rec.helper.m_drawing_level = 3;
  rec.helper.push_clip_path(Geometry::Envelope_2D(0, 0, 5, 5), 0);
  rec.helper.pop_clip_path();
  const auto& items = rec.helper.display_list()->items(3);
  // When recording, the pop is filed as an item too: a clip with an empty path, which stands for
  // the end of the clip during the replay.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(static_cast<const Dl::Clip&>(*items[1]).m_path.isEmpty());
}

namespace Cim = Cim_rasterizer;

// A vector marker of red squares given in points.
std::shared_ptr<Cim::Vector_marker> red_marker(const std::vector<Geometry::Envelope_2D>& squares)
{
  auto marker = std::make_shared<Cim::Vector_marker>();
  // All squares share one fill symbol.
  auto fill = std::make_shared<Cim::Symbol>();
  fill->add_layer(std::make_shared<Cim::Fill_layer>(std::make_shared<Cim::Solid_pattern>(red)));
  for (const auto& e : squares) {
    auto square = std::make_shared<Polygon>();
    square->add_envelope(e, false);
    marker->add_graphic(square, fill);
  }
  return marker;
}

std::shared_ptr<Cim::Symbol> symbol_of_marker(const std::shared_ptr<Cim::Marker>& marker)
{
  auto layer = std::make_shared<Cim::Marker_layer>();
  layer->m_marker = marker;
  auto symbol = std::make_shared<Cim::Symbol>();
  symbol->add_layer(layer);
  return symbol;
}

// A 4 x 4 point tile, its left half red.
std::shared_ptr<Cim::Vector_marker> half_tile()
{
  auto marker = red_marker({{-2, -2, 0, 2}});
  // The frame and envelope are given in full because the graphic covers only x from -2 to 0; the
  // empty right half has to count as part of the tile.
  marker->m_frame = Geometry::Envelope_2D(-2, -2, 2, 2);
  marker->set_envelope(marker->m_frame);
  return marker;
}

TEST(Canvas_draw_helper, pattern_stays_put_in_geometry_when_the_map_pans)
{
  // A tile of 4 px, its left half red; the view pans by half a tile (2
  // geometry units).
  auto marker = half_tile();
  Rgba at_geometry_x[2][12];
  for (int pan : {0, 1}) {
    Fixture f(12, 4);
    f.helper.set_world_anchor(Geometry::Point_2D(2.0 * pan, 0));
    // The polygon reaches well past the view on both sides, so the 12 pixel wide bitmap is filled
    // with pattern in both pans.
    f.helper.draw_textured_fill(make_path<Polygon>({{{-10, 0}, {-10, 4}, {30, 4}, {30, 0}}}),
                                marker, 0);
    for (int gx = 0; gx < 8; ++gx) // geometry x gx shows at pixel gx - 2 pan
      at_geometry_x[pan][gx] = pixel(f.bitmap, gx + 2 - 2 * pan, 2);
  }
  int reds = 0;
  for (int gx = 0; gx < 8; ++gx) {
    EXPECT_EQ(at_geometry_x[0][gx], at_geometry_x[1][gx]) << gx;
    reds += at_geometry_x[0][gx][0] == 255;
  }
  // Eight columns hold two tiles of 4 pixels with 2 red ones each. Without this count, two blank
  // images would also pass the comparison.
  EXPECT_EQ(reds, 4);

  // Under a transformation without inverse the pattern has no phase.
  Fixture singular;
  // A y scale of 0 flattens the plane, so the transformation cannot be inverted and the fill draws
  // nothing.
  singular.helper.set_device_scale(1, 0);
  singular.helper.draw_textured_fill(make_path<Polygon>({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}}), marker,
                                     0);
  EXPECT_TRUE(singular.canvas->calls().empty());
}

TEST(Canvas_draw_helper, symbol_images_are_sized_from_their_extent)
{
  // For 9.2 by 4.0000005 the bitmap is 12 by 6: the 9.2 needs ten whole pixels plus a border,
  // while the excess of 0.0000005 is dropped and buys no extra row. In the second case the centre
  // (0.5, -0.5) rounds to (1, 0).
  struct Case {
    const char* name;
    Geometry::Envelope_2D extent;
    int bw, bh;
    double width, height, cx, cy;
  } cases[] = {
      {"border", {0, 0, 9.2, 4.0000005}, 12, 6, 9.2, 4, 5, 2},
      {"centre rounds half up", {-1, -1.5, 2, 0.5}, 6, 4, 3, 2, 1, 0},
  };
  // The marker has an envelope but no graphics, so the image size can only come from the extent.
  const auto sized = [](const Geometry::Envelope_2D& e) {
    auto marker = std::make_shared<Cim::Vector_marker>();
    marker->set_envelope(e);
    return symbol_of_marker(marker);
  };
  for (const Case& c : cases) {
    Canvas_draw_helper h(false);
    auto image = h.rasterize_symbol(sized(c.extent));
    // Asserted because the checks below read through both pointers.
    ASSERT_TRUE(image && image->image) << c.name;
    EXPECT_EQ(image->image->width(), c.bw) << c.name;
    EXPECT_EQ(image->image->height(), c.bh) << c.name;
    EXPECT_NEAR(image->width, c.width, 1e-9) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    EXPECT_EQ(image->anchor_x, c.cx) << c.name;
    EXPECT_EQ(image->anchor_y, c.cy) << c.name;
  }
  Canvas_draw_helper h(false);
  EXPECT_FALSE(h.rasterize_symbol(std::make_shared<Cim::Symbol>())) << "empty extent: no image";
  // Too large for an image: the symbol is drawn as it is instead.
  EXPECT_FALSE(h.rasterize_symbol(sized(Geometry::Envelope_2D(0, 0, 1e9, 1e9))));
  Canvas_draw_helper direct(false);
  // With direct layers set there is no image even for a small symbol that would otherwise get one.
  direct.set_direct_layers(true);
  EXPECT_FALSE(direct.rasterize_symbol(sized(Geometry::Envelope_2D(0, 0, 4, 4))));
}

TEST(Canvas_draw_helper, rasterised_marker_is_drawn_at_its_point_with_offset)
{
  // A 2 x 2 point red square below and left of the point.
  auto symbol = symbol_of_marker(red_marker({{-2, -2, 0, 0}}));
  // At scale 2 the marker's 2 points become 4 pixels, while the point itself stays at pixel (10,
  // 22), so only the symbol grows.
  for (double scale : {1.0, 2.0}) {
    Fixture f(32, 32);
    f.helper.set_device_scale(scale, -scale);
    f.helper.set_geom_units_per_point(scale); // geometry stays one unit a pixel
    f.helper.draw(symbol, std::make_shared<Geometry::Point>(10.0, 10.0));
    ASSERT_EQ(f.canvas->ops(), "drawBitmap") << "point symbols go through their image";
    // The red square lies below and left of the point, pixel (10, 22).
    const int s = int(scale);
    // At scale 2 this is pixel (8, 23), inside the square's x from 6 to 10 and y from 22 to 26.
    // The two checks after it look right of the point and above it, where an image with a wrong
    // anchor or a flipped y would show.
    EXPECT_EQ(pixel(f.bitmap, 10 - s, 22 + s - 1), (Rgba{255, 0, 0, 255})) << scale;
    EXPECT_EQ(pixel(f.bitmap, 10 + s, 22 + s - 1)[3], 0) << scale;
    EXPECT_EQ(pixel(f.bitmap, 10 - s, 22 - s)[3], 0) << scale;

    // An offset of (3, 4) points moves an image by 3 h and 4 h pixels.
    auto image = f.helper.rasterize_symbol(symbol);
    ASSERT_TRUE(image);
    Cim_rasterizer::Symbol_draw_helper::Placement placement;
    // The placement uses the same point as the first draw, so the anchor cancels out in the
    // differences below and only the offset remains.
    placement.x = 10, placement.y = 10, placement.offset_x = 3, placement.offset_y = 4;
    f.helper.draw_image(image, placement);
    const auto& calls = f.canvas->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[1].args[0] - calls[0].args[0], float(3 * scale));
    // The sign flips because y offsets point up while device rows run down: at scale 2 the image
    // moves 6 pixels right and 8 up.
    EXPECT_FLOAT_EQ(calls[1].args[1] - calls[0].args[1], float(-4 * scale));
  }
}

} // namespace
