// The geodesic against GeographicLib's GeodSolve (tests/data/geodesic_reference.csv)
// and the special cases of the inverse and direct problems.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../math/csv_fixture.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "internal/numerics.h"

namespace {

// Checks the ellipsoid's inverse problem (two points to distance and azimuths) and direct problem
// (start, azimuth and distance to end point). Reference rows test both, and each inverse result
// with a usable start is also fed to the direct solver, which must land on the second point. The
// other tests cover a known survey line and the degenerate inputs, often by demanding the exact
// result of a simpler line function. The engine takes longitude before latitude, in radians, while
// the reference rows hold degrees with latitude first.
const double kPi = 3.141592653589793;
const double kDeg = kPi / 180.0;
const double kA = 6378137.0;
// First eccentricity squared from the flattening f = 1 / 298.257223563, as (2 - f) * f, about
// 0.00669438.
const double kE2 = (2 - 1 / 298.257223563) / 298.257223563;

// Size of the difference on the circle, so that angles either side of the cut compare as close:
// 179.9 and -179.9 differ by 359.8, which folds to -0.2 and returns 0.2. fmod leaves less than a
// full turn, hence one fold is enough.
double angle_diff_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return std::fabs(d);
}

TEST(Geodesic, agrees_with_the_reference_inverse_and_direct) {
  pe_test::Csv_table t = pe_test::read_csv("geodesic_reference.csv");
  // Without this an empty or truncated table would skip the loop and its checks.
  ASSERT_GT(t.rows.size(), 200u);
  std::map<std::string, int> kinds;
  for (const auto &r : t.rows) {
    std::string problem = r[0], kind = r[1];
    double v[7];
    // Seven numbers are read from rows of either problem; a direct row uses just the first six.
    for (int i = 0; i < 7; ++i) v[i] = pe_test::to_double(r[2 + i]);
    if (problem == "inverse") {
      double lat1 = v[0], lon1 = v[1], lat2 = v[2], lon2 = v[3];
      double azi1 = v[4], azi2 = v[5], s12 = v[6];
      double s, a1, a2;
      pe_geodesic_distance(kA, kE2, lon1 * kDeg, lat1 * kDeg, lon2 * kDeg, lat2 * kDeg, &s, &a1, &a2);
      // 0.1 mm for ordinary lines; nearly antipodal ones within 5 mm.
      double tol = kind == "antipodal" ? 5e-3 : 1e-4;
      EXPECT_NEAR(s, s12, tol) << kind << " " << lat1 << " " << lon1 << " " << lat2 << " " << lon2;
      // At a pole the azimuth depends on the longitude chosen for it, and on a very short line
      // rounding swamps the direction.
      bool azimuth_defined = std::fabs(lat1) < 90.0 && std::fabs(lat2) < 90.0 && s12 > 1.0;
      if (azimuth_defined && kind != "meridian") {
        double atol = kind == "antipodal" ? 1e-3 : 1e-7;
        EXPECT_LT(angle_diff_deg(a1 / kDeg, azi1), atol)
            << kind << " " << lat1 << " " << lon1 << " " << lat2 << " " << lon2;
        // a2 points from point 2 back to point 1, whereas the reference gives the forward heading
        // there, so half a turn is added.
        EXPECT_LT(angle_diff_deg(a2 / kDeg, azi2 + 180.0), atol) << kind << " " << lat1 << " " << lon1;
      }
      // The direct problem with the returned distance and azimuth lands on point 2.
      if (std::fabs(lat1) < 90.0 && s12 > 0.0) {
        double l2, p2;
        pe_geodesic_coordinate(kA, kE2, lon1 * kDeg, lat1 * kDeg, s, a1, &l2, &p2);
        double north = (p2 - lat2 * kDeg) * kA;
        // The cosine turns the longitude error into metres on the ground, so a large longitude
        // difference close to a pole counts for little.
        double east = angle_diff_deg(l2 / kDeg, lon2) * kDeg * kA * std::cos(lat2 * kDeg);
        EXPECT_LT(std::hypot(north, east), 2e-3)
            << kind << " " << lat1 << " " << lon1 << " " << lat2 << " " << lon2;
      }
    } else {
      double lat1 = v[0], lon1 = v[1], azi1 = v[2], s12 = v[3], lat2 = v[4], lon2 = v[5];
      double l2, p2;
      pe_geodesic_coordinate(kA, kE2, lon1 * kDeg, lat1 * kDeg, s12, azi1 * kDeg, &l2, &p2);
      double north = (p2 / kDeg - lat2) * kDeg * kA;
      double east = angle_diff_deg(l2 / kDeg, lon2) * kDeg * kA * std::cos(lat2 * kDeg);
      EXPECT_LT(std::hypot(north, east), 1e-3) << lat1 << " " << lon1 << " " << azi1 << " " << s12;
    }
    ++kinds[kind];
  }
  EXPECT_EQ(kinds.size(), 8u);
}

