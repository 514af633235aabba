// The feature cache's imports and edits beside GDAL writing the same rows
// into a GeoPackage: a 10,000-feature service page imported against GDAL
// translating the page file, 10,000 single-row inserts (one transaction
// each) against GDAL's GeoPackage driver doing the same, and the cost of
// three data-changed listeners over none.
#include "map_renderer/feature_cache.h"

#include "geodatabase/catalog_database.h"

#include "geometry/point.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include "spatial_sql/entry.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(GAVLIN_BENCH_HAVE_GDAL)
// GDAL's stable C API, declared as it documents it (no development headers
// on the machine).
extern "C" {
// Each benchmark prepares a fresh file with the clock paused, times only the row work, and reports
// rows as items so that the rates compare directly. The two import benchmarks read the same
// generated page, once from memory and once from a file, while the two insert benchmarks build
// equal rows from the loop counter. The cache side goes through new_cache and close_cache, which
// keep one iteration's database from reaching into the next. The GDAL half is built only when its
// macro is defined.
typedef void* GDALDatasetH;
typedef void* GDALDriverH;
typedef void* OGRLayerH;
typedef void* OGRFeatureH;
typedef void* OGRFeatureDefnH;
typedef void* OGRFieldDefnH;
typedef void* OGRGeometryH;
typedef void* OGRSpatialReferenceH;
typedef struct GDALVectorTranslateOptions GDALVectorTranslateOptions;
// With C linkage the signatures are not part of the symbol names, so a declaration that differs
// from the library still links and fails only when called.
void GDALAllRegister(void);
GDALDriverH GDALGetDriverByName(const char* name);
// Enum parameters of the library, such as type, are written as int here.
GDALDatasetH GDALCreate(GDALDriverH driver, const char* name, int x, int y, int bands, int type,
                        char** options);
void GDALClose(GDALDatasetH dataset);
GDALDatasetH GDALOpenEx(const char* filename, unsigned int flags, const char* const* drivers,
                        const char* const* options, const char* const* siblings);
GDALVectorTranslateOptions* GDALVectorTranslateOptionsNew(char** argv, void* binary_options);
void GDALVectorTranslateOptionsFree(GDALVectorTranslateOptions* options);
GDALDatasetH GDALVectorTranslate(const char* dest, GDALDatasetH dest_dataset, int count,
                                 GDALDatasetH* sources, const GDALVectorTranslateOptions* options,
                                 int* usage_error);
OGRSpatialReferenceH OSRNewSpatialReference(const char* wkt);
int OSRImportFromEPSG(OGRSpatialReferenceH sr, int code);
void OSRRelease(OGRSpatialReferenceH sr);
OGRLayerH GDALDatasetCreateLayer(GDALDatasetH dataset, const char* name, OGRSpatialReferenceH sr,
                                 int type, char** options);
OGRFieldDefnH OGR_Fld_Create(const char* name, int type);
void OGR_Fld_Destroy(OGRFieldDefnH field);
int OGR_L_CreateField(OGRLayerH layer, OGRFieldDefnH field, int approx);
OGRFeatureDefnH OGR_L_GetLayerDefn(OGRLayerH layer);
OGRFeatureH OGR_F_Create(OGRFeatureDefnH definition);
void OGR_F_Destroy(OGRFeatureH feature);
void OGR_F_SetFieldString(OGRFeatureH feature, int field, const char* value);
void OGR_F_SetFieldDouble(OGRFeatureH feature, int field, double value);
OGRGeometryH OGR_G_CreateGeometry(int type);
void OGR_G_SetPoint_2D(OGRGeometryH geometry, int index, double x, double y);
int OGR_F_SetGeometryDirectly(OGRFeatureH feature, OGRGeometryH geometry);
int OGR_L_CreateFeature(OGRLayerH layer, OGRFeatureH feature);
int OGR_L_StartTransaction(OGRLayerH layer);
int OGR_L_CommitTransaction(OGRLayerH layer);
}
#endif

