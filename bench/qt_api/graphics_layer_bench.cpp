// Adding many graphics: one addGraphics call of 100,000 points through the
// public graphics layer beside 100,000 single add_graphic calls on the same
// kind of container, and on the engine's own graphics layer, with the same
// point graphics. Making the graphics is not timed.
#include "graphics_layer_impl.h"
#include "graphics_store.h"
#include "symbol_impl.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/point.h"
#include "qt_api/symbols/symbols.h"

#include "geometry/point.h"
#include "map_renderer/graphics_layer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int graphics_count = 100000;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "graphics_layer_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

const Gavlin::SimpleMarkerSymbol& marker()
{
  static const Gavlin::SimpleMarkerSymbol symbol(Qt::red, 8);
  return symbol;
}

void BM_add_graphics_batch(benchmark::State& state)
{
  application();
  Gavlin::GraphicsLayer layer;
  for (auto _ : state) {
    state.PauseTiming();
    QList<Gavlin::Graphic*> graphics;
    graphics.reserve(graphics_count);
    for (int i = 0; i < graphics_count; ++i)
      graphics.append(new Gavlin::Graphic(Gavlin::Point(i, -i), marker()));
    state.ResumeTiming();

    const QList<qint64> ids = layer.addGraphics(graphics);
    benchmark::DoNotOptimize(ids.back());

    state.PauseTiming();
    layer.removeAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphics_count);
}
BENCHMARK(BM_add_graphics_batch)->Unit(benchmark::kMillisecond);

// The records the public graphics above would carry.
std::vector<std::shared_ptr<Gavlin::Container_graphic>> records()
{
  std::vector<std::shared_ptr<Gavlin::Container_graphic>> out;
  out.reserve(graphics_count);
  for (int i = 0; i < graphics_count; ++i) {
    auto record = Gavlin::Container_graphic::create();
    record->set_geometry(std::make_shared<Wexo_ostrel::Geometry::Point>(i, -i));
    record->set_symbol(Gavlin::core_symbol_of(marker()));
    out.push_back(std::move(record));
  }
  return out;
}

void BM_add_graphic_single_container_calls(benchmark::State& state)
{
  application();
  Gavlin::Graphics_store store(nullptr, true);
  for (auto _ : state) {
    state.PauseTiming();
    const auto graphics = records();
    state.ResumeTiming();

    int last = -1;
    for (const auto& g : graphics)
      last = store.add_graphic(g);
    benchmark::DoNotOptimize(last);

    state.PauseTiming();
    store.remove_all_graphics();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphics_count);
}
BENCHMARK(BM_add_graphic_single_container_calls)->Unit(benchmark::kMillisecond);

void BM_add_graphic_single_engine_calls(benchmark::State& state)
{
  namespace mr = Wexo_ostrel::Map_renderer;
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = mr::Graphics_layer::create(nullptr);
    std::vector<std::shared_ptr<mr::Graphic_2D>> graphics;
    graphics.reserve(graphics_count);
    for (int i = 0; i < graphics_count; ++i)
      graphics.push_back(mr::Graphic_2D::create(Gavlin::core_symbol_of(marker()), std::make_shared<Wexo_ostrel::Geometry::Point>(i, -i)));
    state.ResumeTiming();

    int last = -1;
    for (const auto& g : graphics)
      last = layer->add_graphic(g);
    benchmark::DoNotOptimize(last);

    state.PauseTiming();
    layer.reset();
    graphics.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphics_count);
}
BENCHMARK(BM_add_graphic_single_engine_calls)->Unit(benchmark::kMillisecond);

}  // namespace
