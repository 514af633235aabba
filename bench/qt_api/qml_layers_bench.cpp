// 10,000 point graphics added to a QML graphics layer from QML maps (the
// graphic JSON form: geometry, symbol, attributes; each map read into a new
// graphic that the layer takes) beside the public GraphicsLayer::addGraphics
// of the same graphics made in C++. A fresh layer each iteration; making
// and removing the layers is outside the timing.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_layers_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>

#include <qt_api/geometry/point.h>
#include <qt_api/graphics_layer.h>
#include <qt_api/symbols/simple_symbols.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int graphic_count = 10000;

QVariantList graphic_maps() {
  QVariantList maps;
  for (int i = 0; i < graphic_count; ++i)
    maps << QVariantMap{{"geometry", QVariantMap{{"x", double(i % 100)}, {"y", double(i / 100)},
                                                 {"spatialReference", QVariantMap{{"wkid", 4326}}}}},
                        {"symbol", QVariantMap{{"type", "wexoSMS"}, {"style", "wexoSMSCircle"}, {"size", 8},
                                               {"color", QVariantList{255, 0, 0, 255}}}},
                        {"attributes", QVariantMap{{"id", i}, {"name", QStringLiteral("p%1").arg(i)}}}};
  return maps;
}

void Qml_layer_adds_graphics_from_maps(benchmark::State& state) {
  const QVariantList maps = graphic_maps();
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = std::make_unique<QmlGraphicsLayer>();
    state.ResumeTiming();
    for (const QVariant& map : maps)
      benchmark::DoNotOptimize(layer->addGraphic(map));
    state.PauseTiming();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(Qml_layer_adds_graphics_from_maps)->Unit(benchmark::kMillisecond);

void Cpp_layer_adds_the_same_graphics(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = std::make_unique<Gavlin::GraphicsLayer>();
    state.ResumeTiming();
    QList<Gavlin::Graphic*> graphics;
    graphics.reserve(graphic_count);
    const Gavlin::SpatialReference wgs84(4326);
    Gavlin::SimpleMarkerSymbol symbol(QColor(255, 0, 0), 8, Gavlin::SimpleMarkerSymbolStyle::Circle);
    for (int i = 0; i < graphic_count; ++i)
      graphics << new Gavlin::Graphic(Gavlin::Point(i % 100, i / 100, wgs84), symbol,
                                      QVariantMap{{"id", i}, {"name", QStringLiteral("p%1").arg(i)}});
    benchmark::DoNotOptimize(layer->addGraphics(graphics));
    state.PauseTiming();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(Cpp_layer_adds_the_same_graphics)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
