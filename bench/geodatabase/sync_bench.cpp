// A replica's exchange with its service: writing the delta table of
// 100,000 rows inserted since the last acknowledged upload, and applying a
// delta of 10,000 and 100,000 new rows (GlobalID lookups, fresh ids, the
// edit view's triggers), each beside a bare SQLite INSERT INTO ... SELECT
// of the same rows into an attached database.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sync_exchange.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;

namespace {

constexpr int edited_rows = 100000;

std::string temp_file(const std::string& name)
{
  return "/tmp/sync_bench_" + std::to_string(::getpid()) + "_" + name + ".geodatabase";
}

sqlite3* handle_of(Database& db)
{
  return dynamic_cast<Sqlite_database&>(db.connection()).handle();
}

void exec(sqlite3* db, const std::string& sql)
{
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
}

Table_definition wells()
{
  Table_definition definition;
  definition.set_name("Wells");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("Code", Value_type::int32, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(
      Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
      Create_option::fail_existing);
  definition.set_change_tracked(true);
  return definition;
}

// The rows' values as SQL: name, braced GlobalID, code, depth.
std::string generated_rows(int count, int first_guid)
{
  return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         std::to_string(count) + ") select 'well ' || i, '{' || (" +
         std::to_string(first_guid) +
         " + i) || '-0000-4000-8000-000000000000}', i % 1000, i * 0.5 from n";
}

// A replica geodatabase with its tracked table, acknowledged an hour ago,
// holding rows inserted since.
struct Replica_file {
  explicit Replica_file(const std::string& name, int rows)
  {
    path = temp_file(name);
    std::remove(path.c_str());
    db = create_database(path);
    Table_definition definition = wells();
    Details::Table_schema::create(db, definition, Create_option::fail_existing);
    const Date_time acknowledged(std::chrono::milliseconds(
        Date_time::now().to_unix_milliseconds() - 3600 * 1000));
    replica.set_name("Field");
    replica.replica_id = db->create_guid();
    replica.replica_client_upload_gen = acknowledged.to_unix_milliseconds();
    replica.replica_client_acknowledge_upload_gen = acknowledged.to_unix_milliseconds();
    Sync_dataset_definition dataset;
    dataset.set_name("Wells");
    dataset.dataset_type = dataset_type_table;
    dataset.layer_id = 0;
    replica.sync_datasets.push_back(dataset);
    db->get_catalog_dataset_().create_item({Item_type::sync_replica_item_type, "Field"}, replica,
                                           nullptr);
    db->get_catalog_dataset_().update_replica_definition(replica);
    db->get_catalog_dataset_().get_replica_definition(replica);
    if (rows > 0) {
      std::unique_ptr<Transaction> transaction = db->create_transaction();
      transaction->start();
      db->execute_sql_("insert into Wells_evw (NAME, GlobalID, Code, Depth) " +
                       generated_rows(rows, 10000000));
      transaction->commit();
    }
    since = acknowledged;
  }
  ~Replica_file()
  {
    db.reset();
    delete_database(path);
  }
  std::string path;
  std::shared_ptr<Database> db;
  Sync_replica_definition replica;
  Date_time since;
};

void BM_sync_build_delta_tables(benchmark::State& state)
{
  Replica_file replica("build", edited_rows);
  const std::string delta_path = temp_file("build_delta");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(delta_path.c_str());
    std::shared_ptr<Database> delta = create_database(delta_path);
    delta->execute_sql_("PRAGMA synchronous = OFF");
    delta->execute_sql_("PRAGMA journal_mode = OFF");
    auto catalog = std::make_unique<Catalog_delta_dataset>();
    catalog->create_delta_dataset_tables(delta);
    catalog->create_data_changes_item(replica.replica.replica_id, 0);
    state.ResumeTiming();
    create_delta_tables(replica.db, delta, catalog, replica.replica,
                        replica.replica.sync_datasets[0], replica.since, false, false);
    state.PauseTiming();
    close(delta);
    std::remove(delta_path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * edited_rows);
}
BENCHMARK(BM_sync_build_delta_tables)->Unit(benchmark::kMillisecond);

// The peer of both: the same rows copied by SQLite alone into a table of an
// attached file with the same columns.
void BM_sync_bare_insert_select(benchmark::State& state)
{
  const int rows = static_cast<int>(state.range(0));
  Replica_file replica("bare", rows);
  sqlite3* db = handle_of(*replica.db);
  const std::string copy_path = temp_file("bare_copy");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(copy_path.c_str());
    exec(db, "attach database '" + copy_path + "' as copy");
    exec(db, "PRAGMA copy.synchronous = OFF; PRAGMA copy.journal_mode = OFF");
    exec(db, "create table copy.T (OBJECTID integer primary key, NAME text, GlobalID text, Code "
             "integer, Depth double)");
    state.ResumeTiming();
    exec(db, "insert into copy.T select OBJECTID, NAME, GlobalID, Code, Depth from Wells_evw");
    state.PauseTiming();
    exec(db, "detach database copy");
    std::remove(copy_path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_sync_bare_insert_select)->Arg(10000)->Arg(edited_rows)->Unit(benchmark::kMillisecond);

// A delta of new rows applied to an empty replica table inside a
// transaction that is rolled back (untimed) after each run.
void BM_sync_apply_delta(benchmark::State& state)
{
  const int rows = static_cast<int>(state.range(0));
  Replica_file replica("apply_" + std::to_string(rows), 0);
  const std::string delta_path = temp_file("apply_delta_" + std::to_string(rows));
  std::remove(delta_path.c_str());
  std::shared_ptr<Database> delta = create_database(delta_path);
  auto catalog = std::make_unique<Catalog_delta_dataset>();
  catalog->create_delta_dataset_tables(delta);
  catalog->create_data_changes_item(replica.replica.replica_id, 5);
  const Table_definition definition = replica.db->describe<Table>("Wells");
  const std::int64_t id = catalog->create_changes_dataset_item(
      definition, 0, 5, DataChangesDatasets_type::table);
  const Table_definition table =
      create_delta_table(delta, definition, get_fields_to_copy(definition, false, false), id,
                         DataChangesDelta_type::inserts);
  catalog->create_delta_table_item(id, table.get_name(), DataChangesDelta_type::inserts);
  delta->execute_sql_("insert into " + table.get_name() +
                      " (NAME, GlobalID, Code, Depth) " + generated_rows(rows, 20000000));
  for (auto _ : state) {
    std::vector<Sync_error> errors;
    Sync_replica_definition definition_copy = replica.replica;
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    transaction->start();
    copy_delta_tables(replica.db, definition_copy, delta, catalog, Date_time::now(), errors);
    state.PauseTiming();
    if (!errors.empty())
      std::abort();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  close(delta);
  std::remove(delta_path.c_str());
}
BENCHMARK(BM_sync_apply_delta)->Arg(10000)->Arg(edited_rows)->Unit(benchmark::kMillisecond);

} // namespace
