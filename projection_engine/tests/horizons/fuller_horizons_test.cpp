// Horizons, facts and domain of the Fuller projection: a face's triangle of
// the net and its geodesic triangle on the globe, the faces about the poles,
// the whole net drawn a little inside its boundary and its geographic
// horizon of slivers along the net's cuts.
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

constexpr double kUnit[2] = {1.0, 0.0};

struct Parms {
  double p[PE_PARM_MAX] = {0};
  explicit Parms(double option) { p[15] = option; }
};

TEST(Fuller_horizons, face_triangles) {
  Parms one(1);
  Horizon h(pe_hzn_fuller_vector.horizon_pcs(kSphere, one.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 4);
  const double tri[4][2] = {{-1.9375102561396584, 1.438228373065576},
                            {-0.8303615383455679, 1.438228373065576},
                            {-1.3839358972426132, 0.4794094576885254},
                            {-1.9375102561396584, 1.438228373065576}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(h.x(i), tri[i][0] * kA) << i;
    EXPECT_DOUBLE_EQ(h.y(i), tri[i][1] * kA) << i;
  }
  Parms quad(117);
  Horizon q(pe_hzn_fuller_vector.horizon_pcs(kSphere, quad.p));
  ASSERT_NE(q.h, nullptr);
  EXPECT_EQ(q.h->size, 5);

  // The geodesic triangles: 260 points an edge, corners once.
  struct Row {
    double option;
    int size, replicate;
  };
  for (const Row &r : {Row{1, 778, 3}, Row{4, 778, 2}, Row{7, 778, 1}, Row{6, 778, 1}, Row{19, 778, 2},
                       Row{117, 1037, 1}, Row{217, 778, 1}}) {
    SCOPED_TRACE(r.option);
    Parms p(r.option);
    Horizon g(pe_hzn_fuller_vector.horizon_gcs(kSphere, p.p));
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.h->size, r.size);
    EXPECT_EQ(g.h->replicate, r.replicate);
    EXPECT_EQ(g.h->inclusive, 1);
    EXPECT_EQ(g.x(r.size - 1), g.x(0));
    EXPECT_EQ(g.y(r.size - 1), g.y(0));
  }
  // Face 1 starts at its first corner, (-5.245 deg, 2.301 deg).
  Horizon g1(pe_hzn_fuller_vector.horizon_gcs(kSphere, one.p));
  EXPECT_EQ(g1.x(0), -0.09154933611831);
  EXPECT_EQ(g1.y(0), 0.04015796681551356);
  // The faces across the antimeridian continue past it on one side.
  Parms six(6), twenty(20);
  Horizon g6(pe_hzn_fuller_vector.horizon_gcs(kSphere, six.p)),
      g20(pe_hzn_fuller_vector.horizon_gcs(kSphere, twenty.p));
  for (int i = 0; i < 778; ++i) {
    ASSERT_GE(g6.x(i), 0) << i;
    ASSERT_LE(g20.x(i), 0) << i;
  }
}

