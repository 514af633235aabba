// The SQLite wrapper of the tile cache: opening with its pragmas, nested
// transactions, stepping and binding, the statement cache, and the scratch
// file that goes with its connection.
#include "map_renderer/tiles/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "scratch_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using mr::Database;
using Connection = Database::Connection;

using map_renderer_test::file_exists;

// Each test gets a scratch folder, and every open() in it goes to the same a.db, so tables written
// through one connection are still there for the next one.
class Database_test : public testing::Test {
protected:
  // A fatal failure here makes googletest skip the test body, so no test runs without its folder.
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string path() const { return dir_.file("a.db"); }
  // Returns create()'s result unchecked, so a refused mode comes back as null for the caller to
  // test.
  std::shared_ptr<Connection> open(Connection::Journal_mode mode = Connection::memory)
  {
    return Connection::create(path(), mode);
  }
  static std::string text(Connection& c, const std::string& sql)
  {
    auto s = c.prep_SQL(sql);
    int rc = 0;
    if (!s || !Database::execute_statement(rc, s->get(), true))
      return "<none>";
    const auto* t = sqlite3_column_text(s->get(), 0);
    // The text belongs to the statement and is gone after a reset, so it is copied first.
    std::string v = t ? reinterpret_cast<const char*>(t) : "<null>";
    // A SELECT left standing on its row would keep its read lock on the file.
    Database::reset(s->get());
    return v;
  }

  map_renderer_test::Scratch_dir dir_;
};

TEST_F(Database_test, CreateIssuesTheJournalPragmaOfItsModeAndRefusesOthers)
{
  // The modes are plain integers so that 4 and -1, which no journal mode has, can be cast and
  // passed in too.
  const struct {
    int mode;
    const char* journal; // as SQLite reports it; null: no connection
  } cases[] = {{0, "truncate"}, {1, "delete"}, {2, "memory"},
               {3, "wal"},      {4, nullptr},  {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The connection lives for one round only, so the file is closed before the next mode is tried
    // on it.
    auto connection = open(Connection::Journal_mode(c.mode));
    if (!c.journal) {
      EXPECT_EQ(connection, nullptr);
      continue;
    }
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(text(*connection, "PRAGMA journal_mode"), c.journal);
    EXPECT_EQ(text(*connection, "PRAGMA encoding"), "UTF-8");
  }
  EXPECT_EQ(Connection::create("", Connection::memory), nullptr);
  // SQLite creates a missing file but not the folders above it, so this open has to fail.
  EXPECT_EQ(Connection::create(dir_.file("no/such/folder/a.db"), Connection::memory), nullptr);
}

TEST_F(Database_test, OnlyTheOutermostTransactionReachesSqliteAndAnInnerRollbackWins)
{
  // The row survives only if both levels commit. In the second case the outer level asks for a
  // commit, yet the count is 0 because the inner level had asked for a rollback.
  const struct {
    bool inner_rollback, outer_rollback, kept;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    // Every round reopens the same file, hence the IF NOT EXISTS and the DELETE that clears the
    // row kept by an earlier round.
    auto db = open();
    ASSERT_TRUE(db->exec_SQL("CREATE TABLE IF NOT EXISTS t (v INTEGER)"));
    ASSERT_TRUE(db->exec_SQL("DELETE FROM t"));
    ASSERT_TRUE(db->start_transaction());
    ASSERT_TRUE(db->start_transaction());
    EXPECT_EQ(db->transaction_depth(), 2);
    ASSERT_TRUE(db->exec_SQL("INSERT INTO t VALUES (1)"));
    // Ending the inner level succeeds even when it asks for a rollback; the request only takes
    // effect when the outer level ends.
    EXPECT_TRUE(db->end_transaction(c.inner_rollback));
    // Still inside the outer transaction: SQLite has not committed.
    EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 0);
    EXPECT_TRUE(db->end_transaction(c.outer_rollback));
    // SQLite's autocommit flag is 0 inside a transaction and returns to 1 once it has really been
    // committed or rolled back.
    EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1);
    EXPECT_EQ(text(*db, "SELECT count(*) FROM t"), c.kept ? "1" : "0");
  }
  auto db = open();
  // An end without a start is refused, and the depth stays at 0 instead of going negative, which
  // would upset the count for later transactions.
  EXPECT_FALSE(db->end_transaction(false));
  EXPECT_EQ(db->transaction_depth(), 0);
}

