// GeoPackages that GDAL wrote, read through the public local tables beside
// GDAL's own GeoPackage driver reading the same layers with its C API: each
// side opens the file, reads every feature of 100,000 points, of 100,000
// polygons, of an R-tree window over the polygons and of a where clause,
// with each feature's geometry decoded (a point's x, a polygon's envelope),
// and closes the file. Two more rows read many times from one opening, as a
// map does: 50 panned windows, and every polygon twice. One more reads the
// same polygons from a shape file set GDAL wrote: ours through a
// geodatabase holding the set as a table read in place, opened and queried
// through the same public calls, GDAL through its shape-file driver on the
// same files. Both sides' sums
// are checked equal before timing. Each side finds the attribute it reads
// once per file (the OGR side its field's index, ours the name's string)
// and reads it by that per feature.
//
// Run: taskset -c 9 build/release/bench/qt_api/gpkg_scan_bench --benchmark_repetitions=3
//        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "gdal_c_api.h"

#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include "data_sources/shape_file_module.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(GAVLIN_BENCH_HAVE_GDAL)
extern "C" {
void OGR_G_GetEnvelope(OGRGeometryH geometry, double* envelope);
int OGR_F_GetFieldIndex(OGRFeatureH feature, const char* name);
int OGR_L_SetAttributeFilter(OGRLayerH layer, const char* filter);
}
#endif

namespace {

using namespace Gavlin;

constexpr int row_count = 100000;
constexpr unsigned gdal_vector_read_only = 0x04;
// The window: 40 x 40 of the polygons, none of them touching its edges.
constexpr double window[4] = {-40.1, -20.05, -0.1, -0.05};
const char* const where_text = "kind = 2";

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "gpkg_scan_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

std::string folder()
{
  return (std::filesystem::temp_directory_path() / "gavlin_gpkg_scan_bench").string();
}

#if defined(GAVLIN_BENCH_HAVE_GDAL)
// GDAL's vector translation of source into file with ogr2ogr's arguments;
// the source is closed, and the spatial SQL functions GDAL took from
// SQLite's automatic extensions are given back.
void translate(GDALDatasetH source, const std::string& file, char** argv)
{
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv, nullptr);
  int usage_error = 0;
  GDALDatasetH written =
      GDALVectorTranslate(file.c_str(), nullptr, 1, &source, options, &usage_error);
  GDALVectorTranslateOptionsFree(options);
  if (written)
    GDALClose(written);
  GDALClose(source);
  restore_spatial_sql_extension();
}

// The layer written by GDAL from a CSV of WKT rows, as ogr2ogr -f GPKG
// -nln NAME -a_srs EPSG:4326 writes it; once per run.
std::string gdal_geopackage(const std::string& name, bool polygons)
{
  std::filesystem::create_directories(folder());
  const std::string file = folder() + "/" + name + ".gpkg";
  if (std::filesystem::exists(file))
    return file;
  const std::string csv = folder() + "/" + name + ".csv";
  {
    std::ofstream out(csv);
    out << "id,kind,name,WKT\n";
    char row[256];
    for (int i = 0; i < row_count; ++i) {
      const double x = -179 + (i % 350);
      const double y = -80 + (i / 350) * 0.5;
      if (polygons)
        std::snprintf(row, sizeof row, "%d,%d,p%d,\"POLYGON ((%g %g,%g %g,%g %g,%g %g,%g %g))\"\n",
                      i + 1, i % 3, i, x, y, x, y + 0.4, x + 0.8, y + 0.4, x + 0.8, y, x, y);
      else
        std::snprintf(row, sizeof row, "%d,%d,p%d,\"POINT (%g %g)\"\n", i + 1, i % 3, i, x + 0.25,
                      y + 0.125);
      out << row;
    }
  }
  GDALAllRegister();
  const char* const csv_options[] = {"KEEP_GEOM_COLUMNS=NO", "AUTODETECT_TYPE=YES", nullptr};
  GDALDatasetH source =
      GDALOpenEx(csv.c_str(), gdal_vector_read_only, nullptr, csv_options, nullptr);
  std::string type = polygons ? "POLYGON" : "POINT";
  char* argv[] = {const_cast<char*>("-f"),
                  const_cast<char*>("GPKG"),
                  const_cast<char*>("-nln"),
                  const_cast<char*>(name.c_str()),
                  const_cast<char*>("-a_srs"),
                  const_cast<char*>("EPSG:4326"),
                  const_cast<char*>("-nlt"),
                  const_cast<char*>(type.c_str()),
                  nullptr};
  translate(source, file, argv);
  return file;
}

