// The scalar and aggregate SQL functions on real connections: geometry
// accessors over both blob formats (and a GeoPackage written by GDAL),
// approximate comparison, standard deviations and the id generators.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in functions_test.cpp.

#include <gtest/gtest.h>

#include "functions_fixture.h"

using namespace Gavlin_spatial_sql;

using namespace spatial_sql_test;

TEST(Spatial_sql_functions_concurrency, next_rowid_from_two_connections_never_repeats)
{
  const std::string path = temp_path("rowids.db");
  std::remove(path.c_str());
  {
    Db setup(path);
    ASSERT_EQ(
        setup.exec(
            std::string("PRAGMA journal_mode = WAL;") + id_tables_sql +
            "INSERT INTO GDB_RowidGenerators VALUES (1, 1, 15000, NULL), (1, 100000, -1, NULL)"),
        "");
  }
  constexpr int draws = 10000;
  std::vector<long long> ids[2];
  std::string failures[2];
  auto draw = [&](int which) {
    // Connections of one process would share one cache, whose table locks
    // no busy timeout waits for; these two lock the file as separate
    // processes do.
    Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE);
    db.exec("PRAGMA synchronous = OFF");
    sqlite3_stmt* stmt = db.prepare("SELECT Next_RowID('Parcels')");
    // The busy timeout does not queue waiters fairly: a draw that waited
    // past it fails (and hands out nothing), and is tried again.
    int busy = 0;
    while (int(ids[which].size()) < draws && busy < 1000) {
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        ids[which].push_back(sqlite3_column_int64(stmt, 0));
      } else if (sqlite3_errcode(db.get()) == SQLITE_BUSY) {
        ++busy;
      } else {
        failures[which] = sqlite3_errmsg(db.get());
        break;
      }
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  };
  std::thread first(draw, 0), second(draw, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
  std::set<long long> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(all.size(), ids[0].size() + ids[1].size());
  EXPECT_EQ(all.size(), std::size_t(2 * draws));
  std::remove(path.c_str());
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
}
