// Lambert_Azimuthal_Equal_Area, Azimuthal_Equidistant, Gnomonic and
// Orthographic with their auxiliary-sphere forms: aspects, points without an
// image, the inverse beyond the map and the auxiliary spheres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "parameter_slots.h"
#include "pe/geodesy.h"

namespace {

using namespace pe_test;

// Each pair holds the semi-major axis and the squared eccentricity, so a zero second entry makes
// the sphere. The module functions convert rows in place, longitude and latitude in radians to
// plane lengths and back, and return how many rows were converted.
const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

// Both coordinates must be NaN, since a failed point has its whole row overwritten. As
// EXPECT_FALSE the check is weaker: a row with a single NaN would pass it.
bool is_nan_pair(const double p[2]) { return std::isnan(p[0]) && std::isnan(p[1]); }

TEST(Azimuthal_projections, inverse_of_the_origin_is_the_centre_in_every_aspect) {
  struct Module {
    const pe_prj_vector_t *m;
    // The centre sits in slots 2 and 6 for two modules and in 10 and 11 for the others, so the
    // table carries the slot numbers along with the module.
    int lam_slot, phi_slot;
  } modules[] = {{&pe_prj_lambert_azimuthal_eqarea_vector, 2, 6},
                 {&pe_prj_azimuthal_equidistant_vector, 2, 6},
                 {&pe_prj_gnomonic_vector, 10, 11},
                 {&pe_prj_orthographic_vector, 10, 11}};
  for (const Module &m : modules) {
    // Values are in degrees and are multiplied by deg below, so 1e-16 / deg ends up as about 1e-16
    // radians: a centre that is not exactly 0 yet must behave like the equatorial one.
    for (double phi0 : {90.0, -90.0, 0.0, 1e-16 / deg, 35.0}) {
      for (const double *s : {wgs84, sphere}) {
        Parameters p;
        p.set(m.lam_slot, 20 * deg).set(m.phi_slot, phi0 * deg);
        // Row 0 is the centre for the forward call and row 1 the plane origin for the inverse,
        // passed as pts + 1. The inverse thus starts from an exact (0, 0), not from the rounding
        // the forward left in row 0.
        double pts[2][2] = {{20 * deg, phi0 * deg}, {0.0, 0.0}};
        EXPECT_EQ(m.m->forward(s, p.p, 1, pts, nullptr, nullptr), 1) << m.m->name << " " << phi0;
        EXPECT_NEAR(pts[0][0], 0.0, 1e-6) << m.m->name << " " << phi0;
        EXPECT_NEAR(pts[0][1], 0.0, 1e-6) << m.m->name << " " << phi0;
        EXPECT_EQ(m.m->inverse(s, p.p, 1, pts + 1, nullptr, nullptr), 1);
        // At 90 degrees 1e-15 is only four or five units in the last place, so the inverse has to
        // return the centre almost digit for digit. An arcsine taken near 1 would lose far more.
        EXPECT_NEAR(pts[1][0], 20 * deg, 1e-15) << m.m->name << " " << phi0;
        EXPECT_NEAR(pts[1][1], phi0 * deg, 1e-15) << m.m->name << " " << phi0;
      }
    }
  }
}

TEST(Lambert_azimuthal_equal_area, antipode_has_no_image_and_is_not_counted) {
  for (const double *s : {wgs84, sphere}) {
    for (double phi0 : {0.0, 40.0}) {
      Parameters p;
      p.set(2, 10 * deg).set(6, phi0 * deg);
      // The middle row is the antipode of the centre: 10 - 180 = -170 degrees of longitude and the
      // negated latitude. Every direction from the centre leads there, so it has no single image,
      // and the point after it must still be converted.
      double pts[3][2] = {{0.0, 0.0}, {-170 * deg, -phi0 * deg}, {30 * deg, 20 * deg}};
      EXPECT_EQ(pe_prj_lambert_azimuthal_eqarea_fwd(s, p.p, 3, pts, nullptr, nullptr), 2) << phi0;
      EXPECT_TRUE(is_nan_pair(pts[1])) << phi0;
      EXPECT_FALSE(is_nan_pair(pts[2]));
    }
  }
}

TEST(Lambert_azimuthal_equal_area, north_polar_rim_and_beyond) {
  Parameters p;
  p.set(6, 90 * deg);
  // The south pole is the antipode of this centre too, but in the polar aspect the given longitude
  // picks one point of the rim, so it counts as converted.
  double pts[1][2] = {{30 * deg, -90 * deg}};
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_fwd(sphere, p.p, 1, pts, nullptr, nullptr), 1);
  // The radius is 2 R sin(c / 2) for an angular distance c, and c = 180 degrees gives 2 R.
  EXPECT_NEAR(std::hypot(pts[0][0], pts[0][1]), 2 * sphere[0], 1e-6);
  // The central meridian runs down the negative y axis from a north-polar centre, hence atan2(x,
  // -y).
  EXPECT_NEAR(std::atan2(pts[0][0], -pts[0][1]), 30 * deg, 1e-12);
  for (const double *s : {wgs84, sphere}) {
    // This point lies sqrt(10), about 3.16, semi-axes from the centre, outside the rim near 2. The
    // inverse still counts it and holds the latitude at the south pole instead of giving NaN.
    double far[1][2] = {{3 * s[0], 1 * s[0]}};
    ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_inv(s, p.p, 1, far, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(far[0][1], -pi / 2);
  }
}

TEST(Lambert_azimuthal_equal_area, auxiliary_sphere_types) {
  double r_q = pe_auth_r(wgs84_a, wgs84_e2);
  // Type 2 takes the authalic radius but leaves latitudes as they are, so the plain module on this
  // sphere runs the same arithmetic and the results can be compared exactly.
  double on_r_q[2] = {r_q, 0.0};
  Parameters p;
  p.set(6, 50 * deg).set(2, 5 * deg).set(12, 2.0);
  double a[1][2] = {{12 * deg, 41 * deg}}, b[1][2] = {{12 * deg, 41 * deg}};
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_auxs_fwd(wgs84, p.p, 1, a, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_fwd(on_r_q, p.p, 1, b, nullptr, nullptr), 1);
  EXPECT_EQ(flatten(a, 1), flatten(b, 1));

  // Type 3: authalic latitudes on R_q, which is the ellipsoidal module's
  // polar aspect exactly; the caller's array keeps its latitude of origin.
  Parameters q;
  q.set(6, 90 * deg).set(12, 3.0);
  double c[1][2] = {{12 * deg, 41 * deg}}, d[1][2] = {{12 * deg, 41 * deg}};
  Loaded_constants k(pe_prj_lambert_azimuthal_eqarea_auxs_constants, wgs84, q.p);
  EXPECT_EQ(k.n, 21);
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_auxs_fwd(wgs84, q.p, 1, c, k.ivals(), k.dvals()), 1);
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_fwd(wgs84, q.p, 1, d, nullptr, nullptr), 1);
  // The two sides reach the same point by different formulas, so they agree within a tolerance and
  // not bit for bit.
  EXPECT_NEAR(c[0][0], d[0][0], 1e-6);
  EXPECT_NEAR(c[0][1], d[0][1], 1e-6);
  EXPECT_EQ(q.p[6], 90 * deg);
  ASSERT_EQ(pe_prj_lambert_azimuthal_eqarea_auxs_inv(wgs84, q.p, 1, c, k.ivals(), k.dvals()), 1);
  // The inverse has to turn the authalic latitude back into the geodetic one; without that step
  // the result would miss 41 degrees by far more than 1e-12.
  EXPECT_NEAR(c[0][1], 41 * deg, 1e-12);
}

