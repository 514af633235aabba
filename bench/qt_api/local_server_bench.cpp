// The local server's start until Running beside a bare QProcess start of the
// same program read up to the same listening line, and a local service's
// create until it runs beside a bare POST of the same form to the same
// program. Both sides talk to the project's own local-server program, built
// into the release tree's install folder.
#include "local_server_install_dir.h"
#include "test_local_service_kind.h"

#include "qt_api/local_server.h"
#include "qt_api/torvik_runtime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

using Gavlin::LocalServer;

const char* const listening_marker = "Message : Server listening on :";

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "local_server_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QString install_dir()
{
  return QFileInfo(QStringLiteral(GAVLIN_LOCAL_SERVER_INSTALL_DIR)).absoluteFilePath();
}

QString program()
{
  return install_dir() + QStringLiteral("/TorvikRuntime10.2.6/LocalServer64/bin/TorvikLocalServer");
}

void prepare()
{
  application();
  Gavlin::TorvikRuntime::setInstallDirectory(install_dir());
  Gavlin::Local_server_impl::instance()->set_log_sink([](const QString&) {});
}

void BM_local_server_start(benchmark::State& state)
{
  prepare();
  for (auto _ : state) {
    if (LocalServer::instance().initializeAndWait() != Gavlin::Running) {
      state.SkipWithError("the local server did not start");
      break;
    }
    state.PauseTiming();
    LocalServer::instance().shutdownAndWait();
    state.ResumeTiming();
  }
}

// The same program started bare, up to its listening line.
QString start_bare(QProcess& process)
{
  process.start(program(),
                {QStringLiteral("appPid=") + QString::number(QCoreApplication::applicationPid())});
  while (process.waitForReadyRead(5000)) {
    while (process.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process.readLine());
      const int at = line.indexOf(QLatin1String(listening_marker));
      if (at >= 0)
        return line.mid(at + int(qstrlen(listening_marker))).trimmed();
    }
  }
  return QString();
}

void BM_bare_process_start(benchmark::State& state)
{
  prepare();
  for (auto _ : state) {
    QProcess process;
    const QString url = start_bare(process);
    state.PauseTiming();
    if (url.isEmpty())
      state.SkipWithError("no listening line");
    process.kill();
    process.waitForFinished(5000);
    state.ResumeTiming();
  }
}

void BM_local_service_create(benchmark::State& state)
{
  prepare();
  if (LocalServer::instance().initializeAndWait() != Gavlin::Running) {
    state.SkipWithError("the local server did not start");
    return;
  }
  for (auto _ : state) {
    Gavlin_test::Test_service service;
    if (service.startAndWait() != Gavlin::LocalServiceStatus::Running) {
      state.SkipWithError("the service did not start");
      break;
    }
    state.PauseTiming();
    service.stopAndWait();
    state.ResumeTiming();
  }
  LocalServer::instance().shutdownAndWait();
}

void BM_bare_create_post(benchmark::State& state)
{
  prepare();
  QProcess process;
  const QString base = start_bare(process);
  QNetworkAccessManager manager;
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("Parcels") + QString::number(++n);
    QNetworkRequest request(
        QUrl(base + QStringLiteral("/admin/createService?filePath=/data/parcels.mpk&name=") + name +
             QStringLiteral("&type=MapServer")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    QNetworkReply* reply =
        manager.post(request, (QStringLiteral("filePath=/data/parcels.mpk&name=") + name +
                               QStringLiteral("&type=MapServer"))
                                  .toUtf8());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (!answer.contains(name.toUtf8()))
      state.SkipWithError("the create was not answered");
    state.PauseTiming();
    QNetworkReply* removal =
        manager.post(QNetworkRequest(QUrl(base + QStringLiteral("/admin/deleteService"))),
                     (QStringLiteral("name=") + name).toUtf8());
    QObject::connect(removal, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    removal->deleteLater();
    state.ResumeTiming();
  }
  process.kill();
  process.waitForFinished(5000);
}

// Interleaved: each side next to its peer; wall time, since the work runs in
// the child process.
BENCHMARK(BM_local_server_start)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_bare_process_start)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_local_service_create)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_bare_create_post)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();

} // namespace
