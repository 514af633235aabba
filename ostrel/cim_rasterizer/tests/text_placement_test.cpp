// Label placements on points and areas, reached the way the symbol model
// reaches them: through the placement's execute and the operator registry.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/text_placement.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;
using Geometry::Point_2D;

struct Placed {
  Point_2D anchor;
  double dx, dy;
  int horizontal, vertical;
};

// Pulls the cursor to the end; alignments start at -1 as the caller's do.
std::vector<Placed> pull(Text_transformation_cursor& cursor)
{
  std::vector<Placed> out;
  for (;;) {
    Point_2D anchor;
    int h = -1, v = -1;
    const auto t = cursor.next(anchor, h, v);
    if (!t)
      break;
    // Only a translation: the linear part stays the identity.
    EXPECT_EQ(t->xx, 1.0);
    EXPECT_EQ(t->xy, 0.0);
    EXPECT_EQ(t->yx, 0.0);
    EXPECT_EQ(t->yy, 1.0);
    out.push_back({anchor, t->xd, t->yd, h, v});
  }
  Point_2D anchor;
  int h = -1, v = -1;
  EXPECT_EQ(cursor.next(anchor, h, v), nullptr) << "stays at the end";
  return out;
}

std::unique_ptr<Text_placement> make_placement(int type, std::vector<std::pair<int, int>> enums,
                                               std::vector<std::pair<int, double>> numbers)
{
  auto p = std::make_unique<Text_placement>();
  p->set_type(type);
  for (auto [k, v] : enums)
    p->set_as_integer(k, v);
  for (auto [k, v] : numbers)
    p->set_as_double(k, v);
  return p;
}

std::shared_ptr<Geometry::Polygon> square(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(x0, y0);
  p->line_to(x0, y1);
  p->line_to(x1, y1);
  p->line_to(x1, y0);
  return p;
}

TEST(Text_on_point, method_sets_side_offset_and_alignment)
{
  const auto point = std::make_shared<Geometry::Point>(100, 200);
  const Envelope_2D extent(-5, -4, 6, 8);
  const double o = 2;
  const struct {
    int method;
    double dx, dy;
    int h, v;
  } cases[] = {
      {1, 0.5, 2, 1, 1},  {2, 0.5, 10, 1, 3}, {3, 8, 10, 0, 3},  {4, 8, 2, 0, 1},
      {5, 8, -6, 0, 0},   {6, 0.5, -6, 1, 0}, {7, -7, -6, 2, 0}, {8, -7, 2, 2, 1},
      {9, -7, 10, 2, 3},  {0, 0, 0, -1, -1}, // around: no shift, alignment left to the caller
      {42, 0.5, 2, 1, 1}, // a value the table does not list reads as its default, centred
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto placement = make_placement(200, {{0, c.method}}, {{1, o}});
    auto cursor = placement->execute(point, extent, 123.0);
    const auto placed = pull(*cursor);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].anchor, Point_2D(100, 200));
    EXPECT_EQ(placed[0].dx, c.dx);
    EXPECT_EQ(placed[0].dy, c.dy);
    EXPECT_EQ(placed[0].horizontal, c.h);
    EXPECT_EQ(placed[0].vertical, c.v);
  }

  // The example of a symmetric marker box.
  const auto northeast = make_placement(200, {{0, 3}}, {{1, 2}});
  const auto placed = pull(*northeast->execute(point, Envelope_2D(-5, -5, 5, 5), 1));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].dx, 7);
  EXPECT_EQ(placed[0].dy, 7);
  EXPECT_EQ(placed[0].horizontal, 0);
  EXPECT_EQ(placed[0].vertical, 3);
}

TEST(Text_on_point, multipoint_and_other_geometries)
{
  auto points = std::make_shared<Geometry::Multi_point>();
  points->add(1, 1);
  points->add(2, 5);
  points->add(-3, 0);
  const auto placement = make_placement(200, {{0, 4}}, {{1, 1}});
  const auto placed = pull(*placement->execute(points, Envelope_2D(-1, -1, 1, 1), 1));
  ASSERT_EQ(placed.size(), 3u);
  const Point_2D expected[] = {{1, 1}, {2, 5}, {-3, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(placed[i].anchor, expected[i]);
    EXPECT_EQ(placed[i].dx, 2);
    EXPECT_EQ(placed[i].dy, 0);
    EXPECT_EQ(placed[i].horizontal, 0);
    EXPECT_EQ(placed[i].vertical, 1);
  }

  // Anything else is labelled once at the centre of its envelope; an empty
  // extent is a symbol of no size.
  const auto centred = pull(*placement->execute(square(0, 0, 4, 2), Envelope_2D(), 1));
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0].anchor, Point_2D(2, 1));
  EXPECT_EQ(centred[0].dx, 1);
  EXPECT_EQ(centred[0].dy, 0);

  // No geometry, or an empty one: no label.
  EXPECT_TRUE(pull(*placement->execute(nullptr, Envelope_2D(-1, -1, 1, 1), 1)).empty());
  EXPECT_TRUE(pull(*placement->execute(std::make_shared<Geometry::Multi_point>(), Envelope_2D(), 1))
                  .empty());
}

