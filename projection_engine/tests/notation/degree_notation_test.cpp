// Decimal degrees, degrees and decimal minutes, degrees-minutes-seconds, the
// packed form, and strings of mixed notations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "../support/pe_owner.h"
#include "pe/notation.h"

namespace {

typedef int (*Writer)(const pe_geogcs_t *, int, const double[][2], int, char *[]);

std::string write(Writer w, double lon, double lat, int precision) {
  double pt[1][2] = {{lon, lat}};
  char b[64];
  char *s[1] = {b};
  EXPECT_EQ(w(nullptr, 1, pt, precision, s), 1);
  return b;
}

bool read(const char *text, double *lon, double *lat) {
  const char *s[1] = {text};
  double pt[1][2];
  int n = pe_dms_to_geog(nullptr, 1, s, pt);
  *lon = pt[0][0];
  *lat = pt[0][1];
  return n == 1;
}

TEST(Degree_writers, dd_ddm_and_dms) {
  EXPECT_EQ(write(pe_geog_to_dd, -120.25, 45.25, 2), "45.25N 120.25W");
  EXPECT_EQ(write(pe_geog_to_dd, -120.25, 45.25, 0), "045N 0120W");
  EXPECT_EQ(write(pe_geog_to_ddm, 5.0, 10.9999999, 2), "11 00.00N 005 00.00E");
  EXPECT_EQ(write(pe_geog_to_dms, -122.25, 45.5, 2), "45 30 00.00N 122 15 00.00W");
  EXPECT_EQ(write(pe_geog_to_dms, 0.0, 10.9999999, 2), "11 00 00.00N 000 00 00.00E");
  EXPECT_EQ(write(pe_geog_to_dms, 0.0, 5.0 + 5.0 / 3600.0, 0), "05 00 005N 000 00 000E");
  EXPECT_EQ(write(pe_geog_to_dd, 190.0, 100.0, 0), "090N 0170W");
  EXPECT_EQ(write(pe_geog_to_dms, 1.0, 1.0, 20), write(pe_geog_to_dms, 1.0, 1.0, 16));
  EXPECT_EQ(write(pe_geog_to_dms, 1.0, 1.0, -3), write(pe_geog_to_dms, 1.0, 1.0, 0));
}

// printf rounds the last field to the precision asked; a value that rounds up
// to 60 must carry into the field above rather than be written as 60, which
// is no minute or second and which the reader refuses or misreads.
TEST(Degree_writers, carry_a_field_that_rounds_to_sixty) {
  struct Case {
    Writer writer;
    double lon, lat;
    int precision;
    const char *text;
  } cases[] = {
      {pe_geog_to_dms, -(79.0 + 59.7 / 60.0), 40.0 + 26.0 / 60.0 + 59.6 / 3600.0, 0,
       "40 27 000N 079 59 042W"},
      {pe_geog_to_dms, 10.99999, 10.99999, 1, "11 00 00.0N 011 00 00.0E"},
      {pe_geog_to_dms, 179.0 + 59.0 / 60.0 + 59.8 / 3600.0, -(89.0 + 59.0 / 60.0 + 59.7 / 3600.0), 0,
       "90 00 000S 180 00 000E"},
      {pe_geog_to_ddm, -(79.0 + 59.7 / 60.0), 40.0 + 26.77 / 60.0, 0, "40 027N 080 000W"},
      {pe_geog_to_ddm, 0.0, 12.0 + 59.996 / 60.0, 2, "13 00.00N 000 00.00E"},
  };
  for (const Case &c : cases) {
    const std::string text = write(c.writer, c.lon, c.lat, c.precision);
    EXPECT_EQ(text, c.text) << c.lon << " " << c.lat;
    // Read back, the text lies within half a unit of its last field.
    const double field = c.writer == pe_geog_to_dms ? 1.0 / 3600.0 : 1.0 / 60.0;
    const double half_unit = 0.5 * field * std::pow(10.0, -c.precision) * (1.0 + 1e-9);
    double lon, lat;
    ASSERT_TRUE(read(text.c_str(), &lon, &lat)) << text;
    EXPECT_NEAR(lon, c.lon, half_unit) << text;
    EXPECT_NEAR(lat, c.lat, half_unit) << text;
  }
}

TEST(Degree_writers, stay_within_the_documented_sizes) {
  double pt[2][2] = {{-179.99999999, -89.99999999}, {NAN, 1.0}};
  char dd[2][PE_DD_MAX + 4], ddm[2][PE_DDM_MAX + 4], dms[2][PE_DMS_MAX + 4];
  for (auto *g : {&dd[0][0], &dd[1][0]}) std::memset(g, '#', PE_DD_MAX + 4);
  for (auto *g : {&ddm[0][0], &ddm[1][0]}) std::memset(g, '#', PE_DDM_MAX + 4);
  for (auto *g : {&dms[0][0], &dms[1][0]}) std::memset(g, '#', PE_DMS_MAX + 4);
  char *a[2] = {dd[0], dd[1]};
  char *b[2] = {ddm[0], ddm[1]};
  char *c[2] = {dms[0], dms[1]};
  EXPECT_EQ(pe_geog_to_dd(nullptr, 2, pt, 16, a), 1);
  EXPECT_EQ(pe_geog_to_ddm(nullptr, 2, pt, 16, b), 1);
  EXPECT_EQ(pe_geog_to_dms(nullptr, 2, pt, 16, c), 1);
  EXPECT_EQ(std::strlen(dd[0]), 42u);
  EXPECT_EQ(std::strlen(ddm[0]), 48u);
  EXPECT_LT(std::strlen(dms[0]), static_cast<size_t>(PE_DMS_MAX));
  EXPECT_EQ(dd[1][0], '\0');
  EXPECT_EQ(dd[0][PE_DD_MAX], '#');
  EXPECT_EQ(ddm[0][PE_DDM_MAX], '#');
  EXPECT_EQ(dms[0][PE_DMS_MAX], '#');
}

TEST(Degree_reader, reads_the_same_point_in_many_spellings) {
  const char *spellings[] = {
      "45^30'15N 120^15'30W",
      "45\xB0"
      "30'15N 120\xB0"
      "15'30W",
      "45^30'15\"N 120^15'30\"W",
      "45 30 15N 120 15 30W",
      "N45 30 15 W120 15 30",
      "45^30'15N,120^15'30W",
      "453015N 1201530W",
  };
  for (const char *s : spellings) {
    double lon, lat;
    ASSERT_TRUE(read(s, &lon, &lat)) << s;
    EXPECT_NEAR(lon, -(120 + 15 / 60.0 + 30 / 3600.0), 1e-12) << s;
    EXPECT_NEAR(lat, 45 + 30 / 60.0 + 15 / 3600.0, 1e-12) << s;
  }
  double lon, lat;
  ASSERT_TRUE(read("45.5N 120.25W", &lon, &lat));
  EXPECT_DOUBLE_EQ(lon, -120.25);
  EXPECT_DOUBLE_EQ(lat, 45.5);
  ASSERT_TRUE(read("45.5, -120.25", &lon, &lat));
  EXPECT_DOUBLE_EQ(lon, -120.25);
  ASSERT_TRUE(read("4530.5N 12015.5W", &lon, &lat));
  EXPECT_NEAR(lat, 45 + 30.5 / 60, 1e-12);
}

TEST(Degree_reader, rejects_malformed_strings) {
  for (const char *bad :
       {"120W 45N", "45.5 30N 120 15W", "4559.5N 12000W", "45^30 15N 120 15 30W", "1 2 3 4 5 6 7",
        "45\xC2\xB0"
        "30N 120\xC2\xB0"
        "15W",
        "", "45N", "95 0N 10 0E", "45 30N 400 0E", "45N 1900000E"}) {
    double lon = 0, lat = 0;
    EXPECT_FALSE(read(bad, &lon, &lat)) << bad;
    EXPECT_TRUE(std::isnan(lon)) << bad;
  }
  std::string long_text(300, '1');
  double lon, lat;
  EXPECT_FALSE(read(long_text.c_str(), &lon, &lat));
}

// A part's sign comes from the sign characters at the ends of its degrees
// and seconds (a minus, a plus or a hemisphere letter), and the one met last
// wins: "-0 30 00N" is north. Readers that multiply a minus by the letter
// (GeoConvert, the locator's coordinate input) read some of these on the
// other side; stored texts and callers rely on this order. The sign is a
// flag, not the number's, so zero degrees keep it.
TEST(Degree_reader, takes_the_sign_set_last) {
  struct Case {
    const char *text;
    double lat, lon;
  } cases[] = {
      {"-0 30 00 10 00 00E", -0.5, 10.0},   {"-0 30 00N 10 00 00E", 0.5, 10.0},
      {"-0 30 00S 10 00 00E", -0.5, 10.0},  {"-1 30 00N 10 00 00E", 1.5, 10.0},
      {"S-0 30 00 10 00 00E", -0.5, 10.0},  {"N-0 30 00 10 00 00E", 0.5, 10.0},
      {"S 0 30 00, W 0 30 00", -0.5, -0.5}, {"10 00 00N -0 30 00E", 10.0, 0.5},
      {"10 00 00N W-0 30 00", 10.0, -0.5},  {"10 00 00N, -0 30 00", 10.0, -0.5},
      {"-0 30N 10 00E", 0.5, 10.0},         {"-0 30 10 00", -0.5, 10.0},
      {"-0*30'N 10*00'E", 0.5, 10.0},       {"S-0*30' 10*00'E", -0.5, 10.0},
      {"-0*30'S 10*00'E", -0.5, 10.0},      {"-0.5N 10.0E", 0.5, 10.0},
      {"-0.5S 10.0E", -0.5, 10.0},          {"-0.5, -0.5", -0.5, -0.5},
      {"-0030N 01000E", 0.5, 10.0},
  };
  for (const Case &c : cases) {
    double lon, lat;
    ASSERT_TRUE(read(c.text, &lon, &lat)) << c.text;
    EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
    EXPECT_DOUBLE_EQ(lon, c.lon) << c.text;
  }
  // A single number must begin with a digit once its first sign character
  // is taken off, so a letter and a minus in front of it are refused.
  double lon, lat;
  EXPECT_FALSE(read("S-0.5 10.0E", &lon, &lat));

  pe_not_info info;
  pe_not_info_init(&info);
  double pt[2];
  ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, "-0.3000 10.0000", pt), 0);
  EXPECT_DOUBLE_EQ(pt[1], -0.5);
  ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, "-0.3000N 10.0000E", pt), 0);
  EXPECT_DOUBLE_EQ(pt[1], 0.5);
}

