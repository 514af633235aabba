// GARS, GEOREF and UTM text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "pe/notation.h"

namespace {

// Checks the writers and readers of the three area notations against known strings, cell corners
// and centres, and by reading written text back. Small helpers wrap the array-based calls for one
// point or one string, using buffers of the size the header gives for each notation. The calls
// return how many items were converted, which is how the tests tell success from refusal.
std::string gars(double lon, double lat) {
  double pt[1][2] = {{lon, lat}};
  char b[PE_GARS_MAX];
  char *s[1] = {b};
  EXPECT_EQ(pe_geog_to_gars(nullptr, 1, pt, s), 1);
  return b;
}

// Mode 0 gives the south-west corner of the cell and mode 1 its centre. The coordinates are copied
// out even on failure, so callers can see the NaN.
bool read_gars(const char *text, int mode, double *lon, double *lat) {
  const char *s[1] = {text};
  double pt[1][2];
  int n = pe_gars_to_geog(nullptr, 1, s, mode, pt);
  *lon = pt[0][0];
  *lat = pt[0][1];
  return n == 1;
}

std::string georef(double lon, double lat, int precision, int round = 0) {
  double pt[1][2] = {{lon, lat}};
  char b[PE_GEOREF_MAX];
  char *s[1] = {b};
  EXPECT_EQ(pe_geog_to_georef(nullptr, 1, pt, precision, round, s), 1);
  return b;
}

bool read_georef(const char *text, double *lon, double *lat) {
  const char *s[1] = {text};
  double pt[1][2];
  int n = pe_georef_to_geog(nullptr, 1, s, pt);
  *lon = pt[0][0];
  *lat = pt[0][1];
  return n == 1;
}

TEST(Gars, writes_cells_quadrants_and_keypads) {
  EXPECT_EQ(gars(0.1, 0.1), "361HN35");
  EXPECT_EQ(gars(-180, -90), "001AA37");
  // The pole has no row above it, so it must fall in the topmost band, a northern quadrant and the
  // top keypad row.
  std::string top = gars(10, 90);
  EXPECT_EQ(top.substr(3, 2), "QZ");
  EXPECT_TRUE(top[5] == '1' || top[5] == '2');
  EXPECT_TRUE(top[6] >= '1' && top[6] <= '3');
  // Longitude 180 wraps to the first band, the same meridian as -180.
  EXPECT_EQ(gars(180, 10).substr(0, 3), "001");
  EXPECT_EQ(gars(179.99, -0.01), "720HM23");
}

TEST(Gars, reads_corners_and_centres) {
  double lon, lat;
  ASSERT_TRUE(read_gars("006AG", 0, &lon, &lat));
  // Band 006 starts at -180 + 5 * 0.5, and AG is row 6, giving -90 + 6 * 0.5.
  EXPECT_DOUBLE_EQ(lon, -177.5);
  EXPECT_DOUBLE_EQ(lat, -87.0);
  ASSERT_TRUE(read_gars("006AG", 1, &lon, &lat));
  EXPECT_DOUBLE_EQ(lon, -177.25);
  EXPECT_DOUBLE_EQ(lat, -86.75);
  ASSERT_TRUE(read_gars("006AG3", 1, &lon, &lat));
  EXPECT_DOUBLE_EQ(lon, -177.5 + 0.125);
  ASSERT_TRUE(read_gars("006AG39", 1, &lon, &lat));
  // Key 9 is in the third column: two twelfths in from the quadrant's west edge, plus half a cell.
  EXPECT_DOUBLE_EQ(lon, -177.5 + 2.0 / 12.0 + 1.0 / 24.0);
  double l2, p2;
  ASSERT_TRUE(read_gars("006ag39", 1, &l2, &p2));
  EXPECT_EQ(l2, lon);
  // In turn: a band past 720, the unused letter I, a quadrant past 4, key 0, too short a text, and
  // a band that is not all digits.
  for (const char *bad : {"721AA37", "006AI39", "006AG59", "006AG30", "006A", "0x6AG37"}) {
    EXPECT_FALSE(read_gars(bad, 0, &lon, &lat)) << bad;
    EXPECT_TRUE(std::isnan(lon));
  }
  // Written cells read back to their south-west corners.
  for (double lon0 : {-179.7, -33.3, 0.05, 123.4}) {
    for (double lat0 : {-89.6, -12.34, 0.01, 45.678}) {
      ASSERT_TRUE(read_gars(gars(lon0, lat0).c_str(), 0, &lon, &lat));
      EXPECT_LE(lon, lon0 + 1e-9);
      EXPECT_GT(lon + 1.0 / 12.0, lon0);
      EXPECT_LE(lat, lat0 + 1e-9);
      EXPECT_GT(lat + 1.0 / 12.0, lat0);
    }
  }
}

TEST(Georef, writes_quadrangles_squares_and_minutes) {
  EXPECT_EQ(georef(0, 0, 4), "NGAA00000000");
  // Precision is limited at both ends: below 2 acts as 2, above 9 as 9.
  EXPECT_EQ(georef(0, 0, 1), georef(0, 0, 2));
  EXPECT_EQ(georef(0, 0, 12), georef(0, 0, 9));
  EXPECT_EQ(georef(0, 0, 2), "NGAA0000");
  std::string north = georef(10, 90, 4);
  EXPECT_EQ(north[1], 'M');
  EXPECT_EQ(north[3], 'Q');
  EXPECT_EQ(north.substr(8), "5999");
  // Unlike GARS, longitude 180 does not wrap here but stays in the last quadrangle, just short of
  // its east edge.
  std::string east = georef(180, 10, 3);
  EXPECT_EQ(east[0], 'Z');
  EXPECT_EQ(east[2], 'Q');
  EXPECT_EQ(east.substr(4, 3), "599");
  EXPECT_EQ(georef(-3.1666666666666667, 55.633333333333333, 2), "MKML5038");
  EXPECT_EQ(georef(10.99999, 20.5, 2, 0), "NHLF5930");
  EXPECT_EQ(georef(10.99999, 20.5, 2, 1), "NHMF0030");  // rounding carries into the next degree
}

TEST(Georef, reads_by_the_formula) {
  double lon, lat;
  // Longitude quadrangle M (15 W), latitude band K (45 N), longitude degree M
  // (11), latitude degree L (10), then 50 and 38 minutes.
  ASSERT_TRUE(read_georef("MKML5038", &lon, &lat));
  EXPECT_DOUBLE_EQ(lon, -15.0 + 11.0 + 50.0 / 60.0);
  EXPECT_DOUBLE_EQ(lat, 45.0 + 10.0 + 38.0 / 60.0);
  EXPECT_NEAR(lon, -3.1666666666666667, 1e-14);
  EXPECT_NEAR(lat, 55.633333333333333, 1e-14);
  double l2, p2;
  // Digits ahead of the four letters do not change the position read.
  ASSERT_TRUE(read_georef("12MKML5038", &l2, &p2));
  EXPECT_EQ(l2, lon);
  EXPECT_EQ(p2, lat);
  ASSERT_TRUE(read_georef(" mkml 5038 ", &l2, &p2) == false || l2 == lon);
  for (const char *bad : {"MKML", "MKML503", "MKML50381234567890123", "MZML5038", "123"}) {
    EXPECT_FALSE(read_georef(bad, &lon, &lat)) << bad;
  }
  ASSERT_TRUE(read_georef("NGAA00000000", &lon, &lat));
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 0.0);
}

