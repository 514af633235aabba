// Robinson and Robinson_KORVANE through their module functions.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

// Checks Robinson and Robinson_KORVANE against their table values, at the nodes and between them,
// and through round trips. Robinson replaces an ellipsoid by its authalic sphere, while the
// KORVANE form gives the same result with and without an eccentricity. The module functions
// overwrite the coordinates they are given, so each comparison starts from fresh arrays holding
// the same input.
constexpr double r = 6371000.0;
const double nan_ = std::nan("");
const double sx = 0.8487 * r, sy = sx * 0.5072 * pi;

TEST(Robinson, points_follow_the_table) {
  double sphere[2] = {r, 0.0};
  Parameters parm;
  parm.set(2, -30 * deg);
  // For 2.5 degrees the weights of nodes -5, 0 and 5 are -0.125, 0.75 and 0.375. The easting
  // factor is even about the equator, giving 0.99965. The northing factor is odd, so the mirror
  // node counts as -0.0620 and its term turns positive: 0.5 * 0.0620 = 0.031.
  expect_points(
      pe_prj_robinson_fwd, sphere, parm.p,
      {{"equator at 180", 150 * deg, 0.0, sx * pi, 0.0, 1e-6},
       {"pole", -30 * deg, 90 * deg, 0.0, sy, 1e-6},
       {"45 south", -30 * deg, -45 * deg, 0.0, -0.5571 * sy, 1e-6},
       // At a node the table value itself.
       {"node 30", 60 * deg, 30 * deg, sx * 90 * deg * 0.9600, 0.3720 * sy, 1e-6},
       // Between 0 and 5 degrees the quadratic through the mirror node
       // -5, 0 and 5 (t = 0.5).
       {"2.5 degrees", 60 * deg, 2.5 * deg, sx * 90 * deg * (0.75 * 1.0 + 0.375 * 0.9986 - 0.125 * 0.9986),
        sy * (0.375 * 0.0620 + 0.125 * 0.0620), 1e-6},
       {"NaN longitude", nan_, 0.2, nan_, nan_, 0},
       {"NaN latitude", 0.2, nan_, nan_, nan_, 0}});
  Parameters p0;
  // Northings past the pole are clamped to it, but NaN must not be clamped into a valid latitude.
  // In the node row the factor 0.96 cancels, which leaves 90 degrees of longitude.
  expect_points(pe_prj_robinson_inv, sphere, p0.p,
                {{"180 stays +180", sx * pi, 0.0, pi, 0.0, 1e-12},
                 {"beyond the pole lands on it", 0.0, 2 * sy, 0.0, pi / 2, 1e-14},
                 {"node 30 back", sx * 90 * deg * 0.96, -0.3720 * sy, 90 * deg, -30 * deg, 1e-12},
                 {"NaN northing", 0.0, nan_, nan_, nan_, 0},
                 {"NaN easting", nan_, 0.0, nan_, nan_, 0}});
}

TEST(Robinson, authalic_radius_for_robinson_only) {
  double wgs84[2] = {wgs84_a, wgs84_e2}, sphere[2] = {wgs84_a, 0.0};
  Parameters parm;
  Loaded_constants k(pe_prj_robinson_constants, wgs84, parm.p);
  ASSERT_EQ(k.n, 3);
  EXPECT_EQ(k.dvals()[0], pe_auth_r(wgs84_a, wgs84_e2));
  EXPECT_EQ(k.dvals()[1], 0.8487 * k.dvals()[0]);
  double e[1][2] = {{1.0, 0.6}}, s[1][2] = {{1.0, 0.6}};
  EXPECT_EQ(pe_prj_robinson_fwd(wgs84, parm.p, 1, e, k.ivals(), k.dvals()), 1);
  EXPECT_EQ(pe_prj_robinson_fwd(sphere, parm.p, 1, s, nullptr, nullptr), 1);
  EXPECT_LT(e[0][0], s[0][0]);
  // Easting is proportional to the radius, so the ratio of the two results is that of the authalic
  // radius to the semi-major axis, about 0.99888.
  EXPECT_NEAR(e[0][0] / s[0][0], pe_auth_r(wgs84_a, wgs84_e2) / wgs84_a, 1e-15);
  // Null constants build the same.
  double n[1][2] = {{1.0, 0.6}};
  EXPECT_EQ(pe_prj_robinson_fwd(wgs84, parm.p, 1, n, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(n, 1), flatten(e, 1));
  double ke[1][2] = {{1.0, 0.6}}, ks[1][2] = {{1.0, 0.6}};
  EXPECT_EQ(pe_prj_robinson_korvane_fwd(wgs84, parm.p, 1, ke, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_robinson_korvane_fwd(sphere, parm.p, 1, ks, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(ke, 1), flatten(ks, 1));
}

TEST(Robinson, korvane_table_and_factors) {
  double sphere[2] = {r, 0.0};
  Parameters parm;
  // The KORVANE factors apply to the radius without 0.8487: the pole lies a quarter circle up, and
  // 90 degrees along its line measure 0.5246 of a quarter circle, about 5250 km.
  expect_points(pe_prj_robinson_korvane_fwd, sphere, parm.p,
                {{"equator at 180", pi, 0.0, r * pi * 0.9858, 0.0, 1e-6},
                 {"pole at 90", 90 * deg, 90 * deg, r * pi / 2 * 0.5246, r * pi / 2, 1e-6}});
}

TEST(Robinson, round_trips) {
  double sphere[2] = {r, 0.0}, wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(2, 100 * deg);
  // Robinson runs on the ellipsoid so that both directions must agree on the authalic radius; a
  // mismatch would show as a scale error.
  expect_round_trips(pe_prj_robinson_fwd, pe_prj_robinson_inv, wgs84, parm.p, -179, 179, -90, 90, 3.5, 1e-12,
                     "robinson");
  expect_round_trips(pe_prj_robinson_korvane_fwd, pe_prj_robinson_korvane_inv, sphere, parm.p, -179, 179, -90,
                     90, 3.5, 1e-12, "korvane");
}

}  // namespace
