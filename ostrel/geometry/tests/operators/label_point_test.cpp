// Label points: the rules per geometry type, the probe fractions, the
// errors, curves, and C-shapes whose label must lie strictly inside, with
// GEOS's centroid and containment as the reference.
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_label_point.h"
#include "model/internal_utils.h"
#include "operators/operator_label_point_local.h"
#include "topology/polygon_utils.h"
#include "../thrown_message.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

// The cast is unchecked, so this is only for inputs whose label comes back as a Point. The
// coordinates are returned by value, so they outlive the temporary result.
Point_2D label(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Point&>(*Operator_label_point::local()->execute(g, nullptr)).get_xy();
}

// A C open to the right: the centroid falls into the notch.
Pts c_shape(double w, double h, double t)
{
  // Runs clockwise from the origin, with arms and spine of thickness t. The notch spans x from t
  // to w and y from t to h - t, so t must stay below w and below h / 2. For c_shape(20, 10, 2) the
  // area is 200 - 108 = 92 and the centroid is about (8.83, 5), inside the notch.
  return {{0, 0}, {0, h}, {w, h}, {w, h - t}, {t, h - t}, {t, t}, {w, t}, {w, 0}};
}

} // namespace

TEST(Label_point, per_geometry_type)
{
  struct Case {
    const char* name;
    std::shared_ptr<Geom> geometry;
    Point_2D expect;
  };
  // The mean of these three is about (1.83, 2.17), which is not a member; the label expected below
  // is the member nearest to it.
  auto mpt = std::make_shared<Multi_point>();
  mpt->add(0, 0);
  mpt->add(4, 4);
  mpt->add(1.5, 2.5);
  // The polylines expect a label on the longest path: its middle vertex (2, 7) when it has five
  // vertices, or the midpoint (0, 4) of the 6-long path when it has two. The zero-area ring lies
  // wholly on y = x, so no interior point exists, and (2, 2) is the middle of its extent.
  const std::vector<Case> cases = {
      {"rectangle", multi_path<Polygon>({{{0, 0}, {0, 2}, {4, 2}, {4, 0}}}), {2, 1}},
      {"triangle", multi_path<Polygon>({{{0, 0}, {0, 3}, {3, 0}}}), {1, 1}},
      {"zero-area ring", multi_path<Polygon>({{{0, 0}, {2, 2}, {4, 4}, {1, 1}}}), {2, 2}},
      {"5-vertex path",
       multi_path<Polyline>({{{0, 0}, {1, 0}}, {{0, 5}, {1, 5}, {2, 7}, {3, 5}, {4, 5}}}),
       {2, 7}},
      {"two-vertex paths", multi_path<Polyline>({{{0, 0}, {2, 0}}, {{0, 1}, {0, 7}}}), {0, 4}},
      {"envelope", std::make_shared<Envelope>(0, 0, 4, 6), {2, 3}},
      {"multipoint", mpt, {1.5, 2.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point_2D p = label(c.geometry);
    EXPECT_NEAR(p.x, c.expect.x, 1e-12);
    EXPECT_NEAR(p.y, c.expect.y, 1e-12);
  }
  // Comparing shared pointers compares addresses, so a point must come back as the same object,
  // not an equal copy.
  std::shared_ptr<Geom> pt = std::make_shared<Point>(1, 2);
  EXPECT_EQ(Operator_label_point::local()->execute(pt, nullptr), pt);
  EXPECT_TRUE(
      Operator_label_point::local()->execute(std::make_shared<Polygon>(), nullptr)->is_empty());
}

TEST(Label_point, errors)
{
  auto op = Operator_label_point::local();
  EXPECT_EQ(thrown_message([&] { op->execute(std::shared_ptr<Geom>(), nullptr); }),
            "null pointer is not allowed");
  // A bare Line segment is refused by its type, although a two-vertex Polyline is labelled.
  EXPECT_EQ(thrown_message([&] {
              op->execute(std::make_shared<Line>(Point_2D(0, 0), Point_2D(1, 1)), nullptr);
            }),
            "geometry is not supported");
}

// The coordinates the renderer takes must be execute's point to the bit, and
// NaN wherever execute gives an empty point; the errors stay execute's.
TEST(Label_point, coordinates_are_the_point_execute_gives)
{
  const auto op = Operator_label_point::local();
  // The edges cross at (2, 2) and the two lobes wind in opposite directions, so the signed area
  // sums to zero although each lobe covers 4.
  auto bow_tie = multi_path<Polygon>({{{0, 0}, {4, 4}, {4, 0}, {0, 4}}});
  // The centre (5, 5) falls in the hole, so the centroid cannot serve as the label.
  auto holed =
      multi_path<Polygon>({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
  auto two_parts =
      multi_path<Polygon>({{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{5, 5}, {5, 9}, {9, 9}, {9, 5}}});
  const std::vector<std::pair<const char*, std::shared_ptr<Geom>>> cases = {
      {"C-shape", multi_path<Polygon>({c_shape(20, 10, 2)})},
      {"holed square", holed},
      {"two parts", two_parts},
      {"bow tie", bow_tie},
      {"zero-area ring", multi_path<Polygon>({{{0, 0}, {2, 2}, {4, 4}, {1, 1}}})},
      {"empty polygon", std::make_shared<Polygon>()},
      {"point", std::make_shared<Point>(1, 2)},
      {"empty point", std::make_shared<Point>()},
      {"polyline", multi_path<Polyline>({{{0, 0}, {1, 0}, {3, 2}}})},
      {"envelope", std::make_shared<Envelope>(0, 0, 4, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const auto point = op->execute(c.second, nullptr);
    const Point_2D xy = op->execute_xy(c.second);
    // Empty results leave the loop here, before the cast reads coordinates. They are tested with
    // isnan because NaN never equals itself.
    if (point->is_empty()) {
      EXPECT_TRUE(std::isnan(xy.x) && std::isnan(xy.y));
      continue;
    }
    const Point_2D expect = static_cast<const Point&>(*point).get_xy();
    // Comparing bytes also tells 0.0 from -0.0 and catches a difference in the last bit, which a
    // tolerance would hide.
    EXPECT_EQ(std::memcmp(&xy, &expect, sizeof xy), 0) << xy.x << " " << xy.y;
  }
  EXPECT_EQ(thrown_message([&] { op->execute_xy(std::shared_ptr<Geom>()); }),
            "null pointer is not allowed");
  EXPECT_EQ(thrown_message(
                [&] { op->execute_xy(std::make_shared<Line>(Point_2D(0, 0), Point_2D(1, 1))); }),
            "geometry is not supported");
}

TEST(Label_point, the_middle_probe_makes_twenty_tries)
{
  const auto middle = Operator_label_point_local::probe_fractions(2);
  // An assertion that stops the test, because the indexing up to 19 below would otherwise read
  // past the end of a shorter list.
  ASSERT_EQ(middle.size(), 20u);
  EXPECT_EQ(middle[0], 0.5);
  // The checked entries alternate around 0.5 in growing steps of 0.01: entry k lies k steps above
  // for odd k and below for even k, so 1 gives 0.51, 2 gives 0.48, 18 gives 0.32 and 19 gives
  // 0.69.
  EXPECT_NEAR(middle[1], 0.51, 1e-15);
  EXPECT_NEAR(middle[2], 0.48, 1e-15);
  EXPECT_NEAR(middle[18], 0.32, 1e-15);
  EXPECT_NEAR(middle[19], 0.69, 1e-15);
  EXPECT_EQ(Operator_label_point_local::probe_fractions(1).size(), 15u);
  EXPECT_NEAR(Operator_label_point_local::probe_fractions(3).back(), 0.89, 1e-15);
}

// The method's two tolerances, taken from one look at the extent, are each
// the one its own call gives, to the bit, for boxes whose figure is empty,
// large, infinite or NaN.
TEST(Label_point, both_tolerances_at_once_are_the_single_ones)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Envelope_2D extents[] = {Envelope_2D(),
                                 Envelope_2D(0, 0, 10, 10),
                                 Envelope_2D(1e12, 1e12, 1e12 + 1, 1e12 + 1),
                                 Envelope_2D(-1e300, -3, 1e300, 4),
                                 Envelope_2D(0, 0, inf, 1),
                                 Envelope_2D(nan, 0, 1, 1)};
  for (const Envelope_2D& extent : extents) {
    SCOPED_TRACE(testing::Message() << extent.xmin << " " << extent.xmax);
    // Starting both at -1 makes an output the call fails to write show up as a mismatch. Both are
    // plain doubles, so swapping them in the call would still compile.
    double conservative = -1.0, plain = -1.0;
    Internal_utils::calculate_tolerances_from_geometry(nullptr, extent, conservative, plain);
    const double expected_conservative =
        Internal_utils::calculate_tolerance_from_geometry(nullptr, extent, true);
    const double expected_plain =
        Internal_utils::calculate_tolerance_from_geometry(nullptr, extent, false);
    // Bytes are compared because a NaN tolerance would fail an ordinary equality test even against
    // an identical NaN.
    EXPECT_EQ(std::memcmp(&conservative, &expected_conservative, sizeof(double)), 0)
        << conservative << " against " << expected_conservative;
    EXPECT_EQ(std::memcmp(&plain, &expected_plain, sizeof(double)), 0)
        << plain << " against " << expected_plain;
  }
}

// A ring of a few units of 1e-13, about the size of its own tolerances,
// whose centroid lies beyond the plain tolerance from its boundary but
// within the conservative one the probes take: the centroid's inside test
// takes the plain one, so the centroid is no candidate, and a probe's point
// wins (recorded bits). Taking the probes' tolerance there takes the
// centroid.
TEST(Label_point, a_centroid_near_a_tiny_ring_is_tested_with_the_interior_tolerance)
{
  // Hex literals fix each coordinate exactly; the outcome depends on distances so close to the
  // tolerances that a rounded vertex could change which candidate wins.
  const Pts ring = {{0x1.c25c268497682p-42, 0x1.19799812dea11p-41},
                    {0x0p+0, 0x1.c25c268497682p-44},
                    {-0x1.19799812dea11p-41, 0x1.51c51ce3718e2p-42},
                    {0x0p+0, -0x1.c25c268497682p-43},
                    {0x1.c25c268497682p-44, 0x0p+0},
                    {0x1.c25c268497682p-42, 0x1.51c51ce3718e2p-42},
                    {-0x1.51c51ce3718e2p-42, 0x1.19799812dea11p-41},
                    {-0x1.51c51ce3718e2p-42, 0x0p+0},
                    {0x0p+0, -0x1.c25c268497682p-44},
                    {0x1.c25c268497682p-42, 0x1.51c51ce3718e2p-42},
                    {-0x1.19799812dea11p-41, 0x1.c25c268497682p-42},
                    {0x1.c25c268497682p-42, -0x1.c25c268497682p-42},
                    {0x1.c25c268497682p-44, -0x1.19799812dea11p-41},
                    {0x1.51c51ce3718e2p-42, -0x1.51c51ce3718e2p-42}};
  auto polygon = std::make_shared<Polygon>();
  polygon->start_path(ring[0]);
  for (std::size_t i = 1; i < ring.size(); ++i)
    polygon->line_to(ring[i]);
  const Point_2D centroid = Operator_label_point_local::calculate_centroid_of_ring(
      *polygon, 0, Internal_utils::calculate_tolerance_from_geometry(nullptr, *polygon, true));
  const Point_2D p = label(polygon);
  // States the rule apart from the recorded values below: if those are ever recorded afresh, this
  // still fails when the centroid wins.
  EXPECT_FALSE(p.x == centroid.x && p.y == centroid.y);
  EXPECT_EQ(p.x, -3.3800000000000007e-13);
  EXPECT_EQ(p.y, 1.8662849043948881e-13);
}

// The probes cut lines only; a polygon with an arc is flattened first.
TEST(Label_point, polygons_with_curves_are_labelled)
{
  Elliptic_arc arc;
  // With radius 5 about (5, 0), a start at pi and a sweep of -pi, the arc goes from (0, 0) over
  // (5, 5) to (10, 0); the line back along the diameter closes the half disc.
  arc.construct_circular_arc(5.0, Point_2D(5, 0), 3.141592653589793, -3.141592653589793);
  auto dome = std::make_shared<Polygon>();
  dome->add_segment(arc, true);
  dome->line_to(Point_2D(0, 0));
  dome->close_path_with_line();
  // Without a real curve in the polygon the test would pass without touching the flattening.
  ASSERT_TRUE(dome->has_non_linear_segments());
  const Point_2D p = label(dome);
  // Tested against the curved polygon itself, with zero tolerance so that nearness to the boundary
  // does not count as inside.
  EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(*dome, p, 0.0), 1);
}

TEST(Label_point, c_shapes_get_a_point_strictly_inside)
{
#if GAVLIN_HAVE_GEOS
  // Declared outside the loop so that the context outlives every geometry made with its handle in
  // the rounds.
  Geos_context context;
  GEOSContextHandle_t h = context.h;
#endif
  // The fixed seed repeats the same shapes on each run with a given standard library. Adding or
  // reordering draws changes every later shape.
  std::mt19937 rng(4817);
  std::uniform_real_distribution<double> size(5, 50), thick(0.05, 0.3);
  for (int round = 0; round < 50; ++round) {
    const double w = size(rng), hh = size(rng);
    // Thickness is at most 0.3 of the shorter side, so the notch keeps at least 0.4 of the height
    // and the ring never crosses itself. With w = 20 and hh = 10, t lies between 0.5 and 3.
    const Pts ring = c_shape(w, hh, thick(rng) * std::min(w, hh));
    auto polygon = multi_path<Polygon>({ring});
    const Point_2D p = label(polygon);
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(*polygon, p, 0.0), 1) << round;
#if GAVLIN_HAVE_GEOS
    Geos_geometry g{h, geos_polygon(h, ring)};
    Geos_geometry q{h, GEOSGeom_createPointFromXY_r(h, p.x, p.y)};
    // GEOS returns 1 for true, 0 for false and 2 for an exception, so comparing with 1 rejects a
    // failed call too. A point on the boundary is not contained.
    EXPECT_EQ(GEOSContains_r(h, g.g, q.g), 1) << round;
    Geos_geometry centroid{h, GEOSGetCentroid_r(h, g.g)};
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, centroid.g, &x);
    GEOSGeomGetY_r(h, centroid.g, &y);
    const Point_2D ours =
        Operator_label_point_local::calculate_centroid_of_ring(*polygon, 0, 1e-10);
    // The allowance grows with the side, from 5e-9 at length 5 to 5e-8 at 50, as rounding error
    // does. This checks the centroid routine alone, not the chosen label.
    EXPECT_NEAR(ours.x, x, 1e-9 * w);
    EXPECT_NEAR(ours.y, y, 1e-9 * hh);
#endif
  }
}
