// The core renderers beside the plain work they stand for: the unique-value
// choice for 1,000,000 rows of three text fields beside joining the same
// three texts and looking the key up in a std::unordered_map; the class
// breaks choice of 1,000,000 values over 32 breaks beside std::upper_bound
// on the sorted maxima; reading a unique-value renderer's JSON (three
// fields, 200 values, each with its symbol) beside RapidJSON parsing it and
// copying every value into plain records. Rows are 10,000 graphics visited
// 100 times (one value in ten matches nothing); making them is not timed.
// The renderer's side also reads each graphic's three values out of its
// attribute map (a tree of names over values held on the heap), which the
// peer's rows of plain texts spare it; that read alone is timed as well
// (BM_unique_value_attribute_read), the floor of any choice over graphics,
// and so is the hash map look-up over the same graphics' values, the work a
// caller choosing without the renderer would do. From the second pass on
// the renderer finds its choice in each graphic's memo, as it does when a
// layer draws the same graphics again. The three sides of the
// choice run in one loop (speed_rows and speed_graphics: the map's time
// over the renderer's, above 1 the renderer is faster).
// Run pinned to one core:
//   taskset -c 12 build/release/bench/map_renderer/bench_map_renderer
//   --benchmark_filter='BM_(unique|class|renderer)'
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"
#include "map_renderer/symbol.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

#include "plain_json_peer.h"
#endif

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <ctime>
#include <unordered_map>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

constexpr int row_pool = 10000;
constexpr int row_passes = 100;
constexpr int value_count = 1000000;
constexpr int break_count = 32;
constexpr int json_value_count = 200;

const char* const fields[] = {"STATE", "COUNTY", "USE"};

std::array<std::string, 3> combination(int i)
{
  return {"S" + std::to_string(i % 7), "county " + std::to_string(i % 31),
          "use-" + std::to_string(i % 5)};
}

struct Unique_data {
  std::shared_ptr<mr::Unique_value_renderer> renderer = mr::Unique_value_renderer::create();
  std::vector<std::shared_ptr<mr::Graphic_base>> graphics;
  std::vector<std::array<std::string, 3>> rows;
  std::unordered_map<std::string, const mr::Symbol*> keys;

  Unique_data()
  {
    renderer->set_attribute_fields({fields[0], fields[1], fields[2]});
    constexpr int combinations = 7 * 31 * 5;
    for (int i = 0; i < combinations; ++i) {
      const auto values = combination(i);
      const std::shared_ptr<mr::Symbol> symbol = mr::Simple_marker_symbol::create();
      renderer->add_unique_value_info({{values[0], values[1], values[2]}, symbol, "", ""});
      keys.emplace(values[0] + "," + values[1] + "," + values[2], symbol.get());
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, combinations - 1);
    std::uniform_int_distribution<int> miss(0, 9);
    for (int i = 0; i < row_pool; ++i) {
      auto values = combination(pick(random));
      if (miss(random) == 0)
        values[2] = "unlisted";
      auto graphic = mr::Graphic_2D::create(nullptr, nullptr);
      graphic->set_attributes({{fields[0], values[0]},
                               {fields[1], values[1]},
                               {fields[2], values[2]},
                               {"OBJECTID", i},
                               {"NAME", "parcel " + std::to_string(i)}});
      graphics.push_back(graphic);
      rows.push_back(values);
    }
  }
};

Unique_data& unique_data()
{
  static Unique_data data;
  return data;
}