// A minus inside a part, behind a hemisphere letter or a first minus or in
// front of the minutes or seconds, is no sign character at a part's ends:
// every form reads it as the spaced DMS form does, taking the number's
// magnitude. The packed form multiplied it into the degrees ("W-0.3000"
// east), and after a mark it was glued to the number before ("0*-30'N"
// read as 0, its minutes lost, "0*30'-15\"N" lost its seconds); a minus
// after a mark that begins the longitude is its sign, as in the spaced form.
// GeoConvert multiplies such a minus in, so it is no oracle here.
TEST(Degree_reader, reads_a_minus_inside_a_part_as_the_spaced_form_does) {
  struct Case {
    const char *text, *spaced;
    double lat, lon;
  } cases[] = {
      {"10.0000 W-0.3000", "10 00 00 W-0 30 00", 10.0, -0.5},
      {"10.0000 E-0.3000", "10 00 00 E-0 30 00", 10.0, 0.5},
      {"10.0000 W-0.3000E", "10 00 00 W-0 30 00E", 10.0, 0.5},
      {"N-0.3000 10.0000", "N-0 30 00 10 00 00", 0.5, 10.0},
      {"S-0.3000 10.0000", "S-0 30 00 10 00 00", -0.5, 10.0},
      {"--0.3000 10.0000", "--0 30 00 10 00 00", -0.5, 10.0},
      {"S-1.1530 10.0000", "S-1 15 30 10 00 00", -(1 + 15 / 60.0 + 30 / 3600.0), 10.0},
      {"S-0.2900 10.0000", "S-0 29 00 10 00 00", -29 / 60.0, 10.0},
      {"0*-30'N 10*00'E", "0 -30 00N 10 00 00E", 0.5, 10.0},
      {"0*-30'S 10*00'E", "0 -30 00S 10 00 00E", -0.5, 10.0},
      {"0*-30' 10*00'E", "0 -30 00 10 00 00E", 0.5, 10.0},
      {"-0*-30' 10*00'E", "-0 -30 00 10 00 00E", -0.5, 10.0},
      {"S-0*-30' 10*00'E", "S-0 -30 00 10 00 00E", -0.5, 10.0},
      {"0*-30'00\"N 10*00'E", "0 -30 00N 10 00 00E", 0.5, 10.0},
      {"0*30'-15\"N 10*00'E", "0 30 -15N 10 00 00E", 0.5 + 15 / 3600.0, 10.0},
      {"0*-.5'N 10*00'E", "0 -.5N 10 00E", 0.5 / 60.0, 10.0},
      // A minus after a mark that begins the longitude is its sign, where
      // "45*30'-122*15'" read the longitude as 30.25.
      {"45*30'-122*15'", "45 30 -122 15", 45.5, -122.25},
      {"45*-122*", "45 -122", 45.0, -122.0},
  };
  pe_not_info info;
  pe_not_info_init(&info);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    double lon, lat;
    ASSERT_TRUE(read(c.spaced, &lon, &lat)) << c.spaced;
    EXPECT_DOUBLE_EQ(lat, c.lat) << c.spaced;
    EXPECT_DOUBLE_EQ(lon, c.lon) << c.spaced;
    double pt[2];
    const bool packed = std::strchr(c.text, '*') == nullptr;
    if (packed)
      ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, c.text, pt), 0);
    else
      ASSERT_EQ(pe_not_dms_to_lat_lon(&info, c.text, pt), 0);
    EXPECT_DOUBLE_EQ(pt[1], c.lat);
    EXPECT_DOUBLE_EQ(pt[0], c.lon);
  }
}

