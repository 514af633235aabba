// Planar distance: containment, crossings, the strict limit, ties in walk
// order, lone segments, and GEOS's distance and nearest points as the
// reference on random polylines and polygons.
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_distance.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Wexo_ostrel::Geometry;
using Pts = std::vector<Point_2D>;
using Output = Operator_distance::Output;

namespace {

double distance(const Wexo_ostrel::Geometry::Geometry& a, const Wexo_ostrel::Geometry::Geometry& b,
                Output* oa = nullptr, Output* ob = nullptr, double max = std::nan(""))
{
  return Operator_distance::local()->execute(a, b, nullptr, oa, ob, max);
}

} // namespace

TEST(Distance, containment_and_crossings_give_zero)
{
  const auto outer = *multi_path<Polygon>({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
  const auto inner = *multi_path<Polygon>({{{2, 2}, {2, 4}, {4, 4}, {4, 2}}});
  Output oa, ob;
  EXPECT_EQ(distance(outer, inner, &oa, &ob), 0.0);
  EXPECT_EQ(oa.index, -1);
  EXPECT_TRUE(std::isnan(oa.t));
  EXPECT_EQ(oa.point, Point_2D(2, 4)); // the end of the inner ring's first segment

  const auto a = *multi_path<Polyline>({{{0, 0}, {4, 4}}});
  const auto b = *multi_path<Polyline>({{{9, 9}, {0, 4}, {4, 0}}});
  EXPECT_EQ(distance(a, b, &oa, &ob), 0.0);
  EXPECT_NEAR(oa.point.x, 2, 1e-12);
  EXPECT_NEAR(oa.t, 0.5, 1e-12);
  EXPECT_EQ(ob.index, 1);
  EXPECT_NEAR(ob.t, 0.5, 1e-12);

  EXPECT_EQ(distance(Point(5, 5), outer, &oa, &ob), 0.0);
}

// A ring and the same ring shifted by some 1e-13 along two of its edges:
// those edges meet though their crossing cannot be placed, and the distance
// is 0 with points a rounding apart, where the operator threw.
TEST(Distance, edges_on_each_other_but_for_a_rounding_give_zero)
{
  const auto a = *multi_path<Polyline>(
      {{{0.30307970527820349, 2.2154328453483929}, {-0.82555719708371655, 0.56431845118096002}}});
  const auto b = *multi_path<Polyline>(
      {{{0.30307970527830297, 2.2154328453485386}, {-0.82555719708361697, 0.56431845118110568}}});
  Output oa, ob;
  EXPECT_EQ(distance(a, b, &oa, &ob), 0.0);
  EXPECT_LT(Point_2D::distance(oa.point, ob.point), 1e-12);
  EXPECT_EQ(distance(b, a), 0.0);
}

// Walks with a repeated vertex, the other a single repeated point or a walk
// that repeats one too: the two lengthless segments were taken to meet
// wherever they lay, so the distance came out 0 for walks far apart.
TEST(Distance, repeated_vertices_do_not_meet_where_they_are_apart)
{
  const struct {
    Pts a, b;
    double expected;
  } cases[] = {
      {{{3, 0}, {3, 0}, {2, -3}, {-2, 2}}, {{1, 0}, {1, 0}}, 7 / std::sqrt(41.0)},
      {{{-3, 2}, {-3, 2}, {2, 1}, {3, 2}, {-3, 2}, {-3, 2}},
       {{-1, 1}, {-1, 1}},
       std::sqrt(234.0) / 26},
      {{{1, -2}, {-1, 0}, {-1, 0}}, {{-2, 2}, {-2, 2}, {-2, 2}, {3, -3}, {-2, 2}}, std::sqrt(0.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const auto a = *multi_path<Polyline>({c.a});
    const auto b = *multi_path<Polyline>({c.b});
    Output oa, ob;
    EXPECT_NEAR(distance(a, b, &oa, &ob), c.expected, 1e-15);
    EXPECT_NEAR(Point_2D::distance(oa.point, ob.point), c.expected, 1e-15);
    EXPECT_NEAR(distance(b, a), c.expected, 1e-15);
  }
}

// Two walks of which each has a path of one repeated point, the other paths
// far off but within the walks' common box: the points lie some 1e-15 of
// their coordinates apart across an exact coordinate, and their distance is
// that, where they were taken to meet and it came out 0.
TEST(Distance, repeated_points_apart_by_less_than_the_coordinates_rounding)
{
  for (double x : {1.0, 1e6, 1e12}) {
    SCOPED_TRACE(x);
    const double apart = x * 1e-15;
    const auto a = *multi_path<Polyline>({{{x, 0}, {x, 0}}, {{x - 10, 20}, {x + 10, 20}}});
    const auto b =
        *multi_path<Polyline>({{{x, apart}, {x, apart}}, {{x - 10, -20}, {x + 10, -20}}});
    Output oa, ob;
    EXPECT_EQ(distance(a, b, &oa, &ob), apart);
    EXPECT_EQ(oa.point, Point_2D(x, 0));
    EXPECT_EQ(ob.point, Point_2D(x, apart));
    EXPECT_EQ(distance(b, a), apart);
  }
}

TEST(Distance, limits_are_strict_and_empty_is_nan)
{
  const Envelope left(0, 0, 1, 1), right(4, 0, 5, 1);
  EXPECT_TRUE(std::isnan(distance(left, right, nullptr, nullptr, 2)));
  EXPECT_TRUE(std::isnan(distance(left, right, nullptr, nullptr, 3)));
  EXPECT_EQ(distance(left, right, nullptr, nullptr, 3.5), 3.0);
  EXPECT_EQ(Operator_distance::local()->execute(left, right, nullptr), 3.0);
  EXPECT_TRUE(std::isnan(distance(Polyline(), right)));
  EXPECT_TRUE(std::isnan(distance(right, Multi_point())));
  // A polyline of one vertex has no segment to measure.
  EXPECT_TRUE(std::isinf(distance(*multi_path<Polyline>({{{0, 0}}}), Point(1, 1))));
}

TEST(Distance, ties_keep_the_first_pair_in_walk_order)
{
  const auto two = *multi_path<Polyline>({{{0, 0}, {1, 0}}, {{0, 2}, {1, 2}}});
  Output oa, ob;
  EXPECT_EQ(distance(Point(0.5, 1), two, &oa, &ob), 1.0);
  EXPECT_EQ(ob.point, Point_2D(0.5, 0));
  Multi_point pts;
  pts.add(0, 0);
  pts.add(2, 0);
  EXPECT_EQ(distance(Point(1, 0), pts, &oa, &ob), 1.0);
  EXPECT_EQ(ob.index, 0);
}

// A lone segment is measured as the polyline of that segment.
TEST(Distance, lone_segments_are_measured)
{
  const Line line(Point_2D(0, 0), Point_2D(10, 0));
  Output oa, ob;
  EXPECT_EQ(distance(line, Point(3, 4), &oa, &ob), 4.0);
  EXPECT_EQ(oa.point, Point_2D(3, 0));
  EXPECT_EQ(distance(Point(3, -2), line), 2.0);
}

#if GAVLIN_HAVE_GEOS
TEST(Distance, agrees_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(4815);
  std::uniform_real_distribution<double> coord(-10, 10), shift(-30, 30);
  for (int round = 0; round < 300; ++round) {
    Pts pa, pb;
    const double dx = shift(rng), dy = shift(rng);
    for (int i = 0; i < 2 + round % 9; ++i)
      pa.emplace_back(coord(rng), coord(rng));
    for (int i = 0; i < 2 + round % 5; ++i)
      pb.emplace_back(coord(rng) + dx, coord(rng) + dy);
    const auto a = *multi_path<Polyline>({pa});
    const auto b = *multi_path<Polyline>({pb});
    Output oa, ob;
    const double ours = distance(a, b, &oa, &ob);
    Geos_geometry ga{h, geos_line_string(h, pa)}, gb{h, geos_line_string(h, pb)};
    double theirs = 0;
    ASSERT_EQ(GEOSDistance_r(h, ga.g, gb.g, &theirs), 1);
    EXPECT_NEAR(ours, theirs, 1e-12 * std::max(1.0, theirs)) << round;
    // The closest points are that far apart and lie on their lines.
    EXPECT_NEAR(Point_2D::distance(oa.point, ob.point), theirs, 1e-9) << round;
    GEOSCoordSequence* nearest = GEOSNearestPoints_r(h, ga.g, gb.g);
    double x = 0, y = 0;
    GEOSCoordSeq_getXY_r(h, nearest, 0, &x, &y);
    if (theirs > 1e-9) {
      EXPECT_NEAR(oa.point.x, x, 1e-9) << round;
      EXPECT_NEAR(oa.point.y, y, 1e-9) << round;
    }
    GEOSCoordSeq_destroy_r(h, nearest);
  }
}
#endif
