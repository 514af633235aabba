// Tests of the numerical library: folding, exact trigonometry, elliptic
// integrals and functions (against mpmath reference values), complex
// arithmetic, the root finder and the geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <string>

#include "csv_fixture.h"
#include "internal/numerics.h"

namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Angle_folding, keeps_half_turns_and_folds_the_rest) {
  EXPECT_EQ(pe_delta(kPi), kPi);
  EXPECT_EQ(pe_delta(-kPi), -kPi);
  EXPECT_DOUBLE_EQ(pe_delta(1.5 * kPi), -0.5 * kPi);
  EXPECT_DOUBLE_EQ(pe_delta(-1.5 * kPi), 0.5 * kPi);
  EXPECT_DOUBLE_EQ(pe_delta(7.0 * kPi + 0.25), -kPi + 0.25);
  double d350 = 350.0 * kPi / 180.0, d180 = kPi;
  EXPECT_DOUBLE_EQ(pe_delta_center(d350, d180), d350);
  EXPECT_DOUBLE_EQ(pe_delta_center(-179.0 * kPi / 180.0, d180), 181.0 * kPi / 180.0);
  EXPECT_TRUE(std::isnan(pe_delta(kNan)));
}

TEST(Tolerance_test, is_relative_to_the_magnitude) {
  EXPECT_EQ(pe_eq(1.0, 1.0 + std::ldexp(1.0, -49)), 1);
  EXPECT_EQ(pe_eq(0.0, std::ldexp(1.0, -47)), 0);
  EXPECT_EQ(pe_eq(1e6, 1e6 + 1e-9), 1);
  EXPECT_EQ(pe_eq(1e6, 1e6 + 1e-8), 0);
  EXPECT_EQ(pe_eq(kNan, kNan), 0);
  EXPECT_EQ(pe_w(0.0, 0.7), 1.0);
  EXPECT_DOUBLE_EQ(pe_w(0.0066943799901413165, kHalfPi), std::sqrt(1.0 - 0.0066943799901413165));
  EXPECT_DOUBLE_EQ(pe_w(0.0066943799901413165, -kHalfPi), std::sqrt(1.0 - 0.0066943799901413165));
}

TEST(Exact_trigonometry, is_exact_at_quarter_turns) {
  EXPECT_EQ(pe_cos(kHalfPi), 0.0);
  EXPECT_EQ(pe_cos(-kHalfPi), 0.0);
  EXPECT_EQ(pe_cos(kPi), -1.0);
  EXPECT_EQ(pe_sin(kPi), 0.0);
  EXPECT_EQ(pe_sin(-kPi), 0.0);
  EXPECT_EQ(pe_sin(-kHalfPi), -1.0);
  EXPECT_EQ(pe_sin(2.5 * kPi), 1.0);
  EXPECT_DOUBLE_EQ(pe_cos(0.3), std::cos(0.3));
  EXPECT_DOUBLE_EQ(pe_sin(-0.3), std::sin(-0.3));
  // The eps variants test only one of their zeros.
  EXPECT_EQ(pe_cos_eps(kPi, 1e-10), std::cos(kPi));
  EXPECT_EQ(pe_sin_eps(kHalfPi, 1e-10), std::sin(kHalfPi));
  EXPECT_EQ(pe_tan_eps(kPi / 4.0, 1e-10), 1.0);
  EXPECT_EQ(pe_tan_eps(kHalfPi, 1e-10), kInf);
  EXPECT_EQ(pe_tan_eps(-kHalfPi, 1e-10), -kInf);
  EXPECT_DOUBLE_EQ(pe_tan_eps(0.4, 1e-10), std::tan(0.4));
}

