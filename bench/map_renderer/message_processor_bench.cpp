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
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "military_message_test_support.h"
#include "text_case.h"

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

// The floor's view of a message for the rule engine, the kind of view
// the processor hands it: the symbol id is the one the pass over the
// message found (on an update without one, the graphic's), any other name
// is looked up in the message in place, and the map is made only for an
// engine that asks for it (the tests' engine does not).
class Floor_view final : public Wexo_ostrel::Cim_rule_engine::Symbol_attribute_view {
public:
  Floor_view(const mr::Property_set& message, const std::string& sic_key, const std::string* sic)
      : message_(message), sic_key_(sic_key), sic_(sic)
  {
  }
  const std::string* find_text(const std::string& name) const override
  {
    if (name == sic_key_)
      return sic_;
    const mr::Variant& value = message_.property(name);
    if (value.type() != mr::Variant::kind_string || message_.name(name) != name)
      return nullptr;
    return &value.value_as_const_string_ref();
  }
  const Wexo_ostrel::Cim_rule_engine::Symbol_attributes& attributes() const override
  {
    map_.clear();
    message_.for_each(
        [&](const std::string& name, const mr::Variant& value) { map_[name] = value.any_value(); });
    if (sic_)
      map_[sic_key_] = *sic_;
    return map_;
  }

private:
  const mr::Property_set& message_;
  const std::string& sic_key_;
  const std::string* sic_;
  mutable Wexo_ostrel::Cim_rule_engine::Symbol_attributes map_;
};

// A message key, matched without regard to case; the length, which tells
// most names apart, is compared first.
struct Key {
  explicit Key(const char* key) : text(key) {}
  bool matches(const std::string& name) const
  {
    return name.size() == text.size() && mr::equal_ascii_ignoring_case(name, text.c_str());
  }
  std::string text;
};

const Key id_key(M::msg_id), action_key(M::msg_action), type_key(M::msg_type),
    sic_key(M::msg_attr_sic), points_key(M::msg_controlpoints);

// The fields of a message the steps read, found in one pass over it.
struct Floor_fields {
  explicit Floor_fields(const mr::Property_set& message)
  {
    message.for_each([&](const std::string& name, const mr::Variant& value) {
      if (id_key.matches(name))
        id = &value.value_as_const_string_ref();
      else if (action_key.matches(name))
        action = &value.value_as_const_string_ref();
      else if (type_key.matches(name))
        type = &value.value_as_const_string_ref();
      else if (sic_key.matches(name))
        sic =
            value.type() == mr::Variant::kind_string ? &value.value_as_const_string_ref() : nullptr;
      else if (points_key.matches(name))
        points = &value.value_as_const_string_ref();
    });
  }
  const std::string* id = nullptr;
  const std::string* action = nullptr;
  const std::string* type = nullptr;
  const std::string* sic = nullptr;
  const std::string* points = nullptr;
};

