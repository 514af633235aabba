// The command's cost over bare SQLite: 100,000 rows of five typed columns
// inserted in one transaction through a prepared insert command, and read
// back, each beside the bare sqlite3_bind / sqlite3_step loop a caller
// would write instead; and 100,000 polygons written as GeoPackage blobs
// (simplified first), which has no bare peer here.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=command --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/sqlite_database.h"

#include "geometry/operators/operator_wkt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr int row_count = 100000;

class Command_bench_file {
public:
  Command_bench_file()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "gdb_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    db_ = Sqlite::create_database((folder_ / "bench.geodatabase").string(), true, 4096);
    db_->execute_sql_("create table GDB_Items(ObjectID integer primary key);"
                      "create table t(oid integer primary key, a int32, b int64, c float64,"
                      " d text, e realdate, g geometryblob)");
  }
  ~Command_bench_file()
  {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Database& db() { return *db_; }
  sqlite3* handle() { return dynamic_cast<Sqlite_database&>(db_->connection()).handle(); }

private:
  std::filesystem::path folder_;
  std::shared_ptr<Database> db_;
};

void exec(sqlite3* db, const char* sql)
{
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
}

const std::string text_value = "a street name of some length";
const Common::Date_time date_value = Common::Date_time::from_string("2021-03-04T05:06:07.125");

void insert_ours(Database& db)
{
  auto transaction = db.create_transaction();
  transaction->start();
  auto insert = db.create_database_command_();
  insert->set_table_to_write("t");
  insert->set_fields_to_write({"a", "b", "c", "d", "e"});
  insert->prepare(Database_command::Type::insert, nullptr);
  for (int i = 0; i < row_count; ++i) {
    insert->bind(1, i);
    insert->bind(2, static_cast<long long>(i) << 20);
    insert->bind(3, i * 0.5);
    insert->bind(4, text_value);
    insert->bind(5, date_value, true);
    insert->execute();
    insert->reset();
  }
  insert.reset();
  transaction->commit();
}

void insert_bare(sqlite3* db)
{
  exec(db, "begin");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "insert into t (a, b, c, d, e) values (?, ?, ?, ?, ?)", -1, &statement,
                     nullptr);
  for (int i = 0; i < row_count; ++i) {
    sqlite3_bind_int(statement, 1, i);
    sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(i) << 20);
    sqlite3_bind_double(statement, 3, i * 0.5);
    sqlite3_bind_text(statement, 4, text_value.data(), static_cast<int>(text_value.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_double(statement, 5, date_value.to_julian_date());
    if (sqlite3_step(statement) != SQLITE_DONE)
      std::abort();
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  exec(db, "commit");
}

void BM_command_insert_ours(benchmark::State& state)
{
  Command_bench_file file;
  for (auto _ : state) {
    insert_ours(file.db());
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_insert_ours)->Unit(benchmark::kMillisecond);

void BM_command_insert_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  for (auto _ : state) {
    insert_bare(file.handle());
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_insert_bare_sqlite)->Unit(benchmark::kMillisecond);

void BM_command_read_ours(benchmark::State& state)
{
  Command_bench_file file;
  insert_bare(file.handle());
  for (auto _ : state) {
    auto read = file.db().create_database_command_();
    read->set_sql("select a, b, c, d, e from t");
    read->prepare(Database_command::Type::query, nullptr);
    double sum = 0;
    while (read->next()) {
      sum += read->get_as_int32(0) + static_cast<double>(read->get_as_int64(1)) +
             read->get_as_float64(2) + static_cast<double>(read->get_as_text(3).size()) +
             static_cast<double>(read->get_as_time(4).to_unix_milliseconds());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_read_ours)->Unit(benchmark::kMillisecond);

void BM_command_read_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  insert_bare(file.handle());
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(file.handle(), "select a, b, c, d, e from t", -1, &statement, nullptr);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
      const std::string d(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 3)));
      sum += sqlite3_column_int(statement, 0) +
             static_cast<double>(sqlite3_column_int64(statement, 1)) +
             sqlite3_column_double(statement, 2) + static_cast<double>(d.size()) +
             static_cast<double>(
                 Common::Date_time::from_julian_date(sqlite3_column_double(statement, 4))
                     .to_unix_milliseconds());
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_read_bare_sqlite)->Unit(benchmark::kMillisecond);

void BM_command_geopackage_polygons_ours(benchmark::State& state)
{
  Command_bench_file file;
  const auto polygon = Geometry::Operator_import_from_WKT::local()->execute(
      0, Geometry::Geometry::enum_unknown,
      "POLYGON ((0 0, 0 10, 5 12, 10 10, 10 0, 6 -2, 0 0), (2 2, 3 2, 3 3, 2 2))", nullptr);
  const auto spatial_ref = Spatial_ref::initialize(Geometry::Spatial_reference::create(4326));
  for (auto _ : state) {
    auto transaction = file.db().create_transaction();
    transaction->start();
    auto insert = file.db().create_database_command_();
    insert->set_table_to_write("t");
    insert->set_fields_to_write({"g"});
    insert->set_geometry_storage(Geometry_storage::geopackage);
    insert->set_spatial_ref(spatial_ref);
    insert->prepare(Database_command::Type::insert, nullptr);
    for (int i = 0; i < row_count; ++i) {
      insert->bind_geometry(1, polygon, false);
      insert->execute();
      insert->reset();
    }
    insert.reset();
    transaction->commit();
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_geopackage_polygons_ours)->Unit(benchmark::kMillisecond);

} // namespace
