// The "SHAPEFILE" module through plain SQL on a geodatabase file: the
// module argument checks, the declared columns, the plans the planner
// picks (EXPLAIN QUERY PLAN, and the index string through the filter
// hook), FID and MATCH queries, and errors inside callbacks reported as
// SQL errors.
#include "data_sources/shape_file_module.h"

#include "data_sources/bin_index.h"
#include "shape_set_writer.h"

#include "common/base64.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"
#include "geometry/operators/operator_wexo_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>

namespace {

using namespace shape_test;
namespace DS = Wexo_ostrel::Data_sources;
namespace SF = Wexo_ostrel::Data_sources::Shape_file;
namespace Gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Geometry::Envelope;

// Every value is held as text. An empty error means the statement ran to its end; when a step
// fails, the rows read before it stay in the result beside the error.
struct Result {
  std::vector<std::vector<std::string>> rows;
  std::string error;
};

// Runs the first statement of the text only, as the tail pointer is not asked for. Errors are
// returned and not asserted, so that tests can compare their messages.
Result run(sqlite3* db, const std::string& sql)
{
  Result result;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    result.error = sqlite3_errmsg(db);
    // A failed prepare leaves the statement null, so there is nothing to finalize on this path.
    return result;
  }
  int code;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      // SQL NULL becomes the word NULL, which looks the same as a text of those four letters.
      // Tests that must tell them apart ask for typeof or quote.
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    result.rows.push_back(row);
  }
  // The message belongs to the connection and must be copied before a later call on it can replace
  // it.
  if (code != SQLITE_DONE)
    result.error = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return result;
}

// Takes one column of each row, the first by default. A row with too few columns makes at() throw,
// which fails the test.
std::vector<std::string> column(const Result& result, std::size_t i = 0)
{
  std::vector<std::string> values;
  for (const auto& row : result.rows)
    values.push_back(row.at(i));
  return values;
}

// In ascending order: spatial searches list rows in the order the index
// cells are visited.
std::vector<std::string> sorted(std::vector<std::string> values)
{
  std::sort(values.begin(), values.end());
  return values;
}

// Does not double quotes inside the path, so a path that holds one must be prepared by the caller.
std::string sql_literal(const std::string& path)
{
  return "'" + path + "'";
}

// The Base64 envelope parameter the geodatabase binds for a spatial query.
std::string envelope_text(double xmin, double ymin, double xmax, double ymax)
{
  const Envelope envelope(xmin, ymin, xmax, ymax);
  const auto record =
      Wexo_ostrel::Geometry::Operator_export_to_wexo_shape::local()->execute(0, &envelope, nullptr);
  return Wexo_ostrel::Common::base64_encode(reinterpret_cast<const unsigned char*>(record->data()),
                                            static_cast<std::size_t>(record->size()));
}

// Ten points (i, i) with attributes; with an index file on request.
struct Module_fixture : ::testing::Test {
  // Must stay the first member: shp is initialised from it, and members are destroyed in reverse
  // order, so the directory object outlives the database pointer.
  Temp_dir dir;
  std::string shp = dir.file("pts.shp");
  std::shared_ptr<Gdb::Database> database;
  // Borrowed from the connection of the database above, so it is never closed here and must not be
  // used after TearDown resets that pointer.
  sqlite3* db = nullptr;
  // One entry for each call of the filter hook: the plan number and the index string. Entries pile
  // up over a test, so tests clear the list before the query they want to check.
  std::vector<std::pair<int, std::string>> filters;

  void SetUp() override
  {
    database = Gdb::Sqlite::create_database(dir.file("test.geodatabase"), false, 4096);
    // A fatal failure in SetUp keeps the test body from running, so tests may rely on db being
    // set.
    ASSERT_EQ(DS::register_shape_file_as_database_extension(database), SQLITE_OK);
    db = static_cast<Gdb::Sqlite_database&>(database->connection()).handle();
    // The hook captures this fixture, so it must be taken away before the fixture is destroyed.
    SF::set_filter_observer([this](int idx_num, const char* idx_str) {
      filters.emplace_back(idx_num, idx_str ? idx_str : "(none)");
    });
  }
  void TearDown() override
  {
    // Removed before the database goes, so no later query can call into a fixture that no longer
    // exists.
    SF::set_filter_observer(nullptr);
    database.reset();
  }

  // SQLite's plan for the statement, its steps' texts each ended by ';'.
  std::string plan(const std::string& sql) const
  {
    std::string text;
    // The last column of an EXPLAIN QUERY PLAN row is the step's text. The statement itself is not
    // run, so asking for a plan adds nothing to filters.
    for (const auto& row : run(db, "EXPLAIN QUERY PLAN " + sql).rows)
      text += row.back() + ";";
    return text;
  }

