// Planar proximity: nearest coordinate with interior and side, corner
// ties, nearest vertex and vertices, argument errors, paths without
// segments, and GEOS's project/interpolate as the reference.
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "../thrown_message.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Wexo_ostrel::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

std::shared_ptr<Operator_proximity_2D> op()
{
  return Operator_proximity_2D::local();
}

// Edge i runs from vertex i to the next, so edge 0 is the left side, x = 0, going up. The tests
// below rely on this vertex order for both the indices and the sides they expect.
const Polygon square = *multi_path<Polygon>({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});

} // namespace

TEST(Proximity, nearest_coordinate_inside_on_and_beside)
{
  // With the third argument true, a point inside the polygon is its own answer at distance 0, and
  // the index is 0 whichever edge is closest.
  auto inside = op()->get_nearest_coordinate(square, Point_2D(3, 4), true, true);
  EXPECT_EQ(inside.get_distance(), 0.0);
  EXPECT_EQ(inside.get_coordinate(), Point_2D(3, 4));
  EXPECT_EQ(inside.get_vertex_index(), 0);
  EXPECT_TRUE(inside.is_right_side());

  // With the third argument false only the boundary counts. From (3, 4) the left, bottom, top and
  // right sides are 3, 4, 6 and 7 away, so the answer is (0, 4) on the edge that starts at vertex
  // 0.
  auto boundary = op()->get_nearest_coordinate(square, Point_2D(3, 4), false, true);
  EXPECT_EQ(boundary.get_distance(), 3.0);
  EXPECT_EQ(boundary.get_coordinate(), Point_2D(0, 4));
  EXPECT_EQ(boundary.get_vertex_index(), 0);
  EXPECT_TRUE(boundary.is_right_side()); // clockwise: the inside is on the right

  // The line runs towards +x, so a point below it is on the right and one above it on the left.
  const auto line = *multi_path<Polyline>({{{0, 0}, {10, 0}}});
  EXPECT_TRUE(op()->get_nearest_coordinate(line, Point_2D(5, -1), false, true).is_right_side());
  EXPECT_FALSE(op()->get_nearest_coordinate(line, Point_2D(5, 1), false, true).is_right_side());
}

// Equally near two edges at a corner, the side follows the turn there.
TEST(Proximity, corner_ties_take_the_side_from_the_turn)
{
  struct Case {
    const char* name;
    Polyline path;
    Point_2D query;
    bool right;
  };
  // From (11, 11) both edges at the corner have (10, 10) as their closest point, at distance
  // sqrt(2), so distance alone can't choose between them. The repeated vertex in the last case
  // adds an edge with no direction, which must not change the side found in the first.
  const std::vector<Case> cases = {
      {"outside a right turn",
       *multi_path<Polyline>({{{0, 10}, {10, 10}, {10, 0}}}),
       {11, 11},
       false},
      {"outside a left turn",
       *multi_path<Polyline>({{{10, 0}, {10, 10}, {0, 10}}}),
       {11, 11},
       true},
      {"past a zero-length edge",
       *multi_path<Polyline>({{{0, 10}, {10, 10}, {10, 10}, {10, 0}}}),
       {11, 11},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = op()->get_nearest_coordinate(c.path, c.query, false, true);
    EXPECT_EQ(r.get_coordinate(), Point_2D(10, 10));
    EXPECT_EQ(r.is_right_side(), c.right);
  }
  // The same corner in a closed clockwise ring: the outside is on the left.
  EXPECT_FALSE(op()->get_nearest_coordinate(square, Point_2D(11, 11), false, true).is_right_side());
}

TEST(Proximity, nearest_vertices_closest_first)
{
  // The x values are out of order so that an index can't be mistaken for a rank: x = 0 is vertex 3
  // and x = 1 is vertex 1.
  Multi_point pts;
  for (const double x : {4.0, 1.0, 3.0, 0.0, 2.0})
    pts.add(x, 0);
  auto two = op()->get_nearest_vertices(pts, Point_2D(0, 0), 10, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].get_vertex_index(), 3);
  EXPECT_EQ(two[1].get_vertex_index(), 1);
  // A radius of 0 still takes a vertex exactly at the query, here x = 2 at index 4, and the limit
  // of 5 is not filled up with farther ones.
  auto on = op()->get_nearest_vertices(pts, Point_2D(2, 0), 0, 5);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].get_vertex_index(), 4);
  EXPECT_EQ(on[0].get_distance(), 0.0);
  // Asking for every vertex reserves no more than there are.
  auto all = op()->get_nearest_vertices(pts, Point_2D(0, 0), 10, 4294967295u);
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(all[i - 1].get_distance(), all[i].get_distance());

  Multi_point tie;
  tie.add(1, 0);
  tie.add(-1, 0);
  // Both points are at distance 1, and the lower index wins.
  EXPECT_EQ(op()->get_nearest_vertex(tie, Point_2D(0, 0)).get_vertex_index(), 0);
  EXPECT_EQ(
      op()->get_nearest_coordinate(Point(3, 4), Point_2D(0, 0), false, false).get_vertex_index(),
      0);
  EXPECT_EQ(op()->get_nearest_vertex(Point(3, 4), Point_2D(0, 0)).get_distance(), 5.0);
}

