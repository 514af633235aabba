// What change tracking costs: writes through a tracked table's edit view
// beside the same writes straight into the table, the change queries beside
// the same SQL text prepared and stepped by bare SQLite, and creating and
// registering a table. Each transaction gets a moment of its own, pinned
// as the data-access layer pins it, so versions never share a moment.
//
//   taskset -c 11 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=tracking --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_creation.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr int rows = 100000;

Table_definition roads(const std::string& name, int extra_fields = 0)
{
  Table_definition definition;
  definition.set_name(name);
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("LENGTH", Value_type::float64, 0),
                       Create_option::fail_existing);
  for (int i = 0; i < extra_fields; ++i)
    definition.add_field(Field_definition("F" + std::to_string(i),
                                          i % 2 == 0 ? Value_type::int32 : Value_type::text,
                                          Field_definition::nullable, i % 2 == 0 ? 0 : 40),
                         Create_option::fail_existing);
  definition.set_change_tracked(true);
  return definition;
}

// A geodatabase file of its own with the tracked table Roads.
class Tracked_file {
public:
  Tracked_file()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "gdb_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    db_ = Sqlite::create_database((folder_ / "bench.geodatabase").string(), true, 4096);
    db_->execute_sql_("select CreateOGCTables()");
    create_catalog_system_tables(*db_);
    for (const Table_definition& table : item_table_definitions())
      create_table_basic(db_, table);
    definition_ = roads("Roads");
    create_table_basic(db_, definition_);
    setup_change_tracking(db_, definition_, Database::table_item_type);
  }
  ~Tracked_file()
  {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::shared_ptr<Database>& db() { return db_; }
  sqlite3* handle() { return connection().handle(); }
  Sqlite_database& connection() { return dynamic_cast<Sqlite_database&>(db_->connection()); }
  const Table_definition& definition() const { return definition_; }

  // The next transaction's moment: an hour after the last one.
  Common::Date_time next_moment()
  {
    moment_ += std::chrono::hours(1);
    return moment_;
  }
  void begin()
  {
    connection().set_last_upload_time(next_moment());
    transaction_ = db_->create_transaction();
    transaction_->start();
  }
  void commit()
  {
    transaction_->commit();
    transaction_.reset();
    connection().clear_last_upload_time();
  }
  void exec(const std::string& sql)
  {
    if (sqlite3_exec(handle(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
  }
  // Writes n rows with the statement, binding object id, name and GlobalID.
  void write(const std::string& sql, int n, bool with_guid)
  {
    Command command = db_->create_command(sql);
    for (int i = 1; i <= n; ++i) {
      command.bind(1, "road " + std::to_string(i));
      command.bind(2, i);
      if (with_guid)
        command.bind(3, "{" + std::to_string(10000000 + i) + "-0000-4000-8000-000000000000}");
      command.execute();
      command.clear_bindings();
    }
  }
  void fill_straight(int n)
  {
    begin();
    write("insert into Roads (NAME, OBJECTID, GlobalID) values (?, ?, ?)", n, true);
    commit();
  }

private:
  std::filesystem::path folder_;
  std::shared_ptr<Database> db_;
  Table_definition definition_;
  Common::Date_time moment_ = Common::Date_time::from_time_t(1700000000);
  std::unique_ptr<Transaction> transaction_;
};

void inserts(benchmark::State& state, const char* sql)
{
  Tracked_file file;
  for (auto _ : state) {
    state.PauseTiming();
    file.exec("delete from Roads");
    state.ResumeTiming();
    file.begin();
    file.write(sql, rows, true);
    file.commit();
  }
}

void BM_tracking_inserts_through_view(benchmark::State& state)
{
  inserts(state, "insert into Roads_evw (NAME, OBJECTID, GlobalID) values (?, ?, ?)");
}
BENCHMARK(BM_tracking_inserts_through_view)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tracking_inserts_straight(benchmark::State& state)
{
  inserts(state, "insert into Roads (NAME, OBJECTID, GlobalID) values (?, ?, ?)");
}
BENCHMARK(BM_tracking_inserts_straight)->Unit(benchmark::kMillisecond)->Iterations(3);

void updates(benchmark::State& state, const char* sql)
{
  Tracked_file file;
  for (auto _ : state) {
    state.PauseTiming();
    file.exec("delete from Roads");
    file.fill_straight(rows);
    state.ResumeTiming();
    file.begin();
    file.write(sql, rows, false);
    file.commit();
  }
}

void BM_tracking_updates_through_view(benchmark::State& state)
{
  updates(state, "update Roads_evw set NAME = ? where OBJECTID = ?");
}
BENCHMARK(BM_tracking_updates_through_view)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tracking_updates_straight(benchmark::State& state)
{
  updates(state, "update Roads set NAME = ? where OBJECTID = ?");
}
BENCHMARK(BM_tracking_updates_straight)->Unit(benchmark::kMillisecond)->Iterations(3);

// What an update through the view asks of SQLite, without the view and the
// trigger around it: per row the current version read by object id (the
// view's row), its end date closed and the new version stored, as the
// stored update trigger's two statements do, each prepared once by bare
// SQLite with the moment bound as a number. This is the floor under
// updates through the view for the stored trigger texts and the version
// indexes the file format fixes; it leaves out the view's row set, the
// trigger's program and the transaction-time function.
void update_with_trigger_statements(Tracked_file& file, int n)
{
  const std::string infinite = "julianday('9999-12-31 23:59:59')";
  const std::string current =
      "select \"GlobalID\", \"LENGTH\" from \"Roads\" where gdb_to_date = " + infinite +
      " and \"OBJECTID\" = ?1";
  const std::string close =
      "update or ignore \"Roads\" set gdb_to_date = ?2 where \"OBJECTID\" = ?1 "
      "and gdb_to_date between (" +
      infinite + " - 0.000001 ) and (" + infinite + " +  0.000001)";
  const std::string store =
      "replace into \"Roads\" (\"OBJECTID\",\"NAME\",\"GlobalID\",\"LENGTH\",gdb_from_date,"
      "gdb_to_date) VALUES(?1,?2,?3,?4,(select max(gdb_to_date) from \"Roads\" where \"OBJECTID\" "
      "= ?1 and gdb_to_date < " +
      infinite + ")," + infinite + ")";
  file.begin();
  const double moment = file.next_moment().to_julian_date();
  sqlite3_stmt* statements[3] = {nullptr, nullptr, nullptr};
  const std::string* texts[3] = {&current, &close, &store};
  for (int s = 0; s < 3; ++s)
    if (sqlite3_prepare_v2(file.handle(), texts[s]->c_str(), -1, &statements[s], nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(file.handle()));
      std::abort();
    }
  for (int i = 1; i <= n; ++i) {
    const std::string name = "road " + std::to_string(i);
    sqlite3_bind_int(statements[0], 1, i);
    if (sqlite3_step(statements[0]) != SQLITE_ROW)
      std::abort();
    sqlite3_bind_int(statements[1], 1, i);
    sqlite3_bind_double(statements[1], 2, moment);
    if (sqlite3_step(statements[1]) != SQLITE_DONE)
      std::abort();
    sqlite3_bind_int(statements[2], 1, i);
    sqlite3_bind_text(statements[2], 2, name.c_str(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_value(statements[2], 3, sqlite3_column_value(statements[0], 0));
    sqlite3_bind_value(statements[2], 4, sqlite3_column_value(statements[0], 1));
    if (sqlite3_step(statements[2]) != SQLITE_DONE) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(file.handle()));
      std::abort();
    }
    for (sqlite3_stmt* statement : statements) {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  }
  for (sqlite3_stmt* statement : statements)
    sqlite3_finalize(statement);
  file.commit();
}

void BM_tracking_updates_trigger_statements_bare(benchmark::State& state)
{
  Tracked_file file;
  for (auto _ : state) {
    state.PauseTiming();
    file.exec("delete from Roads");
    file.fill_straight(rows);
    state.ResumeTiming();
    update_with_trigger_statements(file, rows);
  }
}
BENCHMARK(BM_tracking_updates_trigger_statements_bare)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The current rows' names in object-id order, folded into one number: what
// a reader of the edit view sees after the updates.
std::size_t current_names(Tracked_file& file, const char* table)
{
  sqlite3_stmt* statement = nullptr;
  const std::string sql = std::string("select OBJECTID, NAME from ") + table + " order by OBJECTID";
  if (sqlite3_prepare_v2(file.handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    std::abort();
  std::size_t folded = 0;
  std::hash<std::string> hash;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    folded = folded * 1000003u + static_cast<std::size_t>(sqlite3_column_int64(statement, 0)) +
             hash(text != nullptr ? text : "");
  }
  sqlite3_finalize(statement);
  return folded;
}

// The same 100,000 updates through the edit view (argument 0: a command of
// the one-object form, which the table writes itself inside the
// transaction, as applications run it) or through
// the stored trigger's statements run bare (argument 1) beside the same
// updates straight into the table of a second file, in one loop, each side
// on a file of its own filled anew before every round. Both sides' current
// rows must read the same afterwards. The ratio is the straight updates'
// time over the tracked ones'.
void BM_paired_tracking_updates(benchmark::State& state)
{
  const bool bare = state.range(0) == 1;
  Tracked_file tracked, straight;
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    tracked.exec("delete from Roads");
    tracked.fill_straight(rows);
    straight.exec("delete from Roads");
    straight.fill_straight(rows);
    pair.run(
        [&] {
          if (bare) {
            update_with_trigger_statements(tracked, rows);
          } else {
            tracked.begin();
            tracked.write("update Roads_evw set NAME = ? where OBJECTID = ?", rows, false);
            tracked.commit();
          }
        },
        [&] {
          straight.begin();
          straight.write("update Roads set NAME = ? where OBJECTID = ?", rows, false);
          straight.commit();
        });
    if (current_names(tracked, "Roads_evw") != current_names(straight, "Roads"))
      state.SkipWithError("the tracked and straight updates read differently");
  }
  pair.report(state, rows);
}
BENCHMARK(BM_paired_tracking_updates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 rows, a tenth of them updated after the moment.
class Edited_file : public Tracked_file {
public:
  Edited_file()
  {
    fill_straight(rows);
    moment_ = next_moment();
    begin();
    write("update Roads_evw set NAME = ? where OBJECTID = ? * 10", rows / 10, false);
    commit();
  }
  Common::Date_time moment_;
};

void BM_tracking_change_query_ours(benchmark::State& state)
{
  Edited_file file;
  const auto type = static_cast<Difference_cursor::Difference_type>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        get_table_has_changed(file.db(), file.definition(), type, file.moment_));
}
BENCHMARK(BM_tracking_change_query_ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_tracking_change_query_bare(benchmark::State& state)
{
  Edited_file file;
  const auto type = static_cast<Difference_cursor::Difference_type>(state.range(0));
  int parameters = 0;
  const std::string sql = change_query_sql(file.definition(), type, parameters);
  const double moment = file.moment_.to_julian_date();
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    for (int i = 1; i <= parameters; ++i)
      sqlite3_bind_double(statement, i, moment);
    benchmark::DoNotOptimize(sqlite3_step(statement) == SQLITE_ROW);
    sqlite3_finalize(statement);
  }
}
BENCHMARK(BM_tracking_change_query_bare)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 20 fields (a tracked table) and four indexes, created and registered.
void BM_tracking_create_table(benchmark::State& state)
{
  Tracked_file file;
  int n = 0;
  for (auto _ : state) {
    Table_definition definition = roads("Wide" + std::to_string(n++), 16);
    definition.add_index(
        Index_definition("UX_" + std::to_string(n), Index_definition::Index_type::unique, "NAME"),
        Create_option::fail_existing);
    definition.add_index(
        Index_definition("IX_" + std::to_string(n), Index_definition::Index_type::normal, "F0"),
        Create_option::fail_existing);
    definition.add_index(Index_definition("IY_" + std::to_string(n),
                                          Index_definition::Index_type::normal, "F1", "F2"),
                         Create_option::fail_existing);
    definition.add_index(
        Index_definition("IZ_" + std::to_string(n), Index_definition::Index_type::normal, "LENGTH"),
        Create_option::fail_existing);
    create_table_basic(file.db(), definition);
  }
}
BENCHMARK(BM_tracking_create_table)->Unit(benchmark::kMillisecond);

} // namespace