namespace {

using namespace Wexo_ostrel;
using Wexo_ostrel::Map_renderer::Feature_cache;
namespace gdb = Wexo_ostrel::Geodatabase;

constexpr int k_rows = 10000;

// The geometry column is not among the listed fields, although the insert benchmark fills it under
// the name SHAPE.
const char* const k_layer =
    "{\"id\":0,\"name\":\"Wells\",\"type\":\"Feature "
    "Layer\",\"geometryType\":\"wexoGeometryPoint\","
    "\"objectIdField\":\"OBJECTID\",\"extent\":{\"spatialReference\":{\"wkid\":4326}},\"fields\":["
    "{\"name\":\"OBJECTID\",\"type\":\"wexoFieldTypeOID\",\"alias\":\"OBJECTID\"},"
    "{\"name\":\"Name\",\"type\":\"wexoFieldTypeString\",\"alias\":\"Name\",\"length\":40,"
    "\"editable\":true},"
    "{\"name\":\"Depth\",\"type\":\"wexoFieldTypeDouble\",\"alias\":\"Depth\",\"editable\":true}]}";

// The process number keeps runs that overlap from using each other's files.
std::string scratch(const std::string& name)
{
  return (std::filesystem::temp_directory_path() /
          ("fc_bench_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// One page of points in the service's feature JSON, as the services send.
const std::string& page_text()
{
  // Built once, on the first call, and shared by the cache import and the file written for GDAL.
  static const std::string text = [] {
    std::string t = "{\"objectIdFieldName\":\"OBJECTID\",\"fieldAliases\":{\"Name\":\"Name\"},"
                    "\"spatialReference\":{\"wkid\":4326},\"features\":[";
    for (int i = 1; i <= k_rows; ++i) {
      t += (i > 1 ? "," : "");
      // The fractions are appended as text, so they move negative values away from zero: row 1 is
      // "well 1" with depth 1.5 at x -179.25, y -84.5. The insert benchmarks use the same names
      // and depths, but whole coordinates.
      t += "{\"attributes\":{\"OBJECTID\":" + std::to_string(i) + ",\"Name\":\"well " +
           std::to_string(i) + "\",\"Depth\":" + std::to_string(i % 997) +
           ".5},\"geometry\":{\"x\":" + std::to_string(i % 360 - 180) +
           ".25,\"y\":" + std::to_string(i % 170 - 85) + ".5}}";
    }
    return t + "]}";
  }();
  return text;
}

// A fresh file name per cache: a temporary cache's file goes when it
// closes, but its write-ahead-log companions may still be on their way.
std::shared_ptr<Feature_cache> new_cache(const std::string& file)
{
  // GDAL's drivers, when they ran first, took our spatial SQL functions out
  // of SQLite's automatic extensions; adding it again is a no-op otherwise.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
  static int serial = 0;
  // The cache is created after the registration above, because SQLite runs automatic extensions
  // when a connection opens and not on connections already open.
  auto cache = Feature_cache::create(file + std::to_string(++serial), true);
  // The only source added, which is why the benchmarks take element 0.
  cache->insert_feature_source(std::make_shared<Common::JSON_object>(k_layer), 0, nullptr);
  return cache;
}

// Takes the caller's pointer by reference and empties it. The database has to be fetched first,
// since the cache is the way to it, and it is closed after this reference to the cache is gone.
void close_cache(std::shared_ptr<Feature_cache>& cache)
{
  auto db = cache->get_database();
  cache.reset();
  gdb::close(db);
}

void BM_feature_cache_import_rows(benchmark::State& state)
{
  const std::string file = scratch("import.geodatabase");
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = new_cache(file);
    state.ResumeTiming();
    {
      // One transaction spans the whole page. The enclosing block destroys it and the parser while
      // the clock still runs and before the cache is closed.
      Feature_cache::Transaction bulk(cache);
      Common::JSON_parser parser(page_text());
      cache->get_feature_sources()[0]->import_rows(parser, false);
      bulk.commit();
    }
    state.PauseTiming();
    close_cache(cache);
    state.ResumeTiming();
  }
  // Counting rows instead of iterations makes the reported rate rows per second.
  state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_feature_cache_import_rows)->Unit(benchmark::kMillisecond);

// Does next to nothing with a change, so the difference between the runs is the cost of notifying,
// not of the listener's own work.
class Counting_listener : public Feature_cache::Data_source::Data_changed_callback {
public:
  void on_rows_changed_(const Feature_cache::Data_source::Changes& changes,
                        const Geometry::Envelope&) override
  {
    count_ += changes.size();
  }
  std::size_t count_ = 0;
};

// Single-row inserts, one transaction each; the argument is the number of
// listeners.
void BM_feature_cache_insert_rows(benchmark::State& state)
{
  const std::string file = scratch("insert.geodatabase");
  // Held outside the loop so the listeners live through the whole timed part, however the source
  // refers to them.
  std::vector<std::shared_ptr<Counting_listener>> listeners;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = new_cache(file);
    auto source = cache->get_feature_sources()[0];
    // Drops the listeners of the previous iteration, whose cache is already closed, so that
    // exactly the requested number is attached to the new one.
    listeners.clear();
    for (int i = 0; i < state.range(0); ++i) {
      listeners.push_back(std::make_shared<Counting_listener>());
      source->add_data_changed_callback(listeners.back());
    }
    state.ResumeTiming();
    for (int i = 1; i <= k_rows; ++i) {
      // Building the row is timed, just as building the feature is on the GDAL side.
      gdb::Row_values row;
      row["Name"] = "well " + std::to_string(i);
      row["Depth"] = i % 997 + 0.5;
      // The point is converted to a pointer to the geometry base class before it is assigned, so
      // the row value receives the general geometry type rather than the point type.
      row["SHAPE"] = std::shared_ptr<Geometry::Geometry>(
          std::make_shared<Geometry::Point>(i % 360 - 180.0, i % 170 - 85.0));
      // No outer transaction is opened here, unlike in the import, so the inserts are not grouped.
      source->insert_row_(row, false);
    }
    state.PauseTiming();
    // The source is released before the cache, so this function holds nothing of the database when
    // it is closed.
    source.reset();
    close_cache(cache);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}
// Runs twice, without listeners and with three; the argument arrives as state.range(0).
BENCHMARK(BM_feature_cache_insert_rows)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GDAL)
void BM_gdal_translate_page(benchmark::State& state)
{
  GDALAllRegister();
  const std::string page = scratch("page.json");
  // The temporary stream is destroyed at the end of the statement, so the page is flushed and
  // closed before GDAL opens it.
  std::ofstream(page) << page_text();
  const std::string out = scratch("page.gpkg");
  // The options parser takes a list of mutable strings ended by a null pointer, hence arrays
  // instead of literals.
  char format[] = "-f", gpkg[] = "GPKG";
  char* argv[] = {format, gpkg, nullptr};
  // Parsed once and reused by the iterations, so option handling stays out of the timing.
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    // Removes the output of the previous iteration, so each translation creates its file from
    // nothing.
    std::filesystem::remove(out);
    state.ResumeTiming();
    GDALDatasetH source = GDALOpenEx(page.c_str(), 0x04, nullptr, nullptr, nullptr);
    GDALDatasetH result = GDALVectorTranslate(out.c_str(), nullptr, 1, &source, options, nullptr);
    // Closing is part of the timing, because GDAL may hold back writes until the dataset is
    // closed. The result goes before the source it was made from.
    GDALClose(result);
    GDALClose(source);
  }
  GDALVectorTranslateOptionsFree(options);
  std::filesystem::remove(out);
  std::filesystem::remove(page);
  state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_gdal_translate_page)->Unit(benchmark::kMillisecond);

void BM_gdal_insert_rows(benchmark::State& state)
{
  GDALAllRegister();
  const std::string out = scratch("insert.gpkg");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out);
    // Zero width, height and bands ask for a dataset without raster content, to which a vector
    // layer is then added.
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("GPKG"), out.c_str(), 0, 0, 0, 0, nullptr);
    OGRSpatialReferenceH sr = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(sr, 4326);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "Wells", sr, 1 /* point */, nullptr);
    // The layer keeps its own hold on the reference system, so the creator's reference can be
    // released at once.
    OSRRelease(sr);
    // The order of creation fixes the field numbers used below: Name is 0 and Depth is 1. The
    // layer copies each definition, so it is destroyed right after.
    OGRFieldDefnH name = OGR_Fld_Create("Name", 4 /* string */);
    OGR_L_CreateField(layer, name, 1);
    OGR_Fld_Destroy(name);
    OGRFieldDefnH depth = OGR_Fld_Create("Depth", 2 /* real */);
    OGR_L_CreateField(layer, depth, 1);
    OGR_Fld_Destroy(depth);
    state.ResumeTiming();
    for (int i = 1; i <= k_rows; ++i) {
      // Opened and committed inside the loop, so each row pays for its own commit.
      OGR_L_StartTransaction(layer);
      OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      OGR_F_SetFieldString(feature, 0, ("well " + std::to_string(i)).c_str());
      OGR_F_SetFieldDouble(feature, 1, i % 997 + 0.5);
      OGRGeometryH point = OGR_G_CreateGeometry(1);
      OGR_G_SetPoint_2D(point, 0, i % 360 - 180.0, i % 170 - 85.0);
      // Hands the point over to the feature, which frees it when destroyed; it must not be
      // destroyed separately.
      OGR_F_SetGeometryDirectly(feature, point);
      OGR_L_CreateFeature(layer, feature);
      OGR_F_Destroy(feature);
      OGR_L_CommitTransaction(layer);
    }
    state.PauseTiming();
    // Left out of the timing, as closing the cache is in the matching benchmark.
    GDALClose(dataset);
    state.ResumeTiming();
  }
  std::filesystem::remove(out);
  state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_gdal_insert_rows)->Unit(benchmark::kMillisecond);
#endif

} // namespace
