// Shape file sets as geodatabase tables: added in place through the module
// (what the catalog and the geometry metadata then hold, spatial queries
// of the table through the module's index, a refused addition leaving the
// file as it was) and copied into a new geodatabase file.
#include "data_sources/shape_file.h"
#include "data_sources/shape_file_module.h"
#include "shape_set_writer.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geometry/envelope.h"
#include "spatial_sql/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

using namespace shape_test;
namespace DS = Wexo_ostrel::Data_sources;
namespace SF = Wexo_ostrel::Data_sources::Shape_file;
namespace Gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Geometry::Envelope;

std::string text_of(sqlite3* db, const std::string& sql)
{
  sqlite3_stmt* statement = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return std::string("error: ") + sqlite3_errmsg(db);
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
    text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return text;
}

// Twelve 5 x 5 squares on a 10-unit grid of 4 columns and 3 rows, the
// lower left corner of square i at (10 (i mod 4), 10 (i div 4)).
std::array<double, 4> square(int i)
{
  const double x = 10.0 * (i % 4), y = 10.0 * (i / 4);
  return {x, y, x + 5, y + 5};
}

struct Shape_tables : ::testing::Test {
  Temp_dir dir;
  std::shared_ptr<Gdb::Database> database;
  std::vector<std::pair<int, std::string>> filters;

  void SetUp() override
  {
    database = Gdb::create_database(dir.file("tables.geodatabase"));
    ASSERT_EQ(DS::register_shape_file_as_database_extension(database), SQLITE_OK);
    SF::set_filter_observer([this](int idx_num, const char* idx_str) {
      filters.emplace_back(idx_num, idx_str ? idx_str : "");
    });
  }
  void TearDown() override
  {
    SF::set_filter_observer(nullptr);
    database.reset();
  }
  sqlite3* handle() { return static_cast<Gdb::Sqlite_database&>(database->connection()).handle(); }

  // The squares with a name, a number, a memo field the reader does not
  // map and a date after it; an index file on request.
  std::string write_squares(const std::string& stem, bool with_index)
  {
    Set set;
    set.shape_type = 5;
    set.extent[0] = set.extent[1] = 0;
    set.extent[2] = 35;
    set.extent[3] = 25;
    std::vector<std::array<double, 4>> boxes;
    for (int i = 0; i < 12; ++i) {
      const auto b = square(i);
      set.shapes.push_back(box_polygon(b[0], b[1], b[2], b[3]));
      boxes.push_back(b);
      set.rows.push_back({"sq" + std::to_string(i), std::to_string(i * 7), "0000000001",
                          "201304" + std::to_string(10 + i)});
    }
    set.fields = {
        {"NAME", 'C', 6, 0}, {"SIZE", 'N', 9, 0}, {"NOTES", 'M', 10, 0}, {"SEEN", 'D', 8, 0}};
    write_set(dir.file(stem), set);
    if (with_index)
      write_spatial_index(dir.file(stem + ".sbn"), dir.file(stem + ".sbx"), set.extent, boxes);
    return dir.file(stem + ".shp");
  }

  // The FIDs of the table's rows inside any of the areas (through the
  // table's query) and of the squares a box test finds.
  std::set<long long> found(const std::shared_ptr<Gdb::Table>& table,
                            const Gdb::Query_filter& filter)
  {
    std::set<long long> ids;
    Gdb::Cursor cursor = table->query(filter);
    while (cursor.next())
      // Each row once, also when several areas find it.
      EXPECT_TRUE(ids.insert(static_cast<long long>(cursor["FID"])).second);
    return ids;
  }
  static std::set<long long> brute_force(const std::vector<Envelope>& areas)
  {
    std::set<long long> ids;
    for (int i = 0; i < 12; ++i) {
      const auto b = square(i);
      for (const Envelope& a : areas)
        if (b[0] <= a.get_xmax() && a.get_xmin() <= b[2] && b[1] <= a.get_ymax() &&
            a.get_ymin() <= b[3])
          ids.insert(i);
    }
    return ids;
  }
};

