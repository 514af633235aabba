// Segment intersector: the agreed vertex by rank and weight, the pieces, the
// point form, pooled reuse and misuse; crossings checked against GEOS on
// random pairs and on a committed fixture of hard cases.
#include "index/segment_intersector.h"

#include "csv_fixture.h"

#include "common/exception.h"
#include "geometry/line.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if GAVLIN_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Internal_error_exception;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Wexo_ostrel::Common::Out_of_range_exception;

namespace {

struct Piece {
  Point_2D start, end;
};

std::vector<Piece> pieces(const Segment_intersector& x, int input)
{
  std::vector<Piece> out;
  for (int i = 0; i < x.get_result_segment_count(input); ++i) {
    const Segment* s = x.get_result_segment(input, i);
    out.push_back({s->get_start_xy(), s->get_end_xy()});
  }
  return out;
}

void expect_near(const Point_2D& a, const Point_2D& b, double tol, const std::string& what)
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// Two inputs crossing once: each splits in two, all four pieces meet in the
// one agreed point and keep the outer ends.
void expect_split_at(const Segment_intersector& x, const Line& a, const Line& b, const Point_2D& q,
                     double tol, const std::string& what)
{
  std::vector<Piece> pa = pieces(x, 0), pb = pieces(x, 1);
  ASSERT_EQ(pa.size(), 2u) << what;
  ASSERT_EQ(pb.size(), 2u) << what;
  EXPECT_EQ(pa[0].start, a.get_start_xy()) << what;
  EXPECT_EQ(pa[1].end, a.get_end_xy()) << what;
  EXPECT_EQ(pb[0].start, b.get_start_xy()) << what;
  EXPECT_EQ(pb[1].end, b.get_end_xy()) << what;
  EXPECT_EQ(pa[0].end, pa[1].start) << what;
  EXPECT_EQ(pa[0].end, pb[0].end) << what;
  EXPECT_EQ(pb[0].end, pb[1].start) << what;
  expect_near(pa[0].end, q, tol, what);
}

} // namespace

TEST(Segment_intersector, crossing_interiors_meet_in_one_point)
{
  Line a(0, 0, 2, 2), b(0, 2, 2, 0);
  Segment_intersector x;
  x.push_segment(a);
  x.push_segment(b);
  EXPECT_FALSE(x.intersect(0.001, false)); // both computed points coincide
  expect_split_at(x, a, b, Point_2D(1, 1), 0, "cross");
}

// The agreed vertex of one T-junction within the tolerance (input 1's start
// lies 0.005 above input 0's interior) for each ranking.
TEST(Segment_intersector, ranks_and_weights_decide_the_agreed_vertex)
{
  const Line a(0, 0, 2, 0);
  const Line b(1, 0.005, 1, 2);
  struct Case {
    const char* name;
    int a_interior_rank;
    int b_start_rank;
    double b_start_weight;
    Point_2D agreed;
  };
  const Case cases[] = {
      {"equal ranks: the mean", 0, 0, 1.0, Point_2D(1, 0.0025)},
      {"equal ranks, weight 3", 0, 0, 3.0, Point_2D(1, 0.00375)},
      {"interior outranks", 2, 1, 1.0, Point_2D(1, 0)},
      {"end outranks", 0, 1, 1.0, Point_2D(1, 0.005)},
  };
  Segment_intersector x;
  for (const Case& c : cases) {
    x.push_segment(a);
    x.push_segment(b);
    x.set_rank_and_weight(0, 1.0, 0, 1.0, 0, c.a_interior_rank);
    x.set_rank_and_weight(1, c.b_start_weight, c.b_start_rank, 1.0, 0, 0);
    EXPECT_TRUE(x.intersect(0.01, false)) << c.name; // every ranking moves a point by > 1% of 0.01
    std::vector<Piece> pa = pieces(x, 0), pb = pieces(x, 1);
    ASSERT_EQ(pa.size(), 2u) << c.name;
    ASSERT_EQ(pb.size(), 1u) << c.name; // no zero-length piece at b's start
    expect_near(pa[0].end, c.agreed, 1e-15, c.name);
    EXPECT_EQ(pa[1].start, pa[0].end) << c.name;
    EXPECT_EQ(pb[0].start, pa[0].end) << c.name;
    EXPECT_EQ(pb[0].end, b.get_end_xy()) << c.name;
    x.clear();
  }
}

TEST(Segment_intersector, exactly_shared_end_points_alone_give_no_pieces)
{
  Line a(0, 0, 1, 1), b(1, 1, 2, 0);
  Segment_intersector x;
  x.push_segment(a);
  x.push_segment(b);
  EXPECT_FALSE(x.intersect(0.01, false));
  EXPECT_EQ(x.get_result_segment_count(0), 0);
  EXPECT_EQ(x.get_result_segment_count(1), 0);
}

