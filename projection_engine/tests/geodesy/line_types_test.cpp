// Great circle and great ellipse, normal section, loxodrome (against
// GeographicLib's RhumbSolve), line-type dispatch and densification.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../math/csv_fixture.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "internal/numerics.h"

namespace {

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180.0;
const double kA = 6378137.0;
const double kE2 = (2 - 1 / 298.257223563) / 298.257223563;

TEST(Great_circle, special_cases) {
  double s, a1, a2;
  pe_great_circle_distance(1.0, 0.0, 0.0, kPi, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi);
  EXPECT_EQ(a1, 0.0);
  EXPECT_EQ(a2, 0.0);
  pe_great_circle_distance(1.0, 0.0, 0.0, kPi / 2, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi / 2);
  EXPECT_DOUBLE_EQ(a1, kPi / 2);
  EXPECT_DOUBLE_EQ(a2, -kPi / 2);
  // From the north pole over a half circle, and just short of it.
  for (double d : {kPi, kPi - 1e-9}) {
    double l, p;
    pe_great_circle_coordinate(1.0, 0.0, kPi / 2, d, 0.7, &l, &p);
    EXPECT_NEAR(p, -kPi / 2, 1e-8);
    EXPECT_NEAR(l, pe_delta(kPi - 0.7), 1e-8);
  }
  // Direct and inverse agree.
  double l, p;
  pe_great_circle_coordinate(6371000.0, 0.3, 0.5, 4e6, -2.0, &l, &p);
  pe_great_circle_distance(6371000.0, 0.3, 0.5, l, p, &s, &a1, nullptr);
  EXPECT_NEAR(s, 4e6, 1e-6);
  EXPECT_NEAR(a1, -2.0, 1e-12);
}

TEST(Great_circle, meridian_and_equator_crossings) {
  double px, d, az, back;
  pe_great_circle_longitude_intersect(1.0, 0.0, 0.3, 0.8, 0.0, &px, &d, &az, &back);
  EXPECT_EQ(px, 0.3);
  EXPECT_EQ(d, 0.0);
  pe_great_circle_longitude_intersect(1.0, 0.0, 0.3, 0.8, 0.5, &px, &d, &az, &back);
  double l, p;
  pe_great_circle_coordinate(1.0, 0.0, 0.3, d, az, &l, &p);
  EXPECT_NEAR(l, 0.5, 1e-12);
  EXPECT_NEAR(p, px, 1e-12);
  double lx;
  pe_great_circle_equator_intersect(1.0, 0.2, 0.6, 0.9, &lx, &d, &az, &back);
  pe_great_circle_coordinate(1.0, 0.2, 0.6, d, az, &l, &p);
  EXPECT_NEAR(p, 0.0, 1e-12);
  EXPECT_NEAR(l, lx, 1e-12);
}

TEST(Great_ellipse, meridians_poles_and_the_sphere) {
  double s;
  pe_great_elliptic_distance(kA, kE2, 0.4, -0.3, 0.4, 1.2, &s, nullptr, nullptr);
  EXPECT_NEAR(s, pe_q(kA, kE2, 1.2) - pe_q(kA, kE2, -0.3), 1e-7);
  // From the north pole over three quarter meridians: past the south pole onto the equator.
  double l, p;
  pe_great_elliptic_coordinate(kA, kE2, 0.0, kPi / 2, 3 * pe_q90(kA, kE2), 0.5, &l, &p);
  EXPECT_NEAR(p, 0.0, 1e-12);
  EXPECT_NEAR(l, pe_delta(pe_delta(kPi - 0.5) + kPi), 1e-12);
  double a, b, c, d;
  pe_great_elliptic_distance(6371000.0, 0.0, 0.1, 0.2, 1.0, 0.5, &a, &b, nullptr);
  pe_great_circle_distance(6371000.0, 0.1, 0.2, 1.0, 0.5, &c, &d, nullptr);
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
}

TEST(Great_ellipse, equator_points_either_side_of_a_node_add_their_arcs) {
  // Longitudes 80 and 100 degrees straddle the node at 90: the arc is 20 degrees of equator.
  double s, a1, a2;
  pe_great_elliptic_distance(kA, kE2, 80 * kDeg, 0.0, 100 * kDeg, 0.0, &s, &a1, &a2);
  EXPECT_NEAR(s, kA * 20 * kDeg, 1e-6);
  EXPECT_NEAR(a1, kPi / 2, 1e-12);
  pe_great_elliptic_distance(kA, kE2, 100 * kDeg, 0.0, 80 * kDeg, 0.0, &s, &a1, &a2);
  EXPECT_NEAR(s, kA * 20 * kDeg, 1e-6);
  EXPECT_NEAR(a1, -kPi / 2, 1e-12);
}

TEST(Great_ellipse, direct_and_inverse_agree_for_oblique_lines) {
  const double cases[][4] = {{10, 20, 50, 60}, {-30, -40, 45, 100}, {0, 0, 30, 40}, {5, -3, -60, 170}};
  for (const auto &c : cases) {
    double s, a1;
    pe_great_elliptic_distance(kA, kE2, c[1] * kDeg, c[0] * kDeg, c[3] * kDeg, c[2] * kDeg, &s, &a1, nullptr);
    double l, p;
    pe_great_elliptic_coordinate(kA, kE2, c[1] * kDeg, c[0] * kDeg, s, a1, &l, &p);
    EXPECT_NEAR(p, c[2] * kDeg, 1e-9) << c[0] << " " << c[1];
    EXPECT_NEAR(pe_delta(l - c[3] * kDeg), 0.0, 1e-9) << c[0] << " " << c[1];
    // A great ellipse is never shorter than the geodesic, and close to it.
    double g;
    pe_geodesic_distance(kA, kE2, c[1] * kDeg, c[0] * kDeg, c[3] * kDeg, c[2] * kDeg, &g, nullptr, nullptr);
    EXPECT_GE(s, g - 1e-6);
    EXPECT_LT(s - g, 0.002 * g);
  }
}

TEST(Normal_section, reaches_the_second_point_and_is_close_to_the_geodesic) {
  const double cases[][4] = {{40, -100, 42, -95}, {-33, 151, -37, 145}, {60, 10, 61, 12.5}, {10, 10, 30, 30}};
  for (const auto &c : cases) {
    double lam1 = c[1] * kDeg, phi1 = c[0] * kDeg, lam2 = c[3] * kDeg, phi2 = c[2] * kDeg;
    double s, a1, a2;
    pe_normal_section_distance(kA, kE2, lam1, phi1, lam2, phi2, &s, &a1, &a2);
    double l, p;
    pe_normal_section_coordinate(kA, kE2, lam1, phi1, s, a1, &l, &p);
    EXPECT_NEAR(p, phi2, 1e-9) << c[0];
    EXPECT_NEAR(pe_delta(l - lam2), 0.0, 1e-9) << c[0];
    double g, g1, g2;
    pe_geodesic_distance(kA, kE2, lam1, phi1, lam2, phi2, &g, &g1, &g2);
    // The normal section parts from the geodesic: in azimuth with the square of
    // the length, in length with about its fifth power (17 mm over 3000 km).
    double km = g / 1e3;
    EXPECT_NEAR(s, g, 1e-3 + 1e-12 * km * km * km) << c[0];
    EXPECT_NEAR(a1, g1, 1e-7 + 3e-11 * km * km) << c[0];
    EXPECT_NEAR(pe_delta(a2 - g2), 0.0, 1e-7 + 3e-11 * km * km) << c[0];
  }
  // Starts on the equator, at a pole or along a meridian are great ellipses.
  double s, g;
  pe_normal_section_distance(kA, kE2, 0.1, 0.0, 0.5, 0.3, &s, nullptr, nullptr);
  pe_great_elliptic_distance(kA, kE2, 0.1, 0.0, 0.5, 0.3, &g, nullptr, nullptr);
  EXPECT_EQ(s, g);
  pe_normal_section_distance(kA, kE2, 0.1, 0.4, 0.1, 0.9, &s, nullptr, nullptr);
  pe_great_elliptic_distance(kA, kE2, 0.1, 0.4, 0.1, 0.9, &g, nullptr, nullptr);
  EXPECT_EQ(s, g);
  double l, p, gl, gp;
  pe_normal_section_coordinate(kA, kE2, 0.1, 0.4, 1e6, 0.0, &l, &p);
  pe_great_elliptic_coordinate(kA, kE2, 0.1, 0.4, 1e6, 0.0, &gl, &gp);
  EXPECT_EQ(l, gl);
  EXPECT_EQ(p, gp);
}

TEST(Loxodrome, agrees_with_the_reference) {
  pe_test::Csv_table t = pe_test::read_csv("rhumb_reference.csv");
  ASSERT_GT(t.rows.size(), 40u);
  for (const auto &r : t.rows) {
    double lat1 = pe_test::to_double(r[1]), lon1 = pe_test::to_double(r[2]);
    double lat2 = pe_test::to_double(r[3]), lon2 = pe_test::to_double(r[4]);
    double azi = pe_test::to_double(r[5]), s12 = pe_test::to_double(r[6]);
    double s, a1, a2;
    pe_loxodrome_distance(kA, kE2, lon1 * kDeg, lat1 * kDeg, lon2 * kDeg, lat2 * kDeg, &s, &a1, &a2);
    EXPECT_NEAR(s, s12, 1e-4 * std::fmax(1.0, s12 / 1e6)) << r[0] << " " << lat1 << " " << lon1;
    EXPECT_NEAR(pe_delta(a1 - azi * kDeg), 0.0, 1e-10) << r[0] << " " << lat1;
    EXPECT_NEAR(pe_delta(a2 - a1 - kPi), 0.0, 1e-12);
    double l, p;
    pe_loxodrome_coordinate(kA, kE2, lon1 * kDeg, lat1 * kDeg, s12, azi * kDeg, &l, &p);
    EXPECT_NEAR(p, lat2 * kDeg, 1e-10) << r[0] << " " << lat1;
    EXPECT_NEAR(pe_delta(l - lon2 * kDeg), 0.0, 1e-9) << r[0] << " " << lat1;
  }
}

TEST(Loxodrome, special_cases) {
  double s, a1, a2;
  pe_loxodrome_distance(1.0, 0.0, 0.0, 0.0, kPi / 2, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi / 2);
  EXPECT_DOUBLE_EQ(a1, kPi / 2);
  EXPECT_DOUBLE_EQ(a2, -kPi / 2);
  pe_loxodrome_distance(1.0, 0.0, 170 * kDeg, 0.3, -170 * kDeg, 0.3, &s, &a1, &a2);
  EXPECT_NEAR(s, std::cos(0.3) * 20 * kDeg, 1e-12);  // eastward across the antimeridian
  pe_loxodrome_distance(kA, kE2, 0.0, kPi / 2, 30 * kDeg, 0.2, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(a1, kPi - 30 * kDeg);
  pe_loxodrome_distance(kA, kE2, 0.0, -kPi / 2, 30 * kDeg, 0.2, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(a1, 30 * kDeg);
  double l, p;
  pe_loxodrome_coordinate(1.0, 0.0, 0.0, kPi / 2, 1.5 * kPi, 0.0, &l, &p);  // over the south pole
  EXPECT_NEAR(p, 0.0, 1e-12);
  EXPECT_NEAR(l, 0.0, 1e-12);
  double ln, pn;
  pe_loxodrome_coordinate(kA, kE2, 0.2, 0.5, -1e6, 0.4, &l, &p);
  pe_loxodrome_coordinate(kA, kE2, 0.2, 0.5, 1e6, 0.4 + kPi, &ln, &pn);
  EXPECT_DOUBLE_EQ(l, ln);
  EXPECT_DOUBLE_EQ(p, pn);
  pe_loxodrome_coordinate(kA, kE2, 0.2, 0.5, 1e6, kPi / 2, &l, &p);
  EXPECT_EQ(p, 0.5);
  pe_loxodrome_coordinate(kA, kE2, 0.2, -1.4, 1e7, 3.0, &l, &p);  // past the south pole, oblique
  EXPECT_LT(p, -1.57);
  EXPECT_TRUE(std::isfinite(l));
}

TEST(Densify, counts_and_spacing) {
  // Sphere of radius 1 along the equator: lengths are longitude differences.
  double pts[8][2];
  std::memset(pts, 0, sizeof pts);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.35, 0.0, pts, 0.1, 8, 0), 5);
  EXPECT_NEAR(pts[1][0], 0.1, 1e-15);
  EXPECT_NEAR(pts[3][0], 0.3, 1e-15);
  EXPECT_EQ(pts[4][0], 0.35);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.3, 0.0, pts, 0.1, 8, 0), 4);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 7.0, 0.0, 7.05, 0.0, pts, 0.1, 8, 0), 2);
  EXPECT_DOUBLE_EQ(pts[0][0], pe_delta(7.0));
  // Too small an array: the count needed, negated, and nothing written.
  double before[8][2];
  std::memcpy(before, pts, sizeof pts);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.35, 0.0, pts, 0.1, 4, 0), -5);
  EXPECT_EQ(std::memcmp(before, pts, sizeof pts), 0);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.35, 0.0, pts, 0.0, 6, 0), 6);
  EXPECT_NEAR(pts[1][0], 0.07, 1e-15);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.2, 0.1, 0.2, 0.1, pts, 0.1, 8, 0), 0);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.35, 0.0, pts, 0.1, 1, 0), 0);
  EXPECT_EQ(pe_geodetic_densify_segment(1.0, 0.0, 0.0, 0.0, 0.35, 0.0, nullptr, 0.1, 8, 0), 0);
  // Each line type places its points along its own line; type 7 is the geodesic.
  double a[5][2], b[5][2];
  EXPECT_EQ(pe_geodetic_densify_segment(kA, kE2, 0.1, 0.2, 0.9, 0.8, a, 0.0, 5, 7), 5);
  EXPECT_EQ(pe_geodesic_densify_segment(kA, kE2, 0.1, 0.2, 0.9, 0.8, b, 0.0, 5), 5);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(pe_loxodrome_densify_segment(kA, kE2, 0.1, 0.2, 0.9, 0.8, b, 0.0, 5), 5);
  EXPECT_NE(a[2][0], b[2][0]);
  double s, az;
  pe_loxodrome_distance(kA, kE2, 0.1, 0.2, b[2][0], b[2][1], &s, &az, nullptr);
  double total, az0;
  pe_loxodrome_distance(kA, kE2, 0.1, 0.2, 0.9, 0.8, &total, &az0, nullptr);
  EXPECT_NEAR(s, total / 2, 1e-6);
  EXPECT_NEAR(az, az0, 1e-12);
}