// The polygons' GeoPackage written again by GDAL as a shape file set, as
// ogr2ogr writes one to a name ending in .shp (the format told by the
// ending); once per run.
std::string gdal_shape_file_set(const std::string& name)
{
  const std::string file = folder() + "/" + name + ".shp";
  if (std::filesystem::exists(file))
    return file;
  const std::string geopackage = gdal_geopackage("polygons", true);
  GDALAllRegister();
  GDALDatasetH source =
      GDALOpenEx(geopackage.c_str(), gdal_vector_read_only, nullptr, nullptr, nullptr);
  char* argv[] = {const_cast<char*>("-nln"), const_cast<char*>(name.c_str()), nullptr};
  translate(source, file, argv);
  return file;
}

// A geodatabase holding the set as a table read in place, as an
// application adds one; once per run, the set itself written first.
std::string geodatabase_over(const std::string& name)
{
  const std::string set = gdal_shape_file_set(name);
  const std::string file = folder() + "/" + name + ".geodatabase";
  if (std::filesystem::exists(file))
    return file;
  namespace Gdb = Wexo_ostrel::Geodatabase;
  std::shared_ptr<Gdb::Database> db = Gdb::create_database(file, Gdb::Create_option::fail_existing);
  Wexo_ostrel::Data_sources::add_shapefile(db, set);
  return file;
}
#endif

// What both sides add up: the features, their kinds, and a coordinate of
// each geometry.
struct Sums {
  long long features = 0;
  long long kinds = 0;
  double coordinates = 0;
};

// What one opening of the file runs: a single read (each iteration opens,
// reads and closes, as a program asking one question does), or the reads a
// map makes on one open file: panned windows, or the whole layer twice.
enum class Read { everything, window, where, panned_windows, everything_twice };

// The panned windows: 40 x 20 degrees each, moved by whole polygon steps so
// that no edge touches a polygon, as the fixed window above.
constexpr int panned_window_count = 50;
void panned_window(int i, double box[4])
{
  box[0] = -179.1 + (i * 13) % 300;
  box[1] = -80.05 + 0.5 * ((i * 23) % 160);
  box[2] = box[0] + 40;
  box[3] = box[1] + 20;
}

// How many reads one opening runs, and each one's window (none: false).
int read_count(Read read)
{
  return read == Read::panned_windows     ? panned_window_count
         : read == Read::everything_twice ? 2
                                          : 1;
}
bool window_of(Read read, int i, double box[4])
{
  if (read == Read::window) {
    std::copy(window, window + 4, box);
    return true;
  }
  if (read == Read::panned_windows) {
    panned_window(i, box);
    return true;
  }
  return false;
}

Sums ours(const std::string& file, const std::string& layer, bool polygons, Read read)
{
  application();
  Sums sums;
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table =
      geodatabase.geodatabaseFeatureTableByLayerName(QString::fromStdString(layer));
  if (!table)
    return sums;
  // The attribute's name is made once, as an application keeps it and as
  // the OGR side looks its field's index up once: a name made per feature
  // would time the making of a string, not the read.
  const QString kind = QStringLiteral("kind");
  QObject::connect(table, &FeatureTable::queryFeaturesComplete, [&](FeatureResult* result) {
    std::unique_ptr<FeatureResult> owned(result);
    if (!result)
      return;
    auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
    while (features->hasNext()) {
      std::unique_ptr<Feature> feature(features->next());
      ++sums.features;
      sums.kinds += feature->attributeValue(kind).toLongLong();
      const Geometry geometry = feature->geometry();
      sums.coordinates += polygons ? geometry.queryEnvelope().xMin() : Point(geometry).x();
    }
  });
  for (int i = 0; i < read_count(read); ++i) {
    Query query;
    query.setOutFields({"*"});
    query.setWhere(read == Read::where ? where_text : "1 = 1");
    double box[4];
    if (window_of(read, i, box)) {
      query.setGeometry(Envelope(box[0], box[1], box[2], box[3], SpatialReference(4326)));
      query.setSpatialRelationship(SpatialRelationship::EnvelopeIntersects);
    }
    table->queryFeaturesAndWait(query);
  }
  return sums;
}

