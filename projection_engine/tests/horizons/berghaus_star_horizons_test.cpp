// Horizons, facts and domain of the Berghaus star: the star outline traced
// about a polar centre, the five slivers along the cuts to the antipode and
// the split cut of a southern centre. Cut starts are checked against
// GeographicLib's GeodSolve on the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "pe/pe.h"

namespace {

using namespace pe_test;

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms(double lam0, double phi0) { p[2] = lam0 * kDeg, p[6] = phi0 * kDeg; }
};

TEST(Berghaus_star_horizons, outline_is_one_star) {
  struct Row {
    double phi0;
    int size;
  };
  for (const Row &r : {Row{90, 3601}, Row{45, 9001}, Row{-30, 9001}, Row{88, 36001}}) {
    SCOPED_TRACE(r.phi0);
    Parms p(25, r.phi0);
    Horizon h(pe_hzn_berghaus_star_vector.horizon_pcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->size, r.size);
    EXPECT_EQ(h.x(r.size - 1), h.x(0));
    EXPECT_EQ(h.y(r.size - 1), h.y(0));
    for (int i = 0; i < r.size; ++i) ASSERT_TRUE(std::isfinite(h.x(i)) && std::isfinite(h.y(i))) << i;
    // Traced and projected about a centre at the north pole.
    EXPECT_EQ(p.p[2], 0.0);
    EXPECT_EQ(p.p[6], kHalfPi);
  }
  // On an ellipsoid the star is the one of the sphere of the rectifying
  // radius, where the cuts are traced: the outline's latitudes are
  // rectifying ones, and a geodetic latitude taken for one moves the
  // vertices by kilometres.
  const double rectifying[2] = {pe_rect_r(kA, kE2), 0.0};
  for (double phi0 : {45.0, 88.0}) {
    SCOPED_TRACE(phi0);
    Parms pe(25, phi0), ps(25, phi0);
    Horizon he(pe_hzn_berghaus_star_vector.horizon_pcs(kEllipsoid, pe.p));
    Horizon hs(pe_hzn_berghaus_star_vector.horizon_pcs(rectifying, ps.p));
    ASSERT_NE(he.h, nullptr);
    ASSERT_NE(hs.h, nullptr);
    ASSERT_EQ(he.h->size, hs.h->size);
    for (int i = 0; i < he.h->size; ++i) {
      ASSERT_NEAR(he.x(i), hs.x(i), 1e-6) << i;
      ASSERT_NEAR(he.y(i), hs.y(i), 1e-6) << i;
    }
  }
  // The polar star: the tip at (0, -90) and the first cut down -36 degrees.
  Parms pole(0, 90), zero(0, 90);
  Horizon h(pe_hzn_berghaus_star_vector.horizon_pcs(kSphere, pole.p));
  double v[2][2] = {{0, -kHalfPi}, {-36 * kDeg, 0}};
  pe_prj_berghaus_star_fwd(kSphere, zero.p, 2, v, nullptr, nullptr);
  EXPECT_EQ(h.x(0), v[0][0]);
  EXPECT_EQ(h.y(0), v[0][1]);
  EXPECT_EQ(h.x(360), v[1][0]);
  EXPECT_EQ(h.y(360), v[1][1]);
  // Any centre within one step range gives the same figure.
  Parms a(0, 45), b(100, -30);
  Horizon ha(pe_hzn_berghaus_star_vector.horizon_pcs(kSphere, a.p)),
      hb(pe_hzn_berghaus_star_vector.horizon_pcs(kSphere, b.p));
  for (int i = 0; i < 9001; i += 500) {
    EXPECT_EQ(ha.x(i), hb.x(i)) << i;
    EXPECT_EQ(ha.y(i), hb.y(i)) << i;
  }
}

