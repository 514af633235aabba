// Label points of a fixed table of polygons against the answers recorded in
// tests/data/label_point_reference.csv, bit for bit. The operator is on the
// renderer's hot path and gets tuned for speed; a tuned version has to land
// on exactly the same points, including where probes run through vertices
// or along vertical edges, rings have holes, and polygons have several parts.
//
// The table is rebuilt from fixed integers and a seeded mt19937 (whose raw
// output the standard fixes), so it is the same on every platform. To
// record the answers anew (only when the operator is meant to move its
// points):
//   GAVLIN_RECORD_LABEL_POINTS=$PWD/ostrel/geometry/tests/data/label_point_reference.csv
//   build/ci/ostrel/geometry/geometry_tests --gtest_filter='Label_point_reference.*'
// (the variable set for the second command).
#include "geometry/elliptic_arc.h"
#include "geometry/envelope_2d.h"
#include "geometry/line.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/proximity_2d_result.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "operators/operator_label_point_local.h"
#include "topology/point_in_polygon_helper.h"
#include "../csv_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

// GAVLIN_LABEL_POINT_LANES (4 or 2) keeps the label point's walks to that
// many vector lanes, so that this program's label tests run each narrower
// path on a processor that has the wider ones (ctest runs them so).
class Lane_limit : public ::testing::Environment {
public:
  void SetUp() override
  {
    if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
      Operator_label_point_local::limit_lanes(std::atoi(lanes));
  }
  void TearDown() override { Operator_label_point_local::limit_lanes(8); }
};

[[maybe_unused]] ::testing::Environment* const lane_limit =
    ::testing::AddGlobalTestEnvironment(new Lane_limit);

} // namespace

namespace {

struct Named {
  std::string name;
  std::shared_ptr<Polygon> polygon;
};

std::shared_ptr<Polygon> rings(const std::vector<Pts>& paths)
{
  auto g = std::make_shared<Polygon>();
  for (const Pts& p : paths)
    g->add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}

// A ring scaled, as a one-ring polygon, with its box and the tolerance the
// method takes for that box.
struct Scaled_ring {
  Scaled_ring(const Pts& points, double scale) : ring(points)
  {
    for (Point_2D& v : ring)
      v = v * scale;
    polygon = rings({ring});
    polygon->query_envelope(extent);
    method = 400.0 * std::numeric_limits<double>::epsilon() *
             (std::fabs(extent.xmin) + std::fabs(extent.xmax) + std::fabs(extent.ymin) +
              std::fabs(extent.ymax) + 1.0);
  }
  Pts ring;
  std::shared_ptr<Polygon> polygon;
  Envelope_2D extent;
  double method = 0.0;
};

Pts box(double x0, double y0, double x1, double y1)
{
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

Pts reversed(Pts p)
{
  return Pts(p.rbegin(), p.rend());
}

// Uniform in [0, 1) from the generator's raw 32-bit output.
double unit(std::mt19937& r)
{
  return r() / 4294967296.0;
}

// Stars: spikes of random length between a fixed inner radius, as the
// renderer's benchmark draws them.
Pts star(std::mt19937& r, Point_2D c, int spikes, double inner, double outer_min, double outer_max)
{
  Pts p;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double a = -3.141592653589793 * i / spikes;
    const double radius = i % 2 ? inner : outer_min + (outer_max - outer_min) * unit(r);
    p.emplace_back(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
  }
  return p;
}

// A simple ring of n random radii at random, sorted angles.
Pts blob(std::mt19937& r, Point_2D c, int n, double scale)
{
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back(6.283185307179586 * unit(r));
  std::sort(angles.begin(), angles.end());
  Pts p;
  for (const double a : angles) {
    const double radius = scale * (0.2 + unit(r));
    p.emplace_back(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
  }
  return p;
}

std::vector<Named> table()
{
  std::vector<Named> t;
  auto add = [&](std::string name, std::shared_ptr<Polygon> p) {
    t.push_back({std::move(name), std::move(p)});
  };

  // Concave shapes on integers: probes at quarter fractions run through
  // vertices and along vertical edges.
  add("c_open_right",
      rings({{{0, 0}, {0, 10}, {10, 10}, {10, 8}, {2, 8}, {2, 2}, {10, 2}, {10, 0}}}));
  add("c_open_left", rings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 9}, {9, 9}, {9, 1}, {0, 1}}}));
  add("u_shape", rings({{{0, 0}, {0, 12}, {3, 12}, {3, 3}, {9, 3}, {9, 12}, {12, 12}, {12, 0}}}));
  add("l_shape", rings({{{0, 0}, {0, 8}, {2, 8}, {2, 2}, {8, 2}, {8, 0}}}));
  add("comb", rings({{{0, 0},
                      {0, 10},
                      {25, 10},
                      {25, 2},
                      {50, 2},
                      {50, 10},
                      {75, 10},
                      {75, 2},
                      {100, 2},
                      {100, 0}}}));
  add("teeth_down", rings({{{0, 10}, {100, 10}, {100, 0}, {75, 5}, {50, 0}, {25, 5}, {0, 0}}}));
  add("diamond", rings({{{0, 4}, {4, 8}, {8, 4}, {4, 0}}}));
  add("rectangle", rings({box(0, 0, 4, 2)}));
  add("rectangle_reversed", rings({reversed(box(0, 0, 4, 2))}));
  add("triangle", rings({{{0, 0}, {0, 3}, {3, 0}}}));
  add("zero_area", rings({{{0, 0}, {2, 2}, {4, 4}, {1, 1}}}));
  add("repeated_vertices", rings({{{0, 0}, {0, 0}, {0, 6}, {6, 6}, {6, 6}, {6, 0}}}));
  add("collinear_vertices",
      rings({{{0, 0}, {0, 3}, {0, 6}, {3, 6}, {6, 6}, {6, 3}, {6, 0}, {3, 0}}}));
  add("spiral", rings({{{0, 0},
                        {0, 20},
                        {20, 20},
                        {20, 4},
                        {8, 4},
                        {8, 12},
                        {12, 12},
                        {12, 8},
                        {16, 8},
                        {16, 16},
                        {4, 16},
                        {4, 0}}}));
  add("thin_sliver", rings({{{0, 0}, {0, 0.001}, {1000, 0.002}, {1000, 0}}}));
  add("far_from_origin", rings({{{5e6, 7e6},
                                 {5e6, 7e6 + 10},
                                 {5e6 + 10, 7e6 + 10},
                                 {5e6 + 10, 7e6 + 8},
                                 {5e6 + 2, 7e6 + 8},
                                 {5e6 + 2, 7e6 + 2},
                                 {5e6 + 10, 7e6 + 2},
                                 {5e6 + 10, 7e6}}}));

  // Holes.
  add("hole_off_centre", rings({box(0, 0, 10, 10), reversed(box(6, 6, 9, 9))}));
  add("hole_at_centroid", rings({box(0, 0, 10, 10), reversed(box(3, 3, 7, 7))}));
  add("hole_at_centroid_same_way", rings({box(0, 0, 10, 10), box(3, 3, 7, 7)}));
  add("hole_across_middle", rings({box(0, 0, 20, 10), reversed(box(2, 1, 18, 9))}));
  add("holes_on_the_probes", rings({box(0, 0, 100, 40), reversed(box(20, 5, 30, 35)),
                                    reversed(box(45, 5, 55, 35)), reversed(box(70, 5, 80, 35))}));
  add("hole_touching_vertex", rings({box(0, 0, 8, 8), {{4, 0}, {6, 4}, {4, 6}, {2, 4}}}));

  // Several parts: the first ring drives the centroid and the probes'
  // extent, every part's edges cut the probes.
  add("two_squares", rings({box(0, 0, 4, 4), box(10, 0, 14, 4)}));
  add("small_first", rings({box(0, 0, 1, 1), box(-20, -20, 20, -10)}));
  add("stacked_parts", rings({box(0, 0, 10, 2), box(0, 4, 10, 6), box(0, 8, 10, 10)}));
  add("part_inside_hole",
      rings({box(0, 0, 30, 30), reversed(box(5, 5, 25, 25)), box(10, 10, 20, 20)}));

  // Winding fill: a ring running twice round.
  {
    auto twice =
        rings({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {1, 0}, {1, 9}, {9, 9}, {9, 1}, {0, 1}}});
    twice->set_fill_rule(enum_fill_rule_winding);
    add("winding_fill", twice);
  }

  // A half disc with an arc edge: flattened before the probes.
  {
    Elliptic_arc arc;
    arc.construct_circular_arc(5.0, Point_2D(5, 0), 3.141592653589793, -3.141592653589793);
    auto dome = std::make_shared<Polygon>();
    dome->add_segment(arc, true);
    dome->line_to(Point_2D(0, 0));
    dome->close_path_with_line();
    add("dome", dome);
  }

  std::mt19937 r(7311);
  for (int k = 0; k < 40; ++k) {
    const Point_2D c(1000 * unit(r) - 500, 1000 * unit(r) - 500);
    add("star_" + std::to_string(k), rings({star(r, c, 12, 3, 2, 10)}));
  }
  for (int k = 0; k < 40; ++k) {
    const Point_2D c(100 * unit(r), 100 * unit(r));
    const int n = 5 + static_cast<int>(r() % 56);
    add("blob_" + std::to_string(k), rings({blob(r, c, n, 1 + 50 * unit(r))}));
  }
  for (int k = 0; k < 15; ++k) {
    const Point_2D c(100 * unit(r), 100 * unit(r));
    Pts hole = blob(r, c, 8, 2);
    add("star_with_hole_" + std::to_string(k), rings({star(r, c, 9, 6, 8, 14), reversed(hole)}));
  }
  for (int k = 0; k < 15; ++k) {
    const Point_2D c(100 * unit(r), 100 * unit(r));
    add("star_pair_" + std::to_string(k),
        rings(
            {star(r, c, 7, 2, 3, 8), star(r, Point_2D(c.x + 10 * unit(r), c.y - 5), 7, 2, 3, 8)}));
  }
  return t;
}