#if defined(GAVLIN_BENCH_HAVE_GDAL)
Sums ogr(const std::string& file, const std::string& layer_name, bool polygons, Read read)
{
  Sums sums;
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpenEx(file.c_str(), gdal_vector_read_only, nullptr, nullptr, nullptr);
  if (!dataset)
    return sums;
  OGRLayerH layer = GDALDatasetGetLayerByName(dataset, layer_name.c_str());
  if (read == Read::where)
    OGR_L_SetAttributeFilter(layer, where_text);
  int kind = -1;
  for (int i = 0; i < read_count(read); ++i) {
    double box[4];
    if (window_of(read, i, box))
      OGR_L_SetSpatialFilterRect(layer, box[0], box[1], box[2], box[3]);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      if (kind < 0)
        kind = OGR_F_GetFieldIndex(feature, "kind");
      ++sums.features;
      sums.kinds += OGR_F_GetFieldAsInteger(feature, kind);
      OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
      if (polygons) {
        double envelope[4];
        OGR_G_GetEnvelope(geometry, envelope);
        sums.coordinates += envelope[0];
      } else {
        sums.coordinates += OGR_G_GetX(geometry, 0);
      }
      OGR_F_Destroy(feature);
    }
  }
  GDALClose(dataset);
  restore_spatial_sql_extension();
  return sums;
}

bool same(const Sums& a, const Sums& b)
{
  return a.features == b.features && a.kinds == b.kinds &&
         std::fabs(a.coordinates - b.coordinates) < 1e-6;
}

// Where each side reads the layer: one GeoPackage for both, or a shape file
// set that GDAL reads itself and ours through a geodatabase holding it.
enum class Store { geopackage, shape_file_set };
struct Files {
  std::string ours, ogr;
};
Files files_of(const char* layer, bool polygons, Store store)
{
  if (store == Store::geopackage) {
    const std::string file = gdal_geopackage(layer, polygons);
    return {file, file};
  }
  return {geodatabase_over(layer), gdal_shape_file_set(layer)};
}

using Reader = Sums (*)(const std::string&, const std::string&, bool, Read);

void run(benchmark::State& state, Reader reader, const char* layer, bool polygons, Read read,
         Store store = Store::geopackage)
{
  const Files files = files_of(layer, polygons, store);
  const std::string& file = reader == ours ? files.ours : files.ogr;
  const Sums mine = ours(files.ours, layer, polygons, read);
  const Sums theirs = ogr(files.ogr, layer, polygons, read);
  if (!same(mine, theirs) || mine.features == 0) {
    state.SkipWithError("the two readers disagree");
    return;
  }
  long long features = 0;
  for (auto _ : state) {
    const Sums sums = reader(file, layer, polygons, read);
    features += sums.features;
    benchmark::DoNotOptimize(sums.coordinates);
  }
  state.SetItemsProcessed(features);
}

#define GPKG_SCAN_PAIR(name, layer, polygons, ...)                                                 \
  void BM_##name##_ours(benchmark::State& state)                                                   \
  {                                                                                                \
    run(state, ours, layer, polygons, __VA_ARGS__);                                                \
  }                                                                                                \
  BENCHMARK(BM_##name##_ours)->Unit(benchmark::kMillisecond);                                      \
  void BM_##name##_ogr(benchmark::State& state)                                                    \
  {                                                                                                \
    run(state, ogr, layer, polygons, __VA_ARGS__);                                                 \
  }                                                                                                \
  BENCHMARK(BM_##name##_ogr)->Unit(benchmark::kMillisecond)

GPKG_SCAN_PAIR(points_scan, "points", false, Read::everything);
GPKG_SCAN_PAIR(polygons_scan, "polygons", true, Read::everything);
GPKG_SCAN_PAIR(polygons_window, "polygons", true, Read::window);
GPKG_SCAN_PAIR(points_where, "points", false, Read::where);
GPKG_SCAN_PAIR(polygons_panned_windows, "polygons", true, Read::panned_windows);
GPKG_SCAN_PAIR(polygons_scan_twice, "polygons", true, Read::everything_twice);
GPKG_SCAN_PAIR(shapefile_polygons_scan, "shape_polygons", true, Read::everything,
               Store::shape_file_set);
#endif

} // namespace

BENCHMARK_MAIN();
