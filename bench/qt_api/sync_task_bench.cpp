// Generating a geodatabase through the sync task (replica request, one
// status poll, download under a temporary name and the move onto the
// target) beside a bare QNetworkAccessManager download of the same file
// to disk, both against the local service on its own thread. The task
// polls without pause here, so the two differ only by the task's work;
// the task's own download path (the resumable server file) is timed alone
// as well.
//
// Synchronising 10,000 local edits (the delta exported, uploaded in parts,
// the job submitted and polled, the upload acknowledged and the
// generation written) through the task, beside the same core calls and
// requests made directly. Then the other way: a download sync whose job
// answers with a server delta of 10,000 new wells, downloaded and
// imported through the task, beside the same requests, the same download
// and the core's import made directly.
//
//   cmake --preset release && cmake --build build/release --target sync_task_bench -j 3
//   QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/sync_task_bench
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true --benchmark_min_time=2
//   (one command line)
#include "local_service.h"

#include "geodatabase_sync_task_impl.h"
#include "qt_api/geodatabase_sync_task.h"
#include "qt_api/server_file.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/service_text.h"
#include "qt_api/url_query_item.h"
#include "geodatabase_impl.h"
#include "wells_file.h"

#include "common/json_parser.h"
#include "geodatabase/database.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// Large enough that the transfer, not the requests around it, is timed.
constexpr int replica_megabytes = 64;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "sync_task_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

Local_service& replica_service()
{
  application();
  static std::unique_ptr<Local_service> service = [] {
    auto made = std::make_unique<Local_service>();
    made->start_on_own_thread();
    QByteArray replica(replica_megabytes * 1024 * 1024, '\0');
    for (int i = 0; i < replica.size(); ++i)
      replica[i] = static_cast<char>((i * 131) >> 3);
    Local_service* raw = made.get();
    made->route("/FS/createReplica", [raw](const Http_request&) {
      return Http_response::json(R"({"statusUrl":")" + raw->url("/FS/jobs/J1").toUtf8() + R"("})");
    });
    made->route("/FS/jobs/J1", [raw](const Http_request&) {
      return Http_response::json(R"({"status":"Completed","resultUrl":")" +
                                 raw->url("/FS/results/r1.geodatabase").toUtf8() + R"("})");
    });
    Http_response file;
    file.body = replica;
    file.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    made->route("/FS/results/r1.geodatabase", file);
    return made;
  }();
  return *service;
}

