// The one reader of a military symbol dictionary file, shared by the
// dictionary, its rule engines and its searches: it owns the file's
// database, knows the file's path, name and version, and answers lookups
// with plain texts. Absence is an empty text or list, never an exception;
// a file that cannot be opened or has no version is written to the error
// log under the tag "Ostrel".
//
// Table and column arguments are names of this module (dictionary_tables.h
// and the rule engines' own columns), never outside text. Values are
// always bound as parameters. The general entry points that take SQL text
// (get_scalar_value, custom_query, the clause of get_symbol_names and the
// expression of get_unique_attribute_list) run statements built inside this
// module; no text of an end user or a service may reach them: what such a
// caller searches for goes in an Sql_parameters list, bound by name.
//
// Threading: one mutex serialises every operation, since the cached
// statements are shared by all callers and a dictionary is shared by every
// user in the process.
#pragma once

#include "cim_rule_engine/dictionary_database.h"

#include <memory>
#include <mutex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// Values to bind, by parameter name (":v1").
using Sql_parameters = std::vector<std::pair<std::string, std::string>>;

class Dictionary_data_provider {
public:
  Dictionary_data_provider();
  // Closes the database.
  virtual ~Dictionary_data_provider();
  Dictionary_data_provider(const Dictionary_data_provider&) = delete;
  Dictionary_data_provider& operator=(const Dictionary_data_provider&) = delete;

  // Takes the path as the source and opens it, read-only, reading its
  // version. A provider reads one file for good: once a source is open, a
  // second call changes nothing, logs the refusal and returns true.
  bool set_database_source(const std::string& path);
  // Opens the source unless it is open already; whether it is open.
  bool read_from_sqlite_data_source();
  // The version of the open file; it keeps "0000000000" when the file has
  // none.
  void read_sqlite_database_version();

  std::string database_source() const;
  // The source's file name without folder and extension.
  std::string database_file_name() const;
  std::string database_version() const;

  // The first value of the first row of a statement of this module.
  std::string get_scalar_value(const std::string& sql);
  // The selected column of the symbol row whose key column holds the value;
  // empty when an argument is empty or no row matches.
  std::string get_field_for_symbol(const std::string& value, const std::string& key_column,
                                   const std::string& selected_column);
  // The columns (joined by ",") of the first row whose key column holds the
  // value.
  std::vector<std::string> get_fields_for_symbol(const std::string& value,
                                                 const std::string& key_column,
                                                 const std::string& selected_columns);
  // The selected column of the first row of the table whose key column
  // holds the value.
  std::string get_content(const std::string& selected_column, const std::string& table,
                          const std::string& key_column, const std::string& value);
  // Symbol, expression and placement of the label rule, only when exactly
  // one rule has the identifier.
  std::vector<std::string> get_label_tuple(const std::string& label_id);
  // Every row of a statement of this module, its values bound.
  std::vector<std::vector<std::string>> custom_query(const std::string& sql,
                                                     const Sql_parameters& parameters = {});

  // Appends the columns of the symbol table; false without a database.
  virtual bool get_symbol_fields(std::vector<std::string>& fields);
  // Replaces the names with the symbol names under the clause ("WHERE ..."),
  // in the order the file gives them.
  virtual void get_symbol_names(const std::string& clause, std::vector<std::string>& names,
                                const Sql_parameters& parameters = {});
  // Appends the distinct values of a symbol table column, or of a query
  // ("SELECT ...") made distinct.
  virtual void get_unique_attribute_list(const std::string& expression,
                                         std::vector<std::string>& values,
                                         const Sql_parameters& parameters = {});
  // Leaves the rows as they are: the file's whole table is never handed out.
  virtual void get_symbol_table(std::vector<std::vector<std::string>>& rows);

  // The file name a path gives: after the last "/" or "\", up to the last
  // ".".
  static std::string file_name_of(const std::string& path);

  // The database itself, for tools that watch its statements.
  Dictionary_database& database() { return *database_; }
  // The lock of every operation; the symbol dictionary holds it across its
  // own operations, so that its caches, its engine and this reader's
  // statements are used by one thread at a time.
  std::recursive_mutex& mutex() const { return mutex_; }

private:
  // The statement of the text, its old values cleared; empty when it does
  // not prepare.
  std::shared_ptr<Database::Statement> prepared_(const std::string& sql, bool cache);
  // The statement with the values bound; empty when it does not prepare or
  // a value does not bind. The one-value form is the cached lookups'.
  std::shared_ptr<Database::Statement> bound_(const std::string& sql, bool cache,
                                              const Sql_parameters& parameters);
  std::shared_ptr<Database::Statement> bound_(const std::string& sql, const char* parameter,
                                              const std::string& value);
  // The parts joined in one buffer kept for the lookups that run most, so
  // a lookup builds its text without allocating; valid until the next call.
  const std::string& sql_text_(std::initializer_list<std::string_view> parts);

  std::string source_;
  std::string file_name_;
  std::string version_;
  std::shared_ptr<Dictionary_database> database_;
  bool opened_ = false;
  std::string sql_text_buffer_;
  mutable std::recursive_mutex mutex_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
