// The local server's start until Running beside a bare QProcess start of the
// same program read up to the same listening line, and a local service's
// create until it runs beside a bare POST of the same form to the same
// program; a map service's start, whose create is followed by the read of
// the new service's description, beside the same two exchanges made bare.
// Both sides talk to the project's own local-server program, built
// into the release tree's install folder. The work happens mostly in the
// child process, so each pair is timed on the wall clock, the two sides
// taking turns in one loop (alternating which goes first) so that both meet
// the same machine; the medians are compared, since one slow turn on a
// shared machine would sway a mean.
#include "local_server_install_dir.h"
#include "test_local_service_kind.h"

#include "qt_api/local_map_service.h"
#include "qt_api/local_server.h"
#include "qt_api/torvik_runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <vector>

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

// Wall-clock turns of both sides and their medians.
class Turns {
public:
  template <typename Ours, typename Peer>
  void turn(Ours&& ours, Peer&& peer)
  {
    if (ours_first_) {
      ours_.push_back(timed(ours));
      peer_.push_back(timed(peer));
    } else {
      peer_.push_back(timed(peer));
      ours_.push_back(timed(ours));
    }
    ours_first_ = !ours_first_;
  }

  // ours_ms and peer_ms are the medians; ratio is ours over the peer's
  // (lower is better).
  void report(benchmark::State& state)
  {
    const double ours = median(ours_);
    const double peer = median(peer_);
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0.0;
  }

private:
  template <typename F>
  static double timed(F& f)
  {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  }

  static double median(std::vector<double> values)
  {
    if (values.empty())
      return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }

  std::vector<double> ours_, peer_;
  bool ours_first_ = true;
};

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

void end_bare(QProcess& process)
{
  process.kill();
  process.waitForFinished(5000);
}

// Each side's end (shutdown, kill) is outside its timed part.
void BM_local_server_start(benchmark::State& state)
{
  prepare();
  Turns turns;
  for (auto _ : state) {
    bool ours_ok = true;
    QString bare_url;
    QProcess bare;
    turns.turn([&] { ours_ok = LocalServer::instance().initializeAndWait() == Gavlin::Running; },
               [&] { bare_url = start_bare(bare); });
    LocalServer::instance().shutdownAndWait();
    end_bare(bare);
    if (!ours_ok || bare_url.isEmpty()) {
      state.SkipWithError("a server did not start");
      return;
    }
  }
  turns.report(state);
}

// The bare side makes a network manager for each request, as the service
// does: a manager kept across requests stalls about 40 ms on each request
// over its kept connection (the header and the body leave in two
// segments, the second held back until the first is acknowledged), which
// would measure that stall instead of the create.
bool bare_create(const QString& base, const QString& name,
                 const QString& fields = QStringLiteral("filePath=/data/parcels.mpk"))
{
  QNetworkAccessManager manager;
  const QByteArray form =
      (fields + QStringLiteral("&name=") + name + QStringLiteral("&type=MapServer")).toUtf8();
  QNetworkRequest request(QUrl(base + QStringLiteral("/admin/createService")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
  QNetworkReply* reply = manager.post(request, form);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const bool created = reply->readAll().contains(name.toUtf8());
  delete reply;
  return created;
}

void bare_delete(const QString& base, const QString& name)
{
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(base + QStringLiteral("/admin/deleteService")));
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/x-www-form-urlencoded"));
  QNetworkReply* reply = manager.post(request, (QStringLiteral("name=") + name).toUtf8());
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  delete reply;
}

void BM_local_service_create(benchmark::State& state)
{
  prepare();
  if (LocalServer::instance().initializeAndWait() != Gavlin::Running) {
    state.SkipWithError("the local server did not start");
    return;
  }
  const QString base = Gavlin::Local_server_impl::instance()->base_url();
  Turns turns;
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("Parcels") + QString::number(++n);
    Gavlin_test::Test_service service;
    bool ours_ok = true;
    bool bare_ok = true;
    turns.turn([&] { ours_ok = service.startAndWait() == Gavlin::LocalServiceStatus::Running; },
               [&] { bare_ok = bare_create(base, name); });
    service.stopAndWait();
    bare_delete(base, name);
    if (!ours_ok || !bare_ok) {
      state.SkipWithError("a create was not answered");
      break;
    }
  }
  turns.report(state);
  LocalServer::instance().shutdownAndWait();
}

