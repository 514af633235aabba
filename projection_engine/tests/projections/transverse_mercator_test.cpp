// Gauss_Kruger and Transverse_Mercator through their module functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"

namespace {

using namespace pe_test;

Parameters utm_parameters(double lam0) {
  Parameters parm;
  parm.set(2, lam0).set(5, 0.9996);
  return parm;
}

TEST(Transverse_mercator, known_point_and_bit_identical_names) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(0.0);
  double tm[1][2] = {{3 * deg, 45 * deg}};
  double gk[1][2] = {{3 * deg, 45 * deg}};
  EXPECT_EQ(pe_prj_transverse_mercator_fwd(wgs84, parm.p, 1, tm, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, gk, nullptr, nullptr), 1);
  EXPECT_NEAR(tm[0][0], 236446.026101, 1e-3);
  EXPECT_NEAR(tm[0][1], 4987329.504699, 1e-3);
  EXPECT_EQ(std::memcmp(tm, gk, sizeof tm), 0);
  EXPECT_EQ(pe_prj_transverse_mercator_inv(wgs84, parm.p, 1, tm, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, 1, gk, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(tm, gk, sizeof tm), 0);
  EXPECT_NEAR(tm[0][0], 3 * deg, 1e-15);
  EXPECT_NEAR(tm[0][1], 45 * deg, 1e-15);
  const pe_prj_vector_t &a = pe_prj_transverse_mercator_vector;
  const pe_prj_vector_t &b = pe_prj_gauss_kruger_vector;
  EXPECT_EQ(a.code, 43006);
  EXPECT_EQ(b.code, 43005);
  EXPECT_EQ(a.comp, nullptr);
}

TEST(Transverse_mercator, inverse_solves_the_forward_series_far_from_the_meridian) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(-75 * deg);
  Loaded_constants k(pe_prj_gauss_kruger_constants, wgs84, parm.p);
  ASSERT_EQ(k.n, 123);
  const double cases[][2] = {{-35, 10}, {-115, 60}, {-75, -89}, {-70, 0.5}, {-60, -30}, {-74, 84}};
  for (const auto &c : cases) {
    double pt[1][2] = {{c[0] * deg, c[1] * deg}};
    ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, pt, k.ivals(), k.dvals()), 1);
    double x = pt[0][0], y = pt[0][1];
    ASSERT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, 1, pt, k.ivals(), k.dvals()), 1);
    EXPECT_NEAR(pt[0][0], c[0] * deg, 1e-13) << c[0] << " " << c[1];
    EXPECT_NEAR(pt[0][1], c[1] * deg, 1e-13) << c[0] << " " << c[1];
    ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, pt, k.ivals(), k.dvals()), 1);
    EXPECT_NEAR(pt[0][0], x, 1e-7);
    EXPECT_NEAR(pt[0][1], y, 1e-7);
  }
}

