// The dictionary file's lookups. Every statement is built as a string of
// whatever length its names need (a cut text could prepare a different
// query), and every value is bound, never written into the text.
#include "cim_rule_engine/dictionary_data_provider.h"

#include "cim_rule_engine/dictionary_tables.h"

#include "platform/system_log.h"

#include <sqlite3.h>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace tables = Dictionary_tables;

namespace {

constexpr const char* initial_version = "0000000000";
constexpr const char* log_tag = "Ostrel";

} // namespace

Dictionary_data_provider::Dictionary_data_provider()
    : version_(initial_version), database_(std::make_shared<Dictionary_database>())
{
}

// The database is held by shared_ptr, so it is closed explicitly and does not wait for a last
// holder to let go.
Dictionary_data_provider::~Dictionary_data_provider()
{
  database_->close();
}

// Drops the directory and the last extension: "maps/area.v2.db" gives "area.v2". A dot before the
// last separator belongs to a directory, so "a.b/c" gives "c"; a name such as ".db" gives the
// empty text.
std::string Dictionary_data_provider::file_name_of(const std::string& path)
{
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = path.find_last_of('.');
  const std::size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
  return path.substr(start, end - start);
}

// True means that a file is open, not that it is the one in path. A failed open leaves opened_
// false, so a later call may try another path. The mutex is recursive because
// read_from_sqlite_data_source locks it again.
bool Dictionary_data_provider::set_database_source(const std::string& path)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (opened_) {
    // Taking the new path while the first file stays open would report
    // the provider closed over a file it still reads.
    Platform::log_print(Platform::log_error, log_tag,
                        "Dictionary data provider reads %s already; %s is not opened",
                        source_.c_str(), path.c_str());
    return true;
  }
  source_ = path;
  file_name_ = file_name_of(path);
  return read_from_sqlite_data_source();
}

bool Dictionary_data_provider::read_from_sqlite_data_source()
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (opened_)
    return true;
  opened_ = database_->open(source_);
  if (opened_)
    read_sqlite_database_version();
  else
    Platform::log_print(Platform::log_error, log_tag, "Could not find or open Sqlite database %s",
                        source_.c_str());
  return opened_;
}

void Dictionary_data_provider::read_sqlite_database_version()
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string version = get_scalar_value(std::string("SELECT ") + tables::version + " FROM " +
                                               tables::database_version);
  // The text is empty for a failed query, a missing row and an SQL NULL alike. The provider then
  // stays open and version_ keeps its earlier value.
  if (version.empty())
    Platform::log_write(Platform::log_error, log_tag,
                        "Database is possibly corrupt. Could not determine version string");
  else
    version_ = version;
}

// Returned as a copy made while the lock is held; a reference would be read after the lock is
// released.
std::string Dictionary_data_provider::database_source() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return source_;
}

std::string Dictionary_data_provider::database_file_name() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return file_name_;
}

std::string Dictionary_data_provider::database_version() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return version_;
}

// Takes no lock itself: its callers hold mutex_ until the run is over, because a cached statement
// is one shared object that a second caller with the same text would also get.
std::shared_ptr<Database::Statement> Dictionary_data_provider::prepared_(const std::string& sql,
                                                                         bool cache)
{
  auto statement = database_->prepare_statement(sql, cache);
  // A cached statement keeps the values of its last run until rebound.
  if (statement)
    sqlite3_clear_bindings(statement->handle());
  return statement;
}

// A parameter name that the statement lacks makes the whole call return null, so text and
// parameters must be built together. A placeholder left without a value stays NULL, and an
// equality test against it matches no row.
std::shared_ptr<Database::Statement>
Dictionary_data_provider::bound_(const std::string& sql, bool cache,
                                 const Sql_parameters& parameters)
{
  auto statement = prepared_(sql, cache);
  for (const auto& parameter : parameters)
    if (statement && !Database::bind_text(statement->handle(), parameter.first, parameter.second))
      return nullptr;
  return statement;
}

// Caches without asking: the callers' texts depend on table and column names alone, so one
// prepared statement serves any number of values.
std::shared_ptr<Database::Statement> Dictionary_data_provider::bound_(const std::string& sql,
                                                                      const char* parameter,
                                                                      const std::string& value)
{
  auto statement = prepared_(sql, true);
  if (statement && !Database::bind_text(statement->handle(), parameter, value))
    return nullptr;
  return statement;
}

// The reference points into a buffer that the next call overwrites, so it must be used at once and
// with mutex_ held. No part may be a view into that buffer, as it is cleared before the parts are
// read.
const std::string&
Dictionary_data_provider::sql_text_(std::initializer_list<std::string_view> parts)
{
  sql_text_buffer_.clear();
  for (const auto part : parts)
    sql_text_buffer_.append(part);
  return sql_text_buffer_;
}

std::string Dictionary_data_provider::get_scalar_value(const std::string& sql)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string value;
  database_->execute_scalar_query(value, sql, 0);
  return value;
}

