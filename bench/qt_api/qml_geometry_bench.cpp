// The QML geometry wrappers' hot paths beside the public API doing the same
// work from C++: a 10,000-vertex polygon JSON map read by rtGeometry beside
// QJsonDocument serialisation and GeometryEngine::fromJsonToGeometry of the
// same map, and 10,000 overlay (intersect) and relation (disjoint) calls
// made from a QML loop beside the same calls on GeometryEngine.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_geometry_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_polygon.h>

#include <qt_api/geometry/geometry_engine.h>
#include <qt_api/geometry/polygon.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

QQmlEngine& engine()
{
  // The engine is made on first use, after main has created the application, and is never deleted,
  // so no static destructor touches it once the application is gone. The import path has to be set
  // before any component imports Torvik.Runtime.
  static QQmlEngine* e = [] {
    auto* made = new QQmlEngine;
    made->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
    return made;
  }();
  return *e;
}

// A star-shaped ring of n vertices (clockwise), as QML would hand it over.
QVariantMap polygon_map(int n)
{
  QVariantList ring;
  // The loop includes n, and i % n brings the last angle back to the first, which closes the ring:
  // 10,000 vertices give 10,001 points.
  for (int i = 0; i <= n; ++i) {
    const double angle = -2 * M_PI * (i % n) / n;
    // The radius uses i and not i % n, so n must be even for the ring to close exactly: at i =
    // 10000 it is 1000 again, as at i = 0.
    const double radius = i % 2 ? 900 : 1000;
    // The outer QVariant keeps the pair together as one element; appending the bare list would add
    // x and y to the ring as two separate elements.
    ring.append(QVariant(QVariantList{radius * std::cos(angle), radius * std::sin(angle)}));
  }
  return QVariantMap{{"rings", QVariantList{QVariant(ring)}},
                     {"spatialReference", QVariantMap{{"wkid", 3857}}}};
}

void BM_rt_geometry_of_polygon_map(benchmark::State& state)
{
  // The map is built once, outside the timing, so only its reading is measured.
  const QVariant value(polygon_map(10000));
  for (auto _ : state)
    benchmark::DoNotOptimize(QmlGeometry::rtGeometry(value));
}
BENCHMARK(BM_rt_geometry_of_polygon_map)->Unit(benchmark::kMillisecond);

void BM_engine_from_json_of_qjsondocument(benchmark::State& state)
{
  const QVariantMap map = polygon_map(10000);
  for (auto _ : state) {
    // Serialising is inside the timing because the wrapper's side also starts from a map and not
    // from text.
    const QString text =
        QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
    benchmark::DoNotOptimize(Gavlin::GeometryEngine::fromJsonToGeometry(text));
  }
}
BENCHMARK(BM_engine_from_json_of_qjsondocument)->Unit(benchmark::kMillisecond);

// The squares overlap from (5,5) to (10,10), so they intersect and are not disjoint. The
// parentheses around each json value make it an object literal instead of a binding block.
const char squares_qml[] = R"(
import QtQml 2.15
import Torvik.Runtime 10.26
QtObject {
  property Polygon a: Polygon { json: ({rings: [[[0,0],[0,10],[10,10],[10,0],[0,0]]], spatialReference: {wkid: 3857}}) }
  property Polygon b: Polygon { json: ({rings: [[[5,5],[5,15],[15,15],[15,5],[5,5]]], spatialReference: {wkid: 3857}}) }
  // The wrappers are read once, as a script holding them would: the loop
  // measures the calls, not property reads.
  function intersectMany(n) { var x = a, y = b, kept = 0; for (var i = 0; i < n; ++i) { if (x.intersect(y)) ++kept; } return kept; }
  function disjointMany(n) { var x = a, y = b, apart = 0; for (var i = 0; i < n; ++i) { if (x.disjoint(y)) ++apart; } return apart; }
})";

QObject* squares()
{
  static QObject* object = [] {
    QQmlComponent component(&engine());
    component.setData(squares_qml, QUrl());
    QObject* made = component.create();
    // A null object means the QML did not compile or its import was not found; the run stops here
    // with the component's errors, as later code uses the object unchecked.
    if (!made)
      qFatal("%s", qPrintable(component.errorString()));
    return made;
  }();
  return object;
}

constexpr int calls = 10000;

void run_qml_loop(benchmark::State& state, const char* function)
{
  QObject* object = squares();
  for (auto _ : state) {
    // Untyped QML functions take and return QVariant, so both the argument and the result must be
    // passed as that type for the call to be matched.
    QVariant result;
    QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, calls));
    benchmark::DoNotOptimize(result);
  }
  // An item is one geometry call, not one pass: 3 passes count as 30,000 items.
  state.SetItemsProcessed(state.iterations() * calls);
}

void BM_qml_intersect_10000(benchmark::State& state)
{
  run_qml_loop(state, "intersectMany");
}
BENCHMARK(BM_qml_intersect_10000)->Unit(benchmark::kMillisecond);

void BM_qml_disjoint_10000(benchmark::State& state)
{
  run_qml_loop(state, "disjointMany");
}
BENCHMARK(BM_qml_disjoint_10000)->Unit(benchmark::kMillisecond);

Gavlin::Geometry wrapped_geometry(const char* name)
{
  // The name must be a or b, the two polygon properties of the QML object. Both sides thus work on
  // the same geometries.
  return qobject_cast<QmlGeometry*>(squares()->property(name).value<QObject*>())->rtGeometry();
}

void BM_cpp_intersect_10000(benchmark::State& state)
{
  const Gavlin::Geometry a = wrapped_geometry("a");
  const Gavlin::Geometry b = wrapped_geometry("b");
  for (auto _ : state) {
    // The overlap is never empty, so this reaches 10,000 in each pass.
    int kept = 0;
    for (int i = 0; i < calls; ++i)
      kept += Gavlin::GeometryEngine::intersect(a, b).isEmpty() ? 0 : 1;
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_cpp_intersect_10000)->Unit(benchmark::kMillisecond);

void BM_cpp_disjoint_10000(benchmark::State& state)
{
  const Gavlin::Geometry a = wrapped_geometry("a");
  const Gavlin::Geometry b = wrapped_geometry("b");
  for (auto _ : state) {
    // The squares overlap, so this stays 0.
    int apart = 0;
    for (int i = 0; i < calls; ++i)
      apart += Gavlin::GeometryEngine::disjoint(a, b) ? 1 : 0;
    benchmark::DoNotOptimize(apart);
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_cpp_disjoint_10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The platform is chosen while the application is constructed, so the default must be set before
  // that. A value already given by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
