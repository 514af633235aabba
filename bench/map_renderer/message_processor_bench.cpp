// Military messages beside what a client would write without a processor:
// 10,000 point messages inserted and then updated once each, against
// adding the same graphics with the same attributes to the same layer and
// moving each once; and reading 1,000,000 control-point texts against a
// bare std::from_chars loop over the same numbers. Both sides run against
// a group layer bound to a map, with the tests' rule engine. A third row
// is the floor under the first: the direct adds and moves plus only the
// work no processor of these messages can leave out. Each row that keeps
// graphics checks that it left the same ones: the same points with the
// same attributes.
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"
#include "map_renderer/message_processor_keys.h"
#include "map_renderer/military_message_names.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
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
          {{"_ID", id},
           {"_Action", "update"},
           {"_Type", "Unit"},
           {"SIC", "SFGPUCI----K"},
           {"_control_points", M::format_control_points(geo::Multi_point(
                                   std::vector<geo::Point_2D>{{x, y}}.data(), 1))}}));
      m.updates.push_back(map_renderer_test::message(
          {{"_ID", id},
           {"_Action", "update"},
           {"_control_points", M::format_control_points(geo::Multi_point(
                                   std::vector<geo::Point_2D>{{x2, y2}}.data(), 1))}}));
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

// A graphic as the rows leave it: its point and its attributes as texts.
using Kept = std::tuple<double, double, std::vector<std::pair<std::string, std::string>>>;

// Every graphic of the group's graphics layers, in order.
std::vector<Kept> kept_graphics(const mr::Group_layer_2D& group)
{
  std::vector<Kept> kept;
  for (const auto& child : group.get_layers()) {
    const auto layer = std::dynamic_pointer_cast<mr::Graphics_layer>(child);
    if (!layer)
      continue;
    for (const int id : layer->get_graphics_ids()) {
      const auto* point = dynamic_cast<const geo::Point*>(layer->get_geometry(id).get());
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const auto& entry : layer->get_attributes(id))
        attributes.emplace_back(entry.first, entry.second.value_as_string());
      kept.emplace_back(point ? point->get_x() : -1e300, point ? point->get_y() : -1e300,
                        std::move(attributes));
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// What a client keeping these messages as graphics must end with: each
// unit at its second place, with its id, type and symbol id.
const std::vector<Kept>& expected_graphics()
{
  static const std::vector<Kept> expected = [] {
    const auto& messages = point_messages();
    std::vector<Kept> out;
    out.reserve(message_count);
    for (int i = 0; i < message_count; ++i)
      out.emplace_back(
          messages.second[i].first, messages.second[i].second,
          std::vector<std::pair<std::string, std::string>>{
              {"SIC", "SFGPUCI----K"}, {"_ID", "unit-" + std::to_string(i)}, {"_Type", "Unit"}});
    std::sort(out.begin(), out.end());
    return out;
  }();
  return expected;
}

void check_graphics(benchmark::State& state, const mr::Group_layer_2D& group)
{
  if (kept_graphics(group) != expected_graphics())
    state.SkipWithError("the graphics left are not the messages' graphics");
}

void BM_messages_processed(benchmark::State& state)
{
  const auto& messages = point_messages();
  Setting setting;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    auto processor =
        M::create(nullptr, nullptr, bound->group, setting.folder.path(), M::Mil_2525c, 1.0);
    state.ResumeTiming();
    for (const auto& message : messages.inserts)
      processor->process_message(message);
    for (const auto& message : messages.updates)
      processor->process_message(message);
    state.PauseTiming();
    check_graphics(state, *bound->group);
    processor.reset();
    bound.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * message_count * 2);
}
BENCHMARK(BM_messages_processed)->Unit(benchmark::kMillisecond);

// The peer: the client keeps the ids itself and changes the layer directly.
// A function of its own, so that an instruction count can take the timed
// part alone; the layer is left to the caller to free off the clock.
__attribute__((noinline)) std::shared_ptr<mr::Graphics_layer>
add_and_move_directly(const Point_messages& messages, mr::Group_layer_2D& group)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  layer->set_name("Units");
  group.add_layer(layer);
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
  return layer;
}

void BM_graphics_added_and_moved_directly(benchmark::State& state)
{
  const auto& messages = point_messages();
  Setting setting;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    state.ResumeTiming();
    auto layer = add_and_move_directly(messages, *bound->group);
    state.PauseTiming();
    check_graphics(state, *bound->group);
    layer.reset();
    bound.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * message_count * 2);
}
BENCHMARK(BM_graphics_added_and_moved_directly)->Unit(benchmark::kMillisecond);

