// A geoprocessing response holding a 10,000-feature record set read into a
// value object beside QJsonDocument reading the same text into variants;
// and a 100-file cache tree exported from the local service beside the
// same 100 downloads by Server_file called directly.
#include "local_service.h"

#include "export_tile_cache_task_impl.h"
#include "qt_api/export_tile_cache_task.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/gp_values.h"
#include "qt_api/json_conversion.h"
#include "qt_api/server_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "geoprocessing_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QByteArray record_set_reply(int count)
{
  QByteArray out =
      R"({"paramName":"out","dataType":"GPFeatureRecordSetLayer","value":{)"
      R"("geometryType":"wexoGeometryPoint","spatialReference":{"wkid":4326},"features":[)";
  for (int i = 0; i < count; ++i) {
    if (i)
      out += ',';
    out += "{\"attributes\":{\"OBJECTID\":" + QByteArray::number(i + 1) + ",\"NAME\":\"site " +
           QByteArray::number(i) + "\",\"DIST\":" + QByteArray::number(i * 1.25) +
           "},\"geometry\":{\"x\":" + QByteArray::number((i % 3600) / 10.0 - 180.0) +
           ",\"y\":" + QByteArray::number((i % 1800) / 10.0 - 90.0) + "}}";
  }
  return out + "],\"exceededTransferLimit\":false}}";
}

void BM_record_set_create_from_json(benchmark::State& state)
{
  application();
  const QString text = QString::fromUtf8(record_set_reply(10000));
  for (auto _ : state) {
    std::unique_ptr<Gavlin::GPParameter> value(Gavlin::GPParameter::createFromJson(text, nullptr));
    benchmark::DoNotOptimize(value.get());
  }
}
BENCHMARK(BM_record_set_create_from_json)->Unit(benchmark::kMillisecond);

void BM_record_set_qjsondocument_to_variant(benchmark::State& state)
{
  const QString text = QString::fromUtf8(record_set_reply(10000));
  for (auto _ : state) {
    QVariant value = QJsonDocument::fromJson(text.toUtf8()).toVariant();
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_record_set_qjsondocument_to_variant)->Unit(benchmark::kMillisecond);

// The parse alone, without the graphics: what the record set adds.
void BM_record_set_variant_map_only(benchmark::State& state)
{
  const QString text = QString::fromUtf8(record_set_reply(10000));
  for (auto _ : state) {
    QVariantMap map;
    Gavlin::json_to_variant_map(map, text);
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_record_set_variant_map_only)->Unit(benchmark::kMillisecond);

// The export job's fields, area of interest included, which an export
// writes four times (folder name, submission, levels, recovery folder).
void BM_export_parameters_fields(benchmark::State& state)
{
  application();
  const Gavlin::ExportTileCacheParameters p(
      Gavlin::Envelope(0, 0, 1, 1, Gavlin::SpatialReference(4326)), 0, 0, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(p.generateRequestParams());
}
BENCHMARK(BM_export_parameters_fields)->Unit(benchmark::kMicrosecond);

// The cache tree: Layers/conf.cdi, Layers/conf.xml and 98 bundles in two
// level folders, 4 KB each.
struct Cache_service {
  Cache_service()
  {
    service.start_on_own_thread();
    const QByteArray bytes(4096, 'x');
    service.route("/tiles/MapServer",
                  Http_response::json(R"({"tileInfo":{"lods":[{"level":0,"scale":1000}]}})"));
    service.route("/tiles/MapServer/exportTiles/submitJob",
                  Http_response::json(R"({"jobId":"j1"})"));
    service.route("/tiles/MapServer/exportTiles/jobs/j1",
                  Http_response::json(R"({"jobId":"j1","jobStatus":"wexoJobSucceeded"})"));
    service.route(
        "/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url",
        Http_response::json(R"({"paramName":"out_service_url","dataType":"GPString","value":")" +
                            service.url("/out/j1").toUtf8() + "\"}"));
    service.route("/files/*", Http_response::text(bytes));
    service.route("/out/j1", Http_response::json(R"({"folders":[{"name":"Layers","url":")" +
                                                 service.url("/out/j1/Layers").toUtf8() + "\"}]}"));
    auto file_entry = [this](const QString& path) {
      const QString url = service.url("/files/" + path);
      urls.append(url);
      return R"({"name":")" + path.section('/', -1).toUtf8() + R"(","url":")" + url.toUtf8() +
             "\"}";
    };
    service.route("/out/j1/Layers",
                  Http_response::json(
                      R"({"files":[)" + file_entry("Layers/conf.cdi") + "," +
                      file_entry("Layers/conf.xml") + R"(],"folders":[{"name":"L00","url":")" +
                      service.url("/out/j1/Layers/L00").toUtf8() + R"("},{"name":"L01","url":")" +
                      service.url("/out/j1/Layers/L01").toUtf8() + "\"}]}"));
    for (const char* level : {"L00", "L01"}) {
      QByteArray files;
      for (int i = 0; i < 49; ++i)
        files += (i ? "," : "") + file_entry(QString("Layers/%1/R%2.bundle").arg(level).arg(i));
      service.route(QString("/out/j1/Layers/") + level,
                    Http_response::json(R"({"files":[)" + files + "]}"));
    }
  }
  Local_service service;
  QStringList urls;
};

Cache_service& cache_service()
{
  static Cache_service service;
  return service;
}

void BM_export_cache_tree_100_files(benchmark::State& state)
{
  application();
  Cache_service& cache = cache_service();
  const Gavlin::ExportTileCacheParameters p(
      Gavlin::Envelope(0, 0, 1, 1, Gavlin::SpatialReference(4326)), 0, 0, false);
  for (auto _ : state) {
    QTemporaryDir dir;
    Gavlin::ExportTileCacheTask task(cache.service.url("/tiles/MapServer"));
    task.getImpl()->poll_interval_ms = 0;
    // Waits without spinning: on one core a busy wait would take the
    // worker's time.
    QEventLoop loop;
    QObject::connect(&task, &Gavlin::ExportTileCacheTask::exportTileCacheComplete, &loop,
                     &QEventLoop::quit);
    task.exportTileCache(p, dir.path());
    loop.exec();
  }
}
BENCHMARK(BM_export_cache_tree_100_files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_server_file_100_downloads(benchmark::State& state)
{
  application();
  Cache_service& cache = cache_service();
  for (auto _ : state) {
    QTemporaryDir dir;
    for (const QString& url : cache.urls) {
      // Each file to its own place in the tree, as the export writes it
      // (the two level folders hold files of equal names).
      Gavlin::Server_file file(url);
      file.set_name(url.section('/', -1));
      benchmark::DoNotOptimize(file.download(dir.filePath(url.section("/files/", 1)), true));
    }
  }
}
BENCHMARK(BM_server_file_100_downloads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same downloads from a worker of Qt's global pool, where the export
// runs them: what the thread alone costs.
void BM_server_file_100_downloads_on_a_worker(benchmark::State& state)
{
  application();
  Cache_service& cache = cache_service();
  for (auto _ : state) {
    QTemporaryDir dir;
    QtConcurrent::run([&cache, &dir]() {
      for (const QString& url : cache.urls) {
        Gavlin::Server_file file(url);
        file.set_name(url.section('/', -1));
        benchmark::DoNotOptimize(file.download(dir.filePath(url.section("/files/", 1)), true));
      }
    }).waitForFinished();
  }
}
BENCHMARK(BM_server_file_100_downloads_on_a_worker)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
