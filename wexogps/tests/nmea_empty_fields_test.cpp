// Fields a receiver leaves empty: an empty precision, speed or course
// leaves the last value (or none), so that a 0 no receiver sent never
// reaches the map as a fact beside the valid bit of an earlier value.
// Expected values are worked from the sentences' own text.
#include <gtest/gtest.h>

#include <string>

#include "nmea_test_support.h"

namespace {

using namespace Wexogps;
using wexogps_test::nmea;
using wexogps_test::Started_parser;

constexpr double knots = 1.1507794480235425; // miles per hour
constexpr double degrees = 0.0174532925;     // radians

TEST(Nmea_empty_fields, an_empty_gsa_precision_leaves_the_last_one)
{
  struct Case {
    const char* dops; // PDOP, HDOP, VDOP after a GSA of 1.8, 1.0, 1.5
    double pdop, hdop, vdop;
    std::int32_t mask;
  };
  const Case cases[] = {
      {",,", 1.8, 1.0, 1.5, 0}, // a receiver without a fix
      {",2.0,", 1.8, 2.0, 1.5, GPS_CHANGED_PRECISION},
      {"2.5,,3.5", 2.5, 1.0, 3.5, GPS_CHANGED_PRECISION},
      {"nan,1.0,1.5", 0, 1.0, 1.5, GPS_CHANGED_PRECISION}, // unreadable still reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dops);
    Started_parser parser;
    parser.ProcessData(nmea("GPGSA,A,3,04,05,,,,,,,,,,,1.8,1.0,1.5").c_str());
    ASSERT_TRUE(
        parser.ProcessData(nmea(std::string("GPGSA,A,3,04,05,,,,,,,,,,,") + c.dops).c_str()));
    const GPSLocationInfo& info = parser.GetLocationInfo();
    EXPECT_DOUBLE_EQ(info.pdop, c.pdop);
    EXPECT_DOUBLE_EQ(info.hdop, c.hdop);
    EXPECT_DOUBLE_EQ(info.vdop, c.vdop);
    EXPECT_EQ(parser.GetChangedMask(), c.mask);
    EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{4, 5}));
  }

  // Only the values given become valid; GGA's HDOP outlives a GSA
  // without one.
  Started_parser parser;
  parser.ProcessData(nmea("GPGSA,A,2,04,05,,,,,,,,,,,3.1,,").c_str());
  EXPECT_EQ(parser.GetLocationInfo().validFields, GPS_VALID_PDOP);
  parser.ProcessData(nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str());
  parser.ProcessData(nmea("GPGSA,A,3,04,05,,,,,,,,,,,1.8,,1.5").c_str());
  EXPECT_DOUBLE_EQ(parser.GetLocationInfo().hdop, 0.9);
  EXPECT_DOUBLE_EQ(parser.GetLocationInfo().pdop, 1.8);
}

TEST(Nmea_empty_fields, an_empty_rmc_or_vtg_speed_or_course_leaves_the_last_one)
{
  struct Case {
    const char* fields; // course, magnetic course, speed in knots
    double course, magnetic, speed;
    bool velocity_changed;
  };
  // After a VTG of 54.7 degrees true, 34.4 magnetic, 5.5 knots.
  const Case cases[] = {
      {",T,034.4,M,", 54.7, 34.4, 5.5, false},
      {",T,034.4,M,006.0", 54.7, 34.4, 6.0, true},
      {"090.0,T,034.4,M,", 90.0, 34.4, 5.5, true},
      // No magnetic course is 0, which the location display takes for
      // none.
      {"054.7,T,,M,005.5", 54.7, 0, 5.5, true},
      {"000.0,T,034.4,M,000.0", 0, 34.4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Started_parser parser;
    parser.ProcessData(nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K").c_str());
    ASSERT_TRUE(parser.ProcessData(nmea(std::string("GPVTG,") + c.fields + ",N,,K").c_str()));
    const GPSLocationInfo& info = parser.GetLocationInfo();
    EXPECT_DOUBLE_EQ(info.course, c.course * degrees);
    EXPECT_DOUBLE_EQ(info.magneticCourse, c.magnetic * degrees);
    EXPECT_DOUBLE_EQ(info.speed, c.speed * knots);
    EXPECT_EQ(parser.GetChangedMask(), c.velocity_changed ? GPS_CHANGED_VELOCITY : 0);
  }

  // RMC carries speed and course too: a receiver sending both sentences
  // must not have its RMC undo what an empty VTG field keeps.
  struct Rmc_case {
    const char* fields; // speed in knots, true course
    double speed, course;
    bool velocity_changed;
  };
  // After an RMC of 22.4 knots at 84.4 degrees.
  const Rmc_case rmc_cases[] = {
      {",", 22.4, 84.4, false},
      {",090.0", 22.4, 90.0, true},
      {"010.0,", 10.0, 84.4, true},
      {"000.0,000.0", 0, 0, true},
  };
  for (const Rmc_case& c : rmc_cases) {
    SCOPED_TRACE(c.fields);
    Started_parser parser;
    parser.ProcessData(
        nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W").c_str());
    ASSERT_TRUE(parser.ProcessData(
        nmea(std::string("GPRMC,123520,A,4807.038,N,01131.000,E,") + c.fields + ",230394,003.1,W")
            .c_str()));
    const GPSLocationInfo& info = parser.GetLocationInfo();
    EXPECT_DOUBLE_EQ(info.speed, c.speed * knots);
    EXPECT_DOUBLE_EQ(info.course, c.course * degrees);
    EXPECT_TRUE(info.validFields & GPS_VALID_SPEED);
    EXPECT_TRUE(info.validFields & GPS_VALID_COURSE);
    EXPECT_EQ((parser.GetChangedMask() & GPS_CHANGED_VELOCITY) != 0, c.velocity_changed);
  }

  Started_parser fresh;
  fresh.ProcessData(nmea("GPRMC,123519,V,,,,,,,230394,,").c_str());
  EXPECT_EQ(fresh.GetLocationInfo().validFields & (GPS_VALID_SPEED | GPS_VALID_COURSE), 0);
  EXPECT_EQ(fresh.GetLocationInfo().speed, 0);
  fresh.ProcessData(nmea("GPVTG,,T,,M,,N,,K").c_str());
  EXPECT_EQ(fresh.GetLocationInfo().validFields, 0);
  EXPECT_EQ(fresh.GetLocationInfo().course, 0);
  EXPECT_EQ(fresh.GetChangedMask(), 0);
}

} // namespace
