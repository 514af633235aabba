// The per-pair algorithms of lines and areas: the overlap sweeps at the
// tolerance, the pair walk with and without quad trees, the answers that a
// literal reading of the algorithms gets wrong, and seeded random pairs of
// lines and areas checked predicate by predicate against GEOS, plain and
// accelerated.
#include "relate/relational_operations.h"
#include "relate/relational_operations_pair_wise_intersector.h"
#include "relational_test_support.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"

#include "geos_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using relational_test::answers;
using relational_test::parse;
using relational_test::path;

namespace {

using R = Relational_operations;

const Multi_path_impl& storage(const Geometry& g)
{
  return *static_cast<const Multi_path_impl*>(g.get_impl_());
}

std::set<std::pair<int, int>> all_pairs(const Geometry& a, const Geometry& b, double t,
                                        bool by_paths)
{
  std::set<std::pair<int, int>> out;
  R::Pair_wise_intersector pairs(&storage(a), &storage(b), t, by_paths);
  while (pairs.next())
    out.emplace(pairs.get_red_element(), pairs.get_blue_element());
  EXPECT_FALSE(pairs.next()) << "an exhausted walk stays exhausted";
  return out;
}

} // namespace

TEST(Relational_pair_algorithms, overlap_sweeps_measure_shared_stretches_at_the_tolerance)
{
  const double t = 0.01;
  const Polyline base = path({{0, 0}, {10, 0}});
  struct Row {
    const char* name;
    Polyline a, b;
    bool a_within_b;
    int max_dim;
  };
  const Row rows[] = {
      {"itself", base, base, true, 1},
      {"covered by two segments meeting in its middle", base, path({{0, 0}, {4, 0}, {10, 0}}), true,
       1},
      {"a gap slightly longer than t", base,
       path({{0, 0}, {5, 0}, {5, 1}, {5.0101, 1}, {5.0101, 0}, {10, 0}}), false, 1},
      {"a gap of t/2", base, path({{0, 0}, {5, 0}, {5, 1}, {5.005, 1}, {5.005, 0}, {10, 0}}), true,
       1},
      {"a stretch of 2t", base, path({{9.98, 5}, {9.98, 0}, {10.5, 0}, {10.5, 5}}), false, 1},
      {"a stretch of t/2", base, path({{9.995, 5}, {9.995, 0}, {10.5, 0}, {10.5, 5}}), false, 0},
      {"touching at one point", base, path({{5, 0}, {5, 5}}), false, 0},
      {"apart", base, path({{0, 1}, {10, 1}}), false, -1},
      // Each walked segment shares less than t, together more.
      {"three short segments", path({{0, 0}, {0.006, 0}, {0.012, 0}, {0.018, 0}, {0.018, 1}}),
       path({{-1, 0}, {1, 0}, {1, 5}, {2, 5}, {2, 6}, {3, 6}, {3, 7}}), false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(R::linear_path_within_linear_path_(r.a, r.b, t, false), r.a_within_b);
    EXPECT_EQ(R::linear_path_intersects_linear_path_max_dim_(r.a, r.b, t, nullptr), r.max_dim);
    EXPECT_EQ(R::linear_path_intersects_linear_path_max_dim_(r.b, r.a, t, nullptr), r.max_dim)
        << "reversed";
  }
  const Polyline reversed = path({{10, 0}, {0, 0}});
  EXPECT_TRUE(R::linear_path_within_linear_path_(base, reversed, t, false));
  EXPECT_FALSE(R::linear_path_within_linear_path_(base, reversed, t, true));
  // One within the other is no overlap; a partial shared stretch is.
  EXPECT_FALSE(R::linear_path_overlaps_linear_path_(base, path({{2, 0}, {8, 0}}), t));
  EXPECT_TRUE(R::linear_path_overlaps_linear_path_(base, path({{5, 0}, {15, 0}}), t));
}

TEST(Relational_pair_algorithms, linear_path_primitives_at_the_tolerance)
{
  const double t = 0.5;
  const Polyline line = path({{0, 0}, {10, 0}});
  // At exactly t a point meets the path; an end point touches it.
  EXPECT_TRUE(R::linear_path_intersects_point_(line, Point_2D(5, 0.5), t));
  EXPECT_FALSE(R::linear_path_intersects_point_(line, Point_2D(5, 0.75), t));
  EXPECT_TRUE(R::linear_path_contains_point_(line, Point_2D(5, 0), t));
  EXPECT_FALSE(R::linear_path_contains_point_(line, Point_2D(10, 0), t));
  EXPECT_TRUE(R::linear_path_touches_point_impl_(line, Point_2D(10, 0.25), t));
  // A point inside the envelope of a two-path line but far from both paths.
  Polyline two = path({{0, 0}, {10, 0}});
  two.start_path(0, 10);
  two.line_to(10, 10);
  Multi_point on_and_off;
  on_and_off.add(5, 0);
  on_and_off.add(5, 5);
  EXPECT_FALSE(R::linear_path_intersects_multi_point_(two, on_and_off, t, true));
  EXPECT_TRUE(R::linear_path_intersects_multi_point_(two, on_and_off, t, false));
  // A segment crossing the envelope with no vertex in it.
  EXPECT_TRUE(R::linear_path_intersects_envelope_(line, Envelope_2D(4, -1, 6, 1), t, nullptr));
  EXPECT_FALSE(R::linear_path_intersects_envelope_(line, Envelope_2D(4, 1, 6, 2), t, nullptr));
  // The same ring started at another vertex is not vertex-by-vertex equal.
  const auto square = parse("POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))");
  const auto turned = parse("POLYGON ((0 1, 1 1, 1 0, 0 0, 0 1))");
  EXPECT_TRUE(R::multi_path_exactly_equals_multi_path_(static_cast<const Multi_path&>(*square),
                                                       static_cast<const Multi_path&>(*square), 0.0,
                                                       nullptr));
  EXPECT_FALSE(R::multi_path_exactly_equals_multi_path_(static_cast<const Multi_path&>(*square),
                                                        static_cast<const Multi_path&>(*turned),
                                                        0.0, nullptr));
  EXPECT_TRUE(R::linear_path_equals_linear_path_(
      static_cast<const Multi_path&>(*square), static_cast<const Multi_path&>(*turned), 0.0, true));
  // Without rasters the pre-test has nothing to say; with one it answers.
  EXPECT_EQ(R::try_rasterized_contains_or_disjoint_(*square, line, t, false), 0);
  Operator_intersects::local()->accelerate_geometry(*square, nullptr, Acceleration_high);
  EXPECT_EQ(R::try_rasterized_contains_or_disjoint_(*square, Point(50, 50), 0.0, false),
            R::enumRelation_Disjoint);
  EXPECT_EQ(R::try_rasterized_contains_or_disjoint_(Point(50, 50), *square, 0.0, false),
            R::enumRelation_Disjoint);
}

TEST(Relational_pair_algorithms, pair_walk_gives_the_same_pairs_with_and_without_quad_trees)
{
  std::mt19937 rng(43);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  const auto random_line = [&](int paths) {
    Polyline l;
    for (int p = 0; p < paths; ++p) {
      l.start_path(coordinate(rng), coordinate(rng));
      for (int i = 0; i < 14; ++i)
        l.line_to(coordinate(rng), coordinate(rng));
    }
    return l;
  };
  const double t = 0.5;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Polyline a = random_line(3), b = random_line(2);
    const auto segments = all_pairs(a, b, t, false), paths = all_pairs(a, b, t, true);
    // Every pair of segments that come within t must be offered; the walk
    // may offer more (boxes that meet), never fewer.
    std::set<std::pair<int, int>> close;
    for (int i = 0; i < a.get_point_count(); ++i)
      for (int j = 0; j < b.get_point_count(); ++j) {
        const int pa = a.get_path_index_from_point_index(i),
                  pb = b.get_path_index_from_point_index(j);
        if (i + 1 == a.get_path_end(pa) || j + 1 == b.get_path_end(pb))
          continue;
        if (Line(a.get_xy(i), a.get_xy(i + 1))
                .distance(Line(b.get_xy(j), b.get_xy(j + 1)), false) <= t)
          close.emplace(i, j);
      }
    EXPECT_TRUE(std::includes(segments.begin(), segments.end(), close.begin(), close.end()));
    const auto op = Operator_intersects::local();
    op->accelerate_geometry(a, nullptr, Acceleration_high);
    ASSERT_TRUE(storage(a).get_accelerators_());
    const auto tree_segments = all_pairs(a, b, t, false), tree_paths = all_pairs(a, b, t, true);
    EXPECT_TRUE(
        std::includes(tree_segments.begin(), tree_segments.end(), close.begin(), close.end()));
    EXPECT_EQ(tree_paths, paths);
    // The tree on the blue side.
    EXPECT_EQ(all_pairs(b, a, t, true).size(), paths.size());
  }
  // Far apart: no pair at all.
  const Polyline near = path({{0, 0}, {1, 1}}), far = path({{5, 5}, {6, 6}});
  EXPECT_TRUE(all_pairs(near, far, 0.1, false).empty());
  EXPECT_TRUE(all_pairs(near, far, 0.1, true).empty());
  R::Pair_wise_intersector segments(&storage(near), &storage(far), 0.1, false);
  EXPECT_ANY_THROW(segments.get_red_envelope());
}

