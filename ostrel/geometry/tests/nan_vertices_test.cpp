// Rings through NaN vertices: the sweeps of cracking order vertices by
// position, and a NaN position equals none, so these inputs once kept a
// sweep standing still (or walked removed vertices when the rebuild emptied
// them). At a point where rings meet, an edge towards a NaN vertex has no
// angle, and the simplificator once relinked such a bunch back and forth for
// ever. Infinite coordinates give an infinite tolerance, under which the
// envelope sweep of the relations once met an envelope's bottom before its
// top and wrote outside its arrays. A NaN vertex also leaves the extent
// without a size, so the tolerance falls to its floor, far below the
// precision of coordinates near 1e300: cracking then leaves slivers whose
// area rounds to zero, which the graph's sweep could not nest, and points
// the clustering did not join, joined by an edge of no length. Every call
// here must come back, with the empty result NaN and infinite input get
// elsewhere in the engine.
#include "index/envelope_2d_intersector_impl.h"
#include "overlay/topological_operations.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "topology/plane_sweep_cracker_helper.h"

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_cut.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_symmetric_difference.h"
#include "geometry/operators/operator_union.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "common/exception.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

// Polygons that reach the simplificator with an edge towards a NaN vertex
// at a point where rings meet.
const std::vector<Point_2D> three_rings = {
    {3.25, 7.5}, {2, 1.25},    {0.5, -2},     {8, -3},     {0.75, 6},  {5e-324, 8}, {0.75, 6},
    {-8.5, 0.5}, {-0.75, nan}, {-6.5, -2.25}, {-3, 5.5},   {9, 1.25},  {9, 6.25},   {4, 6.25},
    {4, 1.25},   {-5, 5},      {-6.5, -8},    {-6.5, 3.5}, {6.5, 4.5}, {-10, 7}};
const int three_starts[] = {0, 11, 15};
const std::vector<Point_2D> two_rings = {{-1, 1.5},  {8.5, -8}, {-2, -3.75}, {3.75, nan},
                                         {nan, 5.5}, {0, -0.5}, {6, -6.5},   {-4, 0.75},
                                         {-4, 5.75}, {1, 5.75}, {1, 0.75}};
const int two_starts[] = {0, 7};
// Two triangles through one point, each with a vertex at x = -inf: seen
// from the shared point, both edges towards them have the direction
// (-inf, 4e305), equal however they run. The NaN point leaves the tolerance
// at its floor.
const std::vector<Point_2D> infinite_fans = {
    {0, nan}, {-0x1.b577a25c44697p+1013, -0x1.9102ff7f3eb6p+1015}, {-HUGE_VAL, 0},
    {0, 0},   {-0x1.b577a25c44697p+1013, -0x1.9102ff7f3eb6p+1015}, {-HUGE_VAL, 1},
    {0, 1}};
const int fan_starts[] = {0, 1, 4};
// A bow tie reaching out to x = -1e300 twice: cut under the tolerance's
// floor, its near-parallel edges there have no order by angle that holds
// from one round to the next.
const std::vector<Point_2D> far_bow_tie = {{0, nan}, {0, 4}, {0, -1},     {-1e300, -9},
                                           {1, 4},   {0, 0}, {-1e300, -9}};
const int bow_tie_starts[] = {0, 1};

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

