/*
 * Runs the SQLite connection layer against files in a temporary folder and against private
 * databases, from creating and opening through SQL and errors to closing and deleting. Most tests
 * make a database through the Sqlite factory functions, act on it through Database, and then read
 * the result back on the raw handle that connection_of gives. The tests about closing and failed
 * opening drive a bare Sqlite_database, because they look at its state before an open and after a
 * close that SQLite refused. The tests share no database, so they can run in any order.
 */
#include "storage_fixture.h"

#include "geodatabase/database_command.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"

#include "common/sqlite_exception.h"

#include <fstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;
using storage_test::Unwritable_file;

namespace {

class Connection_test : public storage_test::Temp_folder_test {};

} // namespace

TEST_F(Connection_test, delete_on_close_decides_whether_the_file_survives_close)
{
  for (const bool delete_on_close : {true, false}) {
    SCOPED_TRACE(delete_on_close);
    const std::string file = path(delete_on_close ? "gone.geodatabase" : "kept.geodatabase");
    auto db = Sqlite::create_database(file, delete_on_close, 8192);
    db->execute_sql_("create table t(a); insert into t values (1)");
    EXPECT_EQ(file, db->get_file());
    // Checked in both passes before the close, so that a missing file afterwards can only be the
    // work of close().
    EXPECT_TRUE(Sqlite::database_exists(file));
    db->connection().close();
    EXPECT_TRUE(db->connection().is_closed());
    EXPECT_EQ(!delete_on_close, file_exists(file));
  }
  // The kept file is a database with the page size asked for.
  auto reopened = Sqlite::open_database(path("kept.geodatabase"));
  EXPECT_EQ("1", query_text(connection_of(reopened).handle(), "select a from t"));
  EXPECT_EQ("8192", query_text(connection_of(reopened).handle(), "pragma page_size"));
}

TEST_F(Connection_test, private_databases_have_no_file_name)
{
  for (const bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    auto db = Sqlite::create_temp_database(in_memory, 1024);
    EXPECT_EQ("", db->get_file());
    db->execute_sql_("create table t(a)");
    EXPECT_FALSE(db->connection().is_closed());
  }
}

TEST_F(Connection_test, execute_sql_runs_every_statement_and_failures_carry_sqlite_text)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  db->execute_sql_(
      "create table t(a primary key); insert into t values (1); insert into t values (2)");
  EXPECT_EQ("2", query_text(connection_of(db).handle(), "select count(*) from t"));
  // Two inserts ran, yet the count is 1: it covers the last statement and does not add up over the
  // script.
  EXPECT_EQ(1, db->connection().get_rows_affected_by_last_command());

  try {
    db->execute_sql_("select * from missing_table");
    ADD_FAILURE();
  } catch (const Common::Sqlite_error_exception& e) {
    EXPECT_STREQ("no such table: missing_table", e.message());
    EXPECT_EQ(6u, e.component());
  }
  try {
    // The value 1 is already in the primary key, so this breaks the constraint, which has an
    // exception type of its own apart from the general SQL error above.
    db->execute_sql_("insert into t values (1)");
    ADD_FAILURE();
  } catch (const Common::Sqlite_constraint_exception& e) {
    EXPECT_STREQ("UNIQUE constraint failed: t.a", e.message());
  }
  // A NUL would end the text early and drop the statements after it.
  EXPECT_THROW(db->execute_sql_(std::string("insert into t values (3)\0; delete from t", 40)),
               Invalid_argument_exception);
  // Still two rows: the text was refused whole, so not even the insert ahead of the NUL ran. The
  // length 40 is 24 characters of insert, the NUL and 15 more; without it the string would stop at
  // the NUL and hide the case.
  EXPECT_EQ("2", query_text(connection_of(db).handle(), "select count(*) from t"));
}

TEST_F(Connection_test, close_is_idempotent_and_is_closed_follows_the_connection)
{
  Sqlite_database connection;
  EXPECT_TRUE(connection.is_closed());
  connection.close(); // never opened: nothing happens
  connection.create(path("a.geodatabase"), false);
  EXPECT_FALSE(connection.is_closed());
  connection.close();
  EXPECT_TRUE(connection.is_closed());
  // A close that succeeds also clears the handle, which is what lets the next close() do nothing.
  EXPECT_EQ(nullptr, connection.handle());
  connection.close();
  EXPECT_TRUE(connection.is_closed());
}

TEST_F(Connection_test, opening_a_missing_file_fails_after_both_attempts_and_stays_closed)
{
  Sqlite_database connection;
  EXPECT_THROW(connection.open(path("missing.geodatabase")), Common::Sqlite_cantopen_exception);
  EXPECT_TRUE(connection.is_closed());
  // sqlite3_open_v2 usually hands back a handle even when it fails, so the failed open has to
  // release it and leave null here.
  EXPECT_EQ(nullptr, connection.handle());
  // Neither attempt may create the file: a mistyped path must not leave an empty database behind.
  EXPECT_FALSE(file_exists(path("missing.geodatabase")));
  EXPECT_THROW(Sqlite::open_database(path("missing.geodatabase")),
               Common::Sqlite_cantopen_exception);
}

