// Readings that name no point on the globe (a result that is not finite, a
// latitude beyond a pole, a minute field of 60 or more) are refused by every
// reader: alone, through its array function and through the mixed-notation
// reader, each giving NaN and leaving the string out of the count. Readings
// at the edges of the globe still count, also in a unit whose pole is not
// exactly representable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pe/notation.h"
#include "pe/pe.h"

namespace {

enum class Reader { mgrs, usng, utm, utm_hemisphere, gars_centre, georef, dms };

struct Reading {
  Reader reader;
  const char *text;
};

// Reads through the array function of the notation.
int read_array(const pe_geogcs_t *gcs, Reader r, const char *text, double pt[2]) {
  const char *s[1] = {text};
  double out[1][2] = {{0.0, 0.0}};
  int n = -9;
  switch (r) {
    case Reader::mgrs:
      n = pe_mgrs_to_geog(gcs, 1, s, out);
      break;
    case Reader::usng:
      n = pe_usng_to_geog(gcs, 1, s, out);
      break;
    case Reader::utm:
      n = pe_utm_to_geog(gcs, 1, s, 0, out);
      break;
    case Reader::utm_hemisphere:
      n = pe_utm_to_geog(gcs, 1, s, 2, out);
      break;
    case Reader::gars_centre:
      n = pe_gars_to_geog(gcs, 1, s, 1, out);
      break;
    case Reader::georef:
      n = pe_georef_to_geog(gcs, 1, s, out);
      break;
    case Reader::dms:
      n = pe_dms_to_geog(gcs, 1, s, out);
      break;
  }
  pt[0] = out[0][0];
  pt[1] = out[0][1];
  return n;
}

// Reads with the reader of one string and a context set up as its array
// function sets it up.
int read_one(Reader r, const char *text, double pt[2]) {
  pe_not_info info;
  pe_not_info_init(&info);
  pt[0] = pt[1] = 0.0;
  int status = -9;
  switch (r) {
    case Reader::mgrs:
      status = pe_not_mgrs_to_lat_lon(&info, text, pt);
      break;
    case Reader::usng:
      info.usng = 1;
      status = pe_not_mgrs_to_lat_lon(&info, text, pt);
      break;
    case Reader::utm:
      status = pe_not_utm_to_lat_lon(&info, text, pt);
      break;
    case Reader::utm_hemisphere:
      info.flag2 = 1;
      status = pe_not_utm_to_lat_lon(&info, text, pt);
      break;
    case Reader::gars_centre:
      info.flag1 = 1;
      status = pe_not_gars_to_lat_lon(&info, text, pt);
      break;
    case Reader::georef:
      status = pe_not_georef_to_lat_lon(&info, text, pt);
      break;
    case Reader::dms:
      status = pe_not_dms_to_lat_lon(&info, text, pt);
      break;
  }
  pe_not_info_free(&info);
  return status;
}

// Reads through the mixed-notation reader, narrowed to the one notation.
int read_mixed(const pe_geogcs_t *gcs, Reader r, const char *text, double pt[2], int *status) {
  int mode = 0;
  switch (r) {
    case Reader::mgrs:
      mode = PE_NOTATION_MGRS;
      break;
    case Reader::usng:
      mode = PE_NOTATION_USNG;
      break;
    case Reader::utm:
      mode = PE_NOTATION_UTM;
      break;
    case Reader::utm_hemisphere:
      mode = PE_NOTATION_UTM | 0x4;
      break;  // hemisphere letters
    case Reader::gars_centre:
      mode = PE_NOTATION_GARS | 0x8;
      break;  // cell centres
    case Reader::georef:
      mode = PE_NOTATION_GEOREF;
      break;
    case Reader::dms:
      mode = PE_NOTATION_DMS;
      break;
  }
  const char *s[1] = {text};
  double out[1][2] = {{0.0, 0.0}};
  int n = pe_notation_convert(gcs, mode, 1, s, nullptr, out, status);
  pt[0] = out[0][0];
  pt[1] = out[0][1];
  return n;
}

bool is_nan_pair(const double pt[2]) { return std::isnan(pt[0]) && std::isnan(pt[1]); }

TEST(Notation_readers, refuse_readings_without_a_point) {
  const Reading bad[] = {
      {Reader::utm, "33N 99999999999999 0"},        // the inverse has no point: NaN
      {Reader::utm, "33N 500000 20000000"},         // past the north pole (180 degrees)
      {Reader::utm, "33N 99999999 99999999"},       // latitude of millions of degrees
      {Reader::utm, "1C 0 0"},                      // far outside the zone
      {Reader::utm_hemisphere, "3S 0 1"},           // latitude of 9.5e15 degrees
      {Reader::utm_hemisphere, "33S 500000 1000"},  // 1 km south of the south pole
      {Reader::georef, "AMAQ0099"},                 // 99 minutes: latitude 90.65
      {Reader::georef, "AMAQ6000"},                 // 60 minutes of longitude
      {Reader::georef, "MKML60003800"},             // 60.00 minutes
      {Reader::georef, "AAAA000000000999999999"},   // 99.9999999 minutes
      {Reader::georef, "ZMQQ60005959"},             // would land on 180 degrees from beyond
  };
  for (const Reading &c : bad) {
    SCOPED_TRACE(c.text);
    double pt[2];
    EXPECT_EQ(read_array(nullptr, c.reader, c.text, pt), 0);
    EXPECT_TRUE(is_nan_pair(pt)) << pt[0] << " " << pt[1];
    EXPECT_EQ(read_one(c.reader, c.text, pt), -1);  // the pair of a refused string is not defined
    int status = 0;
    EXPECT_EQ(read_mixed(nullptr, c.reader, c.text, pt, &status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(is_nan_pair(pt)) << pt[0] << " " << pt[1];
  }
}

TEST(Notation_readers, keep_readings_at_the_edges_of_the_globe) {
  // In grads the pole reads as 99.999999999999986, a hair beyond pi/2 once
  // turned back into radians: still a pole.
  pe_geogcs_t *grads = pe_geogcs_from_string(
      "GEOGCS[\"GCS_WGS_1984_Grad\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Grad\",0.01570796326794897]]");
  ASSERT_NE(grads, nullptr);
  const Reading good[] = {
      {Reader::mgrs, "ZAH0000000000"},  // the north pole
      {Reader::usng, "18SUJ2348006479"},
      {Reader::utm, "31N 500000 0"},
      {Reader::utm_hemisphere, "33S 500000 1000000"},
      {Reader::gars_centre, "720QZ49"},
      {Reader::gars_centre, "001AA11"},
      {Reader::georef, "AMAQ5959"},
      {Reader::georef, "ZMQQ59995999"},
      {Reader::dms, "90 0 0N 180 0 0E"},
      {Reader::dms, "90S 180W"},
  };
  for (const pe_geogcs_t *gcs :
       {static_cast<const pe_geogcs_t *>(nullptr), static_cast<const pe_geogcs_t *>(grads)}) {
    const double quarter = gcs != nullptr ? 100.0 : 90.0;
    for (const Reading &c : good) {
      SCOPED_TRACE(std::string(c.text) + (gcs != nullptr ? " in grads" : ""));
      double pt[2];
      EXPECT_EQ(read_array(gcs, c.reader, c.text, pt), 1);
      EXPECT_LE(std::fabs(pt[1]), quarter * (1 + 1e-15));
      EXPECT_LE(std::fabs(pt[0]), 2 * quarter * (1 + 1e-15));
      int status = -9;
      EXPECT_EQ(read_mixed(gcs, c.reader, c.text, pt, &status), 1);
      EXPECT_EQ(status, 0);
    }
  }
  pe_geogcs_del(grads);
}

}  // namespace
