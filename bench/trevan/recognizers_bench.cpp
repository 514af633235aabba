// The maneuver recognizers of the desktop style over a 2,000-record leg of
// the generated city, beside the evaluators answering what they read: the
// manager's update and one read of every key the recognizers read, for
// each record. Recognition should cost at most half of that: it only
// combines values the evaluators make. Before timing, the records of the
// stop and time-zone results are checked against those the peer's reads
// give (a stop on the record; a UTC shift other than 0).
//
// The peer leaves out what recognition adds to its reads: the results.
// On this leg every record ends at a junction and changes name, so the
// simple-turn rule makes a result at nearly every record (about 2,000 of
// them), each a heap object with a heap store of its extra values, as
// the stages after recognition hold them, in the caller's per-record
// lists; the peer allocates nothing. The evaluators work out the
// junctions of every record when the leg is updated, so those reads cost
// the recognizers a lookup.
//
// The leg's tables are plain tables without shapes, so the keys made from
// edge geometry (headings, turn and curve angles, fork sides, and the
// desktop facts over turn angles) are fixed tables on both sides here;
// every other key is the manager's.
//
// Also the units converter beside a plain table of miles per unit: both
// convert the same values between the same units and are checked equal.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='Recogni|Units' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "recognition_leg.h"
#include "attribute_units_converter.h"
#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "directions_record_evaluators.h"
#include "evaluated_leg.h"
#include "maneuver_recognizers.h"
#include "recognition_data.h"

#include "common/date_time.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace trevan = Wexo_ostrel::Trevan;
using trevan_bench::leg;
using trevan_bench::record_count;
using Evaluator_base = trevan::Recognition_data::Evaluator_base;
using Result_type = trevan::Recognition_result::Result_type;

namespace {

// The desktop style's facts, with the attributes the leg's network gives.
trevan::Directions_configuration::Style desktop_style()
{
  using Attribute = trevan::Directions_configuration::Attribute;
  using Fact = trevan::Directions_configuration::Fact;
  trevan::Directions_configuration::Style style;
  style.network.attributes = {Attribute("LENGTH", ""), Attribute("TIME", ""),
                              Attribute("NAME", "")};
  style.facts = {Fact("Intersection", ""),
                 Fact("NameChanged", "changed(NAME)"),
                 Fact("ClassChange", "changed(ROADGROUP)"),
                 Fact("BorderCrossing", "changed(CROSSADMINBORDER)"),
                 Fact("ExitFerry", "changedFrom(ROADGROUP, wexoRCFerry)"),
                 Fact("EnterFerry", "changedTo(ROADGROUP, wexoRCFerry)")};
  return style;
}

using Result_lists = std::vector<trevan::Maneuver_recognizer::Result_list>;

struct Recognition_side {
  std::unique_ptr<trevan::Evaluators_manager> manager;
  std::vector<std::unique_ptr<Evaluator_base>> tables;
  trevan::Recognition_data::Evaluators evaluators;
  std::unique_ptr<trevan::Recognition_data> data;
  std::vector<std::unique_ptr<trevan::Maneuver_recognizer>> recognizers;

