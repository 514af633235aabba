// MGRS and USNG: against GeographicLib's GeoConvert at every precision, the
// zone exceptions, lettering styles, the reader's rules and buffer bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../math/csv_fixture.h"
#include "../support/pe_owner.h"
#include "pe/notation.h"
#include "pe/pe_geogcs.h"

namespace {

// Writes one point and returns its text. The writer's count is dropped, so a refused point shows
// up only as an empty string, and the uninitialised buffer depends on the writer ending it in that
// case too. Longitude comes first here, while the reference rows hold latitude first.
std::string mgrs(double lon, double lat, int digits, int mode = 0x100, int round = 0,
                 const pe_geogcs_t *gcs = nullptr) {
  double pt[1][2] = {{lon, lat}};
  char buffer[PE_MGRS_MAX];
  char *strings[1] = {buffer};
  pe_geog_to_mgrs_extended(gcs, 1, pt, digits, round, mode, strings);
  return buffer;
}

// Copies the pair out even when the reader refuses the text, because callers check that a refused
// string gives NaN. The result is true only when the one string was counted.
bool read(const char *text, double *lon, double *lat, int mode = 0x100, const pe_geogcs_t *gcs = nullptr) {
  const char *strings[1] = {text};
  double pt[1][2];
  int n = pe_mgrs_to_geog_extended(gcs, 1, strings, mode, pt);
  *lon = pt[0][0];
  *lat = pt[0][1];
  return n == 1;
}

TEST(Mgrs, agrees_with_the_reference_at_every_precision) {
  pe_test::Csv_table t = pe_test::read_csv("mgrs_reference.csv");
  ASSERT_GT(t.rows.size(), 1000u);
  int mismatches = 0;
  for (const auto &r : t.rows) {
    double lat = pe_test::to_double(r[0]), lon = pe_test::to_double(r[1]);
    int digits = std::stoi(r[2]);
    std::string ours = mgrs(lon, lat, digits);
    if (ours != r[3]) {
      ++mismatches;
      ADD_FAILURE() << lat << " " << lon << " digits " << digits << ": " << ours << " vs " << r[3];
    }
    // The reader gives the south-west corner of the written square.
    double l, p;
    ASSERT_TRUE(read(ours.c_str(), &l, &p)) << ours;
    // Eight digits per axis divide a 100 km square into 1 mm cells, so the corner lies within
    // millimetres of the point; 3e-8 degrees of latitude is about 3.3 mm. Coarser rows could not
    // meet that bound.
    if (digits == 8 && std::fabs(lat) < 89.9) {
      EXPECT_NEAR(p, lat, 3e-8) << ours;
      // The remainder makes -180 and 180 compare equal. Dividing by the cosine keeps the tolerance
      // constant on the ground: at latitude 60 it doubles to 6e-8 degrees. It would grow without
      // limit at the pole, hence the 89.9 cut above.
      EXPECT_NEAR(std::remainder(l - lon, 360.0), 0.0, 3e-8 / std::cos(lat * 0.017453292519943295)) << ours;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Mgrs, known_strings_and_spacing) {
  // The easting is 166021: column A covers 100000 up to 200000, which leaves 66021 to write.
  EXPECT_EQ(mgrs(0, 0, 5), "31NAA6602100000");
  EXPECT_EQ(mgrs(0, 0, 5, 0x8100), "31N AA 66021 00000");
  EXPECT_EQ(mgrs(0, 0, 0), "31NAA");
  EXPECT_EQ(mgrs(0, 0, 0, 0x8100), "31N AA");
  // Both longitudes are the same meridian, yet the sign picks the zone unless bit 0x1000 moves
  // +180 into zone 1.
  EXPECT_EQ(mgrs(-180, 0, 1).substr(0, 2), "01");
  EXPECT_EQ(mgrs(180, 0, 1).substr(0, 2), "60");
  EXPECT_EQ(mgrs(180, 0, 1, 0x1100).substr(0, 2), "01");
  EXPECT_EQ(mgrs(0, 0, 12), mgrs(0, 0, 8));  // more than 8 digits gives 8
}

TEST(Mgrs, norway_svalbard_and_polar_caps) {
  // Plain six-degree zones would give 31 here, and 32, 34 and 34 for the three Svalbard points
  // below.
  EXPECT_EQ(mgrs(3.5, 60, 0).substr(0, 3), "32V");
  EXPECT_EQ(mgrs(10, 75, 0).substr(0, 3), "33X");
  EXPECT_EQ(mgrs(20, 75, 0).substr(0, 3), "33X");
  EXPECT_EQ(mgrs(22, 75, 0).substr(0, 3), "35X");
  EXPECT_EQ(mgrs(10, 84, 0)[2], 'X');  // band X includes 84
  // Polar strings carry no zone number, so their first letter is at index 0 rather than 2. It
  // tells west from east, and longitude 0 at either pole counts as east.
  EXPECT_EQ(mgrs(-10, 84.0001, 0)[0], 'Y');
  EXPECT_EQ(mgrs(10, 84.0001, 0)[0], 'Z');
  EXPECT_EQ(mgrs(-10, -80.0001, 0)[0], 'A');
  EXPECT_EQ(mgrs(10, -80.0001, 0)[0], 'B');
  EXPECT_EQ(mgrs(0, 90, 0)[0], 'Z');
  EXPECT_EQ(mgrs(0, -90, 0)[0], 'B');
}

TEST(Mgrs, rounding_and_the_equator) {
  // Rounded, digits 0: the square whose south-west corner is nearest.
  EXPECT_EQ(mgrs(0, 0, 0, 0x100, 1), "31NBA");  // easting 166021 is nearer 200000 than 100000
  // A ten-millionth of a degree is about 1 cm, so the southern northing is just under 10000000 and
  // truncation stays in band M.
  std::string truncated = mgrs(3.0, -0.0000001, 0, 0x100, 0);
  std::string rounded = mgrs(3.0, -0.0000001, 0, 0x100, 1);
  EXPECT_EQ(truncated.substr(0, 3), "31M");
  EXPECT_EQ(rounded, "31NEA");  // rounded northing reaches 10000000: band N, row of northing 0
}

TEST(Mgrs, old_lettering_shifts_rows_except_where_exempt) {
  pe_test::Owner own;
  pe_geogcs_t *wgs84 = own(pe_geogcs_from_string(
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"));
  ASSERT_NE(wgs84, nullptr);
  // With digits 0 the text is two zone digits, band, column and row, so index 4 is the row letter.
  std::string now = mgrs(-75, 40, 0, 0x100, 0, wgs84), old = mgrs(-75, 40, 0, 0x200, 0, wgs84);
  // Without a coordinate system the style bits are not consulted: new lettering.
  EXPECT_EQ(mgrs(-75, 40, 0, 0x200), now);
  const char rows[] = "ABCDEFGHJKLMNPQRSTUV";
  EXPECT_NE(now[4], old[4]);
  int a = static_cast<int>(std::strchr(rows, now[4]) - rows),
      b = static_cast<int>(std::strchr(rows, old[4]) - rows);
  // Row letters repeat after 20, and adding 20 keeps the remainder from going negative. Here K (9)
  // becomes V (19), a shift of 10.
  EXPECT_EQ((b - a + 20) % 20, 10);
  // A NAD 1927 coordinate system chooses the old lettering, but zones 47 to 55 keep the new one.
  pe_geogcs_t *nad27 = own(pe_geogcs_from_string(
      "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\","
      "6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"));
  ASSERT_NE(nad27, nullptr);
  // Mode 0 sets neither style bit, which leaves the choice to the datum.
  EXPECT_EQ(mgrs(-75, 40, 0, 0, 0, nad27)[4], old[4]);
  EXPECT_EQ(mgrs(100, 40, 0, 0, 0, nad27)[4], mgrs(100, 40, 0, 0x100, 0, nad27)[4]);  // zone 47
  int older = -1, exempt = -1;
  pe_mgrs_mode(pe_geogcs_datum(nad27), pe_datum_spheroid(pe_geogcs_datum(nad27)), 0, &older, &exempt);
  EXPECT_EQ(older, 1);
  EXPECT_EQ(exempt, 1);
  // With both style bits set, 0x100 wins over 0x200 and over the datum.
  pe_mgrs_mode(pe_geogcs_datum(nad27), pe_datum_spheroid(pe_geogcs_datum(nad27)), 0x300, &older, &exempt);
  EXPECT_EQ(older, 0);
  // USNG: the NAD 27 suffix, and strings that carry it read only for NAD 1927.
  double pt[1][2] = {{-75, 40}};
  char buffer[PE_MGRS_MAX];
  char *strings[1] = {buffer};
  EXPECT_EQ(pe_geog_to_usng(nad27, 1, pt, 5, 0, 1, strings), 1);
  std::string usng = buffer;
  EXPECT_EQ(usng.substr(usng.size() - 9), " (NAD 27)");
  double l, p;
  EXPECT_TRUE(read(usng.c_str(), &l, &p, 0x4100, nad27));
  EXPECT_NEAR(l, -75, 1e-4);
  // Same text and mode as the accepted read; only the coordinate system differs.
  EXPECT_FALSE(read(usng.c_str(), &l, &p, 0x4100, nullptr));
  EXPECT_EQ(pe_mgrs_mode_fix(11), 0x1100);
  EXPECT_EQ(pe_mgrs_mode_fix(0x2100), 0x100);
}

TEST(Mgrs, reader_accepts_spellings_and_rejects_malformed_strings) {
  double l1, p1, l2, p2;
  ASSERT_TRUE(read("04QFJ", &l1, &p1));
  ASSERT_TRUE(read("4 q f j", &l2, &p2));
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(p1, p2);
  ASSERT_TRUE(read("31N AA 66021, 00000", &l1, &p1));
  EXPECT_NEAR(l1, 0.0, 1e-5);
  EXPECT_NEAR(p1, 0.0, 1e-5);
  ASSERT_TRUE(read("ZAH1234567890", &l1, &p1));  // north polar, no zone
  EXPECT_GT(p1, 84.0);
  for (const char *bad :
       {"18S", "31NAA660210000", "31NAA123456789012345678", "0NAA", "61NAA", "31NIA", "31NAO",
        "31NAA66021000000000000000000000000000000000000000000000000000000000", "31ZAA", "NAA", "31NAA12x4"}) {
    // Starting from 0 shows that the NaN pair was written by the reader.
    double l = 0, p = 0;
    EXPECT_FALSE(read(bad, &l, &p)) << bad;
    EXPECT_TRUE(std::isnan(l) && std::isnan(p)) << bad;
  }
}

TEST(Mgrs, writers_stay_within_their_buffers_and_skip_points_without_a_reference) {
  double pts[3][2] = {{NAN, 0.0}, {INFINITY, 5.0}, {1e300, 1e300}};  // the last is the north pole
  char guard[3][PE_MGRS_MAX + 8];
  char *strings[3] = {guard[0], guard[1], guard[2]};
  for (auto &g : guard) std::memset(g, '#', sizeof g);
  int n = pe_geog_to_mgrs_extended(nullptr, 3, pts, 8, 0, 0xC100, strings);
  // Refused points get an empty string and do not stop the batch, so the third is still written.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(guard[0][0], '\0');
  EXPECT_EQ(guard[1][0], '\0');
  EXPECT_EQ(guard[2][0], 'Z');
  // The first byte past PE_MGRS_MAX must still hold the filler, even with eight digits and spacing
  // on.
  for (auto &g : guard) EXPECT_EQ(g[PE_MGRS_MAX], '#');
  char *none[1] = {nullptr};
  EXPECT_EQ(pe_geog_to_mgrs(nullptr, 1, pts, 5, 0, none), 0);
  EXPECT_EQ(pe_geog_to_mgrs(nullptr, -1, pts, 5, 0, strings), 0);
}

}  // namespace