// SQL can bind a value but not a column name, so the two columns become part of the text and must
// be real column names. No row, an SQL NULL and a failed statement all give the empty text.
std::string Dictionary_data_provider::get_field_for_symbol(const std::string& value,
                                                           const std::string& key_column,
                                                           const std::string& selected_column)
{
  if (value.empty() || key_column.empty() || selected_column.empty())
    return std::string();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto statement = bound_(sql_text_({"SELECT ", selected_column, " FROM ", tables::items,
                                           " WHERE ", key_column, " = :value"}),
                                ":value", value);
  std::string field;
  if (statement)
    database_->execute_scalar_query(field, statement->handle(), 0);
  return field;
}

// selected_columns may list several columns separated by commas, and the result holds their texts
// in that order. Further matching rows are dropped; no row gives an empty vector.
std::vector<std::string> Dictionary_data_provider::get_fields_for_symbol(
    const std::string& value, const std::string& key_column, const std::string& selected_columns)
{
  if (value.empty() || key_column.empty() || selected_columns.empty())
    return {};
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto statement = bound_(sql_text_({"SELECT ", selected_columns, " FROM ", tables::items,
                                           " WHERE ", key_column, " == :value"}),
                                ":value", value);
  std::vector<std::vector<std::string>> rows;
  if (!statement || !database_->execute_query(rows, statement->handle()) || rows.empty())
    return {};
  return std::move(rows.front());
}

std::string Dictionary_data_provider::get_content(const std::string& selected_column,
                                                  const std::string& table,
                                                  const std::string& key_column,
                                                  const std::string& value)
{
  // An empty key column is not caught here, but makes a statement that fails to prepare and so
  // gives the empty text. An empty value is searched for like any other.
  if (selected_column.empty() || table.empty())
    return std::string();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto statement = bound_(sql_text_({"SELECT ", selected_column, " FROM ", table, " WHERE ",
                                           key_column, " = :filter_value"}),
                                ":filter_value", value);
  // The first row's value is all that is kept of the rows.
  std::string content;
  if (statement)
    database_->execute_scalar_query(content, statement->handle(), 0);
  return content;
}

std::vector<std::string> Dictionary_data_provider::get_label_tuple(const std::string& label_id)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto statement =
      bound_(sql_text_({"SELECT ", tables::label_symbol, ", ", tables::label_expression, ", ",
                        tables::label_placement, " FROM ", tables::label_rules, " WHERE ",
                        tables::id, " = :label_id"}),
             ":label_id", label_id);
  std::vector<std::vector<std::string>> rows;
  // An id must name exactly one rule. Two rows with the same id give an empty result, the same as
  // none, where get_fields_for_symbol would take the first.
  if (!statement || !database_->execute_query(rows, statement->handle()) || rows.size() != 1)
    return {};
  return std::move(rows.front());
}

// The statement is cached under its text until the database is closed, so changing values belong
// in parameters; written into sql, they would add a cache entry per value. An empty result may
// mean no rows or a failed statement.
std::vector<std::vector<std::string>>
Dictionary_data_provider::custom_query(const std::string& sql, const Sql_parameters& parameters)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::vector<std::string>> rows;
  if (const auto statement = bound_(sql, true, parameters))
    database_->execute_query(rows, statement->handle());
  return rows;
}

bool Dictionary_data_provider::get_symbol_fields(std::vector<std::string>& fields)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The names are appended to fields; nothing is cleared first.
  return database_ && database_->get_column_names(fields, tables::items);
}

// The clause follows the table name as it stands, so it must bring its own WHERE. Its text varies
// with the search, which is why the statement is not cached. names is emptied before anything can
// fail.
void Dictionary_data_provider::get_symbol_names(const std::string& clause,
                                                std::vector<std::string>& names,
                                                const Sql_parameters& parameters)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  names.clear();
  const auto statement =
      bound_(std::string("SELECT ") + tables::name + " FROM " + tables::items + " " + clause, false,
             parameters);
  if (statement)
    database_->execute_vector_query(names, statement->handle(), 0);
}

// Takes either a bare column, read from the symbol table, or a full statement, which must begin
// with "SELECT ": "SELECT x FROM t" becomes "SELECT DISTINCT x FROM t". Results are appended to
// values, whereas get_symbol_names clears its list.
void Dictionary_data_provider::get_unique_attribute_list(const std::string& expression,
                                                         std::vector<std::string>& values,
                                                         const Sql_parameters& parameters)
{
  static const std::string select = "SELECT ";
  static const std::string distinct = "DISTINCT ";
  std::string sql;
  if (expression.find(select) == std::string::npos)
    sql = "SELECT DISTINCT " + expression + " FROM " + tables::items;
  else if (expression.compare(select.size(), distinct.size(), distinct) == 0)
    sql = expression;
  else
    sql = expression.substr(0, select.size()) + distinct + expression.substr(select.size());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (const auto statement = bound_(sql, false, parameters))
    database_->execute_vector_query(values, statement->handle(), 0);
}

void Dictionary_data_provider::get_symbol_table(std::vector<std::vector<std::string>>&) {}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
