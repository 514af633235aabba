// Shared by the feature cache tests: a temporary folder per test, the JSON
// fixtures of tests/data/feature_cache, a listener that records every
// notification, and SQLite reads of a cache file made without the cache.
#pragma once

#include "map_renderer/feature_cache.h"

#include "geodatabase/sqlite_database.h"

#include "common/exception.h"
#include "common/json_value.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace feature_cache_test {

using Wexo_ostrel::Map_renderer::Feature_cache;
using Data_source = Feature_cache::Data_source;
using Change_type = Data_source::Change_type;

inline std::string read_fixture(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_FEATURE_CACHE_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::shared_ptr<Wexo_ostrel::Common::JSON_object> json_fixture(const std::string& name)
{
  return std::make_shared<Wexo_ostrel::Common::JSON_object>(read_fixture(name));
}

// Every row of the query, columns joined by "|", NULL as an empty column.
inline std::vector<std::string> rows_of(const std::string& file, const std::string& sql)
{
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"open failed"};
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows.push_back("prepare failed: " + std::string(sqlite3_errmsg(db)));
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i > 0)
          row += '|';
        const unsigned char* text = sqlite3_column_text(statement, i);
        if (text != nullptr)
          row += reinterpret_cast<const char*>(text);
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

struct Notification {
  Data_source::Changes changes;
  bool envelope_empty;
  double xmin, ymin, xmax, ymax;
};

class Recorder : public Data_source::Data_changed_callback {
public:
  void on_rows_changed_(const Data_source::Changes& changes,
                        const Wexo_ostrel::Geometry::Envelope& envelope) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Notification n{changes, envelope.is_empty(), 0, 0, 0, 0};
    if (!envelope.is_empty()) {
      n.xmin = envelope.get_xmin();
      n.ymin = envelope.get_ymin();
      n.xmax = envelope.get_xmax();
      n.ymax = envelope.get_ymax();
    }
    seen_.push_back(n);
  }
  std::vector<Notification> seen()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

private:
  std::mutex mutex_;
  std::vector<Notification> seen_;
};

// Refuses the n-th insert, update or delete the connection prepares, so a
// step in the middle of an operation fails as a full disk or a constraint
// would; cleared when it goes.
class Refuse_nth_write {
public:
  Refuse_nth_write(const std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& db, int n)
      : handle_(
            dynamic_cast<Wexo_ostrel::Geodatabase::Sqlite_database&>(db->connection()).handle()),
        countdown_(n)
  {
    sqlite3_set_authorizer(handle_, &Refuse_nth_write::check, this);
  }
  ~Refuse_nth_write() { sqlite3_set_authorizer(handle_, nullptr, nullptr); }
  Refuse_nth_write(const Refuse_nth_write&) = delete;
  Refuse_nth_write& operator=(const Refuse_nth_write&) = delete;
  bool refused() const { return countdown_ <= 0; }

private:
  static int check(void* self, int action, const char*, const char*, const char*, const char*)
  {
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE &&
        action != SQLITE_CREATE_TABLE)
      return SQLITE_OK;
    return --static_cast<Refuse_nth_write*>(self)->countdown_ == 0 ? SQLITE_DENY : SQLITE_OK;
  }
  sqlite3* handle_;
  int countdown_;
};

template <typename F>
std::string message_of(F&& action)
{
  try {
    action();
  } catch (const Wexo_ostrel::Common::Exception& e) {
    return e.message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}

// The call's answer, made under the connection lock of the cache or source:
// a test that reads or writes the cache's database itself is one more user
// of the connection, which has no mutex of SQLite's.
template <typename Owner, typename F>
auto locked(const Owner& owner, F&& call)
{
  const auto connection = owner.lock_connection();
  return call();
}
template <typename F>
auto locked(const std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& db, F&& call)
{
  const std::lock_guard<Wexo_ostrel::Geodatabase::Connection_mutex> lock(*db->connection().mutex());
  return call();
}

class Cache_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "feature_cache_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string path(const std::string& name) const
  {
    return (std::filesystem::path(folder_) / name).string();
  }

  std::string folder_;
};

} // namespace feature_cache_test
