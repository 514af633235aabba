// The NMEA parser sentence by sentence: what each handler reads and stores,
// which lines it rejects, how times and dates combine, how satellites are
// assembled, and the faults it must not have (unchecked checksums, empty
// positions taken for 0 degrees, positions mirrored by a missing
// hemisphere, dates that do not exist rolled into others, cut fields read
// as values, a line buffer that cannot grow).
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nmea_test_support.h"
#include "wexogps/platform.h"

namespace {

using namespace Wexogps;
using wexogps_test::nmea;
using wexogps_test::same_location;
using wexogps_test::Started_parser;

// The example ends in CR LF, so the substr calls that drop two characters give the 65-character
// sentence in the form GetSentences returns it. 47 is the hexadecimal exclusive-or of the
// characters between "$" and "*": a change to the text needs a new sum.
const std::string example_gga =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// Reduces a time in seconds to its second of the day, 0 to 86399, for times whose day the sentence
// did not give. C++ keeps the sign of the dividend in a remainder, hence the second step: -1 gives
// -1, then 86399, while 86400 gives 0.
std::int64_t time_of_day(std::int64_t seconds)
{
  return ((seconds % 86400) + 86400) % 86400;
}

// The base case: a single GGA on a cleared record. Both masks are compared whole, so a bit too
// many fails as well as a missing one.
TEST(Nmea_parser, the_gga_example_gives_the_position_and_its_change_bits)
{
  Started_parser parser;
  ASSERT_TRUE(parser.ProcessData(example_gga.c_str()));
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_DOUBLE_EQ(info.y, 48.1173);
  // Coordinates come as degrees and minutes run together: 01131.000 is 11 degrees and 31 minutes,
  // about 11.5167. In the same way 4807.038 is 48 + 7.038 / 60 = 48.1173.
  EXPECT_DOUBLE_EQ(info.x, 11.0 + 31.0 / 60);
  EXPECT_EQ(info.fixQuality, 1);
  EXPECT_EQ(info.satellitesUsed, 8);
  EXPECT_DOUBLE_EQ(info.hdop, 0.9);
  EXPECT_DOUBLE_EQ(info.altitude, 545.4);
  EXPECT_DOUBLE_EQ(info.geoidHeight, 46.9);
  EXPECT_EQ(info.timeType, GPS_TIME_TIME_OF_DAY);
  // 43200 + 2100 + 19 = 45319. The sentence has no date, so the second of the day is checked apart
  // from the day the parser puts it on.
  EXPECT_EQ(time_of_day(info.time), 12 * 3600 + 35 * 60 + 19);
  EXPECT_EQ(info.time, PlatformMakeTimeToday(12, 35, 19));
  // The fix bit is there because the quality went from 0 to 1. The new time sets no bit of its
  // own.
  EXPECT_EQ(parser.GetChangedMask(),
            GPS_CHANGED_POSITION | GPS_CHANGED_ALTITUDE | GPS_CHANGED_PRECISION | GPS_CHANGED_FIX);
  // The quality has no valid bit here; a quality of 0 already says that there is no fix.
  EXPECT_EQ(info.validFields, GPS_VALID_X | GPS_VALID_Y | GPS_VALID_SATELLITES_USED |
                                  GPS_VALID_ALTITUDE | GPS_VALID_HDOP | GPS_VALID_GEOID_HEIGHT);
  EXPECT_EQ(parser.GetSentences(),
            std::vector<std::string>{example_gga.substr(0, example_gga.size() - 2)});
  EXPECT_TRUE(parser.HasNewSentences());
  EXPECT_EQ(parser.GetStatus(), GPS_STATUS_OK);

  // The same line again changes nothing.
  ASSERT_TRUE(parser.ProcessData(example_gga.c_str()));
  // Change bits compare new values with the stored record; they do not tell which fields a
  // sentence carried. They also belong to the latest call, or the bits of the first call would
  // still be set.
  EXPECT_EQ(parser.GetChangedMask(), 0);
}

// Carry-over between calls must not depend on where a chunk ends. The cuts run from 1 to size - 1,
// so both parts hold at least one character; the last cut falls between CR and LF, and since the
// line feed is what ends a line, nothing may be read there either.
TEST(Nmea_parser, a_line_split_anywhere_gives_the_whole_lines_result_on_the_second_call)
{
  Started_parser whole;
  whole.ProcessData(example_gga.c_str());
  for (std::size_t cut = 1; cut < example_gga.size(); ++cut) {
    Started_parser parser;
    // A copy, not a reference: GetLocationInfo gives access to the parser's own record, which
    // would change along with the calls it is to be compared with.
    const GPSLocationInfo before = parser.GetLocationInfo();
    // An unfinished line is no error: the call succeeds and has nothing to report.
    ASSERT_TRUE(parser.ProcessData(example_gga.substr(0, cut).c_str()));
    EXPECT_TRUE(parser.GetSentences().empty()) << cut;
    EXPECT_FALSE(parser.HasNewSentences()) << cut;
    EXPECT_EQ(parser.GetChangedMask(), 0) << cut;
    EXPECT_TRUE(same_location(parser.GetLocationInfo(), before)) << cut;
    ASSERT_TRUE(parser.ProcessData(example_gga.substr(cut).c_str()));
    EXPECT_TRUE(same_location(parser.GetLocationInfo(), whole.GetLocationInfo())) << cut;
    EXPECT_EQ(parser.GetChangedMask(), whole.GetChangedMask()) << cut;
    EXPECT_EQ(parser.GetSentences(), whole.GetSentences()) << cut;
  }
}

// Rejected lines differ in what they do to a run of GSA lines. One that is too short, lacks its
// "$" or is proprietary leaves the run open, so a GSA line after it still adds to the same list of
// satellites. A well-formed line of a kind the parser does not read closes the run.
TEST(Nmea_parser, rejected_lines_change_nothing_and_only_known_kinds_keep_the_gsa_run)
{
  const std::string gsa = nmea("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1");
  struct Case {
    std::string line;
    bool keeps_gsa_run;
  };
  const Case cases[] = {
      {"$GPG\r\n", true},                                   // shorter than 6
      {"GPGGA,123519,4807.038,N,01131.000,E,1\r\n", true},  // no "$"
      {nmea("PGRME,15.0,M,45.0,M,25.0,M"), true},           // proprietary
      {nmea("GPGLL,4916.45,N,12311.12,W,225444,A"), false}, // not a kind the parser reads
      {nmea("GPXYZ,1,2,3"), false},
  };
  for (const Case& c : cases) {
    Started_parser parser;
    parser.ProcessData(gsa.c_str());
    // Without an open run the check of keeps_gsa_run below would mean nothing, so the test stops
    // here.
    ASSERT_TRUE(parser.IsLastSentenceGSA());
    const GPSLocationInfo before = parser.GetLocationInfo();
    ASSERT_TRUE(parser.ProcessData(c.line.c_str()));
    // The GSA call before left a sentence and a precision bit behind. Finding none now also shows
    // that ProcessData begins with empty results even when it rejects its input.
    EXPECT_TRUE(parser.GetSentences().empty()) << c.line;
    EXPECT_FALSE(parser.HasNewSentences()) << c.line;
    EXPECT_EQ(parser.GetChangedMask(), 0) << c.line;
    EXPECT_TRUE(same_location(parser.GetLocationInfo(), before)) << c.line;
    EXPECT_EQ(parser.IsLastSentenceGSA(), c.keeps_gsa_run) << c.line;
  }
}

// A sum is optional, but once there is a "*" it has to be complete and right. A star followed by
// nothing, by one digit or by a character that is not hexadecimal counts as a mismatch, not as a
// line without a sum.
TEST(Nmea_parser, lines_with_a_checksum_that_does_not_match_are_ignored)
{
  const std::string body = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
  struct Case {
    std::string line;
    bool accepted;
  };
  // In the last case "8" became "9", which differ in the lowest bit alone, so the text sums to 46
  // and no longer to the 47 it claims. The line would otherwise be a valid position a few metres
  // off.
  const Case cases[] = {
      {"$" + body + "*47\r\n", true},
      {"$" + body + "*47\n", true},
      {"$" + body + "\r\n", true}, // many logs have no checksums
      {"$" + body + "*48\r\n", false},
      {"$" + body + "*4G\r\n", false},
      {"$" + body + "*4\r\n", false},
      {"$" + body + "*\r\n", false},
      // One changed digit of the position: the sum gives it away.
      {"$GPGGA,123519,4807.039,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", false},
  };
  for (const Case& c : cases) {
    // A new capture and a new parser for each case, since a message depends on the lines before
    // it: a run of bad sums is logged once.
    wexogps_test::Log_capture log;
    Started_parser parser;
    ASSERT_TRUE(parser.ProcessData(c.line.c_str()));
    EXPECT_EQ(parser.GetSentences().size(), c.accepted ? 1u : 0u) << c.line;
    // The record starts out cleared, so the valid bit of x shows whether the GGA reached it.
    EXPECT_EQ((parser.GetLocationInfo().validFields & GPS_VALID_X) != 0, c.accepted) << c.line;
    EXPECT_EQ(log.messages().size(), c.accepted ? 0u : 1u) << c.line;
  }
}

// A receiver with a noisy line would otherwise fill the log. The first mismatch of a run is logged
// and a line with a good sum arms the message again; the run goes on across lines of the same
// chunk.
TEST(Nmea_parser, a_run_of_bad_checksums_is_logged_once)
{
  wexogps_test::Log_capture log;
  Started_parser parser;
  // The right sum of this text is 48, as the VTG test uses it.
  const std::string bad = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*00\r\n";
  parser.ProcessData((bad + bad + bad).c_str());
  EXPECT_EQ(log.messages().size(), 1u);
  // Good line and bad line come in one call, so it is the good line that ends the run and not the
  // start of a new chunk.
  parser.ProcessData((example_gga + bad).c_str());
  ASSERT_EQ(log.messages().size(), 2u) << "a good line ends the run";
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the text.
  EXPECT_EQ(log.messages()[1].rfind("Checksum mismatch", 0), 0u) << log.messages()[1];
}

// An empty number must not be read as 0, which would put the receiver on the equator or the prime
// meridian. The three bodies lack the whole position, its numbers but not the hemisphere letters,
// and the longitude alone: half a position counts as none. The other fields are still taken, so
// the line is accepted and its quality of 0 replaces the 1 of the example.
TEST(Nmea_parser, a_gga_without_a_position_is_no_position_at_0_degrees)
{
  Started_parser parser;
  parser.ProcessData(example_gga.c_str());
  // Copied before the loop, as the stored position has to outlast the sentences without one.
  const GPSLocationInfo fix = parser.GetLocationInfo();
  for (const char* body : {"GPGGA,123520,,,,,0,00,,,M,,M,,", "GPGGA,123520,,N,,E,0,00,,,M,,M,,",
                           "GPGGA,123520,4807.038,N,,,0,00,,,M,,M,,"}) {
    ASSERT_TRUE(parser.ProcessData(nmea(body).c_str()));
    const GPSLocationInfo& info = parser.GetLocationInfo();
    // Masked, because other bits may be set: the first body takes the quality from 1 to 0.
    EXPECT_EQ(parser.GetChangedMask() & GPS_CHANGED_POSITION, 0) << body;
    EXPECT_EQ(info.x, fix.x) << body;
    EXPECT_EQ(info.y, fix.y) << body;
    EXPECT_EQ(info.fixQuality, 0) << body;
    EXPECT_EQ(parser.GetSentences().size(), 1u) << body;
  }
  EXPECT_EQ(parser.GetLocationInfo().satellitesUsed, 0);

  // With no earlier position the valid bits must stay clear. This is what tells "no position yet"
  // from a real one at 0, 0, since x and y are 0 in both cases.
  Started_parser fresh;
  fresh.ProcessData(nmea("GPGGA,123520,,,,,0,00,,,M,,M,,").c_str());
  EXPECT_EQ(fresh.GetLocationInfo().validFields & (GPS_VALID_X | GPS_VALID_Y), 0);
  EXPECT_EQ(fresh.GetChangedMask() & GPS_CHANGED_POSITION, 0);
  fresh.ProcessData(nmea("GPRMC,123520,V,,,,,,,050314,,,N").c_str());
  EXPECT_EQ(fresh.GetLocationInfo().validFields & (GPS_VALID_X | GPS_VALID_Y), 0);
  EXPECT_EQ(fresh.GetChangedMask() & GPS_CHANGED_POSITION, 0);
}

// An RMC says whether its position holds but not how good it is. "A" therefore keeps a quality the
// GGA gave, such as 2, and raises 0 to 1; another status, the empty one included, sets 0. A reader
// that took "A" for 1 would undo the better quality with each RMC.
TEST(Nmea_parser, rmc_status_decides_the_fix)
{
  struct Case {
    const char* gga_fix; // GGA before the RMC, or null
    const char* status;
    int expected_fix;
  };
  const Case cases[] = {{"2", "A", 2}, {"0", "A", 1}, {nullptr, "A", 1},
                        {"2", "V", 0}, {"1", "X", 0}, {"2", "", 0}};
  for (const Case& c : cases) {
    Started_parser parser;
    // Adding a null pointer to a std::string is undefined, so the case without a GGA has to skip
    // the whole sentence.
    if (c.gga_fix)
      parser.ProcessData(nmea(std::string("GPGGA,123519,4807.038,N,01131.000,E,") + c.gga_fix +
                              ",08,0.9,545.4,M,46.9,M,,")
                             .c_str());
    parser.ProcessData(nmea(std::string("GPRMC,123520,") + c.status +
                            ",4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
                           .c_str());
    EXPECT_EQ(parser.GetLocationInfo().fixQuality, c.expected_fix)
        << (c.gga_fix ? c.gga_fix : "-") << " " << c.status;
  }
}

// The two kinds of sentence share one time. An RMC stores date and time; a GGA after it replaces
// the time of day and keeps the date, so the type must not fall back to a mere time of day.
TEST(Nmea_parser, a_dated_rmc_sets_date_and_time_and_a_later_gga_only_the_time_of_day)
{
  Started_parser parser;
  parser.ProcessData(example_gga.c_str());
  parser.ProcessData(
      nmea("GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,050314,020.3,E").c_str());
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_EQ(info.timeType, GPS_TIME_DATE_AND_TIME);
  // The date field is day, month, year: 050314 is 5 March 2014.
  EXPECT_EQ(info.time, PlatformMakeTime(2014, 3, 5, 22, 54, 46));
  EXPECT_DOUBLE_EQ(info.y, 49 + 16.45 / 60);
  // West is negative, and so is south; the minutes are added to the degrees before the sign is
  // applied.
  EXPECT_DOUBLE_EQ(info.x, -(123 + 11.12 / 60));
  // Knots to miles per hour: 0.5 knots are about 0.575.
  EXPECT_DOUBLE_EQ(info.speed, 0.5 * 1.1507794480235425);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so the parser has to use this very
  // factor. Pi / 180 to full precision differs from it in the tenth digit and would fail.
  EXPECT_DOUBLE_EQ(info.course, 54.7 * 0.0174532925);
  // No fix bit: the GGA had set 1 and status "A" keeps it.
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_POSITION | GPS_CHANGED_VELOCITY);
  EXPECT_TRUE(info.validFields & GPS_VALID_SPEED);
  EXPECT_TRUE(info.validFields & GPS_VALID_COURSE);

  parser.ProcessData(nmea("GPGGA,230001,4916.46,N,12311.12,W,1,08,0.9,545.4,M,46.9,M,,").c_str());
  EXPECT_EQ(parser.GetLocationInfo().timeType, GPS_TIME_DATE_AND_TIME);
  EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(2014, 3, 5, 23, 0, 1));
}