TEST_F(Connection_test, a_file_that_cannot_be_written_opens_read_only)
{
  const std::string file = path("ro.geodatabase");
  // The temporary pointer dies at the end of this statement, which closes the connection before
  // the file is made unwritable.
  Sqlite::create_database(file, false, 4096)->execute_sql_("create table t(a)");
  const Unwritable_file unwritable(file);
  if (!unwritable.made())
    GTEST_SKIP() << "this file system cannot make a file unwritable";
  auto db = Sqlite::open_database(file);
  // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, so the
  // exact value matters.
  EXPECT_EQ(1, sqlite3_db_readonly(connection_of(db).handle(), "main"));
  EXPECT_EQ("0", query_text(connection_of(db).handle(), "select count(*) from t"));
  EXPECT_THROW(db->execute_sql_("insert into t values (1)"), Common::Sqlite_readonly_exception);
}

TEST_F(Connection_test, a_failed_close_leaves_the_handle_and_the_destructor_closes_it)
{
  const std::string file = path("busy.geodatabase");
  sqlite3_stmt* pending = nullptr;
  {
    Sqlite_database connection;
    // Delete on close is asked for so that the file itself shows whether a close went through.
    connection.create(file, true);
    connection.execute_sql("create table t(a)");
    pending = connection.prepare("select a from t");
    connection.close(); // the statement keeps the connection open
    // is_closed() turns true as soon as a close was asked for, even when SQLite refused it; the
    // handle that is still set is the sign that the connection lives on.
    EXPECT_TRUE(connection.is_closed());
    EXPECT_NE(nullptr, connection.handle());
    EXPECT_TRUE(file_exists(file));
    // Has to come before the scope ends: with the statement still pending, the destructor's close
    // would be refused as well and the file would stay.
    sqlite3_finalize(pending);
  }
  EXPECT_FALSE(file_exists(file)) << "the destructor's close deleted the file";
}

TEST_F(Connection_test, create_virtual_table_quotes_names_and_refuses_a_quote_in_the_argument)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  Sqlite_database& connection = connection_of(db);
  connection.execute_sql("create table keep(a)");
  {
    storage_test::Sql_log log(connection.handle());
    try {
      // The quote after the a would end the SQL literal and let the drop run as a statement of its
      // own.
      connection.create_virtual_table("v", "fts4", "a'); drop table keep; --");
      ADD_FAILURE();
    } catch (const Invalid_argument_exception& e) {
      EXPECT_EQ(3067, e.code());
      EXPECT_STREQ("", e.message());
    }
    EXPECT_TRUE(log.statements().empty()) << "refused before any SQL";
  }
  // A double quote inside a name is allowed, unlike a quote in the argument: it is doubled, so the
  // whole text, drop included, becomes the table's name.
  connection.create_virtual_table("docs\"; drop table keep; --", "fts4", "body");
  // This query would fail if the drop had run.
  EXPECT_EQ("0", query_text(connection.handle(), "select count(*) from keep"));
  EXPECT_EQ("0", query_text(connection.handle(),
                            "select count(*) from \"docs\"\"; drop table keep; --\""));
  // A name the caller already quoted is used as it is.
  connection.create_virtual_table("\"notes\"", "fts4", "body");
  EXPECT_EQ("0", query_text(connection.handle(), "select count(*) from notes"));
}

TEST_F(Connection_test, every_connection_carries_the_spatial_sql_functions)
{
  for (const bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    auto db = in_memory ? Sqlite::create_temp_database(true, 4096)
                        : Sqlite::create_database(path("spatial.geodatabase"), false, 4096);
    db->execute_sql_("create table GDB_TableRegistry(registration_id integer, table_name text);"
                     "create table GDB_RowIDGenerators(registration_id integer, base_id integer,"
                     " num_ids integer, last_id integer);"
                     "insert into GDB_TableRegistry values (1, 'Roads');"
                     "insert into GDB_RowIDGenerators values (1, 7, -1, 0)");
    sqlite3* handle = connection_of(db).handle();
    // The first call gives base_id, 7, and the next one 8, so each call moves the stored generator
    // on. Finding 'Roads' by 'roads' shows that the case of the name does not matter.
    EXPECT_EQ("7", query_text(handle, "select Next_RowID(null, 'roads')"));
    EXPECT_EQ("8", query_text(handle, "select Next_RowID(null, 'Roads')"));
  }
}

TEST_F(Connection_test, commands_keep_their_database_alive)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  std::unique_ptr<Database_command> command = db->create_database_command_();
  std::weak_ptr<Database> watched = db;
  // Drops the test's own strong reference; from here the command alone keeps the database open.
  db.reset();
  EXPECT_FALSE(watched.expired());
  command->set_sql("select 1");
  command->prepare(Database_command::Type::query, nullptr);
  EXPECT_TRUE(command->next());
  EXPECT_EQ(1, command->get_as_int32(0));
  command.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(Connection_test, delete_database_reports_a_missing_file)
{
  const std::string file = path("x.geodatabase");
  // One letter is no database, so this also shows that deleting does not look at the content.
  std::ofstream(file) << "x";
  Sqlite::delete_database(file);
  EXPECT_FALSE(file_exists(file));
  EXPECT_THROW(Sqlite::delete_database(file), Database_does_not_exist_exception);
  Sqlite::delete_if_exists(file); // no failure
}