TEST(Segment_intersector, point_form_splits_or_moves_an_end)
{
  const Line line(0, 0, 10, 0);
  struct Case {
    const char* name;
    Point_2D p;
    bool skip_quick_test;
    int pieces;
    Point_2D agreed;
  };
  const Case cases[] = {
      {"just before the start", Point_2D(-0.001, 0.0004), false, 1, Point_2D(-0.0005, 0.0002)},
      {"in the interior", Point_2D(4, 0.002), false, 2, Point_2D(4, 0.001)},
      {"very near the end", Point_2D(10 - 1e-9, 0), false, 2, Point_2D(10 - 1e-9, 0)},
      {"exactly the end", Point_2D(10, 0), false, 0, Point_2D(10, 0)},
      {"exactly the end, test skipped", Point_2D(10, 0), true, 1, Point_2D(10, 0)},
      {"too far", Point_2D(5, 0.5), false, 0, Point_2D(5, 0.5)},
  };
  Segment_intersector x;
  for (const Case& c : cases) {
    x.push_segment(line);
    x.intersect(0.01, Point(c.p), 0, 1.0, c.skip_quick_test);
    std::vector<Piece> p = pieces(x, 0);
    ASSERT_EQ(static_cast<int>(p.size()), c.pieces) << c.name;
    expect_near(x.get_result_point().get_xy(), c.agreed, 1e-12, c.name);
    if (c.pieces == 2) {
      EXPECT_EQ(p[0].start, line.get_start_xy()) << c.name;
      EXPECT_EQ(p[0].end, x.get_result_point().get_xy()) << c.name;
      EXPECT_EQ(p[1].start, p[0].end) << c.name;
      EXPECT_EQ(p[1].end, line.get_end_xy()) << c.name;
    } else if (c.pieces == 1) {
      bool at_start = p[0].start == x.get_result_point().get_xy() && p[0].end == line.get_end_xy();
      bool at_end = p[0].end == x.get_result_point().get_xy() && p[0].start == line.get_start_xy();
      EXPECT_TRUE(at_start || at_end) << c.name;
    }
    x.clear();
  }
  // The point outranks the line: it stays where it is.
  x.push_segment(line);
  x.intersect(0.01, Point(4, 0.002), 1, 1.0, false);
  EXPECT_EQ(x.get_result_point().get_xy(), Point_2D(4, 0.002));
  EXPECT_EQ(pieces(x, 0)[0].end, Point_2D(4, 0.002));
}

// After clear the same buffers hold the new pieces, and a new input starts
// at the default ranks whatever the recycled part held.
TEST(Segment_intersector, reuse_keeps_buffers_and_drops_old_ranks)
{
  const Line a(0, 0, 2, 0);
  const Line b(1, 0.005, 1, 2);
  Segment_intersector x;
  x.push_segment(a);
  x.push_segment(b);
  x.set_rank_and_weight(0, 1.0, 7, 1.0, 7, 7);
  x.set_rank_and_weight(1, 1.0, 0, 1.0, 0, 0);
  x.intersect(0.01, false);
  const Segment* first = x.get_result_segment(0, 0);
  x.clear();
  // Again, with no ranks set: the mean of the two positions.
  x.push_segment(a);
  x.push_segment(b);
  x.intersect(0.01, false);
  EXPECT_EQ(x.get_result_segment(0, 0), first);
  expect_near(pieces(x, 0)[0].end, Point_2D(1, 0.0025), 1e-15, "default ranks");
  x.clear();
  // And with the inputs' parts swapped in the pool by a run without pieces.
  x.push_segment(b);
  x.push_segment(a);
  x.set_rank_and_weight(0, 1.0, 9, 1.0, 9, 9);
  x.clear();
  x.push_segment(a);
  x.push_segment(b);
  x.intersect(0.01, false);
  expect_near(pieces(x, 0)[0].end, Point_2D(1, 0.0025), 1e-15, "default ranks after a swap");
}