// The boundary lies between 70 and 71: 70 gives 2000 + 70, 71 gives 1900 + 71. The date in front
// of the year is 13 September throughout.
TEST(Nmea_parser, two_digit_years_up_to_70_are_this_century)
{
  struct Case {
    const char* yy;
    int year;
  };
  for (const Case c :
       {Case{"70", 2070}, Case{"71", 1971}, Case{"00", 2000}, Case{"99", 1999}, Case{"14", 2014}}) {
    Started_parser parser;
    parser.ProcessData(nmea(std::string("GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,1309") +
                            c.yy + ",011.3,E")
                           .c_str());
    EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(c.year, 9, 13, 8, 18, 36)) << c.yy;
  }
}

// The counterpart of the impossible dates further down: a check against days the month does not
// have must still let the last real one through.
TEST(Nmea_parser, every_day_of_the_calendar_is_a_date)
{
  // The last day of each month, leap days by the Gregorian rule included.
  struct Case {
    const char* ddmmyy;
    int year, month, day;
  };
  // 2000 is a leap year although it divides by 100, because it divides by 400 as well. 1996 shows
  // that the leap rule is applied to the full year, after the century has been added.
  const Case cases[] = {{"310114", 2014, 1, 31}, {"280214", 2014, 2, 28}, {"290216", 2016, 2, 29},
                        {"290200", 2000, 2, 29}, {"300414", 2014, 4, 30}, {"311214", 2014, 12, 31},
                        {"010170", 2070, 1, 1},  {"290296", 1996, 2, 29}};
  for (const Case& c : cases) {
    Started_parser parser;
    ASSERT_TRUE(
        parser.ProcessData(nmea(std::string("GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,") +
                                c.ddmmyy + ",011.3,E")
                               .c_str()));
    // Tells a refused date from one that was read wrongly; the time alone would not show which.
    EXPECT_EQ(parser.GetSentences().size(), 1u) << c.ddmmyy;
    EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(c.year, c.month, c.day, 8, 18, 36))
        << c.ddmmyy;
  }
}

