// Polygon areas (planar, and on the ellipsoid against GeographicLib's
// Planimeter), great-circle vectors and geodesic crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "../math/csv_fixture.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "internal/numerics.h"

namespace {

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180.0;
const double kA = 6378137.0;
// Squared eccentricity from the flattening f = 1/298.257223563, as f * (2 - f), about 0.00669438.
const double kE2 = (2 - 1 / 298.257223563) / 298.257223563;

TEST(Cartesian_area, unit_square_either_way) {
  // The open ring runs counterclockwise and the closed one clockwise with its first point
  // repeated; both must give +1, so the planar area carries no sign.
  const double open[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const double closed[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  EXPECT_DOUBLE_EQ(pe_cartesian_polygon_area(4, open), 1.0);
  EXPECT_DOUBLE_EQ(pe_cartesian_polygon_area(5, closed), 1.0);
  // Fewer than three points, or no points at all, enclose nothing and give exactly zero.
  EXPECT_EQ(pe_cartesian_polygon_area(2, open), 0.0);
  EXPECT_EQ(pe_cartesian_polygon_area(4, nullptr), 0.0);
}

TEST(Great_circle_by_vectors, matches_the_great_circle) {
  double s, a1, a2;
  pe_great_circle_distance_by_vectors(1.0, 0.0, 0.0, kPi / 2, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi / 2);
  EXPECT_NEAR(a1, kPi / 2, 1e-15);
  // Between antipodes every direction is a shortest path; the azimuth is expected to settle on
  // exactly 0.
  pe_great_circle_distance_by_vectors(1.0, 0.0, 0.0, kPi, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi);
  EXPECT_EQ(a1, 0.0);
  // From the pole to the equator on a sphere of radius 2: a quarter turn, 2 * pi/2 = pi, and the
  // way back points due north.
  pe_great_circle_distance_by_vectors(2.0, 0.0, kPi / 2, 0.4, 0.0, &s, &a1, &a2);
  EXPECT_DOUBLE_EQ(s, kPi);
  EXPECT_EQ(a2, 0.0);
  const double cases[][4] = {{0.1, 0.2, 1.1, -0.3}, {-2.0, 0.7, 2.5, 0.1}, {0.0, -1.2, -0.2, 1.3}};
  for (const auto &c : cases) {
    double g, g1, g2;
    pe_great_circle_distance(1.0, c[0], c[1], c[2], c[3], &g, &g1, &g2);
    pe_great_circle_distance_by_vectors(1.0, c[0], c[1], c[2], c[3], &s, &a1, &a2);
    EXPECT_NEAR(s, g, 1e-14);
    // Directions a full turn apart are the same, so the differences go through pe_delta instead of
    // being compared raw.
    EXPECT_NEAR(pe_delta(a1 - g1), 0.0, 1e-12);
    EXPECT_NEAR(pe_delta(a2 - g2), 0.0, 1e-12);
  }
}

TEST(Geodetic_area, equatorial_ring_is_a_hemisphere) {
  // The points lie a quarter turn apart, so each edge has one clear shortest path; the step from
  // pi to -pi/2 crosses the antimeridian.
  const double ring[4][2] = {{0, 0}, {kPi / 2, 0}, {kPi, 0}, {-kPi / 2, 0}};
  // A sphere of the authalic radius has the ellipsoid's surface, so half of it is 2 * pi * r * r,
  // about 2.55e14 square metres.
  double r = pe_auth_r(kA, kE2);
  EXPECT_NEAR(pe_geodetic_polygon_area(kA, kE2, 4, ring, 1, 0, 0), 2 * kPi * r * r, 1e3);
  // The same ring with the opposite orientation flag encloses the other half.
  EXPECT_NEAR(pe_geodetic_polygon_area(kA, kE2, 4, ring, 0, 0, 0), 2 * kPi * r * r, 1e3);
  EXPECT_EQ(pe_geodetic_polygon_area(kA, kE2, 2, ring, 1, 0, 0), 0.0);
}

TEST(Geodetic_area, agrees_with_the_reference) {
  pe_test::Csv_table t = pe_test::read_csv("polygon_reference.csv");
  ASSERT_EQ(t.rows.size(), 5u);
  double r = pe_auth_r(kA, kE2);
  double globe = 4 * kPi * r * r;
  for (const auto &row : t.rows) {
    std::vector<double> pts;
    std::istringstream in(row[1]);
    std::string v;
    // Each token is latitude:longitude in degrees, while rings hold longitude first in radians:
    // "40:10" is pushed as 10 degrees, then 40 degrees.
    while (in >> v) {
      size_t c = v.find(':');
      pts.push_back(std::stod(v.substr(c + 1)) * kDeg);
      pts.push_back(std::stod(v.substr(0, c)) * kDeg);
    }
    double ref = std::fabs(pe_test::to_double(row[2]));
    int n = static_cast<int>(pts.size() / 2);
    auto *ring = reinterpret_cast<const double(*)[2]>(pts.data());
    double a1 = pe_geodetic_polygon_area(kA, kE2, n, ring, 1, 0, 0);
    double a0 = pe_geodetic_polygon_area(kA, kE2, n, ring, 0, 0, 0);
    // The two flags give the two sides of the ring. Taking the smaller keeps the check independent
    // of the direction in which the reference lists its points.
    double small = std::fmin(a1, a0);
    // The added 1.0 keeps the tolerance usable for small rings: a reference of 1e6 allows 11
    // square metres.
    EXPECT_NEAR(small, ref, 1e-5 * ref + 1.0) << row[0];
    EXPECT_NEAR(a1 + a0, globe, 1e-6 * globe) << row[0];
  }
}

TEST(Geodetic_area, ring_starting_at_a_pole_and_closed_rings) {
  // Both arrays hold the same ring, with the pole first in one and last in the other, so the
  // starting vertex must not matter.
  const double from_pole[4][2] = {{0, kPi / 2}, {0, 0.2}, {1.0, 0.2}, {1.0, 0.6}};
  const double rotated[4][2] = {{0, 0.2}, {1.0, 0.2}, {1.0, 0.6}, {0, kPi / 2}};
  EXPECT_NEAR(pe_geodetic_polygon_area(kA, kE2, 4, from_pole, 1, 0, 0),
              pe_geodetic_polygon_area(kA, kE2, 4, rotated, 1, 0, 0), 1.0);
  const double open[3][2] = {{0.1, 0.1}, {0.2, 0.1}, {0.15, 0.2}};
  const double closed[4][2] = {{0.1, 0.1}, {0.2, 0.1}, {0.15, 0.2}, {0.1, 0.1}};
  EXPECT_DOUBLE_EQ(pe_geodetic_polygon_area(kA, kE2, 3, open, 1, 0, 0),
                   pe_geodetic_polygon_area(kA, kE2, 4, closed, 1, 0, 0));
}

TEST(Geodesic_crossings, equator_and_meridian) {
  double lx, d, az, back;
  pe_geodesic_equator_intersect(kA, kE2, 10 * kDeg, 40 * kDeg, 60 * kDeg, &lx, &d, &az, &back);
  // The azimuth returned is the one from the start to the crossing, not the one given: 60 - 180 =
  // -120 degrees.
  EXPECT_NEAR(az, -120 * kDeg, 1e-12);  // the crossing lies behind the start
  double s, a1;
  // The inverse problem from the start to the crossing found checks distance and azimuth
  // independently.
  pe_geodesic_distance(kA, kE2, 10 * kDeg, 40 * kDeg, lx, 0.0, &s, &a1, nullptr);
  EXPECT_NEAR(s, d, 1e-3);
  EXPECT_NEAR(a1, az, 1e-9);
  // At 120 degrees the line already heads south towards the equator, so the azimuth comes back
  // unchanged.
  pe_geodesic_equator_intersect(kA, kE2, 10 * kDeg, 40 * kDeg, 120 * kDeg, &lx, &d, &az, &back);
  EXPECT_NEAR(az, 120 * kDeg, 1e-12);
  pe_geodesic_distance(kA, kE2, 10 * kDeg, 40 * kDeg, lx, 0.0, &s, &a1, nullptr);
  EXPECT_NEAR(s, d, 1e-3);
  double px;
  // Here the meridian is given, 50 degrees, and px is the latitude at which the line meets it.
  pe_geodesic_longitude_intersect(kA, kE2, 10 * kDeg, 40 * kDeg, 60 * kDeg, 50 * kDeg, &px, &d, &az, &back);
  pe_geodesic_distance(kA, kE2, 10 * kDeg, 40 * kDeg, 50 * kDeg, px, &s, &a1, nullptr);
  EXPECT_NEAR(s, d, 1e-3);
  EXPECT_NEAR(a1, 60 * kDeg, 1e-9);
  // Special cases.
  pe_geodesic_longitude_intersect(kA, kE2, 0.3, 0.4, 1.0, 0.3, &px, &d, &az, &back);
  EXPECT_EQ(px, 0.4);
  EXPECT_EQ(d, 0.0);
  // From the pole every line follows a meridian, so the distance is the full quarter meridian
  // whatever the azimuth.
  pe_geodesic_equator_intersect(kA, kE2, 0.3, kPi / 2, 1.0, &lx, &d, &az, &back);
  EXPECT_EQ(d, pe_q90(kA, kE2));
  // A line along the meridian keeps its longitude, and its distance is the meridian arc from the
  // equator to latitude 0.7.
  pe_geodesic_equator_intersect(kA, kE2, 0.3, 0.7, 0.0, &lx, &d, &az, &back);
  EXPECT_DOUBLE_EQ(d, pe_q(kA, kE2, 0.7));
  EXPECT_EQ(lx, 0.3);
  double g1, g2, g3, g4;
  // With zero eccentricity the results must equal those of the spherical routine exactly, hence no
  // tolerance.
  pe_geodesic_equator_intersect(6371000.0, 0.0, 0.2, 0.6, 0.5, &lx, &d, &az, &back);
  pe_great_circle_equator_intersect(6371000.0, 0.2, 0.6, 0.5, &g1, &g2, &g3, &g4);
  EXPECT_EQ(lx, g1);
  EXPECT_EQ(d, g2);
}

}  // namespace