// Pairs where the algorithms read literally give another answer than the
// point sets have (GEOS agrees with every expected string). Columns:
// equals disjoint intersects touches crosses within contains overlaps.
TEST(Relational_pair_algorithms, answers_that_follow_the_point_sets)
{
  struct Row {
    const char* why;
    const char* a;
    const char* b;
    const char* expected;
  };
  const Row rows[] = {
      {"a diagonal whose envelope reaches into the box only touches its corner",
       "LINESTRING (-5 5, 5 -5)", "ENVELOPE (0 0 10 10)", "00110000"},
      {"the closing segment of a closed path crosses the box", "LINESTRING (0 0, 10 0, 10 10, 0 0)",
       "ENVELOPE (4 4 6 6)", "00101000"},
      {"a sliver crosses the box with no vertex or corner inside",
       "POLYGON ((0 4.9, 0 5.1, 10 5.1, 10 4.9, 0 4.9))", "ENVELOPE (4 4 6 6)", "00100001"},
      {"a second path lies in a hole",
       "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (4 4, 6 4, 6 6, 4 6, 4 4))",
       "MULTILINESTRING ((1 1, 2 2), (4.5 5, 5.5 5))", "00101000"},
      {"a line with a gap has the envelope of a thin box",
       "MULTILINESTRING ((0 0, 4 0), (6 0, 10 0))", "ENVELOPE (0 0 10 0)", "00100100"},
      {"squares side by side share an edge and only touch", "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))",
       "POLYGON ((1 0, 1 1, 2 1, 2 0, 1 0))", "00110000"},
      {"an end point of the line among the points", "LINESTRING (0 0, 10 0)",
       "MULTIPOINT ((0 0), (5 0))", "00100010"},
      {"rings running opposite ways bound the same area", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))",
       "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))", "10100110"},
  };
  const auto op = Operator_intersects::local();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto a = parse(r.a), b = parse(r.b);
    std::string swapped = r.expected;
    std::swap(swapped[5], swapped[6]);
    EXPECT_EQ(answers(*a, *b), r.expected);
    EXPECT_EQ(answers(*b, *a), swapped) << "reversed";
    op->accelerate_geometry(*a, nullptr, Acceleration_high);
    EXPECT_EQ(answers(*a, *b), r.expected) << "accelerated";
  }
}

