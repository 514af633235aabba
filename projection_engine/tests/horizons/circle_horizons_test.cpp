// Circle horizons: caps and hemispheres as boxes, rings of geodesic points
// checked against GeographicLib, holes beyond a quarter turn, and the rings
// through and around a pole, geographic and ready for projection.
#include <gtest/gtest.h>

#include <cmath>

#include "pe/geodesy.h"
#include "pe/pe_horizon.h"

namespace {

constexpr double kPi = 3.141592653589793, kHalfPi = kPi / 2, kDeg = kPi / 180;
constexpr double kWgs84A = 6378137.0, kWgs84E2 = 0.0066943799901413165;

struct Horizon {
  pe_horizon_t *h;
  explicit Horizon(pe_horizon_t *p) : h(p) {}
  ~Horizon() { pe_horizon_del(h); }
  double x(int i) const { return h->coord[2 * i]; }
  double y(int i) const { return h->coord[2 * i + 1]; }
};

double arc_deg(double lon1, double lat1, double lon2, double lat2) {
  double s = 0, a1 = 0, a2 = 0;
  pe_geodesic_distance(1.0, 0.0, lon1, lat1, lon2, lat2, &s, &a1, &a2);
  return s / kDeg;
}

TEST(Circle_horizons, ring_points_are_geodesic_points_at_the_radius) {
  // GeodSolve -p 9 (GeographicLib 2.1.2, WGS 84): the distance from 70 N to
  // the pole is "echo 70 0 90 0 | GeodSolve -i" = 2232985.001542529 m, and
  // the points "echo 30 10 <azimuth> 2232985.001542529 | GeodSolve".
  const double expected[8][2] = {{10.0, 50.11014424175424},
                                 {29.29120684106919, 42.86203771140560},
                                 {32.84309105258485, 28.00586406912410},
                                 {24.53587692368789, 14.97124884553661},
                                 {10.0, 9.83069424332980},
                                 {-4.53587692368790, 14.97124884553661},
                                 {-12.84309105258485, 28.00586406912410},
                                 {-9.29120684106919, 42.86203771140560}};
  Horizon c(pe_horizon_gcs_circle_setup(kWgs84A, kWgs84E2, 10 * kDeg, 30 * kDeg, 20 * kDeg, 45.0));
  ASSERT_NE(c.h, nullptr);
  EXPECT_EQ(c.h->kind, PE_HORIZON_POLYGON);
  EXPECT_EQ(c.h->inclusive, 1);
  EXPECT_EQ(c.h->replicate, 3);
  ASSERT_EQ(c.h->size, 9);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(c.x(i) / kDeg, expected[i][0], 1e-9) << i;
    EXPECT_NEAR(c.y(i) / kDeg, expected[i][1], 1e-9) << i;
  }
  EXPECT_EQ(c.x(8), c.x(0));
  EXPECT_EQ(c.y(8), c.y(0));
}

TEST(Circle_horizons, caps_and_equatorial_hemispheres_are_boxes) {
  Horizon cap(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, kHalfPi, 30 * kDeg, 0.25));
  ASSERT_NE(cap.h, nullptr);
  EXPECT_EQ(cap.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_EQ(cap.x(0), -(2 * kPi + 2e-7));
  EXPECT_EQ(cap.x(1), 2 * kPi + 2e-7);
  EXPECT_NEAR(cap.y(0), 60 * kDeg, 1e-15);
  EXPECT_EQ(cap.y(1), kHalfPi);
  Horizon south(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, -kHalfPi, 30 * kDeg, 0.25));
  EXPECT_EQ(south.y(0), -kHalfPi);
  EXPECT_NEAR(south.y(1), -60 * kDeg, 1e-15);

  const struct {
    double m_deg;
    int replicate;
  } hemispheres[] = {{0, 3}, {-90, 2}, {120, 1}};
  for (const auto &c : hemispheres) {
    Horizon h(pe_horizon_gcs_circle_setup(1.0, 0.0, c.m_deg * kDeg, 0.0, kHalfPi, 0.25));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE) << c.m_deg;
    EXPECT_EQ(h.h->replicate, c.replicate) << c.m_deg;
    EXPECT_NEAR(h.x(0), (c.m_deg - 90) * kDeg, 1e-15);
    EXPECT_NEAR(h.x(1), (c.m_deg + 90) * kDeg, 1e-15);
  }
}

TEST(Circle_horizons, beyond_a_quarter_turn_the_ring_is_a_hole_about_the_antipode) {
  Horizon h(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 150 * kDeg, 1.0));
  ASSERT_NE(h.h, nullptr);
  EXPECT_EQ(h.h->inclusive, 0);
  EXPECT_EQ(h.h->size, 361);
  for (int i = 0; i < h.h->size; ++i) EXPECT_NEAR(arc_deg(h.x(i), h.y(i), kPi, -45 * kDeg), 30.0, 1e-9) << i;
}