  // Row i is named p followed by i and has the VALUE i * 10, so row 4 is p4 with 40. Expected
  // results in the tests below are worked out from this rule.
  Set points(int count = 10)
  {
    Set set;
    set.shape_type = 1;
    set.extent[2] = set.extent[3] = count - 1;
    for (int i = 0; i < count; ++i) {
      set.shapes.push_back(point(i, i));
      set.rows.push_back({"p" + std::to_string(i), std::to_string(i * 10)});
    }
    set.fields = {{"NAME", 'C', 6, 0}, {"VALUE", 'N', 9, 0}};
    return set;
  }

  void write(const Set& set, bool with_index)
  {
    write_set(dir.file("pts"), set);
    if (with_index) {
      std::vector<std::array<double, 4>> boxes;
      for (const auto& shape : set.shapes) {
        const Wexo_ostrel::Geometry::Byte_buffer buffer(
            static_cast<int>(shape.size()),
            reinterpret_cast<char*>(const_cast<unsigned char*>(shape.data())));
        // Takes the box from the shape record itself, so the index agrees with the records even
        // when a test changes the shapes. Boxes are added in row order, one for each shape.
        const Envelope e = SF::get_geometry_extent(buffer);
        boxes.push_back({e.get_xmin(), e.get_ymin(), e.get_xmax(), e.get_ymax()});
      }
      write_spatial_index(dir.file("pts.sbn"), dir.file("pts.sbx"), set.extent, boxes);
    }
  }

  // An empty argument stands for the fixture's own file, quoted. Any other argument goes into the
  // statement unchanged, so it must bring its own quotes. The assertion inside returns only from
  // this helper: the calling test goes on after a failure.
  void create(const std::string& argument = "")
  {
    const Result r = run(db, "CREATE VIRTUAL TABLE pts USING SHAPEFILE(" +
                                 (argument.empty() ? sql_literal(shp) : argument) + ")");
    ASSERT_EQ(r.error, "");
  }
};

// Each bad argument has its own message, compared in full. An empty pair of quotes counts as no
// quoted path, and a directory as a file not found, while an existing file of another kind is
// named as not a shape file.
TEST_F(Module_fixture, module_argument_must_name_an_existing_shape_file)
{
  write(points(), false);
  {
    // The unnamed stream is closed at the end of the statement, so the file is complete before any
    // case looks for it.
    std::ofstream(dir.file("notes.txt")) << "x";
  }
  const std::string missing = dir.file("missing.shp");
  const struct {
    std::string argument;
    std::string error;
  } cases[] = {
      {"", "No input file!"},
      {sql_literal(missing), "File not found: " + missing},
      {"x", "The shape file must be given as a quoted path: x"},
      {shp, "The shape file must be given as a quoted path: " + shp},
      {"''", "The shape file must be given as a quoted path: ''"},
      {sql_literal(dir.file("notes.txt")), "Not a shape file: " + dir.file("notes.txt")},
      {sql_literal(dir.path()), "File not found: " + dir.path()},
  };
  for (const auto& c : cases) {
    // The same table name serves every case because no create succeeds and so none leaves a table
    // behind.
    const Result r = run(db, "CREATE VIRTUAL TABLE t USING SHAPEFILE(" + c.argument + ")");
    EXPECT_EQ(r.error, c.error) << c.argument;
  }
}

TEST_F(Module_fixture, inner_quotes_of_the_path_are_undoubled)
{
  Temp_dir odd;
  // The file on disk has a single quote in its name; only the SQL text below doubles it.
  write_set(odd.file("it's"), points());
  const std::string path = odd.file("it's.shp");
  // SQLite hands a module its arguments as they are written, quotes included, so undoing the
  // doubled quote is the module's work.
  create("'" + odd.file("it''s.shp") + "'");
  EXPECT_EQ(column(run(db, "SELECT count(*) FROM pts")), std::vector<std::string>{"10"});
}

TEST_F(Module_fixture, declares_fid_shape_and_the_fields_in_file_order)
{
  Set set = points();
  // The last field's name contains double quotes of its own. In SQL such a name is written with
  // each of them doubled inside an outer pair.
  set.fields = {
      {"NAME", 'C', 6, 0}, {"VALUE", 'N', 9, 0}, {"MEMO", 'M', 10, 0}, {"\"Q\"", 'L', 1, 0}};
  // Rows must have one value for each field, so the two-value rows from points() are replaced
  // along with the fields.
  for (auto& row : set.rows)
    row = {"a", "1", "0000000001", "T"};
  write(set, false);
  create();
  const Result info = run(db, "PRAGMA table_info(pts)");
  ASSERT_EQ(info.error, "");
  EXPECT_EQ(column(info, 1),
            (std::vector<std::string>{"FID", "shape", "NAME", "VALUE", "MEMO", "\"Q\""}));
  // Types are lowered first, so the test fixes their names but not their case.
  std::vector<std::string> types = column(info, 2);
  for (auto& type : types)
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return std::tolower(c); });
  // The types follow the fields: C gives text, N with 9 digits and no decimals int32, M blob and L
  // int16. FID and shape come before them.
  EXPECT_EQ(types, (std::vector<std::string>{"integer", "geometryblob", "text", "int32", "blob",
                                             "int16"}));
  // The memo column reads NULL and the field after it keeps its data.
  EXPECT_EQ(run(db, "SELECT NAME, VALUE, MEMO, \"\"\"Q\"\"\" FROM pts WHERE FID = 0").rows,
            (std::vector<std::vector<std::string>>{{"a", "1", "NULL", "1"}}));
}

