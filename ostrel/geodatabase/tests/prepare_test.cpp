/*
 * Checks how a connection turns SQL text into a single prepared statement, which texts it refuses
 * and how it rewrites date literals into SQLite day numbers. Each test gets its own temporary
 * database with an empty table t, and SQLite's own functions on the same handle serve as the
 * measure for results and error texts. Statements returned by the connection's prepare belong to
 * the test, which must finalize them before it asks whether the connection still holds any. The
 * last test covers the owning statement class, which treats a tail and blank text differently.
 */
#include "storage_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/sqlite_exception.h"
#include "test_data_dir.h"

#include <fstream>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;

namespace {

class Prepare_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    db_->execute_sql_("create table t(startdate real, name text)");
  }
  Sqlite_database& connection() { return connection_of(db_); }
  // With a null second argument SQLite returns the first statement still open on the connection,
  // so one forgotten finalize makes this true. Ask only after the test has finalized its own.
  bool statements_left() { return sqlite3_next_stmt(connection().handle(), nullptr) != nullptr; }

  // SQLite's own complaint about a text, for comparison with ours.
  std::string sqlite_error_of(const std::string& sql)
  {
    // A failed prepare leaves this null, and finalizing null does nothing, so the message read
    // afterwards is still that of the prepare.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection().handle(), sql.c_str(), -1, &statement, nullptr);
    sqlite3_finalize(statement);
    return sqlite3_errmsg(connection().handle());
  }

  std::shared_ptr<Database> db_;
};

enum class Outcome { prepared, no_statement, several_statements };

struct Julian_day {
  std::string date;
  double day;
};

// Made by SQLite's julianday(); see data/julian_days.sql.
std::vector<Julian_day> julian_days()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/julian_days.csv");
  std::vector<Julian_day> rows;
  std::string line;
  std::getline(in, line); // header
  while (std::getline(in, line)) {
    // The day follows the last comma, so a comma inside the date text does no harm.
    const std::size_t comma = line.rfind(',');
    std::string date = line.substr(0, comma);
    // The length check keeps size() - 2 from wrapping round when the text is a lone quote.
    if (date.size() > 1 && date.front() == '"')
      date = date.substr(1, date.size() - 2);
    rows.push_back({date, std::stod(line.substr(comma + 1))});
  }
  return rows;
}

} // namespace