std::string hex(double v)
{
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

Point_2D label(const std::shared_ptr<Polygon>& p)
{
  const auto g = Operator_label_point::local()->execute(p, nullptr);
  return static_cast<const Point&>(*g).get_xy();
}

} // namespace

TEST(Label_point_reference, answers_match_the_recorded_table)
{
  const std::vector<Named> polygons = table();
  if (const char* out = std::getenv("GAVLIN_RECORD_LABEL_POINTS")) {
    std::ofstream f(out);
    f << "# Label points of the polygons built in label_point_reference_test.cpp, recorded with\n"
         "# GAVLIN_RECORD_LABEL_POINTS=<this file> geometry_tests "
         "--gtest_filter='Label_point_reference.*'\n"
         "name,x,y\n";
    for (const Named& n : polygons) {
      const Point_2D p = label(n.polygon);
      f << n.name << ',' << hex(p.x) << ',' << hex(p.y) << '\n';
    }
    GTEST_SKIP() << "recorded " << polygons.size() << " label points to " << out;
  }
  const auto rows = csv_fixture::read("label_point_reference.csv");
  ASSERT_EQ(rows.size(), polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    ASSERT_EQ(rows[i][0], polygons[i].name);
    SCOPED_TRACE(polygons[i].name);
    const Point_2D p = label(polygons[i].polygon);
    // Exact: the recorded values are hexadecimal and read back unrounded.
    EXPECT_EQ(hex(p.x), hex(std::strtod(rows[i][1].c_str(), nullptr)));
    EXPECT_EQ(hex(p.y), hex(std::strtod(rows[i][2].c_str(), nullptr)));
  }
}

// The operator keeps its working arrays from polygon to polygon and lets
// them go after a very large one; the answers before and after stay the
// recorded ones.
TEST(Label_point_reference, a_very_large_polygon_between_small_ones)
{
  const std::vector<Named> polygons = table();
  const auto rows = csv_fixture::read("label_point_reference.csv");
  ASSERT_EQ(rows.size(), polygons.size());
  std::mt19937 r(99);
  const auto large = rings({star(r, Point_2D(0, 0), 40000, 50, 60, 100)});
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < polygons.size(); i += 7) {
      SCOPED_TRACE(polygons[i].name);
      const Point_2D p = label(polygons[i].polygon);
      EXPECT_EQ(hex(p.x), hex(std::strtod(rows[i][1].c_str(), nullptr)));
      EXPECT_EQ(hex(p.y), hex(std::strtod(rows[i][2].c_str(), nullptr)));
    }
    const Point_2D p = label(large);
    EXPECT_LT(std::hypot(p.x, p.y), 50.0);
  }
}

// Positions are stored in blocks of 16384 vertices; a ring whose vertices
// run on past a block's end is read in pieces. The answers are the ones
// recorded before the operator read rings straight from storage: one ring
// stored whole and the same ring grown over the end, a hole that starts
// just before it, and holes that end on the block's last vertex and one
// past it.
TEST(Label_point_reference, rings_running_across_storage_blocks)
{
  std::mt19937 r(7);
  const Pts outer = star(r, Point_2D(0, 0), 8200, 50, 60, 100);
  const Pts front(outer.begin(), outer.begin() + 16380);
  Pts hole = blob(r, Point_2D(0, 0), 24, 20);
  std::reverse(hole.begin(), hole.end());
  Pts at_end = blob(r, Point_2D(0, 0), 4, 20), one_past = blob(r, Point_2D(0, 0), 5, 20);
  std::reverse(at_end.begin(), at_end.end());
  std::reverse(one_past.begin(), one_past.end());
  // A ring added whole is stored as one run; one built vertex by vertex
  // runs on into the next block.
  const auto grown = std::make_shared<Polygon>();
  grown->start_path(outer[0]);
  for (std::size_t i = 1; i < outer.size(); ++i)
    grown->line_to(outer[i].x, outer[i].y);
  const struct {
    const char* name;
    std::shared_ptr<Polygon> polygon;
    double x, y;
  } cases[] = {
      {"one ring", rings({outer}), 0x1.a3192ec0fa8p-6, 0x1.1b0e0b0ce927ep-4},
      {"one ring grown across", grown, 0x1.a3192ec0fa8p-6, 0x1.1b0e0b0ce927ep-4},
      {"hole across", rings({front, hole}), 0x1.998d81a7f48p-5, -0x1.35e042e2e1f47p+5},
      {"hole to the end", rings({front, at_end}), 0x1.1ee735187ap-8, 0x1.1aa9a9ed6e3b1p-4},
      {"hole one past", rings({front, one_past}), 0x1.1ee735187ap-8, 0x1.1aa9a9ed6e3b1p-4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Point_2D p = label(c.polygon);
    EXPECT_EQ(hex(p.x), hex(c.x));
    EXPECT_EQ(hex(p.y), hex(c.y));
  }
}

// A ring left empty after its vertices are removed has no centroid, and
// reading it must not reach past the last ring's edges.
TEST(Label_point_reference, an_empty_last_ring_has_no_centroid)
{
  for (const std::size_t corners : {std::size_t(4), std::size_t(8), std::size_t(5)}) {
    Pts outer;
    for (std::size_t i = 0; i < corners; ++i) {
      const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(corners);
      outer.emplace_back(10.0 * std::cos(a), 10.0 * std::sin(a));
    }
    const auto polygon = rings({outer, {{1, 1}}});
    polygon->remove_point(1, 0);
    SCOPED_TRACE(testing::Message() << corners << " corners");
    ASSERT_EQ(polygon->get_path_count(), 2);
    ASSERT_EQ(polygon->get_path_size(1), 0);
    const Point_2D c = Operator_label_point_local::calculate_centroid_of_ring(*polygon, 1, 1e-10);
    EXPECT_TRUE(std::isnan(c.x) && std::isnan(c.y));
  }
}

// A polygon without rings has no ring to take a centroid of: its first
// ring reads as an empty one, not one past the ring starts.
TEST(Label_point_reference, a_polygon_without_rings_has_no_first_centroid)
{
  const Polygon empty;
  ASSERT_EQ(empty.get_path_count(), 0);
  const Point_2D c = Operator_label_point_local::calculate_centroid_of_ring(empty, 0, 1e-10);
  EXPECT_TRUE(std::isnan(c.x) && std::isnan(c.y));
  const auto first =
      Operator_label_point_local::calculate_first_answers(empty, {0.5, 0.25, 0.75}, 1e-10);
  EXPECT_FALSE(first.walked);
  EXPECT_TRUE(std::isnan(first.centroid.x) && std::isnan(first.centroid.y));
}

// The probe's lowest stretch, against every edge cut in ring order: the
// operator passes over edges that start too high to matter, and must land
// on the same middle, also with nearly vertical and very short edges.
TEST(Label_point_reference, probes_match_cutting_every_edge)
{
  auto every_edge = [](const Polygon& polygon, double x, double tolerance) {
    Envelope_2D e;
    polygon.query_envelope(e);
    const Line probe(Point_2D(x, e.ymin - 1.0), Point_2D(x, e.ymax + 1.0));
    double y1 = std::numeric_limits<double>::max(), y2 = y1;
    std::vector<Point_2D> points(2);
    for (int p = 0; p < polygon.get_path_count(); ++p)
      for (int v = polygon.get_path_start(p), end = polygon.get_path_end(p); v < end; ++v) {
        const Point_2D a = polygon.get_xy(v),
                       b = polygon.get_xy(v + 1 < end ? v + 1 : polygon.get_path_start(p));
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
          continue;
        if (Line::intersect_line_line_(probe, Line(a, b), &points, nullptr, nullptr, tolerance) !=
            1)
          continue;
        const double y = points[0].y;
        if (y < y1 || y < y2)
          (y1 > y2 ? y1 : y2) = y;
      }
    return Point_2D(x, (y1 + y2) * 0.5);
  };
  std::mt19937 r(5150);
  for (int round = 0; round < 300; ++round) {
    const Point_2D c(2000 * unit(r) - 1000, 2000 * unit(r) - 1000);
    Pts ring = round % 2 ? star(r, c, 3 + static_cast<int>(r() % 20), 1 + unit(r), 2, 30)
                         : blob(r, c, 4 + static_cast<int>(r() % 40), 0.001 + 100 * unit(r));
    // Some vertices pulled onto a neighbour's x, or a hair beside it.
    for (std::size_t i = 1; i < ring.size(); ++i)
      if (r() % 4 == 0)
        ring[i].x = ring[i - 1].x + (r() % 2 ? 0.0 : 1e-9 * (unit(r) - 0.5));
    auto polygon = rings({ring});
    if (round % 3 == 0)
      polygon = rings({ring, blob(r, c, 6, 0.5)});
    Envelope_2D e;
    polygon->query_envelope(e);
    for (const double tolerance : {0.0, 1e-10, 1e-3}) {
      for (int k = 0; k <= 20; ++k) {
        const double x =
            k < 10 ? e.xmin + (e.xmax - e.xmin) * k / 10.0 : ring[(k * 7) % ring.size()].x;
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " x " << x << " tolerance " << tolerance);
        const Point_2D ours =
            Operator_label_point_local::calculate_paracentroid(*polygon, x, tolerance);
        const Point_2D reference = every_edge(*polygon, x, tolerance);
        EXPECT_EQ(hex(ours.y), hex(reference.y));
      }
    }
  }
}

