// Horizons, facts and domain of the cube projection: the unfolded net in
// each layout of its polar faces, the holes along the edges where the faces
// part, the hemisphere layouts and the raster horizons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "pe/pe.h"

namespace {

using namespace pe_test;

// Radius 1 and squared eccentricity 0, so projected coordinates come out as plain multiples of pi
// and the net can be compared without scaling.
constexpr double kUnit[2] = {1.0, 0.0};

struct Parms {
  double p[PE_PARM_MAX] = {0};
  // Slot 15 carries the layout option as a double and slot 2 the central meridian in radians. The
  // false origin in slots 0 and 1 stays zero unless a test sets it.
  Parms(double option, double cm = 0) { p[15] = option, p[2] = cm * kDeg; }
};

TEST(Cube_horizons, net_of_each_layout) {
  Parms p(0);
  Horizon h(pe_hzn_cube_vector.horizon_pcs(kUnit, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->nump, 5);
  ASSERT_EQ(h.h->size, 15);
  // Half the side of a face. The equatorial band runs from -q to q and a polar face adds 2q, which
  // puts its far edge at 3q.
  const double q = kPi / 4;
  // Clockwise from the top left of the band, with the first vertex repeated at the end. Face
  // corners on straight runs, such as (0, q), are vertices too. Option 0 puts both polar faces
  // over the first equatorial face, x from -pi to -pi/2.
  const double ring[15][2] = {{-kPi, q},      {-kPi, 3 * q}, {-kPi / 2, 3 * q}, {-kPi / 2, q},
                              {0, q},         {kPi / 2, q},  {kPi, q},          {kPi, -q},
                              {kPi / 2, -q},  {0, -q},       {-kPi / 2, -q},    {-kPi / 2, -3 * q},
                              {-kPi, -3 * q}, {-kPi, -q},    {-kPi, q}};
  for (int i = 0; i < 15; ++i) {
    EXPECT_DOUBLE_EQ(h.x(i), ring[i][0]) << i;
    EXPECT_DOUBLE_EQ(h.y(i), ring[i][1]) << i;
  }
  // The diagonals of both polar faces.
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(h.h[r].kind, PE_HORIZON_LINE);
    EXPECT_EQ(h.h[r].size, 2);
    // A diagonal crosses a whole face, pi/2 each way. The absolute value is needed because the two
    // diagonals of a face slope in opposite directions.
    EXPECT_DOUBLE_EQ(std::fabs(h.x(1, r) - h.x(0, r)), kPi / 2);
    EXPECT_DOUBLE_EQ(std::fabs(h.y(1, r) - h.y(0, r)), kPi / 2);
  }
  // Option 5: both polar faces on the second equatorial face.
  Parms five(5);
  Horizon f(pe_hzn_cube_vector.horizon_pcs(kUnit, five.p));
  ASSERT_NE(f.h, nullptr);
  // The second equatorial face spans x from -pi/2 to 0, one face east of where option 0 has its
  // diagonals.
  EXPECT_DOUBLE_EQ(f.x(0, 1), -kPi / 2);
  EXPECT_DOUBLE_EQ(f.x(1, 1), 0);
  EXPECT_DOUBLE_EQ(f.x(0, 3), -kPi / 2);
  EXPECT_DOUBLE_EQ(f.x(1, 3), 0);

  // Out-of-range options take the nearest layout, and what an int cannot
  // hold is no layout's business: it must not be converted.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Options clamp to 0..15, and NaN counts as 0. The limit has to be applied to the double, since
  // converting NaN or 1e300 to int is undefined behaviour in C++. 900 sits next to the special
  // option 901 but still clamps to 15.
  for (const auto &same :
       {std::pair<double, double>{-3, 0}, {16, 15}, {nan, 0}, {1e300, 15}, {-1e300, 0}, {900, 15}}) {
    SCOPED_TRACE(same.first);
    Parms a(same.first), b(same.second);
    Horizon x(pe_hzn_cube_vector.horizon_pcs(kUnit, a.p)), y(pe_hzn_cube_vector.horizon_pcs(kUnit, b.p));
    ASSERT_NE(x.h, nullptr);
    ASSERT_NE(y.h, nullptr);
    ASSERT_EQ(x.h->size, y.h->size);
    for (int i = 0; i < x.h->size; ++i) EXPECT_EQ(x.x(i), y.x(i)) << i;
    // Fresh arrays, so nothing the projected calls may have written into a and b reaches the
    // geographic ones.
    Parms c(same.first), d(same.second);
    Horizon g(pe_hzn_cube_vector.horizon_gcs(kUnit, c.p)), k(pe_hzn_cube_vector.horizon_gcs(kUnit, d.p));
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.h->nump, k.h->nump);
  }
}

