// Root finding: the derivative cascade with Brent's method, and the
// closed-form solvers against mpmath roots (data/cubic_roots.csv, made by
// data/robust_fixture_generator.py).
#include "numerics/epoint_2d.h"
#include "numerics/polynomial_solver.h"
#include "numerics/root_finder.h"

#include "common/exception.h"
#include "csv_fixture.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Internal_error_exception;

namespace {

// A polynomial by its coefficients, lowest first, with exact derivatives.
class Polynomial final : public Root_finder_function {
public:
  explicit Polynomial(std::vector<double> c) : c_(std::move(c)) {}
  int get_max_derivative() const override { return static_cast<int>(c_.size()); }
  double get_value(int k, double t) const override
  {
    double s = 0;
    for (int i = static_cast<int>(c_.size()) - 1; i >= k; --i) {
      double f = 1;
      for (int j = 0; j < k; ++j)
        f *= i - j;
      s = s * t + f * c_[i];
    }
    return s;
  }

private:
  std::vector<double> c_;
};

// Coefficients of Π(t − r).
std::vector<double> from_roots(const std::vector<double>& roots)
{
  std::vector<double> c{1.0};
  for (double r : roots) {
    std::vector<double> n(c.size() + 1, 0.0);
    for (size_t i = 0; i < c.size(); ++i) {
      n[i + 1] += c[i];
      n[i] -= r * c[i];
    }
    c = n;
  }
  return c;
}

// A function whose claimed derivatives halve their period level by level:
// each level of the cascade splits every interval, so 8 levels need more
// breakpoints than the 64 a level holds.
class Doubling final : public Root_finder_function {
public:
  int get_max_derivative() const override { return 8; }
  double get_value(int k, double t) const override
  {
    return std::cos(M_PI * std::ldexp(1.0, 7 - k) * t);
  }
};

// A sign change with no zero in floating point and no tolerance: the bracket
// can shrink only to adjacent doubles, far beyond 66 steps.
class Step final : public Root_finder_function {
public:
  int get_max_derivative() const override { return 1; }
  double get_value(int, double t) const override { return t < 1e-300 ? -1.0 : 1.0; }
};

double hex(const std::string& s)
{
  return std::strtod(s.c_str(), nullptr);
}

} // namespace

TEST(Root_finder, cascade_finds_every_root_in_order)
{
  const std::vector<double> roots{-0.75, -0.1, 0.2, 0.45, 0.8};
  Polynomial p(from_roots(roots));
  double found[8];
  ASSERT_EQ(Root_finder::solve(&p, Envelope_1D(-1, 1), 8, found), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(found[i], roots[i], 1e-12);

  // Only the first two are stored, the count is still five.
  double two[2];
  EXPECT_EQ(Root_finder::solve(&p, Envelope_1D(-1, 1), 2, two), 5);
  EXPECT_NEAR(two[1], -0.1, 1e-12);

  // A root exactly on a range end, and one exactly on an inner breakpoint
  // (t = 0 is the critical point of t² − 1 and a root of t(t² − 1)), count
  // once each.
  Polynomial cubic({0.0, -1.0, 0.0, 1.0});
  double r3[4];
  ASSERT_EQ(Root_finder::solve(&cubic, Envelope_1D(-1, 1), 4, r3), 3);
  EXPECT_EQ(r3[0], -1.0);
  EXPECT_NEAR(r3[1], 0.0, 1e-15);
  EXPECT_EQ(r3[2], 1.0);

  // No sign change: no root.
  Polynomial positive({1.0, 0.0, 1.0});
  EXPECT_EQ(Root_finder::solve(&positive, Envelope_1D(-2, 2), 4, r3), 0);
}

TEST(Root_finder, bounded_search_fails_loudly)
{
  Step step;
  double root;
  EXPECT_THROW(Root_finder::solve(0.0, 0.0, &step, Envelope_1D(0, 1), 1, &root),
               Internal_error_exception);
  // With the default tolerances the same bracket converges.
  EXPECT_EQ(Root_finder::solve(&step, Envelope_1D(0, 1), 1, &root), 1);

  Doubling wavy;
  double roots[400];
  EXPECT_THROW(Root_finder::solve(&wavy, Envelope_1D(0, 1), 400, roots), Internal_error_exception);
}

TEST(Polynomial_solver, linear_and_quadratic_cases)
{
  const double nan = std::nan("");
  struct Case {
    const char* name;
    double a, b, c;
    double lo, hi;
    int count;
    double r0, r1;
  } cases[] = {
      {"linear when a is 0", 0, 2, -1, 0, 1, 1, 0.5, nan},
      {"constant zero", 0, 0, 0, 0, 1, -1, nan, nan},
      {"constant non-zero", 0, 0, 3, 0, 1, 0, nan, nan},
      {"negative discriminant", 1, 0, 1, -5, 5, 0, nan, nan},
      {"double root once", 1, -2, 1, 0, 2, 1, 1, nan},
      {"two roots ascending", -1, 3, -2, 0, 5, 2, 1, 2},
      {"cancellation-free small root", 1, -1e8, 1, 0, 1e9, 2, 1e-8, 1e8},
      {"one root out of range", 1, -3, 2, 1.5, 5, 1, 2, nan},
  };
  for (const Case& c : cases) {
    E_coordinate r[2];
    int n = Polynomial_solver::quadratic_real_roots(E_coordinate(c.a), E_coordinate(c.b),
                                                    E_coordinate(c.c), Envelope_1D(c.lo, c.hi), r);
    ASSERT_EQ(n, c.count) << c.name;
    if (n >= 1) {
      EXPECT_NEAR(r[0].value(), c.r0, 1e-15 * std::fabs(c.r0)) << c.name;
    }
    if (n >= 2) {
      EXPECT_NEAR(r[1].value(), c.r1, 1e-15 * std::fabs(c.r1)) << c.name;
    }
  }
}

TEST(Polynomial_solver, cubic_special_shapes)
{
  const double nan = std::nan("");
  struct Case {
    const char* name;
    double a, b, c, d;
    double lo, hi;
    int count;
    double r[3];
  } cases[] = {
      // The middle root sits on the inflection point.
      {"three roots, middle one at the inflection", 1, -1.5, 0.5, 0, 0, 1, 3, {0, 0.5, 1}},
      {"double root and simple root", 1, -5, 7, -3, 0, 4, 2, {1, 3, nan}},
      {"double root, simple one out of range", 1, -5, 7, -3, 0, 2, 1, {1, nan, nan}},
      {"triple root once", 1, -6, 12, -8, 0, 4, 1, {2, nan, nan}},
      {"one real root", 1, 0, 1, -2, -5, 5, 1, {1, nan, nan}},
      {"quadratic when a is 0", 0, 1, -3, 2, 0, 5, 2, {1, 2, nan}},
  };
  for (const Case& c : cases) {
    E_coordinate r[3];
    int n =
        Polynomial_solver::cubic_real_roots(E_coordinate(c.a), E_coordinate(c.b), E_coordinate(c.c),
                                            E_coordinate(c.d), Envelope_1D(c.lo, c.hi), r);
    ASSERT_EQ(n, c.count) << c.name;
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(r[i].value(), c.r[i], 1e-12) << c.name << " root " << i;
  }
  double roots[3];
  EXPECT_EQ(Root_finder::cubic_real_roots(1, -1.5, 0.5, 0, Envelope_1D(0, 1), roots), 3);
}

TEST(Polynomial_solver, cubic_roots_match_mpmath)
{
  auto rows = csv_fixture::read("cubic_roots.csv");
  ASSERT_GT(rows.size(), 40u);
  for (const auto& row : rows) {
    double a = hex(row[0]), b = hex(row[1]), c = hex(row[2]), d = hex(row[3]);
    int expected = std::atoi(row[4].c_str());
    double roots[3];
    int n = Root_finder::cubic_real_roots(a, b, c, d, Envelope_1D(0, 1), roots);
    ASSERT_EQ(n, expected) << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3];
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(roots[i], std::strtod(row[5 + i].c_str(), nullptr), 1e-9)
          << row[0] << " root " << i;
  }
}

