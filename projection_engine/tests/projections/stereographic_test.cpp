// The stereographic family through its module functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"

namespace {

using namespace pe_test;

// Parameter 6 holds the latitude of origin in radians: 90 degrees gives the north polar form, -90
// the south polar one, and 1e-16 must agree with the equatorial formula. The expected values come
// from the closed spherical formulas with no scale factor, since parameter 5 is left unset.
TEST(Stereographic, latitude_of_origin_chooses_the_aspect) {
  double sphere[2] = {6378137.0, 0.0};
  double pt_north[1][2] = {{30 * deg, 60 * deg}};
  Parameters north;
  north.set(6, 90 * deg);
  EXPECT_EQ(pe_prj_stereographic_fwd(sphere, north.p, 1, pt_north, nullptr, nullptr), 1);
  // The polar radius is 2R tan(pi/4 - phi/2). For phi = 60 degrees that is 2R tan 15, about 3418
  // km, which puts the point near (1709, -2960) km.
  double rho = 2 * 6378137.0 * std::tan(pi / 4 - 30 * deg);
  EXPECT_NEAR(pt_north[0][0], rho * std::sin(30 * deg), 1e-6);
  EXPECT_NEAR(pt_north[0][1], -rho * std::cos(30 * deg), 1e-6);

  double pt_south[1][2] = {{30 * deg, -60 * deg}};
  Parameters south;
  south.set(6, -90 * deg);
  EXPECT_EQ(pe_prj_stereographic_fwd(sphere, south.p, 1, pt_south, nullptr, nullptr), 1);
  // The latitude is mirrored, so rho is unchanged, but longitude 0 now runs up from the pole and y
  // changes sign.
  EXPECT_NEAR(pt_south[0][1], rho * std::cos(30 * deg), 1e-6);

  double pt_eq[1][2] = {{30 * deg, 20 * deg}};
  Parameters eq;
  eq.set(6, 1e-16);
  EXPECT_EQ(pe_prj_stereographic_fwd(sphere, eq.p, 1, pt_eq, nullptr, nullptr), 1);
  double big_a = 2 * 6378137.0 / (1 + std::cos(20 * deg) * std::cos(30 * deg));
  EXPECT_NEAR(pt_eq[0][1], big_a * std::sin(20 * deg), 1e-6);
}

TEST(Stereographic, antipode_has_no_image_and_is_not_counted) {
  // Equatorial aspect: the antipode of the centre divides by an exact zero.
  for (double e2 : {0.0, wgs84_e2}) {
    double s[2] = {wgs84_a, e2};
    Parameters parm;
    parm.set(2, 10 * deg);
    // The first longitude is 10 - 180 degrees, opposite the centre. The second point shows that a
    // failure neither stops the batch nor spoils its neighbour.
    double pts[2][2] = {{-170 * deg, 0.0}, {12 * deg, 41 * deg}};
    int n = pe_prj_stereographic_fwd(s, parm.p, 2, pts, nullptr, nullptr);
    EXPECT_EQ(n, 1) << e2;
    EXPECT_TRUE(std::isnan(pts[0][0]) && std::isnan(pts[0][1])) << e2;
    EXPECT_TRUE(std::isfinite(pts[1][0]));
  }
}

TEST(Stereographic, origin_inverts_to_the_centre) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(2, 20 * deg).set(6, 52 * deg).set(5, 0.9999);
  double c[1][2] = {{0.0, 0.0}};
  EXPECT_EQ(pe_prj_stereographic_inv(wgs84, parm.p, 1, c, nullptr, nullptr), 1);
  // Compared without tolerance: at distance zero the direction is undefined, so the inverse has to
  // hand back the centre's own coordinates unrounded.
  EXPECT_EQ(c[0][0], 20 * deg);
  EXPECT_EQ(c[0][1], 52 * deg);
  Parameters pole;
  pole.set(2, -45 * deg).set(3, 71 * deg);
  double n[1][2] = {{0.0, 0.0}}, s[1][2] = {{0.0, 0.0}};
  EXPECT_EQ(pe_prj_stereographic_north_pole_inv(wgs84, pole.p, 1, n, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_stereographic_south_pole_inv(wgs84, pole.p, 1, s, nullptr, nullptr), 1);
  EXPECT_EQ(n[0][1], pi / 2);
  EXPECT_EQ(s[0][1], -pi / 2);
  // Longitude has no meaning at the pole, so the central meridian is returned.
  EXPECT_EQ(n[0][0], -45 * deg);
}

// Scale along the meridian at phi: |d rho| over the meridian arc.
double meridian_scale(pe_prj_forward_func fwd, const double sphere[2], const double parm[16], double phi) {
  // The step is about 6.4 m of meridian on each side. If it were far smaller, rounding in
  // coordinates of some 2000 km would swamp the callers' 1e-8 tolerance.
  const double h = 1e-6;
  double a[1][2] = {{0.0, phi - h}}, b[1][2] = {{0.0, phi + h}};
  fwd(sphere, parm, 1, a, nullptr, nullptr);
  fwd(sphere, parm, 1, b, nullptr, nullptr);
  double d = std::hypot(b[0][0] - a[0][0], b[0][1] - a[0][1]);
  return d / (pe_m(sphere[0], sphere[1], phi) * 2 * h);
}

TEST(Stereographic_poles, standard_parallel_has_true_scale) {
  double sphere[2] = {6378137.0, 0.0};
  Parameters at_pole;
  // With the standard parallel at the pole, the plain radius 2R tan(pi/4 - phi/2) applies; phi =
  // 50 degrees gives the 25 below.
  at_pole.set(3, 90 * deg);
  double p[1][2] = {{0.0, 50 * deg}};
  EXPECT_EQ(pe_prj_stereographic_north_pole_fwd(sphere, at_pole.p, 1, p, nullptr, nullptr), 1);
  EXPECT_NEAR(p[0][1], -2 * 6378137.0 * std::tan(pi / 4 - 25 * deg), 1e-6);
  for (double e2 : {0.0, wgs84_e2}) {
    double s[2] = {wgs84_a, e2};
    Parameters north, south;
    north.set(3, 71 * deg);
    south.set(3, -71 * deg);
    EXPECT_NEAR(meridian_scale(pe_prj_stereographic_north_pole_fwd, s, north.p, 71 * deg), 1.0, 1e-8);
    EXPECT_NEAR(meridian_scale(pe_prj_stereographic_south_pole_fwd, s, south.p, -71 * deg), 1.0, 1e-8);
  }
}

TEST(Stereographic_poles, round_trip) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(2, 30 * deg).set(3, 70 * deg);
  // -150 degrees lies exactly opposite the central meridian of 30, and the inverse must return
  // -150 there, not 210. The last point is about 112 m from the pole.
  double pts[3][2] = {{10 * deg, 80 * deg}, {-150 * deg, 45 * deg}, {30 * deg, 89.999 * deg}};
  double orig[3][2];
  std::memcpy(orig, pts, sizeof pts);
  EXPECT_EQ(pe_prj_stereographic_north_pole_fwd(wgs84, parm.p, 3, pts, nullptr, nullptr), 3);
  EXPECT_EQ(pe_prj_stereographic_north_pole_inv(wgs84, parm.p, 3, pts, nullptr, nullptr), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pts[i][0], orig[i][0], 1e-13);
    EXPECT_NEAR(pts[i][1], orig[i][1], 1e-13);
  }
}

