// Display list: level order of the replay, the dropping of repeated styles,
// highlight marks, the balance of saves a key makes, cancellation, and the
// halo of the highlighter against an independent dilation and blur.
#include "map_renderer/display_list.h"

#include "canvas_test_support.h"

#include "platform/sk_recording_canvas.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Wexo_ostrel::Cim_rasterizer::Color_RGBA;
using Dl = Display_list;

// Builds small display lists out of styles, rectangles, clips, transforms and highlight marks,
// replays them onto bitmaps of a few pixels, and checks either the calls a recording canvas kept
// or the pixels left behind. The highlighter tests go round the list: they draw a mask into the
// highlighter's own canvas, call output, and compare the alpha of the halo with a table or with
// hand-worked values. The order matters there, since the mask must be complete before output,
// which works once per highlighter.
std::shared_ptr<Dl::Style> style(SkColor color, SkPaint::Style s = SkPaint::kFill_Style)
{
  auto item = std::make_shared<Dl::Style>();
  item->m_paint.setColor(color);
  item->m_paint.setStyle(s);
  return item;
}

// The edges are left, top, right, bottom. On whole numbers the right and bottom pixels are left
// out: rect(1, 1, 3, 3) covers pixels 1 and 2 each way.
std::shared_ptr<Dl::Shape> rect(float l, float t, float r, float b)
{
  auto item = std::make_shared<Dl::Shape>();
  item->m_path.addRect(SkRect::MakeLTRB(l, t, r, b));
  return item;
}

// Takes over the path of a rectangle. A Clip made without this helper has an empty path, which the
// restore case further down relies on.
std::shared_ptr<Dl::Clip> clip(float l, float t, float r, float b)
{
  auto item = std::make_shared<Dl::Clip>();
  item->m_path = rect(l, t, r, b)->m_path;
  return item;
}

const Color_RGBA red{255, 0, 0, 255};

TEST(Display_list, replays_keys_in_ascending_order_each_in_append_order)
{
  // Keys go in as 3, -1, 0 so that insertion order and ascending order differ, and a negative key
  // has to sort before zero.
  Dl list;
  list.add_item(3, style(0xFF000003));
  list.add_item(3, rect(0, 0, 1, 1));
  list.add_item(-1, style(0xFF0000F1));
  list.add_item(-1, rect(0, 0, 1, 1));
  list.add_item(-1, rect(1, 0, 2, 1));
  list.add_item(0, style(0xFF000000));
  list.add_item(0, rect(0, 0, 1, 1));
  SkBitmap b = make_bitmap(4, 4);
  SkRecordingCanvas canvas(b);
  Flag_cancelable running;
  list.replay(canvas, red, 2, running);
  // Colour names the key and the first recorded argument the shape within it: the two rectangles
  // of key -1 have left edges 0 and 1, so swapping them would show.
  std::vector<std::pair<SkColor, float>> drawn;
  for (const auto& c : canvas.calls())
    drawn.emplace_back(c.paint.getColor(), c.args[0]);
  const std::vector<std::pair<SkColor, float>> expected = {
      {0xFF0000F1, 0}, {0xFF0000F1, 1}, {0xFF000000, 0}, {0xFF000003, 0}};
  EXPECT_EQ(drawn, expected);
}

TEST(Display_list, equal_style_is_dropped_per_key_only)
{
  Dl list;
  list.add_item(0, style(0xFFFF0000));
  list.add_item(0, rect(0, 0, 1, 1));
  list.add_item(0, style(0xFFFF0000)); // same paint: dropped despite the shape between
  list.add_item(0, rect(0, 0, 1, 1));
  list.add_item(1, style(0xFFFF0000)); // another key keeps its own
  list.add_item(0, style(0xFF00FF00));
  list.add_item(0, style(0xFFFF0000)); // no longer equal to the last one
  // Six items were added to key 0 and one was dropped: style, rect, rect, green, red again remain.
  // A comparison with all earlier styles instead of the last one would give 4.
  EXPECT_EQ(list.items(0).size(), 5u);
  EXPECT_EQ(list.items(1).size(), 1u);
}

