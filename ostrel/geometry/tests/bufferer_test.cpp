// The planar buffer engine: circle sizes chosen from the deviation and the
// vertex bound, the results for each input type and the rejected arguments.
#include "construct/bufferer.h"

#include "geometry/cubic_bezier.h"
#include "geometry/envelope.h"
#include "geometry/envelope_2d.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "thrown_message.h"
#include "throwing_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;
const double nan_value = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<Geometry> buffer(const std::shared_ptr<Geometry>& g, double d,
                                 double deviation = nan_value, int bound = 96)
{
  return Bufferer::Buffer(g, d, nullptr, deviation, bound, nullptr);
}

std::shared_ptr<Geometry> from_wkt(const std::string& text)
{
  return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, text, nullptr);
}

const Polygon& as_polygon(const std::shared_ptr<Geometry>& g)
{
  EXPECT_EQ(g->get_geometry_type(), Geometry::enum_polygon);
  return static_cast<const Polygon&>(*g);
}

} // namespace

// A point at 10 with the defaults is the 96-gon: its deviation 10·(1 −
// cos(π/96)) is coarser than 1e-5 of the distance, so the bound decides.
TEST(Bufferer, point_with_the_defaults_is_the_clockwise_96_gon)
{
  const std::shared_ptr<Geometry> g = buffer(std::make_shared<Point>(3.0, -4.0), 10.0);
  const Polygon& p = as_polygon(g);
  ASSERT_EQ(p.get_path_count(), 1);
  ASSERT_EQ(p.get_point_count(), 96);
  EXPECT_EQ(p.get_xy(0), Point_2D(13.0, -4.0));
  // Clockwise: the second vertex lies below the first.
  EXPECT_LT(p.get_xy(1).y, -4.0);
  for (int i = 0; i < 96; ++i)
    EXPECT_NEAR(Point_2D::distance(p.get_xy(i), Point_2D(3.0, -4.0)), 10.0, 1e-12) << i;
  EXPECT_NEAR(p.calculate_area_2D(), 48.0 * 100.0 * std::sin(2.0 * pi / 96.0), 1e-9);
  EXPECT_NEAR(p.calculate_area_2D(), 313.935, 5e-4);
}

// The circle's vertex count from the deviation and the bound at r = 10.
TEST(Bufferer, vertex_count_follows_deviation_and_bound)
{
  struct Row {
    double deviation;
    int bound;
    int vertices;
  };
  const Row rows[] = {
      {nan_value, 96, 96},                 // the default deviation is finer than the bound
      {0.0, 96, 96},                       // 0 is the default too
      {nan_value, 0, 96},                  // a bound below 1 means 96
      {nan_value, 5, 12},                  // a bound below 12 means 12
      {nan_value, 40, 40}, {0.01, 96, 72}, // π / acos(1 − 0.001) = 70.2 vertices, 18 per quarter
      {1.0, 96, 12},                       // fewer than 12 would do: still 12
      {8.0, 96, 12},                       // above half the distance: cut to 5, then 12
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "deviation " << r.deviation << " bound " << r.bound);
    const std::shared_ptr<Geometry> p_result =
        buffer(std::make_shared<Point>(0.0, 0.0), 10.0, r.deviation, r.bound);
    const Polygon& p = as_polygon(p_result);
    EXPECT_EQ(p.get_point_count(), r.vertices);
  }
}

