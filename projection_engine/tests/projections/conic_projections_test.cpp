// Lambert_Conformal_Conic, Ney_Modified_Conic, Albers and Equidistant_Conic
// through their module functions: the degenerate configurations the cone
// hands to other modules or refuses, comparisons, parameter checks and
// per-point failures. Agreement with PROJ is in proj_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "internal/ellipsoid.h"
#include "internal/projections.h"
#include "module_test_support.h"
#include "parameter_slots.h"

namespace {

using namespace pe_test;

// Looping over both pairs sends the same configuration through the ellipsoidal and the spherical
// formulas, which a zero squared eccentricity selects.
const double wgs84[2] = {wgs84_a, wgs84_e2};
const double sphere[2] = {6371000.0, 0.0};

TEST(Conic_projections, swapped_standard_parallels_are_the_same_projection) {
  for (const double *s : {wgs84, sphere}) {
    Parameters a, b;
    // Slots 3 and 4 hold the standard parallels, 6 the latitude of origin, 2 the central meridian
    // and 5 the scale factor.
    a.set(3, 30 * deg).set(4, 60 * deg).set(6, 40 * deg).set(2, -5 * deg);
    b.set(3, 60 * deg).set(4, 30 * deg).set(6, 40 * deg).set(2, -5 * deg);
    struct Module {
      pe_prj_constants_func constants;
      pe_prj_comp_func comp;
    } modules[] = {{pe_prj_lambert_conformal_conic_constants, pe_prj_lambert_conformal_conic_comp},
                   {pe_prj_ney_constants, pe_prj_ney_comp},
                   {pe_prj_albers_constants, pe_prj_albers_comp},
                   {pe_prj_equidistant_conic_constants, pe_prj_equidistant_conic_comp}};
    for (const Module &m : modules) {
      Loaded_constants ka(m.constants, s, a.p), kb(m.constants, s, b.p);
      ASSERT_GT(ka.n, 0);
      ASSERT_EQ(ka.n, kb.n);
      // The tolerance is relative because the constants range from a cone constant below 1 to
      // radii of millions of metres. A constant that is exactly 0 gets no tolerance and must match
      // exactly.
      for (int i = 0; i < ka.n; ++i)
        EXPECT_NEAR(ka.dvals()[i], kb.dvals()[i], 1e-9 * std::fabs(ka.dvals()[i]));
      EXPECT_EQ(m.comp(a.p, b.p), 1);
      // Moving the origin by one degree must make the comparison fail, which shows that the 1
      // above does not come from a function that accepts everything.
      Parameters c = b;
      c.set(6, 41 * deg);
      EXPECT_EQ(m.comp(a.p, c.p), 0);
    }
  }
  // The scale factor is the Lambert cone's own parameter, not the Albers'.
  Parameters a, b;
  // The two sets differ in slot 5 alone, so the results below depend on nothing but whether a
  // module reads the scale factor.
  b.set(5, 0.9996);
  EXPECT_EQ(pe_prj_lambert_conformal_conic_comp(a.p, b.p), 0);
  EXPECT_EQ(pe_prj_albers_comp(a.p, b.p), 1);
}

TEST(Conic_projections, tangent_cone_and_opposite_parallels) {
  // Equal parallels: the tangent cone, n = sin phi1.
  Parameters tangent;
  // With equal parallels the two-parallel formula for n becomes 0 / 0, so the cone constant has to
  // come from the sine of the parallel itself. Both modules keep it in the first constant.
  tangent.set(3, 45 * deg).set(4, 45 * deg);
  Loaded_constants lcc(pe_prj_lambert_conformal_conic_constants, wgs84, tangent.p);
  EXPECT_DOUBLE_EQ(lcc.dvals()[0], std::sin(45 * deg));
  Loaded_constants eqdc(pe_prj_equidistant_conic_constants, sphere, tangent.p);
  EXPECT_DOUBLE_EQ(eqdc.dvals()[0], std::sin(45 * deg));

  // 30 / -30: the Mercator on 30 degrees times k0, shifted so that the origin
  // latitude maps to y = 0 (no shift for an origin exactly at 0).
  for (double phi0 : {0.0, 20 * deg}) {
    Parameters p;
    p.set(3, 30 * deg).set(4, -30 * deg).set(5, 0.9996).set(6, phi0).set(2, 10 * deg);
    Parameters merc;
    merc.set(3, 30 * deg).set(2, 10 * deg);
    double pts[2][2] = {{15 * deg, 50 * deg}, {10 * deg, phi0}};
    // The origin is repeated in the last row, whose y is the shift subtracted below. Mercator y is
    // not linear in latitude, so the shift must be taken from the projected origin and then scaled
    // by 0.9996 together with the point's y.
    double ref[3][2] = {{15 * deg, 50 * deg}, {10 * deg, phi0}, {10 * deg, phi0}};
    ASSERT_EQ(pe_prj_lambert_conformal_conic_fwd(wgs84, p.p, 2, pts, nullptr, nullptr), 2);
    ASSERT_EQ(pe_prj_mercator_fwd(wgs84, merc.p, 3, ref, nullptr, nullptr), 3);
    EXPECT_NEAR(pts[0][0], 0.9996 * ref[0][0], 1e-6);
    EXPECT_NEAR(pts[0][1], 0.9996 * (ref[0][1] - ref[2][1]), 1e-6);
    EXPECT_NEAR(pts[1][1], 0.0, 1e-6);
    ASSERT_EQ(pe_prj_lambert_conformal_conic_inv(wgs84, p.p, 2, pts, nullptr, nullptr), 2);
    EXPECT_NEAR(pts[0][0], 15 * deg, 1e-12);
    EXPECT_NEAR(pts[0][1], 50 * deg, 1e-12);
  }

  // Equidistant conic 30 / -30 on the sphere: the equidistant cylinder.
  Parameters e;
  // The cone constant is 0 here and the apex moves to infinity. The point is then plain cylinder
  // arithmetic: x = R cos 30 times 20 degrees in radians, about 1926 km, and y = R times 40 - 10 =
  // 30 degrees, about 3336 km.
  e.set(3, 30 * deg).set(4, -30 * deg).set(6, 10 * deg);
  double pt[1][2] = {{20 * deg, 40 * deg}};
  ASSERT_EQ(pe_prj_equidistant_conic_fwd(sphere, e.p, 1, pt, nullptr, nullptr), 1);
  EXPECT_NEAR(pt[0][0], sphere[0] * std::cos(30 * deg) * 20 * deg, 1e-6);
  EXPECT_NEAR(pt[0][1], sphere[0] * 30 * deg, 1e-6);

  // Albers 20 / -20: the cylindrical equal area on 20 degrees; above the
  // map's top the inverse gives the pole.
  for (const double *s : {wgs84, sphere}) {
    Parameters albers, cea;
    albers.set(3, 20 * deg).set(4, -20 * deg);
    cea.set(3, 20 * deg);
    double a[1][2] = {{30 * deg, 55 * deg}}, c[1][2] = {{30 * deg, 55 * deg}};
    ASSERT_EQ(pe_prj_albers_fwd(s, albers.p, 1, a, nullptr, nullptr), 1);
    ASSERT_EQ(pe_prj_cylindrical_eqarea_fwd(s, cea.p, 1, c, nullptr, nullptr), 1);
    EXPECT_NEAR(a[0][0], c[0][0], 1e-6);
    EXPECT_NEAR(a[0][1], c[0][1], 1e-6);
    // On the sphere the map ends at R / cos 20, about 6.78e6, so 2e7 is nearly three times too
    // high. The inverse counts the point all the same and returns the pole exactly.
    double top[1][2] = {{0.0, 2e7}};
    ASSERT_EQ(pe_prj_albers_inv(s, albers.p, 1, top, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(top[0][1], pi / 2);
  }
}

TEST(Conic_projections, polar_parallels_make_the_polar_stereographic) {
  Parameters p;
  // Both parallels at the pole flatten the cone into a plane. The latitude of origin of 60 degrees
  // then only moves y = 0 away from the pole; it does not choose the aspect.
  p.set(3, 90 * deg).set(4, 90 * deg).set(6, 60 * deg).set(2, -45 * deg).set(5, 0.994);
  Parameters stere;
  stere.set(6, 90 * deg).set(2, -45 * deg).set(5, 0.994);
  Loaded_constants k(pe_prj_lambert_conformal_conic_constants, wgs84, p.p);
  Loaded_constants ks(pe_prj_stereographic_constants, wgs84, stere.p);
  ASSERT_EQ(k.n, ks.n);
  double pts[2][2] = {{-45 * deg, 60 * deg}, {10 * deg, 75 * deg}};
  // The last row is the origin once more; its stereographic y is subtracted below. No shift in x
  // is needed, because the origin lies on the central meridian.
  double ref[3][2] = {{-45 * deg, 60 * deg}, {10 * deg, 75 * deg}, {-45 * deg, 60 * deg}};
  ASSERT_EQ(pe_prj_lambert_conformal_conic_fwd(wgs84, p.p, 2, pts, k.ivals(), k.dvals()), 2);
  ASSERT_EQ(pe_prj_stereographic_fwd(wgs84, stere.p, 3, ref, nullptr, nullptr), 3);
  EXPECT_NEAR(pts[0][0], 0.0, 1e-6);
  EXPECT_NEAR(pts[0][1], 0.0, 1e-6);
  EXPECT_NEAR(pts[1][0], ref[1][0], 1e-6);
  EXPECT_NEAR(pts[1][1], ref[1][1] - ref[2][1], 1e-6);
  // The inverse has to undo the shift before it calls on the polar formulas. Otherwise (0, 0)
  // would come back as the pole instead of 60 degrees north.
  double origin[1][2] = {{0.0, 0.0}};
  ASSERT_EQ(pe_prj_lambert_conformal_conic_inv(wgs84, p.p, 1, origin, k.ivals(), k.dvals()), 1);
  EXPECT_NEAR(origin[0][0], -45 * deg, 1e-12);
  EXPECT_NEAR(origin[0][1], 60 * deg, 1e-12);
}

TEST(Conic_projections, configurations_without_a_projection_convert_nothing) {
  struct Case {
    const char *what;
    const pe_prj_vector_t *module;
    // In degrees. A parallel at a pole has radius 0, so a cone through it and another parallel has
    // no finite constant, and 90/-90 leaves a cylinder of zero width. Ney refuses 30/-30, which
    // the Lambert cone hands to the Mercator.
    double phi1, phi2;
  } cases[] = {
      {"LCC 90/45", &pe_prj_lambert_conformal_conic_vector, 90, 45},
      {"LCC -45/-90", &pe_prj_lambert_conformal_conic_vector, -45, -90},
      {"Albers 90/-90", &pe_prj_albers_vector, 90, -90},
      {"Ney 30/-30", &pe_prj_ney_vector, 30, -30},
      {"Ney 90/45", &pe_prj_ney_vector, 90, 45},
  };
  for (const Case &c : cases) {
    for (const double *s : {wgs84, sphere}) {
      Parameters p;
      p.set(3, c.phi1 * deg).set(4, c.phi2 * deg);
      Loaded_constants k(c.module->constants, s, p.p);
      // A refused configuration reports -1 constants, and without loaded constants both directions
      // return 0.
      EXPECT_EQ(k.n, -1) << c.what;
      double pts[2][2] = {{0.1, 0.2}, {0.3, 0.4}};
      EXPECT_EQ(c.module->forward(s, p.p, 2, pts, nullptr, nullptr), 0) << c.what;
      EXPECT_EQ(c.module->inverse(s, p.p, 2, pts, nullptr, nullptr), 0) << c.what;
      // Unlike a point without an image, which becomes NaN, a refused configuration leaves the
      // input as it was. The check comes after both calls, so it covers the forward and the
      // inverse.
      EXPECT_EQ(pts[0][0], 0.1) << c.what;
      EXPECT_EQ(pts[1][1], 0.4) << c.what;
    }
  }
}

TEST(Conic_projections, poles_origin_and_apex) {
  // The Lambert cone clamps the poles: the near one lands close to the apex,
  // the far one far away but finite.
  Parameters lcc;
  lcc.set(3, 33 * deg).set(4, 45 * deg).set(6, 23 * deg).set(5, 0.9999);
  Loaded_constants k(pe_prj_lambert_conformal_conic_constants, wgs84, lcc.p);
  double poles[2][2] = {{0.3, 90 * deg}, {0.3, -90 * deg}};
  ASSERT_EQ(pe_prj_lambert_conformal_conic_fwd(wgs84, lcc.p, 2, poles, k.ivals(), k.dvals()), 2);
  // (the clamp is 25 units in the last place short of the pole: centimetres)
  EXPECT_NEAR(poles[0][0], 0.0, 0.05);
  // The third constant is the radius of the origin before scaling, so the apex lies at (0, k0
  // rho0), and that is where the near pole should land.
  EXPECT_NEAR(poles[0][1], 0.9999 * k.dvals()[2], 0.05);
  EXPECT_TRUE(std::isfinite(poles[1][0]) && std::isfinite(poles[1][1]));
  // Short of the far pole the radius grows without bound. The clamp keeps it finite, but it still
  // exceeds a million kilometres.
  EXPECT_GT(std::hypot(poles[1][0], poles[1][1]), 1e9);

  // Albers on the sphere: the origin maps to (0, 0); the apex inverts to the
  // pole through the clamped sine.
  Parameters albers;
  albers.set(3, 29.5 * deg).set(4, 45.5 * deg).set(6, 23 * deg).set(2, -96 * deg);
  Loaded_constants ka(pe_prj_albers_constants, sphere, albers.p);
  // The Albers constants are ordered differently from the Lambert ones: n comes third and the y of
  // the apex first. Here n = (0.4924 + 0.7133) / 2, about 0.603.
  EXPECT_DOUBLE_EQ(ka.dvals()[2], (std::sin(29.5 * deg) + std::sin(45.5 * deg)) / 2);
  // Row 0 is the origin for the forward call; row 1 is the apex, already in plane coordinates, for
  // the inverse.
  double pts[2][2] = {{-96 * deg, 23 * deg}, {0.0, ka.dvals()[0]}};
  ASSERT_EQ(pe_prj_albers_fwd(sphere, albers.p, 1, pts, nullptr, nullptr), 1);
  EXPECT_NEAR(pts[0][0], 0.0, 1e-6);
  EXPECT_NEAR(pts[0][1], 0.0, 1e-6);
  ASSERT_EQ(pe_prj_albers_inv(sphere, albers.p, 1, pts + 1, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(pts[1][1], pi / 2);
  // A longitude within 2^-48 of 0 is returned as exactly 0.
  albers.set(2, 0.0);
  // One metre of x is about 1.7e-7 radians of longitude at this radius, so 1e-9 gives about
  // 1.7e-16, below 2^-48 (about 3.6e-15), and becomes 0. The second point is far above the
  // threshold and must keep its longitude.
  double near_meridian[2][2] = {{1e-9, 1000.0}, {1.0, 1000.0}};
  ASSERT_EQ(pe_prj_albers_inv(sphere, albers.p, 2, near_meridian, nullptr, nullptr), 2);
  EXPECT_EQ(near_meridian[0][0], 0.0);
  EXPECT_NE(near_meridian[1][0], 0.0);
}

TEST(Conic_projections, ney_spreads_meridians_at_their_true_angles) {
  Parameters p;
  p.set(3, 40 * deg).set(4, 60 * deg).set(6, 50 * deg);
  Loaded_constants k(pe_prj_ney_constants, sphere, p.p);
  double rho0 = k.dvals()[2];
  // Two points on one parallel, 90 degrees of longitude apart. An ordinary conformal cone on 40
  // and 60 degrees has n near 0.77 and would open only about 69 degrees between them.
  double pts[2][2] = {{0.0, 30 * deg}, {90 * deg, 30 * deg}};
  ASSERT_EQ(pe_prj_ney_fwd(sphere, p.p, 2, pts, k.ivals(), k.dvals()), 2);
  // Radii from the apex (0, rho0) to the meridian's point and to the point
  // 90 degrees east are at right angles.
  double dot = (pts[0][0] - 0.0) * (pts[1][0] - 0.0) + (pts[0][1] - rho0) * (pts[1][1] - rho0);
  // Dividing by the squared radius makes the dot product a pure number, so the tolerance does not
  // depend on the size of the sphere.
  EXPECT_NEAR(dot / (rho0 * rho0), 0.0, 1e-12);
  ASSERT_EQ(pe_prj_ney_inv(sphere, p.p, 2, pts, k.ivals(), k.dvals()), 2);
  EXPECT_NEAR(pts[1][0], 90 * deg, 1e-12);
  EXPECT_NEAR(pts[1][1], 30 * deg, 1e-12);
}

TEST(Conic_projections, a_point_without_an_image_does_not_stop_the_others) {
  const pe_prj_vector_t *modules[] = {&pe_prj_lambert_conformal_conic_vector, &pe_prj_ney_vector,
                                      &pe_prj_albers_vector, &pe_prj_equidistant_conic_vector};
  Parameters p;
  p.set(3, 20 * deg).set(4, 60 * deg).set(6, 40 * deg).set(2, 10 * deg);
  for (const pe_prj_vector_t *m : modules) {
    for (const double *s : {wgs84, sphere}) {
      // The NaN sits between two good points, so a loop that stopped at the first failure would
      // return 1 instead of 2.
      double pts[3][2] = {{0.1, 0.5}, {std::nan(""), 0.5}, {0.3, 0.7}};
      EXPECT_EQ(m->forward(s, p.p, 3, pts, nullptr, nullptr), 2) << m->name;
      EXPECT_TRUE(std::isnan(pts[1][0]) && std::isnan(pts[1][1])) << m->name;
      // The inverse receives the rows as the forward left them. The NaN row fails again and is
      // again left out of the count, while the last row must return to its start.
      EXPECT_EQ(m->inverse(s, p.p, 3, pts, nullptr, nullptr), 2) << m->name;
      EXPECT_NEAR(pts[2][0], 0.3, 1e-12) << m->name;
      EXPECT_NEAR(pts[2][1], 0.7, 1e-12) << m->name;
      // With no points the count is 0, which is also the value returned for a refused
      // configuration; the return value alone does not tell the two apart.
      EXPECT_EQ(m->forward(s, p.p, 0, pts, nullptr, nullptr), 0) << m->name;
    }
  }
}

TEST(Conic_projections, parameter_checks) {
  Parameter_slots origin_only({{2, "Central_Meridian"}, {6, "Latitude_Of_Origin"}});
  Parameter_slots no_meridian({{0, "False_Easting"}, {1, "False_Northing"}, {3, "Standard_Parallel_1"}});
  // The return value and the message are checked separately: without False_Easting the Lambert
  // check names it but still returns 1. The Lambert cone does without standard parallels, whereas
  // the other three demand them.
  expect_valid_cases({
      {pe_prj_lambert_conformal_conic_valid, &origin_only, 1, "Missing parameter: False_Easting"},
      {pe_prj_ney_valid, &origin_only, 0, "Missing parameter: Standard_Parallel_1/Standard_Parallel_2"},
      {pe_prj_albers_valid, &origin_only, 0, "Missing parameter: Standard_Parallel_1/Standard_Parallel_2"},
      {pe_prj_equidistant_conic_valid, &origin_only, 0,
       "Missing parameter: Standard_Parallel_1/Standard_Parallel_2"},
      {pe_prj_lambert_conformal_conic_valid, &no_meridian, 0, "Missing parameter: Central_Meridian"},
      {pe_prj_albers_valid, &no_meridian, 0, "Missing parameter: Central_Meridian"},
  });
  // With only a latitude of origin the Lambert cone becomes the tangent cone
  // there: the parm function moves it into the first standard parallel.
  Parameters p;
  p.set(6, 35 * deg);
  // The parm function changes the caller's array in place, so slot 3 holds the tangent latitude
  // after the call.
  pe_prj_lambert_conformal_conic_parm(origin_only.p, p.p);
  EXPECT_EQ(p.p[3], 35 * deg);
  Parameter_slots with_parallel({{3, "Standard_Parallel_1"}, {6, "Latitude_Of_Origin"}});
  Parameters q;
  // A standard parallel that is given takes precedence: slot 3 keeps its 20 degrees although the
  // latitude of origin is 35.
  q.set(3, 20 * deg).set(6, 35 * deg);
  pe_prj_lambert_conformal_conic_parm(with_parallel.p, q.p);
  EXPECT_EQ(q.p[3], 20 * deg);
}

}  // namespace
