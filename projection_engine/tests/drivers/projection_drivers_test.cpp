// The public projection drivers through projected coordinate systems made
// from well-known text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "pe/pe_errors.h"
#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

namespace {

// Each PROJCS text built here nests this system. Its unit is the degree, so geographic points in
// these tests are longitude and latitude in degrees. It ends without a comma because pcs_text adds
// the separators.
const std::string kGcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// The commas between the parts are added here, so parameters has to be a comma-separated list with
// none at either end. The number in unit is metres per unit, and the false easting and northing
// are read in that same unit.
std::string pcs_text(const std::string &projection, const std::string &parameters,
                     const std::string &unit = "UNIT[\"Meter\",1.0]") {
  return "PROJCS[\"Test\"," + kGcs + ",PROJECTION[\"" + projection + "\"]," + parameters + "," + unit + "]";
}

// Owns one parsed system and deletes it when the test's scope ends. p is null when the text can't
// be parsed, so tests that convert points assert it first.
struct Pcs {
  pe_projcs_t *p;
  explicit Pcs(const std::string &text) : p(pe_projcs_from_string(text.c_str())) {}
  ~Pcs() { pe_projcs_del(p); }
};

// UTM zone 33 has its central meridian at 33 * 6 - 183 = 15 degrees, so longitude 15 on the
// equator projects to easting 500000 and northing 0.
const std::string kUtm33 =
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0]";

TEST(Projection_drivers, utm_round_trip_in_degrees_and_meters) {
  Pcs utm(pcs_text("Transverse_Mercator", kUtm33));
  ASSERT_NE(utm.p, nullptr);
  // The points lie 3 degrees east of the central meridian, on it at the equator, and 2.5 degrees
  // west of it in the south, so both signs of easting offset and northing occur.
  double pts[3][2] = {{18.0, 45.0}, {15.0, 0.0}, {12.5, -33.25}};
  EXPECT_EQ(pe_geog_to_proj(utm.p, 3, pts), 3);
  EXPECT_NEAR(pts[0][0], 500000.0 + 236446.026101, 1e-3);
  EXPECT_NEAR(pts[0][1], 4987329.504699, 1e-3);
  EXPECT_DOUBLE_EQ(pts[1][0], 500000.0);
  // The drivers convert in place: pts holds metres after the forward call, and this call turns the
  // same array back into degrees.
  EXPECT_EQ(pe_proj_to_geog(utm.p, 3, pts), 3);
  EXPECT_NEAR(pts[0][0], 18.0, 1e-12);
  EXPECT_NEAR(pts[2][1], -33.25, 1e-12);
  // Directions 1 and 0 are both accepted. Only the counts are checked here, not the coordinates.
  EXPECT_EQ(pe_proj_geog(utm.p, 3, pts, 1), 3);
  EXPECT_EQ(pe_proj_geog(utm.p, 3, pts, 0), 3);
  double before[3][2];
  std::memcpy(before, pts, sizeof pts);
  // A direction other than 0 or 1 converts nothing and returns 0, not the -1 of a bad argument,
  // and the points must stay the same byte for byte.
  EXPECT_EQ(pe_proj_geog(utm.p, 3, pts, 2), 0);
  EXPECT_EQ(std::memcmp(before, pts, sizeof pts), 0);
  EXPECT_EQ(pe_geog_to_proj(utm.p, 0, pts), 0);
}

