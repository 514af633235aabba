// Ear clipping against GLU's output on the same polygons: the world map's
// countries, random rough rings with holes, and degenerate rings (collinear
// runs, spikes, touching holes, rings touching themselves). Coverage is
// compared at sample points, so the two sides may cut the polygon into
// different triangles but must fill the same places exactly once; the
// triangles' area must be the rings' shoelace area. Polygons ear clipping
// must leave to GLU (crossing or nested rings) are checked to go there.
#include "tessellation_fixtures.h"
#include "test_data_dir.h"
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using Geometry::Point_3D;
using Map_renderer::Tessellator;

namespace {

using map_renderer_test::Ring;
using map_renderer_test::rough_ring;
using Triangle = std::array<Point_3D, 3>;

class Triangle_sink : public Tessellator {
public:
  explicit Triangle_sink(bool ear_clipping) : Tessellator(winding_odd)
  {
    set_ear_clipping_limit(ear_clipping ? default_ear_clipping_limit : 0);
  }
  std::vector<Triangle> triangles;
  std::vector<std::uint32_t> numbers; // point numbers of ear-clipped corners

protected:
  void construct_triangle_vertex_(unsigned slot, const Point_3D& point) override
  {
    current_[slot] = point;
  }
  void construct_polygon_vertex_(unsigned slot, std::uint32_t vertex,
                                 const Point_3D& point) override
  {
    numbers.push_back(vertex);
    Tessellator::construct_polygon_vertex_(slot, vertex, point);
  }
  void move_triangle_vertex_(unsigned to, unsigned from) override { current_[to] = current_[from]; }
  void triangle_ready_() override { triangles.push_back(current_); }
  void reset_() override
  {
    triangles.clear();
    numbers.clear();
  }

private:
  Triangle current_{};
};

double cross(const Triangle& t)
{
  return (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
}

double area(const std::vector<Triangle>& triangles)
{
  double sum = 0.0;
  for (const Triangle& t : triangles)
    sum += 0.5 * std::fabs(cross(t));
  return sum;
}

// The odd-rule area of rings that do not cross: outer rings turn one way,
// holes the other.
double shoelace(const std::vector<Ring>& rings)
{
  double total = 0.0;
  int outer_sign = 0;
  for (const Ring& ring : rings) {
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto& a = ring[i];
      const auto& b = ring[(i + 1) % ring.size()];
      sum += a[0] * b[1] - b[0] * a[1];
    }
    if (sum == 0.0)
      continue;
    if (outer_sign == 0)
      outer_sign = sum > 0 ? 1 : -1;
    total += 0.5 * std::fabs(sum) * ((sum > 0) == (outer_sign > 0) ? 1 : -1);
  }
  return total;
}

// The ring with each edge cut into `parts` (points on the edge, exact for
// the small binary fractions used here): long enough that outer rings are
// searched through the boxes of their runs of edges.
Ring dense(const Ring& ring, int parts)
{
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    for (int k = 0; k < parts; ++k)
      out.push_back({a[0] + (b[0] - a[0]) * k / parts, a[1] + (b[1] - a[1]) * k / parts});
  }
  return out;
}

Geometry::Polygon polygon_of(const std::vector<Ring>& rings)
{
  Geometry::Polygon polygon;
  for (const Ring& ring : rings) {
    polygon.start_path(ring[0][0], ring[0][1]);
    for (std::size_t i = 1; i < ring.size(); ++i)
      polygon.line_to(ring[i][0], ring[i][1]);
  }
  return polygon;
}