TEST(Cube_horizons, hemisphere_layouts) {
  Parms p(901);
  Horizon h(pe_hzn_cube_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->nump, 3);
  EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
  // An envelope stores two opposite corners: vertex 0 is the lower left, vertex 1 the upper right.
  // The square is pi R wide, so it ends at x = -pi R / 4.
  EXPECT_DOUBLE_EQ(h.x(0), -5 * kPi * kA / 4);
  EXPECT_DOUBLE_EQ(h.y(0), 0);
  EXPECT_DOUBLE_EQ(h.x(1) - h.x(0), kPi * kA);
  EXPECT_DOUBLE_EQ(h.y(1) - h.y(0), kPi * kA);
  EXPECT_EQ(h.h[1].kind, PE_HORIZON_LINE);
  EXPECT_EQ(h.y(0, 2), h.y(1, 0));  // the other diagonal starts top left

  Horizon g(pe_hzn_cube_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 5);
  EXPECT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_EQ(g.y(0), 0.0);
  EXPECT_EQ(g.y(1), kHalfPi);
  // The values follow which whole-turn copies fall within 360 degrees of Greenwich: -90 recurs at
  // 270 (2), 90 and 180 recur at -270 and -180 (1), and 0 recurs on both sides (3).
  const int replicate[4] = {2, 3, 1, 1};  // meridians -90, 0, 90, 180
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(g.h[1 + j].kind, PE_HORIZON_LINE);
    EXPECT_NEAR(g.x(0, 1 + j), (-90 + 90 * j) * kDeg, 1e-15);
    EXPECT_EQ(g.h[1 + j].replicate, replicate[j]) << j;
  }
}

TEST(Cube_horizons, cut_holes_and_face_edges) {
  // Offsets in radians that hold ring vertices just off the cuts and face edges. The rows below
  // are in degrees, hence the division by kDeg; 2e-7 is about 1.15e-5 degrees.
  const double e = 2e-7, h = 1e-7;
  struct Row {
    double option, cm;
    int records, sizes[2], replicate;
    double x0, y0;  // first vertex, degrees
  };
  const Row rows[] = {
      {0, 0, 11, {19, 0}, 3, 180 - e / kDeg, 45 - e / kDeg},
      {2, 0, 12, {9, 13}, 3, -180 - h / kDeg, 45 + e / kDeg},
      {5, 30, 11, {19, 0}, 2, -150 - e / kDeg, 45 - e / kDeg},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.option);
    Parms p(r.option, r.cm);
    Horizon g(pe_hzn_cube_vector.horizon_gcs(kSphere, p.p));
    ASSERT_NE(g.h, nullptr);
    ASSERT_EQ(g.h->nump, r.records);
    // Hole rings come first, followed by ten lines for the face edges: 11 records mean one hole,
    // 12 mean two. The zero in sizes is never read.
    const int holes = r.records - 10;
    for (int k = 0; k < holes; ++k) {
      EXPECT_EQ(g.h[k].kind, PE_HORIZON_POLYGON);
      EXPECT_EQ(g.h[k].inclusive, 0);
      EXPECT_EQ(g.h[k].size, r.sizes[k]);
      EXPECT_EQ(g.h[k].replicate, r.replicate);
      EXPECT_EQ(g.x(r.sizes[k] - 1, k), g.x(0, k));
    }
    EXPECT_NEAR(g.x(0), r.x0 * kDeg, 1e-12);
    EXPECT_NEAR(g.y(0), r.y0 * kDeg, 1e-12);
    for (int k = holes; k < r.records; ++k) EXPECT_EQ(g.h[k].kind, PE_HORIZON_LINE) << k;
  }
  // Option 5 about 30 degrees: the ring spans -330 to -60 degrees.
  Parms p(5, 30);
  Horizon g(pe_hzn_cube_vector.horizon_gcs(kSphere, p.p));
  // Both seeds are radians. -10 is about -573 degrees, lower than any expected vertex, so it can
  // start a maximum; 0 can start the minimum because the ring lies west of Greenwich.
  double west = 0, east = -10;
  for (int i = 0; i < g.h->size; ++i) west = std::fmin(west, g.x(i)), east = std::fmax(east, g.x(i));
  EXPECT_NEAR(west, -330 * kDeg, 1e-12);
  EXPECT_NEAR(east, -60 * kDeg, 1e-12);
  // Option 2's second ring starts past 180 degrees.
  Parms two(2);
  Horizon t(pe_hzn_cube_vector.horizon_gcs(kSphere, two.p));
  EXPECT_NEAR(t.x(0, 1), kPi + h, 1e-15);
  EXPECT_NEAR(t.y(0, 1), -45 * kDeg - e, 1e-15);
}

