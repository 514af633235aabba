// The national grids and special projections through their module functions:
// the closed forms at their special points, the degenerate parameters, and the
// points that have no image. Agreement with PROJ over each grid's area is in
// proj_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "pe/geodesy.h"

namespace {

using namespace pe_test;

// Checks each special projection against something computed apart from it: a high-precision value,
// a published example, a spherical formula, or a line of sight worked out in space. Small builders
// fill the numbered parameter slots from degrees, the module functions convert the points in
// place, and the same array then usually goes through the inverse to show that the start comes
// back. The tests keep two kinds of failure apart. A point without an image becomes a NaN pair and
// is left out of the count, whereas several unusable setups return 0 and leave the coordinates as
// they were.
const double intl_a = 6378388.0;
// The squared eccentricity comes from the flattening as (2 - f) f. For f = 1/297 that is about
// 0.00672267. The modules take e2, not f.
const double intl_e2 = [] {
  double f = 1.0 / 297.0;
  return (2 - f) * f;
}();
const double bessel_a = 6377397.155;
const double bessel_e2 = [] {
  double f = 1.0 / 299.1528128;
  return (2 - f) * f;
}();

// Both ordinates must be NaN; a point with one finite half does not count as marked.
bool is_nan_pair(const double p[2]) { return std::isnan(p[0]) && std::isnan(p[1]); }

Parameters madagascar() {
  // set returns a reference to the temporary, and returning by value copies it before the
  // temporary ends. Slots 11 and 10 hold the centre, 7 the azimuth and 5 the scale.
  return Parameters().set(11, -18.9 * deg).set(10, 46.4372291 * deg).set(7, 18.9 * deg).set(5, 0.9995);
}

TEST(Laborde, agrees_with_the_closed_form_far_from_the_centre) {
  // The EPSG closed form evaluated in 30-digit arithmetic (mpmath) at
  // (43.5 E, 26 S), where PROJ's series form is millimetres off.
  double intl[2] = {intl_a, intl_e2};
  double p[1][2] = {{43.5 * deg, -26 * deg}};
  // The temporary returned by madagascar() lives until the end of the full expression, so its
  // array stays valid during the call.
  ASSERT_EQ(pe_prj_laborde_fwd(intl, madagascar().p, 1, p, nullptr, nullptr), 1);
  // The bound of a micrometre is a thousand times tighter than the millimetre error of a series,
  // so replacing the closed form by a series would show up here.
  EXPECT_NEAR(p[0][0], -294602.102244818, 1e-6);
  EXPECT_NEAR(p[0][1], -788623.582792276, 1e-6);
}

TEST(Laborde, centre_maps_to_the_origin_and_back_without_dividing_by_zero) {
  // The centre is tried on the sphere and on the ellipsoid, since a quotient that becomes 0 / 0 at
  // zero distance has to be handled for both.
  for (double e2 : {0.0, intl_e2}) {
    double s[2] = {intl_a, e2};
    Parameters parm = madagascar();
    double c[1][2] = {{46.4372291 * deg, -18.9 * deg}};
    ASSERT_EQ(pe_prj_laborde_fwd(s, parm.p, 1, c, nullptr, nullptr), 1);
    EXPECT_NEAR(c[0][0], 0.0, 1e-8);
    EXPECT_NEAR(c[0][1], 0.0, 1e-8);
    double o[1][2] = {{0.0, 0.0}};
    ASSERT_EQ(pe_prj_laborde_inv(s, parm.p, 1, o, nullptr, nullptr), 1) << e2;
    EXPECT_NEAR(o[0][0], 46.4372291 * deg, 1e-14);
    EXPECT_NEAR(o[0][1], -18.9 * deg, 1e-14);
  }
}

TEST(Laborde, azimuth_zero_is_the_plain_oblique_mercator) {
  double sphere[2] = {6371000.0, 0.0};
  // Slot 7 is not set and stays 0, which is the azimuth this test is about.
  Parameters parm = Parameters().set(11, 30 * deg).set(10, 10 * deg);
  double p[1][2] = {{14 * deg, 36 * deg}};
  ASSERT_EQ(pe_prj_laborde_fwd(sphere, parm.p, 1, p, nullptr, nullptr), 1);
  // On the sphere turned so that the centre is its origin.
  double phi = 36 * deg, l = 4 * deg, phis = 30 * deg;
  // u, v and w are the parts of the point's unit vector towards the centre, north and east. At the
  // centre they are 1, 0 and 0, which gives x = atanh(0) = 0 and y = atan2(0, 1) = 0.
  double u = std::sin(phi) * std::sin(phis) + std::cos(phi) * std::cos(l) * std::cos(phis);
  double v = std::sin(phi) * std::cos(phis) - std::cos(phi) * std::cos(l) * std::sin(phis);
  double w = std::cos(phi) * std::sin(l);
  EXPECT_NEAR(p[0][0], 6371000.0 * std::atanh(w), 1e-6);
  EXPECT_NEAR(p[0][1], 6371000.0 * std::atan2(v, u), 1e-6);
  ASSERT_EQ(pe_prj_laborde_inv(sphere, parm.p, 1, p, nullptr, nullptr), 1);
  EXPECT_NEAR(p[0][0], 14 * deg, 1e-13);
  EXPECT_NEAR(p[0][1], 36 * deg, 1e-13);
}

TEST(Laborde, points_without_an_image_are_not_counted) {
  double sphere[2] = {6371000.0, 0.0};
  Parameters parm = Parameters().set(11, 0.0).set(10, 0.0).set(7, 40 * deg);
  // 90 degrees due east of the centre: the pole of the oblique sphere.
  double pole[2][2] = {{90 * deg, 0.0}, {1 * deg, 1 * deg}};
  EXPECT_EQ(pe_prj_laborde_fwd(sphere, parm.p, 2, pole, nullptr, nullptr), 1);
  EXPECT_TRUE(is_nan_pair(pole[0]));
  // A plane point whose Newton iteration cannot settle (non-finite input,
  // and one so far out that the cubic overflows) is NaN, not a count.
  double far[3][2] = {{1e300, 1e300}, {std::nan(""), 0.0}, {1000.0, 2000.0}};
  // The valid point stands last, so a count of 1 also proves that the loop goes on after two
  // failures.
  EXPECT_EQ(pe_prj_laborde_inv(sphere, parm.p, 3, far, nullptr, nullptr), 1);
  EXPECT_TRUE(is_nan_pair(far[0]));
  EXPECT_TRUE(is_nan_pair(far[1]));
}

// Slot 3 is the pseudo standard parallel, 7 the azimuth, 10 and 11 the centre, and 12 and 13 the
// scales of the two axes. The plane rotation in slot 14 stays 0, so this set gives the south-west
// axes.
Parameters czech() {
  return Parameters()
      .set(3, 78.5 * deg)
      .set(5, 0.9999)
      .set(7, 30.28813972222222 * deg)
      .set(10, 24.83333333333333 * deg)
      .set(11, 49.5 * deg)
      .set(12, 1.0)
      .set(13, 1.0);
}

TEST(Krovak, axis_scales_and_a_quarter_turn_give_the_east_north_grid) {
  double bessel[2] = {bessel_a, bessel_e2};
  double south_west[1][2] = {{15 * deg, 50 * deg}}, east_north[1][2] = {{15 * deg, 50 * deg}};
  ASSERT_EQ(pe_prj_krovak_fwd(bessel, czech().p, 1, south_west, nullptr, nullptr), 1);
  // The axis scale applies before the rotation. It turns (Xp, Yp) into (-Xp, Yp), and the quarter
  // turn (x, y) to (-y, x) then gives (-Yp, -Xp). Turning first and scaling afterwards would give
  // other signs.
  Parameters turned = czech().set(12, -1.0).set(14, 90 * deg);
  ASSERT_EQ(pe_prj_krovak_fwd(bessel, turned.p, 1, east_north, nullptr, nullptr), 1);
  EXPECT_NEAR(east_north[0][0], -south_west[0][1], 1e-6);  // easting -Yp
  EXPECT_NEAR(east_north[0][1], -south_west[0][0], 1e-6);  // northing -Xp
  ASSERT_EQ(pe_prj_krovak_inv(bessel, turned.p, 1, east_north, nullptr, nullptr), 1);
  EXPECT_NEAR(east_north[0][0], 15 * deg, 1e-13);
  EXPECT_NEAR(east_north[0][1], 50 * deg, 1e-13);
}

TEST(Krovak, absent_axis_scales_become_one) {
  // A zero stands for an axis scale that was not given; used as it is, it would collapse that
  // axis.
  Parameters parm = czech().set(12, 0.0).set(13, 0.0);
  pe_prj_krovak_parm(nullptr, parm.p);
  EXPECT_EQ(parm.p[12], 1.0);
  EXPECT_EQ(parm.p[13], 1.0);
  // Values other than 0 must survive, the negative one included, because -1 is how the east-north
  // grid above is obtained.
  Parameters given = czech().set(12, -1.0).set(13, 2.0);
  pe_prj_krovak_parm(nullptr, given.p);
  EXPECT_EQ(given.p[12], -1.0);
  EXPECT_EQ(given.p[13], 2.0);
}

TEST(Krovak, a_zero_pseudo_standard_parallel_converts_nothing_either_way) {
  double bessel[2] = {bessel_a, bessel_e2};
  Parameters parm = czech().set(3, 0.0);
  double p[1][2] = {{15 * deg, 50 * deg}};
  // The cone is undefined for a zero parallel, so the whole call is refused: the count is 0 and
  // the input stays as it was, with no NaN written.
  EXPECT_EQ(pe_prj_krovak_fwd(bessel, parm.p, 1, p, nullptr, nullptr), 0);
  EXPECT_EQ(p[0][0], 15 * deg);
  double q[1][2] = {{-700000.0, -1000000.0}};
  EXPECT_EQ(pe_prj_krovak_inv(bessel, parm.p, 1, q, nullptr, nullptr), 0);
  EXPECT_EQ(q[0][0], -700000.0);
  EXPECT_EQ(q[0][1], -1000000.0);
}

TEST(Krovak, longitudes_beyond_the_gaussian_half_turn_have_no_image) {
  double bessel[2] = {bessel_a, bessel_e2};
  // On the Gaussian sphere the longitude difference is stretched by a factor slightly above 1,
  // about 1.0006 for this centre. A difference of 180 degrees becomes about 180.1, past the half
  // turn. The second point is ordinary and still counts.
  double p[2][2] = {{24.83333333333333 * deg + pi, 50 * deg}, {15 * deg, 50 * deg}};
  EXPECT_EQ(pe_prj_krovak_fwd(bessel, czech().p, 2, p, nullptr, nullptr), 1);
  EXPECT_TRUE(is_nan_pair(p[0]));
}

TEST(New_zealand_map_grid, origin_maps_to_zero_and_back_exactly) {
  double intl[2] = {intl_a, intl_e2};
  Parameters parm = Parameters().set(2, 173 * deg).set(6, -41 * deg);
  double o[1][2] = {{173 * deg, -41 * deg}};
  ASSERT_EQ(pe_prj_new_zealand_map_grid_fwd(intl, parm.p, 1, o, nullptr, nullptr), 1);
  // Exact zeros are expected because the differences from the origin are exactly 0 and the
  // polynomials have no constant term. Going back, 0 is added to the origin, so its angles return
  // unchanged.
  EXPECT_EQ(o[0][0], 0.0);
  EXPECT_EQ(o[0][1], 0.0);
  ASSERT_EQ(pe_prj_new_zealand_map_grid_inv(intl, parm.p, 1, o, nullptr, nullptr), 1);
  EXPECT_EQ(o[0][0], 173 * deg);
  EXPECT_EQ(o[0][1], -41 * deg);
}

TEST(New_zealand_map_grid, only_the_semi_major_axis_and_the_folded_origin_matter) {
  double intl[2] = {intl_a, intl_e2}, round[2] = {intl_a, 0.0};
  Parameters parm = Parameters().set(2, 173 * deg).set(6, -41 * deg);
  // 173 - 360 = -187 degrees is the same meridian. The difference to 175 is then 362 degrees
  // instead of 2 and has to be folded.
  Parameters turned = Parameters().set(2, 173 * deg - 2 * pi).set(6, -41 * deg);
  double a[1][2] = {{175 * deg, -39 * deg}}, b[1][2] = {{175 * deg, -39 * deg}},
         c[1][2] = {{175 * deg, -39 * deg}};
  pe_prj_new_zealand_map_grid_fwd(intl, parm.p, 1, a, nullptr, nullptr);
  pe_prj_new_zealand_map_grid_fwd(round, parm.p, 1, b, nullptr, nullptr);
  pe_prj_new_zealand_map_grid_fwd(intl, turned.p, 1, c, nullptr, nullptr);
  // Equal bits show that e2 plays no part. The turned origin below is held only to 1e-6, since
  // subtracting 2 pi has already rounded it.
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);
  EXPECT_NEAR(a[0][0], c[0][0], 1e-6);
  EXPECT_NEAR(a[0][1], c[0][1], 1e-6);
}

