// Adding many graphics: one addGraphics call of 100,000 points through the
// public graphics layer beside 100,000 single add_graphic calls on the same
// kind of container, and on the engine's own graphics layer, with the same
// point graphics. Making the graphics is not timed. Then building them:
// 100,000 points added to a bound GPU graphics layer until its background
// batches are done, beside the same sequences built straight through the
// factory into a buffer; and an idle prepare of a layer of 10,000 built
// markers.
#include "graphics_layer_impl.h"
#include "graphics_store.h"
#include "qt_api/internal/symbol_impl.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/point.h"
#include "qt_api/symbols/symbols.h"

#include "geometry/point.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/map.h"
#include "map_renderer/vector_pipeline.h"

#include <chrono>
#include <thread>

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
      graphics.push_back(mr::Graphic_2D::create(
          Gavlin::core_symbol_of(marker()), std::make_shared<Wexo_ostrel::Geometry::Point>(i, -i)));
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

namespace mr = Wexo_ostrel::Map_renderer;

std::shared_ptr<mr::Map> bench_map()
{
  auto map = mr::Map::create(nullptr, nullptr, 96.0f, 72.0f, false, false,
                             Wexo_ostrel::HAL::Frame_buffer::native, nullptr,
                             Wexo_ostrel::Cim_rasterizer::Color_RGBA{});
  map->set_size(1024, 768);
  map->un_pause(nullptr);
  return map;
}

std::vector<std::shared_ptr<mr::Graphic>> engine_points(int count)
{
  std::vector<std::shared_ptr<mr::Graphic>> out;
  out.reserve(count);
  const auto symbol = Gavlin::core_symbol_of(marker());
  for (int i = 0; i < count; ++i)
    out.push_back(mr::Graphic_2D::create(
        symbol, std::make_shared<Wexo_ostrel::Geometry::Point>(i % 1000, i / 1000)));
  return out;
}

void wait_built(mr::Graphics_layer& layer)
{
  while (layer.processing_())
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Until the last batch is done: what an application waits for.
void BM_build_points_in_background_batches(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    // A map of its own each round: without a render thread drawing, a map
    // keeps the buffers of removed layers until it goes, and later rounds
    // would build into fresh memory while the factory's reuse the last.
    auto map = bench_map();
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    map->add_layer(layer);
    auto graphics = engine_points(graphics_count);
    state.ResumeTiming();

    int first = 0, last = 0;
    layer->add_graphics(graphics, first, last);
    wait_built(*layer);

    state.PauseTiming();
    // Everything of this round goes before the next is timed: the unbind
    // may wait for the last task, which may hold the layer a moment longer.
    map->remove_layer(0);
    while (layer->is_bound())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::weak_ptr<mr::Graphics_layer> gone = layer;
    layer.reset();
    graphics.clear();
    while (!gone.expired())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphics_count);
}
BENCHMARK(BM_build_points_in_background_batches)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same sequences built one after the other on the calling thread.
void BM_build_points_straight_through_the_factory(benchmark::State& state)
{
  auto pipeline = mr::Vector_pipeline::create();
  const auto symbol = Gavlin::core_symbol_of(marker());
  for (auto _ : state) {
    state.PauseTiming();
    auto buffer = mr::Graphic_buffer::create(pipeline, mr::Graphic_buffer::buffer_index_32);
    std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>> points;
    points.reserve(graphics_count);
    for (int i = 0; i < graphics_count; ++i)
      points.push_back(std::make_shared<Wexo_ostrel::Geometry::Point>(i % 1000, i / 1000));
    state.ResumeTiming();

    auto factory = buffer->create_sequence_factory(mr::Sequence_factory_mode::all, -1.0, 1.0);
    int id = 1;
    for (const auto& p : points) {
      auto group = factory->create(symbol, p, {0, id, 0}, 0.0f, id, {0, 0},
                                   mr::Line_connector_mode::as_symbol);
      if (group)
        group->add_to_buffer(buffer);
      ++id;
    }

    state.PauseTiming();
    buffer.reset();
    points.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * graphics_count);
}
BENCHMARK(BM_build_points_straight_through_the_factory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A pulse that finds nothing changed.
void BM_idle_prepare_of_ten_thousand_markers(benchmark::State& state)
{
  auto map = bench_map();
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  map->add_layer(layer);
  int first = 0, last = 0;
  layer->add_graphics(engine_points(10000), first, last);
  wait_built(*layer);
  auto dp = mr::Display_properties::create(1.0 / 96.0, {500, 5}, 96.0, 0.0, 1024, 768, 96);
  std::shared_ptr<mr::Drawable::Render_properties> rp;
  layer->prepare(rp, dp);
  layer->prepare(rp, dp);
  for (auto _ : state)
    benchmark::DoNotOptimize(layer->prepare(rp, dp));
}
BENCHMARK(BM_idle_prepare_of_ten_thousand_markers)->Unit(benchmark::kMicrosecond);

} // namespace
