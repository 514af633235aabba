// The local query helpers and the feature-set JSON writer over 100,000
// point wells of a local file, beside GDAL's SQLite driver reading the same
// table feature by feature into its GeoJSON writer; and a 2 MB
// feature-service layer description read by FeatureLayerInfo beside
// QJsonDocument reading the same text.
//
// Run: taskset -c 9 build/release/bench/qt_api/gdb_helpers_bench --benchmark_repetitions=5
//        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase_helpers.h"

#include "gdal_c_api.h"
#include "local_wells_file.h"

#include "qt_api/feature_layer_info.h"
#include "qt_api/query.h"
#include "qt_api/spatial_reference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Wexo_ostrel::Map_renderer::Feature_cache;

using local_wells::well_count;
using local_wells::wells_file;

void BM_local_cursor_to_feature_set_json(benchmark::State& state)
{
  auto cache = Feature_cache::open(wells_file(), false);
  Gavlin::Data_source& wells = *cache->get_feature_sources().at(0);
  Gavlin::Query every;
  every.setWhere("1 = 1");
  const Gavlin::SpatialReference wgs84(4326);
  for (auto _ : state) {
    const auto connection = wells.lock_connection();
    Gavlin::gdb::Cursor cursor = Gavlin::query_local_cursor(every, wells);
    const QString json =
        Gavlin::cursor_to_feature_set_json(cursor, true, "SHAPE", "wexoGeometryPoint", true, wgs84);
    benchmark::DoNotOptimize(json.size());
  }
  state.SetItemsProcessed(state.iterations() * well_count);
}
BENCHMARK(BM_local_cursor_to_feature_set_json)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
// GDAL's C API writes no single feature as GeoJSON, so its GeoJSON driver
// writes the whole table into memory, reading it with the SQLite driver
// feature by feature. GDAL does not know the shape column's encoding and
// carries it as bytes.
void BM_gdal_sqlite_table_to_geojson(benchmark::State& state)
{
  OGRLayerH layer = nullptr;
  GDALDatasetH dataset = local_wells::open_wells_with_gdal(layer);
  if (dataset == nullptr) {
    state.SkipWithError("GDAL cannot open the wells table");
    return;
  }
  char format[] = "-f", geojson[] = "GeoJSON", table[] = "Wells";
  char* arguments[] = {format, geojson, table, nullptr};
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(arguments, nullptr);
  const char* output = "/vsimem/wells.geojson";
  for (auto _ : state) {
    GDALDatasetH written = GDALVectorTranslate(output, nullptr, 1, &dataset, options, nullptr);
    if (written == nullptr) {
      state.SkipWithError("GDAL did not write the table");
      break;
    }
    GDALClose(written);
    VSIUnlink(output);
  }
  GDALVectorTranslateOptionsFree(options);
  GDALClose(dataset);
  restore_spatial_sql_extension();
  state.SetItemsProcessed(state.iterations() * well_count);
}
BENCHMARK(BM_gdal_sqlite_table_to_geojson)->Unit(benchmark::kMillisecond);
#endif

// The wells layer with fields, each with a coded-value domain, added until
// the text is 2 MB.
const QString& large_layer_description()
{
  static const QString text = [] {
    QJsonObject layer =
        QJsonDocument::fromJson(QByteArray::fromStdString(local_wells::layer_json())).object();
    QJsonArray fields = layer.value("fields").toArray();
    QByteArray json;
    for (int i = 0; json.size() < 2 * 1024 * 1024; ++i) {
      for (int added = 0; added < 500; ++added, ++i) {
        QJsonArray codes;
        for (int code = 0; code < 8; ++code)
          codes.append(QJsonObject{{"name", QString("value %1 of field %2").arg(code).arg(i)},
                                   {"code", code}});
        fields.append(QJsonObject{{"name", QString("FIELD_%1").arg(i)},
                                  {"type", i % 2 ? "wexoFieldTypeInteger" : "wexoFieldTypeString"},
                                  {"alias", QString("Field number %1").arg(i)},
                                  {"length", 50},
                                  {"editable", true},
                                  {"nullable", true},
                                  {"domain", QJsonObject{{"type", "codedValue"},
                                                         {"name", QString("Domain %1").arg(i)},
                                                         {"codedValues", codes}}}});
      }
      layer.insert("fields", fields);
      json = QJsonDocument(layer).toJson(QJsonDocument::Compact);
    }
    return QString::fromUtf8(json);
  }();
  return text;
}

void BM_feature_layer_info_from_json(benchmark::State& state)
{
  const QString& json = large_layer_description();
  for (auto _ : state) {
    Gavlin::FeatureLayerInfo info;
    info.fromJson(json, "http://127.0.0.1/layer/0");
    benchmark::DoNotOptimize(info.fields().size());
  }
  state.SetBytesProcessed(state.iterations() * json.toUtf8().size());
}
BENCHMARK(BM_feature_layer_info_from_json)->Unit(benchmark::kMillisecond);

// The same text as it reaches either reader.
void BM_qjsondocument_from_json(benchmark::State& state)
{
  const QString& json = large_layer_description();
  for (auto _ : state) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    benchmark::DoNotOptimize(document.object().size());
  }
  state.SetBytesProcessed(state.iterations() * json.toUtf8().size());
}
BENCHMARK(BM_qjsondocument_from_json)->Unit(benchmark::kMillisecond);

} // namespace