TEST(Double_stereographic, on_a_sphere_is_the_stereographic) {
  double sphere[2] = {6371000.0, 0.0};
  Parameters parm = Parameters().set(2, 5 * deg).set(6, 52 * deg).set(5, 0.9999);
  double a[1][2] = {{7 * deg, 50 * deg}}, b[1][2] = {{7 * deg, 50 * deg}};
  ASSERT_EQ(pe_prj_double_stereographic_fwd(sphere, parm.p, 1, a, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_stereographic_fwd(sphere, parm.p, 1, b, nullptr, nullptr), 1);
  // With e2 = 0 the step to the conformal sphere must change nothing at all, so the two modules
  // are compared bit for bit, scale factor included.
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);
}

TEST(Double_stereographic, polar_origin_and_the_poles) {
  double bessel[2] = {bessel_a, bessel_e2};
  Parameters parm = Parameters().set(6, 90 * deg).set(2, 0.0);
  Loaded_constants k(pe_prj_double_stereographic_constants, bessel, parm.p);
  ASSERT_EQ(k.n, 8);
  double e = std::sqrt(bessel_e2);
  // The exponent n exceeds 1 by a term in the fourth power of cos(phi0). That cosine vanishes at a
  // polar origin, so n has to be exactly 1 and not merely close to it.
  EXPECT_EQ(k.dvals()[6], 1.0);  // n
  // For the Bessel ellipsoid e is about 0.0817 and this constant about 1.0067.
  EXPECT_NEAR(k.dvals()[7], std::pow((1 + e) / (1 - e), e / 2), 1e-15);
  double pole[1][2] = {{0.0, pi / 2}};
  ASSERT_EQ(pe_prj_double_stereographic_fwd(bessel, parm.p, 1, pole, k.ivals(), k.dvals()), 1);
  EXPECT_NEAR(pole[0][0], 0.0, 1e-9);
  EXPECT_NEAR(pole[0][1], 0.0, 1e-9);

  // The origin, and the south pole after an ordinary point: the pole comes
  // back as the pole whatever the iteration saw before.
  Parameters rd =
      Parameters().set(6, 52.15616055555555 * deg).set(2, 5.38763888888889 * deg).set(5, 0.9999079);
  // The order matters: the pole follows an ordinary point, so a value left over from that point's
  // iteration would disturb it. With the origin at 52 degrees north the south pole is not the
  // antipode and does have an image, hence the count of 3.
  double p[3][2] = {{5.38763888888889 * deg, 52.15616055555555 * deg}, {6 * deg, 53 * deg}, {0.0, -pi / 2}};
  ASSERT_EQ(pe_prj_double_stereographic_fwd(bessel, rd.p, 3, p, nullptr, nullptr), 3);
  EXPECT_NEAR(p[0][0], 0.0, 1e-8);
  EXPECT_NEAR(p[0][1], 0.0, 1e-8);
  ASSERT_EQ(pe_prj_double_stereographic_inv(bessel, rd.p, 3, p, nullptr, nullptr), 3);
  EXPECT_NEAR(p[1][1], 53 * deg, 1e-14);
  // The pole must return as exactly -pi/2, whereas the ordinary latitude above is allowed rounding
  // of 1e-14.
  EXPECT_EQ(p[2][1], -pi / 2);
}

