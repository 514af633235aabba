// Sinusoidal, Mollweide and Mollweide_Auxiliary_Sphere through their module
// functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "projections/world_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6371000.0;
const double nan_ = std::nan("");

TEST(Sinusoidal_mollweide, forward_points) {
  double sphere[2] = {a, 0.0};
  Parameters p10;
  p10.set(2, 10 * deg);
  expect_points(pe_prj_sinusoidal_fwd, sphere, p10.p,
                {{"sinusoidal 90E 60N", 100 * deg, 60 * deg, a * pi / 2 * 0.5, a * pi / 3, 1e-6},
                 {"sinusoidal NaN", nan_, 0.3, nan_, nan_, 0}});
  expect_points(pe_prj_mollweide_fwd, sphere, p10.p,
                {{"mollweide north pole", 10 * deg, 90 * deg, 0.0, std::sqrt(2.0) * a, 1e-6},
                 {"mollweide south pole", 0.0, -90 * deg, 0.0, -std::sqrt(2.0) * a, 1e-6},
                 // The root search gives NaN for NaN, which is no point.
                 {"mollweide NaN latitude", 0.5, nan_, nan_, nan_, 0},
                 {"mollweide NaN longitude", nan_, 0.5, nan_, nan_, 0}});
  Parameters p0;
  expect_points(pe_prj_mollweide_fwd, sphere, p0.p,
                {{"mollweide equator at 180", pi, 0.0, 2 * std::sqrt(2.0) * a, 0.0, 1e-6}});
}

TEST(Sinusoidal_mollweide, inverse_points) {
  double unit[2] = {1.0, 0.0};
  double sphere[2] = {a, 0.0};
  Parameters p0, p10;
  p10.set(2, 10 * deg);
  double past_pi = pi + 1e-15;
  expect_points(pe_prj_sinusoidal_inv, unit, p0.p,
                {{"pole gives the central meridian", 1.0, pi / 2, 0.0, pi / 2, 0},
                 {"just past pi is pi", past_pi, 0.0, pi, 0.0, 0},
                 {"3.2 is folded", 3.2, 0.0, 3.2 - 2 * pi, 0.0, 1e-15},
                 // Northings beyond the pole have no point; one past it by
                 // rounding only is the pole.
                 {"beyond the pole", 0.0, 2.0, nan_, nan_, 0},
                 {"beyond the south pole", 0.0, -1.6, nan_, nan_, 0},
                 {"pole by rounding", 0.0, std::nextafter(pi / 2, 2.0), 0.0, pi / 2, 0},
                 {"NaN", nan_, 0.0, nan_, nan_, 0}});
  expect_points(pe_prj_mollweide_inv, sphere, p10.p,
                {{"top of the ellipse", 1e6, std::sqrt(2.0) * a, 10 * deg, pi / 2, 1e-15},
                 {"beyond the ellipse lands on the pole", 1e6, 2 * a, 10 * deg, pi / 2, 1e-15},
                 {"below it on the south pole", -1e6, -3 * a, 10 * deg, -pi / 2, 1e-15},
                 {"NaN northing", 0.0, nan_, nan_, nan_, 0}});
}

TEST(Sinusoidal_mollweide, round_trips) {
  double sphere[2] = {a, 0.0}, wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(2, -70 * deg);
  expect_round_trips(pe_prj_sinusoidal_fwd, pe_prj_sinusoidal_inv, sphere, parm.p, -179, 179, -90, 90, 7,
                     1e-12, "sinusoidal sphere");
  expect_round_trips(pe_prj_sinusoidal_fwd, pe_prj_sinusoidal_inv, wgs84, parm.p, -179, 179, -90, 90, 7,
                     1e-12, "sinusoidal ellipsoid");
  expect_round_trips(pe_prj_mollweide_fwd, pe_prj_mollweide_inv, sphere, parm.p, -179, 179, -90, 90, 7, 1e-11,
                     "mollweide");
}

