// The signpost cache over real geodatabase tables beside the generated
// town: which sign applies at each record of a leg, the texts of the
// matched signs, how often the tables are read, and the rows the cache
// must survive (ids 0, negative and huge sequence positions, an empty
// streets table).
#include "traversal_fixture.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "signposts.h"

#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace route_test {
namespace {

using trevan::Signpost_cache;

// Tests fill this by position, so the member order is part of every case table: {7, 1, 5, 0, 1} is
// sign 7, sequence 1, street 5, run from 0 to 1. A sixth value, as in {7, 1, 5, 0, 1, 987654},
// names another edge table.
struct Sign_edge {
  long long signpost_id;
  long long sequence;
  long long fid;
  double from;
  double to;
  std::optional<long long> fcid = std::nullopt; // the streets table's id when unset
};

// A street of the route, traversed between the two positions.
struct Part {
  // A from greater than to means the street is run against its digitized direction, as in {5, 1,
  // 0}. With the defaults, {4} is the whole of street 4.
  long long fid;
  double from = 0.0;
  double to = 1.0;
};

// The resident set of this process, from the kernel's status file.
long long resident_kib()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  // The value stands after the "VmRSS:" tag; stoll skips the blanks before the number and stops at
  // the unit behind it.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stoll(line.substr(6));
  // Without that line both readings of a test are 0, so their difference stays under the limit.
  return 0;
}

// Both ends are included, so streets_from(4, 8) gives five parts and, without a leading junction,
// record r holds street 4 + r. The expected record indexes in the tests rest on this.
std::vector<Part> streets_from(long long first, long long last)
{
  std::vector<Part> parts;
  for (long long k = first; k <= last; ++k)
    parts.push_back({k});
  return parts;
}

class Signposts_test : public Traversal_results {
protected:
  // The base set-up comes first because the tables go into its database. Both signpost tables are
  // created before the network whose definition names them is opened.
  void SetUp() override
  {
    Traversal_results::SetUp();
    gdb::Table_definition streets_rows;
    streets_rows.set_name(streets_table_name_);
    // Text fields get a length of 50, the others 0. Fields are nullable, so a test may insert a
    // sign row that leaves texts out.
    const auto add = [](gdb::Table_definition& definition, const char* name, gdb::Value_type type) {
      definition.add_field(gdb::Field_definition(name, type, gdb::Field_definition::nullable,
                                                 type == gdb::Value_type::text ? 50 : 0),
                           gdb::Create_option::fail_existing);
    };
    // The id column is added directly, not through the helper, because it takes no nullable flag.
    streets_rows.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                           gdb::Create_option::fail_existing);
    add(streets_rows, "SignpostID", gdb::Value_type::int64);
    // A 32-bit column: 2147483647, used in the bad-row case, is the largest sequence it can hold.
    add(streets_rows, "Sequence", gdb::Value_type::int32);
    add(streets_rows, "EdgeFCID", gdb::Value_type::int64);
    add(streets_rows, "EdgeFID", gdb::Value_type::int64);
    add(streets_rows, "EdgeFrmPos", gdb::Value_type::float64);
    add(streets_rows, "EdgeToPos", gdb::Value_type::float64);
    streets_table_ =
        gdb::Details::Table_schema::create(db_, streets_rows, gdb::Create_option::fail_existing);

    gdb::Table_definition signs = storage_test::feature_class("Signposts", false);
    // The list is read here, not at construction, so a derived fixture that changes it in its
    // constructor gets a table with its own fields.
    for (const std::string& name : sign_fields_)
      add(signs, name.c_str(), gdb::Value_type::text);
    signs_table_ =
        gdb::Details::Table_schema::create(db_, signs, gdb::Create_option::fail_existing);