int covering(const std::vector<Triangle>& triangles, double x, double y)
{
  int count = 0;
  for (const Triangle& t : triangles) {
    const double d1 = (t[1].x - t[0].x) * (y - t[0].y) - (t[1].y - t[0].y) * (x - t[0].x);
    const double d2 = (t[2].x - t[1].x) * (y - t[1].y) - (t[2].y - t[1].y) * (x - t[1].x);
    const double d3 = (t[0].x - t[2].x) * (y - t[2].y) - (t[0].y - t[2].y) * (x - t[2].x);
    count += (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
  }
  return count;
}

// Points of a grid over the rings' box, off any round coordinate so that
// none falls on an edge of rings drawn on round numbers.
std::vector<std::array<double, 2>> samples(const std::vector<Ring>& rings, int per_side)
{
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Ring& ring : rings)
    for (const auto& p : ring) {
      x0 = std::min(x0, p[0]);
      y0 = std::min(y0, p[1]);
      x1 = std::max(x1, p[0]);
      y1 = std::max(y1, p[1]);
    }
  std::vector<std::array<double, 2>> out;
  for (int i = 0; i < per_side; ++i)
    for (int j = 0; j < per_side; ++j)
      out.push_back({x0 + (x1 - x0) * (i + 0.50123 + 0.0137 * j / per_side) / per_side,
                     y0 + (y1 - y0) * (j + 0.50457 + 0.0071 * i / per_side) / per_side});
  return out;
}

struct Outcome {
  bool ear_clipped = false;
  double ear_area = 0.0, glu_area = 0.0;
  int coverage_differences = 0, overlaps = 0;
};

// Both tessellations of one polygon, compared at per_side x per_side points.
Outcome compare_with_glu(const std::vector<Ring>& rings, int per_side,
                         std::size_t sweep_from = Tessellator::default_sweep_from,
                         bool* swept = nullptr)
{
  Triangle_sink ears(true), glu(false);
  ears.set_sweep_from(sweep_from);
  const Geometry::Polygon polygon = polygon_of(rings);
  Outcome out;
  EXPECT_EQ(0, ears.tesselate(polygon));
  EXPECT_EQ(0, glu.tesselate(polygon));
  EXPECT_FALSE(glu.last_polygon_ear_clipped());
  EXPECT_FALSE(glu.last_polygon_swept());
  if (swept)
    *swept = ears.last_polygon_swept();
  out.ear_clipped = ears.last_polygon_ear_clipped();
  out.ear_area = area(ears.triangles);
  out.glu_area = area(glu.triangles);
  for (const auto& p : samples(rings, per_side)) {
    const int e = covering(ears.triangles, p[0], p[1]);
    const int g = covering(glu.triangles, p[0], p[1]);
    out.coverage_differences += e != g;
    out.overlaps += e > 1;
  }
  return out;
}

} // namespace

TEST(Ear_clipping, every_country_is_ear_clipped_with_its_area_and_glus_coverage)
{
  const auto countries = map_renderer_test::read_countries(GAVLIN_WORLD_COUNTRIES_GPKG);
  ASSERT_GT(countries.size(), 170u);
  std::size_t vertices = 0;
  for (const auto& country : countries) {
    for (const Ring& ring : country.rings)
      vertices += ring.size();
    const Outcome o = compare_with_glu(country.rings, 24);
    const double expected = shoelace(country.rings);
    EXPECT_TRUE(o.ear_clipped) << country.name;
    // The points are rounded to floats about the polygon's centre on both
    // sides: near 180 degrees that is 1e-5 apart.
    EXPECT_NEAR(expected, o.ear_area, 1e-5 * expected) << country.name;
    EXPECT_NEAR(o.glu_area, o.ear_area, 1e-5 * expected) << country.name;
    EXPECT_EQ(0, o.coverage_differences) << country.name;
    EXPECT_EQ(0, o.overlaps) << country.name;
  }
  EXPECT_GT(vertices, 10000u);
}

TEST(Ear_clipping, every_country_through_the_sweep_has_its_area_and_glus_coverage)
{
  // Real coasts, islands and lakes, every ring offered to the sweep.
  const auto countries = map_renderer_test::read_countries(GAVLIN_WORLD_COUNTRIES_GPKG);
  std::size_t swept = 0;
  for (const auto& country : countries) {
    bool was_swept = false;
    const Outcome o = compare_with_glu(country.rings, 24, 3, &was_swept);
    const double expected = shoelace(country.rings);
    swept += was_swept;
    EXPECT_TRUE(o.ear_clipped) << country.name;
    EXPECT_NEAR(expected, o.ear_area, 1e-5 * expected) << country.name;
    EXPECT_NEAR(o.glu_area, o.ear_area, 1e-5 * expected) << country.name;
    EXPECT_EQ(0, o.coverage_differences) << country.name;
    EXPECT_EQ(0, o.overlaps) << country.name;
  }
  EXPECT_EQ(countries.size(), swept);
}