TEST(Nmea_parser, a_leap_second_keeps_the_fix_as_the_last_second_of_its_minute)
{
  // 23:59:60 stays within its day and minute: read as the next second it
  // would be the next day's midnight, and a time of day joined to the
  // stored date would go back to the start of that date.
  Started_parser parser;
  ASSERT_TRUE(parser.ProcessData(
      nmea("GPRMC,235960,A,4916.45,N,12311.12,W,000.5,054.7,311216,020.3,E").c_str()));
  ASSERT_EQ(parser.GetSentences().size(), 1u);
  EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(2016, 12, 31, 23, 59, 59));
  EXPECT_EQ(parser.GetLocationInfo().timeType, GPS_TIME_DATE_AND_TIME);
  // On a new parser status "A" takes the quality from 0 to 1, which adds the fix bit.
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_POSITION | GPS_CHANGED_VELOCITY | GPS_CHANGED_FIX);

  // A leap second with a fraction: the fraction neither makes the time invalid nor carries it into
  // the next minute.
  ASSERT_TRUE(parser.ProcessData(
      nmea("GPGGA,235960.50,4916.46,N,12311.12,W,1,08,0.9,545.4,M,46.9,M,,").c_str()));
  ASSERT_EQ(parser.GetSentences().size(), 1u);
  // The same second as the RMC's, so the time of day joins the same date. The position below still
  // changes, from minute 16.45 to 16.46.
  EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(2016, 12, 31, 23, 59, 59));
  EXPECT_NE(parser.GetChangedMask() & GPS_CHANGED_POSITION, 0);
  // The RMC brings its own date, so the new year begins from what it says and not from a reckoned
  // day.
  ASSERT_TRUE(parser.ProcessData(
      nmea("GPRMC,000000,A,4916.45,N,12311.12,W,000.5,054.7,010117,020.3,E").c_str()));
  EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(2017, 1, 1, 0, 0, 0));

  Started_parser undated;
  ASSERT_TRUE(undated.ProcessData(
      nmea("GPGGA,235960,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str()));
  ASSERT_EQ(undated.GetSentences().size(), 1u);
  EXPECT_EQ(undated.GetLocationInfo().timeType, GPS_TIME_TIME_OF_DAY);
  // 23 * 3600 + 59 * 60 + 59 = 86399, the last second of the day; a 60 counted in full would wrap
  // to 0.
  EXPECT_EQ(time_of_day(undated.GetLocationInfo().time), 86399);
  EXPECT_DOUBLE_EQ(undated.GetLocationInfo().y, 48.1173);
}

// A GGA between two RMCs carries only the time of day, joined to the last
// RMC's date: once midnight has passed it is the next day's time, and one a
// little behind the RMC (a slow or reordered sentence) is still that day's,
// or the day before's when the RMC was already past midnight.
TEST(Nmea_parser, a_time_of_day_after_midnight_joins_the_next_date)
{
  // The day chosen is the one that puts the new time nearest the stored one, more than -12 hours
  // and at most +12 hours away. From 12:00:00 to 00:00:00 the same day is exactly 12 hours back,
  // so it becomes the next day; from 12:00:01 to 00:00:02 it is a second less and stays. From
  // 11:59:59 to 23:59:59 is exactly 12 hours on and stays; from 11:59:58 it is a second more and
  // becomes the day before.
  const struct {
    const char* rmc_time;
    const char* rmc_date;
    const char* gga_time;
    // Built by the calendar, not by adding 86400 to the RMC's time: the cases cross a year's end
    // and both 28 to 29 February and 1 March back to 29 February.
    std::int64_t expected;
  } cases[] = {
      {"235959", "311216", "000001", PlatformMakeTime(2017, 1, 1, 0, 0, 1)},
      {"235959", "280216", "000000", PlatformMakeTime(2016, 2, 29, 0, 0, 0)},
      {"120000", "150614", "000000", PlatformMakeTime(2014, 6, 16, 0, 0, 0)},
      {"235959", "311216", "235958", PlatformMakeTime(2016, 12, 31, 23, 59, 58)},
      {"120001", "150614", "000002", PlatformMakeTime(2014, 6, 15, 0, 0, 2)},
      {"000005", "010117", "000003", PlatformMakeTime(2017, 1, 1, 0, 0, 3)},
      {"000001", "010117", "235959", PlatformMakeTime(2016, 12, 31, 23, 59, 59)},
      {"000000", "010300", "235958", PlatformMakeTime(2000, 2, 29, 23, 59, 58)},
      {"115959", "150614", "235959", PlatformMakeTime(2014, 6, 15, 23, 59, 59)},
      {"115958", "150614", "235959", PlatformMakeTime(2014, 6, 14, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    // Names the three fields in the output of a failure, since the assertions below do not tell
    // the cases apart.
    SCOPED_TRACE(std::string(c.rmc_time) + " " + c.rmc_date + " then " + c.gga_time);
    Started_parser parser;
    ASSERT_TRUE(
        parser.ProcessData(nmea(std::string("GPRMC,") + c.rmc_time +
                                ",A,4916.45,N,12311.12,W,000.5,054.7," + c.rmc_date + ",020.3,E")
                               .c_str()));
    ASSERT_TRUE(parser.ProcessData(
        nmea(std::string("GPGGA,") + c.gga_time + ",4916.46,N,12311.12,W,1,08,0.9,545.4,M,46.9,M,,")
            .c_str()));
    EXPECT_EQ(parser.GetLocationInfo().time, c.expected);
    EXPECT_EQ(parser.GetLocationInfo().timeType, GPS_TIME_DATE_AND_TIME);
  }
  // Each later midnight moves the date on again.
  Started_parser parser;
  ASSERT_TRUE(parser.ProcessData(
      nmea("GPRMC,200000,A,4916.45,N,12311.12,W,000.5,054.7,311216,020.3,E").c_str()));
  // Steps of 8 hours after a first one of 12: 08:00 and 16:00 are 1 January, 00:00 is the 2nd, and
  // the second round ends on the 3rd. The reference must therefore be the last stored time, moved
  // on by each GGA. Measured from the RMC at 20:00 on 31 December, the last 00:00 would be 1
  // January.
  for (const char* t : {"080000", "160000", "000000", "080000", "160000", "000000"})
    ASSERT_TRUE(parser.ProcessData(
        nmea(std::string("GPGGA,") + t + ",4916.46,N,12311.12,W,1,08,0.9,545.4,M,46.9,M,,")
            .c_str()));
  EXPECT_EQ(parser.GetLocationInfo().time, PlatformMakeTime(2017, 1, 3, 0, 0, 0));
}

// A sentence is taken as a whole or not at all. Many of these lines hold a good time and position
// before the field that is refused, so a handler that stored its fields as it read them would
// leave half a sentence in the record.
TEST(Nmea_parser, times_dates_and_numbers_out_of_range_abandon_the_sentence)
{
  // Some lines pass a simpler check than the one needed. 8960.000 adds up to 90 degrees, which is
  // in range, so the minutes are checked before the sum. -0.000 is not less than zero, so the sign
  // has to be found in the text. 1e999 overflows to infinity in strtod, and -3000000000 fits a
  // double but not a 32-bit integer, whose least value is -2147483648.
  const char* const lines[] = {
      "GPGGA,240000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,126000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123560,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,12a519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,320314,003.1,W",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,051314,003.1,W",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,000314,003.1,W",
      "GPRMC,1235,A,4807.038,N,01131.000,E,022.4,084.4,050314,003.1,W",
      // Days the month does not have, which the calendar would roll into
      // the next month; a second past the leap second.
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310214,003.1,W",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,300216,003.1,W",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,290215,003.1,W",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310414,003.1,W",
      "GPGGA,235961,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      // Pairs strtod reads but that are no two digits of a time or date.
      "GPGGA,12.519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,+13519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,1 3519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,+10314,003.1,W",
      // No hemisphere, or one of the other axis or none at all: the sign
      // of the position is unknown.
      "GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,01131.000,,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,,01131.000,W,022.4,084.4,230394,003.1,W",
      "GPRMC,123519,A,4807.038,S,01131.000,,022.4,084.4,230394,003.1,W",
      "GPGGA,123519,4807.038,E,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,01131.000,S,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,x,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      // A sign, which the hemisphere contradicts or repeats, and minutes
      // that are no minutes of a degree.
      "GPGGA,123519,-4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,N,-01131.000,E,022.4,084.4,230394,003.1,W",
      "GPGGA,123519,-0.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4860.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,N,01175.5,E,022.4,084.4,230394,003.1,W",
      "GPGGA,123519,8960.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPVTG,054.7,T,034.4,M,5.5knots,N,010.2,K",
      // Numbers strtod reads but no receiver sends, and a satellite count
      // beyond the record's whole numbers.
      "GPGGA,123519,nan,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,inf,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,1e999,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,01131.000,E,1,1e97,0.9,545.4,M,46.9,M,,",
      "GPGGA,123519,4807.038,N,01131.000,E,1,-3000000000,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,N,01131.000,E,NaN,084.4,230394,003.1,W",
      "GPVTG,054.7,T,034.4,M,-infinity,N,010.2,K",
      // Beyond a pole, and more than half way round.
      "GPGGA,123519,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
      "GPRMC,123519,A,4807.038,S,18030.000,W,022.4,084.4,230394,003.1,W",
  };
  for (const char* body : lines) {
    wexogps_test::Log_capture log;
    Started_parser parser;
    // Gives the record values that differ from those of the lines: another time, 10 degrees south,
    // 20 degrees west, quality 2. A field stored by mistake then shows in the comparison.
    parser.ProcessData(nmea("GPGGA,101010,1000.000,S,02000.000,W,2,05,1.5,10.0,M,1.0,M,,").c_str());
    const GPSLocationInfo before = parser.GetLocationInfo();
    const std::string line = nmea(body);
    // A refused sentence is not a parser error: ProcessData still succeeds and would go on with
    // the next line.
    ASSERT_TRUE(parser.ProcessData(line.c_str()));
    EXPECT_TRUE(parser.GetSentences().empty()) << body;
    EXPECT_EQ(parser.GetChangedMask(), 0) << body;
    EXPECT_TRUE(same_location(parser.GetLocationInfo(), before)) << body;
    ASSERT_EQ(log.messages().size(), 1u) << body;
    // The helper ends its lines in CR LF. Taking off one character removes the line feed the
    // parser splits at, so the CR is still part of the logged text, followed by the message's own
    // line feed.
    EXPECT_EQ(log.messages()[0], "Exception on parsing: " + line.substr(0, line.size() - 1) + "\n");
  }
}

// Degrees and minutes at the ends of their ranges are still positions: the
// poles, the antimeridian from both sides, the equator and the prime
// meridian, and the last fraction of a minute before the next degree.
TEST(Nmea_parser, coordinates_at_the_ends_of_their_ranges_are_read)
{
  // In the third pair the whole number of degrees reaches 90 and 180 with no minutes, the most the
  // range check may let pass. 00130 has no decimal point and still means 1 degree 30 minutes, or
  // 1.5.
  const struct {
    const char* fields; // latitude, hemisphere, longitude, hemisphere
    double y, x;
  } cases[] = {
      {"0000.0000,N,00000.0000,E", 0, 0},
      {"0000.0000,S,00000.0000,W", 0, 0},
      {"9000.0000,N,18000.0000,E", 90, 180},
      {"9000.0000,S,18000.0000,W", -90, -180},
      {"4559.9999,N,17959.9999,W", 45 + 59.9999 / 60, -(179 + 59.9999 / 60)},
      {"0059.9999,S,00000.0001,E", -59.9999 / 60, 0.0001 / 60},
      {"8959.99999,S,00130,E", -(89 + 59.99999 / 60), 1.5},
  };
  for (const auto& c : cases) {
    // The loop variable is a std::string so that the comparison with "GGA" below compares text and
    // not pointers. Both kinds run because each handler reads a position of its own.
    for (const std::string kind : {"GGA", "RMC"}) {
      const std::string line =
          kind == "GGA"
              ? nmea(std::string("GNGGA,123519,") + c.fields + ",1,08,0.9,545.4,M,46.9,M,,")
              : nmea(std::string("GNRMC,123519,A,") + c.fields + ",022.4,084.4,230394,003.1,W");
      Started_parser parser;
      ASSERT_TRUE(parser.ProcessData(line.c_str()));
      const GPSLocationInfo& info = parser.GetLocationInfo();
      // The first two cases expect 0, 0, which a cleared record holds too; the valid bits prove
      // that the position was read.
      ASSERT_EQ(info.validFields & (GPS_VALID_X | GPS_VALID_Y), GPS_VALID_X | GPS_VALID_Y) << line;
      // The tolerance leaves room for a different order of the divisions. It also takes a negative
      // zero, which south or west of 0 may give, as equal to 0.
      EXPECT_NEAR(info.y, c.y, 1e-12) << line;
      EXPECT_NEAR(info.x, c.x, 1e-12) << line;
    }
  }
}

// A GSA line has room for 12 satellites, so a receiver using several systems sends one line for
// each. Lines that follow one another add to one list, empty places are skipped, and a sentence of
// another kind closes the list.
TEST(Nmea_parser, consecutive_gsa_lines_build_one_list_of_satellites_used)
{
  Started_parser parser;
  const std::string gps = nmea("GNGSA,A,3,02,05,09,,,,,,,,,,1.8,1.0,1.5");
  const std::string glonass = nmea("GNGSA,A,3,65,72,,,,,,,,,,,1.8,1.0,1.5");
  parser.ProcessData((gps + glonass).c_str());
  EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{2, 5, 9, 65, 72}));
  // A reference to the live record: it is read again at the end of the test, after further calls,
  // and has to show their values.
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_DOUBLE_EQ(info.pdop, 1.8);
  EXPECT_DOUBLE_EQ(info.hdop, 1.0);
  EXPECT_DOUBLE_EQ(info.vdop, 1.5);
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_PRECISION);
  EXPECT_EQ(info.validFields, GPS_VALID_PDOP | GPS_VALID_HDOP | GPS_VALID_VDOP);

  // Here the RMC serves to end the run, so the next GSA starts a new list and the three GPS
  // satellites are gone from it.
  parser.ProcessData(
      nmea("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W").c_str());
  parser.ProcessData(glonass.c_str());
  EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{65, 72}));
  // The list went from five satellites to two, yet no bit is set: the bits of a GSA follow the
  // precision values alone.
  EXPECT_EQ(parser.GetChangedMask(), 0) << "the same precision values";

  // A value that is no finite number reads as none, as other unreadable
  // ones do: it would change every time it came.
  parser.ProcessData(nmea("GNGSA,A,3,65,72,,,,,,,,,,,nan,1.0,inf").c_str());
  EXPECT_EQ(info.pdop, 0);
  EXPECT_EQ(info.vdop, 0);
  // The same line a second time. Had the NaN been stored, it would compare unequal to itself and
  // set the precision bit for each such line.
  parser.ProcessData(nmea("GNGSA,A,3,65,72,,,,,,,,,,,nan,1.0,inf").c_str());
  EXPECT_EQ(parser.GetChangedMask(), 0);
}

