// The buffer operator: distances handed out per geometry, the union of the
// results, and what it refuses at execute.
#include "geometry/operators/operator_buffer.h"

#include "geometry/geometry_cursor.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;

// The area of the 96-gon of radius r.
double circle_area(double r)
{
  return 48.0 * r * r * std::sin(2.0 * pi / 96.0);
}

std::shared_ptr<Geometry_cursor> points(const std::vector<Point_2D>& xy)
{
  std::vector<std::shared_ptr<Geometry>> g;
  for (const Point_2D& p : xy)
    g.push_back(std::make_shared<Point>(p));
  return std::make_shared<Simple_geometry_cursor>(std::move(g));
}

} // namespace

// Distances {1, 2} over three geometries: 1, 2 and 2 again; each result
// carries its input's identifier.
TEST(Operator_buffer, distances_per_geometry_and_the_last_one_after)
{
  auto op = Operator_buffer::local();
  auto cursor =
      op->execute(points({{0, 0}, {10, 0}, {20, 0}}), nullptr, {1.0, 2.0}, false, nullptr);
  const double expected[] = {circle_area(1.0), circle_area(2.0), circle_area(2.0)};
  for (int i = 0; i < 3; ++i) {
    const std::shared_ptr<Geometry> g = cursor->next();
    ASSERT_TRUE(g) << i;
    EXPECT_EQ(g->get_geometry_type(), Geometry::enum_polygon);
    EXPECT_NEAR(g->calculate_area_2D(), expected[i], 1e-9) << i;
    EXPECT_EQ(cursor->get_geometry_ID(), i);
  }
  EXPECT_FALSE(cursor->next());
}

TEST(Operator_buffer, union_flag_merges_overlapping_buffers)
{
  auto op = Operator_buffer::local();
  auto merged = op->execute(points({{0, 0}, {1.3, 0.1}}), nullptr, {1.0}, true, nullptr);
  const std::shared_ptr<Geometry> g = merged->next();
  ASSERT_TRUE(g);
  EXPECT_EQ(static_cast<const Polygon&>(*g).get_path_count(), 1);
  EXPECT_GT(g->calculate_area_2D(), circle_area(1.0));
  EXPECT_LT(g->calculate_area_2D(), 2.0 * circle_area(1.0));
  EXPECT_FALSE(merged->next());

  auto separate = op->execute(points({{0, 0}, {1, 0}}), nullptr, {1.0}, false, nullptr);
  int count = 0;
  while (separate->next())
    ++count;
  EXPECT_EQ(count, 2);
}

TEST(Operator_buffer, refusals)
{
  auto op = Operator_buffer::local();
  // Without a distance, next() would have nothing to read.
  EXPECT_EQ(thrown_message([&] {
              op->execute(points({{0, 0}}), nullptr, {}, false, nullptr);
            }),
            "");
  // The single-geometry form over no geometry yields nothing.
  EXPECT_FALSE(op->execute(std::shared_ptr<Geometry>(), nullptr, 1.0, nullptr));
  // The engine's refusal of a NaN distance comes out of next().
  auto cursor = op->execute(points({{0, 0}}), nullptr, {std::nan("")}, false, nullptr);
  EXPECT_EQ(thrown_message([&] { cursor->next(); }), "Geometry::Bufferer::Buffer");
  const std::shared_ptr<Geometry> one =
      op->execute(std::make_shared<Point>(5.0, 5.0), nullptr, 3.0, nullptr);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->calculate_area_2D(), circle_area(3.0), 1e-9);
}