#if GAVLIN_HAVE_GEOS
namespace {

// Shapes on a small integer grid, so that vertices coincide, edges run
// along each other and pairs touch as often as they cross.
class Grid_shapes {
public:
  explicit Grid_shapes(unsigned seed) : m_rng(seed) {}

  std::string line() { return line_of(2 + pick(3)); }
  // Long enough for the quad trees of accelerated operands, and running
  // on in x so that it never overlaps itself: GEOS's matrix of a line that
  // runs back over itself can contradict its own difference.
  std::string long_line()
  {
    std::string out = "LINESTRING (";
    int y = pick(9);
    for (int x = -2, n = 20 + pick(6); x < n - 2; ++x) {
      y = std::clamp(y + pick(3) - 1, 0, 8);
      out += (x > -2 ? ", " : "") + std::to_string(x) + " " + std::to_string(y);
    }
    return out + ")";
  }

  std::string line_of(int n)
  {
    std::string out = "LINESTRING (";
    int x = pick(9), y = pick(9);
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        // Axis-parallel or diagonal steps: collinear overlaps.
        const int dx[] = {1, -1, 0, 0, 1, -1, 1, -1}, dy[] = {0, 0, 1, -1, 1, -1, -1, 1};
        // A step that the grid's edge stops is taken again: GEOS does not
        // agree with itself on lines of zero length.
        int nx = x, ny = y;
        while (nx == x && ny == y) {
          const int dir = pick(8), len = 1 + pick(4);
          nx = std::clamp(x + dx[dir] * len, 0, 8);
          ny = std::clamp(y + dy[dir] * len, 0, 8);
        }
        x = nx;
        y = ny;
        out += ", ";
      }
      out += std::to_string(x) + " " + std::to_string(y);
    }
    return out + ")";
  }

  std::string multi_line()
  {
    return "MULTILINESTRING (" + line().substr(11) + ", " + line().substr(11) + ")";
  }

  std::string box_ring(int x0, int y0, int x1, int y1)
  {
    auto p = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    return "(" + p(x0, y0) + ", " + p(x0, y1) + ", " + p(x1, y1) + ", " + p(x1, y0) + ", " +
           p(x0, y0) + ")";
  }

  std::string points()
  {
    std::string out = "MULTIPOINT (";
    for (int i = 0, n = 1 + pick(4); i < n; ++i)
      out += (i ? ", (" : "(") + std::to_string(pick(9)) + " " + std::to_string(pick(9)) + ")";
    return out + ")";
  }

  // A box with a vertex at every grid point of its sides, some with a hole:
  // enough points for quad trees, and sides that run along other shapes.
  std::string dense_area()
  {
    const int x0 = pick(4), y0 = pick(4);
    const int x1 = x0 + 4 + pick(5 - x0), y1 = y0 + 4 + pick(5 - y0);
    std::string ring = "(";
    auto add = [&ring](int x, int y) {
      ring += (ring.size() > 1 ? ", " : "") + std::to_string(x) + " " + std::to_string(y);
    };
    for (int y = y0; y < y1; ++y)
      add(x0, y);
    for (int x = x0; x < x1; ++x)
      add(x, y1);
    for (int y = y1; y > y0; --y)
      add(x1, y);
    for (int x = x1; x >= x0; --x)
      add(x, y0);
    ring += ")";
    if (pick(2) == 0)
      return "POLYGON (" + ring + ")";
    return "POLYGON (" + ring + ", " + box_ring(x0 + 1, y0 + 1, x0 + 2, y0 + 2) + ")";
  }

  std::string area()
  {
    const int x0 = pick(7), y0 = pick(7);
    const int x1 = x0 + 1 + pick(8 - x0), y1 = y0 + 1 + pick(8 - y0);
    switch (pick(4)) {
    case 0: {
      // A triangle over the box's diagonal.
      auto p = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
      return "POLYGON ((" + p(x0, y0) + ", " + p(x0, y1) + ", " + p(x1, y0) + ", " + p(x0, y0) +
             "))";
    }
    case 1:
      if (x1 - x0 >= 3 && y1 - y0 >= 3)
        return "POLYGON (" + box_ring(x0, y0, x1, y1) + ", " +
               box_ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1) + ")";
      [[fallthrough]];
    default:
      return "POLYGON (" + box_ring(x0, y0, x1, y1) + ")";
    }
  }