TEST(Dispatch, reaches_each_line_type) {
  typedef void (*Distance)(double, double, double, double, double, double, double *, double *, double *);
  Distance by_type[4] = {pe_geodesic_distance, pe_loxodrome_distance, pe_great_elliptic_distance,
                         pe_normal_section_distance};
  for (int t = 0; t < 4; ++t) {
    double s, a1, a2, r, b1, b2;
    pe_geodetic_distance(kA, kE2, 0.1, 0.2, 0.6, 0.5, &s, &a1, &a2, t);
    by_type[t](kA, kE2, 0.1, 0.2, 0.6, 0.5, &r, &b1, &b2);
    EXPECT_EQ(s, r) << t;
    EXPECT_EQ(a1, b1) << t;
  }
}

// A line set up once gives, at every distance, exactly the direct problem's
// point for its line type: starts on the ellipsoid, at a pole, on the
// equator, due north or south, with folded longitudes and azimuths, on a
// sphere; distances forward, backward, zero, beyond a turn and not finite.
TEST(Line, positions_equal_the_direct_problem_of_every_line_type) {
  struct Line_case {
    double e2, lam1, phi1, az;
  };
  const Line_case lines[] = {
      {kE2, -9.14 * kDeg, 38.72 * kDeg, 0.7},
      {kE2, 3.5, -0.4, -2.9},    // longitude beyond pi, heading south-west
      {kE2, 0.2, kPi / 2, 0.5},  // from the north pole
      {kE2, 0.3, -0.2, 0.0},     // due north
      {kE2, 0.3, 0.2, -kPi},     // due south
      {kE2, 1.0, 0.0, kPi / 2},  // along the equator
      {kE2, 1.0, 0.0, 0.4},      // from a node of the great ellipse
      {kE2, 1.0, 0.0, 1e-9},     // nearly north from the equator
      {kE2, -2.0, 1.2, 8.0},     // azimuth beyond a turn
      {0.0, 0.5, 0.6, 1.1},      // sphere
  };
  const double distances[] = {0.0, 1e-20, 1.0, 1e5, 5e6, 2.0e7, 3.9e7, -2.5e6, INFINITY, NAN};
  const int types[] = {PE_LINETYPE_GEODESIC, PE_LINETYPE_LOXODROME, PE_LINETYPE_GREAT_ELLIPTIC,
                       PE_LINETYPE_NORMAL_SECTION};
  for (int type : types) {
    for (const Line_case &c : lines) {
      pe_geodetic_line_t line;
      pe_geodetic_line_setup(&line, kA, c.e2, c.lam1, c.phi1, c.az, type);
      const pe_geodetic_line_t copy = line;
      for (double d : distances) {
        double l = 0, p = 0, el = 0, ep = 0;
        pe_geodetic_line_position(&copy, d, &l, &p);
        pe_geodetic_coordinate(kA, c.e2, c.lam1, c.phi1, d, c.az, &el, &ep, type);
        const bool same_l = l == el || (std::isnan(l) && std::isnan(el));
        const bool same_p = p == ep || (std::isnan(p) && std::isnan(ep));
        EXPECT_TRUE(same_l && same_p)
            << "type " << type << " from " << c.lam1 << " " << c.phi1 << " az " << c.az << " at " << d
            << ": (" << l << ", " << p << ") vs (" << el << ", " << ep << ")";
      }
      double only_phi = 0, el = 0, ep = 0;
      pe_geodetic_line_position(&line, 1e6, nullptr, &only_phi);
      pe_geodetic_coordinate(kA, c.e2, c.lam1, c.phi1, 1e6, c.az, &el, &ep, type);
      EXPECT_EQ(only_phi, ep) << type;
    }
  }
}

}  // namespace