  Recognition_side()
  {
    manager =
        trevan::Evaluators_manager::create(desktop_style(), leg().network(), leg().settings());
    update();
    evaluators = manager->get_evaluators();
    for (auto& reference : evaluators) {
      const std::string& name = reference.get().get_name();
      if (trevan_bench::is_angle_key(name)) {
        tables.push_back(std::make_unique<trevan_bench::Angle_table>(name));
        reference = *tables.back();
      }
    }
    // The desktop facts over turn angles, on the tables.
    const std::pair<const char*, const char*> angle_facts[] = {
        {"AzimuthChange", "Not checkValue(TURNANGLE, 0)"},
        {"TurnAzimuth", "checkRange(TURNANGLE, 45, 315)"}};
    for (const auto& [fact, rule] : angle_facts) {
      tables.push_back(std::make_unique<trevan::Rule_based_evaluator>(fact, rule, evaluators));
      evaluators.emplace_back(*tables.back());
    }
    data = std::make_unique<trevan::Recognition_data>(evaluators, manager->get_road_names(),
                                                      std::vector<std::string>{});
    const auto id = [](const char* name) { return trevan::Recognition_result::make_id(name); };
    // The desktop style's recognizers in its order; its distances (miles)
    // taken as they are, the leg's length being its minutes.
    recognizers.push_back(std::make_unique<trevan::Stop_recognizer>(id("Stop")));
    recognizers.push_back(
        std::make_unique<trevan::Depart_recognizer>(id("Department"), "Intersection", 1.0));
    recognizers.push_back(std::make_unique<trevan::Rule_based_recognizer>(
        id("SimpleTurn"), "@Intersection Or @NameChanged Or (@AzimuthChange And @TurnAzimuth)",
        evaluators, Result_type::maneuver));
    recognizers.push_back(std::make_unique<trevan::Rule_based_recognizer>(
        id("Ferry"),
        "@EnterFerry Or @ExitFerry Or (checkValue(ROADGROUP, wexoRCFerry) And @NameChanged)",
        evaluators, Result_type::maneuver));
    recognizers.push_back(std::make_unique<trevan::Sequence_recognizer>(
        id("RampOn"), trevan::Recognition_data::Road_class::ramp));
    recognizers.push_back(std::make_unique<trevan::Sequence_recognizer>(
        id("Roundabout"), trevan::Recognition_data::Road_class::roundabout));
    recognizers.push_back(
        std::make_unique<trevan::UTurn_recognizer>(id("UTurn"), 0.031, 0.25, "ClassChange"));
    recognizers.push_back(std::make_unique<trevan::Fork_recognizer>(id("Fork"), "Intersection"));
    recognizers.push_back(std::make_unique<trevan::Double_turn_recognizer>(
        id("ComplexTurn"), 0.04, "SecondSimpleTurn", "@Intersection And @TurnAzimuth", evaluators));
    recognizers.push_back(std::make_unique<trevan::Rule_based_recognizer>(
        id("Events"), "@BorderCrossing", evaluators, Result_type::event));
    recognizers.push_back(
        std::make_unique<trevan::Restriction_recognizer>(id("ViolatedRestriction")));
    recognizers.push_back(std::make_unique<trevan::Time_zone_recognizer>(id("TZChanged")));
  }
  void update()
  {
    manager->update(leg().traversal(), leg().settings(), 0, 1, {0, 1}, 0.0, 0.0, false);
  }
  Result_lists recognize() { return trevan_bench::recognize_leg(recognizers, *data); }
};

// The peer: the update, then one read per record of every key the
// recognizers above read, and the facts they ask between a record and
// the next. Returns the records with stops and with UTC shifts.
struct Evaluator_side {
  Recognition_side& side;
  std::vector<Evaluator_base*> doubles;
  std::vector<Evaluator_base*> int32s;
  std::vector<Evaluator_base*> facts;
  Evaluator_base* stops;
  Evaluator_base* eid;
  Evaluator_base* eta;
  Evaluator_base* base_name;
  Evaluator_base* oneway;
  Evaluator_base* adjacencies;
  Evaluator_base* restrictions;
  Evaluator_base* utc_shift;

  explicit Evaluator_side(Recognition_side& recognition) : side(recognition)
  {
    for (const char* key : {"POSITION_DIFFERENCE", "LENGTH", "CUMULATIVE_LENGTH", "TURNANGLE",
                            "FROMAZIMUTH", "TOAZIMUTH", "CURVE_ANGLE"})
      doubles.push_back(find_(key));
    for (const char* key : {"ROADGROUP", "FROMVALENCY", "FORK_SIDE"})
      int32s.push_back(find_(key));
    for (const char* key : {"Intersection", "NameChanged", "ClassChange", "ExitFerry", "EnterFerry",
                            "AzimuthChange", "TurnAzimuth"})
      facts.push_back(find_(key));
    stops = find_("STOPS");
    eid = find_("EID");
    eta = find_("ETA");
    base_name = find_("BASE_NAME");
    oneway = find_("ONEWAY");
    adjacencies = find_("ADJACENCIES");
    restrictions = find_("RESTRICTIONS");
    utc_shift = find_("UTC_SHIFT");
  }

