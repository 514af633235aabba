// The spatial filter: envelope parameters filled for a spatial index, and
// the exact test of each returned row against the search geometry.
#include "storage_fixture.h"

#include "geodatabase/binding.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"

#include "common/base64.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "test_data_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Type = Database_command::Type;
using Geometry::Spatial_reference;

namespace {

// The type enum_unknown lets the text decide which kind of geometry comes back.
std::shared_ptr<Geometry::Geometry> from_wkt(const std::string& wkt)
{
  return Geometry::Operator_import_from_WKT::local()->execute(0, Geometry::Geometry::enum_unknown,
                                                              wkt, nullptr);
}

// Most tests search with this square. A point on its edge, such as (10 5), touches and intersects
// it without being within it, which tells the relations apart.
const char* const square = "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))";

// Points on a GeoPackage-style table with its R-tree; row i holds the
// point given, or NULL for an empty text.
class Spatial_filter_test : public ::testing::Test {
protected:
  // Replaces db_ with a new database each time it runs, which the page cache test uses to get a
  // fresh connection for every case.
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    db_->execute_sql_("create table T(oid integer primary key, shape geometryblob);"
                      "create virtual table rtree_T_shape using rtree(id, minx, maxx, miny, maxy)");
  }
  // Numbers the rows from 1 on every call, so a second call on the same table needs the earlier
  // rows deleted first. Rows with an empty text get no R-tree entry.
  void add(const std::vector<std::string>& wkts)
  {
    auto insert = command("insert into T values (?, ?)");
    long long oid = 0;
    for (const std::string& wkt : wkts) {
      insert->bind(1, ++oid);
      if (wkt.empty()) {
        insert->bind(2, std::vector<unsigned char>());
      } else {
        // bind_geometry hands back the envelope of what it bound, so the R-tree entry is made from
        // the same geometry as the row.
        const Geometry::Envelope e = insert->bind_geometry(2, from_wkt(wkt), false);
        std::ostringstream sql;
        // Seventeen significant digits carry a double through text unchanged. The default of six
        // would write 10.00000000001 as 10.
        sql.precision(17);
        sql << "insert into rtree_T_shape values (" << oid << ", " << e.get_xmin() << ", "
            << e.get_xmax() << ", " << e.get_ymin() << ", " << e.get_ymax() << ")";
        db_->execute_sql_(sql.str());
      }
      insert->execute();
      // The statement is reset so that the next row can be bound to it.
      insert->reset();
    }
  }
  // Sets up a query on the GeoPackage column in spatial reference 4326. With prepare false the
  // caller prepares it, which lets a test put the index and the search in place beforehand.
  std::unique_ptr<Database_command> command(const std::string& sql, bool prepare = true)
  {
    auto c = db_->create_database_command_();
    c->set_sql(sql);
    c->set_geometry_storage(Geometry_storage::geopackage);
    c->set_spatial_ref(Spatial_ref::initialize(Spatial_reference::create(4326)));
    c->set_oid_field("oid");
    if (prepare)
      c->prepare(Type::query, nullptr);
    return c;
  }
  // The oids a filtered query returns, each from one next().
  static std::string oids(Database_command& c)
  {
    std::string out;
    while (c.next())
      out += (out.empty() ? "" : ",") + std::to_string(c.get_row_id());
    return out;
  }

  // Two boxes overlap when each one starts no later than the other ends, on both axes. The
  // comparisons include equality, so a point at x = 10 is found by a search that ends at 10.
  static constexpr const char* indexed_sql =
      "select T.oid, T.shape from T join rtree_T_shape r on r.id = T.oid where r.maxx >= :xmin "
      "and r.minx <= :xmax and r.maxy >= :ymin and r.miny <= :ymax order by T.oid";
  // A search by area through the R-tree over (0 0, 10 10), which holds
  // the first of the points the tests add.
  void search_by_area()
  {
    // Runs on whatever database db_ holds at the time, which lets a test search through another
    // connection by changing db_. The caller must have stored row 1 inside the area and the others
    // outside it.
    auto query = command(indexed_sql, false);
    query->set_spatial_index("rtree_T_shape");
    query->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
    query->set_search_geometry(std::make_shared<Geometry::Envelope>(0, 0, 10, 10), nullptr);
    query->prepare(Type::query, nullptr);
    EXPECT_EQ("1", oids(*query));
  }
  std::shared_ptr<Database> db_;
};

