// The maneuver, summary, length and time texts of 10,000 recognition
// results from trees built over the built-in desktop style and its English
// document, beside the same texts written by hand with std::string and
// snprintf (the trees may cost at most three times the hand code); and
// building every generator of that document once. Both sides' texts are
// checked equal before timing.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"
#include "text_tokens_measures.h"

#include "text_generator_fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;
using Extra = Recognition_result::Extra_data_type;

constexpr int result_count = 10000;

// The desktop English strings of a turn, a drive and its length and time.
const std::vector<std::string> bench_strings = {"ManeuverTurnOntoLocalRoad", "DirectionDrive",
                                                "DirectionLength", "DirectionTime"};

const Directions_configuration::Style& desktop_style()
{
  static const auto style = Directions_configuration::create_by_id("TN Desktop");
  return *style;
}

const Directions_resources::Language& desktop_english()
{
  static const auto language = Directions_resources::load_from_string(
      std::string(*find_embedded_resource(":/routing/res/tn/desktop/en.json")));
  return *language;
}

// One record per result: a named road, a length in miles and a time in
// seconds, some below the thresholds.
struct Route {
  Route()
  {
    set.add("RECORDS_COUNT").count = result_count;
    Table_evaluator& length = set.add("LENGTH");
    Table_evaluator& time = set.add("TIME");
    Table_evaluator& name = set.add("NAME");
    Table_evaluator& alt_name = set.add("ALT_NAME");
    std::mt19937 random(200);
    for (int i = 0; i < result_count; ++i) {
      lengths.push_back(std::uniform_real_distribution<double>(0.0, 30.0)(random) *
                        (random() % 5 == 0 ? 0.003 : 1.0));
      times.push_back(lengths.back() * 60.0 + static_cast<double>(random() % 60));
      names.push_back(random() % 8 == 0 ? "" : "Road " + std::to_string(random() % 500));
      alt_names.push_back(random() % 4 == 0 ? "US-" + std::to_string(random() % 99) : "");
      angles.push_back(std::uniform_real_distribution<double>(0.0, 360.0)(random));
      length.doubles[i] = lengths.back();
      time.doubles[i] = times.back();
      name.texts[i] = names.back();
      alt_name.texts[i] = alt_names.back();
      auto result = make_result(i, 0.0, i, 1.0);
      result->turn_angle = angles.back();
      result->set_extra(Extra::road_record, i);
      results.push_back(std::move(result));
    }
  }

  Data_set set;
  std::vector<double> lengths;
  std::vector<double> times;
  std::vector<std::string> names;
  std::vector<std::string> alt_names;
  std::vector<double> angles;
  std::vector<std::unique_ptr<Recognition_result>> results;
};

Route& route()
{
  static Route instance;
  return instance;
}

// The hand-written texts, by the same rules as the templates.
std::string distance(double miles)
{
  char buffer[64];
  if (miles < 0.1 - 0.00001)
    return "< 0.1 mi";
  const double rounded = std::trunc(miles * 10.0 + 0.5) / 10.0;
  std::snprintf(buffer, sizeof buffer,
                (rounded - std::floor(rounded)) * 100.0 >= 1.0 ? "%.1f mi" : "%.0f mi", miles);
  return buffer;
}

std::string duration(double seconds)
{
  if (seconds < 60.0)
    return "< 1 min";
  const double minutes = seconds / 60.0;
  long hours = static_cast<long>(minutes / 60.0);
  hours += static_cast<long>(minutes - 60.0 * static_cast<double>(hours) + 0.5) / 60;
  const long rest = static_cast<long>(std::fmod(seconds, 3600.0) / 60.0 + 0.5) % 60;
  std::string text;
  char buffer[32];
  if (hours != 0) {
    std::snprintf(buffer, sizeof buffer, "%ld hr ", hours);
    text += buffer;
  }
  if (rest != 0) {
    std::snprintf(buffer, sizeof buffer, "%ld min", rest);
    text += buffer;
  }
  return text;
}

// The desktop style's sectors of the turn angle, clockwise from ahead.
std::string turn(double angle)
{
  if (angle < 15.0)
    return "Continue";
  if (angle < 45.0)
    return "Bear right";
  if (angle < 110.0)
    return "Turn right";
  if (angle < 180.0)
    return "Make sharp right";
  if (angle < 250.0)
    return "Make sharp left";
  if (angle < 315.0)
    return "Turn left";
  if (angle < 345.0)
    return "Bear left";
  return "Continue";
}

