// Fuller through its module functions: faces, patches and layout, and every
// class of Option.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
const double nan_ = std::nan("");

// Face centres (degrees).
constexpr double centres[21][2] = {
    {0, 0},
    {29.0200592013, -13.2331276058},
    {23.0322271871, 28.1732186134},
    {-25.8177024293, 34.3884452725},
    {-42.0224159841, -4.5301549035},
    {-10.7526605701, -34.7171928966},
    {102.7929424610, -60.4327953456},
    {71.7753654451, -24.4865271270},
    {96.1507336237, 9.8975780943},
    {71.5279029423, 46.0418941801},
    {145.3562410715, 74.9284344172},
    {-77.2070575390, 60.4327953456},
    {-108.2246345549, 24.4865271270},
    {-83.8492663763, -9.8975780943},
    {-108.4720970577, -46.0418941801},
    {-34.6437589285, -74.9284344172},
    {154.1822975707, -34.3884452725},
    {137.9775840159, 4.5301549035},
    {169.2473394299, 34.7171928966},
    {-150.9799407987, 13.2331276058},
    {-156.9677728129, -28.1732186134},
};

Parameters with_option(double ch) {
  Parameters p;
  p.set(15, ch);
  return p;
}

TEST(Fuller, face_centres_sit_on_their_patches) {
  double sphere[2] = {a, 0.0};
  struct Case {
    const char *what;
    double option;
    int face;
    double x, y;  // the patch's translation in units of a
  } cases[] = {
      {"face 1", 0, 1, -1.3839358972426132, 1.1186220679398926},
      {"face 10", 0, 10, -0.2767871794485226, -0.15980315256284178},
      // The centres of faces 6 and 17 lie on their cuts; the options that
      // draw the cut faces whole or as one patch place them unambiguously.
      {"face 6 whole elsewhere", 6, 6, -2.4910846150367036, -0.15980315256284178},
      {"face 6 at its own place", 106, 6, 3.044658973933749, -0.15980315256284178},
      {"face 6 as its right half", 206, 6, -2.4910846150367036, -0.7990157628142089},
      {"face 17 whole", 17, 17, -1.3839358972426132, -0.7990157628142089},
      {"face 17 whole", 117, 17, -1.3839358972426132, -0.7990157628142089},
      {"face 17 as its left third", 217, 17, -0.8303615383455679, -1.1186220679398926},
  };
  for (const Case &c : cases) {
    Parameters parm = with_option(c.option);
    double pt[1][2] = {{centres[c.face][0] * deg, centres[c.face][1] * deg}};
    ASSERT_EQ(pe_prj_fuller_fwd(sphere, parm.p, 1, pt, nullptr, nullptr), 1) << c.what;
    EXPECT_NEAR(pt[0][0], c.x * a, 1e-3) << c.what << " " << c.option;
    EXPECT_NEAR(pt[0][1], c.y * a, 1e-3) << c.what << " " << c.option;
    ASSERT_EQ(pe_prj_fuller_inv(sphere, parm.p, 1, pt, nullptr, nullptr), 1) << c.what << " " << c.option;
    EXPECT_NEAR(pt[0][0], centres[c.face][0] * deg, 1e-9) << c.what << " " << c.option;
    EXPECT_NEAR(pt[0][1], centres[c.face][1] * deg, 1e-9) << c.what << " " << c.option;
  }
}

TEST(Fuller, inverse_points) {
  double sphere[2] = {a, 0.0};
  Parameters parm;
  double pole[1][2] = {{0.3, pi / 2}};
  ASSERT_EQ(pe_prj_fuller_fwd(sphere, parm.p, 1, pole, nullptr, nullptr), 1);
  expect_points(pe_prj_fuller_inv, sphere, parm.p,
                {{"north pole", pole[0][0], pole[0][1], pi, pi / 2, 1e-9},
                 {"far outside the layout", 10 * a, 10 * a, nan_, nan_, 0},
                 {"NaN", nan_, 0.0, nan_, nan_, 0},
                 {"NaN northing", 0.0, nan_, nan_, nan_, 0}});
  expect_points(pe_prj_fuller_fwd, sphere, parm.p, {{"NaN", nan_, 0.3, nan_, nan_, 0}});
  // Option 6 leaves the usual place of face 6's left part empty.
  Parameters six = with_option(6);
  double left[1][2] = {{3.044658973933749 * a - 0.05 * a, -0.3 * a}};
  EXPECT_EQ(pe_prj_fuller_inv(sphere, six.p, 1, left, nullptr, nullptr), 0);
}