TEST_F(Module_fixture, reads_every_row_with_its_shape_record)
{
  write(points(), false);
  create();
  const Result r =
      run(db, "SELECT FID, rowid, NAME, VALUE, length(shape), hex(substr(shape, 1, 4)) FROM pts");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.rows.size(), 10u);
  // FIDs count from 0 and equal the rowid. A point record has 20 bytes: a 4-byte type and two
  // 8-byte coordinates. The type is stored low byte first, so type 1 shows as 01000000.
  EXPECT_EQ(r.rows[3], (std::vector<std::string>{"3", "3", "p3", "30", "20", "01000000"}));
}

// Shape records reach SQL byte for byte from the file's read-ahead window:
// records of every size, ones that run past a window's end, ones too large
// for a window, and null shapes, in either order of the scan and when the
// column is asked for twice in a row.
TEST_F(Module_fixture, shape_records_reach_sql_as_written)
{
  Set set;
  set.shape_type = 5;
  set.extent[2] = set.extent[3] = 100;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    // 5 to about 2,400 vertices: 100 bytes to more than 32 KiB a record.
    const int vertices = i % 37 == 5 ? 2100 + i : 5 + (i * 7919) % 300;
    // Rows 5, 42, 79 and so on get the large shapes. Row 5 has 2,105 vertices, which is 33,680
    // bytes of coordinates alone and so over 32 KiB.
    std::vector<double> xy;
    // Makes one vertex fewer than asked for, as the first is added again below to close the ring.
    for (int v = 0; v + 1 < vertices; ++v) {
      xy.push_back(i + std::cos(v * 0.01));
      xy.push_back(std::sin(v * 0.01));
    }
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    // Rows 7, 57, 107 and so on are null. None of them is also a row with a large shape, so both
    // kinds are tested.
    set.shapes.push_back(i % 50 == 7 ? null_shape() : multipath(5, xy));
    set.rows.push_back({"p" + std::to_string(i), std::to_string(i)});
    std::string hex;
    for (const unsigned char b : set.shapes.back()) {
      static const char digits[] = "0123456789ABCDEF";
      // Upper-case digits, high half first, as SQLite's hex() writes them, so the texts can be
      // compared directly.
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    expected.push_back(hex);
  }
  set.fields = {{"NAME", 'C', 6, 0}, {"VALUE", 'N', 9, 0}};
  write(set, false);
  create();
  // Asks for the shape twice and then for an attribute, so that repeated reads and the field after
  // them are checked in the same row.
  const Result forward = run(db, "SELECT FID, hex(shape), hex(shape), VALUE FROM pts");
  ASSERT_EQ(forward.error, "");
  ASSERT_EQ(forward.rows.size(), expected.size());
  const Result backward = run(db, "SELECT FID, hex(shape) FROM pts ORDER BY FID DESC");
  ASSERT_EQ(backward.error, "");
  ASSERT_EQ(backward.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(forward.rows[i][1], expected[i]) << i;
    EXPECT_EQ(forward.rows[i][2], expected[i]) << i;
    EXPECT_EQ(forward.rows[i][3], std::to_string(i)) << i;
    // The reversed scan gives the last row first: with 300 rows, its row 0 is compared with record
    // 299.
    EXPECT_EQ(backward.rows[expected.size() - 1 - i][1], expected[i]) << i;
  }
}

// A record the index gives no bytes (its entry says 0 words, the record's
// own header is whole) is an empty blob however the row is reached: alone,
// after rows read before it, asked twice in the row, or counted. It read as
// NULL from a fresh cursor and as an empty blob after other rows.
TEST_F(Module_fixture, a_record_of_no_bytes_is_an_empty_blob_however_reached)
{
  Set set;
  set.shape_type = 1;
  set.extent[2] = set.extent[3] = 10;
  set.shapes = {point(1, 1), point(2, 2), point(3, 3)};
  set.rows = {{"a"}, {"b"}, {"c"}};
  set.fields = {{"NAME", 'C', 4, 0}};
  write(set, false);
  {
    // The second entry's content length, after the 100-byte header and the
    // first entry's offset and length.
    std::fstream index(dir.file("pts.shx"), std::ios::binary | std::ios::in | std::ios::out);
    index.seekp(100 + 8 + 4);
    const char zero_words[4] = {0, 0, 0, 0};
    index.write(zero_words, 4);
    ASSERT_TRUE(index.good());
  }
  // The stream was closed at the end of its block, so the changed entry is in the file before the
  // table opens it.
  create();
  using Rows = std::vector<std::vector<std::string>>;
  // An empty blob and NULL are easy to confuse as text, so the cases ask typeof, quote,
  // count(shape) and IS NULL. count(shape) skips NULLs, so 3 shows that the empty record is
  // counted as a value.
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"SELECT typeof(shape), quote(shape) FROM pts WHERE FID = 1", {{"blob", "X''"}}},
      {"SELECT FID, typeof(shape), length(shape), quote(shape) = quote(shape) FROM pts",
       {{"0", "blob", "20", "1"}, {"1", "blob", "0", "1"}, {"2", "blob", "20", "1"}}},
      {"SELECT FID FROM pts ORDER BY FID DESC", {{"2"}, {"1"}, {"0"}}},
      {"SELECT count(shape), count(*) FROM pts", {{"3", "3"}}},
      {"SELECT FID FROM pts WHERE shape IS NULL", {}},
  };
  for (const auto& c : cases) {
    const Result result = run(db, c.sql);
    EXPECT_EQ(result.error, "") << c.sql;
    EXPECT_EQ(result.rows, c.rows) << c.sql;
  }
}