// What a map service's start gives, got without the API: the create's
// POST, the map service's end point read from its JSON answer, then that
// service's description ("?f=json") fetched and parsed. The service does
// the same two exchanges before it reports the create, so the bare side
// makes both too, on one network manager as an application would: the
// description's GET goes over the connection the create opened (a request
// without a body leaves in one segment, so the stall described above does
// not occur).
struct Bare_map_service {
  QString url;
  QString service_description;
  int layers = -1;
};

QByteArray bare_exchange(QNetworkAccessManager& manager, const QUrl& url, const QByteArray* form)
{
  QNetworkRequest request(url);
  QNetworkReply* reply = nullptr;
  if (form) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    reply = manager.post(request, *form);
  } else {
    reply = manager.get(request);
  }
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  delete reply;
  return answer;
}

Bare_map_service bare_map_service(const QString& base, const QString& name, const QString& path)
{
  Bare_map_service made;
  QNetworkAccessManager manager;
  const QByteArray form =
      (QStringLiteral("filePath=") + path + QStringLiteral("&maxRecords=1000&name=") + name +
       QStringLiteral("&type=MapServer"))
          .toUtf8();
  const QJsonObject created =
      QJsonDocument::fromJson(
          bare_exchange(manager, QUrl(base + QStringLiteral("/admin/createService")), &form))
          .object();
  for (const QJsonValue& point : created.value(QStringLiteral("endpoints")).toArray()) {
    const QJsonObject end_point = point.toObject();
    if (end_point.value(QStringLiteral("type")).toString() == QLatin1String("MapServer"))
      made.url = end_point.value(QStringLiteral("url")).toString();
  }
  if (made.url.isEmpty())
    return made;
  const QJsonObject description =
      QJsonDocument::fromJson(
          bare_exchange(manager, QUrl(made.url + QStringLiteral("?f=json")), nullptr))
          .object();
  made.service_description = description.value(QStringLiteral("serviceDescription")).toString();
  made.layers = description.value(QStringLiteral("layers")).toArray().size();
  return made;
}

void BM_local_map_service_create(benchmark::State& state)
{
  prepare();
  if (LocalServer::instance().initializeAndWait() != Gavlin::Running) {
    state.SkipWithError("the local server did not start");
    return;
  }
  QTemporaryFile package(QDir::tempPath() + QStringLiteral("/parcels_XXXXXX.mpk"));
  if (!package.open()) {
    state.SkipWithError("no package file");
    return;
  }
  const QString path = QFileInfo(package.fileName()).absoluteFilePath();
  const QString base = Gavlin::Local_server_impl::instance()->base_url();
  Turns turns;
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("Bare") + QString::number(++n);
    Gavlin::LocalMapService service(path);
    bool ours_ok = true;
    Bare_map_service bare;
    turns.turn([&] { ours_ok = service.startAndWait() == Gavlin::LocalServiceStatus::Running; },
               [&] { bare = bare_map_service(base, name, path); });
    // Both sides read the same service under their own names
    // (".../services/<name>/MapServer").
    const Gavlin::MapServiceInfo ours = service.mapServiceInfo();
    const QString ours_name = service.urlMapService().section(QLatin1Char('/'), -2, -2);
    const bool same = ours_ok && !bare.url.isEmpty() && !ours_name.isEmpty() &&
                      QString(bare.url).replace(name, ours_name) == service.urlMapService() &&
                      bare.service_description == name && ours.serviceDescription() == ours_name &&
                      bare.layers == ours.layers().size();
    service.stopAndWait();
    bare_delete(base, name);
    if (!same) {
      state.SkipWithError("the two sides did not read the same service");
      break;
    }
  }
  turns.report(state);
  LocalServer::instance().shutdownAndWait();
}

BENCHMARK(BM_local_server_start)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_local_service_create)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_local_map_service_create)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

} // namespace