double thread_cpu_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The renderer's choice and the two hash map look-ups in one loop, each
// timed on the thread's CPU clock, every round checking that the three
// chose the same symbol for every row.
void BM_unique_value_choice(benchmark::State& state)
{
  auto& data = unique_data();
  const std::string names[] = {fields[0], fields[1], fields[2]};
  std::vector<const mr::Symbol*> chosen(data.rows.size());
  std::vector<const mr::Symbol*> looked_up(data.rows.size());
  std::vector<const mr::Symbol*> looked_up_graphics(data.rows.size());
  const mr::Symbol* const other = data.renderer->default_symbol().get();
  std::string key;
  double renderer_s = 0.0;
  double map_s = 0.0;
  double map_graphics_s = 0.0;
  std::size_t rounds = 0;
  for (auto _ : state) {
    double start = thread_cpu_seconds();
    for (int pass = 0; pass < row_passes; ++pass)
      for (std::size_t i = 0; i < data.graphics.size(); ++i)
        chosen[i] = data.renderer->get_symbol(data.graphics[i]).get();
    renderer_s += thread_cpu_seconds() - start;

    start = thread_cpu_seconds();
    for (int pass = 0; pass < row_passes; ++pass)
      for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const auto& row = data.rows[i];
        key.clear();
        key += row[0];
        key += ',';
        key += row[1];
        key += ',';
        key += row[2];
        const auto found = data.keys.find(key);
        looked_up[i] = found == data.keys.end() ? other : found->second;
      }
    map_s += thread_cpu_seconds() - start;

    start = thread_cpu_seconds();
    for (int pass = 0; pass < row_passes; ++pass)
      for (std::size_t i = 0; i < data.graphics.size(); ++i) {
        key.clear();
        for (int f = 0; f < 3; ++f) {
          if (f > 0)
            key += ',';
          key += data.graphics[i]->get_attribute(names[f]).value_as_const_string_ref();
        }
        const auto found = data.keys.find(key);
        looked_up_graphics[i] = found == data.keys.end() ? other : found->second;
      }
    map_graphics_s += thread_cpu_seconds() - start;
    ++rounds;
    if (chosen != looked_up || chosen != looked_up_graphics) {
      state.SkipWithError("the renderer and the hash map chose different symbols");
      return;
    }
  }
  const auto per_round = static_cast<double>(rounds);
  state.counters["renderer_ms"] = 1e3 * renderer_s / per_round;
  state.counters["map_rows_ms"] = 1e3 * map_s / per_round;
  state.counters["map_graphics_ms"] = 1e3 * map_graphics_s / per_round;
  state.counters["speed_rows"] = map_s / renderer_s;
  state.counters["speed_graphics"] = map_graphics_s / renderer_s;
}
BENCHMARK(BM_unique_value_choice)->Unit(benchmark::kMillisecond);

void BM_unique_value_attribute_read(benchmark::State& state)
{
  auto& data = unique_data();
  const std::string names[] = {fields[0], fields[1], fields[2]};
  for (auto _ : state) {
    std::size_t sizes = 0;
    for (int pass = 0; pass < row_passes; ++pass)
      for (const auto& graphic : data.graphics)
        for (const std::string& field : names)
          sizes += graphic->get_attribute(field).value_as_const_string_ref().size();
    benchmark::DoNotOptimize(sizes);
  }
}
BENCHMARK(BM_unique_value_attribute_read)->Unit(benchmark::kMillisecond);

struct Break_data {
  std::shared_ptr<mr::Class_breaks_renderer> renderer = mr::Class_breaks_renderer::create();
  std::vector<double> maxima;
  std::vector<double> values;

  Break_data()
  {
    std::list<mr::Class_break_info> infos;
    renderer->set_min_value(0);
    for (int i = 0; i < break_count; ++i) {
      infos.push_back(
          {double(i * 10), double(i * 10 + 10), mr::Simple_marker_symbol::create(), "", ""});
      maxima.push_back(i * 10 + 10);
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

void BM_class_breaks_choice(benchmark::State& state)
{
  auto& data = break_data();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (double v : data.values)
      hits += data.renderer->choose(v, 0) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_class_breaks_choice)->Unit(benchmark::kMillisecond);

void BM_class_breaks_upper_bound(benchmark::State& state)
{
  auto& data = break_data();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (double v : data.values)
      sum += std::size_t(std::upper_bound(data.maxima.begin(), data.maxima.end(), v) -
                         data.maxima.begin());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_class_breaks_upper_bound)->Unit(benchmark::kMillisecond);

const std::string& renderer_document()
{
  static const std::string text = [] {
    const std::string symbol =
        R"({"type":"wexoSFS","style":"wexoSFSSolid","color":[56,168,0,255],"outline":{"type":"wexoSLS","style":"wexoSLSSolid","color":[110,110,110,255],"width":0.4}})";
    std::string out =
        R"({"type":"uniqueValue","field1":"STATE","field2":"COUNTY","field3":"USE","fieldDelimiter":",","defaultSymbol":)" +
        symbol + R"(,"defaultLabel":"other","uniqueValueInfos":[)";
    for (int i = 0; i < json_value_count; ++i) {
      const auto values = combination(i);
      if (i)
        out += ',';
      out += R"({"value":")" + values[0] + "," + values[1] + "," + values[2] +
             R"(","label":"class )" + std::to_string(i) + R"(","description":"","symbol":)" +
             symbol + "}";
    }
    out += R"(],"rotationType":"geographic","rotationExpression":"[ANGLE]"})";
    return out;
  }();
  return text;
}

void BM_renderer_json_read(benchmark::State& state)
{
  const std::string& text = renderer_document();
  for (auto _ : state) {
    auto renderer = mr::Renderer::create(text);
    benchmark::DoNotOptimize(renderer.get());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_renderer_json_read)->Unit(benchmark::kMicrosecond);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
void BM_renderer_json_read_rapidjson(benchmark::State& state)
{
  const std::string& text = renderer_document();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    auto records = bench_json::copy_object(doc);
    benchmark::DoNotOptimize(records.texts.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_renderer_json_read_rapidjson)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
