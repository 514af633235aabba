// 10,000 point graphics added to a QML graphics layer from QML maps (the
// graphic JSON form: geometry, symbol, attributes; each map read into a new
// graphic that the layer takes) beside the public GraphicsLayer::addGraphics
// of the same graphics made in C++. A fresh layer each iteration; making
// and removing the layers is outside the timing.
// And a query of a 10,000-feature answer from the local service through the
// QML feature service layer until its result can be read, beside the public
// online feature layer's own query until its feature set arrives.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_layers_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include "local_service.h"

#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_feature_layer.h>

#include <qt_api/geometry/point.h>
#include <qt_api/feature_set.h>
#include <qt_api/graphics_layer.h>
#include <qt_api/query.h>
#include <qt_api/symbols/simple_symbols.h>
#include <qt_api/torvik_feature_layer.h>

#include <QEventLoop>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int graphic_count = 10000;

QVariantList graphic_maps()
{
  QVariantList maps;
  // The points fill a grid of 100 by 100 without repeats: graphic 1234 lies at x 34, y 12 and is
  // named p1234.
  for (int i = 0; i < graphic_count; ++i)
    maps << QVariantMap{
        {"geometry", QVariantMap{{"x", double(i % 100)},
                                 {"y", double(i / 100)},
                                 {"spatialReference", QVariantMap{{"wkid", 4326}}}}},
        {"symbol", QVariantMap{{"type", "wexoSMS"},
                               {"style", "wexoSMSCircle"},
                               {"size", 8},
                               {"color", QVariantList{255, 0, 0, 255}}}},
        {"attributes", QVariantMap{{"id", i}, {"name", QStringLiteral("p%1").arg(i)}}}};
  return maps;
}

