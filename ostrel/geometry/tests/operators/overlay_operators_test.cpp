// The overlay operators through the factory: the answers they give without
// a graph (same objects back, masks, empties, point reach), the union's
// binning, and the faults that lost holes or kept boundary pieces.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_geodesic_buffer.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_symmetric_difference.h"
#include "geometry/operators/operator_union.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "geometry/spatial_reference.h"

#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "operators/operator_union_local.h"
#include "overlay/topological_operations.h"

#include "../address_space_limit.h"
#include "../csv_fixture.h"
#include "../geos_handles.h"
#include "../polygon_rings.h"
#include "../thrown_message.h"
#include "../throwing_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using G = std::shared_ptr<Geom>;

namespace {

std::shared_ptr<Polyline> polyline(const std::vector<Point_2D>& path)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(path.data(), static_cast<int>(path.size()), false);
  return g;
}

std::shared_ptr<Point> point(double x, double y)
{
  return std::make_shared<Point>(x, y);
}

std::shared_ptr<Multi_point> multi_point(const std::vector<Point_2D>& pts)
{
  return std::make_shared<Multi_point>(pts.data(), static_cast<int>(pts.size()));
}

std::shared_ptr<Envelope> envelope(double x0, double y0, double x1, double y1)
{
  return std::make_shared<Envelope>(Envelope_2D(x0, y0, x1, y1));
}

// The reach within which the point operations treat two points as one.
double reach(const Geom& a, const Geom& b, bool conservative)
{
  const double t = Internal_utils::calculate_tolerance_from_geometry(
      nullptr, Internal_utils::get_merged_extent(a, b), conservative);
  return t * std::sqrt(2.0) * 1.00001;
}

G intersect(const G& a, const G& b)
{
  return Operator_intersection::local()->execute(a, b, nullptr, nullptr);
}
double measure(const Geom& g)
{
  return g.get_dimension() == 2 ? g.calculate_area_2D() : g.calculate_length_2D();
}

G unite(const G& a, const G& b)
{
  return Operator_union::local()->execute(a, b, nullptr, nullptr);
}
G subtract(const G& a, const G& b)
{
  return Operator_difference::local()->execute(a, b, nullptr, nullptr);
}
G sym_diff(const G& a, const G& b)
{
  return Operator_symmetric_difference::local()->execute(a, b, nullptr, nullptr);
}

// WKT, with ';' standing for ',' as in the CSV fixtures.
G from_wkt(std::string text)
{
  for (char& c : text)
    if (c == ';')
      c = ',';
  return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
}

std::vector<G> drain(const std::shared_ptr<Geometry_cursor>& c, std::vector<int>* ids = nullptr)
{
  std::vector<G> out;
  while (G g = c->next()) {
    out.push_back(g);
    if (ids)
      ids->push_back(c->get_geometry_ID());
  }
  return out;
}

} // namespace

// Pairs every operator answers with one of its inputs, as the same object.
TEST(Overlay_operators, answers_that_are_an_input_itself)
{
  const auto square = polygon({cw(0, 0, 10, 10)});
  const auto line = polyline({{-5, 5}, {15, 5}});
  const auto inside_line = polyline({{2, 2}, {8, 8}});
  const auto far_square = polygon({cw(100, 100, 110, 110)});
  const auto pt = point(5, 5);
  const auto empty_polygon = std::make_shared<Polygon>();
  const auto env = envelope(50, 50, 60, 60);
  Operator_intersection::local()->accelerate_geometry(*square, nullptr, Acceleration_medium);
  const auto accelerated_square = square;

  struct Case {
    const char* what;
    std::function<G()> run;
    G expected;
  };
  const Case cases[] = {
      {"raster proves the line inside", [&] { return intersect(inside_line, accelerated_square); },
       inside_line},
      {"raster proves it inside, either order",
       [&] { return intersect(accelerated_square, inside_line); }, inside_line},
      {"union of one geometry",
       [&] {
         return drain(Operator_union::local()->execute(
             std::make_shared<Simple_geometry_cursor>(G(pt)), nullptr, nullptr))[0];
       },
       pt},
      {"polygon minus a polyline", [&] { return subtract(square, line); }, square},
      {"polygon minus a point", [&] { return subtract(square, pt); }, square},
      {"polyline minus a point", [&] { return subtract(line, pt); }, line},
      {"minus something far away", [&] { return subtract(square, far_square); }, square},
      {"envelope minus something far away", [&] { return subtract(env, square); }, env},
      {"minus an empty geometry", [&] { return subtract(square, empty_polygon); }, square},
      {"empty minus anything", [&] { return subtract(empty_polygon, square); }, empty_polygon},
      {"polygon with polyline", [&] { return sym_diff(square, line); }, square},
      {"polyline with polygon", [&] { return sym_diff(line, square); }, square},
      {"polyline with a multipoint",
       [&] {
         return sym_diff(line, multi_point({{0, 0}}));
       },
       line},
      {"empty with a polygon", [&] { return sym_diff(empty_polygon, square); }, square},
      {"clip of a polygon inside",
       [&] {
         return Operator_clip::local()->execute(square, Envelope_2D(-1, -1, 11, 11), nullptr,
                                                nullptr);
       },
       square},
      {"clip of an empty geometry",
       [&] {
         return Operator_clip::local()->execute(empty_polygon, Envelope_2D(0, 0, 1, 1), nullptr,
                                                nullptr);
       },
       empty_polygon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run().get(), c.expected.get());
  }
}

