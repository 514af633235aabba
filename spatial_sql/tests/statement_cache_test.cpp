// The statements the index triggers and Next_RowID keep prepared: a
// connection that used them still closes with sqlite3_close, a statement
// that is running is never stepped again by a nested call, and statements
// follow the schema (a dropped and re-made index, more tables than the cache
// holds).
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

constexpr const char* registry_sql =
    "CREATE TABLE st_geometry_columns (gcid INTEGER PRIMARY KEY AUTOINCREMENT, f_table_name CLOB "
    "NOT NULL, "
    "f_geometry_column CLOB NOT NULL, geometry_type INT32, coord_dimension INT32, srid INTEGER NOT "
    "NULL, "
    "spatial_index_type CLOB,CONSTRAINT gc_uk UNIQUE (f_table_name,f_geometry_column));"
    "INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, '');";

constexpr const char* generators_sql =
    "CREATE TABLE GDB_TableRegistry (registration_id INTEGER PRIMARY KEY, table_name TEXT);"
    "CREATE TABLE GDB_RowidGenerators (registration_id INTEGER, base_id INTEGER, num_ids INTEGER, "
    "last_id INTEGER);"
    "INSERT INTO GDB_TableRegistry VALUES (1, 'Parcels'), (2, 'Roads');"
    "INSERT INTO GDB_RowidGenerators VALUES (1, 500, -1, NULL), (2, 20, -1, NULL);";

Bytes point(std::int64_t x, std::int64_t y)
{
  Compressed c;
  c.srid = 1;
  c.positions = {{x, y}};
  return c.bytes();
}

// An indexed table t<n> with its triggers.
std::string make_indexed_table(Db& db, int n)
{
  const std::string table = "t" + std::to_string(n);
  const std::string made = db.exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)");
  if (!made.empty())
    return made;
  const std::string add =
      db.text("SELECT AddGeometryColumn('main', '" + table + "', 'shape', 1, 'point')");
  const std::string index =
      db.text("SELECT CreateSpatialIndex('main', '" + table + "', 'shape', 'rtreexy')");
  return add.rfind("ERROR", 0) == 0 ? add : index.rfind("ERROR", 0) == 0 ? index : "";
}

std::string insert_point(Db& db, const std::string& table, int id, std::int64_t x, std::int64_t y)
{
  sqlite3_stmt* stmt =
      db.prepare("INSERT INTO \"" + table + "\" (id, shape) VALUES (" + std::to_string(id) + ", ?)",
                 {point(x, y)});
  if (stmt == nullptr)
    return sqlite3_errmsg(db.get());
  const int rc = sqlite3_step(stmt);
  std::string out = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.get());
  sqlite3_finalize(stmt);
  return out;
}

std::string boxes(Db& db, const std::string& table)
{
  return db.text(
      "SELECT group_concat(b, ' ') FROM (SELECT pkid || ':' || minx || ',' || miny AS b FROM "
      "\"st_spindex__" +
      table + "_shape\" ORDER BY pkid)");
}

} // namespace

TEST(Statement_cache, connections_that_used_the_kept_statements_close)
{
  const std::string path = temp_path("cache_close.db");
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         (std::string(spatial_reference_table_sql) + registry_sql + generators_sql +
                          "CREATE TABLE t (id INTEGER PRIMARY KEY);"
                          "SELECT AddGeometryColumn('main', 't', 'shape', 1, 'point');"
                          "SELECT CreateSpatialIndex('main', 't', 'shape', 'rtreexy');"
                          "SELECT Next_RowID('Parcels');"
                          "BEGIN; SELECT Next_RowID('Parcels'); COMMIT;")
                             .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t (id, shape) VALUES (?, ?)", -1, &insert, nullptr),
            SQLITE_OK);
  for (int i = 1; i <= 3; ++i) {
    const Bytes blob = point(i, -i);
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_reset(insert);
  }
  ASSERT_EQ(sqlite3_exec(db, "UPDATE t SET id = 10 WHERE id = 3", nullptr, nullptr, nullptr),
            SQLITE_OK);

  // A statement of the caller's own still keeps the connection open, and
  // the connection goes on working; once that statement is finalized the
  // connection closes: the layer's statements are gone.
  EXPECT_EQ(sqlite3_close(db), SQLITE_BUSY);
  const Bytes blob = point(4, -4);
  sqlite3_bind_int(insert, 1, 4);
  sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(insert);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);

  Db reopened(path);
  EXPECT_EQ(boxes(reopened, "t"), "1:1.0,-1.0 2:2.0,-2.0 4:4.0,-4.0 10:3.0,-3.0");
  EXPECT_EQ(reopened.text("SELECT base_id FROM GDB_RowidGenerators WHERE registration_id = 1"),
            "502");
  std::remove(path.c_str());
}

