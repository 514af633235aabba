// Reading and writing a 10,000-feature query answer (points, ten attributes)
// through the feature set, beside QJsonDocument parsing and writing the
// same text, so one run prints both sides of the ratio.
#include "qt_api/feature_set.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Measures JSON reading and writing on one generated text, first through the feature set and then
// through QJsonDocument. query_answer builds the text once and hands out a reference to it. The
// readers start from that text in each iteration, while the writers parse it once before the loop
// and serialize the result repeatedly.
constexpr int feature_count = 10000;

QCoreApplication& application()
{
  // QCoreApplication keeps references to argc and argv, so they must live as long as the
  // application does; hence the statics, with argv ending in null.
  static int argc = 1;
  static char name[] = "feature_json_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

const QString& query_answer()
{
  static const QString text = [] {
    QString json =
        QStringLiteral(R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
                       R"("spatialReference":{"wkid":4326},"fields":[)"
                       R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"}],)"
                       R"("features":[)");
    for (int i = 0; i < feature_count; ++i) {
      // The comma goes before each feature but the first, as JSON allows none after the last.
      if (i)
        json += QLatin1Char(',');
      // Each arg() fills the lowest marker left, and %1 appears twice, so the order of the calls
      // matters. Feature 5 gets DEPTH 1.25, CODE 5, TEMP 6.5 and the point 10.000500, 59.000500.
      json += QStringLiteral(
                  R"({"attributes":{"OBJECTID":%1,"NAME":"Station %1","DEPTH":%2,"CODE":%3,)"
                  R"("KIND":"buoy","OWNER":"harbour office","ACTIVE":1,"SURVEYED":1700000000000,)"
                  R"("TEMP":%4,"NOTE":"none"},"geometry":{"x":%5,"y":%6}})")
                  .arg(i)
                  .arg(i * 0.25)
                  .arg(i % 97)
                  .arg(4.0 + (i % 13) * 0.5)
                  .arg(10.0 + i * 1e-4, 0, 'f', 6)
                  .arg(59.0 + i * 1e-4, 0, 'f', 6);
    }
    return json + QStringLiteral("]}");
  }();
  return text;
}

void feature_set_from_json(benchmark::State& state)
{
  application();
  for (auto _ : state) {
    // A new set per iteration, so its construction and destruction are timed along with the
    // parsing.
    Gavlin::FeatureSet set;
    set.fromJson(query_answer());
    benchmark::DoNotOptimize(set.graphics().size());
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(feature_set_from_json)->Unit(benchmark::kMillisecond);

void qjsondocument_from_json(benchmark::State& state)
{
  for (auto _ : state) {
    // The set starts from the text too, so the conversion counts on both sides.
    QJsonDocument document = QJsonDocument::fromJson(query_answer().toUtf8());
    benchmark::DoNotOptimize(document.isObject());
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(qjsondocument_from_json)->Unit(benchmark::kMillisecond);

void feature_set_to_json(benchmark::State& state)
{
  application();
  Gavlin::FeatureSet set;
  set.fromJson(query_answer());
  for (auto _ : state)
    benchmark::DoNotOptimize(set.toJson().size());
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(feature_set_to_json)->Unit(benchmark::kMillisecond);

void qjsondocument_to_json(benchmark::State& state)
{
  const QJsonDocument document = QJsonDocument::fromJson(query_answer().toUtf8());
  // Compact output has no added whitespace, like the generated text, and the UTF-8 bytes are
  // turned back into a QString within the timing.
  for (auto _ : state)
    benchmark::DoNotOptimize(QString::fromUtf8(document.toJson(QJsonDocument::Compact)).size());
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(qjsondocument_to_json)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, so this file builds into its own program; it must stay outside the namespace,
// because main has to be global.
BENCHMARK_MAIN();
