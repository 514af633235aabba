// Horizons and facts of the oblique Mercator forms: the box of an
// equatorial central line, the hole along the cut of a general one, the
// two-point forms and the central-meridian-vertical fact. Projected vertices
// are checked against PROJ (proj(1) commands beside the values).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/projections.h"
#include "pe/pe.h"

namespace {

using namespace pe_test;

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms() { p[5] = 1; }
  Parms &deg(int slot, double v) { return p[slot] = v * kDeg, *this; }
  Parms &raw(int slot, double v) { return p[slot] = v, *this; }
};

// The Malaysian natural-origin case of the projection's own PROJ checks.
Parms malaysia() { return Parms().raw(5, 0.99984).deg(7, 53.31582).deg(10, 115).deg(11, 4); }

TEST(Oblique_mercator_horizons, equatorial_central_line_is_a_box) {
  for (const double *sphere : {kSphere, kEllipsoid}) {
    SCOPED_TRACE(sphere[1]);
    Parms p = Parms().deg(7, 90).deg(10, 10);
    Horizon g(pe_hzn_hotine_azimuth_center_vector.horizon_gcs(sphere, p.p));
    ASSERT_NE(g.h, nullptr);
    ASSERT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
    EXPECT_EQ(g.h->replicate, 3);
    EXPECT_NEAR(g.x(0), -169 * kDeg, 1e-14);
    EXPECT_NEAR(g.x(1), 189 * kDeg, 1e-14);
    EXPECT_DOUBLE_EQ(g.y(0), -89 * kDeg);
    EXPECT_DOUBLE_EQ(g.y(1), 89 * kDeg);

    Horizon h(pe_hzn_hotine_azimuth_center_vector.horizon_pcs(sphere, p.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->size, 4289);
    EXPECT_EQ(h.x(4288), h.x(0));
    EXPECT_EQ(h.y(4288), h.y(0));
    // The box traced in quarter degrees: vertex 712 is its north-west corner.
    double corner[1][2] = {{-169 * kDeg, 89 * kDeg}};
    Parms q = Parms().deg(7, 90).deg(10, 10);
    pe_prj_hotine_azimuth_center_fwd(sphere, q.p, 1, corner, nullptr, nullptr);
    EXPECT_NEAR(h.x(712), corner[0][0], 1e-6);
    EXPECT_NEAR(h.y(712), corner[0][1], 1e-6);
  }
  // A central line on the equator whose origin lies beyond 179 degrees east
  // reaches past the antimeridian only.
  Parms far = Parms().deg(7, 90).deg(10, 179.5);
  Horizon g(pe_hzn_hotine_azimuth_center_vector.horizon_gcs(kSphere, far.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->replicate, 1);
}

TEST(Oblique_mercator_horizons, general_central_line_cuts_a_hole_along_the_cut) {
  Parms p = malaysia();
  Horizon g(pe_hzn_hotine_azimuth_natorigin_vector.horizon_gcs(kEllipsoid, p.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 1);
  EXPECT_EQ(g.h->kind, PE_HORIZON_POLYGON);
  EXPECT_EQ(g.h->inclusive, 0);
  EXPECT_EQ(g.h->replicate, 3);
  // Two half circles and two sides of the cut, closed.
  ASSERT_EQ(g.h->size, 2881);
  EXPECT_EQ(g.x(2880), g.x(0));
  EXPECT_EQ(g.y(2880), g.y(0));
  // The singular points lie a quarter turn either side of the natural
  // origin, in opposite hemispheres: the far points of the half circles
  // round them.
  EXPECT_NEAR(g.y(360), -53.2107 * kDeg, 1e-4 * kDeg);
  EXPECT_NEAR(g.y(1801), 53.2012 * kDeg, 1e-4 * kDeg);

  // The outline runs the hole backwards through the forward function.
  Parms q = malaysia();
  Horizon h(pe_hzn_hotine_azimuth_natorigin_vector.horizon_pcs(kEllipsoid, q.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 2881);
  EXPECT_EQ(h.h->inclusive, 1);
  // proj -f %.6f +proj=omerc +no_uoff +lonc=115 +lat_0=4 +alpha=53.31582 +k_0=0.99984 +ellps=WGS84
  //   -160.132987514828 -54.225972732194 -> 8363522.331765 -30755670.816936  (vertex 0)
  //   -69.511454977814 -0.605873618335   -> -15942289.130432 -11925897.210351 (vertex 360)
  //   19.875676386725 54.225959554845    -> -9529418.895925 30158627.043786   (vertex 1440)
  //   -160.133004342218 -52.218722425261 -> 27455225.564849 -17002530.172112  (vertex 2160)
  //   -161.804963958353 -53.210708397713 -> 19067769.936392 -26003296.979381  (vertex 2520)
  const struct {
    int i;
    double x, y;
  } ref[] = {{0, 8363522.331765, -30755670.816936},
             {360, -15942289.130432, -11925897.210351},
             {1440, -9529418.895925, 30158627.043786},
             {2160, 27455225.564849, -17002530.172112},
             {2520, 19067769.936392, -26003296.979381}};
  for (const auto &r : ref) {
    EXPECT_NEAR(h.x(r.i), r.x, 1e-3) << r.i;
    EXPECT_NEAR(h.y(r.i), r.y, 1e-3) << r.i;
  }
  for (int i = 0; i < h.h->size; ++i) ASSERT_TRUE(std::isfinite(h.x(i)) && std::isfinite(h.y(i))) << i;
}

TEST(Oblique_mercator_horizons, two_point_forms) {
  // Two equal points define no central line.
  Parms same = Parms().deg(8, 10).deg(3, 40).deg(9, 10).deg(4, 40).deg(11, 40);
  EXPECT_EQ(pe_hzn_hotine_two_point_center_vector.horizon_gcs(kEllipsoid, same.p), nullptr);
  EXPECT_EQ(pe_hzn_hotine_two_point_natorigin_vector.horizon_pcs(kEllipsoid, same.p), nullptr);

  // Two distinct points: the azimuth form's hole about the cut of their
  // central line.
  Parms two = Parms().deg(8, -100).deg(3, 40).deg(9, -85).deg(4, 45).deg(11, 42);
  Horizon g(pe_hzn_hotine_two_point_center_vector.horizon_gcs(kEllipsoid, two.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->inclusive, 0);
  EXPECT_EQ(g.h->size, 2881);
}

TEST(Oblique_mercator_horizons, facts) {
  Owner own;
  struct Row {
    const char *projection, *parameters;
    int result;
    bool vertical;
  };
  const std::string centre =
      "PARAMETER[\"Longitude_Of_Center\",115.0],PARAMETER[\"Latitude_Of_Center\",4.0],";
  const Row rows[] = {
      {"Hotine_Oblique_Mercator_Azimuth_Center", "PARAMETER[\"Azimuth\",0.0]", 0, true},
      {"Hotine_Oblique_Mercator_Azimuth_Center", "PARAMETER[\"Azimuth\",45.0]", 0, false},
      {"Hotine_Oblique_Mercator_Azimuth_Natural_Origin", "PARAMETER[\"Azimuth\",180.0]", 0, true},
      {"Rectified_Skew_Orthomorphic_Center",
       "PARAMETER[\"Azimuth\",0.0],PARAMETER[\"XY_Plane_Rotation\",0.0]", 0, true},
      {"Rectified_Skew_Orthomorphic_Center",
       "PARAMETER[\"Azimuth\",0.0],PARAMETER[\"XY_Plane_Rotation\",30.0]", 0, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.projection) + " " + r.parameters);
    pe_projcs_t *pcs =
        own(wgs84_pcs(r.projection, centre + r.parameters + ",PARAMETER[\"Scale_Factor\",1.0]"));
    ASSERT_NE(pcs, nullptr);
    pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(pcs, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ((info->flags1 & pe_hzn::cm_vertical) != 0, r.vertical);
    // A hole clear of both poles leaves them inside the map, as points.
    EXPECT_EQ(info->poles, pe_hzn::pole_byte(2, 1, 2, 1)) << std::hex << int(info->poles);
    pe_pcsinfo_del(info);
  }
  // The facts carry the natural origin as the central meridian.
  pe_projcs_t *pcs =
      own(wgs84_pcs("Hotine_Oblique_Mercator_Azimuth_Natural_Origin",
                    centre + "PARAMETER[\"Azimuth\",53.31582],PARAMETER[\"Scale_Factor\",0.99984]"));
  pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(pcs, 0);
  ASSERT_NE(info, nullptr);
  Parms p = malaysia();
  pe_constants_t *k = pe_constants_new();
  ASSERT_GT(pe_prj_hotine_azimuth_natorigin_constants(k, kEllipsoid, p.p), 0);
  EXPECT_NEAR(info->central_meridian, pe_constants_dvals(k)[2] / kDeg, 1e-9);
  pe_constants_del(k);
  pe_pcsinfo_del(info);

  // Equal points: no facts and no domain.
  pe_projcs_t *same =
      own(wgs84_pcs("Hotine_Oblique_Mercator_Two_Point_Natural_Origin",
                    "PARAMETER[\"Longitude_Of_1st_Point\",10.0],PARAMETER[\"Latitude_Of_1st_Point\",40.0],"
                    "PARAMETER[\"Longitude_Of_2nd_Point\",10.0],PARAMETER[\"Latitude_Of_2nd_Point\",40.0],"
                    "PARAMETER[\"Latitude_Of_Center\",40.0],PARAMETER[\"Scale_Factor\",1.0]"));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(pe_pcsinfo_generate_extended(same, 0), nullptr);
  double lo[2], hi[2];
  EXPECT_EQ(pe_horizon_default_pcsminmax(same, lo, hi), 0);
}

TEST(Oblique_mercator_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    const char *projection, *parameters;
    double origin_lon;          // the natural origin, about which the inverse is accurate
    double hole_lon, hole_lat;  // a point next to a singular point
  };
  const Row rows[] = {
      {"Hotine_Oblique_Mercator_Azimuth_Natural_Origin",
       "PARAMETER[\"Longitude_Of_Center\",115.0],PARAMETER[\"Latitude_Of_Center\",4.0],"
       "PARAMETER[\"Azimuth\",53.31582],PARAMETER[\"Scale_Factor\",0.99984]",
       109.7, -160.13, -53.22},
      {"Hotine_Oblique_Mercator_Two_Point_Center",
       "PARAMETER[\"Longitude_Of_1st_Point\",-100.0],PARAMETER[\"Latitude_Of_1st_Point\",40.0],"
       "PARAMETER[\"Longitude_Of_2nd_Point\",-85.0],PARAMETER[\"Latitude_Of_2nd_Point\",45.0],"
       "PARAMETER[\"Latitude_Of_Center\",42.0],PARAMETER[\"Scale_Factor\",0.9996]",
       NAN, NAN, NAN},
      // A central line just off the equator: the discs about the singular
      // points reach over the poles and the ring detours round them.
      {"Hotine_Oblique_Mercator_Azimuth_Center",
       "PARAMETER[\"Longitude_Of_Center\",0.0],PARAMETER[\"Latitude_Of_Center\",0.5],"
       "PARAMETER[\"Azimuth\",89.5],PARAMETER[\"Scale_Factor\",1.0]",
       0, NAN, NAN},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.projection);
    pe_projcs_t *pcs = own(wgs84_pcs(r.projection, r.parameters));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    // Far from the central line the inverse loses digits with the growing
    // scale; the accuracy is asked within 50 degrees of the centre.
    double lamc = 0, phic = 0;
    double parm[PE_PARM_MAX];
    pe_projcs_parm_array(pcs, parm);
    lamc = std::isnan(r.origin_lon) ? parm[8] / kDeg : r.origin_lon;
    phic = parm[11] / kDeg;
    const int inside = expect_inside_points_round_trip(pcs, gcs.h, 2.5, 1e-9, [&](double lon, double lat) {
      return std::fabs(std::remainder(lon - lamc, 360.0)) > 50 || std::fabs(lat - phic) > 50;
    });
    EXPECT_GT(inside, 9000);
    if (std::isnan(r.hole_lon)) continue;
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon, r.hole_lat), 0);
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon, r.hole_lat + 3), 4);
  }
}

}  // namespace
