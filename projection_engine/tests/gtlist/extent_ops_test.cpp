// Areas, point relations and intersections of geographic extents.
#include "internal/pe_extent_ops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double DEG = 0.017453292519943295;
constexpr double GRAD = 0.015707963267948967;

pe_gcs_extent_t deg(double w, double s, double e, double n) { return {w, s, e, n, 0.0, DEG}; }

TEST(PeExtentOps, Areas) {
  const pe_gcs_extent_t world = deg(-180, -90, 180, 90);
  // The surface of the WGS 1984 ellipsoid, 510065621.7 square kilometres.
  EXPECT_NEAR(pe_gcs_extent_area_wgs1984(&world), 5.100656217e14, 1e6);
  const pe_gcs_extent_t north = deg(-180, 0, 180, 90);
  EXPECT_NEAR(pe_gcs_extent_area_wgs1984(&north) * 2, pe_gcs_extent_area_wgs1984(&world), 1e3);
  // Across the 180th meridian: the same span as the box it mirrors.
  const pe_gcs_extent_t wrap = deg(170, 10, -170, 20), plain = deg(-10, 10, 10, 20);
  EXPECT_NEAR(pe_gcs_extent_area_wgs1984(&wrap), pe_gcs_extent_area_wgs1984(&plain), 1.0);
  const pe_gcs_extent_t empty = deg(10, 10, 10, 20);
  EXPECT_EQ(pe_gcs_extent_area_wgs1984(&empty), 0.0);
  EXPECT_EQ(pe_gcs_extent_area_wgs1984(nullptr), 0.0);
  // The unit of the extent is honoured.
  const pe_gcs_extent_t grads{-200, -100, 200, 100, 0.0, GRAD};
  EXPECT_NEAR(pe_gcs_extent_area_wgs1984(&grads), pe_gcs_extent_area_wgs1984(&world), 1e3);
}

