// The SQLite connection under a dictionary's data provider: the file opened
// read-only, prepared statements kept per exact SQL text, and operations
// that run a statement and collect its values as text. Nothing here throws:
// a text that cannot be prepared gives an empty statement and the run
// operations false, so the callers answer with empty results.
//
// Statements are texts built inside this module from its own table and
// column names (dictionary_tables.h); every value travels as a bound
// parameter (Database::bind_text). A text that holds more than one
// statement is refused at preparing, so no text can carry a second one.
//
// Threading: no lock is taken here. A cached statement is shared by every
// caller of its text, so the database is used by one thread at a time; the
// data provider that owns it serialises its users.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Wexo_ostrel {
namespace Cim_rule_engine {

class Database {
public:
  Database() = delete;

  // The owner of one prepared statement: finalized when the last holder
  // lets go of it.
  class Statement {
    struct Private_key {};

  public:
    // Empty for a null handle.
    static std::shared_ptr<Statement> create(sqlite3_stmt* handle);

    Statement(Private_key, sqlite3_stmt* handle) : handle_(handle) {}
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return handle_; }

  private:
    sqlite3_stmt* handle_;
  };

  // Binds the value, copied by SQLite, to the parameter of that name
  // (":value"); false for a name the statement does not hold or a failed
  // bind.
  static bool bind_text(sqlite3_stmt* statement, const std::string& parameter,
                        const std::string& value);
};

class Dictionary_database {
public:
  // Closed; opens the path when one is given.
  explicit Dictionary_database(const char* path = nullptr);
  // Drops the statement cache; the connection is the owner's to close.
  virtual ~Dictionary_database();
  Dictionary_database(const Dictionary_database&) = delete;
  Dictionary_database& operator=(const Dictionary_database&) = delete;

  // Opens the file read-only, never creating it. False, changing nothing,
  // while a connection is open; false, and closed, when the file cannot be
  // opened.
  bool open(const std::string& path);
  // Finalizes the cached statements, then closes the connection and
  // returns SQLite's result (0 when none was open).
  int close();
  bool is_open() const { return connection_ != nullptr; }

  // With caching, one statement per exact text for the life of the
  // connection; without, a new statement each call. Empty when the text
  // does not prepare, or when anything but blanks follows its first
  // statement.
  std::shared_ptr<Database::Statement> prepare_statement(const std::string& sql, bool cache);

  // The run operations reset the statement when they finish. A failing
  // step ends the rows as the end of the result does. A null value reads
  // as the empty text.
  //
  // The column's value of the first row; true also without a row (the
  // output then unchanged); false for a column index out of range.
  bool execute_scalar_query(std::string& value, sqlite3_stmt* statement, int column);
  // The column of every row, appended; false for a column out of range.
  bool execute_vector_query(std::vector<std::string>& values, sqlite3_stmt* statement, int column);
  // Every column of every row, appended.
  bool execute_query(std::vector<std::vector<std::string>>& rows, sqlite3_stmt* statement);
  // The same over a text prepared without caching; false when it does not
  // prepare.
  bool execute_scalar_query(std::string& value, const std::string& sql, int column);
  bool execute_vector_query(std::vector<std::string>& values, const std::string& sql, int column);
  bool execute_query(std::vector<std::vector<std::string>>& rows, const std::string& sql);

  // Appends the names of the table's columns, in table order, without
  // reading a row; false for a table that does not exist.
  bool get_column_names(std::vector<std::string>& names, const std::string& table);

  // The open connection, for tools that watch its statements; null while
  // closed.
  sqlite3* connection() const { return connection_; }

private:
  sqlite3* connection_ = nullptr;
  std::map<std::string, std::shared_ptr<Database::Statement>> statement_cache_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