TEST(Proximity, bad_queries_and_empty_answers)
{
  const double nan = std::nan("");
  EXPECT_EQ(
      thrown_message([&] { op()->get_nearest_coordinate(square, Point_2D(nan, 0), false, false); }),
      "NAN xy coordinates are not allowed");
  EXPECT_EQ(thrown_message([&] { op()->get_nearest_vertex(square, Point_2D(0, nan)); }),
            "NAN xy coordinates are not allowed");
  EXPECT_EQ(thrown_message([&] { op()->get_nearest_vertices(square, Point_2D(nan, 0), 1, 1); }),
            "NAN xy coordinates are not allowed");
  EXPECT_EQ(thrown_message([&] { op()->get_nearest_vertices(square, Point_2D(0, 0), 1, 0); }), "");
  // An envelope is refused with an exception, while the empty geometries below give empty results.
  EXPECT_THROW(op()->get_nearest_coordinate(Envelope(0, 0, 1, 1), Point_2D(0, 0), false, false),
               Wexo_ostrel::Common::Not_implemented_exception);
  EXPECT_TRUE(op()->get_nearest_coordinate(Polyline(), Point_2D(0, 0), false, false).is_empty());
  EXPECT_TRUE(op()->get_nearest_vertices(Polygon(), Point_2D(0, 0), 1, 1).empty());
  // Paths of one vertex have no segment: no coordinate answer, and no side
  // to look up.
  const auto dots = *multi_path<Polyline>({{{1, 1}}, {{2, 2}}});
  EXPECT_TRUE(op()->get_nearest_coordinate(dots, Point_2D(0, 0), false, true).is_empty());
  // The vertex search needs no segments, so it still answers here: (1, 1) is closer than (2, 2).
  EXPECT_EQ(op()->get_nearest_vertex(dots, Point_2D(0, 0)).get_vertex_index(), 0);
}

#if GAVLIN_HAVE_GEOS
TEST(Proximity, nearest_coordinate_agrees_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  // A fixed seed makes the generator repeat its sequence, so a failing round can be run again.
  std::mt19937 rng(4816);
  std::uniform_real_distribution<double> coord(-20, 20);
  for (int round = 0; round < 200; ++round) {
    Pts pts;
    // This gives 2 to 11 vertices; with fewer than two there would be no segment to compare.
    for (int i = 0; i < 2 + round % 10; ++i)
      pts.emplace_back(coord(rng), coord(rng));
    const Point_2D q(coord(rng), coord(rng));
    const auto ours = op()->get_nearest_coordinate(*multi_path<Polyline>({pts}), q, false, false);
    Geos_geometry line{h, geos_line_string(h, pts)};
    Geos_geometry point{h, GEOSGeom_createPointFromXY_r(h, q.x, q.y)};
    // Project gives the distance along the line to the point nearest q, and interpolate turns that
    // back into a coordinate. On a line from (0, 0) to (10, 0), q = (3, 4) projects to 3 and comes
    // back as (3, 0).
    Geos_geometry at{h, GEOSInterpolate_r(h, line.g, GEOSProject_r(h, line.g, point.g))};
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, at.g, &x);
    GEOSGeomGetY_r(h, at.g, &y);
    // The trip through a length along the line rounds differently from a direct answer, so the
    // coordinates are compared within a tolerance.
    EXPECT_NEAR(ours.get_coordinate().x, x, 1e-9) << round;
    EXPECT_NEAR(ours.get_coordinate().y, y, 1e-9) << round;
  }
}
#endif
