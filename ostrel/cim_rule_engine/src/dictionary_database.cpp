// The dictionary file's connection and its statement cache. A statement is
// handed out at its start: every run resets it when done, and callers bind
// their values afresh before each run.
#include "cim_rule_engine/dictionary_database.h"

#include <sqlite3.h>

#include <cctype>
#include <cstddef>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace {

// A column of the current row as text; an SQL NULL is the empty text.
std::string column_text(sqlite3_stmt* statement, int column)
{
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool column_in_range(sqlite3_stmt* statement, int column)
{
  return statement && column >= 0 && column < sqlite3_column_count(statement);
}

// What follows the first statement of a text may only be white space: one
// text never runs as two statements.
bool blank(const char* tail)
{
  for (; tail && *tail; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail)))
      return false;
  return true;
}

// Calls the sink with the statement standing on each row until the rows
// end, then resets the statement.
template <class Sink>
void for_each_row(sqlite3_stmt* statement, Sink sink)
{
  while (sqlite3_step(statement) == SQLITE_ROW)
    sink(statement);
  sqlite3_reset(statement);
}

} // namespace

std::shared_ptr<Database::Statement> Database::Statement::create(sqlite3_stmt* handle)
{
  return handle ? std::make_shared<Statement>(Private_key{}, handle) : nullptr;
}

Database::Statement::~Statement()
{
  sqlite3_finalize(handle_);
}

bool Database::bind_text(sqlite3_stmt* statement, const std::string& parameter,
                         const std::string& value)
{
  if (!statement)
    return false;
  const int index = sqlite3_bind_parameter_index(statement, parameter.c_str());
  if (index <= 0)
    return false;
  return sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

Dictionary_database::Dictionary_database(const char* path)
{
  if (path)
    open(path);
}

Dictionary_database::~Dictionary_database()
{
  statement_cache_.clear();
}

bool Dictionary_database::open(const std::string& path)
{
  if (connection_)
    return false;
  if (sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    close(); // SQLite may hand back a connection even when the open fails
  // A dictionary's tables are tables. A file from outside could put a view
  // in the place of one, and a recursive view runs without end under every
  // statement that reads it: a statement over a view fails to prepare.
  if (connection_ &&
      sqlite3_db_config(connection_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) != SQLITE_OK)
    close();
  return connection_ != nullptr;
}

int Dictionary_database::close()
{
  statement_cache_.clear();
  if (!connection_)
    return 0;
  // A statement still held outside the cache keeps the connection until
  // it is let go of, instead of leaving it open for good.
  const int result = sqlite3_close_v2(connection_);
  connection_ = nullptr;
  return result;
}

std::shared_ptr<Database::Statement> Dictionary_database::prepare_statement(const std::string& sql,
                                                                            bool cache)
{
  if (cache) {
    const auto cached = statement_cache_.find(sql);
    if (cached != statement_cache_.end())
      return cached->second;
  }
  if (!connection_)
    return nullptr;
  sqlite3_stmt* handle = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(connection_, sql.c_str(), -1, &handle, &tail) != SQLITE_OK ||
      !blank(tail)) {
    sqlite3_finalize(handle);
    return nullptr;
  }
  auto statement = Database::Statement::create(handle);
  if (cache && statement)
    statement_cache_.emplace(sql, statement);
  return statement;
}

bool Dictionary_database::execute_scalar_query(std::string& value, sqlite3_stmt* statement,
                                               int column)
{
  if (!column_in_range(statement, column))
    return false;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, column))
    value = column_text(statement, column);
  sqlite3_reset(statement);
  return true;
}

bool Dictionary_database::execute_vector_query(std::vector<std::string>& values,
                                               sqlite3_stmt* statement, int column)
{
  if (!column_in_range(statement, column))
    return false;
  for_each_row(statement, [&](sqlite3_stmt* row) { values.push_back(column_text(row, column)); });
  return true;
}

bool Dictionary_database::execute_query(std::vector<std::vector<std::string>>& rows,
                                        sqlite3_stmt* statement)
{
  if (!statement)
    return false;
  const int columns = sqlite3_column_count(statement);
  for_each_row(statement, [&](sqlite3_stmt* row) {
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
      values.push_back(column_text(row, i));
    rows.push_back(std::move(values));
  });
  return true;
}

bool Dictionary_database::execute_scalar_query(std::string& value, const std::string& sql,
                                               int column)
{
  const auto statement = prepare_statement(sql, false);
  return statement && execute_scalar_query(value, statement->handle(), column);
}

bool Dictionary_database::execute_vector_query(std::vector<std::string>& values,
                                               const std::string& sql, int column)
{
  const auto statement = prepare_statement(sql, false);
  return statement && execute_vector_query(values, statement->handle(), column);
}

bool Dictionary_database::execute_query(std::vector<std::vector<std::string>>& rows,
                                        const std::string& sql)
{
  const auto statement = prepare_statement(sql, false);
  return statement && execute_query(rows, statement->handle());
}

bool Dictionary_database::get_column_names(std::vector<std::string>& names,
                                           const std::string& table)
{
  const auto statement = prepare_statement("SELECT * from " + table, false);
  if (!statement)
    return false;
  const int columns = sqlite3_column_count(statement->handle());
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(statement->handle(), i);
    names.push_back(name ? name : "");
  }
  return columns > 0;
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