TEST(Nmea_parser, gsa_lines_naming_their_systems_keep_satellites_numbered_alike)
{
  // Since NMEA 4.10 GPS and Galileo both number from 1, and the last field
  // tells the lines apart: GPS 7 and Galileo 7 are two satellites, each
  // used once however often the run repeats.
  Started_parser parser;
  const std::string gps = nmea("GNGSA,A,3,07,09,,,,,,,,,,,1.8,1.0,1.5,1");
  const std::string galileo = nmea("GNGSA,A,3,07,11,,,,,,,,,,,1.8,1.0,1.5,3");
  // The list keeps the order of arrival. Doubles are found by system and number together, so the
  // second round adds nothing while the two 7s both stay. GetSatellitesIDs returns bare numbers,
  // which is why 7 appears twice in it.
  parser.ProcessData((gps + galileo + gps + galileo).c_str());
  EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{7, 9, 7, 11}));
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_DOUBLE_EQ(info.vdop, 1.5);
  // Lines without the field (before 4.10) number their systems apart.
  parser.ProcessData(
      nmea("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W").c_str());
  // With no system field the number alone decides, and the second 7 is the first one again.
  parser.ProcessData((nmea("GNGSA,A,3,07,09,,,,,,,,,,,1.8,1.0,1.5") +
                      nmea("GNGSA,A,3,07,72,,,,,,,,,,,1.8,1.0,1.5"))
                         .c_str());
  EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{7, 9, 72}));

  // A checksum of digits alone, right after the last DOP, names no system:
  // the second line repeats the same satellites.
  parser.ProcessData(
      nmea("GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W").c_str());
  // The sums 06 and 01 consist of decimal digits and differ. Taken for system numbers they would
  // make two systems of the lines and the list 7, 9, 7, 9.
  const std::string first = nmea("GPGSA,A,3,07,09,,,,,,,,,,,1.00,0.78,1.50");
  const std::string second = nmea("GPGSA,A,3,07,09,,,,,,,,,,,1.00,0.80,1.50");
  // Guards the case itself: with other precision values the sum could contain a letter, and the
  // test would no longer cover what it is for.
  ASSERT_EQ(first.substr(first.find('*')), "*06\r\n");
  ASSERT_EQ(second.substr(second.find('*')), "*01\r\n");
  parser.ProcessData((first + second).c_str());
  EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{7, 9}));
}

