// The generated rules against an independent reader of the same tz database
// release: data/zone_offsets.csv.gz holds, for every zone, Python zoneinfo's
// answer (read from the system's compiled tz files) at both sides of every
// change from 1970 to 2100 and at 2,000 random instants per zone. Every row
// must match exactly, both from the entry point and from the periods and
// rule sets alone; instants past the 32-bit range are asked through the
// 64-bit entry.
//
// The compiled files hold each local time's total offset and a summer-time
// flag, not its split into standard offset and saving; zoneinfo works the
// saving out once per local-time type, against the standard time next to
// the type's first use. In five zones a type first appears where the
// standard offset changed together with the start of summer time, and every
// later use of it inherits that split. Their rows must give the same total
// offset and exactly the split the zone's rules give, listed here.
#include "geodatabase/time_zone_rules.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

const char fixture[] = GAVLIN_TEST_DATA_DIR "/zone_offsets.csv.gz";

struct Split_difference {
  std::int32_t code;
  std::int32_t oracle_standard, oracle_saving;
  std::int32_t rules_standard, rules_saving;
};

constexpr Split_difference split_differences[] = {
    {151, -37800, 3600, -36000, 1800}, // Pacific/Rarotonga 1978-1991: -10:30 became -10
    {203, -7200, 7200, -3600, 3600},   // America/Scoresbysund 1981: -2 became -1
    {283, -21600, 7200, -18000, 3600}, // America/Indiana/Tell_City 1970: -6 became -5
    {317, -28800, 7200, -25200, 3600}, // America/Inuvik from 1979: -8 became -7
    {329, -25200, 7200, -21600, 3600}, // America/Bahia_Banderas 2010-2022: -7 became -6
};

// The oracle's row as the zone's rules split it.
void apply_split_differences(long long code, long long& standard, long long& saving)
{
  for (const Split_difference& d : split_differences) {
    if (d.code == code && d.oracle_standard == standard && d.oracle_saving == saving) {
      standard = d.rules_standard;
      saving = d.rules_saving;
    }
  }
}

TEST(Time_zone_oracle, every_row_matches_the_generated_rules)
{
  gzFile file = gzopen(fixture, "rb");
  ASSERT_NE(nullptr, file) << fixture;
  char line[256];
  ASSERT_NE(nullptr, gzgets(file, line, sizeof line));
  // "# tzdata 2025b, ...": the fixture and the tables come from one release.
  const std::string header(line);
  EXPECT_EQ(0u, header.find(std::string("# tzdata ") + time_zone_rules_version() + ",")) << header;
  ASSERT_NE(nullptr, gzgets(file, line, sizeof line)); // column names

  long rows = 0;
  long mismatches = 0;
  std::ostringstream first_mismatches;
  while (gzgets(file, line, sizeof line) != nullptr) {
    long long code = 0, instant = 0, standard = 0, saving = 0;
    if (std::sscanf(line, "%lld,%lld,%lld,%lld", &code, &instant, &standard, &saving) != 4) {
      ADD_FAILURE() << "unreadable row: " << line;
      break;
    }
    ++rows;
    apply_split_differences(code, standard, saving);
    // The year records answer most instants; the periods and rule sets
    // they are made from must give the same everywhere.
    std::int32_t helper_standard = 12345;
    std::int32_t helper_saving = 12345;
    get_offset_helper(static_cast<std::int32_t>(code), instant, helper_saving, helper_standard);
    std::int32_t got_standard = helper_standard;
    std::int32_t got_saving = helper_saving;
    if (instant >= std::numeric_limits<std::int32_t>::min() &&
        instant <= std::numeric_limits<std::int32_t>::max()) {
      got_standard = 12345;
      got_saving = 12345;
      get_offset_for_tz(static_cast<std::int32_t>(code), static_cast<std::int32_t>(instant),
                        got_standard, got_saving);
    }
    if (got_standard != standard || got_saving != saving || helper_standard != standard ||
        helper_saving != saving) {
      if (++mismatches <= 30) {
        first_mismatches << "  code " << code << " at " << instant << ": expected (" << standard
                         << ", " << saving << "), got (" << got_standard << ", " << got_saving
                         << "), from the rules (" << helper_standard << ", " << helper_saving
                         << ")\n";
      }
    }
  }
  gzclose(file);
  // Every transition of every zone and 100 random instants per zone.
  EXPECT_GT(rows, 100000);
  EXPECT_EQ(0, mismatches) << "of " << rows << " rows, first ones:\n" << first_mismatches.str();
}

} // namespace