// Attributes reach SQL as their row values hold them: text without its
// trailing blanks and cut at a zero byte, of the length SQL counts, and
// numbers as integers or reals by the field's type.
TEST_F(Module_fixture, attributes_reach_sql_as_their_values)
{
  Set set;
  set.shape_type = 1;
  set.fields = {{"T", 'C', 80, 0}, {"I", 'N', 9, 0}, {"R", 'N', 12, 3}};
  const std::vector<std::vector<std::string>> rows = {
      {"p12345", "        7", "      -1.250"},
      {"", "", ""},
      {"  two words  ", "-3", "1e3"},
      {std::string("ab\0cd", 5), "70000", "0.1"},
      {std::string(80, 'z'), "12.9", "12345678.125"},
  };
  for (const auto& row : rows) {
    // The points are all alike because only the attributes matter here, but each row still needs a
    // shape.
    set.shapes.push_back(point(0, 0));
    set.rows.push_back(row);
  }
  write_set(dir.file("pts"), set);
  create();
  const Result r = run(db, "SELECT quote(T), length(T), typeof(I), I, typeof(R), R FROM pts");
  ASSERT_EQ(r.error, "");
  // Blank numbers read as 0 and 0.0, not NULL, and 12.9 in the integer field is cut to 12. Leading
  // blanks of a text stay: the third one has two of them and 9 more characters, so its length is
  // 11.
  const std::vector<std::vector<std::string>> expected = {
      {"'p12345'", "6", "integer", "7", "real", "-1.25"},
      {"''", "0", "integer", "0", "real", "0.0"},
      {"'  two words'", "11", "integer", "-3", "real", "1000.0"},
      {"'ab'", "2", "integer", "70000", "real", "0.1"},
      {"'" + std::string(80, 'z') + "'", "80", "integer", "12", "real", "12345678.125"},
  };
  EXPECT_EQ(r.rows, expected);
}

TEST_F(Module_fixture, fid_constraints_use_the_object_id_index)
{
  write(points(), false);
  create();
  // The index string has one code for each FID constraint, each ended by a comma. Bounds that are
  // not whole numbers must still be exact: FID < 2.5 keeps row 2. The very large values catch a
  // cut to 32 bits: 4294967301 is 2^32 + 5 and would wrongly find row 5, and -4294967296 would
  // become 0 and lose row 0.
  const struct {
    const char* where;
    std::vector<std::string> fids;
    const char* index_string;
  } cases[] = {
      {"FID = 5", {"5"}, "e,"},
      {"FID >= 3 AND FID < 6", {"3", "4", "5"}, "ge,lt,"},
      {"FID > 7", {"8", "9"}, "gt,"},
      {"FID <= 1", {"0", "1"}, "le,"},
      {"FID > 3 AND FID < 3", {}, "gt,lt,"},
      {"FID < 2.5", {"0", "1", "2"}, "lt,"},
      {"FID > 2.5 AND FID <= 4.0", {"3", "4"}, "gt,le,"},
      {"FID = 2.5", {}, "e,"},
      {"FID = 4294967301", {}, "e,"},
      {"FID > -4294967296 AND FID < 1", {"0"}, "gt,lt,"},
      {"FID = NULL", {}, "e,"},
      {"rowid = 6", {"6"}, "e,"},
  };
  for (const auto& c : cases) {
    filters.clear();
    const Result r = run(db, std::string("SELECT FID FROM pts WHERE ") + c.where);
    ASSERT_EQ(r.error, "") << c.where;
    EXPECT_EQ(column(r), c.fids) << c.where;
    // One filter call for each query shows that the whole range is answered by a single scan.
    ASSERT_EQ(filters.size(), 1u) << c.where;
    EXPECT_EQ(filters[0].first, 0) << c.where;
    EXPECT_EQ(filters[0].second, c.index_string) << c.where;
  }
}

