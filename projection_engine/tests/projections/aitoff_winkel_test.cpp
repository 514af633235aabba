// Aitoff, Hammer_Aitoff, Winkel_I and Winkel_II through their module
// functions.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

// Checks four projections on a sphere, first at points whose coordinates have a closed form, then
// by projecting grids forward and back. Angles are in radians and lengths in metres. Parameter
// slot 2 holds the central meridian, and the last number of a point row is its tolerance.
constexpr double a = 6371000.0;
const double nan_ = std::nan("");

TEST(Aitoff_winkel, points) {
  double sphere[2] = {a, 0.0};
  Parameters p0, p20;
  p20.set(2, 20 * deg);
  // Longitude -160 lies 180 degrees west of the central meridian 20, so x is -pi * a.
  expect_points(
      pe_prj_aitoff_fwd, sphere, p20.p,
      {{"aitoff centre", 20 * deg, 0.0, 0.0, 0.0, 0}, {"aitoff 180", -160 * deg, 0.0, -pi * a, 0.0, 1e-6}});
  expect_points(pe_prj_aitoff_inv, sphere, p0.p,
                {{"aitoff centre", 0.0, 0.0, 0.0, 0.0, 0}, {"aitoff 180", pi * a, 0.0, pi, 0.0, 1e-12}});
  expect_points(pe_prj_hammer_aitoff_fwd, sphere, p0.p,
                {{"hammer 180", pi, 0.0, 2 * std::sqrt(2.0) * a, 0.0, 1e-6},
                 {"hammer pole", 0.0, pi / 2, 0.0, std::sqrt(2.0) * a, 1e-6}});
  // The right edge of the map is 180 degrees east of 20, that is 200, which must come back wrapped
  // as -160.
  expect_points(pe_prj_hammer_aitoff_inv, sphere, p20.p,
                {{"hammer 180", 2 * std::sqrt(2.0) * a, 0.0, -160 * deg, 0.0, 1e-12},
                 {"hammer pole", 0.0, std::sqrt(2.0) * a, 20 * deg, pi / 2, 1e-12},
                 // Outside the ellipse the root is NaN: no point, not counted.
                 {"outside the ellipse", 2 * a, 1.8 * a, nan_, nan_, 0},
                 {"beyond 180 on the equator", 3 * a, 0.0, nan_, nan_, 0}});
  Parameters w0;
  // The x factor is the mean of cos 0 = 1 and cos 90 = 0, so pi * a is halved. Winkel II below
  // gives a / 2 at the pole for longitude 1.
  expect_points(pe_prj_winkel_i_fwd, sphere, w0.p,
                {{"winkel I corner", pi, pi / 2, pi * a / 2, pi * a / 2, 1e-6}});
  expect_points(pe_prj_winkel_ii_fwd, sphere, w0.p,
                {{"winkel II 180", pi, 0.0, pi * a, 0.0, 1e-6},
                 {"winkel II pole", 1.0, pi / 2, a / 2, pi * a / 2, 1e-6}});
  // Northings past the poles have no point; the pole itself stays.
  for (pe_prj_inverse_func inv : {pe_prj_winkel_i_inv, pe_prj_winkel_ii_inv}) {
    // 1.6 lies just above pi / 2, about 1.5708, so the first northing is only slightly too far.
    expect_points(inv, sphere, w0.p,
                  {{"past the pole", 0.0, 1.6 * a, nan_, nan_, 0},
                   {"past the south pole", 1e5, -2 * a, nan_, nan_, 0},
                   {"pole", 0.0, pi / 2 * a, 0.0, pi / 2, 1e-15}});
  }
}

// Along the 180th meridian x tan(phi) / (2y) reaches 1 only up to rounding:
// every latitude of it must unproject to a point of that meridian.
TEST(Aitoff_winkel, hammer_inverse_along_the_edge_meridian) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  int points = 0;
  // Runs from 1 to 999 in steps of 0.18 degrees. The poles are left out, as longitude is lost
  // there.
  for (int i = 1; i < 1000; ++i) {
    double lat = -90.0 + 180.0 * i / 1000.0;
    for (double lon : {180.0, -180.0}) {
      double pt[1][2] = {{lon * deg, lat * deg}};
      ASSERT_EQ(pe_prj_hammer_aitoff_fwd(sphere, parm.p, 1, pt, nullptr, nullptr), 1);
      ASSERT_EQ(pe_prj_hammer_aitoff_inv(sphere, parm.p, 1, pt, nullptr, nullptr), 1) << lat;
      // The sign is dropped because 180 and -180 are the same meridian.
      EXPECT_NEAR(std::fabs(pt[0][0]), pi, 1e-12) << lat;
      EXPECT_NEAR(pt[0][1], lat * deg, 1e-12) << lat;
      ++points;
    }
  }
  EXPECT_EQ(points, 1998);
}

TEST(Aitoff_winkel, round_trips) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(2, 75 * deg).set(3, 50.467 * deg);
  // The grid stops short of the poles and the edge meridian, where a longitude is undetermined or
  // may change sign.
  expect_round_trips(pe_prj_aitoff_fwd, pe_prj_aitoff_inv, sphere, parm.p, -177, 177, -87, 87, 6, 1e-11,
                     "aitoff");
  expect_round_trips(pe_prj_hammer_aitoff_fwd, pe_prj_hammer_aitoff_inv, sphere, parm.p, -177, 177, -87, 87,
                     6, 1e-11, "hammer");
  // Here the grid can include the poles: with slot 3 at 50.467 degrees they are drawn as lines, so
  // their longitudes can be recovered.
  expect_round_trips(pe_prj_winkel_i_fwd, pe_prj_winkel_i_inv, sphere, parm.p, -179, 179, -90, 90, 6, 1e-12,
                     "winkel I");
  expect_round_trips(pe_prj_winkel_ii_fwd, pe_prj_winkel_ii_inv, sphere, parm.p, -179, 179, -90, 90, 6, 1e-12,
                     "winkel II");
}

}  // namespace