// Probes a few rounding units beside a vertex, where the line test's end
// margins decide between an end on the probe and a crossing inside an
// edge: the middle must be the one the line test gives cutting every edge,
// at small and large coordinates, with and without a tolerance.
TEST(Label_point_reference, probes_beside_a_vertex_match_the_line_test)
{
  auto every_edge_y = [](const Pts& ring, double x, double tolerance) {
    double ymin = ring[0].y, ymax = ring[0].y;
    for (const Point_2D& p : ring) {
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
    const Line probe(Point_2D(x, ymin - 1.0), Point_2D(x, ymax + 1.0));
    double y1 = std::numeric_limits<double>::max(), y2 = y1;
    std::vector<Point_2D> points(2);
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point_2D a = ring[i], b = ring[(i + 1) % ring.size()];
      if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
        continue;
      if (Line::intersect_line_line_(probe, Line(a, b), &points, nullptr, nullptr, tolerance) != 1)
        continue;
      const double y = points[0].y;
      if (y < y1 || y < y2)
        (y1 > y2 ? y1 : y2) = y;
    }
    return (y1 + y2) * 0.5;
  };
  for (const double scale : {1.0, 1e3, 1e6}) {
    // A dent whose tip v the probes pass, and a steep edge beside it.
    const Point_2D o(0.37 * scale, -0.21 * scale);
    const Point_2D v = o + Point_2D(2.0, 1.0) * scale * 1e-3;
    const Pts ring = {o,
                      o + Point_2D(0.0, 3.0) * scale * 1e-3,
                      o + Point_2D(4.0, 3.0) * scale * 1e-3,
                      o + Point_2D(4.0, 0.0) * scale * 1e-3,
                      v,
                      v + Point_2D(1e-9, -1.0) * scale * 1e-3};
    const auto polygon = rings({ring});
    for (const double tolerance : {0.0, 1e-12 * scale, 1e-6 * scale})
      for (int k = -300; k <= 300; k += (k > -40 && k < 40) ? 1 : 13) {
        double x = v.x;
        for (int step = 0; step < std::abs(k); ++step)
          x = std::nextafter(x, k < 0 ? -INFINITY : INFINITY);
        SCOPED_TRACE(testing::Message()
                     << "scale " << scale << " tolerance " << tolerance << " step " << k);
        EXPECT_EQ(hex(Operator_label_point_local::calculate_paracentroid(*polygon, x, tolerance).y),
                  hex(every_edge_y(ring, x, tolerance)));
      }
  }
}

// The method's three first probes are cut together, their first two edges
// each several at a time; each middle must be the one the probe gives
// alone, also where a probe passes a few rounding units beside a vertex or
// runs through one, meets a vertical edge, or crosses at zero.
TEST(Label_point_reference, three_probes_at_once_match_each_probe_alone)
{
  auto check = [](const Polygon& polygon, const std::array<double, 3>& xs, double tolerance) {
    const std::array<Point_2D, 3> together =
        Operator_label_point_local::calculate_first_paracentroids(polygon, xs, tolerance);
    for (std::size_t c = 0; c < 3; ++c) {
      SCOPED_TRACE(testing::Message() << "probe " << c << " at " << hex(xs[c]));
      const Point_2D alone =
          Operator_label_point_local::calculate_paracentroid(polygon, xs[c], tolerance);
      EXPECT_EQ(hex(together[c].x), hex(alone.x));
      EXPECT_EQ(hex(together[c].y), hex(alone.y));
    }
  };
  std::mt19937 r(6021);
  for (int round = 0; round < 200; ++round) {
    const double scale = round % 4 == 0 ? 1e-6 : (round % 4 == 1 ? 1.0 : 1e6);
    const Point_2D c(scale * (20 * unit(r) - 10), scale * (20 * unit(r) - 10));
    Pts ring = round % 2 ? star(r, c, 3 + static_cast<int>(r() % 20), scale * (1 + unit(r)),
                                2 * scale, 30 * scale)
                         : blob(r, c, 4 + static_cast<int>(r() % 40), scale * (0.1 + 10 * unit(r)));
    // Some vertices pulled onto a neighbour's x (a vertical edge), or a
    // hair beside it.
    for (std::size_t i = 1; i < ring.size(); ++i)
      if (r() % 4 == 0)
        ring[i].x = ring[i - 1].x + (r() % 2 ? 0.0 : 1e-9 * scale * (unit(r) - 0.5));
    auto polygon = rings({ring});
    if (round % 5 == 0)
      polygon = rings({ring, blob(r, c, 6, 0.5 * scale)});
    Envelope_2D e;
    polygon->query_envelope(e);
    // Probes through vertices, a few rounding units beside them, and at
    // fractions of the width.
    std::vector<double> xs;
    for (int k = 1; k < 10; ++k)
      xs.push_back(e.xmin + (e.xmax - e.xmin) * k / 10.0);
    for (std::size_t i = 0; i < ring.size(); i += 3) {
      xs.push_back(ring[i].x);
      xs.push_back(std::nextafter(std::nextafter(ring[i].x, INFINITY), INFINITY));
      xs.push_back(std::nextafter(ring[i].x, -INFINITY));
    }
    std::shuffle(xs.begin(), xs.end(), r);
    for (const double tolerance : {0.0, 1e-12 * scale, 1e-3 * scale}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tolerance " << tolerance);
      for (std::size_t i = 0; i + 3 <= xs.size(); i += 3)
        check(*polygon, {xs[i], xs[i + 1], xs[i + 2]}, tolerance);
    }
  }
  // A bow tie crossing itself on the probes' line at y = 0, so that
  // crossings of zero, of either sign, compete for the lowest two.
  for (const double x : {-0.0, 0.0, 0.5}) {
    const auto tie = rings({{Point_2D(-1, -1), Point_2D(1, 1), Point_2D(1, -1), Point_2D(-1, 1)},
                            {Point_2D(-2, 1), Point_2D(2, -1), Point_2D(2, 1), Point_2D(-2, -1)}});
    check(*tie, {x, x, -x}, 0.0);
    check(*tie, {x, 0.25, -0.25}, 1e-9);
  }
}