TEST_F(Shape_tables, an_added_set_is_registered_as_a_table_with_its_geometry_metadata)
{
  const std::string path = write_squares("squares", true);
  const std::shared_ptr<Gdb::Table> table = DS::add_shapefile(database, path);
  ASSERT_NE(table, nullptr);
  const Gdb::Table_definition& definition = table->describe();
  EXPECT_EQ(definition.get_name(), "squares");
  std::vector<std::string> names;
  for (const auto& field : definition.get_fields_())
    names.push_back(field.get_name());
  EXPECT_EQ(names, (std::vector<std::string>{"FID", "shape", "NAME", "SIZE", "NOTES", "SEEN"}));
  EXPECT_TRUE(table->has_spindex());
  EXPECT_EQ(
      text_of(
          handle(),
          "select f_geometry_column || ',' || geometry_type || ',' || coord_dimension || ',' || "
          "spatial_index_type from st_geometry_columns where f_table_name = 'squares'"),
      "shape,6,2,VIRTUALXY");
  EXPECT_EQ(text_of(handle(), "select count(*) from GDB_Items where Name like '%squares'"), "1");
  EXPECT_EQ(table->get_row_count(), 12);
  const auto extent = table->get_extent();
  ASSERT_NE(extent, nullptr);
  EXPECT_EQ((std::array<double, 4>{extent->get_xmin(), extent->get_ymin(), extent->get_xmax(),
                                   extent->get_ymax()}),
            (std::array<double, 4>{0, 0, 35, 25}));
  // The memo column keeps its place and reads NULL; the date after it stays.
  EXPECT_EQ(
      text_of(handle(),
              "select coalesce(NOTES, 'null') || ',' || NAME || ',' || typeof(SEEN) from squares "
              "where FID = 3"),
      "null,sq3,real");

  // Without an index file there is no spatial index to register.
  const std::shared_ptr<Gdb::Table> plain =
      DS::add_shapefile(database, write_squares("plain", false));
  EXPECT_FALSE(plain->has_spindex());
  EXPECT_EQ(text_of(handle(),
                    "select coalesce(spatial_index_type, 'none') from st_geometry_columns where "
                    "f_table_name = 'plain'"),
            "none");
}

// Another library using SQLite in the process (GDAL does) may clear the
// automatic extensions: a geodatabase made after that still takes a set.
TEST_F(Shape_tables, a_set_is_added_to_a_database_made_after_the_automatic_extensions_were_cleared)
{
  const std::string set = write_squares("squares", true);
  struct Restore {
    // What the spatial SQL layer installed at load, for the tests after this one.
    ~Restore()
    {
      sqlite3_auto_extension(reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
    }
  } restore;
  sqlite3_reset_auto_extension();
  std::shared_ptr<Gdb::Database> later = Gdb::create_database(dir.file("later.geodatabase"));
  const std::shared_ptr<Gdb::Table> table = DS::add_shapefile(later, set);
  EXPECT_EQ(table->get_row_count(), 12);
  Gdb::Query_filter filter;
  filter.set_where_clause("NAME = 'sq3'");
  Gdb::Cursor cursor = table->query(filter);
  ASSERT_TRUE(cursor.next());
  EXPECT_FALSE(cursor.next());
}

// The stored schema names the module: a later connection that knows it
// (the automatic extension) reads the table again.
TEST_F(Shape_tables, an_added_table_opens_again_with_the_file)
{
  DS::add_shapefile(database, write_squares("squares", true));
  const std::string file = database->get_file();
  Gdb::close(database);
  DS::register_shape_file_as_database_extension();
  database = Gdb::open_database(file);
  const std::shared_ptr<Gdb::Table> table = Gdb::Details::Table_schema::open(database, "squares");
  EXPECT_EQ(table->get_row_count(), 12);
  EXPECT_TRUE(table->has_spindex());
  Gdb::Query_filter filter;
  filter.set_search_envelope(std::make_shared<Envelope>(21, 21, 22, 22));
  EXPECT_EQ(found(table, filter), (std::set<long long>{10}));
}

TEST_F(Shape_tables, the_geometry_metadata_codes_follow_the_header_shape_type)
{
  struct Case {
    int shape_type;
    const char* expected; // geometry type code, coordinate dimension
  };
  for (const Case& c : std::vector<Case>{{1, "1,2"},
                                         {11, "3001,4"},
                                         {21, "2001,5"},
                                         {3, "5,2"},
                                         {15, "3006,4"},
                                         {25, "2006,5"},
                                         {8, "4,2"}}) {
    SCOPED_TRACE(c.shape_type);
    Set set;
    set.shape_type = c.shape_type;
    set.fields = {{"NAME", 'C', 4, 0}};
    const std::string stem = "type" + std::to_string(c.shape_type);
    write_set(dir.file(stem), set);
    DS::add_shapefile(database, dir.file(stem + ".shp"));
    EXPECT_EQ(
        text_of(handle(),
                "select geometry_type || ',' || coord_dimension from st_geometry_columns where "
                "f_table_name = '" +
                    stem + "'"),
        c.expected);
  }
}

TEST_F(Shape_tables, spatial_queries_of_the_table_go_through_the_module_index)
{
  const std::shared_ptr<Gdb::Table> table =
      DS::add_shapefile(database, write_squares("squares", true));
  const std::vector<std::vector<Envelope>> cases = {
      {Envelope(1, 1, 2, 2)},                           // inside one square
      {Envelope(4, 4, 11, 11)},                         // corners of four
      {Envelope(5, 0, 10, 30)},                         // edges of two columns
      {Envelope(6, 6, 9, 9)},                           // in a gap
      {Envelope(-10, -10, 100, 100)},                   // everything
      {Envelope(0, 0, 1, 1), Envelope(31, 21, 40, 40)}, // two apart
      {Envelope(0, 0, 12, 2), Envelope(11, 1, 13, 3)},  // two that find one square twice
  };
  for (const auto& areas : cases) {
    SCOPED_TRACE(::testing::PrintToString(areas.front().get_xmin()) + "," +
                 ::testing::PrintToString(areas.front().get_ymin()) + " of " +
                 std::to_string(areas.size()));
    Gdb::Query_filter filter;
    if (areas.size() == 1)
      filter.set_search_envelope(std::make_shared<Envelope>(areas.front()));
    else
      filter.set_search_envelopes(areas);
    filters.clear();
    EXPECT_EQ(found(table, filter), brute_force(areas));
    // The MATCH condition reached the module, which chose its index.
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.front().first, 1);
  }

  // An exact relation is still tested per row after the index.
  Gdb::Query_filter exact;
  exact.set_intersects(std::make_shared<Envelope>(4, 4, 11, 11));
  filters.clear();
  EXPECT_EQ(found(table, exact), (std::set<long long>{0, 1, 4, 5}));
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.front().first, 1);
}