private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  std::mt19937 m_rng;
};

// GEOS's eight named predicates of a and b, in the order of answers().
std::string geos_answers(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b)
{
  using Geos_predicate = char (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
  const Geos_predicate predicates[] = {GEOSEquals_r,   GEOSDisjoint_r, GEOSIntersects_r,
                                       GEOSTouches_r,  GEOSCrosses_r,  GEOSWithin_r,
                                       GEOSContains_r, GEOSOverlaps_r};
  std::string out;
  for (const Geos_predicate f : predicates)
    out += f(h, a, b) == 1 ? '1' : '0';
  return out;
}

} // namespace

TEST(Relational_pair_algorithms, random_grid_pairs_agree_with_geos)
{
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  Grid_shapes shapes(4301);
  struct Kind {
    const char* name;
    std::string (Grid_shapes::*first)();
    std::string (Grid_shapes::*second)();
  };
  const Kind kinds[] = {
      {"line/line", &Grid_shapes::line, &Grid_shapes::line},
      {"lines/line", &Grid_shapes::multi_line, &Grid_shapes::line},
      {"area/line", &Grid_shapes::area, &Grid_shapes::line},
      {"area/lines", &Grid_shapes::area, &Grid_shapes::multi_line},
      {"area/area", &Grid_shapes::area, &Grid_shapes::area},
      {"long line/line", &Grid_shapes::long_line, &Grid_shapes::line},
      {"long line/long line", &Grid_shapes::long_line, &Grid_shapes::long_line},
      {"dense area/long line", &Grid_shapes::dense_area, &Grid_shapes::long_line},
      {"dense area/area", &Grid_shapes::dense_area, &Grid_shapes::area},
      {"dense area/dense area", &Grid_shapes::dense_area, &Grid_shapes::dense_area},
      {"line/points", &Grid_shapes::long_line, &Grid_shapes::points},
      {"area/points", &Grid_shapes::dense_area, &Grid_shapes::points},
  };
  const auto op = Operator_intersects::local();
  for (const Kind& kind : kinds)
    for (int round = 0; round < 200; ++round) {
      const std::string ta = (shapes.*kind.first)(), tb = (shapes.*kind.second)();
      Geos_geometry ga{geos.h, GEOSWKTReader_read_r(geos.h, reader, ta.c_str())};
      Geos_geometry gb{geos.h, GEOSWKTReader_read_r(geos.h, reader, tb.c_str())};
      const std::string expected = geos_answers(geos.h, ga.g, gb.g),
                        reversed = geos_answers(geos.h, gb.g, ga.g);
      SCOPED_TRACE(std::string(kind.name) + ": " + ta + " / " + tb);
      const auto a = parse(ta), b = parse(tb);
      EXPECT_EQ(answers(*a, *b), expected);
      EXPECT_EQ(answers(*b, *a), reversed) << "reversed";
      op->accelerate_geometry(*a, nullptr, Acceleration_high);
      op->accelerate_geometry(*b, nullptr, Acceleration_medium);
      EXPECT_EQ(answers(*a, *b), expected) << "accelerated";
    }
  GEOSWKTReader_destroy_r(geos.h, reader);
}

