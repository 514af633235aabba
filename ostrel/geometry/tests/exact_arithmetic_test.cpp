// Exact rationals (MP_value) and error-tracked doubles (E_coordinate): exact
// conversion and arithmetic, the failures, and that every error bound really
// bounds the deviation over the input's uncertainty interval.
#include "numerics/e_coordinate.h"
#include "numerics/mp_value.h"

#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace Wexo_ostrel::Geometry;

namespace {
constexpr double eps = E_coordinate::eps_coordinate();
}

TEST(MP_value, self_check_and_its_values_hold)
{
  EXPECT_EQ(MP_value::unit_test_dbg(), 1);
  // 12345678 / 8.100000664200054e-8 is 152415765279684.0 to the nearest
  // double (by fractions); the three-digit conversion lands on it.
  double q = (MP_value(12345678.0) / MP_value(8.100000664200054e-8)).convert_to_double_();
  EXPECT_EQ(q, 152415765279684.0);
}

TEST(MP_value, doubles_convert_exactly)
{
  MP_value tiny(std::numeric_limits<double>::denorm_min());
  ASSERT_EQ(tiny.get_numerator().size(), 1);
  EXPECT_EQ(tiny.get_numerator()[0], 1u);
  // 2^1074: 33 zero words, then 2^18.
  ASSERT_EQ(tiny.get_denominator().size(), 34);
  EXPECT_EQ(tiny.get_denominator()[33], 1u << 18);
  EXPECT_EQ(tiny.convert_to_double_(), std::numeric_limits<double>::denorm_min());

  MP_value big(0x1p120 + 0x1p80);
  EXPECT_GT(big.get_numerator().size(), 2);
  EXPECT_EQ(big.convert_to_double_(), 0x1p120 + 0x1p80);

  EXPECT_EQ(MP_value(0.0).get_sign(), 0);
  EXPECT_EQ(MP_value(-0.0).get_sign(), 0);
  EXPECT_EQ(MP_value(-2.5).get_sign(), -1);
}

// Values whose doubles differ only in the last bits: the exact result keeps
// what double arithmetic loses.
TEST(MP_value, arithmetic_is_exact)
{
  MP_value x(0.1);
  MP_value z = x - x;
  EXPECT_EQ(z.get_sign(), 0);
  ASSERT_EQ(z.get_denominator().size(), 1);
  EXPECT_EQ(z.get_denominator()[0], 1u);

  // (1 + 2⁻⁵²)² − 1 − 2⁻⁵¹ = 2⁻¹⁰⁴ exactly.
  MP_value a(1.0 + 0x1p-52);
  MP_value r = a * a - MP_value(1.0) - MP_value(0x1p-51);
  EXPECT_EQ(r.convert_to_double_(), 0x1p-104);
  EXPECT_TRUE(r > MP_value());
  EXPECT_TRUE(MP_value(1e300) * MP_value(1e300) > MP_value(1e300));
  // (1/3) · 3 == 1 as rationals of the same value, though the digits differ.
  EXPECT_TRUE((MP_value(1.0) / MP_value(3.0)) * MP_value(3.0) == MP_value(1.0));
  EXPECT_TRUE(MP_value(-1.0) < MP_value(1e-300));
  EXPECT_FALSE(MP_value(2.0) < MP_value(2.0));
  // Mixed signs through the two's complement sum.
  EXPECT_EQ((MP_value(-1e20) + MP_value(3.0)).convert_to_double_(), -1e20 + 3.0);
  EXPECT_EQ((MP_value(-7.0) - MP_value(-7.0)).get_sign(), 0);

  // (7/3)^60: both strings well over 64 bits; limiting keeps 64 in the
  // shorter one and the quotient to about 2^-63.
  MP_value lim(1.0);
  for (int i = 0; i < 60; ++i)
    lim *= MP_value(7.0) / MP_value(3.0);
  double before = lim.convert_to_double_();
  lim.limit_precision(64);
  EXPECT_EQ(MP_value::number_of_bits_(lim.get_denominator()), 64);
  EXPECT_NEAR(lim.convert_to_double_(), before, 1e-17 * before);
}

TEST(MP_value, failures_throw_with_their_texts)
{
  EXPECT_EQ(thrown_message([] { MP_value(1.0) / MP_value(0.0); }), "NaN");
  EXPECT_EQ(
      thrown_message([] { MP_value(std::numeric_limits<double>::infinity()) + MP_value(1.0); }),
      "NaN");
  EXPECT_EQ(thrown_message([] { MP_value(std::nan("")) * MP_value(1.0); }), "NaN");
  EXPECT_EQ(thrown_message([] { MP_value::sqrt(MP_value(-4.0), 1e-10); }), "MP_value: sqrt(-1)");
  // A finite value over an infinity is zero.
  EXPECT_EQ((MP_value(5.0) / MP_value(std::numeric_limits<double>::infinity())).get_sign(), 0);
}

TEST(MP_value, square_root)
{
  EXPECT_NEAR(MP_value::sqrt(MP_value(2.0), 1e-17).convert_to_double_(), std::sqrt(2.0), 4e-16);
  EXPECT_NEAR(MP_value::sqrt(MP_value(1e-30), 1e-12).convert_to_double_(), 1e-15, 1e-26);
  // Zero and the precisions for which bisection would never end.
  EXPECT_EQ(MP_value::sqrt(MP_value(0.0), 1e-10).get_sign(), 0);
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_NE(thrown_message([bad] { MP_value::sqrt(MP_value(2.0), bad); }), "(nothing thrown)")
        << bad;
}

