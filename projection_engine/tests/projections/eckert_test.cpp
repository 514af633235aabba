// Eckert I to VI and the Eckert IV and VI auxiliary-sphere modules through
// their module functions.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double r = 6371000.0;
const double nan_ = std::nan("");
// The factors that turn r into map sizes: k1 scales Eckert I, s4 divides in III and IV, s2 in V
// and VI, while s23 r and 2 q4 r are the pole northings of II and IV.
constexpr double k1 = 0.9213177319235613, s4 = 4.736662856426298, s2 = 2.267508027238226,
                 q4 = 0.6632502140885012, s23 = 1.4472025091165353;

struct Eckert {
  const char *name;
  pe_prj_forward_func fwd;
  pe_prj_inverse_func inv;
};

// All six share one signature, so the round-trip test can loop over them; the name labels its
// failures.
const Eckert eckerts[] = {
    {"I", pe_prj_eckert_i_fwd, pe_prj_eckert_i_inv},       {"II", pe_prj_eckert_ii_fwd, pe_prj_eckert_ii_inv},
    {"III", pe_prj_eckert_iii_fwd, pe_prj_eckert_iii_inv}, {"IV", pe_prj_eckert_iv_fwd, pe_prj_eckert_iv_inv},
    {"V", pe_prj_eckert_v_fwd, pe_prj_eckert_v_inv},       {"VI", pe_prj_eckert_vi_fwd, pe_prj_eckert_vi_inv},
};

TEST(Eckert, forward_points) {
  double sphere[2] = {r, 0.0};
  Parameters parm;
  expect_points(pe_prj_eckert_i_fwd, sphere, parm.p,
                {{"I pole line end", pi, pi / 2, k1 * r * pi / 2, k1 * r * pi / 2, 1e-6}});
  // Both signs of zero must give the same easting, so the result cannot hang on the sign bit of
  // the latitude.
  expect_points(pe_prj_eckert_ii_fwd, sphere, parm.p,
                {{"II +0", 0.3, 0.0, 2 * r * 2 * 0.3 / 4.3416075273496055, 0.0, 1e-6},
                 {"II -0", 0.3, -0.0, 2 * r * 2 * 0.3 / 4.3416075273496055, 0.0, 1e-6},
                 {"II pole", 0.0, pi / 2, 0.0, s23 * r, 1e-6}});
  // The two poles state one distance in two ways, as 1.3265004281770024 = 2 q4. They are worth
  // testing because the equation for Eckert IV's auxiliary angle has a zero derivative there,
  // which is hard on an iterative solution.
  expect_points(pe_prj_eckert_iv_fwd, sphere, parm.p,
                {{"IV pole", 0.0, pi / 2, 0.0, 1.3265004281770024 * r, 1e-6},
                 {"IV equator at 180", pi, 0.0, 4 * pi * r / s4, 0.0, 1e-6},
                 {"IV south pole", 0.0, -pi / 2, 0.0, -2 * r * q4, 1e-6},
                 {"IV NaN", 0.0, nan_, nan_, nan_, 0}});
  expect_points(pe_prj_eckert_vi_fwd, sphere, parm.p,
                {{"VI pole", 0.0, pi / 2, 0.0, pi * r / s2, 1e-6},
                 {"VI origin", 0.0, 0.0, 0.0, 0.0, 0},
                 {"VI NaN", 0.0, nan_, nan_, nan_, 0}});
}

TEST(Eckert, inverse_points) {
  double sphere[2] = {r, 0.0};
  Parameters parm;
  // With the central meridian at 20 degrees, every zero easting that has a point must come back as
  // that longitude.
  parm.set(2, 20 * deg);
  expect_points(pe_prj_eckert_ii_inv, sphere, parm.p,
                {{"II equator", 0.0, 0.0, 20 * deg, 0.0, 0},
                 {"II beyond the pole lands on it", 0.0, 1.5 * s23 * r, 20 * deg, pi / 2, 1e-15}});
  // Eckert II, IV and VI clamp a northing beyond the pole to latitude pi / 2 and count the point;
  // NaN must still come out as NaN, not as a clamped pole.
  expect_points(pe_prj_eckert_iv_inv, sphere, parm.p,
                {{"IV beyond the pole", 0.0, 2 * r * q4 * 1.5, 20 * deg, pi / 2, 1e-15},
                 {"IV NaN", 0.0, nan_, nan_, nan_, 0}});
  expect_points(pe_prj_eckert_vi_inv, sphere, parm.p,
                {{"VI beyond the pole", 0.0, 1.2 * pi * r / s2, 20 * deg, pi / 2, 1e-15}});
  // Northings beyond the poles of I, III and V have no point.
  expect_points(pe_prj_eckert_i_inv, sphere, parm.p,
                {{"I beyond the pole", 0.0, k1 * r * 1.6, nan_, nan_, 0},
                 {"I pole", 0.0, k1 * r * pi / 2, 20 * deg, pi / 2, 1e-15}});
  // The northing is proportional to latitude here, so the factor 1.6 asks for a latitude of 1.6
  // radians, just past pi / 2 = 1.5708. The finite easting of 1e6 must turn into NaN together with
  // the northing.
  expect_points(pe_prj_eckert_iii_inv, sphere, parm.p,
                {{"III beyond the pole", 1e6, 4 * r / s4 * 1.6, nan_, nan_, 0},
                 {"III below the south pole", 1e6, -4 * r / s4 * 1.6, nan_, nan_, 0},
                 {"III pole", 0.0, 4 * r / s4 * (pi / 2), 20 * deg, pi / 2, 1e-15}});
  expect_points(pe_prj_eckert_v_inv, sphere, parm.p,
                {{"V beyond the pole", 1e6, 2 * r * 1.6 / s2, nan_, nan_, 0},
                 {"V pole", 0.0, 2 * r * (pi / 2) / s2, 20 * deg, pi / 2, 1e-15}});
}

