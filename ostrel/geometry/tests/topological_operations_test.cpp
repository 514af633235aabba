// The overlay engine's set operations: which operation answers without a
// graph, which dimension each pair of inputs gives, the point forms, and the
// areas of random polygon pairs against GEOS's overlay (committed fixture).
#include "overlay/topological_operations.h"

#include "csv_fixture.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "polygon_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if GAVLIN_HAVE_GEOS
#include "geos_handles.h"
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Ops = Topological_operations;

namespace {

// A clockwise axis-aligned square.
std::shared_ptr<Polygon> square(double x0, double y0, double x1, double y1)
{
  return polygon({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}});
}

std::shared_ptr<Polyline> polyline(const std::vector<Point_2D>& path)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(path.data(), static_cast<int>(path.size()), false);
  return g;
}

std::shared_ptr<Multi_point> multi_point(const std::vector<Point_2D>& points)
{
  return std::make_shared<Multi_point>(points.data(), static_cast<int>(points.size()));
}

const std::shared_ptr<Spatial_reference> no_sr;

// A measure of a result by its dimension: point count, length or area.
double measure(const Geom& g)
{
  switch (g.get_dimension()) {
  case 0:
    return g.get_geometry_type() == Geom::enum_point
               ? (g.is_empty() ? 0 : 1)
               : static_cast<const Multi_point&>(g).get_point_count();
  case 1:
    return g.calculate_length_2D();
  default:
    return g.calculate_area_2D();
  }
}

} // namespace

// Each operation on each pair of dimensions: the type of the result and its
// size (points, length or area).
TEST(Topological_operations, dimension_pairs_and_result_kinds)
{
  const auto a2 = square(0, 0, 2, 2), b2 = square(1, 1, 3, 3);
  const auto a1 = polyline({{-1, 1}, {4, 1}}), b1 = polyline({{1, -1}, {1, 1.5}, {3, 1.5}});
  const auto a0 = multi_point({{1, 1}, {0.5, 0.5}, {5, 5}}), b0 = multi_point({{1, 1}, {9, 9}});
  struct Case {
    const char* name;
    std::shared_ptr<Geom> result;
    Geom::Geometry_type type;
    double size;
  };
  const std::vector<Case> cases = {
      {"area | area", Ops::dissolve(a2, b2, no_sr, nullptr), Geom::enum_polygon, 7},
      {"area & area", Ops::intersection(a2, b2, no_sr, nullptr), Geom::enum_polygon, 1},
      {"area - area", Ops::difference(a2, b2, no_sr, nullptr), Geom::enum_polygon, 3},
      {"area ^ area", Ops::symmetric_difference(a2, b2, no_sr, nullptr), Geom::enum_polygon, 6},
      {"line | line", Ops::dissolve(a1, b1, no_sr, nullptr), Geom::enum_polyline, 5 + 2.5 + 2},
      // Lines that only cross share no edge: the crossing is a point, which
      // only the every-dimension form reports.
      {"line & line", Ops::intersection(a1, b1, no_sr, nullptr), Geom::enum_polyline, 0},
      {"line & line, points", Ops::intersection_ex(a1, b1, no_sr, nullptr)[0],
       Geom::enum_multi_point, 1},
      {"line & overlapping line",
       Ops::intersection(a1, polyline({{0, 1}, {2, 1}, {2, 4}}), no_sr, nullptr),
       Geom::enum_polyline, 2},
      {"line - line", Ops::difference(a1, b1, no_sr, nullptr), Geom::enum_polyline, 5},
      {"line ^ line", Ops::symmetric_difference(a1, b1, no_sr, nullptr), Geom::enum_polyline, 9.5},
      // A line against an area: the part inside it, boundary included.
      {"line & area", Ops::intersection(a1, a2, no_sr, nullptr), Geom::enum_polyline, 2},
      {"area & line", Ops::intersection(a2, b1, no_sr, nullptr), Geom::enum_polyline, 1.5 + 1},
      {"line - area", Ops::difference(b1, a2, no_sr, nullptr), Geom::enum_polyline, 1 + 1},
      // The higher dimension wins a union or symmetric difference.
      {"area | line", Ops::dissolve(a2, a1, no_sr, nullptr), Geom::enum_polygon, 4},
      {"line ^ area", Ops::symmetric_difference(a1, a2, no_sr, nullptr), Geom::enum_polygon, 4},
      {"area - line", Ops::difference(a2, a1, no_sr, nullptr), Geom::enum_polygon, 4},
      {"points | points", Ops::dissolve(a0, b0, no_sr, nullptr), Geom::enum_multi_point, 4},
      {"points & points", Ops::intersection(a0, b0, no_sr, nullptr), Geom::enum_multi_point, 1},
      {"points - points", Ops::difference(a0, b0, no_sr, nullptr), Geom::enum_multi_point, 2},
      {"points ^ points", Ops::symmetric_difference(a0, b0, no_sr, nullptr), Geom::enum_multi_point,
       3},
      {"points & area", Ops::intersection(a0, a2, no_sr, nullptr), Geom::enum_multi_point, 2},
      {"area & points", Ops::intersection(a2, a0, no_sr, nullptr), Geom::enum_multi_point, 2},
      {"points - area", Ops::difference(a0, a2, no_sr, nullptr), Geom::enum_multi_point, 1},
      {"points & line", Ops::intersection(a0, a1, no_sr, nullptr), Geom::enum_multi_point, 1},
      {"envelope & area",
       Ops::intersection(std::make_shared<Envelope>(0, 0, 2, 2), b2, no_sr, nullptr),
       Geom::enum_polygon, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.result);
    EXPECT_EQ(c.result->get_geometry_type(), c.type);
    EXPECT_NEAR(measure(*c.result), c.size, 1e-12);
  }
}

