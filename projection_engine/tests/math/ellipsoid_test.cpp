// Tests of the ellipsoid quantities and auxiliary latitudes: the series
// against the closed forms, round trips in both branches, the meridian arc and
// the equivalent spheres against known values, and the Cartesian conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"

namespace {

// Checks the conversions between geodetic and auxiliary latitudes, and the radii, arcs, areas and
// Cartesian conversions around them, against closed forms, known constants and their own inverses.
// The squared eccentricity passed in decides which branch a test reaches: kWgs84E2 takes the
// series, kBigE2 the closed forms, zero the sphere. The local helpers supply reference values, and
// a table of forward and reverse functions lets the same checks run over each kind of latitude.
// The tests share only constants, so they can run in any order.
const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kA = 6378137.0;
const double kWgs84E2 = 0.006694379990141317;
const double kBigE2 = 0.01;  // above the series threshold: closed forms run

using Convert = double (*)(double, double);

// Both functions take the squared eccentricity first and the angle second, in radians; a pair
// added to the table is picked up by the pole, sphere and round-trip checks.
struct Pair {
  const char *name;
  Convert forward, reverse;
};

const Pair kPairs[] = {
    {"conformal", pe_phi_to_chi, pe_chi_to_phi},
    {"authalic", pe_phi_to_beta, pe_beta_to_phi},
    {"rectifying", pe_phi_to_mu, pe_mu_to_phi},
};

// Closed forms, written out here independently of the engine.
double conformal_exact(double e2, double phi) {
  // At the equator the tangent and the power are both 1, so the result is 2 atan(1) - pi/2 = 0.
  double e = std::sqrt(e2), s = std::sin(phi);
  return 2.0 * std::atan(std::tan(kPi / 4 + phi / 2) * std::pow((1 - e * s) / (1 + e * s), e / 2)) - kHalfPi;
}
// sin(beta): the arc sine itself is ill-conditioned near the poles.
double authalic_sine(double e2, double phi) {
  // Needs e2 above zero, since the logarithm is divided by 2e. Dividing by q(1) scales the result
  // to 1 at the pole.
  double e = std::sqrt(e2), s = std::sin(phi);
  auto q = [e, e2](double sn) {
    return sn / (1 - e2 * sn * sn) - std::log((1 - e * sn) / (1 + e * sn)) / (2 * e);
  };
  return q(s) / q(1.0);
}
// The integral takes the angle first and e2 as its parameter, the reverse of the conversions'
// argument order. The second term vanishes at the equator and, to rounding, at the pole, where the
// arc is a times the complete integral.
double meridian_exact(double a, double e2, double phi) {
  return a * (pe_iellint2amp(phi, e2) - e2 * std::sin(phi) * std::cos(phi) / pe_w(e2, phi));
}

TEST(Latitude_conversions, leave_zero_poles_and_spheres_unchanged) {
  double near_pole = kHalfPi - 1e-9;
  for (const Pair &p : kPairs) {
    for (double e2 : {kWgs84E2, kBigE2}) {
      EXPECT_EQ(p.forward(e2, 0.0), 0.0) << p.name;
      EXPECT_EQ(p.reverse(e2, 0.0), 0.0) << p.name;
      EXPECT_EQ(p.forward(e2, kHalfPi), kHalfPi) << p.name;
      EXPECT_EQ(p.reverse(e2, -kHalfPi), -kHalfPi) << p.name;
      // One double short of the pole still counts as the pole and comes back unchanged.
      EXPECT_EQ(p.forward(e2, std::nextafter(kHalfPi, 0.0)), std::nextafter(kHalfPi, 0.0)) << p.name;
      // Bounds that snapping: at 1e-9 from the pole the conversion moves the angle by roughly e2
      // times 1e-9, about 7e-12, far more than the 2.2e-16 between doubles there.
      EXPECT_NE(p.forward(e2, near_pole), near_pole) << p.name;
    }
    EXPECT_EQ(p.forward(0.0, 0.7), 0.7) << p.name;
    EXPECT_EQ(p.reverse(0.0, 0.7), 0.7) << p.name;
    EXPECT_TRUE(std::isnan(p.forward(kWgs84E2, std::nan(""))));
    EXPECT_TRUE(std::isnan(p.reverse(kBigE2, std::nan(""))));
  }
}

TEST(Latitude_conversions, series_agree_with_the_closed_forms) {
  for (double deg = -89.5; deg <= 89.5; deg += 3.5) {
    double phi = deg * kPi / 180.0;
    EXPECT_NEAR(pe_phi_to_chi(kWgs84E2, phi), conformal_exact(kWgs84E2, phi), 2e-15) << deg;
    EXPECT_NEAR(std::sin(pe_phi_to_beta(kWgs84E2, phi)), authalic_sine(kWgs84E2, phi), 2e-15) << deg;
    // An arc near 1e7 held to 2e-8 is the same relative 2e-15 as the angles above.
    EXPECT_NEAR(pe_q(kA, kWgs84E2, phi), meridian_exact(kA, kWgs84E2, phi), 2e-8) << deg;
    // The rectifying latitude is the arc divided by the rectifying radius, so their product must
    // give the arc back.
    EXPECT_NEAR(pe_phi_to_mu(kWgs84E2, phi) * pe_rect_r(kA, kWgs84E2), meridian_exact(kA, kWgs84E2, phi),
                2e-8)
        << deg;
  }
}

TEST(Latitude_conversions, round_trip_in_both_branches) {
  for (const Pair &p : kPairs) {
    for (double e2 : {kWgs84E2, kBigE2, 0.08}) {
      // The steps run from -89.9 through -85.8 to 86.4, so only the first one gets the looser
      // tolerance.
      for (double deg = -89.9; deg <= 89.9; deg += 4.1) {
        double phi = deg * kPi / 180.0;
        // Within a degree of a pole the authalic arc sine loses digits.
        double tol = std::fabs(deg) > 89.0 ? 2e-13 : 1e-14;
        EXPECT_NEAR(p.reverse(e2, p.forward(e2, phi)), phi, tol) << p.name << " e2 " << e2 << " " << deg;
      }
    }
  }
  // The closed forms are the exact ones.
  EXPECT_NEAR(pe_phi_to_chi(kBigE2, 0.8), conformal_exact(kBigE2, 0.8), 1e-15);
  EXPECT_NEAR(std::sin(pe_phi_to_beta(kBigE2, 0.8)), authalic_sine(kBigE2, 0.8), 1e-15);
}

TEST(Latitude_blocks, flags_choose_what_is_filled) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  // The fill value marks untouched slots: one still at -7 was not written by the call.
  for (double &v : block) v = -7.0;
  pe_chi_conformal_constants(kBigE2, block, 1);  // above the threshold: only the closed form
  EXPECT_EQ(block[0], -7.0);
  EXPECT_EQ(block[7], -7.0);
  // For e2 = 0.01 these slots hold e = 0.1 and e/2 = 0.05, the factors of the conformal closed
  // form.
  EXPECT_DOUBLE_EQ(block[14], 0.1);
  EXPECT_DOUBLE_EQ(block[15], 0.05);
  for (double &v : block) v = -7.0;
  pe_beta_authalic_constants(kWgs84E2, block, 1);  // below: only the forward series
  EXPECT_NE(block[0], -7.0);
  EXPECT_EQ(block[7], -7.0);
  EXPECT_EQ(block[14], -7.0);
  for (double &v : block) v = -7.0;
  // Flag 0 fills both series and the closed-form slots even below the threshold. From slot 14 on
  // the meaning depends on the kind of latitude: slot 15 is e/2 for the conformal block but the
  // complete integral here.
  pe_mu_rectifying_constants(kWgs84E2, block, 0);  // everything
  EXPECT_NE(block[0], -7.0);
  EXPECT_NE(block[7], -7.0);
  EXPECT_DOUBLE_EQ(block[15], pe_ellint2(kWgs84E2));
  EXPECT_DOUBLE_EQ(block[16], 1.0 - kWgs84E2);
  // The block conversions equal the plain ones.
  double chi[PE_LATITUDE_BLOCK_SIZE], beta[PE_LATITUDE_BLOCK_SIZE];
  pe_chi_conformal_constants(kBigE2, chi, 0);
  pe_beta_authalic_constants(kBigE2, beta, 0);
  // Equality is exact, so preparing the constants beforehand may not change a single result.
  EXPECT_EQ(pe_phi_to_chi_wconst(kBigE2, 0.6, chi), pe_phi_to_chi(kBigE2, 0.6));
  EXPECT_EQ(pe_beta_to_phi_wconst(kBigE2, 0.6, beta), pe_beta_to_phi(kBigE2, 0.6));
}

