// Van_der_Grinten_I and its auxiliary sphere through their module functions.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
// As an expected output it tells expect_points that the point must fail and go uncounted.
const double nan_ = std::nan("");

TEST(Van_der_grinten, points) {
  double sphere[2] = {a, 0.0};
  Parameters p0, p30;
  p30.set(2, 30 * deg);
  // With the centre at 30 degrees, longitude -150 is 180 degrees west and lands at x = -pi a. On
  // the central meridian y = pi a tan(asin(2 phi / pi) / 2): 45 degrees gives asin 0.5 = 30, hence
  // tan 15.
  expect_points(pe_prj_van_der_grinten_i_fwd, sphere, p30.p,
                {{"equator at 180", -150 * deg, 0.0, -pi * a, 0.0, 1e-6},
                 {"pole", 30 * deg, 90 * deg, 0.0, pi * a, 1e-6},
                 {"centre", 30 * deg, 0.0, 0.0, 0.0, 0},
                 {"central meridian 45", 30 * deg, 45 * deg, 0.0, pi * a * std::tan(15 * deg), 1e-6},
                 {"south", 30 * deg, -45 * deg, 0.0, -pi * a * std::tan(15 * deg), 1e-6}});
  // Half way up, tan(t / 2) = 1/2, so sin t = 0.8 and the latitude is 0.8 * 90 = 72 degrees.
  expect_points(pe_prj_van_der_grinten_i_inv, sphere, p0.p,
                {{"centre", 0.0, 0.0, 0.0, 0.0, 0},
                 {"half way up", 0.0, pi * a / 2, 0.0, 72 * deg, 1e-12},
                 {"equator at 180", pi * a, 0.0, pi, 0.0, 1e-12},
                 {"pole", 0.0, pi * a, 0.0, pi / 2, 1e-12},
                 // Outside the circle the formulas still give finite numbers.
                 {"outside the circle", pi * a, pi * a / 2, nan_, nan_, 0},
                 {"far outside", 0.0, -3 * pi * a, nan_, nan_, 0},
                 {"NaN", nan_, 1e6, nan_, nan_, 0}});
  // The equator unprojects to latitude 0 exactly all along it.
  for (double x : {0.1, 0.5, 0.9, -0.7}) {
    double pt[1][2] = {{x * pi * a, 0.0}};
    EXPECT_EQ(pe_prj_van_der_grinten_i_inv(sphere, p0.p, 1, pt, nullptr, nullptr), 1);
    EXPECT_EQ(pt[0][1], 0.0) << x;
  }
}

TEST(Van_der_grinten, round_trips_in_the_disc) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(2, -120 * deg);
  // The steps of 4 from -179 and -89 visit only odd degrees, so the equator and the central
  // meridian are left to the points test.
  expect_round_trips(pe_prj_van_der_grinten_i_fwd, pe_prj_van_der_grinten_i_inv, sphere, parm.p, -179, 179,
                     -89, 89, 4, 1e-11, "disc");
}

TEST(Van_der_grinten, auxiliary_sphere) {
  // Type 1 is checked against a plain sphere with the semiminor axis as radius and the latitude
  // unchanged, so it needs no constants. The match is exact, so the radius must round to the same
  // bits.
  double wgs84[2] = {wgs84_a, wgs84_e2}, minor[2] = {wgs84_a * std::sqrt(1 - wgs84_e2), 0.0};
  Parameters parm;
  parm.set(12, 1.0);
  Loaded_constants none(pe_prj_van_der_grinten_i_auxs_constants, wgs84, parm.p);
  EXPECT_EQ(none.n, 0);
  double aux[1][2] = {{1.0, 0.7}}, plain[1][2] = {{1.0, 0.7}};
  EXPECT_EQ(pe_prj_van_der_grinten_i_auxs_fwd(wgs84, parm.p, 1, aux, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_van_der_grinten_i_fwd(minor, parm.p, 1, plain, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(aux, 1), flatten(plain, 1));
  Parameters authalic;
  authalic.set(12, 3.0);
  // Type 3 converts latitudes and loads 18 constants, which both directions of the round trip
  // share.
  Loaded_constants k(pe_prj_van_der_grinten_i_auxs_constants, wgs84, authalic.p);
  EXPECT_EQ(k.n, 18);
  expect_round_trips(pe_prj_van_der_grinten_i_auxs_fwd, pe_prj_van_der_grinten_i_auxs_inv, wgs84, authalic.p,
                     -175, 175, -85, 85, 10, 1e-11, "authalic", k.ivals(), k.dvals());
}

}  // namespace
