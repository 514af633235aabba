// Reversed and rotated geometries: what each passes on, the new vertex
// order or place, the input's identifiers, and that inputs stay as they
// were.
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_path;
using cim_test::line;
using cim_test::Path;
using cim_test::pull_effect;
using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;
using Geometry::Point_2D;

// Wraps each point in braces to make one vertex of a path, in the order given, so that an expected
// path can be written as a plain list of coordinates. An empty list gives an empty path.
Path path_of(std::vector<Point_2D> points)
{
  Path out;
  for (auto p : points)
    out.push_back({p});
  return out;
}

// Runs one operator over the input and hands back its cursor, from which the results are pulled
// one by one. The property set goes in by address, so a caller keeps it alive for as long as it
// uses the cursor, as both tests do.
std::shared_ptr<Geometry::Geometry_cursor> effect(Carto_operator::Carto_operator_type type,
                                                  const Property_set& p, Geometries input)
{
  // The cast is unchecked: the type must name a geometric effect, as any other kind of operator
  // would be used through the wrong class.
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(type));
  return op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(std::move(input)), &p, 5);
}

TEST(Reverse_effect, polylines_reversed_in_one_copy)
{
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(1, 0);
  two->line_to(1, 1);
  two->start_path(5, 5);
  two->line_to(6, 5);
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 1);
  ring->line_to(1, 1);
  // The positions matter: the polygon, the point and the empty polyline take 0, 1 and 2 and are
  // passed over, so the line that comes out must report identifier 3.
  const Geometries input = {ring, std::make_shared<Geometry::Point>(1, 1),
                            std::make_shared<Geometry::Polyline>(), two};
  for (bool reverse : {true, false}) {
    SCOPED_TRACE(reverse);
    Property_set p;
    // Property 0 switches the reversal. With false the line still comes out as a copy, its
    // vertices in their old order.
    p.set_as_boolean(0, reverse);
    const auto cursor = effect(Carto_operator::reverse, p, input);
    const auto g = cursor->next();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, two) << "a copy";
    EXPECT_EQ(cursor->get_geometry_ID(), 3);
    auto got = pull_effect(*std::make_shared<Geometry::Simple_geometry_cursor>(g));
    ASSERT_EQ(got.size(), 1u);
    // Each path is reversed within itself and keeps its place: the path that starts at (0, 0)
    // stays first, and the two are neither swapped nor joined.
    ASSERT_EQ(got[0].paths.size(), 2u);
    expect_path(got[0].paths[0],
                reverse ? path_of({{1, 1}, {1, 0}, {0, 0}}) : path_of({{0, 0}, {1, 0}, {1, 1}}));
    expect_path(got[0].paths[1], reverse ? path_of({{6, 5}, {5, 5}}) : path_of({{5, 5}, {6, 5}}));
    EXPECT_EQ(cursor->next(), nullptr);
  }
  // Reversing in place would have left (1, 1) here after the first round.
  EXPECT_EQ(two->get_xy(0), Point_2D(0, 0));
}

TEST(Rotate_effect, turned_about_the_envelope_centre)
{
  const auto l = line({{0, 0}, {2, 0}});
  auto points = std::make_shared<Geometry::Multi_point>();
  points->add(Point_2D(0, 0));
  points->add(Point_2D(4, 2));
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 2);
  ring->line_to(2, 2);
  const auto point = std::make_shared<Geometry::Point>(3, 4);
  Property_set p;
  // Property 0 is the angle in degrees. A quarter turn about a centre (cx, cy) sends (x, y) to (cx
  // - (y - cy), cy + (x - cx)).
  p.set_as_double(0, 90);
  const auto cursor =
      effect(Carto_operator::rotate, p,
             {std::make_shared<Geometry::Envelope>(0, 0, 1, 1), l, point, points, ring});
  // The envelope is passed over; the line turns from +x towards +y.
  const auto turned = cursor->next();
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(cursor->get_geometry_ID(), 1);
  // The line's centre is (1, 0), so (0, 0) goes to (1, -1) and (2, 0) to (1, 1). The tolerance is
  // there because the cosine of a quarter turn is not exactly 0 in floating point.
  expect_path(pull_effect(*std::make_shared<Geometry::Simple_geometry_cursor>(turned))[0].paths[0],
              path_of({{1, -1}, {1, 1}}), 1e-12);
  EXPECT_EQ(cursor->next(), point) << "a point is its own centre";
  EXPECT_EQ(cursor->get_geometry_ID(), 2);
  const auto mp = std::static_pointer_cast<Geometry::Multi_point>(cursor->next());
  ASSERT_NE(mp, nullptr);
  // The points span (0, 0) to (4, 2), centre (2, 1): the first goes to (2 + 1, 1 - 2) = (3, -1),
  // the second to (2 - 1, 1 + 2) = (1, 3).
  EXPECT_NEAR(mp->get_xy(0).x, 3, 1e-12);
  EXPECT_NEAR(mp->get_xy(0).y, -1, 1e-12);
  EXPECT_NEAR(mp->get_xy(1).x, 1, 1e-12);
  EXPECT_NEAR(mp->get_xy(1).y, 3, 1e-12);
  const auto r = cursor->next();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->get_geometry_type(), Geometry::Geometry::enum_polygon);
  EXPECT_EQ(cursor->get_geometry_ID(), 4);
  // About the centre (1, 1) the corner (0, 0) goes to (2, 0), (0, 2) to (0, 0) and (2, 2) to (0,
  // 2); the vertex order is kept.
  expect_path(pull_effect(*std::make_shared<Geometry::Simple_geometry_cursor>(r))[0].paths[0],
              path_of({{2, 0}, {0, 0}, {0, 2}}), 1e-12);
  EXPECT_EQ(cursor->next(), nullptr);
  // The inputs are untouched.
  EXPECT_EQ(l->get_xy(1), Point_2D(2, 0));
  EXPECT_EQ(ring->get_xy(1), Point_2D(0, 2));
}

} // namespace
