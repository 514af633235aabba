// Points against polygons, rings, envelopes and lines.
#include "geometry/cubic_bezier.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/geometry_accelerators.h"
#include "model/multi_path_impl.h"
#include "topology/point_in_polygon_helper.h"
#include "topology/polygon_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using R = Polygon_utils::Pi_p_result;

namespace {

Polygon polygon(const std::vector<std::vector<Point_2D>>& rings)
{
  Polygon g;
  for (const auto& r : rings)
    g.add_path(r.data(), static_cast<int>(r.size()), true);
  return g;
}

// A 10 × 10 square with a 2 × 2 hole at (4, 4) and a spike vertex on top.
Polygon square_with_hole()
{
  return polygon({{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
}

} // namespace

TEST(Point_in_polygon, classification_with_and_without_tolerance)
{
  const Polygon g = square_with_hole();
  struct Case {
    Point_2D p;
    double tolerance;
    int helper; // 0 outside, 1 inside, −1 boundary
  };
  const std::vector<Case> cases = {
      {{2, 2}, 0, 1},
      {{5, 5}, 0, 0}, // in the hole
      {{11, 5}, 0, 0},
      {{0, 0}, 0, -1},      // exactly on a vertex
      {{5, 12}, 0, -1},     // the spike's top
      {{4, 5.1}, 0.2, -1},  // near the hole's edge
      {{3, 0}, 0, -1},      // on a horizontal edge (even-odd)
      {{2, 10.4}, 0, 1},    // the ray meets the spike's left edge only
      {{-0.5, 5}, 0.5, -1}, // outside, within the tolerance
      {{-0.6, 5}, 0.5, 0},
      {{0.5, 5}, 0.5, -1}, // inside, within the tolerance
      {{0.6, 5}, 0.5, 1},
      {{5, 6.4}, 0.5, -1},
      // The ray passes through vertices: (0, 10) from below to above once,
      // (5, 12) would only touch. Left of and right of them.
      {{3, 10}, 0, 1},
      {{-1, 10}, 0, 0},
      {{5, 11}, 0, 1},
      {{std::nan(""), 1}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << " tolerance " << c.tolerance);
    EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, c.p, c.tolerance), c.helper);
    const R expected =
        c.helper == 0 ? Polygon_utils::pi_p_outside
                      : (c.helper == 1 ? Polygon_utils::pi_p_inside : Polygon_utils::pi_p_boundary);
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(g, c.p, c.tolerance), expected);
  }
  EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(g, Point(), 0.0), Polygon_utils::pi_p_outside);
  EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(g, Point(2, 2), 0.0), Polygon_utils::pi_p_inside);
  EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(Polygon(), Point_2D(0, 0), 1.0),
            Polygon_utils::pi_p_outside);
  EXPECT_THROW(PointInPolygonHelper(true, -1.0), Common::Invalid_argument_exception);
}

TEST(Point_in_polygon, square_under_both_fill_rules)
{
  // The clockwise square (0,0),(0,10),(10,10),(10,0).
  struct Case {
    Point_2D p;
    double tolerance;
    int even_odd;
    int winding;
  };
  const std::vector<Case> cases = {
      {{5, 5}, 0, 1, 1},
      {{15, 5}, 0, 0, 0},
      {{0, 0}, 0, -1, -1}, // a vertex, with no tolerance
      {{10, 10}, 0, -1, -1},
      {{5, 10}, 0, -1, 1},            // inside the top edge: winding asks the others
      {{5, 0}, 0, -1, 0},             // the bottom edge likewise
      {{10 + 5e-7, 5}, 1e-6, -1, -1}, // outside the envelope, within the tolerance
      {{10 + 2e-6, 5}, 1e-6, 0, 0},
  };
  Polygon g = polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << " tolerance " << c.tolerance);
    g.set_fill_rule(Polygon::Fill_rule::enum_fill_rule_odd_even);
    EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, c.p, c.tolerance), c.even_odd);
    g.set_fill_rule(Polygon::Fill_rule::enum_fill_rule_winding);
    EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, c.p, c.tolerance), c.winding);
  }
  g.set_fill_rule(Polygon::Fill_rule::enum_fill_rule_odd_even);
  EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(g, Point_2D(0, 0), 0),
            Polygon_utils::pi_p_boundary);
}