    network_ = open_town(signs_town("Town_signs"));
    // The table id is known once the network is open, so add_edges can run only after set-up.
    streets_fcid_ = network_->get_table_id_for_source(streets);
  }
  // The town over the tables, with the signpost tables above.
  Definition signs_town(const std::string& name, const std::string& length_attribute = "") const
  {
    Definition definition = renamed_town();
    definition.set_name(name);
    // The directions are a copy; changing them has no effect on the definition until
    // set_directions puts them back.
    Definition::Directions directions = definition.get_directions();
    directions.signpost_feature_class_name = feature_class_name_;
    directions.signpost_streets_table_name = streets_table_name_;
    directions.length_attribute_name = length_attribute;
    definition.set_directions(directions);
    return definition;
  }
  void TearDown() override
  {
    // The leg, the network and the tables are let go before the base class tears down the database
    // they were built over.
    traversal_.reset();
    network_.reset();
    streets_table_.reset();
    signs_table_.reset();
    Traversal_results::TearDown();
  }

  // Rows are inserted in list order, which the case with two signs on one first edge depends on. A
  // row without its own table id gets that of the streets source.
  void add_edges(const std::vector<Sign_edge>& edges)
  {
    for (const Sign_edge& edge : edges)
      streets_table_->insert({{"SignpostID", edge.signpost_id},
                              {"Sequence", static_cast<int>(edge.sequence)},
                              {"EdgeFCID", edge.fcid.value_or(streets_fcid_)},
                              {"EdgeFID", edge.fid},
                              {"EdgeFrmPos", edge.from},
                              {"EdgeToPos", edge.to}});
  }
  // The returned row id is what SignpostID in the streets table refers to. Ids count from 1 in a
  // fresh table, so a test that wants texts for sign 7 inserts seven rows.
  long long add_sign(const gdb::Row_values& texts) { return signs_table_->insert(texts); }

  // A leg over the streets, a record without an edge first, as a solve
  // starting at a junction gives it.
  // With a cost attribute, every record costs 1 of it.
  const Traversal_result& leg(const std::vector<Part>& parts, bool junction_first = false,
                              const std::string& cost_attribute = "")
  {
    // The cost lists have one entry per cost attribute: none without a name, a single 1.0 with
    // one. Their length has to agree with the names given to start_editing below.
    const std::vector<double> costs(cost_attribute.empty() ? 0 : 1, 1.0);
    const std::vector<double> no_costs(costs.size(), 0.0);
    // The previous leg is destroyed here, so a reference returned by an earlier call must not be
    // used after the next one.
    traversal_ = std::make_unique<Traversal_result>(*view_);
    traversal_->start_editing(cost_attribute.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{cost_attribute});
    // This shifts the streets by one: with streets 4 to 8, street 6 is then at record 3 instead of
    // record 2.
    if (junction_first) {
      Record junction;
      junction.edge_costs = junction.junction_costs = no_costs;
      traversal_->add_record(junction);
    }
    for (const Part& part : parts) {
      Record record = street_record(part.fid);
      // The part's positions replace those of the street record, which is how a partly or
      // backwards travelled street enters the leg.
      record.edge_source.from_position = part.from;
      record.edge_source.to_position = part.to;
      record.edge_costs = costs;
      record.junction_costs = no_costs;
      traversal_->add_record(record);
    }
    traversal_->stop_editing(no_costs);
    return *traversal_;
  }

  // The record count comes from the fixture's current leg, so the cache must have been updated
  // with that same leg first. Asking for the ids is also what sets off the cache's table reads.
  std::vector<long long> signs_of(Signpost_cache& cache)
  {
    std::vector<long long> ids;
    for (std::int32_t r = 0; r < traversal_->get_record_count(); ++r)
      ids.push_back(cache.get_signpost_id(r));
    return ids;
  }

  // The statements run on the signpost tables while the action runs.
  std::vector<std::string> signpost_statements(const std::function<void()>& action)
  {
    // The filter is a plain substring match. It catches both tables and the SignpostID column, so
    // a renamed table must keep "Signpost" in its name or its reads go uncounted.
    return traced_statements(
        handle(), [](const std::string& sql) { return sql.find("Signpost") != std::string::npos; },
        action);
  }

  // The position of a name matters to the expected lists: Branch0 and Branch0Dir make the first
  // branch, Toward0 the first destination. Derived fixtures shorten the list to leave fields out.
  std::vector<std::string> sign_fields_{"ExitName",   "Branch0", "Branch0Dir", "Branch1",
                                        "Branch1Dir", "Toward0", "Toward1"};
  std::string streets_table_name_ = "Signpost_streets";
  std::string feature_class_name_ = "Signposts";
  std::shared_ptr<gdb::Table> streets_table_;
  std::shared_ptr<gdb::Table> signs_table_;
  std::shared_ptr<Network> network_;
  // Stays -1 until set-up has asked the network for the id.
  long long streets_fcid_ = -1;
  std::unique_ptr<Traversal_result> traversal_;
};