TEST(E_coordinate, rules_on_exact_examples)
{
  E_coordinate a(-3.0, 1.0);
  a.sqr();
  EXPECT_EQ(a.value(), 9.0);
  EXPECT_EQ(a.error(), 7.0 + 9.0 * eps);

  E_coordinate b(-1e-20, 1e-18);
  b.sqrt();
  EXPECT_EQ(b.value(), 0.0);
  EXPECT_EQ(b.error(), 1e-9);

  E_coordinate c(2.0, 0.0);
  c.power(0);
  EXPECT_EQ(c.value(), 1.0);
  EXPECT_EQ(c.error(), 0.0);
  E_coordinate d(2.0, 0.0);
  d.power(3);
  EXPECT_EQ(d.value(), 8.0);

  E_coordinate s(-1.0, 0.5);
  s.sqrt();
  EXPECT_TRUE(std::isnan(s.value()));
  EXPECT_TRUE(E_coordinate(1e-17, 1e-16).is_zero());
  EXPECT_FALSE(E_coordinate(1e-15, 1e-16).is_zero());
  EXPECT_TRUE(E_coordinate(1.5, 0.5).intersects(Envelope_1D(1.9, 3.0)));
  EXPECT_FALSE(E_coordinate(1.5, 0.3).intersects(Envelope_1D(1.9, 3.0)));
  EXPECT_TRUE(E_coordinate(1.5, 0.1).intersects(Envelope_1D(1.0, 3.0)));
}

// Each rule against the function over its whole input interval: the
// function at the ends and at interior samples must stay within the bound.
TEST(E_coordinate, bounds_cover_the_input_interval)
{
  using Unary = std::function<void(E_coordinate&)>;
  using Exact = std::function<double(double)>;
  struct Rule {
    const char* name;
    Unary apply;
    Exact exact;
    double lo, hi; // range of values tried
  } rules[] = {
      {"sqr", [](E_coordinate& x) { x.sqr(); }, [](double v) { return v * v; }, -10, 10},
      {"sqrt", [](E_coordinate& x) { x.sqrt(); }, [](double v) { return std::sqrt(v); }, 0.001, 10},
      {"log", [](E_coordinate& x) { x.log(E_coordinate(x)); }, [](double v) { return std::log(v); },
       0.01, 10},
      {"sin", [](E_coordinate& x) { x.sin(E_coordinate(x)); }, [](double v) { return std::sin(v); },
       -7, 7},
      {"cos", [](E_coordinate& x) { x.cos(E_coordinate(x)); }, [](double v) { return std::cos(v); },
       -7, 7},
      {"asin", [](E_coordinate& x) { x.asin(); }, [](double v) { return std::asin(v); }, -0.99,
       0.99},
      {"acos", [](E_coordinate& x) { x.acos(); }, [](double v) { return std::acos(v); }, -0.99,
       0.99},
      {"power5", [](E_coordinate& x) { x.power(5); }, [](double v) { return std::pow(v, 5); }, -3,
       3},
      {"inverse",
       [](E_coordinate& x) {
         E_coordinate one(1.0);
         one.div(x);
         x = one;
       },
       [](double v) { return 1.0 / v; }, 0.01, 10},
  };
  std::mt19937 rng(5);
  for (const Rule& rule : rules) {
    std::uniform_real_distribution<double> value(rule.lo, rule.hi);
    std::uniform_real_distribution<double> rel(0.0, 0.6);
    for (int n = 0; n < 2000; ++n) {
      double v = value(rng);
      double e = std::fabs(v) * rel(rng) * (n % 3 == 0 ? 1e-6 : 1.0);
      E_coordinate x(v, e);
      rule.apply(x);
      if (std::isinf(x.error()))
        continue;
      for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        double u = v + t * e;
        if (u < rule.lo || u > rule.hi || (rule.lo > 0 && u <= 0))
          continue;
        double truth = rule.exact(u);
        // The test's own rounding of u and of the function at u.
        double slack = 4 * eps * (std::fabs(truth) + std::fabs(x.value())) +
                       2 * std::fabs(rule.exact(u + eps * std::fabs(u)) - truth) + 1e-300;
        ASSERT_LE(std::fabs(truth - x.value()), x.error() + slack)
            << rule.name << " v=" << v << " e=" << e << " at " << u;
      }
    }
  }
}

// The bounds that fell short of the truth before: the logarithm's first-order
// form, the square root's 0.5·e/√v, the divisor correction, and divisors
// whose interval holds zero.
TEST(E_coordinate, bounds_that_used_to_fall_short)
{
  E_coordinate l(1.0, 0.5);
  l.log(E_coordinate(l));
  EXPECT_GE(l.error(), -std::log(0.5));

  E_coordinate s(1.0, 0.09);
  s.sqrt();
  EXPECT_GE(s.error(), 1.0 - std::sqrt(0.91));

  E_coordinate q(1.0, 0.0);
  q.div(E_coordinate(1.0, 0.5));
  EXPECT_GE(q.error(), 1.0); // 1/0.5 − 1

  for (double e : {1.0, 2.0}) {
    E_coordinate z(1.0, 0.0);
    z.div(E_coordinate(1.0, e));
    EXPECT_TRUE(std::isinf(z.error())) << e;
  }
}