// The floor: the peer's adds and moves, plus every step the processing of
// these messages requires whatever the processor's design, each done
// once. Per message, under a mutex: one pass reads its fields; the action
// is matched and the type checked against the known types; the control
// points are parsed and go through the rule engine with a view of the
// message. An insert makes the graphic of the derived geometry, stores the
// message's properties on it (not "_Action" nor "_control_points", noting
// whether one is a user attribute), adds it and keeps the message id both
// ways. An update finds the graphic by message id, reads the conversion
// kind of its geometry and, lacking a symbol id, the graphic's one for the
// engine; checks the new kind against the old; stores the message's
// properties again; and moves the graphic to the derived point (no user
// attribute changed). Left out, since no processor of these messages needs
// them: the search for the type's layer and for the layer holding a
// graphic (the floor holds its one layer, as the peer does), the check that
// the group is bound to a map, the spatial reference of each message (none
// names one, so the default is taken, read once here), the lock of the id
// maps and every error path. The multipoint is reused from one message to
// the next. Null when a message fails a step.
__attribute__((noinline)) std::shared_ptr<mr::Graphics_layer>
process_at_floor(const Point_messages& messages, mr::Group_layer_2D& group,
                 const mr::Dictionary_adapter& dictionary,
                 const std::shared_ptr<mr::Spatial_reference>& sr,
                 const std::set<std::string>& known_types)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  layer->set_name("Units");
  group.add_layer(layer);
  std::mutex message_mutex;
  std::unordered_map<std::string, std::int32_t> message_to_graphic;
  std::unordered_map<std::int32_t, std::string> graphic_to_message;
  std::vector<double> coordinates;
  auto points = std::make_shared<geo::Multi_point>();
  const auto derive = [&](const Floor_fields& fields, const Floor_view& view) {
    M::parse_control_points(fields.points->data(), fields.points->size(), coordinates);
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
    return dictionary.get_derived_geometry_from_control_points(view, points, sr);
  };
  const auto stored = [](const std::string& name) {
    return !action_key.matches(name) && !points_key.matches(name);
  };
  const auto applies = [&](const Floor_fields& fields) {
    return fields.action && M::is_action(*fields.action, M::msg_action_update) &&
           (!fields.type || known_types.count(*fields.type) != 0);
  };
  for (const auto& message : messages.inserts) {
    std::lock_guard<std::mutex> hold(message_mutex);
    const Floor_fields fields(message);
    if (!applies(fields) || message_to_graphic.count(*fields.id) != 0)
      return nullptr;
    auto geometry = derive(fields, Floor_view(message, sic_key.text, fields.sic));
    if (!geometry || geometry->get_dimension() != 0)
      return nullptr;
    auto graphic = mr::Graphic_2D::create(nullptr, std::move(geometry));
    bool user_attribute = false;
    message.for_each([&](const std::string& name, const mr::Variant& value) {
      if (!stored(name))
        return;
      graphic->set_attribute(name, value);
      user_attribute = user_attribute || !M::is_reserved_property(name);
    });
    benchmark::DoNotOptimize(user_attribute);
    const std::int32_t graphic_id = layer->add_graphic(graphic);
    message_to_graphic.emplace(*fields.id, graphic_id);
    graphic_to_message.emplace(graphic_id, *fields.id);
  }
  std::vector<std::pair<const std::string*, const mr::Variant*>> changes;
  std::string stored_sic;
  for (const auto& message : messages.updates) {
    std::lock_guard<std::mutex> hold(message_mutex);
    const Floor_fields fields(message);
    if (!applies(fields))
      return nullptr;
    const auto known = message_to_graphic.find(*fields.id);
    if (known == message_to_graphic.end())
      return nullptr;
    const std::int32_t graphic_id = known->second;
    const int old_kind = M::get_geometry_conversion_type_(*layer->get_geometry(graphic_id));
    const std::string* sic = fields.sic;
    if (!sic) {
      layer->get_attribute_text(graphic_id, sic_key.text, stored_sic);
      sic = &stored_sic;
    }
    const auto geometry = derive(fields, Floor_view(message, sic_key.text, sic));
    if (!geometry || M::get_geometry_conversion_type_(*geometry) != old_kind)
      return nullptr;
    bool user_attribute = false;
    changes.clear();
    message.for_each([&](const std::string& name, const mr::Variant& value) {
      if (!stored(name))
        return;
      changes.emplace_back(&name, &value);
      user_attribute = user_attribute || !M::is_reserved_property(name);
    });
    for (const auto& change : changes)
      layer->set_attribute(graphic_id, *change.first, *change.second,
                           mr::Graphics_container::symbology_may_change);
    if (user_attribute || geometry->get_geometry_type() != geo::Geometry::enum_point)
      return nullptr;
    const auto* point = static_cast<const geo::Point*>(geometry.get());
    layer->move_graphic(graphic_id, point->get_x(), point->get_y());
  }
  return layer;
}

void BM_messages_floor(benchmark::State& state)
{
  const auto& messages = point_messages();
  Setting setting;
  const auto dictionary = mr::Dictionary_adapter::create("mil2525c", setting.folder.path());
  const std::set<std::string> known_types{"Unit"};
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<map_renderer_test::Bound_group>();
    const auto sr = bound->running.map->spatial_reference();
    state.ResumeTiming();
    auto layer = process_at_floor(messages, *bound->group, *dictionary, sr, known_types);
    state.PauseTiming();
    if (!layer)
      state.SkipWithError("a message failed a step of its processing");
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
