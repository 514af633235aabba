// The cut operator: the order and content of its results for polylines and
// polygons, what gives no result, and random polygons cut by lines against
// GEOS's intersections with the half-planes on either side.
#include "geometry/operators/operator_cut.h"

#include "geometry/envelope_2d.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "../csv_fixture.h"
#include "../polygon_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if GAVLIN_HAVE_GEOS
#include "../geos_handles.h"
#include "geometry/operators/operator_wkt.h"
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

Polyline line(const std::vector<Point_2D>& points)
{
  Polyline g;
  g.add_path(points.data(), static_cast<int>(points.size()), true);
  return g;
}

std::vector<std::shared_ptr<Geom>> cut(const Geom& cuttee, const Polyline& cutter,
                                       bool consider_touch = false)
{
  const auto cursor =
      Operator_cut::local()->execute(consider_touch, cuttee, cutter, nullptr, nullptr);
  std::vector<std::shared_ptr<Geom>> out;
  while (auto g = cursor->next()) {
    EXPECT_EQ(cursor->get_geometry_ID(), 0);
    out.push_back(g);
  }
  EXPECT_EQ(cursor->next(), nullptr); // and stays at the end
  return out;
}

double xmax(const Geom& g)
{
  Envelope_2D e;
  g.query_envelope(e);
  return e.xmax;
}

double xmin(const Geom& g)
{
  Envelope_2D e;
  g.query_envelope(e);
  return e.xmin;
}

std::shared_ptr<Polygon> square(double x0, double y0, double x1, double y1)
{
  return polygon({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}});
}

} // namespace

TEST(Operator_cut, registered_under_its_type)
{
  const auto op = Operator_cut::local();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->get_operator_type(), Operator::Type_cut);
}

TEST(Operator_cut, polygon_results_are_left_then_right)
{
  const Polyline up = line({{5, -1}, {5, 11}});
  auto r = cut(*square(0, 0, 10, 10), up);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(r[0]->calculate_area_2D(), 50);
  EXPECT_DOUBLE_EQ(r[1]->calculate_area_2D(), 50);
  EXPECT_LE(xmax(*r[0]), 5); // left of an upward cutter is the west
  EXPECT_GE(xmin(*r[1]), 5);

  // Holes come back into the pieces.
  const auto holed =
      polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
  r = cut(*holed, up);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(r[0]->calculate_area_2D(), 32);
  EXPECT_DOUBLE_EQ(r[1]->calculate_area_2D(), 32);

  // A cutter ending inside leaves the polygon whole: nothing.
  EXPECT_TRUE(cut(*square(0, 0, 10, 10), line({{5, -1}, {5, 5}})).empty());
  EXPECT_TRUE(cut(*square(0, 0, 10, 10), line({{20, -1}, {20, 11}})).empty());
}

TEST(Operator_cut, polyline_results)
{
  const Polyline along_x = line({{0, 0}, {10, 0}});
  // Crossing upward: the part above is left.
  auto r = cut(line({{5, -5}, {5, 5}}), along_x);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(r[0]->calculate_length_2D(), 5);
  EXPECT_DOUBLE_EQ(r[1]->calculate_length_2D(), 5);
  Envelope_2D e;
  r[0]->query_envelope(e);
  EXPECT_EQ(e.ymin, 0);

  // A touch cuts only when asked to; both pieces then lie left.
  const Polyline touching = line({{4, 5}, {5, 0}, {6, 5}});
  EXPECT_TRUE(cut(touching, along_x, false).empty());
  r = cut(touching, along_x, true);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(static_cast<const Multi_path&>(*r[0]).get_path_count(), 2);
  EXPECT_TRUE(r[1]->is_empty());

  // Paths the cutter does not reach come last, once something was cut.
  Polyline two = line({{5, -5}, {5, 5}});
  const Point_2D far[] = {{20, 5}, {30, 5}};
  two.add_path(far, 2, true);
  r = cut(two, along_x);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_DOUBLE_EQ(r[2]->calculate_length_2D(), 10);

  // Neither a polyline nor a polygon: nothing.
  EXPECT_TRUE(cut(Point(5, 0), along_x).empty());
}

// A walk along a cutter that bends back on itself and overlaps the first
// segment of the cuttee, turned by a few angles so that the overlap and the
// cutter beyond it are straight only but for a rounding: the pieces are
// those of the unturned walk, the overlap once on the right and the rest
// without a side. The point where the overlap starts was taken again after
// the overlap and the overlap came back twice, so the pieces were longer
// than the cuttee.
TEST(Operator_cut, polyline_overlap_turned_by_a_rounding_comes_back_once)
{
  const struct {
    const char* name;
    std::vector<Point_2D> cuttee, cutter;
  } cases[] = {
      {"unturned", {{1, 0}, {3, 0}, {2, 2}}, {{1, 1}, {0, -1}, {5, 0}, {-5, 0}, {-5, 3}}},
      {"turned by 0.3",
       {{0.955336489125606, 0.29552020666133955},
        {2.866009467376818, 0.8865606199840186},
        {1.3196325649285328, 2.501713391573891}},
       {{0.6598162824642664, 1.2508566957869456},
        {0.29552020666133955, -0.955336489125606},
        {4.77668244562803, 1.4776010333066978},
        {-4.77668244562803, -1.4776010333066978},
        {-5.663243065612049, 1.3884084340701204}}},
      {"turned by 0.7",
       {{0.7648421872844885, 0.644217687237691},
        {2.2945265618534654, 1.932653061713073},
        {0.24124900009359496, 2.8181197490443592}},
       {{0.12062450004679748, 1.4090598745221796},
        {0.644217687237691, -0.7648421872844885},
        {3.8242109364224426, 3.221088436188455},
        {-3.8242109364224426, -3.221088436188455},
        {-5.756863998135516, -0.9265618743349897}}},
      {"turned by 2.5",
       {{-0.8011436155469337, 0.5984721441039565},
        {-2.403430846640801, 1.7954164323118698},
        {-2.7992315193017805, -0.4053429428859543}},
       {{-1.3996157596508902, -0.20267147144297715},
        {0.5984721441039565, 0.8011436155469337},
        {-4.005718077734668, 2.9923607205197826},
        {4.005718077734668, -2.9923607205197826},
        {2.2103016454227986, -5.395791567160584}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Polyline cuttee = line(c.cuttee);
    const auto r = cut(cuttee, line(c.cutter));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0]->is_empty());
    EXPECT_NEAR(r[1]->calculate_length_2D(), 2, 1e-12);
    EXPECT_NEAR(r[2]->calculate_length_2D(), std::sqrt(5.0), 1e-12);
    // Where touches cut too, the sides may differ by the rounding, but
    // every stretch of the cuttee comes back once.
    double total = 0;
    for (const auto& piece : cut(cuttee, line(c.cutter), true))
      total += piece->calculate_length_2D();
    EXPECT_NEAR(total, cuttee.calculate_length_2D(), 1e-12);
  }
}

