// The bare SQLite side of the military benchmarks: a read-only connection
// with statements prepared by hand, and a column read as text.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace military_bench {

struct Bare_connection {
  explicit Bare_connection(const std::string& path)
  {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      std::abort();
  }
  ~Bare_connection() { sqlite3_close(db); }
  Bare_connection(const Bare_connection&) = delete;
  Bare_connection& operator=(const Bare_connection&) = delete;
  sqlite3_stmt* prepare(const std::string& sql) const
  {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    return statement;
  }
  sqlite3* db = nullptr;
};

inline std::string column_text(sqlite3_stmt* statement, int column)
{
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

} // namespace military_bench