TEST(Topological_operations, overlapping_squares_are_marked_strongly_simple)
{
  auto r = Ops::intersection(square(0, 0, 2, 2), square(1, 1, 3, 3), no_sr, nullptr);
  ASSERT_EQ(r->get_geometry_type(), Geom::enum_polygon);
  EXPECT_EQ(r->calculate_area_2D(), 1.0);
  double stored = 0;
  EXPECT_EQ(
      static_cast<const Multi_vertex_geometry_impl&>(*r->get_impl_()).get_is_simple(0.0, stored),
      2);
  // A union leaves one ring round both, a hole stays after its ring.
  auto u = std::static_pointer_cast<Polygon>(
      Ops::dissolve(square(0, 0, 4, 4),
                    polygon({{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{5, 5}, {5, 6}, {6, 6}, {6, 5}}}),
                    no_sr, nullptr));
  EXPECT_EQ(u->calculate_area_2D(), 17.0);
  ASSERT_EQ(u->get_path_count(), 2);
  auto d = std::static_pointer_cast<Polygon>(
      Ops::difference(square(0, 0, 4, 4), square(1, 1, 3, 3), no_sr, nullptr));
  ASSERT_EQ(d->get_path_count(), 2);
  EXPECT_GT(d->calculate_ring_area_2D(0), 0);
  EXPECT_LT(d->calculate_ring_area_2D(1), 0);
  EXPECT_EQ(d->calculate_area_2D(), 12.0);
}