TEST(Eckert, round_trips_and_the_ellipsoid_is_not_read) {
  double sphere[2] = {r, 0.0}, ellipsoid[2] = {r, wgs84_e2};
  Parameters parm;
  // A central meridian of -150 makes the longitude difference wrap: 179 + 150 = 329 degrees has to
  // be drawn as -31 and still come back as 179.
  parm.set(2, -150 * deg);
  for (const Eckert &e : eckerts) {
    expect_round_trips(e.fwd, e.inv, sphere, parm.p, -179, 179, -89, 89, 4, 1e-11, e.name);
    double s[1][2] = {{1.0, 0.5}}, el[1][2] = {{1.0, 0.5}};
    EXPECT_EQ(e.fwd(sphere, parm.p, 1, s, nullptr, nullptr), 1);
    EXPECT_EQ(e.fwd(ellipsoid, parm.p, 1, el, nullptr, nullptr), 1);
    // The two spheroids differ in eccentricity alone, so bit-for-bit equality shows that it plays
    // no part.
    EXPECT_EQ(flatten(s, 1), flatten(el, 1)) << e.name;
  }
}

TEST(Eckert_auxiliary_sphere, types_and_authalic_round_trip) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  struct Aux {
    const char *name;
    pe_prj_forward_func fwd, plain_fwd;
    pe_prj_inverse_func inv;
    pe_prj_constants_func constants;
  } modules[] = {
      {"IV", pe_prj_eckert_iv_auxs_fwd, pe_prj_eckert_iv_fwd, pe_prj_eckert_iv_auxs_inv,
       pe_prj_eckert_iv_auxs_constants},
      {"VI", pe_prj_eckert_vi_auxs_fwd, pe_prj_eckert_vi_fwd, pe_prj_eckert_vi_auxs_inv,
       pe_prj_eckert_vi_auxs_constants},
  };
  for (const Aux &m : modules) {
    // Types 0, 1 and 2 choose the semi-major axis, the semi-minor axis and the authalic radius.
    // The value 7 is none of the known types and falls back to the semi-major axis.
    for (double type : {0.0, 1.0, 2.0, 7.0}) {
      Parameters parm;
      parm.set(12, type);
      Loaded_constants none(m.constants, wgs84, parm.p);
      // These types merely replace the radius, so there is nothing to precompute.
      EXPECT_EQ(none.n, 0) << m.name << " " << type;
      double radius = type == 1.0 ? wgs84_a * std::sqrt(1 - wgs84_e2)
                                  : (type == 2.0 ? pe_auth_r(wgs84_a, wgs84_e2) : wgs84_a);
      double on_sphere[2] = {radius, 0.0};
      double aux[1][2] = {{1.0, 0.7}}, plain[1][2] = {{1.0, 0.7}};
      EXPECT_EQ(m.fwd(wgs84, parm.p, 1, aux, nullptr, nullptr), 1);
      EXPECT_EQ(m.plain_fwd(on_sphere, parm.p, 1, plain, nullptr, nullptr), 1);
      // The auxiliary module on the ellipsoid must match the plain one on the chosen sphere to the
      // last bit.
      EXPECT_EQ(flatten(aux, 1), flatten(plain, 1)) << m.name << " " << type;
    }
    Parameters authalic;
    // Type 3 needs 18 precomputed constants on the ellipsoid, and the round trip hands the same
    // set to both directions.
    authalic.set(12, 3.0).set(2, 40 * deg);
    Loaded_constants k(m.constants, wgs84, authalic.p);
    EXPECT_EQ(k.n, 18) << m.name;
    expect_round_trips(m.fwd, m.inv, wgs84, authalic.p, -179, 179, -89, 89, 11, 1e-11, m.name, k.ivals(),
                       k.dvals());
    // On a sphere the type is not read.
    double sphere[2] = {r, 0.0};
    double aux[1][2] = {{1.0, 0.7}}, plain[1][2] = {{1.0, 0.7}};
    EXPECT_EQ(m.fwd(sphere, authalic.p, 1, aux, nullptr, nullptr), 1);
    EXPECT_EQ(m.plain_fwd(sphere, authalic.p, 1, plain, nullptr, nullptr), 1);
    EXPECT_EQ(flatten(aux, 1), flatten(plain, 1)) << m.name;
  }
}

}  // namespace
