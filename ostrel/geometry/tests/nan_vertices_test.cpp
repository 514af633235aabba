// Rings through NaN vertices: the sweeps of cracking order vertices by
// position, and a NaN position equals none, so these inputs once kept a
// sweep standing still (or walked removed vertices when the rebuild emptied
// them). Every call here must come back, with the empty result NaN and
// infinite input get elsewhere in the engine.
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "topology/plane_sweep_cracker_helper.h"

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_symmetric_difference.h"
#include "geometry/operators/operator_union.h"
#include "geometry/polygon.h"

#include "wait_until.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

const double nan = std::nan("");

// Each ring reaches the sweeps with its NaN vertex: through the test between
// rounds of crack and cluster, through the plane sweep that the union runs
// first, or (the bow tie, which cracking cuts first) through the rebuild.
const std::vector<Point_2D> crossing_ring = {{0, -1},  {1, 3}, {nan, nan},
                                             {-3, -2}, {2, 3}, {-1, nan}};
const std::vector<Point_2D> triangle = {{1, 0}, {-2, 1}, {nan, nan}};
const std::vector<Point_2D> bow_tie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {nan, nan}};

std::shared_ptr<Polygon> ring(const std::vector<Point_2D>& points)
{
  const int start = 0;
  return Polygon::make_shared_polygon(points.data(), static_cast<int>(points.size()), &start, 1);
}

std::shared_ptr<Polygon> square()
{
  auto g = std::make_shared<Polygon>();
  g->add_envelope(Envelope_2D(-2, -2, 2, 2), false);
  return g;
}

} // namespace