TEST(Packed_degrees, read_d_mmss) {
  pe_not_info info;
  pe_not_info_init(&info);
  double pt[2];
  ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, "45.3015N 120.1530W", pt), 0);
  EXPECT_NEAR(pt[1], 45 + 30 / 60.0 + 15 / 3600.0, 1e-9);
  EXPECT_NEAR(pt[0], -(120 + 15 / 60.0 + 30 / 3600.0), 1e-9);
  EXPECT_EQ(pe_not_ddp_to_lat_lon(&info, "45.6015N 120.1530W", pt), -1);  // 60 minutes
  EXPECT_EQ(pe_not_ddp_to_lat_lon(&info, "45 30N 120 15W", pt), -1);      // one token per part
}

TEST(Packed_degrees, reads_every_minute_and_second_the_text_holds) {
  // The fractions the doubles cannot hold exactly (45.3000 is 45.2999...)
  // read as their digits say, over every degree, minute and a spread of
  // seconds, within a few units of the last place; 60 minutes, or seconds
  // past 59, are still refused.
  pe_not_info info;
  pe_not_info_init(&info);
  double pt[2];
  int read = 0;
  for (int d = 0; d <= 89; ++d)
    for (int m = 0; m <= 59; ++m)
      for (const int s : {0, 15, 30, 59}) {
        char text[64];
        std::snprintf(text, sizeof text, "%d.%02d%02dN %d.%02d%02dE", d, m, s, d, m, s);
        ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, text, pt), 0) << text;
        const double expected = d + m / 60.0 + s / 3600.0;
        EXPECT_NEAR(pt[1], expected, 1e-8) << text;
        EXPECT_NEAR(pt[0], expected, 1e-8) << text;
        ++read;
      }
  EXPECT_EQ(read, 90 * 60 * 4);
  for (const char *refused : {"45.6000N 10.0000E", "45.5999N 10.0000E", "45.2999N 10.0000E"})
    EXPECT_EQ(pe_not_ddp_to_lat_lon(&info, refused, pt), -1) << refused;
}