  std::pair<std::set<int>, std::set<int>> update_and_read()
  {
    side.update();
    std::set<int> with_stops;
    std::set<int> with_shift;
    std::vector<std::int32_t> list;
    std::vector<std::string> names;
    std::string text;
    for (std::int32_t r = 0; r < record_count; ++r) {
      trevan_bench::read_each<double>(doubles, r);
      trevan_bench::read_each<std::int32_t>(int32s, r);
      if (r + 1 < record_count)
        for (Evaluator_base* evaluator : facts)
          benchmark::DoNotOptimize(evaluator->get_fact(r, r + 1));
      list.clear();
      stops->get_edge_info(r, list);
      if (!list.empty())
        with_stops.insert(r);
      std::int64_t element = -1;
      eid->get_edge_info(r, element);
      benchmark::DoNotOptimize(element);
      Wexo_ostrel::Common::Date_time time;
      eta->get_edge_info(r, time);
      benchmark::DoNotOptimize(time);
      base_name->get_edge_info(r, text);
      bool one = false;
      oneway->get_edge_info(r, one);
      benchmark::DoNotOptimize(one);
      list.clear();
      adjacencies->get_edge_info(r, list);
      restrictions->get_edge_info(r, names);
      std::int32_t shift = 0;
      utc_shift->get_edge_info(r, shift);
      if (shift != 0)
        with_shift.insert(r);
    }
    return {with_stops, with_shift};
  }

private:
  Evaluator_base* find_(const std::string& key)
  {
    const int place = side.data->find_key(key);
    if (place < 0) {
      std::fprintf(stderr, "no evaluator %s\n", key.c_str());
      std::abort();
    }
    return &side.data->get_evaluator(place);
  }
};

void check_equal_answers()
{
  Recognition_side recognition;
  Evaluator_side evaluators(recognition);
  const auto expected = evaluators.update_and_read();
  const Result_lists lists = recognition.recognize();
  std::set<int> with_stops;
  std::set<int> with_shift;
  std::size_t results = 0;
  for (const auto& list : lists)
    for (const auto& result : list) {
      ++results;
      if (result->recognizer_id == trevan::Recognition_result::make_id("Stop"))
        with_stops.insert(result->from.record_index);
      if (result->recognizer_id == trevan::Recognition_result::make_id("TZChanged"))
        with_shift.insert(result->from.record_index);
    }
  if (with_stops != expected.first || with_shift != expected.second || results == 0) {
    std::fprintf(stderr,
                 "recognized %zu results: stops on %zu records (%zu), shifts on %zu (%zu)\n",
                 results, with_stops.size(), expected.first.size(), with_shift.size(),
                 expected.second.size());
    std::abort();
  }
}

void Recognizers_desktop_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Recognition_side side;
  for (auto _ : state) {
    Result_lists lists = side.recognize();
    benchmark::DoNotOptimize(lists.data());
  }
}
BENCHMARK(Recognizers_desktop_2000_records)->Unit(benchmark::kMicrosecond);

void Recognition_evaluators_update_and_read_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Recognition_side side;
  Evaluator_side evaluators(side);
  for (auto _ : state) {
    auto records = evaluators.update_and_read();
    benchmark::DoNotOptimize(records.first.size());
  }
}
BENCHMARK(Recognition_evaluators_update_and_read_2000_records)->Unit(benchmark::kMicrosecond);

// Values in every unit of a dimension, each read back in every unit of it.
struct Conversion {
  trevan::Attribute_units_converter::Attribute_units from;
  trevan::Attribute_units_converter::Attribute_units to;
  double value;
};

std::vector<Conversion> conversions()
{
  using Units = trevan::Attribute_units_converter::Attribute_units;
  const Units lengths[] = {Units::feet,       Units::miles,          Units::meters,
                           Units::kilometers, Units::nautical_miles, Units::decimal_degrees};
  std::vector<Conversion> list;
  for (int k = 0; k < 4096; ++k)
    list.push_back({lengths[k % 6], lengths[(k / 6) % 6], 0.5 + k});
  return list;
}

double plain_table(const Conversion& c)
{
  // Miles per unit, by unit number, the network definition's factors.
  static const std::vector<double> miles = [] {
    std::vector<double> table;
    for (int units = 0; units <= 6; ++units)
      table.push_back(trevan_bench::Definition::convert_units_to_miles(
          static_cast<trevan_bench::Definition::Attribute_units>(units)));
    return table;
  }();
  return c.value * miles[static_cast<std::size_t>(c.from)] / miles[static_cast<std::size_t>(c.to)];
}

double converted(const Conversion& c)
{
  return trevan::Attribute_units_converter(c.from, c.value).to(c.to);
}

void check_equal_conversions()
{
  for (const Conversion& c : conversions())
    if (converted(c) != plain_table(c)) {
      std::fprintf(stderr, "conversion of %g: %.17g %.17g\n", c.value, converted(c),
                   plain_table(c));
      std::abort();
    }
}

// The conversion a template argument, so that both sides are inlined.
template <double (*convert)(const Conversion&)>
void convert_all(benchmark::State& state)
{
  check_equal_conversions();
  const auto list = conversions();
  for (auto _ : state)
    for (const Conversion& c : list)
      benchmark::DoNotOptimize(convert(c));
}

void Units_converter_4096(benchmark::State& state)
{
  convert_all<converted>(state);
}
BENCHMARK(Units_converter_4096);

void Units_plain_table_4096(benchmark::State& state)
{
  convert_all<plain_table>(state);
}
BENCHMARK(Units_plain_table_4096);

} // namespace