// The Berghaus star takes both at once; its figures stay those of the
// separate functions only if every bit and every zero's sign is theirs.
TEST(Exact_trigonometry, both_at_once_are_the_separate_values) {
  for (double x :
       {0.0, -0.0, 1e-300, 0.3, -0.3, kHalfPi, -kHalfPi, std::nextafter(kHalfPi, 0.0), kPi, -kPi,
        std::nextafter(-kPi, 0.0), 2.5 * kPi, -7.0, 1e6, 1.2566370614359172, -2.5132741228718345, kNan}) {
    double s, c;
    pe_sincos(x, &s, &c);
    SCOPED_TRACE(x);
    if (std::isnan(x)) {
      EXPECT_TRUE(std::isnan(s) && std::isnan(c));
      continue;
    }
    EXPECT_EQ(s, pe_sin(x));
    EXPECT_EQ(c, pe_cos(x));
    EXPECT_EQ(std::signbit(s), std::signbit(pe_sin(x)));
    EXPECT_EQ(std::signbit(c), std::signbit(pe_cos(x)));
  }
}

// One row of the reference fixture checked against the engine's function.
struct Reference_case {
  std::string function;
  double a1, a2, a3, a4, value;
};

double evaluate(const Reference_case &c) {
  const std::string &f = c.function;
  if (f == "K") return pe_ellint1(c.a1);
  if (f == "E") return pe_ellint2(c.a1);
  if (f == "Pi") return pe_ellint3(c.a1, c.a2);
  if (f == "F") return pe_iellint1amp(c.a1, c.a2);
  if (f == "Einc") return pe_iellint2amp(c.a1, c.a2);
  if (f == "Piinc") return pe_iellint3amp(c.a1, c.a2, c.a3);
  if (f == "sn") return pe_sn(c.a1, c.a2);
  if (f == "cn") return pe_cn(c.a1, c.a2);
  if (f == "dn") return pe_dn(c.a1, c.a2);
  if (f == "RF") return pe_rf(c.a1, c.a2, c.a3);
  if (f == "RD") return pe_rd(c.a1, c.a2, c.a3);
  if (f == "RJ") return pe_rj(c.a1, c.a2, c.a3, c.a4);
  if (f == "RC") return pe_rc(c.a1, c.a2);
  ADD_FAILURE() << "unknown function " << f;
  return kNan;
}

TEST(Special_functions, agree_with_the_reference_values) {
  pe_test::Csv_table t = pe_test::read_csv("special_functions.csv");
  ASSERT_GT(t.rows.size(), 100u);
  std::map<std::string, int> checked;
  for (const auto &r : t.rows) {
    Reference_case c{r[0],
                     pe_test::to_double(r[1]),
                     pe_test::to_double(r[2]),
                     pe_test::to_double(r[3]),
                     pe_test::to_double(r[4]),
                     pe_test::to_double(r[5])};
    double got = evaluate(c);
    EXPECT_NEAR(got, c.value, 4e-15 * std::fmax(1.0, std::fabs(c.value)))
        << c.function << "(" << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4 << ")";
    ++checked[c.function];
  }
  EXPECT_EQ(checked.size(), 13u);
}