// After cracking, each of these polygons has a point where rings meet with
// an edge towards a NaN vertex among the edges there, two edges towards
// infinite vertices, or near-parallel edges far out; resolving the crossings
// at that point undid the previous round's relinking, round after round.
TEST(Nan_vertices, crossings_at_an_edge_without_angle_settle)
{
  const std::shared_ptr<Geom> a = Polygon::make_shared_polygon(
      three_rings.data(), static_cast<int>(three_rings.size()), three_starts, 3);
  const std::shared_ptr<Geom> b = Polygon::make_shared_polygon(
      two_rings.data(), static_cast<int>(two_rings.size()), two_starts, 2);
  const std::shared_ptr<Geom> fans = Polygon::make_shared_polygon(
      infinite_fans.data(), static_cast<int>(infinite_fans.size()), fan_starts, 3);
  const std::shared_ptr<Geom> far = Polygon::make_shared_polygon(
      far_bow_tie.data(), static_cast<int>(far_bow_tie.size()), bow_tie_starts, 2);
  auto unit_square = std::make_shared<Polygon>();
  unit_square->add_envelope(Envelope_2D(-1, -1, 1, 1), false);
  const struct {
    const char* what;
    std::function<std::shared_ptr<Geom>()> call;
    bool empty;
  } cases[] = {
      {"simplify", [&] { return Operator_simplify::local()->execute(a, nullptr, false, nullptr); },
       true},
      {"simplify, forced",
       [&] { return Operator_simplify::local()->execute(a, nullptr, true, nullptr); }, true},
      // What the buffer makes of it is its own affair, but it comes back.
      {"buffer", [&] { return Operator_buffer::local()->execute(a, nullptr, 0.5, nullptr); },
       false},
      {"intersection",
       [&] { return Operator_intersection::local()->execute(b, unit_square, nullptr, nullptr); },
       true},
      {"simplify, infinite fans",
       [&] { return Operator_simplify::local()->execute(fans, nullptr, false, nullptr); }, true},
      {"simplify, forced, infinite fans",
       [&] { return Operator_simplify::local()->execute(fans, nullptr, true, nullptr); }, true},
      {"inner buffer, infinite fans",
       [&] { return Operator_buffer::local()->execute(fans, nullptr, -0.25, nullptr); }, true},
      // The square stays, less the emptied fans.
      {"symmetric difference, infinite fans",
       [&] {
         return Operator_symmetric_difference::local()->execute(fans, square(), nullptr, nullptr);
       },
       false},
      {"simplify, far bow tie",
       [&] { return Operator_simplify::local()->execute(far, nullptr, false, nullptr); }, true},
      {"inner buffer, far bow tie",
       [&] { return Operator_buffer::local()->execute(far, nullptr, -0.25, nullptr); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Geom> out;
    gavlin_test::finishes_in_time(c.what, [&] { out = c.call(); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_geometry_type(), Geom::enum_polygon);
    EXPECT_EQ(out->is_empty(), c.empty);
  }
}

// A bunch with an edge towards a NaN vertex whose crossings settle after a
// few rounds, though its links repeat no earlier round's: the rebuild goes
// on as before, and the ring orientation after it refuses the shape, as it
// always did (stopping at the bunch's first crossing round would have
// emptied it instead).
TEST(Nan_vertices, crossings_that_settle_by_themselves_are_left_to_settle)
{
  const double none = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Point_2D> points = {{-0x1.d9ec45394a1cep+1015, none},
                                        {-0x1.d9ec45394a1cep+1015, none},
                                        {-0x1.23a516e82d9bap+1015, none},
                                        {-0x1.23a516e82d9bap+1015, none},
                                        {-0x1.6c8e5ca239028p+1015, inf},
                                        {-0x1.6c8e5ca239028p+1015, inf},
                                        {-0x1.6c8e5ca239028p+1013, 0x1.4819b9c5334f1p+1015},
                                        {-0x1.fe60e8164fd06p+1015, 0x1.23a516e82d9bap+1012},
                                        {-0x1.6c8e5ca239028p+1014, inf},
                                        {inf, 0x1.23a516e82d9bap-9},
                                        {0x1.d2a1be4048f9p+1009, -0x1.6c8e5ca239028p+1016},
                                        {-0x1.23a516e82d9bap+1014, -0.0},
                                        {-0x1.6c8e5ca239028p+1015, inf}};
  const int starts[] = {0, 4};
  const std::shared_ptr<Geom> a =
      Polygon::make_shared_polygon(points.data(), static_cast<int>(points.size()), starts, 2);
  bool refused = false;
  gavlin_test::finishes_in_time("simplify", [&] {
    try {
      Operator_simplify::local()->execute(a, nullptr, false, nullptr);
    } catch (const Wexo_ostrel::Common::Exception&) {
      refused = true;
    }
  });
  EXPECT_TRUE(refused);
}

// Two interleaved zigzags closed along y = -inf and y = +inf: the extent,
// and so the tolerance, is infinite, and each boundary has enough segments
// for the envelope sweep. Neither lies within or touches the other.
TEST(Nan_vertices, relations_under_an_infinite_tolerance)
{
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Point_2D> a, b;
  for (int i = 0; i < 14; ++i) {
    a.emplace_back(i, (i & 1) != 0 ? 1 : 0);
    b.emplace_back(i + 0.5, (i & 1) != 0 ? -1 : 2);
  }
  a.insert(a.end(), {{14, -inf}, {0, -inf}});
  b.insert(b.end(), {{14, inf}, {0, inf}});
  const std::shared_ptr<Polygon> pa = ring(a), pb = ring(b);
  EXPECT_FALSE(Operator_relate::local()->execute(*pa, *pb, nullptr, "T*F**F***", nullptr));
  EXPECT_FALSE(Operator_contains::local()->execute(*pb, *pa, nullptr, nullptr));
  EXPECT_FALSE(Operator_touches::local()->execute(*pa, *pb, nullptr, nullptr));
}

// Unit boxes along a diagonal, every third one moved to y = +inf or -inf,
// under an infinite tolerance: widened without bound, every envelope meets
// every other, and each pair comes up once. All of them are active at once,
// so 40 boxes take the flat sweep and 400 the interval trees.
TEST(Nan_vertices, envelope_sweep_under_an_infinite_tolerance)
{
  const double inf = std::numeric_limits<double>::infinity();
  const auto pairs_met = [&](int n, bool red_blue, double far) {
    const auto box = [&](int i) {
      return i % 3 == 0 ? Envelope_2D(i, far, i + 1, far) : Envelope_2D(i, i, i + 1, i + 1);
    };
    Envelope_2D_intersector_impl x;
    x.set_tolerance(inf);
    if (red_blue) {
      x.start_red_construction();
      for (int i = 0; i < n; ++i)
        x.add_red_envelope(i, box(i));
      x.end_red_construction();
      x.start_blue_construction();
      for (int i = 0; i < n; ++i)
        x.add_blue_envelope(i, box(n - 1 - i));
      x.end_blue_construction();
    } else {
      x.start_construction();
      for (int i = 0; i < n; ++i)
        x.add_envelope(i, box(i));
      x.end_construction();
    }
    std::set<std::pair<int, int>> pairs;
    int count = 0;
    while (x.next()) {
      int a = x.get_handle_a(), b = x.get_handle_b();
      if (!red_blue && a > b)
        std::swap(a, b);
      pairs.emplace(a, b);
      ++count;
    }
    return std::make_pair(static_cast<int>(pairs.size()), count);
  };
  for (const int n : {40, 400})
    for (const bool red_blue : {false, true})
      for (const double far : {inf, -inf}) {
        SCOPED_TRACE(std::to_string(n) + (red_blue ? " red-blue" : " red-red") +
                     (far > 0 ? ", +inf" : ", -inf"));
        const int all = red_blue ? n * n : n * (n - 1) / 2;
        EXPECT_EQ(pairs_met(n, red_blue, far), std::make_pair(all, all));
      }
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

// Rings whose graph, after cracking under the tolerance's floor, has faces
// the sweep cannot nest or vertices at one point joined by an edge of no
// length: the rebuild to the standard's rules gives the empty polygon.
TEST(Nan_vertices, rebuild_empties_faces_it_cannot_nest)
{
  const double none = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const double least = 0x1p-1022;
  // With the NaN point's ring the tolerance is 100 epsilons; the second ring
  // then cracks into a triangle 1e-308 wide and 5e15 tall, whose area
  // rounds to zero.
  const std::vector<Point_2D> sliver = {{0, none}, {least, 0}, {1, 1e16},     {-1, 0},
                                        {0, -inf}, {0, 1e16},  {least, -6.5}, {0, 1e16}};
  const int sliver_starts[] = {0, 1};
  const std::vector<Point_2D> finite_sliver = {{0, none},   {least, 0}, {1, 1e16},     {-1, 0},
                                               {0, -1e300}, {0, 1e16},  {least, -6.5}, {0, 1e16}};
  // Two vertices at (0, inf), or at (inf, 0), left apart and joined.
  const std::vector<Point_2D> apart_y = {{0, inf},  {0, 0},    {0, 0}, {0, 0},
                                         {0, none}, {0, none}, {0, 0}};
  const std::vector<Point_2D> apart_x = {{0, 0},    {0, 0},    {0, 0},  {0, 0},
                                         {none, 0}, {0, none}, {inf, 0}};
  const int one_ring[] = {0};
  const struct {
    const char* what;
    const std::vector<Point_2D>& points;
    const int* starts;
    int rings;
  } cases[] = {
      {"a sliver beside an infinite vertex", sliver, sliver_starts, 2},
      {"a sliver beside a vertex at -1e300", finite_sliver, sliver_starts, 2},
      {"an edge of no length at y = inf", apart_y, one_ring, 1},
      {"an edge of no length at x = inf", apart_x, one_ring, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<Geom> a = Polygon::make_shared_polygon(
        c.points.data(), static_cast<int>(c.points.size()), c.starts, c.rings);
    std::shared_ptr<Geom> out;
    gavlin_test::finishes_in_time(
        c.what, [&] { out = Operator_simplify_OGC::local()->execute(a, nullptr, false, nullptr); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_geometry_type(), Geom::enum_polygon);
    EXPECT_TRUE(out->is_empty());
  }
}

// Finite coordinates reach the same sliver under a tolerance far below their
// precision; the graph's sweep meets the face and the shape is emptied.
TEST(Nan_vertices, graph_sweep_empties_a_sliver_of_no_area)
{
  const double least = 0x1p-1022;
  const std::vector<Point_2D> points = {{least, 0}, {1, 1e16},     {-1, 0},  {0, -1e300},
                                        {0, 1e16},  {least, -6.5}, {0, 1e16}};
  const std::shared_ptr<const Multi_vertex_geometry> a = ring(points);
  for (const double tolerance : {100 * DBL_EPSILON, 1e-10}) {
    SCOPED_TRACE(tolerance);
    std::shared_ptr<Geom> out;
    gavlin_test::finishes_in_time("rebuild", [&] {
      out = Topological_operations::simplify_OGC(a, tolerance, false, nullptr);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->is_empty());
  }
}

// A cutter through a NaN vertex meets the cuttee where one of the cutter's
// directions has a NaN part: the passage there is classified without
// reading past the four directions it sorts.
TEST(Nan_vertices, cut_where_a_direction_is_nan)
{
  const double none = std::nan("");
  Polyline cuttee;
  cuttee.start_path(Point_2D(1e16, 0));
  cuttee.line_to(Point_2D(0, 0));
  const std::vector<Point_2D> path = {{none, 0}, {0, 0}, {0, 0}, {0, 1}, {0, none}};
  Polyline cutter;
  cutter.add_path(path.data(), static_cast<int>(path.size()), true);
  int pieces = 0;
  gavlin_test::finishes_in_time("cut", [&] {
    auto cut = Operator_cut::local()->execute(false, cuttee, cutter, nullptr, nullptr);
    while (auto piece = cut->next()) {
      EXPECT_EQ(piece->get_geometry_type(), Geom::enum_polyline);
      ++pieces;
    }
  });
  EXPECT_EQ(pieces, 2);
}