void BM_generate_through_task(benchmark::State& state)
{
  Local_service& service = replica_service();
  QTemporaryDir folder;
  const QString target = folder.filePath("replica.geodatabase");
  Gavlin::GeodatabaseSyncTask task(service.url("/FS"));
  task.getImpl()->poll_interval_ms = 0;
  Gavlin::GenerateGeodatabaseParameters parameters;
  parameters.setLayerIds({0});
  for (auto _ : state) {
    QEventLoop loop;
    QObject::connect(&task, &Gavlin::GeodatabaseSyncTask::generateGeodatabaseComplete, &loop,
                     &QEventLoop::quit);
    task.generateGeodatabase(parameters, target, false);
    loop.exec();
    state.PauseTiming();
    if (QFileInfo(target).size() != replica_megabytes * 1024 * 1024)
      state.SkipWithError("the replica did not arrive whole");
    QFile::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replica_megabytes * 1024LL * 1024LL);
  QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_generate_through_task)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_download_plain_qnam(benchmark::State& state)
{
  Local_service& service = replica_service();
  QTemporaryDir folder;
  const QString target = folder.filePath("replica.geodatabase");
  QNetworkAccessManager manager;
  for (auto _ : state) {
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    QNetworkReply* reply =
        manager.get(QNetworkRequest(QUrl(service.url("/FS/results/r1.geodatabase"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    file.write(reply->readAll());
    file.close();
    reply->deleteLater();
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replica_megabytes * 1024LL * 1024LL);
}
BENCHMARK(BM_download_plain_qnam)->UseRealTime()->Unit(benchmark::kMillisecond);

// The resumable download the task uses, alone: what the task adds on top
// of it is its two small requests and the move onto the target.
void BM_server_file_download(benchmark::State& state)
{
  Local_service& service = replica_service();
  QTemporaryDir folder;
  const QString target = folder.filePath("replica.geodatabase");
  for (auto _ : state) {
    Gavlin::Server_file file(service.url("/FS/results/r1.geodatabase"));
    benchmark::DoNotOptimize(file.download(target, true));
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replica_megabytes * 1024LL * 1024LL);
}
BENCHMARK(BM_server_file_download)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int local_edits = 10000;

// The sync routes: uploads of any size in parts, a job that is done at its
// first poll.
void add_sync_routes(Local_service& service)
{
  Local_service* raw = &service;
  service.route("/FS/uploads/*", [](const Http_request& request) {
    if (request.path.endsWith("/commit"))
      return Http_response::json(R"({"success":true,"item":{"itemID":"U1","committed":true}})");
    return Http_response::json(R"({"success":true,"item":{"itemID":"U1","itemName":"delta"}})");
  });
  service.route("/FS/synchronizeReplica", [raw](const Http_request&) {
    return Http_response::json(R"({"statusUrl":")" + raw->url("/FS/jobs/S1").toUtf8() + R"("})");
  });
  service.route(
      "/FS/jobs/S1",
      Http_response::json(
          R"({"status":"Completed","replicaServerGen":77,"responseType":"wexoReplicaResponseTypeNoEdits"})"));
}

QTemporaryDir& made_files()
{
  static QTemporaryDir folder;
  return folder;
}

// A replica of 10,000 wells without local edits, made once.
const QString& pristine_replica()
{
  static const QString path = [] {
    const QString file = made_files().filePath("pristine.geodatabase");
    {
      auto cache = gdb_test::make_wells_cache(file.toStdString(), GDB_FEATURE_CACHE_DATA_DIR);
      auto wells = cache->get_feature_sources().at(0);
      gdb_test::make_wells_replica(*cache, *wells, 0);
      std::string page =
          R"({"objectIdFieldName":"OBJECTID","spatialReference":{"wkid":4326},"features":[)";
      for (int i = 1; i <= local_edits; ++i) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "{11111111-2222-4333-8444-%012d}", i);
        page += (i > 1 ? "," : "") + std::string(R"({"attributes":{"OBJECTID":)") +
                std::to_string(i) + R"(,"Name":"well )" + std::to_string(i) +
                R"(","Kind":1,"Depth":10,"Status":1,"GlobalID":")" + guid +
                R"("},"geometry":{"x":)" + std::to_string(i % 170) + R"(,"y":)" +
                std::to_string(i % 80) + "}}";
      }
      page += "]}";
      Wexo_ostrel::Common::JSON_parser parser(page);
      wells->import_rows(parser, false);
    }
    return file;
  }();
  return path;
}

// The same replica with every well deleted locally, made once.
const QString& replica_with_edits()
{
  static const QString path = [] {
    const QString file = made_files().filePath("edited.geodatabase");
    QFile::copy(pristine_replica(), file);
    {
      Gavlin::Geodatabase geodatabase(file);
      QList<qint64> ids;
      for (int i = 1; i <= local_edits; ++i)
        ids.append(i);
      geodatabase.geodatabaseFeatureTables().value(0)->deleteFeatures(ids);
    }
    return file;
  }();
  return path;
}

// A fresh copy of a replica, for one sync.
QString fresh_copy(const QTemporaryDir& folder, const QString& replica = replica_with_edits())
{
  const QString copy = folder.filePath("replica.geodatabase");
  // The last sync's log would be read into the new copy.
  for (const char* suffix : {"", "-wal", "-shm"})
    QFile::remove(copy + QLatin1String(suffix));
  QFile::copy(replica, copy);
  return copy;
}