TEST(Elliptic_integrals, give_the_limits_of_their_domains) {
  EXPECT_DOUBLE_EQ(pe_ellint1(0.0), kHalfPi);
  EXPECT_DOUBLE_EQ(pe_ellint2(0.0), kHalfPi);
  EXPECT_EQ(pe_ellint1(1.0), kInf);
  EXPECT_EQ(pe_ellint2(1.0), 1.0);
  EXPECT_TRUE(std::isnan(pe_ellint1(1.5)));
  EXPECT_TRUE(std::isnan(pe_ellint2(1.5)));
  EXPECT_EQ(pe_ellint3(0.0, 0.4), pe_ellint1(0.4));
  EXPECT_EQ(pe_ellint3(1.0, 0.4), kInf);
  EXPECT_TRUE(std::isnan(pe_ellint3(2.0, -0.1)));
  EXPECT_EQ(pe_elliptic2_complete(0.3), pe_ellint2(0.3));
  // F(phi | 0) = E(phi | 0) = phi, also beyond a quarter period.
  for (double phi : {0.4, 2.3, -5.9}) {
    EXPECT_NEAR(pe_iellint1amp(phi, 0.0), phi, 1e-15);
    EXPECT_NEAR(pe_iellint2amp(phi, 0.0), phi, 1e-15);
  }
  EXPECT_NEAR(pe_iellint1amp(0.75 * kPi, 0.6), 2.0 * pe_ellint1(0.6) - pe_iellint1amp(kPi / 4.0, 0.6), 1e-15);
  // m = 1: atanh(sin phi) up to the quarter period, infinite there, NaN beyond.
  EXPECT_NEAR(pe_iellint1amp(0.9, 1.0), std::atanh(std::sin(0.9)), 1e-14);
  EXPECT_EQ(pe_iellint1amp(kHalfPi, 1.0), kInf);
  EXPECT_EQ(pe_iellint1amp(-kHalfPi, 1.0), -kInf);
  EXPECT_TRUE(std::isnan(pe_iellint1amp(2.0, 1.0)));
  EXPECT_TRUE(std::isnan(pe_iellint1amp(0.5, 1.5)));
  EXPECT_EQ(pe_iellint1amp(0.0, 1.5), 0.0);
  EXPECT_EQ(pe_iellint3amp(0.0, 0.8, 0.3), pe_iellint1amp(0.8, 0.3));
  EXPECT_EQ(pe_iellint3amp(0.5, kHalfPi, 1.0), kInf);
  EXPECT_TRUE(std::isnan(pe_iellint3amp(4.0, 1.2, 0.3)));  // beyond asin(1/2)
}

TEST(Elliptic_integrals, end_in_nan_for_non_finite_or_degenerate_arguments) {
  EXPECT_TRUE(std::isnan(pe_rf(kNan, 1.0, 2.0)));
  EXPECT_TRUE(std::isnan(pe_rf(kInf, 1.0, 2.0)));
  EXPECT_TRUE(std::isnan(pe_rd(1.0, kNan, 2.0)));
  EXPECT_TRUE(std::isnan(pe_rj(1.0, 2.0, 3.0, kNan)));
  EXPECT_TRUE(std::isnan(pe_rc(kInf, 1.0)));
  EXPECT_TRUE(std::isnan(pe_rf(0.0, 0.0, 0.0)));
  EXPECT_TRUE(std::isnan(pe_ellint1(kNan)));
  EXPECT_TRUE(std::isnan(pe_iellint1amp(kNan, 0.3)));
  EXPECT_TRUE(std::isnan(pe_iellint2amp(0.3, kNan)));
  EXPECT_TRUE(std::isnan(pe_iellint3amp(0.2, kNan, 0.3)));
  EXPECT_TRUE(std::isnan(pe_iellint1(kNan, 0.3)));
  EXPECT_TRUE(std::isnan(pe_sn(kNan, 0.3)));
  // A huge amplitude must not overflow the quarter-period count.
  EXPECT_TRUE(std::isfinite(pe_iellint1amp(1e300, 0.3)));
}

TEST(Agm, fills_the_sequences_and_reports_the_steps) {
  double a[50], b[50], c[50];
  a[0] = 1.0;
  b[0] = std::sqrt(0.5);
  c[0] = std::sqrt(0.5);
  int n = pe_agm(a, b, c, 50);
  EXPECT_GT(n, 1);
  EXPECT_LT(n, 10);
  EXPECT_LT(std::fabs(c[n]), 3.552713678800501e-15);
  EXPECT_NEAR(kPi / (2.0 * a[n]), pe_ellint1(0.5), 1e-15);
  // A sequence that cannot converge in the room given stops at count - 1.
  a[0] = 1.0;
  b[0] = kNan;
  EXPECT_EQ(pe_agm(a, b, c, 7), 6);
}

