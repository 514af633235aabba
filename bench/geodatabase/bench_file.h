// The geodatabase benchmarks' file: a real geodatabase in a temporary
// folder, made with the schema a benchmark gives and removed with the
// folder, so that figures include the file system as applications see it.
#pragma once

#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace geodatabase_bench {

class Bench_file {
public:
  explicit Bench_file(const std::string& schema)
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "gdb_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    db_ = Wexo_ostrel::Geodatabase::Sqlite::create_database(
        (folder_ / "bench.geodatabase").string(), true, 4096);
    db_->execute_sql_(schema);
  }
  ~Bench_file()
  {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Bench_file(const Bench_file&) = delete;
  Bench_file& operator=(const Bench_file&) = delete;

  Wexo_ostrel::Geodatabase::Database& db() { return *db_; }
  Wexo_ostrel::Geodatabase::Sqlite_database& connection()
  {
    return dynamic_cast<Wexo_ostrel::Geodatabase::Sqlite_database&>(db_->connection());
  }
  sqlite3* handle() { return connection().handle(); }

private:
  std::filesystem::path folder_;
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> db_;
};

} // namespace geodatabase_bench