// Operands nested without their boundaries meeting are answered without a
// graph: the inner one itself, an empty result, or the minuend itself. The
// answers must agree with the graph's, also where a boundary comes within
// the tolerance and the graph has to decide.
TEST(Overlay_operators, nested_operands_agree_with_the_graph)
{
  const auto donut = polygon({cw(0, 0, 100, 100), ccw(40, 40, 60, 60)});
  struct Case {
    const char* what;
    G piece;
    int same; // 1: the intersection is the piece itself; 2: so is piece minus donut
  };
  const Case cases[] = {
      {"square in the ring's body", polygon({cw(10, 10, 20, 20)}), 1},
      {"line in the ring's body", polyline({{5, 5}, {30, 35}}), 1},
      {"square in the hole", polygon({cw(45, 45, 55, 55)}), 2},
      {"square beyond the ring", polygon({cw(120, 45, 130, 55)}), 2},
      {"square across the hole's edge", polygon({cw(35, 45, 45, 55)}), 0},
      {"square on the hole's edge", polygon({cw(30, 45, 40, 55)}), 0},
      {"square a rounding off the hole's edge", polygon({cw(30, 45, 40 - 1e-13, 55)}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool piece_first : {true, false}) {
      SCOPED_TRACE(piece_first);
      const G& a = piece_first ? c.piece : G(donut);
      const G& b = piece_first ? G(donut) : c.piece;
      const G got = intersect(a, b);
      EXPECT_NEAR(measure(*got),
                  measure(*Topological_operations::intersection(a, b, nullptr, nullptr)), 1e-9);
      if (c.same == 1) {
        EXPECT_EQ(got.get(), c.piece.get());
      }
    }
    const G rest = subtract(c.piece, donut);
    EXPECT_NEAR(measure(*rest),
                measure(*Topological_operations::difference(c.piece, donut, nullptr, nullptr)),
                1e-9);
    EXPECT_EQ(rest->get_geometry_type(), c.piece->get_geometry_type());
    if (c.same == 2) {
      EXPECT_EQ(rest.get(), c.piece.get());
    }
    if (c.same == 1) {
      EXPECT_TRUE(rest->is_empty());
    }
  }
}

TEST(Operator_intersection, shortcuts_and_masks)
{
  // Two rectangles: an envelope of the overlap, with the first's attributes.
  auto a = envelope(0, 0, 10, 10);
  a->add_attribute(Vertex_description::enum_z);
  const G rect = intersect(a, envelope(5, 5, 15, 15));
  ASSERT_EQ(rect->get_geometry_type(), Geom::enum_envelope);
  Envelope_2D got;
  rect->query_envelope(got);
  EXPECT_EQ(got, Envelope_2D(5, 5, 10, 10));
  EXPECT_TRUE(rect->has_attribute(Vertex_description::enum_z));

  // Empty and disjoint operands give an empty geometry of the lower dimension.
  const auto square = polygon({cw(0, 0, 10, 10)});
  const G empty_line = intersect(square, std::make_shared<Polyline>());
  EXPECT_EQ(empty_line->get_geometry_type(), Geom::enum_polyline);
  EXPECT_TRUE(empty_line->is_empty());
  EXPECT_EQ(intersect(std::make_shared<Polygon>(), polyline({{0, 0}, {5, 5}}))->get_geometry_type(),
            Geom::enum_polyline);
  const G empty_point = intersect(multi_point({{50, 50}}), point(0, 0));
  EXPECT_EQ(empty_point->get_geometry_type(), Geom::enum_point);
  EXPECT_TRUE(empty_point->is_empty());

  // A crossing polyline is cut at the boundary by the general path.
  const G cut = intersect(polyline({{-5, 5}, {15, 5}}), square);
  EXPECT_NEAR(cut->calculate_length_2D(), 10.0, 1e-9);
  const auto accelerated = polygon({cw(0, 0, 10, 10)});
  Operator_intersection::local()->accelerate_geometry(*accelerated, nullptr, Acceleration_medium);
  EXPECT_NEAR(intersect(polyline({{-5, 5}, {15, 5}}), accelerated)->calculate_length_2D(), 10.0,
              1e-9);
  const G outside = intersect(polyline({{20, 20}, {30, 25}, {40, 20}}), accelerated);
  EXPECT_TRUE(outside->is_empty());

  // Masks: one result per requested dimension, each with the input's ID.
  const auto op = Operator_intersection::local();
  auto masked = [&](const G& in, const G& x, int mask, std::vector<int>* ids) {
    return drain(op->execute(std::make_shared<Simple_geometry_cursor>(in),
                             std::make_shared<Simple_geometry_cursor>(x), nullptr, nullptr, mask),
                 ids);
  };
  std::vector<int> ids;
  const auto seven = masked(point(1, 2), point(1, 2), 7, &ids);
  ASSERT_EQ(seven.size(), 3u);
  EXPECT_EQ(seven[0]->get_geometry_type(), Geom::enum_multi_point);
  EXPECT_EQ(static_cast<const Multi_point&>(*seven[0]).get_point_count(), 1);
  EXPECT_EQ(seven[1]->get_geometry_type(), Geom::enum_polyline);
  EXPECT_EQ(seven[2]->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(seven[1]->is_empty() && seven[2]->is_empty());
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 0}));
  const auto one = masked(point(1, 2), point(1, 2), 1, nullptr);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(static_cast<const Multi_point&>(*one[0]).get_point_count(), 1);
  const auto lines = masked(polyline({{-5, 5}, {15, 5}}), square, 2, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0]->calculate_length_2D(), 10.0, 1e-9);
  const auto areas = masked(polyline({{-5, 5}, {15, 5}}), square, 4, nullptr);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(areas[0]->is_empty());

  for (int bad : {8, 0, -2}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(thrown_message([&] { masked(point(0, 0), point(0, 0), bad, nullptr); }),
              "bad dimension mask");
  }
  // Without an intersector the cursor yields nothing.
  EXPECT_EQ(op->execute(std::make_shared<Simple_geometry_cursor>(G(square)),
                        std::make_shared<Simple_geometry_cursor>(std::vector<G>{}), nullptr,
                        nullptr, -1)
                ->next(),
            nullptr);
}

