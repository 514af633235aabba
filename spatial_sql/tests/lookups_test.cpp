// Registration lookups of geometry columns and spatial indexes, the row-id
// alias test and the one-statement runner.
#include "spatial_sql/lookups.h"

#include "spatial_sql/entry.h"

#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

// Ends with a semicolon so that a test can append its INSERTs and run the whole text in one exec.
constexpr const char* geometry_columns_sql =
    "CREATE TABLE st_geometry_columns (gcid INTEGER PRIMARY KEY, f_table_name TEXT, "
    "f_geometry_column TEXT, "
    "geometry_type INTEGER, spatial_index_type TEXT);";

} // namespace

TEST(Registration_lookup, geometry_column_found_without_regard_to_case)
{
  Db db;
  // Roads has two registrations with different index types, which shows which row answers. 1002 is
  // a line type code with 1000 added for z values; it comes back as type 3 and dimension 3.
  ASSERT_EQ(db.exec(std::string(geometry_columns_sql) +
                    "INSERT INTO st_geometry_columns VALUES (4, 'Roads', 'Shape', 1002, 'rtreexy');"
                    "INSERT INTO st_geometry_columns VALUES (5, 'Roads', 'Other', 3, 'NONE');"
                    "INSERT INTO st_geometry_columns VALUES (6, 'Plain', 'g', 3, 'NONE');"),
            "");
  // not_registered starts at 1, so the 0 checked below must have been written by the call.
  int id = 0, type = 0, dimension = 0, not_registered = 1;
  db_spindex_info index{};
  ASSERT_EQ(db_get_geocol_info(db.get(), u"main", u"roads", &id, &type, &dimension, &index,
                               &not_registered),
            SQLITE_OK);
  EXPECT_EQ(not_registered, 0);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(dimension, 3);
  // The first registration row answers, whatever column the caller means.
  EXPECT_EQ(index.kind, 2);
  // The table part is spelled as the caller wrote it, roads, the column part as registered, Shape.
  // SQLite compares names without regard to case, so the mixed name still finds the index table.
  EXPECT_EQ(std::u16string(index.index_table), u"\"main\".\"st_spindex__roads_Shape\"");
  EXPECT_EQ(std::u16string(index.column), u"Shape");

  ASSERT_EQ(db_get_geocol_info(db.get(), nullptr, u"plain", &id, &type, &dimension, &index,
                               &not_registered),
            SQLITE_OK);
  // The same record held the Roads index a moment ago; for NONE both the kind and the name must be
  // cleared, or the old index would seem to belong to plain.
  EXPECT_EQ(index.kind, 0);
  EXPECT_EQ(index.index_table[0], 0);

  // The index record may be null when the caller does not want it. A table without registration is
  // no error: the call returns SQLITE_OK and reports it through the last argument.
  ASSERT_EQ(db_get_geocol_info(db.get(), nullptr, u"none", &id, &type, &dimension, nullptr,
                               &not_registered),
            SQLITE_OK);
  EXPECT_EQ(not_registered, NOT_REGISTERED);

  // An index-table name longer than the record holds is refused, not cut.
  const std::u16string long_table(240, u't');
  // The registration itself is in order, so the length is the sole reason to refuse. The prefix
  // has 12 characters, the table 240 and _g 2, which makes 254, and 256 with the quotes.
  ASSERT_EQ(db.exec("INSERT INTO st_geometry_columns VALUES (7, '" + std::string(240, 't') +
                    "', 'g', 1, 'RTREEXY')"),
            "");
  EXPECT_EQ(db_get_geocol_info(db.get(), nullptr, long_table.c_str(), &id, &type, &dimension,
                               &index, &not_registered),
            SQLITE_TOOBIG);
}