TEST_F(Module_fixture, constraints_on_other_columns_stay_with_sqlite)
{
  write(points(), false);
  create();
  filters.clear();
  EXPECT_EQ(column(run(db, "SELECT FID FROM pts WHERE VALUE = 40 AND FID > 1")),
            std::vector<std::string>{"4"});
  ASSERT_EQ(filters.size(), 1u);
  // The string names only the FID constraint. The condition on VALUE is missing from it, so SQLite
  // itself must test that on the rows it gets.
  EXPECT_EQ(filters[0].second, "gt,");
  filters.clear();
  EXPECT_EQ(column(run(db, "SELECT FID FROM pts WHERE NAME = 'p7'")),
            std::vector<std::string>{"7"});
  // With no constraint on FID, the plan is -1, a full scan in ascending order.
  EXPECT_EQ(filters[0].first, -1);
}

TEST_F(Module_fixture, order_by_fid_needs_no_sort_step_but_descending_does)
{
  write(points(), false);
  create();
  EXPECT_EQ(plan("SELECT FID FROM pts WHERE FID > 2 ORDER BY FID").find("ORDER BY"),
            std::string::npos);
  // Rows found through a FID constraint come in ascending order only, so a descending order is
  // left to SQLite's sort. Only the full scan without such a constraint can run backwards.
  EXPECT_NE(plan("SELECT FID FROM pts WHERE FID > 2 ORDER BY FID DESC")
                .find("USE TEMP B-TREE FOR ORDER BY"),
            std::string::npos);
  // In SQLite's plan text, the plan number and the index string follow the word INDEX, joined by a
  // colon.
  EXPECT_NE(plan("SELECT FID FROM pts WHERE FID = 2").find("VIRTUAL TABLE INDEX 0:e,"),
            std::string::npos);
  EXPECT_EQ(column(run(db, "SELECT FID FROM pts WHERE FID > 6 ORDER BY FID DESC")),
            (std::vector<std::string>{"9", "8", "7"}));
}