// A square against a thin triangle that starts on its corner, edge or
// interior and runs up to a billion units away: inside the square the
// triangle is a sliver far thinner than the tolerance of the pair's whole
// extent, yet the two overlap. The matrix and the eight predicates must
// find that overlap, as GEOS does, in both orders.
TEST(Relational_pair_algorithms, slivers_of_far_reaching_areas_agree_with_geos)
{
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  const std::string square = "POLYGON ((100 100, 100 200, 200 200, 200 100, 100 100))";
  std::mt19937 rng(189);
  std::uniform_real_distribution<double> exponent(0.0, 1.0);
  std::uniform_int_distribution<int> start(100, 200);
  for (int round = 0; round < 300; ++round) {
    const double far = std::pow(10.0, 3.0 + 6.0 * exponent(rng));
    const double width = std::pow(10.0, -1.0 + 2.0 * exponent(rng));
    const int x = start(rng), y = start(rng);
    char text[256];
    std::snprintf(text, sizeof text, "POLYGON ((%d %d, %.17g %.17g, %.17g %d, %d %d))", x, y, far,
                  y + width, far, y, x, y);
    const std::string sliver = text;
    SCOPED_TRACE(sliver);
    Geos_geometry ga{geos.h, GEOSWKTReader_read_r(geos.h, reader, square.c_str())};
    Geos_geometry gb{geos.h, GEOSWKTReader_read_r(geos.h, reader, sliver.c_str())};
    const auto a = parse(square), b = parse(sliver);
    for (const bool reversed : {false, true}) {
      const Geometry& first = reversed ? *b : *a;
      const Geometry& second = reversed ? *a : *b;
      const GEOSGeometry* g1 = reversed ? gb.g : ga.g;
      const GEOSGeometry* g2 = reversed ? ga.g : gb.g;
      const std::string expected = geos_answers(geos.h, g1, g2);
      char* geos_matrix = GEOSRelate_r(geos.h, g1, g2);
      char ours[10] = "";
      Relational_operations::compute_matrix(first, second, nullptr, nullptr).to_text(ours);
      EXPECT_EQ(std::string(ours), std::string(geos_matrix)) << reversed;
      GEOSFree_r(geos.h, geos_matrix);
      EXPECT_EQ(answers(first, second), expected) << reversed;
    }
  }
  GEOSWKTReader_destroy_r(geos.h, reader);
}
#endif
