// A connection that meets another connection's lock on the file waits for
// it to go (the busy wait every connection gets with the spatial SQL
// functions) instead of failing at once: the other connection holds the
// exclusive lock, as it does while it commits, and lets go from another
// thread.
#include "storage_fixture.h"

#include "geodatabase/sqlite_database.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

class Connection_concurrency : public storage_test::Temp_folder_test {};

TEST_F(Connection_concurrency, a_reader_waits_for_another_connections_commit)
{
  const std::string file = path("shared.geodatabase");
  {
    auto made = Sqlite::create_database(file, false, 4096);
    made->execute_sql_("create table t(a); insert into t values (1)");
  }
  auto reader = Sqlite::open_database(file);
  // A cache of its own, as another program's connection has: the process
  // shares one cache between its connections to a file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE,
                            nullptr),
            SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(other, "BEGIN EXCLUSIVE; insert into t values (2)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  int committed = -1;
  // The commit comes well after the read has met the lock.
  std::thread writer([other, &committed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const std::string count = query_text(connection_of(reader).handle(), "select count(*) from t");
  writer.join();
  sqlite3_close(other);
  EXPECT_EQ(count, "2") << "the read did not wait for the other connection's commit";
  EXPECT_EQ(committed, SQLITE_OK);
}

} // namespace