void Qml_layer_adds_graphics_from_maps(benchmark::State& state)
{
  const QVariantList maps = graphic_maps();
  for (auto _ : state) {
    // Making the layer is kept off the clock, and so is destroying it below, along with the
    // graphics it has taken.
    state.PauseTiming();
    auto layer = std::make_unique<QmlGraphicsLayer>();
    state.ResumeTiming();
    // The maps go in one call at a time, while the C++ side hands its whole list over in a single
    // call.
    for (const QVariant& map : maps)
      benchmark::DoNotOptimize(layer->addGraphic(map));
    state.PauseTiming();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(Qml_layer_adds_graphics_from_maps)->Unit(benchmark::kMillisecond);

void Cpp_layer_adds_the_same_graphics(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = std::make_unique<Gavlin::GraphicsLayer>();
    state.ResumeTiming();
    // Making the graphics is timed here, because the QML side also makes a graphic from each map
    // within its timing. The symbol is made once per pass and given to each graphic, whereas every
    // map carries its own.
    QList<Gavlin::Graphic*> graphics;
    graphics.reserve(graphic_count);
    const Gavlin::SpatialReference wgs84(4326);
    Gavlin::SimpleMarkerSymbol symbol(QColor(255, 0, 0), 8,
                                      Gavlin::SimpleMarkerSymbolStyle::Circle);
    for (int i = 0; i < graphic_count; ++i)
      graphics << new Gavlin::Graphic(
          Gavlin::Point(i % 100, i / 100, wgs84), symbol,
          QVariantMap{{"id", i}, {"name", QStringLiteral("p%1").arg(i)}});
    benchmark::DoNotOptimize(layer->addGraphics(graphics));
    state.PauseTiming();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(Cpp_layer_adds_the_same_graphics)->Unit(benchmark::kMillisecond);

constexpr int feature_count = 10000;
// Both the routes and the layers' URLs are built from this path, so the two stay in step.
constexpr const char* layer_path = "/svc/FeatureServer/0";

QByteArray features_reply()
{
  QByteArray out =
      R"({"objectIdFieldName":"OBJECTID","geometryType":"wexoGeometryPoint",)"
      R"("spatialReference":{"wkid":4326},"fields":[)"
      R"({"name":"OBJECTID","type":"wexoFieldTypeOID"},{"name":"NAME","type":"wexoFieldTypeString"}],)"
      R"("features":[)";
  // Feature 0 has OBJECTID 1, name n0 and lies at -180, -90. Since 180 divides 360, positions
  // repeat every 360 features, but the object IDs stay unique.
  for (int i = 0; i < feature_count; ++i)
    out += QByteArray(i ? "," : "") + R"({"attributes":{"OBJECTID":)" + QByteArray::number(i + 1) +
           R"(,"NAME":"n)" + QByteArray::number(i) + R"("},"geometry":{"x":)" +
           QByteArray::number(i % 360 - 180) + R"(,"y":)" + QByteArray::number(i % 180 - 90) + "}}";
  return out + "]}";
}

Gavlin_test::Local_service& service()
{
  // The service is made once and never deleted. Both routes are in place before the reference is
  // handed out, so no layer can ask before there is an answer, and the large reply is built only
  // once, outside the timed loops.
  static Gavlin_test::Local_service* s = [] {
    auto* made = new Gavlin_test::Local_service;
    made->start_on_own_thread();
    made->route(QString(layer_path),
                Gavlin_test::Http_response::json(R"({"id":0,"name":"Points","type":"Feature Layer",
      "geometryType":"wexoGeometryPoint","objectIdField":"OBJECTID","capabilities":"Query",
      "extent":{"xmin":-180,"ymin":-90,"xmax":180,"ymax":90,"spatialReference":{"wkid":4326}},
      "fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"},{"name":"NAME","type":"wexoFieldTypeString"}]})"));
    // The reply is the same text whatever the query asks for, so both sides receive identical
    // data.
    made->route(QString(layer_path) + "/query", Gavlin_test::Http_response::json(features_reply()));
    return made;
  }();
  return *s;
}

// Runs the event loop until the layer's status is past initialising.
bool initialised(Gavlin::Layer& layer)
{
  QEventLoop loop;
  // Both signals are connected before initialize so that neither can be missed. Success and
  // failure both end the loop; the status returned at the end tells them apart.
  QObject::connect(&layer, &Gavlin::Layer::layerCreateComplete, &loop, &QEventLoop::quit);
  QObject::connect(&layer, &Gavlin::Layer::layerCreateError, &loop, &QEventLoop::quit);
  layer.initialize();
  // The loop is entered only while the layer is still initialising. If it finished during the
  // call, quit has already been called without effect, and exec would wait for a signal that does
  // not come again.
  if (layer.status() == Gavlin::LayerStatusInitializing)
    loop.exec();
  return layer.status() == Gavlin::LayerStatusInitialized;
}

void Qml_feature_service_layer_queries(benchmark::State& state)
{
  QmlTorvikFeatureLayer layer;
  layer.setUrl(service().url(layer_path));
  // The wrapper is initialised through the public layer it holds, so both benchmarks start from
  // the same state. The URL must be set before this.
  if (!initialised(*layer.rtTorvikFeatureLayer())) {
    // SkipWithError only records the failure and does not leave the function, hence the return
    // after it.
    state.SkipWithError("the layer did not initialise");
    return;
  }
  const QVariantMap query{{"where", "1=1"}};
  for (auto _ : state) {
    QEventLoop loop;
    // Connected before the query starts. The status also changes when the query begins, so the
    // handler lets in progress pass and quits on any other status, failure included.
    const auto done =
        QObject::connect(&layer, &QmlTorvikFeatureLayer::queryFeaturesStatusChanged, &loop, [&] {
          if (layer.queryFeaturesStatus() != QmlEnums::QueryFeaturesStatusInProgress)
            loop.quit();
        });
    layer.queryFeatures(query);
    loop.exec();
    QObject::disconnect(done);
    // The pass takes the result over and frees it at its end, which is inside the timed span, as
    // on the C++ side.
    std::unique_ptr<QmlFeatureSet> result(layer.queryFeaturesResult());
    // A failed or short answer, even 9999 features, ends the benchmark with an error, so it cannot
    // show up as a fast time.
    if (!result || result->rtFeatureSet()->graphics().size() != feature_count) {
      state.SkipWithError("the query did not answer every feature");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(Qml_feature_service_layer_queries)->Unit(benchmark::kMillisecond);

void Cpp_feature_layer_queries_the_same(benchmark::State& state)
{
  Gavlin::TorvikFeatureLayer layer(service().url(layer_path));
  if (!initialised(layer)) {
    state.SkipWithError("the layer did not initialise");
    return;
  }
  Gavlin::Query query;
  query.setWhere(QStringLiteral("1=1"));
  for (auto _ : state) {
    QEventLoop loop;
    // Declared anew in each pass, so a null pointer means that this pass got no feature set.
    std::unique_ptr<Gavlin::FeatureSet> result;
    const auto done = QObject::connect(&layer, &Gavlin::TorvikFeatureLayer::queryFeaturesComplete,
                                       &loop, [&](Gavlin::FeatureSet* set) {
                                         result.reset(set);
                                         loop.quit();
                                       });
    layer.queryFeatures(query);
    loop.exec();
    // The handler refers to this pass's loop and result while the layer lives on, so it is removed
    // before they go.
    QObject::disconnect(done);
    if (!result || result->graphics().size() != feature_count) {
      state.SkipWithError("the query did not answer every feature");
      return;
    }
  }
  // An item is one feature received: 3 passes count as 30,000 items.
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(Cpp_feature_layer_queries_the_same)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The application must exist before any benchmark runs, as the layers and event loops depend on
  // it, and it outlives them all.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