// Reduces satellites to their numbers in the order given, so that one comparison checks content
// and order.
std::vector<std::int32_t> ids(const std::vector<SGPSSatellite>& satellites)
{
  std::vector<std::int32_t> result;
  for (const SGPSSatellite& satellite : satellites)
    result.push_back(satellite.id);
  return result;
}

// The 11 satellites come as 4, 4 and 3. They are gathered aside and replace the visible list when
// message 3 of 3 arrives, so a reader does not see a partial sky. Of the talkers here "GL" alone
// fills the Glonass list and sets its bit; the others, "GN" and "GA" included, go to the common
// one.
TEST(Nmea_parser, a_gsv_sequence_is_taken_over_with_its_last_message)
{
  struct Case {
    const char* talker;
    GPSTalkerClass filled;
    std::int32_t bit;
  };
  const Case cases[] = {{"GP", GPSTalkerClass::Other, GPS_CHANGED_SATELLITES},
                        {"GL", GPSTalkerClass::Glonass, GPS_CHANGED_GLONASS_SATELLITES},
                        {"GN", GPSTalkerClass::Other, GPS_CHANGED_SATELLITES},
                        {"GA", GPSTalkerClass::Other, GPS_CHANGED_SATELLITES}};
  for (const Case& c : cases) {
    const std::string t = c.talker;
    const std::string messages[] = {
        nmea(t + "GSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"),
        nmea(t + "GSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00"),
        nmea(t + "GSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,"),
    };
    Started_parser parser;
    // The list that must stay empty, to show that a sequence does not reach both classes.
    const GPSTalkerClass other =
        c.filled == GPSTalkerClass::Other ? GPSTalkerClass::Glonass : GPSTalkerClass::Other;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(parser.ProcessData(messages[i].c_str()));
      EXPECT_EQ(parser.GetChangedMask(), i == 2 ? c.bit : 0) << t << " message " << i + 1;
    }
    const GPSSatellitesState& state = parser.GetSatellitesState();
    EXPECT_EQ(ids(state.Satellites(c.filled)),
              (std::vector<std::int32_t>{3, 4, 6, 13, 14, 16, 18, 19, 22, 24, 27}))
        << t;
    EXPECT_TRUE(state.Satellites(other).empty()) << t;
    // Index 5 is satellite 16, from the second message: elevation 57, azimuth 208, signal 39.
    // Angles are stored in radians.
    const SGPSSatellite& sixteen = state.Satellites(c.filled)[5];
    EXPECT_EQ(sixteen.snr, 39);
    EXPECT_DOUBLE_EQ(sixteen.elevation, 57 * 0.0174532925);
    EXPECT_DOUBLE_EQ(sixteen.azimuth, 208 * 0.0174532925);
    // Satellite 27 ends with an empty field right before the checksum. A missing signal reads as 0
    // and does not cost the satellite.
    EXPECT_EQ(state.Satellites(c.filled).back().snr, 0) << "empty signal-to-noise field";
    // A GSV has no time field, so the time of this state comes from the clock.
    EXPECT_EQ(state.timeType, GPS_TIME_CLOCK);
  }
}

