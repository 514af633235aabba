// Zone cells and their plane geometry: rings that are whole or empty,
// rectangles on cylindrical maps (corners against PROJ), joined columns,
// centres, and segment crossing, clipping and point-in-ring decisions at
// their edge cases.
#include "map_renderer/grids/grid_cell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid_test_support.h"
#include "map_renderer/grids/geom_util.h"
#include "map_renderer/support.h"

namespace {

using grid_test::cache_over;
using grid_test::proj;
using grid_test::sr;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;
namespace gu = Wexo_ostrel::Map_renderer::Geom_util;

// The ring is closed, its edges chain corner to corner, and the corners
// are the ring points at the edge starts.
void expect_well_formed(const mr::Grid_cell& c)
{
  // A fatal assertion leaves only this helper, but that is enough to keep front() and back() below
  // from being called on an empty ring.
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.edge_start[0], 0);
  EXPECT_EQ(c.points.front().x, c.points.back().x);
  EXPECT_EQ(c.points.front().y, c.points.back().y);
  // An edge's size counts both of its corners, so a straight edge has 2 points and neighbouring
  // edges share one.
  for (int e = 0; e < 4; ++e)
    EXPECT_GE(c.edge_size(e), 2) << e;
  // The envelope is rebuilt from the ring points, so a stored envelope that is too large fails
  // just as one that is too small.
  Envelope_2D env;
  for (const Point_2D& p : c.points) {
    EXPECT_FALSE(p.is_NAN());
    env.merge(p);
  }
  EXPECT_TRUE(env.equals(c.envelope));
}

TEST(Grid_cell, cylindrical_cells_are_rectangles_centred_on_their_envelope)
{
  for (int wkid : {3857, 4326}) {
    auto cache = cache_over(wkid);
    const auto cell = mr::Grid_cell::construct(-120, -45, 45, 30, *cache);
    expect_well_formed(cell);
    EXPECT_TRUE(cell.is_rectangle) << wkid;
    EXPECT_TRUE(cell.straight_edges) << wkid;
    Point_2D c[4];
    cell.corners(c);
    // In 4326 the map units are degrees, so the corners are the input itself; in 3857 they come
    // from PROJ in metres.
    const Point_2D sw = wkid == 4326 ? Point_2D(-120, -45) : proj(3857, -120, -45);
    const Point_2D ne = wkid == 4326 ? Point_2D(45, 30) : proj(3857, 45, 30);
    // Corners run clockwise from the south-west: 0 south-west, 1 north-west, 2 north-east, 3
    // south-east. Edge e starts at corner e, so edges 0 to 3 are west, north, east and south.
    EXPECT_NEAR(c[0].x, sw.x, 1e-3) << wkid;
    EXPECT_NEAR(c[0].y, sw.y, 1e-3) << wkid;
    EXPECT_NEAR(c[2].x, ne.x, 1e-3) << wkid;
    EXPECT_NEAR(c[2].y, ne.y, 1e-3) << wkid;
    // Exact equality is intended: the sides of a rectangle must share their coordinates, not
    // merely come close.
    EXPECT_EQ(c[1].x, c[0].x);
    EXPECT_EQ(c[1].y, c[2].y);
    EXPECT_EQ(c[3].x, c[2].x);
    EXPECT_EQ(c[3].y, c[0].y);
    // NaN compares unequal to everything, so the checks below fail unless centre_point writes both
    // coordinates.
    Point_2D centre(NAN, NAN);
    ASSERT_TRUE(cell.centre_point(centre));
    // The centre is halfway in map units, not in latitude. In 3857 the middle of 45° S and 30° N
    // is at about y = -1,059,000 m, while the middle latitude, 7.5° S, projects to about -837,000
    // m.
    EXPECT_EQ(centre.x, (cell.envelope.xmin + cell.envelope.xmax) / 2) << wkid;
    EXPECT_EQ(centre.y, (cell.envelope.ymin + cell.envelope.ymax) / 2) << wkid;
  }
}

TEST(Grid_cell, polar_cells_are_curved_and_centred_where_central_lines_cross)
{
  auto cache = cache_over(32661);
  const auto cell = mr::Grid_cell::construct(0, 72, 6, 84, *cache);
  expect_well_formed(cell);
  EXPECT_FALSE(cell.is_rectangle);
  // The parallels are arcs: densified beyond their two corners.
  EXPECT_GT(cell.edge_size(3), 2);
  Point_2D we0, we1, sn0, sn1, centre;
  ASSERT_TRUE(cell.central_west_east_line(we0, we1));
  ASSERT_TRUE(cell.central_south_north_line(sn0, sn1));
  ASSERT_TRUE(cell.centre_point(centre));
  // On both central lines.
  const auto off_line = [](const Point_2D& a, const Point_2D& b, const Point_2D& p) {
    // The cross product divided by the segment's length is the distance of p from the infinite
    // line. For a (0, 0), b (2, 0) and p (1, 3) it is |2 * 3 - 0 * 1| / 2 = 3.
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) /
           Point_2D::distance(a, b);
  };
  EXPECT_LT(off_line(we0, we1, centre), 1e-6);
  EXPECT_LT(off_line(sn0, sn1, centre), 1e-6);
  EXPECT_TRUE(gu::point_in_polygon(cell.points, centre));
}