TEST(Text_on_area, around_methods_move_the_label_to_the_zone)
{
  const auto area = square(0, 0, 10, 4);
  const double o = 3;
  const struct {
    int method, zone;
    Point_2D anchor;
    double dx, dy;
    int h, v;
  } cases[] = {
      {4, 0, {0, 4}, -3, 3, 2, 3},  {4, 1, {5, 4}, 0, 3, 1, 3},   {4, 2, {10, 4}, 3, 3, 0, 3},
      {4, 3, {10, 2}, 3, 0, 0, 1},  {4, 4, {10, 0}, 3, -3, 0, 0}, {4, 5, {5, 0}, 0, -3, 1, 0},
      {4, 6, {0, 0}, -3, -3, 2, 0}, {4, 7, {0, 2}, -3, 0, 2, 1},  {4, 8, {5, 2}, 0, 0, -1, -1},
      {3, 6, {0, 0}, -3, -3, 2, 0}, // horizontal_around places alike
      {4, 99, {10, 4}, 3, 3, 0, 3}, // an unlisted zone reads as the default, above right
      {0, 6, {5, 2}, 0, 0, -1, -1}, // other methods: the centre, no alignment
      {2, 0, {5, 2}, 0, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + "/" + std::to_string(c.zone));
    const auto placement = make_placement(202, {{0, c.method}, {1, c.zone}}, {{2, o}});
    const auto placed = pull(*placement->execute(area, Envelope_2D(-50, -50, 50, 50), 7));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].anchor, c.anchor);
    EXPECT_EQ(placed[0].dx, c.dx);
    EXPECT_EQ(placed[0].dy, c.dy);
    EXPECT_EQ(placed[0].horizontal, c.h);
    EXPECT_EQ(placed[0].vertical, c.v);
  }
  const auto placement = make_placement(202, {{0, 4}}, {});
  EXPECT_TRUE(pull(*placement->execute(nullptr, Envelope_2D(), 1)).empty());
  EXPECT_TRUE(
      pull(*placement->execute(std::make_shared<Geometry::Polygon>(), Envelope_2D(), 1)).empty());
}

TEST(Placement_execute, types_without_an_operator_kind_place_nothing)
{
  const auto point = std::make_shared<Geometry::Point>(1, 1);
  for (int type : {-1, 0, 99, 108, 109, 110, 200}) {
    SCOPED_TRACE(type);
    Marker_placement placement;
    placement.set_type(type);
    const auto cursor = placement.execute(point, 1.0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->next(), nullptr);
  }
  for (int type : {-1, 199, 203, 100}) {
    SCOPED_TRACE(type);
    Text_placement placement;
    placement.set_type(type);
    const auto cursor = placement.execute(point, Envelope_2D(), 1.0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(pull(*cursor).empty());
  }
}

TEST(Placement_execute, operator_kinds_go_to_the_registry)
{
  // A kind whose operator has not been registered is reported by the
  // registry, not silently dropped.
  const auto factory = Carto_operator_factory::get_instance();
  const auto point = std::make_shared<Geometry::Point>(1, 1);
  for (int type = 100; type <= 107; ++type) {
    SCOPED_TRACE(type);
    Marker_placement placement;
    placement.set_type(type);
    if (factory->is_operator_supported(static_cast<Carto_operator::Carto_operator_type>(type)))
      EXPECT_NE(placement.execute(point, 1.0), nullptr);
    else
      EXPECT_THROW(placement.execute(point, 1.0), std::invalid_argument);
  }
  for (int type = 200; type <= 202; ++type) {
    SCOPED_TRACE(type);
    Text_placement placement;
    placement.set_type(type);
    if (factory->is_operator_supported(static_cast<Carto_operator::Carto_operator_type>(type)))
      EXPECT_NE(placement.execute(point, Envelope_2D(), 1.0), nullptr);
    else
      EXPECT_THROW(placement.execute(point, Envelope_2D(), 1.0), std::invalid_argument);
  }
  EXPECT_TRUE(factory->is_operator_supported(Carto_operator::text_on_point));
  EXPECT_TRUE(factory->is_operator_supported(Carto_operator::text_on_area));
}

} // namespace
