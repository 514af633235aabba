// The SQLite file behind a military symbol dictionary, opened read-only,
// and the names of its tables and columns. Statements are built from those
// names only; every value a caller gives travels as a bound parameter.
// Prepared statements are kept per SQL text for the life of the
// connection, so a dictionary searched again and again compiles each form
// of query once. One mutex serialises the statements: a dictionary is
// shared by every user in the process, whatever their thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace Dictionary_tables {
constexpr const char* items = "ITEMS";
constexpr const char* classes = "CLASSES";
// Columns of the symbol table.
constexpr const char* name = "NAME";
constexpr const char* key = "Key"; // the symbol identifier
constexpr const char* category = "CATEGORY";
constexpr const char* class_id = "CLASS"; // an ID of the class table
constexpr const char* tags = "TAGS";     // keywords separated by ";"
// Columns of the class table.
constexpr const char* id = "ID";
constexpr const char* class_name = "NAME";
} // namespace Dictionary_tables

class Dictionary_database {
  struct Private_key {};

public:
  // Empty when the file is missing or is no SQLite database. An empty
  // file is a database without tables: it opens, and its queries fail.
  static std::shared_ptr<Dictionary_database> open(const std::string& path);

  Dictionary_database(Private_key, sqlite3* connection);
  ~Dictionary_database();
  Dictionary_database(const Dictionary_database&) = delete;
  Dictionary_database& operator=(const Dictionary_database&) = delete;

  // The first column of every row, as text (an SQL NULL as an empty
  // text), with the parameters bound in order as text. A statement that
  // does not prepare or a failing step throws the SQLite exception of its
  // result code with SQLite's message.
  std::vector<std::string> column(const std::string& sql, const std::vector<std::string>& parameters = {}) const;
  // Every column of the first row, in order; false, and the output
  // untouched, without a row.
  bool first_row(const std::string& sql, const std::vector<std::string>& parameters,
                 std::vector<std::string>& values) const;

private:
  sqlite3_stmt* statement_(const std::string& sql) const;
  [[noreturn]] void fail_(int result_code) const;

  sqlite3* connection_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