TEST(Bufferer, rejects_what_it_cannot_buffer)
{
  const std::string text = "Geometry::Bufferer::Buffer";
  auto point = std::make_shared<Point>(1.0, 2.0);
  EXPECT_EQ(thrown_message([&] { buffer(nullptr, 1.0); }), text);
  EXPECT_EQ(thrown_message([&] { buffer(point, 1.0, -0.1); }), text);
  // Distances that are not finite used to make rings of NaN coordinates.
  for (double d : {nan_value, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(thrown_message([&] { buffer(point, d); }), text);
    EXPECT_EQ(thrown_message([&] { buffer(from_wkt("POLYGON((0 0, 0 4, 4 4, 4 0, 0 0))"), d); }),
              text);
    EXPECT_EQ(thrown_message([&] { buffer(from_wkt("LINESTRING(0 0, 4 4)"), d); }), text);
  }
}

// Non-areas with no positive distance, and empty inputs of any type, give
// an empty polygon; an empty input keeps its vertex description.
TEST(Bufferer, empty_results)
{
  const std::vector<std::string> non_areas = {"POINT(1 1)", "MULTIPOINT((0 0),(5 5))",
                                              "LINESTRING(0 0, 10 0)"};
  for (const std::string& wkt : non_areas)
    for (double d : {0.0, -1.0}) {
      SCOPED_TRACE(wkt + " at " + std::to_string(d));
      const std::shared_ptr<Geometry> g = buffer(from_wkt(wkt), d);
      EXPECT_EQ(g->get_geometry_type(), Geometry::enum_polygon);
      EXPECT_TRUE(g->is_empty());
    }
  auto empty_line = std::make_shared<Polyline>();
  empty_line->add_attribute(Vertex_description::enum_z);
  const std::shared_ptr<Geometry> g = buffer(empty_line, 5.0);
  EXPECT_EQ(g->get_geometry_type(), Geometry::enum_polygon);
  EXPECT_TRUE(g->is_empty());
  EXPECT_TRUE(g->get_description()->has_attribute(Vertex_description::enum_z));
}

// A 4 × 10 rectangle shrunk and grown, as an envelope and as a polygon.
TEST(Bufferer, rectangles_shrink_and_grow)
{
  struct Row {
    double distance;
    double area; // 0: empty
  };
  const Row rows[] = {{-3.0, 0.0}, {-2.0, 0.0}, {-1.0, 16.0}, {-0.5, 27.0}, {0.0, 40.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.distance);
    const std::shared_ptr<Geometry> e =
        buffer(std::make_shared<Envelope>(0.0, 0.0, 4.0, 10.0), r.distance);
    const std::shared_ptr<Geometry> p =
        buffer(from_wkt("POLYGON((0 0, 0 10, 4 10, 4 0, 0 0))"), r.distance);
    for (const auto& g : {e, p}) {
      EXPECT_EQ(g->is_empty(), r.area == 0.0);
      EXPECT_NEAR(g->calculate_area_2D(), r.area, 1e-9);
    }
  }
  Envelope_2D box;
  buffer(std::make_shared<Envelope>(0.0, 0.0, 4.0, 10.0), -1.0)->query_envelope(box);
  EXPECT_EQ(box, Envelope_2D(1.0, 1.0, 3.0, 9.0));

  // Grown by 2: the rectangle, four sides and four quarter circles of 96-gon
  // arcs (within the 96-gon's deviation).
  const double circle = 48.0 * 4.0 * std::sin(2.0 * pi / 96.0);
  for (const auto& g : {buffer(std::make_shared<Envelope>(0.0, 0.0, 4.0, 10.0), 2.0),
                        buffer(from_wkt("POLYGON((0 0, 0 10, 4 10, 4 0, 0 0))"), 2.0)}) {
    EXPECT_NEAR(g->calculate_area_2D(), 40.0 + 2.0 * 2.0 * 14.0 + circle, 1e-6);
    g->query_envelope(box);
    EXPECT_NEAR(box.xmin, -2.0, 1e-12);
    EXPECT_NEAR(box.ymax, 12.0, 1e-12);
  }
}

// Below about 5.6e-309 a distance's reciprocal overflows, which left the
// corners' joins without directions and indexed their circle far outside
// it. The rectangle comes back with its corners moved by the distance, as
// for any distance too small to show.
TEST(Bufferer, distance_without_a_finite_reciprocal_keeps_the_rectangle)
{
  for (const double d : {5e-309, std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(d);
    for (const auto& g : {buffer(std::make_shared<Envelope>(0.0, 0.0, 4.0, 10.0), d),
                          buffer(from_wkt("POLYGON((0 0, 0 10, 4 10, 4 0, 0 0))"), d)}) {
      EXPECT_EQ(as_polygon(g).get_point_count(), 4);
      EXPECT_EQ(g->calculate_area_2D(), 40.0);
      Envelope_2D box;
      g->query_envelope(box);
      EXPECT_NEAR(box.xmin, 0.0, 1e-300);
      EXPECT_NEAR(box.ymin, 0.0, 1e-300);
      EXPECT_EQ(box.xmax, 4.0);
      EXPECT_EQ(box.ymax, 10.0);
    }
  }
}

TEST(Bufferer, polygon_at_zero_is_the_input_itself)
{
  const std::shared_ptr<Geometry> p = from_wkt("POLYGON((0 0, 0 10, 4 10, 4 0, 0 0))");
  EXPECT_EQ(buffer(p, 0.0), p);
  // Flat: nothing to keep.
  EXPECT_TRUE(buffer(from_wkt("POLYGON((0 0, 0 10, 0 5, 0 0))"), 0.0)->is_empty());
}

// A flat envelope used to reach the convex shortcut with repeated corners,
// an internal error; it is buffered as the segment it is.
TEST(Bufferer, flat_envelope_grows_like_its_segment)
{
  const std::shared_ptr<Geometry> e = buffer(std::make_shared<Envelope>(0.0, 0.0, 10.0, 0.0), 1.0);
  const std::shared_ptr<Geometry> l = buffer(from_wkt("LINESTRING(0 0, 10 0)"), 1.0);
  EXPECT_NEAR(e->calculate_area_2D(), l->calculate_area_2D(), 1e-12);
  EXPECT_GT(e->calculate_area_2D(), 20.0);
}

// A two-vertex line is a stadium: two sides of length L at distance r and
// two half 96-gons; a Line segment gives the same.
TEST(Bufferer, two_vertex_line_is_a_stadium)
{
  const double r = 3.0;
  const double half_circles = 48.0 * r * r * std::sin(2.0 * pi / 96.0);
  const std::shared_ptr<Geometry> from_line = buffer(from_wkt("LINESTRING(1 1, 11 1)"), r);
  const std::shared_ptr<Geometry> from_segment =
      buffer(std::make_shared<Line>(1.0, 1.0, 11.0, 1.0), r);
  for (const auto& g : {from_line, from_segment}) {
    const Polygon& p = as_polygon(g);
    ASSERT_EQ(p.get_path_count(), 1);
    EXPECT_NEAR(p.calculate_area_2D(), 2.0 * r * 10.0 + half_circles, 1e-9);
    Envelope_2D e;
    p.query_envelope(e);
    EXPECT_NEAR(e.xmin, -2.0, 1e-12);
    EXPECT_NEAR(e.xmax, 14.0, 1e-12);
    EXPECT_NEAR(e.ymin, -2.0, 1e-12);
    EXPECT_NEAR(e.ymax, 4.0, 1e-12);
    for (int i = 0; i < p.get_point_count(); ++i) {
      const Point_2D v = p.get_xy(i);
      const double x = std::min(std::max(v.x, 1.0), 11.0);
      EXPECT_NEAR(Point_2D::distance(v, Point_2D(x, 1.0)), r, 1e-9) << i;
    }
  }
  EXPECT_EQ(as_polygon(from_line).get_point_count(), as_polygon(from_segment).get_point_count());
}

// Paths that continue one another are offset as one path: the shared
// vertex gets a join, not two caps, so the result is the same as for the
// single path.
TEST(Bufferer, continuing_paths_are_joined)
{
  const std::shared_ptr<Geometry> joined =
      buffer(from_wkt("MULTILINESTRING((0 0, 10 0),(10 0, 10 10, 0 20))"), 2.0);
  const std::shared_ptr<Geometry> single =
      buffer(from_wkt("LINESTRING(0 0, 10 0, 10 10, 0 20)"), 2.0);
  EXPECT_EQ(as_polygon(joined).get_point_count(), as_polygon(single).get_point_count());
  EXPECT_NEAR(joined->calculate_area_2D(), single->calculate_area_2D(), 1e-9);
  // A gap of any size: two pieces whose union covers what the joined path
  // covers, up to the arcs' deviation.
  const std::shared_ptr<Geometry> apart =
      buffer(from_wkt("MULTILINESTRING((0 0, 10 0),(10 1e-6, 10 10))"), 2.0);
  const std::shared_ptr<Geometry> corner = buffer(from_wkt("LINESTRING(0 0, 10 0, 10 10)"), 2.0);
  EXPECT_EQ(apart->get_geometry_type(), Geometry::enum_polygon);
  EXPECT_NEAR(apart->calculate_area_2D(), corner->calculate_area_2D(), 1e-3);
}

// Closed paths of a polyline are buffered on both sides: a square ring
// gives a frame with a hole.
TEST(Bufferer, closed_polyline_path_gives_a_frame)
{
  const std::shared_ptr<Geometry> p_result =
      buffer(from_wkt("LINESTRING(0 0, 0 10, 10 10, 10 0, 0 0)"), 1.0);
  const Polygon& p = as_polygon(p_result);
  ASSERT_EQ(p.get_path_count(), 2);
  const double quarter_circles = 48.0 * std::sin(2.0 * pi / 96.0);
  EXPECT_NEAR(p.calculate_area_2D(), 12.0 * 12.0 - 4.0 + quarter_circles - 8.0 * 8.0, 1e-9);
}

// A long closed path, marked closed or ending on its first vertex, far
// from the origin: the same band either way, prepared in runs and shifted
// back into place.
TEST(Bufferer, long_closed_path_far_from_the_origin_gives_one_band)
{
  std::vector<Point_2D> ring;
  for (int i = 0; i < 300; ++i) {
    const double a = 2.0 * pi * i / 300.0, r = 30.0 + 4.0 * std::sin(7.0 * a);
    ring.emplace_back(5000.0 + r * std::cos(a), -7000.0 + r * std::sin(a));
  }
  auto flagged = std::make_shared<Polyline>();
  flagged->add_path(ring.data(), static_cast<int>(ring.size()), true);
  flagged->close_path_with_line();
  ring.push_back(ring.front());
  auto repeated = std::make_shared<Polyline>();
  repeated->add_path(ring.data(), static_cast<int>(ring.size()), true);
  for (const auto& line : {flagged, repeated}) {
    const std::shared_ptr<Geometry> band = buffer(line, 2.0);
    ASSERT_EQ(as_polygon(band).get_path_count(), 2);
    // About twice the distance times the length of the line.
    EXPECT_NEAR(band->calculate_area_2D(), 4.0 * line->calculate_length_2D(), 1.0);
    // The line's own box grown by the distance, up to the arcs' deviation.
    Envelope_2D e, l;
    band->query_envelope(e);
    line->query_envelope(l);
    EXPECT_NEAR(e.xmin, l.xmin - 2.0, 1e-2);
    EXPECT_NEAR(e.ymin, l.ymin - 2.0, 1e-2);
    EXPECT_NEAR(e.xmax, l.xmax + 2.0, 1e-2);
    EXPECT_NEAR(e.ymax, l.ymax + 2.0, 1e-2);
  }
}

TEST(Bufferer, multipoint_circles_are_translates_and_empty_points_are_skipped)
{
  auto mp = std::make_shared<Multi_point>();
  mp->add(Point_2D(0.0, 0.0));
  mp->add(Point_2D(nan_value, nan_value));
  mp->add(Point_2D(100.0, 50.0));
  const std::shared_ptr<Geometry> p_result = buffer(mp, 1.0);
  const Polygon& p = as_polygon(p_result);
  ASSERT_EQ(p.get_path_count(), 2);
  ASSERT_EQ(p.get_point_count(), 192);
  EXPECT_NEAR(p.calculate_area_2D(), 2.0 * 48.0 * std::sin(2.0 * pi / 96.0), 1e-9);
  const std::shared_ptr<Geometry> single_result = buffer(std::make_shared<Point>(0.0, 0.0), 1.0);
  const Polygon& single = as_polygon(single_result);
  // Each ring is the first circle shifted: every vertex, less the shift
  // of its ring's centre, is a vertex of the single circle (the union may
  // start a ring elsewhere).
  Envelope_2D single_box;
  single.query_envelope(single_box);
  for (int ring = 0; ring < 2; ++ring) {
    Envelope_2D box;
    p.query_path_envelope(ring, box);
    const Point_2D shift = box.get_center() - single_box.get_center();
    EXPECT_TRUE(Point_2D::distance(shift, Point_2D(0.0, 0.0)) < 1e-9 ||
                Point_2D::distance(shift, Point_2D(100.0, 50.0)) < 1e-9)
        << shift;
    const Point_2D exact = shift.x < 50.0 ? Point_2D(0.0, 0.0) : Point_2D(100.0, 50.0);
    for (int i = p.get_path_start(ring); i < p.get_path_end(ring); ++i) {
      const Point_2D v = p.get_xy(i) - exact;
      double nearest = 1.0;
      for (int k = 0; k < single.get_point_count(); ++k)
        nearest = std::min(nearest, Point_2D::distance(v, single.get_xy(k)));
      EXPECT_LT(nearest, 1e-12) << i;
    }
  }
}

// Overlapping circles of a multipoint merge into one ring.
TEST(Bufferer, multipoint_circles_merge)
{
  auto mp = std::make_shared<Multi_point>();
  mp->add(Point_2D(0.0, 0.0));
  mp->add(Point_2D(1.3, 0.1));
  mp->add(Point_2D(0.6, 1.1));
  const std::shared_ptr<Geometry> g = buffer(mp, 1.0);
  const Polygon& p = as_polygon(g);
  EXPECT_EQ(p.get_path_count(), 1);
  const double circle = 48.0 * std::sin(2.0 * pi / 96.0);
  // Less than three circles: the overlaps count once.
  EXPECT_GT(p.calculate_area_2D(), circle);
  EXPECT_LT(p.calculate_area_2D(), 3.0 * circle - 1.0);
  for (int i = 0; i < p.get_point_count(); ++i) {
    const Point_2D v = p.get_xy(i);
    double nearest = 1e9;
    for (int k = 0; k < 3; ++k)
      nearest = std::min(nearest, Point_2D::distance(v, mp->get_xy(k)));
    EXPECT_NEAR(nearest, 1.0, 1e-3) << v;
  }
}

// Many circles: lone ones, short chains and one chain longer than a merge
// batch. Each chain must be merged as a whole and never with another, so
// the result is each chain's own buffer side by side: no ring counted
// twice, none lost.
TEST(Bufferer, multipoint_merges_each_group_of_meeting_circles_whole)
{
  const double r = 1.0;
  auto chain = [](double x0, double y0, int n) {
    auto mp = std::make_shared<Multi_point>();
    for (int i = 0; i < n; ++i)
      mp->add(Point_2D(x0 + 1.5 * i, y0));
    return mp;
  };
  auto all = std::make_shared<Multi_point>();
  auto add_all = [&](const Multi_point& part) {
    for (int i = 0; i < part.get_point_count(); ++i)
      all->add(part.get_xy(i));
  };
  // The points interleaved, so that chains do not arrive in one piece.
  const int short_chains = 30, short_length = 10, long_length = 150, lone = 20;
  for (int i = 0; i < short_length; ++i)
    for (int c = 0; c < short_chains; ++c)
      all->add(Point_2D(100.0 * (c % 6) + 1.5 * i, 10.0 * (c / 6)));
  add_all(*chain(0.0, -40.0, long_length));
  for (int k = 0; k < lone; ++k)
    all->add(Point_2D(700.0 + 5.0 * k, 700.0 - 5.0 * k));

  const double circle = 48.0 * r * r * std::sin(2.0 * pi / 96.0);
  const double short_area = buffer(chain(0.0, 0.0, short_length), r)->calculate_area_2D();
  const double long_area = buffer(chain(0.0, 0.0, long_length), r)->calculate_area_2D();
  const std::shared_ptr<Geometry> g = buffer(all, r);
  const Polygon& p = as_polygon(g);
  EXPECT_EQ(p.get_path_count(), short_chains + 1 + lone);
  EXPECT_NEAR(p.calculate_area_2D(), short_chains * short_area + long_area + lone * circle, 1e-6);
}

// Holes narrower than 2r close in a positive buffer; exterior rings
// narrower than 2r vanish from a negative one.
TEST(Bufferer, narrow_parts_vanish)
{
  const std::shared_ptr<Geometry> with_holes =
      from_wkt("POLYGON((0 0, 0 40, 40 40, 40 0, 0 0),(5 5, 15 5, 15 6, 5 6, 5 5),(20 20, 30 20, "
               "30 30, 20 30, 20 20))");
  const std::shared_ptr<Geometry> grown_result = buffer(with_holes, 1.0);
  const Polygon& grown = as_polygon(grown_result);
  EXPECT_EQ(grown.get_path_count(), 2); // the 1-wide hole closed, the 10-wide one shrank
  EXPECT_NEAR(grown.calculate_area_2D(),
              42.0 * 42.0 - 4.0 + 48.0 * std::sin(2.0 * pi / 96.0) - 8.0 * 8.0, 1e-6);

  const std::shared_ptr<Geometry> two =
      from_wkt("MULTIPOLYGON(((0 0, 0 10, 10 10, 10 0, 0 0)),((20 0, 20 1, 30 1, 30 0, 20 0)))");
  const std::shared_ptr<Geometry> shrunk_result = buffer(two, -1.0);
  const Polygon& shrunk = as_polygon(shrunk_result);
  EXPECT_EQ(shrunk.get_path_count(), 1);
  EXPECT_NEAR(shrunk.calculate_area_2D(), 64.0, 1e-9);
}

// Distances within a few times the snapping tolerance of the cleanup
// (9e-14 of the box's absolute coordinates summed: 3.6e-7 about a unit
// square at 1e6, 2.7e-13 about one at the origin). The rectangle that
// encloses rings offset the other way must stay clear of them, or the
// cleanup merges it with the ring's outermost sides and the ring is lost:
// shrunk polygons came back empty and a hole vanished from a small
// positive buffer. The area may be off by the tolerance along the rings,
// no more.
TEST(Bufferer, distance_near_the_snapping_tolerance_keeps_every_ring)
{
  const std::string unit_at_1e6 =
      "POLYGON((1000000 1000000, 1000000 1000001, 1000001 1000001, 1000001 1000000, "
      "1000000 1000000))";
  const std::string l_at_1e6 =
      "POLYGON((1000000 1000000, 1000000 1000002, 1000001 1000002, 1000001 1000001, "
      "1000002 1000001, 1000002 1000000, 1000000 1000000))";
  const std::string holed_at_1e6 =
      "POLYGON((1000000 1000000, 1000000 1000010, 1000010 1000010, 1000010 1000000, "
      "1000000 1000000),(1000004.5 1000004.5, 1000005.5 1000004.5, 1000005.5 1000005.5, "
      "1000004.5 1000005.5, 1000004.5 1000004.5))";
  const std::string holed_at_0 =
      "POLYGON((0 0, 0 10, 10 10, 10 0, 0 0),(4.5 4.5, 5.5 4.5, 5.5 5.5, 4.5 5.5, 4.5 4.5))";
  struct Row {
    const char* what;
    std::string wkt;
    double distance;
    int rings;
    double area;  // up to terms in r², far below the slack
    double slack; // the tolerance times the rings' length
  };
  const double r6 = 1.8e-7, r0 = 2.5e-13;
  const Row rows[] = {
      {"unit square at 1e6, half a tolerance in", unit_at_1e6, -r6, 1,
       (1.0 - 2.0 * r6) * (1.0 - 2.0 * r6), 4.0 * 3.6e-7},
      {"unit square at the origin, about one tolerance in", "POLYGON((0 0, 0 1, 1 1, 1 0, 0 0))",
       -r0, 1, (1.0 - 2.0 * r0) * (1.0 - 2.0 * r0), 4.0 * 2.7e-13},
      {"L at 1e6, about one and a half tolerances in", l_at_1e6, -5e-7, 1, 3.0 - 8.0 * 5e-7,
       8.0 * 3.6e-7},
      {"square with a hole at 1e6, half a tolerance in", holed_at_1e6, -r6, 2,
       (10.0 - 2.0 * r6) * (10.0 - 2.0 * r6) - (1.0 + 4.0 * r6), 44.0 * 3.6e-7},
      {"square with a hole at the origin, half a tolerance out", holed_at_0, 9e-13, 2,
       100.0 + 40.0 * 9e-13 - (1.0 - 2.0 * 9e-13) * (1.0 - 2.0 * 9e-13), 44.0 * 1.9e-12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::shared_ptr<Geometry> g = buffer(from_wkt(r.wkt), r.distance);
    const Polygon& p = as_polygon(g);
    EXPECT_EQ(p.get_path_count(), r.rings);
    EXPECT_NEAR(p.calculate_area_2D(), r.area, r.slack);
  }
}

// Lines buffered by a few times the cleanup's snapping tolerance, 400 ε
// times the summed absolute bounds plus one (5.3e-13 about the segment at
// 1, 3.6e-7 about the lines at 1e6). Arcs whose vertices lay nearer than
// that were snapped into single points that dragged the band's sides in
// with them, and once anything lay near the cleanup clustered at nearly
// three tolerances: the band came back empty up to two tolerances, and at
// three kept about half its area. A band wider than the tolerance stays,
// with the area of its length at twice the distance, whether the line is
// open, closed, two crossing paths merged or the ring of a flat polygon;
// one no wider is empty.
TEST(Bufferer, line_within_a_few_snapping_tolerances_keeps_its_band)
{
  const double eps = std::numeric_limits<double>::epsilon();
  struct Shape {
    const char* what;
    std::string wkt;
    double tolerance;
    double length;
    int rings;
  };
  const Shape shapes[] = {
      {"segment at 1", "LINESTRING(1 1, 2 1)", 400.0 * eps * 6.0, 1.0, 1},
      {"crossing segments at 1", "MULTILINESTRING((1 1, 2 2),(1 2, 2 1))", 400.0 * eps * 7.0,
       2.0 * std::sqrt(2.0), 1},
      {"bent line at 1e6", "LINESTRING(1000000 1000000, 1000001 1000000, 1000001 1000001)",
       400.0 * eps * 4000003.0, 2.0, 1},
      {"closed line at 1e6",
       "LINESTRING(1000000 1000000, 1000001 1000000, 1000001 1000001, 1000000 1000001, "
       "1000000 1000000)",
       400.0 * eps * 4000003.0, 4.0, 2},
      // an area only as the ring that runs along a segment and back
      {"flat ring at 1e6", "POLYGON((1000000 1000000, 1000001 1000000, 1000000 1000000))",
       400.0 * eps * 4000002.0, 1.0, 1},
  };
  for (const Shape& shape : shapes) {
    const std::shared_ptr<Geometry> line = from_wkt(shape.wkt);
    for (double k : {0.45, 0.6, 1.0, 2.0, 3.0, 5.0}) {
      SCOPED_TRACE(std::string(shape.what) + " at " + std::to_string(k) + " tolerances");
      const double d = k * shape.tolerance;
      const std::shared_ptr<Geometry> g = buffer(line, d);
      const Polygon& p = as_polygon(g);
      if (2.0 * k <= 1.0) {
        EXPECT_TRUE(p.is_empty());
        continue;
      }
      EXPECT_EQ(p.get_path_count(), shape.rings);
      // Caps, corners and the crossing add or take terms in d², far below
      // a quarter of the tolerance along the band's sides.
      EXPECT_NEAR(p.calculate_area_2D(), 2.0 * d * shape.length,
                  0.25 * shape.tolerance * 2.0 * shape.length);
      Envelope_2D box, band;
      line->query_envelope(box);
      box.inflate(d, d);
      p.query_envelope(band);
      EXPECT_NEAR(band.xmin, box.xmin, shape.tolerance);
      EXPECT_NEAR(band.xmax, box.xmax, shape.tolerance);
      EXPECT_NEAR(band.ymin, box.ymin, shape.tolerance);
      EXPECT_NEAR(band.ymax, box.ymax, shape.tolerance);
    }
  }
}

// Shapes whose vertices lie a tolerance or so apart, buffered by 3 to 20
// tolerances at 1e6 (tolerance t = 3.6e-7): a line of 17 strokes back and
// forth, 0.5 t apart and 100 t long, and a lattice of 20 × 20 points 1 t
// apart. The cleanup snapped at the full small tolerance, clustering from
// one near vertex to the next, and pulled both in by about 1.6 t all round,
// with the circles' arcs as dense as an ordinary multipoint's. Each buffer
// is the rectangle they span grown by the distance, within its perimeter
// times the tolerance.
TEST(Bufferer, dense_shapes_within_a_few_dozen_tolerances_keep_their_area)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const double base = 1e6;
  auto at = [&](double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g %.17g", base + x, base + y);
    return std::string(text);
  };
  std::string scribble = "LINESTRING(";
  for (int i = 0; i < 17; ++i) {
    const double y = 0.5 * t * i, x0 = i % 2 ? 100.0 * t : 0.0;
    scribble += (i ? ", " : "") + at(x0, y) + ", " + at(100.0 * t - x0, y);
  }
  scribble += ")";
  std::string lattice = "MULTIPOINT(";
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      lattice += std::string(i != 0 || j != 0 ? ", " : "") + "(" + at(i * t, j * t) + ")";
  lattice += ")";
  struct Shape {
    const char* what;
    std::string wkt;
    double width, height;
  };
  const Shape shapes[] = {
      {"scribble", scribble, 100.0 * t, 8.0 * t},
      {"lattice", lattice, 19.0 * t, 19.0 * t},
  };
  for (const Shape& shape : shapes) {
    const std::shared_ptr<Geometry> g = from_wkt(shape.wkt);
    for (double k : {3.0, 5.0, 12.0, 20.0}) {
      SCOPED_TRACE(std::string(shape.what) + " at " + std::to_string(k) + " tolerances");
      const double d = k * t;
      const std::shared_ptr<Geometry> grown = buffer(g, d);
      const Polygon& p = as_polygon(grown);
      ASSERT_EQ(p.get_path_count(), 1);
      const double w = shape.width, h = shape.height;
      const double exact = w * h + 2.0 * d * (w + h) + pi * d * d;
      const double perimeter = 2.0 * (w + h) + 2.0 * pi * d;
      EXPECT_NEAR(p.calculate_area_2D(), exact, perimeter * t);
    }
  }
}

// An eleven-pointed star at 1e6, its points some 166 tolerances out and
// its inner corners 18 (t = 3.6e-7 there), shrunk by 20 tolerances: every
// point thins out to nothing, as GEOS finds too. At the thin band's finer
// tolerance the cleanup's clustering took back each round's cracks of the
// collapsing offsets exactly, until the iteration limit raised an internal
// error; the buffer comes back empty.
TEST(Bufferer, star_shrunk_to_nothing_by_a_few_dozen_tolerances_is_empty)
{
  const std::shared_ptr<Geometry> star = from_wkt(
      "POLYGON((1000000.0000061798 999999.99999818543, 1000000.0000496175 999999.9999681128, "
      "1000000.0000042177 999999.99999513244, 1000000.0000245014 999999.99994634953, "
      "1000000.0000009167 999999.99999362486, 999999.99999160622 999999.99994161993, "
      "999999.99999732443 999999.9999941414, 999999.99996137607 999999.9999554255, "
      "999999.9999945818 999999.9999965179, 999999.99994340865 999999.99998338334, "
      "999999.99999355932 1000000, 999999.99994340865 1000000.0000166167, "
      "999999.9999945818 1000000.0000034821, 999999.99996137607 1000000.0000445745, "
      "999999.99999732443 1000000.0000058586, 999999.99999160622 1000000.0000583801, "
      "1000000.0000009167 1000000.0000063751, 1000000.0000245014 1000000.0000536505, "
      "1000000.0000042177 1000000.0000048676, 1000000.0000496175 1000000.0000318872, "
      "1000000.0000061798 1000000.0000018146, 1000000.0000589804 1000000, "
      "1000000.0000061798 999999.99999818543))");
  std::shared_ptr<Geometry> shrunk;
  ASSERT_NO_THROW(shrunk = buffer(star, -7.1054291339620849e-06));
  EXPECT_TRUE(as_polygon(shrunk).is_empty());
}

// A rectangle at 1e6 with two square holes a fraction of a tolerance apart
// (t = 3.6e-7 there), shrunk by a few tolerances: the holes grow into one.
// The shrunk rings come out of the cleanup turned round and in its order,
// and the merged hole had come first: the polygon was written as two
// overlapping ones.
TEST(Bufferer, holes_grown_into_one_follow_the_shrunk_ring)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const double base = 1e6;
  auto at = [&](double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g %.17g", base + x * t, base + y * t);
    return std::string(text);
  };
  auto square = [&](double x0, double y0, double x1, double y1) {
    return "(" + at(x0, y0) + ", " + at(x1, y0) + ", " + at(x1, y1) + ", " + at(x0, y1) + ", " +
           at(x0, y0) + ")";
  };
  struct Case {
    double gap, k;
  };
  for (const Case& c : {Case{0.37, 4.2}, Case{0.1, 3.7}, Case{0.7, 4.3}}) {
    SCOPED_TRACE("gap " + std::to_string(c.gap) + ", shrunk by " + std::to_string(c.k));
    const double right = 48.0 + c.gap;
    const std::shared_ptr<Geometry> holed = from_wkt(
        "POLYGON(" + square(0.0, 0.0, right + 10.0, 39.0) + ", " + square(10.0, 10.0, 29.0, 29.0) +
        ", " + square(29.0 + c.gap, 10.0, right, 29.0) + ")");
    std::shared_ptr<Geometry> shrunk = buffer(holed, -c.k * t);
    const Polygon& p = as_polygon(shrunk);
    ASSERT_EQ(p.get_path_count(), 2);
    EXPECT_GT(p.calculate_ring_area_2D(0), 0.0);
    EXPECT_LT(p.calculate_ring_area_2D(1), 0.0);
    // The shrunk rectangle less the holes' span grown by the distance.
    const double k = c.k, w = right - 10.0;
    const double frame = (right + 10.0 - 2.0 * k) * (39.0 - 2.0 * k);
    const double hole = w * 19.0 + 2.0 * k * (w + 19.0) + pi * k * k;
    const double perimeter =
        2.0 * (right + 10.0 + 39.0 - 4.0 * k) + 2.0 * (w + 19.0) + 2.0 * pi * k;
    EXPECT_NEAR(p.calculate_area_2D(), (frame - hole) * t * t, perimeter * t * t);
    const std::string text = Operator_export_to_WKT::local()->execute(0, p, nullptr);
    EXPECT_EQ(text.find(")), (("), std::string::npos) << text;
  }
}

// A lattice of 30 × 30 points 1.5 tolerances apart at 1e6, grown by 200
// tolerances: the merging of its 900 nearly coinciding circles clustered
// and cracked their close vertices into one another and did not finish in
// a hundred seconds of a release build (20 × 20 took five). The centres
// cover their hull, so the buffer is the hull grown by the distance.
TEST(Bufferer, dense_lattice_far_inside_its_circles_is_its_hull_grown)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  auto mp = std::make_shared<Multi_point>();
  const int side = 30;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      mp->add(1e6 + 1.5 * i * t, 1e6 + 1.5 * j * t);
  const double d = 200.0 * t;
  const std::shared_ptr<Geometry> grown = buffer(mp, d);
  const Polygon& p = as_polygon(grown);
  ASSERT_EQ(p.get_path_count(), 1);
  const double w = 1.5 * (side - 1) * t;
  const double exact = w * w + 4.0 * d * w + pi * d * d;
  EXPECT_NEAR(p.calculate_area_2D(), exact, (4.0 * w + 2.0 * pi * d) * t);
  Envelope_2D box;
  grown->query_envelope(box);
  EXPECT_NEAR(box.xmin, 1e6 - d, t);
  EXPECT_NEAR(box.xmax, 1e6 + w + d, t);
}

