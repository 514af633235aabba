// Spatial indexes of a GeoPackage of 1,000,000 points: building the index
// with CreateSpatialIndex, and a window of 1 % of the points asked through
// the index query table beside the same question as a plain R*Tree join, and
// CheckGpkgGeometry over every point.
#include "blob_rows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int side = 1000; // points on a side x side grid
const char* const path = "/tmp/gavlin_bench_spatial_index.gpkg";

void exec(sqlite3* db, const char* sql)
{
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, message != nullptr ? message : "?");
    std::abort();
  }
}

void put(std::vector<std::uint8_t>& b, double v)
{
  std::uint8_t bytes[8];
  std::memcpy(bytes, &v, 8);
  b.insert(b.end(), bytes, bytes + 8);
}

// A little-endian GeoPackage point of spatial reference 4326, no envelope.
std::vector<std::uint8_t> point(double x, double y)
{
  std::vector<std::uint8_t> b = {0x47, 0x50, 0, 0x01, 0xE6, 0x10, 0, 0, 1, 1, 0, 0, 0};
  b.reserve(b.size() + 16);
  put(b, x);
  put(b, y);
  return b;
}

// A GeoPackage linestring from corner to corner of a window.
std::vector<std::uint8_t> window(double x0, double y0, double x1, double y1)
{
  std::vector<std::uint8_t> b = {0x47, 0x50, 0, 0x01, 0xE6, 0x10, 0, 0, 1, 2, 0, 0, 0, 2, 0, 0, 0};
  put(b, x0);
  put(b, y0);
  put(b, x1);
  put(b, y1);
  return b;
}

// The file, made once per run: a feature table of grid points.
void make_file()
{
  static bool made = false;
  if (made)
    return;
  made = true;
  std::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  exec(db, "PRAGMA journal_mode = OFF; SELECT CreateGpkgTables();"
           "CREATE TABLE pts (fid INTEGER PRIMARY KEY);"
           "SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'POINT'); BEGIN");
  spatial_sql_bench::insert_blobs(db, "INSERT INTO pts (geom) VALUES (?)", side * side,
                                  [](int i) { return point((i % side) * 0.1, (i / side) * 0.1); });
  exec(db, "COMMIT");
  sqlite3_close(db);
}

void BM_create_spatial_index_over_geopackage_points(benchmark::State& state)
{
  make_file();
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  exec(db, "PRAGMA journal_mode = OFF");
  // A window benchmark run before this one leaves its index behind.
  exec(db, "SELECT DropSpatialIndex('main', 'pts', 'geom')");
  for (auto _ : state) {
    exec(db, "SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')");
    state.PauseTiming();
    exec(db, "SELECT DropSpatialIndex('main', 'pts', 'geom')");
    state.ResumeTiming();
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * side * side);
}

// Counts the points of a 1 % window (100 x 100 of the grid) with a
// statement whose one parameter is the window shape or nothing.
void count_window(benchmark::State& state, const char* sql, bool shape_parameter)
{
  make_file();
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  exec(db, "PRAGMA journal_mode = OFF");
  sqlite3_stmt* has_index = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'rtree_pts_geom'", -1,
                     &has_index, nullptr);
  sqlite3_step(has_index);
  if (sqlite3_column_int(has_index, 0) == 0)
    exec(db, "SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')");
  sqlite3_finalize(has_index);
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK)
    std::abort();
  const std::vector<std::uint8_t> shape = window(30.0, 40.0, 39.95, 49.95);
  std::int64_t found = 0;
  for (auto _ : state) {
    if (shape_parameter)
      sqlite3_bind_blob(query, 1, shape.data(), int(shape.size()), SQLITE_STATIC);
    if (sqlite3_step(query) != SQLITE_ROW)
      std::abort();
    found = sqlite3_column_int64(query, 0);
    sqlite3_reset(query);
  }
  if (found != 100 * 100)
    state.SkipWithError("wrong count");
  sqlite3_finalize(query);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * found);
}

void BM_window_through_index_query_table(benchmark::State& state)
{
  count_window(
      state,
      "SELECT count(*) FROM pts WHERE fid IN (SELECT rowid FROM st_gpvtspindex_interface WHERE "
      "filter_shape = ? AND f_geometry_column = 'geom' AND f_table_name = 'pts')",
      true);
}

void BM_window_through_rtree_join(benchmark::State& state)
{
  count_window(
      state,
      "SELECT count(*) FROM pts JOIN rtree_pts_geom r ON pts.fid = r.id WHERE r.minx <= 39.95 AND "
      "r.maxx >= 30.0 AND r.miny <= 49.95 AND r.maxy >= 40.0",
      false);
}

// Checks every stored geometry with CheckGpkgGeometry.
void BM_check_gpkg_geometry_over_points(benchmark::State& state)
{
  make_file();
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pts WHERE CheckGpkgGeometry(geom) IS NULL", -1,
                         &query, nullptr) != SQLITE_OK)
    std::abort();
  std::int64_t usable = 0;
  for (auto _ : state) {
    if (sqlite3_step(query) != SQLITE_ROW)
      std::abort();
    usable = sqlite3_column_int64(query, 0);
    sqlite3_reset(query);
  }
  if (usable != side * side)
    state.SkipWithError("wrong count");
  sqlite3_finalize(query);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * usable);
}

// Loading 100,000 points into a new GeoPackage in memory with its spatial
// index, the tables made in the loading transaction itself or committed
// before it. Either way every indexed row's functions ask whether the
// tables are still there: the connection has not yet run one of them
// outside a transaction, where it would see them committed.
void load_points(benchmark::State& state, bool in_creating_transaction)
{
  constexpr int points = 100000;
  const char* const schema =
      "SELECT CreateGpkgTables(); CREATE TABLE pts (fid INTEGER PRIMARY KEY);"
      "SELECT AddGeometryColumn('main', 'pts', 'geom', 4326, 'POINT');"
      "SELECT CreateSpatialIndex('main', 'pts', 'geom', 'rtreexy')";
  std::vector<std::vector<std::uint8_t>> blobs;
  for (int i = 0; i < points; ++i)
    blobs.push_back(point((i % side) * 0.1, (i / side) * 0.1));
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    if (!in_creating_transaction)
      exec(db, schema);
    state.ResumeTiming();
    exec(db, "BEGIN");
    if (in_creating_transaction)
      exec(db, schema);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pts (geom) VALUES (?)", -1, &insert, nullptr);
    for (const std::vector<std::uint8_t>& blob : blobs) {
      sqlite3_bind_blob(insert, 1, blob.data(), int(blob.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE)
        std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_geopackage_load_in_creating_transaction(benchmark::State& state)
{
  load_points(state, true);
}
BENCHMARK(BM_geopackage_load_in_creating_transaction)->Unit(benchmark::kMillisecond);

void BM_geopackage_load_after_committed_tables(benchmark::State& state)
{
  load_points(state, false);
}
BENCHMARK(BM_geopackage_load_after_committed_tables)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(BM_check_gpkg_geometry_over_points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_create_spatial_index_over_geopackage_points)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_window_through_index_query_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_window_through_rtree_join)->Unit(benchmark::kMillisecond);
