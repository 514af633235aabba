// Zone names to switch codes: the list order, exact comparison, and the
// table names with their first-match order and the names that lead outside
// the list.
#include "geodatabase/time_zone_names.h"

#include <gtest/gtest.h>

#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

struct Name_case {
  const char* name;
  std::int32_t code;
};

TEST(Time_zone_names, tz_names_match_the_whole_string_exactly)
{
  const Name_case cases[] = {
      {"Africa/Algiers", 1},
      {"America/New_York", 263},
      {"America/Caracas", 407},
      {"Europe/London", 187},
      {"Australia/Lord_Howe", 149},
      {"Asia/Kolkata", 92},
      {"WET", 189},
      {"PST8PDT", 262},
      {"america/new_york", 0},
      {" America/New_York", 0},
      {"America/New_York ", 0},
      {"America/New_Yor", 0},
      {"", 0},
      // Older names and fixed offsets are not in the list.
      {"Asia/Calcutta", 0},
      {"Etc/GMT+12", 0},
      {"Eastern Standard Time", 0},
  };
  for (const Name_case& c : cases) {
    EXPECT_EQ(c.code, tz_name_to_switch_code(c.name)) << '"' << c.name << '"';
  }
  // A name with an embedded zero byte is not its prefix.
  EXPECT_EQ(0, tz_name_to_switch_code(std::string("Asia/Kolkata\0x", 14)));
}

TEST(Time_zone_names, table_names_lead_to_their_zones)
{
  const Name_case cases[] = {
      {"Eastern Standard Time", 263},
      {"Pacific Standard Time", 269},
      {"W. Europe Standard Time", 209},
      {"AUS Eastern Standard Time", 147},
      // Whole strings: a longer name that starts with another is its own key.
      {"Pacific Standard Time (Mexico)", 331},
      {"Mountain Standard Time", 268},
      {"Mountain Standard Time (Mexico)", 326},
      {"Central Standard Time", 264},
      {"Central Standard Time (Mexico)", 324},
      {"Samoa Standard Time", 177},
      {"Dateline Standard Time", 1001},
      // Only the table's names are keys.
      {"America/New_York", 0},
      {"eastern standard time", 0},
      {"Eastern Standard Time ", 0},
      {"", 0},
  };
  for (const Name_case& c : cases) {
    EXPECT_EQ(c.code, zone_table_name_to_switch_code(c.name)) << '"' << c.name << '"';
  }
}

// The table names whose zones are not in the list: older names resolve to
// the listed zone, fixed offsets to codes of their own past the list, so
// that no row of a network's table stays unconverted.
TEST(Time_zone_names, table_names_outside_the_list_resolve)
{
  const Name_case cases[] = {
      {"US Eastern Standard Time", 280}, // America/Indianapolis
      {"Argentina Standard Time", 362},  // America/Buenos_Aires
      {"India Standard Time", 92},       // Asia/Calcutta
      {"Nepal Standard Time", 119},      // Asia/Katmandu
      {"Dateline Standard Time", 1001},  // Etc/GMT+12
      {"UTC-11", 1002},                  // Etc/GMT+11
      {"UTC-02", 1003},                  // Etc/GMT+2
      {"UTC", 1004},                     // Etc/GMT
      {"UTC+12", 1005},                  // Etc/GMT-12
  };
  for (const Name_case& c : cases) {
    EXPECT_EQ(c.code, zone_table_name_to_switch_code(c.name)) << '"' << c.name << '"';
  }
}

} // namespace