// A small polygon's three first probes cut every edge in one pass, where
// each edge meeting a probe runs clear across it: the ends beyond the end
// margin of the line test, the edge's y range inside the probe's. Probes
// stepped across that margin beside a vertex, through vertices, along
// vertical edges and collinear runs, on ends at the extent's top and
// bottom, at huge coordinates (where the line test's products overflow)
// and tiny ones, and with tolerances from zero up: each middle must be the
// one the probe gives alone.
TEST(Label_point_reference, probes_cut_in_one_pass_match_each_probe_alone_at_the_margins)
{
  struct Case {
    const char* name;
    Pts ring;
  };
  // A dent whose tip (2, 1) the probes pass, a steep edge from it, a
  // collinear run along the bottom and another up the right side.
  const Pts dent = {{0, 0}, {0, 3},   {4, 3}, {4, 2},         {4, 1}, {4, 0},
                    {3, 0}, {2.5, 0}, {2, 1}, {2.0000001, 0}, {1, 0}};
  // A bow tie crossing itself, and a zigzag whose vertices all lie on the
  // extent's bottom or top, where the probe's ends are.
  const Pts tie = {{0, 0}, {4, 3}, {4, 0}, {0, 3}};
  const Pts zigzag = {{0, 0}, {1, 3}, {2, 0}, {3, 3}, {4, 0}, {4, -1}, {0, -1}};
  // Far from the origin the probe's ends fall on the extent's bottom and
  // top, and these dips end a few rounding units above the bottom, within
  // the margin of the probe's start.
  const double above = 1.0 + 0x1p-50;
  const Pts dips = {{0, 1}, {1, 4}, {2, above}, {3, 4}, {4, 1.0 + 0x1p-49}, {5, 4}, {5, 1}};
  // Every probe cut in one pass against the same probe cut alone.
  const auto compare = [](const auto& polygon, const std::vector<double>& xs, double tolerance) {
    for (std::size_t i = 0; i + 3 <= xs.size(); i += 3) {
      const std::array<double, 3> at = {xs[i], xs[i + 1], xs[i + 2]};
      const std::array<Point_2D, 3> together =
          Operator_label_point_local::calculate_first_paracentroids(*polygon, at, tolerance);
      for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "probe at " << hex(at[k]));
        const Point_2D alone =
            Operator_label_point_local::calculate_paracentroid(*polygon, at[k], tolerance);
        EXPECT_EQ(hex(together[k].x), hex(alone.x));
        EXPECT_EQ(hex(together[k].y), hex(alone.y));
      }
    }
  };
  // A star whose slanted edges run clear across most probes: scaled past
  // 2^500, the pass's products would overflow and it must leave them to
  // the general test (1.5 * 2^511 is where a bound set too high first
  // gives a wrong middle).
  std::mt19937 r(255);
  const Pts spikes = star(r, {2, 1.5}, 12, 0.6, 1.0, 1.5);
  const std::vector<Case> cases = {
      {"dent", dent}, {"bow tie", tie}, {"zigzag", zigzag}, {"dips", dips}, {"star", spikes}};
  for (const Case& c : cases)
    for (const double scale : {1.0, 1e-300, 1e-150, 1e-9, 1e9, 1e17, 1e20, 1e150, 0x1p499, 0x1p501,
                               0x1.8p511, 1e300, 3e307}) {
      const Scaled_ring scaled(c.ring, scale);
      const Pts& ring = scaled.ring;
      const auto& polygon = scaled.polygon;
      const Envelope_2D& e = scaled.extent;
      const double method = scaled.method;
      // Offsets from a vertex's x across the margin: whole multiples of
      // the method's tolerance, and a few rounding units.
      std::vector<double> xs;
      for (const Point_2D& v : ring) {
        xs.push_back(v.x);
        for (const double k : {0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0}) {
          xs.push_back(v.x + k * method);
          xs.push_back(v.x - k * method);
        }
        xs.push_back(std::nextafter(v.x, INFINITY));
        xs.push_back(std::nextafter(v.x, -INFINITY));
      }
      for (const double f : {0.25, 0.5, 0.75})
        xs.push_back(e.xmin + f * (e.xmax - e.xmin));
      while (xs.size() % 3 != 0)
        xs.push_back(e.xmin + 0.3 * (e.xmax - e.xmin));
      for (const double tolerance : {0.0, method / 8.0, method, 1e-3 * scale}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " scale " << scale << " tolerance " << tolerance);
        compare(polygon, xs, tolerance);
      }
    }
  // The rings above cross their probes exactly, so a tolerance below the
  // pass's bound never matters for them. This irregular ring near 2^497
  // does: at tolerance 0 one of the probe's crossings fails the line
  // test's distance check when cut alone, and a pass that ignored its
  // bound would keep it.
  const Pts irregular = {{0x1.68c08c4e898bp+497, 0},
                         {0x1.8b3ed8a162a5ep+496, 0x1.8b3ed8a162a5cp+496},
                         {0x1.1804f416ba6b8p+444, 0x1.fbb644b3b3124p+497},
                         {-0x1.49fd2b0eba10cp+496, 0x1.49fd2b0eba10ep+496},
                         {-0x1.d7df7c1fd2ef2p+496, 0x1.0440c48f68f19p+444},
                         {-0x1.1d9f30f87a38dp+497, -0x1.1d9f30f87a38cp+497},
                         {-0x1.ff1f7e826b458p+444, -0x1.34e9402b9ff0dp+497},
                         {0x1.45f17e20705bap+496, -0x1.45f17e20705bcp+496}};
  const double at = 0x1.12d4a53e3ec0bp+497;
  SCOPED_TRACE("irregular ring near 2^497 at tolerance 0");
  compare(rings({irregular}), {at, std::nextafter(at, INFINITY), std::nextafter(at, -INFINITY)},
          0.0);
}

// The depth that scores a candidate, against the proximity operator's
// distance to the boundary, bit for bit: small polygons have every edge
// measured two at a time, large ones only the edges within reach. Repeated
// vertices give edges of zero length; points on vertices and edges give
// distance 0.
TEST(Label_point_reference, depths_match_the_proximity_operator)
{
  const auto proximity = Operator_proximity_2D::local();
  // A point on an edge whose nearest point lies at exactly half its length,
  // where the evaluation from the start and from the end round apart.
  {
    const auto triangle =
        rings({{{1.0183824086413251, 0}, {-1.1511812544651348, 0}, {-0.06639942291190476, 3}}});
    const Point_2D q(-0.06639942291190476, 0);
    const double reference =
        proximity->get_nearest_coordinate(*triangle, q, false, false).get_distance();
    EXPECT_EQ(hex(reference), hex(5.551115123125783e-17));
    EXPECT_EQ(hex(Operator_label_point_local::distance_to_boundary(*triangle, q)), hex(reference));
  }
  std::mt19937 r(4711);
  for (int round = 0; round < 200; ++round) {
    const Point_2D c(2000 * unit(r) - 1000, 2000 * unit(r) - 1000);
    const int size =
        round % 10 == 9 ? 150 + static_cast<int>(r() % 300) : 3 + static_cast<int>(r() % 40);
    Pts ring = round % 2 ? star(r, c, size, 1 + unit(r), 2, 30)
                         : blob(r, c, 2 * size, 0.001 + 100 * unit(r));
    for (std::size_t i = 1; i < ring.size(); ++i)
      if (r() % 8 == 0)
        ring[i] = ring[i - 1];
    const auto polygon = round % 3 == 0 ? rings({ring, blob(r, c, 7, 0.5)}) : rings({ring});
    Envelope_2D e;
    polygon->query_envelope(e);
    for (int k = 0; k < 24; ++k) {
      Point_2D q(e.xmin + (e.xmax - e.xmin) * (1.4 * unit(r) - 0.2),
                 e.ymin + (e.ymax - e.ymin) * (1.4 * unit(r) - 0.2));
      if (k % 6 == 4)
        q = ring[r() % ring.size()];
      if (k % 6 == 5)
        q = (ring[0] + ring[1]) * 0.5;
      SCOPED_TRACE(testing::Message() << "round " << round << " point " << k);
      const double reference =
          proximity->get_nearest_coordinate(*polygon, q, false, false).get_distance();
      EXPECT_EQ(hex(Operator_label_point_local::distance_to_boundary(*polygon, q)), hex(reference));
    }
  }
}