TEST_F(Spatial_filter_test, envelope_parameters_are_filled_by_their_suffix)
{
  // The last column adds up the four parameters that are not selected on their own, so all twelve
  // are covered. A parameter left unbound would make the sum null.
  auto c = command("select :xmin1, :xmax1, :ymin1, :ymax1, :xmin2, :ymax2, :xmin3, :ymax3,"
                   " :xmax2 + :ymin2 + :xmax3 + :ymin3",
                   false);
  c->set_spatial_index("rtree_T_shape");
  c->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
  c->set_search_envelopes({Geometry::Envelope(1, 2, 3, 4), Geometry::Envelope(5, 6, 7, 8),
                           Geometry::Envelope(-9, -9, 9, 9)});
  c->prepare(Type::query, nullptr);
  ASSERT_TRUE(c->next());
  // An Envelope is given as xmin, ymin, xmax, ymax, so (1, 2, 3, 4) fills xmin1 with 1, xmax1 with
  // 3, ymin1 with 2 and ymax1 with 4. The sum is 7 + 6 + 9 - 9 = 13.
  const std::vector<double> expected = {1, 3, 2, 4, 5, 8, -9, 9, 7 + 6 + 9 - 9};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(expected[i], c->get_as_float64(static_cast<int>(i))) << i;

  // Without an index nothing is bound: the rows are tested one by one, a
  // row in any of the envelopes passes.
  add({"POINT (1.5 3.5)", "POINT (20 20)", "POINT (5.5 7.5)"});
  auto unindexed = command("select :xmin1, oid, shape from T", false);
  unindexed->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
  unindexed->set_search_envelopes({Geometry::Envelope(1, 2, 3, 4), Geometry::Envelope(5, 6, 7, 8)});
  unindexed->prepare(Type::query, nullptr);
  ASSERT_TRUE(unindexed->next());
  EXPECT_TRUE(unindexed->is_null(0));
  EXPECT_EQ(1, unindexed->get_row_id());
  ASSERT_TRUE(unindexed->next());
  EXPECT_EQ(3, unindexed->get_row_id());
  EXPECT_FALSE(unindexed->next());
}

TEST_F(Spatial_filter_test, a_search_geometry_is_bound_before_or_after_prepare)
{
  for (const bool before : {true, false}) {
    auto c = command("select :xmin, :xmax, :ymin, :ymax, :envelope", false);
    c->set_spatial_index("rtree_T_shape");
    c->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
    // The line runs downwards, so its envelope has to be worked out from both ends: x from 1 to 7
    // and y from -3 to 2.
    const auto search = from_wkt("LINESTRING (1 2, 7 -3)");
    if (before)
      c->set_search_geometry(search, nullptr);
    // Parameters can be bound only once the statement is prepared. A geometry set earlier has to
    // be kept until then, and one set later has to reach the prepared statement; both orders must
    // give the same row.
    c->prepare(Type::query, nullptr);
    if (!before)
      c->set_search_geometry(search, nullptr);
    ASSERT_TRUE(c->next());
    EXPECT_EQ(1, c->get_as_float64(0));
    EXPECT_EQ(7, c->get_as_float64(1));
    EXPECT_EQ(-3, c->get_as_float64(2));
    EXPECT_EQ(2, c->get_as_float64(3));
    EXPECT_TRUE(c->is_null(4)) << "one form of parameters is filled";
  }
}

TEST_F(Spatial_filter_test, the_envelope_parameter_gets_the_base64_shape_record)
{
  const Geometry::Envelope envelope(-1.5, 2, 3, 4.25);
  // The expected text comes from the same exporter, so the test pins which form is bound and how
  // it is encoded, not the layout of the record.
  const auto record =
      Geometry::Operator_export_to_wexo_shape::local()->execute(0, &envelope, nullptr);
  const std::string expected =
      Common::base64_encode(reinterpret_cast<const unsigned char*>(record->data()),
                            static_cast<std::size_t>(record->size()));
  auto check = command("select :envelope", false);
  // This index is not an R-tree table, and the search reaches it through the single :envelope
  // parameter instead of four numbers.
  check->set_spatial_index("VIRTUALXY");
  check->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
  check->set_search_geometry(std::make_shared<Geometry::Envelope>(envelope), nullptr);
  check->prepare(Type::query, nullptr);
  ASSERT_TRUE(check->next());
  EXPECT_EQ(expected, check->get_as_text(0));
}

