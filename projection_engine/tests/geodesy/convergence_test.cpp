// Meridian convergence of a transverse Mercator coordinate system.
#include <gtest/gtest.h>

#include <cmath>

#include "pe/convergence.h"
#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

namespace {

const double kDeg = 0.017453292519943295;

struct Utm33 {
  pe_projcs_t *p = pe_projcs_from_string(
      "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
      "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
      "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
      "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
  ~Utm33() { pe_projcs_del(p); }
};

TEST(Convergence, zero_on_the_central_meridian_and_signed_east_of_it) {
  Utm33 utm;
  ASSERT_NE(utm.p, nullptr);
  EXPECT_NEAR(pe_convergence_angle(utm.p, 1, 15.0, 45.0, -1, 0, nullptr), 0.0, 1e-9);
  double a = pe_convergence_angle(utm.p, 1, 18.0, 45.0, -1, 0, nullptr);
  double b = pe_convergence_angle(utm.p, 1, 18.0, 45.0, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(a, -b);
  double expected = std::atan(std::tan(3 * kDeg) * std::sin(45 * kDeg));  // the spherical value
  EXPECT_NEAR(std::fabs(a), expected, 2e-5);
  // West of the meridian the sign changes; a projected point gives the same angle.
  EXPECT_NEAR(pe_convergence_angle(utm.p, 1, 12.0, 45.0, -1, 0, nullptr), -a, 1e-9);
  double pt[1][2] = {{18.0, 45.0}};
  ASSERT_EQ(pe_geog_to_proj(utm.p, 1, pt), 1);
  EXPECT_NEAR(pe_convergence_angle(utm.p, 2, pt[0][0], pt[0][1], -1, 0, nullptr), a, 1e-9);
}

TEST(Convergence, unknown_types_poles_and_checks_against_the_horizon) {
  Utm33 utm;
  EXPECT_TRUE(std::isnan(pe_convergence_angle(utm.p, 3, 15.0, 45.0, -1, 0, nullptr)));
  EXPECT_TRUE(std::isnan(pe_convergence_angle(nullptr, 1, 15.0, 45.0, -1, 0, nullptr)));
  // The facts put the pole on the band's edge as a point: the convergence
  // there follows the central meridian, which is grid north.
  EXPECT_NEAR(pe_convergence_angle(utm.p, 1, 15.0, 90.0, -1, 0, nullptr), 0.0, 1e-9);
  // With the check, only points inside the band 45 degrees either side of
  // the central meridian have a convergence.
  EXPECT_FALSE(std::isnan(pe_convergence_angle(utm.p, 1, 20.0, 45.0, -1, 1, nullptr)));
  EXPECT_TRUE(std::isnan(pe_convergence_angle(utm.p, 1, 75.0, 45.0, -1, 1, nullptr)));
}

}  // namespace