TEST(Operator_union, levels_bins_and_dimensions)
{
  const int counts[] = {1, 2, 7, 8, 31, 32};
  const int levels[] = {0, 1, 1, 2, 2, 3};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(OperatorUnionCursor::get_level_(counts[i]), levels[i]) << counts[i];
  EXPECT_EQ(OperatorUnionCursor::get_vertex_count_(Envelope(Envelope_2D(0, 0, 1, 1))), 4);
  EXPECT_EQ(OperatorUnionCursor::get_vertex_count_(Line(0, 0, 1, 1)), 2);

  const auto op = Operator_union::local();
  EXPECT_EQ(
      op->execute(std::make_shared<Simple_geometry_cursor>(std::vector<G>{}), nullptr, nullptr)
          ->next(),
      nullptr);

  // Mixed dimensions: only the polygons count, in any order.
  std::vector<G> mixed = {polyline({{0, 0}, {50, 50}}), polygon({cw(0, 0, 10, 10)}), point(30, 30),
                          polygon({cw(5, 0, 15, 10)})};
  const auto cursor =
      op->execute(std::make_shared<Simple_geometry_cursor>(std::move(mixed)), nullptr, nullptr);
  const G merged = cursor->next();
  EXPECT_NEAR(merged->calculate_area_2D(), 150.0, 1e-9);
  EXPECT_EQ(cursor->get_geometry_ID(), 0);
  EXPECT_EQ(cursor->next(), nullptr);

  const G two_points = unite(point(1, 1), point(2, 2));
  ASSERT_EQ(two_points->get_geometry_type(), Geom::enum_multi_point);
  EXPECT_EQ(static_cast<const Multi_point&>(*two_points).get_point_count(), 2);

  // 400 disjoint polylines of 25 vertices (level 2, 10000 vertices) wait
  // while input lasts; the 401st makes the bin merge on that step. The
  // merge is seen through the progress it reports.
  std::vector<G> lines;
  for (int k = 0; k < 401; ++k) {
    std::vector<Point_2D> path;
    for (int v = 0; v < 25; ++v)
      path.push_back({k * 10.0 + v * 0.1, (v % 2) * 0.1});
    lines.push_back(polyline(path));
  }
  auto counter = std::make_shared<Throw_at>(Throw_at{-1});
  Progress_tracker tracker(counter, &count_and_throw);
  const auto binning =
      op->execute(std::make_shared<Simple_geometry_cursor>(std::move(lines)), nullptr, &tracker);
  for (int k = 0; k < 400; ++k)
    EXPECT_FALSE(binning->tock());
  EXPECT_EQ(counter->calls, 0);
  EXPECT_FALSE(binning->tock());
  EXPECT_GT(counter->calls, 0);
  EXPECT_TRUE(binning->tock());
  EXPECT_NEAR(binning->next()->calculate_length_2D(), 401 * 24 * std::hypot(0.1, 0.1), 1e-6);
  EXPECT_EQ(binning->next(), nullptr);
}

// An empty operand has no dimension to give the union: the other operand
// is kept whatever its dimension (a point with an empty line used to come
// out as an empty multi-line). Two empties give an empty of the higher
// dimension. GEOS's unions are in data/union_empty_operands.tsv.
TEST(Operator_union, empty_operand_keeps_the_other)
{
  const auto rows = csv_fixture::read_rows("union_empty_operands.tsv", '\t', false);
  ASSERT_GE(rows.size(), 10u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " | " + row[1]);
    const G expected = from_wkt(row[2]);
    const G u = unite(from_wkt(row[0]), from_wkt(row[1]));
    EXPECT_EQ(u->get_dimension(), expected->get_dimension());
    EXPECT_EQ(u->is_empty(), expected->is_empty());
    if (!expected->is_empty()) {
      EXPECT_TRUE(Operator_equals::local()->execute(*u, *expected, nullptr, nullptr));
    }
  }
}

// Two small rings whose extent is 1e-160 by 1e-170: the extent's area
// underflows, and the merge's segment grid once asked for 2^30 cells
// (4.3 GB) for 128 segments. In a child with a bounded address space the
// union must come back, as the same empty result it gave with the memory.
TEST(Operator_union_DeathTest, rings_of_an_underflowing_extent_merge_in_bounded_memory)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto ring = [](double cx, double cy) {
    auto p = std::make_shared<Polygon>();
    for (int i = 0; i < 64; ++i) {
      const double t = -6.283185307179586 * i / 64;
      const Point_2D v(cx + 1e-180 * std::cos(t), cy + 1e-180 * std::sin(t));
      if (i == 0)
        p->start_path(v);
      else
        p->line_to(v);
    }
    return p;
  };
  EXPECT_EXIT(exit_under_address_space_limit([&] {
                const G u = unite(ring(0.0, 0.0), ring(1e-160, 1e-170));
                return u->get_dimension() == 2 && u->is_empty() ? 0 : 1;
              }),
              testing::ExitedWithCode(0), "");
}

// Every union used to go through a winding dissolve that dropped holes.
TEST(Operator_union, keeps_holes)
{
  const G holed =
      unite(polygon({cw(0, 0, 10, 10), ccw(2, 2, 8, 8)}), polygon({cw(50, 50, 51, 51)}));
  EXPECT_NEAR(holed->calculate_area_2D(), 65.0, 1e-9);
  EXPECT_EQ(hole_count(static_cast<const Polygon&>(*holed)), 1);
  const G two = unite(polygon({cw(0, 0, 10, 10), ccw(1, 1, 3, 3)}),
                      polygon({cw(5, 5, 15, 15), ccw(12, 12, 14, 14)}));
  EXPECT_NEAR(two->calculate_area_2D(), 167.0, 1e-9);
  EXPECT_EQ(hole_count(static_cast<const Polygon&>(*two)), 2);
}