// The hand code reads the same evaluators, their keys found once.
struct Keys {
  explicit Keys(const Recognition_data& data)
      : length(data.find_key("LENGTH")), time(data.find_key("TIME")), name(data.find_key("NAME")),
        alt_name(data.find_key("ALT_NAME"))
  {
  }
  int length;
  int time;
  int name;
  int alt_name;
};

// Each text on its own, as the trees make them: the length and time of
// the drive text are read and written again for the length and time
// texts.
double edge_number(const Recognition_data& data, int key, int record)
{
  double value = 0.0;
  data.get_evaluator(key).get_edge_info(record, value);
  return value;
}

void by_hand(Route& r, const Keys& keys, int i, std::vector<std::string>& out)
{
  const Recognition_data& data = r.set.data();
  const Recognition_result& result = *r.results[static_cast<std::size_t>(i)];
  const int from = result.from.record_index;
  int record = 0;
  result.get_extra(Extra::road_record, record);
  std::string name;
  std::string alt_name;
  data.get_evaluator(keys.name).get_edge_info(record, name);
  data.get_evaluator(keys.alt_name).get_edge_info(record, alt_name);
  std::string maneuver = turn(result.turn_angle);
  if (!name.empty()) {
    maneuver += " on " + name;
    if (!alt_name.empty())
      maneuver += " (" + alt_name + ")";
  }
  out[0] = std::move(maneuver);
  out[1] = "Drive " + distance(edge_number(data, keys.length, from)) + " ~ " +
           duration(edge_number(data, keys.time, from));
  out[2] = distance(edge_number(data, keys.length, from));
  out[3] = duration(edge_number(data, keys.time, from));
}

struct Trees {
  Trees() : factory(desktop_style(), desktop_english())
  {
    for (const std::string& id : bench_strings)
      generators.push_back(factory.create(id, route().set.data()));
  }

  Text_generator_factory factory;
  std::vector<Text_generator_ptr> generators;
};

void by_trees(Trees& trees, Route& r, int i, std::vector<std::string>& out)
{
  for (std::size_t k = 0; k < trees.generators.size(); ++k) {
    Text_generator::Context context(r.results[static_cast<std::size_t>(i)], r.set.data(),
                                    Distance_units::miles, Attribute_units::minutes,
                                    Attribute_units::miles, false, false);
    out[k].clear();
    trees.generators[k]->generate(context, out[k]);
  }
}

void check_equal(Trees& trees)
{
  std::vector<std::string> hand(4);
  std::vector<std::string> tree(4);
  const Keys keys(route().set.data());
  for (int i = 0; i < result_count; ++i) {
    by_hand(route(), keys, i, hand);
    by_trees(trees, route(), i, tree);
    if (hand != tree)
      throw std::logic_error("texts differ at " + std::to_string(i) + ": " + hand[1] + " / " +
                             tree[1] + " | " + hand[0] + " / " + tree[0]);
  }
}

void BM_texts_by_trees(benchmark::State& state)
{
  Trees trees;
  check_equal(trees);
  std::vector<std::string> out(4);
  for (auto _ : state) {
    for (int i = 0; i < result_count; ++i)
      by_trees(trees, route(), i, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * result_count);
}

void BM_texts_by_hand(benchmark::State& state)
{
  std::vector<std::string> out(4);
  const Keys keys(route().set.data());
  for (auto _ : state) {
    for (int i = 0; i < result_count; ++i)
      by_hand(route(), keys, i, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * result_count);
}

// Every string of the desktop English document built once by a fresh
// factory.
void BM_build_language(benchmark::State& state)
{
  const auto& style = desktop_style();
  const auto& language = desktop_english();
  const Recognition_data& data = route().set.data();
  for (auto _ : state) {
    Text_generator_factory factory(style, language);
    for (const auto& entry : language.strings)
      benchmark::DoNotOptimize(factory.create(entry.first, data));
  }
}

BENCHMARK(BM_texts_by_trees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_texts_by_hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_language)->Unit(benchmark::kMicrosecond);

} // namespace
