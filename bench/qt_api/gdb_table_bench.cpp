// A local table's feature query of 100,000 point wells with five
// attributes, iterated to the end, beside GDAL's SQLite driver reading the
// same table with OGR_L_GetNextFeature; and 10,000 wells added to a local
// table beside GDAL inserting the same wells into a GeoPackage in one
// transaction (as GDAL comes, which syncs nothing to the disk, and told to
// sync as SQLite does by itself and a local table does), each timed until
// its file is closed. Beside each, the floor
// the file and the public API leave: SQLite alone stepping the same rows
// while one public feature object per row is made and released; and SQLite
// alone storing the same rows with the table's stored insert, its triggers
// and its GlobalID index, the spatial index boxes written at the end.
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

#include "geodatabase/geometry_convert.h"
#include "geometry/byte_buffer.h"
#include "geometry/operators/operator_vm_shape.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
  return {QString("added %1").arg(i),          1 + i % 3,        5 + (i % 400) * 0.5,  1 + i % 2,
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

// The floor under the feature query: each row stepped by SQLite alone, its
// columns read as the table's types are (the texts copied out, as a
// feature keeps them), and one public feature object made and released for
// it, with nothing put into it; each shape decoded, as a feature must have
// its geometry (GDAL's driver, not knowing the column's format, hands the
// bytes over undecoded).
void BM_local_query_floor_rows_and_feature_objects(benchmark::State& state)
{
  application();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(wells_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("the wells file did not open");
    return;
  }
  // The grid the shapes are stored on, the column's.
  Wexo_ostrel::Geometry::Spatial_reference_precision_descriptor grid;
  {
    const auto cache = Wexo_ostrel::Map_renderer::Feature_cache::open(wells_file(), false);
    for (const auto& field :
         cache->get_feature_sources().at(0)->get_table()->describe().get_fields_())
      if (field.get_type() == Wexo_ostrel::Geodatabase::Value_type::geometry)
        grid = field.get_spatial_ref()->get_precision();
  }
  const auto shapes = Wexo_ostrel::Geometry::Operator_import_from_vm_shape::local();
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM Wells", -1, &rows, nullptr);
  long long seen = 0;
  double sum = 0;
  for (auto _ : state) {
    sqlite3_reset(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(rows);
      for (int column = 0; column < columns; ++column) {
        switch (sqlite3_column_type(rows, column)) {
        case SQLITE_INTEGER:
          sum += static_cast<double>(sqlite3_column_int64(rows, column));
          break;
        case SQLITE_FLOAT:
          sum += sqlite3_column_double(rows, column);
          break;
        case SQLITE_TEXT: {
          const std::string text(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(rows, column)));
          benchmark::DoNotOptimize(text.data());
          break;
        }
        case SQLITE_BLOB: {
          // Read in place, as the table reads it.
          const void* bytes = sqlite3_column_blob(rows, column);
          Wexo_ostrel::Geometry::Byte_buffer buffer(sqlite3_column_bytes(rows, column),
                                                    static_cast<char*>(const_cast<void*>(bytes)));
          benchmark::DoNotOptimize(shapes->execute(grid, buffer, nullptr).get());
          break;
        }
        default:
          break;
        }
      }
      std::unique_ptr<Feature> feature(new GeodatabaseFeature());
      benchmark::DoNotOptimize(feature.get());
      ++seen;
    }
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(rows);
  sqlite3_close(db);
  if (seen != state.iterations() * well_count)
    state.SkipWithError("the floor did not reach every well");
  state.SetItemsProcessed(seen);
}
BENCHMARK(BM_local_query_floor_rows_and_feature_objects)->Unit(benchmark::kMillisecond);

// A fresh table for each round: a copy of a file without wells.
std::string empty_copy(const std::string& name)
{
  const std::string empty =
      local_wells::make_file(local_wells::bench_folder() + "/wells_empty.geodatabase", 0);
  const std::string copy = local_wells::bench_folder() + "/" + name;
  std::filesystem::copy_file(empty, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// The added wells as features of table.
QList<Feature*> added_features(GeodatabaseFeatureTable* table)
{
  const SpatialReference wgs84(4326);
  QList<Feature*> features;
  for (int i = 0; i < added_count; ++i) {
    const Added_well well = added_well(i);
    features.append(
        new GeodatabaseFeature({{"Name", well.name},
                                {"Kind", well.kind},
                                {"Depth", well.depth},
                                {"Status", well.status},
                                {"Drilled", QDateTime(well.drilled, QTime(0, 0), Qt::UTC)}},
                               table, Point(well.x, well.y, wgs84)));
  }
  return features;
}

void BM_local_add_features(benchmark::State& state)
{
  application();
  for (auto _ : state) {
    state.PauseTiming();
    auto geodatabase = std::make_unique<Geodatabase>(
        QString::fromStdString(empty_copy("wells_added.geodatabase")));
    GeodatabaseFeatureTable* table = geodatabase->geodatabaseFeatureTableByLayerId(0);
    // The features are made inside the timing, as GDAL's side makes its own;
    // the table keeps those it adds and releases them when it goes.
    state.ResumeTiming();
    const QList<qint64> ids = table->addFeatures(added_features(table));
    // Closed inside the timing, as GDAL's side is (its driver builds the
    // spatial index at close): the file is complete only then.
    geodatabase.reset();
    if (ids.size() != added_count || ids.contains(-1))
      state.SkipWithError("a well was not added");
  }
  state.SetItemsProcessed(state.iterations() * added_count);
}
BENCHMARK(BM_local_add_features)->Unit(benchmark::kMillisecond);

// The rows the add benchmark stores, as its table stored them: each
// value as the column holds it, the shape's bytes and the GlobalID text.
struct Stored_well {
  std::string name;
  int kind;
  double depth;
  int status;
  double drilled;
  std::string global_id;
  std::vector<unsigned char> shape;
};
const std::vector<Stored_well>& stored_wells()
{
  static const std::vector<Stored_well> wells = [] {
    std::vector<Stored_well> out;
    const std::string path = empty_copy("wells_stored.geodatabase");
    {
      Geodatabase geodatabase(QString::fromStdString(path));
      GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
      if (table == nullptr)
        return out;
      table->addFeatures(added_features(table));
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* rows = nullptr;
      sqlite3_prepare_v2(
          db,
          "SELECT Name, Kind, Depth, Status, Drilled, GlobalID, SHAPE FROM Wells ORDER BY OBJECTID",
          -1, &rows, nullptr);
      while (sqlite3_step(rows) == SQLITE_ROW) {
        const auto* shape = static_cast<const unsigned char*>(sqlite3_column_blob(rows, 6));
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                       sqlite3_column_int(rows, 1), sqlite3_column_double(rows, 2),
                       sqlite3_column_int(rows, 3), sqlite3_column_double(rows, 4),
                       reinterpret_cast<const char*>(sqlite3_column_text(rows, 5)),
                       std::vector<unsigned char>(shape, shape + sqlite3_column_bytes(rows, 6))});
      }
      sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return out;
  }();
  return wells;
}

bool exec(sqlite3* db, const char* sql)
{
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The floor under adding features: the same rows stored by SQLite alone
// into a copy of the empty file, in one transaction, with the table's own
// insert, so its triggers and its GlobalID index run; the spatial index
// boxes held and written at the end, as the table writes them. The values
// are ready made (no feature objects, no conversion, no id generator, no
// change notes); timed until the file is closed.
void BM_local_add_floor_stored_insert(benchmark::State& state)
{
  application();
  const std::vector<Stored_well>& wells = stored_wells();
  if (wells.size() != static_cast<std::size_t>(added_count)) {
    state.SkipWithError("the stored wells were not read");
    return;
  }
  bool stored = true;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = empty_copy("wells_floor.geodatabase");
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    state.ResumeTiming();
    sqlite3_stmt* insert = nullptr;
    stored = exec(db, "BEGIN") &&
             exec(db, "SELECT BeginIndexEntryBatch('st_spindex__Wells_SHAPE', 'Wells')") &&
             sqlite3_prepare_v2(
                 db,
                 "INSERT INTO Wells (Name, Kind, Depth, Status, Drilled, GlobalID, SHAPE) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 -1, &insert, nullptr) == SQLITE_OK;
    for (const Stored_well& well : wells) {
      if (!stored)
        break;
      sqlite3_bind_text(insert, 1, well.name.c_str(), static_cast<int>(well.name.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(insert, 2, well.kind);
      sqlite3_bind_double(insert, 3, well.depth);
      sqlite3_bind_int(insert, 4, well.status);
      sqlite3_bind_double(insert, 5, well.drilled);
      sqlite3_bind_text(insert, 6, well.global_id.c_str(), static_cast<int>(well.global_id.size()),
                        SQLITE_STATIC);
      sqlite3_bind_blob(insert, 7, well.shape.data(), static_cast<int>(well.shape.size()),
                        SQLITE_STATIC);
      stored = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    stored = stored && exec(db, "SELECT EndIndexEntryBatch()") && exec(db, "COMMIT");
    sqlite3_close(db);
    if (!stored)
      break;
  }
  if (!stored)
    state.SkipWithError("SQLite did not store every well");
  state.SetItemsProcessed(state.iterations() * added_count);
}
BENCHMARK(BM_local_add_floor_stored_insert)->Unit(benchmark::kMillisecond);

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

// GDAL inserting the wells; synchronous, when not null, is the SQLite sync
// level its driver is told to use (OGR_SQLITE_SYNCHRONOUS).
void gdal_geopackage_insert(benchmark::State& state, const char* synchronous)
{
  GDALAllRegister();
  CPLSetConfigOption("OGR_SQLITE_SYNCHRONOUS", synchronous);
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
    const std::pair<const char*, int> columns[] = {{"Name", oft_string},
                                                   {"Kind", oft_integer},
                                                   {"Depth", oft_real},
                                                   {"Status", oft_integer},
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
      OGR_F_SetFieldDateTime(feature, 4, well.drilled.year(), well.drilled.month(),
                             well.drilled.day(), 0, 0, 0, 100);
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
  CPLSetConfigOption("OGR_SQLITE_SYNCHRONOUS", nullptr);
  restore_spatial_sql_extension();
  state.SetItemsProcessed(state.iterations() * added_count);
}

// As GDAL comes: its GeoPackage driver then syncs nothing to the disk, so a
// power loss soon after the commit can take the wells with it.
void BM_gdal_geopackage_insert(benchmark::State& state)
{
  gdal_geopackage_insert(state, nullptr);
}
BENCHMARK(BM_gdal_geopackage_insert)->Unit(benchmark::kMillisecond);

// With SQLite's own sync level, which a local table keeps: the commit and
// the close wait until the rows are on the disk, as ours do.
void BM_gdal_geopackage_insert_synced(benchmark::State& state)
{
  gdal_geopackage_insert(state, "FULL");
}
BENCHMARK(BM_gdal_geopackage_insert_synced)->Unit(benchmark::kMillisecond);
#endif

} // namespace
