// Markers on points, at polygon centres and on grids over polygons: the
// translations in input order, the world-anchor form, the kinds of input
// each placement passes over, and grids that must stay bounded.
#include "cim_rasterizer/marker_placement.h"

#include "geometry/cubic_bezier.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"
#include "placement_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::line;
using Geometry::Point_2D;
using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;

std::shared_ptr<Geometry::Polygon> ring(const std::vector<Point_2D>& points)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    p->line_to(points[i]);
  return p;
}

// Translations only: each marker's place.
std::vector<Point_2D> places(int type, std::vector<std::pair<int, double>> numbers,
                             std::vector<std::pair<int, int>> flags, Geometries input,
                             double scale = 1)
{
  Marker_placement placement;
  placement.set_type(type);
  for (auto [k, v] : numbers)
    if (type == 107 && k == 2)
      placement.set_as_integer(k, static_cast<int>(v));
    else
      placement.set_as_double(k, v);
  for (auto [k, v] : flags)
    placement.set_as_boolean(k, v != 0);
  const auto cursor = placement.execute(
      std::make_shared<Geometry::Simple_geometry_cursor>(std::move(input)), scale);
  std::vector<Point_2D> out;
  while (const auto t = cursor->next()) {
    EXPECT_EQ(t->xx, 1);
    EXPECT_EQ(t->yy, 1);
    EXPECT_EQ(t->xy, 0);
    EXPECT_EQ(t->yx, 0);
    out.emplace_back(t->xd, t->yd);
  }
  EXPECT_EQ(cursor->next(), nullptr);
  return out;
}

void expect_points(const std::vector<Point_2D>& got, const std::vector<Point_2D>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i;
  }
}

std::shared_ptr<Geometry::Multi_point> three_points()
{
  auto m = std::make_shared<Geometry::Multi_point>();
  m->add(Point_2D(0, 0));
  m->add(Point_2D(1, 2));
  m->add(Point_2D(-3, 4));
  return m;
}

TEST(On_point_placement, every_point_in_input_order)
{
  const Geometries input = {three_points(), std::make_shared<Geometry::Point>(5, 5)};
  const std::vector<Point_2D> moved = {{2, -1}, {3, 1}, {-1, 3}, {7, 4}};
  // The offsets are not scaled.
  for (double scale : {1.0, 3.0})
    expect_points(places(105, {{0, 2}, {1, -1}}, {}, input, scale), moved);
  // Lines and empty geometries between points are passed over.
  expect_points(
      places(105, {}, {},
             {std::make_shared<Geometry::Point>(1, 1), line({{0, 0}, {1, 0}}),
              std::make_shared<Geometry::Point>(), std::make_shared<Geometry::Point>(2, 2)}),
      {{1, 1}, {2, 2}});

  // The world-anchor form: the point apart, the offsets alone in the transform.
  Marker_placement placement;
  placement.set_type(105);
  placement.set_as_double(0, 2);
  placement.set_as_double(1, -1);
  const auto cursor =
      placement.execute(std::make_shared<Geometry::Simple_geometry_cursor>(Geometries(input)), 1);
  ASSERT_TRUE(cursor->supports_world_anchor());
  std::vector<Point_2D> anchors;
  Point_2D anchor;
  while (const auto t = cursor->next(anchor)) {
    EXPECT_EQ(t->xd, 2);
    EXPECT_EQ(t->yd, -1);
    anchors.push_back(anchor);
  }
  expect_points(anchors, {{0, 0}, {1, 2}, {-3, 4}, {5, 5}});
}

TEST(Polygon_center_placement, envelope_centre_and_label_point)
{
  // An L whose envelope centre (5, 5) lies outside it.
  const auto l_shape = ring({{0, 0}, {0, 10}, {2, 10}, {2, 2}, {10, 2}, {10, 0}});
  expect_points(places(107, {{2, 0}}, {}, {l_shape}), {{5, 5}});
  // A method the table does not list reads as its unknown-name value, the
  // envelope centre.
  expect_points(places(107, {{2, 7}}, {}, {l_shape}), {{5, 5}});
  expect_points(places(107, {{0, 1}, {1, -2}, {2, 0}}, {}, {l_shape}, 2), {{7, 1}});
  const auto inside = places(107, {{2, 1}}, {}, {l_shape});
  ASSERT_EQ(inside.size(), 1u);
  const Point_2D p = inside[0];
  EXPECT_TRUE((p.x > 0 && p.x < 2 && p.y > 0 && p.y < 10) ||
              (p.x > 0 && p.x < 10 && p.y > 0 && p.y < 2))
      << p.x << " " << p.y;
  // Lines, points and empty polygons get no marker; polygons after them do.
  expect_points(
      places(107, {}, {},
             {line({{0, 0}, {4, 0}}), std::make_shared<Geometry::Point>(1, 1),
              std::make_shared<Geometry::Polygon>(), ring({{0, 0}, {0, 2}, {2, 2}, {2, 0}})}),
      {{1, 1}});
}