// The forwards' sine-based forms against the auxiliary latitudes they stand
// for, to the last places, over every latitude short of the poles, on an
// Earth ellipsoid (eccentricity series) and beyond it (atanh itself).
TEST(Latitude_from_sine, agrees_with_the_auxiliary_latitudes) {
  for (double e2 : {kWgs84E2, kBigE2, 0.05}) {
    SCOPED_TRACE(e2);
    const double authalic = pe_authalic_sine_constant(e2);
    // An integer counter keeps the steps from drifting. They go from -89.99 to 89.98 degrees and
    // miss zero, which is checked separately below.
    for (int i = -8999; i <= 8999; i += 7) {
      const double phi = i * 0.01 * kPi / 180;
      SCOPED_TRACE(phi);
      const double s = std::sin(phi), c = std::cos(phi);
      EXPECT_NEAR(pe_authalic_sine(e2, s, authalic), std::sin(pe_phi_to_beta(e2, phi)), 2e-15);
      // Through chi the tangent loses digits as cos phi falls (chi's last
      // place over cos chi): the reference's own error bounds the check.
      const double chi = pe_phi_to_chi(e2, phi);
      // At 89.99 degrees the cosine is about 1.75e-4, which widens the tolerance from 4e-15 to
      // about 2.3e-11.
      const double tolerance = 4e-15 / c;
      EXPECT_NEAR(pe_isometric_latitude(e2, s, c), std::log(std::tan(kPi / 4 + chi / 2)), tolerance);
      const double t = std::tan(kPi / 4 - chi / 2);
      // This tangent is exp of minus the isometric latitude, from near 0 in the north to about
      // 11500 in the south, so the tolerance is scaled by it.
      EXPECT_NEAR(pe_conformal_cotangent_half(e2, s, c), t, tolerance * t);
    }
    EXPECT_EQ(pe_authalic_sine(e2, 1.0, authalic), 1.0);
    EXPECT_EQ(pe_authalic_sine(e2, -1.0, authalic), -1.0);
    EXPECT_EQ(pe_authalic_sine(e2, 0.0, authalic), 0.0);
    EXPECT_EQ(pe_isometric_latitude(e2, 0.0, 1.0), 0.0);
    EXPECT_TRUE(std::isnan(pe_isometric_latitude(e2, std::nan(""), std::nan(""))));
  }
}

