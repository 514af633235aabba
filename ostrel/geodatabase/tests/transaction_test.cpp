/*
 * Drives the transactions of a Database over a SQLite file and checks them from three sides: the
 * SQL that reaches the connection, SQLite's own transaction state, and the rows left in a
 * one-column table. The first transaction started opens a real one, and those started while it
 * runs become savepoints inside it. The later tests upset that nesting on purpose, with raw SQL or
 * an unfinished statement, and check that each object's active state and the Database's record of
 * open transactions still end up right.
 */
#include "storage_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/sqlite_exception.h"

#include <cctype>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;
using storage_test::Sql_log;

namespace {

class Transaction_test : public storage_test::Temp_folder_test {
protected:
  void SetUp() override
  {
    Temp_folder_test::SetUp();
    db_ = Sqlite::create_database(path("tx.geodatabase"), false, 4096);
    db_->execute_sql_("create table t(a)");
  }
  sqlite3* handle() { return connection_of(db_).handle(); }
  // SQLite's flag is nonzero outside a transaction, so false here means one is open. It is read
  // from the connection itself, which makes it a check independent of in_transaction().
  bool autocommit() { return sqlite3_get_autocommit(handle()) != 0; }
  // The subquery fixes the order in which values are joined. Over an empty table group_concat
  // gives SQL NULL, which the tests expect as the text "NULL".
  std::string rows()
  {
    return query_text(handle(), "select group_concat(a) from (select a from t order by a)");
  }

  std::shared_ptr<Database> db_;
};

// Accepts a 't' followed by 32 upper-case hex digits, 33 characters in all. isxdigit also takes a
// to f, so islower rejects those; the casts matter because a negative char is undefined for both
// functions.
bool is_savepoint_name(const std::string& name)
{
  if (name.size() != 33 || name[0] != 't')
    return false;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) ||
        std::islower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

} // namespace

TEST_F(Transaction_test, outermost_is_a_transaction_and_nested_ones_are_savepoints)
{
  Sql_log log(handle());
  auto outer = db_->create_transaction();
  outer->start();
  EXPECT_FALSE(autocommit());
  EXPECT_TRUE(db_->in_transaction());
  db_->execute_sql_("insert into t values (1)");

  auto kept = db_->create_transaction();
  kept->start();
  auto& kept_sqlite = dynamic_cast<Sqlite_transaction&>(*kept);
  const std::string kept_name = kept_sqlite.savepoint_name();
  EXPECT_TRUE(is_savepoint_name(kept_name)) << kept_name;
  db_->execute_sql_("insert into t values (2)");
  kept->commit();

  auto undone = db_->create_transaction();
  undone->start();
  const std::string undone_name = dynamic_cast<Sqlite_transaction&>(*undone).savepoint_name();
  EXPECT_TRUE(is_savepoint_name(undone_name)) << undone_name;
  EXPECT_NE(kept_name, undone_name);
  db_->execute_sql_("insert into t values (3)");
  // Sends only "rollback to", which undoes row 3 but leaves the savepoint on SQLite's stack; the
  // outer commit clears it.
  undone->abort();

  db_->execute_sql_("insert into t values (4)");
  outer->commit();
  // Copied before rows() runs its own select on the logged connection.
  const std::vector<std::string> issued = log.statements();
  EXPECT_TRUE(autocommit());
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ("1,2,4", rows());

  const std::vector<std::string> expected = {
      "begin deferred transaction", "insert into t values (1)",   "savepoint " + kept_name,
      "insert into t values (2)",   "release " + kept_name,       "savepoint " + undone_name,
      "insert into t values (3)",   "rollback to " + undone_name, "insert into t values (4)",
      "commit transaction"};
  EXPECT_EQ(expected, issued);
}

TEST_F(Transaction_test, a_nested_transaction_ends_with_the_outermost)
{
  auto outer = db_->create_transaction();
  outer->start();
  auto nested = db_->create_transaction();
  nested->start();
  db_->execute_sql_("insert into t values (1)");
  // Committing the outermost also ends the nested one, keeping row 1 although nested never
  // committed.
  outer->commit();
  EXPECT_EQ("1", rows());
  EXPECT_FALSE(nested->is_active());
  try {
    nested->commit();
    ADD_FAILURE();
  } catch (const Transaction_not_started_exception& e) {
    EXPECT_EQ(3035, e.code());
  }
  Sql_log log(handle());
  // The savepoint went with the outer commit, so the destructor must send nothing.
  nested.reset();
  EXPECT_TRUE(log.statements().empty());
}