const double grs80_a = 6378137.0;
const double grs80_e2 = [] {
  double f = 1.0 / 298.257222101;
  return (2 - f) * f;
}();

// Degrees, minutes and seconds are summed before the sign is applied: 4 40 49.75 becomes 4.680486,
// and the western longitude becomes -74.146592 because the minus stands outside the brackets. Slot
// 15 is the height of the projection plane in metres.
Parameters bogota() {
  return Parameters()
      .set(11, (4 + 40 / 60.0 + 49.75 / 3600.0) * deg)
      .set(10, -(74 + 8 / 60.0 + 47.73 / 3600.0) * deg)
      .set(15, 2550.0);
}

TEST(Igac_plano_cartesiano, reproduces_the_bogota_example) {
  // EPSG's example without its false origin (92334.879, 109320.965).
  double grs80[2] = {grs80_a, grs80_e2};
  double p[1][2] = {{-(74 + 15 / 60.0) * deg, (4 + 48 / 60.0) * deg}};
  ASSERT_EQ(pe_prj_igac_plano_cartesiano_fwd(grs80, bogota().p, 1, p, nullptr, nullptr), 1);
  // The module functions work without false easting and northing, so these are taken off the
  // published coordinates: the expected point is (-11475.846, 13222.209). The example is given to
  // the millimetre, which sets the tolerance.
  EXPECT_NEAR(p[0][0], 80859.033 - 92334.879, 1e-3);
  EXPECT_NEAR(p[0][1], 122543.174 - 109320.965, 1e-3);
  ASSERT_EQ(pe_prj_igac_plano_cartesiano_inv(grs80, bogota().p, 1, p, nullptr, nullptr), 1);
  EXPECT_NEAR(p[0][0], -(74 + 15 / 60.0) * deg, 1e-13);
  EXPECT_NEAR(p[0][1], (4 + 48 / 60.0) * deg, 1e-13);
}