TEST(Grid_cell, a_rectangle_the_projection_cannot_reach_gives_the_empty_cell)
{
  // The other pole of a polar stereographic projection lies at infinity.
  struct Case {
    int wkid;
    double west, south, east, north;
  };
  for (const Case& c : {Case{32661, 0, -90, 6, -80}, Case{3031, 0, 80, 6, 90}}) {
    auto cache = cache_over(c.wkid);
    const auto cell = mr::Grid_cell::construct(c.west, c.south, c.east, c.north, *cache);
    EXPECT_TRUE(cell.empty()) << c.wkid;
    EXPECT_TRUE(cell.envelope.is_empty()) << c.wkid;
    EXPECT_FALSE(cell.is_rectangle || cell.straight_edges) << c.wkid;
    EXPECT_EQ(cell.edge_start, mr::Grid_cell::empty_cell.edge_start) << c.wkid;
    // A failed centre_point must leave its output alone, so a caller's earlier value survives.
    Point_2D untouched(1, 2);
    EXPECT_FALSE(cell.centre_point(untouched));
    EXPECT_EQ(untouched.x, 1);
  }
}

TEST(Grid_cell, joining_a_column_chains_the_outer_sides)
{
  auto cache = cache_over(32661);
  // The two cells meet along the 72° parallel, and the list passed to the join runs from south to
  // north.
  const auto south = mr::Grid_cell::construct(0, 64, 6, 72, *cache);
  const auto north = mr::Grid_cell::construct(0, 72, 6, 84, *cache);
  ASSERT_FALSE(south.empty() || north.empty());

  // A column of one cell must come back point for point, with its flags and envelope kept.
  const auto alone = mr::Grid_cell::construct_from_south_north_adjacent({north});
  EXPECT_EQ(alone.points.size(), north.points.size());
  for (std::size_t i = 0; i < north.points.size(); ++i) {
    EXPECT_EQ(alone.points[i].x, north.points[i].x) << i;
    EXPECT_EQ(alone.points[i].y, north.points[i].y) << i;
  }
  EXPECT_EQ(alone.edge_start, north.edge_start);
  EXPECT_EQ(alone.is_rectangle, north.is_rectangle);
  EXPECT_EQ(alone.straight_edges, north.straight_edges);
  EXPECT_TRUE(alone.envelope.equals(north.envelope));

  const auto both = mr::Grid_cell::construct_from_south_north_adjacent({south, north});
  expect_well_formed(both);
  // The corner on the shared parallel ends one side and starts the next, but is stored once: sides
  // of 5 and 7 points would join into 11. The shared parallel itself drops out, leaving the north
  // cell's top and the south cell's bottom.
  EXPECT_EQ(both.edge_size(0), south.edge_size(0) + north.edge_size(0) - 1);
  EXPECT_EQ(both.edge_size(1), north.edge_size(1));
  EXPECT_EQ(both.edge_size(2), south.edge_size(2) + north.edge_size(2) - 1);
  EXPECT_EQ(both.edge_size(3), south.edge_size(3));
  Point_2D joined[4], s[4], n[4];
  both.corners(joined);
  south.corners(s);
  north.corners(n);
  const Point_2D expected[4] = {s[0], n[1], n[2], s[3]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(joined[i].x, expected[i].x) << i;
    EXPECT_EQ(joined[i].y, expected[i].y) << i;
  }
}