TEST_F(Database_test, AFailedCommitRollsBackSoThatTheNextTransactionBegins)
{
  auto db = open();
  // A deferred foreign key makes COMMIT fail while SQLite stays inside
  // the transaction.
  ASSERT_TRUE(db->exec_SQL("PRAGMA foreign_keys = ON"));
  // The parent table stays empty for now, so the 7 inserted below refers to no row.
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE p (id INTEGER PRIMARY KEY)"));
  ASSERT_TRUE(
      db->exec_SQL("CREATE TABLE c (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"));
  {
    auto transaction = Database::Transaction::create(db);
    ASSERT_NE(transaction->connection(), nullptr);
    // The insert itself passes, because a deferred key is checked only at COMMIT.
    ASSERT_TRUE(db->exec_SQL("INSERT INTO c VALUES (7)"));
    EXPECT_FALSE(transaction->commit());
    // Both counts must be back at rest: with a depth left at 1 the next start would count as
    // nested and send no BEGIN, and with SQLite still inside the transaction a new BEGIN would
    // fail.
    EXPECT_EQ(db->transaction_depth(), 0);
    EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1);
  }
  EXPECT_EQ(text(*db, "SELECT count(*) FROM c"), "0");
  auto next = Database::Transaction::create(db);
  ASSERT_NE(next->connection(), nullptr);
  ASSERT_TRUE(db->exec_SQL("INSERT INTO p VALUES (1)"));
  EXPECT_TRUE(next->commit());
  EXPECT_EQ(text(*db, "SELECT count(*) FROM p"), "1");
  // A transaction dropped without committing rolls back.
  {
    // The earlier transaction object is still alive here, but its commit has ended its level, so
    // this one is outermost and its rollback removes the 2.
    auto dropped = Database::Transaction::create(db);
    ASSERT_TRUE(db->exec_SQL("INSERT INTO p VALUES (2)"));
  }
  EXPECT_EQ(text(*db, "SELECT count(*) FROM p"), "1");
  EXPECT_EQ(Database::Transaction::create(nullptr), nullptr);
}

TEST_F(Database_test, ExecuteStatementStopsOnARowOnlyWhenOneIsWanted)
{
  auto db = open();
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE t (v INTEGER)"));
  ASSERT_TRUE(db->exec_SQL("INSERT INTO t VALUES (41), (42)"));
  auto query = db->prep_SQL("SELECT v FROM t WHERE v > :min ORDER BY v");
  ASSERT_NE(query, nullptr);
  int rc = 0;

  // No value exceeds 100, so a wanted row is missing and the call returns false. The code
  // SQLITE_DONE tells this apart from an error.
  ASSERT_TRUE(Database::bind_int(query->get(), ":min", 100));
  EXPECT_FALSE(Database::execute_statement(rc, query->get(), true));
  EXPECT_EQ(rc, SQLITE_DONE);

  // The statement was reset: it runs again, and stops on its first row.
  ASSERT_TRUE(Database::bind_int(query->get(), ":min", 0));
  ASSERT_TRUE(Database::execute_statement(rc, query->get(), true));
  EXPECT_EQ(rc, SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(query->get(), 0), 41);
  // A statement that stopped on a row is still running, and SQLite refuses new bindings until it
  // is reset.
  Database::reset(query->get());

  // Without the row flag rows are skipped to the end.
  ASSERT_TRUE(Database::bind_int(query->get(), ":min", 0));
  // With no row wanted, reaching the end is the success: 41 and 42 are both stepped over.
  EXPECT_TRUE(Database::execute_statement(rc, query->get(), false));
  EXPECT_EQ(rc, SQLITE_DONE);

  // A failing step is a failure, with SQLite's code kept.
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE u (v INTEGER UNIQUE)"));
  auto insert = db->prep_SQL("INSERT INTO u VALUES (1)");
  EXPECT_TRUE(Database::execute_statement(rc, insert->get(), false));
  // The same statement runs twice without a reset in between, since the first run ended by itself.
  // The second 1 then breaks the UNIQUE rule.
  EXPECT_FALSE(Database::execute_statement(rc, insert->get(), false));
  // Extended result codes keep the primary code in the low byte: 2067, a unique violation, & 0xff
  // gives 19, SQLITE_CONSTRAINT.
  EXPECT_EQ(rc & 0xff, SQLITE_CONSTRAINT);
  EXPECT_FALSE(db->exec_SQL("INSERT INTO u VALUES (1)"));
  EXPECT_EQ(db->last_result() & 0xff, SQLITE_CONSTRAINT);
  EXPECT_EQ(db->prep_SQL("SELEC nothing"), nullptr);
  EXPECT_EQ(db->prep_SQL(""), nullptr);
}