TEST(Ear_clipping, random_rough_rings_with_holes_match_glu)
{
  std::mt19937 rng(190);
  struct Case {
    int points;
    double roughness;
    int holes;
  };
  const Case cases[] = {{12, 0.5, 0},   {100, 0.9, 0}, {1000, 0.95, 0},
                        {5000, 0.5, 0}, {200, 0.3, 3}, {2000, 0.2, 12}};
  for (const Case& c : cases) {
    std::vector<Ring> rings{rough_ring(rng, c.points, 0, 0, 100, c.roughness)};
    // Holes on a circle well inside the ring's smallest radius, apart.
    for (int h = 0; h < c.holes; ++h) {
      const double a = 2 * M_PI * h / std::max(c.holes, 1);
      Ring hole = rough_ring(rng, 20, 40 * std::cos(a), 40 * std::sin(a), 8, 0.4);
      std::reverse(hole.begin(), hole.end());
      rings.push_back(hole);
    }
    const Outcome o = compare_with_glu(rings, 48);
    const double expected = shoelace(rings);
    const std::string what = std::to_string(c.points) + " points, " + std::to_string(c.holes);
    EXPECT_TRUE(o.ear_clipped) << what;
    EXPECT_NEAR(expected, o.ear_area, 1e-6 * expected) << what;
    EXPECT_EQ(0, o.coverage_differences) << what;
    EXPECT_EQ(0, o.overlaps) << what;
  }
}

