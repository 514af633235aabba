// What every connection receives from the extension entry: the context
// readers, the busy timeout, GeoPackage detection, the failure texts and the
// savepoint wrapper of the schema-changing functions.
#include "spatial_sql/entry.h"

#include "test_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace Gavlin_spatial_sql;
using spatial_sql_test::context_of;
using spatial_sql_test::Db;
using spatial_sql_test::temp_path;

// Checks the state and functions a connection has as soon as it is opened, and two helpers that
// other SQL functions build on: the savepoint wrapper and the error reporter. The helpers need a
// running SQL function, so small ones are registered on the connection and called through SELECT.
// Results are mostly read with db.text, which turns a value, a NULL or an error into one string.
// Tests that depend on what a file holds prepare it through one connection and look at it through
// another.
TEST(Spatial_sql_entry, context_readers_report_the_initial_values)
{
  Db db;
  // An unknown selector, or one that is text or a real number, gives NULL and not an error. A NULL
  // selector gives a blob, and selector 0 gives a value as long as a pointer. An empty expected
  // string means empty text, which differs from "NULL".
  const struct {
    const char* sql;
    std::string expected;
  } cases[] = {
      {"SELECT GetAuthorizerInfo(1)", "main"},
      {"SELECT GetAuthorizerInfo(2)", ""},
      {"SELECT GetAuthorizerInfo(3)", "-1"},
      {"SELECT GetAuthorizerInfo(4)", "-1"},
      {"SELECT GetAuthorizerInfo(5)", ""},
      {"SELECT GetAuthorizerInfo(6)", "0"},
      {"SELECT GetAuthorizerInfo(7)", "NULL"},
      {"SELECT GetAuthorizerInfo('1')", "NULL"},
      {"SELECT GetAuthorizerInfo(1.5)", "NULL"},
      {"SELECT typeof(GetAuthorizerInfo(NULL))", "blob"},
      {"SELECT length(GetAuthorizerInfo(0))", std::to_string(sizeof(void*))},
      {"PRAGMA busy_timeout", "2000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.text(c.sql), c.expected) << c.sql;
}

TEST(Spatial_sql_entry, read_only_probe_answers_0_then_1_even_within_one_statement)
{
  Db db;
  sqlite3_stmt* stmt = db.prepare("SELECT ActualMainIsReadOnly(), ActualMainIsReadOnly()");
  ASSERT_NE(stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Not factored out as a constant: each call is evaluated.
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
  EXPECT_EQ(sqlite3_column_int(stmt, 1), 1);
  sqlite3_finalize(stmt);
  // The answer stays 1 in a new statement, so the state belongs to the connection and outlives the
  // statement that changed it.
  EXPECT_EQ(db.text("SELECT ActualMainIsReadOnly()"), "1");
  // Each connection has its own probe.
  Db other;
  EXPECT_EQ(other.text("SELECT ActualMainIsReadOnly()"), "0");
}

TEST(Spatial_sql_entry, deterministic_flags_follow_the_library_version)
{
  // Version numbers read as major * 1000000 + minor * 1000 + patch, so the switch lies between
  // 3.8.2 and 3.8.3, where SQLite gained SQLITE_DETERMINISTIC. That flag is 2048, and 5 + 2048 =
  // 2053. Older libraries do not know the flag, so they must not be given it.
  EXPECT_EQ(spatial_sql_deterministic_flags(3007016), 5);
  EXPECT_EQ(spatial_sql_deterministic_flags(3008002), 5);
  EXPECT_EQ(spatial_sql_deterministic_flags(3008003), 2053);
  EXPECT_EQ(spatial_sql_deterministic_flags(3040001), 2053);
}

TEST(Spatial_sql_entry, geopackage_only_functions_are_missing_elsewhere)
{
  Db db;
  // The function is not registered at all here, so SQLite refuses the statement while preparing
  // it.
  EXPECT_EQ(db.text("SELECT EnterGpkgContents('t')"), "ERROR: no such function: EnterGpkgContents");
  EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "None");
  EXPECT_EQ(context_of(db)->is_geopackage, 0);
}

TEST(Spatial_sql_entry, geopackage_type_column_comes_from_the_file)
{
  // The context holds the column's real name, not its SQL spelling: the outer quotes go, and each
  // doubled quote inside becomes one.
  const struct {
    const char* column_sql; // as declared in the table
    const char* expected;   // the name the context holds
  } cases[] = {
      {"geometry_type_name TEXT", "geometry_type_name"},
      {"geometry_type TEXT", "geometry_type"},
      // Longer than any fixed field, and with a quote: kept whole.
      {"\"geometry_type_with_a_rather_long_name_\"\"quoted\"\"_beyond_35\" TEXT",
       "geometry_type_with_a_rather_long_name_\"quoted\"_beyond_35"},
  };
  for (const auto& c : cases) {
    const std::string path = temp_path("type_column.gpkg");
    // All rounds use the same path, so a file left by an interrupted run has to go before the
    // tables are created.
    std::remove(path.c_str());
    {
      // This connection closes at the end of the block, so the tables are in the file before the
      // connection under test opens it.
      Db setup(path);
      ASSERT_EQ(
          setup.exec("CREATE TABLE gpkg_contents (table_name TEXT);"
                     "CREATE TABLE gpkg_geometry_columns (table_name TEXT, column_name TEXT, " +
                     std::string(c.column_sql) + ", srs_id INTEGER, z INTEGER, m INTEGER);"),
          "");
    }
    Db db(path);
    spatial_sql_context* context = context_of(db);
    ASSERT_NE(context, nullptr);
    // Both tables are empty: detection needs their presence, not their rows.
    EXPECT_EQ(context->is_geopackage, 1);
    EXPECT_STREQ(context->geometry_type_column, c.expected);
    EXPECT_EQ(db.text("SELECT GeoDatabaseType()"), "GeoPackage");
    std::remove(path.c_str());
  }
}

namespace {

// A wrapped body: inserts a row into t, then fails when asked to.
int insert_then_maybe_fail(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  // The row goes in before the failure is decided, so a failing call leaves the wrapper something
  // to undo.
  if (sqlite3_exec(db, "INSERT INTO t VALUES ('inner')", nullptr, nullptr, nullptr) != SQLITE_OK) {
    db_result_sqlite_error(ctx, "Wrapped", sqlite3_errcode(db), 1);
    return 1;
  }
  if (sqlite3_value_int(argv[0]) != 0) {
    // The body sets the error text itself and returns 1 to report the failure. The tests see this
    // text unchanged, so the wrapper has to keep it while it rolls back.
    sqlite3_result_error(ctx, "Wrapped failed", -1);
    return 1;
  }
  sqlite3_result_int(ctx, 1);
  return 0;
}

void wrapped(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  // The last argument names the savepoint; the RELEASE "Wrapped" at the end of the savepoint test
  // relies on that name.
  db_run_in_subtransaction(ctx, argc, argv, insert_then_maybe_fail, "Wrapped");
}

void report_failure(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  // Makes a connection error whose message names a long missing table.
  const std::string table(sqlite3_value_int(argv[0]), 'x');
  // This statement is meant to fail: it leaves its message on the connection for the reporter to
  // quote. The first SQL argument sets the length of the table name and with it the length of the
  // message.
  sqlite3_exec(db, ("SELECT * FROM " + table).c_str(), nullptr, nullptr, nullptr);
  // The reported code comes from the second SQL argument, not from the connection, so one message
  // can be tried with several codes. The 3 appears in brackets at the end of the text.
  db_result_sqlite_error(ctx, "Reporter", sqlite3_value_int(argv[1]), 3);
}

// The inner ORDER BY lists the rows in the order they were inserted. Over an empty table
// group_concat gives NULL, so "NULL" means that t has no rows.
std::string rows(Db& db)
{
  return db.text("SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY rowid)");
}

} // namespace

TEST(Spatial_sql_entry, savepoint_wrapper_keeps_the_outer_transaction_and_undoes_its_own_work)
{
  Db db;
  ASSERT_EQ(sqlite3_create_function(db.get(), "Wrapped", 1, SQLITE_UTF8, nullptr, wrapped, nullptr,
                                    nullptr),
            SQLITE_OK);
  ASSERT_EQ(db.exec("CREATE TABLE t (v TEXT)"), "");

  // Success in autocommit mode: the inner row is committed.
  EXPECT_EQ(db.text("SELECT Wrapped(0)"), "1");
  EXPECT_EQ(rows(db), "inner");
  ASSERT_EQ(db.exec("DELETE FROM t"), "");

  // Failure in autocommit mode: nothing stays.
  EXPECT_EQ(db.text("SELECT Wrapped(1)"), "ERROR: Wrapped failed");
  EXPECT_EQ(rows(db), "NULL");
  // Autocommit is on again, so the wrapper did not leave its own transaction open after the
  // failure.
  EXPECT_NE(sqlite3_get_autocommit(db.get()), 0);

  // Failure inside an open transaction: back to the savepoint, the outer
  // transaction still open with its own row.
  ASSERT_EQ(db.exec("BEGIN; INSERT INTO t VALUES ('outer')"), "");
  EXPECT_EQ(db.text("SELECT Wrapped(1)"), "ERROR: Wrapped failed");
  EXPECT_EQ(sqlite3_get_autocommit(db.get()), 0);
  EXPECT_EQ(rows(db), "outer");
  EXPECT_EQ(db.text("SELECT Wrapped(0)"), "1");
  ASSERT_EQ(db.exec("COMMIT"), "");
  // The successful call's row became part of the outer transaction and was committed with it,
  // after the outer row.
  EXPECT_EQ(rows(db), "outer,inner");
  // No savepoint was left behind.
  EXPECT_EQ(db.exec("RELEASE \"Wrapped\""), "no such savepoint: Wrapped");
}

TEST(Spatial_sql_entry, savepoint_wrapper_with_the_journal_off_keeps_partial_work)
{
  const std::string path = temp_path("journal_off.db");
  std::remove(path.c_str());
  {
    Db db(path);
    ASSERT_EQ(sqlite3_create_function(db.get(), "Wrapped", 1, SQLITE_UTF8, nullptr, wrapped,
                                      nullptr, nullptr),
              SQLITE_OK);
    // Without a journal SQLite has no old pages to restore. The row inserted before the failure
    // therefore stays, while the call still reports its error.
    ASSERT_EQ(db.exec("PRAGMA journal_mode = OFF; CREATE TABLE t (v TEXT)"), "");
    EXPECT_EQ(db.text("SELECT Wrapped(1)"), "ERROR: Wrapped failed");
    EXPECT_EQ(rows(db), "inner");
  }
  std::remove(path.c_str());
}

TEST(Spatial_sql_entry, failure_texts_fit_512_bytes_and_out_of_memory_is_sqlites)
{
  Db db;
  ASSERT_EQ(sqlite3_create_function(db.get(), "Reporter", 2, SQLITE_UTF8, nullptr, report_failure,
                                    nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(db.text("SELECT Reporter(3, 1)"),
            "ERROR: Reporter failed with SQLite error 1:'no such table: xxx':[3]");
  const std::string cut = db.text("SELECT Reporter(2000, 1)");
  // A 512-byte text holds 511 characters and a terminator. The "ERROR: " in front is not part of
  // the reporter's text, so its length is added separately.
  EXPECT_EQ(cut.size(), std::strlen("ERROR: ") + 511);
  // The cut is made at the end: the function's name, the code and the start of the message
  // survive, and the rest of the long table name is lost.
  EXPECT_EQ(cut.rfind("ERROR: Reporter failed with SQLite error 1:'no such table: xxx", 0), 0u);
  // A lock keeps its code, so the caller can try again.
  sqlite3_stmt* busy = db.prepare("SELECT Reporter(3, 5)");
  ASSERT_NE(busy, nullptr);
  // Code 5 is SQLITE_BUSY. Setting an error text alone would make the step return SQLITE_ERROR, so
  // the code has to be set as well as the text.
  EXPECT_EQ(sqlite3_step(busy), SQLITE_BUSY);
  EXPECT_STREQ(sqlite3_errmsg(db.get()),
               "Reporter failed with SQLite error 5:'no such table: xxx':[3]");
  sqlite3_finalize(busy);
  sqlite3_stmt* stmt = db.prepare("SELECT Reporter(3, 7)");
  ASSERT_NE(stmt, nullptr);
  // Code 7 is SQLITE_NOMEM, and the step returns it in place of a general error.
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_NOMEM);
  sqlite3_finalize(stmt);
}
