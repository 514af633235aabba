// Mercator and Mercator_Auxiliary_Sphere through their module functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"

namespace {

using namespace pe_test;

// Runs the two Mercator modules on {a, e2} arrays and checks fixed northings, exact round values,
// the switch between sphere and ellipsoid, and the choice of radius and latitude in the auxiliary
// variant. Points are converted in place, so tests that compare two routes hold two copies of the
// input. A conversion returns how many points succeeded, which is asserted along with the
// coordinates. The comparison functions are checked last, by changing one parameter slot at a
// time.
TEST(Mercator, sphere_poles_project_to_finite_northings) {
  double sphere[2] = {6378137.0, 0.0};
  Parameters parm;
  double pts[2][2] = {{0.0, 90 * deg}, {0.0, -90 * deg}};
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 2, pts, nullptr, nullptr), 2);
  // The two poles are not mirror images: the magnitudes differ by about 115 km. A formula that is
  // equal on paper but rounds differently near the pole can therefore fail here.
  EXPECT_DOUBLE_EQ(pts[0][1], 213897370.2964937);
  EXPECT_DOUBLE_EQ(pts[1][1], -213781915.97808123);
}

TEST(Mercator, ellipsoid_pole_is_finite_and_equator_inverts_to_zero) {
  double sphere[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  double pts[1][2] = {{0.0, 90 * deg}};
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 1, pts, nullptr, nullptr), 1);
  EXPECT_TRUE(std::isfinite(pts[0][1]));
  EXPECT_GT(pts[0][1], 1e8);
  // An axis of 2^22 makes x / a exactly pi.
  double exact[2] = {4194304.0, wgs84_e2};
  // Multiplying and dividing by a power of two changes only the exponent, so x / a is exactly pi
  // and exact comparison is valid. With another axis the quotient could round past pi and fold to
  // the opposite sign.
  double inv[2][2] = {{4194304.0 * pi, 0.0}, {-4194304.0 * pi, 0.0}};
  EXPECT_EQ(pe_prj_mercator_inv(exact, parm.p, 2, inv, nullptr, nullptr), 2);
  EXPECT_EQ(inv[0][1], 0.0);
  EXPECT_EQ(inv[0][0], pi);  // +pi stays +pi
  EXPECT_EQ(inv[1][0], -pi);
}

TEST(Mercator, constants_given_or_built_give_identical_results) {
  double sphere[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  // Non-zero values make the two routes agree on more than the default parameters.
  parm.set(2, 10 * deg).set(3, 30 * deg);
  Loaded_constants k(pe_prj_mercator_constants, sphere, parm.p);
  EXPECT_EQ(k.n, 20);
  EXPECT_EQ(k.ivals()[0], 2);
  // The second integer repeats the number of doubles, 20, which the constants function also
  // returned.
  EXPECT_EQ(k.ivals()[1], 20);
  double a[3][2] = {{0.1, 0.2}, {-2.0, 1.2}, {3.0, -1.5}};
  double b[3][2];
  std::memcpy(b, a, sizeof a);
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 3, a, k.ivals(), k.dvals()), 3);
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 3, b, nullptr, nullptr), 3);
  EXPECT_EQ(flatten(a, 3), flatten(b, 3));
  EXPECT_EQ(pe_prj_mercator_inv(sphere, parm.p, 3, a, k.ivals(), k.dvals()), 3);
  EXPECT_NEAR(a[1][0], -2.0, 1e-15);
  EXPECT_NEAR(a[1][1], 1.2, 1e-15);
  // A call with no points is valid and returns 0.
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 0, a, nullptr, nullptr), 0);
}

TEST(Mercator, sphere_test_at_two_to_minus_48) {
  Parameters parm;
  // nextafter gives the largest double below 2^-48. That value counts as a sphere and yields 2
  // constants, while 2^-48 itself counts as an ellipsoid and yields 20, so the test is a strict
  // less-than.
  double below[2] = {wgs84_a, std::nextafter(std::ldexp(1.0, -48), 0.0)};
  double above[2] = {wgs84_a, std::ldexp(1.0, -48)};
  Loaded_constants kb(pe_prj_mercator_constants, below, parm.p);
  Loaded_constants ka(pe_prj_mercator_constants, above, parm.p);
  EXPECT_EQ(kb.n, 2);
  EXPECT_EQ(ka.n, 20);
}

TEST(Mercator, non_finite_input_is_not_counted) {
  double sphere[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  double pts[3][2] = {{0.1, 0.2}, {std::nan(""), 0.3}, {0.2, INFINITY}};
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 3, pts, nullptr, nullptr), 1);
  // One bad ordinate spoils the pair: the valid latitude 0.3 is replaced by NaN too.
  EXPECT_TRUE(std::isnan(pts[1][0]) && std::isnan(pts[1][1]));
  EXPECT_TRUE(std::isnan(pts[2][0]) && std::isnan(pts[2][1]));
}