// The ellipsoidal inverse settles most points several at a time and the rest
// one by one: a point's result must not depend on its neighbours or on where
// it falls in the batch, and every point must still be the root of the
// forward series. Points of the zone and its edges, far from the central
// meridian, near the poles and around the equator, plus northings at and
// near the start's zero branch and a non-finite point inside the batch.
TEST(Transverse_mercator, batched_inverse_matches_single_points_and_solves_the_forward) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(15 * deg);
  Loaded_constants k(pe_prj_gauss_kruger_constants, wgs84, parm.p);
  const double dlon[] = {0.0, 0.25, -1.5, 3.0, -3.0, 3.5, -6.0, 20.0, -40.0};
  const double lat[] = {-89.99, -84.0, -60.0, -30.0, -1e-7, 0.0, 1e-9, 10.0, 45.0, 72.5, 80.0, 84.0, 89.9};
  std::vector<double> geo;
  for (double dl : dlon) {
    for (double phi : lat) {
      geo.push_back((15.0 + dl) * deg);
      geo.push_back(phi * deg);
    }
  }
  const int m = static_cast<int>(geo.size() / 2);
  std::vector<double> xy = geo;
  ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, m, reinterpret_cast<double(*)[2]>(xy.data()), k.ivals(),
                                    k.dvals()),
            m);
  // Inside the batch, at points 41 to 44: the zero branch (y = 0), a
  // northing inside the zero branch's tolerance and one just outside it, and
  // a non-finite point.
  const int at = 41, extras = 4, bad = at + 3;
  const std::vector<double> extra = {2.5e5, 0.0, -1e5, 3e-10, 1e5, 1e-9, std::nan(""), 1e6};
  xy.insert(xy.begin() + 2 * at, extra.begin(), extra.end());
  const int n = m + extras;

  std::vector<double> batch = xy;
  EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, n, reinterpret_cast<double(*)[2]>(batch.data()), k.ivals(),
                                    k.dvals()),
            n - 1);
  for (int i = 0; i < n; ++i) {
    double one[1][2] = {{xy[2 * i], xy[2 * i + 1]}};
    pe_prj_gauss_kruger_inv(wgs84, parm.p, 1, one, k.ivals(), k.dvals());
    EXPECT_EQ(std::memcmp(one[0], &batch[2 * i], sizeof one[0]), 0) << "point " << i;
  }
  EXPECT_EQ(batch[2 * at + 1], 0.0);
  EXPECT_TRUE(std::isnan(batch[2 * bad]) && std::isnan(batch[2 * bad + 1]));

  std::vector<double> back = batch;
  pe_prj_gauss_kruger_fwd(wgs84, parm.p, n, reinterpret_cast<double(*)[2]>(back.data()), k.ivals(),
                          k.dvals());
  for (int i = 0; i < n; ++i) {
    if (i == bad) continue;
    // The forward of the result gives the point back to rounding.
    EXPECT_NEAR(back[2 * i], xy[2 * i], 1e-8) << "point " << i;
    EXPECT_NEAR(back[2 * i + 1], xy[2 * i + 1], 1e-8) << "point " << i;
    if (i >= at && i < at + extras) continue;
    // And the table's point to about 1e-8 m on the ground (near a pole the
    // longitude is only defined to the rounding of the latitude over cos phi).
    int j = i < at ? i : i - extras;
    EXPECT_NEAR(batch[2 * i + 1], geo[2 * j + 1], 2e-15) << "point " << i;
    EXPECT_LT(std::fabs(batch[2 * i] - geo[2 * j]) * std::cos(geo[2 * j + 1]), 2e-15) << "point " << i;
  }
}

TEST(Transverse_mercator, poles_and_the_equator) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(0.0);
  parm.set(6, 10 * deg);
  double pts[2][2] = {{0.4, 90 * deg}, {0.0, 0.0}};
  EXPECT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 2, pts, nullptr, nullptr), 2);
  double r = pe_rect_r(wgs84_a, wgs84_e2);
  double mu0 = pe_phi_to_mu(wgs84_e2, 10 * deg);
  EXPECT_NEAR(pts[0][1], 0.9996 * r * (pi / 2 - mu0), 1e-3);
  EXPECT_LT(std::fabs(pts[0][0]), 1e-3);
  // y = 0 with phi0 = 0 takes the zero branch of the starting latitude.
  Parameters equator = utm_parameters(0.0);
  double z[1][2] = {{150000.0, 0.0}};
  EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, equator.p, 1, z, nullptr, nullptr), 1);
  EXPECT_EQ(z[0][1], 0.0);
  EXPECT_GT(z[0][0], 0.0);
}

