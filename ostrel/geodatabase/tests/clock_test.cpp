/*
 * Checks how a connection settles the time of a transaction and how it remembers the last write
 * time, read both through gdb_transaction_time() in SQL and through get_transaction_time() in C++.
 * The last write time is learned at the first reading, from the history behind the edit views if
 * there are any, otherwise from the transaction time itself. A set time stays until
 * clear_transaction_time() drops it, and the flag given there decides whether the last write time
 * may follow. The tests put known times in the history or on the connection, so the order of
 * setting, reading and clearing matters.
 */
#include "storage_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/sqlite_exception.h"

#include <chrono>
#include <thread>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Common::Date_time;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

constexpr char clock_went_back[] = "Last write time is later than the transaction time";

class Clock_test : public storage_test::Temp_folder_test {
protected:
  // A change-tracked table whose newest history is at the given moment.
  std::shared_ptr<Database> database_written_at(Date_time written, const std::string& file)
  {
    auto db = Sqlite::create_database(path(file), false, 4096);
    // The history is found through the view with the _evw suffix, so the table alone would not be
    // enough.
    db->execute_sql_("create table Parcels(objectid integer, gdb_from_date real, gdb_to_date real);"
                     "create view Parcels_evw as select * from Parcels");
    sqlite3_stmt* insert = nullptr;
    sqlite3* handle = connection_of(db).handle();
    // The far end date marks the row as current; it must not be taken for a write time, or the
    // history would always be ahead of the clock.
    sqlite3_prepare_v2(handle,
                       "insert into Parcels values (1, ?, julianday('9999-12-31 23:59:59'))", -1,
                       &insert, nullptr);
    sqlite3_bind_double(insert, 1, written.to_julian_date());
    // An ASSERT macro cannot stand here, because it returns without a value and this method
    // returns the database.
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
    sqlite3_finalize(insert);
    return db;
  }
};

// gdb_transaction_time() read back through SQL: the day number, or the
// statement's error text.
struct Sql_clock {
  // When set, day stays 0.0 and only error has a meaning.
  bool failed;
  double day;
  std::string error;
};

Sql_clock read_sql_clock(sqlite3* db)
{
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "select gdb_transaction_time()", -1, &statement, nullptr);
  Sql_clock result{false, 0.0, ""};
  if (sqlite3_step(statement) == SQLITE_ROW) {
    result.day = sqlite3_column_double(statement, 0);
  } else {
    result.failed = true;
    // The message belongs to the connection and a later call may replace it, so it is copied
    // before the statement is finalized.
    result.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return result;
}

} // namespace

TEST_F(Clock_test, a_clock_more_than_a_second_behind_the_history_is_refused_unless_pinned)
{
  // Two hours back keeps the history clearly apart from the real clock, so a reading that fell
  // back to now would fail the comparisons.
  const Date_time written = Date_time::now() - std::chrono::hours(2);
  struct Case {
    int behind_ms;
    bool pinned;
    bool refused;
  } cases[] = {
      {0, false, false},   {1000, false, false},    {1001, false, true},
      {1001, true, false}, {86400000, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behind_ms << " ms behind, pinned " << c.pinned);
    // A file of its own for each case keeps the last write time learned in one case out of the
    // next.
    auto db = database_written_at(written, "clock" + std::to_string(n++) + ".geodatabase");
    Sqlite_database& connection = connection_of(db);
    const Date_time t = written - std::chrono::milliseconds(c.behind_ms);
    // Only set_last_upload_time() pins the time; the same moment given to set_transaction_time()
    // is still checked against the history.
    if (c.pinned)
      connection.set_last_upload_time(t);
    else
      connection.set_transaction_time(t);

    const Sql_clock sql = read_sql_clock(connection.handle());
    EXPECT_EQ(c.refused, sql.failed);
    if (c.refused) {
      EXPECT_EQ(clock_went_back, sql.error);
      EXPECT_THROW(connection.get_transaction_time(), Last_write_time_in_the_future_exception);
    } else {
      // Day numbers near 2.46 million are about 4.7e-10 apart as doubles, so 1e-9 of a day, some
      // 86 microseconds, allows for rounding only.
      EXPECT_NEAR(t.to_julian_date(), sql.day, 1e-9);
      EXPECT_EQ(t, connection.get_transaction_time());
    }
    // An accepted time before the history does not pull the last write time back, and a refused
    // reading still leaves it learned.
    EXPECT_EQ(written, connection.last_write_time()) << "learned from the history";
  }
}