TEST(Point_in_polygon, fill_rules_differ_on_overlaps_and_horizontal_edges)
{
  // Two clockwise squares overlapping in [1, 2] × [1, 2].
  Polygon g = polygon({{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}});
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(1.5, 1.5), 0), 0);
  g.set_fill_rule(Polygon::Fill_rule::enum_fill_rule_winding);
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(1.5, 1.5), 0), 1);
  // Under the winding rule a point inside a horizontal edge is decided by the
  // other edges alone.
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(0.5, 0), 0), 0);
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(1.5, 2), 0), 1);
}

TEST(Point_in_polygon, quad_tree_raster_and_full_scan_agree)
{
  // A star of 60 points with a hole: enough segments for the tree.
  std::vector<Point_2D> star, hole;
  for (int i = 0; i < 60; ++i) {
    const double a = -i * 2 * 3.141592653589793 / 60;
    const double r = i % 2 ? 10 : 6;
    star.emplace_back(r * std::cos(a), r * std::sin(a));
    hole.emplace_back(2 * std::cos(-a), 2 * std::sin(-a));
  }
  Polygon plain = polygon({star, hole});
  Polygon fast = plain;
  auto& fast_impl = static_cast<Multi_path_impl&>(*fast.get_impl_());
  ASSERT_TRUE(fast_impl.build_quad_tree_accelerator_(Acceleration_high));
  ASSERT_TRUE(fast_impl.get_accelerators_()->get_quad_tree());
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-11, 11);
  std::vector<Point_2D> points;
  for (int i = 0; i < 3000; ++i)
    points.emplace_back(u(rng), u(rng));
  for (const Point_2D& v : star)
    points.push_back(v); // vertices: boundary either way
  // A raster built for a smaller tolerance than asked must not answer: it
  // calls points inside or outside that lie within the asked tolerance of
  // the boundary.
  Polygon rastered = plain;
  auto& rastered_impl = static_cast<Multi_path_impl&>(*rastered.get_impl_());
  ASSERT_TRUE(rastered_impl.build_rasterized_geometry_accelerator_(0.001, Acceleration_high));
  for (double tolerance : {0.0, 0.05}) {
    for (const Point_2D& p : points) {
      const int expect = PointInPolygonHelper::is_point_in_polygon_internal_(plain, p, tolerance);
      ASSERT_EQ(PointInPolygonHelper::IsPointInPolygon(fast, p, tolerance), expect)
          << p.x << ", " << p.y;
      ASSERT_EQ(PointInPolygonHelper::IsPointInPolygon(rastered, p, tolerance), expect)
          << p.x << ", " << p.y;
    }
  }
  // The batch sweeps the points in order of y; each must get its own
  // answer, whatever the order.
  for (double tolerance : {0.0, 0.05}) {
    std::vector<R> batch(points.size());
    Polygon_utils::test_points_in_polygon_2D(fast, points.data(), static_cast<int>(points.size()),
                                             tolerance, batch.data());
    for (std::size_t i = 0; i < points.size(); ++i)
      ASSERT_EQ(batch[i], Polygon_utils::is_point_in_polygon_2D(plain, points[i], tolerance)) << i;
  }
}

TEST(Point_in_polygon, curves_count_by_their_shape)
{
  // A half disc-like ring: a Bezier arch over [0, 4] closed by the x axis.
  Polygon g;
  g.add_segment(Cubic_bezier(Point_2D(0, 0), Point_2D(0, 4), Point_2D(4, 4), Point_2D(4, 0)), true);
  g.close_path_with_line();
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(2, 2.9), 0),
            1); // under the top (y 3)
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(2, 3.1), 0), 0);
  // Inside the bulge: the curve passes y 1 at x 0.095, its chord at x 0.
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(0.2, 1.0), 0), 1);
  EXPECT_EQ(PointInPolygonHelper::IsPointInPolygon(g, Point_2D(2, 3.05), 0.1), -1);
}

