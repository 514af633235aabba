// A replica's exchange with its service: writing the delta table of
// 100,000 rows inserted since the last acknowledged upload, and applying a
// delta of 10,000 and 100,000 new rows (GlobalID lookups, fresh ids, new
// row versions stored as the edit view stores them), each beside a bare
// SQLite INSERT INTO ... SELECT
// of the same rows into an attached database; and finding the 10 changed
// tables of a 200-table replica beside the same change queries run by
// SQLite alone. A delta of new, updated and deleted rows is applied beside
// the same writes through the edit view in plain SQL. The whole upload of
// five edited tables into a new delta file is timed beside the same changed
// rows copied by hand. Two floors show what the file layout alone costs:
// the rows copied into the delta table's own schema, and new rows stored
// straight into the replica's tracked table; each is also timed beside
// ours in one loop.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/difference_cursor.h"
#include "geodatabase/database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sync_exchange.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    std::abort();
  }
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
         std::to_string(count) + ") select 'well ' || i, '{' || (" + std::to_string(first_guid) +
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
    const Date_time acknowledged(
        std::chrono::milliseconds(Date_time::now().to_unix_milliseconds() - 3600 * 1000));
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

// A new delta file as an upload begins it: written without syncing or a
// journal, with its catalog tables and the replica's data-changes row.
std::unique_ptr<Catalog_delta_dataset> new_upload_delta(std::shared_ptr<Database>& delta,
                                                        const Sync_replica_definition& replica)
{
  delta->execute_sql_("PRAGMA synchronous = OFF");
  delta->execute_sql_("PRAGMA journal_mode = OFF");
  auto catalog = std::make_unique<Catalog_delta_dataset>();
  catalog->create_delta_dataset_tables(delta);
  catalog->create_data_changes_item(replica.replica_id, 0);
  return catalog;
}

void BM_sync_build_delta_tables(benchmark::State& state)
{
  Replica_file replica("build", edited_rows);
  const std::string delta_path = temp_file("build_delta");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(delta_path.c_str());
    std::shared_ptr<Database> delta = create_database(delta_path);
    std::unique_ptr<Catalog_delta_dataset> catalog = new_upload_delta(delta, replica.replica);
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

// The floor under building the delta tables: only what the delta file's
// layout itself asks for, each the fastest way SQLite allows. Timed, as in
// the build: the changed dataset's row, the delta table (its columns, its
// unique GlobalID) created and entered in the delta's catalog, the file
// attached with the build's settings (no sync, journal in memory), and the
// rows moved by one prepared INSERT ... SELECT reading the current rows
// in the table's own order, with no change query and no conversion.
void floor_copy_into_delta_table(sqlite3* db, const Table_definition& definition,
                                 const std::vector<std::string>& fields,
                                 std::shared_ptr<Database>& delta, Catalog_delta_dataset& catalog,
                                 const std::string& delta_path)
{
  const std::int64_t id =
      catalog.create_changes_dataset_item(definition, 0, 0, DataChangesDatasets_type::table);
  const std::string table =
      create_delta_table(delta, definition, fields, id, DataChangesDelta_type::inserts).get_name();
  catalog.create_delta_table_item(id, table, DataChangesDelta_type::inserts);
  exec(db, "attach database '" + delta_path + "' as delta");
  exec(db, "PRAGMA delta.synchronous = OFF; PRAGMA delta.journal_mode = MEMORY");
  const std::string sql = "insert into delta.\"" + table +
                          "\" (OBJECTID, NAME, GlobalID, Code, Depth) select OBJECTID, NAME, "
                          "GlobalID, Code, Depth from Wells where gdb_to_date = "
                          "julianday('9999-12-31 23:59:59')";
  sqlite3_stmt* copy = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &copy, nullptr) != SQLITE_OK ||
      sqlite3_step(copy) != SQLITE_DONE)
    std::abort();
  sqlite3_finalize(copy);
  exec(db, "detach database delta");
}

void BM_sync_floor_copy_into_delta_table(benchmark::State& state)
{
  Replica_file replica("floor_build", edited_rows);
  sqlite3* db = handle_of(*replica.db);
  const std::string delta_path = temp_file("floor_build_delta");
  const Table_definition definition = replica.db->describe<Table>("Wells");
  const std::vector<std::string> fields = get_fields_to_copy(definition, false, false);
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(delta_path.c_str());
    std::shared_ptr<Database> delta = create_database(delta_path);
    std::unique_ptr<Catalog_delta_dataset> catalog = new_upload_delta(delta, replica.replica);
    state.ResumeTiming();
    floor_copy_into_delta_table(db, definition, fields, delta, *catalog, delta_path);
    state.PauseTiming();
    close(delta);
    std::remove(delta_path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * edited_rows);
}
BENCHMARK(BM_sync_floor_copy_into_delta_table)->Unit(benchmark::kMillisecond);