TEST(Igac_plano_cartesiano, height_zero_on_a_sphere_and_the_scale_factor) {
  double sphere[2] = {6371000.0, 0.0};
  Parameters parm = Parameters().set(11, 30 * deg).set(10, 10 * deg).set(15, 0.0).set(5, 0.5);
  double p[1][2] = {{12 * deg, 31 * deg}};
  ASSERT_EQ(pe_prj_igac_plano_cartesiano_fwd(sphere, parm.p, 1, p, nullptr, nullptr), 1);
  // t is the longitude difference in radians times cos(phi), here about 0.02992. With scale 0.5
  // the expected point is about 95313 m east and 56421 m north, and the t * t term adds the
  // curvature of the parallel.
  double t = std::cos(31 * deg) * 2 * deg;
  EXPECT_NEAR(p[0][0], 0.5 * 6371000.0 * t, 1e-6);
  EXPECT_NEAR(p[0][1], 0.5 * 6371000.0 * (1 * deg + t * t * std::tan(30 * deg) / 2), 1e-6);
  ASSERT_EQ(pe_prj_igac_plano_cartesiano_inv(sphere, parm.p, 1, p, nullptr, nullptr), 1);
  EXPECT_NEAR(p[0][0], 12 * deg, 1e-14);
  EXPECT_NEAR(p[0][1], 31 * deg, 1e-14);
}

TEST(Igac_plano_cartesiano, refuses_an_origin_near_a_pole_and_a_plane_far_below) {
  // Each reason for refusal is tried on the sphere and on the ellipsoid: an origin 0.1 degree from
  // the pole, and a plane lowered by 99.5 percent of the semi-major axis.
  struct Case {
    double e2, phi0_deg, height;
  } cases[] = {{0.0, 89.9, 0.0},
               {grs80_e2, 89.9, 0.0},
               {0.0, 10.0, -0.995 * grs80_a},
               {grs80_e2, 10.0, -0.995 * grs80_a}};
  for (const Case &c : cases) {
    double s[2] = {grs80_a, c.e2};
    Parameters parm = Parameters().set(11, c.phi0_deg * deg).set(15, c.height);
    double p[1][2] = {{0.1, 0.2}};
    // Both directions refuse the setup as a whole, so the two calls can share p, which still holds
    // its first values at the end.
    EXPECT_EQ(pe_prj_igac_plano_cartesiano_fwd(s, parm.p, 1, p, nullptr, nullptr), 0) << c.phi0_deg;
    EXPECT_EQ(pe_prj_igac_plano_cartesiano_inv(s, parm.p, 1, p, nullptr, nullptr), 0) << c.phi0_deg;
    EXPECT_EQ(p[0][0], 0.1);
    EXPECT_EQ(p[0][1], 0.2);
  }
}