// Centres along one line have no hull of three corners: such a dense row
// is the segment between its ends grown by the distance. Along an axis and
// a diagonal, the row's circles came back a tolerance in all round and
// slowly, 200 of them in over a second.
TEST(Bufferer, dense_row_far_inside_its_circles_is_its_segment_grown)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const int count = 200;
  const double d = 200.0 * t;
  for (const Point_2D step : {Point_2D(1.5 * t, 0.0), Point_2D(0.75 * t, 0.75 * t)}) {
    SCOPED_TRACE(step.x == 0.0 || step.y == 0.0 ? "along an axis" : "along a diagonal");
    auto mp = std::make_shared<Multi_point>();
    for (int i = 0; i < count; ++i)
      mp->add(1e6 + step.x * i, 1e6 + step.y * i);
    const std::shared_ptr<Geometry> grown = buffer(mp, d);
    const Polygon& p = as_polygon(grown);
    ASSERT_EQ(p.get_path_count(), 1);
    const double w = step.length() * (count - 1);
    const double exact = 2.0 * d * w + pi * d * d;
    EXPECT_NEAR(p.calculate_area_2D(), exact, (2.0 * w + 2.0 * pi * d) * t);
    Envelope_2D box;
    grown->query_envelope(box);
    EXPECT_NEAR(box.xmin, 1e6 - d, t);
    EXPECT_NEAR(box.ymin, 1e6 - d, t);
  }
}

