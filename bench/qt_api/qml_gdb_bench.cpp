// The QML local table and attachment model beside the public table they
// drive: queryFeatures over 50,000 rows of a local file started from script
// and read back as a result's feature count, beside
// GeodatabaseFeatureTable::queryFeatures from C++ read the same way; and
// the attachment model listing the 1,000 attachments of one feature,
// beside queryAttachmentInfos from C++. The file is written in a temporary
// folder by the feature cache, as the geodatabase tests write theirs.
// The work runs on Qt's thread pool, so the times are wall-clock times.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_gdb_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include "map_renderer/feature_cache.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Models/qml_geodatabase_attachment_model.h>

#include <qt_api/feature_result.h>
#include <qt_api/geodatabase.h>
#include <qt_api/geodatabase_attachment.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/query.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int row_count = 50000;
constexpr int attachment_count = 1000;
// This is an object ID and must lie within 1 to row_count, the IDs that rows_page hands out.
constexpr qint64 attached_feature = 7;

// A file that cannot be opened gives the same empty array as an empty file, so the caller cannot
// tell the two apart.
QByteArray read_file(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray rows_page(int rows)
{
  QByteArray text =
      R"({"objectIdFieldName":"OBJECTID","spatialReference":{"wkid":4326},"features":[)";
  // Object IDs start at 1. Row 150 is named well 150, has Kind 1 (150 % 3 + 1), Depth 150 and lies
  // at x 50, y 1. Positions repeat every 10,000 rows, so 50,000 rows share 10,000 points, five to
  // each.
  for (int i = 1; i <= rows; ++i) {
    if (i > 1)
      text += ',';
    text += R"({"attributes":{"OBJECTID":)" + QByteArray::number(i) + R"(,"Name":"well )" +
            QByteArray::number(i) + R"(","Kind":)" + QByteArray::number(i % 3 + 1) +
            R"(,"Depth":)" + QByteArray::number(i % 500) + R"(,"Status":1},"geometry":{"x":)" +
            QByteArray::number(i % 100) + R"(,"y":)" + QByteArray::number((i / 100) % 100) + "}}";
  }
  return text + "]}";
}