TEST(Stereographic_auxiliary_sphere, authalic_type_round_trips_and_leaves_parameters) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(2, 5 * deg).set(6, 60 * deg).set(12, 3.0);
  double before[PE_PARM_MAX];
  std::memcpy(before, parm.p, sizeof before);
  double pts[2][2] = {{7 * deg, 58 * deg}, {-20 * deg, 30 * deg}};
  double orig[2][2];
  std::memcpy(orig, pts, sizeof pts);
  EXPECT_EQ(pe_prj_stereographic_auxs_fwd(wgs84, parm.p, 2, pts, nullptr, nullptr), 2);
  EXPECT_EQ(pe_prj_stereographic_auxs_inv(wgs84, parm.p, 2, pts, nullptr, nullptr), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(pts[i][0], orig[i][0], 1e-13);
    EXPECT_NEAR(pts[i][1], orig[i][1], 1e-13);
  }
  // The forward and the inverse may convert the radius and latitudes for their own use, but the
  // caller's array must keep every byte.
  EXPECT_EQ(std::memcmp(before, parm.p, sizeof before), 0);
}

// With e2 = 0 the geodetic and authalic latitudes coincide, so type 3 must change nothing, and the
// results are compared exactly.
TEST(Stereographic_auxiliary_sphere, sphere_ignores_the_type) {
  double sphere[2] = {6378137.0, 0.0};
  Parameters parm;
  parm.set(6, 35 * deg).set(12, 3.0).set(5, 0.999);
  double a[1][2] = {{0.3, 0.5}}, b[1][2] = {{0.3, 0.5}};
  EXPECT_EQ(pe_prj_stereographic_auxs_fwd(sphere, parm.p, 1, a, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_stereographic_fwd(sphere, parm.p, 1, b, nullptr, nullptr), 1);
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);
}

}  // namespace
