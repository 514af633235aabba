// The spatial SQL layer's hot paths beside what a caller would write by
// hand or use instead: envelope functions over many GeoPackage geometries
// (beside GDAL's GeoPackage driver, which registers functions of the same
// names, running the same SQL on the same file), inserts into a table
// whose triggers keep its spatial index (beside the caller keeping it by
// hand, and beside a trigger in plain SQL that shows SQLite's own cost of
// a row trigger), and row-id draws.
//
//   taskset -c 9 build/release/bench/spatial_sql/bench_spatial_sql
//     --benchmark_filter=envelope_functions --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (--benchmark_filter=indexed_inserts for the three ways of keeping the index)
#include "blob_rows.h"
#include "gdal_c_api.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int rows = 1000000;

void exec(sqlite3* db, const char* sql)
{
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
}

sqlite3* open_memory()
{
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return db;
}

// A little-endian GeoPackage point with an envelope.
std::vector<std::uint8_t> geopackage_point(double x, double y)
{
  std::vector<std::uint8_t> b = {0x47, 0x50, 0, 0x03, 0xE6, 0x10, 0, 0};
  auto put = [&b](double v) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);
    b.insert(b.end(), bytes, bytes + 8);
  };
  put(x), put(x), put(y), put(y);
  const std::uint8_t header[] = {1, 1, 0, 0, 0};
  b.insert(b.end(), header, header + 5);
  put(x), put(y);
  return b;
}

// A compressed point blob of spatial reference 1.
std::vector<std::uint8_t> compressed_point(int x, int y)
{
  std::vector<std::uint8_t> b = {100, 1, 0, 0, 1, 0, 0, 0, 4, 1};
  std::vector<std::uint8_t> coordinates;
  auto put = [&coordinates](std::int64_t v) {
    std::uint64_t m = v < 0 ? std::uint64_t(-v) : std::uint64_t(v);
    std::uint8_t first = std::uint8_t((m & 0x3F) | (v < 0 ? 0x40 : 0));
    m >>= 6;
    coordinates.push_back(std::uint8_t(first | (m ? 0x80 : 0)));
    while (m) {
      std::uint8_t next = std::uint8_t(m & 0x7F);
      m >>= 7;
      coordinates.push_back(std::uint8_t(next | (m ? 0x80 : 0)));
    }
  };
  put(x), put(y);
  b.push_back(std::uint8_t(coordinates.size()));
  b.resize(b.size() + 7, 0);
  b.insert(b.end(), coordinates.begin(), coordinates.end());
  return b;
}

constexpr char envelope_sql[] = "SELECT sum(ST_MinX(geom)), sum(ST_IsEmpty(geom)) FROM g";

// A GeoPackage of 1,000,000 points (every tenth one empty) in table g,
// with the tables a GeoPackage reader requires; written once per run with
// plain SQLite so that both sides read the same file.
const std::string& geopackage_file()
{
  static const std::string path = [] {
    const std::string file =
        "/tmp/gavlin_bench_spatial_sql_" + std::to_string(::getpid()) + ".gpkg";
    std::remove(file.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db,
         "PRAGMA application_id = 1196444487; PRAGMA user_version = 10300; PRAGMA journal_mode = "
         "OFF;"
         "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, "
         "organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT "
         "NOT NULL, "
         "description TEXT);"
         "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84', 4326, 'EPSG', 4326, "
         "'GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]', NULL);"
         "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT "
         "NULL, "
         "identifier TEXT UNIQUE, description TEXT DEFAULT '', last_change DATETIME NOT NULL "
         "DEFAULT "
         "(strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y "
         "DOUBLE, "
         "srs_id INTEGER);"
         "INSERT INTO gpkg_contents (table_name, data_type, identifier, srs_id) VALUES "
         "('g', 'features', 'g', 4326);"
         "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
         "geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT "
         "NOT NULL, "
         "CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name));"
         "INSERT INTO gpkg_geometry_columns VALUES ('g', 'geom', 'POINT', 4326, 0, 0);"
         "CREATE TABLE g (fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, geom POINT); BEGIN");
    // An empty point: NaN coordinates, no envelope, flags bit 4.
    std::vector<std::uint8_t> empty = {0x47, 0x50, 0, 0x11, 0xE6, 0x10, 0, 0, 1, 1, 0, 0, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uint8_t nan_bytes[8];
    std::memcpy(nan_bytes, &nan, 8);
    empty.insert(empty.end(), nan_bytes, nan_bytes + 8);
    empty.insert(empty.end(), nan_bytes, nan_bytes + 8);
    spatial_sql_bench::insert_blobs(db, "INSERT INTO g (geom) VALUES (?)", rows, [&empty](int i) {
      return i % 10 == 9 ? empty : geopackage_point(i * 0.5, -i * 0.25);
    });
    exec(db, "COMMIT");
    sqlite3_close(db);
    return file;
  }();
  // Made after the path, so gone before it: the file goes at exit.
  static const struct Remove_at_exit {
    std::string file;
    ~Remove_at_exit() { std::remove(file.c_str()); }
  } remove_at_exit{path};
  return path;
}

void BM_envelope_functions_over_geopackage_rows(benchmark::State& state)
{
  sqlite3* db = nullptr;
  // The GeoPackage kind is detected when a connection opens.
  sqlite3_open(geopackage_file().c_str(), &db);
  double sum = 0;
  for (auto _ : state) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, envelope_sql, -1, &query, nullptr);
    if (sqlite3_step(query) != SQLITE_ROW)
      std::abort();
    sum = sqlite3_column_double(query, 0);
    benchmark::DoNotOptimize(sqlite3_column_int64(query, 1));
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  state.counters["sum"] = sum;
  state.SetItemsProcessed(state.iterations() * rows);
}