TEST(Statement_cache, a_nested_draw_does_not_step_the_running_statement)
{
  // The generator update of 'Parcels' fires a draw for 'Roads', which runs
  // the same update text while the outer one is still running.
  Db db;
  ASSERT_EQ(
      db.exec(
          std::string(generators_sql) +
          "CREATE TABLE drawn (id INTEGER);"
          "CREATE TRIGGER chained AFTER UPDATE ON GDB_RowidGenerators WHEN NEW.registration_id = 1 "
          "BEGIN INSERT INTO drawn SELECT Next_RowID('Roads'); END;"),
      "");
  for (const char* transaction : {"", "BEGIN IMMEDIATE"}) {
    SCOPED_TRACE(transaction);
    ASSERT_EQ(db.exec(transaction), "");
    EXPECT_EQ(db.text("SELECT Next_RowID('Parcels')"), *transaction ? "501" : "500");
    EXPECT_EQ(db.text("SELECT group_concat(id) FROM drawn"), *transaction ? "20,21" : "20");
    if (*transaction) {
      ASSERT_EQ(db.exec("COMMIT"), "");
    }
  }
  EXPECT_EQ(
      db.text("SELECT group_concat(base_id) FROM GDB_RowidGenerators ORDER BY registration_id"),
      "502,22");
}

TEST(Statement_cache, kept_statements_follow_the_schema)
{
  Db db;
  ASSERT_EQ(db.exec(std::string(spatial_reference_table_sql) + registry_sql), "");
  ASSERT_EQ(make_indexed_table(db, 0), "");
  ASSERT_EQ(insert_point(db, "t0", 1, 1, 1), "");

  // The index dropped and made again: the next row's box lands in the new one.
  ASSERT_EQ(db.text("SELECT DropSpatialIndex('main', 't0', 'shape')"), "1");
  ASSERT_EQ(db.text("SELECT CreateSpatialIndex('main', 't0', 'shape', 'rtreexy')"), "1");
  ASSERT_EQ(insert_point(db, "t0", 2, 2, 2), "");
  EXPECT_EQ(boxes(db, "t0"), "1:1.0,1.0 2:2.0,2.0");

  // The index table gone under its triggers: the insert fails with the
  // trigger's error, and works again once the table is back.
  ASSERT_EQ(db.exec("DROP TABLE st_spindex__t0_shape"), "");
  EXPECT_NE(insert_point(db, "t0", 3, 3, 3), "");
  ASSERT_EQ(
      db.exec(
          "CREATE VIRTUAL TABLE st_spindex__t0_shape USING rtree(pkid, minx, maxx, miny, maxy)"),
      "");
  ASSERT_EQ(insert_point(db, "t0", 4, 4, 4), "");
  EXPECT_EQ(boxes(db, "t0"), "4:4.0,4.0");

  // More indexed tables than statements are kept, written to in turn twice:
  // every box reaches its own table.
  constexpr int tables = 40;
  for (int n = 1; n <= tables; ++n)
    ASSERT_EQ(make_indexed_table(db, n), "") << n;
  for (int round = 0; round < 2; ++round)
    for (int n = 1; n <= tables; ++n)
      ASSERT_EQ(insert_point(db, "t" + std::to_string(n), round + 1, n, round), "") << n;
  for (int n = 1; n <= tables; ++n)
    EXPECT_EQ(boxes(db, "t" + std::to_string(n)),
              "1:" + std::to_string(n) + ".0,0.0 2:" + std::to_string(n) + ".0,1.0");
}