// The auxiliary angle solves 2 theta + sin 2 theta = pi sin phi to the last
// places over a dense sweep of latitudes: through the starts' table and its
// end, and up to the poles, where the slope vanishes and Newton's steps
// stop shrinking before they settle; with the sine and cosine of the root.
std::vector<double> root_sweep_latitudes() {
  std::vector<double> latitudes;
  for (int i = -9000; i <= 9000; ++i) latitudes.push_back(i * 0.01 * deg);
  for (double off : {1e-3, 1e-5, 1e-7, 1e-9, 1e-12}) {
    latitudes.push_back((90 - off) * deg);
    latitudes.push_back(-(90 - off) * deg);
  }
  // The table ends at a target of 3: latitudes about asin(3 / pi).
  const double end = std::asin(3.0 / pi);
  for (int i = -50; i <= 50; ++i) latitudes.push_back(end + i * 1e-10);
  return latitudes;
}

TEST(Sinusoidal_mollweide, auxiliary_angle_solves_its_equation) {
  const std::vector<double> latitudes = root_sweep_latitudes();
  for (double phi : latitudes) {
    const double theta = pe_prj::mollweide_theta(phi);
    ASSERT_LE(std::fabs(theta), pi / 2) << phi;
    ASSERT_EQ(std::signbit(theta), std::signbit(phi)) << phi;
    const long double t = std::fabs(theta);
    const long double residual =
        2 * t + std::sin(2 * t) - pi * std::sin(std::fabs(static_cast<long double>(phi)));
    EXPECT_LE(std::fabs(residual), 4e-15L) << phi;
    // The sine and cosine the steps carried along are those of the root.
    double sine = 0, cosine = 0;
    ASSERT_EQ(pe_prj::mollweide_theta(phi, &sine, &cosine), theta) << phi;
    EXPECT_NEAR(sine, std::sin(theta), 1e-15) << phi;
    EXPECT_NEAR(cosine, std::cos(theta), 1e-15) << phi;
  }
}

// The block form (the forward's) gives the sine and cosine of the same
// roots within the last places, the ends and NaN as the single form does,
// in blocks of any length.
TEST(Sinusoidal_mollweide, block_roots_are_the_single_roots) {
  std::vector<double> latitudes = root_sweep_latitudes();
  for (double phi : {0.0, -0.0, pi / 2, -pi / 2, 1e-300, -1e-300, std::nan("")}) latitudes.push_back(phi);
  std::vector<double> sine(latitudes.size()), cosine(latitudes.size());
  pe_prj::mollweide_theta_block(latitudes.data(), sine.data(), cosine.data(), latitudes.size());
  for (std::size_t i = 0; i < latitudes.size(); ++i) {
    const double phi = latitudes[i];
    double s = 0, c = 0;
    pe_prj::mollweide_theta(phi, &s, &c);
    if (std::isnan(phi)) {
      EXPECT_TRUE(std::isnan(sine[i]) && std::isnan(cosine[i]));
      continue;
    }
    // The angle of the block's pair solves the equation as the single
    // root does (near the poles the small slope lets two such roots differ
    // by more than their residuals).
    const long double t = std::fabs(std::atan2(static_cast<long double>(sine[i]), cosine[i]));
    const long double residual =
        2 * t + std::sin(2 * t) - pi * std::sin(std::fabs(static_cast<long double>(phi)));
    EXPECT_LE(std::fabs(residual), 4e-15L) << phi;
    EXPECT_NEAR(sine[i] * sine[i] + cosine[i] * cosine[i], 1.0, 1e-15) << phi;
    EXPECT_EQ(std::signbit(sine[i]), std::signbit(s)) << phi;
    EXPECT_NEAR(sine[i], s, 1e-13) << phi;
    EXPECT_NEAR(cosine[i], c, 1e-13) << phi;
    if (phi == 0.0 || std::fabs(phi) == pi / 2) {
      EXPECT_EQ(sine[i], s) << phi;
      EXPECT_EQ(std::signbit(sine[i]), std::signbit(s)) << phi;
    }
  }
}

