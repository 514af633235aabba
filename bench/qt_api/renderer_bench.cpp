// The public renderers' choices and a swatch beside the plain work they
// stand for: UniqueValueRenderer::symbol over 100,000 features and 1,000
// entries beside a loop comparing each feature's value with the same entry
// texts by the match table; the class breaks classification of 100,000
// values over 100 breaks beside std::upper_bound over the minimums; a
// 64 x 64 swatch of a simple fill beside QPainter filling the same square.
// Making renderers, features and values is not timed. Run pinned to one
// core, under Xvfb for the swatch (QT_QPA_PLATFORM=offscreen also works):
//   taskset -c 12 build/release/bench/qt_api/renderer_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "qt_api/feature.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/symbols/simple_symbols.h"
#include "qt_api/symbols/unique_value_renderer.h"

#include "qt_api/internal/symbol_impl.h"
#include "unique_value_renderer_impl.h"

#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"
#include "map_renderer/symbol.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int feature_count = 100000;
constexpr int entry_count = 1000;
constexpr int value_count = 100000;
constexpr int break_count = 100;

QGuiApplication& application()
{
  static int argc = 1;
  static char name[] = "renderer_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

struct Unique_data {
  Gavlin::UniqueValueRenderer renderer{{"KIND"}, Gavlin::SimpleMarkerSymbol(Qt::gray, 4)};
  std::vector<std::unique_ptr<Gavlin::Feature>> features;
  QStringList entry_texts;
  std::vector<Gavlin::Symbol> entry_symbols;

  Unique_data()
  {
    for (int i = 0; i < entry_count; ++i) {
      const QString text = QStringLiteral("kind %1").arg(i);
      const Gavlin::SimpleMarkerSymbol symbol(QColor(i % 256, 0, 0), 4);
      renderer.addValue(Gavlin::UniqueValueInfo(QVariant(text), symbol));
      entry_texts << text;
      entry_symbols.push_back(symbol);
    }
    std::mt19937 random(7);
    // One value in ten matches no entry.
    std::uniform_int_distribution<int> pick(0, entry_count + entry_count / 10);
    for (int i = 0; i < feature_count; ++i)
      features.push_back(std::make_unique<Gavlin::Feature>(
          Gavlin::Point(0, 0), QVariantMap{{"KIND", QStringLiteral("kind %1").arg(pick(random))}}));
  }
};

Unique_data& unique_data()
{
  static Unique_data data;
  return data;
}

void BM_unique_value_symbol(benchmark::State& state)
{
  application();
  auto& data = unique_data();
  for (auto _ : state) {
    int matched = 0;
    for (const auto& feature : data.features)
      matched += !data.renderer.symbol(feature.get()).isNull();
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_unique_value_symbol)->Unit(benchmark::kMillisecond);

// The plain loop: the feature's value, the entries in order by the match
// table, a clone of the matching entry's symbol.
void BM_unique_value_plain_loop(benchmark::State& state)
{
  application();
  auto& data = unique_data();
  const Gavlin::Symbol fallback = data.renderer.defaultSymbol();
  for (auto _ : state) {
    int matched = 0;
    for (const auto& feature : data.features) {
      const QVariant value = feature->attributeValue(QStringLiteral("KIND"));
      Gavlin::Symbol chosen = fallback;
      for (int i = 0; i < data.entry_texts.size(); ++i)
        if (Gavlin::unique_value_matches(data.entry_texts.at(i), value)) {
          chosen = Gavlin::create_symbol_from_core(
              Gavlin::core_symbol_of(data.entry_symbols[std::size_t(i)])->clone());
          break;
        }
      matched += !chosen.isNull();
    }
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_unique_value_plain_loop)->Unit(benchmark::kMillisecond);

struct Break_data {
  std::shared_ptr<Wexo_ostrel::Map_renderer::Class_breaks_renderer> renderer =
      Wexo_ostrel::Map_renderer::Class_breaks_renderer::create();
  std::vector<double> minimums;
  std::vector<double> values;

  Break_data()
  {
    std::list<Wexo_ostrel::Map_renderer::Class_break_info> infos;
    renderer->set_min_value(0);
    for (int i = 0; i < break_count; ++i) {
      infos.push_back({double(i * 10), double(i * 10 + 10),
                       Wexo_ostrel::Map_renderer::Simple_marker_symbol::create(), "", ""});
      minimums.push_back(i * 10);
    }
    renderer->set_class_break_infos(infos);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> pick(-10, break_count * 10 + 10);
    for (int i = 0; i < value_count; ++i)
      values.push_back(pick(random));
  }
};

Break_data& break_data()
{
  static Break_data data;
  return data;
}

void BM_class_breaks_classify(benchmark::State& state)
{
  auto& data = break_data();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (double v : data.values)
      hits += data.renderer->choose(v, 0) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_class_breaks_classify)->Unit(benchmark::kMicrosecond);

void BM_class_breaks_upper_bound(benchmark::State& state)
{
  auto& data = break_data();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (double v : data.values)
      sum += std::size_t(std::upper_bound(data.minimums.begin(), data.minimums.end(), v) -
                         data.minimums.begin());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_class_breaks_upper_bound)->Unit(benchmark::kMicrosecond);

void BM_fill_swatch(benchmark::State& state)
{
  application();
  const Gavlin::SimpleFillSymbol fill(QColor(200, 30, 60), Gavlin::SimpleFillSymbolStyle::Solid);
  const Gavlin::Envelope area(0, 0, 10, 10);
  for (auto _ : state) {
    const QImage image = fill.createSymbolImage(area, 64, 64, Qt::transparent);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_fill_swatch)->Unit(benchmark::kMicrosecond);

void BM_fill_qpainter(benchmark::State& state)
{
  application();
  for (auto _ : state) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(1, 1, 62, 62), QColor(200, 30, 60));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_fill_qpainter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