// Input areas count by the even-odd rule whatever their rings look like:
// where rings overlap they cancel, a ring's orientation does not decide,
// a spike encloses nothing. A square round every case shows the area each
// input stands for.
TEST(Topological_operations, input_areas_count_by_the_even_odd_rule)
{
  const auto around = square(-1, -1, 7, 8);
  const double around_area = 72;
  struct Case {
    const char* name;
    std::shared_ptr<Polygon> input;
    double area;
  };
  const Case cases[] = {
      {"a lone counterclockwise ring", polygon({ccw(0, 0, 4, 4)}), 16},
      {"two overlapping rings", polygon({cw(0, 0, 4, 4), cw(2, 2, 6, 6)}), 24},
      {"a spike out of a ring", polygon({{{0, 0}, {0, 4}, {2, 4}, {2, 7}, {2, 4}, {4, 4}, {4, 0}}}),
       16},
      {"a ring crossing itself", polygon({{{0, 0}, {0, 4}, {4, 0}, {4, 4}}}), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = Ops::intersection(c.input, around, no_sr, nullptr);
    ASSERT_EQ(in->get_geometry_type(), Geom::enum_polygon);
    EXPECT_NEAR(in->calculate_area_2D(), c.area, 1e-12);
    EXPECT_EQ(hole_count(static_cast<const Polygon&>(*in)), 0);
    EXPECT_NEAR(Ops::difference(around, c.input, no_sr, nullptr)->calculate_area_2D(),
                around_area - c.area, 1e-12);
    const auto partner = square(3, 3, 9, 9);
    EXPECT_NEAR(Ops::dissolve(c.input, partner, no_sr, nullptr)->calculate_area_2D(),
                c.area + 36 -
                    Ops::intersection(c.input, partner, no_sr, nullptr)->calculate_area_2D(),
                1e-12);
  }
}

TEST(Topological_operations, every_dimension_of_an_intersection)
{
  // Sharing a corner: a one-point multipoint, nothing else.
  auto corner = Ops::intersection_ex(square(0, 0, 1, 1), square(1, 1, 2, 2), no_sr, nullptr);
  ASSERT_EQ(corner.size(), 3u);
  ASSERT_TRUE(corner[0] && corner[1] && corner[2]);
  EXPECT_EQ(corner[0]->get_geometry_type(), Geom::enum_multi_point);
  ASSERT_EQ(static_cast<const Multi_point&>(*corner[0]).get_point_count(), 1);
  EXPECT_EQ(static_cast<const Multi_point&>(*corner[0]).get_xy(0), Point_2D(1, 1));
  EXPECT_TRUE(corner[1]->is_empty());
  EXPECT_EQ(corner[1]->get_geometry_type(), Geom::enum_polyline);
  EXPECT_TRUE(corner[2]->is_empty());
  EXPECT_EQ(corner[2]->get_geometry_type(), Geom::enum_polygon);
  // Sharing an edge: the edge is the line entry, its ends are not points.
  auto edge = Ops::intersection_ex(square(0, 0, 1, 1), square(1, 0, 2, 1), no_sr, nullptr);
  EXPECT_EQ(edge[1]->calculate_length_2D(), 1.0);
  EXPECT_TRUE(edge[0]->is_empty());
  EXPECT_TRUE(edge[2]->is_empty());
  // Edges apart by a few units in the last place touch within the
  // tolerance: the every-dimension form keeps the touch as its line entry,
  // the plain intersection of two areas is an area and has no line part.
  const double x = std::nextafter(std::nextafter(1.0, 2.0), 2.0);
  auto near_edge = Ops::intersection_ex(square(0, 0, 1, 1), square(x, 0, 2, 1), no_sr, nullptr);
  EXPECT_NEAR(near_edge[1]->calculate_length_2D(), 1.0, 1e-12);
  EXPECT_TRUE(near_edge[0]->is_empty());
  EXPECT_TRUE(near_edge[2]->is_empty());
  auto plain = Ops::intersection(square(0, 0, 1, 1), square(x, 0, 2, 1), no_sr, nullptr);
  EXPECT_EQ(plain->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(plain->is_empty());
  // Apart: only the lower dimension's entry, empty.
  auto apart =
      Ops::intersection_ex(polyline({{10, 10}, {11, 11}}), square(0, 0, 1, 1), no_sr, nullptr);
  EXPECT_FALSE(apart[0]);
  ASSERT_TRUE(apart[1]);
  EXPECT_TRUE(apart[1]->is_empty());
  EXPECT_FALSE(apart[2]);
}

TEST(Topological_operations, answers_without_a_graph)
{
  const auto a = square(0, 0, 1, 1);
  // Farther apart than 2√2 tolerances: an empty geometry of the lower
  // dimension. The tolerance of these small coordinates is tiny, so any
  // visible gap will do.
  auto line = polyline({{1.001, 0}, {1.001, 1}});
  auto r = Ops::intersection(line, a, no_sr, nullptr);
  EXPECT_EQ(r->get_geometry_type(), Geom::enum_polyline);
  EXPECT_TRUE(r->is_empty());
  // Envelope-disjoint polygons unite as A's rings then B's.
  auto b = square(5, 5, 7, 8);
  auto u = std::static_pointer_cast<Polygon>(Ops::dissolve(a, b, no_sr, nullptr));
  ASSERT_EQ(u->get_path_count(), 2);
  EXPECT_EQ(u->get_xy(0), Point_2D(0, 0));
  EXPECT_EQ(u->get_xy(4), Point_2D(5, 5));
  // A difference with a disjoint operand returns A converted.
  auto envelope = std::make_shared<Envelope>(0, 0, 1, 1);
  auto d = Ops::difference(envelope, b, no_sr, nullptr);
  EXPECT_EQ(d->get_geometry_type(), Geom::enum_polygon);
  EXPECT_EQ(d->calculate_area_2D(), 1.0);
  EXPECT_EQ(Ops::difference(a, b, no_sr, nullptr), a);
  EXPECT_EQ(Ops::difference(a, std::make_shared<Polygon>(), no_sr, nullptr), a);
  EXPECT_EQ(Ops::dissolve(a, line, no_sr, nullptr), a);
  EXPECT_EQ(Ops::symmetric_difference(std::make_shared<Polygon>(), b, no_sr, nullptr), b);
}

TEST(Topological_operations, points_against_lines_and_areas)
{
  const auto area = square(0, 0, 10, 10);
  const auto line = polyline({{0, 0}, {10, 10}});
  auto inside = std::make_shared<Point>(5, 3), outside = std::make_shared<Point>(15, 5);
  auto on_edge = std::make_shared<Point>(10, 4);
  // A point strictly inside an area shares no cluster with it; the point
  // tests must still find it there.
  EXPECT_EQ(Ops::intersection(inside, area, no_sr, nullptr), inside);
  auto gone = Ops::difference(inside, area, no_sr, nullptr);
  EXPECT_EQ(gone->get_geometry_type(), Geom::enum_point);
  EXPECT_TRUE(gone->is_empty());
  EXPECT_EQ(Ops::difference(on_edge, area, no_sr, nullptr)->is_empty(), true);
  EXPECT_EQ(Ops::intersection(on_edge, area, no_sr, nullptr), on_edge);
  // A point minus an area that does not cover it is a Point, the same one.
  auto kept = Ops::difference(std::make_shared<Point>(12, 5), square(0, 0, 20, 1), no_sr, nullptr);
  EXPECT_EQ(kept->get_geometry_type(), Geom::enum_point);
  EXPECT_FALSE(kept->is_empty());
  auto away = Ops::difference(outside, area, no_sr, nullptr);
  EXPECT_EQ(away->get_geometry_type(), Geom::enum_point);
  EXPECT_EQ(static_cast<const Point&>(*away).get_xy(), Point_2D(15, 5));
  // On a line.
  EXPECT_EQ(Ops::intersection(std::make_shared<Point>(2, 2), line, no_sr, nullptr)->is_empty(),
            false);
  EXPECT_EQ(Ops::intersection(inside, line, no_sr, nullptr)->is_empty(), true);
  // The polygon first: the points of B as a multipoint.
  auto swapped = Ops::intersection(area, inside, no_sr, nullptr);
  EXPECT_EQ(swapped->get_geometry_type(), Geom::enum_multi_point);
  EXPECT_EQ(measure(*swapped), 1);

  // Multipoints keep their order; nothing removed is the same object.
  auto points = multi_point({{1, 1}, {20, 20}, {2, 2}, {5, 5}, {30, 1}, {3, 3}});
  auto in = std::static_pointer_cast<Multi_point>(Ops::intersection(points, area, no_sr, nullptr));
  ASSERT_EQ(in->get_point_count(), 4);
  EXPECT_EQ(in->get_xy(3), Point_2D(3, 3));
  auto out = std::static_pointer_cast<Multi_point>(Ops::difference(points, area, no_sr, nullptr));
  ASSERT_EQ(out->get_point_count(), 2);
  EXPECT_EQ(out->get_xy(0), Point_2D(20, 20));
  EXPECT_EQ(out->get_xy(1), Point_2D(30, 1));
  auto all_in = multi_point({{1, 1}, {2, 2}});
  EXPECT_EQ(Ops::intersection(all_in, area, 0.0), all_in);
  auto far = multi_point({{-1, 1}, {-2, 2}});
  EXPECT_EQ(Ops::difference(far, area, 0.0), far);
  EXPECT_TRUE(Ops::intersection(far, area, 0.0)->is_empty());

  // Two points, with the caller's tolerance.
  auto p = std::make_shared<Point>(1, 1), q = std::make_shared<Point>(1.05, 1);
  EXPECT_TRUE(Ops::intersection(p, q, 0.01)->is_empty());
  EXPECT_FALSE(Ops::intersection(p, q, 0.1)->is_empty());
  EXPECT_EQ(Ops::difference(p, q, 0.01), p);
  EXPECT_TRUE(Ops::difference(p, q, 0.1)->is_empty());
  EXPECT_EQ(Ops::difference(p, std::make_shared<Point>(), 0.1), p);
  EXPECT_THROW(Ops::intersection(p, std::static_pointer_cast<Geom>(q), 0.1),
               Common::Internal_error_exception);
}

TEST(Topological_operations, graph_layer_refuses_mixed_dimensions)
{
  auto shape = std::make_shared<Edit_shape>();
  const int a = shape->add_geometry(*square(0, 0, 2, 2));
  const int b = shape->add_geometry(*polyline({{-1, 1}, {3, 1}}));
  Topological_operations ops;
  ops.set_edit_shape_crack_and_cluster(shape, 1e-9, nullptr);
  EXPECT_EQ(ops.dissolve(a, b), a);
  EXPECT_EQ(ops.difference(a, b), a);
  EXPECT_THROW(ops.symmetric_difference(a, b), Common::Internal_error_exception);
  EXPECT_THROW(ops.symmetric_difference(b, a), Common::Internal_error_exception);
  // The line inside the square and on its sides: 2 long.
  const int inside = ops.intersection(a, b);
  EXPECT_EQ(shape->get_geometry_type(inside), Geom::enum_polyline);
  EXPECT_EQ(shape->get_geometry(inside)->calculate_length_2D(), 2.0);
  const int outside = ops.difference(b, a);
  EXPECT_EQ(shape->get_geometry(outside)->calculate_length_2D(), 2.0);
  EXPECT_EQ(shape->get_geometry(ops.extract_shape(a))->calculate_area_2D(), 4.0);
}

namespace {

std::shared_ptr<Polygon> parse_rings(const std::string& text)
{
  auto g = std::make_shared<Polygon>();
  std::stringstream rings(text);
  std::string ring;
  while (std::getline(rings, ring, '|')) {
    std::vector<Point_2D> points;
    std::stringstream vertices(ring);
    std::string vertex;
    while (std::getline(vertices, vertex, ';')) {
      char* end = nullptr;
      const double x = std::strtod(vertex.c_str(), &end);
      points.emplace_back(x, std::strtod(end, nullptr));
    }
    g->add_path(points.data(), static_cast<int>(points.size()), true);
  }
  return g;
}

} // namespace

// Random polygon pairs on an integer grid, GEOS's overlay areas committed
// beside them (tools/gen_overlay_fixtures.cpp): the areas must agree.
TEST(Topological_operations, areas_match_the_reference_overlay)
{
  const auto rows = csv_fixture::read("overlay_reference.csv");
  ASSERT_EQ(rows.size(), 80u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 8u);
    const auto a = parse_rings(row[0]), b = parse_rings(row[1]);
    const double area_a = std::stod(row[2]), area_b = std::stod(row[3]);
    ASSERT_NEAR(a->calculate_area_2D(), area_a, 1e-9);
    ASSERT_NEAR(b->calculate_area_2D(), area_b, 1e-9);
    const double bound = 1e-9 * (area_a + area_b);
    EXPECT_NEAR(Ops::intersection(a, b, no_sr, nullptr)->calculate_area_2D(), std::stod(row[4]),
                bound);
    EXPECT_NEAR(Ops::dissolve(a, b, no_sr, nullptr)->calculate_area_2D(), std::stod(row[5]), bound);
    EXPECT_NEAR(Ops::difference(a, b, no_sr, nullptr)->calculate_area_2D(), std::stod(row[6]),
                bound);
    EXPECT_NEAR(Ops::symmetric_difference(a, b, no_sr, nullptr)->calculate_area_2D(),
                std::stod(row[7]), bound);
  }
}

#if GAVLIN_HAVE_GEOS
namespace {

// Each ring as a GEOS polygon, combined by symmetric difference so that the
// order of the rings does not matter; null when GEOS refuses one.
GEOSGeometry* to_geos(GEOSContextHandle_t h, const Polygon& g)
{
  GEOSGeometry* acc = GEOSGeom_createEmptyPolygon_r(h);
  for (int p = 0; p < g.get_path_count() && acc != nullptr; ++p) {
    const int s = g.get_path_start(p), e = g.get_path_end(p);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(e - s + 1), 2);
    for (int i = s; i <= e; ++i)
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i - s), g.get_xy(i < e ? i : s).x,
                           g.get_xy(i < e ? i : s).y);
    GEOSGeometry* ring =
        GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    GEOSGeometry* next = GEOSSymDifference_r(h, acc, ring);
    GEOSGeom_destroy_r(h, acc);
    GEOSGeom_destroy_r(h, ring);
    acc = next;
  }
  return acc;
}

} // namespace