TEST(Jacobi_functions, meet_their_special_values) {
  for (double u : {0.3, 1.9, -4.0}) {
    EXPECT_NEAR(pe_sn(u, 0.0), std::sin(u), 1e-15);
    EXPECT_NEAR(pe_cn(u, 0.0), std::cos(u), 1e-15);
    EXPECT_EQ(pe_dn(u, 0.0), 1.0);
    EXPECT_NEAR(pe_sn(u, 1.0), std::tanh(u), 1e-15);
    EXPECT_NEAR(pe_cn(u, 1.0), 1.0 / std::cosh(u), 1e-15);
  }
  for (double m : {0.1, 0.5, 0.9}) {
    EXPECT_NEAR(pe_sn(pe_ellint1(m), m), 1.0, 1e-15);
    EXPECT_NEAR(pe_cn(pe_ellint1(m), m), 0.0, 1e-8);
  }
  // The amplitude inverts F, also beyond a quarter period.
  for (double phi : {0.2, 1.3, 2.0, 3.9, -5.1}) {
    EXPECT_NEAR(pe_iellint1(pe_iellint1amp(phi, 0.7), 0.7), phi, 1e-13) << phi;
  }
  EXPECT_NEAR(pe_iellint2(pe_iellint1amp(1.1, 0.4), 0.4), pe_iellint2amp(1.1, 0.4), 1e-14);
  EXPECT_NEAR(pe_iellint3(0.3, pe_iellint1amp(1.1, 0.4), 0.4), pe_iellint3amp(0.3, 1.1, 0.4), 1e-14);
}

TEST(Jacobi_functions, of_complex_argument_reduce_to_the_real_ones) {
  double re, im;
  pe_zsn(0.8, 0.0, 0.4, &re, &im);
  EXPECT_NEAR(re, pe_sn(0.8, 0.4), 1e-15);
  EXPECT_NEAR(im, 0.0, 1e-16);
  pe_zsn(0.0, 0.7, 0.4, &re, &im);
  EXPECT_NEAR(re, 0.0, 1e-16);
  EXPECT_NEAR(im, pe_sn(0.7, 0.6) / pe_cn(0.7, 0.6), 1e-15);
  // sn^2 + cn^2 = 1 and dn^2 + m sn^2 = 1 hold for complex arguments.
  double sr, si, cr, ci, dr, di;
  pe_zsn(0.9, 0.5, 0.3, &sr, &si);
  pe_zcn(0.9, 0.5, 0.3, &cr, &ci);
  pe_zdn(0.9, 0.5, 0.3, &dr, &di);
  EXPECT_NEAR(sr * sr - si * si + cr * cr - ci * ci, 1.0, 1e-14);
  EXPECT_NEAR(2.0 * (sr * si + cr * ci), 0.0, 1e-14);
  EXPECT_NEAR(dr * dr - di * di + 0.3 * (sr * sr - si * si), 1.0, 1e-14);
  pe_ziellint2(0.9, 0.0, 0.3, &re, &im);
  EXPECT_NEAR(re, pe_iellint2(0.9, 0.3), 1e-15);
  EXPECT_NEAR(im, 0.0, 1e-15);
  // The by-value form agrees with the pointer form.
  pe_dcomp_t z = {0.9, 0.5};
  pe_dcomp_t s = pe_dcomp_sn(z, 0.3);
  EXPECT_NEAR(s.re, sr, 1e-15);
  EXPECT_NEAR(s.im, si, 1e-15);
  pe_dcomp_t e = pe_dcomp_iellint2({0.9, 0.0}, 0.3);
  EXPECT_NEAR(e.re, pe_iellint2(0.9, 0.3), 1e-15);
}