TEST(Meridian_arc_and_spheres, match_known_values) {
  EXPECT_NEAR(pe_q90(kA, kWgs84E2), 10001965.7293127, 1e-6);
  EXPECT_NEAR(pe_q90(kA, kBigE2), meridian_exact(kA, kBigE2, kHalfPi), 1e-7);
  EXPECT_NEAR(pe_auth_r(kA, kWgs84E2), 6371007.180918, 1e-5);
  EXPECT_NEAR(pe_rect_r(kA, kWgs84E2), 6367449.1458234, 1e-5);
  EXPECT_EQ(pe_auth_r(kA, 0.0), kA);
  EXPECT_EQ(pe_rect_r(kA, 0.0), kA);
  EXPECT_DOUBLE_EQ(pe_q(kA, 0.0, 0.6), kA * 0.6);
  EXPECT_DOUBLE_EQ(pe_q90(kA, 0.0), kA * kHalfPi);
  EXPECT_NEAR(pe_q(kA, kBigE2, -0.6), -meridian_exact(kA, kBigE2, 0.6), 1e-7);
  EXPECT_DOUBLE_EQ(pe_n(kA, kWgs84E2, 0.0), kA);
  EXPECT_DOUBLE_EQ(pe_m(kA, kWgs84E2, 0.0), kA * (1 - kWgs84E2));
  // At the pole both radii of curvature equal a / sqrt(1 - e2).
  EXPECT_DOUBLE_EQ(pe_m(kA, kWgs84E2, kHalfPi), pe_n(kA, kWgs84E2, kHalfPi));
}