TEST_F(Spatial_filter_test, which_relations_use_the_index)
{
  struct Case {
    Spatial_operator op;
    boost::optional<std::string> pattern;
    bool indexed;
  };
  // An index finds rows whose boxes meet the search box, so it can serve only relations that need
  // such a meeting. Disjoint rows may lie anywhere, and the pattern FF*FF**** describes just that
  // relation, while T******** asks for interiors that meet.
  const std::vector<Case> cases = {
      {Spatial_operator::intersects, boost::none, true},
      {Spatial_operator::disjoint, boost::none, false},
      {Spatial_operator::relate, std::string("FF*FF****"), false},
      {Spatial_operator::relate, std::string("T********"), true},
      {Spatial_operator::within, boost::none, true},
  };
  for (const Case& c : cases) {
    auto query = command("select :xmin, :xmax, :ymin, :ymax", false);
    query->set_spatial_index("rtree_T_shape");
    query->set_spatial_relation(c.op, c.pattern);
    query->prepare(Type::query, nullptr);
    // Setting the geometry after prepare leaves the binding to be seen on the statement itself.
    // The parameters are filled before next() refuses the row, so is_null(0) tells whether the
    // index was used.
    query->set_search_geometry(from_wkt(square), nullptr);
    // No geometry column: operators 1-9 refuse the row after the bind.
    EXPECT_THROW(query->next(), Geometry_field_missing_exception);
    EXPECT_EQ(c.indexed, !query->is_null(0)) << static_cast<int>(c.op);
  }
}

TEST_F(Spatial_filter_test, rows_are_tested_exactly_and_skipped_in_one_next)
{
  // Rows 1 and 5 are inside the square, row 6 is on its right edge, rows 2, 4 and 7 are outside,
  // and row 3 has no geometry. Row 3 passes under no relation, not even disjoint, because there is
  // nothing to test.
  add({"POINT (5 5)", "POINT (11 5)", "", "POINT (12 12)", "POINT (1 9)", "POINT (10 5)",
       "POINT (-20 -20)"});
  struct Case {
    Spatial_operator op;
    boost::optional<std::string> pattern;
    bool indexed;
    std::string oids;
  };
  const std::vector<Case> cases = {
      {Spatial_operator::within, boost::none, true, "1,5"},
      {Spatial_operator::within, boost::none, false, "1,5"},
      {Spatial_operator::intersects, boost::none, true, "1,5,6"},
      {Spatial_operator::touches, boost::none, false, "6"},
      {Spatial_operator::disjoint, boost::none, false, "2,4,7"},
      {Spatial_operator::relate, std::string("T********"), true, "1,5"},
      {Spatial_operator::relate, std::string("FF*FF****"), false, "2,4,7"},
      // The R-tree alone decides, its boxes rounded outwards to float.
      {Spatial_operator::envelope_intersects, boost::none, true, "1,5,6"},
      {Spatial_operator::envelope_intersects, boost::none, false, "1,5,6"},
  };
  for (const Case& c : cases) {
    // The relations that also run through the R-tree must give the same rows as without it: the
    // index narrows the rows and the exact test still removes row 6 for within.
    auto query = command(c.indexed ? indexed_sql : "select oid, shape from T order by oid", false);
    if (c.indexed)
      query->set_spatial_index("rtree_T_shape");
    query->set_spatial_relation(c.op, c.pattern);
    query->set_search_geometry(from_wkt(square), nullptr);
    query->prepare(Type::query, nullptr);
    EXPECT_EQ(c.oids, oids(*query)) << static_cast<int>(c.op) << " indexed " << c.indexed;
  }
}