// The transverse Mercator's Newton steps take all three at once; they must
// be the very values of the separate functions, or its results would move.
TEST(Jacobi_functions, of_complex_argument_at_once_equal_the_separate_ones) {
  for (double m : {0.0066943799901413165, 0.3, 0.9}) {
    for (double x : {-1.7, 0.0, 0.4, 1.6}) {
      for (double y : {-0.9, 0.0, 0.25, 2.0}) {
        double sn[2], cn[2], dn[2], re, im;
        pe_zsncndn(x, y, m, sn, cn, dn);
        const pe_dcomp_t s = pe_dcomp_sn({x, y}, m);
        EXPECT_EQ(sn[0], s.re) << m << " " << x << " " << y;
        EXPECT_EQ(sn[1], s.im) << m << " " << x << " " << y;
        pe_zcn(x, y, m, &re, &im);
        EXPECT_EQ(cn[0], re);
        EXPECT_EQ(cn[1], im);
        pe_zdn(x, y, m, &re, &im);
        EXPECT_EQ(dn[0], re);
        EXPECT_EQ(dn[1], im);
        // And with the parameters' shared sequences made once.
        pe_jacobi_parameter_t pm, pm1;
        pe_jacobi_parameter(m, &pm);
        pe_jacobi_parameter(1 - m, &pm1);
        double sn2[2], cn2[2], dn2[2];
        pe_zsncndn_wconst(x, y, &pm, &pm1, sn2, cn2, dn2);
        for (int k = 0; k < 2; ++k) {
          EXPECT_EQ(sn2[k], sn[k]);
          EXPECT_EQ(cn2[k], cn[k]);
          EXPECT_EQ(dn2[k], dn[k]);
        }
        // E(am u) taken with them is the separate integral's very value.
        double sn3[2], cn3[2], dn3[2], e3[2];
        pe_zsncndne_wconst(x, y, &pm, &pm1, sn3, cn3, dn3, e3);
        const pe_dcomp_t e = pe_dcomp_iellint2({x, y}, m);
        EXPECT_EQ(e3[0], e.re) << m << " " << x << " " << y;
        EXPECT_EQ(e3[1], e.im) << m << " " << x << " " << y;
        EXPECT_EQ(sn3[0], sn[0]);
        EXPECT_EQ(dn3[1], dn[1]);
      }
    }
  }
}

// The forward transverse Mercator takes E(am u) from the descents' own
// sines: the same integral as Carlson's to a few units of the last place
// while the amplitudes stay within a quarter period, and beyond K' on the
// imaginary axis the one that keeps growing, where Carlson's of sn y alone
// folds back.
TEST(Jacobi_functions, elliptic_integral_from_the_descents) {
  for (double m : {0.0066943799901413165, 0.3, 0.9}) {
    pe_jacobi_parameter_t pm, pm1;
    pe_jacobi_parameter(m, &pm);
    pe_jacobi_parameter(1 - m, &pm1);
    const double k = pe_ellint1(m), k1 = pe_ellint1(1 - m);
    for (double x : {-0.99, -0.4, 0.0, 0.3, 0.97}) {
      for (double y : {-0.9, 0.0, 0.25, 0.95}) {
        double sn[2], cn[2], dn[2], e[2], sn2[2], cn2[2], dn2[2], e2[2];
        pe_zsncndne_wconst(x * k, y * k1, &pm, &pm1, sn, cn, dn, e);
        pe_zsncndne_descent(x * k, y * k1, &pm, &pm1, sn2, cn2, dn2, e2);
        for (int i = 0; i < 2; ++i) {
          EXPECT_EQ(sn2[i], sn[i]);
          EXPECT_EQ(cn2[i], cn[i]);
          EXPECT_EQ(dn2[i], dn[i]);
          EXPECT_NEAR(e2[i], e[i], 4e-15 * (1 + std::fabs(e[i]))) << m << " " << x << " " << y;
        }
      }
    }
    // On the imaginary axis E(am iy) = i (y - E(am y | 1 - m) + sc(y | 1 - m) dn(y | 1 - m)), with
    // E(am y | 1 - m) at y = 2K' - t equal to 2E' - E(am t | 1 - m).
    const double t = 0.3 * k1, e1 = pe_iellint2(k1, 1 - m);
    double sn[2], cn[2], dn[2], e[2];
    pe_zsncndne_descent(0.0, 2 * k1 - t, &pm, &pm1, sn, cn, dn, e);
    const double s = pe_sn(t, 1 - m), c = -pe_cn(t, 1 - m), d = pe_dn(t, 1 - m);
    EXPECT_NEAR(e[0], 0.0, 1e-15);
    EXPECT_NEAR(e[1], (2 * k1 - t) - (2 * e1 - pe_iellint2(t, 1 - m)) + s / c * d, 1e-13) << m;
  }
}