// Which side of the boundary a candidate lies on, against the
// point-in-polygon test, for the points where a walk that leaves out the
// border check for points far from every edge could go wrong: on vertices
// and edges, a fraction of the tolerance off an edge or just beyond it,
// level with a vertex or a tolerance's fraction above or below one, on
// horizontal edges and through vertices of boxes, on rings with repeated
// vertices, holes and overlapping parts under both fill rules, and large
// rings whose distances are measured only near the point.
TEST(Label_point_reference, sides_match_the_point_in_polygon_test)
{
  std::mt19937 r(8128);
  for (int round = 0; round < 240; ++round) {
    const double scale = round % 4 == 3 ? 1e6 : (round % 4 == 2 ? 1e-3 : 1.0);
    const Point_2D c = Point_2D(2000 * unit(r) - 1000, 2000 * unit(r) - 1000) * scale;
    const int size =
        round % 12 == 11 ? 150 + static_cast<int>(r() % 200) : 3 + static_cast<int>(r() % 30);
    std::vector<Pts> paths;
    switch (round % 6) {
    case 0:
      paths = {star(r, c, size, (1 + unit(r)) * scale, 2 * scale, 30 * scale)};
      break;
    case 1:
      paths = {blob(r, c, 2 * size, (0.001 + 100 * unit(r)) * scale)};
      break;
    case 2:
      // A box with a box hole: horizontal edges, and probes through corners.
      paths = {box(c.x, c.y, c.x + 8 * scale, c.y + 6 * scale),
               reversed(box(c.x + 2 * scale, c.y + 2 * scale, c.x + 4 * scale, c.y + 3 * scale))};
      break;
    case 3: {
      // Snapped to a grid, so that vertices share their y and repeat.
      Pts ring = blob(r, Point_2D(0, 0), 2 * size, 10);
      for (Point_2D& p : ring)
        p = c + Point_2D(std::round(p.x), std::round(p.y)) * scale;
      paths = {ring};
      break;
    }
    case 4:
      // Overlapping parts, where the fill rules part ways.
      paths = {blob(r, c, size + 3, 10 * scale), blob(r, c + Point_2D(3, 1) * scale, 7, 10 * scale),
               box(c.x - 2 * scale, c.y - 2 * scale, c.x + 2 * scale, c.y + 2 * scale)};
      break;
    default: {
      Pts ring = star(r, c, size, 3 * scale, 4 * scale, 20 * scale);
      for (std::size_t i = 1; i < ring.size(); ++i)
        if (r() % 5 == 0)
          ring[i] = ring[i - 1];
      paths = {ring, reversed(blob(r, c, 6, scale))};
      break;
    }
    }
    const auto polygon = rings(paths);
    if (round % 2 == 1)
      polygon->set_fill_rule(enum_fill_rule_winding);
    Envelope_2D e;
    polygon->query_envelope(e);
    Pts vertices;
    for (const Pts& p : paths)
      vertices.insert(vertices.end(), p.begin(), p.end());
    for (const double tolerance : {0.0, 1e-10 * scale, 1e-3 * scale}) {
      Pts points;
      for (int k = 0; k < 30; ++k) {
        const Point_2D v = vertices[r() % vertices.size()];
        const Point_2D w = vertices[r() % vertices.size()];
        const Point_2D a = vertices[r() % vertices.size()];
        const double off = (unit(r) - 0.5) * (e.xmax - e.xmin);
        switch (k % 6) {
        case 0:
          points.emplace_back(e.xmin + (e.xmax - e.xmin) * (1.2 * unit(r) - 0.1),
                              e.ymin + (e.ymax - e.ymin) * (1.2 * unit(r) - 0.1));
          break;
        case 1:
          points.push_back(v);
          points.push_back((v + w) * 0.5);
          break;
        case 2:
          // Level with a vertex, and a fraction of the tolerance above or
          // below it, far from it in x.
          points.emplace_back(v.x + off, v.y);
          points.emplace_back(v.x + off, v.y + tolerance * (unit(r) - 0.5));
          break;
        case 3: {
          // Off an edge along its normal, within and beyond the tolerance.
          const Point_2D d = w - a;
          const double length = d.length();
          if (length == 0.0)
            break;
          const Point_2D normal(-d.y / length, d.x / length);
          const Point_2D foot = a + d * unit(r);
          for (const double f : {0.5, 0.999, 1.001, 2.0, -0.5, -1.001})
            points.push_back(foot + normal * (f * tolerance));
          break;
        }
        case 4:
          points.emplace_back(v.x, v.y + 1e-12 * scale * (unit(r) - 0.5));
          break;
        default:
          points.emplace_back(v.x + tolerance * (unit(r) - 0.5), w.y);
          break;
        }
      }
      const std::vector<int> sides =
          Operator_label_point_local::sides_of(*polygon, points, tolerance);
      ASSERT_EQ(sides.size(), points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " tolerance " << tolerance << " point " << i << " at "
                     << hex(points[i].x) << ", " << hex(points[i].y));
        EXPECT_EQ(sides[i], PointInPolygonHelper::IsPointInPolygon(*polygon, points[i], tolerance));
      }
    }
  }
}

// Four points are measured against a small polygon's edges two edges at a
// time where the processor allows, with an odd edge left over on its own:
// a point's side then rests on its crossings of both. Regular rings of
// every count of edges from 3 up, turned so that the closing edge (the
// one left over where the count is odd) faces the points' rays, with
// points on a grid across the box and a tolerance that lets the crossings
// decide; each side must be the point-in-polygon test's, under both fill
// rules, at ordinary scales (crossings counted by a product's sign) and at
// huge and tiny ones (counted as the test counts them).
TEST(Label_point_reference, sides_take_every_edge_of_small_rings)
{
  for (const double scale : {1.0, 1e130, 1e-140})
    for (int n = 3; n <= 40; ++n) {
      Pts ring;
      for (int k = 0; k < n; ++k) {
        // Vertex 0 at the left, half a step above the axis, so that the
        // closing edge runs across it on the left.
        const double a = 3.141592653589793 * (1.0 - 1.0 / n) - 6.283185307179586 * k / n;
        ring.emplace_back(10.0 * scale * std::cos(a), 10.0 * scale * std::sin(a));
      }
      for (const auto rule : {enum_fill_rule_odd_even, enum_fill_rule_winding}) {
        const auto polygon =
            rings({ring, reversed(box(-2.0 * scale, -2.0 * scale, 2.0 * scale, 2.0 * scale))});
        const auto single = rings({ring});
        for (const auto& p : {polygon, single}) {
          p->set_fill_rule(rule);
          Pts points;
          for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j)
              points.emplace_back((-11.3 + 1.9 * i) * scale, (-11.1 + 1.85 * j) * scale);
          const double tolerance = 1e-6 * scale;
          const std::vector<int> sides =
              Operator_label_point_local::sides_of(*p, points, tolerance);
          ASSERT_EQ(sides.size(), points.size());
          for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << ", " << n << " edges, fill rule " << rule << ", "
                         << (p == polygon ? "with" : "without") << " hole, point " << points[i].x
                         << ", " << points[i].y);
            EXPECT_EQ(sides[i], PointInPolygonHelper::IsPointInPolygon(*p, points[i], tolerance));
          }
        }
      }
    }
}

// Crossings are counted by the sign of a product where the numbers allow
// it, and as the point-in-polygon test counts them where they do not:
// coordinates near the top or the bottom of the double range, or an edge
// rising by a hair beside ordinary ones. Either way the sides are the
// test's.
TEST(Label_point_reference, sides_at_the_ends_of_the_number_range_match_the_test)
{
  struct Case {
    const char* name;
    double scale;
    double hair; // an edge's rise, 0 for none
  };
  const Case cases[] = {
      {"ordinary", 1.0, 0.0},        {"huge", 1e130, 0.0},
      {"tiny", 1e-140, 0.0},         {"hair below the smallest rise", 1.0, 1e-310},
      {"hair above it", 1.0, 1e-80}, {"hair of a tiny polygon", 1e-100, 1e-250}};
  std::mt19937 r(2718);
  for (const Case& c : cases)
    for (int round = 0; round < 20; ++round) {
      const double scale = c.scale;
      const Point_2D centre = Point_2D(20 * unit(r) - 10, 20 * unit(r) - 10) * scale;
      Pts ring = star(r, centre, 4 + static_cast<int>(r() % 20), (1 + unit(r)) * scale, 2 * scale,
                      10 * scale);
      if (c.hair != 0.0) {
        const std::size_t at = r() % (ring.size() - 1);
        ring[at + 1].y = ring[at].y + (r() % 2 ? c.hair : -c.hair);
      }
      const auto polygon = rings({ring});
      if (round % 2 == 1)
        polygon->set_fill_rule(enum_fill_rule_winding);
      Envelope_2D e;
      polygon->query_envelope(e);
      for (const double tolerance : {0.0, 1e-10 * scale}) {
        Pts points;
        for (int k = 0; k < 40; ++k) {
          const Point_2D v = ring[r() % ring.size()];
          if (k % 2 == 0)
            points.emplace_back(e.xmin + (e.xmax - e.xmin) * unit(r),
                                e.ymin + (e.ymax - e.ymin) * unit(r));
          else
            // Level with a vertex, far from it in x.
            points.emplace_back(v.x + (unit(r) - 0.5) * (e.xmax - e.xmin), v.y);
        }
        const std::vector<int> sides =
            Operator_label_point_local::sides_of(*polygon, points, tolerance);
        ASSERT_EQ(sides.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
          SCOPED_TRACE(testing::Message()
                       << c.name << " round " << round << " tolerance " << tolerance << " point "
                       << i << " at " << hex(points[i].x) << ", " << hex(points[i].y));
          EXPECT_EQ(sides[i],
                    PointInPolygonHelper::IsPointInPolygon(*polygon, points[i], tolerance));
        }
      }
    }
}

