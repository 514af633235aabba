// Horizons, facts and domains of the conic projections in each placement of
// their standard parallels: a cone, a cone whose apex is a pole, a cylinder
// and a plane. Projected vertices are checked against PROJ (values made with
// proj(1), the command beside each table).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/projections.h"
#include "pe/pe.h"
#include "pe/projection_drivers.h"

namespace {

using namespace pe_test;  // the shared constants, Horizon and Owner

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms(double sp1, double sp2, double cm = 0, double k0 = 1) {
    p[2] = cm * kDeg, p[3] = sp1 * kDeg, p[4] = sp2 * kDeg, p[5] = k0;
  }
};

const char *const kWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

pe_projcs_t *conic_pcs(Owner &own, const char *projection, double sp1, double sp2) {
  std::ostringstream w;
  w.precision(17);
  w << "PROJCS[\"C\"," << kWgs84 << ",PROJECTION[\"" << projection
    << "\"],PARAMETER[\"Central_Meridian\",20.0],"
    << "PARAMETER[\"Standard_Parallel_1\"," << sp1 << "],PARAMETER[\"Standard_Parallel_2\"," << sp2
    << "],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
  pe_projcs_t *pcs = pe_projcs_from_string(w.str().c_str());
  return pcs ? own(pcs) : nullptr;
}

// The facts of each placement of the parallels.
TEST(Conic_horizons, facts_by_placement_of_the_parallels) {
  struct Row {
    const char *name;
    const pe_hzn_vector_t *record;
    const double *sphere;
    double sp1, sp2;
    int result;
    uint8_t poles, flags1;
  };
  const Row rows[] = {
      {"albers cone", &pe_hzn_albers_vector, kEllipsoid, 29.5, 45.5, 0, 0xDD, 0x1C},
      {"albers plane", &pe_hzn_albers_vector, kEllipsoid, 90, 90, 0, 0xD6, 0x16},
      {"albers south plane", &pe_hzn_albers_vector, kSphere, -90, -90, 0, 0x6D, 0x16},
      {"albers cylinder", &pe_hzn_albers_vector, kSphere, 30, -30, 0, 0x99, 0x16},
      {"albers cylinder at the poles", &pe_hzn_albers_vector, kSphere, 90, -90, -1, 0, 0},
      // The apex at a pole: the hull bit says whether the cone is narrow.
      {"albers apex north, wide", &pe_hzn_albers_vector, kSphere, 90, 10, 0, 0xD5, 0x1C},
      {"albers apex south, narrow", &pe_hzn_albers_vector, kSphere, -90, 50, 0, 0x5D, 0x1E},
      {"equidistant cone", &pe_hzn_equidistant_conic_vector, kSphere, 20, 60, 0, 0xDD, 0x1C},
      {"lcc cone", &pe_hzn_lambert_conformal_conic_vector, kEllipsoid, 33, 45, 0, 0x05, 0x18},
      {"lcc south cone", &pe_hzn_lambert_conformal_conic_vector, kSphere, -10, -20, 0, 0x50, 0x1A},
      {"lcc cylinder", &pe_hzn_lambert_conformal_conic_vector, kSphere, 30, -30, 0, 0x00, 0x12},
      {"lcc plane", &pe_hzn_lambert_conformal_conic_vector, kSphere, 90, 90, 0, 0x06, 0x12},
      {"lcc apex at a pole", &pe_hzn_lambert_conformal_conic_vector, kSphere, 90, 45, -1, 0, 0},
      {"ney cone", &pe_hzn_ney_vector, kSphere, 30, 60, 0, 0x06, 0x1A},
      {"ney apex at a pole", &pe_hzn_ney_vector, kSphere, 90, 45, -1, 0, 0},
      {"ney cylinder", &pe_hzn_ney_vector, kSphere, 30, -30, -1, 0, 0},
      {"bonne at the equator", &pe_hzn_bonne_vector, kSphere, 0, 0, 0, 0x55, 0x16},
      {"bonne", &pe_hzn_bonne_vector, kSphere, 40, 0, 0, 0x55, 0x14},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    pe_pcsinfo_t info{};
    Parms p(r.sp1, r.sp2, 20);
    ASSERT_EQ(r.record->info(&info, nullptr, r.sphere, kDeg, p.p), r.result);
    if (r.result != 0) continue;
    EXPECT_DOUBLE_EQ(info.central_meridian, 20);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, r.flags1) << std::hex << int(info.flags1);
  }
}

