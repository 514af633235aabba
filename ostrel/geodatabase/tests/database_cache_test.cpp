#include "storage_fixture.h"

#include "geodatabase/database_cache.h"

using namespace Wexo_ostrel::Geodatabase;

namespace {

class Database_cache_test : public storage_test::Temp_folder_test {};

std::string upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

} // namespace

TEST_F(Database_cache_test, paths_are_exact_and_other_spellings_find_the_same_file)
{
  const std::string file = path("Roads.geodatabase");
  Sqlite::create_database(file, false, 4096);
  auto db = Sqlite::open_database(file);
  Database_cache cache;
  cache.add_database(db);
  EXPECT_EQ(db, cache.get_database(file).lock());

  // Another letter case is another file on this system: it must never get
  // this file's database, or its writes would land here.
  const std::string other = path("roads.geodatabase");
  EXPECT_TRUE(cache.get_database(other).expired());
  Sqlite::create_database(other, false, 4096);
  auto other_db = Sqlite::open_database(other);
  cache.add_database(other_db);
  EXPECT_EQ(other_db, cache.get_database(other).lock());
  EXPECT_EQ(db, cache.get_database(file).lock());
  EXPECT_TRUE(cache.get_database(upper(file)).expired()) << "no such file";

  // The same file spelled otherwise: relative, through "..", through links.
  std::filesystem::create_directory(folder_ / "sub");
  std::filesystem::create_symlink(file, folder_ / "sub" / "link.geodatabase");
  std::filesystem::create_hard_link(file, folder_ / "hard.geodatabase");
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  EXPECT_EQ(db, cache.get_database("Roads.geodatabase").lock());
  EXPECT_EQ(db, cache.get_database("sub/../Roads.geodatabase").lock());
  EXPECT_EQ(db, cache.get_database("./sub/link.geodatabase").lock());
  EXPECT_EQ(db, cache.get_database("hard.geodatabase").lock());
  std::filesystem::current_path(old_cwd);

  // A second database of the same file, under either spelling, leaves the
  // first registered; removing the unregistered one removes nothing.
  auto second = Sqlite::open_database(file);
  cache.add_database(second);
  auto through_link = Sqlite::open_database(path("sub/link.geodatabase"));
  cache.add_database(through_link);
  EXPECT_EQ(db, cache.get_database(path("sub/link.geodatabase")).lock());
  cache.remove_database(second);
  EXPECT_EQ(db, cache.get_database(file).lock());

  cache.remove_database(db);
  EXPECT_TRUE(cache.get_database(file).expired());
  EXPECT_TRUE(cache.get_database(path("hard.geodatabase")).expired());
  cache.remove_database(other_db);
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