TEST(Segment_intersector, misuse_raises_before_anything_is_produced)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Line a(0, 0, 2, 0);
  const Line b(1, 0.005, 1, 2);
  Segment_intersector x;
  EXPECT_THROW(x.intersect(0.01, false), Internal_error_exception);
  EXPECT_THROW(x.intersect(0.01, Point(1, 0), 0, 1.0, false), Internal_error_exception);
  x.push_segment(a);
  EXPECT_THROW(x.intersect(0.01, false), Internal_error_exception); // one input, two-segment form
  x.push_segment(b);
  EXPECT_THROW(x.push_segment(a), Internal_error_exception);
  EXPECT_THROW(x.intersect(0.01, Point(1, 0), 0, 1.0, false), Internal_error_exception);
  for (double w : {-1.0, nan, std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(x.set_rank_and_weight(0, w, 0, 1.0, 0, 0), Invalid_argument_exception) << w;
    EXPECT_THROW(x.set_rank_and_weight(1, 1.0, 0, w, 0, 0), Invalid_argument_exception) << w;
  }
  EXPECT_THROW(x.set_rank_and_weight(2, 1.0, 0, 1.0, 0, 0), Out_of_range_exception);
  // Equal ranks whose weights sum to 0 have no agreed point.
  x.set_rank_and_weight(1, 0.0, 0, 1.0, 0, 0);
  x.set_rank_and_weight(0, 1.0, 0, 1.0, 0, 0);
  EXPECT_NO_THROW(x.intersect(0.01, false)); // interior weight 1 + start weight 0
  x.clear();
  x.push_segment(a);
  const Line c(2, 0.005, 3, 1); // touches a's end: end weight meets start weight
  x.push_segment(c);
  x.set_rank_and_weight(0, 1.0, 0, 0.0, 0, 0);
  x.set_rank_and_weight(1, 0.0, 0, 1.0, 0, 0);
  EXPECT_THROW(x.intersect(0.01, false), Invalid_argument_exception);
  EXPECT_EQ(x.get_result_segment_count(0), 0);
  EXPECT_EQ(x.get_result_segment_count(1), 0);
  EXPECT_THROW(x.get_result_segment(0, 0), Out_of_range_exception);
  EXPECT_THROW(x.get_result_segment(1, -1), Out_of_range_exception);
  x.clear();

  x.push_segment(a);
  x.set_rank_and_weight(0, 0.0, 0, 1.0, 0, 0);
  EXPECT_THROW(x.intersect(0.01, Point(-0.001, 0), 0, 0.0, false), Invalid_argument_exception);
  EXPECT_THROW(x.intersect(0.01, Point(1, 0.001), 0, nan, false), Invalid_argument_exception);
  EXPECT_EQ(x.get_result_segment_count(0), 0);
}

#if GAVLIN_HAVE_GEOS
namespace {

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
  GEOSGeometry* line(const Line& l) const
  {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
    GEOSCoordSeq_setXY_r(h, seq, 0, l.get_start_xy().x, l.get_start_xy().y);
    GEOSCoordSeq_setXY_r(h, seq, 1, l.get_end_xy().x, l.get_end_xy().y);
    return GEOSGeom_createLineString_r(h, seq);
  }
  GEOSGeometry* point(const Point_2D& p) const
  {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 1, 2);
    GEOSCoordSeq_setXY_r(h, seq, 0, p.x, p.y);
    return GEOSGeom_createPoint_r(h, seq);
  }
};

// The fraction along l of the point where the piece of l ends.
double fraction_along(const Line& l, const Point_2D& q)
{
  return Point_2D::distance(l.get_start_xy(), q) /
         Point_2D::distance(l.get_start_xy(), l.get_end_xy());
}

} // namespace

// Random pairs that cross at a clear angle away from their ends: the agreed
// point and its fraction along each segment agree with GEOS.
TEST(Segment_intersector, crossings_match_geos_on_random_pairs)
{
  Geos g;
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> c(-100, 100);
  Segment_intersector x;
  int compared = 0;
  while (compared < 500) {
    Line a(c(rng), c(rng), c(rng), c(rng)), b(c(rng), c(rng), c(rng), c(rng));
    double ta, tb;
    if (!Line::intersect_infinite_lines(a, b, &ta, &tb) || ta < 0.01 || ta > 0.99 || tb < 0.01 ||
        tb > 0.99)
      continue;
    Point_2D da = a.get_end_xy() - a.get_start_xy(), db = b.get_end_xy() - b.get_start_xy();
    if (std::fabs(da.cross_product(db)) < 1e-2 * da.length() * db.length())
      continue;
    GEOSGeometry* ga = g.line(a);
    GEOSGeometry* gb = g.line(b);
    GEOSGeometry* gx = GEOSIntersection_r(g.h, ga, gb);
    ASSERT_EQ(GEOSGeomTypeId_r(g.h, gx), GEOS_POINT);
    Point_2D q;
    GEOSGeomGetX_r(g.h, gx, &q.x);
    GEOSGeomGetY_r(g.h, gx, &q.y);
    double fa = GEOSProjectNormalized_r(g.h, ga, gx), fb = GEOSProjectNormalized_r(g.h, gb, gx);
    x.push_segment(a);
    x.push_segment(b);
    x.intersect(1e-9, false);
    std::string what = "pair " + std::to_string(compared);
    expect_split_at(x, a, b, q, 1e-9, what);
    if (x.get_result_segment_count(0) == 2) {
      EXPECT_NEAR(fraction_along(a, pieces(x, 0)[0].end), fa, 1e-10) << what;
      EXPECT_NEAR(fraction_along(b, pieces(x, 1)[0].end), fb, 1e-10) << what;
    }
    x.clear();
    GEOSGeom_destroy_r(g.h, gx);
    GEOSGeom_destroy_r(g.h, ga);
    GEOSGeom_destroy_r(g.h, gb);
    ++compared;
  }
}

