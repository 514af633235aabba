// The QML task wrappers beside the public tasks they wrap: a query of a
// 1,000-feature answer from the local service run from QML through
// QueryTask until its queryResult can be read, beside QueryTask::execute
// from C++ on the same reply until its feature set arrives.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_tasks_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include "local_service.h"

#include <qt_api/feature_set.h>
#include <qt_api/query_task.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray features_reply(int count) {
  QByteArray out = R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
                   R"("spatialReference":{"wkid":4326},"fields":[)"
                   R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"},)"
                   R"({"name":"NAME","type":"wexoFieldTypeString","alias":"Name","length":20}],"features":[)";
  for (int i = 0; i < count; ++i)
    out += QByteArray(i ? "," : "") + R"({"attributes":{"OBJECTID":)" + QByteArray::number(i + 1) +
           R"(,"NAME":"n)" + QByteArray::number(i) + R"("},"geometry":{"x":)" + QByteArray::number(i % 360 - 180) +
           R"(,"y":)" + QByteArray::number(i % 180 - 90) + "}}";
  return out + "]}";
}

Gavlin_test::Local_service& service() {
  static Gavlin_test::Local_service* s = [] {
    auto* made = new Gavlin_test::Local_service;
    made->start_on_own_thread();
    made->route(QStringLiteral("/layer/query"), Gavlin_test::Http_response::json(features_reply(1000)));
    return made;
  }();
  return *s;
}

void BM_qml_query_to_result(benchmark::State& state) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import Torvik.Runtime 10.26\nQueryTask { url: \"%1\" }")
                        .arg(service().url(QStringLiteral("/layer")))
                        .toUtf8(),
                    QUrl());
  std::unique_ptr<QObject> task(component.create());
  if (!task) {
    state.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  QQmlExpression start(engine.rootContext(), task.get(), QStringLiteral("execute({where: '1=1'})"));
  QQmlExpression read(engine.rootContext(), task.get(), QStringLiteral("queryResult.count"));
  QEventLoop loop;
  QObject::connect(task.get(), SIGNAL(queryTaskStatusChanged()), &loop, SLOT(quit()));
  for (auto _ : state) {
    start.evaluate();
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

void BM_cpp_query_execute(benchmark::State& state) {
  Gavlin::QueryTask task(service().url(QStringLiteral("/layer")));
  Gavlin::Query query;
  query.setWhere(QStringLiteral("1=1"));
  QEventLoop loop;
  std::unique_ptr<Gavlin::FeatureSet> result;
  QObject::connect(&task, &Gavlin::QueryTask::queryTaskComplete, &loop, [&](Gavlin::FeatureSet* set) {
    result.reset(set);
    loop.quit();
  });
  for (auto _ : state) {
    task.execute(query);
    loop.exec();
    benchmark::DoNotOptimize(result->graphics().size());
    result.reset();
  }
}
BENCHMARK(BM_cpp_query_execute)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