TEST(Transverse_mercator, sphere_closed_formulas) {
  double sphere[2] = {6378137.0, 0.0};
  Parameters parm;
  double pts[2][2] = {{90 * deg, 0.0}, {-90 * deg, 0.0}};
  EXPECT_EQ(pe_prj_gauss_kruger_fwd(sphere, parm.p, 2, pts, nullptr, nullptr), 2);
  EXPECT_DOUBLE_EQ(pts[0][0], 6378137.0 / 2 * 33.96421184743732);
  EXPECT_DOUBLE_EQ(pts[1][0], -6378137.0 / 2 * 33.96421184743732);
  double rt[2][2] = {{12 * deg, 40 * deg}, {-50 * deg, -70 * deg}};
  EXPECT_EQ(pe_prj_gauss_kruger_fwd(sphere, parm.p, 2, rt, nullptr, nullptr), 2);
  EXPECT_EQ(pe_prj_gauss_kruger_inv(sphere, parm.p, 2, rt, nullptr, nullptr), 2);
  EXPECT_NEAR(rt[0][0], 12 * deg, 1e-14);
  EXPECT_NEAR(rt[0][1], 40 * deg, 1e-14);
  EXPECT_NEAR(rt[1][0], -50 * deg, 1e-14);
  EXPECT_NEAR(rt[1][1], -70 * deg, 1e-14);
}

// Redfearn's series is a projection only within 45 degrees of the central
// meridian: beyond it the forward gave finite garbage ((179, 1) landed
// hundreds of thousands of kilometres away, (60, 10) tens of kilometres off)
// and counted it. Points outside the band, either way, are NaN and not
// counted; points on its edges, at the poles and inside keep their results.
TEST(Transverse_mercator, points_outside_the_band_around_the_meridian_have_no_image) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  for (double lam0 : {0.0, 15.0, -177.0}) {
    SCOPED_TRACE(lam0);
    Parameters parm = utm_parameters(lam0 * deg);
    Loaded_constants k(pe_prj_gauss_kruger_constants, wgs84, parm.p);
    struct Case {
      double dlon, lat;
      bool inside;
    };
    const Case cases[] = {{179, 1, false},   {60, 10, false},  {-45.5, 30, false}, {46, 89.5, false},
                          {10, 90.5, false}, {45, 0, true},    {-45, 60, true},    {44.9, 89.99, true},
                          {0, 90, true},     {-30, -90, true}, {3, 45, true},      {-40, -70, true}};
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    std::vector<double> geo, xy;
    int inside = 0;
    for (const Case &c : cases) {
      geo.push_back((lam0 + c.dlon) * deg);
      geo.push_back(c.lat * deg);
      inside += c.inside ? 1 : 0;
    }
    xy = geo;
    auto as_points = [](std::vector<double> &v) { return reinterpret_cast<double(*)[2]>(v.data()); };
    EXPECT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, n, as_points(xy), k.ivals(), k.dvals()), inside);
    EXPECT_EQ(pe_prj_transverse_mercator_fwd(wgs84, parm.p, 1, as_points(geo), nullptr, nullptr), 0);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << cases[i].dlon << " " << cases[i].lat);
      EXPECT_EQ(std::isnan(xy[2 * i]) && std::isnan(xy[2 * i + 1]), !cases[i].inside);
      if (!cases[i].inside) continue;
      // One point alone gives the same image as in the batch.
      double one[1][2] = {{(lam0 + cases[i].dlon) * deg, cases[i].lat * deg}};
      ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, one, k.ivals(), k.dvals()), 1);
      EXPECT_EQ(one[0][0], xy[2 * i]);
      EXPECT_EQ(one[0][1], xy[2 * i + 1]);
    }

    // Inverse: the images of the inside points come back (in batches of four
    // and alone); targets beyond the band's edge or beyond the pole do not.
    std::vector<double> back = xy;
    EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, n, as_points(back), k.ivals(), k.dvals()), inside);
    for (int i = 0; i < n; ++i) {
      if (!cases[i].inside || std::fabs(cases[i].lat) == 90) continue;
      EXPECT_NEAR(back[2 * i + 1], cases[i].lat * deg, 1e-12);
    }
    double edge[1][2] = {{(lam0 + 45) * deg, 0.0}};
    ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, edge, k.ivals(), k.dvals()), 1);
    const double x45 = edge[0][0];
    const double y_pole = 0.9996 * pe_rect_r(wgs84_a, wgs84_e2) * pi / 2;
    std::vector<double> outside = {1.2 * x45, 0.0,          -1.2 * x45, 1e6,  1.05 * x45, -3e6,
                                   0.0,       1.3 * y_pole, 1e5,        -2e7, 3e7,        0.0};
    const int m = static_cast<int>(outside.size() / 2);
    EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, m, as_points(outside), k.ivals(), k.dvals()), 0);
    for (int i = 0; i < m; ++i) {
      EXPECT_TRUE(std::isnan(outside[2 * i]) && std::isnan(outside[2 * i + 1])) << "target " << i;
      double one[1][2] = {{outside[2 * i], outside[2 * i + 1]}};
      EXPECT_EQ(pe_prj_transverse_mercator_inv(wgs84, parm.p, 1, one, nullptr, nullptr), 0) << "target " << i;
    }
  }
}