// The floor: the peer's adds and moves, plus what every processor keeping
// these messages as graphics must do whatever its design. Each message's
// fields are read from its property set and its control-point text parsed;
// every message goes through the rule engine with a copy of its properties
// (an update also with the symbol id stored on the graphic, and the kind of
// the old geometry read back); an insert keeps the message id both ways
// and stores the message's properties on the graphic; an update finds the
// graphic by message id and stores its properties again before the move.
// Nothing else: the layer is held, as the peer holds it; one pass reads each
// message; the attribute copy and the multipoint are reused from one
// message to the next.
void BM_messages_floor(benchmark::State& state)
{
  using Attributes = mr::Dictionary_adapter::Attributes;
  const auto& messages = point_messages();
  Setting setting;
  const auto dictionary = mr::Dictionary_adapter::create("mil2525c", setting.folder.path());
  const std::string sic_key = M::msg_attr_sic, id_key = M::msg_id, action_key = M::msg_action,
                    points_key = M::msg_controlpoints;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    const auto sr = bound->running.map->spatial_reference();
    state.ResumeTiming();
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    layer->set_name("Units");
    bound->group->add_layer(layer);
    std::unordered_map<std::string, std::int32_t> message_to_graphic;
    std::unordered_map<std::int32_t, std::string> graphic_to_message;
    Attributes attributes;
    std::vector<double> coordinates;
    auto points = std::make_shared<geo::Multi_point>();
    // One pass over the message: its properties copied for the rule engine
    // (texts written in place) and the fields the actions read.
    const std::string* id = nullptr;
    const std::string* text = nullptr;
    const auto read = [&](const mr::Property_set& message) {
      id = text = nullptr;
      message.for_each([&](const std::string& name, const mr::Variant& value) {
        auto& slot = attributes[name];
        if (auto* copy = boost::any_cast<std::string>(&slot))
          *copy = value.value_as_const_string_ref();
        else
          slot = value.any_value();
        if (name == id_key)
          id = &value.value_as_const_string_ref();
        else if (name == points_key)
          text = &value.value_as_const_string_ref();
      });
    };
    const auto derive = [&] {
      M::parse_control_points(text->data(), text->size(), coordinates);
      const int count = static_cast<int>(coordinates.size() / 2);
      if (points->get_point_count() != count)
        points = std::make_shared<geo::Multi_point>();
      for (int i = 0; i < count; ++i) {
        const geo::Point_2D xy{coordinates[2 * i], coordinates[2 * i + 1]};
        if (i < points->get_point_count())
          points->set_xy(i, xy);
        else
          points->add(xy);
      }
      return dictionary->get_derived_geometry_from_control_points(attributes, points, sr);
    };
    const auto stored = [&](const std::string& name) {
      return name != action_key && name != points_key;
    };
    for (const auto& message : messages.inserts) {
      read(message);
      auto graphic = mr::Graphic_2D::create(nullptr, derive());
      message.for_each([&](const std::string& name, const mr::Variant& value) {
        if (stored(name))
          graphic->set_attribute(name, value);
      });
      const std::int32_t graphic_id = layer->add_graphic(graphic);
      message_to_graphic.emplace(*id, graphic_id);
      graphic_to_message.emplace(graphic_id, *id);
    }
    attributes.clear();
    for (const auto& message : messages.updates) {
      read(message);
      const std::int32_t graphic_id = message_to_graphic.find(*id)->second;
      benchmark::DoNotOptimize(layer->get_geometry(graphic_id)->get_dimension());
      attributes[sic_key] = layer->get_attribute(graphic_id, sic_key).value_as_string();
      const auto geometry = derive();
      message.for_each([&](const std::string& name, const mr::Variant& value) {
        if (stored(name))
          layer->set_attribute(graphic_id, name, value,
                               mr::Graphics_container::symbology_may_change);
      });
      const auto* point = static_cast<const geo::Point*>(geometry.get());
      layer->move_graphic(graphic_id, point->get_x(), point->get_y());
    }
    state.PauseTiming();
    check_graphics(state, *bound->group);
    layer.reset();
    bound.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * message_count * 2);
}
BENCHMARK(BM_messages_floor)->Unit(benchmark::kMillisecond);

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
