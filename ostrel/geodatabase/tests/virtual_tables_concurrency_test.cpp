// Threads that read one connection's tables ask it which tables are virtual
// while another thread changes the schema: the connection's remembered
// list is rebuilt and read from many threads at once.
#include "storage_fixture.h"

#include "geodatabase/sqlite_database.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

TEST(Virtual_tables_concurrency, readers_get_true_answers_while_the_schema_changes)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  auto& connection = dynamic_cast<Sqlite_database&>(db->connection());
  db->execute_sql_("create virtual table Base using rtree(id, a, b)");
  db->execute_sql_("create table Plain(id integer primary key)");
  constexpr int made = 20;
  std::atomic<int> created{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      for (int round = 0; round < 300 || created.load() < made; ++round) {
        // A table made before the question was asked is known as virtual.
        const int before = created.load();
        if (!connection.is_virtual_table("BASE") || connection.is_virtual_table("plain"))
          ++wrong;
        if (before > 0 && !connection.is_virtual_table("v" + std::to_string(before - 1)))
          ++wrong;
      }
    });
  for (int i = 0; i < made; ++i) {
    db->execute_sql_("create virtual table V" + std::to_string(i) + " using rtree(id, a, b)");
    created.store(i + 1);
    std::this_thread::yield();
  }
  for (std::thread& reader : readers)
    reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(connection.is_virtual_table("V19"));
}

} // namespace