// Random pairs on an integer grid with the verdicts GEOS gives them (see
// data/make_relations.c): every row passes exactly when its relation holds.
TEST_F(Spatial_filter_test, rows_pass_exactly_when_the_relation_holds)
{
  // Each line holds the row's geometry, the search geometry and then one verdict for each
  // relation, in the order of the list below.
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/relations.csv");
  ASSERT_TRUE(file.good());
  struct Relation {
    Spatial_operator op;
    boost::optional<std::string> pattern;
  };
  const std::vector<Relation> relations = {
      {Spatial_operator::equals, boost::none},
      {Spatial_operator::disjoint, boost::none},
      {Spatial_operator::intersects, boost::none},
      {Spatial_operator::touches, boost::none},
      {Spatial_operator::crosses, boost::none},
      {Spatial_operator::within, boost::none},
      {Spatial_operator::contains, boost::none},
      {Spatial_operator::overlaps, boost::none},
      {Spatial_operator::relate, std::string("T********")},
      {Spatial_operator::relate, std::string("FF*FF****")},
  };
  std::string line;
  int pairs = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '|');)
      parts.push_back(part);
    // Two geometries and ten verdicts make twelve parts. A relation added to the list needs a
    // further column in the data.
    ASSERT_EQ(2 + relations.size(), parts.size()) << line;
    // add() numbers its rows from 1 again, so the row of the previous pair has to go first.
    db_->execute_sql_("delete from T; delete from rtree_T_shape");
    add({parts[0]});
    const auto search = from_wkt(parts[1]);
    for (std::size_t k = 0; k < relations.size(); ++k) {
      // No index is set, so the verdict comes from the exact test alone. The table holds one row,
      // so whether next() finds one is the answer for the pair.
      auto query = command("select oid, shape from T");
      query->set_spatial_relation(relations[k].op, relations[k].pattern);
      query->set_search_geometry(search, nullptr);
      EXPECT_EQ(parts[2 + k] == "1", query->next())
          << parts[0] << " against " << parts[1] << ", operator "
          << static_cast<int>(relations[k].op) << " " << relations[k].pattern.value_or("");
    }
    ++pairs;
  }
  // A data file that was cut short would otherwise pass with hardly a pair tested.
  EXPECT_GT(pairs, 250);
}

TEST_F(Spatial_filter_test, envelope_test_without_index_keeps_points_within_the_tolerance)
{
  // The tolerance of the square's envelope is 21 x 100 epsilon, 4.7e-13.
  add({"POINT (10 10)", "POINT (10.0000000000003 5)", "POINT (10.00000000001 5)",
       "POINT (-0.0000000000003 -0.0000000000003)"});
  auto query = command("select oid, shape from T order by oid");
  query->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
  query->set_search_geometry(from_wkt(square), nullptr);
  EXPECT_EQ("1,2,4", oids(*query));
}

// Without an index to ask, the index search tests each row's envelope as the
// envelope search does, with one search area or several.
TEST_F(Spatial_filter_test, index_search_without_index_tests_the_row_envelopes)
{
  // Row 4 is just past the tolerance, and row 3 has no envelope to test. Row 5 is far from the
  // square and is found only by the second of the two areas further down.
  add({"POINT (5 5)", "POINT (20 20)", "", "POINT (10.00000000001 5)", "POINT (-50 -50)"});
  auto one_area = command("select oid, shape from T order by oid");
  one_area->set_spatial_relation(Spatial_operator::index_intersects, boost::none);
  one_area->set_search_geometry(from_wkt(square), nullptr);
  EXPECT_EQ("1", oids(*one_area));
  auto two_areas = command("select oid, shape from T order by oid");
  two_areas->set_spatial_relation(Spatial_operator::index_intersects, boost::none);
  // A row passes when it meets any one of the areas, so (-50 -50) is accepted although it misses
  // the first.
  two_areas->set_search_envelopes(
      {Geometry::Envelope(0, 0, 10, 10), Geometry::Envelope(-60, -60, -40, -40)});
  EXPECT_EQ("1,5", oids(*two_areas));
}

TEST_F(Spatial_filter_test, a_result_without_geometry_column_is_refused_where_rows_are_tested)
{
  add({"POINT (5 5)"});
  struct Case {
    int op;
    bool indexed;
    bool refused;
  };
  // The index search tests rows only where no index answers it.
  const std::vector<Case> cases = {{4, false, true},  {7, true, true},   {10, false, true},
                                   {10, true, false}, {11, false, true}, {11, true, false},
                                   {0, false, false}};
  for (const Case& c : cases) {
    auto query = command("select oid from T");
    if (c.indexed)
      query->set_spatial_index("rtree_T_shape");
    query->set_spatial_relation(static_cast<Spatial_operator>(c.op), boost::none);
    query->set_search_geometry(from_wkt(square), nullptr);
    if (c.refused) {
      EXPECT_THROW(query->next(), Geometry_field_missing_exception) << c.op;
    } else {
      EXPECT_TRUE(query->next()) << c.op;
    }
  }
}

