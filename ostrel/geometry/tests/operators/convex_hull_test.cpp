// Convex hull: pass-through of convex inputs, hulls of points and
// collinear input, the robust convexity test, merging (also of nothing),
// GEOS's hull as the reference vertex set, and the antipodal pairs walk.
#include "geometry/cubic_bezier.h"
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_convex_hull.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wkt.h"
#include "construct/convex_hull.h"
#include "../csv_fixture.h"
#include "../path_vertices.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

std::shared_ptr<Operator_convex_hull> op()
{
  return Operator_convex_hull::local();
}

// Keeps duplicates and the given order, so the hull operator sees the input just as the test lists
// it.
std::shared_ptr<Multi_point> points(const Pts& pts)
{
  auto g = std::make_shared<Multi_point>();
  for (const Point_2D& p : pts)
    g->add(p.x, p.y);
  return g;
}

// An unchecked cast, valid only for polygons and polylines, so tests with a fixed answer assert
// the type first. The reference points into the shared object and must not outlive its last owner.
const Multi_path& mp(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_path&>(*g);
}

} // namespace

TEST(Convex_hull, hulls_of_points_and_lines)
{
  auto five = op()->execute(points({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 1}}), nullptr);
  ASSERT_EQ(five->get_geometry_type(), Geom::enum_polygon);
  // (1, 1) lies inside and is dropped. The expected list also fixes the start vertex and the
  // clockwise direction.
  EXPECT_EQ(vertices(mp(five)), (Pts{{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
  auto two = op()->execute(points({{0, 0}, {3, 1}}), nullptr);
  ASSERT_EQ(two->get_geometry_type(), Geom::enum_polyline);
  EXPECT_EQ(vertices(mp(two)), (Pts{{0, 0}, {3, 1}}));
  // A single curve is not replaced by the hull of its control points: it comes back as a polyline
  // that still holds the curved segment.
  auto curve = op()->execute(std::make_shared<Cubic_bezier>(Point_2D(0, 0), Point_2D(1, 2),
                                                            Point_2D(2, 2), Point_2D(3, 0)),
                             nullptr);
  ASSERT_EQ(curve->get_geometry_type(), Geom::enum_polyline);
  EXPECT_TRUE(mp(curve).has_non_linear_segments());
}

// Collinear points span a segment and coincident ones a point; a ring of
// two vertices would be a polygon without area. GEOS's hulls are in
// data/unary_cases.tsv (the rows "hull").
TEST(Convex_hull, collinear_and_coincident_points_give_lines_and_points)
{
  int rows = 0;
  for (const auto& row : csv_fixture::read_rows("unary_cases.tsv", '\t', false)) {
    // The fixture is shared with other operators, so rows of other kinds are passed over and only
    // the hull rows are counted.
    if (row[0] != "hull")
      continue;
    ++rows;
    SCOPED_TRACE(row[1]);
    const auto read = [](const std::string& text) {
      return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
    };
    const auto expected = read(row[3]);
    const auto hull = op()->execute(read(row[1]), nullptr);
    // The dimension tells a point, a line and a polygon apart; the equality test then compares the
    // shapes without depending on vertex order.
    EXPECT_EQ(hull->get_dimension(), expected->get_dimension());
    EXPECT_TRUE(Operator_equals::local()->execute(*hull, *expected, nullptr, nullptr));
  }
  EXPECT_GE(rows, 5);
}

TEST(Convex_hull, convex_inputs_come_back_themselves)
{
  // A convex input is returned as the same object, so the comparison below is one of pointers, not
  // of coordinates. The empty polygon and the single point count as convex too.
  const std::vector<std::shared_ptr<Geom>> convex = {
      std::make_shared<Point>(1, 2),
      std::make_shared<Envelope>(0, 0, 1, 1),
      std::make_shared<Polygon>(),
      points({{4, 4}}),
      single_path<Polygon>({{0, 0}, {0, 2}, {2, 2}, {2, 0}}),
      single_path<Polyline>({{0, 0}, {5, 5}})};
  for (const auto& g : convex) {
    EXPECT_TRUE(op()->is_convex(*g, nullptr));
    EXPECT_EQ(op()->execute(g, nullptr), g);
  }
  struct Case {
    const char* name;
    Pts ring;
  };
  // Each ring breaks one demand of the convexity test: clockwise direction, no vertex in the
  // middle of a straight side, no left turn, and a single trip round. The last ring turns right at
  // every vertex but goes round twice, so looking at the turns alone would accept it.
  const std::vector<Case> not_convex = {
      {"counter-clockwise", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {"collinear", {{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}}},
      {"a dent", {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}}},
      {"winding twice",
       {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0.1}, {0.1, 2.1}, {2.1, 2.1}, {2.1, 0}}},
  };
  for (const Case& c : not_convex) {
    SCOPED_TRACE(c.name);
    auto ring = single_path<Polygon>(c.ring);
    EXPECT_FALSE(op()->is_convex(*ring, nullptr));
    auto hull = op()->execute(ring, nullptr);
    // A ring that fails the convexity test must lead to a new object, even where the area covered
    // stays the same, as for the counter-clockwise square.
    EXPECT_NE(hull, ring);
    EXPECT_GT(hull->calculate_area_2D(), 0.0); // clockwise
  }
  // A bare segment is not accepted as convex, although the polyline of two vertices above is.
  EXPECT_FALSE(op()->is_convex(Line(Point_2D(0, 0), Point_2D(1, 1)), nullptr));
}

TEST(Convex_hull, merging_a_cursor)
{
  // Merging must yield exactly one geometry, so the helper takes it and checks that the cursor is
  // then at its end.
  auto merged = [](std::vector<std::shared_ptr<Geom>> in) {
    auto cursor =
        op()->execute(std::make_shared<Simple_geometry_cursor>(std::move(in)), true, nullptr);
    auto hull = cursor->next();
    EXPECT_EQ(cursor->next(), nullptr);
    return hull;
  };
  auto both =
      merged({std::make_shared<Point>(5, 5), single_path<Polyline>({{0, 0}, {0, 4}, {4, 0}})});
  ASSERT_EQ(both->get_geometry_type(), Geom::enum_polygon);
  // The triangle's three corners and the point all lie on the hull. The list runs clockwise and
  // starts at (5, 5), which came first in the input.
  EXPECT_EQ(vertices(mp(both)), (Pts{{5, 5}, {4, 0}, {0, 0}, {0, 4}}));
  auto one = merged({std::make_shared<Point>(1, 2)});
  ASSERT_EQ(one->get_geometry_type(), Geom::enum_point);
  EXPECT_EQ(static_cast<const Point&>(*one).get_xy(), Point_2D(1, 2));
  // (1, 1) lies on the segment from (0, 0) to (2, 2), so the merged hull has no area and must be a
  // line with the full length.
  auto flat = merged({std::make_shared<Point>(1, 1), single_path<Polyline>({{0, 0}, {2, 2}})});
  ASSERT_EQ(flat->get_geometry_type(), Geom::enum_polyline);
  EXPECT_NEAR(flat->calculate_length_2D(), std::sqrt(8.0), 1e-12); // (0 0) to (2 2)
  // Nothing to merge gives an empty polygon.
  auto none = merged({});
  ASSERT_EQ(none->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(none->is_empty());

  // Without merging, each input gets its own hull in input order, and the identifier follows the
  // position: the point is second and has 1.
  auto each =
      op()->execute(std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>{
                        points({{0, 0}, {1, 1}, {2, 0}}), std::make_shared<Point>(0, 0)}),
                    false, nullptr);
  // The temporary pointer from next() lives until the end of this statement, which keeps the
  // reference given by mp valid for the count.
  EXPECT_EQ(mp(each->next()).get_point_count(), 3);
  EXPECT_EQ(each->next()->get_geometry_type(), Geom::enum_point);
  EXPECT_EQ(each->get_geometry_ID(), 1);
  EXPECT_EQ(each->next(), nullptr);
  EXPECT_THROW(op()->execute(std::shared_ptr<Geometry_cursor>(), false, nullptr),
               Wexo_ostrel::Common::Invalid_argument_exception);
}

#if GAVLIN_HAVE_GEOS
// Compares vertex sets over 200 rounds of 3 to 62 points. The seed is fixed, so a round number in
// a failure message identifies the same input on the next run with the same library.
TEST(Convex_hull, vertex_sets_agree_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(4818);
  std::uniform_real_distribution<double> coord(-100, 100);
  std::uniform_int_distribution<int> grid(-5, 5);
  auto key = [](const Point_2D& a, const Point_2D& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  };
  for (int round = 0; round < 200; ++round) {
    Pts pts;
    for (int i = 0; i < 3 + round % 60; ++i) {
      // Every other round on a small grid, for duplicates and collinear runs.
      if (round % 2)
        pts.emplace_back(grid(rng), grid(rng));
      else
        pts.emplace_back(coord(rng), coord(rng));
    }
    auto ours = op()->execute(points(pts), nullptr);
    Pts got = vertices(mp(ours));
    Geos_geometry g{h, geos_multi_point(h, pts)};
    Geos_geometry hull{h, GEOSConvexHull_r(h, g.g)};
    if (GEOSGeomTypeId_r(h, hull.g) != GEOS_POLYGON)
      continue; // collinear input: GEOS answers with a line
    Pts theirs = geos_points(h, GEOSGetExteriorRing_r(h, hull.g));
    // GEOS repeats the first vertex at the end of a ring, ours does not; left in, it would count
    // as a duplicate.
    theirs.pop_back();
    // Sorting hides the direction of the ring, so the clockwise order is checked on its own
    // through the sign of the area.
    EXPECT_GT(ours->calculate_area_2D(), 0.0);
    std::sort(got.begin(), got.end(), key);
    std::sort(theirs.begin(), theirs.end(), key);
    // Exact comparison works because both sides select vertices from the same input points and
    // compute no new ones.
    EXPECT_EQ(got, theirs) << round;
  }
}
#endif

namespace {

// The largest distance over the antipodal pairs the walk offers, and the
// number of offers (bounded for any hull).
std::pair<double, int> walk_diameter(const Convex_hull& hull)
{
  auto it = hull.get_Antipodal_pairs_iterator();
  double best = 0;
  int offers = 0;
  // The cap keeps a walk that never ends from hanging the test; it then shows up as a count far
  // above the limits the callers set.
  while (it.next() && offers < 100000) {
    ++offers;
    EXPECT_NE(it.get_vertex_handle_p(), -1);
    EXPECT_NE(it.get_vertex_handle_q(), -1);
    // The support must be one of the two vertices of the current pair, not a stale handle from an
    // earlier step.
    EXPECT_TRUE(it.get_current_support() == it.get_vertex_handle_p() ||
                it.get_current_support() == it.get_vertex_handle_q());
    best = std::max(best, Point_2D::distance(hull.get_xy(it.get_vertex_handle_p()),
                                             hull.get_xy(it.get_vertex_handle_q())));
  }
  // Once next() has returned false the handles are reset to -1, so the last pair can no longer be
  // read.
  EXPECT_EQ(it.get_vertex_handle_p(), -1);
  EXPECT_EQ(it.get_current_support(), -1);
  return {best, offers};
}

} // namespace

// Two points of a set that lie farthest apart are always hull vertices and form an antipodal pair,
// so the walk's maximum must equal the diameter found by trying all pairs.
TEST(Convex_hull, antipodal_pairs_reach_the_diameter)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int round = 0; round < 20; ++round) {
    // From 5 points in the first round to 195 in the last.
    Pts pts(5 + round * 10);
    for (auto& p : pts)
      p = Point_2D(u(rng), u(rng));
    // Parallel sides make several pairs antipodal at once, where a walk could skip one. The
    // expected diameter is the square's diagonal, about 14.14.
    if (round % 4 == 0) // a square's parallel sides
      pts = {Point_2D(0, 0), Point_2D(0, 10), Point_2D(10, 10), Point_2D(10, 0), Point_2D(5, 5)};
    Convex_hull hull;
    hull.add_geometry(*points(pts));
    double diameter = 0;
    for (const auto& a : pts)
      for (const auto& b : pts)
        diameter = std::max(diameter, Point_2D::distance(a, b));
    const auto [best, offers] = walk_diameter(hull);
    EXPECT_DOUBLE_EQ(best, diameter) << round;
    // The number of offers must grow linearly with the hull, which also catches a walk that only
    // stopped at the cap.
    EXPECT_LE(offers, 3 * hull.get_point_count()) << round;
  }
}