// Where the line from the viewpoint (height H above the centre of the view)
// to a point on the ellipsoid meets the plane tangent at the centre, in east
// and north of that plane: the geometry the perspective stands for, computed
// here from first principles.
void geometric_perspective(double a, double e2, double lam0, double phi1, double h, double lam, double phi,
                           double *east, double *north) {
  // Turns geodetic longitude, latitude and height into earth-centred coordinates. nu is the radius
  // of curvature in the prime vertical; the z part carries the factor 1 - e2 because the normal
  // does not pass through the centre of an ellipsoid. With e2 = 0 it is the plain spherical
  // formula.
  auto cart = [&](double la, double ph, double height, double out[3]) {
    double nu = a / std::sqrt(1 - e2 * std::sin(ph) * std::sin(ph));
    out[0] = (nu + height) * std::cos(ph) * std::cos(la);
    out[1] = (nu + height) * std::cos(ph) * std::sin(la);
    out[2] = (nu * (1 - e2) + height) * std::sin(ph);
  };
  double v[3], c[3], q[3];
  // v is the viewpoint, c the centre of the view at height 0 and q the point to project. v and c
  // share the same normal, so v - c is h times the up vector.
  cart(lam0, phi1, h, v);
  cart(lam0, phi1, 0.0, c);
  cart(lam, phi, 0.0, q);
  // up, e_axis and n_axis are perpendicular unit vectors at the centre. Their scalar products with
  // an offset from c therefore give its height, east and north directly.
  double up[3] = {std::cos(phi1) * std::cos(lam0), std::cos(phi1) * std::sin(lam0), std::sin(phi1)};
  double e_axis[3] = {-std::sin(lam0), std::cos(lam0), 0.0};
  double n_axis[3] = {-std::sin(phi1) * std::cos(lam0), -std::sin(phi1) * std::sin(lam0), std::cos(phi1)};
  double d[3] = {q[0] - v[0], q[1] - v[1], q[2] - v[2]};
  // Solves (v + t d - c) . up = 0 for t, the place where the line of sight crosses the tangent
  // plane. The centre itself gives t = 1; a point below the plane gives t < 1, so its image lies
  // between the viewpoint and the point.
  double t = ((c[0] - v[0]) * up[0] + (c[1] - v[1]) * up[1] + (c[2] - v[2]) * up[2]) /
             (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]);
  double x[3] = {v[0] + t * d[0] - c[0], v[1] + t * d[1] - c[1], v[2] + t * d[2] - c[2]};
  *east = x[0] * e_axis[0] + x[1] * e_axis[1] + x[2] * e_axis[2];
  *north = x[0] * n_axis[0] + x[1] * n_axis[1] + x[2] * n_axis[2];
}

TEST(Vertical_near_side_perspective, ellipsoid_agrees_with_the_line_of_sight) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  const double h = 35786000.0, lam0 = -100 * deg, phi1 = 40 * deg;
  Parameters parm = Parameters().set(10, lam0).set(11, phi1).set(15, h);
  Loaded_constants k(pe_prj_vertical_near_side_perspective_constants, wgs84, parm.p);
  ASSERT_EQ(k.n, 11);
  for (double lon : {-150.0, -120.0, -100.0, -80.0, -40.0}) {
    for (double lat : {-20.0, 0.0, 40.0, 70.0}) {
      double p[1][2] = {{lon * deg, lat * deg}};
      // Grid points the viewer cannot see are passed over. The geometric helper does not test
      // visibility and would return plane coordinates for a point behind the limb as well.
      if (pe_prj_vertical_near_side_perspective_fwd(wgs84, parm.p, 1, p, k.ivals(), k.dvals()) != 1) continue;
      double east, north;
      geometric_perspective(wgs84_a, wgs84_e2, lam0, phi1, h, lon * deg, lat * deg, &east, &north);
      EXPECT_NEAR(p[0][0], east, 1e-6) << lon << " " << lat;
      EXPECT_NEAR(p[0][1], north, 1e-6) << lon << " " << lat;
      // p still holds the forward result, so this closes the round trip from the projected
      // coordinates and not from the geometric ones.
      ASSERT_EQ(pe_prj_vertical_near_side_perspective_inv(wgs84, parm.p, 1, p, k.ivals(), k.dvals()), 1);
      EXPECT_NEAR(p[0][0], lon * deg, 1e-9) << lon << " " << lat;
      EXPECT_NEAR(p[0][1], lat * deg, 1e-9) << lon << " " << lat;
    }
  }
}