// The minutes and seconds are the fraction's digits, at any count of them:
// a field past 59 is refused however many nines follow, where arithmetic on
// the double carried 45.29999999999 into 30 minutes and let 60 seconds
// (45.3060, 45.5960) through; short fractions are padded with zeros.
TEST(Packed_degrees, reads_the_fraction_digits_at_every_count) {
  struct Case {
    const char *text;
    bool read;
    double lat;
  } cases[] = {
      {"45", true, 45.0},
      {"45.", true, 45.0},
      {"45.3", true, 45.5},
      {"45.30", true, 45.5},
      {"45.301", true, 45 + 30 / 60.0 + 10 / 3600.0},
      {"045.3000", true, 45.5},
      {".3000", true, 0.5},
      {"45.305912345678", true, 45 + 30 / 60.0 + 59.12345678 / 3600.0},
      {"45.5959999999", true, 45 + 59 / 60.0 + 59.999999 / 3600.0},
      {"89.595999999999", true, 89 + 59 / 60.0 + 59.99999999 / 3600.0},
      {"90.0000", true, 90.0},
      {"45.3060", false, 0},
      {"45.5960", false, 0},
      {"0.0060", false, 0},
      {"45.29999999999", false, 0},
      {"45.299999999999", false, 0},
      {"45.6", false, 0},
      {"90.0001", false, 0},
  };
  pe_not_info info;
  pe_not_info_init(&info);
  for (const Case &c : cases) {
    const std::string text = std::string(c.text) + "N 10.0000E";
    double pt[2];
    if (!c.read) {
      EXPECT_EQ(pe_not_ddp_to_lat_lon(&info, text.c_str(), pt), -1) << text;
      continue;
    }
    ASSERT_EQ(pe_not_ddp_to_lat_lon(&info, text.c_str(), pt), 0) << text;
    EXPECT_NEAR(pt[1], c.lat, 1e-13) << text;
  }
}