TEST(Fuller_horizons, pole_faces_run_twice_round) {
  Parms ten(10);
  Horizon g(pe_hzn_fuller_vector.horizon_gcs(kSphere, ten.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->size, 1556);
  EXPECT_EQ(g.h->replicate, 0);
  EXPECT_NEAR(g.x(0), 359.95 * kDeg, 0.01 * kDeg);
  EXPECT_NEAR(g.y(0), 73.51 * kDeg, 0.01 * kDeg);
  EXPECT_NEAR(g.x(776), g.x(0) - 2 * kPi, 1e-12);
  EXPECT_EQ(g.y(776), g.y(0));
  EXPECT_NEAR(g.x(1552), g.x(0) - 4 * kPi, 1e-12);
  EXPECT_EQ(g.y(1553), kHalfPi);
  EXPECT_EQ(g.x(1554), g.x(0));
  EXPECT_EQ(g.y(1554), kHalfPi);
  EXPECT_EQ(g.x(1555), g.x(0));
  EXPECT_EQ(g.y(1555), g.y(0));
  // Face 15 the other way round the south pole.
  Parms fifteen(15);
  Horizon s(pe_hzn_fuller_vector.horizon_gcs(kSphere, fifteen.p));
  ASSERT_NE(s.h, nullptr);
  ASSERT_EQ(s.h->size, 1556);
  EXPECT_LT(s.x(0), -kPi);
  EXPECT_EQ(s.y(1554), -kHalfPi);
}

TEST(Fuller_horizons, whole_net) {
  // Drawn 0.1 m inside the net's boundary on the Earth, round the reflex
  // corners.
  Parms p(0);
  Horizon h(pe_hzn_fuller_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 167);
  EXPECT_EQ(h.x(166), h.x(0));
  EXPECT_EQ(h.y(166), h.y(0));
  // Vertex 1 of the net, an angle of 60 degrees: 0.2 m along the bisector.
  EXPECT_NEAR(h.x(0), -1.9375102561396584 * kA + 0.2 * std::cos(-30 * kDeg), 1e-6);
  EXPECT_NEAR(h.y(0), 1.438228373065576 * kA + 0.2 * std::sin(-30 * kDeg), 1e-6);
  double lo = 1e30, hi = -1e30;
  for (int i = 0; i < 167; ++i) lo = std::fmin(lo, h.x(i)), hi = std::fmax(hi, h.x(i));
  EXPECT_GT(lo, -3.044658973933749 * kA);
  EXPECT_LT(hi, 3.044658973933749 * kA);

  Horizon g(pe_hzn_fuller_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 13);
  const int replicate[13] = {3, 2, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1};
  for (int k = 0; k < 13; ++k) {
    EXPECT_EQ(g.h[k].inclusive, 0) << k;
    EXPECT_EQ(g.h[k].size, k < 6 ? 543 : 531) << k;
    EXPECT_EQ(g.h[k].replicate, replicate[k]) << k;
  }
  // The sliver along G34-G39 crosses the antimeridian, kept east of it.
  double west = 1e30, east = -1e30;
  for (int i = 0; i < g.h[4].size; ++i) west = std::fmin(west, g.x(i, 4)), east = std::fmax(east, g.x(i, 4));
  EXPECT_NEAR(west, 174.75 * kDeg, 0.01 * kDeg);
  EXPECT_NEAR(east, 190.54 * kDeg, 0.01 * kDeg);
  // The sliver along G28-G33 ends on G33, at the net's edge.
  EXPECT_EQ(g.x(271, 6), -1.007054978400728);
  EXPECT_EQ(g.y(271, 6), -0.6824237375297829);

  // No face, or no number: the whole net.
  for (double other : {99.0, -4.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    SCOPED_TRACE(other);
    Parms q(other);
    Horizon o(pe_hzn_fuller_vector.horizon_pcs(kSphere, q.p));
    ASSERT_NE(o.h, nullptr);
    EXPECT_EQ(o.h->size, 167);
    Horizon og(pe_hzn_fuller_vector.horizon_gcs(kSphere, q.p));
    ASSERT_NE(og.h, nullptr);
    EXPECT_EQ(og.h->nump, 13);
  }
}

TEST(Fuller_horizons, raster_faces) {
  // Every face by itself, those across the antimeridian in two parts.
  Parms all(0);
  Horizon g(pe_hzn_fuller_vector.raster_gcs(kSphere, all.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 29);
  EXPECT_EQ(g.h[0].size, 763);  // face 1, clear of the cut
  Horizon h(pe_hzn_fuller_vector.raster_pcs(kSphere, all.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->nump, 29);
  for (int r = 0; r < 29; ++r) {
    EXPECT_EQ(h.h[r].replicate, 0);
    for (int i = 0; i < h.h[r].size; ++i)
      ASSERT_TRUE(std::isfinite(h.x(i, r)) && std::isfinite(h.y(i, r))) << r;
  }

  // Face 16: from C15 down the antimeridian to C14 in quarter degrees.
  Parms sixteen(16);
  Horizon f(pe_hzn_fuller_vector.raster_gcs(kSphere, sixteen.p));
  ASSERT_NE(f.h, nullptr);
  ASSERT_EQ(f.h->nump, 2);
  EXPECT_EQ(f.h[0].size, 740);
  EXPECT_EQ(f.h[1].size, 246);
  EXPECT_EQ(f.h[0].replicate, 1);
  EXPECT_EQ(f.h[1].replicate, 2);
  for (int i = 0; i < 112; ++i) ASSERT_EQ(f.x(i), kPi) << i;
  EXPECT_NEAR(f.y(0), -36.432256995 * kDeg, 1e-12);
  EXPECT_NEAR(f.y(111), -64.296430056 * kDeg, 1e-12);
  EXPECT_NE(f.x(112), kPi);
  EXPECT_EQ(f.x(0, 1), -kPi);
  EXPECT_NEAR(f.y(0, 1), -64.296430056 * kDeg, 1e-12);

  // Face 10 holds the north pole: both parts start a step from it, and the
  // projected parts leave out the vertex before the closing one.
  Parms ten(10);
  Horizon t(pe_hzn_fuller_vector.raster_gcs(kSphere, ten.p));
  ASSERT_NE(t.h, nullptr);
  ASSERT_EQ(t.h->nump, 2);
  EXPECT_EQ(t.h[0].size, 656);
  EXPECT_EQ(t.h[1].size, 582);
  EXPECT_EQ(t.x(0), kPi);
  EXPECT_NEAR(t.y(0), 89.75 * kDeg, 0.01 * kDeg);
  EXPECT_NEAR(t.x(0, 1), 10.536198976 * kDeg, 1e-9);
  Horizon tp(pe_hzn_fuller_vector.raster_pcs(kSphere, ten.p));
  ASSERT_NE(tp.h, nullptr);
  EXPECT_EQ(tp.h[0].size, 655);
  EXPECT_EQ(tp.h[1].size, 581);
}

TEST(Fuller_horizons, facts_and_domain) {
  struct Row {
    double option;
    uint8_t flags1;
  };
  // The face parts leave bit 7 as it arrives.
  for (const Row &r : {Row{0, 0x8D}, Row{1, 0x0A}, Row{20, 0x0A}, Row{106, 0x8A}, Row{117, 0x88},
                       Row{99, 0x8D}, Row{std::numeric_limits<double>::quiet_NaN(), 0x8D}}) {
    SCOPED_TRACE(r.option);
    pe_pcsinfo_t info{};
    info.flags1 = 0xFF;
    Parms p(r.option);
    ASSERT_EQ(pe_hzn_fuller_vector.info(&info, nullptr, kSphere, kDeg, p.p), 0);
    EXPECT_EQ(info.flags1 & 0x9F, r.flags1) << std::hex << int(info.flags1);
    EXPECT_EQ(info.poles, 0x66);
    EXPECT_DOUBLE_EQ(info.central_meridian, 85);
  }

  Owner own;
  const std::string unit_sphere =
      "PROJCS[\"F\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1.0,0.0]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Fuller\"],PARAMETER[\"False_Easting\",0.0],"
      "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Option\",0.0],UNIT[\"Meter\",1.0]]";
  pe_projcs_t *pcs = own(pe_projcs_from_string(unit_sphere.c_str()));
  ASSERT_NE(pcs, nullptr);
  double lo[2], hi[2];
  ASSERT_EQ(pe_hzn_fuller_vector.pcsminmax(pcs, lo, hi), 1);
  EXPECT_DOUBLE_EQ(lo[0], -3.044658973933749);
  EXPECT_DOUBLE_EQ(hi[0], 3.044658973933749);
  EXPECT_DOUBLE_EQ(lo[1], -1.438228373065576);
  EXPECT_DOUBLE_EQ(hi[1], 1.438228373065576);

  // In feet, with a false origin: both divided by the unit once.
  pe_projcs_t *feet = own(wgs84_pcs("Fuller",
                                    "PARAMETER[\"False_Easting\",1000.0],PARAMETER[\"False_Northing\",0.0],"
                                    "PARAMETER[\"Option\",1.0]"));
  ASSERT_NE(feet, nullptr);
  const std::string wkt = std::string(
      "PROJCS[\"F\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
      "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
      "0.0174532925199433]],PROJECTION[\"Fuller\"],PARAMETER[\"False_Easting\",1000.0],"
      "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Option\",1.0],UNIT[\"Foot\",0.3048]]");
  pe_projcs_t *ft = own(pe_projcs_from_string(wkt.c_str()));
  ASSERT_NE(ft, nullptr);
  ASSERT_EQ(pe_hzn_fuller_vector.pcsminmax(ft, lo, hi), 1);
  EXPECT_NEAR(lo[0], 1000 + -1.9375102561396584 * kA / 0.3048, 1e-6);
  EXPECT_NEAR(hi[1], 1.438228373065576 * kA / 0.3048, 1e-6);
}

TEST(Fuller_horizons, points_inside_round_trip) {
  Owner own;
  for (const char *option : {"0.0", "3.0", "10.0"}) {
    SCOPED_TRACE(option);
    pe_projcs_t *pcs = own(wgs84_pcs("Fuller", std::string("PARAMETER[\"Option\",") + option + "]"));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    EXPECT_GT(expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9), 10);
  }
}

}  // namespace