// Five tracked tables of 10,000 rows loaded before the acknowledged upload,
// each with 10,000 edits since: 3,334 new rows, 3,333 rows updated and
// 3,333 deleted.
constexpr int upload_tables = 5;
constexpr int upload_edits = 10000;

struct Edited_replica {
  Edited_replica() : replica("edited", 0)
  {
    Sqlite_database& connection = dynamic_cast<Sqlite_database&>(replica.db->connection());
    for (int i = 1; i < upload_tables; ++i) {
      Table_definition definition = wells();
      definition.set_name("Wells_" + std::to_string(i));
      Details::Table_schema::create(replica.db, definition, Create_option::fail_existing);
      Sync_dataset_definition dataset;
      dataset.set_name(definition.get_name());
      dataset.dataset_type = dataset_type_table;
      dataset.layer_id = i;
      replica.replica.sync_datasets.push_back(dataset);
    }
    replica.db->get_catalog_dataset_().update_replica_definition(replica.replica);
    for (int i = 0; i < upload_tables; ++i)
      tables.push_back(i == 0 ? std::string("Wells") : "Wells_" + std::to_string(i));
    const int third = upload_edits / 3;
    connection.set_last_upload_time(
        Date_time(std::chrono::milliseconds(replica.since.to_unix_milliseconds() - 3600 * 1000)));
    {
      std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
      transaction->start();
      for (std::size_t i = 0; i < tables.size(); ++i)
        replica.db->execute_sql_("insert into " + tables[i] +
                                 "_evw (NAME, GlobalID, Code, Depth) " +
                                 generated_rows(upload_edits, 10000000 + 1000000 * int(i)));
      transaction->commit();
    }
    connection.clear_last_upload_time();
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    transaction->start();
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string view = tables[i] + "_evw";
      replica.db->execute_sql_(
          "insert into " + view + " (NAME, GlobalID, Code, Depth) " +
          generated_rows(upload_edits - 2 * third, 50000000 + 1000000 * int(i)));
      replica.db->execute_sql_("update " + view +
                               " set Code = Code + 1 where OBJECTID <= " + std::to_string(third));
      replica.db->execute_sql_("delete from " + view + " where OBJECTID > " +
                               std::to_string(third) +
                               " and OBJECTID <= " + std::to_string(2 * third));
    }
    transaction->commit();
  }
  Replica_file replica;
  std::vector<std::string> tables;
};

// The whole upload: a new delta file holding the five tables' changes
// since their acknowledged upload.
void BM_sync_create_delta_database(benchmark::State& state)
{
  Edited_replica edited;
  const std::string delta_path = temp_file("upload_delta");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(delta_path.c_str());
    state.ResumeTiming();
    std::shared_ptr<Database> delta =
        edited.replica.db->create_delta_database(delta_path, Create_option::fail_existing, false);
    state.PauseTiming();
    close(delta);
    std::remove(delta_path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * upload_tables * upload_edits);
}
BENCHMARK(BM_sync_create_delta_database)->Unit(benchmark::kMillisecond);