TEST(Azimuthal_equidistant, distances_from_the_centre_are_true) {
  Parameters centre;
  // From the centre (0, 0) the first point is a quarter of a great circle to the east, pi R / 2 or
  // about 10007.5 km, and the second an eighth to the north, half as much.
  double s0[2][2] = {{90 * deg, 0.0}, {0.0, 45 * deg}};
  ASSERT_EQ(pe_prj_azimuthal_equidistant_fwd(sphere, centre.p, 2, s0, nullptr, nullptr), 2);
  EXPECT_NEAR(s0[0][0], pi * sphere[0] / 2, 1e-6);
  EXPECT_NEAR(s0[0][1], 0.0, 1e-6);
  EXPECT_NEAR(s0[1][0], 0.0, 1e-6);
  EXPECT_NEAR(s0[1][1], pi * sphere[0] / 4, 1e-6);

  Parameters oblique;
  oblique.set(2, -100 * deg).set(6, 40 * deg);
  double pt[1][2] = {{20 * deg, -30 * deg}};
  double dist = 0;
  // The geodesic solver gives an independent reference. It is called with the centre at longitude
  // 0, so the point's longitude becomes 20 - (-100) = 120 degrees.
  pe_geodesic_distance(wgs84_a, wgs84_e2, 0.0, 40 * deg, 120 * deg, -30 * deg, &dist, nullptr, nullptr);
  ASSERT_EQ(pe_prj_azimuthal_equidistant_fwd(wgs84, oblique.p, 1, pt, nullptr, nullptr), 1);
  EXPECT_NEAR(std::hypot(pt[0][0], pt[0][1]), dist, 1e-6);

  Parameters north;
  north.set(6, 90 * deg);
  double r_m = pe_rect_r(wgs84_a, wgs84_e2);
  double np[1][2] = {{70 * deg, 35 * deg}};
  ASSERT_EQ(pe_prj_azimuthal_equidistant_fwd(wgs84, north.p, 1, np, nullptr, nullptr), 1);
  // From the pole the distance follows a meridian, so it is the rectifying radius times the
  // difference in rectifying latitude; the longitude of 70 degrees has no part in it.
  EXPECT_NEAR(std::hypot(np[0][0], np[0][1]), r_m * (pi / 2 - pe_phi_to_mu(wgs84_e2, 35 * deg)), 1e-6);
}