// A point in the polygon's box lies in the box grown by a tolerance that
// widens it, and is measured without growing one. With the tolerances the
// method takes (none, small, large, infinite) the sides are the test's, for
// points just inside the box's sides and corners and inside and outside the
// rings, four at a time and one left over. A tolerance below zero shrinks
// the box, and a NaN one leaves no box: points between the box and the
// shrunk one lie outside it and count as outside, as no crossing is
// counted for them (the test itself takes no such tolerance).
TEST(Label_point_reference, sides_of_points_in_the_polygons_box_match_the_test)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 r(4096);
  const Pts star_ring = star(r, Point_2D(4, 3), 12, 0.5, 1, 2.5);
  for (const bool winding : {false, true}) {
    const auto polygon = rings({box(0, 0, 8, 6), reversed(star_ring)});
    if (winding)
      polygon->set_fill_rule(enum_fill_rule_winding);
    const Pts points = {{1e-6, 3},   {8 - 1e-6, 3}, {4, 1e-6},     {4, 6 - 1e-6}, {1e-6, 1e-6},
                        {0.25, 0.4}, {4, 3},        {7.75, 5.75},  {0.6, 3},      {8, 6},
                        {0, 0},      {-1e-6, 3},    {4, 6 + 1e-6}, {4, 2.5},      {0.3, 5.9},
                        {7.7, 0.1},  {2, 3}};
    for (const double tolerance : {0.0, 1e-9, 0.25, inf}) {
      SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << (winding ? " winding" : ""));
      const std::vector<int> sides =
          Operator_label_point_local::sides_of(*polygon, points, tolerance);
      ASSERT_EQ(sides.size(), points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_EQ(sides[i], PointInPolygonHelper::IsPointInPolygon(*polygon, points[i], tolerance));
      }
    }
    const Pts between = {{0.1, 3}, {7.9, 3}, {4, 0.1}, {4, 5.9}, {0.2, 0.2}};
    for (const double tolerance : {-0.5, -inf, nan}) {
      SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << (winding ? " winding" : ""));
      EXPECT_EQ(Operator_label_point_local::sides_of(*polygon, between, tolerance),
                std::vector<int>(between.size(), 0));
    }
  }
}

// Rings with no area: one point repeated, so that every edge has zero
// length and its nearest point is its only one, and a needle drawn out and
// back with its ends repeated. Points on the ring lie on the border, every
// other point outside, four at a time and one left over, as the test says.
TEST(Label_point_reference, sides_of_points_about_rings_of_no_area_match_the_test)
{
  const Pts spot(5, Point_2D(2, 3));
  const Pts needle = {{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 1}, {1, 1}};
  for (const Pts& ring : {spot, needle}) {
    const auto polygon = rings({ring});
    const Pts points = {{2, 3}, {2, 3 + 1e-12}, {2, 3.5}, {10, 10}, {1, 1},
                        {3, 1}, {5, 1 - 1e-12}, {3, 1.5}, {2, 3}};
    for (const double tolerance : {0.0, 1e-9, 0.25}) {
      SCOPED_TRACE(testing::Message() << "ring of " << ring.size() << " tolerance " << tolerance);
      const std::vector<int> sides =
          Operator_label_point_local::sides_of(*polygon, points, tolerance);
      ASSERT_EQ(sides.size(), points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_EQ(sides[i], PointInPolygonHelper::IsPointInPolygon(*polygon, points[i], tolerance));
      }
    }
  }
}

// A NaN coordinate leaves the distances and crossings of its edges
// meaningless, so no side may come from the walk's crossing count there:
// rings with one vertex's x or y NaN (of a pair of vertices, a square and
// a star), points across the box four at a time, each side the
// point-in-polygon test's under both fill rules.
TEST(Label_point_reference, sides_about_a_ring_with_a_nan_vertex_match_the_test)
{
  std::mt19937 r(2551);
  const Pts pair = {{1.3, -0.1}, {2.0, -0.1}};
  const Pts square = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  const Pts spikes = star(r, {2, 2}, 6, 0.8, 1.5, 2.0);
  Pts points;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j)
      points.emplace_back(-0.9 + 0.7 * i, -0.8 + 0.65 * j);
  for (const Pts& ring : {pair, square, spikes})
    for (std::size_t at = 0; at < ring.size(); ++at)
      for (const bool in_x : {true, false})
        for (const auto rule : {enum_fill_rule_odd_even, enum_fill_rule_winding}) {
          const auto polygon = rings({ring});
          Point_2D v = ring[at];
          (in_x ? v.x : v.y) = std::numeric_limits<double>::quiet_NaN();
          polygon->set_xy(static_cast<int>(at), v);
          polygon->set_fill_rule(rule);
          const double tolerance = 1e-6;
          const std::vector<int> sides =
              Operator_label_point_local::sides_of(*polygon, points, tolerance);
          ASSERT_EQ(sides.size(), points.size());
          for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "ring of " << ring.size() << ", NaN in vertex " << at
                                            << "'s " << (in_x ? "x" : "y") << ", fill rule " << rule
                                            << ", point " << points[i].x << ", " << points[i].y);
            EXPECT_EQ(sides[i],
                      PointInPolygonHelper::IsPointInPolygon(*polygon, points[i], tolerance));
          }
        }
}

// A polygon of one ring with up to 64 edges has its centroid and its three
// first probes' crossings taken in the walk that reads its edges, eight or
// four edges at a time and the rest after; the points must be the ones the
// separate walks give, bit for bit. Rings with every count of edges left
// over, at the 64-edge bound and past it, with collinear runs and vertices
// on the extent's bottom and top; probes at the method's places, through
// vertices and a rounding unit beside them; huge and tiny coordinates; and
// a NaN, an infinity, the largest double or a tolerance too small, which
// send the polygon back to the separate walks.
TEST(Label_point_reference, first_answers_in_one_walk_match_the_separate_walks)
{
  struct Case {
    std::string name;
    Pts ring;
  };
  std::mt19937 r(190);
  std::vector<Case> cases;
  for (const int n : {4, 5, 6, 7, 8, 9, 10, 11, 61, 62, 63, 64, 65})
    cases.push_back({"blob of " + std::to_string(n), blob(r, {3, 2}, n, 1.5)});
  cases.push_back({"star of 24", star(r, {30, 60}, 12, 3, 2, 10)});
  cases.push_back({"star of 64", star(r, {-7, 5}, 32, 1, 1.5, 4)});
  cases.push_back({"dent",
                   {{0, 0},
                    {0, 3},
                    {4, 3},
                    {4, 2},
                    {4, 1},
                    {4, 0},
                    {3, 0},
                    {2.5, 0},
                    {2, 1},
                    {2.0000001, 0},
                    {1, 0}}});
  cases.push_back({"zigzag", {{0, 0}, {1, 3}, {2, 0}, {3, 3}, {4, 0}, {4, -1}, {0, -1}}});
  // Finite, but a difference of two of its coordinates overflows.
  cases.push_back({"near the largest", {{-1e308, 1}, {1e308, 1}, {0, 2}, {-1e308, 2}}});
  // Values the walk's figures cannot take, in place of one vertex's x: in
  // a group of four edges and in the edge left over; with thirteen edges,
  // also in a group of four after one of eight.
  for (const double odd :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max()}) {
    for (const std::size_t at : {4, 8}) {
      Pts ring = blob(r, {3, 2}, 9, 1.5);
      ring[at].x = odd;
      cases.push_back({"blob with " + hex(odd) + " at " + std::to_string(at), ring});
    }
    for (const std::size_t at : {4, 9, 12}) {
      Pts ring = blob(r, {3, 2}, 13, 1.5);
      ring[at].x = odd;
      cases.push_back({"blob of 13 with " + hex(odd) + " at " + std::to_string(at), ring});
    }
  }
  int walked = 0;
  for (std::size_t c = 0; c < cases.size(); ++c)
    for (const double scale : {1.0, 1e-300, 1e-9, 1e9, 1e150, 1e300}) {
      const Scaled_ring scaled(cases[c].ring, scale);
      const Pts& ring = scaled.ring;
      const auto& polygon = scaled.polygon;
      const Envelope_2D& e = scaled.extent;
      const double method = scaled.method;
      const bool finite = std::all_of(ring.begin(), ring.end(), [](const Point_2D& v) {
        return std::isfinite(v.x) && std::isfinite(v.y);
      });
      std::vector<double> xs;
      for (const double f : {0.25, 0.5, 0.75})
        xs.push_back(e.xmin + f * (e.xmax - e.xmin));
      for (std::size_t i = 0; i < ring.size(); i += 3) {
        xs.push_back(ring[i].x);
        xs.push_back(std::nextafter(ring[i].x, INFINITY));
        xs.push_back(std::nextafter(ring[i].x, -INFINITY));
      }
      for (const double tolerance :
           {method, 1e-3 * scale, 0.0, std::numeric_limits<double>::infinity()})
        for (std::size_t i = 0; i + 3 <= xs.size(); i += 3) {
          const std::array<double, 3> at = {xs[i], xs[i + 1], xs[i + 2]};
          SCOPED_TRACE(testing::Message()
                       << cases[c].name << " scale " << scale << " tolerance " << tolerance
                       << " probes at " << hex(at[0]) << ", " << hex(at[1]) << ", " << hex(at[2]));
          const auto answers =
              Operator_label_point_local::calculate_first_answers(*polygon, at, tolerance);
          const Point_2D centroid =
              Operator_label_point_local::calculate_centroid_of_ring(*polygon, 0, tolerance);
          EXPECT_EQ(hex(answers.centroid.x), hex(centroid.x));
          EXPECT_EQ(hex(answers.centroid.y), hex(centroid.y));
          const std::array<Point_2D, 3> middles =
              Operator_label_point_local::calculate_first_paracentroids(*polygon, at, tolerance);
          for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(hex(answers.middles[k].x), hex(middles[k].x));
            EXPECT_EQ(hex(answers.middles[k].y), hex(middles[k].y));
          }
          // Only a ring of at most 64 finite edges, with a tolerance the
          // crossings' bound allows, is taken in the one walk.
          EXPECT_TRUE(!answers.walked || (finite && ring.size() <= 64 && tolerance > 0.0));
          walked += answers.walked ? 1 : 0;
        }
    }
  // Edges lying on a probe's line inside a group of eight: such an edge
  // meets the line, which the eight-lane pass must not count as a miss.
  {
    const auto polygon = rings({{{-0.5, -2},
                                 {1, 1},
                                 {0, -2},
                                 {0, -0.0},
                                 {0, 2},
                                 {0, -2},
                                 {0, -2},
                                 {0, -0.0},
                                 {-1, -0.0}}});
    const std::array<double, 3> at = {-0.5, 0, 0.55};
    const auto answers = Operator_label_point_local::calculate_first_answers(*polygon, at, 4e-9);
    const std::array<Point_2D, 3> middles =
        Operator_label_point_local::calculate_first_paracentroids(*polygon, at, 4e-9);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(hex(answers.middles[k].x), hex(middles[k].x)) << "probe " << k;
      EXPECT_EQ(hex(answers.middles[k].y), hex(middles[k].y)) << "probe " << k;
    }
    EXPECT_EQ(middles[1], Point_2D(0, -1.5));
  }