TEST(PeExtentOps, PointRelations) {
  const pe_gcs_extent_t e = deg(-10, -5, 10, 5);
  struct {
    double lon, lat;
    int relation;
  } cases[] = {{0, 0, 4},
               {10, 5, 3},
               {-10, 0, 1},
               {0, -5, 1},
               {11, 0, 0},
               {0, 6, 0},
               {355, 0, 4},
               {350, 0, 1},
               // An infinite latitude lies on no edge of the box.
               {0, HUGE_VAL, 0},
               {0, -HUGE_VAL, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(pe_gcs_extent_relation(&e, c.lon, c.lat, DEG, 0.0), c.relation) << c.lon;
  // A point in radians relative to a meridian at 5 degrees east.
  EXPECT_EQ(pe_gcs_extent_relation(&e, -14 * DEG, 0, 1.0, 5.0), 4);
  EXPECT_EQ(pe_gcs_extent_relation(&e, 6 * DEG, 0, 1.0, 5.0), 0);
  const pe_gcs_extent_t wrap = deg(170, -5, -170, 5);
  EXPECT_EQ(pe_gcs_extent_relation(&wrap, 180, 0, DEG, 0.0), 4);
  EXPECT_EQ(pe_gcs_extent_relation(&wrap, -175, 0, DEG, 0.0), 4);
  EXPECT_EQ(pe_gcs_extent_relation(&wrap, 0, 0, DEG, 0.0), 0);
  EXPECT_EQ(pe_gcs_extent_inside(&e, 10, 5, DEG, 0.0), 1);
  EXPECT_EQ(pe_gcs_extent_inside(&e, 20, 5, DEG, 0.0), 0);
}

TEST(PeExtentOps, PointsOfNoNumberLieInNoExtent) {
  // Every comparison with a NaN is false, so such a point would pass each
  // test of lying outside; an infinite longitude reduces to a NaN.
  const double nan = std::nan(""), inf = HUGE_VAL;
  const pe_gcs_extent_t box = deg(-10, -5, 10, 5), world = deg(-180, -90, 180, 90);
  const struct {
    double lon, lat, factor, primem;
  } points[] = {
      {nan, 0, DEG, 0.0},
      {inf, 0, DEG, 0.0},
      {-inf, 0, DEG, 0.0},
      {0, nan, DEG, 0.0},
      {nan, nan, DEG, 0.0},
      {0, 0, DEG, nan},
      {0, 0, DEG, inf},
      // A finite longitude whose degrees overflow.
      {1e308, 0, 1.0, 0.0},
  };
  for (const pe_gcs_extent_t *x : {&box, &world})
    for (const auto &p : points) {
      if (x == &world && p.lon == 1e308) continue;  // any finite meridian lies in the world
      EXPECT_EQ(pe_gcs_extent_relation(x, p.lon, p.lat, p.factor, p.primem), 0)
          << p.lon << " " << p.lat << " " << p.primem << " in " << x->llon;
      EXPECT_EQ(pe_gcs_extent_inside(x, p.lon, p.lat, p.factor, p.primem), 0);
    }
  EXPECT_EQ(pe_gcs_extent_relation(&world, 1e308, 0, 1.0, 0.0), 4);
}

TEST(PeExtentOps, ExtentsWithABoundOfNoNumberHoldNoPoint) {
  const double nan = std::nan("");
  const pe_gcs_extent_t box = deg(-10, -5, 10, 5);
  // Each bound in turn, and the meridian the longitudes are taken from.
  const struct {
    double pe_gcs_extent_t::*bound;
    const char *name;
  } bounds[] = {{&pe_gcs_extent_t::llon, "west"},
                {&pe_gcs_extent_t::rlon, "east"},
                {&pe_gcs_extent_t::slat, "south"},
                {&pe_gcs_extent_t::nlat, "north"},
                {&pe_gcs_extent_t::primem, "meridian"}};
  for (const auto &b : bounds) {
    pe_gcs_extent_t x = box;
    x.*b.bound = nan;
    // Inside, on an edge and at a corner of the box.
    for (const double lon : {0.0, 10.0})
      for (const double lat : {0.0, 5.0}) {
        EXPECT_EQ(pe_gcs_extent_relation(&x, lon, lat, DEG, 0.0), 0) << b.name << " " << lon << " " << lat;
        EXPECT_EQ(pe_gcs_extent_inside(&x, lon, lat, DEG, 0.0), 0) << b.name << " " << lon << " " << lat;
      }
  }
  // A bound whose degrees overflow is infinite, not of no number: the
  // latitudes then run without limit.
  const pe_gcs_extent_t tall{-0.1, -1e308, 0.1, 1e308, 0.0, 1.0};
  EXPECT_EQ(pe_gcs_extent_relation(&tall, 0, 80, DEG, 0.0), 4);
}

TEST(PeExtentOps, Intersections) {
  pe_gcs_extent_t out[2];
  const pe_gcs_extent_t a = deg(-10, -10, 10, 10);
  const pe_gcs_extent_t inner = deg(-5, -5, 5, 5), apart = deg(20, 20, 30, 30), part = deg(0, 0, 20, 20);
  EXPECT_EQ(pe_gcs_extent_intersect(&inner, &a, out), 4);
  EXPECT_EQ(out[0].llon, -5.0);
  EXPECT_EQ(pe_gcs_extent_intersect(&a, &apart, out), 0);
  ASSERT_EQ(pe_gcs_extent_intersect(&a, &part, out), 3);
  EXPECT_DOUBLE_EQ(out[0].llon, 0.0);
  EXPECT_DOUBLE_EQ(out[0].rlon, 10.0);
  EXPECT_DOUBLE_EQ(out[0].nlat, 10.0);
  EXPECT_EQ(pe_gcs_extent_intersect(&a, nullptr, out), 1);
  const pe_gcs_extent_t empty = deg(1, 1, 1, 2);
  EXPECT_EQ(pe_gcs_extent_intersect(&a, &empty, out), 1);
  // Touching edges do not overlap.
  const pe_gcs_extent_t beside = deg(10, -10, 20, 10);
  EXPECT_EQ(pe_gcs_extent_intersect(&a, &beside, out), 0);

  // An extent across the 180th meridian met by a wide one gives two pieces.
  const pe_gcs_extent_t wrap = deg(170, -10, -170, 10), wide = deg(-175, -20, 175, 20);
  ASSERT_EQ(pe_gcs_extent_intersect(&wrap, &wide, out), 2);
  const double w0 = std::fmin(out[0].llon, out[1].llon), e1 = std::fmax(out[0].rlon, out[1].rlon);
  EXPECT_DOUBLE_EQ(w0, -175.0);
  EXPECT_DOUBLE_EQ(e1, 175.0);
  const pe_gcs_extent_t across = deg(175, -5, -175, 5);
  ASSERT_EQ(pe_gcs_extent_intersect(&across, &wrap, out), 4);

  // The result comes in the first extent's unit and prime meridian.
  const pe_gcs_extent_t g{-20, -20, 20, 20, 0.0, GRAD};
  ASSERT_EQ(pe_gcs_extent_intersect(&g, &part, out), 3);
  EXPECT_NEAR(out[0].rlon, 20.0, 1e-12);
  EXPECT_NEAR(out[0].llon, 0.0, 1e-12);
  EXPECT_EQ(out[0].factor, GRAD);
  const pe_gcs_extent_t world = deg(-180, -90, 180, 90);
  EXPECT_EQ(pe_gcs_extent_intersect(&world, &world, out), 4);
  EXPECT_EQ(pe_gcs_extent_intersect(&a, &world, out), 4);
  EXPECT_EQ(pe_gcs_extent_intersect(&world, &a, out), 3);
}

}  // namespace

namespace {

TEST(PeExtentOps, WorldEmptyAndEquality) {
  const struct {
    pe_gcs_extent_t e;
    int world, empty;
  } cases[] = {
      {deg(-180, -90, 180, 90), 1, 0},
      {deg(0, -90, 360, 90), 0, 0},  // both edges fold onto 0
      {deg(-180, -89.9, 180, 90), 0, 0},
      {deg(10, -20, 10, 30), 0, 1},  // equal longitudes whatever the latitudes
      // A bound at infinity covers no place: empty, as it always was.
      {deg(-HUGE_VAL, -90, 180, 90), 0, 1},
      {deg(-180, -90, 180, HUGE_VAL), 0, 1},
  };
  // Relative to Paris the same numbers are no longer Greenwich's -180..180.
  pe_gcs_extent_t paris = deg(-180, -90, 180, 90);
  paris.primem = 2.33722917;
  EXPECT_EQ(pe_gcs_extent_is_world(&paris), 0);
  for (const auto &c : cases) {
    EXPECT_EQ(pe_gcs_extent_is_world(&c.e), c.world) << c.e.llon << " " << c.e.slat;
    EXPECT_EQ(pe_gcs_extent_is_empty(&c.e), c.empty) << c.e.llon << " " << c.e.slat;
  }
  const pe_gcs_extent_t a = deg(10, -20, 10, 30), b = deg(50, 1, 50, 2), c = deg(-10, -10, 10, 10);
  EXPECT_EQ(pe_gcs_extent_eq(&a, &b), 1);  // two empty extents
  EXPECT_EQ(pe_gcs_extent_eq(&c, &c), 1);
  EXPECT_EQ(pe_gcs_extent_eq(&a, &c), 0);
  // The result code comes without an output array too.
  const pe_gcs_extent_t d = deg(0, 0, 20, 20);
  EXPECT_EQ(pe_gcs_extent_intersect(&c, &d, nullptr), 3);
}

}  // namespace
