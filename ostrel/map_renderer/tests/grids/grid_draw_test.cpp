// Grids drawn by the map on the software rasteriser and read back: the
// map-unit grid's lines where the grid puts them (within a pixel), the
// layer at half opacity composed once, latitude-longitude labels inside
// their boxes, the military grid's zone boundary and 10 km lattice lines
// where GeographicLib puts them, the polar grid's quadrant lines and 80° S
// limit on south polar stereographic, the military grid's labels where the
// level places them, and the background grid's lines, fading
// and clearing.
#include <gtest/gtest.h>

#include <array>

#include "../gl_host.h"
#include "../map_test_support.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/simple_grid.h"
#include "grid_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Rgba = std::array<int, 4>;
using Wexo_ostrel::Cim_rasterizer::Color_RGBA;
using Wexo_ostrel::Geometry::Point_2D;

Rgba pixel(int x, int y)
{
  return map_renderer_test::read_pixel(x, y);
}

// The brightest red within a pixel of x along row y.
int red_near(int x, int y)
{
  int best = 0;
  for (int dx = -1; dx <= 1; ++dx)
    best = std::max(best, pixel(x + dx, y)[0]);
  return best;
}

// A map in `wkid` drawn on the software rasteriser.
class Grid_draw_in : public testing::Test {
protected:
  explicit Grid_draw_in(int wkid) : running_(mr::as_map_spatial_reference(grid_test::sr(wkid))) {}
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
    if (running_.map)
      running_.map->set_grid(nullptr);
  }
  // Pulses and draws `frames` frames.
  void frames(int count = 3)
  {
    for (int i = 0; i < count; ++i) {
      running_.map->on_pulse_();
      running_.map->draw(device_);
    }
  }

  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  map_renderer_test::Running_map running_;
};

// 64 x 48 pixels at 10 m over (0, 0) ... (640, 480) in web Mercator.
class Grid_draw : public Grid_draw_in {
protected:
  Grid_draw() : Grid_draw_in(3857) {}
};

// The same on south polar stereographic.
class Polar_grid_draw : public Grid_draw_in {
protected:
  Polar_grid_draw() : Grid_draw_in(3031) {}
};

mr::Grid_renderer::Style solid_white_lines()
{
  mr::Grid_renderer::Style s;
  s.line_color = {255, 255, 255, 255};
  s.line_style = 5;
  s.line_width = 2;
  s.labels_visible = false;
  return s;
}

// At 10 m a pixel the interval is 200 m around the node (400, 200): lines
// at pixels 20 and 40 each way.
TEST_F(Grid_draw, map_unit_lines_fall_on_their_pixels_and_half_opacity_composes_once)
{
  running_.map->set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  const auto layer =
      mr::Grid_layer::create(1, {mr::Grid_renderer::Style(), solid_white_lines()}, -1);
  running_.map->set_grid(layer);
  frames();
  // A solid line of two pixels covers its pixels (the rasteriser's coverage
  // of a line edge may keep a step below full).
  const int full = red_near(20, 10);
  EXPECT_GE(full, 220);
  for (const int x : {20, 40})
    EXPECT_EQ(red_near(x, 10), full) << "vertical line at " << x;
  for (const int y : {20, 40})
    EXPECT_GE(std::max({pixel(10, y - 1)[0], pixel(10, y)[0], pixel(10, y + 1)[0]}), 220)
        << "horizontal line at " << y;
  EXPECT_EQ(pixel(30, 10)[0], 0) << "between the lines";
  EXPECT_EQ(pixel(10, 30)[0], 0);

  layer->set_opacity(0.5f);
  frames();
  EXPECT_NEAR(red_near(20, 10), full * 0.5, 1) << "composed once: 128 for a full 255";
  EXPECT_EQ(pixel(30, 10)[0], 0);
  layer->set_opacity(1.0f);
  frames();
  EXPECT_EQ(red_near(20, 10), full);
}

