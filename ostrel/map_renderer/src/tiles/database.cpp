// The SQLite wrapper of the tile cache. Busy and locked databases are
// retried for a bounded time only: a file that another connection keeps
// locked must end in a failure (a cache miss, a tile not stored), never in
// a request task that spins for ever.
#include "map_renderer/tiles/database.h"

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "common/file_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Connections turn on extended result codes, which carry detail above the low byte.
// SQLITE_BUSY_SNAPSHOT, for example, is 517, and 517 & 0xff gives 5, which is SQLITE_BUSY.
// Comparing the raw code would miss such variants.
constexpr int primary(int code)
{
  return code & 0xff;
}

// How long a busy or locked database is retried before the call fails.
constexpr std::chrono::milliseconds busy_retry_limit{2000};

// Yields between attempts until the limit has passed; false then.
class Busy_retry {
public:
  // The clock starts at the first call, not at construction, so a statement that runs long before
  // it meets contention still gets the full limit. That first call therefore returns true. Use one
  // object for each operation, declared outside its retry loop; a new one per attempt would never
  // reach the deadline.
  bool wait()
  {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      deadline_ = now + busy_retry_limit;
    } else if (now >= deadline_) {
      return false;
    }
    // A few plain yields cover the usual short contention; after that the
    // other holder is slow, and sleeping spares the processor.
    if (++attempts_ < 64)
      sched_yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

private:
  bool started_ = false;
  int attempts_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

const char* journal_pragma(Database::Connection::Journal_mode mode)
{
  switch (mode) {
  case Database::Connection::truncate:
    return "PRAGMA journal_mode = TRUNCATE";
  case Database::Connection::delete_file:
    return "PRAGMA journal_mode = DELETE";
  case Database::Connection::memory:
    return "PRAGMA journal_mode = MEMORY";
  case Database::Connection::wal:
    return "PRAGMA journal_mode = WAL";
  }
  return "";
}

// Sorted, so that a lookup is a binary search.
constexpr std::array<const char*, 121> keywords = {
    "ABORT",      "ACTION",      "ADD",        "AFTER",        "ALL",          "ALTER",
    "ANALYZE",    "AND",         "AS",         "ASC",          "ATTACH",       "AUTOINCREMENT",
    "BEFORE",     "BEGIN",       "BETWEEN",    "BY",           "CASCADE",      "CASE",
    "CAST",       "CHECK",       "COLLATE",    "COLUMN",       "COMMIT",       "CONFLICT",
    "CONSTRAINT", "CREATE",      "CROSS",      "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "DATABASE",   "DEFAULT",     "DEFERRABLE", "DEFERRED",     "DELETE",       "DESC",
    "DETACH",     "DISTINCT",    "DROP",       "EACH",         "ELSE",         "END",
    "ESCAPE",     "EXCEPT",      "EXCLUSIVE",  "EXISTS",       "EXPLAIN",      "FAIL",
    "FOR",        "FOREIGN",     "FROM",       "FULL",         "GLOB",         "GROUP",
    "HAVING",     "IF",          "IGNORE",     "IMMEDIATE",    "IN",           "INDEX",
    "INDEXED",    "INITIALLY",   "INNER",      "INSERT",       "INSTEAD",      "INTERSECT",
    "INTO",       "IS",          "ISNULL",     "JOIN",         "KEY",          "LEFT",
    "LIKE",       "LIMIT",       "MATCH",      "NATURAL",      "NO",           "NOT",
    "NOTNULL",    "NULL",        "OF",         "OFFSET",       "ON",           "OR",
    "ORDER",      "OUTER",       "PLAN",       "PRAGMA",       "PRIMARY",      "QUERY",
    "RAISE",      "REFERENCES",  "REGEXP",     "REINDEX",      "RELEASE",      "RENAME",
    "REPLACE",    "RESTRICT",    "RIGHT",      "ROLLBACK",     "ROW",          "SAVEPOINT",
    "SELECT",     "SET",         "TABLE",      "TEMP",         "TEMPORARY",    "THEN",
    "TO",         "TRANSACTION", "TRIGGER",    "UNION",        "UNIQUE",       "UPDATE",
    "USING",      "VACUUM",      "VALUES",     "VIEW",         "VIRTUAL",      "WHEN",
    "WHERE"};

// SQLite numbers parameters from 1, so 0 can stand for a null argument or an unknown name, and the
// bind functions test for i > 0. The name includes its prefix, as in ":row_id".
int parameter_index(sqlite3_stmt* statement, const char* name)
{
  if (!statement || !name)
    return 0;
  return sqlite3_bind_parameter_index(statement, name);
}

} // namespace

