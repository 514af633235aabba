// A local table's feature query of 100,000 point wells with five
// attributes, iterated to the end, beside GDAL's SQLite driver reading the
// same table with OGR_L_GetNextFeature; and 10,000 wells added to a local
// table beside GDAL inserting the same wells into a GeoPackage in one
// transaction, each timed until its file is closed.
//
// Run: taskset -c 9 build/release/bench/qt_api/gdb_table_bench --benchmark_repetitions=5
//        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "gdal_c_api.h"
#include "local_wells_file.h"

#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Gavlin;

using local_wells::well_count;
using local_wells::wells_file;
constexpr int added_count = 10000;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "gdb_table_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The i-th of the added wells, as both sides write it.
struct Added_well {
  QString name;
  int kind;
  double depth;
  int status;
  QDate drilled;
  double x;
  double y;
};
Added_well added_well(int i)
{
  return {QString("added %1").arg(i), 1 + i % 3, 5 + (i % 400) * 0.5, 1 + i % 2,
          QDate(2020, 1, 1).addDays(i % 1000), -170.0 + i % 340, -60.0 + i / 340 % 120};
}

void BM_local_query_features_iterated(benchmark::State& state)
{
  application();
  Geodatabase geodatabase(QString::fromStdString(wells_file()));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
  if (table == nullptr) {
    state.SkipWithError("the wells table did not open");
    return;
  }
  long long seen = 0;
  double depth = 0;
  QObject::connect(table, &FeatureTable::queryFeaturesComplete, [&](FeatureResult* result) {
    std::unique_ptr<FeatureResult> owned(result);
    auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
    while (features->hasNext()) {
      std::unique_ptr<Feature> feature(features->next());
      depth += feature->attributeValue("Depth").toDouble() + Point(feature->geometry()).x();
      ++seen;
    }
  });
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  for (auto _ : state)
    table->queryFeaturesAndWait(every);
  benchmark::DoNotOptimize(depth);
  if (seen != state.iterations() * well_count)
    state.SkipWithError("the query did not reach every well");
  state.SetItemsProcessed(seen);
}
BENCHMARK(BM_local_query_features_iterated)->Unit(benchmark::kMillisecond);

// A fresh table for each round: a copy of a file without wells.
std::string empty_copy(const std::string& name)
{
  const std::string empty = local_wells::make_file(local_wells::bench_folder() + "/wells_empty.geodatabase", 0);
  const std::string copy = local_wells::bench_folder() + "/" + name;
  std::filesystem::copy_file(empty, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

void BM_local_add_features(benchmark::State& state)
{
  application();
  const SpatialReference wgs84(4326);
  for (auto _ : state) {
    state.PauseTiming();
    auto geodatabase = std::make_unique<Geodatabase>(QString::fromStdString(empty_copy("wells_added.geodatabase")));
    GeodatabaseFeatureTable* table = geodatabase->geodatabaseFeatureTableByLayerId(0);
    // The features are made inside the timing, as GDAL's side makes its own;
    // the table keeps those it adds and releases them when it goes.
    state.ResumeTiming();
    QList<Feature*> features;
    for (int i = 0; i < added_count; ++i) {
      const Added_well well = added_well(i);
      features.append(new GeodatabaseFeature({{"Name", well.name},
                                              {"Kind", well.kind},
                                              {"Depth", well.depth},
                                              {"Status", well.status},
                                              {"Drilled", QDateTime(well.drilled, QTime(0, 0), Qt::UTC)}},
                                             table, Point(well.x, well.y, wgs84)));
    }
    const QList<qint64> ids = table->addFeatures(features);
    // Closed inside the timing, as GDAL's side is (its driver builds the
    // spatial index at close): the file is complete only then.
    geodatabase.reset();
    if (ids.size() != added_count || ids.contains(-1))
      state.SkipWithError("a well was not added");
  }
  state.SetItemsProcessed(state.iterations() * added_count);
}
BENCHMARK(BM_local_add_features)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
void BM_gdal_sqlite_features_iterated(benchmark::State& state)
{
  OGRLayerH layer = nullptr;
  GDALDatasetH dataset = local_wells::open_wells_with_gdal(layer);
  if (dataset == nullptr) {
    state.SkipWithError("GDAL cannot open the wells table");
    return;
  }
  // The five attributes by their place in the table.
  const int name = 1, kind = 2, depth = 3, status = 4, drilled = 5;
  long long seen = 0;
  double sum = 0;
  for (auto _ : state) {
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      benchmark::DoNotOptimize(OGR_F_GetFieldAsString(feature, name));
      sum += OGR_F_GetFieldAsInteger(feature, kind) + OGR_F_GetFieldAsDouble(feature, depth) +
             OGR_F_GetFieldAsInteger(feature, status) + OGR_F_GetFieldAsDouble(feature, drilled);
      OGR_F_Destroy(feature);
      ++seen;
    }
  }
  benchmark::DoNotOptimize(sum);
  GDALClose(dataset);
  restore_spatial_sql_extension();
  state.SetItemsProcessed(seen);
}
BENCHMARK(BM_gdal_sqlite_features_iterated)->Unit(benchmark::kMillisecond);

void BM_gdal_geopackage_insert(benchmark::State& state)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  const std::string path = local_wells::bench_folder() + "/wells_added.gpkg";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, 0, nullptr);
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "wells", wgs84, wkb_point, nullptr);
    OSRDestroySpatialReference(wgs84);
    const std::pair<const char*, int> columns[] = {
        {"Name", oft_string}, {"Kind", oft_integer}, {"Depth", oft_real}, {"Status", oft_integer},
        {"Drilled", oft_date_time}};
    for (const auto& column : columns) {
      OGRFieldDefnH field = OGR_Fld_Create(column.first, column.second);
      OGR_L_CreateField(layer, field, 1);
      OGR_Fld_Destroy(field);
    }
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    state.ResumeTiming();
    GDALDatasetStartTransaction(dataset, 0);
    int failed = 0;
    for (int i = 0; i < added_count; ++i) {
      const Added_well well = added_well(i);
      OGRFeatureH feature = OGR_F_Create(definition);
      OGR_F_SetFieldString(feature, 0, well.name.toUtf8().constData());
      OGR_F_SetFieldInteger(feature, 1, well.kind);
      OGR_F_SetFieldDouble(feature, 2, well.depth);
      OGR_F_SetFieldInteger(feature, 3, well.status);
      OGR_F_SetFieldDateTime(feature, 4, well.drilled.year(), well.drilled.month(), well.drilled.day(), 0, 0, 0, 100);
      OGRGeometryH point = OGR_G_CreateGeometry(wkb_point);
      OGR_G_SetPoint_2D(point, 0, well.x, well.y);
      OGR_F_SetGeometryDirectly(feature, point);
      failed += OGR_L_CreateFeature(layer, feature) != 0;
      OGR_F_Destroy(feature);
    }
    GDALDatasetCommitTransaction(dataset);
    // The driver builds the layer's spatial index when the dataset closes,
    // where ours keeps it row by row, so the close is timed.
    GDALClose(dataset);
    if (failed)
      state.SkipWithError("GDAL did not insert every well");
  }
  restore_spatial_sql_extension();
  state.SetItemsProcessed(state.iterations() * added_count);
}
BENCHMARK(BM_gdal_geopackage_insert)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