TEST_F(Clock_test, a_transaction_that_stamped_rows_moves_the_last_write_time_and_an_abort_does_not)
{
  struct Case {
    bool stamped;
    bool keep;
    bool moves;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stamped " << c.stamped << ", keep " << c.keep);
    auto db = Sqlite::create_temp_database(true, 4096);
    Sqlite_database& connection = connection_of(db);
    const Date_time before = connection.get_transaction_time(); // learns W as now
    ASSERT_EQ(before, connection.last_write_time());
    const Date_time later = before + std::chrono::hours(1);
    connection.set_transaction_time(later);
    if (c.stamped) {
      // Reading the SQL function is what counts as stamping; no row has to be stored.
      EXPECT_NEAR(later.to_julian_date(), read_sql_clock(connection.handle()).day, 1e-9);
    }
    connection.clear_transaction_time(c.keep);
    EXPECT_EQ(c.moves ? later : before, connection.last_write_time());
  }
}

TEST_F(Clock_test, transactions_give_one_moment_to_every_row_and_commit_it)
{
  auto db = Sqlite::create_database(path("tx.geodatabase"), false, 4096);
  Sqlite_database& connection = connection_of(db);
  db->execute_sql_("create table stamps(t real)");
  auto transaction = db->create_transaction();
  transaction->start();
  db->execute_sql_("insert into stamps values (gdb_transaction_time())");
  // Without the pause two separate clock readings could agree by chance and hide a missing shared
  // moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  db->execute_sql_("insert into stamps values (gdb_transaction_time())");
  const Date_time t = connection.get_transaction_time();
  EXPECT_EQ("1", query_text(connection.handle(), "select count(distinct t) from stamps"));
  transaction->commit();
  EXPECT_EQ(t, connection.last_write_time());

  // Aborted: the time of the undone rows is not remembered.
  auto aborted = db->create_transaction();
  // The pause makes the new transaction's time strictly later than t, as the comparison below
  // needs.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  aborted->start();
  db->execute_sql_("insert into stamps values (gdb_transaction_time())");
  EXPECT_LT(t, connection.get_transaction_time());
  aborted->abort();
  EXPECT_EQ(t, connection.last_write_time());
}

TEST_F(Clock_test, outside_a_transaction_each_reading_is_now_and_moves_the_last_write_time)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  Sqlite_database& connection = connection_of(db);
  const Date_time start = Date_time::now();
  const Date_time first = connection.get_transaction_time();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Date_time second = connection.get_transaction_time();
  // The clock may not have advanced since start, so equality is allowed here; the next check can
  // be strict because of the sleep.
  EXPECT_LE(start, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(second, connection.last_write_time());
  EXPECT_LE(second, Date_time::now());
}

TEST_F(Clock_test, without_edit_views_the_last_write_time_is_learned_as_the_transaction_time)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  Sqlite_database& connection = connection_of(db);
  // Three hours back tells the set time apart from now, which a database without history might
  // otherwise have learned.
  const Date_time t = Date_time::now() - std::chrono::hours(3);
  connection.set_transaction_time(t);
  EXPECT_EQ(t, connection.get_transaction_time());
  EXPECT_EQ(t, connection.last_write_time());
}

TEST_F(Clock_test, foreign_views_do_not_break_the_history_reading)
{
  // Views a LIKE '%_evw' pattern would take for edit views: no underscore
  // before the suffix, a table without history columns, a missing table.
  const Date_time written = Date_time::now() - std::chrono::hours(2);
  auto db = database_written_at(written, "foreign.geodatabase");
  // In a LIKE pattern the underscore stands for any one character, so Aevw matches '%_evw' with
  // its A in that place.
  db->execute_sql_("create table notes(body text);"
                   "create view Aevw as select * from notes;"
                   "create view notes_evw as select * from notes;"
                   "create view gone_evw as select 1 as x");
  Sqlite_database& connection = connection_of(db);
  connection.set_transaction_time(written);
  const Sql_clock sql = read_sql_clock(connection.handle());
  EXPECT_FALSE(sql.failed) << sql.error;
  EXPECT_EQ(written, connection.last_write_time()) << "only the real edit view counted";
  connection.clear_transaction_time(true);
  // With the set time cleared, a fresh reading must still get past the foreign views; a failure
  // would throw here.
  db->execute_sql_("insert into notes values (gdb_transaction_time())");
}

TEST_F(Clock_test, an_sqlite_error_while_reading_the_history_becomes_an_sql_error)
{
  auto db = Sqlite::create_database(path("broken.geodatabase"), false, 4096);
  // Roads is itself a view, so dropping base leaves Roads_evw in the schema with nothing to read,
  // and the failure comes only when the history is queried.
  db->execute_sql_("create table base(gdb_from_date real, gdb_to_date real);"
                   "create view Roads as select * from base;"
                   "create view Roads_evw as select * from Roads;"
                   "drop table base");
  Sqlite_database& connection = connection_of(db);
  const Sql_clock sql = read_sql_clock(connection.handle());
  EXPECT_TRUE(sql.failed);
  EXPECT_NE(std::string::npos, sql.error.find("no such table")) << sql.error;
  // The C++ reading keeps the SQLite error as its own type, distinct from the exception for a
  // clock that is behind.
  EXPECT_THROW(connection.get_transaction_time(), Common::Sqlite_error_exception);
}