TEST_F(Transaction_test, destroying_an_active_outermost_rolls_it_back)
{
  auto outer = db_->create_transaction();
  outer->start();
  db_->execute_sql_("insert into t values (1)");
  Sql_log log(handle());
  outer.reset();
  EXPECT_EQ(std::vector<std::string>{"rollback transaction"}, log.statements());
  EXPECT_TRUE(autocommit());
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ("NULL", rows());
}

TEST_F(Transaction_test, misuse_of_the_state_raises_and_a_transaction_can_run_again)
{
  auto transaction = db_->create_transaction();
  EXPECT_THROW(transaction->commit(), Transaction_not_started_exception);
  EXPECT_THROW(transaction->abort(), Transaction_not_started_exception);
  transaction->start();
  try {
    // The refused second start leaves the running transaction intact, as the commit below shows.
    transaction->start();
    ADD_FAILURE();
  } catch (const Transaction_started_exception& e) {
    EXPECT_EQ(3034, e.code());
  }
  transaction->commit();
  EXPECT_THROW(transaction->commit(), Transaction_not_started_exception);

  transaction->start();
  db_->execute_sql_("insert into t values (5)");
  transaction->commit();
  EXPECT_EQ("5", rows());
}

TEST_F(Transaction_test, a_failed_step_keeps_the_state)
{
  auto transaction = db_->create_transaction();
  transaction->start();
  // A write statement still in progress makes SQLite refuse the commit.
  sqlite3_stmt* writing = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(handle(), "insert into t values (1), (2) returning a", -1,
                                          &writing, nullptr));
  // The first step inserts both rows and stops at the first returned one, so the statement stays
  // in progress until it is finalized.
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(writing));
  EXPECT_THROW(transaction->commit(), Common::Sqlite_busy_exception);
  EXPECT_TRUE(transaction->is_active());
  EXPECT_TRUE(db_->in_transaction());
  sqlite3_finalize(writing);
  transaction->commit();
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ("1,2", rows());
}

TEST_F(Transaction_test, a_rollback_behind_the_transactions_back_still_clears_the_bookkeeping)
{
  for (const bool by_destructor : {false, true}) {
    SCOPED_TRACE(by_destructor);
    auto outer = db_->create_transaction();
    outer->start();
    auto nested = db_->create_transaction();
    nested->start();
    db_->execute_sql_("insert into t values (1)");
    // What SQLite does itself after a full disk or an I/O error.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(handle(), "rollback", nullptr, nullptr, nullptr));
    if (by_destructor) {
      nested.reset();
      outer.reset();
    } else {
      nested->abort();
      EXPECT_FALSE(nested->is_active());
      outer->abort();
      EXPECT_FALSE(outer->is_active());
    }
    EXPECT_FALSE(db_->in_transaction());

    // The next transaction is an outermost one with a fresh clock.
    Sql_log log(handle());
    auto next = db_->create_transaction();
    next->start();
    EXPECT_NE(Common::Date_time(), connection_of(db_).get_transaction_time());
    db_->execute_sql_("insert into t values (2)");
    next->commit();
    // Had the old outermost still been registered, this start would have issued a savepoint
    // instead.
    EXPECT_EQ("begin deferred transaction", log.statements().front());
    EXPECT_EQ("2", rows());
    // Both passes share one database, so the next one needs an empty table to find just "2" again.
    db_->execute_sql_("delete from t");
  }
}

TEST_F(Transaction_test,
       a_savepoint_lost_inside_a_live_transaction_is_reported_and_forgotten_on_destruction)
{
  auto outer = db_->create_transaction();
  outer->start();
  auto nested = db_->create_transaction();
  nested->start();
  const std::string name = dynamic_cast<Sqlite_transaction&>(*nested).savepoint_name();
  // Releasing removes the savepoint while the outer transaction stays open, so the abort below
  // names one SQLite no longer knows.
  db_->execute_sql_("release " + name);
  try {
    nested->abort();
    ADD_FAILURE();
  } catch (const Common::Sqlite_error_exception& e) {
    EXPECT_EQ("no such savepoint: " + name, std::string(e.message()));
  }
  // A failed abort, like a failed commit, leaves the transaction active.
  EXPECT_TRUE(nested->is_active());
  nested.reset();  // the Database must not keep a pointer to it
  outer->commit(); // would reach the destroyed transaction otherwise
  EXPECT_FALSE(db_->in_transaction());
}
