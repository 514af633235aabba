// Cube through its module functions: the belt, the caps of every general
// layout and the two whole-sphere layouts.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
const double nan_ = std::nan("");

TEST(Cube, points) {
  double sphere[2] = {a, 0.0};
  Parameters o0, o10, o901, o902;
  o0.set(2, 10 * deg);
  o10.set(15, 10.0);
  o901.set(15, 901.0);
  o902.set(15, 902.0);
  expect_points(pe_prj_cube_fwd, sphere, o0.p,
                {{"belt", 55 * deg, 30 * deg, a * pi / 4, a * pi / 6, 1e-6},
                 {"north pole", 10 * deg, 90 * deg, -3 * pi / 4 * a, pi / 2 * a, 1e-6},
                 {"south pole", 10 * deg, -90 * deg, -3 * pi / 4 * a, -pi / 2 * a, 1e-6},
                 {"NaN", 0.0, nan_, nan_, nan_, 0}});
  expect_points(pe_prj_cube_fwd, sphere, o10.p,
                {{"cap on face 2", 45 * deg, 60 * deg, a * pi / 4, a * pi / 3, 1e-6},
                 {"cap edge meets the belt", 70 * deg, 45 * deg, a * 70 * deg, a * pi / 4, 1e-6}});
  expect_points(pe_prj_cube_fwd, sphere, o901.p,
                {{"901 pole at the centre", 1.0, pi / 2, -3 * pi / 4 * a, pi / 2 * a, 1e-6},
                 {"901 equator", 45 * deg, 0.0, -3 * pi / 4 * a, pi * a, 1e-6}});
  expect_points(pe_prj_cube_fwd, sphere, o902.p,
                {{"902 pole at the centre", 1.0, -pi / 2, -pi / 4 * a, -pi / 2 * a, 1e-6},
                 {"902 equator", 45 * deg, 0.0, pi / 4 * a, -pi / 2 * a, 1e-6}});

  expect_points(pe_prj_cube_inv, sphere, o0.p,
                {{"north cap centre", -3 * pi / 4 * a, pi / 2 * a, pi, pi / 2, 1e-12},
                 {"south cap centre", -3 * pi / 4 * a, -pi / 2 * a, pi, -pi / 2, 1e-12},
                 // Over face 2 while both caps hang on face 0.
                 {"cap band off the cap's face", a * pi / 4, a * pi / 3, nan_, nan_, 0},
                 {"belt edge by rounding", a * pi * (1 + 1e-16), 0.0, -170 * deg, 0.0, 1e-12},
                 {"NaN", nan_, 0.0, nan_, nan_, 0}});
  // The whole-sphere layouts check only x; a y past the opposite pole has no
  // point.
  expect_points(pe_prj_cube_inv, sphere, o901.p,
                {{"901 centre", -3 * pi / 4 * a, pi / 2 * a, pi, pi / 2, 1e-12},
                 {"901 outside the square", 0.5 * pi * a, 0.0, nan_, nan_, 0},
                 {"901 past the south pole", -3 * pi / 4 * a, (pi / 2 - 1.2 * pi) * a, nan_, nan_, 0}});
  expect_points(pe_prj_cube_inv, sphere, o902.p,
                {{"902 past the north pole", -pi / 4 * a, (-pi / 2 + 1.2 * pi) * a, nan_, nan_, 0}});
  double pts[2][2] = {{a * pi / 4, a * pi / 3}, {0.1 * a, 0.1 * a}};
  EXPECT_EQ(pe_prj_cube_inv(sphere, o0.p, 2, pts, nullptr, nullptr), 1);
}