TEST(EMatrix_2x2, products_inverse_and_eigen_decomposition)
{
  EMatrix_2x2 m(E_coordinate(2), E_coordinate(1), E_coordinate(5), E_coordinate(3));
  EMatrix_2x2 inv = m;
  inv.invert();
  // The inverse of the transpose: [[3, -5], [-1, 2]] / 1.
  EXPECT_EQ(inv.m00.value(), 3);
  EXPECT_EQ(inv.m01.value(), -5);
  EXPECT_EQ(inv.m10.value(), -1);
  EXPECT_EQ(inv.m11.value(), 2);
  inv.transpose();
  EMatrix_2x2 id = m;
  id.mul(inv);
  EXPECT_EQ(id.m00.value(), 1);
  EXPECT_EQ(id.m01.value(), 0);
  EXPECT_EQ(id.m10.value(), 0);
  EXPECT_EQ(id.m11.value(), 1);

  EMatrix_2x2 s(E_coordinate(0), E_coordinate(1), E_coordinate(0), E_coordinate(0));
  EMatrix_2x2 left = m, right = m;
  right.mul(s);
  left.mul_left(s);
  EXPECT_EQ(right.m01.value(), 2); // m·s
  EXPECT_EQ(left.m01.value(), 3);  // s·m
  EPoint_2D v(E_coordinate(1), E_coordinate(2));
  EXPECT_EQ((m * v).y.value(), 11);
  EXPECT_EQ((v * m).y.value(), 7);

  EMatrix_2x2 singular(E_coordinate(1), E_coordinate(2), E_coordinate(2), E_coordinate(4));
  singular.invert();
  EXPECT_FALSE(std::isfinite(singular.m00.value()));

  // Symmetric: eigenvalues 1 and 3 with M·v = λ·v.
  EMatrix_2x2 sym(E_coordinate(2), E_coordinate(1), E_coordinate(1), E_coordinate(2));
  EPoint_2D vecs[2];
  E_coordinate vals[2];
  ASSERT_EQ(sym.eigen_vectors(vecs, vals), 2);
  EXPECT_NEAR(vals[0].value(), 1, 1e-15);
  EXPECT_NEAR(vals[1].value(), 3, 1e-15);
  for (int i = 0; i < 2; ++i) {
    EPoint_2D mv = sym * vecs[i];
    EXPECT_NEAR(mv.x.value(), vals[i].value() * vecs[i].x.value(), 1e-14);
    EXPECT_NEAR(mv.y.value(), vals[i].value() * vecs[i].y.value(), 1e-14);
    EXPECT_FALSE(vecs[i].is_zero());
  }

  // A multiple of the identity: one double eigenvalue, (1, 0) twice.
  EMatrix_2x2 scaled(E_coordinate(4), E_coordinate(0), E_coordinate(0), E_coordinate(4));
  ASSERT_EQ(scaled.eigen_vectors(vecs, vals), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(vals[i].value(), 4);
    EXPECT_EQ(vecs[i].x.value(), 1);
    EXPECT_EQ(vecs[i].y.value(), 0);
  }
  // A rotation has no real eigenvalue.
  EMatrix_2x2 rot(E_coordinate(0), E_coordinate(-1), E_coordinate(1), E_coordinate(0));
  EXPECT_EQ(rot.eigen_vectors(vecs, vals), 0);
}