TEST_F(Database_test, ABindingDoesNotOutliveTheStepThatUsedIt)
{
  auto db = open();
  auto s = db->prep_SQL("SELECT :data");
  ASSERT_NE(s, nullptr);
  int rc = 0;
  {
    std::string buffer = "bytes of a tile";
    ASSERT_TRUE(Database::bind_blob(s->get(), ":data", buffer.data(), int(buffer.size())));
    // Running to the end finishes the statement, and that must drop the binding along with it.
    ASSERT_TRUE(Database::execute_statement(rc, s->get(), false));
  }
  // The caller's buffer is gone; a step without a new bind sees no value.
  ASSERT_TRUE(Database::execute_statement(rc, s->get(), true));
  // sqlite3_reset alone keeps bindings, so a NULL here shows that they were cleared as well.
  // Otherwise the step could read the freed buffer.
  EXPECT_EQ(sqlite3_column_type(s->get(), 0), SQLITE_NULL);
  Database::reset(s->get());

  // The statement has no parameter of this name, so the bind reports failure instead of passing
  // silently.
  EXPECT_FALSE(Database::bind_int(s->get(), ":row_id", 1));
  EXPECT_FALSE(Database::bind_null(s->get(), "data")); // the prefix is part of the name
  EXPECT_TRUE(Database::bind_null(s->get(), ":data"));
  EXPECT_TRUE(Database::bind_text(s->get(), ":data", "text"));
  ASSERT_TRUE(Database::execute_statement(rc, s->get(), true));
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s->get(), 0)), "text");
  Database::reset(s->get());
}

TEST_F(Database_test, ALockedFileFailsAfterABoundedRetry)
{
  auto db = open();
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE t (v INTEGER)"));
  // The other connection stands for another program holding the file: the
  // library turns on SQLite's shared cache for the process, under which a
  // connection of this process would meet a table lock (SQLITE_LOCKED)
  // instead of the file lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path().c_str(), &other,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
            SQLITE_OK);
  // EXCLUSIVE takes the file lock at once, where a plain BEGIN would wait for the first read or
  // write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(db->exec_SQL("INSERT INTO t VALUES (1)"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(db->last_result() & 0xff, SQLITE_BUSY);
  // The lower bound shows that the call kept retrying, the upper one that it gives up. Both are
  // loose, to allow for slow machines.
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(20));

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // A busy failure leaves the connection usable: the same insert succeeds once the lock is gone.
  EXPECT_TRUE(db->exec_SQL("INSERT INTO t VALUES (1)"));
}

TEST_F(Database_test, TheStatementCacheKeepsTheFirstStatementOfAKey)
{
  auto db = open();
  auto first = db->prep_SQL("SELECT 1");
  auto second = db->prep_SQL("SELECT 2");
  EXPECT_TRUE(db->add_statment(5, first));
  // Adding under a key already taken still returns true, so the result doesn't tell whether the
  // statement was stored; find_statement does.
  EXPECT_TRUE(db->add_statment(5, second));
  EXPECT_EQ(db->find_statement(5), first);
  EXPECT_EQ(db->find_statement(6), nullptr);
  EXPECT_EQ(db->statements().size(), 1u);
}