// Its peer: the same changed rows copied by hand, one INSERT ... SELECT a
// kind of change and table, into tables of an attached file with the same
// columns, in one transaction.
void BM_sync_bare_delta_copy(benchmark::State& state)
{
  Edited_replica edited;
  sqlite3* db = handle_of(*edited.replica.db);
  const std::string copy_path = temp_file("bare_upload_copy");
  const std::string since = std::to_string(edited.replica.since.to_julian_date());
  const std::string current = "gdb_to_date = julianday('9999-12-31 23:59:59')";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(copy_path.c_str());
    exec(db, "attach database '" + copy_path + "' as copy");
    exec(db, "PRAGMA copy.synchronous = OFF; PRAGMA copy.journal_mode = OFF");
    std::string sql = "begin;";
    for (std::size_t i = 0; i < edited.tables.size(); ++i) {
      const std::string n = std::to_string(i);
      sql += "create table copy.I" + n +
             " (OBJECTID integer primary key, NAME text, GlobalID "
             "text, Code integer, Depth double);";
      sql += "create table copy.U" + n +
             " (OBJECTID integer primary key, NAME text, GlobalID "
             "text, Code integer, Depth double);";
      sql += "create table copy.D" + n + " (OBJECTID integer primary key, GlobalID text);";
    }
    exec(db, sql + "commit");
    sql = "begin;";
    for (std::size_t i = 0; i < edited.tables.size(); ++i) {
      const std::string& t = edited.tables[i];
      const std::string n = std::to_string(i);
      sql += "insert into copy.I" + n + " select OBJECTID, NAME, GlobalID, Code, Depth from " + t +
             " where gdb_from_date > " + since + " and " + current +
             " and OBJECTID not in (select OBJECTID from " + t +
             " where gdb_from_date <= " + since + ");";
      sql += "insert into copy.U" + n +
             " select A.OBJECTID, A.NAME, A.GlobalID, A.Code, A.Depth "
             "from " +
             t + " A join " + t + " B on A.OBJECTID = B.OBJECTID where A.gdb_from_date > " + since +
             " and A." + current + " and B.gdb_from_date <= " + since + " and B.gdb_to_date > " +
             since + ";";
      sql += "insert into copy.D" + n + " select OBJECTID, GlobalID from " + t +
             " where gdb_to_date > " + since +
             " and gdb_to_date < julianday('9999-12-31 "
             "23:59:59') and OBJECTID not in (select OBJECTID from " +
             t + "_evw);";
    }
    sql += "commit";
    state.ResumeTiming();
    exec(db, sql);
    state.PauseTiming();
    exec(db, "detach database copy");
    std::remove(copy_path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * upload_tables * upload_edits);
}
BENCHMARK(BM_sync_bare_delta_copy)->Unit(benchmark::kMillisecond);

// A delta file of new rows for the replica's table Wells, as a service
// sends it: its catalog, the changed dataset and its inserts table.
struct New_rows_delta {
  New_rows_delta(const std::string& name, Replica_file& replica, int rows) : path(temp_file(name))
  {
    std::remove(path.c_str());
    db = create_database(path);
    catalog = std::make_unique<Catalog_delta_dataset>();
    catalog->create_delta_dataset_tables(db);
    catalog->create_data_changes_item(replica.replica.replica_id, 5);
    const Table_definition definition = replica.db->describe<Table>("Wells");
    const std::int64_t id =
        catalog->create_changes_dataset_item(definition, 0, 5, DataChangesDatasets_type::table);
    table = create_delta_table(db, definition, get_fields_to_copy(definition, false, false), id,
                               DataChangesDelta_type::inserts)
                .get_name();
    catalog->create_delta_table_item(id, table, DataChangesDelta_type::inserts);
    db->execute_sql_("insert into " + table + " (NAME, GlobalID, Code, Depth) " +
                     generated_rows(rows, 20000000));
  }
  ~New_rows_delta()
  {
    close(db);
    std::remove(path.c_str());
  }
  std::string path;
  std::shared_ptr<Database> db;
  std::unique_ptr<Catalog_delta_dataset> catalog;
  std::string table;
};

