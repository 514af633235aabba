// Cassini, the cylindrical equal-area pair, the equidistant cylindrical
// family, Miller, Gall, Times and the complex transverse Mercator: their
// special points, the map's edges in the inverse and the definitions that
// project nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "parameter_slots.h"

namespace {

using namespace pe_test;

// Each spheroid is the pair of semi-major axis and squared eccentricity that the module functions
// take. A zero second entry makes a sphere, so the two arrays reach the ellipsoidal and the
// spherical formulas.
const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

// NaN never compares equal, not even to itself, so EXPECT_EQ cannot check a rejected point. Both
// coordinates must be NaN; a pair with one finite value fails.
bool is_nan_pair(const double p[2]) { return std::isnan(p[0]) && std::isnan(p[1]); }

TEST(Cassini, sphere_quarter_and_half_turns_are_exact) {
  Parameters p;
  // Slots 2, 6 and 5 hold the central meridian, the latitude of origin and the scale factor. The
  // first point is 100 - 10 = 90 degrees east and, on the equator, 20 degrees south of the origin;
  // the second is -170 - 10 = -180, the half turn.
  p.set(2, 10 * deg).set(6, 20 * deg).set(5, 0.9999);
  Loaded_constants k(pe_prj_cassini_constants, sphere, p.p);
  EXPECT_EQ(k.n, 0);
  EXPECT_EQ(k.dvals(), nullptr);
  double pts[2][2] = {{100 * deg, 0.0}, {-170 * deg, 30 * deg}};
  ASSERT_EQ(pe_prj_cassini_fwd(sphere, p.p, 2, pts, nullptr, nullptr), 2);
  EXPECT_DOUBLE_EQ(pts[0][0], sphere[0] * 0.9999 * pi / 2);
  EXPECT_DOUBLE_EQ(pts[0][1], -sphere[0] * 0.9999 * 20 * deg);
  // In double arithmetic sin(pi) is about 1.2e-16, which times the radius leaves just under 1e-9
  // m. Demanding exactly zero means the half turn must not pass through that residue.
  EXPECT_EQ(pts[1][0], 0.0);
}

TEST(Cylindrical_equal_area, standard_parallels_and_the_map_top) {
  // phi1 = 0 on the sphere: Lambert's cylinder.
  Parameters lambert;
  double pt[1][2] = {{30 * deg, 40 * deg}};
  ASSERT_EQ(pe_prj_cylindrical_eqarea_fwd(sphere, lambert.p, 1, pt, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(pt[0][0], sphere[0] * 30 * deg);
  EXPECT_DOUBLE_EQ(pt[0][1], sphere[0] * std::sin(40 * deg));
  // Behrmann is the cylinder on 30 degrees.
  Parameters thirty;
  thirty.set(3, 30 * deg).set(2, 5 * deg);
  double a[1][2] = {{50 * deg, -35 * deg}}, b[1][2] = {{50 * deg, -35 * deg}};
  ASSERT_EQ(pe_prj_cylindrical_eqarea_fwd(sphere, thirty.p, 1, a, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_behrmann_fwd(sphere, thirty.p, 1, b, nullptr, nullptr), 1);
  EXPECT_NEAR(a[0][0], b[0][0], 1e-6);
  EXPECT_NEAR(a[0][1], b[0][1], 1e-6);
  // Above the map's top the equal-area inverse gives the pole.
  for (const double *s : {wgs84, sphere}) {
    // On the sphere the northing a sin(lat) / cos(30 deg) peaks at a / cos(30 deg), and on the
    // ellipsoid slightly lower, so 1.5 times that is off both maps. The point still counts as
    // converted and is clamped to the pole.
    double top[1][2] = {{0.0, 1.5 * s[0] / std::cos(30 * deg)}};
    ASSERT_EQ(pe_prj_cylindrical_eqarea_inv(s, thirty.p, 1, top, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(top[0][1], pi / 2);
  }
}

// A parallel at 90 degrees has no length, so no scale can be kept true on it. The constants
// function answers -1, and the forward call, given no constants, must reach the same verdict
// itself: nothing counted and the input overwritten with NaN.
TEST(Cylindrical_equal_area, a_polar_standard_parallel_projects_nothing) {
  Parameters p;
  p.set(3, 90 * deg);
  for (const double *s : {wgs84, sphere}) {
    Loaded_constants k(pe_prj_cylindrical_eqarea_constants, s, p.p);
    EXPECT_EQ(k.n, -1);
    double pts[1][2] = {{0.1, 0.2}};
    EXPECT_EQ(pe_prj_cylindrical_eqarea_fwd(s, p.p, 1, pts, nullptr, nullptr), 0);
    EXPECT_TRUE(is_nan_pair(pts[0]));
  }
}

TEST(Behrmann, ellipsoid_inverse_beyond_the_map_has_no_point) {
  Parameters p;
  Loaded_constants k(pe_prj_behrmann_constants, wgs84, p.p);
  // Projecting the pole first takes the map's top from the module itself, so the ellipsoidal
  // formula need not be repeated here.
  double top[1][2] = {{0.0, 90 * deg}};
  ASSERT_EQ(pe_prj_behrmann_fwd(wgs84, p.p, 1, top, k.ivals(), k.dvals()), 1);
  // One northing lies inside, one beyond and one exactly on the edge. The count covers the two
  // good points, the point after the bad one is still converted, and the pole's own northing must
  // not be lost to rounding.
  double pts[3][2] = {{1e6, 0.5 * top[0][1]}, {1e6, 1.2 * top[0][1]}, {1e6, top[0][1]}};
  EXPECT_EQ(pe_prj_behrmann_inv(wgs84, p.p, 3, pts, k.ivals(), k.dvals()), 2);
  EXPECT_TRUE(is_nan_pair(pts[1]));
  EXPECT_DOUBLE_EQ(pts[2][1], pi / 2);
}

TEST(Equidistant_cylindrical, northings_beyond_the_poles_have_no_point) {
  double a = wgs84_a;
  struct Case {
    const pe_prj_vector_t *module;
    const double *spheroid;
    double top;  // northing of the pole
  } cases[] = {
      {&pe_prj_equidistant_cylindrical_vector, wgs84, a * pi / 2},
      {&pe_prj_plate_carree_vector, wgs84, a * pi / 2},
      {&pe_prj_equidistant_cylindrical_ellipsoidal_vector, sphere, sphere[0] * pi / 2},
      {&pe_prj_equidistant_cylindrical_auxs_vector, sphere, sphere[0] * pi / 2},
      {&pe_prj_miller_cylindrical_vector, wgs84, a * std::log(std::tan(pi / 4 + 0.2 * pi)) / 0.8},
      {&pe_prj_gall_stereographic_vector, wgs84, a * (1 + std::sqrt(2.0) / 2)},
  };
  // The expected tops are each formula at 90 degrees: Miller's angle pi/4 + 0.4 lat becomes pi/4 +
  // 0.2 pi, and Gall's tan(lat / 2) becomes 1. The ellipsoidal and auxiliary-sphere modules run on
  // the sphere, where the top is simply a pi / 2.
  for (const Case &c : cases) {
    Parameters p;
    // A standard parallel scales eastings only, so 10 degrees here leaves the tabulated northings
    // valid.
    p.set(3, 10 * deg);
    Loaded_constants k(c.module->constants, c.spheroid, p.p);
    double pole[1][2] = {{0.0, 90 * deg}};
    ASSERT_EQ(c.module->forward(c.spheroid, p.p, 1, pole, k.ivals(), k.dvals()), 1) << c.module->name;
    EXPECT_NEAR(pole[0][1], c.top, 1e-6) << c.module->name;
    double pts[3][2] = {{0.0, c.top}, {0.0, 2.0 * c.top}, {0.0, -1.1 * c.top}};
    EXPECT_EQ(c.module->inverse(c.spheroid, p.p, 3, pts, k.ivals(), k.dvals()), 1) << c.module->name;
    EXPECT_NEAR(pts[0][1], pi / 2, 1e-12) << c.module->name;
    // The tolerance above would accept a latitude a rounding error past the pole; this bound does
    // not.
    EXPECT_LE(pts[0][1], pi / 2) << c.module->name;
    EXPECT_TRUE(is_nan_pair(pts[1]) && is_nan_pair(pts[2])) << c.module->name;
  }
}

TEST(Equidistant_cylindrical, a_polar_standard_parallel_projects_nothing) {
  Parameters p;
  p.set(3, 90 * deg).set(12, 3.0);
  double pts[1][2] = {{0.1, 0.2}};
  // The polar parallel is refused here as well, but these functions leave the caller's coordinates
  // as they were instead of writing NaN. The same array therefore serves every call in this test.
  EXPECT_EQ(pe_prj_equidistant_cylindrical_fwd(wgs84, p.p, 1, pts, nullptr, nullptr), 0);
  EXPECT_EQ(pe_prj_equidistant_cylindrical_inv(wgs84, p.p, 1, pts, nullptr, nullptr), 0);
  EXPECT_EQ(pts[0][0], 0.1);
  EXPECT_EQ(pts[0][1], 0.2);
  for (const double *s : {wgs84, sphere}) {
    EXPECT_EQ(Loaded_constants(pe_prj_equidistant_cylindrical_ellipsoidal_constants, s, p.p).n, -1);
    EXPECT_EQ(Loaded_constants(pe_prj_equidistant_cylindrical_auxs_constants, s, p.p).n, -1);
    EXPECT_EQ(pe_prj_equidistant_cylindrical_ellipsoidal_fwd(s, p.p, 1, pts, nullptr, nullptr), 0);
    EXPECT_EQ(pe_prj_equidistant_cylindrical_auxs_fwd(s, p.p, 1, pts, nullptr, nullptr), 0);
    EXPECT_EQ(pts[0][0], 0.1);
  }
}

TEST(Equidistant_cylindrical, the_ellipsoidal_form_keeps_true_meridian_distances) {
  Parameters p;
  double pts[1][2] = {{30 * deg, 90 * deg}};
  ASSERT_EQ(pe_prj_equidistant_cylindrical_ellipsoidal_fwd(wgs84, p.p, 1, pts, nullptr, nullptr), 1);
  // With all parameters zero the equator is true to scale, so 30 degrees spans a times the angle.
  // The pole lies a quarter meridian away, about 10 002 km, whereas a pi / 2 would give about 10
  // 019 km.
  EXPECT_NEAR(pts[0][0], wgs84_a * 30 * deg, 1e-6);
  EXPECT_NEAR(pts[0][1], pe_rect_r(wgs84_a, wgs84_e2) * pi / 2, 1e-6);
  // The spherical module uses only a, whatever the spheroid.
  double on_a[2] = {wgs84_a, 0.0};
  Parameters q;
  q.set(3, 25 * deg);
  double x[1][2] = {{1.0, 0.5}}, y[1][2] = {{1.0, 0.5}};
  ASSERT_EQ(pe_prj_equidistant_cylindrical_fwd(wgs84, q.p, 1, x, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_equidistant_cylindrical_fwd(on_a, q.p, 1, y, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(x, 1), flatten(y, 1));
}

TEST(Times, poles_and_the_map_edge) {
  Parameters p;
  p.set(2, 10 * deg);
  Loaded_constants k(pe_prj_times_constants, wgs84, p.p);
  const double *c = k.dvals();
  EXPECT_DOUBLE_EQ(c[0], (wgs84_a + wgs84_a * std::sqrt(1 - wgs84_e2)) / 2);
  double pole[1][2] = {{40 * deg, 90 * deg}};
  ASSERT_EQ(pe_prj_times_fwd(wgs84, p.p, 1, pole, nullptr, nullptr), 1);
  EXPECT_NEAR(pole[0][1], c[3], 1e-6);
  // The pole is a line, not a point: its easting is the longitude difference, 40 - 10 = 30
  // degrees, times a smaller factor than the c[1] that holds on the equator.
  EXPECT_NEAR(pole[0][0], (c[1] - c[2] / 2) * 30 * deg, 1e-6);
  // The first two points miss the map by northing and by easting; the third lies exactly on the
  // eastern edge and must survive. Its longitude 10 + 180 = 190 degrees comes back wrapped to
  // -170.
  double pts[3][2] = {{0.0, 1.5 * c[3]}, {1.01 * c[1] * pi, 0.0}, {c[1] * pi, 0.0}};
  EXPECT_EQ(pe_prj_times_inv(wgs84, p.p, 3, pts, nullptr, nullptr), 1);
  EXPECT_TRUE(is_nan_pair(pts[0]) && is_nan_pair(pts[1]));
  EXPECT_NEAR(pts[2][0], -170 * deg, 1e-12);
}

TEST(Transverse_mercator_complex, origin_meridian_and_poles) {
  Parameters p;
  p.set(2, -2 * deg).set(6, 49 * deg).set(5, 0.9996012717);
  Loaded_constants k(pe_prj_transverse_mercator_complex_constants, wgs84, p.p);
  EXPECT_EQ(k.n, 25);
  // The origin must give (0, 0), and a point on the central meridian no easting and the scaled
  // difference of two meridian distances. For the pole, entered from 42 degrees off the central
  // meridian, only finite results are required.
  double pts[3][2] = {{-2 * deg, 49 * deg}, {-2 * deg, 60 * deg}, {40 * deg, 90 * deg}};
  ASSERT_EQ(pe_prj_transverse_mercator_complex_fwd(wgs84, p.p, 3, pts, k.ivals(), k.dvals()), 3);
  EXPECT_NEAR(pts[0][0], 0.0, 1e-6);
  EXPECT_NEAR(pts[0][1], 0.0, 1e-6);
  EXPECT_NEAR(pts[1][0], 0.0, 1e-6);
  EXPECT_NEAR(pts[1][1],
              0.9996012717 * (pe_q(wgs84_a, wgs84_e2, 60 * deg) - pe_q(wgs84_a, wgs84_e2, 49 * deg)), 1e-6);
  EXPECT_TRUE(std::isfinite(pts[2][0]) && std::isfinite(pts[2][1]));
  // Close to the pole the meridian distance keeps its millimetres.
  for (double lat : {89.9, 89.9999}) {
    // These latitudes are about 11 km and 11 m from the pole. The tolerance is a millimetre here,
    // against a micrometre for the points above.
    double near_pole[1][2] = {{-2 * deg, lat * deg}};
    ASSERT_EQ(pe_prj_transverse_mercator_complex_fwd(wgs84, p.p, 1, near_pole, k.ivals(), k.dvals()), 1)
        << lat;
    EXPECT_NEAR(near_pole[0][1],
                0.9996012717 * (pe_q(wgs84_a, wgs84_e2, lat * deg) - pe_q(wgs84_a, wgs84_e2, 49 * deg)), 1e-3)
        << lat;
  }
  // On the sphere: the Gauss_Kruger formulas, bit for bit.
  double a[2][2] = {{30 * deg, 20 * deg}, {89 * deg, 0.0}};
  double b[2][2];
  // The functions project in place, so the copy must be taken before the first call. The second
  // point is 89 + 2 = 91 degrees from the central meridian on the equator, just past the quarter
  // turn.
  std::memcpy(b, a, sizeof a);
  ASSERT_EQ(pe_prj_transverse_mercator_complex_fwd(sphere, p.p, 2, a, nullptr, nullptr), 2);
  ASSERT_EQ(pe_prj_gauss_kruger_fwd(sphere, p.p, 2, b, nullptr, nullptr), 2);
  EXPECT_EQ(flatten(a, 2), flatten(b, 2));
}

TEST(Cylindrical_projections, parameter_checks) {
  // Each list offers a single named parameter. A 1 beside a message means the required names were
  // found and just an optional one is absent; a 0 means a required name is missing, and an
  // unrelated parameter does not stand in for it.
  Parameter_slots meridian_only({{2, "Central_Meridian"}});
  Parameter_slots parallel_only({{3, "Standard_Parallel_1"}});
  expect_valid_cases({
      {pe_prj_behrmann_valid, &meridian_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_cylindrical_eqarea_valid, &meridian_only, 0, "Missing parameter: Standard_Parallel_1"},
      {pe_prj_equidistant_cylindrical_valid, &meridian_only, 0, "Missing parameter: Standard_Parallel_1"},
      {pe_prj_equidistant_cylindrical_auxs_valid, &parallel_only, 0, "Missing parameter: Central_Meridian"},
      {pe_prj_plate_carree_valid, &meridian_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_miller_cylindrical_auxs_valid, &meridian_only, 0, "Missing parameter: Auxiliary_Sphere_Type"},
      {pe_prj_times_valid, &parallel_only, 0, "Missing parameter: Central_Meridian"},
      {pe_prj_cassini_valid, &meridian_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_transverse_mercator_complex_valid, &parallel_only, 0, "Missing parameter: Central_Meridian"},
  });
}

}  // namespace