// The table takes its name from the file, which anyone may have named:
// the name reaches every statement as one quoted name.
TEST_F(Shape_tables, a_file_name_with_quotes_and_blanks_stays_one_table_name)
{
  const std::string stem = "old \"roads\"); drop table GDB_Items; --";
  const std::shared_ptr<Gdb::Table> table = DS::add_shapefile(database, write_squares(stem, true));
  EXPECT_EQ(table->describe().get_name(), stem);
  EXPECT_EQ(table->get_row_count(), 12);
  EXPECT_EQ(
      text_of(handle(),
              "select count(*) from st_geometry_columns where f_table_name = 'old \"roads\"); drop "
              "table GDB_Items; --'"),
      "1");
  Gdb::Query_filter filter;
  filter.set_search_envelope(std::make_shared<Envelope>(1, 1, 2, 2));
  EXPECT_EQ(found(table, filter), (std::set<long long>{0}));
  EXPECT_EQ(text_of(handle(), "select count(*) > 0 from GDB_Items"), "1");
}

// One prepared query, one area after another: the module filters again
// with each newly bound envelope.
TEST_F(Shape_tables, a_cursor_bound_to_one_area_after_another_searches_each)
{
  const std::shared_ptr<Gdb::Table> table =
      DS::add_shapefile(database, write_squares("squares", true));
  Gdb::Query_filter filter;
  filter.set_will_bind_spatial(true);
  Gdb::Cursor cursor = table->query(filter);
  const auto ids_in = [&cursor](const Envelope& area) {
    cursor.clear_bindings();
    cursor.bind_search_envelope(std::make_shared<Envelope>(area));
    std::set<long long> ids;
    while (cursor.next())
      ids.insert(static_cast<long long>(cursor["FID"]));
    return ids;
  };
  for (const Envelope& area : {Envelope(4, 4, 11, 11), Envelope(30, 0, 31, 30),
                               Envelope(6, 6, 9, 9), Envelope(4, 4, 11, 11)})
    EXPECT_EQ(ids_in(area), brute_force({area})) << area.get_xmin() << "," << area.get_ymin();
}

TEST_F(Shape_tables, a_refused_addition_leaves_the_database_as_it_was)
{
  try {
    DS::add_shapefile(database, dir.file("missing.shp"));
    ADD_FAILURE() << "a missing set was added";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), ("Shape file not found: " + dir.file("missing.shp")).c_str());
  }
  const std::string items = text_of(handle(), "select count(*) from GDB_Items");

  // A name the file already uses: the virtual table is refused after the
  // catalog item was written, which must go again.
  database->execute_sql_("create table squares (x)");
  const std::string path = write_squares("squares", true);
  EXPECT_ANY_THROW(DS::add_shapefile(database, path));
  EXPECT_EQ(text_of(handle(), "select count(*) from GDB_Items"), items);
  EXPECT_EQ(
      text_of(handle(), "select count(*) from st_geometry_columns where f_table_name = 'squares'"),
      "0");
  EXPECT_EQ(text_of(handle(), "select sql from sqlite_master where name = 'squares'"),
            "CREATE TABLE squares (x)");

  // A path the statement cannot hold as a literal is refused before any
  // SQL runs.
  std::filesystem::create_directory(dir.file("o'clock"));
  Set one;
  one.shapes.push_back(point(1, 1));
  one.rows.push_back({"a"});
  one.fields = {{"NAME", 'C', 4, 0}};
  write_set(dir.file("o'clock/quoted"), one);
  EXPECT_ANY_THROW(DS::add_shapefile(database, dir.file("o'clock/quoted.shp")));
  EXPECT_EQ(text_of(handle(), "select count(*) from GDB_Items"), items);
}