// 260 m a pixel (the 10 km level's scales) around 60° N, 3.04° E: the
// 31V/32V boundary at 3° E in the zone level's red, and zone 32's 10 km
// easting line in green where GeographicLib's lattice points put it
// (within a pixel).
TEST_F(Grid_draw, military_grid_lines_fall_where_the_lattice_points_are)
{
  running_.map->set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  auto zone = solid_white_lines();
  zone.line_color = {255, 0, 0, 255};
  auto ten = solid_white_lines();
  ten.line_color = {0, 255, 0, 255};
  mr::Grid_renderer::Style hidden;
  hidden.lines_visible = hidden.labels_visible = false;
  running_.map->set_grid(mr::Grid_layer::create(3, {zone, hidden, ten, hidden, hidden}, -1));
  const double upp = 260;
  const auto centre = grid_test::mercator(3.04, 60);
  const double x0 = centre.x - 32 * upp, y0 = centre.y - 24 * upp;
  running_.map->set_extent({x0, y0, x0 + 64 * upp, y0 + 48 * upp});
  frames(4);
  const auto column_of = [&](double x) { return int(std::floor((x - x0) / upp)); };
  const auto near = [&](int channel, int x, int y) {
    int best = 0;
    for (int dx = -1; dx <= 1; ++dx)
      best = std::max(best, pixel(x + dx, y)[channel]);
    return best;
  };
  const int boundary = column_of(grid_test::mercator(3, 60).x);
  for (const int y : {8, 24, 40})
    EXPECT_GE(near(0, boundary, y), 200) << "boundary at " << boundary << ", row " << y;
  // Each easting line of zone 32 between two of its lattice points.
  int lines = 0;
  for (const auto& a : grid_test::lattice_points()) {
    if (a.kind != "utm" || a.zone != 32 || a.northing < 6600000)
      continue;
    for (const auto& b : grid_test::lattice_points()) {
      if (b.kind != "utm" || b.zone != 32 || b.easting != a.easting ||
          b.northing != a.northing + 10000)
        continue;
      const auto pa = grid_test::mercator(a.lon, a.lat), pb = grid_test::mercator(b.lon, b.lat);
      for (const int y : {8, 24, 40}) {
        const double my = y0 + (y + 0.5) * upp;
        if (my < pa.y || my >= pb.y)
          continue;
        const int x = column_of(pa.x + (pb.x - pa.x) * (my - pa.y) / (pb.y - pa.y));
        if (x <= boundary + 2 || x > 61)
          continue;
        EXPECT_GE(near(1, x, y), 200) << a.easting << " at " << x << ", row " << y;
        ++lines;
      }
    }
  }
  EXPECT_EQ(lines, 3); // one line in view, at three rows
  EXPECT_LT(near(1, boundary + 8, 24), 50) << "nothing green between the lines";
}

// The brightest `channel` within a pixel of (x, y) either way.
int brightest_near(int channel, int x, int y)
{
  int best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      best = std::max(best, pixel(x + dx, y + dy)[channel]);
  return best;
}