TEST(Utm_text, writes_and_reads_zones) {
  double pt[3][2] = {{3, 0}, {5, 60}, {180, 10}};
  char b[3][PE_UTM_MAX];
  char *s[3] = {b[0], b[1], b[2]};
  // Zone 31 is centred on 3 E, hence easting 500000. The point at 5 E, 60 N lies in the widened
  // zone 32 off Norway, and 180 stays in zone 60.
  EXPECT_EQ(pe_geog_to_utm(nullptr, 3, pt, 0, s), 3);
  EXPECT_STREQ(b[0], "31N5000000000000");
  EXPECT_EQ(std::string(b[1]).substr(0, 2), "32");
  EXPECT_EQ(std::string(b[2]).substr(0, 2), "60");
  EXPECT_EQ(pe_geog_to_utm(nullptr, 1, pt, 1, s), 1);
  EXPECT_STREQ(b[0], "31N 500000 0000000");
  // Both points lie outside the UTM limits of 84 N and 80 S; they are not counted, and the text is
  // left empty.
  double caps[2][2] = {{10, 84.5}, {10, -80.5}};
  EXPECT_EQ(pe_geog_to_utm(nullptr, 2, caps, 0, s), 0);
  EXPECT_STREQ(b[0], "");
  for (const char *text : {"31N 500000 0000000", "31N5000000000000", "500000,0,31N"}) {
    const char *in[1] = {text};
    double out[1][2];
    EXPECT_EQ(pe_utm_to_geog(nullptr, 1, in, 0, out), 1) << text;
    EXPECT_NEAR(out[0][0], 3.0, 1e-9) << text;
    EXPECT_NEAR(out[0][1], 0.0, 1e-9) << text;
  }
  const char *bad[2] = {"61N 500000 0", "31X 500000 8000000"};
  double out[2][2];
  EXPECT_EQ(pe_utm_to_geog(nullptr, 1, bad, 0, out), 0);
  EXPECT_EQ(pe_utm_to_geog(nullptr, 1, bad + 1, 2, out), 0);  // X is no hemisphere letter
  EXPECT_EQ(pe_utm_to_geog(nullptr, 1, bad + 1, 0, out), 1);  // but a northern band
}

}  // namespace