void BM_sync_through_task(benchmark::State& state)
{
  Local_service& service = replica_service();
  add_sync_routes(service);
  QTemporaryDir folder;
  Gavlin::GeodatabaseSyncTask task(service.url("/FS"));
  task.getImpl()->poll_interval_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto geodatabase = std::make_unique<Gavlin::Geodatabase>(fresh_copy(folder));
    const Gavlin::SyncGeodatabaseParameters parameters = geodatabase->syncGeodatabaseParameters();
    state.ResumeTiming();
    QEventLoop loop;
    QObject::connect(&task, &Gavlin::GeodatabaseSyncTask::syncGeodatabaseComplete, &loop,
                     [&loop](Gavlin::GeodatabaseFeatureTableEditErrors* errors) {
                       delete errors;
                       loop.quit();
                     });
    task.syncGeodatabase(parameters, geodatabase.get());
    loop.exec();
    state.PauseTiming();
    if (geodatabase->hasLocalEdits())
      state.SkipWithError("the edits were not acknowledged");
    geodatabase.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * local_edits);
  // The pool's threads end now, while what their thread-local state refers
  // to still exists; at exit the static application would join them last.
  QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_sync_through_task)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_sync_core_calls(benchmark::State& state)
{
  namespace core = Wexo_ostrel::Geodatabase;
  Local_service& service = replica_service();
  add_sync_routes(service);
  QTemporaryDir folder;
  for (auto _ : state) {
    state.PauseTiming();
    auto geodatabase = std::make_unique<Gavlin::Geodatabase>(fresh_copy(folder));
    auto database = geodatabase->getImpl()->feature_cache->get_database();
    state.ResumeTiming();
    const QString delta = folder.filePath("client_delta.geodatabase");
    database->create_delta_database(QFile::encodeName(delta).toStdString(),
                                    core::Create_option::fail_existing, false);
    {
      QFile file(delta);
      file.open(QIODevice::ReadOnly);
      Gavlin::Network_manager manager;
      manager.initialize();
      benchmark::DoNotOptimize(Gavlin::fetch_service_text(
          manager, Gavlin::Connect_message(0, QUrl(service.url("/FS")), nullptr, &file,
                                           QStringLiteral("file"),
                                           QStringLiteral("application/octet-stream"), true)));
      QUrl request(service.url("/FS/synchronizeReplica"));
      Gavlin::add_url_query_item(request, QStringLiteral("editsUploadId"), QStringLiteral("U1"));
      benchmark::DoNotOptimize(Gavlin::fetch_service_text(
          manager, Gavlin::Connect_message(0, request, nullptr, 0, QByteArray(),
                                           QStringLiteral("application/x-www-form-urlencoded"))));
      benchmark::DoNotOptimize(Gavlin::fetch_service_text(
          manager, Gavlin::Connect_message(0, QUrl(service.url("/FS/jobs/S1")), nullptr, 1,
                                           QByteArray(), QString())));
    }
    QFile::remove(delta);
    database->acknowledge_upload();
    core::Sync_replica_info info = database->get_sync_replica_info();
    info.replica_server_gen = 77;
    database->update_sync_replica_info(info);
    state.PauseTiming();
    geodatabase.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * local_edits);
}
BENCHMARK(BM_sync_core_calls)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int server_rows = 10000;
constexpr std::int64_t server_generation = 88;

