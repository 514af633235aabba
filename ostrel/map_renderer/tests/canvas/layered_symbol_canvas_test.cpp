// Layered symbols painted by the canvas back end at two pixel densities:
// hatch lines land every separation and stay inside the polygon, the
// hatch's repeated tile paints the same lines as the hatch drawn line by
// line at any rotation, a marker fill's tile paints the markers placed one
// by one (staggered rows too), dashes leave their gaps unpainted and paint
// the same bytes whether they reach the canvas as points or as polylines
// (layers with alike dashes too), and a hit test and a canvas task may draw
// one symbol at the same time.

#include <gtest/gtest.h>

#include "layered_symbol_canvas_fixture.h"

#include <cstdint>
#include <cstring>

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

// The canvas helper with the dashes' points counted on their way in, and
// one that takes every dash as a polyline, as back ends without the points
// form do.
struct Points_helper : Canvas_draw_helper {
  using Canvas_draw_helper::Canvas_draw_helper;
  std::size_t pieces = 0;
  void draw_stroke_points(const Cim::Stroke_points& points, double width, Cim::Cap_type cap,
                          Cim::Join_type join, Cim::Color_RGBA color) override
  {
    pieces += points.ends.size();
    Canvas_draw_helper::draw_stroke_points(points, width, cap, join, color);
  }
};
struct Polyline_helper : Canvas_draw_helper {
  using Canvas_draw_helper::Canvas_draw_helper;
  bool takes_stroke_points() const override { return false; }
};

bool same_bytes(const SkBitmap& a, const SkBitmap& b)
{
  const std::size_t bytes = a.rowBytes() * std::size_t(a.height());
  return a.rowBytes() == b.rowBytes() && a.height() == b.height() &&
         std::memcmp(a.getPixels(), b.getPixels(), bytes) == 0;
}