#ifdef GAVLIN_BENCH_HAVE_GDAL
void BM_envelope_functions_over_geopackage_rows_gdal(benchmark::State& state)
{
  const std::string& path = geopackage_file();
  // GDAL's connection gets only GDAL's functions.
  sqlite3_cancel_auto_extension(
      reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
  GDALAllRegister();
  const char* const drivers[] = {"GPKG", nullptr};
  GDALDatasetH dataset = GDALOpenEx(path.c_str(), gdal_of_vector, drivers, nullptr, nullptr);
  if (dataset == nullptr) {
    restore_spatial_sql_extension();
    state.SkipWithError("GDAL could not open the GeoPackage");
    return;
  }
  double sum = 0;
  for (auto _ : state) {
    OGRLayerH result = GDALDatasetExecuteSQL(dataset, envelope_sql, nullptr, nullptr);
    OGRFeatureH feature = result ? OGR_L_GetNextFeature(result) : nullptr;
    if (feature == nullptr)
      std::abort();
    sum = OGR_F_GetFieldAsDouble(feature, 0);
    benchmark::DoNotOptimize(OGR_F_GetFieldAsInteger(feature, 1));
    OGR_F_Destroy(feature);
    GDALDatasetReleaseResultSet(dataset, result);
  }
  GDALClose(dataset);
  restore_spatial_sql_extension();
  state.counters["sum"] = sum;
  state.SetItemsProcessed(state.iterations() * rows);
}
#endif

// How the spatial index of table t is kept: by the layer's insert trigger,
// by the caller inserting each box itself, or by a trigger whose body is
// plain SQL with no function of the layer. The last is no choice a caller
// has for a compressed blob (plain SQL cannot read its envelope; the box
// here comes from the row id), but it shows what SQLite charges any row
// trigger that writes an R*Tree: the statement savepoint each insert then
// opens, with its journal of the pages the row touches, and the R*Tree's
// node handle that every savepoint closes.
enum class Index_upkeep { layer_trigger, by_hand, sql_trigger };

void prepare_indexed_table(sqlite3* db, Index_upkeep upkeep)
{
  exec(db, "CREATE TABLE st_spatial_reference_systems (srid INTEGER PRIMARY KEY, falsex REAL, "
           "falsey REAL, "
           "xyunits REAL, falsez REAL, zunits REAL, falsem REAL, munits REAL, object_flags "
           "INTEGER, srtext TEXT);"
           "INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, '');"
           "CREATE TABLE t (id INTEGER PRIMARY KEY, shape BLOB);"
           "CREATE VIRTUAL TABLE st_spindex__t_shape USING rtree(pkid, minx, maxx, miny, maxy)");
  if (upkeep == Index_upkeep::layer_trigger)
    exec(db, "CREATE TRIGGER st_insert_trigger_t_shape AFTER INSERT ON t FOR EACH ROW BEGIN "
             "SELECT InsertIndexEntry('st_spindex__t_shape', NEW.shape, NEW._ROWID_, 2); END");
  else if (upkeep == Index_upkeep::sql_trigger)
    exec(
        db,
        "CREATE TRIGGER st_insert_trigger_t_shape AFTER INSERT ON t FOR EACH ROW BEGIN "
        "INSERT INTO st_spindex__t_shape VALUES (NEW.id, (NEW.id - 1) % 5000, (NEW.id - 1) % 5000, "
        "(NEW.id - 1) / 5000, (NEW.id - 1) / 5000); END");
}

// One transaction of inserts of points on a 5000-wide grid, row i + 1 at
// (i % 5000, i / 5000); by hand, each row's box follows its row.
void run_indexed_inserts(benchmark::State& state, Index_upkeep upkeep)
{
  double boxes = 0, corner_sum = 0;
  for (auto _ : state) {
    sqlite3* db = open_memory();
    prepare_indexed_table(db, upkeep);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* box = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (id, shape) VALUES (?, ?)", -1, &insert, nullptr);
    if (upkeep == Index_upkeep::by_hand)
      sqlite3_prepare_v2(db, "INSERT INTO st_spindex__t_shape VALUES (?, ?, ?, ?, ?)", -1, &box,
                         nullptr);
    exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i) {
      const std::vector<std::uint8_t> blob = compressed_point(i % 5000, i / 5000);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE)
        std::abort();
      sqlite3_reset(insert);
      if (box == nullptr)
        continue;
      const double x = i % 5000, y = i / 5000;
      sqlite3_bind_int(box, 1, i + 1);
      sqlite3_bind_double(box, 2, x);
      sqlite3_bind_double(box, 3, x);
      sqlite3_bind_double(box, 4, y);
      sqlite3_bind_double(box, 5, y);
      if (sqlite3_step(box) != SQLITE_DONE)
        std::abort();
      sqlite3_reset(box);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_finalize(box);
    // Every way must have built the same index.
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*), sum(minx + maxx + miny + maxy) FROM st_spindex__t_shape",
                       -1, &check, nullptr);
    if (sqlite3_step(check) != SQLITE_ROW)
      std::abort();
    boxes = sqlite3_column_double(check, 0);
    corner_sum = sqlite3_column_double(check, 1);
    sqlite3_finalize(check);
    sqlite3_close(db);
  }
  state.counters["boxes"] = boxes;
  state.counters["corner_sum"] = corner_sum;
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_indexed_inserts_through_triggers(benchmark::State& state)
{
  run_indexed_inserts(state, Index_upkeep::layer_trigger);
}

