// Winkel_Tripel through its module functions: the closed forward, the grid
// of the constants and the inverse it starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
const double nan_ = std::nan("");
const double phi1 = std::acos(2.0 / pi);

TEST(Winkel_tripel, points) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(3, phi1);
  expect_points(pe_prj_winkel_tripel_fwd, sphere, parm.p,
                {{"centre", 0.0, 0.0, 0.0, 0.0, 0},
                 {"equator at 180", pi, 0.0, a * (2 + pi) / 2, 0.0, 1e-6},
                 {"pole line", 0.5, pi / 2, a * 0.5 * (2 / pi) / 2, a * pi / 2, 1e-6}});
  double inf = std::numeric_limits<double>::infinity();
  expect_points(pe_prj_winkel_tripel_inv, sphere, parm.p,
                {{"centre", 0.0, 0.0, 0.0, 0.0, 1e-15},
                 {"180 stays +180", a * (2 + pi) / 2, 0.0, pi, 0.0, 1e-12},
                 {"-180 stays -180", -a * (2 + pi) / 2, 0.0, -pi, 0.0, 1e-12},
                 // |lambda| a little over pi (below 2e-7) is still the 180th meridian.
                 {"just past 180", a * (2 + pi) / 2 + 0.5, 0.0, pi, 0.0, 1e-12},
                 {"beyond the outline", 2 * a * pi, 0.0, nan_, nan_, 0},
                 {"above the pole line", 0.0, a * 2, nan_, nan_, 0},
                 // Within the grid's guard row, 10 m above the pole line.
                 {"just above the pole line", 1e6, a * pi / 2 + 10.0, nan_, nan_, 0},
                 // Inputs no grid cell can hold fail before any integer conversion.
                 {"NaN", nan_, 0.0, nan_, nan_, 0},
                 {"NaN northing", 0.0, nan_, nan_, nan_, 0},
                 {"infinite", inf, 0.0, nan_, nan_, 0},
                 {"huge", 1e300, -1e300, nan_, nan_, 0},
                 {"beyond 32 bits", a * 50000.0, 0.0, nan_, nan_, 0}});
  // A failed point lowers the count and leaves the others converted.
  double pts[3][2] = {{0.0, 0.0}, {2 * a * pi, 0.0}, {1e6, 1e6}};
  EXPECT_EQ(pe_prj_winkel_tripel_inv(sphere, parm.p, 3, pts, nullptr, nullptr), 2);
}

TEST(Winkel_tripel, grid_in_the_integer_constants) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  parm.set(3, phi1).set(2, 30 * deg);
  Loaded_constants k(pe_prj_winkel_tripel_constants, sphere, parm.p);
  ASSERT_EQ(k.n, 2);
  const int32_t *iv = k.ivals();
  EXPECT_EQ(iv[0], 244);
  EXPECT_EQ(iv[1], 2);
  EXPECT_DOUBLE_EQ(k.dvals()[0], 2.0 / pi);
  EXPECT_EQ(k.dvals()[1], a / 2);
  auto X = [iv](int r, int c) { return iv[2 + 2 * (11 * r + c)]; };
  auto Y = [iv](int r, int c) { return iv[3 + 2 * (11 * r + c)]; };
  EXPECT_EQ(X(0, 0), 0);
  EXPECT_EQ(Y(0, 0), 0);
  // The 180-degree node of the equator: x / h = pi (cos phi1 + 1).
  EXPECT_EQ(X(0, 9), static_cast<int32_t>(std::trunc(pi * (2 / pi + 1) * 100000 + 0.5)));
  // The pole row: y / h = pi, whatever the longitude.
  EXPECT_EQ(Y(9, 4), static_cast<int32_t>(std::trunc(pi * 100000 + 0.5)));
  // The guards: one unit above the pole row, 1/36 beyond the 180 column.
  EXPECT_EQ(X(10, 3), X(9, 3));
  EXPECT_EQ(Y(10, 3), Y(9, 3) + 1);
  EXPECT_EQ(Y(10, 10), Y(10, 9));
  EXPECT_EQ(X(4, 10), X(4, 9) + X(4, 9) / 36);
  EXPECT_EQ(Y(4, 10), Y(4, 9));
  EXPECT_EQ(X(10, 10), X(9, 10));
}

TEST(Winkel_tripel, round_trips_with_and_without_constants) {
  double sphere[2] = {a, 0.0};
  for (double parallel : {phi1, 0.0, 40 * deg}) {
    Parameters parm;
    parm.set(3, parallel).set(2, -100 * deg);
    Loaded_constants k(pe_prj_winkel_tripel_constants, sphere, parm.p);
    expect_round_trips(pe_prj_winkel_tripel_fwd, pe_prj_winkel_tripel_inv, sphere, parm.p, -179.5, 179.5, -90,
                       90, 4.5, 1e-11, "tripel", k.ivals(), k.dvals());
    double with[4][2] = {{1e6, 2e6}, {-1.5e7, -3e6}, {3e6, 9.9e6}, {0.0, -5e6}};
    double without[4][2];
    std::memcpy(without, with, sizeof with);
    EXPECT_EQ(pe_prj_winkel_tripel_inv(sphere, parm.p, 4, with, k.ivals(), k.dvals()), 4);
    EXPECT_EQ(pe_prj_winkel_tripel_inv(sphere, parm.p, 4, without, nullptr, nullptr), 4);
    EXPECT_EQ(flatten(with, 4), flatten(without, 4));
  }
}

}  // namespace