TEST_F(Spatial_filter_test, the_decoded_row_geometry_belongs_to_its_row)
{
  // Row 2 is decoded for the test and then skipped. If its geometry were kept for the following
  // row, the second text below would read (50 50) instead of (6 6).
  add({"POINT (5 5)", "POINT (50 50)", "POINT (6 6)"});
  auto query = command("select oid, shape from T order by oid");
  query->set_spatial_relation(Spatial_operator::within, boost::none);
  query->set_search_geometry(from_wkt(square), nullptr);
  std::string seen;
  while (query->next())
    seen +=
        Geometry::Operator_export_to_WKT::local()->execute(0, *query->get_as_geometry(1), nullptr) +
        ";";
  EXPECT_EQ("POINT (5 5);POINT (6 6);", seen);
  // Clearing the bindings drops the search geometry, so the second pass returns all three rows.
  // Each must now be decoded without the filter having done so.
  query->clear_bindings();
  seen.clear();
  while (query->next())
    seen +=
        Geometry::Operator_export_to_WKT::local()->execute(0, *query->get_as_geometry(1), nullptr) +
        ";";
  EXPECT_EQ("POINT (5 5);POINT (50 50);POINT (6 6);", seen);
}

TEST_F(Spatial_filter_test, cursors_bind_envelope_and_intersection_searches)
{
  add({"POINT (5 5)", "POINT (10 10)", "POINT (20 20)"});
  // The command gets no spatial relation here, so each bind call on the cursor has to bring its
  // own along with the geometry.
  auto make_cursor = [this] {
    std::unique_ptr<Database_command> c = command("select oid, shape from T order by oid");
    return Cursor(c);
  };
  Cursor by_envelope = make_cursor();
  // The area from (9 9) to (30 30) holds points 2 and 3. The ids are joined without a separator,
  // which gives "23".
  by_envelope.bind_search_envelope(std::make_shared<Geometry::Envelope>(9, 9, 30, 30));
  std::string seen;
  while (by_envelope.next())
    seen += std::to_string(by_envelope.get_id());
  EXPECT_EQ("23", seen);

  Cursor by_polygon = make_cursor();
  // Point 2 is the corner of the square and counts as intersecting, so the result is "12".
  by_polygon.bind_intersects(from_wkt(square));
  seen.clear();
  while (by_polygon.next())
    seen += std::to_string(by_polygon.get_id());
  EXPECT_EQ("12", seen);
}

TEST_F(Spatial_filter_test, a_search_geometry_is_projected_into_the_column)
{
  add({"POINT (10 50)", "POINT (-10 50)"});
  // The column is in degrees and the search polygon in metres. In Web Mercator 10 degrees east is
  // about x = 1113195 and 50 degrees north about y = 6446276, inside the polygon, while 10 degrees
  // west has a negative x. Without the projection neither point would match.
  auto query = command("select oid, shape from T order by oid");
  query->set_spatial_relation(Spatial_operator::intersects, boost::none);
  // Around 10 E 50 N in Web Mercator (see web_mercator_points.csv).
  query->set_search_geometry(from_wkt("POLYGON ((1000000 6300000, 1000000 6500000, 1200000 "
                                      "6500000, 1200000 6300000, 1000000 6300000))"),
                             Spatial_reference::create(3857));
  EXPECT_EQ("1", oids(*query));
}