// Spins the event loop until done says so.
void wait_until(const std::function<bool()>& done)
{
  // The condition is tested before each wait, so one that already holds returns without handling
  // events. Each wait sleeps until an event reaches this thread, and there is no time limit: the
  // condition has to be made true by something this event loop delivers.
  while (!done())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One file for the whole run: the wells layer of the core's fixtures with
// generated rows, and the attachments of one feature.
struct Local_file {
  Local_file()
  {
    file = QDir(folder.path()).filePath(QStringLiteral("bench.geodatabase"));
    {
      using Wexo_ostrel::Map_renderer::Feature_cache;
      // The cache lives only in this inner block, so its handle is gone before the Geodatabase
      // below opens the same file.
      auto cache = Feature_cache::create(file.toStdString(), false);
      cache->insert_feature_source(
          std::make_shared<Wexo_ostrel::Common::JSON_object>(
              read_file(QStringLiteral(GDB_FEATURE_CACHE_DATA_DIR "/wells_layer.json"))
                  .toStdString()),
          0, nullptr);
      Wexo_ostrel::Common::JSON_parser page(rows_page(row_count).toStdString());
      // The rows go into source 0, the one inserted just above, so the insert has to come first.
      cache->get_feature_sources().at(0)->import_rows(page, false);
    }
    geodatabase = std::make_unique<Gavlin::Geodatabase>(file);
    table = geodatabase->geodatabaseFeatureTableByLayerId(0);
    int added = 0;
    // The handler ignores the signal's arguments and counts each completion. It is connected
    // before the first add so that none is missed.
    QObject::connect(table, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete,
                     [&added] { ++added; });
    for (int i = 0; i < attachment_count; ++i) {
      Gavlin::GeodatabaseAttachment attachment(QByteArray("note ") + QByteArray::number(i),
                                               QStringLiteral("note%1.txt").arg(i),
                                               QStringLiteral("text/plain"));
      // The table gets the address of a local attachment. Waiting until added exceeds i (1 after
      // the first add, 1000 after the last) keeps that object alive until its add has completed,
      // and runs the adds one at a time.
      table->addAttachment(attached_feature, &attachment);
      wait_until([&] { return added > i; });
    }
    // The handler refers to the local counter, so it must be cut before the constructor returns.
    // With no receiver given, this removes every connection to the signal on this table.
    QObject::disconnect(table, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete, nullptr,
                        nullptr);
  }

  // Members are destroyed in reverse order, so the geodatabase is closed before the temporary
  // folder is removed. Keep the folder first.
  QTemporaryDir folder;
  QString file;
  std::unique_ptr<Gavlin::Geodatabase> geodatabase;
  // Not deleted here; the pointer comes from the geodatabase above.
  Gavlin::GeodatabaseFeatureTable* table = nullptr;
};

Local_file& local_file()
{
  // Built on first use, which is after main has made the application that the event loop needs.
  // Each benchmark asks for it before its timed loop, so the building is not measured.
  static Local_file file;
  return file;
}

void Qml_queries_features(benchmark::State& state)
{
  Local_file& file = local_file();
  QQmlEngine engine;
  // The typed pointer is kept beside the script object so that the wait can read the status from
  // C++ without running script.
  auto* wrapper = qobject_cast<QmlGeodatabaseFeatureTable*>(
      QmlFeatureTableFactory::create(file.table, nullptr));
  QJSValue object = engine.newQObject(wrapper);
  // The parentheses make the braces an object literal; without them script would read a block.
  QJSValue query = engine.evaluate(QStringLiteral("({ where: '1=1', outFields: '*' })"));
  QJSValue start = object.property(QStringLiteral("queryFeatures"));
  QJSValue read = engine.evaluate(
      QStringLiteral("(function (t) { return Number(t.queryFeaturesResult.featureCount) })"));
  for (auto _ : state) {
    start.callWithInstance(object, {query});
    // Any status other than in progress ends the wait, so a failed query ends it too.
    wait_until([wrapper] {
      return wrapper->queryFeaturesStatus() != QmlEnums::QueryFeaturesStatusInProgress;
    });
    benchmark::DoNotOptimize(read.call({object}).toInt());
    state.PauseTiming();
    engine.collectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(Qml_queries_features)->Unit(benchmark::kMillisecond)->UseRealTime();

void Cpp_queries_features(benchmark::State& state)
{
  Local_file& file = local_file();
  Gavlin::Query query;
  query.setWhere(QStringLiteral("1=1"));
  query.setOutFields({QStringLiteral("*")});
  std::unique_ptr<Gavlin::FeatureResult> result;
  const auto connection =
      QObject::connect(file.table, &Gavlin::FeatureTable::queryFeaturesComplete,
                       [&result](Gavlin::FeatureResult* r) { result.reset(r); });
  for (auto _ : state) {
    file.table->queryFeatures(query);
    wait_until([&result] { return result != nullptr; });
    benchmark::DoNotOptimize(result->featureCount());
    // The result must be cleared in each pass, or the next wait would see the old one and return
    // at once.
    result.reset();
  }
  // The table lives on in the shared file while the handler refers to a local, so the connection
  // is ended here.
  QObject::disconnect(connection);
}
BENCHMARK(Cpp_queries_features)->Unit(benchmark::kMillisecond)->UseRealTime();

void Model_lists_attachments(benchmark::State& state)
{
  Local_file& file = local_file();
  // Declared before the wrapper so that it is destroyed after it.
  std::unique_ptr<Gavlin::Feature> api(file.table->feature(attached_feature));
  QmlGeodatabaseFeature feature(qobject_cast<Gavlin::GeodatabaseFeature*>(api.get()), nullptr);
  for (auto _ : state) {
    // A new model in each pass makes the listing start afresh; building and destroying the model
    // are part of the time.
    QmlGeodatabaseAttachmentModel model(&feature, nullptr);
    wait_until([&model] { return model.count() == attachment_count; });
    benchmark::DoNotOptimize(model.count());
  }
}
BENCHMARK(Model_lists_attachments)->Unit(benchmark::kMillisecond)->UseRealTime();

void Cpp_queries_attachment_infos(benchmark::State& state)
{
  Local_file& file = local_file();
  int listed = -1;
  const auto connection = QObject::connect(
      file.table, &Gavlin::GeodatabaseFeatureTable::queryAttachmentInfosComplete,
      [&listed](const QList<Gavlin::AttachmentInfo>& infos) { listed = infos.size(); });
  for (auto _ : state) {
    // Minus one means no answer yet, as an empty list would validly give 0. Without this reset the
    // second pass would not wait.
    listed = -1;
    file.table->queryAttachmentInfos(attached_feature);
    wait_until([&listed] { return listed >= 0; });
    benchmark::DoNotOptimize(listed);
  }
  QObject::disconnect(connection);
}
BENCHMARK(Cpp_queries_attachment_infos)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