TEST(Cube_horizons, raster_horizons_only_for_option_1_about_greenwich) {
  Parms p(1);
  // False easting and northing. The same array serves both raster calls, so the geographic one
  // must leave these two slots intact for the projected checks below.
  p.p[0] = 1000, p.p[1] = -500;
  Horizon g(pe_hzn_cube_vector.raster_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->nump, 9);
  EXPECT_EQ(g.h->replicate, 3);
  EXPECT_EQ(g.h[1].replicate, 2);
  EXPECT_EQ(g.h[8].replicate, 1);
  Horizon r(pe_hzn_cube_vector.raster_pcs(kSphere, p.p));
  ASSERT_NE(r.h, nullptr);
  ASSERT_EQ(r.h->nump, 9);
  EXPECT_EQ(r.h[0].size, 5);
  EXPECT_EQ(r.h[1].size, 4);
  // The false origin is in the raster outline.
  EXPECT_DOUBLE_EQ(r.x(0), 1000 - kPi * kA);
  EXPECT_DOUBLE_EQ(r.y(0), -500 - kPi * kA / 4);
  // -3 pi/4 is midway between -pi and -pi/2, so in option 1 the north face stands over the first
  // equatorial face.
  EXPECT_DOUBLE_EQ(r.x(2, 1), 1000 - 3 * kPi * kA / 4);  // the north face's centre

  // Each pair breaks one condition: the right option with a meridian of 10 degrees, then Greenwich
  // with the wrong options. Both raster functions must return null.
  for (const auto &other : {std::pair<double, double>{1, 10}, {0, 0}, {2, 0}}) {
    Parms q(other.first, other.second);
    EXPECT_EQ(pe_hzn_cube_vector.raster_gcs(kSphere, q.p), nullptr);
    EXPECT_EQ(pe_hzn_cube_vector.raster_pcs(kSphere, q.p), nullptr);
  }
}

TEST(Cube_horizons, facts_and_domain) {
  pe_pcsinfo_t info{};
  // A bit is set before the call, so the exact comparison with 0x4D also covers how info treats
  // flags already present.
  info.flags1 = pe_hzn::cm_vertical;
  Parms p(0, 20);
  ASSERT_EQ(pe_hzn_cube_vector.info(&info, nullptr, kSphere, kDeg, p.p), 0);
  EXPECT_DOUBLE_EQ(info.central_meridian, 20);
  EXPECT_EQ(info.poles, 0x66);
  EXPECT_EQ(info.flags1, 0x4D);
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  EXPECT_EQ(pe_hzn_cube_vector.defaults(parms), 4);
  EXPECT_NE(parms[15], nullptr);
  // The caller owns what defaults creates. Slots it leaves alone are still null and go through
  // pe_parameter_del as well.
  for (auto *q : parms) pe_parameter_del(q);

  Owner own;
  // The whole net, whatever the layout and the central meridian.
  for (const char *option : {"0.0", "7.0"}) {
    pe_projcs_t *pcs = own(wgs84_pcs(
        "Cube", std::string("PARAMETER[\"Central_Meridian\",40.0],PARAMETER[\"Option\",") + option + "]"));
    ASSERT_NE(pcs, nullptr);
    double lo[2], hi[2];
    ASSERT_EQ(pe_hzn_cube_vector.pcsminmax(pcs, lo, hi), 1);
    EXPECT_NEAR(lo[0], -kPi * kA, 1);
    EXPECT_NEAR(hi[0], kPi * kA, 1);
    EXPECT_NEAR(hi[1], 3 * kPi * kA / 4, 1);
    EXPECT_NEAR(lo[1], -3 * kPi * kA / 4, 1);
  }
}

TEST(Cube_horizons, points_inside_round_trip) {
  Owner own;
  for (const char *option : {"0.0", "9.0", "2.0"}) {
    SCOPED_TRACE(option);
    pe_projcs_t *pcs = own(wgs84_pcs(
        "Cube", std::string("PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Option\",") + option + "]"));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    // The floor on the count stops a horizon that excludes nearly everything from passing on a
    // handful of points.
    EXPECT_GT(expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9), 6000);
    // The cut between faces 3 and 0 at the antimeridian of the layout.
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, -165, 10), 0);
  }
}

}  // namespace