TEST(Nan_vertices, operators_return_the_empty_result)
{
  using Call = std::function<std::shared_ptr<Geom>(const std::shared_ptr<Geom>&)>;
  const Call simplify = [](const std::shared_ptr<Geom>& g) {
    return Operator_simplify::local()->execute(g, nullptr, true, nullptr);
  };
  const Call with_square = [](const std::shared_ptr<Geom>& g) {
    return Operator_union::local()->execute(g, square(), nullptr, nullptr);
  };
  const Call inside_square = [](const std::shared_ptr<Geom>& g) {
    return Operator_intersection::local()->execute(g, square(), nullptr, nullptr);
  };
  const Call less_square = [](const std::shared_ptr<Geom>& g) {
    return Operator_difference::local()->execute(g, square(), nullptr, nullptr);
  };
  const Call square_less = [](const std::shared_ptr<Geom>& g) {
    return Operator_difference::local()->execute(square(), g, nullptr, nullptr);
  };
  const Call either = [](const std::shared_ptr<Geom>& g) {
    return Operator_symmetric_difference::local()->execute(g, square(), nullptr, nullptr);
  };
  // The area left, or -1 for an empty result. Where the rebuild settles
  // the ring before the overlay, only the ring goes and the square stays.
  const struct {
    const char* what;
    const std::vector<Point_2D>& points;
    Call call;
    double area;
  } cases[] = {
      {"simplify, crossing ring", crossing_ring, simplify, -1},
      {"union, crossing ring", crossing_ring, with_square, -1},
      {"union, triangle", triangle, with_square, -1},
      {"intersection, crossing ring", crossing_ring, inside_square, -1},
      {"intersection, triangle", triangle, inside_square, -1},
      {"ring less square, crossing ring", crossing_ring, less_square, -1},
      {"ring less square, triangle", triangle, less_square, -1},
      {"square less ring, crossing ring", crossing_ring, square_less, -1},
      {"square less ring, triangle", triangle, square_less, -1},
      {"symmetric difference, crossing ring", crossing_ring, either, 16},
      {"symmetric difference, triangle", triangle, either, -1},
      {"simplify, bow tie", bow_tie, simplify, -1},
      {"union, bow tie", bow_tie, with_square, -1},
      {"intersection, bow tie", bow_tie, inside_square, -1},
      {"square less ring, bow tie", bow_tie, square_less, -1},
      {"symmetric difference, bow tie", bow_tie, either, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Geom> out;
    gavlin_test::finishes_in_time(c.what, [&] { out = c.call(ring(c.points)); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_geometry_type(), Geom::enum_polygon);
    if (c.area < 0) {
      EXPECT_TRUE(out->is_empty());
    } else {
      EXPECT_EQ(out->calculate_area_2D(), c.area);
    }
  }
  // The buffer simplifies the ring first; what it then makes of it is its
  // own affair, but it comes back.
  std::shared_ptr<Geom> buffered;
  gavlin_test::finishes_in_time("buffer", [&] {
    buffered = Operator_buffer::local()->execute(ring(crossing_ring), nullptr, 1.0, nullptr);
  });
  ASSERT_NE(buffered, nullptr);
  EXPECT_EQ(buffered->get_geometry_type(), Geom::enum_polygon);
}

// Polygons of two rings whose rebuild, emptying them, meets relinked rings
// whose records no longer agree with their vertices' cycles: the emptying
// leaves no vertex behind and walks none already removed.
TEST(Nan_vertices, emptying_relinked_rings_leaves_nothing_behind)
{
  const double none = std::nan("");
  const auto two_rings = [](const std::vector<Point_2D>& points, int second) {
    const int starts[] = {0, second};
    return std::shared_ptr<Geom>(
        Polygon::make_shared_polygon(points.data(), static_cast<int>(points.size()), starts, 2));
  };
  const auto a = two_rings({{2, -1},
                            {-1, 2},
                            {1, 4},
                            {3, -1},
                            {-1, 0},
                            {4, 4},
                            {-2, 1},
                            {-4, 1},
                            {none, 3},
                            {-4, 2},
                            {-2, 2},
                            {-2, 0},
                            {-4, 0}},
                           9);
  const auto b = two_rings({{0, -1},
                            {2, -1},
                            {0, -1},
                            {2, -2},
                            {none, 4},
                            {-3, -1},
                            {3, -3},
                            {-1.5, -3},
                            {none, none},
                            {4, 0.5},
                            {-2, 1},
                            {1, 2},
                            {3, -3},
                            {0, -1.5}},
                           6);
  const auto c = two_rings({{-2, -2},
                            {4, 3},
                            {3, 3},
                            {2, -2},
                            {none, none},
                            {-2, 4},
                            {4, 4},
                            {4, 3},
                            {1, 1},
                            {-2, -2},
                            {1, 1},
                            {-4, -1.5},
                            {2, -2},
                            {-3, none}},
                           8);
  std::shared_ptr<Geom> out;
  // The ring goes and the square stays, in either order.
  for (const bool square_first : {false, true}) {
    SCOPED_TRACE(square_first ? "square first" : "rings first");
    gavlin_test::finishes_in_time("symmetric difference", [&] {
      out = square_first
                ? Operator_symmetric_difference::local()->execute(square(), a, nullptr, nullptr)
                : Operator_symmetric_difference::local()->execute(a, square(), nullptr, nullptr);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->calculate_area_2D(), 16);
  }
  gavlin_test::finishes_in_time(
      "simplify", [&] { out = Operator_simplify::local()->execute(b, nullptr, false, nullptr); });
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->is_empty());
  gavlin_test::finishes_in_time("simplify to the standard's rules", [&] {
    out = Operator_simplify_OGC::local()->execute(c, nullptr, false, nullptr);
  });
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->is_empty());
}

TEST(Nan_vertices, simplicity_test_reports_a_contact_at_the_vertex)
{
  for (bool test_only : {false, true}) {
    SCOPED_TRACE(test_only ? "test only" : "with the first pair");
    Edit_shape shape;
    shape.add_geometry(*ring(triangle));
    Non_simple_result result;
    bool needs = false;
    gavlin_test::finishes_in_time("needs cracking", [&] {
      needs = Cracker::needs_cracking(test_only, shape, 1e-9, &result, nullptr);
    });
    EXPECT_TRUE(needs);
    EXPECT_EQ(result.m_reason, Non_simple_result::contact);
    ASSERT_NE(result.m_vertex_index1, -1);
    EXPECT_TRUE(std::isnan(shape.get_xy(result.m_vertex_index1).x));
  }
}

TEST(Nan_vertices, plane_sweep_empties_the_shape)
{
  Edit_shape shape;
  shape.add_geometry(*ring(triangle));
  shape.add_geometry(*square());
  Plane_sweep_cracker_helper sweeper;
  bool changed = false;
  gavlin_test::finishes_in_time("plane sweep",
                                [&] { changed = sweeper.sweep_vertical(shape, 1e-9, nullptr); });
  EXPECT_TRUE(changed);
  EXPECT_FALSE(sweeper.is_recheck_needed());
  EXPECT_EQ(shape.get_total_point_count(), 0);
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g))
    EXPECT_EQ(shape.get_first_path(g), -1);
}