TEST(Display_list, key_starting_with_shape_uses_default_paint)
{
  Dl list;
  list.add_item(0, style(0xFFFF0000, SkPaint::kStroke_Style));
  list.add_item(0, rect(0, 0, 1, 1));
  // Key 1 has no style of its own. The red stroke of key 0 must not carry over to it, so the
  // recorded paint has to equal a fresh SkPaint, an opaque black fill.
  list.add_item(1, rect(0, 0, 2, 2));
  SkBitmap b = make_bitmap(4, 4);
  SkRecordingCanvas canvas(b);
  list.replay(canvas, red, 2, Flag_cancelable());
  ASSERT_EQ(canvas.calls().size(), 2u);
  EXPECT_EQ(canvas.calls()[1].paint, SkPaint());
  EXPECT_EQ(pixel(b, 1, 1), (Rgba{0, 0, 0, 255}));
}

TEST(Display_list, saves_are_balanced_per_key)
{
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<Dl::Item>> items;
  };
  SkMatrix rotation;
  rotation.setRotate(30);
  auto turn = std::make_shared<Dl::Transform>();
  turn->m_matrix = rotation;
  // The first case closes its transform itself, the second has nothing open to close, and the last
  // two end with a clip or transform still in force, which the replay has to undo.
  const Case cases[] = {
      {"transform then identity", {turn, std::make_shared<Dl::Transform>(), rect(0, 0, 1, 1)}},
      {"restore without save", {std::make_shared<Dl::Clip>(), std::make_shared<Dl::Transform>()}},
      {"clip left open", {clip(0, 0, 1, 1), rect(0, 0, 4, 4)}},
      {"transform left open", {turn, rect(0, 0, 1, 1)}},
  };
  for (const Case& c : cases) {
    Dl list;
    for (const auto& item : c.items)
      list.add_item(0, item);
    SkBitmap b = make_bitmap(8, 8);
    SkRecordingCanvas canvas(b);
    // The caller's own save and clip are in place first, so a replay that restores once too often
    // would lower the save count below the one noted here, and one that restores too seldom would
    // raise it.
    canvas.save();
    canvas.clipPath(rect(0, 0, 8, 8)->m_path);
    const int before = canvas.getSaveCount();
    list.replay(canvas, red, 2, Flag_cancelable());
    EXPECT_EQ(canvas.getSaveCount(), before) << c.name;
    EXPECT_TRUE(canvas.getTotalMatrix().isIdentity()) << c.name;
    // The caller's canvas draws where it drew before the replay.
    SkPaint white;
    // A leaked 1 by 1 clip would keep this square from showing. A leaked turn of 30 degrees would
    // move it off the tested pixel: the centre (7.5, 7.5) turned back is about (10.2, 2.7),
    // outside 6 to 8.
    white.setColor(0xFFFFFFFF);
    canvas.drawRect(SkRect::MakeLTRB(6, 6, 8, 8), white);
    EXPECT_EQ(pixel(b, 7, 7), (Rgba{255, 255, 255, 255})) << c.name;
  }
}

TEST(Display_list, cancelled_replay_draws_nothing)
{
  Dl list;
  list.add_item(0, std::make_shared<Dl::Highlight>());
  list.add_item(0, rect(1, 1, 3, 3));
  SkBitmap b = make_bitmap(8, 8);
  SkRecordingCanvas canvas(b);
  // The flag is set before the replay begins, so neither the shape nor the halo its highlight mark
  // asks for may reach the canvas.
  Flag_cancelable cancelled;
  cancelled.value = true;
  list.replay(canvas, red, 2, cancelled);
  EXPECT_TRUE(canvas.calls().empty());
  EXPECT_EQ(count_alpha(b), 0);
}

