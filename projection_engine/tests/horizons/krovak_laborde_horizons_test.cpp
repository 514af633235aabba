// Horizons and facts of the Krovak and Laborde projections: the cap about
// the Krovak cone's oblique pole with the strips along its cut, the cone's
// projected outline turned into the Krovak axes, and the Laborde's 60-degree
// circle on its Gauss sphere.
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

constexpr double kBessel[2] = {6377397.155, 0.006674372230614};
constexpr double kIntl[2] = {6378388.0, 0.006722670022333322};

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms() { p[5] = 1, p[12] = 1, p[13] = 1; }
  Parms &deg(int slot, double v) { return p[slot] = v * kDeg, *this; }
  Parms &raw(int slot, double v) { return p[slot] = v, *this; }
};

Parms krovak(double phip, double alpha) {
  return Parms().deg(11, 49.5).deg(3, phip).deg(7, alpha).deg(10, 24.8);
}

// Great-circle distance on the unit sphere.
double arc(double l1, double p1, double l2, double p2) {
  return std::acos(
      std::fmin(1.0, std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1)));
}

TEST(Krovak_horizons, cap_strips_and_polar_band) {
  Parms p = krovak(78.5, 30.3);
  Horizon g(pe_hzn_krovak_vector.horizon_gcs(kBessel, p.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 4);
  // The main ring: the area beyond m = 140.6222 degrees of the oblique pole,
  // which holds the south pole, cut to one turn at the seam.
  EXPECT_EQ(g.h[0].inclusive, 0);
  EXPECT_EQ(g.h[0].replicate, 3);
  const int last = g.h[0].size - 1;
  EXPECT_EQ(g.x(0), g.x(last));
  EXPECT_EQ(g.y(0), g.y(last));
  EXPECT_EQ(g.y(0), -kHalfPi);
  EXPECT_DOUBLE_EQ(std::fabs(g.x(1)), kPi);
  // The strips along the cut (about 24.8 + 180 degrees) and the centre
  // meridian, and the band at the north pole.
  EXPECT_NEAR(g.x(0, 1) + g.x(2, 1), 2 * (24.8 - 180) * kDeg, 1e-12);
  EXPECT_NEAR(g.x(0, 2), 24.8 * kDeg - 2e-7, 1e-15);
  EXPECT_DOUBLE_EQ(g.y(1, 2), kHalfPi);
  EXPECT_DOUBLE_EQ(g.y(0, 3), 1.5707763267948966);
  EXPECT_DOUBLE_EQ(g.y(1, 3), kHalfPi);
  for (int r = 1; r < 4; ++r) {
    EXPECT_EQ(g.h[r].inclusive, 0) << r;
    EXPECT_EQ(g.h[r].size, 5) << r;
  }

  // The cone's axis on the cone: no strip about the centre and no band.
  Parms a0 = krovak(78.5, 0);
  Horizon two(pe_hzn_krovak_vector.horizon_gcs(kBessel, a0.p));
  ASSERT_NE(two.h, nullptr);
  EXPECT_EQ(two.h->nump, 2);
  // On a sphere that is the band from the south pole to 90 - m degrees.
  Horizon band(pe_hzn_krovak_vector.horizon_gcs(kSphere, a0.p));
  ASSERT_NE(band.h, nullptr);
  ASSERT_EQ(band.h->size, 5);
  EXPECT_DOUBLE_EQ(band.y(0), -kHalfPi);
  const double m = (179 - 78.5 + 78.5 * 46 / 90) * kDeg;
  EXPECT_NEAR(band.y(1), kHalfPi - m, 1e-14);
  EXPECT_NEAR(m / kDeg, 140.6222, 1e-4);

  // A negative azimuth past pi - m puts the band on the south pole.
  Parms neg = krovak(78.5, -45);
  Horizon s(pe_hzn_krovak_vector.horizon_gcs(kSphere, neg.p));
  ASSERT_NE(s.h, nullptr);
  int bands = 0;
  for (int r = 0; r < s.h->nump; ++r)
    if (s.h[r].size == 5 && std::fabs(s.y(1, r)) == kHalfPi && std::fabs(s.x(0, r)) == 2 * kPi) {
      ++bands;
      EXPECT_DOUBLE_EQ(s.y(0, r), -1.5707763267948966);
      EXPECT_DOUBLE_EQ(s.y(1, r), -kHalfPi);
    }
  EXPECT_EQ(bands, 1);
}

TEST(Krovak_horizons, outline_is_the_cone_in_krovak_axes) {
  Parms cone;
  cone.p[3] = cone.p[4] = 78.5 * kDeg, cone.p[6] = kHalfPi;
  const double s = std::sin(49.5 * kDeg);
  const double gauss[2] = {std::sqrt(1 - kBessel[1]) * kBessel[0] / (1 - kBessel[1] * s * s), 0};
  Horizon lcc(pe_hzn_lambert_conformal_conic_vector.horizon_pcs(gauss, cone.p));
  ASSERT_NE(lcc.h, nullptr);
  const int n = lcc.h->size;

  // Both scales 1: the axes exchanged and negated, order reversed.
  Parms p = krovak(78.5, 30.3);
  Horizon h(pe_hzn_krovak_vector.horizon_pcs(kBessel, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, n);
  for (int i : {0, 1, 700, n - 2}) {
    EXPECT_EQ(h.x(i), -lcc.y(n - 1 - i)) << i;
    EXPECT_EQ(h.y(i), -lcc.x(n - 1 - i)) << i;
  }
  // X_Scale -1: the order as the cone gives it.
  Parms q = krovak(78.5, 30.3).raw(12, -1);
  Horizon w(pe_hzn_krovak_vector.horizon_pcs(kBessel, q.p));
  ASSERT_NE(w.h, nullptr);
  EXPECT_EQ(w.x(5), lcc.y(5));
  EXPECT_EQ(w.y(5), -lcc.x(5));
  // A quarter-turn rotation takes (x, y) to (-y, x).
  Parms r = krovak(78.5, 30.3).raw(12, -1).deg(14, 90);
  Horizon t(pe_hzn_krovak_vector.horizon_pcs(kBessel, r.p));
  ASSERT_NE(t.h, nullptr);
  EXPECT_NEAR(t.x(5), lcc.x(5), 1e-6);
  EXPECT_NEAR(t.y(5), lcc.y(5), 1e-6);

  // Every vertex lies where the module's inverse and forward agree.
  Parms z = krovak(78.5, 30.3).raw(5, 0.9999);
  Horizon k(pe_hzn_krovak_vector.horizon_pcs(kBessel, z.p));
  ASSERT_NE(k.h, nullptr);
  Parms zp = krovak(78.5, 30.3).raw(5, 0.9999);
  for (int i = 0; i < k.h->size; i += 40) {
    double v[1][2] = {{k.x(i), k.y(i)}};
    pe_prj_krovak_inv(kBessel, zp.p, 1, v, nullptr, nullptr);
    ASSERT_TRUE(std::isfinite(v[0][0]) && std::isfinite(v[0][1])) << i;
    pe_prj_krovak_fwd(kBessel, zp.p, 1, v, nullptr, nullptr);
    EXPECT_NEAR(v[0][0], k.x(i), 1e-3 * std::fmax(1.0, std::fabs(k.x(i)) / 1e7)) << i;
    EXPECT_NEAR(v[0][1], k.y(i), 1e-3 * std::fmax(1.0, std::fabs(k.y(i)) / 1e7)) << i;
  }
}

TEST(Krovak_horizons, facts) {
  struct Row {
    const char *name;
    const double *sphere;
    Parms parms;
    int result;
    uint8_t poles, flags1;
  };
  const Row rows[] = {
      {"czech", kBessel, krovak(78.5, 30.3), 0, 0x00, 0x00},
      // The north-oriented axes with the cone's axis on the centre meridian.
      {"north oriented", kBessel, krovak(78.5, 0).raw(12, -1).deg(14, 90), 0, 0x05, 0x10},
      {"sphere, low cone", kSphere, krovak(20, -10), 0, 0x05, 0x02},
      {"sphere, southern cone", kSphere, krovak(-20, -10), 0, 0x50, 0x02},
      {"sphere, narrow azimuth", kSphere, krovak(20, 10), 0, 0x00, 0x02},
      {"no pseudo standard parallel", kBessel, krovak(0, 30.3), -1, 0, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    pe_pcsinfo_t info{};
    Parms p = r.parms;
    ASSERT_EQ(pe_hzn_krovak_vector.info(&info, nullptr, r.sphere, kDeg, p.p), r.result);
    if (r.result) continue;
    EXPECT_DOUBLE_EQ(info.central_meridian, 24.8);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, r.flags1) << std::hex << int(info.flags1);
  }
}

TEST(Laborde_horizons, circles_on_the_gauss_sphere) {
  // On a sphere: 60 degrees about the centre.
  Parms s = Parms().deg(10, 30).deg(11, 20);
  Horizon g(pe_hzn_laborde_vector.horizon_gcs(kSphere, s.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->size, 1441);
  for (int i : {100, 700, 1300}) EXPECT_NEAR(arc(30 * kDeg, 20 * kDeg, g.x(i), g.y(i)), kPi / 3, 1e-9) << i;
  // GeodSolve -e 6378137 0 -p 12: 20 30 25 6679169.447596 -> 65.307277664490 91.177110209690
  EXPECT_NEAR(g.x(100), 91.177110209690 * kDeg, 1e-9);
  EXPECT_NEAR(g.y(100), 65.307277664490 * kDeg, 1e-9);

  // Madagascar: the circle on the sphere carried to the ellipsoid; the
  // replicate follows the centre's longitude.
  for (const auto &c : {std::pair<double, int>{46.4372291, 3}, {100.0, 1}, {-120.0, 2}}) {
    SCOPED_TRACE(c.first);
    Parms p = Parms().raw(5, 0.9995).deg(11, -18.9).deg(10, c.first).deg(7, 18.9);
    Horizon e(pe_hzn_laborde_vector.horizon_gcs(kIntl, p.p));
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(e.h->nump, 1);
    EXPECT_EQ(e.h->inclusive, 1);
    EXPECT_EQ(e.h->replicate, c.second);
  }
  Parms p = Parms().raw(5, 0.9995).deg(11, -18.9).deg(10, 46.4372291).deg(7, 18.9);
  Horizon h(pe_hzn_laborde_vector.horizon_pcs(kIntl, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 1441);
  // The northernmost vertex, on the central meridian:
  // proj -f %.6f +proj=labrd +lat_0=-18.9 +lon_0=46.4372291 +azi=18.9 +k_0=0.9995 +ellps=intl
  //   46.4372291 41.265170321667 -> 372936.304764 6785995.289556
  EXPECT_NEAR(h.x(0), 372936.304764, 1e-3);
  EXPECT_NEAR(h.y(0), 6785995.289556, 1e-3);

  // A centre far enough north for the circle to hold the pole: one turn,
  // closed along the pole.
  Parms n = Parms().deg(11, 50).deg(10, 10);
  Horizon np(pe_hzn_laborde_vector.horizon_gcs(kIntl, n.p));
  ASSERT_NE(np.h, nullptr);
  const int last = np.h->size - 1;
  EXPECT_EQ(np.y(0), kHalfPi);
  EXPECT_EQ(np.y(last), kHalfPi);
  EXPECT_EQ(np.x(last), np.x(0));
  EXPECT_EQ(np.h->replicate, 3);
}

TEST(Laborde_horizons, facts) {
  struct Row {
    double phic, alpha;
    uint8_t poles, flags1;
  };
  for (const Row &r : {Row{-18.9, 18.9, 0x00, 0x00}, Row{30, 0, 0x06, 0x10}, Row{29.9, 180, 0x00, 0x10},
                       Row{-45, -180, 0x60, 0x10}}) {
    SCOPED_TRACE(r.phic);
    pe_pcsinfo_t info{};
    Parms p = Parms().deg(11, r.phic).deg(7, r.alpha).deg(10, 46);
    if (r.phic == 30) p.p[11] = 0.5235987755982988;
    ASSERT_EQ(pe_hzn_laborde_vector.info(&info, nullptr, kIntl, kDeg, p.p), 0);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, r.flags1) << std::hex << int(info.flags1);
    EXPECT_DOUBLE_EQ(info.central_meridian, 46);
  }
}

TEST(Krovak_laborde_horizons, points_inside_round_trip) {
  Owner own;
  const std::string bessel =
      "GEOGCS[\"GCS_Bessel\",DATUM[\"D_Bessel_1841\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  const std::string intl =
      "GEOGCS[\"GCS_Intl\",DATUM[\"D_International_1924\",SPHEROID[\"International_1924\",6378388.0,297.0]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  struct Row {
    std::string gcs;
    const char *projection, *parameters;
    double lamc, phic, accurate_within;  // degrees
  };
  const Row rows[] = {
      {bessel, "Krovak",
       "PARAMETER[\"Pseudo_Standard_Parallel_1\",78.5],PARAMETER[\"Scale_Factor\",0.9999],"
       "PARAMETER[\"Azimuth\",30.28813975277778],PARAMETER[\"Longitude_Of_Center\",24.83333333333333],"
       "PARAMETER[\"Latitude_Of_Center\",49.5],PARAMETER[\"X_Scale\",-1.0],PARAMETER[\"Y_Scale\",1.0],"
       "PARAMETER[\"XY_Plane_Rotation\",90.0]",
       24.8, 49.5, 60},
      {intl, "Laborde_Oblique_Mercator",
       "PARAMETER[\"Scale_Factor\",0.9995],PARAMETER[\"Azimuth\",18.9],PARAMETER[\"Longitude_Of_Center\",46."
       "4372291],"
       "PARAMETER[\"Latitude_Of_Center\",-18.9]",
       46.4, -18.9, 30},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.projection);
    const std::string wkt = "PROJCS[\"K\"," + r.gcs + ",PROJECTION[\"" + r.projection +
                            "\"],PARAMETER[\"False_Easting\",0.0],"
                            "PARAMETER[\"False_Northing\",0.0]," +
                            r.parameters + ",UNIT[\"Meter\",1.0]]";
    pe_projcs_t *pcs = own(pe_projcs_from_string(wkt.c_str()));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    const int inside = expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9, [&](double lon, double lat) {
      return arc(r.lamc * kDeg, r.phic * kDeg, lon * kDeg, lat * kDeg) > r.accurate_within * kDeg;
    });
    EXPECT_GT(inside, 100);
    // The antipode of the centre is outside.
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.lamc - 180, -r.phic), 0);
  }
}

}  // namespace
