// The command's cost over bare SQLite: 100,000 rows of five typed columns
// inserted in one transaction through a prepared insert command, and read
// back, each beside the bare sqlite3_bind / sqlite3_step loop a caller
// would write instead; and 100,000 polygons written as GeoPackage blobs
// (simplified first), which has no bare peer here; and an envelope query
// (operator 10) over 100,000 polygons through an R-tree, beside the bare
// R-tree query reading the same blobs.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=command --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/sqlite_database.h"

#include "bench_file.h"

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

struct Command_bench_file : geodatabase_bench::Bench_file {
  Command_bench_file()
      : Bench_file("create table GDB_Items(ObjectID integer primary key);"
                   "create table t(oid integer primary key, a int32, b int64, c float64,"
                   " d text, e realdate, g geometryblob)")
  {
  }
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

// 100,000 small squares on a 1000 x 100 grid with their R-tree.
void fill_polygons(Database& db, sqlite3* handle)
{
  exec(handle, "create virtual table rtree_t_g using rtree(id, minx, maxx, miny, maxy)");
  auto transaction = db.create_transaction();
  transaction->start();
  auto insert = db.create_database_command_();
  insert->set_sql("insert into t (oid, g) values (?, ?)");
  insert->set_geometry_storage(Geometry_storage::geopackage);
  insert->set_spatial_ref(Spatial_ref::initialize(Geometry::Spatial_reference::create(4326)));
  insert->prepare(Database_command::Type::insert, nullptr);
  sqlite3_stmt* index = nullptr;
  sqlite3_prepare_v2(handle, "insert into rtree_t_g values (?, ?, ?, ?, ?)", -1, &index, nullptr);
  for (int i = 0; i < row_count; ++i) {
    const double x = (i % 1000) * 0.1 - 50;
    const double y = (i / 1000) * 0.1 - 5;
    const std::string wkt = "POLYGON ((" + std::to_string(x) + " " + std::to_string(y) + ", " +
                            std::to_string(x) + " " + std::to_string(y + 0.05) + ", " +
                            std::to_string(x + 0.05) + " " + std::to_string(y + 0.05) + ", " +
                            std::to_string(x) + " " + std::to_string(y) + "))";
    insert->bind(1, static_cast<long long>(i + 1));
    const Geometry::Envelope e =
        insert->bind_geometry(2,
                              Geometry::Operator_import_from_WKT::local()->execute(
                                  0, Geometry::Geometry::enum_unknown, wkt, nullptr),
                              false);
    insert->execute();
    insert->reset();
    sqlite3_bind_int64(index, 1, i + 1);
    sqlite3_bind_double(index, 2, e.get_xmin());
    sqlite3_bind_double(index, 3, e.get_xmax());
    sqlite3_bind_double(index, 4, e.get_ymin());
    sqlite3_bind_double(index, 5, e.get_ymax());
    sqlite3_step(index);
    sqlite3_reset(index);
  }
  sqlite3_finalize(index);
  insert.reset();
  transaction->commit();
}

constexpr char envelope_query[] =
    "select t.oid, t.g from t join rtree_t_g r on r.id = t.oid where r.maxx >= :xmin and "
    "r.minx <= :xmax and r.maxy >= :ymin and r.miny <= :ymax";

void BM_command_envelope_query_ours(benchmark::State& state)
{
  Command_bench_file file;
  fill_polygons(file.db(), file.handle());
  const auto search = std::make_shared<Geometry::Envelope>(-20, -2, 20, 2);
  const auto spatial_ref = Spatial_ref::initialize(Geometry::Spatial_reference::create(4326));
  std::size_t rows = 0;
  for (auto _ : state) {
    auto query = file.db().create_database_command_();
    query->set_sql(envelope_query);
    query->set_oid_field("oid");
    query->set_geometry_storage(Geometry_storage::geopackage);
    query->set_spatial_ref(spatial_ref);
    query->set_spatial_index("rtree_t_g");
    query->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
    query->set_search_geometry(search, nullptr);
    query->prepare(Database_command::Type::query, nullptr);
    rows = 0;
    while (query->next()) {
      benchmark::DoNotOptimize(query->get_row_id());
      benchmark::DoNotOptimize(query->get_as_bytes(1));
      ++rows;
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_ours)->Unit(benchmark::kMillisecond);

void BM_command_envelope_query_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  fill_polygons(file.db(), file.handle());
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(file.handle(), envelope_query, -1, &statement, nullptr);
    sqlite3_bind_double(statement, 1, -20);
    sqlite3_bind_double(statement, 2, 20);
    sqlite3_bind_double(statement, 3, -2);
    sqlite3_bind_double(statement, 4, 2);
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
      const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 1));
      benchmark::DoNotOptimize(
          std::vector<unsigned char>(blob, blob + sqlite3_column_bytes(statement, 1)));
      ++rows;
    }
    sqlite3_finalize(statement);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_bare_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