// A delta of new rows applied to an empty replica table inside a
// transaction that is rolled back (untimed) after each run.
void BM_sync_apply_delta(benchmark::State& state)
{
  const int rows = static_cast<int>(state.range(0));
  Replica_file replica("apply_" + std::to_string(rows), 0);
  New_rows_delta delta("apply_delta_" + std::to_string(rows), replica, rows);
  for (auto _ : state) {
    std::vector<Sync_error> errors;
    Sync_replica_definition definition_copy = replica.replica;
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    transaction->start();
    copy_delta_tables(replica.db, definition_copy, delta.db, delta.catalog, Date_time::now(),
                      errors);
    state.PauseTiming();
    if (!errors.empty())
      std::abort();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_sync_apply_delta)->Arg(10000)->Arg(edited_rows)->Unit(benchmark::kMillisecond);

// The same new rows written by SQLite alone through the replica table's
// edit view (its insert trigger keeps the row versions, one statement
// journal a row), in a transaction rolled back after each run.
void BM_sync_bare_view_insert(benchmark::State& state)
{
  const int rows = static_cast<int>(state.range(0));
  Replica_file replica("view_" + std::to_string(rows), 0);
  sqlite3* db = handle_of(*replica.db);
  const std::string sql = "insert into Wells_evw (OBJECTID, NAME, GlobalID, Code, Depth) select "
                          "rowid, * from (" +
                          generated_rows(rows, 20000000) + ")";
  for (auto _ : state) {
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    transaction->start();
    exec(db, sql);
    state.PauseTiming();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_sync_bare_view_insert)->Arg(10000)->Arg(edited_rows)->Unit(benchmark::kMillisecond);

// The floor under applying new rows: the same rows read by SQLite alone
// from a table of an attached file and stored straight into the replica's
// tracked table as current versions (ids and dates given, no GlobalID
// look-up, no trigger), so only reading the delta's rows and what the
// table itself costs are left: its version indexes and the auto-increment
// of its archive ids. The rows are made once beforehand, as the apply's
// delta is. In a transaction rolled back after each run.
// A file of the rows to store, attached to the replica's connection as
// "source"; detached and removed with the object.
struct Floor_rows {
  Floor_rows(Replica_file& replica, const std::string& name, int rows)
      : db(handle_of(*replica.db)), path(temp_file(name))
  {
    std::remove(path.c_str());
    exec(db, "attach database '" + path + "' as source");
    exec(db, "create table source.T (OBJECTID integer primary key, NAME text, GlobalID text, "
             "Code integer, Depth double); insert into source.T (NAME, GlobalID, Code, Depth) " +
                 generated_rows(rows, 20000000));
  }
  ~Floor_rows()
  {
    exec(db, "detach database source");
    std::remove(path.c_str());
  }
  static constexpr const char* sql =
      "insert into Wells (OBJECTID, NAME, GlobalID, Code, Depth, gdb_from_date, gdb_to_date) "
      "select OBJECTID, NAME, GlobalID, Code, Depth, 2460000.5, julianday('9999-12-31 23:59:59') "
      "from source.T";
  sqlite3* db;
  std::string path;
};

void BM_sync_floor_rows_stored_straight(benchmark::State& state)
{
  const int rows = static_cast<int>(state.range(0));
  Replica_file replica("floor_" + std::to_string(rows), 0);
  const Floor_rows source(replica, "floor_rows_" + std::to_string(rows), rows);
  for (auto _ : state) {
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    transaction->start();
    exec(source.db, Floor_rows::sql);
    state.PauseTiming();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_sync_floor_rows_stored_straight)
    ->Arg(10000)
    ->Arg(edited_rows)
    ->Unit(benchmark::kMillisecond);

// A replica holding the rows loaded before its acknowledged upload, and a
// delta of a third as many new rows, updates of the first third of the
// replica's rows and deletions of the second third.
struct Mixed_delta {
  explicit Mixed_delta(int rows) : replica("mixed_" + std::to_string(rows), 0), third(rows / 3)
  {
    Sqlite_database& connection = dynamic_cast<Sqlite_database&>(replica.db->connection());
    connection.set_last_upload_time(
        Date_time(std::chrono::milliseconds(replica.since.to_unix_milliseconds() - 3600 * 1000)));
    {
      std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
      transaction->start();
      replica.db->execute_sql_("insert into Wells_evw (NAME, GlobalID, Code, Depth) " +
                               generated_rows(rows, 10000000));
      transaction->commit();
    }
    connection.clear_last_upload_time();
    path = temp_file("mixed_delta_" + std::to_string(rows));
    std::remove(path.c_str());
    delta = create_database(path);
    catalog = std::make_unique<Catalog_delta_dataset>();
    catalog->create_delta_dataset_tables(delta);
    catalog->create_data_changes_item(replica.replica.replica_id, 5);
    const Table_definition definition = replica.db->describe<Table>("Wells");
    const std::int64_t id =
        catalog->create_changes_dataset_item(definition, 0, 5, DataChangesDatasets_type::table);
    const std::vector<std::string> fields = get_fields_to_copy(definition, false, false);
    for (DataChangesDelta_type kind :
         {DataChangesDelta_type::inserts, DataChangesDelta_type::updates,
          DataChangesDelta_type::deletes}) {
      const Table_definition table = create_delta_table(delta, definition, fields, id, kind);
      catalog->create_delta_table_item(id, table.get_name(), kind);
      tables.push_back(table.get_name());
    }
    delta->execute_sql_("insert into " + tables[0] + " (NAME, GlobalID, Code, Depth) " +
                        generated_rows(third, 20000000));
    const std::string numbers = "with recursive n(i) as (select 1 union all select i + 1 from n "
                                "where i < " +
                                std::to_string(2 * third) + ") ";
    const std::string guid = "'{' || (10000000 + i) || '-0000-4000-8000-000000000000}'";
    delta->execute_sql_(numbers + "insert into " + tables[1] +
                        " (NAME, GlobalID, Code, Depth) select 'new ' || i, " + guid +
                        ", i % 1000 + 1, i from n where i <= " + std::to_string(third));
    delta->execute_sql_(numbers + "insert into " + tables[2] + " (GlobalID) select " + guid +
                        " from n where i > " + std::to_string(third));
  }
  ~Mixed_delta()
  {
    close(delta);
    std::remove(path.c_str());
  }
  Replica_file replica;
  int third;
  std::string path;
  std::shared_ptr<Database> delta;
  std::unique_ptr<Catalog_delta_dataset> catalog;
  std::vector<std::string> tables;
};

// Applying the mixed delta inside a transaction rolled back (untimed)
// after each run.
void BM_sync_apply_mixed_delta(benchmark::State& state)
{
  Mixed_delta mixed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Sync_error> errors;
    Sync_replica_definition definition_copy = mixed.replica.replica;
    std::unique_ptr<Transaction> transaction = mixed.replica.db->create_transaction();
    transaction->start();
    copy_delta_tables(mixed.replica.db, definition_copy, mixed.delta, mixed.catalog,
                      Date_time::now(), errors);
    state.PauseTiming();
    if (!errors.empty())
      std::abort();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 3 * mixed.third);
}
BENCHMARK(BM_sync_apply_mixed_delta)->Arg(10000)->Arg(edited_rows)->Unit(benchmark::kMillisecond);

// Its peer: the same inserts, updates and deletes written by SQLite alone
// through the edit view, the delta file attached, one statement a kind.
void BM_sync_bare_mixed_view_writes(benchmark::State& state)
{
  Mixed_delta mixed(static_cast<int>(state.range(0)));
  sqlite3* db = handle_of(*mixed.replica.db);
  exec(db, "attach database '" + mixed.path + "' as delta");
  const std::string inserts = "delta." + mixed.tables[0];
  const std::string updates = "delta." + mixed.tables[1];
  const std::string deletes = "delta." + mixed.tables[2];
  const std::string sql =
      "insert into Wells_evw (OBJECTID, NAME, GlobalID, Code, Depth) select " +
      std::to_string(10 * edited_rows) + " + rowid, NAME, GlobalID, Code, Depth from " + inserts +
      "; update Wells_evw set (NAME, Code, Depth) = (select NAME, Code, Depth from " + updates +
      " u where u.GlobalID = Wells_evw.GlobalID) where GlobalID in (select GlobalID from " +
      updates + "); delete from Wells_evw where GlobalID in (select GlobalID from " + deletes + ")";
  for (auto _ : state) {
    std::unique_ptr<Transaction> transaction = mixed.replica.db->create_transaction();
    transaction->start();
    exec(db, sql);
    state.PauseTiming();
    transaction->abort();
    state.ResumeTiming();
  }
  exec(db, "detach database delta");
  state.SetItemsProcessed(state.iterations() * 3 * mixed.third);
}
BENCHMARK(BM_sync_bare_mixed_view_writes)
    ->Arg(10000)
    ->Arg(edited_rows)
    ->Unit(benchmark::kMillisecond);

constexpr int replica_tables = 200;
constexpr int changed_tables = 10;

// 200 tracked tables of 10 rows loaded two hours ago, acknowledged an hour
// ago; every 20th table edited since. Per layer, each dataset carries the
// moments.
struct Wide_replica {
  explicit Wide_replica(Sync_model model = Sync_model::per_replica)
  {
    path = temp_file("wide");
    std::remove(path.c_str());
    db = create_database(path);
    Sqlite_database& connection = dynamic_cast<Sqlite_database&>(db->connection());
    const std::int64_t now = Date_time::now().to_unix_milliseconds();
    const Date_time loaded(std::chrono::milliseconds(now - 7200 * 1000));
    acknowledged = Date_time(std::chrono::milliseconds(now - 3600 * 1000));
    replica.set_name("Field");
    replica.replica_id = db->create_guid();
    replica.replica_client_upload_gen = acknowledged.to_unix_milliseconds();
    replica.replica_client_acknowledge_upload_gen = acknowledged.to_unix_milliseconds();
    replica.sync_model = model;
    for (int i = 0; i < replica_tables; ++i) {
      Table_definition definition = wells();
      definition.set_name("Layer_" + std::to_string(i));
      Details::Table_schema::create(db, definition, Create_option::fail_existing);
      definitions.push_back(definition);
      Sync_dataset_definition dataset;
      dataset.set_name(definition.get_name());
      dataset.dataset_type = dataset_type_table;
      dataset.layer_id = i;
      if (model == Sync_model::per_layer) {
        // A dataset without a server generation stores no moments.
        dataset.replica_server_gen = 1;
        dataset.replica_client_upload_gen = acknowledged.to_unix_milliseconds();
        dataset.replica_client_acknowledge_upload_gen = acknowledged.to_unix_milliseconds();
      }
      replica.sync_datasets.push_back(dataset);
    }
    connection.set_last_upload_time(loaded);
    {
      std::unique_ptr<Transaction> transaction = db->create_transaction();
      transaction->start();
      for (int i = 0; i < replica_tables; ++i)
        db->execute_sql_("insert into Layer_" + std::to_string(i) +
                         "_evw (NAME, GlobalID, Code, Depth) " +
                         generated_rows(10, 10000000 + 100 * i));
      transaction->commit();
    }
    connection.clear_last_upload_time();
    db->get_catalog_dataset_().create_item({Item_type::sync_replica_item_type, "Field"}, replica,
                                           nullptr);
    db->get_catalog_dataset_().update_replica_definition(replica);
    db->get_catalog_dataset_().get_replica_definition(replica);
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    for (int i = 0; i < replica_tables; i += replica_tables / changed_tables)
      db->execute_sql_("update Layer_" + std::to_string(i) +
                       "_evw set Code = 7 where OBJECTID = 3");
    transaction->commit();
  }
  ~Wide_replica()
  {
    db.reset();
    delete_database(path);
  }
  std::string path;
  std::shared_ptr<Database> db;
  Sync_replica_definition replica;
  std::vector<Table_definition> definitions;
  Date_time acknowledged;
};

// Argument 1: a per-layer replica, whose moments are looked up by table.
void BM_sync_get_sync_tables(benchmark::State& state)
{
  Wide_replica wide(state.range(0) == 1 ? Sync_model::per_layer : Sync_model::per_replica);
  // The application holds its tables open, as a map's layers do.
  std::vector<std::shared_ptr<Table>> open;
  for (const Table_definition& definition : wide.definitions)
    open.push_back(wide.db->open<Table>(definition.get_name()));
  for (auto _ : state) {
    const auto tables = get_sync_tables(
        wide.db, wide.replica, Difference_from::last_acknowledged_upload, boost::none, true);
    if (tables.size() != changed_tables)
      std::abort();
    benchmark::DoNotOptimize(tables.data());
  }
}
BENCHMARK(BM_sync_get_sync_tables)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The peer: the same three change queries per table, prepared once, bound
// to the moment as a day number and stepped until one finds a row.
void BM_sync_bare_change_queries(benchmark::State& state)
{
  Wide_replica wide;
  sqlite3* db = handle_of(*wide.db);
  using Type = Difference_cursor::Difference_type;
  struct Query {
    sqlite3_stmt* statement;
    int parameters;
  };
  std::vector<std::vector<Query>> queries;
  for (const Table_definition& definition : wide.definitions) {
    std::vector<Query> table;
    for (Type type : {Type::inserts, Type::updates, Type::deletes}) {
      int parameters = 0;
      const std::string sql = change_query_sql(definition, type, parameters);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
      table.push_back({statement, parameters});
    }
    queries.push_back(table);
  }
  const double moment = wide.acknowledged.to_julian_date();
  for (auto _ : state) {
    int changed = 0;
    for (std::vector<Query>& table : queries)
      for (Query& query : table) {
        for (int i = 1; i <= query.parameters; ++i)
          sqlite3_bind_double(query.statement, i, moment);
        const bool found = sqlite3_step(query.statement) == SQLITE_ROW;
        sqlite3_reset(query.statement);
        if (found) {
          ++changed;
          break;
        }
      }
    if (changed != changed_tables)
      std::abort();
  }
  for (std::vector<Query>& table : queries)
    for (Query& query : table)
      sqlite3_finalize(query.statement);
}
BENCHMARK(BM_sync_bare_change_queries)->Unit(benchmark::kMicrosecond);

// The count, code sum and depth total of the rows of the table of the
// attached or main database that has a Depth column and the given name
// pattern: what both sides of a pair must have written alike.
std::string row_sums(sqlite3* db, const std::string& schema, const std::string& like,
                     const std::string& where = "")
{
  std::string table;
  {
    const std::string find = "select m.name from " + schema +
                             ".sqlite_master m, pragma_table_info(m.name, '" + schema +
                             "') p where m.type in ('table', 'view') and p.name = 'Depth' and "
                             "m.name like '" +
                             like + "'";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, find.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    if (sqlite3_step(statement) == SQLITE_ROW)
      table = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  const std::string sql = "select count(*) || ' ' || total(Code) || ' ' || total(Depth) from " +
                          schema + ".\"" + table + "\"" + where;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK ||
      sqlite3_step(statement) != SQLITE_ROW)
    std::abort();
  std::string sums = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return sums;
}

// The row sums of the delta table in the closed delta file.
std::string delta_sums(sqlite3* db, const std::string& path)
{
  exec(db, "attach database '" + path + "' as delta");
  std::string sums = row_sums(db, "delta", "%");
  exec(db, "detach database delta");
  return sums;
}

// Building the delta table of the 100,000 rows inserted since the last
// acknowledged upload beside the peer: the same current rows copied by
// SQLite alone with one INSERT ... SELECT into a table of the same
// columns in an attached file, in one loop. Each side's new file is made
// and removed outside its timing; both must hold the same rows. The peer
// leaves out what the delta file's layout asks for (its unique GlobalID,
// its catalog rows); BM_sync_floor_copy_into_delta_table shows that part.
// The unique GlobalID is most of it: its index takes about 2,000
// instructions a row, where the peer's whole copy takes about 3,600.
void BM_paired_sync_build_delta(benchmark::State& state)
{
  Replica_file replica("pair_build", edited_rows);
  sqlite3* db = handle_of(*replica.db);
  const std::string delta_path = temp_file("pair_build_delta");
  const std::string copy_path = temp_file("pair_build_copy");
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    std::remove(delta_path.c_str());
    std::remove(copy_path.c_str());
    std::shared_ptr<Database> delta = create_database(delta_path);
    std::unique_ptr<Catalog_delta_dataset> catalog = new_upload_delta(delta, replica.replica);
    exec(db, "attach database '" + copy_path + "' as copy");
    exec(db, "PRAGMA copy.synchronous = OFF; PRAGMA copy.journal_mode = OFF");
    exec(db, "create table copy.T (OBJECTID integer primary key, NAME text, GlobalID text, Code "
             "integer, Depth double)");
    pair.run(
        [&] {
          create_delta_tables(replica.db, delta, catalog, replica.replica,
                              replica.replica.sync_datasets[0], replica.since, false, false);
        },
        [&] {
          exec(db, "insert into copy.T select OBJECTID, NAME, GlobalID, Code, Depth from "
                   "Wells_evw");
        });
    const std::string peer = row_sums(db, "copy", "T");
    exec(db, "detach database copy");
    close(delta);
    const std::string ours = delta_sums(db, delta_path);
    if (ours != peer)
      state.SkipWithError(("the delta holds " + ours + ", the copy " + peer).c_str());
  }
  std::remove(delta_path.c_str());
  std::remove(copy_path.c_str());
  pair.report(state, edited_rows);
}
BENCHMARK(BM_paired_sync_build_delta)->Unit(benchmark::kMillisecond);

// Applying a delta of 100,000 new rows to the replica beside the peer: the
// same rows read by SQLite alone from the delta file and copied with one
// INSERT ... SELECT into a table of the same columns in a file of its own,
// through a connection of its own, in one loop. Ours runs in a transaction rolled back after its
// timing; the replica's current rows and the copy must then have held the same rows. The peer
// leaves out the GlobalID look-ups, the fresh ids and the row versions a tracked table keeps;
// BM_sync_floor_rows_stored_straight shows what the versions alone cost (about 8,800
// instructions a row with the table's three version indexes, against the peer's 3,400).
void BM_paired_sync_apply_delta(benchmark::State& state)
{
  Replica_file replica("pair_apply", 0);
  sqlite3* db = handle_of(*replica.db);
  New_rows_delta delta("pair_apply_delta", replica, edited_rows);
  const std::string copy_path = temp_file("pair_apply_copy");
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    // The peer's own connection, so that our rolled-back transaction holds
    // none of its writes.
    std::remove(copy_path.c_str());
    sqlite3* peer_db = nullptr;
    if (sqlite3_open(copy_path.c_str(), &peer_db) != SQLITE_OK)
      std::abort();
    exec(peer_db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF");
    exec(peer_db, "attach database '" + delta.path + "' as source");
    exec(peer_db, "create table T (OBJECTID integer primary key, NAME text, GlobalID text, Code "
                  "integer, Depth double)");
    const std::string copy = "insert into T select OBJECTID, NAME, GlobalID, Code, Depth "
                             "from source.\"" +
                             delta.table + "\"";
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    bool applied = false;
    pair.run(
        [&] {
          std::vector<Sync_error> errors;
          Sync_replica_definition definition_copy = replica.replica;
          transaction->start();
          copy_delta_tables(replica.db, definition_copy, delta.db, delta.catalog, Date_time::now(),
                            errors);
          applied = errors.empty();
        },
        [&] { exec(peer_db, copy); });
    // Read inside the transaction, before it is rolled back.
    const std::string ours = applied ? row_sums(db, "main", "Wells_evw") : "errors";
    transaction->abort();
    const std::string peer = row_sums(peer_db, "main", "T");
    sqlite3_close(peer_db);
    if (ours != peer)
      state.SkipWithError(("the replica holds " + ours + ", the copy " + peer).c_str());
  }
  std::remove(copy_path.c_str());
  pair.report(state, edited_rows);
}
BENCHMARK(BM_paired_sync_apply_delta)->Unit(benchmark::kMillisecond);

// Building the delta table beside its layout's floor, in one loop: the
// same rows copied into the same delta table (its unique GlobalID, its
// catalog rows) by one plain INSERT ... SELECT of the current rows, what a
// user writing the delta with plain statements must at least do. The floor
// leaves out the change query and the value conversions. Each side has a
// delta file of its own; both must hold the same rows.
void BM_paired_sync_build_delta_beside_floor(benchmark::State& state)
{
  Replica_file replica("pair_floor_build", edited_rows);
  sqlite3* db = handle_of(*replica.db);
  const std::string delta_path = temp_file("pair_floor_build_delta");
  const std::string floor_path = temp_file("pair_floor_build_floor");
  const Table_definition definition = replica.db->describe<Table>("Wells");
  const std::vector<std::string> fields = get_fields_to_copy(definition, false, false);
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    std::remove(delta_path.c_str());
    std::remove(floor_path.c_str());
    std::shared_ptr<Database> delta = create_database(delta_path);
    std::unique_ptr<Catalog_delta_dataset> catalog = new_upload_delta(delta, replica.replica);
    std::shared_ptr<Database> floor = create_database(floor_path);
    std::unique_ptr<Catalog_delta_dataset> floor_catalog = new_upload_delta(floor, replica.replica);
    pair.run(
        [&] {
          create_delta_tables(replica.db, delta, catalog, replica.replica,
                              replica.replica.sync_datasets[0], replica.since, false, false);
        },
        [&] {
          floor_copy_into_delta_table(db, definition, fields, floor, *floor_catalog, floor_path);
        });
    close(delta);
    close(floor);
    const std::string ours = delta_sums(db, delta_path);
    const std::string peer = delta_sums(db, floor_path);
    if (ours != peer)
      state.SkipWithError(("the delta holds " + ours + ", the floor's " + peer).c_str());
  }
  std::remove(delta_path.c_str());
  std::remove(floor_path.c_str());
  pair.report(state, edited_rows);
}
BENCHMARK(BM_paired_sync_build_delta_beside_floor)->Unit(benchmark::kMillisecond);

