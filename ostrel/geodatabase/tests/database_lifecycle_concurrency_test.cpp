// Opening, creating, closing and deleting databases as an application does:
// which object an open hands out, what each create option does with an
// existing file, and that a closed or deleted database is never answered.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in database_lifecycle_test.cpp.

#include "database_lifecycle_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

namespace {

class Database_lifecycle_concurrency : public Database_lifecycle {};
} // namespace

TEST_F(Database_lifecycle_concurrency, another_thread_gets_its_own_database_and_connection)
{
  create_database(file_).reset();
  std::shared_ptr<Database> mine = open_database(file_);
  std::shared_ptr<Database> theirs = std::async(std::launch::async, [this] {
                                       std::shared_ptr<Database> db = open_database(file_);
                                       EXPECT_EQ(db, open_database(file_));
                                       return db;
                                     }).get();
  EXPECT_NE(mine, theirs);
  EXPECT_NE(storage_test::connection_of(mine).handle(),
            storage_test::connection_of(theirs).handle());
  // The other thread's shutdown left this thread's entry alone.
  std::async(std::launch::async, [] { shutdown(); }).get();
  EXPECT_EQ(mine, open_database(file_));
}

// Threads that create their first files of one page size at once each get
// a whole catalog (the image of the catalog tables is made once, shared).
TEST_F(Database_lifecycle_concurrency, threads_creating_files_at_once_each_get_a_whole_catalog)
{
  constexpr int page_size = 2048;
  std::vector<std::future<std::string>> made;
  for (int i = 0; i < 4; ++i)
    made.push_back(std::async(std::launch::async, [this, i] {
      const std::string file = path("thread_" + std::to_string(i) + ".geodatabase");
      std::shared_ptr<Database> db = create_database(file, Create_option::fail_existing, page_size);
      return std::to_string(get_page_size(db)) + " " +
             value(db, "select count(*) from GDB_ItemTypes") + " " +
             value(db, "select count(*) from GDB_Items") + " " +
             value(db, "PRAGMA integrity_check");
    }));
  for (std::future<std::string>& result : made)
    EXPECT_EQ("2048 34 3 ok", result.get());
}
