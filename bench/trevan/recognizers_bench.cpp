// The maneuver recognizers of the desktop style over a 2,000-record leg of
// the generated city, beside the evaluators answering what they read: the
// manager's update, then every question the recognizers ask on a pass over
// the leg (a record's value, a fact between two records, a stop's value),
// each once, as noted on a pass of the recognizers over evaluators that
// note what they are asked. Recognition should cost at most half of that:
// it only combines values the evaluators make. Before timing, the records
// of the stop and time-zone results are checked against those the peer's
// reads give (a stop on the record; a UTC shift other than 0).
//
// Noting the questions, rather than a list written by hand, keeps the
// peer to what the recognizers really ask on this leg: a key asked only
// at a candidate (a fork's branches, a u-turn's names) is asked where a
// candidate is, and a key one recognizer reads for every record is read
// once per record however many recognizers read it.
//
// The peer leaves out what recognition adds to its reads: the results.
// On this leg every record ends at a junction and changes name, so the
// simple-turn rule makes a result at nearly every record (about 2,000 of
// them), each with a store of its extra values, in the caller's
// per-record lists; the peer allocates nothing.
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
// and the instructions of one pass of either side (one iteration at
// --benchmark_min_time=0; the first pass of the recognizers, in the check,
// is not counted):
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*recognition_pass*' (or '*evaluators_pass*')
//     build/release/bench/trevan/bench_trevan --benchmark_filter=Recogni --benchmark_min_time=0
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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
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

// What the peer's reads tell: the records with a stop and with a UTC shift.
struct Answers {
  const Evaluator_base* stops = nullptr;
  const Evaluator_base* utc_shift = nullptr;
  std::set<int> with_stops;
  std::set<int> with_shift;

  void note(const Evaluator_base& evaluator, int record, const std::vector<std::int32_t>& list)
  {
    if (&evaluator == stops && !list.empty())
      with_stops.insert(record);
  }
  void note(const Evaluator_base& evaluator, int record, std::int32_t value)
  {
    if (&evaluator == utc_shift && value != 0)
      with_shift.insert(record);
  }
  template <class T>
  void note(const Evaluator_base&, int, const T&)
  {
  }
};

// One question to an evaluator (a record's value, a fact between two
// records, a stop's value, ...) asked again on another evaluator.
using Replay = void (*)(const Evaluator_base& evaluator, int record, int other, Answers& answers);

// A question the recognizers asked on one pass over the leg: its record,
// the evaluator's place in the list, the kind of question (its override's
// line) and the other record, adjacency or stop. Kept in one flat list
// (sorted and made unique once noted): tens of thousands of tree nodes
// freed before timing would leave the heap in pieces, and the manager's
// update would pay for merging them on every pass.
struct Question_key {
  std::tuple<int, int, int, int> question;
  Replay replay;
  bool operator<(const Question_key& other) const { return question < other.question; }
  bool operator==(const Question_key& other) const { return question == other.question; }
};
using Questions = std::vector<Question_key>;

// An evaluator that answers as the one it stands for and notes each
// question asked from outside an evaluator (a fact over other evaluators
// asks them itself, which is the fact's own cost).
class Noting_evaluator : public Evaluator_base {
public:
  Noting_evaluator(Evaluator_base& target, int place, Questions& questions)
      : Evaluator_base(target.get_name(), target.get_value_type()), target_(target), place_(place),
        questions_(questions)
  {
  }