// Rows and lattices off the axes: rounding leaves their hulls with
// corners along each side that turn by some 1e-4 radians, and the grown
// hull had segments there a hundredth of a tolerance long, so that the
// buffer, marked simple, was not. Each must come back simple by both rules
// and the shape its centres span grown by the distance.
TEST(Bufferer, dense_groups_off_the_axes_are_grown_simple)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const Point_2D u(std::cos(0.3), std::sin(0.3)), v(-u.y, u.x);
  struct Group {
    const char* what;
    int columns, rows;
    double k;
  };
  const Group groups[] = {{"row of 16", 16, 1, 500.0}, {"lattice of 8 x 8", 8, 8, 80.0}};
  for (const Group& group : groups) {
    SCOPED_TRACE(group.what);
    auto mp = std::make_shared<Multi_point>();
    for (int i = 0; i < group.columns; ++i)
      for (int j = 0; j < group.rows; ++j)
        mp->add(Point_2D(1e6, 1e6) + u * (1.5 * t * i) + v * (1.5 * t * j));
    const double d = group.k * t;
    const std::shared_ptr<Geometry> grown = buffer(mp, d);
    const Polygon& p = as_polygon(grown);
    ASSERT_EQ(p.get_path_count(), 1);
    EXPECT_TRUE(Operator_simplify_OGC::local()->is_simple(*grown, nullptr, true, nullptr, nullptr));
    EXPECT_TRUE(
        Operator_simplify::local()->is_simple_as_feature(*grown, nullptr, true, nullptr, nullptr));
    const double w = 1.5 * t * (group.columns - 1), h = 1.5 * t * (group.rows - 1);
    const double exact = w * h + 2.0 * d * (w + h) + pi * d * d;
    EXPECT_NEAR(p.calculate_area_2D(), exact, (2.0 * (w + h) + 2.0 * pi * d) * t);
  }
}

