// The network name tables: exact matches both ways, the first row for
// anything a table does not list, and one log line per unknown name.
#include "geodatabase/network_names.h"

#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Table = Network_name_table;

TEST(Network_names, every_row_reads_back_and_unknowns_take_the_first_row)
{
  // The order of rows matters: the front one must be the table's own first row, because the checks
  // for unlisted codes below expect its name.
  struct Case {
    Table table;
    std::vector<std::pair<std::int32_t, std::string>> rows;
  };
  const Case cases[] = {
      {Table::unit,
       {{0, "Unknown"},
        {1, "Feet"},
        {2, "Miles"},
        {3, "Meters"},
        {4, "Kilometers"},
        {5, "NauticalMiles"},
        {6, "DecimalDegrees"},
        {7, "Minutes"},
        {8, "Hours"}}},
      {Table::length_unit,
       {{0, "wexoTNUUnknown"},
        {1, "wexoTNUFeet"},
        {2, "wexoTNUMiles"},
        {3, "wexoTNUMeters"},
        {4, "wexoTNUKilometers"},
        {5, "wexoTNUNauticalMiles"},
        {6, "wexoTNUDecimalDegrees"}}},
      {Table::usage_type,
       {{0, "wexoTNUTCost"},
        {1, "wexoTNUTRestriction"},
        {2, "wexoTNUTDescriptor"},
        {3, "wexoTNUTHierarchy"}}},
      {Table::data_type, {{1, "wexoTNDTBoolean"}, {2, "wexoTNDTInteger"}, {4, "wexoTNDTDouble"}}},
      {Table::edge_direction, {{0, "wexoNEDAlongDigitized"}, {1, "wexoNEDAgainstDigitized"}}},
      {Table::element_type, {{0, "wexoNETJunction"}, {1, "wexoNETEdge"}, {2, "wexoNETTurn"}}},
      {Table::parameter_usage_type, {{0, "wexoTNPUTGeneral"}, {1, "wexoTNPUTRestriction"}}},
  };
  for (const Case& c : cases) {
    // A failure inside the loop then shows the table's enum number, as the shared EXPECT lines
    // don't tell which table was being read.
    SCOPED_TRACE(static_cast<int>(c.table));
    for (const auto& row : c.rows) {
      EXPECT_EQ(row.second, network_name_of(c.table, row.first));
      EXPECT_EQ(row.first, network_code_of(c.table, row.second));
    }
    EXPECT_EQ(c.rows.front().second, network_name_of(c.table, 99));
    EXPECT_EQ(c.rows.front().second, network_name_of(c.table, -1));
  }
  // Data types have no code 3; their variant types follow the rows.
  EXPECT_STREQ("wexoTNDTBoolean", network_name_of(Table::data_type, 3));
  // An unlisted code takes the first row's variant type too, so 3 gives the same 11 as code 1.
  EXPECT_EQ(11, network_data_type_variant(3));
  EXPECT_EQ(11, network_data_type_variant(1));
  EXPECT_EQ(3, network_data_type_variant(2));
  EXPECT_EQ(5, network_data_type_variant(4));
  // Code 7 is "Minutes" in the unit table but unlisted here, so the lookup has to stay within the
  // table it is given.
  EXPECT_STREQ("wexoTNUTCost", network_name_of(Table::usage_type, 7));
}

TEST(Network_names, names_match_exactly_and_an_unknown_one_is_logged_once)
{
  std::vector<std::string> lines;
  // The hook holds a reference to the local vector, so it must be removed before the test returns.
  Platform::set_log_hook([&lines](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
  });
  EXPECT_EQ(0, network_code_of(Table::unit, "feet"));
  EXPECT_EQ(0, network_code_of(Table::unit, "Feet "));
  // The explicit length keeps the zero byte in the name; a comparison that stopped there would see
  // "Feet" and return 1.
  EXPECT_EQ(0, network_code_of(Table::unit, std::string("Feet\0", 5)));
  // The fallback is the first row's code, which is 1 in this table, not 0.
  EXPECT_EQ(1, network_code_of(Table::data_type, "wexoTNDTdouble"));
  EXPECT_EQ(0, network_code_of(Table::unit, "feet"));
  // Cleared ahead of the ASSERT, which leaves the test at once when it fails.
  Platform::set_log_hook(nullptr);
  ASSERT_EQ(4u, lines.size()) << "the repeated name is logged once";
  EXPECT_EQ("Ostrel: unknown network name \"feet\" (table 0) read as \"Unknown\"", lines[0]);
  // Five lookups leave four lines, since the second "feet" adds none, so this name comes last at
  // index 3.
  EXPECT_NE(std::string::npos, lines[3].find("\"wexoTNDTdouble\" (table 3)"));
}