// Both kinds of list grow while their sequence or run goes on, and the sender decides when that
// ends. Doubles are dropped as they come and the size has a bound.
TEST(Nmea_parser, endless_runs_of_gsv_or_gsa_lines_do_not_pile_up)
{
  // Message 2 of 3 over and over, as a receiver that loses the first and
  // last ones would send: the sequence is taken over when it ends at last,
  // holding no more satellites than a sequence can.
  Started_parser parser;
  const std::string middle =
      nmea("GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00");
  const std::string gsa = nmea("GPGSA,A,3,02,05,09,12,14,17,20,22,24,26,28,30,1.8,1.0,1.5");
  std::string satellites_in_view;
  std::string satellites_used;
  for (int i = 0; i < 100; ++i) {
    satellites_in_view += middle;
    satellites_used += gsa;
  }
  // 2000 messages of 4 satellites, or 8000 entries if nothing were dropped.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(parser.ProcessData(satellites_in_view.c_str()));
  // The last message ends the sequence although message 1 did not arrive, so what was gathered is
  // taken over without its satellites.
  parser.ProcessData(nmea("GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,").c_str());
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_SATELLITES);
  EXPECT_LE(parser.GetSatellitesState().Satellites(GPSTalkerClass::Other).size(), 256u);
  // Each satellite once, with its first reading.
  EXPECT_EQ(ids(parser.GetSatellitesState().Satellites(GPSTalkerClass::Other)),
            (std::vector<std::int32_t>{14, 16, 18, 19, 22, 24, 27}));
  EXPECT_EQ(parser.GetSatellitesState().Satellites(GPSTalkerClass::Other)[1].snr, 39);

  // A receiver that sends GSA lines alone: one run that never ends.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(parser.ProcessData(satellites_used.c_str()));
  EXPECT_TRUE(parser.IsLastSentenceGSA());
  EXPECT_LE(parser.GetSatellitesIDs().size(), 256u);
  EXPECT_EQ(parser.GetSatellitesIDs(),
            (std::vector<std::int32_t>{2, 5, 9, 12, 14, 17, 20, 22, 24, 26, 28, 30}));
}