// The fixture's results as geometries: GEOS finds them valid and the same
// point set as its own overlay.
TEST(Topological_operations, results_are_valid_and_equal_to_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  const auto rows = csv_fixture::read("overlay_reference.csv");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    const auto a = parse_rings(rows[i][0]), b = parse_rings(rows[i][1]);
    const Geos_geometry ga{h, to_geos(h, *a)}, gb{h, to_geos(h, *b)};
    ASSERT_TRUE(ga.g && gb.g);
    struct Op {
      char name;
      std::shared_ptr<Geom> ours;
      GEOSGeometry* theirs;
    };
    const Op ops[] = {
        {'&', Ops::intersection(a, b, no_sr, nullptr), GEOSIntersection_r(h, ga.g, gb.g)},
        {'|', Ops::dissolve(a, b, no_sr, nullptr), GEOSUnion_r(h, ga.g, gb.g)},
        {'-', Ops::difference(a, b, no_sr, nullptr), GEOSDifference_r(h, ga.g, gb.g)},
        {'^', Ops::symmetric_difference(a, b, no_sr, nullptr), GEOSSymDifference_r(h, ga.g, gb.g)},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      const Geos_geometry theirs{h, op.theirs};
      ASSERT_EQ(op.ours->get_geometry_type(), Geom::enum_polygon);
      const Geos_geometry ours{h, to_geos(h, static_cast<const Polygon&>(*op.ours))};
      ASSERT_NE(ours.g, nullptr);
      EXPECT_EQ(GEOSisValid_r(h, ours.g), 1);
      const Geos_geometry diff{h, GEOSSymDifference_r(h, ours.g, theirs.g)};
      double area = 0;
      GEOSArea_r(h, diff.g, &area);
      EXPECT_LE(area, 1e-9 * (a->calculate_area_2D() + b->calculate_area_2D()));
    }
  }
}
#else
TEST(Topological_operations, geos_oracle)
{
  GTEST_SKIP() << "GEOS not found: the overlays are not compared with GEOS";
}
#endif