void BM_indexed_inserts_by_hand(benchmark::State& state)
{
  run_indexed_inserts(state, Index_upkeep::by_hand);
}

void BM_indexed_inserts_through_sql_trigger(benchmark::State& state)
{
  run_indexed_inserts(state, Index_upkeep::sql_trigger);
}

void prepare_generators(sqlite3* db)
{
  exec(db, "CREATE TABLE GDB_TableRegistry (registration_id INTEGER PRIMARY KEY, table_name TEXT);"
           "CREATE TABLE GDB_RowidGenerators (registration_id INTEGER, base_id INTEGER, num_ids "
           "INTEGER, "
           "last_id INTEGER);"
           "INSERT INTO GDB_TableRegistry VALUES (1, 'Parcels');"
           "INSERT INTO GDB_RowidGenerators VALUES (1, 1, -1, NULL)");
}

void BM_next_rowid_draws(benchmark::State& state)
{
  for (auto _ : state) {
    sqlite3* db = open_memory();
    prepare_generators(db);
    sqlite3_stmt* draw = nullptr;
    sqlite3_prepare_v2(db, "SELECT Next_RowID('Parcels')", -1, &draw, nullptr);
    exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i) {
      sqlite3_step(draw);
      benchmark::DoNotOptimize(sqlite3_column_int64(draw, 0));
      sqlite3_reset(draw);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(draw);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_rowid_draws_by_hand(benchmark::State& state)
{
  for (auto _ : state) {
    sqlite3* db = open_memory();
    prepare_generators(db);
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT r._rowid_, r.base_id, r.num_ids FROM GDB_RowidGenerators r JOIN GDB_TableRegistry "
        "t "
        "ON r.registration_id = t.registration_id WHERE t.table_name = ? COLLATE nocase "
        "ORDER BY r.num_ids DESC LIMIT 1",
        -1, &select, nullptr);
    sqlite3_prepare_v2(
        db,
        "UPDATE GDB_RowidGenerators SET last_id = base_id, base_id = base_id + 1 WHERE _rowid_ = ?",
        -1, &update, nullptr);
    exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i) {
      sqlite3_bind_text(select, 1, "Parcels", -1, SQLITE_STATIC);
      sqlite3_step(select);
      const sqlite3_int64 row = sqlite3_column_int64(select, 0);
      benchmark::DoNotOptimize(sqlite3_column_int64(select, 1));
      sqlite3_reset(select);
      sqlite3_bind_int64(update, 1, row);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_envelope_functions_over_geopackage_rows)->Unit(benchmark::kMillisecond);
#ifdef GAVLIN_BENCH_HAVE_GDAL
BENCHMARK(BM_envelope_functions_over_geopackage_rows_gdal)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_indexed_inserts_through_triggers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_indexed_inserts_by_hand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_indexed_inserts_through_sql_trigger)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_next_rowid_draws)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_rowid_draws_by_hand)->Unit(benchmark::kMillisecond)->Iterations(1);
