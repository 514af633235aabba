// Line predicates and intersections, checked against GEOS on random lines.
#include "geometry/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#if GAVLIN_HAVE_GEOS
#include "geos_handles.h"
#endif

using namespace Wexo_ostrel::Geometry;

#if GAVLIN_HAVE_GEOS
namespace {

// The coordinate sequence is not destroyed here, because GEOSGeom_createLineString_r takes it
// over. The returned geometry belongs to the caller, which puts it in a Geos_geometry.
GEOSGeometry* geos_line(GEOSContextHandle_t h, const Line& l)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
  GEOSCoordSeq_setXY_r(h, seq, 0, l.get_start_xy().x, l.get_start_xy().y);
  GEOSCoordSeq_setXY_r(h, seq, 1, l.get_end_xy().x, l.get_end_xy().y);
  return GEOSGeom_createLineString_r(h, seq);
}

} // namespace

// Random pairs that are neither nearly parallel nor nearly touching at an end,
// so that both engines see the same configuration: whether they meet and
// where must agree.
TEST(Line, intersections_match_geos_on_random_pairs)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-100, 100);
  int crossing = 0, compared = 0;
  while (compared < 2000) {
    Line a(coord(rng), coord(rng), coord(rng), coord(rng));
    Line b(coord(rng), coord(rng), coord(rng), coord(rng));
    Point_2D da = a.get_end_xy() - a.get_start_xy();
    Point_2D db = b.get_end_xy() - b.get_start_xy();
    // |da × db| / (|da|·|db|) is the sine of the angle between the lines. A zero-length line would
    // make it NaN, which passes the sine test, so the length tests are needed too.
    double sine = std::fabs(da.cross_product(db)) / (da.length() * db.length());
    if (da.length() < 1 || db.length() < 1 || sine < 1e-3)
      continue;
    double ta, tb;
    ASSERT_TRUE(Line::intersect_infinite_lines(a, b, &ta, &tb));
    // The parameters run from 0 at a line's start to 1 at its end. Near either value, rounding
    // alone could decide whether the segments meet. Skipped pairs do not count towards the 2000.
    if (std::fabs(ta) < 1e-6 || std::fabs(ta - 1) < 1e-6 || std::fabs(tb) < 1e-6 ||
        std::fabs(tb - 1) < 1e-6)
      continue;
    ++compared;
    std::vector<Point_2D> pts(2);
    std::vector<double> t1(2), t2(2);
    int n = Line::intersect_line_line_(a, b, &pts, &t1, &t2, 0.0);
    Geos_geometry ga{h, geos_line(h, a)};
    Geos_geometry gb{h, geos_line(h, b)};
    // GEOSIntersects_r returns 2 on an exception, so only 1 is taken as meeting.
    bool geos_meets = GEOSIntersects_r(h, ga.g, gb.g) == 1;
    ASSERT_EQ(n > 0, geos_meets) << "pair " << compared;
    EXPECT_EQ(Line::is_intersecting_line_line_(a, b, 0.0, false) != 0, geos_meets);
    if (geos_meets) {
      ++crossing;
      // Parallel pairs were skipped, so two segments that meet share exactly one point.
      ASSERT_EQ(n, 1);
      Geos_geometry gi{h, GEOSIntersection_r(h, ga.g, gb.g)};
      double x, y;
      ASSERT_EQ(GEOSGeomTypeId_r(h, gi.g), GEOS_POINT);
      GEOSGeomGetX_r(h, gi.g, &x);
      GEOSGeomGetY_r(h, gi.g, &y);
      EXPECT_NEAR(pts[0].x, x, 1e-9);
      EXPECT_NEAR(pts[0].y, y, 1e-9);
      // The parameter reported on b must lead back to the same point.
      Point_2D on_b = b.get_coord_2D(t2[0]);
      EXPECT_NEAR(on_b.x, x, 1e-9);
      EXPECT_NEAR(on_b.y, y, 1e-9);
    }
  }
  // Keeps the test from passing without having compared enough intersection points.
  EXPECT_GT(crossing, 100);
}
#else
// Has the same name as the real test, so a build without GEOS reports it as skipped instead of
// lacking it.
TEST(Line, intersections_match_geos_on_random_pairs)
{
  GTEST_SKIP() << "GEOS (libgeos-dev) was not found when the tests were configured";
}
#endif