// An empty cuttee or cutter cuts nothing, whatever the other is: the
// polygon cases threw an index error from the topology graph.
TEST(Operator_cut, empty_inputs_give_nothing)
{
  const Polyline empty_line;
  const Polygon empty_polygon;
  const Polyline across = line({{5, -1}, {5, 11}});
  const Polyline along = line({{0, 5}, {10, 5}});
  const auto whole = square(0, 0, 10, 10);
  const auto holed =
      polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
  const struct {
    const char* name;
    const Geom& cuttee;
    const Polyline& cutter;
  } cases[] = {
      {"empty polygon, empty cutter", empty_polygon, empty_line},
      {"empty polygon, crossing cutter", empty_polygon, across},
      {"square, empty cutter", *whole, empty_line},
      {"holed square, empty cutter", *holed, empty_line},
      {"empty polyline, crossing cutter", empty_line, across},
      {"polyline, empty cutter", along, empty_line},
  };
  for (const auto& c : cases)
    for (bool touch : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (touch ? ", touches cut" : ""));
      EXPECT_TRUE(cut(c.cuttee, c.cutter, touch).empty());
    }
}

#if GAVLIN_HAVE_GEOS
namespace {

std::shared_ptr<Polygon> parse_rings(const std::string& text)
{
  std::vector<std::vector<Point_2D>> rings;
  std::stringstream all(text);
  std::string ring;
  while (std::getline(all, ring, '|')) {
    rings.emplace_back();
    std::stringstream vertices(ring);
    std::string vertex;
    while (std::getline(vertices, vertex, ';')) {
      char* end = nullptr;
      const double x = std::strtod(vertex.c_str(), &end);
      rings.back().emplace_back(x, std::strtod(end, nullptr));
    }
  }
  return polygon(rings);
}

// The area of the GEOS intersection of g with the polygon given as WKT.
double geos_area_within(GEOSContextHandle_t h, const Geom& g, const std::string& half_plane)
{
  const std::string text = Operator_export_to_WKT::local()->execute(0, g, nullptr);
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  Geos_geometry a{h, GEOSWKTReader_read_r(h, reader, text.c_str())};
  Geos_geometry b{h, GEOSWKTReader_read_r(h, reader, half_plane.c_str())};
  GEOSWKTReader_destroy_r(h, reader);
  Geos_geometry both{h, GEOSIntersection_r(h, a.g, b.g)};
  double area = 0;
  GEOSArea_r(h, both.g, &area);
  return area;
}

} // namespace

// Random polygons (holes among them) cut by a line through them: the left
// result is GEOS's part of the polygon in the left half-plane, the right one
// the part in the right half-plane.
TEST(Operator_cut, polygon_pieces_match_geos_half_planes)
{
  Geos_context context;
  const auto rows = csv_fixture::read("overlay_reference.csv");
  ASSERT_GE(rows.size(), 20u);
  struct Cutter_line {
    Point_2D from, to;
    const char *left, *right; // the half-planes as WKT
  } lines[] = {
      {{0.5, -100},
       {0.5, 100},
       "POLYGON ((-1000 -1000, -1000 1000, 0.5 1000, 0.5 -1000, -1000 -1000))",
       "POLYGON ((0.5 -1000, 0.5 1000, 1000 1000, 1000 -1000, 0.5 -1000))"},
      {{100, 100.5},
       {-100, -99.5},
       "POLYGON ((-1000 -999.5, 1000 1000.5, 1000 -1000, -1000 -999.5))",
       "POLYGON ((-1000 -999.5, -1000 1000, 1000 1000.5, -1000 -999.5))"},
  };
  for (std::size_t i = 0; i < 20; ++i) {
    const auto p = parse_rings(rows[i][0]);
    const double total = p->calculate_area_2D();
    for (const Cutter_line& c : lines) {
      SCOPED_TRACE(rows[i][0]);
      const auto r = cut(*p, line({c.from, c.to}));
      ASSERT_GE(r.size(), 2u);
      const double tol = 1e-9 * total;
      EXPECT_NEAR(r[0]->calculate_area_2D(), geos_area_within(context.h, *p, c.left), tol);
      EXPECT_NEAR(r[1]->calculate_area_2D(), geos_area_within(context.h, *p, c.right), tol);
      double sum = 0;
      for (const auto& g : r)
        sum += g->calculate_area_2D();
      EXPECT_NEAR(sum, total, tol);
    }
  }
}
#endif