TEST(Geodesic, flinders_peak_to_buninyong) {
  double f = 1 / 298.257222101, e2 = (2 - f) * f;
  // Minutes and seconds are added to the degrees, so a southern latitude is negated outside the
  // call, not through d.
  auto dms = [](double d, double m, double s) { return (d + m / 60 + s / 3600) * kDeg; };
  double s, a1, a2;
  pe_geodesic_distance(kA, e2, dms(144, 25, 29.52440), -dms(37, 57, 3.72030), dms(143, 55, 35.38390),
                       -dms(37, 39, 10.15610), &s, &a1, &a2);
  EXPECT_NEAR(s, 54972.271, 5e-4);
  EXPECT_NEAR(a1, -dms(53, 7, 54.63), 0.005 / 3600 * kDeg);
  EXPECT_NEAR(a2, dms(127, 10, 25.07), 0.005 / 3600 * kDeg);
}

TEST(Geodesic, coincident_polar_and_antipodal_special_cases) {
  double s = 1, a1 = 1, a2 = 1;
  pe_geodesic_distance(kA, kE2, 0.3, 0.4, 0.3, 0.4, &s, &a1, &a2);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(a1, 0.0);
  pe_geodesic_distance(kA, kE2, 0.3, kPi / 2, -2.0, kPi / 2, &s, &a1, &a2);
  EXPECT_EQ(s, 0.0);
  pe_geodesic_distance(kA, kE2, 0.0, kPi / 2, 0.7, -kPi / 2, &s, &a1, &a2);
  // Pole to pole is two meridian quadrants whatever the longitudes.
  EXPECT_NEAR(s, 20003931.4586, 1e-4);
  EXPECT_DOUBLE_EQ(a1, pe_delta(kPi - 0.7));
  EXPECT_DOUBLE_EQ(a2, 0.7);
  pe_geodesic_distance(kA, kE2, 0.0, 0.0, kPi, 0.0, &s, &a1, &a2);
  // The way over the pole, about 20003.9 km, beats the half equator, pi * kA or about 20037.5 km,
  // so both azimuths are due north.
  EXPECT_EQ(s, 2 * pe_q90(kA, kE2));
  EXPECT_EQ(a1, 0.0);
  EXPECT_EQ(a2, 0.0);
  // Along one meridian the geodesic is the meridian ellipse.
  double g;
  pe_geodesic_distance(kA, kE2, 0.2, 0.1, 0.2, 0.9, &s, nullptr, nullptr);
  pe_great_elliptic_distance(kA, kE2, 0.2, 0.1, 0.2, 0.9, &g, nullptr, nullptr);
  EXPECT_EQ(s, g);
  EXPECT_NEAR(s, pe_q(kA, kE2, 0.9) - pe_q(kA, kE2, 0.1), 1e-8);
  // Two points on the equator take the Vincenty formulas without dividing by zero.
  pe_geodesic_distance(kA, kE2, 0.0, 0.0, 1.0, 0.0, &s, &a1, &a2);
  // The equator is a circle of radius kA, so one radian along it measures kA metres.
  EXPECT_NEAR(s, kA * 1.0, 1e-6);
  EXPECT_NEAR(a1, kPi / 2, 1e-12);
}

TEST(Geodesic, sphere_is_the_great_circle) {
  double s, a1, a2, gs, g1, g2;
  pe_geodesic_distance(6371000.0, 0.0, 0.1, 0.2, 1.3, -0.4, &s, &a1, &a2);
  pe_great_circle_distance(6371000.0, 0.1, 0.2, 1.3, -0.4, &gs, &g1, &g2);
  // With zero eccentricity the results must equal the great circle's to the last bit, so no
  // tolerance is given.
  EXPECT_EQ(s, gs);
  EXPECT_EQ(a1, g1);
  EXPECT_EQ(a2, g2);
  double l, p, gl, gp;
  pe_geodesic_coordinate(6371000.0, 0.0, 0.1, 0.2, 5e6, 1.0, &l, &p);
  pe_great_circle_coordinate(6371000.0, 0.1, 0.2, 5e6, 1.0, &gl, &gp);
  EXPECT_EQ(l, gl);
  EXPECT_EQ(p, gp);
}

TEST(Geodesic, direct_special_cases_and_bounded_loops) {
  double l, p;
  pe_geodesic_coordinate(kA, kE2, 3.5, 0.4, 0.0, 1.0, &l, &p);
  // Zero distance returns the start with its longitude folded: 3.5 becomes 3.5 - 2 pi, about
  // -2.783.
  EXPECT_DOUBLE_EQ(l, pe_delta(3.5));
  EXPECT_DOUBLE_EQ(p, 0.4);
  double gl, gp;
  pe_geodesic_coordinate(kA, kE2, 0.2, kPi / 2, 1e6, 0.5, &l, &p);
  pe_great_elliptic_coordinate(kA, kE2, 0.2, kPi / 2, 1e6, 0.5, &gl, &gp);
  EXPECT_EQ(l, gl);
  EXPECT_EQ(p, gp);
  // Non-finite input ends every iteration and gives NaN.
  double s = 0, a1 = 0;
  pe_geodesic_distance(kA, kE2, NAN, 0.1, 0.2, 0.3, &s, &a1, nullptr);
  EXPECT_TRUE(std::isnan(s));
  pe_geodesic_coordinate(kA, kE2, 0.1, 0.2, INFINITY, 1.0, &l, &p);
  // One non-finite coordinate is enough to pass here.
  EXPECT_FALSE(std::isfinite(l) && std::isfinite(p));
  pe_geodesic_coordinate(kA, kE2, 0.1, 0.2, NAN, 1.0, &l, &p);
  EXPECT_TRUE(std::isnan(p));
}

}  // namespace