TEST_F(Shape_tables, an_exported_set_is_a_geodatabase_table_of_its_own)
{
  const std::string target = dir.file("copy.geodatabase");
  SF::Shape_file closed;
  EXPECT_FALSE(closed.export_to_database(target));
  EXPECT_FALSE(std::filesystem::exists(target));

  SF::Shape_file squares;
  ASSERT_TRUE(squares.open(write_squares("squares", false)));
  // An existing file at the path is replaced.
  {
    std::ofstream(target) << "not a database";
  }
  ASSERT_TRUE(squares.export_to_database(target));
  EXPECT_TRUE(squares.is_open());

  std::shared_ptr<Gdb::Database> copy = Gdb::open_database(target);
  const std::shared_ptr<Gdb::Table> table = Gdb::Details::Table_schema::open(copy, "squares");
  EXPECT_EQ(table->get_row_count(), 12);
  Gdb::Cursor cursor = table->query(Gdb::Query_filter("*", "", "NAME"));
  std::map<std::string, std::string> rows;
  while (cursor.next()) {
    const std::string name = cursor["NAME"];
    const auto shape =
        static_cast<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>>(cursor["shape"]);
    ASSERT_NE(shape, nullptr) << name;
    Envelope box;
    shape->query_envelope(box);
    rows[name] = std::to_string(static_cast<int>(cursor["SIZE"])) + " " +
                 (cursor["NOTES"].is_null() ? "null" : "?") + " " +
                 std::to_string(static_cast<int>(box.get_xmin())) + "," +
                 std::to_string(static_cast<int>(box.get_ymin())) + " " +
                 (cursor["SEEN"].is_null()
                      ? std::string("null")
                      : static_cast<Wexo_ostrel::Common::Date_time>(cursor["SEEN"]).to_string());
  }
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows["sq0"], "0 null 0,0 2013-04-10T00:00:00.000000");
  EXPECT_EQ(rows["sq6"], "42 null 20,10 2013-04-16T00:00:00.000000");
  EXPECT_EQ(rows["sq11"], "77 null 30,20 2013-04-21T00:00:00.000000");
  // The table's inserts keep the stored extent: it covers the stored
  // shapes, which sit on the file's coordinate grid.
  const auto extent = table->get_extent();
  ASSERT_NE(extent, nullptr);
  EXPECT_NEAR(extent->get_xmax(), 35, 1e-9);
  EXPECT_NEAR(extent->get_ymax(), 25, 1e-9);
  EXPECT_GE(extent->get_xmax(), 35);
  sqlite3* raw = static_cast<Gdb::Sqlite_database&>(copy->connection()).handle();
  EXPECT_EQ(text_of(raw, "PRAGMA integrity_check"), "ok");
  EXPECT_NEAR(std::stod(text_of(raw, "select maxx from GDB_Layers where table_name = 'squares'")),
              35, 1e-9);
  EXPECT_NEAR(std::stod(text_of(raw, "select maxy from GDB_Layers where table_name = 'squares'")),
              25, 1e-9);
}

TEST_F(Shape_tables, an_export_that_cannot_read_a_row_leaves_no_file)
{
  const std::string path = write_squares("broken", false);
  // Each square's record is 8 header bytes and 128 content bytes: the
  // fourth record claims another number.
  patch(path, 100 + 3 * 136, be32(99));
  SF::Shape_file broken;
  ASSERT_TRUE(broken.open(path));
  const std::string target = dir.file("broken.geodatabase");
  try {
    broken.export_to_database(target);
    ADD_FAILURE() << "a broken set was copied";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Shape_file::V_file record numbers do not match.");
  }
  EXPECT_FALSE(std::filesystem::exists(target));
  // Nothing of the failed copy is held open under its path.
  EXPECT_ANY_THROW(Gdb::open_database(target));
}

} // namespace