TEST(Point_in_polygon, rings_and_outer_rings)
{
  const Polygon g = square_with_hole();
  EXPECT_TRUE(Polygon_utils::is_point_in_ring_2D(g, 1, Point_2D(5, 5), 0)); // inside the hole ring
  EXPECT_FALSE(Polygon_utils::is_point_in_ring_2D(g, 1, Point_2D(2, 2), 0));
  EXPECT_TRUE(Polygon_utils::is_point_in_ring_2D(g, 1, Point_2D(4, 5), 0)); // on it
  EXPECT_THROW(Polygon_utils::is_point_in_ring_2D(g, 2, Point_2D(5, 5), 0),
               Common::Out_of_range_exception);
  EXPECT_THROW(Polygon_utils::is_point_in_ring_2D(g, -1, Point_2D(5, 5), 0),
               Common::Out_of_range_exception);
  // Holes are ignored: a point in the hole is inside the outer ring.
  EXPECT_EQ(PointInPolygonHelper::is_point_in_any_outer_ring(g, Point_2D(5, 5), 0), 1);
  EXPECT_TRUE(Polygon_utils::is_point_in_any_outer_ring(g, Point_2D(5, 5), 0));
  EXPECT_EQ(PointInPolygonHelper::is_point_in_any_outer_ring(g, Point_2D(4, 5), 0), 1);
  EXPECT_EQ(PointInPolygonHelper::is_point_in_any_outer_ring(g, Point_2D(0, 5), 0.1), -1);
  EXPECT_FALSE(Polygon_utils::is_point_in_any_outer_ring(g, Point_2D(20, 5), 0));

  // Ring in ring: the hole lies in the outer ring, not the other way round.
  EXPECT_TRUE(Polygon_utils::is_ring_in_ring_2D_(g, 1, 0, 0));
  EXPECT_FALSE(Polygon_utils::is_ring_in_ring_2D_(g, 0, 1, 0));
  // A ring sharing its first edge with the other is decided by its next
  // segment off that ring.
  Polygon shared = polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{0, 0}, {0, 10}, {5, 5}}});
  EXPECT_TRUE(Polygon_utils::is_ring_in_ring_2D_(shared, 1, 0, 0.01));
  Polygon same = polygon({{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {0, 1}, {1, 1}}});
  EXPECT_THROW(Polygon_utils::is_ring_in_ring_2D_(same, 1, 0, 0.01),
               Common::Internal_error_exception);
  EXPECT_THROW(Polygon_utils::is_ring_in_ring_2D_(g, 2, 0, 0),
               Geometry::Corrupted_geometry_exception);
  EXPECT_THROW(Polygon_utils::is_ring_in_ring_2D_(g, 0, 5, 0),
               Geometry::Corrupted_geometry_exception);
  EXPECT_THROW(Polygon_utils::is_ring_in_ring_2D_(g, 0, -1, 0),
               Geometry::Corrupted_geometry_exception);
}

TEST(Point_in_envelope, band_is_centred_on_the_edges)
{
  const Envelope_2D e(0, 0, 10, 10);
  const Point_2D points[] = {{5, 5},   {0.5, 5}, {-0.9, 5}, {-1.1, 5},
                             {1.1, 5}, {10, 10}, {24.9, 5}, {25.1, 5}};
  struct Case {
    Envelope_2D env;
    double tolerance;
    std::vector<R> expected;
  };
  const auto I = Polygon_utils::pi_p_inside, B = Polygon_utils::pi_p_boundary,
             O = Polygon_utils::pi_p_outside;
  const std::vector<Case> cases = {
      {e, 2, {I, B, B, O, I, B, O, O}},
      // The band swallows the envelope: nothing is inside, everything within
      // 15 of it is boundary.
      {e, 30, {B, B, B, B, B, B, B, O}},
      {e, 0, {I, I, O, O, I, I, O, O}},
      {Envelope_2D(), 100, {O, O, O, O, O, O, O, O}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance);
    std::vector<R> got(8);
    Polygon_utils::test_points_in_envelope_2D_(c.env, points, 8, c.tolerance, got.data());
    EXPECT_EQ(got, c.expected);
  }
  // Through the area form, from an Envelope geometry.
  std::vector<R> got(8);
  Polygon_utils::test_points_in_area_2D(Envelope(e), points, 8, 2, got.data());
  EXPECT_EQ(got, cases[0].expected);
}