TEST(Conic_horizons, lambert_cone_reaches_89_degrees_past_the_mean_parallel) {
  Parms p(33, 45);
  Horizon g(pe_hzn_lambert_conformal_conic_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  const double far = (39 - (39.0 * 46 / 90 + 89)) * kDeg;  // -69.93 degrees
  EXPECT_NEAR(g.y(0), far, 1e-15);
  EXPECT_DOUBLE_EQ(g.y(1), kHalfPi);

  Horizon h(pe_hzn_lambert_conformal_conic_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 1443);
  // proj +proj=lcc +lat_1=33 +lat_2=45 +lat_0=0 +lon_0=0 +R=6378137 -f %.6f
  //   179.75 -69.93333333333334 -> 34123296.132406 27185103.645011
  //   0 -69.93333333333334      -> 0 -24691949.403700
  //   0 90                      -> 0 12469259.120793
  EXPECT_NEAR(h.x(1), 34123296.132406, 1e-3);
  EXPECT_NEAR(h.y(1), 27185103.645011, 1e-3);
  EXPECT_NEAR(h.x(720), 0.0, 1e-3);
  EXPECT_NEAR(h.y(720), -24691949.403700, 1e-3);
  // The apex: the module's image of the pole, which PROJ reaches by a
  // different limit (8 mm apart).
  double pole[1][2] = {{0, kHalfPi}};
  Parms zero(33, 45);
  pe_prj_lambert_conformal_conic_fwd(kSphere, zero.p, 1, pole, nullptr, nullptr);
  EXPECT_EQ(h.x(1441), pole[0][0]);
  EXPECT_EQ(h.y(1441), pole[0][1]);
  EXPECT_NEAR(h.y(1441), 12469259.120793, 1e-2);
  EXPECT_EQ(h.x(1442), h.x(0));
  EXPECT_EQ(h.y(1442), h.y(0));
}

TEST(Conic_horizons, cylinders_planes_and_polar_apexes) {
  // Symmetric parallels: the Lambert cone is Mercator's cylinder.
  Parms cyl(30, -30);
  Horizon g(pe_hzn_lambert_conformal_conic_vector.horizon_gcs(kSphere, cyl.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_DOUBLE_EQ(g.y(1), 89 * kDeg);
  Horizon e(pe_hzn_lambert_conformal_conic_vector.horizon_pcs(kSphere, cyl.p));
  ASSERT_NE(e.h, nullptr);
  EXPECT_EQ(e.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_GT(e.x(1), 0);

  // One parallel at a pole, the other not: no Lambert or Ney horizon.
  for (const pe_hzn_vector_t *r : {&pe_hzn_lambert_conformal_conic_vector, &pe_hzn_ney_vector}) {
    Parms apex(90, 45);
    EXPECT_EQ(r->horizon_gcs(kSphere, apex.p), nullptr);
    Parms apex2(90, 45);
    EXPECT_EQ(r->horizon_pcs(kSphere, apex2.p), nullptr);
  }

  // Albers as a plane at the north pole: whole world, traced along the
  // south pole.
  Parms plane(90, 90);
  Horizon ag(pe_hzn_albers_vector.horizon_gcs(kEllipsoid, plane.p));
  ASSERT_NE(ag.h, nullptr);
  EXPECT_EQ(ag.h->replicate, 0);
  EXPECT_DOUBLE_EQ(ag.x(0), -(2 * kPi + 2e-7));
  Horizon ap(pe_hzn_albers_vector.horizon_pcs(kEllipsoid, plane.p));
  ASSERT_NE(ap.h, nullptr);
  EXPECT_EQ(ap.h->size, 1441);

  // The Lambert plane shows a circle of the polar radius about the pole.
  Parms lplane(90, 90, 0, 1);
  Horizon lg(pe_hzn_lambert_conformal_conic_vector.horizon_gcs(kSphere, lplane.p));
  ASSERT_NE(lg.h, nullptr);
  EXPECT_NEAR(lg.y(0), kHalfPi - (kPi - kPi / 4), 1e-15);
  Horizon lp(pe_hzn_lambert_conformal_conic_vector.horizon_pcs(kSphere, lplane.p));
  ASSERT_NE(lp.h, nullptr);
  EXPECT_EQ(lp.h->size, 1441);

  Parms poles(90, -90);
  EXPECT_EQ(pe_hzn_albers_vector.horizon_pcs(kSphere, poles.p), nullptr);
}

TEST(Conic_horizons, albers_outline_matches_proj) {
  Parms p(29.5, 45.5, 20);
  Horizon g(pe_hzn_albers_vector.horizon_gcs(kEllipsoid, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_EQ(g.h->replicate, 3);
  Horizon h(pe_hzn_albers_vector.horizon_pcs(kEllipsoid, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 2883);
  EXPECT_EQ(p.p[2], 0.0);
  // proj +proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=0 +lon_0=0 +ellps=WGS84 -f %.6f
  //   0 -90 -> 0 -4612960.551961 (vertex 720, the south pole)
  EXPECT_NEAR(h.x(720), 0.0, 1e-3);
  EXPECT_NEAR(h.y(720), -4612960.551961, 1e-3);
}

TEST(Conic_horizons, bonne_meridians) {
  // At the equator the edge is the meridians just inside 180 degrees.
  Parms p(0, 0);
  Horizon h(pe_hzn_bonne_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 7201);
  Parms zero(0, 0);
  for (int i : {1, 1800, 3599, 3601, 5400}) {
    SCOPED_TRACE(i);
    const double phi = i < 3600 ? i * 0.05 * kDeg - kHalfPi : kHalfPi - (i - 3600) * 0.05 * kDeg;
    double v[1][2] = {{(i < 3600 ? -1 : 1) * (kPi - 2e-12), phi}};
    pe_prj_bonne_fwd(kSphere, zero.p, 1, v, nullptr, nullptr);
    EXPECT_EQ(h.x(i), v[0][0]);
    EXPECT_EQ(h.y(i), v[0][1]);
  }
  // Away from the equator the edge bends in towards the far pole, and every
  // vertex has an image.
  Parms q(45, 0);
  Horizon b(pe_hzn_bonne_vector.horizon_pcs(kEllipsoid, q.p));
  ASSERT_NE(b.h, nullptr);
  ASSERT_EQ(b.h->size, 7201);
  for (int i = 0; i < b.h->size; ++i) ASSERT_TRUE(std::isfinite(b.x(i)) && std::isfinite(b.y(i))) << i;
}

TEST(Conic_horizons, domains) {
  Owner own;
  // Lambert 33/45: the domain spans the far row and the apex.
  pe_projcs_t *lcc = conic_pcs(own, "Lambert_Conformal_Conic", 33, 45);
  ASSERT_NE(lcc, nullptr);
  double mn[2], mx[2];
  ASSERT_EQ(pe_hzn_lambert_conformal_conic_vector.pcsminmax(lcc, mn, mx), 1);
  const double far = 39 - (39.0 * 46 / 90 + 89);
  double pts[2][2] = {{20, 90}, {20, far}};
  pe_geog_to_proj(lcc, 2, pts);
  EXPECT_GE(mx[1], pts[0][1]);
  EXPECT_NEAR(mn[1], pts[1][1], 1e-6);  // the far row below the central meridian

  // Ney's domain row is the far latitude on the side of the second parallel
  // when it is the larger.
  pe_projcs_t *ney = conic_pcs(own, "Ney_Modified_Conic", -30, -60);
  ASSERT_NE(ney, nullptr);
  ASSERT_EQ(pe_hzn_ney_vector.pcsminmax(ney, mn, mx), 1);
  const double lat = -45 + (45.0 * 46 / 90 + 89);
  double row[4][2] = {{20, lat}, {110, lat}, {-70, lat}, {200, lat}};
  pe_geog_to_proj(ney, 4, row);
  EXPECT_NEAR(mx[1], std::max({row[0][1], row[1][1], row[2][1], row[3][1]}), 1e-6);

  pe_projcs_t *apexed = conic_pcs(own, "Lambert_Conformal_Conic", 90, 45);
  ASSERT_NE(apexed, nullptr);
  EXPECT_EQ(pe_hzn_lambert_conformal_conic_vector.pcsminmax(apexed, mn, mx), 0);
  EXPECT_EQ(pe_pcsinfo_generate(apexed), nullptr);

  pe_projcs_t *eqdc = conic_pcs(own, "Equidistant_Conic", 20, 60);
  ASSERT_NE(eqdc, nullptr);
  pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(eqdc, 3);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->flags1 & PE_PCSINFO_DOMAIN_PRESENT);
  EXPECT_LT(info->domain_minx, 0);
  EXPECT_GT(info->domain_maxx, 0);
  pe_pcsinfo_del(info);
}

TEST(Conic_horizons, defaults_counts) {
  struct Row {
    const pe_hzn_vector_t *record;
    int count;
  };
  for (const Row r : {Row{&pe_hzn_albers_vector, 6}, Row{&pe_hzn_equidistant_conic_vector, 6},
                      Row{&pe_hzn_lambert_conformal_conic_vector, 7}, Row{&pe_hzn_ney_vector, 7},
                      Row{&pe_hzn_bonne_vector, 4}}) {
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    EXPECT_EQ(r.record->defaults(parms), r.count) << r.record->code;
    for (auto *p : parms) pe_parameter_del(p);
  }
}

// Every point the horizon calls inside projects and comes back.
TEST(Conic_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    const char *projection;
    double sp1, sp2;
  };
  for (const Row r : {Row{"Albers", 29.5, 45.5}, Row{"Lambert_Conformal_Conic", 33, 45},
                      Row{"Equidistant_Conic", 20, 60}, Row{"Bonne", 40, 0}}) {
    SCOPED_TRACE(r.projection);
    pe_projcs_t *pcs = conic_pcs(own, r.projection, r.sp1, r.sp2);
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    int inside = 0;
    for (double lat = -88.5; lat <= 88.5; lat += 3)
      for (double lon = -178.5; lon <= 178.5; lon += 3) {
        if (pe_point_to_horizon_relation(pcs, gcs.h, 1, lon, lat) != 4) continue;
        ++inside;
        double pt[1][2] = {{lon, lat}};
        ASSERT_EQ(pe_geog_to_proj(pcs, 1, pt), 1) << lon << " " << lat;
        ASSERT_EQ(pe_proj_to_geog(pcs, 1, pt), 1) << lon << " " << lat;
        ASSERT_NEAR(pt[0][1], lat, 1e-9) << lon << " " << lat;
        ASSERT_NEAR(std::remainder(pt[0][0] - lon, 360.0), 0, 1e-9) << lon << " " << lat;
      }
    EXPECT_GT(inside, 0);
  }
}

}  // namespace