  void get_table_info(std::int32_t& value) const override { target_.get_table_info(value); }
  bool get_fact(std::int32_t from, std::int32_t to) const override
  {
    note_(__LINE__, from, to, [](const Evaluator_base& e, int r, int o, Answers&) {
      benchmark::DoNotOptimize(e.get_fact(r, o));
    });
    const Inside inside;
    return target_.get_fact(from, to);
  }

#define NOTED_1(method, T)                                                                         \
  void method(std::int32_t record, T& value) const override                                        \
  {                                                                                                \
    note_(__LINE__, record, 0, [](const Evaluator_base& e, int r, int, Answers& answers) {         \
      T read{};                                                                                    \
      e.method(r, read);                                                                           \
      answers.note(e, r, read);                                                                    \
      benchmark::DoNotOptimize(read);                                                              \
    });                                                                                            \
    const Inside inside;                                                                           \
    target_.method(record, value);                                                                 \
  }
#define NOTED_2(method, T)                                                                         \
  void method(std::int32_t record, std::int32_t other, T& value) const override                    \
  {                                                                                                \
    note_(__LINE__, record, other, [](const Evaluator_base& e, int r, int o, Answers&) {           \
      T read{};                                                                                    \
      e.method(r, o, read);                                                                        \
      benchmark::DoNotOptimize(read);                                                              \
    });                                                                                            \
    const Inside inside;                                                                           \
    target_.method(record, other, value);                                                          \
  }
  NOTED_1(get_edge_info, std::int32_t)
  NOTED_1(get_edge_info, double)
  NOTED_1(get_edge_info, std::string)
  NOTED_1(get_edge_info, Wexo_ostrel::Common::Date_time)
  NOTED_1(get_edge_info, std::int64_t)
  NOTED_1(get_edge_info, bool)
  NOTED_1(get_edge_info, std::vector<std::int32_t>)
  NOTED_1(get_edge_info, std::vector<std::string>)
  NOTED_2(get_adjacent_info, std::int32_t)
  NOTED_2(get_adjacent_info, std::int64_t)
  NOTED_2(get_adjacent_info, double)
  NOTED_2(get_adjacent_info, std::string)
  NOTED_2(get_adjacent_info, bool)
  NOTED_2(get_adjacent_info, std::vector<std::int32_t>)
  NOTED_1(get_from_junction_info, std::int32_t)
  NOTED_1(get_from_junction_info, double)
  NOTED_1(get_from_junction_info, std::string)
  NOTED_1(get_from_junction_info, std::vector<std::int32_t>)
  NOTED_1(get_from_junction_info, std::vector<std::string>)
  NOTED_1(get_to_junction_info, std::int32_t)
  NOTED_1(get_to_junction_info, double)
  NOTED_1(get_to_junction_info, std::string)
  NOTED_1(get_to_junction_info, std::vector<std::int32_t>)
  NOTED_1(get_to_junction_info, std::vector<std::string>)
  NOTED_1(get_turn_info, double)
  NOTED_1(get_turn_info, std::vector<std::int32_t>)
  NOTED_1(get_turn_info, std::vector<std::string>)
  NOTED_1(get_stop_info, std::int32_t)
  NOTED_1(get_stop_info, double)
  NOTED_1(get_stop_info, Wexo_ostrel::Common::Date_time)
  NOTED_1(get_stop_info, std::string)
#undef NOTED_1
#undef NOTED_2
  // Shapes are not asked by recognizers.
  void get_edge_info(std::int32_t record,
                     std::shared_ptr<Wexo_ostrel::Geometry::Polyline>& value) const override
  {
    target_.get_edge_info(record, value);
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::shared_ptr<Wexo_ostrel::Geometry::Polyline>& value) const override
  {
    target_.get_adjacent_info(record, adjacent, value);
  }

private:
  // How deep in noting evaluators the current question is.
  static inline int s_depth = 0;
  struct Inside {
    Inside() { ++s_depth; }
    ~Inside() { --s_depth; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
  };
  void note_(int kind, int record, int other, Replay replay) const
  {
    if (s_depth == 0)
      questions_.push_back({std::make_tuple(record, place_, kind, other), replay});
  }

  Evaluator_base& target_;
  int place_;
  Questions& questions_;
};

struct Recognition_side {
  std::unique_ptr<trevan::Evaluators_manager> manager;
  std::vector<std::unique_ptr<Evaluator_base>> tables;
  trevan::Recognition_data::Evaluators evaluators;
  std::unique_ptr<trevan::Recognition_data> data;
  std::vector<std::unique_ptr<trevan::Maneuver_recognizer>> recognizers;