// Targets far beyond the band's image, where Redfearn's start lies out of
// the Newton search's reach: the search used to stop at a pole and hand it
// back, though the pole maps some 30,000 km away. PROJ's exact inverse puts
// the targets 100 degrees and more from the meridian, outside the band:
//   +proj=tmerc +lon_0=15 +k=0.9996 +ellps=WGS84, inverse through proj_trans
//   (-15100000, -16850000) -> (-84.853397, -4.801717)
//   (-14900000, -16700000) -> (-85.009038, -5.187617)
//   (-13450000, -16000000) -> (-86.542182, -7.854433)
// Each target has no image, alone and in a batch of four, and no other
// point of the batch is lost with it.
TEST(Transverse_mercator, targets_the_search_cannot_reach_have_no_image) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(15 * deg);
  Loaded_constants k(pe_prj_gauss_kruger_constants, wgs84, parm.p);
  const double targets[][2] = {{-15100000, -16850000},
                               {-15100000, 16850000},
                               {-14900000, -16700000},
                               {-14900000, 16700000},
                               {-13450000, -16000000}};
  double near[1][2] = {{20 * deg, 50 * deg}};
  ASSERT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 1, near, k.ivals(), k.dvals()), 1);
  for (const auto &t : targets) {
    SCOPED_TRACE(testing::Message() << t[0] << " " << t[1]);
    double one[1][2] = {{t[0], t[1]}};
    EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, 1, one, k.ivals(), k.dvals()), 0);
    EXPECT_TRUE(std::isnan(one[0][0]) && std::isnan(one[0][1])) << one[0][0] / deg << " " << one[0][1] / deg;
    double batch[4][2] = {{t[0], t[1]}, {near[0][0], near[0][1]}, {t[0], t[1]}, {near[0][0], near[0][1]}};
    EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, 4, batch, k.ivals(), k.dvals()), 2);
    EXPECT_TRUE(std::isnan(batch[0][1]) && std::isnan(batch[2][1]));
    EXPECT_NEAR(batch[1][0], 20 * deg, 1e-13);
    EXPECT_NEAR(batch[3][1], 50 * deg, 1e-13);
  }
}

TEST(Transverse_mercator, non_finite_points_end_as_nan_and_are_not_counted) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = utm_parameters(0.0);
  double pts[3][2] = {{500.0, 1000.0}, {std::nan(""), 1000.0}, {1e3, INFINITY}};
  EXPECT_EQ(pe_prj_gauss_kruger_inv(wgs84, parm.p, 3, pts, nullptr, nullptr), 1);
  EXPECT_TRUE(std::isnan(pts[1][0]) && std::isnan(pts[1][1]));
  EXPECT_TRUE(std::isnan(pts[2][0]) && std::isnan(pts[2][1]));
  double fwd[2][2] = {{std::nan(""), 0.1}, {0.1, 0.1}};
  EXPECT_EQ(pe_prj_gauss_kruger_fwd(wgs84, parm.p, 2, fwd, nullptr, nullptr), 1);
}

}  // namespace
