// Checks shared by the tests of the world projections: a table of single
// points through a forward or an inverse, and round trips over grids of
// longitude and latitude.
#ifndef PE_TESTS_PROJECTIONS_WORLD_TEST_SUPPORT_H
#define PE_TESTS_PROJECTIONS_WORLD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "module_test_support.h"

namespace pe_test {

// One point through one function: input, expected output (NaN: the point
// fails and is not counted), tolerance in the output's unit.
struct Point_case {
  std::string what;
  double in_x, in_y;
  double out_x, out_y;
  double tolerance;
};

inline void expect_points(pe_prj_forward_func f, const double sphere[2], const double parm[PE_PARM_MAX],
                          std::initializer_list<Point_case> cases) {
  for (const Point_case &c : cases) {
    double pt[1][2] = {{c.in_x, c.in_y}};
    bool fails = std::isnan(c.out_x);
    EXPECT_EQ(f(sphere, parm, 1, pt, nullptr, nullptr), fails ? 0 : 1) << c.what;
    if (fails) {
      EXPECT_TRUE(std::isnan(pt[0][0]) && std::isnan(pt[0][1]))
          << c.what << ": " << pt[0][0] << " " << pt[0][1];
      continue;
    }
    EXPECT_NEAR(pt[0][0], c.out_x, c.tolerance) << c.what;
    EXPECT_NEAR(pt[0][1], c.out_y, c.tolerance) << c.what;
  }
}

// The longitude difference a - b folded into [-pi, pi].
inline double longitude_gap(double a, double b) { return std::remainder(a - b, 2.0 * pi); }

// Forward then inverse over the grid of longitude differences from the
// central meridian [lon_lo, lon_hi] x latitudes [lat_lo, lat_hi] (degrees,
// steps of step_deg, both ends included): every point comes back within
// tolerance (radians); longitudes are not compared at the poles.
inline void expect_round_trips(pe_prj_forward_func fwd, pe_prj_inverse_func inv, const double sphere[2],
                               const double parm[PE_PARM_MAX], double lon_lo, double lon_hi, double lat_lo,
                               double lat_hi, double step_deg, double tolerance, const std::string &what,
                               const int32_t *ivals = nullptr, const double *dvals = nullptr) {
  double lam0 = parm[2];
  int points = 0;
  for (double lat = lat_lo; lat <= lat_hi + 1e-9; lat += step_deg) {
    for (double lon = lon_lo; lon <= lon_hi + 1e-9; lon += step_deg) {
      double pt[1][2] = {{lam0 + lon * deg, lat * deg}};
      ASSERT_EQ(fwd(sphere, parm, 1, pt, ivals, dvals), 1) << what << " forward " << lon << " " << lat;
      double x = pt[0][0], y = pt[0][1];
      ASSERT_EQ(inv(sphere, parm, 1, pt, ivals, dvals), 1)
          << what << " inverse " << lon << " " << lat << " from " << x << " " << y;
      EXPECT_NEAR(pt[0][1], lat * deg, tolerance) << what << " " << lon << " " << lat;
      if (std::fabs(lat) < 90.0) {
        EXPECT_NEAR(longitude_gap(pt[0][0], lam0 + lon * deg), 0.0, tolerance)
            << what << " " << lon << " " << lat;
      }
      ++points;
    }
  }
  EXPECT_GT(points, 0) << what;
}

}  // namespace pe_test

#endif