TEST(Layered_symbol_canvas, dashes_as_points_paint_the_bytes_dashes_as_polylines_do)
{
  auto ring = square(12, 12, 60, 50);
  ring->start_path(20, 20); // a hole
  ring->line_to(40, 20);
  ring->line_to(30, 40);
  auto lines = std::make_shared<Geometry::Polyline>(make_path<Geometry::Polyline>(
      {{{4, 60}, {30, 62}, {30.2, 62.1}, {70, 20}, {10, 8}},
       {{50, 70}, {50.3, 70.2}}, // under a tenth of the pattern: whole
       {{-2e7, 30}, {40, 40}, {2e7, 45}}}));
  using Cap = Cim::Cap_type;
  using Join = Cim::Join_type;
  enum Mode {
    plain,
    halo,        // highlighted with the halo
    recorded,    // recorded in a display list and highlighted
    overridden,  // an override colour
    null_symbol, // not selected: nothing drawn
    null_selected,
    round_caps // every stroke ends round, for hit tests
  };
  struct Case {
    const char* name;
    Cap cap;
    Join join;
    std::vector<double> pattern;
    int ending;
    bool anti_alias;
    double turn;
    Mode mode;
  };
  const std::vector<Case> cases = {
      {"butt caps, round joins", Cap::Butt, Join::Round, {6, 3}, 0, true, 0, plain},
      {"square caps, miters, turned", Cap::Square, Join::Miter, {10, 2, 2, 2}, 1, true, 0.6, plain},
      {"round caps, bevels, aliased", Cap::Round, Join::Bevel, {1, 1}, 2, false, 0, plain},
      {"hollow caps draw as butt", Cap(3), Join::Round, {0.5, 4, 3, 0.25}, 3, true, 0, plain},
      {"full gap ending, halo", Cap::Butt, Join::Miter, {6, 3}, 4, true, 0, halo},
      {"custom ending, recorded", Cap::Butt, Join::Round, {6, 3}, 5, true, 0.3, recorded},
      {"override colour", Cap::Butt, Join::Round, {6, 3}, 0, true, 0, overridden},
      {"null symbol", Cap::Butt, Join::Round, {6, 3}, 0, true, 0, null_symbol},
      {"null symbol selected", Cap::Butt, Join::Round, {6, 3}, 0, true, 0, null_selected},
      {"round caps for hit tests", Cap::Butt, Join::Round, {6, 3}, 0, false, 0, round_caps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two translucent layers of different widths, the second offset and
    // then dashed: the dashes come from the last effect either way.
    auto symbol = std::make_shared<Cim::Symbol>();
    const Cim::Color_RGBA colours[] = {{40, 40, 200, 255}, {200, 60, 20, 140}};
    for (int k = 0; k < 2; ++k) {
      auto layer = std::make_shared<Cim::Stroke_layer>();
      layer->m_stroke =
          std::make_shared<Cim::Stroke>(k == 0 ? 3.5 : 1.0, colours[k], c.cap, c.join);
      if (k == 1) {
        auto offset = std::make_shared<Cim::Geometric_effect>();
        offset->set_type(Cim::effect_offset);
        offset->set_as_double(0, 1.5);
        layer->add_effect(offset);
      }
      auto dashes = std::make_shared<Cim::Geometric_effect>();
      dashes->set_type(Cim::effect_dashes);
      dashes->set_as_double_array(0, c.pattern);
      dashes->set_as_integer(1, c.ending);
      dashes->set_as_double(2, 2.5);
      dashes->set_as_double(3, 1.5);
      layer->add_effect(dashes);
      symbol->add_layer(layer);
    }
    const int size = 100;
    SkBitmap as_points = make_bitmap(size, size), as_lines = make_bitmap(size, size);
    Points_helper points_helper(c.anti_alias);
    Polyline_helper lines_helper(c.anti_alias);
    const std::pair<Canvas_draw_helper*, SkBitmap*> sides[] = {{&points_helper, &as_points},
                                                               {&lines_helper, &as_lines}};
    for (const auto& [helper, bitmap] : sides) {
      helper->set_device_scale(1.25, -1.25);
      helper->set_device_rotation(c.turn);
      helper->set_device_anchor(0, size);
      helper->set_canvas(std::make_shared<SkCanvas>(*bitmap));
      helper->m_highlight_width = 2;
      helper->m_highlight_color = {0, 255, 0, 255};
      helper->m_selected = c.mode == halo || c.mode == recorded || c.mode == null_selected;
      if (c.mode == recorded) {
        helper->set_use_display_list(true);
        helper->m_drawing_level = 0;
      }
      if (c.mode == halo)
        helper->set_use_highlighter(true);
      if (c.mode == overridden)
        helper->m_override_color = {10, 200, 10, 200};
      helper->m_null_symbol = c.mode == null_symbol || c.mode == null_selected;
      helper->m_round_caps = c.mode == round_caps;
      for (const std::shared_ptr<Geometry::Geometry>& g :
           {std::shared_ptr<Geometry::Geometry>(ring), std::shared_ptr<Geometry::Geometry>(lines)})
        static_cast<Cim::Symbol_draw_helper&>(*helper).draw(symbol, g);
      Flag_cancelable never;
      helper->replay_display_list(never);
    }
    EXPECT_GT(points_helper.pieces, 20u) << "the dashes came as points";
    EXPECT_EQ(c.mode == null_symbol, count_alpha(as_points) == 0);
    EXPECT_TRUE(same_bytes(as_points, as_lines));
  }
}

// Layers after the first with the same dashes on the same geometry draw
// the dashes the first one walked; a layer whose dashes differ in any
// value, or that follows one whose dashes differ, walks its own.
TEST(Layered_symbol_canvas, layers_with_alike_dashes_paint_as_each_walked_alone)
{
  auto lines = std::make_shared<Geometry::Polyline>(make_path<Geometry::Polyline>(
      {{{4, 60}, {30, 62}, {30.2, 62.1}, {70, 20}, {10, 8}},
       {{50, 70}, {50.3, 70.2}}, // under a tenth of the pattern: whole
       {{8, 90}, {90, 85}, {60, 50}}}));
  auto ring = square(12, 12, 60, 50);
  const auto dashes = [](std::vector<double> pattern, double offset) {
    auto effect = std::make_shared<Cim::Geometric_effect>();
    effect->set_type(Cim::effect_dashes);
    effect->set_as_double_array(0, std::move(pattern));
    effect->set_as_integer(1, 0);
    effect->set_as_double(2, offset);
    return effect;
  };
  const auto shared = dashes({6, 3}, 0);
  struct Layer {
    std::shared_ptr<Cim::Geometric_effect> effect;
    double width;
  };
  const std::vector<Layer> layers = {
      {dashes({6, 3}, 0), 4},   // walks
      {dashes({6, 3}, 0), 2},   // a copy of the same values: draws that walk
      {dashes({6, 3}, 2.5), 3}, // further along: walks
      {dashes({6, 3}, 0), 1.5}, // alike the first, after one that is not: walks
      {dashes({6, 2.9}, 0), 1}, // a gap a little shorter: walks
      {shared, 2.5},            // walks
      {shared, 0.8},            // the very same effect: draws that walk
  };
  auto symbol = std::make_shared<Cim::Symbol>();
  for (std::size_t k = 0; k < layers.size(); ++k) {
    auto layer = std::make_shared<Cim::Stroke_layer>();
    const auto shade = static_cast<std::uint8_t>(40 + 30 * k);
    layer->m_stroke = std::make_shared<Cim::Stroke>(
        layers[k].width, Cim::Color_RGBA{shade, 60, std::uint8_t(250 - shade), 150},
        Cim::Cap_type::Square, Cim::Join_type::Round);
    layer->add_effect(layers[k].effect);
    symbol->add_layer(layer);
  }
  const int size = 100;
  SkBitmap as_points = make_bitmap(size, size), as_lines = make_bitmap(size, size);
  Points_helper points_helper(true);
  Polyline_helper lines_helper(true);
  const std::pair<Canvas_draw_helper*, SkBitmap*> sides[] = {{&points_helper, &as_points},
                                                             {&lines_helper, &as_lines}};
  for (const auto& [helper, bitmap] : sides) {
    helper->set_device_scale(1, 1); // one unit a pixel, y down
    helper->set_canvas(std::make_shared<SkCanvas>(*bitmap));
    for (const std::shared_ptr<Geometry::Geometry>& g :
         {std::shared_ptr<Geometry::Geometry>(lines), std::shared_ptr<Geometry::Geometry>(ring)})
      static_cast<Cim::Symbol_draw_helper&>(*helper).draw(symbol, g);
    // The same dashes again, moved on the device: the canvas must not take
    // the path the same pieces made before.
    helper->set_device_anchor(7, 3);
    static_cast<Cim::Symbol_draw_helper&>(*helper).draw(symbol, ring);
  }
  EXPECT_GT(points_helper.pieces, 50u) << "the dashes came as points";
  EXPECT_TRUE(same_bytes(as_points, as_lines));
}

// Outside a batch, a stroke of points paints what the polyline through
// them paints.
TEST(Layered_symbol_canvas, a_stroke_of_points_alone_paints_as_its_polyline)
{
  Cim::Stroke_points points;
  points.points = {{5, 5}, {30, 8}, {30.2, 8.1}, {60, 40}, {20, 60}, {21, 60.5}};
  points.ends = {4, 6};
  Geometry::Polyline line;
  line.add_path(points.points.data(), 4, true);
  line.add_path(points.points.data() + 4, 2, true);
  for (bool anti_alias : {false, true}) {
    SCOPED_TRACE(anti_alias);
    SkBitmap a = make_bitmap(80, 80), b = make_bitmap(80, 80);
    Canvas_draw_helper ha(anti_alias), hb(anti_alias);
    for (Canvas_draw_helper* h : {&ha, &hb})
      h->set_device_scale(1, 1); // one unit a pixel, y down
    ha.set_canvas(std::make_shared<SkCanvas>(a));
    hb.set_canvas(std::make_shared<SkCanvas>(b));
    ha.draw_stroke_points(points, 3, Cim::Cap_type::Square, Cim::Join_type::Round,
                          {200, 20, 20, 180});
    hb.draw_stroke(line, 3, Cim::Cap_type::Square, Cim::Join_type::Round, {200, 20, 20, 180});
    EXPECT_GT(count_alpha(a), 100);
    EXPECT_TRUE(same_bytes(a, b));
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
