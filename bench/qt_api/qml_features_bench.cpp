// The QML feature wrappers from script beside C++ doing the same through
// the engine: reading `attributes` of 10,000 feature wrappers in a QML
// function beside Feature::attributes() made a script value with
// QJSEngine::toScriptValue, and `each` over an iterator of 100,000
// features beside a C++ loop that wraps each feature and calls the same
// JavaScript function through QJSValue::call.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_features_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>

#include <qt_api/feature.h>
#include <qt_api/feature_iterator.h>

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Features with the attributes of a typical table row, owned by the parent.
QList<Gavlin::Feature*> make_features(int count, QObject* parent)
{
  QList<Gavlin::Feature*> features;
  features.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The parent frees the features, and the returned list holds bare pointers only, so the list
    // must not be used once the parent is gone.
    auto* feature = new Gavlin::Feature(parent);
    // Kind cycles through 0, 1 and 2, so the 10,000 features of the attribute benchmarks sum to
    // 9999: 3333 full cycles of 3, and the last feature, 9999, adds 0.
    feature->setAttributes({{"OBJECTID", i},
                            {"Name", QStringLiteral("well %1").arg(i)},
                            {"Kind", i % 3},
                            {"Depth", 10.5 + i},
                            {"Status", 1},
                            {"Owner", QStringLiteral("{11111111-2222-4333-8444-555555555501}")}});
    features << feature;
  }
  return features;
}

// Reads every wrapper's attributes in script.
const char read_attributes[] = "(function (list) { var n = 0; for (var i = 0; i < list.length; "
                               "++i) n += list[i].attributes.Kind; return n; })";

void Qml_reads_attributes(benchmark::State& state)
{
  QQmlEngine engine;
  QObject owner;
  const QList<Gavlin::Feature*> features = make_features(10000, &owner);
  QJSValue list = engine.newArray(static_cast<uint>(features.size()));
  for (int i = 0; i < features.size(); ++i) {
    // A wrapper with a parent stays with C++: the engine's garbage collector does not delete it,
    // and it goes with the owner after the timed loop.
    auto* wrapper = new QmlFeature(features[i], &owner);
    list.setProperty(static_cast<quint32>(i), engine.newQObject(wrapper));
  }
  // The parentheses make the source an expression, so evaluate returns the function itself, ready
  // to be called in each pass.
  QJSValue function = engine.evaluate(QString::fromLatin1(read_attributes));
  for (auto _ : state)
    benchmark::DoNotOptimize(function.call({list}).toInt());
}
BENCHMARK(Qml_reads_attributes)->Unit(benchmark::kMillisecond);

void Cpp_reads_attributes(benchmark::State& state)
{
  QQmlEngine engine;
  QObject owner;
  const QList<Gavlin::Feature*> features = make_features(10000, &owner);
  for (auto _ : state) {
    int n = 0;
    // The whole attribute map is converted for each feature although only Kind is read from it.
    for (const Gavlin::Feature* feature : features)
      n += engine.toScriptValue(feature->attributes()).property(QStringLiteral("Kind")).toInt();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(Cpp_reads_attributes)->Unit(benchmark::kMillisecond);

// The name seen is looked up on the global object at call time, so the benchmarks install it there
// before the first call.
const char count_features[] = "(function (f) { ++seen.count })";

void Qml_each_over_iterator(benchmark::State& state)
{
  QQmlEngine engine;
  QObject owner;
  const QList<Gavlin::Feature*> features = make_features(100000, &owner);
  Gavlin::FeatureQueryIterator api(features, &owner);
  QmlFeatureQueryIterator iterator(&api, nullptr);
  // The iterator is a local without a parent, which newQObject would otherwise hand to the script
  // engine; collectGarbage could then delete an object on the stack. The ownership must therefore
  // be set before the object is wrapped.
  QQmlEngine::setObjectOwnership(&iterator, QQmlEngine::CppOwnership);
  QJSValue seen = engine.newObject();
  // The count needs a number to start from, since ++ on an undefined property gives NaN.
  seen.setProperty(QStringLiteral("count"), 0);
  // The global property and the local value refer to the same script object, so the count read
  // after the loop includes what the script added.
  engine.globalObject().setProperty(QStringLiteral("seen"), seen);
  QJSValue object = engine.newQObject(&iterator);
  QJSValue each = object.property(QStringLiteral("each"));
  QJSValue function = engine.evaluate(QString::fromLatin1(count_features));
  for (auto _ : state) {
    // Taken out as a plain function value, each has lost its object, so the iterator is passed
    // again as this.
    each.callWithInstance(object, {function});
    // Garbage is collected with the clock stopped, so one pass's leftovers are not charged to the
    // next.
    state.PauseTiming();
    engine.collectGarbage();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(seen.property(QStringLiteral("count")).toInt());
}
BENCHMARK(Qml_each_over_iterator)->Unit(benchmark::kMillisecond);

void Cpp_loop_calls_function(benchmark::State& state)
{
  QQmlEngine engine;
  QObject owner;
  const QList<Gavlin::Feature*> features = make_features(100000, &owner);
  Gavlin::FeatureQueryIterator api(features, &owner);
  QJSValue seen = engine.newObject();
  seen.setProperty(QStringLiteral("count"), 0);
  engine.globalObject().setProperty(QStringLiteral("seen"), seen);
  QJSValue function = engine.evaluate(QString::fromLatin1(count_features));
  for (auto _ : state) {
    // The loop below leaves the iterator at its end; without the rewind a second pass would call
    // nothing.
    api.toFront();
    // These wrappers have no parent, so the engine owns them and the collection after the pass can
    // free them. Three passes leave a count of 300,000.
    while (api.hasNext())
      function.call({engine.newQObject(new QmlFeature(api.next(), nullptr))});
    state.PauseTiming();
    engine.collectGarbage();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(seen.property(QStringLiteral("count")).toInt());
}
BENCHMARK(Cpp_loop_calls_function)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
