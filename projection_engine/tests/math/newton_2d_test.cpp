// The generic two-dimensional inverse: Newton's method with a 2x2 solve, step
// limit, line search and stop rules, on problems with known roots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/newton_2d.h"

namespace {

using pe_math::newton_2d;
using pe_math::Newton_2d_problem;
using pe_math::Newton_2d_rule;

// A forward map with no closed-form inverse, a mild cousin of the
// pseudocylindrical projections (one-to-one on the roots used here).
struct Toy_forward : Newton_2d_problem {
  double tx, ty;
  int residuals = 0;
  Toy_forward(double x, double y) : tx(x), ty(y) {}
  static void forward(const double z[2], double out[2]) {
    out[0] = z[0] * std::cos(0.5 * z[1]);
    out[1] = z[1] + 0.3 * std::sin(z[1]) + 0.05 * z[0] * z[0];
  }
  void residual(const double z[2], double r[2]) {
    ++residuals;
    double f[2];
    forward(z, f);
    r[0] = f[0] - tx;
    r[1] = f[1] - ty;
  }
  void jacobian(const double z[2], double m[2][2]) {
    m[0][0] = std::cos(0.5 * z[1]);
    m[0][1] = -0.5 * z[0] * std::sin(0.5 * z[1]);
    m[1][0] = 0.1 * z[0];
    m[1][1] = 1.0 + 0.3 * std::cos(z[1]);
  }
};

const Newton_2d_rule rule{1e-15, 1e-15, 0.5};

TEST(Newton_2d, inverts_a_forward_from_rough_starts) {
  const double roots[][2] = {{0.4, 0.2}, {-2.5, 1.1}, {2.0, -0.9}, {0.0, 0.0}, {1e-9, -0.7}};
  for (const auto &root : roots) {
    double target[2];
    Toy_forward::forward(root, target);
    Toy_forward problem(target[0], target[1]);
    // Starts a long way off: the step limit and the line search bring them in.
    double z[2] = {root[0] + 1.0, root[1] - 0.6};
    ASSERT_TRUE(newton_2d(problem, rule, z));
    EXPECT_NEAR(z[0], root[0], 1e-13) << root[0] << " " << root[1];
    EXPECT_NEAR(z[1], root[1], 1e-13) << root[0] << " " << root[1];
    EXPECT_LT(problem.residuals, 60);
  }
}

TEST(Newton_2d, a_start_on_the_root_is_the_result) {
  const double root[2] = {1.0, 0.5};
  double target[2];
  Toy_forward::forward(root, target);
  Toy_forward problem(target[0], target[1]);
  double z[2] = {root[0], root[1]};
  EXPECT_TRUE(newton_2d(problem, rule, z));
  EXPECT_EQ(z[0], root[0]);
  EXPECT_EQ(z[1], root[1]);
  EXPECT_EQ(problem.residuals, 1);
}

TEST(Newton_2d, an_infinite_start_fails_and_leaves_the_start) {
  Toy_forward problem(std::numeric_limits<double>::infinity(), 0.0);
  double z[2] = {0.5, 0.5};
  EXPECT_FALSE(newton_2d(problem, rule, z));
  EXPECT_EQ(z[0], 0.5);
  EXPECT_EQ(z[1], 0.5);
}

// A problem that knows its steps are exact ends after the first one, without
// a confirming residual.
struct Linear : Newton_2d_problem {
  int residuals = 0;
  void residual(const double z[2], double r[2]) {
    ++residuals;
    r[0] = 2.0 * z[0] + z[1] - 4.0;
    r[1] = z[0] - 3.0 * z[1] + 5.0;
  }
  void jacobian(const double[2], double m[2][2]) {
    m[0][0] = 2.0;
    m[0][1] = 1.0;
    m[1][0] = 1.0;
    m[1][1] = -3.0;
  }
  bool exact_step(const double[2], const double[2], const double[2][2]) const { return true; }
};

TEST(Newton_2d, an_exact_step_ends_the_search) {
  Linear problem;
  double z[2] = {10.0, -10.0};
  Newton_2d_rule wide{1e-15, 1e-15, 100.0};
  EXPECT_TRUE(newton_2d(problem, wide, z));
  EXPECT_NEAR(z[0], 1.0, 1e-14);
  EXPECT_NEAR(z[1], 2.0, 1e-14);
  EXPECT_EQ(problem.residuals, 1);
}

TEST(Lu2, solves_with_pivoting_and_survives_a_singular_matrix) {
  // The first column's small pivot needs the row swap.
  const double m[2][2] = {{1e-18, 1.0}, {1.0, 1.0}};
  pe_math::Lu2<double> lu(m);
  double b[2] = {1.0, 2.0}, p[2];
  lu.solve(b, p);
  EXPECT_NEAR(p[0], 1.0, 1e-15);
  EXPECT_NEAR(p[1], 1.0, 1e-15);
  // A zero matrix gives finite (if meaningless) steps rather than NaN.
  const double zero[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  pe_math::Lu2<double> lz(zero);
  lz.solve(b, p);
  EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

}  // namespace