// Applying the delta of 100,000 new rows beside its layout's floor, in one
// loop: the same rows stored straight into a tracked table of the same
// layout (its version indexes, its archive ids), what a user writing the
// new rows with plain statements must at least do. The floor leaves out
// the GlobalID look-up, the counted ids and the delta's own connection.
// Each side has a replica of its own, its transaction rolled back after
// the pair; both must have held the same rows.
void BM_paired_sync_apply_delta_beside_floor(benchmark::State& state)
{
  Replica_file replica("pair_floor_apply", 0);
  New_rows_delta delta("pair_floor_apply_delta", replica, edited_rows);
  Replica_file floor_replica("pair_floor_apply_floor", 0);
  const Floor_rows source(floor_replica, "pair_floor_apply_rows", edited_rows);
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    std::unique_ptr<Transaction> transaction = replica.db->create_transaction();
    std::unique_ptr<Transaction> floor_transaction = floor_replica.db->create_transaction();
    bool applied = false;
    pair.run(
        [&] {
          std::vector<Sync_error> errors;
          Sync_replica_definition definition_copy = replica.replica;
          transaction->start();
          copy_delta_tables(replica.db, definition_copy, delta.db, delta.catalog, Date_time::now(),
                            errors);
          applied = errors.empty();
        },
        [&] {
          floor_transaction->start();
          exec(source.db, Floor_rows::sql);
        });
    const std::string ours =
        applied ? row_sums(handle_of(*replica.db), "main", "Wells_evw") : "errors";
    const std::string peer = row_sums(source.db, "main", "Wells_evw");
    transaction->abort();
    floor_transaction->abort();
    if (ours != peer)
      state.SkipWithError(("the replica holds " + ours + ", the floor's " + peer).c_str());
  }
  pair.report(state, edited_rows);
}
BENCHMARK(BM_paired_sync_apply_delta_beside_floor)->Unit(benchmark::kMillisecond);

} // namespace