TEST(Point_on_line, polylines_and_segments)
{
  Polyline p;
  const Point_2D a[] = {{0, 0}, {10, 0}, {10, 10}};
  p.add_path(a, 3, true);
  const Point_2D points[] = {{5, 0}, {10, 0}, {5, 0.4}, {5, 2}, {10.4, 5}, {-1, 0}};
  std::vector<R> got(6);
  Polygon_utils::test_points_on_line_2D(p, points, 6, 0.5, got.data());
  const auto B = Polygon_utils::pi_p_boundary, O = Polygon_utils::pi_p_outside;
  EXPECT_EQ(got, (std::vector<R>{B, B, B, O, B, O})); // the shared vertex once, as boundary
  Polygon_utils::test_points_on_line_2D(Line(0, 0, 10, 0), points, 6, 0.5, got.data());
  EXPECT_EQ(got, (std::vector<R>{B, B, B, O, O, O}));
  Polygon_utils::test_points_on_line_2D(Polyline(), points, 6, 0.5, got.data());
  EXPECT_EQ(got, (std::vector<R>(6, O)));
}

TEST(Point_tests, wrong_geometries_and_bad_batches_are_refused)
{
  const Polygon g = square_with_hole();
  Polyline line;
  const Point_2D a[] = {{0, 0}, {1, 0}};
  line.add_path(a, 2, true);
  const Point_2D pts[] = {{0, 0}};
  R out[1];
  EXPECT_THROW(Polygon_utils::test_points_in_area_2D(line, pts, 1, 0, out),
               Common::Invalid_call_exception);
  EXPECT_THROW(Polygon_utils::test_points_on_line_2D(g, pts, 1, 0, out),
               Common::Invalid_call_exception);
  EXPECT_THROW(Polygon_utils::test_points_on_line_2D(Point(1, 1), pts, 1, 0, out),
               Common::Invalid_call_exception);
  EXPECT_THROW(Polygon_utils::test_points_in_polygon_2D(g, pts, -1, 0, out),
               Common::Invalid_argument_exception);
  EXPECT_THROW(Polygon_utils::test_points_in_polygon_2D(g, nullptr, 1, 0, out),
               Common::Invalid_argument_exception);
  EXPECT_THROW(Polygon_utils::test_points_on_line_2D(line, pts, 1, 0, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(Polygon_utils::test_points_in_envelope_2D_(Envelope_2D(0, 0, 1, 1), pts, -3, 0, out),
               Common::Invalid_argument_exception);
  EXPECT_NO_THROW(Polygon_utils::test_points_in_polygon_2D(g, nullptr, 0, 0, nullptr));
}

// The accelerators' tree holds every segment, so a point nearer the right
// edge of the polygon is decided by the lines to its right. On an integer
// polygon with horizontal edges, rays through vertices, an overlap (where
// the fill rules differ) and a hole, every point of a half-unit grid must
// get the full scan's answer, on both sides, under both rules, with and
// without a tolerance.
TEST(Point_in_polygon, tree_answers_match_the_scan_on_either_side)
{
  const std::vector<Point_2D> comb = {
      {0, 0},   {0, 10}, {2, 10}, {2, 4},  {4, 4},  {4, 10}, {6, 10}, {6, 4},  {8, 4},  {8, 10},
      {10, 10}, {10, 6}, {13, 6}, {13, 9}, {16, 9}, {16, 1}, {12, 1}, {12, 3}, {10, 3}, {10, 0}};
  const std::vector<Point_2D> overlap = {{9, 2}, {9, 7}, {14, 7}, {14, 2}};
  const std::vector<Point_2D> hole = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  for (auto rule :
       {Polygon::Fill_rule::enum_fill_rule_odd_even, Polygon::Fill_rule::enum_fill_rule_winding}) {
    Polygon plain = polygon({comb, overlap, hole});
    plain.set_fill_rule(rule);
    Polygon fast = plain;
    ASSERT_TRUE(static_cast<Multi_path_impl&>(*fast.get_impl_())
                    .build_quad_tree_accelerator_(Acceleration_high));
    for (double tolerance : {0.0, 0.25}) {
      for (double x = -1; x <= 17; x += 0.5) {
        for (double y = -1; y <= 11; y += 0.5) {
          const Point_2D p(x, y);
          ASSERT_EQ(PointInPolygonHelper::IsPointInPolygon(fast, p, tolerance),
                    PointInPolygonHelper::is_point_in_polygon_internal_(plain, p, tolerance))
              << x << ", " << y << " tolerance " << tolerance << " rule " << static_cast<int>(rule);
        }
      }
    }
  }
}