TEST(Notation_convert, recognises_each_notation) {
  pe_test::Owner own;
  const char *strings[] = {"18SUJ2348006479", "006AG39", "MKML5038", "18N 500000 4000000",
                           "45 30N 120 15W",  "",        "ZZZ999"};
  double pt[7][2];
  int status[7];
  int n = pe_notation_convert(nullptr, 0, 7, strings, nullptr, pt, status);
  EXPECT_EQ(n, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(status[i], 0) << strings[i];
  EXPECT_EQ(status[5], -1);
  EXPECT_EQ(status[6], -1);
  EXPECT_NEAR(pt[0][0], -77.03527096, 2e-5);  // the 1 m square's corner
  EXPECT_NEAR(pt[0][1], 38.88946679, 2e-5);
  EXPECT_NEAR(pt[1][0], -177.5 + 2.0 / 12, 1e-12);
  EXPECT_NEAR(pt[2][1], 55.633333333333333, 1e-12);
  EXPECT_NEAR(pt[3][0], -75.0, 1e-9);
  EXPECT_NEAR(pt[4][1], 45.5, 1e-12);
  // Per-string modes narrow the kinds.
  int modes[7] = {PE_NOTATION_GARS, 0, 0, 0, 0, 0, 0};
  pe_notation_convert(nullptr, 0, 1, strings, modes, pt, status);
  EXPECT_EQ(status[0], -1);
  // A USNG string with its NAD 27 suffix reads only in USNG mode for NAD 1927.
  const char *usng[1] = {"18SUJ2348006479 (NAD 27)"};
  EXPECT_EQ(pe_notation_convert(nullptr, 0, 1, usng, nullptr, pt, status), 0);
  pe_geogcs_t *nad27 = own(pe_geogcs_from_string(
      "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\","
      "6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"));
  ASSERT_NE(nad27, nullptr);
  EXPECT_EQ(pe_notation_convert(nad27, PE_NOTATION_USNG, 1, usng, nullptr, pt, status), 1);
  EXPECT_EQ(pe_notation_convert(nullptr, PE_NOTATION_USNG, 1, usng, nullptr, pt, status), 0);
}

}  // namespace
