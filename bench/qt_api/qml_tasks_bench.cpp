// The QML task wrappers beside the public tasks they wrap: a query of a
// 1,000-feature answer from the local service run from QML through
// QueryTask until its queryResult can be read, beside QueryTask::execute
// from C++ on the same reply until its feature set arrives; and a geocode
// of a 20-candidate answer run from QML through ServiceLocator until its
// geocodeResults can be read, beside ServiceLocator::geocode from C++ until
// its candidates arrive.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_tasks_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include "local_service.h"

#include <qt_api/feature_set.h>
#include <qt_api/query_task.h>
#include <qt_api/service_locator.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A pure function of the count. Ids start at 1 and names at n0, so the first feature is 1, "n0" at
// (-180, -90). The coordinates wrap to stay in longitude and latitude range: feature index 360 is
// back at (-180, -90).
QByteArray features_reply(int count)
{
  QByteArray out =
      R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
      R"("spatialReference":{"wkid":4326},"fields":[)"
      R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"},)"
      R"({"name":"NAME","type":"wexoFieldTypeString","alias":"Name","length":20}],"features":[)";
  for (int i = 0; i < count; ++i)
    out += QByteArray(i ? "," : "") + R"({"attributes":{"OBJECTID":)" + QByteArray::number(i + 1) +
           R"(,"NAME":"n)" + QByteArray::number(i) + R"("},"geometry":{"x":)" +
           QByteArray::number(i % 360 - 180) + R"(,"y":)" + QByteArray::number(i % 180 - 90) + "}}";
  return out + "]}";
}

QByteArray candidates_reply(int count)
{
  // Scores fall by one per candidate: index 3 is "4 Main St, Town" at x 10.03 with score 97. With
  // 20 candidates the lowest is 81.
  QByteArray out = R"({"spatialReference":{"wkid":4326},"candidates":[)";
  for (int i = 0; i < count; ++i)
    out += QByteArray(i ? "," : "") + R"({"address":")" + QByteArray::number(i + 1) +
           R"( Main St, Town","location":{"x":)" + QByteArray::number(10 + i * 0.01) +
           R"(,"y":60},"score":)" + QByteArray::number(100 - i) +
           R"(,"attributes":{"Loc_name":"Town","Rank":20}})";
  return out + "]}";
}

// Shared by all four benchmarks, so the QML and the C++ side of a pair get the same bytes. Both
// replies are built here once. The routes are added after the thread starts but before the
// function returns, hence before a caller can have the address to send a request to.
Gavlin_test::Local_service& service()
{
  static Gavlin_test::Local_service* s = [] {
    auto* made = new Gavlin_test::Local_service;
    made->start_on_own_thread();
    made->route(QStringLiteral("/layer/query"),
                Gavlin_test::Http_response::json(features_reply(1000)));
    made->route(QStringLiteral("/geo/findAddressCandidates"),
                Gavlin_test::Http_response::json(candidates_reply(20)));
    return made;
  }();
  return *s;
}

void BM_qml_query_to_result(benchmark::State& state)
{
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import Torvik.Runtime 10.26\nQueryTask { url: \"%1\" }")
                        .arg(service().url(QStringLiteral("/layer")))
                        .toUtf8(),
                    QUrl());
  // Declared after the engine and so destroyed before it, as are the expressions below, which use
  // both.
  std::unique_ptr<QObject> task(component.create());
  if (!task) {
    state.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  // Evaluated with the task as scope object, so execute and queryResult are looked up on it. Both
  // expressions are made once, outside the loop.
  QQmlExpression start(engine.rootContext(), task.get(), QStringLiteral("execute({where: '1=1'})"));
  QQmlExpression read(engine.rootContext(), task.get(), QStringLiteral("queryResult.count"));
  QEventLoop loop;
  // The string form of connect is needed because the task is known here only as a QObject; the
  // signal is found by name at run time.
  QObject::connect(task.get(), SIGNAL(queryTaskStatusChanged()), &loop, SLOT(quit()));
  for (auto _ : state) {
    start.evaluate();
    // The status is tested before waiting because quit() on a loop that is not running is lost: a
    // request that has already left state 1 must not enter exec(). It is tested again afterwards
    // because a change signal may arrive while the status is still 1.
    while (task->property("queryTaskStatus").toInt() == 1)
      loop.exec();
    benchmark::DoNotOptimize(read.evaluate().toInt());
    // The wrapper QML read holds the feature set until the engine collects
    // it; collected here, the set goes within the iteration, as the C++
    // loop's does.
    engine.collectGarbage();
  }
}
BENCHMARK(BM_qml_query_to_result)->Unit(benchmark::kMillisecond);

