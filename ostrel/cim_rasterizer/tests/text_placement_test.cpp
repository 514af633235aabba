// Label placements on points and areas, reached the way the symbol model
// reaches them: through the placement's execute and the operator registry.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/text_placement.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;
using Geometry::Point_2D;

// Runs label placements on small geometries and compares anchors, shifts and alignments with
// numbers worked out by hand. A placement is built from numbered keys, execute combines it with a
// geometry, a symbol extent and a scale into a cursor, and pulling the cursor gives the labels one
// by one. Tests of labels along lines call next themselves, because pull expects an unrotated
// transform. The closing tests check which type numbers reach the operator registry and which give
// an empty cursor.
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
    // Both are reset for every label, so a placement that leaves the alignment alone shows as -1,
    // -1 instead of carrying over the previous label's values.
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
  // A cursor that restarted or ran past its last label would be caught by this extra call.
  Point_2D anchor;
  int h = -1, v = -1;
  EXPECT_EQ(cursor.next(anchor, h, v), nullptr) << "stays at the end";
  return out;
}

std::unique_ptr<Text_placement> make_placement(int type, std::vector<std::pair<int, int>> enums,
                                               std::vector<std::pair<int, double>> numbers)
{
  // Key numbers depend on the type: the offset is key 1 for type 200 but key 2 for 201 and 202. A
  // key in neither list stays unset, which is how the tests reach an operator's defaults.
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
  // The box is lopsided so that each side gives its own number. With an offset of 2 the right side
  // is 6 + 2 = 8, the top 8 + 2 = 10, the left -5 - 2 = -7 and the bottom -4 - 2 = -6; the centre
  // is (0.5, 2) and takes no offset.
  const Envelope_2D extent(-5, -4, 6, 8);
  const double o = 2;
  const struct {
    int method;
    double dx, dy;
    // Alignment follows the side, so that the text grows away from the symbol: h is 0 to the right
    // of it, 1 centred and 2 to the left; v is 0 below, 1 level with the centre and 3 above.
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
    // The scale of 123 enters none of the expected shifts: extent and offset are used as given.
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
  // Method 4 puts the label to the right: the box edge at 1 plus the offset of 1 gives dx 2, and
  // the box centre gives dy 0. The shift is the same for the three points, and labels come in the
  // order the points were added.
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
    // In a zone on the rim the offset of 3 pushes outwards on each axis that leaves the centre:
    // zone 0 is the top left corner, so (-3, 3), while zone 1 is the middle of the top, so (0, 3).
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
    // Neither the extent of 50 each way nor the scale of 7 appears in the expected shifts, so a
    // change that adds the symbol's size here fails.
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

TEST(Text_on_line, distance_along_side_and_turn)
{
  const auto base = cim_test::line({{0, 0}, {100, 0}});
  const Envelope_2D extent(-5, -2, 5, 3);
  constexpr double half_pi = 1.57079632679489661923;
  // Keys: 0 method, 1 centered, 2 offset, 4 along method, 5 along, 6 unit,
  // 7 constraint.
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> enums;
    // Absolute distances are turned into points and multiplied by the scale; percentages are taken
    // of the line's length of 100. So 25.4 mm is 72 points, at scale 0.5 a walk of 36, and from
    // the end that stops at 100 - 36 = 64.
    double along, scale;
    bool centered;
    Point_2D anchor;
    // dx and dy count in the text's own frame, before it is turned by angle. Before the start or
    // after the end the distance becomes a dx of -3 or 3, while the anchor stays at that end of
    // the line.
    double angle, dx, dy;
    int h, v;
  } cases[] = {
      {"straight best", {{0, 1}, {4, 0}}, 0, 1, false, {50, 0}, 0, 0, 0, 1, 1},
      {"10 % from start grows from the start",
       {{0, 1}, {4, 2}, {6, 3}},
       10,
       1,
       false,
       {10, 0},
       0,
       0,
       0,
       0,
       1},
      {"20 % from start is centred",
       {{0, 1}, {4, 2}, {6, 3}},
       20,
       1,
       false,
       {20, 0},
       0,
       0,
       0,
       1,
       1},
      {"10 % from end", {{0, 1}, {4, 3}, {6, 3}}, 10, 1, false, {90, 0}, 0, 0, 0, 2, 1},
      {"points times the scale", {{0, 0}, {4, 2}, {6, 2}}, 5, 2, false, {10, 0}, 0, 0, 0, 0, 1},
      {"absent unit is points", {{0, 0}, {4, 2}}, 5, 2, false, {10, 0}, 0, 0, 0, 0, 1},
      {"inches", {{0, 0}, {4, 2}, {6, 1}}, 1, 1, false, {72, 0}, 0, 0, 0, 0, 1},
      {"millimetres", {{0, 0}, {4, 3}, {6, 0}}, 25.4, 0.5, false, {64, 0}, 0, 0, 0, 2, 1},
      {"after end", {{0, 1}, {4, 4}}, 3, 1, false, {100 - 1e-9, 0}, 0, 3, 0, 0, 1},
      {"before start", {{0, 1}, {4, 1}}, 3, 1, false, {0, 0}, 0, -3, 0, 2, 1},
      {"above the line", {{0, 1}, {7, 1}}, 0, 1, false, {50, 0}, 0, 0, 4, 1, 3},
      {"below the line", {{0, 1}, {7, 2}}, 0, 1, false, {50, 0}, 0, 0, -3, 1, 0},
      {"centered wins over the side", {{0, 1}, {7, 1}}, 0, 1, true, {50, 0}, 0, 0, 0, 1, 1},
      {"perpendicular", {{0, 3}, {7, 1}}, 0, 1, false, {50, 0}, -half_pi, 4, 0, 2, 1},
      {"beyond the end keeps the centre",
       {{0, 1}, {4, 2}, {6, 2}},
       150,
       1,
       false,
       {50, 0},
       0,
       0,
       0,
       0,
       1},
      {"no scale, no walk", {{0, 1}, {4, 2}, {6, 2}}, 10, 0, false, {50, 0}, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The offset is 1 throughout. Above the line it adds to the top of the extent, 3 + 1 = 4, and
    // below it to the bottom, -2 - 1 = -3; with centered set or no side chosen it does not show.
    auto placement = make_placement(201, c.enums, {{2, 1}, {5, c.along}});
    placement->set_as_boolean(1, c.centered);
    auto cursor = placement->execute(base, extent, c.scale);
    Point_2D anchor;
    int h = -1, v = -1;
    const auto t = cursor->next(anchor, h, v);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(anchor.x, c.anchor.x, 1e-9);
    EXPECT_NEAR(anchor.y, c.anchor.y, 1e-12);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
    // A text point q goes to R(angle) (q + (dx, dy)).
    for (const Point_2D q : {Point_2D(0, 0), Point_2D(1, 2)}) {
      // The point (0, 0) shows where the shift ends up, and (1, 2) shows the turn as well. For
      // "below the line" the second one goes to (1, 2 - 3) = (1, -1).
      const Point_2D shifted(q.x + c.dx, q.y + c.dy);
      const Point_2D expected(std::cos(c.angle) * shifted.x - std::sin(c.angle) * shifted.y,
                              std::sin(c.angle) * shifted.x + std::cos(c.angle) * shifted.y);
      const Point_2D got = t->transform(q);
      EXPECT_NEAR(got.x, expected.x, 1e-12);
      EXPECT_NEAR(got.y, expected.y, 1e-12);
    }
    EXPECT_EQ(cursor->next(anchor, h, v), nullptr);
  }
}

TEST(Text_on_line, measures_and_walks_the_first_path)
{
  // The first path is 10 long and the second 100. The middle of the first is (5, 0); measuring
  // both together would give 55, a spot on the second path.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 50);
  two->line_to(100, 50);
  auto placement = make_placement(201, {{0, 1}, {4, 0}}, {});
  Point_2D anchor;
  int h = -1, v = -1;
  ASSERT_NE(placement->execute(two, Envelope_2D(), 1)->next(anchor, h, v), nullptr);
  EXPECT_EQ(anchor, Point_2D(5, 0));

  // Only lines and areas take a label along them.
  EXPECT_EQ(placement->execute(std::make_shared<Geometry::Point>(1, 1), Envelope_2D(), 1)
                ->next(anchor, h, v),
            nullptr);
  EXPECT_EQ(placement->execute(nullptr, Envelope_2D(), 1)->next(anchor, h, v), nullptr);
}

TEST(Placement_execute, types_without_an_operator_kind_place_nothing)
{
  const auto point = std::make_shared<Geometry::Point>(1, 1);
  // Marker kinds with an operator run from 100 to 107, so 108 to 110 lie just past them and 200 is
  // a text kind. The result is a cursor that ends at once, not a null pointer.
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
  // The placement's type number doubles as the operator type, which the cast below relies on.
  // Either outcome is accepted, depending on what this program has registered.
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
  // The loop above would pass with nothing registered, so these two lines pin down the operators
  // that the point and area tests depend on.
  EXPECT_TRUE(factory->is_operator_supported(Carto_operator::text_on_point));
  EXPECT_TRUE(factory->is_operator_supported(Carto_operator::text_on_area));
}

} // namespace