// The service's changes for the replica as it writes a delta: the delta
// catalog and one inserts table of 10,000 wells (ids after the replica's
// own, geometry and attributes taken from its wells), made once.
const QByteArray& server_delta()
{
  static const QByteArray bytes = [] {
    namespace core = Wexo_ostrel::Geodatabase;
    const QString path = made_files().filePath("server_delta.geodatabase");
    {
      const core::Table_definition wells =
          core::open_database(pristine_replica().toStdString())->describe<core::Table>("Wells");
      const gdb_test::Wells_server_delta delta =
          gdb_test::create_wells_server_delta(path.toStdString(), server_generation, &wells);
      auto& database = *delta.database;
      database.execute_sql_("ATTACH DATABASE '" + pristine_replica().toStdString() +
                            "' AS replica");
      database.execute_sql_(
          "INSERT INTO " + delta.inserts_table +
          " (OBJECTID, Name, Kind, Depth, Status, Shape, GlobalID) SELECT OBJECTID + " +
          std::to_string(local_edits) +
          ", 'from the service ' || OBJECTID, Kind, Depth, Status, Shape, "
          "printf('{22222222-3333-4444-8555-%012d}', OBJECTID) FROM replica.Wells");
      database.execute_sql_("DETACH DATABASE replica");
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  return bytes;
}

// A download sync answered with the server delta: the job is done at its
// first poll. Under a service path of its own, so that the routes of the
// sync of local edits stay as they are.
void add_server_delta_routes(Local_service& service)
{
  Local_service* raw = &service;
  service.route("/FSD/synchronizeReplica", [raw](const Http_request&) {
    return Http_response::json(R"({"statusUrl":")" + raw->url("/FSD/jobs/S2").toUtf8() + R"("})");
  });
  service.route("/FSD/jobs/S2", [raw](const Http_request&) {
    return Http_response::json(R"({"status":"Completed","replicaServerGen":88,)"
                               R"("responseType":"wexoReplicaResponseTypeEdits","resultUrl":")" +
                               raw->url("/FSD/results/delta.geodatabase").toUtf8() + R"("})");
  });
  Http_response delta;
  delta.body = server_delta();
  delta.headers.append(
      qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
  service.route("/FSD/results/delta.geodatabase", delta);
}

// The wells of the file once it is closed: the replica's and the service's.
bool all_wells_in(const QString& path)
{
  Gavlin::Geodatabase geodatabase(path);
  return geodatabase.isValid() &&
         geodatabase.getImpl()->feature_cache->get_feature_sources().at(0)->get_row_count() ==
             local_edits + server_rows;
}

void BM_server_delta_through_task(benchmark::State& state)
{
  Local_service& service = replica_service();
  add_server_delta_routes(service);
  QTemporaryDir folder;
  Gavlin::GeodatabaseSyncTask task(service.url("/FSD"));
  task.getImpl()->poll_interval_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = fresh_copy(folder, pristine_replica());
    auto geodatabase = std::make_unique<Gavlin::Geodatabase>(path);
    Gavlin::SyncGeodatabaseParameters parameters = geodatabase->syncGeodatabaseParameters();
    parameters.setSyncDirection(Gavlin::SyncDirection::Download);
    state.ResumeTiming();
    QEventLoop loop;
    bool imported = false;
    QObject::connect(&task, &Gavlin::GeodatabaseSyncTask::syncGeodatabaseComplete, &loop,
                     [&](Gavlin::GeodatabaseFeatureTableEditErrors* errors) {
                       imported = errors != nullptr;
                       delete errors;
                       loop.quit();
                     });
    QObject::connect(&task, &Gavlin::GeodatabaseSyncTask::syncGeodatabaseError, &loop,
                     &QEventLoop::quit);
    task.syncGeodatabase(parameters, geodatabase.get());
    loop.exec();
    state.PauseTiming();
    geodatabase.reset();
    if (!imported || !all_wells_in(path))
      state.SkipWithError("the server delta was not imported");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * server_rows);
  QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_server_delta_through_task)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_server_delta_core_calls(benchmark::State& state)
{
  namespace core = Wexo_ostrel::Geodatabase;
  Local_service& service = replica_service();
  add_server_delta_routes(service);
  QTemporaryDir folder;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = fresh_copy(folder, pristine_replica());
    auto geodatabase = std::make_unique<Gavlin::Geodatabase>(path);
    auto database = geodatabase->getImpl()->feature_cache->get_database();
    state.ResumeTiming();
    {
      Gavlin::Network_manager manager;
      manager.initialize();
      benchmark::DoNotOptimize(Gavlin::fetch_service_text(
          manager, Gavlin::Connect_message(0, QUrl(service.url("/FSD/synchronizeReplica")), nullptr,
                                           0, QByteArray(),
                                           QStringLiteral("application/x-www-form-urlencoded"))));
      benchmark::DoNotOptimize(Gavlin::fetch_service_text(
          manager, Gavlin::Connect_message(0, QUrl(service.url("/FSD/jobs/S2")), nullptr, 1,
                                           QByteArray(), QString())));
    }
    const QString delta = folder.filePath("server_delta.geodatabase");
    Gavlin::Server_file file(service.url("/FSD/results/delta.geodatabase"));
    file.download(delta, true);
    {
      const auto connection = geodatabase->getImpl()->feature_cache->lock_connection();
      const std::string name = QFile::encodeName(delta).toStdString();
      database->sync_replica_database(core::open_database(name));
      benchmark::DoNotOptimize(
          database->get_data_changes_edit_results(core::open_database(name), true));
    }
    QFile::remove(delta);
    state.PauseTiming();
    geodatabase.reset();
    if (!all_wells_in(path))
      state.SkipWithError("the server delta was not imported");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * server_rows);
}
BENCHMARK(BM_server_delta_core_calls)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