#if defined(__x86_64__) && defined(__GNUC__)
  // The walk runs at every lane count an x86-64 processor takes: two edges
  // at a time, four where it has AVX, eight where it has AVX-512.
  EXPECT_GT(walked, 0);
#endif
}

// Rings whose probes' first crossings do not settle every probe's middle
// (a crossing at an edge's end two units in the last place apart), and
// rings whose last vertex holds their widest x: the label point is the
// same at every lane count, and a small ring of finite edges is taken in
// the one walk at every lane count.
TEST(Label_point_reference,
     unsettled_middles_and_a_widest_last_vertex_give_one_answer_at_every_lane_count)
{
  const Pts unsettled = {{3, 3},
                         {5, 4},
                         {4, 3},
                         {7, 3},
                         {5, 5},
                         {7, 7},
                         {0x1.8000000000001p+2, 3},
                         {0x1.7ffffffffffffp+2, 3},
                         {4, 7},
                         {5, 3}};
  const Pts widest_last = {{1, 1}, {1, 3}, {2, 3}, {3, 2.5}, {4, 2}};
  for (const bool winding : {false, true}) {
    const auto polygon = rings({unsettled});
    if (winding)
      polygon->set_fill_rule(enum_fill_rule_winding);
    for (const int lanes : {8, 4, 2}) {
      SCOPED_TRACE(testing::Message() << lanes << " lanes" << (winding ? ", winding" : ""));
      Operator_label_point_local::limit_lanes(lanes);
      const Point_2D point = label(polygon);
      EXPECT_EQ(hex(point.x), hex(0x1.fae147ae147aep+1));
      EXPECT_EQ(hex(point.y), hex(0x1.9eb851eb851ecp+1));
    }
  }
  const Scaled_ring scaled(widest_last, 1.0);
  const Envelope_2D& e = scaled.extent;
  const std::array<double, 3> at = {e.xmin + 0.25 * (e.xmax - e.xmin),
                                    e.xmin + 0.5 * (e.xmax - e.xmin),
                                    e.xmin + 0.75 * (e.xmax - e.xmin)};
  for (const int lanes : {8, 4, 2}) {
    Operator_label_point_local::limit_lanes(lanes);
    const auto answers =
        Operator_label_point_local::calculate_first_answers(*scaled.polygon, at, scaled.method);
    EXPECT_TRUE(answers.walked) << lanes << " lanes";
  }
  if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
    Operator_label_point_local::limit_lanes(std::atoi(lanes));
  else
    Operator_label_point_local::limit_lanes(8);
}

// Small rings whose probes' meeting edges fill both lanes of a pair and
// leave an odd last edge: the gaps the two-lane walk keeps for each lane
// and for that last edge decide the label point, which is the same at
// every lane count under either fill rule.
TEST(Label_point_reference, meeting_edges_in_both_lanes_and_an_odd_last_edge_give_one_point)
{
  const struct {
    Pts ring;
    Point_2D point;
  } cases[] = {
      {{{-0x1.7efd56e89ab14p+1, 0x1.71f2bf1d5958cp+9},
        {0x1.ee4b8ab694f6cp-1, 0x1.76eb72a69992ap+9},
        {0x1.14b8131779ep+3, 0x1.7fcc4a69411e1p+9},
        {-0x1.6aada0fe9a51bp+1, 0x1.80bfe09781beep+9}},
       Point_2D(0x1.d5c08fd5c3b7p-1, 0x1.7b8efb284689ap+9)},
      {{{0x1.ebf26c441743fp-3, 0x1.2c3219a0c6e28p-1},
        {0x1.acc0dc12ba5f6p-3, 0x1.34938be821d4ap-1},
        {0x1.83da79d6be10cp-3, 0x1.32bc4ce350999p-1},
        {0x1.c35cc16c77e1dp-3, 0x1.39e1c5b3f21ep-1},
        {0x1.02984e5ab8f8p-2, 0x1.478c3364f3e25p-1}},
       Point_2D(0x1.da6f95396df95p-3, 0x1.37ffa2f93c992p-1)},
  };
  for (const auto& c : cases)
    for (const bool winding : {false, true}) {
      const auto polygon = rings({c.ring});
      if (winding)
        polygon->set_fill_rule(enum_fill_rule_winding);
      for (const int lanes : {8, 4, 2}) {
        SCOPED_TRACE(testing::Message() << c.ring.size() << " vertices, " << lanes << " lanes"
                                        << (winding ? ", winding" : ""));
        Operator_label_point_local::limit_lanes(lanes);
        const Point_2D point = label(polygon);
        EXPECT_EQ(hex(point.x), hex(c.point.x));
        EXPECT_EQ(hex(point.y), hex(c.point.y));
      }
    }
  if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
    Operator_label_point_local::limit_lanes(std::atoi(lanes));
  else
    Operator_label_point_local::limit_lanes(8);
}

// A probe that meets an edge exactly half way along takes the same end at
// every lane count: the ring below (its points on a half-integer grid,
// scaled) has such a meeting, where a two-lane choice of the nearer end
// by `<` rather than `<=` moves the label point's y by two units in the
// last place.
TEST(Label_point_reference, a_probe_meeting_an_edge_half_way_gives_one_point_at_every_lane_count)
{
  const double a = 0x1.6ea86fcf42c67p+0, b = 0x1.12fe53db7214dp+2;
  const auto polygon = rings({{{-a, 0},
                               {-a, a},
                               {-2 * a, -a},
                               {-2 * a, b},
                               {a, 0},
                               {a, a},
                               {a, 0},
                               {2 * a, 2 * a},
                               {b, -2 * a},
                               {-2 * a, -a},
                               {-a, 0}}});
  std::vector<Point_2D> points;
  for (const int lanes : {8, 4, 2}) {
    Operator_label_point_local::limit_lanes(lanes);
    points.push_back(label(polygon));
  }
  if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
    Operator_label_point_local::limit_lanes(std::atoi(lanes));
  else
    Operator_label_point_local::limit_lanes(8);
  for (std::size_t k = 1; k < points.size(); ++k) {
    EXPECT_EQ(hex(points[0].x), hex(points[k].x)) << k;
    EXPECT_EQ(hex(points[0].y), hex(points[k].y)) << k;
  }
}

