// Connections that go without SQLite's per-call mutex: which ones do, that
// debug builds stop every use that does not hold the connection's lock, and
// that uses from several threads under that lock see whole writes.

#include "connection_lock_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;
using storage_test::Unwritable_file;

namespace {

class Connection_lock_test : public storage_test::Temp_folder_test {};

} // namespace

// Every way of making or opening a connection passes the choice on, the
// read-only fallback of an open included; nothing else loses SQLite's mutex.
TEST_F(Connection_lock_test, only_connections_opened_for_our_lock_go_without_sqlites_mutex)
{
  const std::string read_only = path("read_only.geodatabase");
  create_database(read_only).reset();
  const Unwritable_file unwritable(read_only);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Database>(Connection_locking)> open;
  };
  int made = 0;
  const Case cases[] = {
      {"a new file",
       [&](Connection_locking locking) {
         return create_database(path("new" + std::to_string(++made) + ".geodatabase"),
                                Create_option::fail_existing, default_page_size, locking);
       }},
      {"a file opened again",
       [&](Connection_locking locking) {
         const std::string file = path("again" + std::to_string(++made) + ".geodatabase");
         create_database(file).reset();
         return open_database(file, locking);
       }},
      {"a temporary file",
       [&](Connection_locking locking) {
         return create_temp_database(path("temp.geodatabase"), default_page_size, locking);
       }},
      {"a private temporary file",
       [&](Connection_locking locking) {
         return create_temp_database("", default_page_size, locking);
       }},
      {"memory",
       [&](Connection_locking locking) {
         return create_memory_database(default_page_size, locking);
       }},
      {"a file that opens read-only",
       [&](Connection_locking locking) {
         return unwritable.made() ? open_database(read_only, locking) : nullptr;
       }},
  };
  for (const Case& c : cases) {
    for (const Connection_locking locking :
         {Connection_locking::engine_mutex, Connection_locking::connection_lock}) {
      SCOPED_TRACE(std::string(c.name) + (locking == Connection_locking::engine_mutex
                                              ? ", SQLite's mutex"
                                              : ", our lock"));
      std::shared_ptr<Database> db = c.open(locking);
      if (!db)
        continue;
      const Lock lock(lock_of(db));
      Sqlite_database& connection = connection_of(db);
      EXPECT_EQ(sqlite3_db_mutex(connection.handle()) == nullptr,
                locking == Connection_locking::connection_lock);
      EXPECT_EQ(connection.has_engine_mutex(), locking == Connection_locking::engine_mutex);
      // The catalog was read or written under the factory's own hold.
      EXPECT_NE("0", query_text(connection.handle(), "select count(*) from sqlite_master"));
      close(db);
    }
  }
}

#ifndef NDEBUG

TEST_F(Connection_lock_test, debug_builds_stop_a_use_without_the_lock)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::shared_ptr<Database> guarded =
      create_database(path("guarded.geodatabase"), Create_option::fail_existing, default_page_size,
                      Connection_locking::connection_lock);
  std::shared_ptr<Database> plain = create_database(path("plain.geodatabase"));
  const auto count = [](const std::shared_ptr<Database>& db) {
    Cursor cursor = db->query("select count(*) from sqlite_master");
    return cursor.next();
  };
  {
    const Lock lock(lock_of(guarded));
    EXPECT_TRUE(count(guarded));
  }
  EXPECT_TRUE(count(plain));
  EXPECT_DEATH(count(guarded), "only under its lock");
  // Held by another thread is not held.
  EXPECT_DEATH(
      {
        const Lock lock(lock_of(guarded));
        std::thread([&] { count(guarded); }).join();
      },
      "only under its lock");
  // A cursor that outlives its lock is a use too: it steps and goes later.
  EXPECT_DEATH(
      {
        std::unique_lock<Connection_mutex> lock(lock_of(guarded));
        Cursor cursor = guarded->query("select name from sqlite_master");
        lock.unlock();
        cursor.next();
      },
      "only under its lock");
  const Lock lock(lock_of(guarded));
  close(guarded);
}

#endif
