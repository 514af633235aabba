
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in database_cache_test.cpp.
#include "storage_fixture.h"

#include "geodatabase/database_cache.h"

#include <future>

using namespace Wexo_ostrel::Geodatabase;

namespace {

class Database_cache_concurrency : public storage_test::Temp_folder_test {};
} // namespace

TEST_F(Database_cache_concurrency, two_threads_on_one_path_get_two_connections)
{
  const std::string file = path("shared.geodatabase");
  Sqlite::create_database(file, false, 4096)->execute_sql_("create table t(a)");

  std::promise<void> first_registered;
  std::promise<void> second_checked;
  std::shared_future<void> registered = first_registered.get_future().share();
  std::shared_future<void> checked = second_checked.get_future().share();
  std::promise<const Database*> first_db;
  std::promise<const Database*> second_db;

  std::thread first([&] {
    auto db = Sqlite::open_database(file);
    Database_cache cache;
    cache.add_database(db);
    first_db.set_value(db.get());
    first_registered.set_value();
    checked.wait(); // keep the database alive while the other thread looks
    EXPECT_EQ(db, cache.get_database(file).lock());
    cache.remove_database(db);
  });
  std::thread second([&] {
    registered.wait();
    Database_cache cache;
    EXPECT_TRUE(cache.get_database(file).expired()) << "the other thread's entry is not seen";
    auto db = Sqlite::open_database(file);
    cache.add_database(db);
    second_db.set_value(db.get());
    EXPECT_EQ(db, cache.get_database(file).lock());
    second_checked.set_value();
    cache.remove_database(db);
  });
  first.join();
  second.join();
  EXPECT_NE(first_db.get_future().get(), second_db.get_future().get());
}

TEST_F(Database_cache_concurrency, a_threads_entries_end_with_the_thread)
{
  const std::string file = path("kept.geodatabase");
  Sqlite::create_database(file, false, 4096);
  Database_cache here; // this thread's entries exist from now on
  const std::size_t before = Database_cache::registered_threads_();
  std::shared_ptr<Database> kept;
  std::size_t during = 0;
  std::thread worker([&] {
    kept = Sqlite::open_database(file);
    Database_cache cache;
    cache.add_database(kept);
    during = Database_cache::registered_threads_();
  });
  worker.join();
  EXPECT_EQ(before + 1, during);
  // The database lives on, but no thread can inherit the ended one's entry.
  EXPECT_EQ(before, Database_cache::registered_threads_());
  EXPECT_TRUE(here.get_database(file).expired());
  std::thread later([&] { EXPECT_TRUE(Database_cache().get_database(file).expired()); });
  later.join();
}
