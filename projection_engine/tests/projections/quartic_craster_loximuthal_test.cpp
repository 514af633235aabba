// Quartic_Authalic, Flat_Polar_Quartic, Craster_Parabolic and Loximuthal
// through their module functions.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

// Checks four pseudocylindrical projections on a sphere against points worked out from their
// formulas, then sends grids of points out and back. Each point row gives a label, the input pair,
// the expected pair and a tolerance; a NaN pair stands for no point. The cases gather at the
// poles, at the outline and just past it, where the arcsines and quotients of the formulas reach
// their limits. Constants are either loaded beforehand or left null.
constexpr double a = 6371000.0;
const double nan_ = std::nan("");
const double fpq_cx = a / 3.2004125807650623, fpq_cy = a * 1.874758284622695;
const double crast_cx = 0.9772050238058398 * a, crast_cy = 3.0699801238394655 * a;

TEST(Quartic_craster_loximuthal, forward_points) {
  double sphere[2] = {a, 0.0};
  Parameters p0, lox;
  lox.set(6, 40 * deg).set(2, 10 * deg);
  expect_points(pe_prj_quartic_authalic_fwd, sphere, p0.p,
                {{"quartic pole", 0.0, pi / 2, 0.0, std::sqrt(2.0) * a, 1e-6},
                 {"quartic 180", pi, 0.0, pi * a, 0.0, 1e-6}});
  expect_points(pe_prj_flat_polar_quartic_fwd, sphere, p0.p,
                {{"fpq pole", 0.0, pi / 2, 0.0, fpq_cy * std::sin(pi / 4), 1e-6},
                 {"fpq pole line", 1.0, pi / 2, fpq_cx, fpq_cy * std::sin(pi / 4), 1e-6},
                 // NaN ends the Newton loop at once, and no point is made.
                 {"fpq NaN", 0.3, nan_, nan_, nan_, 0}});
  // Input that never settles ends at the step bound.
  double far[1][2] = {{0.3, 1e10}};
  // There is nothing to compare: returning from the call is the check, as a loop without a bound
  // could run on forever.
  pe_prj_flat_polar_quartic_fwd(sphere, p0.p, 1, far, nullptr, nullptr);
  expect_points(pe_prj_craster_parabolic_fwd, sphere, p0.p,
                {{"craster 180", pi, 0.0, crast_cx * pi, 0.0, 1e-6},
                 {"craster pole", 0.0, pi / 2, 0.0, crast_cy / 2, 1e-6}});
  // Longitude 100 lies 90 degrees from the meridian at 10, so the easting is a * 1.570796 * cos
  // 40, about 7666 km. The shortened pi / 2 in the pole row is off by some 6e-15 radians, far
  // below the tolerance once multiplied by the radius.
  expect_points(
      pe_prj_loximuthal_fwd, sphere, lox.p,
      {{"loximuthal central parallel", 100 * deg, 40 * deg, a * pi / 2 * std::cos(40 * deg), 0.0, 1e-6},
       {"loximuthal pole", 10 * deg, pi / 2, 0.0, a * (1.570796326794891 - 40 * deg), 1e-6}});
  // Off the central meridian the pole's easting is a quotient with a logarithm that grows without
  // bound, so the test asks for a finite value and no particular one.
  double pole_line[1][2] = {{170 * deg, pi / 2}};
  EXPECT_EQ(pe_prj_loximuthal_fwd(sphere, lox.p, 1, pole_line, nullptr, nullptr), 1);
  EXPECT_TRUE(std::isfinite(pole_line[0][0]));
}

TEST(Quartic_craster_loximuthal, inverse_points) {
  double sphere[2] = {a, 0.0};
  Parameters p0, lox;
  lox.set(6, 40 * deg).set(2, 10 * deg);
  // At 1.6 a the latitude would be 2 asin(0.8), about 106 degrees. At -3 a the sine would be -1.5,
  // outside the arcsine's domain.
  expect_points(pe_prj_quartic_authalic_inv, sphere, p0.p,
                {{"quartic pole", 1e6, std::sqrt(2.0) * a, 0.0, pi / 2, 1e-12},
                 // Between sqrt(2) a and 2a the arcsine gives latitudes past
                 // the pole, beyond 2a the clamp gave +-pi: no point either way.
                 {"quartic past the pole", 0.0, 1.6 * a, nan_, nan_, 0},
                 {"quartic far past the pole", 0.0, -3 * a, nan_, nan_, 0}});
  // The pole is a line here, so its easting still yields a longitude, unlike the quartic pole
  // above, where 1e6 comes back as longitude 0.
  expect_points(pe_prj_flat_polar_quartic_inv, sphere, p0.p,
                {{"fpq pole line", fpq_cx, fpq_cy * std::sin(pi / 4), 1.0, pi / 2, 1e-12},
                 {"fpq beyond the outline", 0.0, 1.1 * fpq_cy, nan_, nan_, 0}});
  expect_points(pe_prj_craster_parabolic_inv, sphere, p0.p,
                {{"craster pole", 0.0, crast_cy / 2, 0.0, pi / 2, 1e-12},
                 {"craster beyond the outline", 0.0, 1.1 * crast_cy, nan_, nan_, 0}});
  // The first row moves 1e6 / (a cos 40) = 0.2049 radians, or 11.74 degrees, east of the meridian
  // at 10. The limits are uneven about the parallel at 40: 50 degrees northwards and 130
  // southwards, each passed by 0.1 radian.
  expect_points(
      pe_prj_loximuthal_inv, sphere, lox.p,
      {{"loximuthal central parallel", 1e6, 0.0, 10 * deg + 1e6 / (a * std::cos(40 * deg)), 40 * deg, 1e-12},
       {"loximuthal past the pole", 0.0, a * (pi / 2 - 40 * deg + 0.1), nan_, nan_, 0},
       {"loximuthal past the south pole", 0.0, -a * (pi / 2 + 40 * deg + 0.1), nan_, nan_, 0}});
}

TEST(Quartic_craster_loximuthal, constants_and_round_trips) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(2, 135 * deg).set(6, -25 * deg);
  Loaded_constants fpq(pe_prj_flat_polar_quartic_constants, sphere, parm.p);
  ASSERT_EQ(fpq.n, 2);
  // The comparison is exact, so fpq_cx must be formed by the same division as in the module;
  // multiplying by a reciprocal could change the last bit.
  EXPECT_EQ(fpq.dvals()[0], fpq_cx);
  Loaded_constants crast(pe_prj_craster_parabolic_constants, sphere, parm.p);
  ASSERT_EQ(crast.n, 2);
  EXPECT_EQ(crast.dvals()[1], crast_cy);
  expect_round_trips(pe_prj_quartic_authalic_fwd, pe_prj_quartic_authalic_inv, sphere, parm.p, -179, 179, -90,
                     90, 6, 1e-11, "quartic");
  expect_round_trips(pe_prj_flat_polar_quartic_fwd, pe_prj_flat_polar_quartic_inv, sphere, parm.p, -179, 179,
                     -90, 90, 6, 1e-11, "fpq", fpq.ivals(), fpq.dvals());
  expect_round_trips(pe_prj_craster_parabolic_fwd, pe_prj_craster_parabolic_inv, sphere, parm.p, -179, 179,
                     -90, 90, 6, 1e-11, "craster", crast.ivals(), crast.dvals());
  expect_round_trips(pe_prj_loximuthal_fwd, pe_prj_loximuthal_inv, sphere, parm.p, -179, 179, -89, 89, 6,
                     1e-11, "loximuthal");
}

}  // namespace