// The connection keeps SQLite's default page cache until a second search by
// area starts on it, then takes the large one; a size set by the caller
// stays, whether it came before the first search, between the two or after.
TEST_F(Spatial_filter_test, the_page_cache_grows_at_the_second_search_by_area_unless_one_was_set)
{
  // The default is read from a bare connection to the SQLite library in use, since it can differ
  // between builds.
  sqlite3* fresh = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &fresh));
  const std::string library_default = storage_test::query_text(fresh, "pragma cache_size");
  sqlite3_close(fresh);
  // A negative cache_size counts KiB and not pages, so this is 16 MiB.
  const std::string grown = "-16384";
  // If the default were already this size, growth could not be seen and the test would prove
  // nothing.
  ASSERT_NE(library_default, grown);

  enum class Set { never, before_the_first, between, after_the_second };
  struct Case {
    Set set;
    std::string after_first;
    std::string after_second;
  };
  // For between, the size is set before the first reading, so both readings give 77. For
  // after_the_second, the cache grows first and is then set to 77, and a third search must leave
  // it there.
  const std::vector<Case> cases = {
      {Set::never, library_default, grown},
      {Set::before_the_first, "77", "77"},
      {Set::between, "77", "77"},
      {Set::after_the_second, library_default, "77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    SetUp(); // a fresh connection for each case
    add({"POINT (5 5)", "POINT (20 20)"});
    // The handle is taken after SetUp(), which has just replaced the connection.
    sqlite3* handle = storage_test::connection_of(db_).handle();
    auto cache_size = [handle] { return storage_test::query_text(handle, "pragma cache_size"); };
    EXPECT_EQ(library_default, cache_size()) << "a fresh connection";
    auto search = [this] { search_by_area(); };
    if (c.set == Set::before_the_first)
      db_->set_cache_size(77);
    search();
    // Neither a query without the index nor a plain statement is a search.
    EXPECT_EQ("1,2", oids(*command("select oid, shape from T order by oid")));
    // Filters by the same area but names no index. If this counted as a search by area, the cache
    // would already have grown when it is read for the first time below.
    auto unindexed = command("select oid, shape from T order by oid", false);
    unindexed->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
    unindexed->set_search_geometry(std::make_shared<Geometry::Envelope>(0, 0, 10, 10), nullptr);
    unindexed->prepare(Type::query, nullptr);
    EXPECT_EQ("1", oids(*unindexed));
    if (c.set == Set::between)
      db_->set_cache_size(77);
    EXPECT_EQ(c.after_first, cache_size());
    search();
    if (c.set == Set::after_the_second)
      db_->set_cache_size(77);
    EXPECT_EQ(c.after_second, cache_size());
    // Later searches change nothing.
    search();
    EXPECT_EQ(c.after_second, cache_size());
  }
}

// Connections to one file share one page cache, and so its size: a size
// set through one connection stays when another grows at its searches,
// and a cache grown by one is not grown again over a size set later.
TEST_F(Spatial_filter_test, connections_to_one_file_keep_a_cache_size_set_through_either)
{
  // The process id in the name keeps test runs at the same time from using each other's file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("shared_page_cache_" + std::to_string(::getpid()) + ".gdb"))
                               .string();
  Sqlite::delete_if_exists(path);
  // The connection is held by a temporary and ends with this statement, so the file is opened anew
  // by the connections below.
  Sqlite::create_database(path, false, 4096)
      ->execute_sql_("create table T(oid integer primary key, shape geometryblob);"
                     "create virtual table rtree_T_shape using rtree(id, minx, maxx, miny, maxy)");
  auto size_of = [](const std::shared_ptr<Database>& db) {
    return storage_test::query_text(storage_test::connection_of(db).handle(), "pragma cache_size");
  };
  // Search_by_area() works on db_, so the connection is put there first. db_ then shares ownership
  // of it, and each block resets db_ at its end so that the connection can close.
  auto search = [this](const std::shared_ptr<Database>& db) {
    db_ = db;
    search_by_area();
  };
  {
    std::shared_ptr<Database> a = Sqlite::open_database(path);
    std::shared_ptr<Database> b = Sqlite::open_database(path);
    db_ = b;
    add({"POINT (5 5)", "POINT (20 20)"});
    a->set_cache_size(77);
    // Tells whether the two connections share a cache at all: a size set through a must show
    // through b. If it does not, there is nothing here to test.
    if (size_of(b) != "77") {
      db_.reset();
      GTEST_SKIP() << "connections to one file do not share their page cache here";
    }
    // Two searches on b are what would normally grow the cache; b itself was never given a size,
    // only a was.
    search(b);
    search(b);
    EXPECT_EQ("77", size_of(a)) << "grown over the size set through the other connection";
    EXPECT_EQ("77", size_of(b));
    // Gives up the last extra hold on b, so that both connections close at the end of the block
    // and the next block starts with a cache of default size.
    db_.reset();
  }
  {
    // Opened afresh (the shared cache went with the last connection).
    std::shared_ptr<Database> a = Sqlite::open_database(path);
    std::shared_ptr<Database> b = Sqlite::open_database(path);
    search(b);
    search(b);
    EXPECT_EQ("-16384", size_of(a)) << "the second search grows the cache both share";
    a->set_cache_size(77);
    // These are the first two searches by area that a makes itself. The cache was already grown
    // through b, so a's second search must not grow it again over the 77.
    search(a);
    search(a);
    EXPECT_EQ("77", size_of(b));
    db_.reset();
  }
  Sqlite::delete_if_exists(path);
}

} // namespace
