// A reader of a local geodatabase waits for another program's write to
// end instead of failing: the other program holds the file's exclusive
// lock, as it does while it commits, and lets go from another thread.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Gavlin;

namespace {

class Shared_file_concurrency : public gdb_test::Wells_geodatabase {};

TEST_F(Shared_file_concurrency, a_reader_waits_for_another_writers_commit)
{
  wells_.reset();
  cache_.reset();
  // A cache of its own, as another program's connection has: the process
  // shares one cache between its connections to a file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
            SQLITE_OK);
  // Readers of a file in its rollback-journal mode are shut out until the
  // exclusive lock goes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE other_program (id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  int committed = -1;
  // The commit comes well after the open has met the lock; the open's wait
  // for it is SQLite's own, bounded by the connection's busy wait.
  std::thread writer([other, &committed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  bool valid = false;
  qint64 rows = -1;
  {
    Geodatabase geodatabase(QString::fromStdString(file_));
    valid = geodatabase.isValid();
    if (GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0))
      rows = wells->numberOfFeatures();
  }
  writer.join();
  sqlite3_close(other);
  EXPECT_TRUE(valid) << "the open failed on the other program's lock";
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(committed, SQLITE_OK);
}

} // namespace