TEST(Projection_drivers, web_mercator_known_point_and_clamped_latitude) {
  Pcs web(pcs_text("Mercator_Auxiliary_Sphere",
                   "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
                   "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
                   "PARAMETER[\"Auxiliary_Sphere_Type\",0.0]"));
  ASSERT_NE(web.p, nullptr);
  double pts[2][2] = {{10.0, 50.0}, {0.0, 91.0}};
  // Converted by a call of its own so that its northing can be compared exactly: a latitude
  // clamped to 90 before projecting gives the same bits as 90 itself.
  double pole[1][2] = {{0.0, 90.0}};
  EXPECT_EQ(pe_geog_to_proj(web.p, 2, pts), 2);
  EXPECT_EQ(pe_geog_to_proj(web.p, 1, pole), 1);
  // Easting is the sphere's radius times the longitude in radians: 6378137 * 10 * pi / 180 =
  // 1113194.907933.
  EXPECT_NEAR(pts[0][0], 1113194.907933, 1e-6);
  EXPECT_NEAR(pts[0][1], 6446275.841017, 1e-6);
  EXPECT_EQ(pts[1][1], pole[0][1]);  // 91 degrees projects as 90
}

TEST(Projection_drivers, feet_and_false_easting) {
  Pcs feet(pcs_text("Transverse_Mercator",
                    "PARAMETER[\"False_Easting\",500.0],PARAMETER[\"False_Northing\",0.0],"
                    "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Scale_Factor\",1.0],"
                    "PARAMETER[\"Latitude_Of_Origin\",0.0]",
                    "UNIT[\"Foot\",0.3048]"));
  // The same projection in metres without a false easting, so a difference in the answers can only
  // come from the handling of unit and false easting. Reading the 500 as metres would give 304.8 -
  // 500 = -195.2 m, west of the meridian.
  Pcs meters(pcs_text("Transverse_Mercator",
                      "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
                      "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Scale_Factor\",1.0],"
                      "PARAMETER[\"Latitude_Of_Origin\",0.0]"));
  ASSERT_NE(feet.p, nullptr);
  ASSERT_NE(meters.p, nullptr);
  // An easting of 1000 ft with a false easting of 500 ft is 152.4 m east of the meridian.
  double f[1][2] = {{1000.0, 0.0}}, m[1][2] = {{152.4, 0.0}};
  EXPECT_EQ(pe_proj_to_geog(feet.p, 1, f), 1);
  EXPECT_EQ(pe_proj_to_geog(meters.p, 1, m), 1);
  EXPECT_NEAR(f[0][0], m[0][0], 1e-14);
  EXPECT_NEAR(f[0][1], m[0][1], 1e-14);
}

TEST(Projection_drivers, centre_folds_longitudes) {
  Pcs merc(pcs_text("Mercator",
                    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
                    "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0]"));
  ASSERT_NE(merc.p, nullptr);
  double pts[1][2] = {{-179.0, 10.0}};
  EXPECT_EQ(pe_geog_to_proj(merc.p, 1, pts), 1);
  // A copy, because the centred driver overwrites its points and the projected pair is needed
  // again for the plain driver below.
  double a[1][2] = {{pts[0][0], pts[0][1]}};
  // A centre of 180 asks for longitudes within 180 degrees of it, so -179 comes back as -179 + 360
  // = 181.
  EXPECT_EQ(pe_proj_to_geog_center(merc.p, 1, a, 180.0), 1);
  EXPECT_NEAR(a[0][0], 181.0, 1e-9);
  EXPECT_EQ(pe_proj_to_geog(merc.p, 1, pts), 1);
  EXPECT_NEAR(pts[0][0], -179.0, 1e-9);
}

TEST(Projection_drivers, bad_arguments) {
  double pts[1][2] = {{1.0, 2.0}};
  EXPECT_EQ(pe_geog_to_proj(nullptr, 1, pts), -1);
  Pcs utm(pcs_text("Transverse_Mercator", kUtm33));
  EXPECT_EQ(pe_geog_to_proj(utm.p, 1, nullptr), -1);
  EXPECT_EQ(pe_geog_to_proj(utm.p, -1, pts), -1);
  EXPECT_EQ(pe_proj_to_geog(utm.p, -1, pts), -1);
}

