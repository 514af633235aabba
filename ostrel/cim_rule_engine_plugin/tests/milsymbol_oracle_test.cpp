// The engines' modifier keys against an independent reading of the same
// identifiers: milsymbol's metadata (tests/data/milsymbol_metadata.csv,
// written by tests/support/milsymbol_oracle/milsymbol_oracle.mjs from
// tests/data/military_identifiers.txt) mapped onto the keys each appendix
// draws, in the engines' layer order, and onto the reduced affiliation.
// Where the two readings differ on purpose the case says why.
#include "support/engine_fixture.h"

#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace engine_test;
using Keys = std::vector<std::string>;

std::map<std::string, std::string> read_row(const std::vector<std::string>& columns,
                                            const std::string& line)
{
  std::map<std::string, std::string> row;
  std::istringstream fields(line);
  std::string field;
  for (const auto& column : columns) {
    std::getline(fields, field, ',');
    row[column] = field;
  }
  return row;
}

std::vector<std::map<std::string, std::string>> oracle_rows()
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/milsymbol_metadata.csv");
  std::string line;
  std::getline(file, line);
  std::vector<std::string> columns;
  std::istringstream header(line);
  for (std::string column; std::getline(header, column, ',');)
    columns.push_back(column);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(file, line))
    if (!line.empty())
      rows.push_back(read_row(columns, line));
  return rows;
}

// The standards' names of positions 11 and 12 (mobility) and 12 (echelon).
const std::map<std::string, std::string> mobility_codes = {
    {"Wheeled limited cross country", "MO"},
    {"Cross country", "MP"},
    {"Tracked", "MQ"},
    {"Wheeled and tracked combination", "MR"},
    {"Towed", "MS"},
    {"Rail", "MT"},
    {"Over snow (prime mover)", "MU"},
    {"Sled", "MV"},
    {"Pack animals", "MW"},
    {"Barge", "MX"},
    {"Amphibious", "MY"},
    {"Short towed array", "NS"},
    {"Long towed Array", "NL"}};
const std::map<std::string, std::string> echelon_keys = {{"Team/Crew", "SA"},
                                                         {"Squad", "SB"},
                                                         {"Section", "SC-"},
                                                         {"Platoon/detachment", "SD-"},
                                                         {"Company/battery/troop", "SE-"},
                                                         {"Battalion/squadron", "SFF"},
                                                         {"Regiment/group", "SG"},
                                                         {"Brigade", "SH"},
                                                         {"Division", "SI"},
                                                         {"Corps/MEF", "SJ"},
                                                         {"Army", "SK"},
                                                         {"Army Group/front", "SL"},
                                                         {"Region/Theater", "SM"},
                                                         {"Command", "SN"}};
const std::map<std::string, std::string> condition_letters = {
    {"FullyCapable", "C"}, {"Damaged", "D"}, {"Destroyed", "X"}, {"FullToCapacity", "F"}};
const std::map<std::string, char> affiliation_letters = {
    {"Friend", 'F'}, {"Hostile", 'H'}, {"Neutral", 'N'}, {"Unknown", 'U'}};

TEST(Milsymbol_oracle, modifier_keys_and_frames_agree_with_the_independent_reading)
{
  const auto rows = oracle_rows();
  ASSERT_GE(rows.size(), 300u);
  Engine_over_file over("mil2525c");
  plugin::Military_rule_engine base;
  int compared = 0;
  for (const auto& row : rows) {
    const std::string sidc = row.at("sidc");
    SCOPED_TRACE(sidc);
    const char scheme = sidc[0];
    const char identity = sidc[1];
    // Joker and faker are friendly exercise identities to the oracle; the
    // engines frame them as hostile (the standards draw them in the
    // hostile frame), so their headquarters and installation keys end in H.
    const bool exercise_hostile = identity == 'J' || identity == 'K';
    const char oracle_frame = affiliation_letters.at(row.at("affiliation"));
    const char frame = base.replace_second_character(identity);
    if (!exercise_hostile) {
      EXPECT_EQ(frame, oracle_frame);
    }

    Keys expected;
    const auto yes = [&](const char* column) { return row.at(column) == "true"; };
    const bool framed = scheme == 'S' || scheme == 'O';
    // Graphics and weather have no frame layer.
    const bool with_frame = framed || scheme == 'I' || scheme == 'E';
    if (with_frame && yes("joker"))
      expected.emplace_back("JOKER");
    if (with_frame && yes("faker"))
      expected.emplace_back("FAKER");
    if ((framed || scheme == 'I') && !row.at("condition").empty())
      expected.push_back("S" + condition_letters.at(row.at("condition")));
    if (framed && yes("feintDummy"))
      expected.emplace_back("SF-");
    if (framed && yes("taskForce"))
      expected.emplace_back("SE");
    if (framed && yes("headquarters"))
      expected.push_back(std::string("HQ_") + frame);
    if ((framed || scheme == 'E') && !row.at("mobility").empty())
      expected.push_back("S" + mobility_codes.at(row.at("mobility")));
    if ((framed || scheme == 'E') && yes("installation"))
      expected.push_back(std::string("SINSTALL") + frame);
    if (scheme == 'E' && expected.size() >= 2 && expected[expected.size() - 2][1] == 'M')
      std::swap(expected[expected.size() - 2], expected.back()); // installation before mobility
    if (!row.at("echelon").empty() && (framed || scheme == 'G'))
      expected.push_back(echelon_keys.at(row.at("echelon")) + (scheme == 'G' ? "/L" : ""));

    auto keys = over.engine().get_symbol_names(sic(sidc));
    ASSERT_FALSE(keys.empty());
    keys.erase(keys.begin()); // the central icon
    // The oracle does not flag exercise identities; their frame key is
    // checked by the engines' own tests.
    keys.erase(std::remove(keys.begin(), keys.end(), "EX_F"), keys.end());
    EXPECT_EQ(keys, expected);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(rows.size()));
}

} // namespace
