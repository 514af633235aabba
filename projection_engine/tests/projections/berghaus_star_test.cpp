// Berghaus_Star through its module functions: the disc and the five arms in
// the north-polar, south-polar and oblique aspects, on the sphere and the
// ellipsoid, and the turn of the map.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "projections/berghaus_star.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
const double nan_ = std::nan("");

TEST(Berghaus_star, north_polar_points) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(6, 90 * deg).set(2, 20 * deg);
  expect_points(pe_prj_berghaus_star_fwd, sphere, parm.p,
                {{"pole", 20 * deg, 90 * deg, 0.0, 0.0, 1e-9},
                 {"equator", 20 * deg, 0.0, 0.0, -pi * a / 2, 1e-6},
                 {"disc", 110 * deg, 45 * deg, pi * a / 4, 0.0, 1e-6},
                 {"tip of the 0 arm", 20 * deg, -90 * deg, 0.0, -pi * a, 1e-6},
                 {"NaN", nan_, 0.0, nan_, nan_, 0}});
  expect_points(pe_prj_berghaus_star_inv, sphere, parm.p,
                {{"origin", 0.0, 0.0, 20 * deg, pi / 2, 0},
                 {"tip", 0.0, -pi * a, 20 * deg, -pi / 2, 1e-12},
                 // Beyond the tips and in the notches between the arms lies no
                 // point of the globe.
                 {"beyond the tips", 0.0, -1.2 * pi * a, nan_, nan_, 0},
                 {"NaN", nan_, 1e6, nan_, nan_, 0}});
  // The polar pair on its own is the north-polar aspect whatever slot 6 holds.
  Parameters any;
  any.set(2, 20 * deg).set(6, 10 * deg);
  double p1[1][2] = {{1.0, -0.4}}, p2[1][2] = {{1.0, -0.4}};
  EXPECT_EQ(pe_prj_berghaus_star_polar_fwd(sphere, any.p, 1, p1, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_berghaus_star_fwd(sphere, parm.p, 1, p2, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(p1, 1), flatten(p2, 1));
}

// Every point of an arm lies at its colatitude from the pole; the arm a
// meridian belongs to decides on which side of the notch it runs.
TEST(Berghaus_star, arms) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(6, 90 * deg);
  auto angle_of = [&](double d_deg, double lat_deg, double *radius) {
    double pt[1][2] = {{d_deg * deg, lat_deg * deg}};
    EXPECT_EQ(pe_prj_berghaus_star_fwd(sphere, parm.p, 1, pt, nullptr, nullptr), 1);
    *radius = std::hypot(pt[0][0], pt[0][1]);
    return std::atan2(pt[0][0], -pt[0][1]) / deg;
  };
  double r;
  // Off the disc an arm's meridians bend towards the arm's centre line: the
  // point's angle lies between its meridian and the centre of its arm.
  struct Case {
    double d, centre;
  } cases[] = {{36.0, 0.0},         {36.0001, 72.0}, {-36.0, 0.0},  {-108.0, -72.0},
               {-108.0001, -144.0}, {107.0, 72.0},   {170.0, 144.0}};
  for (const Case &c : cases) {
    double angle = angle_of(c.d, -45.0, &r);
    EXPECT_NEAR(r, 0.75 * pi * a, 1e-6) << c.d;
    EXPECT_LT(std::fabs(angle - c.centre), std::fabs(c.d - c.centre)) << c.d << " at " << angle;
    EXPECT_GT((angle - c.centre) * (c.d - c.centre), 0.0) << c.d << " at " << angle;
  }
}

