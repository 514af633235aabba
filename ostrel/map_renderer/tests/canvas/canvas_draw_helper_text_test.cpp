// Texts through the canvas draw helper: where the runs land for each
// alignment and offset, the halo and fill passes, the pick override
// colour, rotation framing, recording into the display list and the text
// box in symbol units.
#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/text_layout.h"

#include "canvas_test_support.h"

#include "platform/sk_recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Cim_rasterizer::Color_RGBA;
using Info = Cim_rasterizer::Flat::Text_info;
using Placement = Cim_rasterizer::Symbol_draw_helper::Placement;

const Color_RGBA black{0, 0, 0, 255};
const Color_RGBA yellow{255, 255, 0, 255};

struct Fixture {
  SkBitmap bitmap;
  std::shared_ptr<SkRecordingCanvas> canvas;
  Canvas_draw_helper helper;

  explicit Fixture(double scale = 1, int w = 200, int h = 100)
      : bitmap(make_bitmap(w, h)), canvas(std::make_shared<SkRecordingCanvas>(bitmap)), helper(true)
  {
    helper.set_device_scale(scale, -scale);
    helper.set_device_anchor(0, h);
    helper.set_canvas(canvas);
  }
  std::vector<SkRecordingCanvas::Call> texts() const
  {
    std::vector<SkRecordingCanvas::Call> out;
    for (const auto& c : canvas->calls())
      if (c.op == "drawText")
        out.push_back(c);
    return out;
  }
};

Cim_rasterizer::Flat::Font_info font(float size = 10)
{
  return {"DejaVu Sans", size, Layout_engine_font::anti_aliased};
}

Placement at(double x, double y)
{
  Placement p;
  p.x = x;
  p.y = y;
  return p;
}

// The block the helper lays the text out as, at scale 1.
Text_layout::Glyph_runs block(const std::string& text, const Info& info, float size = 10)
{
  auto f = Layout_font_factory::create("DejaVu Sans", size, Layout_engine_font::anti_aliased);
  return Text_layout::create_compatible(text)->layout(
      f, info.halo_size > 0 && info.halo_color.a ? info.halo_size : 0, text,
      info.horizontal_alignment, info.vertical_alignment, 2, 0);
}

} // namespace

TEST(Canvas_draw_helper_text, runs_are_placed_by_alignment_about_the_anchor)
{
  const std::string text = "Quay";
  const struct {
    Info::Horizontal_alignment h;
    Info::Vertical_alignment v;
    double ax, ay; // the origin's shift, in multiples of the block's W and H
    bool descent;  // baseline: H less the descent below the anchor
  } cases[] = {{Info::right, Info::top, -1, 0, false},
               {Info::center, Info::middle, -0.5, -0.5, false},
               {Info::left, Info::bottom, 0, -1, false},
               {Info::justify, Info::baseline, 0, -1, true}};
  auto f = Layout_font_factory::create("DejaVu Sans", 10, Layout_engine_font::anti_aliased);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.h) * 10 + int(c.v));
    Info info;
    info.horizontal_alignment = c.h;
    info.vertical_alignment = c.v;
    info.text_color = black;
    const auto runs = block(text, info);
    ASSERT_EQ(runs.runs.size(), 1u);
    Fixture fx;
    fx.helper.draw_text(text, font(), info, at(50, 60)); // pixel (50, 40)
    const auto calls = fx.texts();
    ASSERT_EQ(calls.size(), 1u); // no halo asked: one fill pass
    const double x0 = 50 + c.ax * runs.width;
    const double y0 = 40 + c.ay * runs.height - (c.descent ? f->descender() : 0);
    EXPECT_NEAR(calls[0].args[0], x0 + runs.runs[0].x, 1e-3);
    EXPECT_NEAR(calls[0].args[1], y0 + runs.runs[0].y, 1e-3);
  }
}