// Out-of-range options are 0; 7.9995 is 8; 117 draws like 17.
TEST(Fuller, option_values) {
  double sphere[2] = {a, 0.0};
  struct Case {
    double option, same_as;
  } cases[] = {{-1, 0}, {21, 0}, {105, 0}, {300, 0}, {7.9995, 8}, {117, 17}};
  for (const Case &c : cases) {
    Parameters p = with_option(c.option), q = with_option(c.same_as);
    for (int g = 1; g <= 20; ++g) {
      for (double dl : {-15.0, 0.0, 15.0}) {
        double x[1][2] = {{(centres[g][0] + dl) * deg, centres[g][1] * deg}}, y[1][2] = {{x[0][0], x[0][1]}};
        EXPECT_EQ(pe_prj_fuller_fwd(sphere, p.p, 1, x, nullptr, nullptr), 1);
        EXPECT_EQ(pe_prj_fuller_fwd(sphere, q.p, 1, y, nullptr, nullptr), 1);
        EXPECT_EQ(flatten(x, 1), flatten(y, 1)) << c.option << " face " << g;
      }
    }
  }
  // A face option gives the face the points within its circumscribed circle:
  // off the inscribed circles the map changes, inside them it does not.
  Parameters zero, five = with_option(5);
  double inside[1][2] = {{centres[5][0] * deg, (centres[5][1] + 10) * deg}};
  double inside0[1][2] = {{inside[0][0], inside[0][1]}};
  pe_prj_fuller_fwd(sphere, five.p, 1, inside, nullptr, nullptr);
  pe_prj_fuller_fwd(sphere, zero.p, 1, inside0, nullptr, nullptr);
  EXPECT_EQ(flatten(inside, 1), flatten(inside0, 1));
  int changed = 0;
  for (double dl = -40; dl <= 40; dl += 4) {
    for (double dp = -40; dp <= 40; dp += 4) {
      double p5[1][2] = {{(centres[5][0] + dl) * deg, (centres[5][1] + dp) * deg}};
      double p0[1][2] = {{p5[0][0], p5[0][1]}};
      pe_prj_fuller_fwd(sphere, five.p, 1, p5, nullptr, nullptr);
      pe_prj_fuller_fwd(sphere, zero.p, 1, p0, nullptr, nullptr);
      if (flatten(p5, 1) != flatten(p0, 1)) {
        ++changed;
        // Such a point is drawn about face 5's patch (centre (9, 5) units).
        double ux = p5[0][0] / a - 2.4910846150367036, uy = p5[0][1] / a - 0.7990157628142089;
        EXPECT_LT(std::hypot(ux, uy), 0.9) << dl << " " << dp;
      }
    }
  }
  EXPECT_GT(changed, 0);
}

// Round trips around every face centre, for every class of Option; faces
// that an option redraws elsewhere are covered by their centres above.
TEST(Fuller, round_trips_for_every_option_class) {
  double sphere[2] = {a, 0.0};
  struct Case {
    double option;
    int skip_face;
  } cases[] = {{0, 0}, {5, 0}, {6, 0}, {17, 0}, {106, 6}, {117, 17}, {206, 6}, {217, 17}, {-1, 0}, {21, 0}};
  for (const Case &c : cases) {
    Parameters parm = with_option(c.option);
    for (int g = 1; g <= 20; ++g) {
      if (g == c.skip_face) continue;
      for (double dl : {-6.0, 0.0, 6.0}) {
        for (double dp : {-6.0, 0.0, 6.0}) {
          double lon = centres[g][0] + dl, lat = centres[g][1] + dp;
          double pt[1][2] = {{lon * deg, lat * deg}};
          ASSERT_EQ(pe_prj_fuller_fwd(sphere, parm.p, 1, pt, nullptr, nullptr), 1);
          ASSERT_EQ(pe_prj_fuller_inv(sphere, parm.p, 1, pt, nullptr, nullptr), 1)
              << c.option << " face " << g << " " << lon << " " << lat;
          EXPECT_NEAR(pt[0][1], lat * deg, 1e-9) << c.option << " face " << g;
          EXPECT_NEAR(longitude_gap(pt[0][0], lon * deg), 0.0, 1e-9) << c.option << " face " << g;
        }
      }
    }
  }
  // Option 0 over the whole globe, edges and cut faces included.
  Parameters zero;
  expect_round_trips(pe_prj_fuller_fwd, pe_prj_fuller_inv, sphere, zero.p, -179.5, 179.5, -89.5, 89.5, 3,
                     1e-9, "option 0");
}

}  // namespace
