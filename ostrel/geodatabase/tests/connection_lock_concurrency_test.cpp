// Connections that go without SQLite's per-call mutex: which ones do, that
// debug builds stop every use that does not hold the connection's lock, and
// that uses from several threads under that lock see whole writes.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in connection_lock_test.cpp.

#include "connection_lock_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using storage_test::connection_of;

using storage_test::query_text;

using storage_test::Unwritable_file;

class Connection_lock_concurrency : public storage_test::Temp_folder_test {};

// Readers on threads of their own count a table while another thread fills
// it a row per transaction: each count is one the writer committed, and
// the last count is every row.
TEST_F(Connection_lock_concurrency, readers_and_a_writer_under_the_lock_see_whole_transactions)
{
  std::shared_ptr<Database> db =
      create_database(path("shared.geodatabase"), Create_option::fail_existing, default_page_size,
                      Connection_locking::connection_lock);
  {
    const Lock lock(lock_of(db));
    db->execute_sql_("create table t(a integer primary key, b text)");
  }
  constexpr int rows = 200;
  std::atomic<bool> written{false};
  std::atomic<int> committed{0};
  std::thread writer([&] {
    for (int i = 0; i < rows; ++i) {
      const Lock lock(lock_of(db));
      db->execute_sql_("begin; insert into t(b) values ('x'); insert into t(b) values ('y'); "
                       "delete from t where b = 'y'; commit");
      committed.store(i + 1);
    }
    written = true;
  });
  std::vector<int> wrong(3, 0);
  std::vector<std::thread> readers;
  for (int& errors : wrong)
    readers.emplace_back([&] {
      do {
        const Lock lock(lock_of(db));
        const int before = committed.load();
        Cursor cursor = db->query("select count(*) as n, total(b = 'y') as y from t");
        if (!cursor.next()) {
          ++errors;
          continue;
        }
        const int count = cursor["n"];
        const double halfway = cursor["y"];
        if (count != before || halfway != 0)
          ++errors;
      } while (!written);
    });
  writer.join();
  for (std::thread& reader : readers)
    reader.join();
  for (const int errors : wrong)
    EXPECT_EQ(errors, 0);
  const Lock lock(lock_of(db));
  EXPECT_EQ(std::to_string(rows), query_text(connection_of(db).handle(), "select count(*) from t"));
  close(db);
}
