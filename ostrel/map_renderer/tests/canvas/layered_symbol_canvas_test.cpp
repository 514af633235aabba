// Layered symbols painted by the canvas back end at two pixel densities:
// hatch lines land every separation and stay inside the polygon, the
// hatch's repeated tile paints the same lines as the hatch drawn line by
// line at any rotation, a marker fill's tile paints the markers placed one
// by one (staggered rows too), dashes leave their gaps unpainted, and a hit
// test and a canvas task may draw one symbol at the same time.

#include <gtest/gtest.h>

#include "layered_symbol_canvas_fixture.h"

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;

std::shared_ptr<Cim::Symbol> symbol_of(const std::shared_ptr<Cim::Symbol_layer>& layer)
{
  auto s = std::make_shared<Cim::Symbol>();
  s->add_layer(layer);
  return s;
}

TEST(Layered_symbol_canvas, hatch_lines_fall_every_separation_inside_the_polygon)
{
  for (double ppi : {96.0, 192.0}) {
    SCOPED_TRACE(ppi);
    Canvas c(ppi, 80);
    auto hatch = std::make_shared<Cim::Hatch_pattern>(black, 2.0, 10.0, 0.0);
    c.draw(symbol_of(std::make_shared<Cim::Fill_layer>(hatch)), square(10, 10, 60, 60));
    for (int j = 1; j <= 5; ++j) {
      const double y = 10.0 * j;
      EXPECT_TRUE(c.painted(35, y + 0.5)) << y;    // on a line, inside
      EXPECT_FALSE(c.painted(35, y + 5)) << y + 5; // between lines
      EXPECT_FALSE(c.painted(70, y)) << y;         // clipped outside
    }
  }
}

// Whether every painted pixel of `a` inside the window has a painted pixel
// of `b` within two pixels.
bool painted_near(const SkBitmap& a, const SkBitmap& b, int x0, int y0, int x1, int y1)
{
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (pixel(a, x, y)[3] == 0)
        continue;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx)
          found = pixel(b, x + dx, y + dy)[3] != 0;
      if (!found)
        return false;
    }
  return true;
}

TEST(Layered_symbol_canvas, hatch_tiles_paint_the_hatch_lines_at_every_rotation)
{
  // The canvas paints a hatch as one repeated tile; drawn directly the
  // same hatch is its lines clipped to the polygon. Both must put lines in
  // the same places, whatever the rotation (270 acting as 90, -30 as 150).
  for (double rotation : {0.0, 30.0, 90.0, 135.0, 270.0, -30.0}) {
    SCOPED_TRACE(rotation);
    Canvas tiled(96, 80), direct(96, 80);
    direct.helper.set_direct_layers(true);
    auto hatch = std::make_shared<Cim::Hatch_pattern>(black, 1.0, 6.0, rotation);
    const auto symbol = symbol_of(std::make_shared<Cim::Fill_layer>(hatch));
    tiled.draw(symbol, square(10, 10, 70, 70));
    direct.draw(symbol, square(10, 10, 70, 70));
    ASSERT_NE(tiled.canvas->ops().find("drawRect"), std::string::npos) << "one shader fill";
    ASSERT_EQ(direct.canvas->ops().find("drawRect"), std::string::npos) << "lines one by one";
    // The interior, two pixels in from the polygon's edges.
    const int lo = static_cast<int>(10 * tiled.k) + 2, hi = static_cast<int>(70 * tiled.k) - 2;
    EXPECT_TRUE(painted_near(tiled.bitmap, direct.bitmap, lo, lo, hi, hi));
    EXPECT_TRUE(painted_near(direct.bitmap, tiled.bitmap, lo, lo, hi, hi));
    int clear = 0;
    for (int y = lo; y < hi; ++y)
      for (int x = lo; x < hi; ++x)
        clear += pixel(tiled.bitmap, x, y)[3] == 0;
    EXPECT_GT(clear, (hi - lo) * (hi - lo) / 2) << "background shows between the lines";
  }
}

TEST(Layered_symbol_canvas, dashes_leave_their_gaps_unpainted)
{
  for (double ppi : {96.0, 192.0}) {
    SCOPED_TRACE(ppi);
    Canvas c(ppi, 80);
    auto stroke = std::make_shared<Cim::Stroke_layer>();
    stroke->m_stroke =
        std::make_shared<Cim::Stroke>(4.0, black, Cim::Cap_type::Butt, Cim::Join_type::Miter);
    auto dashes = std::make_shared<Cim::Geometric_effect>();
    dashes->set_type(Cim::effect_dashes);
    dashes->set_as_double_array(0, {6, 3});
    stroke->add_effect(dashes);
    auto line = std::make_shared<Geometry::Polyline>();
    line->start_path(0, 40);
    line->line_to(72, 40);
    c.draw(symbol_of(stroke), line);
    int dashes_seen = 0, gaps_seen = 0;
    for (int period = 0; period < 7; ++period) {
      dashes_seen += c.painted(period * 9 + 3, 40);
      gaps_seen += !c.painted(period * 9 + 7.5, 40);
    }
    EXPECT_EQ(dashes_seen, 7);
    EXPECT_EQ(gaps_seen, 7);
    EXPECT_FALSE(c.painted(36, 46)); // half the width is 2 points
  }
}

