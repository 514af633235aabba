// Shared by the storage tests: a temporary folder per test for real SQLite
// files, access to the connection behind a Database, and a log of the SQL
// SQLite actually runs (sqlite3_trace_v2), for tests of what a step issues.
#pragma once

#include "death_test_folder.h"
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace storage_test {

class Temp_folder_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A death test's child makes its folder inside its parent's, which the
    // parent's teardown removes (the child dies without its own).
    const std::string parent = gavlin_test::death_test_parent_folder();
    std::string pattern =
        ((parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent)) /
         "gdb_test_XXXXXX")
            .string();
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    folder_ = pattern;
    if (parent.empty())
      gavlin_test::hand_folder_to_death_tests(folder_.string());
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string path(const std::string& file) const { return (folder_ / file).string(); }

  std::filesystem::path folder_;
};

inline Wexo_ostrel::Geodatabase::Sqlite_database&
connection_of(const std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& db)
{
  return dynamic_cast<Wexo_ostrel::Geodatabase::Sqlite_database&>(db->connection());
}

// Records the text of every statement the connection starts.
class Sql_log {
public:
  explicit Sql_log(sqlite3* db) : db_(db)
  {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Sql_log::record_, this);
  }
  ~Sql_log() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  Sql_log(const Sql_log&) = delete;
  Sql_log& operator=(const Sql_log&) = delete;

  const std::vector<std::string>& statements() const { return statements_; }
  void clear() { statements_.clear(); }

private:
  static int record_(unsigned, void* self, void*, void* text)
  {
    static_cast<Sql_log*>(self)->statements_.emplace_back(static_cast<const char*>(text));
    return 0;
  }

  sqlite3* db_;
  std::vector<std::string> statements_;
};

// Makes a file impossible to open for writing, for the super-user too (who
// ignores permission bits): the immutable attribute. Undone on destruction
// so the folder can be removed.
class Unwritable_file {
public:
  explicit Unwritable_file(const std::string& file) : file_(file)
  {
    if (geteuid() != 0) {
      made_ = chmod(file.c_str(), 0444) == 0;
      return;
    }
    made_ = set_immutable_(true);
  }
  ~Unwritable_file()
  {
    if (made_ && geteuid() == 0)
      set_immutable_(false);
  }
  bool made() const { return made_; }

private:
  bool set_immutable_(bool on)
  {
    const int fd = ::open(file_.c_str(), O_RDONLY);
    if (fd < 0)
      return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }

  std::string file_;
  bool made_ = false;
};

// The single value of a one-row query run on the raw handle.
inline std::string query_text(sqlite3* db, const std::string& sql)
{
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return "prepare failed: " + std::string(sqlite3_errmsg(db));
  std::string value;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    value = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
  } else {
    value = "error: " + std::string(sqlite3_errmsg(db));
  }
  sqlite3_finalize(statement);
  return value;
}

} // namespace storage_test
