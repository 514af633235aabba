// The conversion type tables: the ordinals, the rows of each standard as
// counted and keyed in the standards' lists, names compared whole and with
// case, and fills that never replace an entry.
#include "cim_rule_engine_plugin/gct_tables.h"
#include "cim_rule_engine_plugin/military_rule_engine.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;

TEST(Gct_tables, twenty_six_ordinals_from_point_to_u_or_t_shape)
{
  plugin::Military_rule_engine engine;
  engine.populate_gct_("anything");
  const auto& ordinals = engine.gct_ordinals();
  ASSERT_EQ(ordinals.size(), 26u);
  std::set<int> numbers;
  for (const auto& entry : ordinals)
    numbers.insert(entry.second);
  EXPECT_EQ(numbers.size(), 26u);
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 25);
  const std::pair<const char*, int> some[] = {
      {"GCT_Point", 0},           {"GCT_Polyline", 1},       {"GCT_Polygon", 2},
      {"GCT_Indeterminate", 3},   {"GCT_Circular", 8},       {"GCT_Hook", 13},
      {"GCT_Rectangular1Pt", 20}, {"GCT_TwoLine3Or4Pt", 24}, {"GCT_UOrTShape", 25}};
  for (const auto& entry : some)
    EXPECT_EQ(ordinals.at(entry.first), entry.second) << entry.first;
  // Other names fill no rows.
  EXPECT_TRUE(engine.line_gct_table().empty());
  EXPECT_TRUE(engine.area_gct_table().empty());
}

TEST(Gct_tables, rows_per_standard_by_exact_file_name)
{
  const struct {
    const char* name;
    std::size_t lines;
    std::size_t areas;
  } cases[] = {{"mil2525c", 64, 32}, {"app6b", 75, 2},    {"MIL2525C", 0, 0},
               {"App6b", 0, 0},      {"mil2525c ", 0, 0}, {"", 0, 0}};
  for (const auto& c : cases) {
    plugin::Military_rule_engine engine;
    engine.populate_gct_(c.name);
    EXPECT_EQ(engine.line_gct_table().size(), c.lines) << c.name;
    EXPECT_EQ(engine.area_gct_table().size(), c.areas) << c.name;
    // Every key is positions 3 to 10 of an identifier, and listed once.
    EXPECT_EQ(plugin::gct_line_rows(c.name).size(), c.lines) << c.name;
    for (const auto& row : plugin::gct_line_rows(c.name))
      EXPECT_EQ(std::string(row.key).size(), 8u) << row.key;
    EXPECT_EQ(engine.gct_ordinals().size(), 26u);
  }
}

TEST(Gct_tables, rows_keep_their_standard_and_status)
{
  plugin::Military_rule_engine mil;
  mil.populate_gct_("mil2525c");
  plugin::Military_rule_engine app;
  app.populate_gct_("app6b");
  const struct {
    const plugin::Military_rule_engine& engine;
    bool line;
    const char* key;
    const char* type; // empty: absent
  } cases[] = {
      {mil, true, "GPOLKA--", "GCT_Arrow"},
      {mil, true, "GAOLKA--", ""}, // a planned graphic is not the present one's row
      {mil, true, "CPMOLDF-", ""}, // the other standard's row
      {mil, true, "TPUS----", "GCT_TwoLine3Or4Pt"},
      {mil, true, "GPPD----", "GCT_OpenTriangle"},
      {mil, false, "FPATR---", "GCT_Rectangular1Pt"},
      {mil, false, "FPACAC--", "GCT_Circular"},
      {mil, false, "FPACAR--", "GCT_Rectangular"},
      {app, true, "CPMOLDF-", "GCT_Arrow"},
      {app, true, "CAMOLDY-", "GCT_Arrow"}, // APP-6(B) lists some anticipated graphics
      {app, true, "CPMOLDY-", ""},
      {app, true, "TPGLT---", "GCT_Hook"},
      {app, true, "CPMSLR--", "GCT_FreehandLine"},
      {app, true, "GPOLKA--", ""},
      {app, false, "CPFATA--", "GCT_Rectangular"},
      {app, false, "FPATR---", ""},
  };
  for (const auto& c : cases) {
    const auto& table = c.line ? c.engine.line_gct_table() : c.engine.area_gct_table();
    const auto found = table.find(c.key);
    EXPECT_EQ(found == table.end() ? std::string() : found->second, c.type) << c.key;
  }
}

TEST(Gct_tables, a_fill_never_replaces_an_entry)
{
  std::map<std::string, std::int32_t> ordinals{{"GCT_Arrow", 99}};
  std::map<std::string, std::string> lines{{"GPOLKA--", "GCT_Mine"}};
  std::map<std::string, std::string> areas;
  plugin::fill_gct_tables("mil2525c", ordinals, lines, areas);
  plugin::fill_gct_tables("app6b", ordinals, lines, areas);
  EXPECT_EQ(ordinals.at("GCT_Arrow"), 99);
  EXPECT_EQ(lines.at("GPOLKA--"), "GCT_Mine");
  EXPECT_EQ(ordinals.size(), 26u);
  EXPECT_EQ(lines.size(), 64u + 75u); // the two standards share no key
  EXPECT_EQ(areas.size(), 32u + 2u);
}

} // namespace
