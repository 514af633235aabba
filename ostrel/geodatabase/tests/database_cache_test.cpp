#include "storage_fixture.h"

#include "geodatabase/database_cache.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <thread>

using namespace Wexo_ostrel::Geodatabase;

namespace {

class Database_cache_test : public storage_test::Temp_folder_test {};
class Database_cache_concurrency : public storage_test::Temp_folder_test {};

std::string upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

} // namespace

TEST_F(Database_cache_test, paths_are_absolute_and_compared_without_case)
{
  const std::string file = path("Roads.geodatabase");
  Sqlite::create_database(file, false, 4096);
  auto db = Sqlite::open_database(file);
  Database_cache cache;
  cache.add_database(db);

  EXPECT_EQ(db, cache.get_database(file).lock());
  EXPECT_EQ(db, cache.get_database(upper(file)).lock());
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  EXPECT_EQ(db, cache.get_database("roads.GEODATABASE").lock());
  std::filesystem::current_path(old_cwd);

  // A second database of the same path leaves the first registered.
  auto second = Sqlite::open_database(file);
  cache.add_database(second);
  EXPECT_EQ(db, cache.get_database(file).lock());

  cache.remove_database(db);
  EXPECT_TRUE(cache.get_database(file).expired());
}

TEST_F(Database_cache_test, the_cache_never_keeps_a_database_alive)
{
  const std::string file = path("gone.geodatabase");
  Sqlite::create_database(file, false, 4096);
  std::weak_ptr<Database> watched;
  {
    auto db = Sqlite::open_database(file);
    watched = db;
    Database_cache().add_database(db);
  }
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(Database_cache().get_database(file).expired());
  // The expired entry is gone: a new database registers under the path.
  auto db = Sqlite::open_database(file);
  Database_cache().add_database(db);
  EXPECT_EQ(db, Database_cache().get_database(file).lock());
  Database_cache().remove_database(db);
}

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