TEST(Cube, out_of_range_options_fall_on_the_nearest_layout) {
  double sphere[2] = {a, 0.0};
  struct Case {
    double option, same_as;
  } cases[] = {{16, 15}, {100, 15}, {900, 15}, {903, 15}, {-3, 0}, {7.9995, 8}, {4.998, 4}};
  for (const Case &c : cases) {
    Parameters p, q;
    p.set(15, c.option);
    q.set(15, c.same_as);
    for (double lat : {70.0, -70.0}) {
      double x[1][2] = {{2.0, lat * deg}}, y[1][2] = {{2.0, lat * deg}};
      EXPECT_EQ(pe_prj_cube_fwd(sphere, p.p, 1, x, nullptr, nullptr), 1);
      EXPECT_EQ(pe_prj_cube_fwd(sphere, q.p, 1, y, nullptr, nullptr), 1);
      EXPECT_EQ(flatten(x, 1), flatten(y, 1)) << c.option;
      EXPECT_EQ(pe_prj_cube_inv(sphere, p.p, 1, x, nullptr, nullptr), 1) << c.option;
      EXPECT_NEAR(x[0][1], lat * deg, 1e-12) << c.option;
    }
  }
}

TEST(Cube, round_trips_in_every_layout) {
  double sphere[2] = {a, 0.0};
  for (int option = 0; option <= 15; ++option) {
    Parameters parm;
    parm.set(15, option).set(2, 25 * deg);
    // Steps of 7 degrees keep off the quadrant and face edges.
    expect_round_trips(pe_prj_cube_fwd, pe_prj_cube_inv, sphere, parm.p, -178.5, 178.5, -90, 90, 7, 1e-11,
                       "option " + std::to_string(option));
  }
  for (double option : {901.0, 902.0}) {
    Parameters parm;
    parm.set(15, option).set(2, -40 * deg);
    // The far pole is the square's outline, whose sides at +-pi in x lie
    // outside the inverse's inset range.
    expect_round_trips(pe_prj_cube_fwd, pe_prj_cube_inv, sphere, parm.p, -178.5, 178.5, -88, 88, 8, 1e-11,
                       "layout " + std::to_string(option));
  }
}

// On the edges between belt and caps, and between the quadrants of a cap,
// both sides give the same point, and it comes back.
TEST(Cube, round_trips_on_face_and_quadrant_edges) {
  double sphere[2] = {a, 0.0};
  for (double option : {0.0, 6.0, 15.0, 901.0, 902.0}) {
    Parameters parm;
    parm.set(15, option).set(2, 10 * deg);
    for (double d : {-135.0, -90.0, -45.0, 0.0, 45.0, 90.0, 135.0}) {
      for (double lat : {-80.0, -45.0, -30.0, 0.0, 30.0, 45.0, 60.0, 80.0}) {
        if (option > 900 && std::fabs(lat) == 80.0 && (lat < 0) == (option == 901)) continue;
        double pt[1][2] = {{(10 + d) * deg, lat * deg}};
        ASSERT_EQ(pe_prj_cube_fwd(sphere, parm.p, 1, pt, nullptr, nullptr), 1);
        ASSERT_EQ(pe_prj_cube_inv(sphere, parm.p, 1, pt, nullptr, nullptr), 1)
            << option << " " << d << " " << lat;
        EXPECT_NEAR(pt[0][1], lat * deg, 1e-11) << option << " " << d << " " << lat;
        EXPECT_NEAR(longitude_gap(pt[0][0], (10 + d) * deg), 0.0, 1e-11) << option << " " << d << " " << lat;
      }
    }
    // Continuity across the edge between the belt and the face the north cap
    // hangs on: a hair above and below 45 degrees.
    if (option < 900) {
      double d = (static_cast<int>(option) / 4 * 90 - 135) * deg + 0.2;
      double above[1][2] = {{10 * deg + d, std::nextafter(pi / 4, 1.0)}},
             below[1][2] = {{10 * deg + d, pi / 4}};
      pe_prj_cube_fwd(sphere, parm.p, 1, above, nullptr, nullptr);
      pe_prj_cube_fwd(sphere, parm.p, 1, below, nullptr, nullptr);
      EXPECT_NEAR(above[0][0], below[0][0], 1e-6) << option;
      EXPECT_NEAR(above[0][1], below[0][1], 1e-6) << option;
    }
  }
}

}  // namespace