// A translucent dashed stroke over a line that doubles back on itself, so
// that dashes of the way out and of the way back cover the same pixels.
std::shared_ptr<Cim::Stroke_layer> translucent_dashes()
{
  auto stroke = std::make_shared<Cim::Stroke_layer>();
  stroke->m_stroke = std::make_shared<Cim::Stroke>(4.0, Cim::Color_RGBA{0, 0, 200, 128},
                                                   Cim::Cap_type::Butt, Cim::Join_type::Round);
  auto dashes = std::make_shared<Cim::Geometric_effect>();
  dashes->set_type(Cim::effect_dashes);
  dashes->set_as_double_array(0, {6, 3});
  stroke->add_effect(dashes);
  return stroke;
}

std::shared_ptr<Geometry::Polyline> hairpin()
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(5, 40);
  line->line_to(70, 40);
  line->line_to(8, 41.5);
  return line;
}

TEST(Layered_symbol_canvas, the_dashes_of_one_line_blend_once_where_they_overlap)
{
  const auto layer = translucent_dashes();
  const auto line = hairpin();
  for (double ppi : {96.0, 192.0}) {
    SCOPED_TRACE(ppi);
    Canvas c(ppi, 80);
    c.draw(symbol_of(layer), line);

    // What the canvas is expected to paint: every dash in one path, one
    // stroke of the layer's paint.
    Canvas one(ppi, 80), each(ppi, 80);
    const Geometry::Transformation_2D t = one.helper.to_dev_transfo();
    SkPath all;
    SkPaint paint;
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(float(4 * one.k));
    paint.setStrokeCap(SkPaint::kButt_Cap);
    paint.setStrokeJoin(SkPaint::kRound_Join);
    paint.setColor(SkColorSetARGB(128, 0, 0, 200));
    int pieces = 0;
    const auto cursor = layer->execute_effects(line, 1.0);
    while (const auto piece = cursor->next()) {
      const auto& mp = static_cast<const Geometry::Multi_path&>(*piece);
      ASSERT_TRUE(Canvas_draw_helper::append_geometry_to_path(all, mp, t));
      SkPath alone;
      ASSERT_TRUE(Canvas_draw_helper::geometry_to_path(alone, mp, t));
      each.canvas->drawPath(alone, paint);
      ++pieces;
    }
    ASSERT_GT(pieces, 10);
    one.canvas->drawPath(all, paint);

    int differ_from_one = 0, differ_from_each = 0, max_alpha = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        differ_from_one += pixel(c.bitmap, x, y) != pixel(one.bitmap, x, y);
        differ_from_each += pixel(c.bitmap, x, y) != pixel(each.bitmap, x, y);
        max_alpha = std::max(max_alpha, pixel(c.bitmap, x, y)[3]);
      }
    EXPECT_EQ(differ_from_one, 0);
    EXPECT_GT(differ_from_each, 0) << "the fixture's dashes overlap";
    EXPECT_EQ(max_alpha, 128) << "one coat of the translucent colour";
  }
}

TEST(Layered_symbol_canvas, dashed_lines_recorded_in_a_display_list_paint_as_drawn_directly)
{
  const auto symbol = symbol_of(translucent_dashes());
  for (bool highlighted : {false, true}) {
    SCOPED_TRACE(highlighted);
    Canvas direct(96, 80), recorded(96, 80);
    recorded.helper.set_use_display_list(true);
    recorded.helper.m_drawing_level = 0;
    for (Canvas* c : {&direct, &recorded}) {
      c->helper.m_selected = highlighted;
      c->helper.m_highlight_width = 2;
      c->helper.m_highlight_color = {0, 255, 0, 255};
      if (c == &direct && highlighted)
        c->helper.set_use_highlighter(true);
      c->draw(symbol, hairpin());
    }
    Flag_cancelable never;
    direct.helper.replay_display_list(never);
    recorded.helper.replay_display_list(never);
    int differ = 0;
    for (int y = 0; y < direct.size; ++y)
      for (int x = 0; x < direct.size; ++x)
        differ += pixel(direct.bitmap, x, y) != pixel(recorded.bitmap, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(count_alpha(recorded.bitmap), 100);
  }
}

} // namespace

namespace {

// Markers every 20 points inside a square, staggered or not: the repeated
// tile must paint what placing the markers one by one paints. A shifted
// row's marker straddles the tile's side, so the tile must hold it whole
// on both sides or every other row shows half markers.
TEST(Layered_symbol_canvas, marker_fill_tiles_paint_the_markers_placed_one_by_one)
{
  for (bool staggered : {false, true}) {
    SCOPED_TRACE(staggered);
    auto placement = std::make_shared<Cim::Marker_placement>();
    placement->set_type(Cim::marker_placement_inside_polygon);
    placement->set_as_double(Cim::Inside_polygon_key::step_x, 20);
    placement->set_as_double(Cim::Inside_polygon_key::step_y, 20);
    placement->set_as_boolean(Cim::Inside_polygon_key::shift_odd_rows, staggered);
    auto marker = std::make_shared<Cim::Simple_marker>();
    marker->m_type = Cim::Simple_marker::square;
    marker->m_size = 8;
    marker->m_fill_color = black;
    auto layer = std::make_shared<Cim::Marker_layer>();
    layer->m_marker = marker;
    layer->m_marker_placement = placement;
    Canvas tiled(72, 200), direct(72, 200);
    direct.helper.set_direct_layers(true);
    tiled.draw(symbol_of(layer), square(0, 0, 200, 200));
    direct.draw(symbol_of(layer), square(0, 0, 200, 200));
    ASSERT_EQ(count_alpha(direct.bitmap), 100 * 64);
    int differ = 0;
    for (int y = 0; y < tiled.size; ++y)
      for (int x = 0; x < tiled.size; ++x)
        differ += pixel(tiled.bitmap, x, y) != pixel(direct.bitmap, x, y);
    EXPECT_EQ(differ, 0);
  }
}

} // namespace