TEST(Parametric_and_geocentric, fold_and_invert) {
  // Angles past a pole fold back: 100 degrees gives the value of 80, and -100 its negative.
  EXPECT_NEAR(pe_phi_to_eta(kWgs84E2, 100.0 * kPi / 180.0), pe_phi_to_eta(kWgs84E2, 80.0 * kPi / 180.0),
              1e-15);
  EXPECT_NEAR(pe_phi_to_eta(kWgs84E2, -100.0 * kPi / 180.0), -pe_phi_to_eta(kWgs84E2, 80.0 * kPi / 180.0),
              1e-15);
  EXPECT_EQ(pe_phi_to_eta(kWgs84E2, kHalfPi), kHalfPi);
  for (double phi : {-1.4, -0.3, 0.2, 1.1}) {
    EXPECT_NEAR(pe_eta_to_phi(kWgs84E2, pe_phi_to_eta(kWgs84E2, phi)), phi, 1e-15);
    EXPECT_NEAR(pe_phig_to_phi(kWgs84E2, pe_phi_to_phig(kWgs84E2, phi)), phi, 1e-15);
    // The strict comparison holds only away from the equator and the poles, where the two
    // latitudes coincide.
    EXPECT_LT(std::fabs(pe_phi_to_phig(kWgs84E2, phi)), std::fabs(phi));
  }
}

TEST(Cartesian_conversion, round_trips_at_all_heights) {
  double b = kA * std::sqrt(1 - kWgs84E2);
  for (double h : {-1000.0, 0.0, 5000.0, 400000.0, 1e6}) {
    for (double deg = -90.0; deg <= 90.0; deg += 7.5) {
      // The longitude runs from -190 to 224 degrees, so the result is compared with the folded
      // angle: 224 comes back as -136.
      double phi = deg * kPi / 180.0, lam = (deg * 2.3 + 17.0) * kPi / 180.0;
      double x, y, z, p2, l2, h2;
      pe_curv_to_cart(kA, kWgs84E2, phi, lam, h, &x, &y, &z);
      pe_cart_to_curv(kA, kWgs84E2, x, y, z, &p2, &l2, &h2);
      // Multiplying by the semi-major axis turns the angle's error into a length; 1e-8 is about
      // 1.6e-15 radians.
      EXPECT_NEAR(p2 * kA, phi * kA, 1e-8) << deg << " " << h;
      EXPECT_NEAR(h2, h, 1e-8) << deg << " " << h;
      // Longitude is indeterminate at a pole.
      if (std::fabs(deg) < 90.0) {
        EXPECT_NEAR(l2, pe_delta(lam), 1e-15) << deg;
      }
    }
  }
  double phi, lam, h;
  // The centre has no unique latitude; the convention is the north pole, longitude 0 and a height
  // of minus the polar semi-axis.
  pe_cart_to_curv(kA, kWgs84E2, 0.0, 0.0, 0.0, &phi, &lam, &h);
  EXPECT_EQ(phi, kHalfPi);
  EXPECT_EQ(lam, 0.0);
  EXPECT_DOUBLE_EQ(h, -b);
  pe_cart_to_curv(kA, kWgs84E2, 0.0, 0.0, -b - 10.0, &phi, &lam, &h);
  EXPECT_EQ(phi, -kHalfPi);
  EXPECT_NEAR(h, 10.0, 1e-9);
  double x, y, z;
  pe_curv_to_cart(kA, kWgs84E2, kHalfPi, 0.0, 0.0, &x, &y, &z);
  EXPECT_DOUBLE_EQ(z, b);
}

TEST(Band_area, is_symmetric_and_sums_to_the_globe) {
  double r = pe_auth_r(kA, kWgs84E2);
  // The total is about 5.1e14, so a tolerance of 1 is a relative 2e-15.
  EXPECT_NEAR(pe_lune_surface_area(kA, kWgs84E2, -kHalfPi, kHalfPi, 2 * kPi), 4 * kPi * r * r, 1.0);
  double a1 = pe_lune_surface_area(kA, kWgs84E2, 0.2, 0.9, 0.5);
  // Swapping the latitudes and negating the longitude difference each flip the sign, and the two
  // cancel.
  EXPECT_DOUBLE_EQ(a1, pe_lune_surface_area(kA, kWgs84E2, 0.9, 0.2, -0.5));
  EXPECT_GT(a1, 0.0);
}

}  // namespace