TEST(Registration_lookup, geopackage_rtree_registration)
{
  Data_copy file("shapes.gpkg", "lookups.gpkg");
  Db db(file.path());
  spatial_sql_context* context = context_of(db);
  ASSERT_NE(context, nullptr);
  int id = -1, type = 0, dimension = 0, not_registered = 1;
  db_spindex_info index{};
  // Capitals find the lower-case registration, and the index name keeps the caller's spelling. A
  // null schema leaves the name without a prefix. id starts at -1 because 0 is the expected answer
  // here: a GeoPackage registration has no number of its own.
  ASSERT_EQ(db_get_geopackage_geocol_info(db.get(), nullptr, u"SHAPES", u"GEOM", context, &id,
                                          &type, &dimension, &index, &not_registered),
            SQLITE_OK);
  EXPECT_EQ(not_registered, 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(type, 0);      // GEOMETRY
  EXPECT_EQ(dimension, 3); // the file says z = 2 (z values optional)
  EXPECT_EQ(index.kind, 2);
  EXPECT_EQ(std::u16string(index.index_table), u"\"rtree_SHAPES_GEOM\"");

  db_spindex_info* list = nullptr;
  int count = 0;
  // The call allocates the array, and the caller releases it with a single sqlite3_free. Given a
  // schema, the index names carry it as a prefix.
  ASSERT_EQ(db_list_geopackage_geocols(db.get(), u"main", u"shapes", context, &list, &count),
            SQLITE_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0].kind, 2);
  EXPECT_EQ(std::u16string(list[0].index_table), u"\"main\".\"rtree_shapes_geom\"");
  sqlite3_free(list);

  // Without the extensions table nothing is indexed, and nothing fails.
  ASSERT_EQ(db.exec("DROP TABLE gpkg_extensions"), "");
  ASSERT_EQ(db_get_geopackage_geocol_info(db.get(), nullptr, u"shapes", u"geom", context, &id,
                                          &type, &dimension, &index, &not_registered),
            SQLITE_OK);
  EXPECT_EQ(index.kind, 0);
  // Starts at 1 so that the 0 below shows that the call wrote it even though the table it would
  // read is gone.
  int registered = 1;
  EXPECT_EQ(db_geopackage_rtree_registered(db.get(), nullptr, u"shapes", u"geom", &registered),
            SQLITE_OK);
  EXPECT_EQ(registered, 0);
}

TEST(Registration_lookup, rowid_alias)
{
  // SQLite makes a column an alias of the row id when it is the sole primary key and its type is
  // exactly INTEGER, in either case of letters. INT is not enough, so that table falls back to
  // _ROWID_, which works in each table here.
  const struct {
    const char* table_sql;
    int has_alias;
    const char16_t* name;
  } cases[] = {
      {"CREATE TABLE t (id INTEGER PRIMARY KEY, v)", 1, u"id"},
      {"CREATE TABLE t (v, Key integer primary key)", 1, u"Key"},
      {"CREATE TABLE t (id INT PRIMARY KEY, v)", 0, u"_ROWID_"},
      {"CREATE TABLE t (a INTEGER, b INTEGER, PRIMARY KEY (a, b))", 0, u"a"},
      {"CREATE TABLE t (a, b)", 0, u"_ROWID_"},
  };
  for (const auto& c : cases) {
    // Each case creates a table named t, so each needs a database of its own.
    Db db;
    ASSERT_EQ(db.exec(c.table_sql), "");
    int has_alias = -1;
    char16_t name[32];
    ASSERT_EQ(db_table_has_rowid_alias(db.get(), nullptr, u"t", &has_alias, name), SQLITE_OK)
        << c.table_sql;
    EXPECT_EQ(has_alias, c.has_alias) << c.table_sql;
    // With a two-column key the name of an INTEGER column is kept, but the
    // flag says it is no alias.
    if (c.has_alias == 1 || std::u16string(c.name) == u"_ROWID_") {
      EXPECT_EQ(std::u16string(name), c.name) << c.table_sql;
    }
  }
}

TEST(Registration_lookup, run_statement_reports_whether_a_row_came)
{
  Db db;
  ASSERT_EQ(db.exec("CREATE TABLE t (v); INSERT INTO t VALUES (1)"), "");
  // -1 is neither of the two answers, so an output left untouched can be told from one that was
  // written.
  int no_row = -1;
  EXPECT_EQ(db_run_statement(db.get(), u"SELECT v FROM t", &no_row), SQLITE_OK);
  EXPECT_EQ(no_row, 0);
  EXPECT_EQ(db_run_statement(db.get(), u"SELECT v FROM t WHERE v = 2", &no_row), SQLITE_OK);
  EXPECT_EQ(no_row, 1);
  no_row = -1;
  // The statement cannot be prepared, so nothing ran and no_row keeps the -1 set before; a caller
  // must look at the return code first.
  EXPECT_EQ(db_run_statement(db.get(), u"SELECT nothing FROM nowhere", &no_row), SQLITE_ERROR);
  EXPECT_EQ(no_row, -1);
  // Two values for a table with one column fail as well, this time in a statement that would
  // return no rows anyway.
  EXPECT_EQ(db_run_statement(db.get(), u"INSERT INTO t VALUES (NULL, 1)", &no_row), SQLITE_ERROR);
}