// A full scan runs in FID order, or from the last row when a descending
// order is asked: neither needs a sort, and max(FID) reads one row. Orders
// the scan does not give are still sorted, and constraints SQLite keeps
// still hold on the reversed scan.
TEST_F(Module_fixture, a_full_scan_gives_fid_order_either_way)
{
  write(points(), false);
  create();
  const std::vector<std::string> descending = {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
  // Plan -1 is the forward scan and -2 the reversed one. A second ORDER BY term, as in the last
  // case, gives up the reversed scan: the rows are read forward and sorted.
  const struct {
    const char* sql;
    std::vector<std::string> fids;
    int plan;
    bool sorted;
  } cases[] = {
      {"SELECT FID FROM pts ORDER BY FID",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
       -1,
       false},
      {"SELECT FID FROM pts ORDER BY FID DESC", descending, -2, false},
      {"SELECT FID FROM pts ORDER BY rowid DESC", descending, -2, false},
      {"SELECT FID FROM pts ORDER BY FID DESC LIMIT 3", {"9", "8", "7"}, -2, false},
      {"SELECT FID FROM pts WHERE VALUE < 40 ORDER BY FID DESC", {"3", "2", "1", "0"}, -2, false},
      {"SELECT max(FID) FROM pts", {"9"}, -2, false},
      {"SELECT min(FID) FROM pts", {"0"}, -1, false},
      {"SELECT FID FROM pts ORDER BY VALUE DESC LIMIT 2", {"9", "8"}, -1, true},
      {"SELECT FID FROM pts ORDER BY FID DESC, NAME", descending, -1, true},
  };
  for (const auto& c : cases) {
    filters.clear();
    const Result r = run(db, c.sql);
    ASSERT_EQ(r.error, "") << c.sql;
    EXPECT_EQ(column(r), c.fids) << c.sql;
    ASSERT_EQ(filters.size(), 1u) << c.sql;
    EXPECT_EQ(filters[0].first, c.plan) << c.sql;
    EXPECT_EQ(plan(c.sql).find("USE TEMP B-TREE") != std::string::npos, c.sorted) << c.sql;
  }
  // max(FID) stops at the first row of the reversed scan.
  EXPECT_NE(plan("SELECT max(FID) FROM pts").find("VIRTUAL TABLE INDEX -2"), std::string::npos);
}

TEST_F(Module_fixture, an_empty_set_scans_no_row_either_way)
{
  write(points(0), false);
  create();
  const Result reversed = run(db, "SELECT FID FROM pts ORDER BY FID DESC");
  ASSERT_EQ(reversed.error, "");
  EXPECT_TRUE(reversed.rows.empty());
  // An aggregate over no rows still returns one row, holding NULL, unlike the plain select above.
  EXPECT_EQ(column(run(db, "SELECT max(FID) FROM pts")), std::vector<std::string>{"NULL"});
}

// The first and last FID asked as an order, the way a whole-table query
// asks a table's ends: neither needs a sort, so each stops at its first
// row, and each gives what min(FID) and max(FID) give (a FID is never
// NULL), also on an empty set.
TEST_F(Module_fixture, the_first_and_last_fid_come_from_the_scan_without_a_sort)
{
  const std::string first = "SELECT FID FROM pts ORDER BY FID LIMIT 1";
  const std::string last = "SELECT FID FROM pts ORDER BY FID DESC LIMIT 1";
  // The sizes include a single row, where both ends are the same, and none, where there is no end
  // to find.
  for (const int count : {10, 1, 0}) {
    SCOPED_TRACE(count);
    write(points(count), false);
    create();
    for (const auto& [sql, order, scan] : {std::make_tuple(first, std::string("min(FID)"), -1),
                                           std::make_tuple(last, std::string("max(FID)"), -2)}) {
      filters.clear();
      // As a subquery, a select that finds no row gives NULL, just as min and max do on an empty
      // set, so the two results can be compared for every size.
      const Result r = run(db, "SELECT (" + sql + ")");
      ASSERT_EQ(r.error, "") << sql;
      EXPECT_EQ(column(r), column(run(db, "SELECT " + order + " FROM pts"))) << sql;
      ASSERT_FALSE(filters.empty()) << sql;
      // The comparison above has run a second query and added to filters, so only the first entry
      // is sure to belong to the ordered select.
      EXPECT_EQ(filters[0].first, scan) << sql;
      EXPECT_EQ(plan(sql).find("USE TEMP B-TREE"), std::string::npos) << sql;
    }
    // The table must go before the next round, which writes the set's files anew and creates a
    // table of the same name.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE pts", nullptr, nullptr, nullptr), SQLITE_OK);
  }
}

TEST_F(Module_fixture, an_inner_table_of_a_join_scans_again_for_every_outer_row)
{
  write(points(3), false);
  create();
  ASSERT_EQ(run(db, "CREATE TABLE outer_rows(id INTEGER)").error, "");
  ASSERT_EQ(run(db, "INSERT INTO outer_rows VALUES (0), (1), (2)").error, "");
  // Three outer rows times three points: a scan that did not start again from its first row would
  // give fewer than 9.
  EXPECT_EQ(run(db, "SELECT count(*) FROM outer_rows, pts").rows[0][0], "9");
  EXPECT_EQ(column(run(db, "SELECT pts.NAME FROM outer_rows JOIN pts ON pts.FID = outer_rows.id")),
            (std::vector<std::string>{"p0", "p1", "p2"}));
}

TEST_F(Module_fixture, an_empty_set_returns_no_row)
{
  // Index files are written here too, so the MATCH below is asked of an index over no shapes.
  write(points(0), true);
  create();
  EXPECT_TRUE(run(db, "SELECT * FROM pts").rows.empty());
  EXPECT_TRUE(run(db, "SELECT * FROM pts WHERE FID >= 0").rows.empty());
  EXPECT_TRUE(run(db, "SELECT * FROM pts WHERE shape MATCH '" + envelope_text(0, 0, 1, 1) + "'")
                  .rows.empty());
}

TEST_F(Module_fixture, match_uses_the_spatial_index_and_reports_each_row_once)
{
  write(points(), true);
  create();
  filters.clear();
  const std::string a = envelope_text(1.5, 1.5, 3.5, 3.5);
  const std::string b = envelope_text(3, 3, 4.5, 4.5);
  // The bar separates envelopes, and a row matches if it meets either. The first holds points 2
  // and 3, the second 3 and 4, so point 3 is found twice but must be listed once.
  const Result r = run(db, "SELECT FID FROM pts WHERE shape MATCH '" + a + "|" + b + "'");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(sorted(column(r)), (std::vector<std::string>{"2", "3", "4"}));
  ASSERT_EQ(filters.size(), 1u);
  // Plan 1 is the search through the spatial index.
  EXPECT_EQ(filters[0].first, 1);

  // Two bars read as one; empty items at the ends find nothing of their own.
  EXPECT_EQ(
      sorted(column(run(db, "SELECT FID FROM pts WHERE shape MATCH '|" + a + "||" + b + "|'"))),
      (std::vector<std::string>{"2", "3", "4"}));
  // Touching a point exactly counts.
  EXPECT_EQ(column(run(db, "SELECT FID FROM pts WHERE shape MATCH '" +
                               envelope_text(7, 7, 7.5, 7.5) + "'")),
            std::vector<std::string>{"7"});
}

TEST_F(Module_fixture, spatial_plan_keeps_other_constraints_for_sqlite)
{
  write(points(), true);
  create();
  filters.clear();
  // The box holds points 0 to 5, VALUE > 20 leaves 3, 4 and 5, and the condition on NAME takes out
  // 4.
  const std::string a = envelope_text(0, 0, 5, 5);
  const Result r =
      run(db, "SELECT FID FROM pts WHERE shape MATCH '" + a + "' AND VALUE > 20 AND NAME <> 'p4'");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(sorted(column(r)), (std::vector<std::string>{"3", "5"}));
  EXPECT_EQ(filters.at(0).first, 1);
}

TEST_F(Module_fixture, two_match_conditions_search_one_and_test_both)
{
  write(points(), true);
  create();
  // This box holds points 0 to 5 and the next one 4 to 9, so only 4 and 5 meet both. A result with
  // other rows would mean that the condition not used for the search was dropped.
  const std::string a = envelope_text(0, 0, 5, 5);
  const std::string b = envelope_text(4, 4, 9, 9);
  // This string hides the fixture's function of the same name for the rest of the test.
  std::string plan;
  for (const auto& row :
       run(db, "EXPLAIN QUERY PLAN SELECT FID FROM pts WHERE shape MATCH '" + a + "'").rows)
    plan += row.back();
  EXPECT_NE(plan.find("VIRTUAL TABLE INDEX 1:"), std::string::npos) << plan;
  for (const char* more : {"", " AND FID >= 0"}) {
    filters.clear();
    const Result r = run(db, "SELECT FID FROM pts WHERE shape MATCH '" + a + "' AND shape MATCH '" +
                                 b + "'" + more);
    ASSERT_EQ(r.error, "") << more;
    EXPECT_EQ(sorted(column(r)), (std::vector<std::string>{"4", "5"})) << more;
    // The FID range is the cheaper plan when there is one.
    ASSERT_EQ(filters.size(), 1u);
    // The added text is empty in the first round, so its first character is zero and plan 1 is
    // expected; with the FID condition, plan 0 is.
    EXPECT_EQ(filters[0].first, *more ? 0 : 1) << more;
  }
}

TEST_F(Module_fixture, without_index_file_match_runs_on_a_full_scan)
{
  write(points(), false);
  create();
  filters.clear();
  const Result r =
      run(db, "SELECT FID FROM pts WHERE shape MATCH '" + envelope_text(7.5, 7.5, 20, 20) + "'");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(column(r), (std::vector<std::string>{"8", "9"}));
  // Without index files, MATCH still works as a test on each row of the forward full scan.
  EXPECT_EQ(filters.at(0).first, -1);
}

TEST_F(Module_fixture, match_of_a_null_shape_is_null)
{
  Set set = points(3);
  set.shapes[1] = null_shape();
  write(set, false);
  create();
  const Result r =
      run(db, "SELECT FID, shape MATCH '" + envelope_text(-100, -100, 100, 100) + "' FROM pts");
  // The box is large enough for every point, so row 1 differs only because its shape is null. The
  // answer is NULL and not 0, which would claim that the shape was compared.
  EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"0", "1"}, {"1", "NULL"}, {"2", "1"}}));
  // NULL is not true in a WHERE clause, so matching against NULL selects nothing.
  EXPECT_EQ(run(db, "SELECT count(*) FROM pts WHERE shape MATCH NULL").rows[0][0], "0");
}