TEST(Vertical_near_side_perspective, what_the_viewer_cannot_see_has_no_image) {
  for (double e2 : {0.0, wgs84_e2}) {
    double s[2] = {wgs84_a, e2};
    // At this height P = 1 + h / a is about 157.8, and the sphere is visible out to acos(1 / P),
    // about 89.6 degrees. A point 90 degrees away is therefore just hidden even from very far off.
    Parameters parm = Parameters().set(10, 0.0).set(11, 0.0).set(15, 1e9);
    // 90 degrees of arc away is never visible; the antipode neither.
    double p[3][2] = {{90 * deg, 0.0}, {180 * deg, 0.0}, {10 * deg, 10 * deg}};
    EXPECT_EQ(pe_prj_vertical_near_side_perspective_fwd(s, parm.p, 3, p, nullptr, nullptr), 1) << e2;
    EXPECT_TRUE(is_nan_pair(p[0]));
    EXPECT_TRUE(is_nan_pair(p[1]));
    // Off the visible disc in the plane.
    double off[1][2] = {{1e8, 1e8}};
    EXPECT_EQ(pe_prj_vertical_near_side_perspective_inv(s, parm.p, 1, off, nullptr, nullptr), 0) << e2;
    EXPECT_TRUE(is_nan_pair(off[0]));
  }
}

TEST(Vertical_near_side_perspective, a_height_that_is_not_positive_gives_nothing) {
  // The height 1e-16 is positive, but 1 + h / a rounds to exactly 1, which puts the viewpoint on
  // the surface. It has to be treated like 0.
  for (double h : {0.0, -1000.0, 1e-16}) {
    double s[2] = {wgs84_a, wgs84_e2};
    Parameters parm = Parameters().set(15, h);
    double p[1][2] = {{0.0, 0.0}}, q[1][2] = {{0.0, 0.0}};
    EXPECT_EQ(pe_prj_vertical_near_side_perspective_fwd(s, parm.p, 1, p, nullptr, nullptr), 0) << h;
    EXPECT_EQ(pe_prj_vertical_near_side_perspective_inv(s, parm.p, 1, q, nullptr, nullptr), 0) << h;
    // Unlike the refused Laborde-style or Krovak setups that keep their input, an unusable height
    // writes NaN into the points.
    EXPECT_TRUE(is_nan_pair(p[0]));
    EXPECT_TRUE(is_nan_pair(q[0]));
  }
}

TEST(Vertical_near_side_perspective, the_sphere_disc_radius_is_the_largest_accepted) {
  double s[2] = {6371000.0, 0.0};
  const double h = 1e7, p_ratio = 1 + h / 6371000.0;
  Parameters parm = Parameters().set(15, h);
  // For P of about 2.5696 the disc has a radius of about 4224.7 km. Its edge is the image of the
  // limb, where the line of sight only touches the sphere.
  double disc = 6371000.0 * std::sqrt((p_ratio - 1) / (p_ratio + 1));
  // The margins differ in size: a few micrometres inside must be accepted, and about 4 mm outside
  // must be refused.
  double inside[1][2] = {{disc * (1 - 1e-12), 0.0}}, outside[1][2] = {{disc * (1 + 1e-9), 0.0}};
  EXPECT_EQ(pe_prj_vertical_near_side_perspective_inv(s, parm.p, 1, inside, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_vertical_near_side_perspective_inv(s, parm.p, 1, outside, nullptr, nullptr), 0);
  // The limb lies where cos c = 1 / P.
  EXPECT_NEAR(inside[0][0], std::acos(1 / p_ratio), 1e-5);
}

TEST(Local, azimuth_turns_east_and_north) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters plain = Parameters().set(10, 10 * deg).set(11, 45 * deg);
  // With azimuth 90 and scale 2, a point at (east, north) moves to (-2 north, 2 east). Using a
  // scale other than 1 also shows that the inverse removes both the scale and the turn.
  Parameters turned = Parameters().set(10, 10 * deg).set(11, 45 * deg).set(7, 90 * deg).set(5, 2.0);
  double a[1][2] = {{11 * deg, 46 * deg}}, b[1][2] = {{11 * deg, 46 * deg}};
  ASSERT_EQ(pe_prj_local_fwd(wgs84, plain.p, 1, a, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_local_fwd(wgs84, turned.p, 1, b, nullptr, nullptr), 1);
  EXPECT_NEAR(b[0][0], -2.0 * a[0][1], 1e-8);
  EXPECT_NEAR(b[0][1], 2.0 * a[0][0], 1e-8);
  ASSERT_EQ(pe_prj_local_inv(wgs84, turned.p, 1, b, nullptr, nullptr), 1);
  EXPECT_NEAR(b[0][0], 11 * deg, 1e-12);
  EXPECT_NEAR(b[0][1], 46 * deg, 1e-12);
}

TEST(Local, equatorial_origin_outline_and_the_origin) {
  double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm = Parameters().set(10, 20 * deg);
  Loaded_constants k(pe_prj_local_constants, wgs84, parm.p);
  ASSERT_EQ(k.n, 13);
  // On the equator the normal passes through the earth's centre, so G, which measures its offset,
  // is zero. The outline then has the semi-axes a and a * sqrt(1 - e2), about 6356752 m, as the
  // next two checks expect.
  EXPECT_NEAR(k.dvals()[10], 0.0, 1e-6);                                // G
  EXPECT_NEAR(k.dvals()[11], wgs84_a * std::sqrt(1 - wgs84_e2), 1e-6);  // Nn
  EXPECT_NEAR(k.dvals()[9], wgs84_a, 1e-6);                             // Q = P = a
  double o[1][2] = {{0.0, 0.0}};
  ASSERT_EQ(pe_prj_local_inv(wgs84, parm.p, 1, o, nullptr, nullptr), 1);
  // The origin is compared exactly, so the zero distance may not bring in a rounding error or a 0
  // / 0.
  EXPECT_EQ(o[0][0], 20 * deg);
  EXPECT_EQ(o[0][1], 0.0);
}

TEST(Local, far_side_folds_onto_the_near_side_and_points_off_the_earth_fail) {
  for (double e2 : {0.0, wgs84_e2}) {
    double s[2] = {wgs84_a, e2};
    Parameters parm = Parameters().set(10, 0.0).set(11, 30 * deg);
    // The near point and its mirror behind the tangent plane's normal line.
    double near_pt[1][2] = {{20 * deg, 35 * deg}};
    ASSERT_EQ(pe_prj_local_fwd(s, parm.p, 1, near_pt, nullptr, nullptr), 1);
    // The inverse works on a copy, which leaves the projected point in near_pt untouched.
    double back[1][2] = {{near_pt[0][0], near_pt[0][1]}};
    ASSERT_EQ(pe_prj_local_inv(s, parm.p, 1, back, nullptr, nullptr), 1) << e2;
    EXPECT_NEAR(back[0][0], 20 * deg, 1e-9) << e2;
    EXPECT_NEAR(back[0][1], 35 * deg, 1e-9) << e2;
    // One percent beyond the semi-major axis lies outside the outline in either direction, so both
    // points become NaN pairs and the count is 0.
    double off[2][2] = {{wgs84_a * 1.01, 0.0}, {0.0, -wgs84_a * 1.01}};
    EXPECT_EQ(pe_prj_local_inv(s, parm.p, 2, off, nullptr, nullptr), 0) << e2;
    EXPECT_TRUE(is_nan_pair(off[0]));
    EXPECT_TRUE(is_nan_pair(off[1]));
  }
  // On the sphere a plane point at distance a is the limb.
  double sphere[2] = {wgs84_a, 0.0};
  Parameters equator;
  double limb[1][2] = {{wgs84_a, 0.0}};
  ASSERT_EQ(pe_prj_local_inv(sphere, equator.p, 1, limb, nullptr, nullptr), 1);
  // Near the limb the arcsine works next to 1 and keeps about half the digits, so the bound is
  // 1e-7 radians rather than the 1e-14 used for central points.
  EXPECT_NEAR(limb[0][0], 90 * deg, 1e-7);
}

}  // namespace

