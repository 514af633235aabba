// The forwards that take their points a block at a time: a point's result
// must not depend on its neighbours, on where it falls in a block or on
// how many points the call converts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "internal/projections.h"
#include "module_test_support.h"
#include "projections/hotine.h"

namespace {

using namespace pe_test;

const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

struct Blocked_forward {
  const char *name;
  pe_prj_forward_func forward;
  const double *surface;
  Parameters parm;
};

// 134 points: two whole blocks of 64 and one of six, whose four-point step
// and single-point rest both run. Among ordinary points, inside four-point
// steps and in the rest: the poles, latitudes past them, latitudes too large
// for the bounded sine, longitudes that need folding, signed zeros and NaN.
std::vector<double> mixed_points() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> xy;
  for (int i = 0; i < 134; ++i) {
    xy.push_back((-179.0 + 2.73 * i) * deg);
    xy.push_back((-89.5 + 1.37 * i) * deg);
  }
  const struct {
    int at;
    double lam, phi;
  } special[] = {{1, 0.3, 90 * deg},  {2, -0.3, -90 * deg}, {6, 0.1, 91 * deg},   {9, 0.1, -95 * deg},
                 {13, 0.2, 100.0},    {17, 1e6, 40 * deg},  {22, 1e3, -30 * deg}, {30, nan, 10 * deg},
                 {31, 0.2, nan},      {45, -0.0, -0.0},     {63, 0.0, 0.0},       {64, 4.0, 89.9999 * deg},
                 {100, -4.0, 1e-300}, {128, 0.2, 90 * deg}, {129, nan, nan},      {130, 0.1, -90 * deg},
                 {133, 0.2, -100.0}};
  for (const auto &s : special) {
    xy[2 * s.at] = s.lam;
    xy[2 * s.at + 1] = s.phi;
  }
  return xy;
}

TEST(Point_blocks, a_point_converts_as_it_does_alone) {
  Parameters albers, lcc, hotine, north, south, mollweide;
  albers.set(2, -96 * deg).set(3, 29.5 * deg).set(4, 45.5 * deg);
  lcc.set(2, -97 * deg).set(3, 33 * deg).set(4, 45 * deg).set(6, 23 * deg);
  hotine.set(10, 115 * deg).set(11, 4 * deg).set(7, 53.31582 * deg).set(5, 0.99984);
  north.set(2, 30 * deg).set(3, 70 * deg);
  south.set(2, -45 * deg).set(3, -71 * deg);
  mollweide.set(2, 10 * deg);
  const Blocked_forward cases[] = {
      {"albers", pe_prj_albers_fwd, wgs84, albers},
      {"lambert cone", pe_prj_lambert_conformal_conic_fwd, wgs84, lcc},
      {"hotine", pe_prj_hotine_azimuth_fwd, wgs84, hotine},
      {"north pole", pe_prj_stereographic_north_pole_fwd, wgs84, north},
      {"south pole", pe_prj_stereographic_south_pole_fwd, wgs84, south},
      {"mollweide", pe_prj_mollweide_fwd, sphere, mollweide},
  };
  const std::vector<double> given = mixed_points();
  const int n = static_cast<int>(given.size() / 2);
  for (const Blocked_forward &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> batch = given;
    const int converted =
        c.forward(c.surface, c.parm.p, n, reinterpret_cast<double(*)[2]>(batch.data()), nullptr, nullptr);
    int alone_converted = 0;
    for (int i = 0; i < n; ++i) {
      double one[1][2] = {{given[2 * i], given[2 * i + 1]}};
      alone_converted += c.forward(c.surface, c.parm.p, 1, one, nullptr, nullptr);
      EXPECT_EQ(std::memcmp(one[0], &batch[2 * i], sizeof one[0]), 0)
          << "point " << i << ": " << batch[2 * i] << " " << batch[2 * i + 1] << " alone " << one[0][0] << " "
          << one[0][1];
    }
    EXPECT_EQ(converted, alone_converted);
    // Most points have an image; the NaN ones never do.
    EXPECT_GT(converted, n - 8);
    EXPECT_TRUE(std::isnan(batch[2 * 30]) && std::isnan(batch[2 * 129 + 1]));
    // No points: nothing converted, nothing touched.
    double untouched[1][2] = {{1.0, 2.0}};
    EXPECT_EQ(c.forward(c.surface, c.parm.p, 0, untouched, nullptr, nullptr), 0);
    EXPECT_EQ(untouched[0][0], 1.0);
    EXPECT_EQ(untouched[0][1], 2.0);
  }
}

}  // namespace