// 1 km a pixel (the 100 km level's scales) on 3031: at the pole the zone
// level's 0°-180° line and the UPS lattice's 90° W-90° E line cross (the
// A/B quadrants), and where 3° E meets 80° S the zone cells' southern edge
// runs along the polar limit, at the radius the fixture gives (within a
// pixel) with the UPS lattice cut there.
TEST_F(Polar_grid_draw, quadrant_lines_cross_at_the_pole_and_the_limit_circle_is_at_80_south)
{
  running_.map->set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  auto zone = solid_white_lines();
  zone.line_color = {255, 0, 0, 255};
  auto hundred = solid_white_lines();
  hundred.line_color = {0, 255, 0, 255};
  mr::Grid_renderer::Style hidden;
  hidden.lines_visible = hidden.labels_visible = false;
  running_.map->set_grid(mr::Grid_layer::create(3, {zone, hundred, hidden, hidden, hidden}, -1));
  const double upp = 1000;
  const auto show = [&](const Point_2D& centre) {
    const Point_2D origin(centre.x - 32 * upp, centre.y - 24 * upp);
    running_.map->set_extent({origin.x, origin.y, origin.x + 64 * upp, origin.y + 48 * upp});
    frames(4);
    return origin;
  };
  const auto lit = [](int x, int y) {
    return std::max(brightest_near(0, x, y), brightest_near(1, x, y));
  };

  // The pole is the projection's origin.
  const Point_2D pole = show(Point_2D(0, 0));
  const int column = int(std::floor(-pole.x / upp)), row = int(std::floor(-pole.y / upp));
  for (const int y : {4, 14, 34, 44})
    EXPECT_GE(lit(column, y), 200) << "0°-180° line at column " << column << ", row " << y;
  for (const int x : {4, 20, 44, 60})
    EXPECT_GE(brightest_near(1, x, row), 200) << "90° W-90° E line at row " << row << ", x " << x;
  EXPECT_LT(lit(column + 10, row + 10), 50) << "nothing inside a quadrant";

  const double radius = grid_test::proj(3031, 0, -80).y;
  const double sin3 = std::sin(3 * M_PI / 180), cos3 = std::cos(3 * M_PI / 180);
  const Point_2D limit = show(Point_2D(radius * sin3, radius * cos3));
  int checked = 0;
  for (int x = 2; x < 62; x += 6) {
    const double mx = limit.x + (x + 0.5) * upp;
    const int y = int(std::floor((std::sqrt(radius * radius - mx * mx) - limit.y) / upp));
    ASSERT_GT(y, 6);
    ASSERT_LT(y, 47);
    EXPECT_GE(brightest_near(0, x, y), 200) << "80° S at column " << x << ", row " << y;
    EXPECT_LT(brightest_near(0, x, y - 5), 50) << "no red nearer the pole, column " << x;
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

// The 10 km level's labels, white over black with the lines hidden, at
// 100 m a pixel (lattice points 100 pixels apart) with zone 32's lattice
// point 400000 E 6650000 N near the bottom left corner: every label the
// level reports for the drawn view leaves text in a box about its place,
// the view stays black outside those boxes, and with labels off nothing is
// drawn.
TEST_F(Grid_draw, military_grid_labels_appear_where_the_level_places_them)
{
  running_.map->set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  mr::Grid_renderer::Style hidden;
  hidden.lines_visible = hidden.labels_visible = false;
  auto ten = hidden;
  ten.labels_visible = true;
  ten.label_color = {255, 255, 255, 255};
  const auto layer = mr::Grid_layer::create(3, {hidden, hidden, ten, hidden, hidden}, -1);
  running_.map->set_grid(layer);
  const double upp = 100;
  const grid_test::Lattice_point* point = nullptr;
  for (const auto& p : grid_test::lattice_points())
    if (p.kind == "utm" && p.zone == 32 && p.easting == 400000 && p.northing == 6650000)
      point = &p;
  ASSERT_NE(point, nullptr);
  const auto at = grid_test::mercator(point->lon, point->lat);
  const double x0 = at.x - 10.5 * upp, y0 = at.y - 8.5 * upp;
  running_.map->set_extent({x0, y0, x0 + 64 * upp, y0 + 48 * upp});
  frames(4);

  // What the layer computes for the drawn view, asked once more after the
  // frame was drawn (the read-back below reads that frame): the style set
  // again makes the level compute its labels anew.
  layer->set_level_style(2, ten);
  std::shared_ptr<mr::Drawable::Render_properties> computed;
  layer->prepare(computed, running_.map->display_properties());
  const auto* grid = dynamic_cast<const mr::Grid_layer::Grid_render_properties*>(computed.get());
  ASSERT_NE(grid, nullptr);
  const auto& labels = grid->sequences.at("10KM")->added_labels();

  const auto lit_in = [](int xa, int ya, int xb, int yb) {
    int lit = 0;
    for (int y = std::max(ya, 0); y <= std::min(yb, 47); ++y)
      for (int x = std::max(xa, 0); x <= std::min(xb, 63); ++x) {
        const Rgba p = pixel(x, y);
        lit += p[0] > 60 || p[1] > 60 || p[2] > 60;
      }
    return lit;
  };
  // A label's text lies within this many pixels of its place either way
  // (the full reference is the widest, about 60 by 20 pixels).
  constexpr int half_width = 32, half_height = 24;
  std::vector<std::array<int, 2>> places;
  int in_view = 0;
  for (const auto& label : labels) {
    const int x = int(std::floor((label.at.x - x0) / upp));
    const int y = int(std::floor((label.at.y - y0) / upp));
    places.push_back({x, y});
    if (x < 0 || x > 63 || y < 0 || y > 47)
      continue;
    ++in_view;
    EXPECT_NEAR(x, 10, 1) << label.text;
    EXPECT_NEAR(y, 8, 1) << label.text;
    EXPECT_GT(lit_in(x - half_width, y - half_height, x + half_width, y + half_height), 0)
        << label.text << " at " << x << ", " << y;
  }
  EXPECT_EQ(in_view, 3) << "easting, northing and reference at the lattice point";
  int outside = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      bool near_label = false;
      for (const auto& p : places)
        near_label =
            near_label || (std::abs(p[0] - x) <= half_width && std::abs(p[1] - y) <= half_height);
      if (!near_label) {
        ++outside;
        EXPECT_EQ(lit_in(x, y, x, y), 0) << "text away from the labels at " << x << ", " << y;
      }
    }
  EXPECT_GT(outside, 500) << "the top right of the view is away from every label";

  ten.labels_visible = false;
  layer->set_level_style(2, ten);
  frames(4);
  EXPECT_EQ(lit_in(0, 0, 63, 47), 0) << "labels off";
}

TEST_F(Grid_draw, latitude_longitude_labels_sit_in_their_boxes)
{
  running_.map->set_background({255, 255, 255, 255}, {}, 32.0f, 0.0f, true);
  // 5 km a pixel: a 10 degree grid whose meridian 0 runs near pixel 32; its
  // label sits on the bottom axis 40 pixels up.
  running_.map->set_units_per_pixel(5000.0);
  const auto layer = mr::Grid_layer::create(7, -1);
  running_.map->set_grid(layer);
  frames(4);
  const auto dark_in = [](int x0, int y0, int x1, int y1) {
    int dark = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Rgba p = pixel(x, y);
        dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
      }
    return dark;
  };
  EXPECT_GT(dark_in(26, 34, 38, 46), 0) << "the meridian's label near (32, 40)";
  EXPECT_EQ(dark_in(2, 2, 20, 16), 0) << "no text away from the axes";
  // The meridian itself: red over white.
  const Rgba line = pixel(32, 20);
  EXPECT_GT(line[0], 200);
  EXPECT_LT(line[1], 200);
}

