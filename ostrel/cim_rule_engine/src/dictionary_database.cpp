// The dictionary file's connection: opened read-only and checked to be a
// database at once, so a file that is not one gives no dictionary instead
// of failing at the first search.
#include "cim_rule_engine/dictionary_database.h"

#include "common/sqlite_exception.h"

#include <sqlite3.h>

#include <cstddef>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace {

constexpr std::size_t max_cached_statements = 64;

// A column of the current row as text; an SQL NULL is the empty text.
std::string column_text(sqlite3_stmt* statement, int column)
{
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Steps the statement, bound afresh, and hands each row (the statement
// standing on it) to the sink until it has had `limit` rows (0: all). The statement is
// reset and its bindings cleared whatever happens, so the next caller
// starts clean.
template <class Sink>
int run(sqlite3_stmt* statement, const std::vector<std::string>& parameters, std::size_t limit, Sink sink)
{
  struct Reset {
    sqlite3_stmt* statement;
    ~Reset()
    {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } reset{statement};
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int bound = sqlite3_bind_text(statement, static_cast<int>(i + 1), parameters[i].data(),
                                        static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
    if (bound != SQLITE_OK)
      return bound;
  }
  std::size_t rows = 0;
  for (;;) {
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_DONE)
      return SQLITE_OK;
    if (stepped != SQLITE_ROW)
      return stepped;
    sink(statement);
    if (limit != 0 && ++rows == limit)
      return SQLITE_OK;
  }
}

} // namespace

std::shared_ptr<Dictionary_database> Dictionary_database::open(const std::string& path)
{
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    return nullptr;
  }
  // Reading the schema is what tells a database from any other file.
  if (sqlite3_exec(connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    return nullptr;
  }
  return std::make_shared<Dictionary_database>(Private_key{}, connection);
}

Dictionary_database::Dictionary_database(Private_key, sqlite3* connection) : connection_(connection) {}

Dictionary_database::~Dictionary_database()
{
  for (auto& entry : statements_)
    sqlite3_finalize(entry.second);
  sqlite3_close(connection_);
}

sqlite3_stmt* Dictionary_database::statement_(const std::string& sql) const
{
  const auto cached = statements_.find(sql);
  if (cached != statements_.end())
    return cached->second;
  sqlite3_stmt* statement = nullptr;
  const int prepared = sqlite3_prepare_v2(connection_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
  if (prepared != SQLITE_OK) {
    sqlite3_finalize(statement);
    fail_(prepared);
  }
  // Searches differ in their number of values only, so few forms recur; a
  // caller inventing ever new forms empties the cache now and then.
  if (statements_.size() >= max_cached_statements) {
    for (auto& entry : statements_)
      sqlite3_finalize(entry.second);
    statements_.clear();
  }
  statements_.emplace(sql, statement);
  return statement;
}

void Dictionary_database::fail_(int result_code) const
{
  Common::throw_sqlite_exception(result_code, sqlite3_errmsg(connection_), Common::component_common);
}

std::vector<std::string> Dictionary_database::column(const std::string& sql,
                                                     const std::vector<std::string>& parameters) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> values;
  const int result = run(statement_(sql), parameters, 0,
                         [&values](sqlite3_stmt* row) { values.push_back(column_text(row, 0)); });
  if (result != SQLITE_OK)
    fail_(result);
  return values;
}

bool Dictionary_database::first_row(const std::string& sql, const std::vector<std::string>& parameters,
                                    std::vector<std::string>& values) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  bool found = false;
  const int result = run(statement_(sql), parameters, 1, [&](sqlite3_stmt* row) {
    values.clear();
    const int columns = sqlite3_column_count(row);
    for (int i = 0; i < columns; ++i)
      values.push_back(column_text(row, i));
    found = true;
  });
  if (result != SQLITE_OK)
    fail_(result);
  return found;
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
