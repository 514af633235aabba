// The core symbols as the canvas draws and hit-tests them: through the item
// queue at 96 and 192 pixels per inch, dashed lines leave gaps at their
// template's period, hatched fills leave background between their lines,
// picture markers paint their picture, and the pick helper finds each of
// them where it is drawn (and along the whole line or area, gaps included).
#include "map_renderer/item_queues.h"

#include "canvas_test_support.h"

#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/pick_helper.h"

#include "common/base64.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Geometry::Point_2D;

const Cim_rasterizer::Color_RGBA black{0, 0, 0, 255};

// Geometry in points drawn at `ppi` through the canvas's item queue, y up
// from the bitmap's bottom edge.
struct Canvas {
  double k; // pixels per point
  int size;
  SkBitmap bitmap;
  std::shared_ptr<Canvas_draw_helper> helper = std::make_shared<Canvas_draw_helper>(false);
  std::shared_ptr<Canvas_layer::Render_properties> drawing =
      std::make_shared<Canvas_layer::Render_properties>();

  Canvas(double ppi, double points)
      : k(ppi / 72.0), size(static_cast<int>(std::ceil(points * k))),
        bitmap(make_bitmap(size, size))
  {
    helper->set_device_scale(k, -k);
    helper->set_device_anchor(0, size);
    helper->set_canvas(std::make_shared<SkCanvas>(bitmap));
  }
  void draw(std::shared_ptr<Geometry::Geometry> g, std::shared_ptr<Symbol> symbol)
  {
    Item_draw_queue queue(nullptr, drawing, helper, Geometry::Envelope_2D(0, 0, size / k, size / k),
                          Geometry::Envelope_2D(0, 0, 0, 0), 1);
    auto item = queue.get_next_available_item();
    item->geometry = std::move(g);
    item->symbol = std::move(symbol);
    queue.post_item(item);
  }
  Rgba at(double x, double y) const
  {
    return pixel(bitmap, static_cast<int>(x * k), static_cast<int>(size - y * k));
  }
  bool painted(double x, double y) const { return at(x, y)[3] != 0; }
};

std::shared_ptr<Geometry::Polyline> line(double x0, double y0, double x1, double y1)
{
  auto l = std::make_shared<Geometry::Polyline>();
  l->start_path(x0, y0);
  l->line_to(x1, y1);
  return l;
}

std::shared_ptr<Geometry::Polygon> square(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->add_envelope(Geometry::Envelope_2D(x0, y0, x1, y1), false);
  return p;
}

std::shared_ptr<Simple_fill_symbol> hatched(Simple_fill_symbol::Style style)
{
  auto fill = Simple_fill_symbol::create();
  fill->set_color(black);
  fill->set_style(style);
  return fill;
}

// The 12 x 8 picture of the swatch fixtures: left half opaque, blue over
// red there.
std::shared_ptr<Picture_marker_symbol> picture_marker()
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/swatches/picture.png",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto symbol = Picture_marker_symbol::create();
  symbol->from_JSON(
      R"({"type":"wexoPMS","contentType":"image/png","width":12,"height":8,"imageData":")" +
      Common::base64_encode(bytes.str()) + R"("})");
  return symbol;
}

TEST(Core_symbol_canvas, dashed_lines_repeat_at_their_template_period)
{
  // Width 2: dashes of 4 on 4 points, round caps growing each dash by the
  // width.
  for (double ppi : {96.0, 192.0}) {
    SCOPED_TRACE(ppi);
    Canvas c(ppi, 80);
    c.draw(line(0, 40, 80, 40),
           Simple_line_symbol::create(black, 2, Simple_line_symbol::Style::dash));
    std::vector<double> starts;
    bool was = true;
    for (double x = 4; x < 76; x += 0.25) {
      const bool now = c.painted(x, 40);
      if (now && !was)
        starts.push_back(x);
      was = now;
    }
    ASSERT_GE(starts.size(), 6u);
    for (std::size_t i = 1; i < starts.size(); ++i)
      EXPECT_NEAR(starts[i] - starts[i - 1], 8.0, 0.75) << i;
    EXPECT_FALSE(c.painted(40, 42.5)) << "half the width is 1 point";
  }
}

TEST(Core_symbol_canvas, hatched_fills_leave_background_between_their_lines)
{
  // Horizontal lines 1 point wide every 7.5 points, fixed to the
  // geometry's origin: y = 7.5 j.
  struct Case {
    Simple_fill_symbol::Style style;
    bool horizontal, vertical;
  } cases[] = {{Simple_fill_symbol::Style::horizontal, true, false},
               {Simple_fill_symbol::Style::vertical, false, true},
               {Simple_fill_symbol::Style::cross, true, true}};
  for (double ppi : {96.0, 192.0})
    for (const Case& h : cases) {
      SCOPED_TRACE(testing::Message() << ppi << " " << int(h.style));
      Canvas c(ppi, 80);
      c.draw(square(10, 10, 60, 60), hatched(h.style));
      for (int j = 2; j <= 7; ++j) {
        const double on = 7.5 * j, off = on + 3.75;
        if (h.horizontal) {
          EXPECT_TRUE(c.painted(31.9, on)) << on;
        }
        if (h.vertical) {
          EXPECT_TRUE(c.painted(on, 31.9)) << on;
        }
        EXPECT_FALSE(c.painted(off, off)) << off;
        EXPECT_FALSE(c.painted(70, on)) << "outside the polygon";
      }
    }
}