  // Noting reads without the launcher's shared run, which reads its keys
  // at every record: the peer answers what the recognizers themselves
  // need, each question once.
  bool shared_run;

  // With questions, every evaluator the recognizers see notes what they
  // ask in it.
  explicit Recognition_side(Questions* questions = nullptr) : shared_run(questions == nullptr)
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
    const auto noted = [&](Evaluator_base& evaluator, int place) -> Evaluator_base& {
      if (!questions)
        return evaluator;
      tables.push_back(std::make_unique<Noting_evaluator>(evaluator, place, *questions));
      return *tables.back();
    };
    for (std::size_t place = 0; place < evaluators.size(); ++place)
      evaluators[place] = noted(evaluators[place].get(), static_cast<int>(place));
    // The desktop facts over turn angles, on the tables.
    const std::pair<const char*, const char*> angle_facts[] = {
        {"AzimuthChange", "Not checkValue(TURNANGLE, 0)"},
        {"TurnAzimuth", "checkRange(TURNANGLE, 45, 315)"}};
    for (const auto& [fact, rule] : angle_facts) {
      tables.push_back(std::make_unique<trevan::Rule_based_evaluator>(fact, rule, evaluators));
      evaluators.emplace_back(noted(*tables.back(), static_cast<int>(evaluators.size())));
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
  Result_lists recognize() { return trevan_bench::recognize_leg(recognizers, *data, shared_run); }
};

// The peer: the update, then each question the recognizers ask on a pass
// over the leg, once (as noted on a pass of their own over noting
// evaluators), in their order of records. Returns the records with stops
// and with UTC shifts.
struct Evaluator_side {
  struct Question {
    const Evaluator_base* evaluator;
    int record;
    int other;
    Replay replay;
  };
  Recognition_side& side;
  std::vector<Question> questions;
  Answers answers;

  explicit Evaluator_side(Recognition_side& recognition) : side(recognition)
  {
    Questions asked;
    {
      Recognition_side noting(&asked);
      noting.recognize();
    }
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    questions.reserve(asked.size());
    for (const Question_key& key : asked) {
      const auto& [record, place, kind, other] = key.question;
      static_cast<void>(kind);
      questions.push_back({&side.data->get_evaluator(place), record, other, key.replay});
    }
    answers.stops = &side.data->get_evaluator(side.data->find_key("STOPS"));
    answers.utc_shift = &side.data->get_evaluator(side.data->find_key("UTC_SHIFT"));
  }

  std::pair<std::set<int>, std::set<int>> update_and_read()
  {
    side.update();
    answers.with_stops.clear();
    answers.with_shift.clear();
    for (const Question& question : questions)
      question.replay(*question.evaluator, question.record, question.other, answers);
    return {answers.with_stops, answers.with_shift};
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

// One timed pass of each side, kept out of line so that an instruction
// count (callgrind's --toggle-collect) can take exactly one of them; the
// recognizers' pass includes freeing its results, as the loop does.
[[gnu::noinline]] void recognition_pass(Recognition_side& side)
{
  Result_lists lists = side.recognize();
  benchmark::DoNotOptimize(lists.data());
}

[[gnu::noinline]] void evaluators_pass(Evaluator_side& evaluators)
{
  auto records = evaluators.update_and_read();
  benchmark::DoNotOptimize(records.first.size());
}

// Each pass starts from an update, as a real route part does: the facts
// remember their answers for the leg, so a pass over a leg recognized
// before would read them from their tables while the peer works them out
// again. The update itself is the evaluators' work (the peer's pass
// counts it) and stays off the clock, as it stays outside
// recognition_pass for an instruction count.
void Recognizers_desktop_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Recognition_side side;
  for (auto _ : state) {
    state.PauseTiming();
    side.update();
    state.ResumeTiming();
    recognition_pass(side);
  }
}
BENCHMARK(Recognizers_desktop_2000_records)->Unit(benchmark::kMicrosecond);

void Recognition_evaluators_update_and_read_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Recognition_side side;
  Evaluator_side evaluators(side);
  for (auto _ : state)
    evaluators_pass(evaluators);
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