TEST(Sinusoidal_mollweide, constants_and_ellipsoid) {
  double wgs84[2] = {wgs84_a, wgs84_e2}, sphere[2] = {wgs84_a, 0.0};
  Parameters parm;
  Loaded_constants none(pe_prj_sinusoidal_constants, sphere, parm.p);
  EXPECT_EQ(none.n, 0);
  Loaded_constants sinu(pe_prj_sinusoidal_constants, wgs84, parm.p);
  ASSERT_EQ(sinu.n, 19);
  EXPECT_EQ(sinu.ivals()[1], 19);
  EXPECT_DOUBLE_EQ(sinu.dvals()[0], pe_rect_r(wgs84_a, wgs84_e2));
  // The meridian quadrant of WGS 1984.
  double pole[1][2] = {{0.3, pi / 2}};
  EXPECT_EQ(pe_prj_sinusoidal_fwd(wgs84, parm.p, 1, pole, sinu.ivals(), sinu.dvals()), 1);
  EXPECT_NEAR(pole[0][1], 10001965.729, 1e-3);

  Loaded_constants moll(pe_prj_mollweide_constants, wgs84, parm.p);
  ASSERT_EQ(moll.n, 2);
  EXPECT_EQ(moll.dvals()[0], 1.4142135623730951 * wgs84_a);
  // Mollweide never reads e2.
  double p1[1][2] = {{1.0, 0.7}}, p2[1][2] = {{1.0, 0.7}};
  EXPECT_EQ(pe_prj_mollweide_fwd(wgs84, parm.p, 1, p1, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_mollweide_fwd(sphere, parm.p, 1, p2, moll.ivals(), moll.dvals()), 1);
  EXPECT_EQ(flatten(p1, 1), flatten(p2, 1));
}

TEST(Mollweide_auxiliary_sphere, radius_by_type_and_authalic_round_trip) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  struct Case {
    double type;
    double radius;
  } cases[] = {{0.0, wgs84_a},
               {1.0, wgs84_a * std::sqrt(1 - wgs84_e2)},
               {2.0, pe_auth_r(wgs84_a, wgs84_e2)},
               {7.0, wgs84_a}};
  for (const Case &c : cases) {
    Parameters parm;
    parm.set(12, c.type).set(2, 20 * deg);
    double aux[1][2] = {{1.0, 0.7}}, plain[1][2] = {{1.0, 0.7}};
    double on_sphere[2] = {c.radius, 0.0};
    EXPECT_EQ(pe_prj_mollweide_auxs_fwd(wgs84, parm.p, 1, aux, nullptr, nullptr), 1);
    EXPECT_EQ(pe_prj_mollweide_fwd(on_sphere, parm.p, 1, plain, nullptr, nullptr), 1);
    EXPECT_NEAR(aux[0][0], plain[0][0], 1e-8) << c.type;
    EXPECT_NEAR(aux[0][1], plain[0][1], 1e-8) << c.type;
  }
  Parameters authalic;
  authalic.set(12, 3.0).set(2, 20 * deg);
  Loaded_constants k(pe_prj_mollweide_auxs_constants, wgs84, authalic.p);
  EXPECT_EQ(k.n, 20);
  expect_round_trips(pe_prj_mollweide_auxs_fwd, pe_prj_mollweide_auxs_inv, wgs84, authalic.p, -179, 179, -90,
                     90, 11, 1e-11, "authalic", k.ivals(), k.dvals());
  // The authalic latitude reaches the plain module.
  double pt[1][2] = {{20 * deg, 45 * deg}};
  double beta[1][2] = {{20 * deg, pe_phi_to_beta(wgs84_e2, 45 * deg)}};
  double sphere[2] = {pe_auth_r(wgs84_a, wgs84_e2), 0.0};
  EXPECT_EQ(pe_prj_mollweide_auxs_fwd(wgs84, authalic.p, 1, pt, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_mollweide_fwd(sphere, authalic.p, 1, beta, nullptr, nullptr), 1);
  EXPECT_NEAR(pt[0][1], beta[0][1], 1e-6);
}

}  // namespace