// Centres that cover their hull only from some way inside an edge leave
// the circles short of the edge's offset by about that depth: a row 5.4
// tolerances inside a 280-tolerance edge, grown by 200 tolerances, was
// buffered as its hull grown and reached 5.4 tolerances past the circles
// there, over the circle of a lone point just beyond, in a polygon marked
// simple whose rings crossed. No point of the outline may lie farther than
// the distance from every centre, and the two rings stay apart.
TEST(Bufferer, dense_group_covered_from_inside_its_edge_stays_within_its_circles)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const double d = 200.0 * t;
  std::vector<Point_2D> centers = {Point_2D(0.0, 0.0), Point_2D(280.0, 0.0)};
  for (int i = 0; i <= 175; ++i)
    centers.emplace_back(1.6 * i, 5.4);
  // 404.5 tolerances from the nearest centre: a group of its own, whose
  // circle comes 4.5 tolerances short of the row's offset.
  centers.emplace_back(140.0, -399.1);
  auto mp = std::make_shared<Multi_point>();
  for (Point_2D& c : centers) {
    c = Point_2D(1e6, 1e6) + c * t;
    mp->add(c);
  }
  const std::shared_ptr<Geometry> grown = buffer(mp, d);
  const Polygon& p = as_polygon(grown);
  EXPECT_EQ(p.get_path_count(), 2);
  EXPECT_TRUE(Operator_simplify_OGC::local()->is_simple(*grown, nullptr, true, nullptr, nullptr));
  // Eight points along every segment of the outline.
  double farthest = 0.0;
  for (int path = 0; path < p.get_path_count(); ++path) {
    const int start = p.get_path_start(path), size = p.get_path_size(path);
    for (int i = 0; i < size; ++i) {
      const Point_2D a = p.get_xy(start + i), b = p.get_xy(start + (i + 1) % size);
      for (int s = 0; s < 8; ++s) {
        const Point_2D q = a + (b - a) * (s / 8.0);
        double nearest = std::numeric_limits<double>::infinity();
        for (const Point_2D& c : centers)
          nearest = std::min(nearest, Point_2D::distance(q, c));
        farthest = std::max(farthest, nearest);
      }
    }
  }
  EXPECT_LE(farthest, d + t);
}

