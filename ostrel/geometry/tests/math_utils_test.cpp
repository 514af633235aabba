// Special functions against mpmath (data/special_functions.csv, made by
// data/special_functions_generator.py), their symmetries, and arguments on
// which the iterations used not to end.
#include "numerics/math_utils.h"

#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Wexo_ostrel::Geometry;

namespace {
// Passed as the last argument of ellipticE and inverse_ellipticE where no complete integral is
// supplied. It is also the starting result in the table test.
const double no_value = std::numeric_limits<double>::quiet_NaN();
}

TEST(Math_utils, values_match_mpmath)
{
  auto rows = csv_fixture::read("special_functions.csv");
  // A missing or cut table must fail here, as the loop would pass over no rows.
  ASSERT_GT(rows.size(), 25u);
  for (const auto& row : rows) {
    const std::string& f = row[0];
    double a = std::strtod(row[1].c_str(), nullptr);
    double b = std::strtod(row[2].c_str(), nullptr);
    double expected = std::strtod(row[3].c_str(), nullptr);
    double got = no_value;
    if (f == "complete_ellipticE")
      got = Math_utils::complete_ellipticE(a);
    else if (f == "ellipticE")
      got = Math_utils::ellipticE(a, b, no_value);
    else if (f == "dilogarithm")
      got = Math_utils::dilogarithm(a);
    else if (f == "atanh_u_over_u")
      got = Math_utils::atanh_u_over_u(a);
    // The tolerance is relative, about 18 double epsilons, so an expected 0 must be met exactly. A
    // function name matching no branch leaves got as NaN, which fails too.
    EXPECT_NEAR(got, expected, 4e-15 * std::fabs(expected))
        << f << '(' << row[1] << ", " << row[2] << ')';
  }
}

TEST(Math_utils, closed_forms_and_symmetries)
{
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(Math_utils::dilogarithm(0.5), pi * pi / 12 - std::log(2) * std::log(2) / 2, 1e-15);
  // The value at 1 is π²/6, and an argument above 1, such as 3, gives the same value.
  EXPECT_EQ(Math_utils::dilogarithm(1), 1.6449340668482264);
  EXPECT_EQ(Math_utils::dilogarithm(3), 1.6449340668482264);
  EXPECT_NEAR(Math_utils::dilogarithm(-1), -pi * pi / 12, 1e-15);
  EXPECT_NEAR(Math_utils::complete_ellipticE(0), pi / 2, 1e-15);
  // The product of the arguments goes into the dilogarithm and the second one divides the result:
  // 0.7 · 0.01 = 0.007, then / 0.01.
  EXPECT_NEAR(Math_utils::dilogarithm_ez_over_e(0.7, 0.01), Math_utils::dilogarithm(0.007) / 0.01,
              1e-15);
  EXPECT_NEAR(Math_utils::dilogarithm_ez_over_e(0.7, 0.5), Math_utils::dilogarithm(0.35) / 0.5,
              1e-15);

  for (double m : {0.0, 0.3, 0.5, 0.99}) {
    // K is the complete integral of the second kind, E(m), the value at amplitude π/2. An
    // amplitude of π covers two such quarters, hence 2 * K below.
    double K = Math_utils::complete_ellipticE(m);
    EXPECT_NEAR(Math_utils::ellipticE(pi, m, no_value), 2 * K, 1e-14) << m;
    EXPECT_EQ(Math_utils::ellipticE(-1.1, m, no_value), -Math_utils::ellipticE(1.1, m, no_value))
        << m;
    // 2.0 lies past π/2. Supplying the complete integral must not change even the last bit against
    // leaving it out.
    EXPECT_EQ(Math_utils::ellipticE(2.0, m, K), Math_utils::ellipticE(2.0, m, no_value)) << m;
    // Small amplitudes of near-flat ellipses start Newton's method next to
    // π/2, far from the answer.
    for (double phi : {1e-8, 0.4, 1.2, 1.5707963267948966, 2.9, 5.0, 11.0}) {
      double v = Math_utils::ellipticE(phi, m, no_value);
      // The tolerance is absolute up to an amplitude of 1 and relative above it: 1.1e-11 for 11.0.
      EXPECT_NEAR(Math_utils::inverse_ellipticE(v, m, no_value), phi, 1e-12 * std::max(1.0, phi))
          << m << ' ' << phi;
      EXPECT_EQ(Math_utils::inverse_ellipticE(-v, m, K), -Math_utils::inverse_ellipticE(v, m, K));
    }
  }
  EXPECT_NEAR(
      Math_utils::inverse_ellipticE(Math_utils::ellipticE(1.2, 0.5, no_value), 0.5, no_value), 1.2,
      1e-12);
}

// A flat ellipse (m = 1) puts two zeros into Carlson's duplication, which
// never moves them; NaN never satisfies its stopping test. Neither may hang.
TEST(Math_utils, flat_ellipses_and_nan_end)
{
  EXPECT_EQ(Math_utils::complete_ellipticE(1), 1.0);
  // With m = 1 the integrand is |cos|, so up to π/2 the integral is sin φ.
  EXPECT_NEAR(Math_utils::ellipticE(1.0, 1, no_value), std::sin(1.0), 1e-15);
  EXPECT_NEAR(Math_utils::ellipticE(3.0, 1, no_value), 2 - std::sin(3.0),
              1e-15); // 2·E(1) − sin(π − 3)
  EXPECT_NEAR(Math_utils::inverse_ellipticE(0.5, 1, no_value), std::asin(0.5), 1e-15);
  // 1.5 exceeds E(1) = 1, so the amplitude is past π/2: 2 − sin φ = 1.5 gives sin φ = 0.5 and φ =
  // π − asin(0.5).
  EXPECT_NEAR(Math_utils::inverse_ellipticE(1.5, 1, no_value),
              3.14159265358979323846 - std::asin(0.5), 1e-15);
  // With two zero arguments both integrals diverge, so infinity is the expected answer.
  EXPECT_TRUE(std::isinf(Math_utils::carlson_RF(0, 0, 1)));
  EXPECT_TRUE(std::isinf(Math_utils::carlson_RD(0, 0, 1)));

  EXPECT_TRUE(std::isnan(Math_utils::complete_ellipticE(no_value)));
  EXPECT_TRUE(std::isnan(Math_utils::ellipticE(no_value, 0.5, no_value)));
  EXPECT_TRUE(std::isnan(Math_utils::ellipticE(1.0, no_value, no_value)));
  EXPECT_TRUE(std::isnan(Math_utils::inverse_ellipticE(no_value, 0.5, no_value)));
  // The product overflows to infinity, which no finite amplitude reaches, so the answer is NaN.
  EXPECT_TRUE(std::isnan(Math_utils::inverse_ellipticE(1e300 * 1e300, 0.5, no_value)));
  EXPECT_TRUE(std::isnan(Math_utils::dilogarithm(no_value)));
  EXPECT_TRUE(std::isnan(Math_utils::atanh_u_over_u(no_value)));
  // The quotient is 0/0 at 0, so its limit, 1, is expected.
  EXPECT_EQ(Math_utils::atanh_u_over_u(0), 1.0);
}