// Which sign applies at each record: the sign's path rows, the route, the
// expected id per record. Sign 7 and 8 are ids, not positions.
struct Matching_case {
  // Becomes the suffix of the test name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  std::vector<Sign_edge> edges;
  std::vector<Part> route;
  std::vector<long long> expected;
};

class Signpost_matching : public Signposts_test,
                          public ::testing::WithParamInterface<Matching_case> {};

TEST_P(Signpost_matching, GivesTheSignWhosePathTheRouteFollows)
{
  const Matching_case& c = GetParam();
  add_edges(c.edges);
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(c.route));
  // Measured after the update but before the first question, because the rows are read when an id
  // is first asked for. Storage filled up to sequence 2147483647 would need gigabytes, far over
  // the 64 MiB allowed.
  const long long before = resident_kib();
  EXPECT_EQ(c.expected, signs_of(cache));
  // No row makes the cache allocate by its Sequence value.
  EXPECT_LT(resident_kib() - before, 64 * 1024);
}

// -1 is the answer for a record without a sign.
std::vector<long long> none(std::size_t n)
{
  return std::vector<long long>(n, -1);
}

// For example at(5, 2, 7) is {-1, -1, 7, -1, -1}. The record must be below n, as the index is not
// checked.
std::vector<long long> at(std::size_t n, std::size_t record, long long id)
{
  std::vector<long long> ids = none(n);
  ids[record] = id;
  return ids;
}

// On a leg over streets 4 to 8 the path starts at record 1, yet the sign is expected at record 2,
// the street of sequence 2.
const std::vector<Sign_edge> path_5_6_7{{7, 1, 5, 0, 1}, {7, 2, 6, 0, 1}, {7, 3, 7, 0, 1}};