TEST(Azimuthal_equidistant, radius_beyond_the_antipodal_circle_has_no_point) {
  // The length of the meridian from equator to pole; twice this reaches from one pole to the
  // other.
  double m_p = pe_rect_r(wgs84_a, wgs84_e2) * pi / 2;
  struct Case {
    const double *spheroid;
    // The ellipsoid appears with polar centres only, because there the distance to the antipode is
    // the same along every meridian and one radius describes the limit.
    double phi0;
    double limit;  // radius of the antipodal circle
  } cases[] = {
      {sphere, 90, pi * sphere[0]}, {sphere, -90, pi * sphere[0]}, {sphere, 30, pi * sphere[0]},
      {wgs84, 90, 2 * m_p},         {wgs84, -90, 2 * m_p},
  };
  for (const Case &c : cases) {
    Parameters p;
    p.set(6, c.phi0 * deg);
    // The rows lie just inside the limit, just outside it and well inside in another direction.
    // The failure in the middle must neither be counted nor stop the third.
    double pts[3][2] = {{0.0, 0.99 * c.limit}, {0.0, 1.05 * c.limit}, {0.7 * c.limit, 0.0}};
    EXPECT_EQ(pe_prj_azimuthal_equidistant_inv(c.spheroid, p.p, 3, pts, nullptr, nullptr), 2) << c.phi0;
    EXPECT_TRUE(is_nan_pair(pts[1])) << c.phi0;
    EXPECT_FALSE(is_nan_pair(pts[2])) << c.phi0;
  }
}

TEST(Gnomonic_and_orthographic, only_the_visible_part_has_an_image) {
  double a = wgs84_a;
  Parameters p;  // centre (0, 0)
  // The gnomonic x on the equator is a tan(lam): exactly a at 45 degrees, while at 90 degrees the
  // ray runs parallel to the plane and never meets it.
  double g[2][2] = {{45 * deg, 0.0}, {90 * deg, 0.0}};
  EXPECT_EQ(pe_prj_gnomonic_fwd(wgs84, p.p, 2, g, nullptr, nullptr), 1);
  EXPECT_NEAR(g[0][0], a, 1e-6);
  EXPECT_NEAR(g[0][1], 0.0, 1e-6);
  EXPECT_TRUE(is_nan_pair(g[1]));

  // The orthographic x is a sin(lam), so the horizon at 90 degrees still has an image at x = a.
  // One degree further the point is on the far side.
  double o[2][2] = {{90 * deg, 0.0}, {91 * deg, 0.0}};
  EXPECT_EQ(pe_prj_orthographic_fwd(wgs84, p.p, 2, o, nullptr, nullptr), 1);
  EXPECT_NEAR(o[0][0], a, 1e-6);
  EXPECT_TRUE(is_nan_pair(o[1]));
  double oi[2][2] = {{a, 0.0}, {1.0001 * a, 0.0}};
  EXPECT_EQ(pe_prj_orthographic_inv(wgs84, p.p, 2, oi, nullptr, nullptr), 1);
  EXPECT_NEAR(oi[0][0], 90 * deg, 1e-12);
  EXPECT_NEAR(oi[0][1], 0.0, 1e-12);
  EXPECT_TRUE(is_nan_pair(oi[1]));
}