// Hulls with no area, down to no point at all, where there may be no opposite side to advance to;
// the walk must still come to an end.
TEST(Convex_hull, antipodal_walks_over_degenerate_hulls_end)
{
  const std::vector<Pts> cases = {{},
                                  {Point_2D(1, 1)},
                                  {Point_2D(0, 0), Point_2D(4, 3)},
                                  {Point_2D(0, 0), Point_2D(1, 0), Point_2D(2, 0)}};
  for (const auto& pts : cases) {
    Convex_hull hull;
    // For the empty case nothing is added, and the limit of 4 times 0 then demands that the walk
    // offers no pair.
    if (!pts.empty())
      hull.add_geometry(*points(pts));
    const auto [best, offers] = walk_diameter(hull);
    // p goes round at most twice, with q's offers between.
    EXPECT_LE(offers, 4 * hull.get_point_count()) << pts.size();
    // (0, 0) and (4, 3) are 5 apart, so the only possible pair must have been offered.
    if (pts.size() == 2) {
      EXPECT_DOUBLE_EQ(best, 5.0);
    }
  }
}

TEST(Multi_vertex_geometry, coordinates_come_back_in_vertex_order)
{
  auto mp = points({Point_2D(1, 2), Point_2D(3, 4)});
  EXPECT_EQ(mp->get_coordinates_2D(), (Pts{Point_2D(1, 2), Point_2D(3, 4)}));
  const auto xyz = mp->get_coordinates_3D();
  ASSERT_EQ(xyz.size(), 2u);
  EXPECT_EQ(xyz[1].x, 3.0);
  // The points were added with x and y only, so the 3D form fills in 0 for z.
  EXPECT_EQ(xyz[1].z, 0.0);
  EXPECT_TRUE(Multi_point().get_coordinates_2D().empty());
}
