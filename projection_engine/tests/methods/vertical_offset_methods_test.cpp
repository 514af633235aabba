// The equation-based vertical methods through their records, against PROJ
// 9.1 cct (+proj=vertoffset and +proj=geogoffset) on the EPSG
// transformations 4651, 5196 and 4441.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/pe.h"

namespace {

// Runs the offset methods through records looked up by code: heights forward and back against
// reference values, unit factors around the offset, and the reporting of missing parameters.
// Parameters are passed by fixed slot with angles in radians, while coordinates stay in degrees
// and come with their own factor. The last test replaces the message handler and has to restore it
// afterwards.
constexpr double kDeg = 0.017453292519943295;
constexpr double kArcSecond = kDeg / 3600;

// Squared eccentricity from the inverse flattening: with f = 1 / rf this is 2f - f * f.
double e2_of(double rf) { return (2 - 1 / rf) / rf; }

TEST(Vertical_offset_methods, agree_with_proj) {
  struct Case {
    int epsg, code;
    double a, rf;
    double offset, lat0, lon0, incl_lat_sec, incl_lon_sec;  // EPSG units
    double lon, lat, h, expected;
  };
  const Case cases[] = {
      // ODN to EVRF2000 on Airy 1830
      {4651, 129657, 6377563.396, 299.3249646, 0.07, 54.583333333333336, -2.25, 0.044, 0.0, -1, 52, 100,
       100.008663},
      // HVRS71 to EVRF2000 on Bessel 1841
      {5196, 129657, 6377397.155, 299.1528128, -0.343, 45.35, 16.366666666666667, -0.007, -0.016, 16, 45, 100,
       99.660562},
      // NZVD2009 to One Tree Point 1964
      {4441, 129616, 6378137.0, 298.257222101, 0.06, 0, 0, 0, 0, 174, -35, 100, 100.06},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.epsg);
    const pe_vtm_vector_t *r = pe_vtmethlist_from_code(c.code);
    ASSERT_TRUE(r && r->forward && r->inverse && r->defaults && r->valid && r->usable);
    EXPECT_EQ(r->constants, nullptr);
    double parm[PE_PARM_MAX] = {0};
    parm[0] = c.offset;
    parm[2] = c.lon0 * kDeg;
    parm[6] = c.lat0 * kDeg;
    // EPSG's inclinations are arc-seconds; the methods take ratios.
    parm[13] = c.incl_lat_sec * kArcSecond;
    parm[14] = c.incl_lon_sec * kArcSecond;
    const double s[2] = {c.a, e2_of(c.rf)};
    double xy[1][2] = {{c.lon, c.lat}}, z[1] = {c.h};
    // For 4651 the point lies about 2.583 degrees south of the evaluation latitude, so the
    // northward tilt takes off roughly 0.0613 and 100 + 0.07 becomes 100.008663.
    ASSERT_EQ(r->forward(nullptr, s, kDeg, 0, 1, 1, parm, 1, xy, z), 1);
    EXPECT_NEAR(z[0], c.expected, 5e-7);
    ASSERT_EQ(r->inverse(nullptr, s, kDeg, 0, 1, 1, parm, 1, xy, z), 1);
    EXPECT_NEAR(z[0], c.h, 1e-9);
    // At the evaluation point only the offset applies.
    double at[1][2] = {{c.lon0, c.lat0}}, z0[1] = {c.h};
    ASSERT_EQ(r->forward(nullptr, s, kDeg, 0, 1, 1, parm, 1, at, z0), 1);
    EXPECT_NEAR(z0[0], c.h + c.offset, 1e-9);
    // Null heights or a count of zero points give 0, not an error code.
    EXPECT_EQ(r->forward(nullptr, s, kDeg, 0, 1, 1, parm, 1, xy, nullptr), 0);
    EXPECT_EQ(r->forward(nullptr, s, kDeg, 0, 1, 1, parm, 0, xy, z), 0);
  }
}

TEST(Vertical_offset_methods, unit_factors_scale_before_and_after_the_offset) {
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(129616);
  ASSERT_NE(r, nullptr);
  double parm[PE_PARM_MAX] = {0};
  parm[0] = 2;
  double z[1] = {10};
  // Feet in (k1 = 0.3048), centimetres out (k2 = 100).
  ASSERT_EQ(r->forward(nullptr, nullptr, kDeg, 0, 0.3048, 100, parm, 1, nullptr, z), 1);
  // 10 feet become 3.048 metres, the offset makes 5.048, and the output factor gives 504.8.
  EXPECT_NEAR(z[0], 100 * (2 + 3.048), 1e-9);
  // Undoing this takes reciprocal factors in swapped order: 504.8 * 0.01 = 5.048, less 2 is 3.048,
  // divided by 0.3048 is 10.
  ASSERT_EQ(r->inverse(nullptr, nullptr, kDeg, 0, 1 / 0.3048, 0.01, parm, 1, nullptr, z), 1);
  EXPECT_NEAR(z[0], 10, 1e-9);
}

TEST(Vertical_offset_methods, every_missing_parameter_is_reported_in_order) {
  // Static, because the handler below is a lambda without captures and could not otherwise reach
  // it. It is cleared at the end so that a repeated run starts empty.
  static std::vector<std::string> reported;
  void *saved_user;
  int saved_levels, saved_categories;
  pe_msg_func saved_func;
  pe_msg_getrtn(&saved_user, &saved_levels, &saved_categories, &saved_func);
  pe_msg_setrtn(nullptr, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
                [](void *, const pe_errext_t *e) { reported.push_back(e->message); });
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(129657);
  ASSERT_NE(r, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  pe_errext_t err;
  pe_err_clear(&err);
  EXPECT_EQ(r->valid(parms, "T", &err), 0);
  EXPECT_EQ(err.number, 347);
  const char *order[] = {"Vertical_Offset", "Longitude_Of_Evaluation", "Latitude_Of_Evaluation",
                         "Inclination_North", "Inclination_East"};
  // The handler receives one message per missing parameter, so the check must go on after the
  // first failure.
  ASSERT_EQ(reported.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NE(reported[i].find(order[i]), std::string::npos) << reported[i];
  EXPECT_EQ(r->defaults(parms), 5);
  EXPECT_EQ(r->valid(parms, "T", nullptr), 1);
  EXPECT_EQ(r->usable(&parms), 1);
  for (pe_parameter_t *p : parms) pe_parameter_del(p);
  pe_msg_setrtn(saved_user, saved_levels, saved_categories, saved_func);
  reported.clear();
}

}  // namespace