// Rings that cross at vertices they share, exactly or to the last digits:
// 12-gons of radius 1 about (0, 0) and (1, 0) meet at two of their
// vertices. The union is both discs less their lens once, without holes
// (it came out as the symmetric difference, and empty when the shared
// vertices differed in the last digit).
TEST(Operator_union, rings_crossing_at_shared_vertices)
{
  const double pi = std::acos(-1.0);
  for (int digits : {17, 15}) {
    SCOPED_TRACE(digits);
    auto gon = [&](double cx) {
      std::vector<Point_2D> ring;
      for (int k = 12; k > 0; --k) {
        const double a = 2 * pi * k / 12;
        const double x = cx + std::cos(a), y = std::sin(a);
        const double scale = std::pow(10.0, digits - 2);
        ring.push_back(
            digits >= 17 ? Point_2D(x, y)
                         : Point_2D(std::round(x * scale) / scale, std::round(y * scale) / scale));
      }
      auto g = std::make_shared<Polygon>();
      g->add_path(ring.data(), static_cast<int>(ring.size()), true);
      return g;
    };
    const G a = gon(0), b = gon(1);
    const double lens = intersect(a, b)->calculate_area_2D();
    EXPECT_NEAR(lens, 1.1339745962, 1e-6);
    const G u = unite(a, b);
    EXPECT_NEAR(u->calculate_area_2D(), a->calculate_area_2D() + b->calculate_area_2D() - lens,
                1e-9);
    EXPECT_EQ(hole_count(static_cast<const Polygon&>(*u)), 0);
    EXPECT_NEAR(sym_diff(a, b)->calculate_area_2D(),
                a->calculate_area_2D() + b->calculate_area_2D() - 2 * lens, 1e-9);
  }
}

// Areas with long noisy boundaries that overlap in part: the union keeps
// most of both boundaries out of its merge and cracks only where they come
// near, and must give what merging every vertex gives, ring for ring and
// vertex for vertex (rings may start elsewhere and come in another order;
// a crossing cut from other pieces of the same segments may differ in its
// last digits, far inside the tolerance within which the engine takes two
// points for one).
TEST(Operator_union, noisy_boundaries_merge_as_every_vertex_does)
{
  const double pi = std::acos(-1.0);
  auto noisy = [&](double cx, double cy, double r, int n, unsigned seed, bool hole) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Point_2D> ring;
    for (int i = 0; i < n; ++i) {
      const double a = (hole ? 2.0 : -2.0) * pi * i / n;
      const double rho = r * (1.0 + 0.25 * std::sin(7.0 * a)) + 0.02 * r * u(rng);
      ring.emplace_back(cx + rho * std::cos(a), cy + rho * std::sin(a));
    }
    return ring;
  };
  struct Case {
    const char* name;
    G a, b;
  };
  const Case cases[] = {
      {"lobed rings turned against each other", polygon({noisy(0, 0, 75, 1000, 1, false)}),
       polygon({noisy(20, 10, 75, 1000, 2, false)})},
      {"fine noise, many vertices", polygon({noisy(0, 0, 75, 6000, 3, false)}),
       polygon({noisy(-15, 20, 70, 5000, 4, false)})},
      {"a holed area and one across its hole",
       polygon({noisy(0, 0, 75, 1200, 5, false), noisy(0, 0, 30, 600, 6, true)}),
       polygon({noisy(40, 0, 30, 800, 7, false)})},
      {"apart", polygon({noisy(0, 0, 10, 400, 8, false)}),
       polygon({noisy(40, 0, 10, 400, 9, false)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const G u = unite(c.a, c.b);
    // Every vertex through the winding merge at the union's tolerance, and
    // settled as the union settles its result.
    auto all = std::make_shared<Polygon>();
    all->add(static_cast<const Multi_path&>(*c.a), false);
    all->add(static_cast<const Multi_path&>(*c.b), false);
    const Envelope_2D extent = Internal_utils::get_merged_extent(*c.a, *c.b);
    const double t = Internal_utils::calculate_tolerance_from_geometry(nullptr, extent, true);
    const double same_point =
        Internal_utils::calculate_tolerance_from_geometry(nullptr, extent, false);
    const G merged = Operator_simplify::local()->execute(
        Topological_operations::planar_simplify(all, t, true, true, nullptr), nullptr, false,
        nullptr);
    ASSERT_EQ(u->get_geometry_type(), Geom::enum_polygon);
    const Polygon& got = static_cast<const Polygon&>(*u);
    const Polygon& want = static_cast<const Polygon&>(*merged);
    ASSERT_EQ(got.get_path_count(), want.get_path_count());
    EXPECT_EQ(got.get_point_count(), want.get_point_count());
    EXPECT_NEAR(got.calculate_area_2D(), want.calculate_area_2D(), 1e-9 * want.calculate_area_2D());
    for (int p = 0; p < want.get_path_count(); ++p) {
      const int n = want.get_path_size(p), a = want.get_path_start(p);
      bool matched = false;
      for (int q = 0; q < got.get_path_count() && !matched; ++q) {
        if (got.get_path_size(q) != n)
          continue;
        const int b = got.get_path_start(q);
        for (int shift = 0; shift < n && !matched; ++shift) {
          matched = true;
          for (int k = 0; k < n && matched; ++k)
            matched = Point_2D::distance(want.get_xy(a + k), got.get_xy(b + (k + shift) % n)) <=
                      same_point;
        }
      }
      EXPECT_TRUE(matched) << "ring " << p << " of " << n << " vertices has no match";
    }
  }
}

// Geodesic strips of a zigzag, one per segment, meet at the path's
// vertices with many nearly coincident round-cap vertices; the union of two
// neighbours came out empty. Every neighbouring pair, and all of them at
// once, must cover both strips and lose only their overlap once.
TEST(Operator_union, geodesic_strips_of_a_zigzag)
{
  const auto wgs84 = Spatial_reference::create(4326);
  std::vector<G> strips;
  for (int i = 0; i + 1 < 20; ++i) {
    const G segment = polyline({{i * 0.2, (i % 2) * 0.2}, {(i + 1) * 0.2, ((i + 1) % 2) * 0.2}});
    strips.push_back(Operator_geodesic_buffer::local()->execute(
        segment, wgs84, Geodetic_curve::geodesic, 5000.0, std::nan(""), false, nullptr));
    ASSERT_FALSE(strips.back()->is_empty()) << i;
  }
  const auto op = Operator_union::local();
  for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
    SCOPED_TRACE(i);
    const G& a = strips[i];
    const G& b = strips[i + 1];
    const G u = op->execute(a, b, wgs84, nullptr);
    ASSERT_EQ(u->get_geometry_type(), Geom::enum_polygon);
    const double lens =
        Operator_intersection::local()->execute(a, b, wgs84, nullptr)->calculate_area_2D();
    EXPECT_GT(lens, 0.0);
    EXPECT_NEAR(u->calculate_area_2D(), a->calculate_area_2D() + b->calculate_area_2D() - lens,
                1e-9 * u->calculate_area_2D());
    EXPECT_TRUE(subtract(a, u)->is_empty());
    EXPECT_TRUE(subtract(b, u)->is_empty());
  }
  const G all =
      op->execute(std::make_shared<Simple_geometry_cursor>(std::vector<G>(strips)), wgs84, nullptr)
          ->next();
  double total = 0;
  for (const G& s : strips)
    total += s->calculate_area_2D();
  EXPECT_GT(all->calculate_area_2D(), 0.5 * total);
  EXPECT_LT(all->calculate_area_2D(), total);
  for (const G& s : strips)
    EXPECT_TRUE(subtract(s, all)->is_empty());
}

TEST(Operator_difference, points_reach_and_boundaries)
{
  const double r = reach(*point(0, 0), *point(0, 0), true);
  ASSERT_GT(r, 0.0);
  // With both points in one place the tolerance is the envelope's; moving
  // the second point by r changes it only in the last digits, so the
  // distance is compared with the reach of the actual pair.
  const auto a = point(0, 0);
  const double exact = reach(*a, *point(r, 0), true);
  EXPECT_TRUE(subtract(a, point(exact * 0.999999, 0))->is_empty());
  EXPECT_EQ(subtract(a, point(exact * 1.01, 0)).get(), a.get());

  const auto square = polygon({cw(0, 0, 10, 10)});
  EXPECT_TRUE(subtract(point(0, 5), square)->is_empty());
  EXPECT_TRUE(subtract(point(5, 5), square)->is_empty());
  const auto off = point(20, 5);
  EXPECT_EQ(subtract(off, square).get(), off.get());
  EXPECT_TRUE(subtract(point(5, 0), polyline({{0, 0}, {10, 0}}))->is_empty());
  EXPECT_TRUE(subtract(point(5, 0), std::make_shared<Line>(0, 0, 10, 0))->is_empty());
  EXPECT_TRUE(subtract(point(5, 5), envelope(0, 0, 10, 10))->is_empty());

  const auto points = multi_point({{1, 1}, {0, 5}, {20, 20}});
  const G left = subtract(points, square);
  ASSERT_EQ(left->get_geometry_type(), Geom::enum_multi_point);
  ASSERT_EQ(static_cast<const Multi_point&>(*left).get_point_count(), 1);
  EXPECT_EQ(static_cast<const Multi_point&>(*left).get_xy(0), Point_2D(20, 20));
  const auto untouched = multi_point({{20, 20}, {30, 30}});
  EXPECT_EQ(subtract(untouched, square).get(), untouched.get());
  EXPECT_TRUE(subtract(multi_point({{1, 1}, {2, 2}}), envelope(0, 0, 10, 10))->is_empty());

  // Three minuends through one cursor; only the first subtrahend counts.
  std::vector<int> ids;
  const auto results = drain(Operator_difference::local()->execute(
                                 std::make_shared<Simple_geometry_cursor>(
                                     std::vector<G>{point(1, 1), point(20, 20), point(2, 2)}),
                                 std::make_shared<Simple_geometry_cursor>(
                                     std::vector<G>{square, polygon({cw(15, 15, 25, 25)})}),
                                 nullptr, nullptr),
                             &ids);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0]->is_empty());
  EXPECT_FALSE(results[1]->is_empty());
  EXPECT_TRUE(results[2]->is_empty());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
}

