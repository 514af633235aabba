// Generating a geodatabase through the sync task (replica request, one
// status poll, download under a temporary name and the move onto the
// target) beside a bare QNetworkAccessManager download of the same file
// to disk, both against the local service on its own thread. The task
// polls without pause here, so the two differ only by the task's work;
// the task's own download path (the resumable server file) is timed alone
// as well.
//
//   cmake --preset release && cmake --build build/release --target sync_task_bench -j 3
//   taskset -c 9 build/release/bench/qt_api/sync_task_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (one command line)
#include "local_service.h"

#include "geodatabase_sync_task_impl.h"
#include "qt_api/geodatabase_sync_task.h"
#include "qt_api/server_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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
    file.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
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
    QObject::connect(&task, &Gavlin::GeodatabaseSyncTask::generateGeodatabaseComplete, &loop, &QEventLoop::quit);
    task.generateGeodatabase(parameters, target, false);
    loop.exec();
    state.PauseTiming();
    if (QFileInfo(target).size() != replica_megabytes * 1024 * 1024)
      state.SkipWithError("the replica did not arrive whole");
    QFile::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replica_megabytes * 1024LL * 1024LL);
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
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(service.url("/FS/results/r1.geodatabase"))));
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

}  // namespace
