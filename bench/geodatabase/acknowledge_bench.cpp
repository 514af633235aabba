// Acknowledging a row-by-row upload of 10,000 new rows, each renumbered to
// the id the service gave it, beside the renumbering written by hand: one
// prepared update per row and the id generator raised, in one transaction
// through SQLite's C API. The table is tracked and holds 20,000 rows;
// each run works on a fresh copy of the file, made while the clock is
// paused.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Times one acknowledgement done two ways on identical data. The first call of folder() builds the
// template file and the list of id pairs, and both benchmarks then work from these. Each iteration
// copies the template, renumbers the last 10,000 rows of the copy and closes it. Copying, opening
// and closing fall in paused stretches, so only the renumbering is measured. The copies all share
// one path, so a database has to be closed before the next copy overwrites its file.
constexpr int rows = 20000;
constexpr int renumbered = 10000;
constexpr long long assigned_base = 1000000;
const std::string infinite = "julianday('9999-12-31 23:59:59')";

struct Acknowledge_folder {
  Acknowledge_folder() : path("/tmp/acknowledge_bench_" + std::to_string(::getpid()))
  {
    std::filesystem::create_directories(path);
    template_file = path + "/template.geodatabase";
    std::shared_ptr<Database> db = create_database(template_file);
    Table_definition definition;
    definition.set_name("Parcels");
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("name", Value_type::text, Field_definition::nullable, 0),
                         Create_option::fail_existing);
    definition.set_change_tracked(true);
    Details::Table_schema::create(db, definition, Create_option::fail_existing);
    // The recursion yields the ids 1 to 20,000 without gaps, and the infinite end date makes each
    // row a current version. The whole load is one transaction, which spares a commit per row.
    db->execute_sql_("begin;"
                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                     std::to_string(rows) +
                     ") insert into Parcels (OBJECTID, name, gdb_from_date, gdb_to_date) select "
                     "i, 'parcel ' || i, julianday('2024-03-01 10:00:00'), " +
                     infinite + " from n; commit;");
    Sync_replica_definition replica;
    replica.set_name("Field");
    replica.clear_change_tracking_();
    Sync_dataset_definition dataset;
    dataset.set_name("Parcels");
    dataset.dataset_type = dataset_type_table;
    dataset.layer_id = 0;
    replica.sync_datasets.push_back(dataset);
    db->get_catalog_dataset_().create_item({Item_type::sync_replica_item_type, "Field"}, replica,
                                           nullptr);
    db->get_catalog_dataset_().update_replica_definition(replica);
    // Closed before copy() can run, because that duplicates the file on disk and would miss
    // anything a connection had not yet written there.
    close(db);
    // The pairs run from (10001, 1000000) to (20000, 1009999). Every new id lies above every old
    // one, so no update can meet an id still in use, whatever order the pairs are applied in.
    for (int i = 0; i < renumbered; ++i)
      pairs.emplace_back(rows - renumbered + 1 + i, assigned_base + i);
  }
  ~Acknowledge_folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string copy() const
  {
    const std::string file = path + "/work.geodatabase";
    std::filesystem::copy_file(template_file, file,
                               std::filesystem::copy_options::overwrite_existing);
    return file;
  }
  std::string path;
  std::string template_file;
  std::vector<Database::Id_pair> pairs;
};

const Acknowledge_folder& folder()
{
  // Built on the first call, which both benchmarks make with the clock paused, and destroyed at
  // exit, when the folder goes too.
  static const Acknowledge_folder made;
  return made;
}

void BM_acknowledge_ids_ours(benchmark::State& state)
{
  const std::int64_t generation = Common::Date_time::now().to_unix_milliseconds();
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<Database> db = open_database(folder().copy());
    db->open<Table>("Parcels");
    state.ResumeTiming();
    db->acknowledge_upload(generation, "Parcels", folder().pairs, {});
    state.PauseTiming();
    close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_acknowledge_ids_ours)->Unit(benchmark::kMillisecond);

void BM_acknowledge_ids_sqlite(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(folder().copy().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      std::abort();
    state.ResumeTiming();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "update \"Parcels\" set \"OBJECTID\" = ? where \"OBJECTID\" = ?", -1,
                       &update, nullptr);
    for (const Database::Id_pair& pair : folder().pairs) {
      sqlite3_bind_int64(update, 1, pair.second);
      sqlite3_bind_int64(update, 2, pair.first);
      sqlite3_step(update);
      // SQLite refuses new bindings on a statement that has been stepped but not reset, so the
      // next pair depends on this call.
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    // The last id assigned is 1009999, so the generator is raised to 1010000, the first number
    // past the block.
    const std::string generator =
        "update GDB_RowIDGenerators set base_id = " + std::to_string(assigned_base + renumbered) +
        " where registration_id = (select registration_id from GDB_TableRegistry where "
        "table_name = 'Parcels')";
    sqlite3_exec(db, generator.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_acknowledge_ids_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