// The refusal comes after the kind of the line is known, so it ends the run just as an accepted
// RMC or GGA would. Otherwise the GLONASS line at the end would add to the old list and give 2, 5,
// 9, 65, 72.
TEST(Nmea_parser, a_refused_line_ends_a_run_of_gsa_lines)
{
  // Refused for a position beyond a pole, a date that does not exist, no
  // hemisphere: the GSA lines after it begin a list of their own.
  const std::string gps = nmea("GNGSA,A,3,02,05,09,,,,,,,,,,1.8,1.0,1.5");
  const std::string glonass = nmea("GNGSA,A,3,65,72,,,,,,,,,,,1.8,1.0,1.5");
  for (const char* refused : {"GPRMC,123519,A,9100.000,N,01131.000,E,022.4,084.4,230394,003.1,W",
                              "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310294,003.1,W",
                              "GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"}) {
    wexogps_test::Log_capture log;
    Started_parser parser;
    parser.ProcessData((gps + glonass).c_str());
    ASSERT_TRUE(parser.IsLastSentenceGSA());
    parser.ProcessData(nmea(refused).c_str());
    EXPECT_TRUE(parser.GetSentences().empty()) << refused;
    EXPECT_FALSE(parser.IsLastSentenceGSA()) << refused;
    parser.ProcessData(glonass.c_str());
    EXPECT_EQ(parser.GetSatellitesIDs(), (std::vector<std::int32_t>{65, 72})) << refused;
  }
}

// Satellite angles may carry a sign, unlike latitude and longitude, where it makes the parser
// refuse the sentence. The value is converted as it stands: an azimuth of -20 is not turned into
// 340.
TEST(Nmea_parser, a_satellite_below_the_horizon_has_a_negative_elevation)
{
  Started_parser parser;
  parser.ProcessData(nmea("GPGSV,1,1,02,03,-05,111,00,04,15,-20,00").c_str());
  const std::vector<SGPSSatellite>& satellites =
      parser.GetSatellitesState().Satellites(GPSTalkerClass::Other);
  ASSERT_EQ(ids(satellites), (std::vector<std::int32_t>{3, 4}));
  EXPECT_DOUBLE_EQ(satellites[0].elevation, -5 * 0.0174532925);
  EXPECT_DOUBLE_EQ(satellites[1].azimuth, -20 * 0.0174532925);
}

// A satellite is four fields in a row, so after an unreadable one the place of the rest is in
// doubt. Those before it are kept, those after it are dropped even if readable, such as 06 in the
// first case. The message still counts as the end of its sequence, and the last case is the same
// without a bad field.
TEST(Nmea_parser, a_satellite_that_cannot_be_read_ends_its_message)
{
  struct Case {
    const char* body;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"GPGSV,1,1,04,03,03,111,00,,15,270,00,06,01,010,00", {3}},
      // Longer than a satellite field: never read as a number.
      {"GPGSV,1,1,04,03,03,111,00,12345678901,15,270,00,06,01,010,00", {3}},
      {"GPGSV,1,1,04,03,03,111,00,04,15,1234567890,00,06,01,010,00", {3}},
      {"GPGSV,1,1,02,03,03,111,00,04,15,270,00", {3, 4}},
  };
  for (const Case& c : cases) {
    Started_parser parser;
    parser.ProcessData(nmea(c.body).c_str());
    EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_SATELLITES) << c.body;
    EXPECT_EQ(ids(parser.GetSatellitesState().Satellites(GPSTalkerClass::Other)), c.expected)
        << c.body;
  }
}

// A field that does not fit is not cut and read as a smaller number; the record stays as it was.
// In contrast to a value out of range, the line itself still counts as a sentence.
TEST(Nmea_parser, a_field_longer_than_its_buffer_is_not_read)
{
  Started_parser parser;
  parser.ProcessData(example_gga.c_str());
  const GPSLocationInfo before = parser.GetLocationInfo();
  // A geoid separation of 300 digits: cut to 255 it would read as 1e254.
  const std::string long_field(300, '1');
  const std::string line =
      nmea("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M," + long_field + ",M,,");
  ASSERT_TRUE(parser.ProcessData(line.c_str()));
  EXPECT_TRUE(same_location(parser.GetLocationInfo(), before));
  EXPECT_EQ(parser.GetSentences().size(), 1u) << "still a GGA line";
}

// The speed comes from the knots field: 5.5 knots are about 6.33 miles per hour. The 10.2 in the
// sentence is the same speed in kilometres per hour.
TEST(Nmea_parser, vtg_gives_courses_in_radians_and_speed_in_miles_per_hour)
{
  Started_parser parser;
  parser.ProcessData("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n");
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_DOUBLE_EQ(info.course, 54.7 * 0.0174532925);
  EXPECT_DOUBLE_EQ(info.magneticCourse, 34.4 * 0.0174532925);
  EXPECT_DOUBLE_EQ(info.speed, 5.5 * 1.1507794480235425);
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_VELOCITY);
  EXPECT_EQ(info.validFields, GPS_VALID_COURSE | GPS_VALID_MAGNETIC_COURSE | GPS_VALID_SPEED);

  // Course and speed repeat the stored values, so the velocity bit comes from the magnetic course
  // alone, which falls to 0 when its field is empty.
  parser.ProcessData(nmea("GPVTG,054.7,T,,M,005.5,N,010.2,K").c_str());
  EXPECT_EQ(parser.GetLocationInfo().magneticCourse, 0);
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_VELOCITY);
}