TEST(Mercator_auxiliary_sphere, web_mercator_matches_the_sphere) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  double sphere[2] = {wgs84_a, 0.0};
  Parameters parm;  // type 0: the semi-major axis
  double a[1][2] = {{10 * deg, 50 * deg}};
  double b[1][2] = {{10 * deg, 50 * deg}};
  EXPECT_EQ(pe_prj_mercator_auxs_fwd(wgs84, parm.p, 1, a, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_mercator_fwd(sphere, parm.p, 1, b, nullptr, nullptr), 1);
  EXPECT_NEAR(a[0][0], 1113194.907933, 1e-6);
  EXPECT_NEAR(a[0][1], 6446275.841017, 1e-6);
  // Exact equality shows that type 0 ignores the flattening: the ellipsoid and the sphere of the
  // same axis give the same bits.
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);
  EXPECT_EQ(pe_prj_mercator_auxs_inv(wgs84, parm.p, 1, a, nullptr, nullptr), 1);
  EXPECT_NEAR(a[0][0], 10 * deg, 1e-15);
  EXPECT_NEAR(a[0][1], 50 * deg, 1e-15);
}

TEST(Mercator_auxiliary_sphere, type_is_truncated_after_adding_a_thousandth) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  double r_auth = pe_auth_r(wgs84_a, wgs84_e2);
  struct Case {
    double slot12;
    double radius;
    bool authalic;
  } cases[] = {
      {1.0, wgs84_a * std::sqrt(1 - wgs84_e2), false},
      {2.998, r_auth, false},
      {2.0, r_auth, false},
      {2.9995, r_auth, true},
      {-0.5, wgs84_a, false},
      {7.0, wgs84_a, false},
  };
  // Adding 0.001 and truncating turns 2.998 into 2 and 2.9995 into 3, and -0.5 becomes 0. Type 1
  // uses the semi-minor axis, 2 the authalic radius, 3 that radius with the authalic latitude; 7
  // falls back to the semi-major axis.
  for (const Case &c : cases) {
    Parameters parm;
    parm.set(12, c.slot12);
    // A longitude of one radian makes x equal to the radius, so the first check reads the chosen
    // radius directly.
    double pts[1][2] = {{1.0, 0.7}};
    EXPECT_EQ(pe_prj_mercator_auxs_fwd(wgs84, parm.p, 1, pts, nullptr, nullptr), 1);
    double lat = c.authalic ? pe_phi_to_beta(wgs84_e2, 0.7) : 0.7;
    EXPECT_NEAR(pts[0][0], c.radius * 1.0, 1e-6) << c.slot12;
    EXPECT_NEAR(pts[0][1], c.radius * std::log(std::tan(pi / 4 + lat / 2)), 1e-6) << c.slot12;
  }
}

TEST(Mercator_auxiliary_sphere, authalic_type_round_trips) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(12, 3.0).set(3, 20 * deg).set(2, -30 * deg);
  double pts[3][2] = {{0.3, 1.3}, {-1.0, -0.2}, {2.0, 0.0}};
  double orig[3][2];
  std::memcpy(orig, pts, sizeof pts);
  EXPECT_EQ(pe_prj_mercator_auxs_fwd(wgs84, parm.p, 3, pts, nullptr, nullptr), 3);
  EXPECT_EQ(pe_prj_mercator_auxs_inv(wgs84, parm.p, 3, pts, nullptr, nullptr), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pts[i][0], orig[i][0], 1e-14);
    EXPECT_NEAR(pts[i][1], orig[i][1], 1e-14);
  }
}

TEST(Mercator_comparison, reads_only_its_own_slots) {
  // The comparison returns 1 for equal and 0 for different. Changes pile up in b while a[5] stays
  // different throughout, so every 1 below also shows that slot 5 is ignored.
  double a[PE_PARM_MAX] = {0}, b[PE_PARM_MAX] = {0};
  a[5] = 0.9996;  // scale factor is not a Mercator slot
  EXPECT_EQ(pe_prj_mercator_comp(a, b), 1);
  EXPECT_EQ(pe_prj_mercator_auxs_comp(a, b), 1);
  b[12] = 1.0;
  // Slot 12, the auxiliary sphere type, matters to the auxiliary variant alone; slot 3 then makes
  // plain Mercator differ as well.
  EXPECT_EQ(pe_prj_mercator_comp(a, b), 1);
  EXPECT_EQ(pe_prj_mercator_auxs_comp(a, b), 0);
  b[3] = 0.1;
  EXPECT_EQ(pe_prj_mercator_comp(a, b), 0);
}

}  // namespace