// A polyline minus an area used to keep the stretches running along the
// area's boundary.
TEST(Operator_difference, polyline_on_the_boundary_is_removed)
{
  const auto area = polygon({cw(0, 0, 10, 5)});
  EXPECT_TRUE(subtract(polyline({{0, 0}, {10, 0}}), area)->is_empty());
  EXPECT_TRUE(subtract(polyline({{0, 0}, {10, 0}}), envelope(0, 0, 10, 5))->is_empty());
  const G rest = subtract(polyline({{-5, 0}, {15, 0}}), area);
  EXPECT_NEAR(rest->calculate_length_2D(), 10.0, 1e-9);
  EXPECT_NEAR(subtract(polyline({{-5, 2}, {15, 2}}), area)->calculate_length_2D(), 10.0, 1e-9);
}

// A line closed on its first vertex, where the other line crosses it or
// ends: the run round the loop is to start there, and that start was taken
// from the edge the graph turns to at the vertex, which may be the other
// line's, so that the walk could not close and threw. The lengths are
// GEOS's; where the other line only meets the loop, the difference is the
// whole loop, from its first vertex.
TEST(Overlay_operators, closed_lines_met_at_their_first_vertex)
{
  struct Case {
    const char* a;
    const char* b;
    double intersection, union_, difference, symmetric_difference;
  };
  const Case cases[] = {
      // Crossed at the first vertex, in either direction round the loop.
      {"LINESTRING(3 0, 3 -2, 0 -1, 3 0)", "LINESTRING(2 0, 3 0, 2 -1, 2 -2, 3 -1)", 0,
       13.152982445082948, 8.3245553203367599, 13.152982445082948},
      {"LINESTRING(3 0, 0 -1, 3 -2, 3 0)", "LINESTRING(2 0, 3 0, 2 -1, 2 -2, 3 -1)", 0,
       13.152982445082948, 8.3245553203367599, 13.152982445082948},
      // The other line starts, or ends, there.
      {"LINESTRING(-3 1, 0 1, 1 -3, -1 -1, -3 1)", "LINESTRING(-3 1, -1 2, -3 2)", 0,
       17.016027852609831, 12.779959875110041, 17.016027852609831},
      {"LINESTRING(0 0, 2 0, 2 -2, 0 0)", "LINESTRING(1 -1, -1 -2, 0 0)", 0, 11.300563079745769,
       6.8284271247461898, 11.300563079745769},
      // Straight through it.
      {"LINESTRING(1 0, 2 1, 1 -2, 1 0)", "LINESTRING(-1 0, 2 0)", 0, 9.576491222541474,
       6.5764912225414749, 9.576491222541474},
      // Both closed there, sharing a stretch: the symmetric difference threw.
      {"LINESTRING(0 3, 2 2, 2 2, -1 -3, -1 0, 0 3)",
       "LINESTRING(1 1, 0 3, -2 -3, -3 2, -3 3, 1 1)", 3.1622776601683791, 30.198798638774004,
       11.067019872345091, 27.036520978605626},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    const G a = from_wkt(c.a), b = from_wkt(c.b);
    const double bound = 1e-12 * (a->calculate_length_2D() + b->calculate_length_2D());
    // Each operator on its own, so that one that throws leaves the others
    // checked.
    const auto length = [](const std::function<G()>& op) {
      try {
        return op()->calculate_length_2D();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "threw: " << e.what();
        return -1.0;
      }
    };
    EXPECT_NEAR(length([&] { return intersect(a, b); }), c.intersection, bound);
    EXPECT_NEAR(length([&] { return unite(a, b); }), c.union_, bound);
    EXPECT_NEAR(length([&] { return sym_diff(a, b); }), c.symmetric_difference, bound);
    G rest;
    EXPECT_NEAR(length([&] { return rest = subtract(a, b); }), c.difference, bound);
    if (!rest)
      continue;
    ASSERT_EQ(rest->get_geometry_type(), Geom::enum_polyline);
    if (c.intersection == 0) {
      EXPECT_EQ(static_cast<const Polyline&>(*rest).get_xy(0),
                static_cast<const Polyline&>(*a).get_xy(0));
    }
  }
}