// Window cases: street 5 is record 1, so the sign belongs to i = 2 and the last edge may lie in
// records 2 to 11. Street 15 is record 11 and matches; street 16 is record 12 and does not. Part
// cases: the row covers 0.4 to 0.9. Travel from 0 to 0.5 overlaps it but shares no end, so there
// is no sign; travel from 0 to 0.9 ends where the row ends and matches.
INSTANTIATE_TEST_SUITE_P(
    Signposts, Signpost_matching,
    ::testing::Values(
        // Numbering from 1: record i - 1, i, i + 1 on positions 1, 2, 3.
        Matching_case{"FromOneFollowed", path_5_6_7, streets_from(4, 8), at(5, 2, 7)},
        Matching_case{"FromOneLeftAtThirdEdge", path_5_6_7, {{4}, {5}, {6}, {9}}, none(4)},
        Matching_case{"FromOneRunsPastTheRoute", path_5_6_7, streets_from(4, 6), none(3)},
        Matching_case{"FromOneOtherWay",
                      {{7, 1, 6, 1, 0}, {7, 2, 5, 1, 0}, {7, 3, 4, 1, 0}},
                      {{7}, {6, 1, 0}, {5, 1, 0}, {4, 1, 0}},
                      at(4, 2, 7)},
        // Numbering from 0: position 0 holds the last edge, found within
        // records i .. i + 9.
        Matching_case{"FromZeroLastEdgeInWindow",
                      {{7, 1, 5, 0, 1}, {7, 0, 15, 0, 1}},
                      streets_from(4, 16),
                      at(13, 2, 7)},
        Matching_case{"FromZeroLastEdgeBeyondWindow",
                      {{7, 1, 5, 0, 1}, {7, 0, 16, 0, 1}},
                      streets_from(4, 18),
                      none(15)},
        // Direction agreement on the first edge.
        Matching_case{"WholeEdgeAgainstDigitizing",
                      {{7, 1, 5, 0, 1}, {7, 0, 6, 0, 1}},
                      {{4}, {5, 1, 0}, {6}},
                      at(3, 2, 7)},
        Matching_case{"PartMeetingNoEnd",
                      {{7, 1, 5, 0.4, 0.9}, {7, 0, 6, 0, 1}},
                      {{4}, {5, 0, 0.5}, {6}},
                      none(3)},
        Matching_case{"PartSharingTheEnd",
                      {{7, 1, 5, 0.4, 0.9}, {7, 0, 6, 0, 1}},
                      {{4}, {5, 0, 0.9}, {6}},
                      at(3, 2, 7)},
        // Sharing the part's start but running away from it.
        Matching_case{"PartLeftFromItsStart",
                      {{7, 1, 5, 0.4, 0.9}, {7, 0, 6, 0, 1}},
                      {{4}, {5, 0.4, 0}, {6}},
                      none(3)},
        // Of two signs on one first edge, the first row read wins, not the
        // smaller id.
        Matching_case{"FirstRowReadWins",
                      {{8, 1, 5, 0, 1}, {8, 0, 6, 0, 1}, {7, 1, 5, 0, 1}, {7, 0, 6, 0, 1}},
                      streets_from(4, 6),
                      at(3, 2, 8)},
        Matching_case{
            "OnlySequenceOne", {{7, 1, 5, 0, 1}, {8, 2, 9, 0, 1}}, streets_from(4, 8), none(5)},
        Matching_case{
            "NoSequenceOne", {{7, 2, 5, 0, 1}, {7, 3, 6, 0, 1}}, streets_from(4, 8), none(5)},
        Matching_case{"UnknownEdgeTable",
                      {{7, 1, 5, 0, 1, 987654}, {7, 2, 6, 0, 1}, {7, 3, 7, 0, 1}},
                      streets_from(4, 8),
                      none(5)},
        // Rows outside the data model are skipped; the sign beside them is
        // still found.
        Matching_case{"BadRowsSkipped",
                      {{9, -1, 5, 0, 1},
                       {9, 1000000, 5, 0, 1},
                       {9, 2147483647, 5, 0, 1},
                       {0, 1, 5, 0, 1},
                       {0, 2, 6, 0, 1},
                       {7, 1, 5, 0, 1},
                       {7, 2, 6, 0, 1},
                       {7, 3, 7, 0, 1}},
                      streets_from(4, 8),
                      at(5, 2, 7)}),
    [](const ::testing::TestParamInfo<Matching_case>& info) { return info.param.name; });

// The cases of make_signpost_matching.py, whose expected signs come from
// its own working of the matching rule.
struct Oracle_case {
  // The route and the expected ids grow together, one pair per route row of the file, so equal
  // indexes belong to the same record.
  std::vector<Sign_edge> edges;
  std::vector<Part> route;
  std::vector<long long> expected;
};

// Column 0 is the kind of row and column 1 the case number. An edge row goes on with sign,
// sequence, street, from, to and a flag; any other row is a route record with street, from, to and
// expected id in columns 3 to 6. A row that is too short throws from at().
std::map<int, Oracle_case> read_oracle_cases()
{
  std::map<int, Oracle_case> cases;
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/signpost_matching.csv");
  std::string line;
  // Drops the header line, whose cells would not parse as numbers.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cells_of(line);
    for (std::string cell; std::getline(cells_of, cell, ',');)
      cells.push_back(cell);
    // The case is created when its number first appears, so rows of different cases may be mixed.
    // Within a case the file order is kept, and it is the order of both the inserted rows and the
    // route.
    Oracle_case& c = cases[std::stoi(cells.at(1))];
    if (cells[0] == "edge") {
      Sign_edge edge{std::stoll(cells.at(2)), std::stoll(cells.at(3)), std::stoll(cells.at(4)),
                     std::stod(cells.at(5)), std::stod(cells.at(6))};
      // A flag of 1 puts the row on a table that is not the streets source, like the unknown edge
      // table of the matching cases.
      if (cells.at(7) == "1")
        edge.fcid = 987654;
      c.edges.push_back(edge);
    } else {
      c.route.push_back({std::stoll(cells.at(3)), std::stod(cells.at(4)), std::stod(cells.at(5))});
      c.expected.push_back(std::stoll(cells.at(6)));
    }
  }
  return cases;
}