// Step x, step y, angle, shift odd rows, offset x, offset y.
enum : int {
  step_x = 0,
  step_y = 1,
  grid_angle = 2,
  shift_odd_rows = 3,
  offset_x = 4,
  offset_y = 5
};

std::vector<Point_2D> grid(std::vector<double> xs, std::vector<double> ys)
{
  std::vector<Point_2D> out;
  for (double y : ys)
    for (double x : xs)
      out.emplace_back(x, y);
  return out;
}

TEST(Inside_polygon_placement, grid_nodes_row_by_row)
{
  const auto square = ring({{0, 0}, {0, 30}, {30, 30}, {30, 0}});
  expect_points(places(103, {{step_x, 10}, {step_y, 10}}, {}, {square}),
                grid({0, 10, 20, 30}, {0, 10, 20, 30}));
  // Steps in points.
  expect_points(places(103, {{step_x, 5}, {step_y, 5}}, {}, {square}, 2),
                grid({0, 10, 20, 30}, {0, 10, 20, 30}));

  auto shifted = grid({0, 10, 20, 30}, {0});
  for (auto p : grid({-5, 5, 15, 25, 35}, {10}))
    shifted.push_back(p);
  for (auto p : grid({0, 10, 20, 30}, {20}))
    shifted.push_back(p);
  for (auto p : grid({-5, 5, 15, 25, 35}, {30}))
    shifted.push_back(p);
  expect_points(places(103, {{step_x, 10}, {step_y, 10}}, {{shift_odd_rows, 1}}, {square}),
                shifted);

  // An offset of 27 on a step of 10 acts as -3.
  expect_points(places(103, {{step_x, 10}, {step_y, 30}, {offset_x, 27}}, {}, {square}),
                grid({-3, 7, 17, 27}, {0, 30}));

  // Turned by 45°: the nodes lie on the turned grid; the markers do not turn
  // (places checks the unit transforms).
  const auto turned = places(103, {{step_x, 10}, {step_y, 10}, {grid_angle, 45}}, {}, {square});
  const double c = std::cos(3.14159265358979323846 / 4);
  ASSERT_FALSE(turned.empty());
  for (const auto& p : turned) {
    const double u = (p.x * c + p.y * c) / 10, v = (-p.x * c + p.y * c) / 10;
    EXPECT_NEAR(u, std::round(u), 1e-9);
    EXPECT_NEAR(v, std::round(v), 1e-9);
  }
  // The range covers the square: corner (30, 0) is u = v·(-1) = 30c.
  EXPECT_EQ(turned.size(), 5u * 5u);
}

TEST(Inside_polygon_placement, axis_parallel_grids_cover_the_envelope)
{
  // A ring whose curved side bulges far beyond its vertices (x up to
  // about 32): an axis-parallel grid, also one turned by 90° whose cosine
  // is below 2⁻⁵¹, covers the envelope; a grid turned the least bit is
  // fitted to the vertices only.
  auto bulge = std::make_shared<Geometry::Polygon>();
  bulge->start_path(0, 0);
  bulge->line_to(0, 10);
  bulge->line_to(10, 10);
  bulge->add_segment(Geometry::Cubic_bezier({10, 10}, {40, 10}, {40, 0}, {10, 0}), false);
  const auto count = [&](double angle) {
    return places(103, {{step_x, 10}, {step_y, 10}, {grid_angle, angle}}, {}, {bulge}).size();
  };
  const auto axis = count(0);
  EXPECT_GE(axis, 8u);
  EXPECT_EQ(count(90), axis);
  EXPECT_EQ(count(1e-6), 4u);
}

TEST(Inside_polygon_placement, steps_that_place_nothing)
{
  const auto square = ring({{0, 0}, {0, 30}, {30, 30}, {30, 0}});
  const auto large = ring({{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}, {1e6, -1e6}});
  const double nan = std::nan("");
  const struct {
    const char* name;
    double sx, sy, scale;
    std::shared_ptr<Geometry::Polygon> polygon;
  } cases[] = {
      {"step x 0", 0, 10, 1, square},
      {"negative step y", 10, -10, 1, square},
      {"NaN step", nan, 10, 1, square},
      {"scale 0", 10, 10, 0, square},
      {"tiny steps on a large polygon", 1e-9, 1e-9, 1, large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(places(103, {{step_x, c.sx}, {step_y, c.sy}}, {}, {c.polygon}, c.scale).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  // Lines are passed over; the polygon after them is filled.
  EXPECT_EQ(places(103, {{step_x, 10}, {step_y, 10}}, {}, {line({{0, 0}, {30, 0}}), square}).size(),
            16u);
}

} // namespace
