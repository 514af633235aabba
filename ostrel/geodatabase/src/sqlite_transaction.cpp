// Transactions as SQLite sees them: the outermost one a deferred
// transaction, each one inside it a savepoint named after a fresh GUID.
//
// SQLite may end a transaction on its own (a full disk or an I/O error at
// commit rolls it back). Then the rollback SQL fails although the work is
// undone, and the bookkeeping must follow SQLite rather than the failed
// statement, or later transactions would become savepoints outside any
// transaction with a stale clock.
#include "geodatabase/transaction.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {
constexpr auto component = Common::component_geodatabase;
// Made once: an outermost transaction's statements never change.
const std::string begin_sql = "begin deferred transaction";
const std::string commit_sql = "commit transaction";
const std::string rollback_sql = "rollback transaction";
} // namespace

Transaction::~Transaction() = default;

Sqlite_transaction::Sqlite_transaction(std::shared_ptr<Database>& db) : db_(db) {}

Sqlite_transaction::~Sqlite_transaction()
{
  if (!active_)
    return;
  try {
    abort();
  } catch (...) {
    // The Database must not keep a pointer to this object past its end.
    active_ = false;
    db_->transaction_aborting_(this, name_.empty());
  }
}

bool Sqlite_transaction::engine_transaction_open_() const
{
  const auto* connection = dynamic_cast<const Sqlite_database*>(&db_->connection());
  return connection != nullptr && connection->handle() != nullptr &&
         sqlite3_get_autocommit(connection->handle()) == 0;
}

void Sqlite_transaction::start()
{
  if (active_)
    throw Transaction_started_exception("", component);
  if (db_->in_transaction()) {
    name_.assign(1, 't');
    append_guid_text(db_->create_guid(), Guid_option::digits_only, name_);
    db_->execute_sql_(sql_.assign("savepoint ").append(name_));
  } else {
    name_.clear();
    db_->execute_sql_(begin_sql);
  }
  active_ = true;
  db_->transaction_starting_(this, name_.empty());
}

void Sqlite_transaction::commit()
{
  if (!active_)
    throw Transaction_not_started_exception("", component);
  try {
    db_->execute_sql_(name_.empty() ? commit_sql : sql_.assign("release ").append(name_));
  } catch (...) {
    if (!engine_transaction_open_()) {
      // SQLite rolled everything back: the commit failed and the
      // transaction is over.
      active_ = false;
      db_->transaction_aborting_(this, name_.empty());
    }
    throw;
  }
  active_ = false;
  db_->transaction_committing_(this, name_.empty());
}

void Sqlite_transaction::abort()
{
  if (!active_)
    throw Transaction_not_started_exception("", component);
  try {
    db_->execute_sql_(name_.empty() ? rollback_sql : sql_.assign("rollback to ").append(name_));
  } catch (...) {
    // With no transaction left in SQLite the work is undone all the same.
    if (engine_transaction_open_())
      throw;
  }
  active_ = false;
  db_->transaction_aborting_(this, name_.empty());
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