TEST_F(Database_test, ColumnMapsKeepTheFirstIndexOfARepeatedName)
{
  auto db = open();
  // The table is needed only by the DELETE below, as SQLite looks up table names when it prepares
  // a statement.
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE t (v INTEGER)"));
  auto s = db->prep_SQL("SELECT 1 AS a, 2 AS b, 3 AS a");
  auto map = Database::Column_map::create(s->get());
  ASSERT_NE(map, nullptr);
  // Three result columns give two entries: a maps to 0 and b to 1, while the second a, at index 2,
  // can't be reached by name.
  EXPECT_EQ(map->columns().size(), 2u);
  EXPECT_EQ(map->index("a"), 0);
  EXPECT_EQ(map->index("b"), 1);
  EXPECT_EQ(map->index("c"), -1);
  // A DELETE has no result columns, so there is nothing to map and the result is null.
  EXPECT_EQ(Database::Column_map::create(db->prep_SQL("DELETE FROM t")->get()), nullptr);
  EXPECT_EQ(Database::Column_map::create(nullptr), nullptr);
}

// The last name is a quoting trap: pasted between quotes it would read name = 'x' OR '1'='1',
// which is true for every row, and the table would seem to exist.
TEST_F(Database_test, TablesAreFoundByABoundName)
{
  auto db = open();
  EXPECT_TRUE(db->create_temp_table("scratch", "id INTEGER, name TEXT"));
  // A temporary table is visible only to the connection that made it, so it is queried through the
  // same one.
  EXPECT_TRUE(db->exec_SQL("SELECT id, name FROM scratch"));
  ASSERT_TRUE(db->exec_SQL("CREATE TABLE lod_3 (rowid INTEGER PRIMARY KEY, data BLOB)"));
  EXPECT_TRUE(db->table_exists("lod_3"));
  EXPECT_FALSE(db->table_exists("lod_4"));
  // A name is a value, never SQL.
  EXPECT_FALSE(db->table_exists("x' OR '1'='1"));
}

TEST(Database, KeywordsAreTheReservedWordsInAnyCase)
{
  const char* words[] = {"ABORT",        "ACTION",       "ADD",
                         "AFTER",        "ALL",          "ALTER",
                         "ANALYZE",      "AND",          "AS",
                         "ASC",          "ATTACH",       "AUTOINCREMENT",
                         "BEFORE",       "BEGIN",        "BETWEEN",
                         "BY",           "CASCADE",      "CASE",
                         "CAST",         "CHECK",        "COLLATE",
                         "COLUMN",       "COMMIT",       "CONFLICT",
                         "CONSTRAINT",   "CREATE",       "CROSS",
                         "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                         "DATABASE",     "DEFAULT",      "DEFERRABLE",
                         "DEFERRED",     "DELETE",       "DESC",
                         "DETACH",       "DISTINCT",     "DROP",
                         "EACH",         "ELSE",         "END",
                         "ESCAPE",       "EXCEPT",       "EXCLUSIVE",
                         "EXISTS",       "EXPLAIN",      "FAIL",
                         "FOR",          "FOREIGN",      "FROM",
                         "FULL",         "GLOB",         "GROUP",
                         "HAVING",       "IF",           "IGNORE",
                         "IMMEDIATE",    "IN",           "INDEX",
                         "INDEXED",      "INITIALLY",    "INNER",
                         "INSERT",       "INSTEAD",      "INTERSECT",
                         "INTO",         "IS",           "ISNULL",
                         "JOIN",         "KEY",          "LEFT",
                         "LIKE",         "LIMIT",        "MATCH",
                         "NATURAL",      "NO",           "NOT",
                         "NOTNULL",      "NULL",         "OF",
                         "OFFSET",       "ON",           "OR",
                         "ORDER",        "OUTER",        "PLAN",
                         "PRAGMA",       "PRIMARY",      "QUERY",
                         "RAISE",        "REFERENCES",   "REGEXP",
                         "REINDEX",      "RELEASE",      "RENAME",
                         "REPLACE",      "RESTRICT",     "RIGHT",
                         "ROLLBACK",     "ROW",          "SAVEPOINT",
                         "SELECT",       "SET",          "TABLE",
                         "TEMP",         "TEMPORARY",    "THEN",
                         "TO",           "TRANSACTION",  "TRIGGER",
                         "UNION",        "UNIQUE",       "UPDATE",
                         "USING",        "VACUUM",       "VALUES",
                         "VIEW",         "VIRTUAL",      "WHEN",
                         "WHERE"};
  // Guards the list itself: a word lost or added in an edit shows here.
  EXPECT_EQ(std::size(words), 121u);
  for (std::string w : words) {
    EXPECT_TRUE(Database::is_keyword(w)) << w;
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : w)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(Database::is_keyword(w)) << w;
  }
  EXPECT_TRUE(Database::is_keyword("SeLeCt"));
  // SELECTS shows that a whole word must match, not just its beginning. WINDOW is a keyword to
  // newer SQLite but is not in this set.
  for (const char* w : {"", "lod_0", "rowid", "SELECTS", "WINDOW"})
    EXPECT_FALSE(Database::is_keyword(w)) << w;
}