void BM_cpp_query_execute(benchmark::State& state)
{
  Gavlin::QueryTask task(service().url(QStringLiteral("/layer")));
  Gavlin::Query query;
  query.setWhere(QStringLiteral("1=1"));
  QEventLoop loop;
  std::unique_ptr<Gavlin::FeatureSet> result;
  // The handler takes over the delivered set. With the loop as context object, the connection ends
  // when the loop is destroyed, so the captured references are not used after that.
  QObject::connect(&task, &Gavlin::QueryTask::queryTaskComplete, &loop,
                   [&](Gavlin::FeatureSet* set) {
                     result.reset(set);
                     loop.quit();
                   });
  for (auto _ : state) {
    task.execute(query);
    // Counts on the completion signal coming from the event loop and not from within execute(),
    // since a quit() before exec() has no effect.
    loop.exec();
    benchmark::DoNotOptimize(result->graphics().size());
    // Frees the set inside the iteration, so its destruction is timed here too.
    result.reset();
  }
}
BENCHMARK(BM_cpp_query_execute)->Unit(benchmark::kMillisecond);

void BM_qml_geocode_to_results(benchmark::State& state)
{
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import Torvik.Runtime 10.26\nServiceLocator { url: \"%1\" }")
                        .arg(service().url(QStringLiteral("/geo")))
                        .toUtf8(),
                    QUrl());
  std::unique_ptr<QObject> locator(component.create());
  if (!locator) {
    state.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  // The same address and field list as in BM_cpp_geocode, with null where that passes a default
  // SpatialReference; keep the two calls alike.
  QQmlExpression start(engine.rootContext(), locator.get(),
                       QStringLiteral("geocode({Street: '1 Main St', City: 'Town'}, ['*'], null)"));
  QQmlExpression read(engine.rootContext(), locator.get(), QStringLiteral("geocodeResults.length"));
  QEventLoop loop;
  QObject::connect(locator.get(), SIGNAL(geocodeStatusChanged()), &loop, SLOT(quit()));
  for (auto _ : state) {
    start.evaluate();
    // Waits as the query does: no exec() once the status has left 1, and another one if a signal
    // came while it was still 1.
    while (locator->property("geocodeStatus").toInt() == 1)
      loop.exec();
    benchmark::DoNotOptimize(read.evaluate().toInt());
    // As for the query: the candidates' wrappers go within the iteration.
    engine.collectGarbage();
  }
}
BENCHMARK(BM_qml_geocode_to_results)->Unit(benchmark::kMillisecond);

void BM_cpp_geocode(benchmark::State& state)
{
  Gavlin::ServiceLocator locator(service().url(QStringLiteral("/geo")));
  const QMap<QString, QString> address{{QStringLiteral("Street"), QStringLiteral("1 Main St")},
                                       {QStringLiteral("City"), QStringLiteral("Town")}};
  QEventLoop loop;
  QList<Gavlin::LocatorGeocodeResult*> results;
  // Copies the list of pointers, because the delivered reference need not outlive the signal. The
  // candidates themselves are then this function's to delete.
  QObject::connect(&locator, &Gavlin::Locator::geocodeComplete, &loop,
                   [&](const QList<Gavlin::LocatorGeocodeResult*>& delivered) {
                     results = delivered;
                     loop.quit();
                   });
  for (auto _ : state) {
    locator.geocode(address, {QStringLiteral("*")}, Gavlin::SpatialReference());
    loop.exec();
    benchmark::DoNotOptimize(results.size());
    // Deletes the candidates within the iteration; clear() then drops the dangling pointers, so
    // nothing stale is left for the next round.
    qDeleteAll(results);
    results.clear();
  }
}
BENCHMARK(BM_cpp_geocode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // Set before the application is constructed, because the platform is chosen there; a value
  // already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
