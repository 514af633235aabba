// The GLU tessellator wrapper seen through a subclass that collects the
// triangles: areas against the rings' own shoelace areas, holes, combine
// points, the point blocks and their reuse, the centre, and errors.
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "geometry/cubic_bezier.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel;
using Geometry::Point_3D;
using Map_renderer::Tessellator;

namespace {

using Triangle = std::array<Point_3D, 3>;

class Collecting_tessellator : public Tessellator {
public:
  Collecting_tessellator() : Tessellator(winding_odd) {}

  std::vector<Triangle> triangles;
  std::vector<int> primitives;
  int resets = 0;
  int throw_after = -1; // throw from the n-th triangle

  double area() const
  {
    double sum = 0.0;
    for (const Triangle& t : triangles)
      sum += std::fabs(cross_(t));
    return sum;
  }
  static double cross_(const Triangle& t)
  {
    return 0.5 * ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y));
  }
  const Point_3D& polygon_center() const { return center(); }

protected:
  void construct_triangle_vertex_(unsigned slot, const Point_3D& point) override
  {
    current_.at(slot) = point;
    if (primitives.empty() || primitives.back() != primitive())
      primitives.push_back(primitive());
  }
  void move_triangle_vertex_(unsigned to, unsigned from) override
  {
    current_.at(to) = current_.at(from);
  }
  void triangle_ready_() override
  {
    if (throw_after >= 0 && static_cast<int>(triangles.size()) == throw_after)
      throw std::runtime_error("sink full");
    triangles.push_back(current_);
  }
  void reset_() override
  {
    ++resets;
    triangles.clear();
    primitives.clear();
  }

private:
  Triangle current_{};
};

Geometry::Polygon ring(const std::vector<std::array<double, 2>>& points,
                       Geometry::Polygon polygon = {})
{
  polygon.start_path(points[0][0], points[0][1]);
  for (std::size_t i = 1; i < points.size(); ++i)
    polygon.line_to(points[i][0], points[i][1]);
  return polygon;
}

double shoelace(const std::vector<std::array<double, 2>>& points)
{
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % points.size()];
    sum += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5 * std::fabs(sum);
}

bool inside_envelope(const Triangle& t, double xmin, double ymin, double xmax, double ymax)
{
  for (const Point_3D& p : t)
    if (p.x < xmin - 1e-6 || p.x > xmax + 1e-6 || p.y < ymin - 1e-6 || p.y > ymax + 1e-6)
      return false;
  return true;
}

} // namespace

TEST(Tessellator, triangle_areas_add_up_to_the_polygon)
{
  // Far from the origin, where floats alone would lose the shape: the
  // centre taken off keeps it.
  const double x0 = 5.0e6, y0 = -3.0e6;
  const std::vector<std::vector<std::array<double, 2>>> rings = {
      {{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}},
      {{x0, y0},
       {x0 + 4, y0 + 1},
       {x0 + 8, y0},
       {x0 + 7, y0 + 5},
       {x0 + 8, y0 + 9},
       {x0 + 4, y0 + 6},
       {x0, y0 + 9},
       {x0 + 2, y0 + 4}},
  };
  for (const auto& points : rings) {
    Collecting_tessellator tess;
    ASSERT_EQ(0, tess.tesselate(ring(points)));
    EXPECT_NEAR(shoelace(points), tess.area(), 1e-6 * shoelace(points));
    EXPECT_EQ(points.size() - 2, tess.triangles.size());
    for (const Triangle& t : tess.triangles)
      EXPECT_TRUE(inside_envelope(t, x0, y0, x0 + 10, y0 + 10));
  }
}

TEST(Tessellator, a_hole_is_left_open_and_short_parts_are_skipped)
{
  std::vector<std::array<double, 2>> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<std::array<double, 2>> hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
  Geometry::Polygon polygon = ring(outer);
  polygon = ring(hole, polygon);
  polygon = ring({{20, 20}, {30, 30}}, polygon); // two points: no contour
  Collecting_tessellator tess;
  ASSERT_EQ(0, tess.tesselate(polygon));
  EXPECT_NEAR(100.0 - 16.0, tess.area(), 1e-9);
  for (const Triangle& t : tess.triangles) {
    const double cx = (t[0].x + t[1].x + t[2].x) / 3, cy = (t[0].y + t[1].y + t[2].y) / 3;
    EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7) << "triangle in the hole";
    EXPECT_TRUE(inside_envelope(t, 0, 0, 10, 10));
  }
}

