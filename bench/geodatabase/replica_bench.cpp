// The replica's hot paths: a remembered replica read beside its first read
// (query and document parse), and reading 100,000 edit results of a delta
// file beside a bare SQLite select of the same columns.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sync_replica_definition.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr int dataset_count = 200;
constexpr int edit_result_count = 100000;

// The process id keeps runs apart and the name keeps the benchmarks of one run apart, so each
// benchmark must pass a name of its own.
std::string temp_file(const char* name)
{
  return "/tmp/replica_bench_" + std::to_string(::getpid()) + "_" + name + ".geodatabase";
}

sqlite3* handle_of(Database& db)
{
  return dynamic_cast<Sqlite_database&>(db.connection()).handle();
}

// A replica of 200 datasets stored in a new geodatabase; the tables they
// stand for are not needed to store or read the replica.
std::shared_ptr<Database> replica_file(const std::string& path)
{
  // Clears a file left under the same path, since the database is created anew. The result is
  // ignored because usually there is none to remove.
  std::remove(path.c_str());
  std::shared_ptr<Database> db = create_database(path);
  Sync_replica_definition replica;
  replica.set_name("Field");
  replica.sync_model = Sync_model::per_layer;
  // The index makes the datasets distinct: names Layer_0 to Layer_199, layer ids 0 to 199 and
  // server generations 1000 to 1199.
  for (int i = 0; i < dataset_count; ++i) {
    Sync_dataset_definition dataset;
    dataset.set_name("Layer_" + std::to_string(i));
    dataset.dataset_type = dataset_type_table;
    dataset.layer_id = i;
    dataset.replica_server_gen = 1000 + i;
    dataset.query_option = "wexoRowsTypeFilter";
    replica.sync_datasets.push_back(dataset);
  }
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  catalog.create_item({Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
  // Dataset items without their relationships: only the document is read.
  for (const Sync_dataset_definition& dataset : replica.sync_datasets)
    catalog.create_item({Item_type::sync_dataset_item_type, dataset.get_name()}, dataset, nullptr);
  catalog.update_replica_definition(replica);
  return db;
}

void BM_replica_first_read(benchmark::State& state)
{
  const std::string path = temp_file("first");
  // Only the file is wanted here, so the database that wrote it is let go at once and the loop
  // opens its own.
  replica_file(path).reset();
  for (auto _ : state) {
    // A database object remembers the replica after its first read, so each pass needs a newly
    // opened one. Opening and releasing it are kept out of the time. The definition is built and
    // destroyed while the clock runs, as it is in the cached benchmark.
    state.PauseTiming();
    std::shared_ptr<Database> db = open_database(path);
    state.ResumeTiming();
    Sync_replica_definition replica;
    benchmark::DoNotOptimize(db->get_catalog_dataset_().get_replica_definition(replica));
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_replica_first_read);

void BM_replica_cached_read(benchmark::State& state)
{
  const std::string path = temp_file("cached");
  std::shared_ptr<Database> db = replica_file(path);
  Sync_replica_definition replica;
  // This untimed read makes the database remember the replica, so the loop meets only the
  // remembered case. The loop fills a new definition in each pass, so it also pays for handing
  // over the 200 datasets.
  db->get_catalog_dataset_().get_replica_definition(replica);
  for (auto _ : state) {
    Sync_replica_definition read;
    benchmark::DoNotOptimize(db->get_catalog_dataset_().get_replica_definition(read));
  }
  db.reset();
  std::remove(path.c_str());
}
BENCHMARK(BM_replica_cached_read);

std::shared_ptr<Database> delta_file(const std::string& path)
{
  std::remove(path.c_str());
  std::shared_ptr<Database> db = create_database(path);
  Catalog_delta_dataset delta;
  delta.create_delta_dataset_tables(db);
  // Has to come before the insert below, which fills ObjectType, and before the bare select, which
  // reads it.
  db->execute_sql_("ALTER TABLE GDB_DataChangesEditResults ADD COLUMN ObjectType int32");
  db->execute_sql_("insert into GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) "
                   "values ('Parcels', 2, 0, '1'), ('Parcels__ATTACH', 7, 0, '1')");
  // Padding i to twelve digits fills the last group of the GUID, so no two rows share one: i = 42
  // ends in 000000000042. Success alternates, giving 50,000 rows of either value, and i % 3 = 0 is
  // a comparison that yields 1 for every third row: row 3 has success 1 and type 1, row 6 success
  // 0 and type 1.
  db->execute_sql_(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(edit_result_count) +
      ") INSERT INTO GDB_DataChangesEditResults (ObjectId, ObjectGuid, Success, Code, "
      "Description, ChangeType, SyncedLayerId, ObjectType) SELECT i, "
      "'{00000000-0000-4000-8000-' || printf('%012d', i) || '}', i % 2, 1000, 'refused', 1, 0, "
      "i % 3 = 0 FROM n");
  return db;
}

void BM_edit_results(benchmark::State& state)
{
  const std::string path = temp_file("edits");
  std::shared_ptr<Database> db = delta_file(path);
  Catalog_delta_dataset delta;
  delta.open_catalog_delta_dataset(db);
  // Each pass reads the full set of 100,000 results, and releasing what the call returned is part
  // of the time.
  for (auto _ : state)
    benchmark::DoNotOptimize(delta.get_edit_results(false));
  // Reports edit results per second. The benchmark below uses the same count, so the two rates can
  // be compared directly.
  state.SetItemsProcessed(state.iterations() * edit_result_count);
  db.reset();
  std::remove(path.c_str());
}
BENCHMARK(BM_edit_results)->Unit(benchmark::kMillisecond);

// The same columns by hand: the rows into records of the same shape, the
// GUID text kept as text.
void BM_edit_results_bare_sqlite(benchmark::State& state)
{
  const std::string path = temp_file("edits_bare");
  std::shared_ptr<Database> db = delta_file(path);
  sqlite3* handle = handle_of(*db);
  // Holds the eight selected columns with strings of its own, so that building and freeing the
  // records costs something like what the library's results do.
  struct Row {
    std::string guid, description;
    std::int64_t code, object_id, layer;
    int success, change, type;
  };
  for (auto _ : state) {
    // Starts empty in each pass with nothing reserved, so the vector's growth is timed too.
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT ObjectId, ObjectGuid, Success, Code, Description, ChangeType, "
                       "SyncedLayerId, ObjectType FROM GDB_DataChangesEditResults",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      row.object_id = sqlite3_column_int64(statement, 0);
      // The text pointer lasts only until the next step, so the string takes a copy. A null column
      // would give a null pointer, which std::string cannot be assigned from; delta_file fills
      // ObjectGuid and Description in every row it inserts.
      row.guid = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      row.success = sqlite3_column_int(statement, 2);
      row.code = sqlite3_column_int64(statement, 3);
      row.description = reinterpret_cast<const char*>(sqlite3_column_text(statement, 4));
      row.change = sqlite3_column_int(statement, 5);
      row.layer = sqlite3_column_int64(statement, 6);
      row.type = sqlite3_column_int(statement, 7);
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * edit_result_count);
  db.reset();
  std::remove(path.c_str());
}
BENCHMARK(BM_edit_results_bare_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
