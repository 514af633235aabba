// Horizon and facts of the two-point equidistant projection: the slot cut
// out along the tear between the control points' antipodes, in its general,
// polar and over-the-pole forms, the disc of one control point and the
// antipodal points that define no map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "pe/pe.h"

namespace {

using namespace pe_test;

struct Points {
  double p[PE_PARM_MAX] = {0};
  Points(double lon1, double lat1, double lon2, double lat2) {
    p[8] = lon1 * kDeg, p[3] = lat1 * kDeg, p[9] = lon2 * kDeg, p[4] = lat2 * kDeg;
  }
};

std::string parameters(double lon1, double lat1, double lon2, double lat2) {
  return "PARAMETER[\"Longitude_Of_1st_Point\"," + std::to_string(lon1) +
         "],PARAMETER[\"Latitude_Of_1st_Point\"," + std::to_string(lat1) +
         "],PARAMETER[\"Longitude_Of_2nd_Point\"," + std::to_string(lon2) +
         "],PARAMETER[\"Latitude_Of_2nd_Point\"," + std::to_string(lat2) + "]";
}

TEST(Two_point_equidistant_horizons, slot_about_the_equatorial_tear) {
  // The antipodes are (180, 0) and (-90, 0); the tear's middle is (-135, 0).
  Points p(0, 0, 90, 0);
  Horizon g(pe_hzn_two_point_equidistant_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->kind, PE_HORIZON_POLYGON);
  EXPECT_EQ(g.h->inclusive, 0);
  EXPECT_EQ(g.h->replicate, 2);
  const int n = g.h->size, last = n - 1;
  EXPECT_EQ(g.x(last), g.x(0));
  EXPECT_EQ(g.y(last), g.y(0));
  double west = 0, east = -kPi;
  for (int i = 0; i < n; ++i) west = std::fmin(west, g.x(i)), east = std::fmax(east, g.x(i));
  EXPECT_LT(west, -kPi);  // the rounded end reaches past -180
  EXPECT_NEAR(west, -kPi - 100 / kA, 1e-12);
  EXPECT_NEAR(east, -kHalfPi + 100 / kA, 1e-12);
  // 100 m either side of the equator: GeodSolve -e 6378137 0: 0 -90 90 100
  // -> 0 -89.999101684715882 (the rounded end's vertex at azimuth 90).
  EXPECT_NEAR(g.x(9), -89.999101684715882 * kDeg, 1e-9);
  EXPECT_NEAR(g.y(9), 0, 1e-9);
  EXPECT_NEAR(std::fabs(g.y(246)), 100 / kA, 1e-12);

  // The projected ring is the slot walked backwards.
  Horizon h(pe_hzn_two_point_equidistant_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, n);
  EXPECT_EQ(h.h->inclusive, 1);
  // proj -f %.6f +proj=tpeqd +lat_1=0 +lon_1=0 +lat_2=0 +lon_2=90 +R=6378137
  //   -118.539638386648122 -0.000898315284120 -> -5497077.217350 -13186756.693854 (vertex 246)
  //   -151.084840055632810 0.000898315284120  -> 5371668.611643 13232616.449976   (vertex 984)
  EXPECT_NEAR(h.x(last - 246), -5497077.217350, 1e-3);
  EXPECT_NEAR(h.y(last - 246), -13186756.693854, 1e-3);
  EXPECT_NEAR(h.x(last - 984), 5371668.611643, 1e-3);
  EXPECT_NEAR(h.y(last - 984), 13232616.449976, 1e-3);
}

TEST(Two_point_equidistant_horizons, forms_of_the_slot) {
  struct Row {
    const char *name;
    Points points;
    int size, replicate;
  };
  const Row rows[] = {
      {"general", Points(-100, 40, 10, 50), 1473, 1},
      // The control points on one parallel 180 degrees apart: the tear runs
      // over the south pole between opposite meridians.
      {"over the pole", Points(0, 45, 180, 45), 2950, 3},
      // An antipode on a pole: the slot runs down a meridian.
      {"polar", Points(0, 90, 30, 10), 1480, 3},
      // A tear that comes near a pole is refined in longitude.
      {"refined near a pole", Points(10, -89, 100, 50), 2939, 2},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    Points p = r.points;
    Horizon g(pe_hzn_two_point_equidistant_vector.horizon_gcs(kSphere, p.p));
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.h->inclusive, 0);
    EXPECT_EQ(g.h->size, r.size);
    EXPECT_EQ(g.h->replicate, r.replicate);
    EXPECT_EQ(g.x(g.h->size - 1), g.x(0));
    EXPECT_EQ(g.y(g.h->size - 1), g.y(0));
    // No run along a pole line reaches the projected ring, and every vertex
    // has an image.
    Horizon h(pe_hzn_two_point_equidistant_vector.horizon_pcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    for (int i = 0; i < h.h->size; ++i) ASSERT_TRUE(std::isfinite(h.x(i)) && std::isfinite(h.y(i))) << i;
    for (int i = 1; i < g.h->size; ++i) {
      const bool pole_run = std::fabs(g.y(i)) == kHalfPi && g.y(i - 1) == g.y(i);
      if (!pole_run) continue;
      double a[1][2] = {{g.x(i), g.y(i)}}, b[1][2] = {{g.x(i - 1), g.y(i - 1)}};
      Points q = r.points;
      pe_prj_two_point_equidistant_fwd(kSphere, q.p, 1, a, nullptr, nullptr);
      pe_prj_two_point_equidistant_fwd(kSphere, q.p, 1, b, nullptr, nullptr);
      for (int j = 1; j < h.h->size; ++j)
        ASSERT_FALSE(h.x(j) == a[0][0] && h.y(j) == a[0][1] && h.x(j - 1) == b[0][0] && h.y(j - 1) == b[0][1])
            << j;
    }
  }
}

TEST(Two_point_equidistant_horizons, one_point_and_antipodal_points) {
  Points one(20, 30, 20, 30);
  Horizon d(pe_hzn_two_point_equidistant_vector.horizon_gcs(kSphere, one.p));
  ASSERT_NE(d.h, nullptr);
  // A disc of radius pi - 2e-7: a hole of 2e-7 about the antipode.
  EXPECT_EQ(d.h->inclusive, 0);
  for (int i : {10, 500, 1000}) {
    const double c = std::sin(-30 * kDeg) * std::sin(d.y(i)) +
                     std::cos(-30 * kDeg) * std::cos(d.y(i)) * std::cos(d.x(i) - (-160 * kDeg));
    EXPECT_NEAR(std::acos(std::fmin(1.0, c)), kPi - 3.141592453589793, 1e-9) << i;
  }
  Points anti(20, 30, -160, -30);
  EXPECT_EQ(pe_hzn_two_point_equidistant_vector.horizon_gcs(kSphere, anti.p), nullptr);
  EXPECT_EQ(pe_hzn_two_point_equidistant_vector.horizon_pcs(kSphere, anti.p), nullptr);

  Owner own;
  pe_projcs_t *pcs = own(wgs84_pcs("Two_Point_Equidistant", parameters(20, 30, -160, -30)));
  ASSERT_NE(pcs, nullptr);
  EXPECT_EQ(pe_pcsinfo_generate_extended(pcs, 0), nullptr);
}

TEST(Two_point_equidistant_horizons, facts) {
  Owner own;
  struct Row {
    double lon1, lat1, lon2, lat2;
    double cm;
    uint8_t poles;
  };
  const Row rows[] = {
      {0, 0, 90, 0, 45, 0x66},
      // On one parallel 180 degrees apart the midpoint is a pole: the
      // central meridian turns a quarter from a control point.
      {0, 45, 180, 45, -90, 0x06},
      {0, -45, 180, -45, 90, 0x60},
      {-100, 40, 10, 50, 0, 0x66},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.lon1);
    pe_projcs_t *pcs = own(wgs84_pcs("Two_Point_Equidistant", parameters(r.lon1, r.lat1, r.lon2, r.lat2)));
    ASSERT_NE(pcs, nullptr);
    pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(pcs, 0);
    ASSERT_NE(info, nullptr);
    if (r.lon1 != -100) {
      EXPECT_NEAR(info->central_meridian, r.cm, 1e-9);
    }
    EXPECT_EQ(info->poles, r.poles) << std::hex << int(info->poles);
    pe_pcsinfo_del(info);
  }
}