class Signpost_oracle : public Signposts_test, public ::testing::WithParamInterface<int> {};

TEST_P(Signpost_oracle, AgreesWithTheIndependentMatching)
{
  // Parsed once per process and shared by the eight parameters.
  static const std::map<int, Oracle_case> cases = read_oracle_cases();
  // An unreadable file yields an empty map; this stops the test with a clear message before the
  // lookup below would throw.
  ASSERT_EQ(8u, cases.size());
  const Oracle_case& c = cases.at(GetParam());
  ASSERT_EQ(45u, c.route.size());
  add_edges(c.edges);
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(c.route));
  std::vector<long long> ids;
  // Two statements find the ids, one on the edges of the route and one on the edges of the signs
  // found there. The third, for the texts, runs when the exit is asked for.
  EXPECT_EQ(3u, signpost_statements([&] {
                  ids = signs_of(cache);
                  cache.get_signpost_exit(1);
                }).size());
  EXPECT_EQ(c.expected, ids);
}

// The end of the range is excluded, so the parameters are 0 to 7, matching the eight cases
// expected above.
INSTANTIATE_TEST_SUITE_P(Signposts, Signpost_oracle, ::testing::Range(0, 8));

TEST_F(Signposts_test, ReadsTheTablesThreeTimesAndOnlyWhenAsked)
{
  add_edges(path_5_6_7);
  // Row 7 alone has the exit "12B", so a text taken from the wrong row shows up as "other".
  for (int k = 1; k <= 7; ++k)
    add_sign({{"ExitName", k == 7 ? "12B" : "other"}});
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  leg(streets_from(4, 8), true);
  // Neither the update nor a question about the leading junction may touch the tables, since that
  // record has no edge to match.
  const auto statements = signpost_statements([&] {
    cache.update(*traversal_);
    EXPECT_EQ(-1, cache.get_signpost_id(0));
  });
  EXPECT_TRUE(statements.empty());
  // Two passes over six records with four questions each make 48 calls, and they must cost three
  // statements in total. Records without a sign must therefore be remembered as well, not looked
  // up again.
  const auto reads = signpost_statements([&] {
    for (int pass = 0; pass < 2; ++pass)
      for (std::int32_t r = 0; r < traversal_->get_record_count(); ++r) {
        cache.get_signpost_id(r);
        cache.get_signpost_exit(r);
        cache.get_signpost_branches(r);
        cache.get_signpost_destinations(r);
      }
  });
  ASSERT_EQ(3u, reads.size());
  // In SQLite the unary plus keeps this term from being used to choose an index, which leaves that
  // choice to the other conditions.
  EXPECT_NE(std::string::npos, reads[0].find("+\"EdgeFCID\" IN ("));
  EXPECT_EQ("12B", cache.get_signpost_exit(3));
  EXPECT_EQ("", cache.get_signpost_exit(2));

  // A new leg reads afresh.
  cache.update(*traversal_);
  // Passing the same traversal again still counts as a new leg. Asking for an id takes the two
  // matching reads and leaves the text read out.
  EXPECT_EQ(2u, signpost_statements([&] { cache.get_signpost_id(3); }).size());
}

TEST_F(Signposts_test, SplitsLongIdListsWithTheSameAnswers)
{
  // 620 distinct edges, the sign near the end: the first streets read
  // takes two statements, the read of the one sign's edges one.
  add_edges({{7, 1, 600, 0, 1}, {7, 2, 601, 0, 1}, {7, 3, 602, 0, 1}});
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  // Record r holds street r + 1 here, so the sign's second street, 601, is record 600.
  cache.update(leg(streets_from(1, 620)));
  std::vector<long long> ids;
  const auto reads = signpost_statements([&] { ids = signs_of(cache); });
  EXPECT_EQ(at(620, 600, 7), ids);
  ASSERT_EQ(3u, reads.size());
  // The second list starting at 501 shows that a single list takes 500 ids.
  EXPECT_NE(std::string::npos, reads[1].find("IN (501,502,"));
  EXPECT_NE(std::string::npos, reads[2].find("\"SignpostID\" IN (7)"));
  // The bound catches a list that was not split; 500 ids of up to three digits with their commas
  // take under 2000 characters.
  for (const std::string& statement : reads)
    EXPECT_LT(statement.size(), 5000u) << statement.substr(0, 200);
}