TEST_F(Module_fixture, errors_inside_callbacks_become_sql_errors)
{
  Set set = points();
  write(set, true);
  // Row 4's record number says 9.
  patch(shp, 100 + 4 * 28, be32(9));
  // The create must succeed although a record is damaged: the wrong number is noticed only when
  // the row is read.
  create();
  EXPECT_EQ(run(db, "SELECT * FROM pts").error, "Shape_file::V_file record numbers do not match.");
  EXPECT_EQ(run(db, "SELECT * FROM pts WHERE FID = 4").error,
            "Shape_file::V_file record numbers do not match.");
  // Damage in one record does not spoil the others: row 5, right after the bad one, can still be
  // selected.
  EXPECT_EQ(column(run(db, "SELECT FID FROM pts WHERE FID = 5")), std::vector<std::string>{"5"});
  // Only the presence of an error is checked here, not its wording.
  EXPECT_NE(run(db, "SELECT * FROM pts WHERE shape MATCH 'AAAA'").error, "");
  // The connection goes on working.
  EXPECT_EQ(run(db, "SELECT 1").rows[0][0], "1");
}

TEST_F(Module_fixture, an_unreadable_projection_fails_the_create_with_a_message)
{
  write(points(), false);
  {
    std::ofstream(dir.file("pts.prj")) << "PROJCS[nonsense";
  }
  // Calls run directly because create() asserts that there is no error.
  const Result r = run(db, "CREATE VIRTUAL TABLE pts USING SHAPEFILE(" + sql_literal(shp) + ")");
  EXPECT_NE(r.error, "");
  EXPECT_EQ(run(db, "SELECT 1").rows[0][0], "1");
}

TEST(Shape_file_module, the_automatic_extension_reaches_every_later_connection_once)
{
  // Registered twice on purpose: the create statements below must still succeed on every new
  // connection.
  DS::register_shape_file_as_database_extension();
  DS::register_shape_file_as_database_extension();
  Temp_dir dir;
  Set set;
  set.shapes = {point(1, 2)};
  set.fields = {{"A", 'C', 2, 0}};
  set.rows = {{"x"}};
  write_set(dir.file("one"), set);
  // Neither connection registers the module itself, so a working create shows that the automatic
  // extension reached it, and the second round that it did so again.
  for (int i = 0; i < 2; ++i) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EXPECT_EQ(
        run(db, "CREATE VIRTUAL TABLE one USING SHAPEFILE('" + dir.file("one.shp") + "')").error,
        "");
    EXPECT_EQ(run(db, "SELECT A FROM one").rows[0][0], "x");
    sqlite3_close(db);
  }
}