// The theta series against the descents across the strip the forward
// transverse Mercator uses. Near the quarter period the descents' dn is the
// ratio of two vanishing cosines (at u = K it comes out 1, not sqrt(1 - m)),
// so there the series are held to the functions' identities instead. A
// dropped or mis-signed series term moves the values by 1e-7 and more;
// parameters whose nome is too large, and arguments beyond K', are refused.
TEST(Jacobi_functions, theta_series_agree_with_the_descents) {
  using Z = std::complex<double>;
  for (double m : {0.0066943799901413165, 0.00669342162296594, 0.0001, 0.015}) {
    pe_jacobi_parameter_t pm, pm1;
    pe_jacobi_parameter(m, &pm);
    pe_jacobi_parameter(1 - m, &pm1);
    pe_jacobi_theta_t t;
    ASSERT_EQ(pe_jacobi_theta(m, &t), 1) << m;
    const double k = pe_ellint1(m), k1 = pe_ellint1(1 - m);
    for (double x : {-1.0, -0.99, -0.5, 0.0, 1e-9, 0.3, 0.9, 0.999, 1.0}) {
      for (double y : {-0.99, -0.3, 0.0, 1e-8, 0.6, 0.95}) {
        SCOPED_TRACE(testing::Message() << m << " " << x << " " << y);
        double sn[2], cn[2], dn[2], e[2], sn2[2], cn2[2], dn2[2], e2[2];
        pe_zsncndne_descent(x * k, y * k1, &pm, &pm1, sn, cn, dn, e);
        ASSERT_EQ(pe_zsncndne_theta(x * k, y * k1, &t, sn2, cn2, dn2, e2), 1);
        const Z s(sn2[0], sn2[1]), c(cn2[0], cn2[1]), d(dn2[0], dn2[1]);
        const double size = 1 + std::norm(s);
        EXPECT_LT(std::abs(s * s + c * c - 1.0), 1e-14 * size);
        EXPECT_LT(std::abs(d * d + m * s * s - 1.0), 1e-14 * size);
        if (std::fabs(x) == 1.0 && y == 0.0) {
          EXPECT_NEAR(dn2[0], std::sqrt(1 - m), 1e-15);
          EXPECT_NEAR(std::fabs(sn2[0]), 1.0, 1e-15);
        }
        // E of the real axis and the imaginary parts' E are the descents'
        // own sums, also at the quarter period.
        const double e_size = 1 + std::hypot(e[0], e[1]);
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(e2[i], e[i], 1e-13 * e_size) << i;
        if (std::fabs(x) > 0.99) continue;
        for (int i = 0; i < 2; ++i) {
          EXPECT_NEAR(sn2[i], sn[i], 1e-12 * size) << i;
          EXPECT_NEAR(cn2[i], cn[i], 1e-12 * size) << i;
          EXPECT_NEAR(dn2[i], dn[i], 1e-12 * size) << i;
        }
      }
    }
    double out[4][2] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    EXPECT_EQ(pe_zsncndne_theta(0.1, 1.01 * k1, &t, out[0], out[1], out[2], out[3]), 0);
    EXPECT_EQ(out[0][0], 7.0);
  }
  pe_jacobi_theta_t t;
  for (double m : {0.3, 0.0, 1.0, -0.1, std::nan("")}) {
    EXPECT_EQ(pe_jacobi_theta(m, &t), 0) << m;
    double sn[2], cn[2], dn[2], e[2];
    EXPECT_EQ(pe_zsncndne_theta(0.1, 0.1, &t, sn, cn, dn, e), 0);
  }
}

