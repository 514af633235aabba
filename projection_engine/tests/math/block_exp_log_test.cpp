// Tests of the block exponential and logarithm: every result within one unit
// in the last place of a long double reference over the handled ranges, the
// edges, and the library's own values outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "last_place.h"
#include "numerics/block_exp_log.h"

namespace {

using pe_test::ulps_off;

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kMin = std::numeric_limits<double>::min();
const double kMax = std::numeric_limits<double>::max();
const double kSub = std::numeric_limits<double>::denorm_min();

using Block = void (*)(const double *, double *, std::size_t);
using Reference = long double (*)(long double);

long double log_reference(long double x) { return std::log(x); }
long double exp_reference(long double x) { return std::exp(x); }

struct Sweep_result {
  double worst = 0.0, worst_at = 0.0;
  std::size_t count = 0, unlike_library = 0;
};

// rounds blocks of 4093 arguments (odd, so that the one-point tail runs too),
// each block drawn by make(round, generator).
Sweep_result sweep(Block block, Reference exact, double (*library)(double), int rounds,
                   const std::function<double(int, std::mt19937_64 &)> &make) {
  std::mt19937_64 gen(191);
  std::vector<double> x(4093), y(x.size());
  Sweep_result r;
  for (int round = 0; round < rounds; ++round) {
    for (double &v : x) v = make(round, gen);
    block(x.data(), y.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      double e = ulps_off(y[i], exact(x[i]));
      if (e > r.worst) r.worst = e, r.worst_at = x[i];
      r.unlike_library += y[i] != library(x[i]);
    }
    r.count += x.size();
  }
  return r;
}

double walk(double from, int steps) {
  for (; steps > 0; --steps) from = std::nextafter(from, kInf);
  for (; steps < 0; ++steps) from = std::nextafter(from, -kInf);
  return from;
}

// Ten million arguments each: over the whole handled range, and where the
// reductions cut (near 1 and the fraction's switch at sqrt 2 for the
// logarithm; tiny arguments and the multiples of ln 2 for the exponential).
TEST(Block_exp_log, is_within_one_unit_in_the_last_place_over_the_range) {
  std::uniform_real_distribution<double> binade(-1022.0, 1024.0), unit(-1.0, 1.0);
  std::uniform_real_distribution<double> span(pe_math::exp_low, pe_math::exp_high), tiny(-1074.0, 0.0);
  std::uniform_int_distribution<int> step(-300, 300), multiple(-1000, 1000);
  Sweep_result log_sweep =
      sweep(pe_math::log_block, log_reference, std::log, 2500, [&](int round, std::mt19937_64 &g) {
        switch (round % 4) {
          case 0:
            return std::min(std::exp2(binade(g)), kMax);
          case 1:
            return 1.0 + 0.5 * unit(g);
          case 2:
            return walk(1.0, step(g));
          default:
            return std::ldexp(walk(1.4142135623730951, step(g)), multiple(g));
        }
      });
  Sweep_result exp_sweep =
      sweep(pe_math::exp_block, exp_reference, std::exp, 2500, [&](int round, std::mt19937_64 &g) {
        switch (round % 4) {
          case 0:
            return span(g);
          case 1:
            return unit(g);
          case 2:
            return std::copysign(std::exp2(tiny(g)), unit(g));
          default:
            return walk(multiple(g) * 0.6931471805599453, step(g));
        }
      });
  // Faithful, not correctly rounded: a few results in a thousand differ
  // from the library's in the last bit (the logarithm without the exact
  // square of f would have twice as many).
  const struct {
    const Sweep_result *r;
    std::size_t unlike_per;
  } limits[] = {{&log_sweep, 200}, {&exp_sweep, 100}};
  for (const auto &l : limits) {
    ASSERT_GE(l.r->count, 10000000U);
    EXPECT_LT(l.r->worst, 1.0) << std::hexfloat << l.r->worst_at;
    EXPECT_LT(l.r->unlike_library, l.r->count / l.unlike_per);
  }
  RecordProperty("log_worst_ulps", std::to_string(log_sweep.worst));
  RecordProperty("log_unlike_library", std::to_string(log_sweep.unlike_library));
  RecordProperty("exp_worst_ulps", std::to_string(exp_sweep.worst));
  RecordProperty("exp_unlike_library", std::to_string(exp_sweep.unlike_library));
}

struct Edge_case {
  const char *name;
  Block block;
  Reference exact;
  double (*library)(double);
  bool (*handled)(double);
  std::vector<double> arguments;
};

bool log_handles(double x) { return x >= kMin && x <= kMax; }
bool exp_handles(double x) { return x >= pe_math::exp_low && x <= pe_math::exp_high; }

// All edges of one function in one block, so that the arguments outside
// sit among handled ones: outside the range the library's very values,
// inside within one unit, the exact points exact.
TEST(Block_exp_log, edges_and_arguments_outside_the_range) {
  const std::vector<Edge_case> cases = {
      {"log",
       pe_math::log_block,
       log_reference,
       std::log,
       log_handles,
       {0.0,
        -0.0,
        -1.0,
        kSub,
        std::nextafter(kMin, 0.0),
        kMin,
        kMax,
        kInf,
        -kInf,
        kNan,
        1.0,
        2.0,
        0.5,
        std::nextafter(1.0, 0.0),
        std::nextafter(1.0, 2.0),
        1.4142135623730951,
        std::nextafter(1.4142135623730951, 2.0),
        0.7071067811865476,
        1e-300,
        1e300}},
      {"exp",
       pe_math::exp_block,
       exp_reference,
       std::exp,
       exp_handles,
       {0.0,
        -0.0,
        pe_math::exp_high,
        std::nextafter(pe_math::exp_high, kInf),
        pe_math::exp_low,
        std::nextafter(pe_math::exp_low, -kInf),
        710.0,
        -745.0,
        -740.0,
        1e-300,
        kSub,
        -kSub,
        kNan,
        kInf,
        -kInf,
        0.6931471805599453,
        -0.6931471805599453,
        0.34657359027997264,
        1.0,
        -1.0}},
  };
  for (const Edge_case &c : cases) {
    std::vector<double> y(c.arguments.size());
    c.block(c.arguments.data(), y.data(), c.arguments.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double x = c.arguments[i];
      SCOPED_TRACE(testing::Message() << c.name << " " << std::hexfloat << x);
      if (!c.handled(x)) {
        EXPECT_TRUE(pe_test::library_value(y[i], c.library(x)));
        continue;
      }
      EXPECT_LT(ulps_off(y[i], c.exact(x)), 1.0);
    }
  }
  const double one = 1.0, zero = 0.0, negative_zero = -0.0;
  double out = kNan;
  pe_math::log_block(&one, &out, 1);
  EXPECT_EQ(out, 0.0);
  pe_math::exp_block(&zero, &out, 1);
  EXPECT_EQ(out, 1.0);
  pe_math::exp_block(&negative_zero, &out, 1);
  EXPECT_EQ(out, 1.0);
}

}  // namespace