TEST(Berghaus_star, round_trips_in_every_aspect) {
  double sphere[2] = {a, 0.0}, wgs84[2] = {wgs84_a, wgs84_e2};
  struct Aspect {
    const char *name;
    double phi0, omega;
  } aspects[] = {{"north", 90, 0},   {"north turned", 90, 30},
                 {"south", -90, 0},  {"south turned", -90, -100},
                 {"oblique", 40, 0}, {"equatorial turned", 0, 15}};
  for (const Aspect &s : aspects) {
    for (const double *spheroid : {static_cast<const double *>(sphere), static_cast<const double *>(wgs84)}) {
      Parameters parm;
      parm.set(6, s.phi0 * deg).set(14, s.omega * deg).set(2, -60 * deg);
      std::string what = std::string(s.name) + (spheroid == wgs84 ? " ellipsoid" : " sphere");
      // Steps of 7 degrees keep off the arm edges (multiples of 36).
      expect_round_trips(pe_prj_berghaus_star_fwd, pe_prj_berghaus_star_inv, spheroid, parm.p, -178.5, 178.5,
                         -88, 88, 7, 1e-9, what);
    }
  }
}

TEST(Berghaus_star, south_polar_origin_and_the_turn) {
  double sphere[2] = {a, 0.0};
  Parameters south;
  south.set(6, -90 * deg).set(2, 10 * deg);
  expect_points(pe_prj_berghaus_star_fwd, sphere, south.p,
                {{"south pole", 10 * deg, -90 * deg, 0.0, 0.0, 1e-9}});
  expect_points(pe_prj_berghaus_star_inv, sphere, south.p,
                {{"origin", 0.0, 0.0, -170 * deg, -90 * deg, 1e-15}});
  Parameters plain, turned;
  plain.set(6, 90 * deg);
  turned.set(6, 90 * deg).set(14, 90 * deg);
  for (double lat : {50.0, -30.0}) {
    double p0[1][2] = {{0.7, lat * deg}}, p90[1][2] = {{0.7, lat * deg}};
    EXPECT_EQ(pe_prj_berghaus_star_fwd(sphere, plain.p, 1, p0, nullptr, nullptr), 1);
    EXPECT_EQ(pe_prj_berghaus_star_fwd(sphere, turned.p, 1, p90, nullptr, nullptr), 1);
    EXPECT_NEAR(p90[0][0], -p0[0][1], 1e-6) << lat;
    EXPECT_NEAR(p90[0][1], p0[0][0], 1e-6) << lat;
  }
}

// The arm edges, the disc's rim and the arm tips come back too.
TEST(Berghaus_star, round_trips_on_arm_edges) {
  double sphere[2] = {a, 0.0}, wgs84[2] = {wgs84_a, wgs84_e2};
  for (const double *spheroid : {static_cast<const double *>(sphere), static_cast<const double *>(wgs84)}) {
    for (double phi0 : {90.0, -90.0, 35.0}) {
      Parameters parm;
      parm.set(6, phi0 * deg).set(2, 5 * deg);
      for (double d : {-144.0, -108.0, -72.0, -36.0, 0.0, 36.0, 72.0, 108.0, 144.0, 179.0}) {
        for (double lat : {-75.0, -40.0, -5.0, 0.0, 5.0, 40.0, 75.0}) {
          double pt[1][2] = {{(5 + d) * deg, lat * deg}};
          ASSERT_EQ(pe_prj_berghaus_star_fwd(spheroid, parm.p, 1, pt, nullptr, nullptr), 1);
          ASSERT_EQ(pe_prj_berghaus_star_inv(spheroid, parm.p, 1, pt, nullptr, nullptr), 1)
              << phi0 << " " << d << " " << lat;
          // The meridian on the notch at 180 degrees from the arms' centres
          // (the central meridian of the south-polar aspect) runs along the
          // edges of two arms, where the inverse's arccosine keeps only half
          // the digits.
          double tolerance = (phi0 == -90.0 && d == 0.0) ? 1e-7 : 1e-9;
          EXPECT_NEAR(pt[0][1], lat * deg, tolerance) << phi0 << " " << d << " " << lat;
          EXPECT_NEAR(longitude_gap(pt[0][0], (5 + d) * deg), 0.0, tolerance)
              << phi0 << " " << d << " " << lat;
        }
      }
    }
  }
}

}  // namespace
