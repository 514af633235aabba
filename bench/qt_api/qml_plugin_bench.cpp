// The plug-in's hot paths beside what an application would write without
// it: the wrapper cache's look-up beside a bare QHash under a QMutex,
// objects made by type name beside Qt.createQmlObject on the same QML text,
// and service JSON as a map beside QJsonDocument::fromJson().toVariant().
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 3 build/release/bench/qt_api/qml_plugin_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Core/qml_torvik_runtime.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QGuiApplication>
#include <QHash>
#include <QJSValue>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlEngine>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// An empty class with a meta-object of its own, used as the key type for both look-ups. Q_OBJECT
// in a .cpp file needs the .moc include at the end; without it the meta-object functions would be
// undefined at link time.
class Bench_runtime_object : public QObject {
  Q_OBJECT
};

// A caching wrapper class, as layers and graphics are.
class QmlBenchCached : public QmlObject {
  Q_OBJECT
public:
  // A call with just one Bench_runtime_object pointer lands here and makes that object the parent;
  // the constructor below needs both arguments and leaves the object unused.
  QmlBenchCached(QObject* parent = nullptr) : QmlObject(parent, WrapperCachingOn) {}
  QmlBenchCached(Bench_runtime_object*, QObject* parent) : QmlObject(parent, WrapperCachingOn) {}
};

namespace {

QQmlEngine& engine()
{
  // Held by pointer and not deleted, so no engine destructor runs at exit, after main's
  // application has gone. The first call must come once that application exists, as it does when
  // the benchmarks run from main.
  static QQmlEngine* e = [] {
    auto* made = new QQmlEngine;
    made->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
    return made;
  }();
  return *e;
}

void BM_get_wrapper_cached(benchmark::State& state)
{
  std::vector<std::unique_ptr<Bench_runtime_object>> objects;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(std::make_unique<Bench_runtime_object>());
    // Makes each wrapper ahead of the loop, so the timed calls ask for objects that have been
    // wrapped before.
    QmlObject::getWrapper<Bench_runtime_object, QmlBenchCached>(objects.back().get());
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps around: with 1,000 objects, iteration 1000 asks for object 0 again.
    benchmark::DoNotOptimize(QmlObject::getWrapper<Bench_runtime_object, QmlBenchCached>(
        objects[i++ % objects.size()].get()));
  }
  objects.clear();
  // No event loop runs between benchmarks, so deletions posted by deleteLater() are carried out
  // here and do not spill into the next one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_get_wrapper_cached);

void BM_qhash_lookup_under_qmutex(benchmark::State& state)
{
  std::vector<std::unique_ptr<Bench_runtime_object>> objects;
  std::vector<std::unique_ptr<QObject>> wrappers;
  QHash<QObject*, QObject*> table;
  QMutex mutex;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(std::make_unique<Bench_runtime_object>());
    wrappers.push_back(std::make_unique<QObject>());
    table.insert(objects.back().get(), wrappers.back().get());
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // Locked and released in every iteration, so the mutex is part of the measured cost.
    QMutexLocker lock(&mutex);
    benchmark::DoNotOptimize(table.value(objects[i++ % objects.size()].get()));
  }
}
BENCHMARK(BM_qhash_lookup_under_qmutex);

// The same five values as in the QML text of BM_qt_create_qml_object; change both together or the
// two sides make different objects.
const QVariantMap five_keys{
    {"x", 1}, {"y", 2}, {"width", 30}, {"height", 40}, {"objectName", "bench"}};

void BM_runtime_create_object(benchmark::State& state)
{
  QmlTorvikRuntime runtime(&engine(), &engine());
  for (auto _ : state) {
    // Owned by the iteration, so deleting the object is timed along with making it, as in the peer
    // below.
    std::unique_ptr<QObject> object(runtime.createObject(QStringLiteral("Item"), five_keys));
    benchmark::DoNotOptimize(object.get());
  }
}
BENCHMARK(BM_runtime_create_object);

void BM_qt_create_qml_object(benchmark::State& state)
{
  const QString source = QStringLiteral("import QtQuick 2.2\nimport Torvik.Runtime 10.26\n\nItem "
                                        "{\n  x: 1\n  y: 2\n  width: 30\n  height: 40\n"
                                        "  objectName: \"bench\"\n}\n");
  // Qt.createQmlObject refuses a missing parent (it throws and makes
  // nothing), so the objects are made under one that C++ keeps.
  QObject parent;
  // Must come before newQObject(), which otherwise leaves a parentless object to the garbage
  // collector; this one is on the stack and must not be deleted by it.
  QQmlEngine::setObjectOwnership(&parent, QQmlEngine::CppOwnership);
  const QJSValue js_parent = engine().newQObject(&parent);
  QJSValue create = engine().evaluate(
      QStringLiteral("(function(text, parent) { return Qt.createQmlObject(text, parent); })"));
  for (auto _ : state) {
    QJSValue made = create.call({QJSValue(source), js_parent});
    // toQObject() gives null when the call returned an error instead of an object. Deleting a made
    // object also takes it off the parent's list of children, so they do not pile up.
    std::unique_ptr<QObject> object(made.toQObject());
    if (!object) {
      state.SkipWithError("Qt.createQmlObject made nothing");
      break;
    }
    benchmark::DoNotOptimize(object.get());
  }
}
BENCHMARK(BM_qt_create_qml_object);

QByteArray service_answer()
{
  // About 5 MB of features, as a feature service answers a query.
  QByteArray json = "{\"objectIdFieldName\":\"OBJECTID\",\"features\":[";
  // Ends by size, not by count: the last feature is the one that reaches 5,242,880 bytes, so the
  // answer ends slightly above that. Feature 3 has VALUE 0.75, x 1003.5 and y 1997.25.
  for (int i = 0; json.size() < 5 * 1024 * 1024; ++i) {
    if (i)
      json += ',';
    json += "{\"attributes\":{\"OBJECTID\":" + QByteArray::number(i) + ",\"NAME\":\"Feature " +
            QByteArray::number(i) + "\",\"VALUE\":" + QByteArray::number(i * 0.25) +
            "},\"geometry\":{\"x\":" + QByteArray::number(1000.5 + i) +
            ",\"y\":" + QByteArray::number(2000.25 - i) + "}}";
  }
  json += "]}";
  return json;
}

void BM_json_utility_to_variant_map(benchmark::State& state)
{
  const QByteArray json = service_answer();
  for (auto _ : state)
    benchmark::DoNotOptimize(JsonUtility::toVariantMap(json, false));
  // Multiplied in 64 bits: at 5 MB each, 410 iterations already exceed a signed 32-bit integer.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * json.size());
}
BENCHMARK(BM_json_utility_to_variant_map)->Unit(benchmark::kMillisecond);

void BM_qjsondocument_to_variant(benchmark::State& state)
{
  const QByteArray json = service_answer();
  for (auto _ : state)
    benchmark::DoNotOptimize(QJsonDocument::fromJson(json).toVariant());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * json.size());
}
BENCHMARK(BM_qjsondocument_to_variant)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // Has to precede the QGuiApplication, which picks its platform plug-in when constructed. A
  // platform set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "qml_plugin_bench.moc"