namespace {

// Degenerate rings, and whether ear clipping takes them (else GLU).
struct Degenerate_case {
  const char* what;
  std::vector<Ring> rings;
  bool ear_clipped;
};

std::vector<Degenerate_case> degenerate_cases()
{
  const Ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring long_square = dense(square, 20);
  auto long_ring = [](const Ring& ring) { return dense(ring, 20); };
  return {
      {"collinear runs and repeated points",
       {{{0, 0}, {2, 0}, {4, 0}, {4, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}},
       true},
      {"a spike out and back",
       {{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}}},
       true},
      {"a hole touching the outer ring", {square, {{0, 5}, {3, 7}, {3, 3}}}, true},
      {"two holes touching each other",
       {square, {{2, 2}, {2, 8}, {5, 5}}, {{5, 5}, {8, 8}, {8, 2}}},
       true},
      {"a ring touching itself",
       {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {7, 5}, {5, 10}, {3, 5}, {5, 10}, {0, 10}}},
       true},
      {"two lobes meeting at a corner",
       {{{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}},
       true},
      {"islands touching at a corner", {square, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}, true},
      {"a flat ring beside a square", {square, {{20, 0}, {25, 0}, {30, 0}}}, true},
      {"a figure of eight", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, false},
      {"a ring crossing itself unevenly", {{{0, 0}, {10, 10}, {10, 0}, {0, 4}}}, false},
      {"an island in a lake",
       {square, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
       false},
      {"outer rings crossing", {square, {{5, -5}, {15, -5}, {15, 5}, {5, 5}}}, false},
      {"outer rings crossed without a corner inside",
       {{{0, 4}, {20, 4}, {20, 6}, {0, 6}}, {{9, -5}, {11, -5}, {11, 15}, {9, 15}}},
       false},
      {"a hole sticking out", {square, {{5, 2}, {5, 8}, {15, 5}}}, false},
      {"long islands touching at a corner",
       {long_square, long_ring({{10, 10}, {20, 10}, {20, 20}, {10, 20}})},
       true},
      {"a hole in the second of two long islands",
       {long_square, long_ring({{20, 0}, {30, 0}, {30, 10}, {20, 10}}),
        long_ring({{22, 2}, {22, 8}, {28, 8}, {28, 2}})},
       true},
      {"a hole between two long islands",
       {long_square,
        long_ring({{20, 0}, {30, 0}, {30, 10}, {20, 10}}),
        {{12, 2}, {12, 8}, {18, 8}, {18, 2}}},
       false},
      {"an island in a lake of long rings",
       {long_square, long_ring({{2, 2}, {2, 8}, {8, 8}, {8, 2}}),
        long_ring({{4, 4}, {6, 4}, {6, 6}, {4, 6}})},
       false},
      // Long rings cross where both have a point: no edges cross inside
      // both, yet each runs into the other's inside there.
      {"long outer rings crossing",
       {long_square, long_ring({{5, -5}, {15, -5}, {15, 5}, {5, 5}})},
       false},
      {"long outer rings crossed through each other",
       {long_ring({{0, 4}, {20, 4}, {20, 6}, {0, 6}}),
        long_ring({{9, -5}, {11, -5}, {11, 15}, {9, 15}})},
       false},
      // A corner on the other ring's side, running on into it.
      {"a ring's corner pushed through another's side",
       {{{0, 0}, {10, 0}, {12, 1}, {10, 2}, {0, 2}}, {{10, -10}, {20, -10}, {20, 10}, {10, 10}}},
       false},
      {"a ring running along another's side and into it",
       {square, {{10, 2}, {20, 2}, {20, 8}, {10, 8}, {10, 6}, {8, 5}, {10, 4}}},
       false},
      {"a long island touching another's side with its corner",
       {long_square, long_ring({{10, 5}, {15, 0}, {20, 5}, {15, 10}})},
       true},
      {"long islands sharing a stretch of their sides",
       {long_square, long_ring({{10, 5}, {20, 5}, {20, 15}, {10, 15}})},
       true},
      {"a long island touching another from inside its notch",
       {long_ring({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}),
        long_ring({{5, 5}, {10, 10}, {0, 10}})},
       true},
  };
}

} // namespace

TEST(Ear_clipping, degenerate_rings_are_covered_as_glu_covers_them)
{
  const std::vector<Degenerate_case> cases = degenerate_cases();
  for (const Degenerate_case& c : cases) {
    const Outcome o = compare_with_glu(c.rings, 64);
    EXPECT_EQ(c.ear_clipped, o.ear_clipped) << c.what;
    EXPECT_EQ(0, o.coverage_differences) << c.what;
    EXPECT_EQ(0, o.overlaps) << c.what;
    EXPECT_NEAR(o.glu_area, o.ear_area, 1e-9) << c.what;
  }
}

TEST(Ear_clipping, degenerate_rings_through_the_sweep_are_covered_as_glu_covers_them)
{
  // Every ring offered to the sweep: where it gives up or misses the
  // area, ear clipping takes the polygon, so the outcome is the same.
  for (const Degenerate_case& c : degenerate_cases()) {
    const Outcome o = compare_with_glu(c.rings, 64, 3);
    EXPECT_EQ(c.ear_clipped, o.ear_clipped) << c.what;
    EXPECT_EQ(0, o.coverage_differences) << c.what;
    EXPECT_EQ(0, o.overlaps) << c.what;
    EXPECT_NEAR(o.glu_area, o.ear_area, 1e-9) << c.what;
  }
}

TEST(Ear_clipping, large_rings_through_the_corner_index_match_glu)
{
  // Rings of more than 80 corners search their reflex corners through the
  // index: thin spikes whose ears reach across much of the ring, and
  // degenerate runs repeated along an edge (flat spikes, notches touching
  // the ring, collinear points) so that the index meets corners that turn
  // flat or go while it is in use.
  std::mt19937 rng(1190);
  struct Case {
    const char* what;
    std::vector<Ring> rings;
  };
  const int teeth = 60;
  Ring notched = {{0, 0}};
  for (int k = 0; k < teeth; ++k) // collinear run and flat spikes below
    notched.insert(notched.end(), {{10.0 * k + 5, 0}, {10.0 * k + 5, -4}, {10.0 * k + 5, 0}});
  notched.insert(notched.end(), {{10.0 * teeth, 0}, {10.0 * teeth, 10}});
  for (int k = teeth; k-- > 0;) { // notches touching the top edge
    const double cx = 10.0 * k + 5;
    notched.insert(notched.end(), {{cx + 5, 10}, {cx, 10}, {cx + 2, 5}, {cx, 10}, {cx - 2, 5}});
  }
  notched.push_back({0, 10});
  Ring zigzag;
  for (int k = 0; k <= 2 * teeth; ++k) // teeth that leave flat corners behind
    zigzag.push_back({double(k), k % 2 ? -1.0 : 0.0});
  zigzag.insert(zigzag.end(), {{2.0 * teeth, 30}, {0, 30}});
  std::vector<Ring> holed{rough_ring(rng, 3000, 0, 0, 100, 0.2)};
  for (int h = 0; h < 40; ++h) {
    const double a = 2 * M_PI * h / 40;
    Ring hole = rough_ring(rng, 12, 60 * std::cos(a), 60 * std::sin(a), 4, 0.5);
    std::reverse(hole.begin(), hole.end());
    holed.push_back(hole);
  }
  const Case cases[] = {
      {"a spiky ring of 20000 points", {rough_ring(rng, 20000, 0, 0, 100, 0.9)}},
      {"a rough ring of 20000 points", {rough_ring(rng, 20000, 0, 0, 100, 0.2)}},
      {"a rough ring with 40 holes", holed},
      {"flat spikes and touching notches", {notched}},
      {"a zigzag edge", {zigzag}},
  };
  for (const Case& c : cases) {
    const Outcome o = compare_with_glu(c.rings, 40);
    const double expected = shoelace(c.rings);
    EXPECT_TRUE(o.ear_clipped) << c.what;
    EXPECT_NEAR(expected, o.ear_area, 1e-6 * expected) << c.what;
    EXPECT_EQ(0, o.coverage_differences) << c.what;
    EXPECT_EQ(0, o.overlaps) << c.what;
  }
}

TEST(Ear_clipping, large_rings_are_swept_and_ear_clipped_where_the_sweep_gives_up)
{
  // The sweep takes rings from a size on, leaving out spikes of no width
  // (a ring doubling back along its line); where its triangles miss the
  // area (rings touching themselves), ear clipping cuts the whole polygon
  // instead.
  std::mt19937 rng(3190);
  Ring spiky = rough_ring(rng, 20000, 0, 0, 100, 0.9);
  Ring doubled = spiky;
  const auto tip = doubled[100];
  doubled.insert(doubled.begin() + 101, {{1.5 * tip[0], 1.5 * tip[1]}, tip});
  std::vector<Ring> holed{rough_ring(rng, 4000, 0, 0, 100, 0.2)};
  for (int h = 0; h < 24; ++h) {
    const double a = 2 * M_PI * h / 24;
    Ring hole = rough_ring(rng, 30, 50 * std::cos(a), 50 * std::sin(a), 6, 0.5);
    std::reverse(hole.begin(), hole.end());
    holed.push_back(hole);
  }
  const Ring through_twice = {{6, 0},   {6, 2},  {1, 1},  {2, 6},  {0, 4},   {-1, 2},
                              {-1, 1},  {-7, 3}, {1, -1}, {-4, 0}, {-2, -1}, {-6, -6},
                              {-1, -2}, {0, -6}, {1, -2}, {1, -1}, {6, -2}};
  Ring zigzag;
  for (int k = 0; k <= 120; ++k)
    zigzag.push_back({double(k), k % 2 ? -1.0 : 0.0});
  zigzag.insert(zigzag.end(), {{120, 30}, {0, 30}});
  // Two islands, one large enough for the sweep, the other not.
  const std::vector<Ring> islands{rough_ring(rng, 3000, 0, 0, 100, 0.5),
                                  rough_ring(rng, 300, 300, 0, 100, 0.5)};
  struct Case {
    const char* what;
    std::vector<Ring> rings;
    std::size_t sweep_from;
    bool swept;
  };
  const Case cases[] = {
      {"a spiky ring", {spiky}, Tessellator::default_sweep_from, true},
      {"a spiky ring below the sweep's size", {spiky}, 30000, false},
      {"a spike doubling back", {doubled}, Tessellator::default_sweep_from, true},
      {"a rough ring with 24 holes", holed, Tessellator::default_sweep_from, true},
      {"islands on either side of the sweep's size", islands, Tessellator::default_sweep_from,
       true},
      // Spikes of no width out of one corner: left out, it is a square.
      {"a ring touching itself at two spikes, swept from 3 points",
       {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {7, 5}, {5, 10}, {3, 5}, {5, 10}, {0, 10}}},
       3,
       true},
      // The sweep cuts it, but its triangles cover more than the ring
      // where it passes through (1, -1) twice.
      {"a ring through one point twice, swept from 3 points", {through_twice}, 3, false},
      {"a zigzag edge, swept from 3 points", {zigzag}, 3, true},
  };
  for (const Case& c : cases) {
    bool swept = false;
    const Outcome o = compare_with_glu(c.rings, 40, c.sweep_from, &swept);
    const double expected = shoelace(c.rings);
    EXPECT_TRUE(o.ear_clipped) << c.what;
    EXPECT_EQ(c.swept, swept) << c.what;
    EXPECT_NEAR(expected, o.ear_area, 1e-6 * expected) << c.what;
    EXPECT_EQ(0, o.coverage_differences) << c.what;
    EXPECT_EQ(0, o.overlaps) << c.what;
  }
}