TEST(Display_list, highlight_marks_only_the_next_shape)
{
  Dl list;
  list.add_item(0, std::make_shared<Dl::Highlight>());
  // The style stands between the mark and the shape on purpose: it must not use the mark up.
  list.add_item(0, style(0xFF000000));
  list.add_item(0, rect(4, 4, 8, 8));
  list.add_item(0, rect(30, 30, 34, 34));
  SkBitmap b = make_bitmap(40, 40);
  SkCanvas canvas(b);
  list.replay(canvas, red, 4, Flag_cancelable());
  // Shapes are black and the halo is red, so a red channel above zero can only be halo. With a pad
  // of 4 the two halos would span about 0 to 12 and 26 to 38, which makes x = 20 a clean divide.
  int near_first = 0, near_second = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (pixel(b, x, y)[0] > 0)
        (x < 20 ? near_first : near_second)++;
  EXPECT_GT(near_first, 0);
  EXPECT_EQ(near_second, 0);
  // The shapes themselves stay black: the halo is cut out under them.
  EXPECT_EQ(pixel(b, 5, 5), (Rgba{0, 0, 0, 255}));
}

TEST(Display_list, halo_pad_in_whole_pixels)
{
  // Halves go upwards: 2.5 gives 3 and -1.5 gives -1, where std::round would give -2. NAN and
  // infinity give 0, as converting them to int is undefined.
  struct Case {
    float width;
    int pad;
  } cases[] = {{4, 4}, {3, 3}, {2.5f, 3}, {0, 0}, {-1.5f, -1}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(halo_pad(c.width), c.pad) << c.width;
}

// The mask of the oracle fixture: an opaque rectangle and a half-alpha square.
std::shared_ptr<Dl::Highlighter> fixture_highlighter(float width, Color_RGBA color)
{
  auto h = Dl::Highlighter::create({40, 30}, color, width);
  if (!h)
    return h;
  SkPaint opaque;
  opaque.setColor(0xFFFFFFFF);
  h->canvas()->drawRect(SkRect::MakeLTRB(10, 8, 22, 20), opaque);
  SkPaint half;
  half.setColor(0x80FFFFFF);
  h->canvas()->drawRect(SkRect::MakeLTRB(30, 20, 32, 22), half);
  return h;
}

TEST(Display_list_highlighter, halo_matches_dilation_then_gaussian_blur)
{
  std::ifstream csv(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/halo.csv");
  ASSERT_TRUE(csv) << "halo.csv";
  std::string line;
  // The first line is read and dropped, so it does not count among the rows checked below.
  std::getline(csv, line);
  // Looking up by float works because 3 and 4 are exact in binary and parse to the same key. Any
  // other width in the table would make operator[] add an empty bitmap.
  std::map<float, SkBitmap> outputs;
  for (float width : {4.0f, 3.0f}) {
    auto h = fixture_highlighter(width, {255, 0, 0, 200});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->pad(), int(width));
    SkBitmap b = make_bitmap(40, 30);
    SkCanvas canvas(b);
    // The bounds are the union of both mask shapes: 10 to 22 joined with 30 to 32 across, 8 to 20
    // joined with 20 to 22 down.
    ASSERT_TRUE(h->output(canvas, SkRect::MakeLTRB(10, 8, 32, 22), Flag_cancelable()));
    outputs[width] = b;
  }
  int rows = 0, worst = 0;
  while (std::getline(csv, line)) {
    float width;
    int x, y, alpha;
    ASSERT_EQ(std::sscanf(line.c_str(), "%f,%d,%d,%d", &width, &x, &y, &alpha), 4) << line;
    const int got = pixel(outputs[width], x, y)[3];
    worst = std::max(worst, std::abs(got - alpha));
    EXPECT_NEAR(got, alpha, 2) << "width " << width << " at " << x << "," << y;
    ++rows;
  }
  // Two widths times every pixel of a 40 by 30 bitmap make 2400 rows. Without this count a cut-off
  // table would pass with little or nothing compared.
  EXPECT_EQ(rows, 2 * 40 * 30);
  EXPECT_LE(worst, 2);
}

TEST(Display_list_highlighter, knock_out_and_refusals)
{
  auto h = fixture_highlighter(4, {255, 0, 0, 255});
  SkBitmap b = make_bitmap(40, 30);
  SkCanvas canvas(b);
  ASSERT_TRUE(h->output(canvas, SkRect::MakeLTRB(10, 8, 32, 22), Flag_cancelable()));
  EXPECT_EQ(pixel(b, 15, 15)[3], 0) << "no halo over an opaque mask pixel";
  // Inside a wide half-alpha area the halo (there the colour alpha times
  // 128 / 256) keeps about half of itself.
  auto wide = Dl::Highlighter::create({40, 30}, {255, 0, 0, 255}, 4);
  SkPaint half;
  half.setColor(0x80FFFFFF);
  wide->canvas()->drawRect(SkRect::MakeLTRB(5, 5, 35, 25), half);
  SkBitmap wb = make_bitmap(40, 30);
  SkCanvas wc(wb);
  ASSERT_TRUE(wide->output(wc, SkRect::MakeLTRB(5, 5, 35, 25), Flag_cancelable()));
  // The pixel lies 10 or more from every edge of the area, so the halo is even there. Full alpha
  // through the half mask is 255 * 128 / 256 = 127, and the knock-out keeps 127 / 256 of it, which
  // is 63.
  EXPECT_NEAR(pixel(wb, 20, 15)[3], 127 * 127 / 256, 2);
  // Once only.
  EXPECT_FALSE(h->output(canvas, SkRect::MakeLTRB(10, 8, 32, 22), Flag_cancelable()));
  EXPECT_EQ(h->canvas(), nullptr);

  // Each row departs in one respect from the call that succeeded above, so a refusal can be put
  // down to that one thing.
  struct Case {
    const char* name;
    Color_RGBA color;
    SkRect bounds;
    bool cancelled;
  } refused[] = {
      {"transparent colour", {255, 0, 0, 0}, SkRect::MakeLTRB(10, 8, 32, 22), false},
      {"empty bounds", {255, 0, 0, 255}, SkRect::MakeLTRB(10, 8, 10, 22), false},
      {"bounds not a number", {255, 0, 0, 255}, SkRect::MakeLTRB(NAN, 8, 32, 22), false},
      {"bounds far outside", {255, 0, 0, 255}, SkRect::MakeLTRB(1e30f, 1e30f, 3e30f, 3e30f), false},
      {"cancelled", {255, 0, 0, 255}, SkRect::MakeLTRB(10, 8, 32, 22), true},
  };
  for (const Case& c : refused) {
    // A new highlighter for each row, since a used one refuses anyway and would hide the reason
    // under test.
    auto hl = fixture_highlighter(4, c.color);
    SkBitmap out = make_bitmap(40, 30);
    SkCanvas oc(out);
    Flag_cancelable cancel;
    cancel.value = c.cancelled;
    EXPECT_FALSE(hl->output(oc, c.bounds, cancel)) << c.name;
    // A refusal must also leave the target untouched, not half drawn.
    EXPECT_EQ(count_alpha(out), 0) << c.name;
  }
  // Huge bounds around the mask are clamped to it rather than overflowing.
  auto hl = fixture_highlighter(4, {255, 0, 0, 255});
  SkBitmap out = make_bitmap(40, 30);
  SkCanvas oc(out);
  // Each edge fits a float, but the width of 6e38 exceeds the largest float, about 3.4e38, and
  // would become infinite if computed before clamping.
  EXPECT_TRUE(hl->output(oc, SkRect::MakeLTRB(-3e38f, -3e38f, 3e38f, 3e38f), Flag_cancelable()));
  EXPECT_GT(count_alpha(out), 0);
}

} // namespace