TEST_F(Signposts_test, BuildsTextsFromTheSignFields)
{
  // On the leg over streets 4 to 13, the second street of this path, 11, is record 7; that of sign
  // 1, street 6, is record 2.
  const std::vector<Sign_edge> second{{2, 1, 10, 0, 1}, {2, 2, 11, 0, 1}, {2, 3, 12, 0, 1}};
  add_edges({{1, 1, 5, 0, 1}, {1, 2, 6, 0, 1}, {1, 3, 7, 0, 1}});
  add_edges(second);
  // The ids are asserted because the edge rows above already refer to signs 1 and 2. Branch1 has a
  // direction but an empty name, and Toward0 is left null.
  ASSERT_EQ(1, add_sign({{"ExitName", "12B"},
                         {"Branch0", "R"},
                         {"Branch0Dir", "D"},
                         {"Branch1", ""},
                         {"Branch1Dir", "N"},
                         {"Toward1", "City"}}));
  ASSERT_EQ(2, add_sign({})); // every text null
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(streets_from(4, 13)));
  EXPECT_EQ(1, cache.get_signpost_id(2));
  EXPECT_EQ(2, cache.get_signpost_id(7));
  EXPECT_EQ("12B", cache.get_signpost_exit(2));
  // Name and direction are joined by a blank. A direction without a name gives an empty text, and
  // the entry stays so that positions still match the fields.
  EXPECT_EQ((std::vector<std::string>{"R D", ""}), cache.get_signpost_branches(2));
  EXPECT_EQ((std::vector<std::string>{"", "City"}), cache.get_signpost_destinations(2));
  EXPECT_EQ("", cache.get_signpost_exit(7));
  // A sign whose texts are null keeps lists of full length with empty entries. A record without a
  // sign, as record 3 below, gives an empty list instead.
  EXPECT_EQ((std::vector<std::string>{"", ""}), cache.get_signpost_branches(7));
  EXPECT_EQ((std::vector<std::string>{"", ""}), cache.get_signpost_destinations(7));
  EXPECT_TRUE(cache.get_signpost_branches(3).empty());
  EXPECT_EQ("", cache.get_signpost_exit(0));
}

TEST_F(Signposts_test, ANewLegAnswersOnlyItsOwnSignsAndTexts)
{
  // The second sign's path is longer, so what the first leg left behind
  // would show in its positions and texts.
  add_edges({{1, 1, 5, 0, 1}, {1, 2, 6, 0, 1}, {1, 3, 7, 0, 1}});
  add_edges({{2, 1, 10, 0, 1}, {2, 2, 11, 0, 1}, {2, 3, 12, 0, 1}, {2, 4, 13, 0, 1}});
  ASSERT_EQ(1, add_sign({{"ExitName", "12B"}, {"Toward0", "City"}}));
  ASSERT_EQ(2, add_sign({{"ExitName", "9"}, {"Branch0", "R"}, {"Branch0Dir", "D"}}));
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  // The second pass brings the first leg back after the second, so leftovers are looked for in
  // both directions. Both signs answer at record 2, where a stale text would be seen.
  for (int pass = 0; pass < 2; ++pass) {
    cache.update(leg(streets_from(4, 8)));
    EXPECT_EQ(at(5, 2, 1), signs_of(cache));
    EXPECT_EQ("12B", cache.get_signpost_exit(2));
    EXPECT_EQ((std::vector<std::string>{"", ""}), cache.get_signpost_branches(2));
    EXPECT_EQ((std::vector<std::string>{"City", ""}), cache.get_signpost_destinations(2));

    cache.update(leg(streets_from(9, 14)));
    EXPECT_EQ(at(6, 2, 2), signs_of(cache));
    EXPECT_EQ("9", cache.get_signpost_exit(2));
    EXPECT_EQ((std::vector<std::string>{"R D", ""}), cache.get_signpost_branches(2));
    EXPECT_EQ((std::vector<std::string>{"", ""}), cache.get_signpost_destinations(2));
  }
}