// The Landen descent takes a tiny arcsine's argument for its value; that
// leaves the functions' values unchanged only if the library's arcsine
// rounds to its argument there.
TEST(Jacobi_functions, tiny_arcsines_round_to_their_argument) {
  for (double t = 0x1p-26; t > 1e-300; t *= 0.7) {
    const double below = std::nextafter(t, 0.0);
    EXPECT_EQ(std::asin(below), below) << below;
    EXPECT_EQ(std::asin(-below), -below) << below;
  }
}

TEST(Complex_arithmetic, follows_the_principal_branches) {
  double re, im;
  EXPECT_EQ(pe_zabs(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(pe_zabs(3e300, 4e300), 5e300);
  EXPECT_EQ(pe_zarg(0.0, 0.0), 0.0);
  pe_zsqrt(-4.0, 0.0, &re, &im);
  EXPECT_NEAR(re, 0.0, 1e-15);
  EXPECT_NEAR(im, 2.0, 1e-15);
  pe_zasin(0.5, 0.0, &re, &im);
  EXPECT_NEAR(re, kPi / 6.0, 1e-15);
  EXPECT_NEAR(im, 0.0, 1e-15);
  pe_zatanh(0.5, 0.0, &re, &im);
  EXPECT_NEAR(re, std::atanh(0.5), 1e-15);
  EXPECT_NEAR(im, 0.0, 1e-15);
  pe_zatan(1.0, 0.0, &re, &im);
  EXPECT_NEAR(re, kPi / 4.0, 1e-15);
  EXPECT_NEAR(im, 0.0, 1e-15);
  pe_ztanh(0.3, 0.2, &re, &im);
  EXPECT_NEAR(re, std::sinh(0.6) / (std::cosh(0.6) + std::cos(0.4)), 1e-15);
  EXPECT_NEAR(im, std::sin(0.4) / (std::cosh(0.6) + std::cos(0.4)), 1e-15);
  pe_zdiv(1.0, 2.0, 3.0, -1.0, &re, &im);
  EXPECT_NEAR(re, 0.1, 1e-15);
  EXPECT_NEAR(im, 0.7, 1e-15);
  // Out-pointers may alias the inputs' storage.
  double x = 2.0, y = 1.0;
  pe_zmul(x, y, x, y, &x, &y);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 4.0);

  pe_dcomp_t z = pe_dcomp_div({1.0, 0.0}, {0.0, 1.0});
  EXPECT_EQ(z.re, 0.0);
  EXPECT_EQ(z.im, -1.0);
  z = pe_dcomp_inv({0.0, 2.0});
  EXPECT_EQ(z.im, -0.5);
  EXPECT_DOUBLE_EQ(pe_dcomp_arg({-1.0, 0.0}), kPi);
  z = pe_dcomp_sqrt({0.0, 0.0});
  EXPECT_EQ(z.re, 0.0);
  EXPECT_EQ(z.im, 0.0);
  z = pe_dcomp_asin({0.3, 0.0});
  EXPECT_NEAR(z.re, std::asin(0.3), 1e-15);
  EXPECT_NEAR(z.im, 0.0, 1e-15);
  z = pe_dcomp_atanh({0.3, 0.0});
  EXPECT_NEAR(z.re, std::atanh(0.3), 1e-15);
  EXPECT_NEAR(z.im, 0.0, 1e-15);
  z = pe_dcomp_tanh(pe_dcomp_atanh({0.2, 0.4}));
  EXPECT_NEAR(z.re, 0.2, 1e-15);
  EXPECT_NEAR(z.im, 0.4, 1e-15);
  EXPECT_TRUE(std::isfinite(pe_dcomp_abs({1e300, 1e300})));
}

double cos_minus_half(double x, void *) { return std::cos(x) - 0.5; }
double zero_at_start(double x, void *) { return x; }
double zero_at_both_ends(double x, void *) { return x * (x - kHalfPi); }
double always_nan(double, void *) { return kNan; }
double no_sign_change(double x, void *calls) {
  ++*static_cast<int *>(calls);
  return 1.0 + x * x;
}

TEST(Root_finder, finds_the_root_and_always_ends) {
  EXPECT_NEAR(pe_zeroin(nullptr, cos_minus_half), kPi / 3.0, 1e-14);
  EXPECT_EQ(pe_zeroin(nullptr, zero_at_start), 0.0);
  EXPECT_EQ(pe_zeroin(nullptr, zero_at_both_ends), kHalfPi);
  EXPECT_TRUE(std::isnan(pe_zeroin(nullptr, always_nan)));
  int calls = 0;
  double r = pe_zeroin(&calls, no_sign_change);
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, kHalfPi);
  EXPECT_LT(calls, 1000);
}