// A setup read once projects every point as the one-call driver does, bit
// for bit, over units, false origins, clamped latitudes and points without
// an image; one setup serves many calls.
TEST(Projection_drivers, setup_read_once_projects_as_the_driver) {
  const std::string systems[] = {
      pcs_text("Transverse_Mercator", kUtm33),
      pcs_text("Transverse_Mercator",
               "PARAMETER[\"False_Easting\",500.0],PARAMETER[\"False_Northing\",-20.0],"
               "PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Scale_Factor\",1.0],"
               "PARAMETER[\"Latitude_Of_Origin\",10.0]",
               "UNIT[\"Foot\",0.3048]"),
      pcs_text("Mercator_Auxiliary_Sphere",
               "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
               "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
               "PARAMETER[\"Auxiliary_Sphere_Type\",0.0]"),
      pcs_text("Lambert_Azimuthal_Equal_Area",
               "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
               "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_Origin\",52.0]"),
      pcs_text("Cylindrical_Equal_Area",
               "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
               "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Standard_Parallel_1\",30.0]"),
  };
  // 190 and -170 name the same meridian. (-170, -52) is the antipode of (10, 52), the centre of
  // the Lambert system above, which that projection spreads into a circle and so can't map to one
  // point.
  const double input[6][2] = {{18.0, 45.0}, {15.0, 0.0},   {-170.0, -89.5},
                              {0.0, 91.0},  {190.0, 10.0}, {-170.0, -52.0}};
  for (const std::string &text : systems) {
    SCOPED_TRACE(text);
    Pcs pcs(text);
    ASSERT_NE(pcs.p, nullptr);
    double expected[6][2];
    std::memcpy(expected, input, sizeof input);
    // The driver's count is kept as the reference instead of assuming 6, since a system may have
    // no image for some points.
    const int converted = pe_geog_to_proj(pcs.p, 6, expected);
    pe_projection_setup_t setup;
    ASSERT_EQ(pe_projection_setup(pcs.p, &setup), 1);
    double one_by_one[6][2];
    std::memcpy(one_by_one, input, sizeof input);
    int count = 0;
    // one_by_one + i is the address of row i, so each call sees a single point. Matching the batch
    // result shows that no point's outcome depends on its neighbours.
    for (int i = 0; i < 6; ++i) count += pe_geog_to_proj_setup(&setup, 1, one_by_one + i);
    double all[6][2];
    std::memcpy(all, input, sizeof input);
    EXPECT_EQ(pe_geog_to_proj_setup(&setup, 6, all), converted);
    EXPECT_EQ(count, converted);
    // Comparing bytes also covers points that failed: whatever the driver leaves for them, NaN
    // included, must be left by the setup calls too.
    EXPECT_EQ(std::memcmp(expected, one_by_one, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(expected, all, sizeof expected), 0);
  }
}

TEST(Projection_drivers, setup_bad_arguments) {
  // Left uninitialized on purpose of the check below: the failing call must itself write a state
  // that the next conversion recognises as converting nothing.
  pe_projection_setup_t setup;
  EXPECT_EQ(pe_projection_setup(nullptr, &setup), -1);
  double pts[1][2] = {{1.0, 2.0}};
  // A setup that failed converts nothing.
  EXPECT_EQ(pe_geog_to_proj_setup(&setup, 1, pts), 0);
  EXPECT_EQ(pts[0][0], 1.0);
  Pcs utm(pcs_text("Transverse_Mercator", kUtm33));
  EXPECT_EQ(pe_projection_setup(utm.p, nullptr), -1);
  // The struct that held a failed setup can be filled again and then used.
  ASSERT_EQ(pe_projection_setup(utm.p, &setup), 1);
  EXPECT_EQ(pe_geog_to_proj_setup(nullptr, 1, pts), -1);
  EXPECT_EQ(pe_geog_to_proj_setup(&setup, 1, nullptr), -1);
  EXPECT_EQ(pe_geog_to_proj_setup(&setup, -1, pts), -1);
  EXPECT_EQ(pe_geog_to_proj_setup(&setup, 0, pts), 0);
}

}  // namespace