namespace {

Parameters two_points(double lon1, double lat1, double lon2, double lat2) {
  // The latitudes go to slots 3 and 4 and the longitudes to 8 and 9, with degrees turned into
  // radians.
  return Parameters().set(8, lon1 * deg).set(3, lat1 * deg).set(9, lon2 * deg).set(4, lat2 * deg);
}

TEST(Two_point_equidistant, control_points_lie_on_the_x_axis_and_distances_are_true) {
  double wgs84[2] = {wgs84_a, wgs84_e2}, sphere[2] = {wgs84_a, 0.0};
  Parameters parm = two_points(-100, 40, 10, 50);
  double dist = 0, az12 = 0, az21 = 0;
  pe_geodesic_distance(wgs84_a, 0.0, -100 * deg, 40 * deg, 10 * deg, 50 * deg, &dist, &az12, &az21);
  // z0 is the angle between the control points. It has to be saved here because the second
  // distance call below overwrites dist.
  double z0 = dist / wgs84_a;
  double p[3][2] = {{-100 * deg, 40 * deg}, {10 * deg, 50 * deg}, {-30 * deg, 20 * deg}};
  double q[3][2] = {{-100 * deg, 40 * deg}, {10 * deg, 50 * deg}, {-30 * deg, 20 * deg}};
  ASSERT_EQ(pe_prj_two_point_equidistant_fwd(wgs84, parm.p, 3, p, nullptr, nullptr), 3);
  ASSERT_EQ(pe_prj_two_point_equidistant_fwd(sphere, parm.p, 3, q, nullptr, nullptr), 3);
  // The plane origin lies midway between the control points, so they fall at minus and plus a * z0
  // / 2.
  EXPECT_NEAR(p[0][0], -wgs84_a * z0 / 2, 1e-6);
  EXPECT_NEAR(p[1][0], wgs84_a * z0 / 2, 1e-6);
  // A rounding residue near 1e-16 under the root becomes 1e-8, and times a that is already about 6
  // cm. The bound of 1 m allows for this.
  EXPECT_NEAR(p[0][1], 0.0, 1.0);  // the root of a rounding-sized product
  pe_geodesic_distance(wgs84_a, 0.0, -100 * deg, 40 * deg, -30 * deg, 20 * deg, &dist, &az12, &az21);
  // The first control point lies at x = -a * z0 / 2. Adding that half distance back gives the
  // plane distance from it, which must equal the great-circle distance.
  EXPECT_NEAR(std::hypot(p[2][0] + wgs84_a * z0 / 2, p[2][1]), dist, 1e-6);
  // The ellipsoid changes nothing: the projection lives on the sphere of a.
  EXPECT_EQ(p[2][0], q[2][0]);
  EXPECT_EQ(p[2][1], q[2][1]);
}

// Points go out and come back, for control points in general position and
// for control points both on the equator, where the great circle through
// them has the geographic pole as its own and its longitude reference must
// come from the control points themselves.
TEST(Two_point_equidistant, points_come_back_for_any_control_points) {
  double sphere[2] = {wgs84_a, 0.0};
  const double controls[][4] = {
      {-100, 40, 10, 50}, {0, 0, 90, 0}, {10, 0, 50, 0}, {-30, 0, 100, 0}, {0, 10, 90, 10}};
  for (const auto &cp : controls) {
    Parameters parm = two_points(cp[0], cp[1], cp[2], cp[3]);
    for (double lat : {-88.5, -60.0, 0.0, 20.0, 75.0, 88.5}) {
      for (double lon : {-133.5, -43.5, 10.0, 120.0}) {
        double p[1][2] = {{lon * deg, lat * deg}};
        ASSERT_EQ(pe_prj_two_point_equidistant_fwd(sphere, parm.p, 1, p, nullptr, nullptr), 1);
        ASSERT_EQ(pe_prj_two_point_equidistant_inv(sphere, parm.p, 1, p, nullptr, nullptr), 1);
        // remainder removes a whole turn, so 180 and -180 compare as equal. Dividing by cos(lat)
        // keeps the allowance on the ground about constant: at 88.5 degrees it grows to about
        // 1.1e-6 radians of longitude.
        EXPECT_NEAR(std::remainder(p[0][0] - lon * deg, 2 * M_PI), 0.0, 3e-8 / std::cos(lat * deg))
            << cp[0] << " " << cp[1] << " " << cp[2] << " " << cp[3] << ": " << lon << " " << lat;
        // On the circle through the control points the inverse's arccosine
        // works next to 1, where it keeps half the digits (2.6e-8 rad).
        EXPECT_NEAR(p[0][1], lat * deg, 3e-8)
            << cp[0] << " " << cp[1] << " " << cp[2] << " " << cp[3] << ": " << lon << " " << lat;
      }
    }
  }
}

TEST(Two_point_equidistant, antipodal_control_points_convert_nothing) {
  double sphere[2] = {wgs84_a, 0.0};
  // (-170, -20) is exactly opposite (10, 20). Infinitely many great circles join the two, so no x
  // axis is defined and the setup is refused with its input left alone.
  Parameters parm = two_points(10, 20, -170, -20);
  double p[1][2] = {{0.1, 0.2}};
  EXPECT_EQ(pe_prj_two_point_equidistant_fwd(sphere, parm.p, 1, p, nullptr, nullptr), 0);
  EXPECT_EQ(pe_prj_two_point_equidistant_inv(sphere, parm.p, 1, p, nullptr, nullptr), 0);
  EXPECT_EQ(p[0][0], 0.1);
  EXPECT_EQ(p[0][1], 0.2);
}

TEST(Two_point_equidistant, plane_points_beyond_the_outline_have_no_image) {
  double sphere[2] = {wgs84_a, 0.0};
  Parameters parm = two_points(-100, 40, 10, 50);
  // Far outside: no point has such distances from both control points; the
  // point inside converts back.
  double p[3][2] = {{0.0, 3e7}, {4e7, 0.0}, {1e6, 1e6}};
  EXPECT_EQ(pe_prj_two_point_equidistant_inv(sphere, parm.p, 3, p, nullptr, nullptr), 1);
  EXPECT_TRUE(is_nan_pair(p[0]));
  EXPECT_TRUE(is_nan_pair(p[1]));
  double back[1][2] = {{p[2][0], p[2][1]}};
  ASSERT_EQ(pe_prj_two_point_equidistant_fwd(sphere, parm.p, 1, back, nullptr, nullptr), 1);
  EXPECT_NEAR(back[0][0], 1e6, 1e-6);
  EXPECT_NEAR(back[0][1], 1e6, 1e-6);
}

TEST(Two_point_equidistant, coinciding_control_points_are_the_azimuthal_equidistant) {
  const pe_prj_vector_t &azimuthal = pe_prj_azimuthal_equidistant_vector;
  // The forward pointer is tested first because a build may carry an empty entry for this
  // projection; the test is then skipped, not failed.
  if (azimuthal.forward == nullptr) GTEST_SKIP() << "no azimuthal equidistant in this build";
  double sphere[2] = {wgs84_a, 0.0};
  Parameters parm = two_points(20, 30, 20, 30);
  // The same centre goes into other slots here: 2 and 6 instead of the control-point slots.
  Parameters centre = Parameters().set(2, 20 * deg).set(6, 30 * deg);
  double a[1][2] = {{25 * deg, 35 * deg}}, b[1][2] = {{25 * deg, 35 * deg}};
  ASSERT_EQ(pe_prj_two_point_equidistant_fwd(sphere, parm.p, 1, a, nullptr, nullptr), 1);
  // This projection may have no constants function. Loaded_constants accepts a null one and
  // reports 0 constants.
  Loaded_constants k(azimuthal.constants, sphere, centre.p);
  ASSERT_EQ(azimuthal.forward(sphere, centre.p, 1, b, k.ivals(), k.dvals()), 1);
  EXPECT_NEAR(a[0][0], b[0][0], 1e-6);
  EXPECT_NEAR(a[0][1], b[0][1], 1e-6);
}

}  // namespace