TEST(Core_symbol_canvas, hatches_of_neighbouring_polygons_line_up)
{
  // Two squares side by side share one lattice: a diagonal line crosses
  // the seam without a step.
  Canvas whole(96, 80), halves(96, 80);
  whole.draw(square(10, 10, 70, 70), hatched(Simple_fill_symbol::Style::backward_diagonal));
  halves.draw(square(10, 10, 40, 70), hatched(Simple_fill_symbol::Style::backward_diagonal));
  halves.draw(square(40, 10, 70, 70), hatched(Simple_fill_symbol::Style::backward_diagonal));
  int differing = 0, painted = 0;
  for (int y = 16; y < whole.size - 16; ++y)
    for (int x = 16; x < whole.size - 16; ++x) {
      differing += pixel(whole.bitmap, x, y) != pixel(halves.bitmap, x, y);
      painted += pixel(whole.bitmap, x, y)[3] != 0;
    }
  EXPECT_GT(painted, 200);
  EXPECT_EQ(differing, 0);
}

TEST(Core_symbol_canvas, picture_markers_paint_their_picture)
{
  for (double ppi : {96.0, 192.0}) {
    SCOPED_TRACE(ppi);
    Canvas c(ppi, 40);
    c.draw(std::make_shared<Geometry::Point>(20.0, 20.0), picture_marker());
    // 12 x 8 points about the point; its left half is opaque, blue over red.
    const Rgba left = c.at(16, 20);
    EXPECT_EQ(left[3], 255);
    EXPECT_GT(left[2], left[0]);
    EXPECT_TRUE(c.painted(24, 20)) << "the translucent half";
    EXPECT_FALSE(c.painted(20, 26)) << "above the picture";
    EXPECT_FALSE(c.painted(28, 20)) << "right of the picture";
  }
  // A picture reaches beyond its point, so one whose point lies just
  // outside the drawn area still shows its part inside.
  const auto picture = picture_marker();
  const auto reach = picture->get_inflate_envelope();
  EXPECT_DOUBLE_EQ(reach.xmin, -6);
  EXPECT_DOUBLE_EQ(reach.ymax, 4);
  Canvas c(96, 40);
  c.draw(std::make_shared<Geometry::Point>(-2.0, 20.0), picture);
  EXPECT_TRUE(c.painted(1, 20));
}

TEST(Core_symbol_canvas, turned_markers_stand_alike_as_images_and_as_vectors)
{
  // A 4-point square offset 8 points to the right of its point, the whole
  // symbol turned counter-clockwise by the item's rotation. Point symbols
  // are drawn from a cached image; direct drawing walks their vectors.
  struct Case {
    float rotation;
    double x, y; // where the square lands about the point
  } cases[] = {{0, 8, 0}, {90, 0, 8}, {180, -8, 0}, {270, 0, -8}, {-90, 0, -8}};
  auto marker = Simple_marker_symbol::create();
  marker->set_style(Simple_marker_symbol::Style::square);
  marker->set_width(4);
  marker->set_offset(8, 0);
  for (bool direct : {false, true})
    for (const Case& t : cases) {
      SCOPED_TRACE(testing::Message() << (direct ? "vectors " : "image ") << t.rotation);
      Canvas c(96, 40);
      c.helper->set_direct_layers(direct);
      Symbol_2D::Cim_list list;
      marker->push_symbols(list, t.rotation, Symbol::display);
      for (const auto& [symbol, overrides] : list)
        c.helper->draw(symbol, std::make_shared<Geometry::Point>(20.0, 20.0), overrides);
      EXPECT_TRUE(c.painted(20 + t.x, 20 + t.y));
      EXPECT_FALSE(c.painted(20 - t.x, 20 - t.y));
      EXPECT_FALSE(c.painted(20 + t.y, 20 - t.x));
    }
}

// One map unit a point at 96 pixels per inch (0.75 units a pixel), a view
// of 120 x 120 pixels over (0, 0) ... (90, 90).
std::shared_ptr<Display_properties> display()
{
  return Display_properties::create(1.0, Point_2D(45, 45), 72.0, 0, 120, 120, 96);
}

// A tap of 3 x 3 pixels about the map point.
SkPath tap(double x, double y)
{
  const float sx = float(x / 0.75), sy = float(120 - y / 0.75);
  SkPath p;
  p.addRect(SkRect::MakeLTRB(sx - 1.5f, sy - 1.5f, sx + 1.5f, sy + 1.5f));
  return p;
}

TEST(Core_symbol_canvas, hit_tests_find_the_symbols_where_they_are_drawn)
{
  const auto dashed = Simple_line_symbol::create(black, 2, Simple_line_symbol::Style::dash);
  const auto hatch = hatched(Simple_fill_symbol::Style::horizontal);
  const auto picture = picture_marker();
  const auto path = line(0, 40, 90, 40);
  const auto area = square(10, 10, 60, 60);
  const auto point = std::make_shared<Geometry::Point>(20.0, 20.0);
  struct Case {
    const char* name;
    double x, y;
    std::shared_ptr<Geometry::Geometry> geometry;
    std::shared_ptr<Symbol> symbol;
    bool hit;
  } cases[] = {
      {"on a dash", 40, 40, path, dashed, true},
      {"in a gap: hits take the whole line", 44.5, 40, path, dashed, true},
      {"beside the line", 40, 46, path, dashed, false},
      {"between hatch lines: hits take the whole area", 30, 33.75, area, hatch, true},
      {"outside the hatched area", 70, 30, area, hatch, false},
      {"on the picture", 17, 20, point, picture, true},
      {"beside the picture", 30, 20, point, picture, false},
  };
  for (const Case& c : cases) {
    Pick_helper pick(tap(c.x, c.y), Geometry::Envelope_2D(-8, -8, 8, 8), display(), 1, false,
                     Pick_helper::Dynamic_graphics_mode::none);
    EXPECT_EQ(pick.test(c.geometry, c.symbol, 0), c.hit) << c.name;
  }
}

} // namespace