// Points within the tolerance of a random segment's interior: the split
// parameter and the agreed point (the mean of the point and its foot on the
// segment) agree with GEOS's projection and nearest point.
TEST(Segment_intersector, point_splits_match_geos_on_random_points)
{
  Geos g;
  std::mt19937 rng(32);
  std::uniform_real_distribution<double> c(-100, 100), t(0.05, 0.95), off(-0.9, 0.9);
  Segment_intersector x;
  for (int k = 0; k < 300; ++k) {
    Line l(c(rng), c(rng), c(rng), c(rng));
    Point_2D d = l.get_end_xy() - l.get_start_xy();
    if (d.length() < 1)
      continue;
    Point_2D normal(-d.y / d.length(), d.x / d.length());
    Point_2D foot = l.get_coord_2D(t(rng));
    double tolerance = 0.01;
    Point_2D p(foot.x + normal.x * off(rng) * tolerance, foot.y + normal.y * off(rng) * tolerance);
    GEOSGeometry* gl = g.line(l);
    GEOSGeometry* gp = g.point(p);
    double f = GEOSProjectNormalized_r(g.h, gl, gp);
    GEOSCoordSequence* nearest = GEOSNearestPoints_r(g.h, gl, gp);
    Point_2D on;
    GEOSCoordSeq_getXY_r(g.h, nearest, 0, &on.x, &on.y);
    x.push_segment(l);
    x.intersect(tolerance, Point(p), 0, 1.0, false);
    ASSERT_EQ(x.get_result_segment_count(0), 2) << k;
    Point_2D q = x.get_result_point().get_xy();
    expect_near(q, Point_2D((on.x + p.x) / 2, (on.y + p.y) / 2), 1e-9,
                "point " + std::to_string(k));
    EXPECT_NEAR(fraction_along(l, on), f, 1e-10);
    EXPECT_NEAR(fraction_along(l, x.get_result_segment(0, 0)->get_end_xy()), f, 1e-3 * tolerance);
    x.clear();
    GEOSCoordSeq_destroy_r(g.h, nearest);
    GEOSGeom_destroy_r(g.h, gl);
    GEOSGeom_destroy_r(g.h, gp);
  }
}
#else
TEST(Segment_intersector, crossings_match_geos_on_random_pairs)
{
  GTEST_SKIP() << "GEOS (libgeos-dev) is not installed: no oracle for the crossings";
}
#endif

// Hard pairs made by GEOS (tests/data/segment_crossings_generator.cc):
// nearly parallel, crossing 1e-7 from an end, far from the origin, and
// segments a micrometre long. The agreed point is GEOS's crossing to within
// rounding of the inputs' magnitude over the crossing's conditioning.
TEST(Segment_intersector, hard_crossings_agree_with_the_geos_fixture)
{
  auto rows = csv_fixture::read("segment_crossings.csv");
  ASSERT_EQ(rows.size(), 32u);
  Segment_intersector x;
  for (const auto& r : rows) {
    std::vector<double> v;
    for (size_t i = 1; i < r.size(); ++i)
      v.push_back(std::stod(r[i]));
    Line a(v[0], v[1], v[2], v[3]), b(v[4], v[5], v[6], v[7]);
    Point_2D q(v[8], v[9]);
    double magnitude = std::fabs(v[0]) + std::fabs(v[1]) + a.calculate_length_2D();
    double tol = magnitude * 1e-12 * (r[0] == "near-parallel" ? 1e4 : 1.0);
    x.push_segment(a);
    x.push_segment(b);
    x.intersect(0.0, true);
    std::vector<Piece> pa = pieces(x, 0), pb = pieces(x, 1);
    ASSERT_EQ(pa.size(), 2u) << r[0];
    ASSERT_EQ(pb.size(), 2u) << r[0];
    expect_near(pa[0].end, q, tol, r[0]);
    EXPECT_EQ(pa[0].end, pb[0].end) << r[0];
    EXPECT_NEAR(fraction_along(a, pa[0].end), v[10], 1e-6) << r[0];
    EXPECT_NEAR(fraction_along(b, pb[0].end), v[11], 1e-6) << r[0];
    x.clear();
  }
}