TEST(Canvas_draw_helper_text, offsets_are_pixels_whatever_the_device_scale)
{
  Info info;
  info.text_color = black;
  info.vertical_alignment = Info::top;
  for (double scale : {1.0, 2.5}) {
    SCOPED_TRACE(scale);
    Fixture plain(scale), moved(scale);
    plain.helper.draw_text("Pier", font(), info, at(10, 10));
    Placement p = at(10, 10);
    p.offset_x = 3;
    p.offset_y = 4;
    moved.helper.draw_text("Pier", font(), info, p);
    ASSERT_EQ(plain.texts().size(), 1u);
    ASSERT_EQ(moved.texts().size(), 1u);
    EXPECT_NEAR(moved.texts()[0].args[0] - plain.texts()[0].args[0], 3, 1e-4);
    EXPECT_NEAR(moved.texts()[0].args[1] - plain.texts()[0].args[1], -4, 1e-4);
  }
}

TEST(Canvas_draw_helper_text, halo_then_fill_and_the_override_colour)
{
  Info info;
  info.text_color = black;
  info.halo_size = 1;
  info.halo_color = Color_RGBA{255, 255, 255, 255};
  Fixture fx;
  fx.helper.draw_text("Dock", font(), info, at(20, 50));
  auto calls = fx.texts();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].paint.getStyle(), SkPaint::kStroke_Style);
  EXPECT_EQ(calls[0].paint.getColor(), 0xFFFFFFFFu);
  EXPECT_EQ(calls[0].paint.getStrokeJoin(), SkPaint::kRound_Join);
  EXPECT_EQ(calls[1].paint.getStyle(), SkPaint::kFill_Style);
  EXPECT_EQ(calls[1].paint.getColor(), 0xFF000000u);
  EXPECT_EQ(calls[1].paint.getTextEncoding(), SkPaint::kGlyphID_TextEncoding);
  // The text reached the pixels.
  EXPECT_GT(count_alpha(fx.bitmap), 20);

  // A transparent halo colour, or halo size 0: the fill pass alone.
  for (auto change : {+[](Info& i) { i.halo_color.a = 0; }, +[](Info& i) { i.halo_size = 0; }}) {
    Info plain = info;
    change(plain);
    Fixture f2;
    f2.helper.draw_text("Dock", font(), plain, at(20, 50));
    EXPECT_EQ(f2.texts().size(), 1u);
  }

  // While picking, both passes take the override colour.
  Fixture pick;
  pick.helper.m_override_color = yellow;
  pick.helper.draw_text("Dock", font(), info, at(20, 50));
  calls = pick.texts();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].paint.getColor(), 0xFFFFFF00u);
  EXPECT_EQ(calls[1].paint.getColor(), 0xFFFFFF00u);

  // Nothing for a font size that is not above 0.
  for (float size : {0.0f, -2.0f, float(NAN)}) {
    Fixture none;
    none.helper.draw_text("Dock", font(size), info, at(20, 50));
    EXPECT_TRUE(none.texts().empty());
  }
}

TEST(Canvas_draw_helper_text, rotation_and_recording)
{
  Info info;
  info.text_color = black;
  Placement p = at(100, 50);
  p.angle = M_PI / 2;

  Fixture direct;
  direct.helper.draw_text("Ness", font(), info, p);
  EXPECT_EQ(direct.canvas->ops(), "save setMatrix drawText restore");
  const auto calls = direct.texts();
  ASSERT_EQ(calls.size(), 1u);
  SkPoint turned;
  calls[0].matrix.mapXY(101, 50, &turned); // one pixel right of the pivot row
  EXPECT_NEAR(turned.fY, 50 + 1, 1e-3);    // turned by 90 degrees on a y-down device

  Fixture recorded;
  recorded.helper.set_use_display_list(true);
  recorded.helper.m_drawing_level = 3;
  recorded.helper.draw_text("Ness", font(), info, p);
  const auto& items = recorded.helper.display_list()->items(3);
  ASSERT_EQ(items.size(), 4u);
  auto* first = dynamic_cast<const Display_list::Transform*>(items[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->m_matrix.isIdentity());
  EXPECT_NE(dynamic_cast<const Display_list::Style*>(items[1].get()), nullptr);
  auto* text = dynamic_cast<const Display_list::Text*>(items[2].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_glyphs.size(), 4u);
  EXPECT_NEAR(text->m_x, calls[0].args[0], 1e-4);
  auto* last = dynamic_cast<const Display_list::Transform*>(items[3].get());
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->m_matrix.isIdentity());
  EXPECT_TRUE(recorded.canvas->calls().empty());

  // Replayed, the recording draws what direct drawing drew.
  Fixture replayed;
  Flag_cancelable never;
  recorded.helper.display_list()->replay(*replayed.canvas, {}, 0, never);
  EXPECT_EQ(count_alpha(replayed.bitmap), count_alpha(direct.bitmap));
}