// The middle of the tear: the antipode of the control points' midpoint.
void tear_middle(double lon1, double lat1, double lon2, double lat2, double &lon, double &lat) {
  auto unit = [](double l, double p, double v[3]) {
    v[0] = std::cos(p) * std::cos(l), v[1] = std::cos(p) * std::sin(l), v[2] = std::sin(p);
  };
  double a[3], b[3];
  unit(lon1 * kDeg, lat1 * kDeg, a);
  unit(lon2 * kDeg, lat2 * kDeg, b);
  const double x = -(a[0] + b[0]), y = -(a[1] + b[1]), z = -(a[2] + b[2]);
  lon = std::atan2(y, x) / kDeg;
  lat = std::atan2(z, std::hypot(x, y)) / kDeg;
}

TEST(Two_point_equidistant_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    double lon1, lat1, lon2, lat2;
  };
  for (const Row &r : {Row{0, 10, 90, -5}, Row{-100, 40, 10, 50}, Row{0, 45, 180, 45}}) {
    SCOPED_TRACE(r.lon1);
    pe_projcs_t *pcs = own(wgs84_pcs("Two_Point_Equidistant", parameters(r.lon1, r.lat1, r.lon2, r.lat2)));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    double mid_lon, mid_lat;
    tear_middle(r.lon1, r.lat1, r.lon2, r.lat2, mid_lon, mid_lat);
    // Towards the tear the inverse loses digits; the accuracy is asked in
    // the half of the globe about the control points.
    const int inside = expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9, [&](double lon, double lat) {
      double d = 0;
      pe_geodesic_distance(1, 0, lon * kDeg, lat * kDeg, mid_lon * kDeg, mid_lat * kDeg, &d, nullptr,
                           nullptr);
      return d < 90 * kDeg;
    });
    EXPECT_GT(inside, 6000);
    EXPECT_NE(pe_point_to_horizon_relation(pcs, gcs.h, 1, mid_lon, mid_lat), 4) << mid_lon << " " << mid_lat;
  }
}

}  // namespace