TEST(Operator_symmetric_difference, points_and_dimensions)
{
  const auto a = point(0, 0);
  const double r = reach(*a, *point(0, 0), false);
  const G same = sym_diff(a, point(r * 0.999999, 0));
  ASSERT_EQ(same->get_geometry_type(), Geom::enum_multi_point);
  EXPECT_TRUE(same->is_empty());
  const G both = sym_diff(a, point(1, 0));
  ASSERT_EQ(static_cast<const Multi_point&>(*both).get_point_count(), 2);
  EXPECT_EQ(static_cast<const Multi_point&>(*both).get_xy(0), Point_2D(0, 0));

  // A point within reach of one of a multipoint's points removes both;
  // otherwise it is appended, whichever order the operands came in.
  const auto mp = multi_point({{0, 0}, {5, 5}});
  for (const auto& [x, y, expected] : std::vector<std::tuple<G, G, int>>{{mp, point(5, 5), 1},
                                                                         {point(5, 5), mp, 1},
                                                                         {mp, point(7, 7), 3},
                                                                         {point(70, 70), mp, 3}}) {
    const G out = sym_diff(x, y);
    ASSERT_EQ(out->get_geometry_type(), Geom::enum_multi_point);
    EXPECT_EQ(static_cast<const Multi_point&>(*out).get_point_count(), expected);
  }

  // Two empties: the higher dimension; equal dimension: the second.
  const auto empty_polygon = std::make_shared<Polygon>(),
             empty_polygon_b = std::make_shared<Polygon>();
  const auto empty_line = std::make_shared<Polyline>();
  EXPECT_EQ(sym_diff(empty_polygon, empty_line).get(), empty_polygon.get());
  EXPECT_EQ(sym_diff(empty_polygon, empty_polygon_b).get(), empty_polygon_b.get());

  // Polygon with an envelope: as two polygons.
  EXPECT_NEAR(sym_diff(polygon({cw(0, 0, 10, 10)}), envelope(5, 5, 15, 15))->calculate_area_2D(),
              150.0, 1e-9);

  // Only the first geometry of the second cursor is used.
  const auto results = drain(Operator_symmetric_difference::local()->execute(
      std::make_shared<Simple_geometry_cursor>(G(polygon({cw(0, 0, 10, 10)}))),
      std::make_shared<Simple_geometry_cursor>(
          std::vector<G>{polygon({cw(5, 0, 15, 10)}), polygon({cw(0, 0, 100, 100)})}),
      nullptr, nullptr));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(results[0]->calculate_area_2D(), 100.0, 1e-9);
}

TEST(Operator_clip, extents_ids_and_no_new_vertices)
{
  const auto op = Operator_clip::local();
  Envelope_2D nothing;
  nothing.set_empty();
  for (const G& g :
       std::vector<G>{polygon({cw(0, 0, 10, 10)}), polyline({{0, 0}, {5, 5}}), point(1, 1)}) {
    const G out = op->execute(g, nothing, nullptr, nullptr);
    EXPECT_EQ(out->get_geometry_type(), g->get_geometry_type());
    EXPECT_TRUE(out->is_empty());
  }
  const G outside_point = op->execute(point(20, 20), Envelope_2D(0, 0, 10, 10), nullptr, nullptr);
  EXPECT_EQ(outside_point->get_geometry_type(), Geom::enum_point);
  EXPECT_TRUE(outside_point->is_empty());

  // A square cut by a smaller rectangle: four corners, none added along it.
  const G cut = op->execute(polygon({cw(0, 0, 10, 10)}), Envelope_2D(2, 2, 5, 5), nullptr, nullptr);
  EXPECT_NEAR(cut->calculate_area_2D(), 9.0, 1e-12);
  EXPECT_EQ(static_cast<const Polygon&>(*cut).get_point_count(), 4);

  std::vector<int> ids;
  const auto three = drain(op->execute(std::make_shared<Simple_geometry_cursor>(
                                           std::vector<G>{point(1, 1), point(20, 20), point(3, 3)}),
                                       Envelope_2D(0, 0, 10, 10), nullptr, nullptr),
                           &ids);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_TRUE(three[1]->is_empty());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  EXPECT_THROW(
      op->execute(std::shared_ptr<Geometry_cursor>(), Envelope_2D(0, 0, 1, 1), nullptr, nullptr),
      Common::Invalid_argument_exception);
}