TEST_F(Grid_draw, the_background_grid_draws_fades_and_clears)
{
  // Cells of 16 pixels: at 10 m a pixel the level is 16, a cell 256 m, so
  // lines at pixels 25.6 and 51.2.
  running_.map->set_background({0, 0, 0, 255}, {255, 255, 255, 255}, 16.0f, 2.0f, true);
  frames(1);
  const int first = red_near(26, 12);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 64) << "an eighth of the way in";
  frames(8);
  EXPECT_GE(red_near(26, 12), 250);
  EXPECT_GE(red_near(51, 12), 250);
  EXPECT_LE(pixel(12, 12)[0], 5) << "inside a cell";

  // A transparent colour leaves no lines.
  running_.map->set_background({0, 0, 0, 255}, {255, 255, 255, 0}, 16.0f, 2.0f, true);
  frames(2);
  EXPECT_EQ(red_near(26, 12), 0);
}

TEST(Simple_grid, level_values_are_powers_of_two)
{
  struct Case {
    double upp, level;
  };
  for (const Case& c :
       {Case{0.4, 1}, Case{0.3, 0.5}, Case{0.2, 0.5}, Case{0.1, 0.125}, Case{1, 1}, Case{1.5, 2},
        Case{3, 4}, Case{10, 16}, Case{1e-12, 9.313225746154785e-10}, Case{1e12, 1073741824.0}})
    EXPECT_DOUBLE_EQ(mr::Simple_grid::Level::calc_level_value(c.upp), c.level) << c.upp;
}