TEST_F(Prepare_test, exactly_one_statement_is_accepted)
{
  // Only blanks may follow the first semicolon; another semicolon or a comment already counts as a
  // second statement. The text with the NUL needs its explicit length, 8 + 1 + 15 = 24 characters,
  // or std::string would stop at the NUL and the case would test a plain "select 1".
  struct Case {
    std::string sql;
    Outcome outcome;
  } cases[] = {
      {"select 1;", Outcome::prepared},
      {"select 1", Outcome::prepared},
      {"select 1   ", Outcome::prepared},
      // Blanks after the statement are no second statement.
      {"select 1; ", Outcome::prepared},
      {"select 1;\n\t\r ", Outcome::prepared},
      {"select 1; ;", Outcome::several_statements},
      {"select 1; select 2", Outcome::several_statements},
      {"select 1; -- note", Outcome::several_statements},
      // SQLite stops at an embedded NUL; the rest must not vanish unseen.
      {std::string("select 1\0; delete from t", 24), Outcome::several_statements},
      {"", Outcome::no_statement},
      {"   ", Outcome::no_statement},
      {"-- only a comment", Outcome::no_statement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    switch (c.outcome) {
    case Outcome::prepared: {
      sqlite3_stmt* statement = connection().prepare(c.sql);
      ASSERT_NE(nullptr, statement);
      EXPECT_EQ(SQLITE_ROW, sqlite3_step(statement));
      sqlite3_finalize(statement);
      break;
    }
    case Outcome::no_statement:
      EXPECT_THROW(connection().prepare(c.sql), No_sql_statements_exception);
      break;
    case Outcome::several_statements:
      EXPECT_THROW(connection().prepare(c.sql), Multiple_sql_statements_exception);
      break;
    }
    EXPECT_FALSE(statements_left()) << "a refused statement was finalized";
  }
}

TEST_F(Prepare_test, date_literals_become_sqlite_day_numbers)
{
  const auto days = julian_days();
  ASSERT_EQ(5u, days.size());
  for (const auto& d : days) {
    for (const char* opening : {"DATE '", "Date '", "date\n'", "dAtE \t '"}) {
      const std::string sql = "select " + std::string(opening) + d.date + "'";
      SCOPED_TRACE(sql);
      sqlite3_stmt* statement = connection().prepare(sql);
      ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
      // Near 2456658.5 neighbouring doubles are about 4.7e-10 apart, so the tolerance allows a
      // difference of two steps at most.
      EXPECT_NEAR(d.day, sqlite3_column_double(statement, 0), 1e-9);
      sqlite3_finalize(statement);
    }
  }
  // In a where clause against stored day numbers.
  db_->execute_sql_("insert into t values (2456658.5, 'new year'), (2451603.5, 'leap day')");
  // Julian days begin at noon, so midnight ends in .5. Doubles hold that fraction exactly, which
  // is why plain equality finds both rows.
  sqlite3_stmt* statement = connection().prepare(
      "select name from t where startdate = DATE '2014-01-01' or startdate = date '2000-02-29' "
      "order by name");
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
  EXPECT_STREQ("leap day", reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
  EXPECT_STREQ("new year", reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
}

TEST_F(Prepare_test, the_rewrite_leaves_quoted_text_alone)
{
  // The string holds the word date, a blank and a quote, just like an opening, and the column is
  // itself named date. The genuine literal in the where clause makes a rewrite necessary, so the
  // test shows that it changes that place alone.
  sqlite3_stmt* statement =
      connection().prepare("select 'due date ''soon''', \"date\" from (select 1 as \"date\") "
                           "where DATE '2014-01-01' > 0");
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
  EXPECT_STREQ("due date 'soon'", reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  EXPECT_EQ(1, sqlite3_column_int(statement, 1));
  sqlite3_finalize(statement);
}

TEST_F(Prepare_test, rejected_texts_raise_sqlite_errors_with_sqlite_text)
{
  // A name ending in date before a blank and a quote is an opening: the
  // second attempt fails on the rewritten name.
  try {
    sqlite3_finalize(connection().prepare("select * from t where startdate '2014-01-01'"));
    ADD_FAILURE();
  } catch (const Common::Sqlite_error_exception& e) {
    EXPECT_STREQ("no such function: startjulianday", e.message());
  }
  // No opening: the first attempt's error comes back as SQLite gave it.
  for (const std::string sql : {
           "select * from t where startdate = '2014-01-01' order", // before an operator
           "select * from t where order by startdate",             // ends in the word
           "select * from t order by t.startdate date", "selec 1",
           "select DATE '2014-01-01", // an opening without its closing quote
       }) {
    SCOPED_TRACE(sql);
    const std::string expected = sqlite_error_of(sql);
    // Makes sure SQLite does reject the text; otherwise the comparison below would have no error
    // to compare with.
    ASSERT_NE("not an error", expected);
    try {
      sqlite3_finalize(connection().prepare(sql));
      ADD_FAILURE();
    } catch (const Common::Sqlite_error_exception& e) {
      EXPECT_EQ(expected, e.message());
      EXPECT_EQ(6u, e.component());
    }
    EXPECT_FALSE(statements_left());
  }
}

TEST_F(Prepare_test, own_statements_ignore_a_tail_and_raise_on_errors)
{
  {
    // The inner blocks end the life of both statements before the connection is asked for
    // leftovers at the end.
    Sqlite_statement statement(connection().handle(), "select 7; select 8");
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement.get()));
    EXPECT_EQ(7, sqlite3_column_int(statement.get(), 0));
  }
  {
    // Blank text gives a null statement here, where the connection's prepare throws
    // No_sql_statements_exception.
    Sqlite_statement empty(connection().handle(), "  ");
    EXPECT_EQ(nullptr, empty.get());
  }
  EXPECT_THROW(Sqlite_statement(connection().handle(), "selec 1"), Common::Sqlite_error_exception);
  EXPECT_FALSE(statements_left());
}
