// Polyconic and Bonne: the equator, the poles, the sinusoidal limit of Bonne,
// the apex of its Werner case and the polyconic inverse's iteration.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "parameter_slots.h"

namespace {

using namespace pe_test;

const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

// Signed distance along the meridian from the equator, so a southern latitude gives a negative
// value. On the sphere it is the plain arc: 30 degrees gives 6371000 * 0.5235988, about 3335848 m.
double meridian_distance(const double *s, double phi) {
  return s[1] == 0.0 ? s[0] * phi : pe_q(s[0], s[1], phi);
}

// Easting on the equator is the radius times the longitude difference: -80 less -96 is 16 degrees,
// about 1779119 m on the sphere. The origin lies at 30 degrees north, so the equator falls at -m0.
// At the pole the easting must be exactly zero, whatever the longitude.
TEST(Polyconic, equator_poles_and_the_origin) {
  for (const double *s : {wgs84, sphere}) {
    Parameters p;
    p.set(2, -96 * deg).set(6, 30 * deg);
    double m0 = meridian_distance(s, 30 * deg);
    double pts[2][2] = {{-80 * deg, 0.0}, {10 * deg, 90 * deg}};
    ASSERT_EQ(pe_prj_polyconic_fwd(s, p.p, 2, pts, nullptr, nullptr), 2);
    EXPECT_NEAR(pts[0][0], s[0] * 16 * deg, 1e-6);
    EXPECT_NEAR(pts[0][1], -m0, 1e-6);
    EXPECT_EQ(pts[1][0], 0.0);
    EXPECT_NEAR(pts[1][1], meridian_distance(s, pi / 2) - m0, 1e-6);
    double on_equator[1][2] = {{0.0, -m0}};
    ASSERT_EQ(pe_prj_polyconic_inv(s, p.p, 1, on_equator, nullptr, nullptr), 1);
    EXPECT_NEAR(on_equator[0][0], -96 * deg, 1e-15);
    EXPECT_EQ(on_equator[0][1], 0.0);
  }
}

// The returned count leaves out the NaN point, whose finite northing must also come back as NaN,
// while the point after it still converts.
TEST(Polyconic, a_point_without_a_latitude_does_not_stop_the_others) {
  for (const double *s : {wgs84, sphere}) {
    Parameters p;
    p.set(6, 10 * deg);
    double pts[3][2] = {{1e5, 2e5}, {std::nan(""), 3e5}, {-2e5, 1e6}};
    EXPECT_EQ(pe_prj_polyconic_inv(s, p.p, 3, pts, nullptr, nullptr), 2);
    EXPECT_TRUE(std::isnan(pts[1][0]) && std::isnan(pts[1][1]));
    EXPECT_FALSE(std::isnan(pts[2][1]));
    // Far outside the map the latitude stays folded into [-90, 90].
    double far[1][2] = {{3 * s[0], 3 * s[0]}};
    // Either outcome is accepted here, so the latitude bound is checked just when the inverse
    // reports a converted point.
    if (pe_prj_polyconic_inv(s, p.p, 1, far, nullptr, nullptr) == 1) {
      EXPECT_LE(std::fabs(far[0][1]), pi / 2);
    }
  }
}

// The expected easting is the sinusoidal formula: the prime vertical radius times 60 degrees (70
// less 10) times cos 40, about 5110.8 km on the sphere. The inverse then reads the forward's
// output from the same array.
TEST(Bonne, standard_parallel_zero_is_the_sinusoidal) {
  for (const double *s : {wgs84, sphere}) {
    Parameters p;
    p.set(2, 10 * deg);
    double pts[1][2] = {{70 * deg, -40 * deg}};
    ASSERT_EQ(pe_prj_bonne_fwd(s, p.p, 1, pts, nullptr, nullptr), 1);
    EXPECT_NEAR(pts[0][0], pe_n(s[0], s[1], -40 * deg) * 60 * deg * std::cos(40 * deg), 1e-6);
    EXPECT_NEAR(pts[0][1], meridian_distance(s, -40 * deg), 1e-6);
    ASSERT_EQ(pe_prj_bonne_inv(s, p.p, 1, pts, nullptr, nullptr), 1);
    EXPECT_NEAR(pts[0][0], 70 * deg, 1e-12);
    EXPECT_NEAR(pts[0][1], -40 * deg, 1e-12);
  }
}

TEST(Bonne, poles_and_the_apex_of_the_werner_case) {
  for (const double *s : {wgs84, sphere}) {
    for (double phi1 : {90.0, -90.0}) {
      // The pole on the standard parallel is the cone's apex.
      Parameters p;
      p.set(3, phi1 * deg);
      Loaded_constants k(pe_prj_bonne_constants, s, p.p);
      double n1 = s[1] == 0.0 ? s[0] : k.dvals()[1];
      double pts[2][2] = {{20 * deg, phi1 * deg}, {20 * deg, 0.0}};
      EXPECT_EQ(pe_prj_bonne_fwd(s, p.p, 2, pts, k.ivals(), k.dvals()), 2) << phi1;
      EXPECT_EQ(pts[0][0], 0.0) << phi1;
      // The tangent of the double nearest 90 degrees is about 1.6e16, not infinite, so the
      // northing is some 4e-10 m with the sign of phi1. Comparing with the same quotient, not with
      // zero, keeps the check exact.
      EXPECT_DOUBLE_EQ(pts[0][1], n1 / std::tan(phi1 * deg)) << phi1;
    }
    // The inverse at the pole returns the central meridian.
    Parameters q;
    q.set(3, 45 * deg).set(2, 30 * deg);
    double pole[1][2] = {{30 * deg, 90 * deg}};
    ASSERT_EQ(pe_prj_bonne_fwd(s, q.p, 1, pole, nullptr, nullptr), 1);
    ASSERT_EQ(pe_prj_bonne_inv(s, q.p, 1, pole, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(pole[0][0], 30 * deg);
    EXPECT_NEAR(pole[0][1], pi / 2, 1e-9);
  }
}

TEST(Polyconic_and_bonne, parameter_checks) {
  // With only this slot filled, a missing false easting is reported but still gives result 1,
  // while a missing standard parallel makes the Bonne check return 0.
  Parameter_slots meridian_only({{2, "Central_Meridian"}});
  expect_valid_cases({
      {pe_prj_polyconic_valid, &meridian_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_bonne_valid, &meridian_only, 0, "Missing parameter: Standard_Parallel_1"},
  });
}

}  // namespace