// The offset ring is written as the ring is walked, and only where the
// walk comes round to its first vertex is it known whether the last offset
// line cuts the first one short: the same ring started at each of its
// vertices must give the same buffer. The rings start at inner corners
// where the offsets cross and, with edges shorter than the distance, where
// they miss each other; each is buffered as an area both ways and as a
// closed line.
TEST(Bufferer, ring_gives_one_buffer_whichever_vertex_it_starts_at)
{
  const std::vector<std::vector<Point_2D>> rings = {
      // An L, its inner corner first.
      {{2, 2}, {2, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 2}},
      // A square with a notch of short edges in one side.
      {{5, 0}, {5.2, 0.3}, {5.4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
      // A star, inner corner at every other vertex.
      {{0, 6}, {1.5, 1.5}, {6, 0}, {1.5, -1.5}, {0, -6}, {-1.5, -1.5}, {-6, 0}, {-1.5, 1.5}},
  };
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const std::vector<Point_2D>& ring = rings[k];
    for (double d : {0.5, 1.0, -0.25}) {
      for (bool area : {true, false}) {
        if (!area && d < 0.0)
          continue;
        double first_area = 0.0;
        int first_count = 0;
        for (std::size_t start = 0; start < ring.size(); ++start) {
          std::vector<Point_2D> turned(ring.begin() + static_cast<std::ptrdiff_t>(start),
                                       ring.end());
          turned.insert(turned.end(), ring.begin(),
                        ring.begin() + static_cast<std::ptrdiff_t>(start));
          std::shared_ptr<Multi_path> g;
          if (area)
            g = std::make_shared<Polygon>();
          else
            g = std::make_shared<Polyline>();
          g->add_path(turned.data(), static_cast<int>(turned.size()), true);
          if (!area)
            g->close_path_with_line();
          const std::shared_ptr<Geometry> b = buffer(g, d);
          const Polygon& p = as_polygon(b);
          SCOPED_TRACE("ring " + std::to_string(k) + " from vertex " + std::to_string(start) +
                       " at " + std::to_string(d) + (area ? " as an area" : " as a closed line"));
          if (start == 0) {
            first_area = p.calculate_area_2D();
            first_count = p.get_point_count();
            EXPECT_GT(first_area, 0.0);
            continue;
          }
          EXPECT_NEAR(p.calculate_area_2D(), first_area, 1e-9 * first_area);
          EXPECT_EQ(p.get_point_count(), first_count);
        }
      }
    }
  }
}

// The buffer's tolerance comes from the input's loose box, and a curved
// line's loose box reaches its control points while the exact one does
// not. A buffer leaves the exact box cached in its input, so the next
// buffer of the same line, or of a line whose exact box someone asked for,
// must still see the loose one and give the first answer bit for bit.
TEST(Bufferer, curved_line_gives_the_same_buffer_on_every_call)
{
  auto make = [] {
    auto line = std::make_shared<Polyline>();
    line->add_segment(
        Cubic_bezier(Point_2D(0, 0), Point_2D(0, 1e6), Point_2D(1, 1e6), Point_2D(1, 0)), true);
    line->line_to(Point_2D(2, 0));
    line->line_to(Point_2D(2, 1));
    return line;
  };
  const std::shared_ptr<Polyline> line = make();
  const std::shared_ptr<Geometry> first_buffer = buffer(line, 0.3);
  const Polygon& first = as_polygon(first_buffer);
  ASSERT_GT(first.get_point_count(), 0);
  auto same_as_first = [&first](const Polygon& p) {
    ASSERT_EQ(p.get_path_count(), first.get_path_count());
    ASSERT_EQ(p.get_point_count(), first.get_point_count());
    for (int i = 0; i < p.get_point_count(); ++i)
      ASSERT_EQ(p.get_xy(i), first.get_xy(i)) << "vertex " << i;
  };
  {
    SCOPED_TRACE("the same line again");
    same_as_first(as_polygon(buffer(line, 0.3)));
  }
  {
    SCOPED_TRACE("a copy of the buffered line");
    std::shared_ptr<Geometry> copy(line->clone().release());
    same_as_first(as_polygon(buffer(copy, 0.3)));
  }
  {
    SCOPED_TRACE("a fresh line whose exact box was asked for");
    const std::shared_ptr<Polyline> asked = make();
    Envelope_2D box;
    asked->query_envelope(box);
    same_as_first(as_polygon(buffer(asked, 0.3)));
  }
}

// A polygon smaller than half the deviation is one circle about its centre.
TEST(Bufferer, tiny_polygon_is_a_circle_about_its_centre)
{
  const std::shared_ptr<Geometry> p_result =
      buffer(from_wkt("POLYGON((0 0, 0 1e-4, 1e-4 1e-4, 1e-4 0, 0 0))"), 10.0);
  const Polygon& p = as_polygon(p_result);
  ASSERT_EQ(p.get_point_count(), 96);
  EXPECT_NEAR(p.get_xy(0).x, 10.00005, 1e-12);
  EXPECT_NEAR(p.get_xy(0).y, 0.00005, 1e-12);
}

// The progress callback is reached on long work, and its exception stops it.
TEST(Bufferer, progress_callback_can_cancel)
{
  std::string wkt = "LINESTRING(";
  for (int i = 0; i < 3000; ++i)
    wkt += (i ? ", " : "") + std::to_string(i) + " " + std::to_string((i * 7919) % 13);
  wkt += ")";
  const std::shared_ptr<Geometry> line = from_wkt(wkt);
  auto counter = std::make_shared<Throw_at>(Throw_at{-1});
  Progress_tracker counting(counter, &count_and_throw);
  Bufferer::Buffer(line, 2.0, nullptr, nan_value, 96, &counting);
  ASSERT_GT(counter->calls, 1);
  auto stopper = std::make_shared<Throw_at>(Throw_at{counter->calls / 2});
  Progress_tracker stopping(stopper, &count_and_throw);
  EXPECT_THROW(Bufferer::Buffer(line, 2.0, nullptr, nan_value, 96, &stopping), std::runtime_error);
}

// A lattice whose points are jittered by up to half a tolerance covers its
// hull's edges only from a little inside: taken as its hull grown it stays
// within the allowance, where the circle by circle merge it went to
// instead pulled it in by more than perimeter times tolerance (and took
// some 7 s for 20 × 20 points, 40 s for 30 × 30).
TEST(Bufferer, a_jittered_dense_lattice_is_grown_as_its_hull)
{
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * 4000001.0;
  const Point_2D u(std::cos(0.7), std::sin(0.7)), v(-u.y, u.x);
  const int n = 20;
  auto mp = std::make_shared<Multi_point>();
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> jitter(-0.5, 0.5);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      mp->add(Point_2D(1e6, 1e6) + u * (2.5 * t * i + jitter(random) * t) +
              v * (2.5 * t * j + jitter(random) * t));
  const double d = 100.0 * t;
  const std::shared_ptr<Geometry> grown = buffer(mp, d);
  EXPECT_TRUE(Operator_simplify_OGC::local()->is_simple(*grown, nullptr, true, nullptr, nullptr));
  // The unjittered lattice's hull grown by the distance.
  const double w = 2.5 * t * (n - 1);
  const double perimeter = 4.0 * w + 2.0 * pi * d;
  EXPECT_NEAR(as_polygon(grown).calculate_area_2D(), w * w + 4.0 * d * w + pi * d * d,
              perimeter * t);
}