TEST(Circle_horizons, rings_through_and_around_a_pole) {
  // Through the north pole: the ring leaves the pole at m + 90 degrees.
  Horizon through(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 45 * kDeg, 1.0));
  ASSERT_NE(through.h, nullptr);
  EXPECT_EQ(through.h->size, 361);
  EXPECT_EQ(through.x(0), kHalfPi);
  EXPECT_EQ(through.y(0), kHalfPi);
  EXPECT_EQ(through.x(359), -kHalfPi);
  EXPECT_EQ(through.x(360), kHalfPi);

  // Around it: from (2 pi, 90) with ever smaller longitudes to -2 pi, every
  // circle point at the radius, and back along the pole.
  Horizon around(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 60 * kDeg, 1.0));
  ASSERT_NE(around.h, nullptr);
  const int n = around.h->size;
  EXPECT_EQ(around.h->replicate, 0);
  EXPECT_EQ(around.x(0), 2 * kPi);
  EXPECT_EQ(around.y(0), kHalfPi);
  EXPECT_EQ(around.x(n - 1), 2 * kPi);
  EXPECT_EQ(around.y(n - 1), kHalfPi);
  EXPECT_EQ(around.x(n - 2), -2 * kPi);
  for (int i = 1; i < n - 2; ++i) EXPECT_LT(around.x(i + 1), around.x(i) + 1e-15) << i;
  for (int i = 2; i < n - 3; ++i) {
    double lon = std::remainder(around.x(i), 2 * kPi);
    EXPECT_NEAR(arc_deg(lon, around.y(i), 0.0, 45 * kDeg), 60.0, 1e-9) << i;
  }
}

TEST(Circle_horizons, projected_outlines_keep_one_turn) {
  // About a pole: a parallel of 1441 vertices, longitudes from +pi down.
  Horizon polar(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, kHalfPi, kPi / 4, 0.25));
  ASSERT_NE(polar.h, nullptr);
  EXPECT_EQ(polar.h->size, 1441);
  EXPECT_EQ(polar.x(0), kPi);
  EXPECT_NEAR(polar.y(0), kPi / 4, 1e-15);
  EXPECT_EQ(polar.x(1440), polar.x(0));

  // An equatorial hemisphere: from the north pole down the east side.
  Horizon hemisphere(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, 0.0, kHalfPi, 1.0));
  ASSERT_NE(hemisphere.h, nullptr);
  EXPECT_EQ(hemisphere.h->size, 361);
  EXPECT_EQ(hemisphere.y(0), kHalfPi);
  EXPECT_EQ(hemisphere.x(1), kHalfPi);
  EXPECT_EQ(hemisphere.y(180), -kHalfPi);
  EXPECT_EQ(hemisphere.x(360), 0.0);

  // Through a pole: one vertex fewer than the geographic ring; around one:
  // o - 2; a hole becomes a valid area with its order reversed.
  Horizon through(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 45 * kDeg, 1.0));
  ASSERT_NE(through.h, nullptr);
  EXPECT_EQ(through.h->size, 360);
  Horizon around(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 60 * kDeg, 1.0));
  ASSERT_NE(around.h, nullptr);
  EXPECT_EQ(around.h->size, 358);
  Horizon geographic_hole(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 150 * kDeg, 1.0));
  Horizon hole(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, 45 * kDeg, 150 * kDeg, 1.0));
  ASSERT_NE(hole.h, nullptr);
  EXPECT_EQ(hole.h->inclusive, 1);
  ASSERT_EQ(hole.h->size, geographic_hole.h->size);
  EXPECT_EQ(hole.x(1), geographic_hole.x(geographic_hole.h->size - 2));
  for (auto *h : {through.h, around.h, hole.h}) {
    EXPECT_EQ(h->coord[0], h->coord[2 * (h->size - 1)]);
    EXPECT_EQ(h->coord[1], h->coord[2 * (h->size - 1) + 1]);
  }
}

TEST(Circle_horizons, bad_steps_and_radii_make_no_outline) {
  for (double step : {0.0, -1.0, 400.0, std::nan("")}) {
    EXPECT_EQ(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 0.0, 0.5, step), nullptr) << step;
    EXPECT_EQ(pe_horizon_pcs_circle_setup(1.0, 0.0, 0.0, 0.0, 0.5, step), nullptr) << step;
  }
  EXPECT_EQ(pe_horizon_gcs_circle_setup(1.0, 0.0, 0.0, 0.0, std::nan(""), 1.0), nullptr);
}

}  // namespace
