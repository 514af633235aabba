// The orientation predicate against exact signs (Python fractions, see
// data/robust_fixture_generator.py), on the classic grid of near-equal
// points, and against GEOS away from degeneracy.
#include "geometry/point_2d.h"

#include "csv_fixture.h"
#include "numerics/mp_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

#if GAVLIN_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

double hex(const std::string& s)
{
  return std::strtod(s.c_str(), nullptr);
}

int naive_sign(const Point_2D& p, const Point_2D& q, const Point_2D& r)
{
  double det = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

} // namespace

// Near-collinear triples at every scale from subnormal to near overflow,
// exactly collinear large ones, and the triples whose products underflow or
// overflow. The fixture is only worth having if plain doubles get some of
// it wrong, so that is checked too.
TEST(Robust_orientation, matches_exact_signs_on_adversarial_triples)
{
  auto rows = csv_fixture::read("orientation_cases.csv");
  ASSERT_GT(rows.size(), 300u);
  int naive_wrong = 0;
  for (const auto& row : rows) {
    Point_2D p(hex(row[0]), hex(row[1])), q(hex(row[2]), hex(row[3])), r(hex(row[4]), hex(row[5]));
    int expected = std::atoi(row[6].c_str());
    EXPECT_EQ(Point_2D::orientation_robust(p, q, r), expected) << p << q << r;
    EXPECT_EQ(orientation_robust_mp_(p, q, r), expected) << p << q << r;
    // Swapping two points flips the sign: the exact path is symmetric too.
    EXPECT_EQ(Point_2D::orientation_robust(q, p, r), -expected) << p << q << r;
    if (naive_sign(p, q, r) != expected)
      ++naive_wrong;
  }
  EXPECT_GT(naive_wrong, 20);
}

// p = (0.5 + i·2⁻⁵³, 0.5 + j·2⁻⁵³) against the diagonal: the determinant is
// exactly 12·(j − i)·2⁻⁵³ (checked with fractions by the generator), far
// below the rounding of the products.
TEST(Robust_orientation, classic_grid_of_near_equal_points)
{
  const Point_2D q(12, 12), r(24, 24);
  int naive_wrong = 0;
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) {
      Point_2D p(0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53);
      int expected = (j > i) - (j < i);
      ASSERT_EQ(Point_2D::orientation_robust(p, q, r), expected) << i << ' ' << j;
      ASSERT_EQ(Point_2D::orientation_robust(p, r, q), -expected) << i << ' ' << j;
      naive_wrong += naive_sign(p, q, r) != expected;
    }
  EXPECT_GT(naive_wrong, 1000);
}

TEST(Robust_orientation, simple_turns_and_undefined_input)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Point_2D p, q, r;
    int expected;
  } cases[] = {
      {{0, 0}, {1, 0}, {0, 1}, 1}, {{0, 0}, {0, 1}, {1, 0}, -1},  {{0, 0}, {1, 1}, {2, 2}, 0},
      {{3, 3}, {3, 3}, {3, 3}, 0}, {{0, 0}, {nan, 1}, {1, 0}, 0}, {{nan, nan}, {0, 1}, {1, 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Point_2D::orientation_robust(c.p, c.q, c.r), c.expected) << c.p << c.q << c.r;
}

#if GAVLIN_HAVE_GEOS
// Away from degeneracy any correct predicate agrees; GEOS counts
// counter-clockwise as 1 as we do.
TEST(Robust_orientation, agrees_with_geos_on_random_triples)
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-1000, 1000);
  for (int n = 0; n < 20000; ++n) {
    Point_2D p(coord(rng), coord(rng)), q(coord(rng), coord(rng)), r(coord(rng), coord(rng));
    int theirs = GEOSOrientationIndex_r(h, p.x, p.y, q.x, q.y, r.x, r.y);
    ASSERT_EQ(Point_2D::orientation_robust(p, q, r), theirs) << p << q << r;
  }
  GEOS_finish_r(h);
}
#endif