// --- static helpers ---

bool Database::execute_statement(int& result, sqlite3_stmt* statement, bool row)
{
  // With row true, the call stops at the first row and returns true with the statement still on
  // it: the caller reads the columns and then calls reset. With row false, rows are stepped over
  // until the statement is done. The result parameter keeps the full extended code of the last
  // step.
  Busy_retry retry;
  for (;;) {
    result = sqlite3_step(statement);
    switch (primary(result)) {
    case SQLITE_BUSY:
      if (retry.wait())
        continue;
      reset(statement);
      return false;
    case SQLITE_LOCKED:
      // A locked statement has to be reset before it can be stepped again. The plain sqlite3_reset
      // keeps the bindings, so the next attempt runs with the same values; the class's own reset
      // would clear them and belongs only on the way out.
      sqlite3_reset(statement);
      if (retry.wait())
        continue;
      reset(statement);
      return false;
    case SQLITE_ROW:
      if (row)
        return true;
      continue;
    case SQLITE_DONE:
      reset(statement);
      // Reaching the end is success for a statement run for its effect, but means "no row" to a
      // caller that asked for one.
      return !row;
    case SQLITE_ABORT:
      // This is the one failure that leaves the statement neither reset nor cleared. A caller that
      // reuses it must call reset itself, as the tile store does.
      return false;
    default:
      reset(statement);
      return false;
    }
  }
}