// On two lanes a probe's middle is measured against the edges that meet its
// line, and against the rest only where that could change the answer: where
// an edge missing the line could be the nearer, where the middle could lie
// within the tolerance of one, and where the middle could still win. Each
// ring below lands on the recorded point at every lane count:
// - an edge missing a probe's line a little nearer the middle than the
//   edges meeting it, so that the middle's depth is not theirs;
// - a vertex put beside a probe's middle, off its line, nearer than the
//   middle's edges: the middle lies near the boundary, and the probe tries
//   again;
// - two towers whose middles' scores come out the same to the bit, the
//   nearer one to the centroid measured only to break the tie: it wins;
// - a middle whose nearest edge meets its line past the first pairs;
// - a middle nearest the tip of a notch that misses its line, its score
//   the same to the bit as a later middle's: bound by the tip's edges
//   alone, it is still measured, and as the nearer to the centroid it
//   wins;
// - odd counts of edges whose last edge, handled on its own, meets a
//   probe's line, or is the one nearest the centroid.
TEST(Label_point_reference, middles_measured_where_they_matter_give_one_answer_at_every_lane_count)
{
  const double b = 0x1.55555547044b7p-1;
  const struct {
    const char* name;
    Pts ring;
    double x, y;
  } cases[] = {
      {"a missing edge nearer",
       {{0x1.28p+2, -0.0},
        {0x1p+0, -0x1.cp+0},
        {-0x1p+1, -0x1.bp+1},
        {-0x1.1p+1, -0.0},
        {-0x1.3p+1, 0x1p+2},
        {0x1p+0, 0x1.cp+0}},
       0x1.2acb6c7ab9bp-5,
       0x1.386a3ba8143eep-3},
      {"a vertex beside a middle",
       {{0x1.5p+1, -0.0},
        {-0x1.ffffffffff1a5p-2, -0x1.55d724f1a556p-3},
        {0x1.2p+0, -0x1.ep+0},
        {-0x1.dp+1, -0x1.98p+2},
        {-0x1.2p+1, -0.0},
        {-0x1.6p+1, 0x1.3p+2},
        {0x1.2p+0, 0x1.ep+0}},
       -0x1.cp-2,
       -0x1.cb3f6c5b9b47ap+0},
      {"a tie between two middles",
       {{1, -0.5},
        {6, -0.5},
        {6, -b},
        {9, -b},
        {9, b},
        {6, b},
        {6, -0.375},
        {4, -0.375},
        {4, 0.5},
        {3.25, 0.5},
        {3.25, 12},
        {3.125, 12},
        {3.125, 0.5},
        {1, 0.5}},
       0x1.8p+1,
       -0x1p-53},
      {"a meeting edge beyond the first pairs the nearest",
       {{0x1.1f90ea72fe85cp+3, -0x1.ef0c97a8c7c96p+1},
        {0x1.22e1264cce163p+3, -0x1.1670b54998e25p+2},
        {0x1.20f1fa86e2a6dp+3, -0x1.94159818432adp+1},
        {0x1.f059b22d47b2ep+2, -0x1.7ac2733f0fc44p+1},
        {0x1.273eaa2ad26bep+3, -0x1.48dd8c48e90e8p+1},
        {0x1.12d72090d4601p+3, -0x1.2fbffa0b37d4cp+1}},
       0x1.0fb5c1a0bb22ap+3,
       -0x1.759871fc36d2fp+1},
      {"a tie with a middle nearest a notch's tip",
       {{1, -3},
        {4, -3},
        {4, -0.125},
        {6, -0.125},
        {6, -1},
        {9, -1},
        {9, 1},
        {6, 1},
        {6, 0.125},
        {4, 0.125},
        {4, 3},
        {1, 3},
        {1, 0x1.000008p-5},
        {0x1.3333332e0bc94p+1, 0x1p-26},
        {1, -0x1.fffffp-6}},
       3,
       0},
      {"an odd edge count, the last edge meeting a probe's line",
       {{-0x1.0b6b1845ce48cp+2, -0x1.6p-2},
        {-0x1.236b1845ce48cp+2, 0x1.2p-2},
        {-0x1.2b6b1845ce48cp+2, 0x1.4p-3},
        {-0x1.2b6b1845ce48cp+2, -0x1.6p-2},
        {-0x1.1b6b1845ce48cp+2, -0x1.6p-2},
        {-0x1.1b6b1845ce48cp+2, 0x1p-5},
        {-0x1.e6d6308b9c918p+1, 0x1.2p-2},
        {-0x1.1b6b1845ce48cp+2, 0x1.2p-2},
        {-0x1.f6d6308b9c918p+1, -0x1.8p-4},
        {-0x1.036b1845ce48cp+2, 0x1.1p-1},
        {-0x1.2b6b1845ce48cp+2, 0x1p-5}},
       -0x1.016b1845ce48cp+2,
       0x1.5ccccccccccdp-4},
      {"an odd edge count, the last edge nearest the centroid",
       {{0x1.b9471b00d5bcap+13, -0x1.34e25c1c91059p+13},
        {0x1.b942642a6dbe1p+13, -0x1.34e2e16fff3c7p+13},
        {0x1.b94aa8fd05ebcp+13, -0x1.34ea816ef79f9p+13},
        {0x1.b94d0d21fc83fp+13, -0x1.34e160172d8ap+13},
        {0x1.b948b9a7ec93ep+13, -0x1.34e85dda56ed7p+13}},
       0x1.b94a62e418d28p+13,
       -0x1.34e7f7b7e3992p+13},
  };
  for (const auto& c : cases) {
    const auto polygon = rings({c.ring});
    for (const int lanes : {8, 4, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << lanes << " lanes");
      Operator_label_point_local::limit_lanes(lanes);
      const Point_2D point = label(polygon);
      EXPECT_EQ(hex(point.x), hex(c.x));
      EXPECT_EQ(hex(point.y), hex(c.y));
    }
  }
  if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
    Operator_label_point_local::limit_lanes(std::atoi(lanes));
  else
    Operator_label_point_local::limit_lanes(8);
}

// Where the probes' middles need no crossings counted, four lanes count the
// centroid's crossings apart from the distance walk: four edges at a time,
// then the rest one by one. Rings whose centroid's leftward ray meets an
// edge in every place of the ring (the ring started at each of its
// vertices in turn), with the centroid inside (stars of odd and even
// counts) and outside (a horseshoe with the centroid in its gap, its outer
// side cut into more edges), give the same label point at every lane count
// under either fill rule.
TEST(Label_point_reference, centroid_sides_counted_apart_give_one_answer_at_every_lane_count)
{
  std::vector<Pts> shapes;
  for (int m = 5; m <= 13; ++m) {
    Pts star;
    for (int i = 0; i < m; ++i) {
      const double a = 6.283185307179586 * (i + 0.3) / m, r = i % 2 ? 3.0 : 7.0;
      star.push_back({100.25 + r * std::cos(a), 200.5 + r * std::sin(a)});
    }
    shapes.push_back(star);
  }
  for (int cuts = 0; cuts <= 5; ++cuts) {
    Pts horseshoe = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    for (int k = 1; k <= cuts; ++k)
      horseshoe.push_back({0, 10.0 - 9.0 * k / (cuts + 1)});
    for (Point_2D& v : horseshoe)
      v = {v.x + 100.25, v.y + 200.5};
    shapes.push_back(horseshoe);
  }
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    const Pts& shape = shapes[s];
    for (std::size_t start = 0; start < shape.size(); ++start) {
      Pts turned(shape.begin() + static_cast<std::ptrdiff_t>(start), shape.end());
      turned.insert(turned.end(), shape.begin(),
                    shape.begin() + static_cast<std::ptrdiff_t>(start));
      for (const bool winding : {false, true}) {
        const auto polygon = rings({turned});
        if (winding)
          polygon->set_fill_rule(enum_fill_rule_winding);
        std::vector<Point_2D> points;
        for (const int lanes : {8, 4, 2}) {
          Operator_label_point_local::limit_lanes(lanes);
          points.push_back(label(polygon));
        }
        for (std::size_t k = 1; k < points.size(); ++k) {
          SCOPED_TRACE(testing::Message() << "shape " << s << " from vertex " << start
                                          << (winding ? ", winding" : "") << ", path " << k);
          EXPECT_EQ(hex(points[0].x), hex(points[k].x));
          EXPECT_EQ(hex(points[0].y), hex(points[k].y));
        }
      }
    }
  }
  if (const char* lanes = std::getenv("GAVLIN_LABEL_POINT_LANES"))
    Operator_label_point_local::limit_lanes(std::atoi(lanes));
  else
    Operator_label_point_local::limit_lanes(8);
}