TEST(Nmea_parser, unfinished_text_is_carried_over_up_to_512_characters)
{
  // 600 characters without a line feed: the last 512 are kept. They begin
  // with a sentence, so the line the next line feed completes is accepted
  // only when exactly those 512 were kept.
  std::string sentence = example_gga.substr(0, example_gga.size() - 2);
  // The example has 65 characters without its line end, so 447 spaces fill it up to 512. They
  // follow the checksum, and the expected sentence shows that they are dropped from the end of the
  // line.
  sentence += std::string(512 - sentence.size(), ' ');
  // With 511 characters kept the "$" would be lost; with 513 the line would begin with "x". In
  // both cases it would be rejected.
  const std::string chunk = std::string(88, 'x') + sentence;
  ASSERT_EQ(chunk.size(), 600u);
  Started_parser parser;
  ASSERT_TRUE(parser.ProcessData(chunk.c_str()));
  EXPECT_TRUE(parser.GetSentences().empty());
  ASSERT_TRUE(parser.ProcessData("\r\n"));
  EXPECT_EQ(parser.GetSentences(),
            std::vector<std::string>{example_gga.substr(0, example_gga.size() - 2)});

  // A chunk that ends with a line feed leaves nothing behind.
  parser.ProcessData("garbage\n");
  parser.ProcessData("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n");
  EXPECT_EQ(parser.GetSentences().size(), 1u);
  // Stop drops what was unfinished.
  parser.ProcessData("$GPVTG,054.7,T,");
  parser.Stop();
  parser.Start();
  parser.ProcessData("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n");
  EXPECT_EQ(parser.GetSentences().size(), 1u);
}

// strtod takes the decimal point from LC_NUMERIC. Under a locale with a comma it would stop at the
// point and read 545.4 as 545, so the parser has to read numbers independently of the program's
// locale.
TEST(Nmea_parser, numbers_read_the_same_under_a_decimal_comma_locale)
{
  // Kept as a string because a later setlocale call may overwrite the text the pointer refers to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // Without the locale the test would run under the old one and prove nothing, so it fails
  // instead.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "package locales-all";
  {
    Started_parser parser;
    parser.ProcessData(example_gga.c_str());
    // EXPECT and not ASSERT: a failed ASSERT leaves the function at once, and the locale would
    // stay changed for the tests after this one.
    EXPECT_DOUBLE_EQ(parser.GetLocationInfo().altitude, 545.4);
    EXPECT_DOUBLE_EQ(parser.GetLocationInfo().y, 48.1173);
  }
  std::setlocale(LC_NUMERIC, before.c_str());
}

// A parser whose line buffer cannot grow once armed.
class Starved_parser : public Started_parser {
public:
  // Off at first, so that the parser can start and take its first chunk with normal memory.
  bool starve = false;

protected:
  // The parser gets its line buffer through this virtual method; throwing from it stands for
  // memory running out in the middle of a chunk.
  char* AllocateLineBuffer(std::size_t size) override
  {
    if (starve)
      throw std::bad_alloc();
    return Started_parser::AllocateLineBuffer(size);
  }
};

// Running out of memory is the one failure here that makes ProcessData return false. It must not
// escape as an exception, and the parser must be usable afterwards without Stop and Start.
TEST(Nmea_parser, a_line_buffer_that_cannot_grow_breaks_off_the_chunk)
{
  wexogps_test::Log_capture log;
  Starved_parser parser;
  ASSERT_TRUE(parser.ProcessData("$GPGGA,1235"));
  parser.starve = true;
  // 409 characters, long enough that the line buffer has to grow and the armed allocation is
  // reached.
  const std::string long_line = "$GPTXT," + std::string(400, 'a') + "\r\n";
  EXPECT_FALSE(parser.ProcessData(long_line.c_str()));
  EXPECT_EQ(parser.GetStatus(), GPS_STATUS_PARSE_ERROR);
  // Set although the chunk gave no sentence, in contrast to rejected lines, which leave it clear.
  EXPECT_TRUE(parser.HasNewSentences());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Parser error\n"});
  // The carry-over kept its content: the interrupted line can still end.
  parser.starve = false;
  // The first call took 11 characters, "$GPGGA,1235", and this goes on with the twelfth. The line
  // passes its checksum only if nothing of the failed chunk was added to the carry-over.
  ASSERT_TRUE(parser.ProcessData(example_gga.substr(11).c_str()));
  EXPECT_EQ(parser.GetSentences().size(), 1u);
  EXPECT_EQ(parser.GetStatus(), GPS_STATUS_OK);
}

// Start, not Stop, is what must leave a cleared record behind. Start requires a stopped parser;
// ProcessData and Stop require a started one.
TEST(Nmea_parser, start_clears_the_record_and_calls_out_of_order_break_the_contract)
{
  Started_parser parser;
  parser.ProcessData(example_gga.c_str());
  parser.Stop();
  parser.Start();
  const GPSLocationInfo& info = parser.GetLocationInfo();
  EXPECT_EQ(info.validFields, 0);
  EXPECT_EQ(info.x, 0);
  EXPECT_EQ(info.timeType, GPS_TIME_CLOCK);
  // A new record takes its time from the clock; two seconds allow for the clock moving on between
  // the calls.
  EXPECT_LE(std::llabs(info.time - PlatformGetCurrentTime()), 2);

  // EXPECT_DEATH runs its statement in a child process, so this parser is intact for the next
  // check. The text is a regular expression matched against the assertion's message.
  EXPECT_DEATH(parser.Start(), "!m_bStarted");
  // The optional spaces accept the condition whether or not the assertion prints it with spaces
  // around the operator.
  EXPECT_DEATH(parser.ProcessData(nullptr), "\\(lpcszString\\) ?!= ?NULL");
  // The plain class, since Started_parser is already started when it is constructed. The empty
  // string is a valid argument, which leaves the missing Start as the reason to fail.
  CNMEAParser stopped;
  EXPECT_DEATH(stopped.ProcessData(""), "m_bStarted");
  EXPECT_DEATH(stopped.Stop(), "m_bStarted");
}

} // namespace
