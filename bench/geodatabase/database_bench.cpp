// Opening a file the thread already holds, beside SQLite opening and
// closing a connection to the same file: the second open of a held file is
// a lookup in the thread's cache and must stay far below a connection's
// cost. Creating a geodatabase (BM_create_geodatabase_ours in
// open_bench.cpp) is set beside GDAL creating an empty GeoPackage.
#include "gdal_c_api.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

std::string held_file()
{
  return "/tmp/database_bench_" + std::to_string(::getpid()) + "_held.geodatabase";
}

void BM_open_held_geodatabase_ours(benchmark::State& state)
{
  const std::string path = held_file();
  std::remove(path.c_str());
  std::shared_ptr<Database> held = create_database(path);
  for (auto _ : state)
    benchmark::DoNotOptimize(open_database(path));
  close(held);
  std::remove(path.c_str());
}
BENCHMARK(BM_open_held_geodatabase_ours);

void BM_open_and_close_sqlite(benchmark::State& state)
{
  const std::string path = held_file();
  std::remove(path.c_str());
  std::shared_ptr<Database> held = create_database(path);
  for (auto _ : state) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    benchmark::DoNotOptimize(handle);
    sqlite3_close(handle);
  }
  close(held);
  std::remove(path.c_str());
}
BENCHMARK(BM_open_and_close_sqlite);

#ifdef GAVLIN_BENCH_HAVE_GDAL
void BM_create_empty_geopackage_gdal(benchmark::State& state)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  const std::string path = "/tmp/database_bench_" + std::to_string(::getpid()) + "_empty.gpkg";
  for (auto _ : state) {
    std::remove(path.c_str());
    GDALClose(GDALCreate(driver, path.c_str(), 0, 0, 0, 0, nullptr));
  }
  std::remove(path.c_str());
  restore_spatial_sql_extension();
}
BENCHMARK(BM_create_empty_geopackage_gdal)->Unit(benchmark::kMillisecond);
#endif

} // namespace
