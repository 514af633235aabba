// Grid zones and latitude bands at their edges: the MGRS and UTM writers
// against GeographicLib's GeoConvert on points exactly on, and a hair beside,
// every zone meridian and band parallel, and the readers back into the cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <cstdio>
#include <string>

#include "../math/csv_fixture.h"
#include "pe/notation.h"

namespace {

std::string mgrs(double lon, double lat, int digits = 5, int mode = 0x100) {
  double pt[1][2] = {{lon, lat}};
  char buffer[PE_MGRS_MAX];
  char *strings[1] = {buffer};
  pe_geog_to_mgrs_extended(nullptr, 1, pt, digits, 0, mode, strings);
  return buffer;
}

std::string utm(double lon, double lat, int flags) {
  double pt[1][2] = {{lon, lat}};
  char buffer[PE_UTM_MAX];
  char *strings[1] = {buffer};
  pe_geog_to_utm(nullptr, 1, pt, flags, strings);
  return buffer;
}

bool read_mgrs(const std::string &text, double *lon, double *lat) {
  const char *strings[1] = {text.c_str()};
  double pt[1][2];
  int n = pe_mgrs_to_geog_extended(nullptr, 1, strings, 0x100, pt);
  *lon = pt[0][0];
  *lat = pt[0][1];
  return n == 1;
}

// GeoConvert writes UTM to the millimetre ("12n 246267.970 4501895.953"); the
// notation truncates to the metre, so the engine's figure is the floor of the
// reference's, or one below it when the reference sits within a millimetre
// above a whole metre.
bool same_metre_cell(long ours, double reference) {
  double cell = std::floor(reference);
  return ours == static_cast<long>(cell) || (reference - cell < 1e-3 && ours == static_cast<long>(cell) - 1);
}

TEST(Zone_edges, writers_agree_with_the_reference_and_readers_return_into_the_cell) {
  pe_test::Csv_table t = pe_test::read_csv("zone_reference.csv");
  ASSERT_GT(t.rows.size(), 4000u);
  int failures = 0;
  for (const auto &r : t.rows) {
    const double lat = pe_test::to_double(r[0]), lon = pe_test::to_double(r[1]);
    const std::string &ref_mgrs = r[2];
    std::string ours = mgrs(lon, lat);
    if (ours != ref_mgrs) {
      if (++failures < 20)
        ADD_FAILURE() << "MGRS " << lat << " " << lon << ": " << ours << " vs " << ref_mgrs;
      continue;
    }
    // The reader gives the south-west corner of the 1 m square, so the point
    // lies less than the square's diagonal away from it (a corner read in the
    // wrong zone or band would be kilometres off).
    double l, p;
    ASSERT_TRUE(read_mgrs(ref_mgrs, &l, &p)) << ref_mgrs;
    const double metres_per_degree = 111320.0;
    double dy = (lat - p) * metres_per_degree;
    double dx = std::remainder(lon - l, 360.0) * metres_per_degree * std::cos(lat * M_PI / 180.0);
    if (std::hypot(dx, dy) > 1.5 && ++failures < 20)
      ADD_FAILURE() << "MGRS " << ref_mgrs << " reads " << p << " " << l << ", " << std::hypot(dx, dy)
                    << " m from " << lat << " " << lon;

    int ref_zone = 0;
    char ref_hemisphere = 0;
    double ref_e = 0, ref_n = 0;
    if (std::sscanf(r[3].c_str(), "%d%c %lf %lf", &ref_zone, &ref_hemisphere, &ref_e, &ref_n) != 4) {
      // UPS: the UTM notation has no text for the polar caps.
      EXPECT_EQ(utm(lon, lat, 3), "") << lat << " " << lon;
      continue;
    }
    int zone = 0;
    char hemisphere = 0;
    long e = 0, n = 0;
    std::string text = utm(lon, lat, 3);
    bool parsed = std::sscanf(text.c_str(), "%d%c %ld %ld", &zone, &hemisphere, &e, &n) == 4;
    if (!parsed || zone != ref_zone || hemisphere != std::toupper(ref_hemisphere) ||
        !same_metre_cell(e, ref_e) || !same_metre_cell(n, ref_n)) {
      if (++failures < 20) ADD_FAILURE() << "UTM " << lat << " " << lon << ": " << text << " vs " << r[3];
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Zone_edges, points_on_zone_meridians_and_band_parallels_open_the_next_zone_or_band) {
  struct Case {
    double lon, lat;
    const char *utm;  // zone and band letter only
  } cases[] = {
      {-114.0, 40.628950453453, "12T"},
      {-96.0, 30.0, "15R"},
      {-174.0, 0.0, "02N"},
      {174.0, -0.5, "60M"},
      {0.0, 56.0, "31V"},  // band V starts at 56
      {3.0, 56.0, "32V"},  // the Norway block starts at 3 E and 56 N
      {3.0, 64.0, "31W"},  // and ends at 64 N
      {9.0, 72.0, "33X"},  // the Svalbard zones start at 9, 21 and 33 E
      {21.0, 80.0, "35X"},
      {33.0, 84.0, "37X"},     // band X runs up to 84 inclusive
      {-180.0, -80.0, "01C"},  // band C starts at 80 S
      {180.0, 10.0, "60P"},    // +180 stays in zone 60
  };
  for (const Case &c : cases) {
    EXPECT_EQ(utm(c.lon, c.lat, 0).substr(0, 3), c.utm) << c.lon << " " << c.lat;
    EXPECT_EQ(mgrs(c.lon, c.lat).substr(0, 3), c.utm) << c.lon << " " << c.lat;
  }
  EXPECT_EQ(utm(-114.0, 40.628950453453, 1), "12T 246267 4501895");
  // Longitudes outside -180..180 fold exactly onto the same meridians.
  EXPECT_EQ(utm(-114.0 + 360.0, 40.628950453453, 1), "12T 246267 4501895");
  EXPECT_EQ(utm(-114.0 - 720.0, 40.628950453453, 1), "12T 246267 4501895");
  // With mode 0x1000, +180 is written in zone 1.
  EXPECT_EQ(mgrs(180.0, 10.0, 5, 0x1100).substr(0, 3), "01P");
}

}  // namespace
