// Military messages beside what a client would write without a processor:
// 10,000 point messages inserted and then updated once each, against
// adding the same graphics with the same attributes to the same layer and
// moving each once; and reading 1,000,000 control-point texts against a
// bare std::from_chars loop over the same numbers. Both sides run against
// a group layer bound to a map, with the tests' rule engine.
#include "map_renderer/graphics_layer.h"
#include "map_renderer/message_processor_keys.h"
#include "map_renderer/military_message_names.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "military_message_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using M = mr::Military_message_processor;

constexpr int message_count = 10000;
constexpr int text_count = 1000000;

struct Point_messages {
  std::vector<mr::Property_set> inserts;
  std::vector<mr::Property_set> updates;
  std::vector<std::pair<double, double>> first, second;
};

const Point_messages& point_messages()
{
  static const Point_messages messages = [] {
    Point_messages m;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
    for (int i = 0; i < message_count; ++i) {
      const std::string id = "unit-" + std::to_string(i);
      const double x = coordinate(random), y = coordinate(random) / 2;
      const double x2 = x + 0.5, y2 = y - 0.25;
      m.first.emplace_back(x, y);
      m.second.emplace_back(x2, y2);
      m.inserts.push_back(map_renderer_test::message(
          {{"_ID", id}, {"_Action", "update"}, {"_Type", "Unit"}, {"SIC", "SFGPUCI----K"},
           {"_control_points", M::format_control_points(geo::Multi_point(std::vector<geo::Point_2D>{{x, y}}.data(), 1))}}));
      m.updates.push_back(map_renderer_test::message(
          {{"_ID", id}, {"_Action", "update"},
           {"_control_points", M::format_control_points(geo::Multi_point(std::vector<geo::Point_2D>{{x2, y2}}.data(), 1))}}));
    }
    return m;
  }();
  return messages;
}

// A map with a group layer and a dictionary folder with one type.
struct Setting {
  Setting() { folder.add_types({"unit.json"}); }
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
};

void BM_messages_processed(benchmark::State& state)
{
  const auto& messages = point_messages();
  Setting setting;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    auto processor = M::create(nullptr, nullptr, bound->group, setting.folder.path(), M::Mil_2525c, 1.0);
    state.ResumeTiming();
    for (const auto& message : messages.inserts)
      processor->process_message(message);
    for (const auto& message : messages.updates)
      processor->process_message(message);
    state.PauseTiming();
    processor.reset();
    bound.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * message_count * 2);
}
BENCHMARK(BM_messages_processed)->Unit(benchmark::kMillisecond);

// The peer: the client keeps the ids itself and changes the layer directly.
void BM_graphics_added_and_moved_directly(benchmark::State& state)
{
  const auto& messages = point_messages();
  Setting setting;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    state.ResumeTiming();
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    layer->set_name("Units");
    bound->group->add_layer(layer);
    std::vector<int> ids;
    ids.reserve(message_count);
    for (int i = 0; i < message_count; ++i) {
      auto graphic = mr::Graphic_2D::create(
          nullptr, std::make_shared<geo::Point>(messages.first[i].first, messages.first[i].second));
      graphic->set_attribute("_ID", "unit-" + std::to_string(i));
      graphic->set_attribute("_Type", "Unit");
      graphic->set_attribute("SIC", "SFGPUCI----K");
      ids.push_back(layer->add_graphic(graphic));
    }
    for (int i = 0; i < message_count; ++i)
      layer->move_graphic(ids[i], messages.second[i].first, messages.second[i].second);
    state.PauseTiming();
    layer.reset();
    bound.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * message_count * 2);
}
BENCHMARK(BM_graphics_added_and_moved_directly)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& control_point_texts()
{
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
    std::vector<std::string> out;
    out.reserve(text_count);
    for (int i = 0; i < text_count; ++i) {
      geo::Multi_point points;
      points.add(coordinate(random), coordinate(random) / 2);
      out.push_back(M::format_control_points(points));
    }
    return out;
  }();
  return texts;
}

void BM_control_points_parsed(benchmark::State& state)
{
  const auto& texts = control_point_texts();
  std::vector<double> coordinates;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& text : texts) {
      M::parse_control_points(text.data(), text.size(), coordinates);
      sum += coordinates[0] + coordinates[1];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_control_points_parsed)->Unit(benchmark::kMillisecond);

// The peer: the same numbers read with from_chars, knowing the text holds
// exactly two separated by a comma.
void BM_control_points_from_chars(benchmark::State& state)
{
  const auto& texts = control_point_texts();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& text : texts) {
      const char* end = text.data() + text.size();
      double x = 0, y = 0;
      const auto first = std::from_chars(text.data(), end, x);
      std::from_chars(first.ptr + 1, end, y);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_control_points_from_chars)->Unit(benchmark::kMillisecond);

} // namespace
