// A 20,000-feature query answer poured into a feature service table's
// cache (one transaction, rows replaced by id) beside GDAL reading the same
// answer in its GeoJSON form and writing it into a GeoPackage in one
// transaction. The table is initialised once against the local service;
// each round empties the cache first, outside the timing.
//
//   taskset -c 9 build/release/bench/qt_api/service_table_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line).
#include "local_service.h"

#include "qt_api/internal/feature_table_impl.h"
#include "geodatabase_feature_service_table_impl.h"

#include "qt_api/geodatabase_feature_service_table.h"

#include "spatial_sql/entry.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(GAVLIN_BENCH_HAVE_GDAL)
// GDAL's stable C API, declared as it documents it (no development headers
// on the machine).
extern "C" {
typedef void* GDALDatasetH;
typedef struct GDALVectorTranslateOptions GDALVectorTranslateOptions;
void GDALAllRegister(void);
void GDALClose(GDALDatasetH dataset);
GDALDatasetH GDALOpenEx(const char* filename, unsigned int flags, const char* const* drivers,
                        const char* const* options, const char* const* siblings);
GDALVectorTranslateOptions* GDALVectorTranslateOptionsNew(char** argv, void* binary_options);
void GDALVectorTranslateOptionsFree(GDALVectorTranslateOptions* options);
GDALDatasetH GDALVectorTranslate(const char* dest, GDALDatasetH dest_dataset, int count,
                                 GDALDatasetH* sources, const GDALVectorTranslateOptions* options,
                                 int* usage_error);
}
#endif

namespace {

using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

constexpr int k_features = 20000;

const char* const k_layer =
    "{\"id\":0,\"name\":\"Parcels\",\"type\":\"Feature "
    "Layer\",\"geometryType\":\"wexoGeometryPoint\","
    "\"capabilities\":\"Query,Editing\",\"objectIdField\":\"OBJECTID\","
    "\"extent\":{\"xmin\":-180,\"ymin\":-90,\"xmax\":180,\"ymax\":90,\"spatialReference\":{"
    "\"wkid\":4326}},"
    "\"fields\":[{\"name\":\"OBJECTID\",\"type\":\"wexoFieldTypeOID\",\"alias\":\"OBJECTID\"},"
    "{\"name\":\"Name\",\"type\":\"wexoFieldTypeString\",\"alias\":\"Name\",\"length\":40},"
    "{\"name\":\"STATUS\",\"type\":\"wexoFieldTypeInteger\",\"alias\":\"STATUS\"},"
    "{\"name\":\"Area\",\"type\":\"wexoFieldTypeDouble\",\"alias\":\"Area\"}]}";

// The query answer in the service's feature JSON, and the same features as
// GeoJSON.
std::string reply_text(bool geojson)
{
  std::string t =
      geojson ? "{\"type\":\"FeatureCollection\",\"features\":["
              : "{\"objectIdFieldName\":\"OBJECTID\",\"geometryType\":\"wexoGeometryPoint\","
                "\"spatialReference\":{\"wkid\":4326},\"features\":[";
  for (int i = 1; i <= k_features; ++i) {
    const std::string x = std::to_string(i % 360 - 180) + ".25";
    const std::string y = std::to_string(i % 170 - 85) + ".5";
    const std::string attributes = "\"OBJECTID\":" + std::to_string(i) + ",\"Name\":\"parcel " +
                                   std::to_string(i) + "\",\"STATUS\":" + std::to_string(i % 3) +
                                   ",\"Area\":" + std::to_string(i % 997) + ".5";
    t += i > 1 ? "," : "";
    if (geojson)
      t += "{\"type\":\"Feature\",\"id\":" + std::to_string(i) + ",\"properties\":{" + attributes +
           "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + x + "," + y + "]}}";
    else
      t += "{\"attributes\":{" + attributes + "},\"geometry\":{\"x\":" + x + ",\"y\":" + y + "}}";
  }
  return t + "]}";
}

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "service_table_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

std::string scratch(const std::string& name)
{
  return (std::filesystem::temp_directory_path() /
          ("st_bench_" + std::to_string(getpid()) + "_" + name))
      .string();
}

void BM_service_table_import_reply(benchmark::State& state)
{
  // GDAL's drivers, when they ran first, took our spatial SQL functions out
  // of SQLite's automatic extensions; adding it again is a no-op otherwise.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
  application();
  Local_service service(false);
  if (!service.start_on_own_thread()) {
    state.SkipWithError("no local service");
    return;
  }
  service.route(QStringLiteral("/Parcels/FeatureServer/0"), Http_response::json(k_layer));
  Gavlin::GeodatabaseFeatureServiceTable table(
      service.url(QStringLiteral("/Parcels/FeatureServer/0")));
  const QString failure = table.initializeAndWait();
  if (!failure.isEmpty()) {
    state.SkipWithError(failure.toStdString().c_str());
    return;
  }
  auto* impl = static_cast<Gavlin::Geodatabase_feature_service_table_impl*>(
      Gavlin::Feature_table_access::impl(table));
  const QString reply = QString::fromStdString(reply_text(false));
  for (auto _ : state) {
    state.PauseTiming();
    impl->data_source()->delete_all_rows(true);
    state.ResumeTiming();
    impl->import_feature_set_(reply);
  }
  if (impl->data_source()->get_row_count() != k_features)
    state.SkipWithError("rows missing");
  state.SetItemsProcessed(state.iterations() * k_features);
  service.stop();
}
BENCHMARK(BM_service_table_import_reply)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GDAL)
void BM_gdal_geojson_to_geopackage(benchmark::State& state)
{
  GDALAllRegister();
  const std::string page = scratch("reply.geojson");
  std::ofstream(page) << reply_text(true);
  const std::string out = scratch("reply.gpkg");
  // One transaction for the whole layer.
  char format[] = "-f", gpkg[] = "GPKG", group[] = "-gt", unlimited[] = "unlimited";
  char* argv[] = {format, gpkg, group, unlimited, nullptr};
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out);
    state.ResumeTiming();
    GDALDatasetH source = GDALOpenEx(page.c_str(), 0x04, nullptr, nullptr, nullptr);
    GDALDatasetH result = GDALVectorTranslate(out.c_str(), nullptr, 1, &source, options, nullptr);
    GDALClose(result);
    GDALClose(source);
  }
  GDALVectorTranslateOptionsFree(options);
  std::filesystem::remove(out);
  std::filesystem::remove(page);
  state.SetItemsProcessed(state.iterations() * k_features);
}
BENCHMARK(BM_gdal_geojson_to_geopackage)->Unit(benchmark::kMillisecond);
#endif

} // namespace
