// A thin SQLite wrapper for the map core's scratch stores (the service tile
// cache): connections opened with fixed pragmas, prepared statements kept
// per connection under integer keys, nested transactions of which only the
// outermost reaches SQLite, and binding by parameter name. Every failure is
// an empty pointer or false; nothing throws except a mutex that cannot be
// locked. SQL text passed in is always the calling code's own: outside
// values go in as bound parameters.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Wexo_ostrel {
namespace Map_renderer {

class Database {
  // Keeps the constructors below usable by `create` (through make_shared)
  // and nobody else.
  struct Private_key {
    explicit Private_key() = default;
  };

public:
  class Statement;
  class Connection;
  class Transaction;
  class Column_map;

  // Steps with a bounded retry on busy and locked databases. With `row`
  // set, true leaves the statement on the row (the caller reads it, then
  // calls `reset`); without it rows are skipped and true means done.
  // `result` receives every step's code.
  static bool execute_statement(int& result, sqlite3_stmt* statement, bool row);
  // Resets a stepped statement and clears its bindings, so that no bound
  // buffer is reachable from the statement once its owner frees it.
  static void reset(sqlite3_stmt* statement);

  // By parameter name with its prefix (":row_id"); false for a name the
  // statement does not hold or a failed bind. Text is copied by SQLite; a
  // blob is not: it must live until the statement has been reset.
  static bool bind_null(sqlite3_stmt* statement, const char* name);
  static bool bind_int(sqlite3_stmt* statement, const char* name, std::int64_t value);
  static bool bind_text(sqlite3_stmt* statement, const char* name, const std::string& value);
  static bool bind_blob(sqlite3_stmt* statement, const char* name, const void* data, int length);

  // One of SQLite's reserved words, in any letter case.
  static bool is_keyword(const std::string& name);
  // Releases a buffer allocated with new[]; fits SQLite's destructor slot.
  static void free_data(void* data);
  // The value cut toward zero (or, with `round`, rounded half away from
  // zero) to a multiple of 10^power.
  static double magnitude_(double value, int power, bool round);
};

class Database::Statement {
public:
  // Empty for a null statement.
  static std::shared_ptr<Statement> create(sqlite3_stmt* statement);
  Statement(Private_key, sqlite3_stmt* statement);
  virtual ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return statement_; }

private:
  sqlite3_stmt* statement_;
};

class Database::Connection {
public:
  enum Journal_mode : std::int32_t { truncate = 0, delete_file = 1, memory = 2, wal = 3 };

  // Opens (or creates) the file; empty for an empty path, a mode outside
  // 0..3 or any SQLite failure. A failed create deletes no file.
  static std::shared_ptr<Connection> create(const std::string& path, Journal_mode mode);
  Connection(Private_key, const std::string& path, Journal_mode mode);
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::shared_ptr<Statement> prep_SQL(const std::string& sql);
  // Runs a statement to its end, skipping rows.
  bool exec_SQL(const std::string& sql);

  // Only the outermost pair reaches SQLite; a rollback asked at any level
  // rolls the whole transaction back.
  bool start_transaction();
  bool end_transaction(bool rollback);
  int transaction_depth() const { return depth_; }

  bool create_temp_table(const std::string& name, const std::string& columns);
  bool table_exists(const std::string& name);

  // The first statement stored under a key stays; always true.
  bool add_statment(std::int32_t key, std::shared_ptr<Statement> statement);
  std::shared_ptr<Statement> find_statement(std::int32_t key) const;
  const std::map<std::int32_t, std::shared_ptr<Statement>>& statements() const
  {
    return statements_;
  }

  sqlite3* handle() const { return handle_; }
  const std::string& path() const { return path_; }
  Journal_mode journal_mode() const { return mode_; }
  int last_result() const { return last_result_; }
  // A scratch file: the file (and in truncate mode its journal) goes with
  // the connection.
  void set_delete_on_close(bool value) { delete_on_close_ = value; }
  bool delete_on_close() const { return delete_on_close_; }

private:
  bool run_transaction_statement_(std::shared_ptr<Statement>& cached, const char* sql);

  std::string path_;
  Journal_mode mode_;
  sqlite3* handle_ = nullptr;
  std::map<std::int32_t, std::shared_ptr<Statement>> statements_;
  std::mutex transaction_mutex_;
  std::shared_ptr<Statement> begin_;
  std::shared_ptr<Statement> rollback_;
  std::shared_ptr<Statement> commit_;
  std::int32_t depth_ = 0;
  int last_result_ = 0;
  bool delete_on_close_ = false;
  bool rollback_pending_ = false;
};

class Database::Transaction {
public:
  // Empty only for an empty connection. When the transaction cannot begin
  // it is returned all the same, holding no connection.
  static std::shared_ptr<Transaction> create(const std::shared_ptr<Connection>& connection);
  Transaction(Private_key, const std::shared_ptr<Connection>& connection);
  // Rolls back when it still holds its connection.
  virtual ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Connection* connection() const { return connection_; }
  // Commits; on success the transaction lets the connection go.
  bool commit();
  // Lets the connection go without ending the transaction.
  void release();

private:
  Connection* connection_ = nullptr;
  std::shared_ptr<Connection> owner_;
};

// Result column names of a statement and their indices.
class Database::Column_map final {
public:
  // Empty for a null statement or one without result columns.
  static std::shared_ptr<Column_map> create(sqlite3_stmt* statement);
  explicit Column_map(Private_key) {}

  // -1 for a name the statement does not return.
  std::int32_t index(const std::string& name) const;
  const std::map<std::string, std::int32_t>& columns() const { return columns_; }

private:
  // A repeated name keeps its first index.
  virtual bool setup_(sqlite3_stmt* statement);

  std::map<std::string, std::int32_t> columns_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