TEST(Gnomonic_and_orthographic, spherical_on_any_spheroid_and_polar_centre) {
  // Same semi-axis, no eccentricity. Exact equality below shows that the second entry of the
  // spheroid does not affect these two modules.
  double on_a[2] = {wgs84_a, 0.0};
  Parameters p;
  p.set(10, -100 * deg).set(11, 40 * deg);
  for (const pe_prj_vector_t *m : {&pe_prj_gnomonic_vector, &pe_prj_orthographic_vector}) {
    double x[1][2] = {{-80 * deg, 50 * deg}}, y[1][2] = {{-80 * deg, 50 * deg}};
    ASSERT_EQ(m->forward(wgs84, p.p, 1, x, nullptr, nullptr), 1);
    ASSERT_EQ(m->forward(on_a, p.p, 1, y, nullptr, nullptr), 1);
    EXPECT_EQ(flatten(x, 1), flatten(y, 1)) << m->name;
  }
  // A centre at the pole takes the longitude from atan2(x, -y).
  Parameters pole;
  pole.set(10, 15 * deg).set(11, 90 * deg);
  // This point is 135 degrees west of the central longitude (-120 - 15), so the inverse recovers
  // it only if its arctangent keeps the signs of both arguments.
  double pts[1][2] = {{-120 * deg, 60 * deg}};
  ASSERT_EQ(pe_prj_orthographic_fwd(sphere, pole.p, 1, pts, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_orthographic_inv(sphere, pole.p, 1, pts, nullptr, nullptr), 1);
  EXPECT_NEAR(pts[0][0], -120 * deg, 1e-12);
  EXPECT_NEAR(pts[0][1], 60 * deg, 1e-12);
}

TEST(Gnomonic_and_orthographic, authalic_auxiliary_sphere_restores_points_that_have_no_image) {
  Parameters p;
  p.set(10, 0.0).set(11, 30 * deg).set(12, 3.0);
  double pts[2][2] = {{180 * deg, -20 * deg}, {170 * deg, -40 * deg}};
  double orig[2][2];
  std::memcpy(orig, pts, sizeof pts);
  EXPECT_EQ(pe_prj_gnomonic_auxs_fwd(wgs84, p.p, 2, pts, nullptr, nullptr), 0);
  EXPECT_TRUE(is_nan_pair(pts[0]) && is_nan_pair(pts[1]));
  // The array is used again by the calls below. If the authalic latitude were written back into
  // it, every further call would convert a latitude that was already converted.
  EXPECT_EQ(p.p[11], 30 * deg);

  double ok[1][2] = {{10 * deg, 45 * deg}};
  EXPECT_EQ(pe_prj_gnomonic_auxs_fwd(wgs84, p.p, 1, ok, nullptr, nullptr), 1);
  EXPECT_EQ(pe_prj_gnomonic_auxs_inv(wgs84, p.p, 1, ok, nullptr, nullptr), 1);
  EXPECT_NEAR(ok[0][0], 10 * deg, 1e-12);
  EXPECT_NEAR(ok[0][1], 45 * deg, 1e-12);
}

TEST(Azimuthal_projections, parameter_checks) {
  Parameter_slots centre_only({{10, "Longitude_Of_Center"}, {11, "Latitude_Of_Center"}});
  Parameter_slots meridian_only({{2, "Central_Meridian"}});
  // Each row gives the check, the slots present, the expected return value and the expected
  // message. A missing False_Easting is reported although the return value stays 1; a missing
  // centre, meridian or sphere type gives 0.
  expect_valid_cases({
      {pe_prj_gnomonic_valid, &centre_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_gnomonic_auxs_valid, &centre_only, 0, "Missing parameter: Auxiliary_Sphere_Type"},
      {pe_prj_orthographic_valid, &meridian_only, 0, "Missing parameter: Longitude_Of_Center"},
      {pe_prj_lambert_azimuthal_eqarea_valid, &meridian_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_lambert_azimuthal_eqarea_auxs_valid, &meridian_only, 0,
       "Missing parameter: Auxiliary_Sphere_Type"},
      {pe_prj_azimuthal_equidistant_valid, &centre_only, 0, "Missing parameter: Central_Meridian"},
      {pe_prj_azimuthal_equidistant_auxs_valid, &meridian_only, 0,
       "Missing parameter: Auxiliary_Sphere_Type"},
  });
}

}  // namespace