// A view the map reports as changed, as it does after every move.
std::shared_ptr<mr::Display_properties> zoomed_to(const std::shared_ptr<mr::Display_properties>& d,
                                                  double upp)
{
  auto v = grid_test::moved(d, d->map_anchor(), upp);
  v->set_view_changed(true);
  return v;
}

TEST(Simple_grid, levels_follow_the_zoom_across_powers_of_two)
{
  mr::Simple_grid grid;
  grid.set_grid_size(16);
  grid.set_line_size(1);
  auto d = grid_test::view({0, 0}, 10, 64, 48);
  EXPECT_FALSE(grid.prepare(d)) << "transparent lines: nothing to draw";
  grid.set_color({0, 0, 255, 255});
  EXPECT_TRUE(grid.prepare(d));
  EXPECT_FALSE(grid.prepare(zoomed_to(d, 12))) << "the same power of two";
  ASSERT_EQ(grid.levels().size(), 1u);
  EXPECT_DOUBLE_EQ(grid.levels()[0].units_per_pixel, 12);
  EXPECT_TRUE(grid.prepare(zoomed_to(d, 20)));
  ASSERT_EQ(grid.levels().size(), 2u);
  EXPECT_EQ(grid.levels()[0].level_value, 32);
  EXPECT_EQ(grid.levels()[1].level_value, 16);

  mr::Simple_grid none;
  none.set_grid_size(1);
  none.set_line_size(1);
  none.set_color({0, 0, 255, 255});
  EXPECT_FALSE(none.prepare(d));
  EXPECT_TRUE(none.levels().empty());
  auto nothing = grid_test::view({0, 0}, 10, 64, 48);
  nothing->set_units_per_pixel(0);
  mr::Simple_grid zero;
  EXPECT_FALSE(zero.prepare(nothing));
}

class Simple_grid_draw : public Grid_draw {};

TEST_F(Simple_grid_draw, a_new_level_fades_in_over_eight_draws_and_a_far_one_goes_at_once)
{
  mr::Simple_grid grid;
  grid.set_grid_size(16);
  grid.set_line_size(2);
  grid.set_color({255, 255, 255, 255});
  auto d = running_.map->display_properties();
  ASSERT_TRUE(d);
  auto v = zoomed_to(d, 10);
  ASSERT_TRUE(grid.prepare(v));
  for (int i = 0; i < 8; ++i)
    grid.draw(device_, v);
  EXPECT_FALSE(grid.fading());
  EXPECT_FLOAT_EQ(grid.levels()[0].alpha, 1.0f);

  auto zoomed = zoomed_to(d, 20);
  ASSERT_TRUE(grid.prepare(zoomed));
  for (int i = 1; i <= 8; ++i) {
    grid.draw(device_, zoomed);
    EXPECT_FLOAT_EQ(grid.levels()[0].alpha, 0.125f * i);
    EXPECT_EQ(grid.levels().size(), i < 8 ? 2u : 1u) << "draw " << i;
  }
  EXPECT_FALSE(grid.fading());

  // Four times closer: the old level is beyond a factor of two and goes.
  auto closer = zoomed_to(d, 5);
  ASSERT_TRUE(grid.prepare(closer));
  grid.draw(device_, closer);
  EXPECT_EQ(grid.levels().size(), 1u);
  grid.release_graphics_hardware_resources();
}

} // namespace
