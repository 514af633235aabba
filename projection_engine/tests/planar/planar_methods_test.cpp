// The affine and two-dimensional projective planar methods, and their list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pe/pe_array.h"
#include "internal/planar_methods.h"

namespace {

// Calls the affine and projective planar functions directly with bare coefficient arrays, then
// looks the same methods up in their list by index, name and code. The functions change the points
// in place and return how many were converted, so an inverse called next starts from the forward
// result. Six coefficients describe the affine form and eight the projective one.
struct Method {
  pe_htm_func fwd, inv;
};

TEST(Planar_methods, defaults_leave_points_unchanged) {
  const double affine[6] = {1, 0, 0, 0, 1, 0};
  const double projective[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  struct {
    Method m;
    const double *c;
  } cases[] = {{{pe_htm_affine_parametric_fwd, pe_htm_affine_parametric_inv}, affine},
               {{pe_htm_2d_projective_parametric_fwd, pe_htm_2d_projective_parametric_inv}, projective}};
  for (const auto &c : cases) {
    double pts[2][2] = {{3.5, -7.25}, {1e6, 2e-3}};
    double orig[2][2];
    std::memcpy(orig, pts, sizeof pts);
    EXPECT_EQ(c.m.fwd(nullptr, c.c, 2, pts), 2);
    // Compares bytes, not nearness: the default coefficients must return the very same doubles,
    // for large and small values alike.
    EXPECT_EQ(std::memcmp(pts, orig, sizeof pts), 0);
    EXPECT_EQ(c.m.inv(nullptr, c.c, 2, pts), 2);
    EXPECT_EQ(std::memcmp(pts, orig, sizeof pts), 0);
    EXPECT_EQ(c.m.fwd(nullptr, c.c, 0, pts), 0);
  }
}

TEST(Planar_methods, scale_shift_and_perspective_invert) {
  const double affine[6] = {2, 0, 10, 0, 2, 20};
  const double projective[8] = {2, 0, 10, 0, 2, 20, 0, 0};
  for (auto m : {Method{pe_htm_affine_parametric_fwd, pe_htm_affine_parametric_inv},
                 Method{pe_htm_2d_projective_parametric_fwd, pe_htm_2d_projective_parametric_inv}}) {
    const double *c = m.fwd == pe_htm_affine_parametric_fwd ? affine : projective;
    double p[1][2] = {{1, 1}};
    EXPECT_EQ(m.fwd(nullptr, c, 1, p), 1);
    // Coefficients 0 and 2 are scale and offset of x, 4 and 5 those of y: 2 * 1 + 10 = 12 and 2 *
    // 1 + 20 = 22.
    EXPECT_EQ(p[0][0], 12.0);
    EXPECT_EQ(p[0][1], 22.0);
    EXPECT_EQ(m.inv(nullptr, c, 1, p), 1);
    EXPECT_DOUBLE_EQ(p[0][0], 1.0);
    EXPECT_DOUBLE_EQ(p[0][1], 1.0);
  }
  const double tilt[8] = {1, 0, 0, 0, 1, 0, 0.001, 0};
  double p[1][2] = {{1000, 0}};
  EXPECT_EQ(pe_htm_2d_projective_parametric_fwd(nullptr, tilt, 1, p), 1);
  // Coefficient 6 feeds the divisor: 0.001 * 1000 + 1 = 2, and 1000 / 2 = 500.
  EXPECT_EQ(p[0][0], 500.0);
  EXPECT_EQ(p[0][1], 0.0);
  EXPECT_EQ(pe_htm_2d_projective_parametric_inv(nullptr, tilt, 1, p), 1);
  EXPECT_DOUBLE_EQ(p[0][0], 1000.0);
  // A general projective set round-trips.
  const double general[8] = {1.1, 0.2, 5, -0.3, 0.9, -7, 1e-4, -2e-4};
  double q[1][2] = {{123.0, -45.0}};
  pe_htm_2d_projective_parametric_fwd(nullptr, general, 1, q);
  pe_htm_2d_projective_parametric_inv(nullptr, general, 1, q);
  EXPECT_NEAR(q[0][0], 123.0, 1e-11);
  EXPECT_NEAR(q[0][1], -45.0, 1e-11);
}

TEST(Planar_methods, singular_sets_do_not_invert) {
  const double zero[8] = {0};
  double p[1][2] = {{4, 5}};
  // Forward works with any coefficients: the point collapses to 0 and is still counted. In the
  // projective form the divisor is then 1, so nothing is divided by zero.
  EXPECT_EQ(pe_htm_affine_parametric_fwd(nullptr, zero, 1, p), 1);
  EXPECT_EQ(p[0][0], 0.0);
  EXPECT_EQ(p[0][1], 0.0);
  double q[1][2] = {{4, 5}};
  EXPECT_EQ(pe_htm_2d_projective_parametric_fwd(nullptr, zero, 1, q), 1);
  EXPECT_EQ(q[0][0], 0.0);
  double r[1][2] = {{4, 5}};
  // An inverse that does not exist returns 0 converted points and leaves the input untouched, so r
  // still holds 4 afterwards.
  EXPECT_EQ(pe_htm_affine_parametric_inv(nullptr, zero, 1, r), 0);
  EXPECT_EQ(pe_htm_2d_projective_parametric_inv(nullptr, zero, 1, r), 0);
  EXPECT_EQ(r[0][0], 4.0);
  // The determinant becomes NaN, which does not compare equal to zero. The inverse must refuse it
  // all the same.
  const double nan_set[6] = {NAN, 0, 0, 0, 1, 0};
  EXPECT_EQ(pe_htm_affine_parametric_inv(nullptr, nan_set, 1, r), 0);
}

TEST(Planar_method_list, finds_both_methods_and_their_default_arrays) {
  EXPECT_EQ(pe_htmethlist_count(), 2);
  EXPECT_EQ(pe_htmethlist_from_indx(0)->code, 119625);
  EXPECT_EQ(pe_htmethlist_from_indx(1)->code, 119624);
  EXPECT_EQ(pe_htmethlist_from_indx(2), nullptr);
  // The name matches without regard to case or to space against underscore, and the result is the
  // address of the shared entry, not a copy.
  EXPECT_EQ(pe_htmethlist_from_name("affine parametric"), &pe_htm_affine_parametric_vector);
  EXPECT_EQ(pe_htmethlist_from_code(119625), &pe_htm_2d_projective_parametric_vector);
  EXPECT_EQ(pe_htmethlist_from_code(1), nullptr);
  // Each call makes an array that the caller has to delete.
  pe_array_t *a = pe_htm_affine_parametric_vector.array();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pe_array_num_values(a), 6);
  double v[16];
  pe_array_values_copy(a, v);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[4], 1.0);
  EXPECT_EQ(v[1], 0.0);
  pe_array_del(a);
  pe_array_t *b = pe_htm_2d_projective_parametric_vector.array();
  EXPECT_EQ(pe_array_num_values(b), 8);
  pe_array_del(b);
}

}  // namespace