// The evaluators manager answers the sign keys of each leg from the cache
// it updates per leg: the second leg's answers are its own.
TEST_F(Signposts_test, TheEvaluatorsAnswerTheSignKeysOfEachLeg)
{
  add_edges({{1, 1, 5, 0, 1}, {1, 2, 6, 0, 1}, {1, 3, 7, 0, 1}});
  ASSERT_EQ(
      1,
      add_sign({{"ExitName", "12B"}, {"Branch0", "R"}, {"Branch0Dir", "D"}, {"Toward1", "City"}}));
  // A second network over the same tables under its own name, with Minutes as the length
  // attribute; the evaluators are built on this one, not on the fixture's.
  const auto network = open_town(signs_town("Town_sign_keys", "Minutes"));
  using Attribute = trevan::Directions_configuration::Attribute;
  trevan::Directions_configuration::Style style;
  style.network.attributes = {Attribute("LENGTH", ""), Attribute("NAME", "")};
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_output_lines = trevan::Route_shape_type::none;
  settings.m_stops = {located_stop(streets, 4, 0.0), located_stop(streets, 13, 1.0)};
  const auto manager = trevan::Evaluators_manager::create(style, network, settings);
  // Finds an evaluator by its key name and hands out a reference to the manager's own object. An
  // unknown name throws, which fails the test at once.
  const auto key = [&](const std::string& name) -> trevan::Recognition_data::Evaluator_base& {
    for (const auto& evaluator : manager->get_evaluators())
      if (evaluator.get().get_name() == name)
        return evaluator.get();
    throw std::logic_error("no evaluator " + name);
  };
  const auto sign_id = [&](std::int32_t record) {
    std::int32_t id = 0;
    key("SIGN_ID").get_edge_info(record, id);
    return id;
  };

  // The leg carries a Minutes cost because the settings name that attribute as the impedance.
  manager->update(leg(streets_from(4, 13), false, "Minutes"), settings, 0, 1, {0, 1}, 0.0, 0.0,
                  false);
  EXPECT_EQ(1, sign_id(2));
  std::string exit;
  key("EXIT_NAME").get_edge_info(2, exit);
  EXPECT_EQ("12B", exit);
  std::vector<std::string> texts;
  key("BRANCH").get_edge_info(2, texts);
  EXPECT_EQ((std::vector<std::string>{"R D", ""}), texts);
  // The list still holds the branches from the call before, so the exact comparison also shows
  // that the evaluator replaces the contents and does not append.
  key("DESTINATION").get_edge_info(2, texts);
  EXPECT_EQ((std::vector<std::string>{"", "City"}), texts);
  // The sign key answers in 32 bits, so the cache's constant is narrowed before comparing. The
  // name hides the helper function none within this test.
  const auto none = static_cast<std::int32_t>(Signpost_cache::s_invalid_signpost_id);
  EXPECT_EQ(none, sign_id(5));

  // A leg that does not pass the sign's streets.
  manager->update(leg(streets_from(14, 20), false, "Minutes"), settings, 0, 1, {0, 1}, 0.0, 0.0,
                  false);
  // Streets 14 to 20 make seven records, 0 to 6.
  for (std::int32_t r = 0; r < 7; ++r)
    EXPECT_EQ(none, sign_id(r)) << r;
  // The variable still holds "12B" from the first leg, so an empty text proves that the evaluator
  // wrote it.
  key("EXIT_NAME").get_edge_info(2, exit);
  EXPECT_EQ("", exit);
}

// A feature class whose first branch lacks its direction field.
class Signposts_without_direction : public Signposts_test {
protected:
  // Set in the constructor because set-up, which creates the table from this list, runs
  // afterwards. Toward1 is left out as well.
  Signposts_without_direction()
  {
    sign_fields_ = {"ExitName", "Branch0", "Branch1", "Branch1Dir", "Toward0"};
  }
};