TEST(Berghaus_star_horizons, slivers_along_the_cuts) {
  // A polar centre: five holes along meridians.
  Parms pole(0, 90);
  Horizon g(pe_hzn_berghaus_star_vector.horizon_gcs(kSphere, pole.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 5);
  const double meridians[5] = {36, -36, 108, -108, 180};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(g.h[r].size, 722);
    EXPECT_EQ(g.h[r].inclusive, 0);
    EXPECT_NEAR(g.x(0, r), meridians[r] * kDeg, 1e-15);
    EXPECT_DOUBLE_EQ(g.y(360, r), -kHalfPi);
  }

  // About (0, 45): GeodSolve -e 6378137 0 -p 9 from 45 0 over a quarter turn
  //   azimuth 72  -> 12.62141648076054 102.93931843711184
  //   azimuth 144 -> -34.89409909705514 45.77670183608148
  struct Row {
    double lam0, phi0;
    int records;
    int sizes[8];
    int replicate[8];
  };
  const Row rows[] = {
      {0, 45, 6, {1802, 1802, 1802, 1802, 1802, 361}, {3, 1, 2, 1, 2, 1}},
      {30, 45, 6, {1802, 1802, 1802, 1802, 1802, 361}, {1, 1, 2, 1, 2, 2}},
      {30, -30, 8, {1202, 1802, 1802, 1802, 1802, 601, 724, 361}, {1, 1, 2, 2, 2, 1, 0, 2}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.lam0 + r.phi0);
    Parms p(r.lam0, r.phi0);
    Horizon h(pe_hzn_berghaus_star_vector.horizon_gcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->nump, r.records);
    for (int k = 0; k < r.records; ++k) {
      EXPECT_EQ(h.h[k].size, r.sizes[k]) << k;
      EXPECT_EQ(h.h[k].replicate, r.replicate[k]) << k;
      EXPECT_EQ(h.h[k].inclusive, 0) << k;
    }
  }
  Parms p(0, 45);
  Horizon h(pe_hzn_berghaus_star_vector.horizon_gcs(kSphere, p.p));
  const double starts[5][2] = {{180, 45},
                               {102.93931843711184, 12.62141648076054},
                               {-102.93931843711184, 12.62141648076054},
                               {45.77670183608148, -34.89409909705514},
                               {-45.77670183608148, -34.89409909705514}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(h.x(0, k), starts[k][0] * kDeg, 1e-9) << k;
    EXPECT_NEAR(h.y(0, k), starts[k][1] * kDeg, 1e-9) << k;
  }
  // The circle about the antipode (180, -45), 10 km across.
  EXPECT_NEAR(h.y(0, 5), -45 * kDeg + 1e-5, 1e-12);
}

TEST(Berghaus_star_horizons, facts_and_domain) {
  struct Row {
    double phi0;
    uint8_t poles;
  };
  for (const Row &r : {Row{-30, 0x60}, Row{0, 0x65}, Row{45, 0x66}, Row{90, 0x56}}) {
    SCOPED_TRACE(r.phi0);
    pe_pcsinfo_t info{};
    Parms p(12, r.phi0);
    ASSERT_EQ(pe_hzn_berghaus_star_vector.info(&info, nullptr, kSphere, kDeg, p.p), 0);
    EXPECT_DOUBLE_EQ(info.central_meridian, 12);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, 0x15);
  }
  // The box of the five tips, whatever the centre.
  Owner own;
  double first[2][2] = {};
  for (const char *centre :
       {"PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Latitude_Of_Origin\",90.0]",
        "PARAMETER[\"Central_Meridian\",70.0],PARAMETER[\"Latitude_Of_Origin\",-20.0]"}) {
    pe_projcs_t *pcs =
        own(wgs84_pcs("Berghaus_Star", std::string(centre) + ",PARAMETER[\"XY_Plane_Rotation\",0.0]"));
    ASSERT_NE(pcs, nullptr);
    double lo[2], hi[2];
    ASSERT_EQ(pe_hzn_berghaus_star_vector.pcsminmax(pcs, lo, hi), 1);
    if (first[0][0] == 0) {
      first[0][0] = lo[0], first[0][1] = lo[1], first[1][0] = hi[0], first[1][1] = hi[1];
      Horizon h(pe_horizon_pcs_generate(pcs));
      ASSERT_NE(h.h, nullptr);
      double top = -1e30;
      for (int i = 0; i < h.h->size; ++i) top = std::fmax(top, h.y(i));
      EXPECT_NEAR(hi[1], top, 1e-3);  // the tip at 0 degrees
      continue;
    }
    EXPECT_DOUBLE_EQ(lo[0], first[0][0]);
    EXPECT_DOUBLE_EQ(lo[1], first[0][1]);
    EXPECT_DOUBLE_EQ(hi[0], first[1][0]);
    EXPECT_DOUBLE_EQ(hi[1], first[1][1]);
  }
}

TEST(Berghaus_star_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    double lam0, phi0;
  };
  for (const Row &r : {Row{0, 90}, Row{20, 45}, Row{-40, -30}}) {
    SCOPED_TRACE(r.phi0);
    pe_projcs_t *pcs =
        own(wgs84_pcs("Berghaus_Star", "PARAMETER[\"Central_Meridian\"," + std::to_string(r.lam0) +
                                           "],PARAMETER[\"Latitude_Of_Origin\"," + std::to_string(r.phi0) +
                                           "],PARAMETER[\"XY_Plane_Rotation\",0.0]"));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    EXPECT_GT(expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9), 6000);
    // The antipode of the centre lies in the circle cut out about it.
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.lam0 + 180, -r.phi0 + 1e-6), 0);
  }
}

}  // namespace