void Database::reset(sqlite3_stmt* statement)
{
  // Clearing the bindings matters for cached statements: sqlite3_reset alone keeps the old values,
  // including a pointer from bind_blob whose buffer may soon be gone.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

bool Database::bind_null(sqlite3_stmt* statement, const char* name)
{
  const int i = parameter_index(statement, name);
  return i > 0 && sqlite3_bind_null(statement, i) == SQLITE_OK;
}

bool Database::bind_int(sqlite3_stmt* statement, const char* name, std::int64_t value)
{
  const int i = parameter_index(statement, name);
  return i > 0 && sqlite3_bind_int64(statement, i, value) == SQLITE_OK;
}

bool Database::bind_text(sqlite3_stmt* statement, const char* name, const std::string& value)
{
  const int i = parameter_index(statement, name);
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go right after the call. The
  // length of -1 means the text ends at its first zero byte.
  return i > 0 && sqlite3_bind_text(statement, i, value.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool Database::bind_blob(sqlite3_stmt* statement, const char* name, const void* data, int length)
{
  const int i = parameter_index(statement, name);
  // SQLITE_STATIC means no copy is made: the buffer must live unchanged until the statement is
  // reset and its bindings are cleared, or another value is bound.
  return i > 0 && sqlite3_bind_blob(statement, i, data, length, SQLITE_STATIC) == SQLITE_OK;
}

bool Database::is_keyword(const std::string& name)
{
  if (name.empty())
    return false;
  // The list is in upper case, so the name is raised first and "select" matches "SELECT". The
  // comparison uses strcmp because the array holds pointers, whose own order says nothing about
  // the text.
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return std::binary_search(keywords.begin(), keywords.end(), upper.c_str(),
                            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

void Database::free_data(void* data)
{
  // The data must come from new unsigned char[], to match this delete[].
  delete[] static_cast<unsigned char*>(data);
}

double Database::magnitude_(double value, int power, bool round)
{
  const double d = std::pow(10.0, power);
  const double h = round ? 0.5 : 0.0;
  // Rounds to a multiple of 10 to the given power, symmetrically about zero. With power 2 and
  // round set, 1250 gives floor(12.5 + 0.5) * 100 = 1300 and -1250 gives -1300. Without round,
  // digits are cut towards zero: 1290 gives 1200 and -1290 gives -1200.
  return value > 0 ? std::floor(value / d + h) * d : std::ceil(value / d - h) * d;
}

// --- Statement ---

std::shared_ptr<Database::Statement> Database::Statement::create(sqlite3_stmt* statement)
{
  // SQLite can prepare text that holds only a comment with success and a null statement; this
  // check turns that into a null result for prep_SQL's callers.
  if (!statement)
    return nullptr;
  return std::make_shared<Statement>(Private_key{}, statement);
}

Database::Statement::Statement(Private_key, sqlite3_stmt* statement) : statement_(statement) {}

Database::Statement::~Statement()
{
  if (statement_)
    sqlite3_finalize(statement_);
}

// --- Connection ---

std::shared_ptr<Database::Connection> Database::Connection::create(const std::string& path,
                                                                   Journal_mode mode)
{
  if (path.empty())
    return nullptr;
  // The object exists before the file is opened, so each early return below lets the destructor
  // close the handle.
  auto c = std::make_shared<Connection>(Private_key{}, path, mode);
  if (sqlite3_open(path.c_str(), &c->handle_) != SQLITE_OK)
    return nullptr;
  if (sqlite3_extended_result_codes(c->handle_, 1) != SQLITE_OK)
    return nullptr;
  // The encoding can only be chosen before the database has content, so this comes ahead of any
  // table.
  if (!c->exec_SQL("PRAGMA encoding = \"UTF-8\""))
    return nullptr;
  if (!c->exec_SQL(journal_pragma(mode)))
    return nullptr;
  return c;
}

Database::Connection::Connection(Private_key, const std::string& path, Journal_mode mode)
    : path_(path), mode_(mode)
{
}

Database::Connection::~Connection()
{
  // Every prepared statement must be finalised before the close, because sqlite3_close refuses
  // with SQLITE_BUSY while one is left. A statement still shared by a caller would keep the
  // connection open.
  begin_.reset();
  rollback_.reset();
  commit_.reset();
  statements_.clear();
  // sqlite3_open hands back a handle even when it fails; it is closed all
  // the same, and only a connection that was made may delete its file.
  const bool opened = handle_ != nullptr;
  sqlite3_close(handle_);
  if (opened && delete_on_close_) {
    Common::File_stream::file_delete(path_);
    // TRUNCATE mode leaves its journal behind as an empty file, so it is removed as well.
    if (mode_ == truncate)
      Common::File_stream::file_delete(path_ + "-journal");
  }
}

std::shared_ptr<Database::Statement> Database::Connection::prep_SQL(const std::string& sql)
{
  Busy_retry retry;
  for (;;) {
    sqlite3_stmt* statement = nullptr;
    last_result_ = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr);
    const int code = primary(last_result_);
    if (code == SQLITE_OK)
      return Statement::create(statement);
    sqlite3_finalize(statement);
    if ((code == SQLITE_BUSY || code == SQLITE_LOCKED) && retry.wait())
      continue;
    return nullptr;
  }
}

bool Database::Connection::exec_SQL(const std::string& sql)
{
  auto statement = prep_SQL(sql);
  if (!statement)
    return false;
  execute_statement(last_result_, statement->get(), false);
  return primary(last_result_) == SQLITE_DONE;
}

bool Database::Connection::run_transaction_statement_(std::shared_ptr<Statement>& cached,
                                                      const char* sql)
{
  // The cached statement is passed by reference, so the first use fills begin_, commit_ or
  // rollback_ and later transactions skip the preparation. A failed preparation leaves it null and
  // is tried again next time.
  if (!cached)
    cached = prep_SQL(sql);
  if (!cached)
    return false;
  return execute_statement(last_result_, cached->get(), false);
}

bool Database::Connection::start_transaction()
{
  if (depth_ < 0)
    return false;
  // SQLite does not nest BEGIN, so inner transactions are only counted. The depth becomes 1 only
  // after BEGIN has worked, which keeps a failed start from needing an end.
  if (depth_ > 0) {
    ++depth_;
    return true;
  }
  std::lock_guard<std::mutex> lock(transaction_mutex_);
  if (!run_transaction_statement_(begin_, "BEGIN TRANSACTION"))
    return false;
  depth_ = 1;
  return true;
}

bool Database::Connection::end_transaction(bool rollback)
{
  if (depth_ <= 0)
    return false;
  --depth_;
  // An inner rollback condemns the whole nest, since SQLite cannot undo only the inner part here.
  // Start, start, end with rollback, end without: the depth goes 2, 1, 0, and the last call rolls
  // everything back although it asked for a commit.
  if (rollback)
    rollback_pending_ = true;
  if (depth_ > 0)
    return true;
  std::lock_guard<std::mutex> lock(transaction_mutex_);
  if (rollback_pending_) {
    const bool ok = run_transaction_statement_(rollback_, "ROLLBACK TRANSACTION");
    if (ok)
      rollback_pending_ = false;
    return ok;
  }
  if (run_transaction_statement_(commit_, "COMMIT TRANSACTION"))
    return true;
  // A COMMIT that fails (a deferred constraint, a busy file) leaves SQLite
  // inside the transaction; rolling it back here keeps SQLite at depth 0
  // too, so that the next BEGIN works.
  const int commit_result = last_result_;
  run_transaction_statement_(rollback_, "ROLLBACK TRANSACTION");
  // The rollback has overwritten the code; callers should see why the COMMIT failed.
  last_result_ = commit_result;
  return false;
}

bool Database::Connection::create_temp_table(const std::string& name, const std::string& columns)
{
  return exec_SQL("CREATE TEMP TABLE " + name + " (" + columns + ")");
}

bool Database::Connection::table_exists(const std::string& name)
{
  // The name is bound as a value, so it needs no quoting.
  auto statement = prep_SQL("SELECT name FROM sqlite_master WHERE name == :name");
  if (!statement || !bind_text(statement->get(), ":name", name))
    return false;
  const bool found = execute_statement(last_result_, statement->get(), true);
  reset(statement->get());
  return found;
}

bool Database::Connection::add_statment(std::int32_t key, std::shared_ptr<Statement> statement)
{
  statements_.emplace(key, std::move(statement));
  return true;
}

std::shared_ptr<Database::Statement> Database::Connection::find_statement(std::int32_t key) const
{
  auto it = statements_.find(key);
  return it == statements_.end() ? nullptr : it->second;
}

// --- Transaction ---

std::shared_ptr<Database::Transaction>
Database::Transaction::create(const std::shared_ptr<Connection>& connection)
{
  if (!connection)
    return nullptr;
  return std::make_shared<Transaction>(Private_key{}, connection);
}

Database::Transaction::Transaction(Private_key, const std::shared_ptr<Connection>& connection)
{
  // If BEGIN fails, the object is still made but holds no connection: commit then returns false
  // and the destructor does nothing.
  if (connection->start_transaction()) {
    connection_ = connection.get();
    owner_ = connection;
  }
}

Database::Transaction::~Transaction()
{
  // Leaving the scope without a successful commit rolls back. After a failed outermost commit the
  // depth is already 0, so this call returns false without running any SQL.
  if (connection_)
    connection_->end_transaction(true);
}

bool Database::Transaction::commit()
{
  if (!connection_ || !connection_->end_transaction(false))
    return false;
  release();
  return true;
}

void Database::Transaction::release()
{
  // The raw pointer goes first, because dropping the owner may destroy the connection.
  connection_ = nullptr;
  owner_.reset();
}

// --- Column_map ---

std::shared_ptr<Database::Column_map> Database::Column_map::create(sqlite3_stmt* statement)
{
  if (!statement)
    return nullptr;
  auto map = std::make_shared<Column_map>(Private_key{});
  if (!map->setup_(statement))
    return nullptr;
  return map;
}

bool Database::Column_map::setup_(sqlite3_stmt* statement)
{
  const int count = sqlite3_column_count(statement);
  // Statements that return no columns, such as an INSERT, have nothing to map, and create then
  // returns null.
  if (count <= 0)
    return false;
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    // SQLite returns a null name when memory runs out, and a std::string must not be built from
    // null.
    columns_.emplace(name ? name : "", i);
  }
  return true;
}

std::int32_t Database::Column_map::index(const std::string& name) const
{
  auto it = columns_.find(name);
  // Columns count from 0, unlike parameters, so a missing name needs -1.
  return it == columns_.end() ? -1 : it->second;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