TEST_F(Signposts_without_direction, ListsNoBranches)
{
  add_edges(path_5_6_7);
  for (int k = 1; k <= 7; ++k)
    add_sign({{"ExitName", "E" + std::to_string(k)},
              {"Branch0", "R"},
              {"Branch1", "S"},
              {"Branch1Dir", "N"},
              {"Toward0", "Town"}});
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(streets_from(4, 8)));
  EXPECT_EQ("E7", cache.get_signpost_exit(2));
  // One missing direction field empties the whole list, even though Branch1 has both of its fields
  // and values.
  EXPECT_TRUE(cache.get_signpost_branches(2).empty());
  // The list has one entry for the one Toward field the table has.
  EXPECT_EQ(std::vector<std::string>{"Town"}, cache.get_signpost_destinations(2));
}

// A streets table under a name that only works quoted.
class Signposts_quoted_name : public Signposts_test {
protected:
  // The blank makes the name invalid as a bare SQL identifier. It still contains "Signpost", which
  // the statement filter looks for.
  Signposts_quoted_name() { streets_table_name_ = "Signpost streets"; }
};

TEST_F(Signposts_quoted_name, ReadsTheNumberingOfTheNamedTable)
{
  add_edges(path_5_6_7);
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(streets_from(4, 8)));
  EXPECT_EQ(at(5, 2, 7), signs_of(cache));
}

// The cache is initialized and updated outside the traced part, so the demand for no statements
// covers the questions alone. They must give the usual empty answers.
TEST_F(Signposts_test, EmptyStreetsTableHasNoSigns)
{
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  cache.update(leg(streets_from(4, 8)));
  const auto reads = signpost_statements([&] {
    EXPECT_EQ(none(5), signs_of(cache));
    EXPECT_EQ("", cache.get_signpost_exit(2));
    EXPECT_TRUE(cache.get_signpost_destinations(2).empty());
  });
  EXPECT_TRUE(reads.empty());
}

TEST_F(Signposts_test, WantsALegBeforeAnswering)
{
  add_edges(path_5_6_7);
  Signpost_cache cache;
  ASSERT_TRUE(cache.initialize(network_));
  // Each getter is tried by itself, since the check must sit in all four. An exception of another
  // type is not caught here and fails the test.
  for (const auto& ask : std::vector<std::function<void()>>{
           [&] { cache.get_signpost_id(2); }, [&] { cache.get_signpost_exit(2); },
           [&] { cache.get_signpost_branches(2); }, [&] { cache.get_signpost_destinations(2); }}) {
    try {
      ask();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Route must be set before accessing signpost data.", e.what());
    }
  }
  // Initializing again keeps working, and the leg then answers.
  ASSERT_TRUE(cache.initialize(network_));
  // The failed questions must leave nothing behind that spoils the answers once a leg is set.
  cache.update(leg(streets_from(4, 8)));
  EXPECT_EQ(7, cache.get_signpost_id(2));
}

TEST_F(Signposts_test, NetworkWithoutSignpostTablesAnswersNothing)
{
  add_edges(path_5_6_7);
  // Each pass names just one of the two tables: the streets table without a feature class, then
  // the reverse. The town names differ so that both definitions can be opened in one database.
  for (bool no_class : {true, false}) {
    Definition definition = renamed_town();
    definition.set_name(no_class ? "Town_no_class" : "Town_no_streets");
    Definition::Directions directions = definition.get_directions();
    (no_class ? directions.signpost_streets_table_name : directions.signpost_feature_class_name) =
        "Signposts";
    definition.set_directions(directions);
    Signpost_cache cache;
    // A false result means there are no signs to offer, not that the cache is unusable. A leg can
    // still be set, and the questions give empty answers without throwing or reading.
    EXPECT_FALSE(cache.initialize(open_town(definition)));
    cache.update(leg(streets_from(4, 8)));
    const auto reads = signpost_statements([&] {
      EXPECT_EQ(none(5), signs_of(cache));
      EXPECT_EQ("", cache.get_signpost_exit(2));
      EXPECT_TRUE(cache.get_signpost_branches(2).empty());
    });
    EXPECT_TRUE(reads.empty());
  }
}

} // namespace
} // namespace route_test