namespace {

// A comb hanging from (0.5, 0.5) through the bottom side, and what the
// clip to the unit square made of it before its pairing of the boundary
// pieces at a point was rewritten. Every tooth passes through (0.4, 0) and
// (0.6, 0): a tooth below the side leaves its stretch along the side
// between them, forward (0.4 to 0.6) or backward, and a spike lies on the
// side from one of them to the other and back. So each of those points
// holds about two vertices per tooth, pieces of both ways cancel there,
// and which pieces pair decides the rings.
struct Comb_case {
  const char* name;
  int teeth;
  // Of tooth i of n: 0, 1 a tooth forward, backward; 2, 3 a spike from 0.4, 0.6.
  std::function<int(int, int)> kind;
  int rings, points; // of the clip, as before the rewrite
};

std::shared_ptr<Polygon> comb_of(const Comb_case& c)
{
  auto comb = std::make_shared<Polygon>();
  comb->start_path(0.5, 0.5);
  for (int i = 0; i < c.teeth; ++i) {
    switch (c.kind(i, c.teeth)) {
    case 0:
      comb->line_to(0.2, -1.0);
      comb->line_to(0.8, -1.0);
      break;
    case 1:
      comb->line_to(0.8, -1.0);
      comb->line_to(0.2, -1.0);
      break;
    case 2:
      comb->line_to(0.4, 0.0);
      comb->line_to(0.6, 0.0);
      comb->line_to(0.4, 0.0);
      break;
    default:
      comb->line_to(0.6, 0.0);
      comb->line_to(0.4, 0.0);
      comb->line_to(0.6, 0.0);
      break;
    }
    comb->line_to(0.5, 0.5);
  }
  comb->line_to(0.9, 0.5);
  return comb;
}

} // namespace

// The pairing at a point keeps its vertices in bit sets of 64-bit words
// under a summary of 64 words: 100 teeth put more vertices at a point than
// one word holds, 5,000 more than one summary word covers. The expected
// counts are the old pairing's, read once from the code before the rewrite.
TEST(Operator_clip, boundary_pieces_of_both_ways_at_one_point_pair_as_before)
{
  const auto alternating = [](int i, int) { return i % 2; };
  const auto mixed = [](int i, int) { return (i * 7 + i / 5) % 4; };
  const auto spiky = [](int i, int) { return i % 3 < 2 ? i % 3 : 2 + i / 3 % 2; };
  // A lone piece whose only partners later at the point are spikes.
  const auto forward_then_spikes = [](int i, int n) { return i < n / 2 ? 0 : 2 + i % 2; };
  const auto spikes_then_backward = [](int i, int n) { return i < n / 2 ? 2 + i % 2 : 1; };
  const Comb_case cases[] = {
      {"teeth alternating", 100, alternating, 23, 252},
      {"teeth alternating", 5000, alternating, 725, 11322},
      {"teeth and spikes mixed", 100, mixed, 5, 262},
      {"teeth and spikes mixed", 5000, mixed, 138, 13002},
      {"a tooth each way, then a spike", 100, spiky, 22, 221},
      {"a tooth each way, then a spike", 5000, spiky, 616, 11181},
      {"forward teeth, then spikes", 100, forward_then_spikes, 5, 302},
      {"forward teeth, then spikes", 5000, forward_then_spikes, 87, 15002},
      {"spikes, then backward teeth", 100, spikes_then_backward, 4, 252},
      {"spikes, then backward teeth", 5000, spikes_then_backward, 149, 12502},
  };
  for (const Comb_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.teeth) + " teeth");
    const G out =
        Operator_clip::local()->execute(comb_of(c), Envelope_2D(0, 0, 1, 1), nullptr, nullptr);
    const auto& rings = static_cast<const Polygon&>(*out);
    EXPECT_EQ(rings.get_path_count(), c.rings);
    EXPECT_EQ(rings.get_point_count(), c.points);
  }
}

namespace {

// Area of an area, length of a line.

} // namespace

// Hand-written and random pairs against GEOS's overlays (committed table,
// tools/gen_overlay_fixtures.cpp): each operator's result has GEOS's
// measure, and so does the clip to a rectangle.
TEST(Overlay_operators, measures_match_the_reference)
{
  const auto rows = csv_fixture::read("overlay_cases.csv");
  ASSERT_GT(rows.size(), 30u);
  for (const auto& row : rows) {
    if (row[0] == "squares")
      continue;
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(row.size(), 9u);
    const G a = from_wkt(row[1]), b = from_wkt(row[2]);
    const double scale = std::max(a->calculate_area_2D() + b->calculate_area_2D(),
                                  a->calculate_length_2D() + b->calculate_length_2D());
    const double bound = 1e-9 * scale;
    EXPECT_NEAR(measure(*intersect(a, b)), std::stod(row[3]), bound);
    EXPECT_NEAR(measure(*unite(a, b)), std::stod(row[4]), bound);
    EXPECT_NEAR(measure(*subtract(a, b)), std::stod(row[5]), bound);
    EXPECT_NEAR(measure(*sym_diff(a, b)), std::stod(row[6]), bound);
    std::stringstream rect(row[7]);
    double x0, y0, x1, y1;
    rect >> x0 >> y0 >> x1 >> y1;
    EXPECT_NEAR(
        measure(*Operator_clip::local()->execute(a, Envelope_2D(x0, y0, x1, y1), nullptr, nullptr)),
        std::stod(row[8]), bound);
  }
}