TEST(Canvas_draw_helper_text, text_box_in_symbol_units)
{
  Info info;
  info.horizontal_alignment = Info::center;
  info.vertical_alignment = Info::middle;
  Fixture one(1), two(2);
  const auto a = one.helper.get_text_box("Harbour", font(), info);
  const auto b = two.helper.get_text_box("Harbour", font(), info);
  ASSERT_FALSE(a.is_empty());
  EXPECT_NEAR(a.xmin, -a.xmax, 1e-9);
  EXPECT_NEAR(a.ymin, -a.ymax, 1e-9);
  // Twice the device scale lays out at twice the pixel size; in symbol
  // units the box stays (to the font's own rounding).
  EXPECT_NEAR(b.get_width(), a.get_width(), 0.02 * a.get_width());
}

// The drawing back end's settings start where a text layer's start, so a
// text drawn from untouched settings is centred on its anchor like the
// layer's text, in 15-point antialiased type.
TEST(Canvas_draw_helper_text, untouched_settings_are_the_text_layers_defaults)
{
  const Cim_rasterizer::Font_info layer_font;
  const Cim_rasterizer::Text_info layer_text;
  const Cim_rasterizer::Flat::Font_info flat_font;
  const Info flat_text;
  EXPECT_EQ(flat_font.size, layer_font.size);
  EXPECT_EQ(flat_font.style, layer_font.style);
  EXPECT_EQ(int(flat_text.horizontal_alignment), int(layer_text.horizontal_alignment));
  EXPECT_EQ(int(flat_text.vertical_alignment), int(layer_text.vertical_alignment));
  EXPECT_EQ(flat_text.halo_size, layer_text.outline_width);
  EXPECT_EQ(flat_text.text_color.a, layer_text.color.a);
  EXPECT_EQ(flat_text.halo_color.r, layer_text.outline_color.r);
  EXPECT_EQ(flat_text.right_to_left, layer_text.right_to_left);

  Cim_rasterizer::Text_info turned;
  turned.right_to_left = true;
  EXPECT_TRUE(Cim_rasterizer::to_flat_text_info(turned).right_to_left);

  Info info;
  const auto runs = block("Quay", info);
  ASSERT_EQ(runs.runs.size(), 1u);
  Fixture fx;
  fx.helper.draw_text("Quay", font(), info, at(50, 60)); // pixel (50, 40)
  const auto calls = fx.texts();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].args[0], 50 - 0.5 * runs.width + runs.runs[0].x, 1e-3);
  EXPECT_NEAR(calls[0].args[1], 40 - 0.5 * runs.height + runs.runs[0].y, 1e-3);
}

// A paragraph marked right to left orders its mixed-direction runs from
// the right, as the text symbol's layouts do: the Latin word moves from the
// left end of the line to its right end.
TEST(Canvas_draw_helper_text, the_right_to_left_flag_reaches_the_layout)
{
  const std::string text = "ab \xD7\x90\xD7\x91"; // Latin, then Hebrew
  auto pixels = [&](bool right_to_left) {
    Info info;
    info.horizontal_alignment = Info::left;
    info.text_color = black;
    info.right_to_left = right_to_left;
    Fixture fx;
    fx.helper.draw_text(text, font(), info, at(50, 60));
    std::vector<std::uint32_t> out;
    for (int y = 0; y < fx.bitmap.height(); ++y)
      for (int x = 0; x < fx.bitmap.width(); ++x)
        out.push_back(*fx.bitmap.getAddr32(x, y));
    return out;
  };
  const auto ltr = pixels(false), rtl = pixels(true);
  EXPECT_NE(std::count(ltr.begin(), ltr.end(), 0u), std::ptrdiff_t(ltr.size()));
  EXPECT_NE(ltr, rtl);
}