TEST(Shape_file_module, describe_gives_fields_indexes_and_spatial_reference)
{
  // Which of M and Z the described shape column has depends on the shape type: 11 has both, 21
  // only M and 9 only Z.
  const struct {
    int shape_type;
    bool m, z;
  } types[] = {{11, true, true}, {21, true, false}, {9, false, true}};
  for (const auto& t : types) {
    for (const bool with_index : {false, true}) {
      Temp_dir dir;
      Set set;
      set.shape_type = t.shape_type;
      set.extent[2] = set.extent[3] = 1;
      set.shapes = {point(0, 0, t.shape_type)};
      set.fields = {{"D", 'D', 8, 0}, {"N", 'N', 4, 0}};
      set.rows = {{"20200101", "1"}};
      write_set(dir.file("roads"), set);
      if (with_index)
        write_spatial_index(dir.file("roads.sbn"), dir.file("roads.sbx"), set.extent,
                            {{0, 0, 0, 0}});
      SF::Shape_file file;
      ASSERT_TRUE(file.open(dir.file("roads.shp")));
      const auto definition = file.describe();
      EXPECT_EQ(definition.get_name(), "roads");
      const auto& fields = definition.get_fields_();
      ASSERT_EQ(fields.size(), 4u);
      // Field 0 is the FID and field 1 the shape, so the set's own fields start at 2, the same
      // order as the table's columns.
      EXPECT_EQ(fields[1].get_spatial_reference_code(), 4326);
      EXPECT_EQ(fields[1].get_shape_type(), Wexo_ostrel::Geometry::Geometry::enum_point);
      EXPECT_EQ(fields[1].get_has_m(), t.m) << t.shape_type;
      EXPECT_EQ(fields[1].get_has_z(), t.z) << t.shape_type;
      // The date field can be NULL but the number field cannot, which agrees with blank numbers
      // reading as 0.
      EXPECT_TRUE(fields[2].get_nullable());
      EXPECT_FALSE(fields[3].get_nullable());
      const auto& indexes = definition.get_indexes_();
      // The key on FID is there for every set; the spatial index is listed only when its files
      // exist, and comes after the key.
      ASSERT_EQ(indexes.size(), with_index ? 2u : 1u);
      EXPECT_EQ(indexes[0].get_type(), Gdb::Index_definition::Index_type::primary_key);
      EXPECT_EQ(indexes[0].get_fields(), std::vector<std::string>{"FID"});
      if (with_index) {
        EXPECT_EQ(indexes[1].get_type(), Gdb::Index_definition::Index_type::spatial);
        EXPECT_EQ(indexes[1].get_fields(), std::vector<std::string>{"shape"});
      }
    }
  }
}

TEST(Shape_file_module, helper_texts)
{
  using SF::Constraint;
  // Empty items and the unknown x are skipped without an error, and the remaining codes keep their
  // order.
  EXPECT_EQ(SF::to_constraint_operators("e,,gt,ge,x,,le,lt,m"),
            (std::vector<Constraint>{Constraint::equal, Constraint::greater_than,
                                     Constraint::greater_or_equal, Constraint::less_or_equal,
                                     Constraint::less_than, Constraint::match}));
  EXPECT_TRUE(SF::to_constraint_operators("").empty());

  std::string path;
  // The quotes at both ends must be of the same kind, and a quote inside must be doubled. A lone
  // quote character fails, as it cannot both open and close. The path is compared only for
  // accepted arguments, so its value after a refusal is left open.
  const struct {
    const char* argument;
    bool ok;
    const char* path;
  } arguments[] = {
      {"'a.shp'", true, "a.shp"}, {"\"a.shp\"", true, "a.shp"}, {"'it''s.shp'", true, "it's.shp"},
      {"'it's.shp'", false, ""},  {"'a.shp", false, ""},        {"'", false, ""},
      {"a.shp", false, ""},       {"'a.shp\"", false, ""},
  };
  for (const auto& a : arguments) {
    EXPECT_EQ(SF::path_from_module_argument(a.argument, path), a.ok) << a.argument;
    if (a.ok) {
      EXPECT_EQ(path, a.path);
    }
  }
  // A null value type has no column type name, so asking for one throws and does not return a
  // made-up text.
  EXPECT_THROW(SF::get_type_name(Gdb::Value_type::null), Gdb::Internal_error_exception);

  // Seven bytes: a type of 3, low byte first, and three bytes more, too few for the box that
  // belongs to such a record. The extent must come out empty and not be read from beyond the
  // buffer.
  const Bytes short_record = {3, 0, 0, 0, 1, 2, 3};
  const Wexo_ostrel::Geometry::Byte_buffer buffer(
      static_cast<int>(short_record.size()),
      reinterpret_cast<char*>(const_cast<unsigned char*>(short_record.data())));
  EXPECT_TRUE(SF::get_geometry_extent(buffer).is_empty());
}

} // namespace
