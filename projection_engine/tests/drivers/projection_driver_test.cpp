// The core of the projection drivers with real and deliberately failing
// modules: units, false easting and northing, clamping, centre folding, and
// what happens to the points when a module fails part way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "drivers/projection_driver.h"
#include "internal/projections.h"

namespace {

// Radians per degree; passed as the angular unit, it makes the driver take and return degrees.
const double kDeg = 0.017453292519943295;
// Meters per foot, used as a linear unit.
const double kFoot = 0.3048;

// A module that records what it receives and maps (x, y) to (x + 1, y + 2),
// except that it stops at a point whose x is exactly `stop_at`: that point
// and the ones after it are left untouched and the call returns -1.
struct Recorder {
  // One inner vector per module call, holding x, y pairs: calls[k][2 * i] is the x of point i in
  // call k. Tests that index it clear it first, because it is shared by all of them.
  static std::vector<std::vector<double>> calls;
  static double stop_at;
  static int fwd(const double *, const double *, int n, double coord[][2], const int32_t *, const double *) {
    calls.emplace_back();
    // The whole input is recorded before any point changes, so points after a stop are recorded
    // too.
    for (int i = 0; i < n; ++i) {
      calls.back().push_back(coord[i][0]);
      calls.back().push_back(coord[i][1]);
    }
    for (int i = 0; i < n; ++i) {
      // A NaN stop_at equals no number, so the default never stops the loop.
      if (coord[i][0] == stop_at) return -1;
      coord[i][0] += 1.0;
      coord[i][1] += 2.0;
    }
    return n;
  }
  // Converts nothing and leaves the coordinates as the driver passed them, in the module's units.
  static int fail(const double *, const double *, int, double[][2], const int32_t *, const double *) {
    return 0;
  }
  // Claims success for every point although each x is infinite; y stays finite.
  static int infinite(const double *, const double *, int n, double coord[][2], const int32_t *,
                      const double *) {
    for (int i = 0; i < n; ++i) coord[i][0] = INFINITY;
    return n;
  }
};
std::vector<std::vector<double>> Recorder::calls;
double Recorder::stop_at = NAN;

// The same function serves both directions. The empty braces zero the remaining fields, so false
// easting and northing (parm[0] and parm[1]) are 0 unless a test sets them.
pe_drv::Projection_setup setup(pe_prj_forward_func f, double angular, double linear) {
  pe_drv::Projection_setup s{};
  s.sphere[0] = 6378137.0;
  s.forward = f;
  s.inverse = f;
  s.angular = angular;
  s.linear = linear;
  s.parm[5] = 1.0;
  s.source = "test";
  return s;
}

TEST(Projection_driver, units_and_false_origin_reach_the_module_in_meters) {
  Recorder::calls.clear();
  Recorder::stop_at = NAN;
  pe_drv::Projection_setup s = setup(Recorder::fwd, kDeg, kFoot);
  s.parm[0] = 500.0 * kFoot;  // false easting 500 ft, kept in meters
  s.parm[1] = 0.0;
  double pts[1][2] = {{1000.0, 0.0}};
  EXPECT_EQ(pe_drv::inverse(s, 1, pts, 0.0), 1);
  ASSERT_EQ(Recorder::calls.size(), 1u);
  // The false easting comes off before the module runs: 500 ft remain, which is 152.4 m.
  EXPECT_DOUBLE_EQ(Recorder::calls[0][0], (1000.0 - 500.0) * kFoot);
  // Forward: the result comes back with the false easting in feet.
  double fwd[1][2] = {{10.0, 20.0}};
  EXPECT_EQ(pe_drv::forward(s, 1, fwd), 1);
  EXPECT_DOUBLE_EQ(Recorder::calls[1][0], 10.0 * kDeg);
  // In numbers: 0.17453 + 1 + 152.4 = 153.57453 m, or about 503.85 ft. calls[1] is this forward
  // call because the inverse above was recorded first.
  EXPECT_DOUBLE_EQ(fwd[0][0], (10.0 * kDeg + 1.0 + 500.0 * kFoot) / kFoot);
  EXPECT_DOUBLE_EQ(fwd[0][1], (20.0 * kDeg + 2.0) / kFoot);
}

TEST(Projection_driver, latitudes_beyond_a_pole_go_in_as_the_pole) {
  Recorder::calls.clear();
  pe_drv::Projection_setup s = setup(Recorder::fwd, kDeg, 1.0);
  double pts[3][2] = {{0.0, 91.0}, {0.0, -95.0}, {0.0, NAN}};
  pe_drv::forward(s, 3, pts);
  // Indexes 1, 3 and 5 are the latitudes of the three points. The limit is exactly half pi, and a
  // NaN passes through instead of being turned into a pole.
  EXPECT_EQ(Recorder::calls[0][1], 1.5707963267948966);
  EXPECT_EQ(Recorder::calls[0][3], -1.5707963267948966);
  EXPECT_TRUE(std::isnan(Recorder::calls[0][5]));
  // A failed projection gives the clamped latitude back, not 91.
  pe_drv::Projection_setup f = setup(Recorder::fail, kDeg, 1.0);
  double again[1][2] = {{3.0, 91.0}};
  EXPECT_EQ(pe_drv::forward(f, 1, again), 0);
  EXPECT_EQ(again[0][0], 3.0);
  EXPECT_DOUBLE_EQ(again[0][1], 90.0);
}

TEST(Projection_driver, a_module_that_converts_nothing_leaves_every_point_exactly) {
  pe_drv::Projection_setup s = setup(Recorder::fail, 0.0174532925199433, 0.3048006096012192);
  // These values needn't survive a conversion to radians and back bit for bit, so memcmp passes
  // only if the driver gives back the original numbers, not reconverted ones.
  double pts[3][2] = {{0.1, 0.2}, {-123.456789, 45.987654}, {1e-300, -89.99999999999}};
  double orig[3][2];
  std::memcpy(orig, pts, sizeof pts);
  EXPECT_EQ(pe_drv::forward(s, 3, pts), 0);
  EXPECT_EQ(std::memcmp(pts, orig, sizeof pts), 0);
  EXPECT_EQ(pe_drv::inverse(s, 3, pts, 0.0), 0);
  EXPECT_EQ(std::memcmp(pts, orig, sizeof pts), 0);
}

TEST(Projection_driver, failure_part_way_keeps_converted_points_and_the_rest_unchanged) {
  for (int stop : {3, 300, 700}) {  // in the first chunk, the second, the third
    Recorder::calls.clear();
    // With an angular unit of 1.0 the module sees x = i exactly, so its equality test hits the
    // chosen point. The latitude of -0.5 rad lies within the poles and is not clamped.
    pe_drv::Projection_setup s = setup(Recorder::fwd, 1.0, 2.0);
    s.parm[0] = 10.0;
    const int n = 1000;
    std::vector<double> pts(2 * n);
    for (int i = 0; i < n; ++i) {
      pts[2 * i] = i;
      pts[2 * i + 1] = -0.5;
    }
    std::vector<double> orig = pts;
    Recorder::stop_at = stop;
    auto *coord = reinterpret_cast<double(*)[2]>(pts.data());
    int r = pe_drv::forward(s, n, coord);
    // The module only returns -1, yet the driver must report how many points were converted before
    // the stop, counting those of earlier chunks.
    EXPECT_EQ(r, stop) << stop;
    for (int i = 0; i < stop; ++i) {
      // For i = 0 this gives (0 + 1 + 10) / 2 = 5.5, and y becomes 0.75.
      EXPECT_DOUBLE_EQ(pts[2 * i], (i + 1.0 + 10.0) / 2.0) << stop << " " << i;
      EXPECT_DOUBLE_EQ(pts[2 * i + 1], (-0.5 + 2.0) / 2.0) << stop << " " << i;
    }
    for (int i = stop; i < n; ++i) {
      ASSERT_EQ(pts[2 * i], orig[2 * i]) << stop << " " << i;
      ASSERT_EQ(pts[2 * i + 1], orig[2 * i + 1]) << stop << " " << i;
    }
  }
  // Later tests share stop_at and don't all set it themselves.
  Recorder::stop_at = NAN;
}

TEST(Projection_driver, non_finite_results_are_nan_and_not_counted) {
  pe_drv::Projection_setup s = setup(Recorder::infinite, kDeg, 1.0);
  double pts[2][2] = {{1.0, 2.0}, {3.0, 4.0}};
  EXPECT_EQ(pe_drv::forward(s, 2, pts), 0);
  // One infinite coordinate spoils the whole point: y turns into NaN too, though the module left
  // it finite.
  EXPECT_TRUE(std::isnan(pts[0][0]) && std::isnan(pts[0][1]));
}

TEST(Projection_driver, zero_points_call_the_module_once) {
  Recorder::calls.clear();
  pe_drv::Projection_setup s = setup(Recorder::fwd, kDeg, 1.0);
  double pts[1][2] = {{1.0, 2.0}};
  EXPECT_EQ(pe_drv::forward(s, 0, pts), 0);
  EXPECT_EQ(pe_drv::inverse(s, 0, pts, 0.0), 0);
  // One call from each direction: the module runs even when there is nothing to convert.
  EXPECT_EQ(Recorder::calls.size(), 2u);
  EXPECT_EQ(pts[0][0], 1.0);
}

TEST(Projection_driver, inverse_folds_longitudes_around_the_centre) {
  double sphere_parm[PE_PARM_MAX] = {0};
  sphere_parm[5] = 1.0;
  pe_drv::Projection_setup s{};
  s.sphere[0] = 6378137.0;
  std::memcpy(s.parm, sphere_parm, sizeof sphere_parm);
  s.forward = pe_prj_mercator_fwd;
  s.inverse = pe_prj_mercator_inv;
  s.angular = kDeg;
  s.linear = 1.0;
  double pts[2][2] = {{-179.0, 10.0}, {170.0, -10.0}};
  EXPECT_EQ(pe_drv::forward(s, 2, pts), 2);
  // The inverse overwrites its input, so each centre gets its own copy of the projected points.
  double c180[2][2], c0[2][2], tiny[2][2];
  std::memcpy(c180, pts, sizeof pts);
  std::memcpy(c0, pts, sizeof pts);
  std::memcpy(tiny, pts, sizeof pts);
  EXPECT_EQ(pe_drv::inverse(s, 2, c180, 180.0), 2);
  // Around 180 the result lies between 0 and 360, so -179 comes back as 181 while 170 already
  // fits.
  EXPECT_NEAR(c180[0][0], 181.0, 1e-9);
  EXPECT_NEAR(c180[1][0], 170.0, 1e-9);
  EXPECT_EQ(pe_drv::inverse(s, 2, c0, 0.0), 2);
  EXPECT_NEAR(c0[0][0], -179.0, 1e-9);
  EXPECT_EQ(pe_drv::inverse(s, 2, tiny, 1e-14), 2);  // within 2^-48 rad of 0
  EXPECT_NEAR(tiny[0][0], -179.0, 1e-9);
  EXPECT_NEAR(tiny[1][1], -10.0, 1e-9);
}

}  // namespace