TEST(Plane_geometry, orientation_and_collinear_kinds) {
  struct Case {
    double x2, y2, x3, y3;
    int orientation, kind;
  } cases[] = {
      {1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, -1, 0}, {1, 0, 2, 0, 0, 4},
      {2, 0, 1, 0, 0, 3}, {-1, 0, 1, 0, 0, 5}, {0, 0, 0, 0, 0, 6},
  };
  for (const Case &c : cases) {
    int o = 9, k = 9;
    pe_is_ccw(0, 0, c.x2, c.y2, c.x3, c.y3, &o, &k);
    EXPECT_EQ(o, c.orientation) << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
    EXPECT_EQ(k, c.kind) << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
  }
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 4, 0, 0, 4, 1, 1), 1);
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 4, 0, 0, 4, 2, 0), 1);  // on an edge
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 4, 0, 0, 4, 0, 4), 1);  // at a vertex
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 0, 4, 4, 0, 1, 1), 1);  // clockwise
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 4, 0, 0, 4, 3, 3), 0);
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 1, 0, 2, 0, 1.5, 0), 1);
  EXPECT_EQ(pe_is_point_in_triangle(0, 0, 1, 0, 2, 0, 3, 0), 0);
}

TEST(Space_geometry, vectors_and_planes) {
  double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, out[3] = {7, 7, 7};
  pe_vector3d_cross_product(a, b, out);
  EXPECT_EQ(out[2], 1.0);
  double untouched[3] = {7, 7, 7};
  pe_vector3d_cross_product(a, nullptr, untouched);
  EXPECT_EQ(untouched[0], 7.0);
  EXPECT_EQ(pe_vector3d_dot_product(a, nullptr), 0.0);
  EXPECT_EQ(pe_vector3d_magnitude(nullptr), 0.0);
  double v[3] = {2, 3, 6};
  EXPECT_DOUBLE_EQ(pe_vector3d_magnitude(v), 7.0);
  double plane[4];
  pe_plane_equation_coefficients(a, b, c, plane, 1, 1);
  EXPECT_NEAR(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2], 1.0, 1e-15);
  EXPECT_LT(plane[3], 0.0);
  pe_plane_equation_coefficients(a, b, c, plane, 1, -1);
  EXPECT_GT(plane[3], 0.0);
}

TEST(Coordinate_extent, covers_every_pair) {
  double pts[3][2] = {{1, 5}, {-2, 7}, {3, -1}};
  double lo[2], hi[2];
  pe_xyminmax_from_coordarray(pts, 3, lo, hi);
  EXPECT_EQ(lo[0], -2.0);
  EXPECT_EQ(lo[1], -1.0);
  EXPECT_EQ(hi[0], 3.0);
  EXPECT_EQ(hi[1], 7.0);
  pe_xyminmax_from_coordarray(pts, 0, lo, hi);
  EXPECT_EQ(lo[0], 0.0);
  EXPECT_EQ(hi[1], 0.0);
}

}  // namespace
