// Tile throughput through the dispatcher thread and network manager beside a
// plain QNetworkAccessManager loop with the same number of requests in
// flight, both against the local service on its own thread; and the JSON
// reader beside QJsonDocument on a 5 MB service answer and on growing
// nesting depth.
#include "local_service.h"

#include "qt_api/dispatcher_thread.h"
#include "qt_api/json_conversion.h"
#include "qt_api/request_records.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Gavlin::Tile_request_message;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// One iteration of either tile benchmark is a batch of this size: all requests go out at once, and
// the next batch starts only after the last answer. Items processed is therefore iterations times
// 64.
constexpr int tiles_in_flight = 64;

QCoreApplication& application()
{
  // QCoreApplication keeps a reference to argc and the argv pointers, so they are static and last
  // as long as the application object.
  static int argc = 1;
  static char name[] = "network_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

Local_service& tile_service()
{
  // Built on first use and shared by both tile benchmarks, so its start-up falls outside their
  // timed loops. The application object is created first because Qt's event handling needs it.
  static Local_service* service = [] {
    application();
    auto* s = new Local_service;
    s->route("/MapServer/tile/*", Http_response::text(QByteArray(2048, 'p')));
    s->start_on_own_thread();
    return s;
  }();
  return *service;
}

class Tile_sink : public QObject {
  Q_OBJECT

public:
  int answered = 0;
  int wanted = 0;
  QEventLoop loop;

signals:
  void signal_tile_request(Tile_request_message request);

public slots:
  // The default connection type runs this slot in the sink's own thread, so the counter needs no
  // lock. The test is for equality, so both counters must be set before a batch's first request.
  void on_receive_tile_response(Tile_request_message)
  {
    if (++answered == wanted)
      loop.quit();
  }
};

void BM_tiles_through_dispatcher(benchmark::State& state)
{
  Local_service& service = tile_service();
  Gavlin::Dispatcher_thread dispatcher;
  Tile_sink sink;
  QObject::connect(&sink, &Tile_sink::signal_tile_request, &dispatcher,
                   &Gavlin::Dispatcher_thread::receive_tile_request);
  QObject::connect(&dispatcher, &Gavlin::Dispatcher_thread::signal_tile_response, &sink,
                   &Tile_sink::on_receive_tile_response);
  int id = 0;
  for (auto _ : state) {
    sink.answered = 0;
    sink.wanted = tiles_in_flight;
    for (int i = 0; i < tiles_in_flight; ++i) {
      Gavlin::Tile_request_message m;
      m.service_url = service.url("/MapServer");
      m.status = 1;
      m.request_type = 1;
      // The id keeps counting across batches, so no tile repeats within one call of this function:
      // id 250 asks for row 2, column 50.
      m.id = ++id;
      m.level = 5;
      m.row = id / 100;
      m.column = id % 100;
      emit sink.signal_tile_request(m);
    }
    sink.loop.exec();
  }
  state.SetItemsProcessed(state.iterations() * tiles_in_flight);
}
// Real time is measured because the work is spread over other threads, which the calling thread's
// CPU time would miss.
BENCHMARK(BM_tiles_through_dispatcher)->UseRealTime()->MinTime(2.0);

void BM_tiles_plain_qnam(benchmark::State& state)
{
  Local_service& service = tile_service();
  QNetworkAccessManager manager;
  int id = 0;
  for (auto _ : state) {
    int answered = 0;
    QEventLoop loop;
    for (int i = 0; i < tiles_in_flight; ++i) {
      ++id;
      const QUrl url(
          service.url(QStringLiteral("/MapServer/tile/5/%1/%2").arg(id / 100).arg(id % 100)));
      QNetworkReply* reply = manager.get(QNetworkRequest(url));
      // The counter and loop can be captured by reference because exec() returns only after all 64
      // replies have finished. The reply pointer is captured by value, as it changes with each
      // pass. The reply is emitting this signal, so it is released with deleteLater().
      QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        if (++answered == tiles_in_flight)
          loop.quit();
      });
    }
    loop.exec();
  }
  state.SetItemsProcessed(state.iterations() * tiles_in_flight);
}
BENCHMARK(BM_tiles_plain_qnam)->UseRealTime()->MinTime(2.0);

// About 5 MB of a feature query answer.
const QString& service_answer()
{
  static const QString text = [] {
    QString t = QStringLiteral(
        R"({"objectIdFieldName":"OBJECTID","geometryType":"wexoGeometryPoint","features":[)");
    // The size is checked before each append, so the text ends at most one feature past 5,000,000
    // characters. For i = 2 the feature has VALUE 2.5, x -119.999800 and y 35.000200.
    for (int i = 0; t.size() < 5 * 1000 * 1000; ++i) {
      if (i)
        t += QLatin1Char(',');
      t +=
          QStringLiteral(
              R"({"attributes":{"OBJECTID":%1,"NAME":"Feature number %1","VALUE":%2,"ACTIVE":true,)"
              R"("NOTE":null},"geometry":{"x":%3,"y":%4,"spatialReference":{"wkid":4326}}})")
              .arg(i)
              .arg(i * 1.25)
              .arg(-120.0 + i * 1e-4, 0, 'f', 6)
              .arg(35.0 + i * 1e-4, 0, 'f', 6);
    }
    t += QStringLiteral("]}");
    return t;
  }();
  return text;
}

void BM_json_to_variant_map(benchmark::State& state)
{
  const QString& text = service_answer();
  for (auto _ : state) {
    QVariantMap map;
    benchmark::DoNotOptimize(Gavlin::json_to_variant_map(map, text));
    benchmark::DoNotOptimize(map);
  }
  // The text is pure ASCII, so its QString length equals its UTF-8 byte count.
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_json_to_variant_map)->Unit(benchmark::kMillisecond);

void BM_qjsondocument_to_variant(benchmark::State& state)
{
  const QString& text = service_answer();
  for (auto _ : state) {
    // The same input as ours: a QString, converted to UTF-8 first.
    const QVariant value = QJsonDocument::fromJson(text.toUtf8()).toVariant();
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_qjsondocument_to_variant)->Unit(benchmark::kMillisecond);

// Nesting depth d, repeated so that each document holds about 200 KB: the
// time per byte stays flat when the reader is linear in depth.
QString nested(int depth)
{
  QString one;
  for (int i = 0; i < depth; ++i)
    one += QStringLiteral("{\"a\":");
  one += QStringLiteral("1");
  for (int i = 0; i < depth; ++i)
    one += QLatin1Char('}');
  // A depth of 4 gives 25 characters per copy and 7692 copies; a depth of 500 gives 3001
  // characters and 67 copies. The outer object and array add two more levels.
  QString t = QStringLiteral("{\"items\":[");
  for (int i = 0; t.size() < 200000; ++i)
    t += (i ? QStringLiteral(",") : QString()) + one;
  return t + QStringLiteral("]}");
}

void BM_json_to_variant_map_depth(benchmark::State& state)
{
  const QString text = nested(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QVariantMap map;
    benchmark::DoNotOptimize(Gavlin::json_to_variant_map(map, text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_json_to_variant_map_depth)->Arg(4)->Arg(32)->Arg(256)->Arg(500);

void BM_qjsondocument_depth(benchmark::State& state)
{
  // The same generated text as the reader's depth benchmark, built before timing starts, so rows
  // with equal arguments compare directly.
  const QString text = nested(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(QJsonDocument::fromJson(text.toUtf8()).toVariant());
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_qjsondocument_depth)->Arg(4)->Arg(32)->Arg(256)->Arg(500);

} // namespace

#include "network_bench.moc"