TEST(Geom_util, segments_cross_only_inside_both_and_never_when_parallel)
{
  struct Case {
    Point_2D a1, a2, b1, b2;
    bool crosses;
    // The crossing's position as a fraction of the way from a1 to a2: x = 1 on a segment from 0 to
    // 2 gives 0.5.
    double t;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5},
      {{0, 0}, {2, 0}, {0, -1}, {0, 1}, true, 0.0}, // touching at a1
      {{0, 0}, {2, 0}, {2, -1}, {2, 1}, true, 1.0}, // touching at a2
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, 0.0},
      {{0, 0}, {2, 0}, {1, 1}, {3, 1}, false, 0.0}, // parallel
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, 0.0}, // collinear, overlapping
  };
  for (const Case& c : cases) {
    // Starting from 7, a value no case expects, shows that intersect also writes t on a miss,
    // where it must be 0.
    double t = 7;
    EXPECT_EQ(gu::intersect(c.a1, c.a2, c.b1, c.b2, t), c.crosses) << c.b1.x << "," << c.b1.y;
    EXPECT_EQ(t, c.t) << c.b1.x << "," << c.b1.y;
  }
  // As infinite lines the far one crosses, beyond the first segment.
  double t = 0;
  // Both flags start opposite to the expected results, so each has to be written by the call.
  bool on_first = true, on_second = false;
  EXPECT_TRUE(gu::intersect_infinite({0, 0}, {2, 0}, {3, -1}, {3, 1}, t, on_first, on_second));
  EXPECT_DOUBLE_EQ(t, 1.5);
  EXPECT_FALSE(on_first);
  EXPECT_TRUE(on_second);
  // Parallel lines must clear both flags; on_second is still true from the call before.
  EXPECT_FALSE(gu::intersect_infinite({0, 0}, {2, 0}, {1, 0}, {3, 0}, t, on_first, on_second));
  EXPECT_FALSE(on_first || on_second);
}

TEST(Geom_util, points_on_horizontal_edges_are_decided_by_the_other_edges)
{
  const std::vector<Point_2D> square{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  struct Case {
    Point_2D p;
    bool inside;
  };
  // Points on the top edge count as inside and those on the bottom edge as outside. The point (-1,
  // 2) is level with the top edge but left of the square, so matching an edge's height alone must
  // not count as inside.
  for (const Case& c : {Case{{1, 1}, true}, Case{{3, 1}, false}, Case{{1, 2}, true},
                        Case{{1, 0}, false}, Case{{-1, 2}, false}, Case{{1, -0.5}, false}}) {
    EXPECT_EQ(gu::point_in_polygon(square, c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  // An empty ring contains no point and must not be read for a first or last one.
  EXPECT_FALSE(gu::point_in_polygon({}, Point_2D(0, 0)));
}

TEST(Geom_util, clipping_keeps_the_part_inside_the_ring)
{
  const std::vector<Point_2D> square{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  struct Case {
    Point_2D p1, p2;
    bool kept;
    Point_2D e1, e2;
  };
  const Case cases[] = {
      {{0.5, 0.5}, {1.5, 1.5}, true, {0.5, 0.5}, {1.5, 1.5}}, // inside: unchanged
      {{3, 3}, {4, 4}, false, {3, 3}, {4, 4}},                // outside: unchanged
      {{-1, 1}, {3, 1}, true, {0, 1}, {2, 1}},                // through both sides
      {{1, 1}, {3, 1}, true, {1, 1}, {2, 1}},                 // leaving
      {{-1, 1}, {1, 1}, true, {0, 1}, {1, 1}},                // entering
      // A corner is one crossing, though two edges meet there.
      {{-1, 3}, {3, -1}, true, {0, 2}, {2, 0}}, // through two corners
      {{-1, 3}, {1, 1}, true, {0, 2}, {1, 1}},  // entering at a corner
  };
  for (const Case& c : cases) {
    // clip moves its end points in place, so copies are passed and the case keeps its inputs for
    // the failure message. When nothing is kept, the ends must come back unmoved.
    Point_2D p1 = c.p1, p2 = c.p2;
    EXPECT_EQ(gu::clip(square, p1, p2), c.kept) << c.p1.x << "," << c.p1.y;
    EXPECT_NEAR(p1.x, c.e1.x, 1e-12);
    EXPECT_NEAR(p1.y, c.e1.y, 1e-12);
    EXPECT_NEAR(p2.x, c.e2.x, 1e-12);
    EXPECT_NEAR(p2.y, c.e2.y, 1e-12);
  }
}

TEST(Geom_util, in_view_tries_the_second_part_only_across_the_seam)
{
  mr::Normalized_extent_2D extent;
  extent.part_one = Envelope_2D(0, 0, 10, 10);
  extent.part_two = Envelope_2D(100, 0, 110, 10);
  // Both parts are filled in, yet the second counts only when number_of_parts is 2. The segment
  // from x = 102 to 108 lies wholly in part two, so the count alone flips the answer.
  extent.number_of_parts = 1;
  Point_2D a(102, 5), b(108, 5);
  EXPECT_FALSE(mr::in_view(extent, a, b));
  extent.number_of_parts = 2;
  EXPECT_TRUE(mr::in_view(extent, a, b));
  Point_2D c(-5, 5), d(5, 5);
  EXPECT_TRUE(mr::in_view(extent, c, d));
  // in_view also clips the segment it is given: the end at x = -5 moves to part one's edge at 0,
  // while the end already inside stays at 5.
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(d.x, 5);
}

} // namespace