TEST(Database, MagnitudeCutsOrRoundsToAPowerOfTen)
{
  // The value is counted in units of 10^power. 1250 at power 2 is 12.5 units, which rounds to 13
  // and gives 1300, while 1249 is 12.49 and gives 1200. Halves go away from zero (-1250 gives
  // -1300) and cutting goes towards it (-1234.5 gives -1200, not -1300).
  const struct {
    double value;
    int power;
    bool round;
    double expected;
  } cases[] = {{1234.5, 2, false, 1200}, {1250, 2, true, 1300},
               {1249, 2, true, 1200},    {-1234.5, 2, false, -1200},
               {-1250, 2, true, -1300},  {0.0567, -2, false, 0.05},
               {0, 3, true, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(Database::magnitude_(c.value, c.power, c.round), c.expected, 1e-9)
        << c.value << " " << c.power << " " << c.round;
}

TEST_F(Database_test, AScratchFileGoesWithItsConnection)
{
  // In truncate mode SQLite leaves an emptied journal on disk, which must go with the database. In
  // memory mode it writes none, so a journal found beside the file is not the connection's own and
  // must stay.
  const struct {
    Connection::Journal_mode mode;
    bool journal_goes;
  } cases[] = {{Connection::truncate, true}, {Connection::memory, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    {
      auto db = open(c.mode);
      ASSERT_NE(db, nullptr);
      db->set_delete_on_close(true);
      ASSERT_TRUE(db->exec_SQL("CREATE TABLE t (v INTEGER)"));
      ASSERT_TRUE(db->exec_SQL("INSERT INTO t VALUES (1)"));
      // Plants the foreign journal for the memory case; in truncate mode the insert above has
      // already left a real one.
      if (c.mode != Connection::truncate)
        std::ofstream(path() + "-journal") << "left behind";
      ASSERT_TRUE(file_exists(path()));
      // Both files must exist before the close, or their absence afterwards would prove nothing.
      ASSERT_TRUE(file_exists(path() + "-journal"));
    }
    EXPECT_FALSE(file_exists(path()));
    EXPECT_EQ(file_exists(path() + "-journal"), !c.journal_goes);
    // Clears the planted journal before the file name is used again. After the truncate case there
    // is nothing to remove, and the result is ignored.
    std::remove((path() + "-journal").c_str());
  }
  // Without the flag the file stays.
  {
    auto db = open();
    ASSERT_TRUE(db->exec_SQL("CREATE TABLE t (v INTEGER)"));
  }
  // The scratch connections deleted a.db, so the file found here was made by the last one, which
  // has closed by now.
  EXPECT_TRUE(file_exists(path()));
}

} // namespace