TEST(Ear_clipping, corners_are_the_given_points_in_the_outer_rings_turn)
{
  // Clockwise and counter-clockwise: GLU keeps the turn, and so must ear
  // clipping (a sink may cull by it). Every corner is a given point, by
  // its number, moved back by the centre exactly as GLU's are.
  const Ring ccw = {{100.1, 50.3}, {140.7, 52.9}, {150.2, 90.4}, {120.5, 70.1}, {101.3, 95.5}};
  for (bool reversed : {false, true}) {
    Ring ring = ccw;
    if (reversed)
      std::reverse(ring.begin(), ring.end());
    Triangle_sink ears(true), glu(false);
    ASSERT_EQ(0, ears.tesselate(polygon_of({ring})));
    ASSERT_EQ(0, glu.tesselate(polygon_of({ring})));
    ASSERT_TRUE(ears.last_polygon_ear_clipped());
    ASSERT_EQ(3u, ears.triangles.size());
    ASSERT_EQ(9u, ears.numbers.size());
    std::vector<Point_3D> glu_points;
    for (const Triangle& t : glu.triangles) {
      EXPECT_EQ(reversed, cross(t) < 0);
      glu_points.insert(glu_points.end(), t.begin(), t.end());
    }
    for (std::size_t k = 0; k < ears.triangles.size(); ++k) {
      const Triangle& t = ears.triangles[k];
      EXPECT_EQ(reversed, cross(t) < 0);
      for (int slot = 0; slot < 3; ++slot) {
        const std::uint32_t n = ears.numbers[3 * k + slot];
        ASSERT_LT(n, ring.size());
        EXPECT_NEAR(ring[n][0], t[slot].x, 1e-4);
        EXPECT_NEAR(ring[n][1], t[slot].y, 1e-4);
        EXPECT_NE(glu_points.end(), std::find(glu_points.begin(), glu_points.end(), t[slot]));
      }
    }
  }
}

TEST(Ear_clipping, only_odd_and_non_zero_rules_and_the_limit_use_it)
{
  const std::vector<Ring> rings = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const Geometry::Polygon polygon = polygon_of(rings);
  struct Case {
    Tessellator::Winding_rule rule;
    std::size_t limit;
    bool ear_clipped;
  };
  const Case cases[] = {{Tessellator::winding_odd, 4, true},
                        {Tessellator::winding_nonzero, 100, true},
                        {Tessellator::winding_odd, 3, false},
                        {Tessellator::winding_positive, 100, false},
                        {Tessellator::winding_abs_geq_two, 100, false}};
  for (const Case& c : cases) {
    Triangle_sink sink(true);
    sink.set_winding_rule(c.rule);
    sink.set_ear_clipping_limit(c.limit);
    ASSERT_EQ(0, sink.tesselate(polygon));
    EXPECT_EQ(c.ear_clipped, sink.last_polygon_ear_clipped()) << c.rule << " " << c.limit;
  }
}