#if GAVLIN_HAVE_GEOS
// The same cases as point sets: each result and GEOS's differ by no more
// than rounding (the area, or for lines the length, of their symmetric
// difference, for lines what lies outside a thin band around the other).
// Lower-dimensional parts that GEOS also returns (the edge two squares
// share) are not counted.
TEST(Overlay_operators, results_are_the_point_sets_geos_gives)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  auto read = [&](std::string text) {
    for (char& c : text)
      if (c == ';')
        c = ',';
    return GEOSWKTReader_read_r(h, reader, text.c_str());
  };
  const auto wkt = Operator_export_to_WKT::local();
  for (const auto& row : csv_fixture::read("overlay_cases.csv")) {
    if (row[0] == "squares")
      continue;
    SCOPED_TRACE(row[0]);
    const G a = from_wkt(row[1]), b = from_wkt(row[2]);
    const Geos_geometry ga{h, read(row[1])}, gb{h, read(row[2])};
    const double scale = std::max(a->calculate_area_2D() + b->calculate_area_2D(),
                                  a->calculate_length_2D() + b->calculate_length_2D());
    struct Op {
      const char* name;
      G ours;
      GEOSGeometry* theirs;
    };
    const Op ops[] = {
        {"intersection", intersect(a, b), GEOSIntersection_r(h, ga.g, gb.g)},
        {"union", unite(a, b), GEOSUnion_r(h, ga.g, gb.g)},
        {"difference", subtract(a, b), GEOSDifference_r(h, ga.g, gb.g)},
        {"symmetric difference", sym_diff(a, b), GEOSSymDifference_r(h, ga.g, gb.g)},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      const Geos_geometry theirs{h, op.theirs};
      const Geos_geometry ours{h, read(wkt->execute(0, *op.ours, nullptr))};
      ASSERT_NE(ours.g, nullptr);
      double m = 0;
      if (op.ours->get_dimension() == 2) {
        const Geos_geometry diff{h, GEOSSymDifference_r(h, ours.g, theirs.g)};
        ASSERT_NE(diff.g, nullptr);
        GEOSArea_r(h, diff.g, &m);
      } else {
        // Line overlays compare exactly; cut points rounded differently
        // would not cancel. Each side is taken minus a thin band around
        // the other.
        for (const auto& [x, y] :
             {std::make_pair(ours.g, theirs.g), std::make_pair(theirs.g, ours.g)}) {
          const Geos_geometry band{h, GEOSBuffer_r(h, y, 1e-9 * scale, 4)};
          const Geos_geometry rest{h, GEOSDifference_r(h, x, band.g)};
          ASSERT_NE(rest.g, nullptr);
          double length = 0;
          GEOSLength_r(h, rest.g, &length);
          m += length;
        }
      }
      EXPECT_LE(m, 1e-9 * scale) << wkt->execute(0, *op.ours, nullptr);
    }
  }
  GEOSWKTReader_destroy_r(h, reader);
}
#endif

TEST(Operator_union, many_squares_match_the_reference)
{
  const auto rows = csv_fixture::read("overlay_cases.csv");
  ASSERT_FALSE(rows.empty());
  const auto& row = rows.back();
  ASSERT_EQ(row[0], "squares");
  std::vector<G> squares;
  std::stringstream list(row[1]);
  std::string item;
  while (std::getline(list, item, ';')) {
    std::stringstream v(item);
    double x, y, s;
    v >> x >> y >> s;
    squares.push_back(polygon({cw(x, y, x + s, y + s)}));
  }
  ASSERT_EQ(squares.size(), 1000u);
  const G merged =
      Operator_union::local()
          ->execute(std::make_shared<Simple_geometry_cursor>(std::move(squares)), nullptr, nullptr)
          ->next();
  EXPECT_NEAR(merged->calculate_area_2D(), std::stod(row[4]), 1e-9 * std::stod(row[4]));
}

// The polyline walk against a polygon's raster and boundary gives what the
// topology graph gives, for random polylines wandering in and out of a
// concave polygon, with and without the polygon's accelerators.
TEST(Operator_intersection, polyline_walk_agrees_with_the_graph)
{
  std::vector<Point_2D> lobes;
  for (int i = 0; i < 64; ++i) {
    const double a = -2 * M_PI * i / 64, r = 10 + 4 * std::sin(5 * a);
    lobes.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const auto plain = polygon({lobes});
  const auto accelerated = polygon({lobes});
  Operator_intersection::local()->accelerate_geometry(*accelerated, nullptr, Acceleration_high);
  const auto small = polygon({cw(-5, -5, 5, 5)});
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-16, 16);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Point_2D> path;
    const int n = 2 + trial % 30;
    for (int i = 0; i < n; ++i)
      path.push_back({u(rng), u(rng)});
    const auto line = polyline(path);
    for (const auto& area : {plain, accelerated, small}) {
      const double expected =
          Topological_operations::intersection(line, area, nullptr, nullptr)->calculate_length_2D();
      const G got = intersect(line, area);
      ASSERT_EQ(got->get_geometry_type(), Geom::enum_polyline);
      EXPECT_NEAR(got->calculate_length_2D(), expected, 1e-9 * (1 + expected));
    }
  }
  // In through one segment, out through a later one: two cut pieces and
  // the whole inside segments between them, as one path.
  const G through = intersect(polyline({{-20, 1}, {-2, 1}, {0, 2}, {2, 1}, {20, 1}}), accelerated);
  EXPECT_EQ(static_cast<const Polyline&>(*through).get_path_count(), 1);
}