TEST(Tessellator, a_crossing_ring_gets_its_crossing_point_from_the_combine_slot)
{
  // A bow tie: the two lobes meet at (5, 5), a point GLU makes itself.
  Collecting_tessellator tess;
  ASSERT_EQ(0, tess.tesselate(ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}})));
  EXPECT_NEAR(50.0, tess.area(), 1e-9);
  bool crossing = false;
  for (const Triangle& t : tess.triangles)
    for (const Point_3D& p : t)
      crossing |= std::fabs(p.x - 5) < 1e-9 && std::fabs(p.y - 5) < 1e-9;
  EXPECT_TRUE(crossing);
}

TEST(Tessellator, point_blocks_grow_past_1024_points_and_are_reused)
{
  std::vector<std::array<double, 2>> circle;
  for (int i = 0; i < 1500; ++i) {
    const double a = 2 * M_PI * i / 1500;
    circle.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  Collecting_tessellator tess;
  ASSERT_EQ(0, tess.tesselate(ring(circle)));
  EXPECT_EQ(2u, tess.point_block_count());
  EXPECT_NEAR(shoelace(circle), tess.area(), 1e-3);

  ASSERT_EQ(0, tess.tesselate(ring({{0, 0}, {1, 0}, {0, 1}})));
  EXPECT_EQ(2u, tess.point_block_count());
  ASSERT_EQ(1u, tess.triangles.size());
  EXPECT_NEAR(0.5, tess.area(), 1e-12);
}

TEST(Tessellator, centre_of_the_envelope_or_the_origin)
{
  Collecting_tessellator tess;
  Geometry::Envelope_3D envelope;
  envelope.set_coords(10, 20, 0, 30, 60, 4);
  tess.begin_polygon(envelope);
  EXPECT_EQ(Point_3D(20, 40, 2), tess.polygon_center());
  tess.end_polygon();

  // Hand-fed rings with an empty envelope come back as given.
  envelope.set_empty();
  EXPECT_EQ(0, tess.begin_polygon(envelope));
  EXPECT_EQ(Point_3D(0, 0, 0), tess.polygon_center());
  tess.begin_contour();
  for (const Point_3D& p : {Point_3D(1, 1, 1), Point_3D(3, 1, 1), Point_3D(1, 2, 1)})
    tess.add_point(p);
  tess.end_contour();
  EXPECT_EQ(0, tess.end_polygon());
  ASSERT_EQ(1u, tess.triangles.size());
  EXPECT_NEAR(1.0, tess.area(), 1e-12);
  for (const Point_3D& p : tess.triangles[0])
    EXPECT_EQ(1.0, p.z);
  EXPECT_EQ(2, tess.resets);
}

// tesselate finds the centre from the vertices it reads when they span the
// geometry's envelope; with z values or a curve bulging past its vertices
// the envelope itself decides.
TEST(Tessellator, tesselate_centres_on_the_geometry_envelope)
{
  Geometry::Polygon straight = ring({{-3, 10}, {5, 10}, {5, 14}, {-3, 14}});
  Geometry::Polygon with_z;
  with_z.start_path(Point_3D(0, 0, 5));
  with_z.line_to(Point_3D(4, 0, 9));
  with_z.line_to(Point_3D(0, 3, 7));
  // Vertices span y from -1 to 0, the curve reaches up to y = 3.
  Geometry::Polygon curved;
  curved.add_segment(Geometry::Cubic_bezier(Geometry::Point_2D(0, 0), Geometry::Point_2D(1, 4),
                                            Geometry::Point_2D(3, 4), Geometry::Point_2D(4, 0)),
                     true);
  curved.line_to(2, -1);
  const struct {
    const char* name;
    const Geometry::Polygon* polygon;
    Point_3D centre;
  } cases[] = {{"straight", &straight, Point_3D(1, 12, 0)},
               {"with z", &with_z, Point_3D(2, 1.5, 7)},
               {"curved", &curved, Point_3D(2, 1, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Geometry::Envelope_3D envelope;
    c.polygon->query_envelope(envelope);
    ASSERT_EQ(envelope.is_empty_z() ? 0.0 : 0.5 * (envelope.zmin + envelope.zmax), c.centre.z);
    ASSERT_EQ(0.5 * (envelope.ymin + envelope.ymax), c.centre.y);
    Collecting_tessellator tess;
    ASSERT_EQ(0, tess.tesselate(*c.polygon));
    EXPECT_EQ(c.centre, tess.polygon_center());
    // Every corner comes back where it was given.
    ASSERT_FALSE(tess.triangles.empty());
    for (const Triangle& t : tess.triangles)
      for (const Point_3D& p : t) {
        bool given = false;
        for (int i = 0; i < c.polygon->get_point_count(); ++i)
          given = given || (c.polygon->get_xyz(i) == p);
        EXPECT_TRUE(given) << p.x << " " << p.y << " " << p.z;
      }
  }
}

TEST(Tessellator, strips_and_fans_deliver_every_triangle)
{
  // A convex ring of many points comes from GLU as fans or strips; every
  // one of its triangles must still arrive whole.
  std::vector<std::array<double, 2>> octagon;
  for (int i = 0; i < 8; ++i)
    octagon.push_back({std::cos(M_PI * i / 4), std::sin(M_PI * i / 4)});
  Collecting_tessellator tess;
  ASSERT_EQ(0, tess.tesselate(ring(octagon)));
  EXPECT_EQ(6u, tess.triangles.size());
  EXPECT_NEAR(shoelace(octagon), tess.area(), 1e-6);
  for (int primitive : tess.primitives)
    EXPECT_TRUE(primitive == 4 || primitive == 5 || primitive == 6) << primitive;
}

TEST(Tessellator, errors_surface_as_results_and_exceptions_after_glu_is_done)
{
  // A contour outside any polygon is GLU's own error: logged, reported.
  {
    Collecting_tessellator tess;
    EXPECT_EQ(Tessellator::error_tessellation, tess.begin_contour());
    EXPECT_EQ(Tessellator::error_tessellation, tess.add_point(Point_3D(0, 0, 0)));
    EXPECT_EQ(Tessellator::error_tessellation, tess.end_contour());
    EXPECT_EQ(Tessellator::error_tessellation, tess.error());
    // The next polygon starts clean.
    EXPECT_EQ(0, tess.tesselate(ring({{0, 0}, {1, 0}, {0, 1}})));
  }
  // A subclass that throws mid-polygon: the exception comes out of
  // tesselate, and the tessellator still works afterwards.
  {
    Collecting_tessellator tess;
    tess.throw_after = 1;
    EXPECT_THROW(tess.tesselate(ring({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}})),
                 std::runtime_error);
    tess.throw_after = -1;
    EXPECT_EQ(0, tess.tesselate(ring({{0, 0}, {1, 0}, {0, 1}})));
    EXPECT_EQ(1u, tess.triangles.size());
  }
}

namespace {

// Takes GLU's triangles whole, moving the corners back as the tessellator
// does for its corner-by-corner owners.
class Whole_triangle_tessellator : public Collecting_tessellator {
public:
  Whole_triangle_tessellator() { take_glu_triangles_whole_(true); }

protected:
  void glu_triangle_ready_(const float* a, const float* b, const float* c) override
  {
    const Point_3D& o = center();
    Triangle t;
    const float* corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
      t[k] = Point_3D(corners[k][0] + o.x, corners[k][1] + o.y, corners[k][2] + o.z);
    triangles.push_back(t);
  }
};

using Rings = std::vector<std::vector<std::array<double, 2>>>;

// Feeds the rings point by point (add_point) or a contour at a time
// (add_contour), at height z.
void feed(Tessellator& tess, const Rings& rings, bool whole_contours, double z)
{
  Geometry::Envelope_3D envelope;
  envelope.set_empty();
  for (const auto& p : rings.front())
    envelope.merge(p[0], p[1], z);
  tess.begin_polygon(envelope);
  for (const auto& r : rings) {
    if (whole_contours) {
      std::vector<Geometry::Point_2D> points;
      for (const auto& p : r)
        points.emplace_back(p[0], p[1]);
      tess.add_contour(points.data(), points.size(), z);
      continue;
    }
    tess.begin_contour();
    for (const auto& p : r)
      tess.add_point(Point_3D(p[0], p[1], z));
    tess.end_contour();
  }
  tess.end_polygon();
}

} // namespace

// Whole contours and whole GLU triangles are shortcuts: the triangles, in
// their order and to the bit, must be those the steps one by one give.
TEST(Tessellator, whole_contours_and_whole_triangles_match_the_steps_one_by_one)
{
  std::vector<std::array<double, 2>> octagon, star;
  for (int i = 0; i < 8; ++i)
    octagon.push_back({std::cos(M_PI * i / 4), std::sin(M_PI * i / 4)});
  for (int i = 0; i < 40; ++i) {
    const double r = i % 2 ? 3.0 : 10.0 + i % 7;
    star.push_back({5.0e5 + r * std::cos(M_PI * i / 20), -2.0e5 + r * std::sin(M_PI * i / 20)});
  }
  const struct {
    const char* name;
    Rings rings;
  } cases[] = {
      {"fans and strips", {octagon}},
      {"star far from the origin", {star}},
      {"holes",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{3, 3}, {3, 7}, {7, 7}, {7, 3}},
        {{8, 8}, {9, 8}, {9, 9}}}},
      {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collecting_tessellator steps;
    feed(steps, c.rings, false, 2.5);
    ASSERT_FALSE(steps.triangles.empty());
    Collecting_tessellator contours;
    feed(contours, c.rings, true, 2.5);
    Whole_triangle_tessellator whole;
    feed(whole, c.rings, true, 2.5);
    const Collecting_tessellator* others[] = {&contours, &whole};
    for (const Collecting_tessellator* other : others) {
      ASSERT_EQ(steps.triangles.size(), other->triangles.size());
      for (std::size_t t = 0; t < steps.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(steps.triangles[t][k], other->triangles[t][k]) << "triangle " << t;
    }
  }
  // The octagon comes as a fan or a strip, which the whole triangles shift
  // through themselves.
  Collecting_tessellator octagon_steps;
  feed(octagon_steps, {octagon}, false, 0.0);
  bool strip_or_fan = false;
  for (int primitive : octagon_steps.primitives)
    strip_or_fan |= primitive == 5 || primitive == 6;
  EXPECT_TRUE(strip_or_fan);
}

TEST(Tessellator, a_whole_contour_outside_a_polygon_fails_as_its_steps_do)
{
  const Geometry::Point_2D points[] = {{0, 0}, {1, 0}, {0, 1}};
  Collecting_tessellator tess;
  EXPECT_EQ(Tessellator::error_tessellation, tess.add_contour(points, 3, 0.0));
  EXPECT_EQ(Tessellator::error_tessellation, tess.error());
  EXPECT_TRUE(tess.triangles.empty());
  EXPECT_EQ(0, tess.tesselate(ring({{0, 0}, {1, 0}, {0, 1}})));
}

// A polygon begun without ear clipping stores its points for GLU alone, so
// a limit set before it ends leaves it to GLU, whole.
TEST(Tessellator, a_polygon_begun_without_ear_clipping_goes_to_glu)
{
  const Rings square = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
  Collecting_tessellator tess;
  Geometry::Envelope_3D envelope;
  envelope.set_coords(0, 0, 0, 4, 4, 0);
  tess.begin_polygon(envelope);
  tess.set_ear_clipping_limit(Tessellator::default_ear_clipping_limit);
  for (const auto& r : square) {
    tess.begin_contour();
    for (const auto& p : r)
      tess.add_point(Point_3D(p[0], p[1], 0));
    tess.end_contour();
  }
  EXPECT_EQ(0, tess.end_polygon());
  EXPECT_FALSE(tess.last_polygon_ear_clipped());
  EXPECT_NEAR(15.0, tess.area(), 1e-12);
  // The next polygon begins with the limit and is ear clipped.
  feed(tess, square, true, 0.0);
  EXPECT_TRUE(tess.last_polygon_ear_clipped());
  EXPECT_NEAR(15.0, tess.area(), 1e-12);
}

// GLU's sweep reads freed memory on a vertex that is not finite; such a
// polygon fails before GLU sees it, with no triangle, and the tessellator
// goes on with the next one. A float cannot hold 1e39: the vertex is moved
// to the centre and stored as a float, so a finite double can fail too.
TEST(Tessellator, a_vertex_that_is_not_finite_fails_its_polygon_before_glu)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::array<double, 3> bad;
    bool in_hole;
  } cases[] = {{"NaN x in the outer ring", {nan, 1, 0}, false},
               {"infinite y in a hole past its first point", {1.5, inf, 0}, true},
               {"-infinite x in the outer ring", {-inf, 2, 0}, false},
               {"NaN z", {2, 2, nan}, true},
               {"past a float's range", {1e39, 1, 0}, false}};
  for (const Case& c : cases) {
    Collecting_tessellator tess;
    tess.begin_polygon(Geometry::Envelope_3D());
    Rings rings = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
    tess.begin_contour();
    for (const auto& p : rings[0])
      tess.add_point(Point_3D(p[0], p[1], 0));
    if (!c.in_hole)
      tess.add_point(Point_3D(c.bad[0], c.bad[1], c.bad[2]));
    tess.end_contour();
    tess.begin_contour();
    for (const auto& p : rings[1])
      tess.add_point(Point_3D(p[0], p[1], 0));
    if (c.in_hole)
      tess.add_point(Point_3D(c.bad[0], c.bad[1], c.bad[2]));
    tess.end_contour();
    EXPECT_EQ(Tessellator::error_tessellation, tess.end_polygon()) << c.what;
    EXPECT_TRUE(tess.triangles.empty()) << c.what;
    // The same tessellator takes the next polygon as usual.
    EXPECT_EQ(0, tess.tesselate(ring({{0, 0}, {1, 0}, {0, 1}}))) << c.what;
    EXPECT_EQ(1u, tess.triangles.size()) << c.what;
  }
}
