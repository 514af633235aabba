// The Hotine oblique Mercator family: centre and azimuth folds, the rectified
// skew orthomorphic rotations, the two-point constants and the points without
// an image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "internal/projections.h"
#include "module_test_support.h"
#include "parameter_slots.h"
#include "pe/geodesy.h"
#include "projections/hotine.h"

namespace {

using namespace pe_test;

// Calls the module functions directly on {a, e2} pairs and parameter arrays holding angles in
// radians, and compares the results with closed forms, with a second set of parameters for the
// same line, or with a second route to the same numbers. Loaded_constants runs a constants
// function once and frees the block when the test scope ends; a conversion then uses that block,
// or is given null pointers and works without it. Conversions overwrite the points they are given,
// so a test copies its points or declares them twice before it compares two routes.
const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

// Parameters of an azimuth variant: centre, azimuth, scale.
Parameters azimuth_parameters(double lamc, double phic, double alpha, double k0 = 1.0) {
  Parameters p;
  // Degrees come in and radians are stored; the scale in slot 5 has no unit and replaces the 1 set
  // by the constructor. Slots not named here stay 0, among them the plane rotation in slot 14.
  p.set(10, lamc * deg).set(11, phic * deg).set(7, alpha * deg).set(5, k0);
  return p;
}

// The length checks come first because a refused setup returns -1 and has a null dvals pointer,
// which the loop must not read. A failed ASSERT leaves this helper, not the calling test.
void expect_same_constants(const Loaded_constants &a, const Loaded_constants &b, const char *what) {
  ASSERT_EQ(a.n, 29) << what;
  ASSERT_EQ(b.n, 29) << what;
  // The tolerance is absolute for small values and relative for large ones: a constant near 0.5
  // may differ by 1.5e-9, one near 6.4e6 by about 0.0064.
  for (int i = 0; i < a.n; ++i)
    EXPECT_NEAR(a.dvals()[i], b.dvals()[i], 1e-9 * (1 + std::fabs(a.dvals()[i]))) << what << " [" << i << "]";
}

TEST(Hotine_azimuth, centres_and_azimuths_that_name_the_same_line) {
  struct Case {
    const char *what;
    double lamc1, phic1, alpha1;
    double lamc2, phic2, alpha2;
  } cases[] = {
      // A centre at the north pole: the azimuth names the meridian, the given
      // longitude plays no part.
      {"north pole", 77, 90, 30, -150, 1.5707961267948967 / deg, 0},
      {"south pole", 12, -90, 30, 30, -1.5707961267948967 / deg, 0},
      {"azimuth +-90", 20, 45, 90, 20, 45, -90},
      {"azimuth 120 = -60", 20, 45, 120, 20, 45, -60},
  };
  // At the north pole the equivalent longitude is the azimuth less 180 degrees, 30 - 180 = -150;
  // at the south pole it is the azimuth itself, 30. Both replacement centres sit 2e-7 radians
  // short of the pole with azimuth 0. The last row folds 120 - 180 to -60.
  for (const Case &c : cases) {
    for (const double *s : {wgs84, sphere}) {
      Parameters a = azimuth_parameters(c.lamc1, c.phic1, c.alpha1, 0.9996);
      Parameters b = azimuth_parameters(c.lamc2, c.phic2, c.alpha2, 0.9996);
      Loaded_constants ka(pe_prj_hotine_azimuth_constants, s, a.p),
          kb(pe_prj_hotine_azimuth_constants, s, b.p);
      expect_same_constants(ka, kb, c.what);
    }
  }
  // Centre latitude 0: ln E = 0.
  Parameters eq = azimuth_parameters(10, 0, 30);
  Loaded_constants k(pe_prj_hotine_azimuth_constants, wgs84, eq.p);
  EXPECT_NEAR(k.dvals()[1], 0.0, 1e-15);
}

TEST(Hotine_azimuth, constants_given_or_built_and_the_pole) {
  Parameters p = azimuth_parameters(115, 4, 53.31582, 0.99984);
  Loaded_constants k(pe_prj_hotine_azimuth_constants, wgs84, p.p);
  // Views the block of doubles as the named structure. The memory belongs to k, so c must not be
  // used after k goes out of scope.
  const pe_prj::Hotine_constants &c = *reinterpret_cast<const pe_prj::Hotine_constants *>(k.dvals());
  double pts[3][2] = {{110 * deg, 2 * deg}, {0.3, 90 * deg}, {0.3, -90 * deg}};
  double own[3][2];
  std::memcpy(own, pts, sizeof pts);
  ASSERT_EQ(pe_prj_hotine_azimuth_fwd(wgs84, p.p, 3, pts, k.ivals(), k.dvals()), 3);
  ASSERT_EQ(pe_prj_hotine_azimuth_fwd(wgs84, p.p, 3, own, nullptr, nullptr), 3);
  // Compared without a tolerance: stored constants and null pointers have to give bit-identical
  // coordinates.
  EXPECT_EQ(flatten(pts, 3), flatten(own, 3));
  // A pole lies at u = (A/B) phi, v = (A/B) ln tan(pi/4 -+ gamma0/2).
  EXPECT_DOUBLE_EQ(pts[1][1], c.a_over_b * pi / 2);
  // The two poles have opposite v, since tan(pi/4 + x) is 1 / tan(pi/4 - x). The input longitude
  // 0.3 does not appear in the expected values because a pole has no longitude of its own.
  EXPECT_NEAR(pts[1][0], c.a_over_b * std::log(std::tan(pi / 4 - c.half_gamma0)), 1e-6);
  EXPECT_NEAR(pts[2][0], c.a_over_b * std::log(std::tan(pi / 4 + c.half_gamma0)), 1e-6);
  // The count 1 limits the inverse to the ordinary point; the poles could not give back the
  // longitude 0.3.
  ASSERT_EQ(pe_prj_hotine_azimuth_inv(wgs84, p.p, 1, pts, nullptr, nullptr), 1);
  EXPECT_NEAR(pts[0][0], 110 * deg, 1e-12);
  EXPECT_NEAR(pts[0][1], 2 * deg, 1e-12);
}

TEST(Hotine_azimuth, a_point_a_quarter_circle_from_the_central_line_has_no_image) {
  // Centre (0, 0) with azimuth 0 on the sphere: the central line is the
  // meridian, and (90, 0) lies on U' = 1.
  Parameters p = azimuth_parameters(0, 0, 0);
  // The same parameters serve the four variants. Slot 14 is 0, so the rso pair adds no rotation
  // here.
  for (const pe_prj_vector_t *m :
       {&pe_prj_hotine_azimuth_natorigin_vector, &pe_prj_hotine_azimuth_center_vector,
        &pe_prj_rso_natorigin_vector, &pe_prj_rso_center_vector}) {
    double pts[3][2] = {{10 * deg, 10 * deg}, {90 * deg, 0.0}, {-90 * deg, 0.0}};
    // The return value counts converted points: two of the three fail, and each failure becomes a
    // NaN pair without stopping the call.
    EXPECT_EQ(m->forward(sphere, p.p, 3, pts, nullptr, nullptr), 1) << m->name;
    EXPECT_TRUE(std::isnan(pts[1][0]) && std::isnan(pts[1][1])) << m->name;
    EXPECT_TRUE(std::isnan(pts[2][0]) && std::isnan(pts[2][1])) << m->name;
    // Count 1 keeps the two NaN pairs out of the inverse.
    EXPECT_EQ(m->inverse(sphere, p.p, 1, pts, nullptr, nullptr), 1) << m->name;
    EXPECT_NEAR(pts[0][0], 10 * deg, 1e-12) << m->name;
  }
}

TEST(Hotine_azimuth, rectification_of_the_skew_grid) {
  Parameters p = azimuth_parameters(115, 4, 53.31582, 0.99984);
  Loaded_constants k(pe_prj_hotine_azimuth_constants, wgs84, p.p);
  const pe_prj::Hotine_constants &c = *reinterpret_cast<const pe_prj::Hotine_constants *>(k.dvals());
  double vu[1][2] = {{112 * deg, 6 * deg}};
  ASSERT_EQ(pe_prj_hotine_azimuth_fwd(wgs84, p.p, 1, vu, nullptr, nullptr), 1);
  // The unrectified grid puts v first and u second; the expected values below are built from this
  // pair.
  double v = vu[0][0], u = vu[0][1];
  struct Case {
    double rotation;  // XY_Plane_Rotation in degrees
    double sin_r, cos_r;
  } cases[] = {
      {720, c.sin_gamma0, c.cos_gamma0},
      {-720, c.sin_gamma0, c.cos_gamma0},
      {0, 0.0, 1.0},
      {30, 0.5, std::cos(30 * deg)},
  };
  // A rotation of 720 or -720 degrees is not read as two full turns, which would give sine 0 and
  // cosine 1; it selects the angle gamma0 from the constants. A rotation of 0 leaves x = v and y =
  // u, and 30 gives x = 0.866 v + 0.5 u.
  for (const Case &r : cases) {
    Parameters q = p;
    // Slot 14 is set on a copy, so the later centre check still runs with the parameters in p
    // unchanged.
    q.set(14, r.rotation * deg);
    double nat[1][2] = {{112 * deg, 6 * deg}}, cen[1][2] = {{112 * deg, 6 * deg}};
    ASSERT_EQ(pe_prj_rso_natorigin_fwd(wgs84, q.p, 1, nat, nullptr, nullptr), 1);
    ASSERT_EQ(pe_prj_rso_center_fwd(wgs84, q.p, 1, cen, nullptr, nullptr), 1);
    EXPECT_NEAR(nat[0][0], v * r.cos_r + u * r.sin_r, 1e-6) << r.rotation;
    EXPECT_NEAR(nat[0][1], u * r.cos_r - v * r.sin_r, 1e-6) << r.rotation;
    // The centre variant takes uc off u before the rotation, not after it, so the shift has a part
    // along both axes.
    EXPECT_NEAR(cen[0][0], v * r.cos_r + (u - c.uc) * r.sin_r, 1e-6) << r.rotation;
    EXPECT_NEAR(cen[0][1], (u - c.uc) * r.cos_r - v * r.sin_r, 1e-6) << r.rotation;
  }
  // The centre variant maps the centre to the origin.
  double centre[1][2] = {{115 * deg, 4 * deg}};
  ASSERT_EQ(pe_prj_hotine_azimuth_center_fwd(wgs84, p.p, 1, centre, nullptr, nullptr), 1);
  EXPECT_NEAR(centre[0][0], 0.0, 1e-6);
  EXPECT_NEAR(centre[0][1], 0.0, 1e-6);
}

// Parameters of a two-point variant.
Parameters two_points(double lam1, double phi1, double lam2, double phi2, double phic) {
  Parameters p;
  // Slots 8 and 9 hold the longitudes, 3 and 4 the latitudes. The centre has a latitude but no
  // longitude: that follows from where the central line crosses the latitude.
  p.set(8, lam1 * deg).set(3, phi1 * deg).set(9, lam2 * deg).set(4, phi2 * deg).set(11, phic * deg);
  return p;
}

TEST(Hotine_two_point, pairs_without_a_central_line_through_the_centre) {
  struct Case {
    const char *what;
    double lam1, phi1, lam2, phi2, phic;
  } cases[] = {
      {"identical points", 10, 20, 10, 20, 20},
      {"both at the north pole", 10, 90, 50, 90, 45},
      {"two equator points, centre on the equator", 0, 0, 10, 0, 0},
      {"centre far from the line", 0, 0, 1, 0.001, 80},
  };
  for (const Case &c : cases) {
    for (const double *s : {wgs84, sphere}) {
      Parameters p = two_points(c.lam1, c.phi1, c.lam2, c.phi2, c.phic);
      Loaded_constants k(pe_prj_hotine_two_point_constants, s, p.p);
      // A refused setup is reported as -1 and leaves no doubles behind. The constants object
      // itself still exists, so it can be queried and is freed as usual.
      EXPECT_EQ(k.n, -1) << c.what;
      EXPECT_EQ(pe_constants_dvals(k.c), nullptr) << c.what;
      for (const pe_prj_vector_t *m :
           {&pe_prj_hotine_two_point_natorigin_vector, &pe_prj_hotine_two_point_center_vector}) {
        double pts[1][2] = {{0.1, 0.2}};
        // A refused setup differs from a point without an image: the count is 0 and the coordinate
        // keeps its value 0.1 instead of becoming NaN.
        EXPECT_EQ(m->forward(s, p.p, 1, pts, nullptr, nullptr), 0) << c.what;
        EXPECT_EQ(m->inverse(s, p.p, 1, pts, nullptr, nullptr), 0) << c.what;
        EXPECT_EQ(pts[0][0], 0.1) << c.what;
      }
      double pts[1][2] = {{0.1, 0.2}};
      EXPECT_EQ(pe_prj_hotine_two_point_fwd(s, p.p, 1, pts, nullptr, nullptr), 0) << c.what;
    }
  }
  // Points at opposite poles lie on one meridian: accepted.
  Parameters poles = two_points(10, 90, 50, -90, 30);
  Loaded_constants k(pe_prj_hotine_two_point_constants, wgs84, poles.p);
  // The longitudes 10 and 50 differ but mean nothing at the poles, and 29 is the length of a full
  // block.
  EXPECT_EQ(k.n, 29);
}

TEST(Hotine_two_point, longitudes_across_the_antimeridian_and_the_centre) {
  // -170 and 190 degrees name one meridian. The plain difference from 170 is -340 in one case and
  // 20 in the other, so the constants agree only if it is folded.
  Parameters across = two_points(170, 40, -170, 45, 42);
  Parameters unwrapped = two_points(170, 40, 190, 45, 42);
  Loaded_constants a(pe_prj_hotine_two_point_constants, wgs84, across.p);
  Loaded_constants b(pe_prj_hotine_two_point_constants, wgs84, unwrapped.p);
  expect_same_constants(a, b, "antimeridian");

  // The centre variant's origin is the centre point on the central line.
  Parameters p = two_points(-100, 40, -85, 45, 42);
  // Inverting (0, 0) supplies the centre's longitude, which is not a parameter. The forward call
  // below reuses it and has to return to the origin.
  double origin[1][2] = {{0.0, 0.0}};
  ASSERT_EQ(pe_prj_hotine_two_point_center_inv(wgs84, p.p, 1, origin, nullptr, nullptr), 1);
  EXPECT_NEAR(origin[0][1], 42 * deg, 1e-12);
  ASSERT_EQ(pe_prj_hotine_two_point_center_fwd(wgs84, p.p, 1, origin, nullptr, nullptr), 1);
  EXPECT_NEAR(origin[0][0], 0.0, 1e-6);
  EXPECT_NEAR(origin[0][1], 0.0, 1e-6);
  // The natural-origin variant differs from it by the centre's u along the
  // rotated axis.
  Loaded_constants k(pe_prj_hotine_two_point_constants, wgs84, p.p);
  const pe_prj::Hotine_constants &c = *reinterpret_cast<const pe_prj::Hotine_constants *>(k.dvals());
  double nat[1][2] = {{-95 * deg, 43 * deg}}, cen[1][2] = {{-95 * deg, 43 * deg}};
  ASSERT_EQ(pe_prj_hotine_two_point_natorigin_fwd(wgs84, p.p, 1, nat, nullptr, nullptr), 1);
  ASSERT_EQ(pe_prj_hotine_two_point_center_fwd(wgs84, p.p, 1, cen, nullptr, nullptr), 1);
  // With x = v cos + u sin and y = u cos - v sin, v cancels in the difference and uc times the
  // sine or cosine remains.
  EXPECT_NEAR(nat[0][0] - cen[0][0], c.uc * c.sin_alpha, 1e-6);
  EXPECT_NEAR(nat[0][1] - cen[0][1], c.uc * c.cos_alpha, 1e-6);
}

TEST(Hotine_two_point, sphere_with_the_first_point_on_the_equator) {
  // The second point lies to the south-west (great-circle azimuth -120):
  // the central line's angle is that azimuth folded, 60 degrees.
  double lam2 = 0, phi2 = 0;
  pe_great_circle_coordinate(sphere[0], 0.0, 0.0, 2e6, -120 * deg, &lam2, &phi2);
  // The computed point is in radians and two_points expects degrees, hence the divisions.
  Parameters p = two_points(0, 0, lam2 / deg, phi2 / deg, 0);
  Loaded_constants k(pe_prj_hotine_two_point_constants, sphere, p.p);
  ASSERT_EQ(k.n, 29);
  const pe_prj::Hotine_constants &c = *reinterpret_cast<const pe_prj::Hotine_constants *>(k.dvals());
  // Folding gives -120 + 180 = 60 degrees. The stored field is half the angle, so it is doubled
  // before the comparison.
  EXPECT_NEAR(c.half_gamma0 * 2, 60 * deg, 1e-12);
}

TEST(Hotine, parameter_checks) {
  Parameter_slots centre({{10, "Longitude_Of_Center"}, {11, "Latitude_Of_Center"}, {7, "Azimuth"}});
  Parameter_slots points({{8, "Longitude_Of_1st_Point"},
                          {9, "Longitude_Of_2nd_Point"},
                          {3, "Latitude_Of_1st_Point"},
                          {4, "Latitude_Of_2nd_Point"}});
  // The parameter named in each message is absent from the slot set beside it: the centre set has
  // no XY_Plane_Rotation, for example, and the two-point set has no Latitude_Of_Center.
  expect_valid_cases({
      {pe_prj_hotine_azimuth_natorigin_valid, &centre, 1, "Missing parameter: False_Easting"},
      {pe_prj_hotine_azimuth_center_valid, &points, 0, "Missing parameter: Longitude_Of_Center"},
      {pe_prj_rso_natorigin_valid, &centre, 0, "Missing parameter: XY_Plane_Rotation"},
      {pe_prj_rso_center_valid, &centre, 0, "Missing parameter: XY_Plane_Rotation"},
      {pe_prj_hotine_two_point_natorigin_valid, &points, 0, "Missing parameter: Latitude_Of_Center"},
      {pe_prj_hotine_two_point_center_valid, &centre, 0, "Missing parameter: Longitude_Of_1st_Point"},
  });
}

}  // namespace
