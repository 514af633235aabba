// The evaluators of a 2,000-record leg: the manager's update and one read
// of every key that needs no edge geometry (the bench tables are plain
// tables, so the headings and angles have no shapes to come from) for each
// record, beside hand-written loops over the same traversal result. The
// leg is the city network's directed edges from 1 on, each with its end
// junction.
//
// The pair that says whether the evaluators are worth their keep sets the
// manager beside a loop that works out lengths, times, headings (atan2
// from the edge's end junctions) and valencies (edges leaving the end
// junction other than the way back) directly. Both sides' lengths, times
// and valencies are checked equal before timing; the loop's headings have
// no manager answer to meet, since the manager's need shapes.
//
// A second, wider loop is kept as an extra pair: it also works out ids,
// positions, cumulative lengths, the record's street name (its one name
// field read once), its violated restrictions and the list of ways on,
// each feature counted once per direction (two edges of one street
// leaving one junction are one way on), every answer the manager side is
// read for. What even that loop leaves out, and the manager cannot: the
// per-leg state of the evaluators a directions run reads later (stops and
// their times, the time-zone shifts, the azimuth calculator's cut cache,
// the fork sides), the names sort and the full name built from the name's
// components; with no road class or restriction attribute in this
// network, the road class (0) and the one-way fact (false) are constants
// on both sides.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Evaluators --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// and the instructions of one pass of either side (one iteration at
// --benchmark_min_time=0; the passes of the checks are not counted):
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*manager_pass*' (or '*loop_pass*')
//     build/release/bench/trevan/bench_trevan --benchmark_filter=Evaluators_(update|hand)
//     --benchmark_min_time=0
#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "evaluated_leg.h"
#include "traversal_result.h"

#include "trevan/route_settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gdb = trevan_bench::gdb;
namespace trevan = Wexo_ostrel::Trevan;
using Traversal_result = trevan::Details::Traversal_result;
using Evaluator_base = trevan::Recognition_data::Evaluator_base;
using trevan_bench::leg;
using trevan_bench::record_count;

namespace {

// What the loop works out for each record.
struct Answers {
  std::vector<double> lengths;
  std::vector<double> seconds;
  std::vector<double> headings;
  std::vector<std::int32_t> valencies;
};

// The peer: costs in seconds, the heading of the straight line from the
// junction where the record starts to the one where it ends (atan2 of
// their coordinates; a solved leg starts each record where the one
// before ended, which this leg of edges in turn does not, so its headings
// only cost what a solved leg's would), and the edges leaving the end
// junction other than the way back, read straight from the traversal and
// the view.
Answers hand_written(const Traversal_result& traversal)
{
  using View = gdb::Transportation_network_view;
  const View& view = traversal.get_view();
  Answers answers;
  const auto count = static_cast<std::size_t>(traversal.get_record_count());
  answers.lengths.reserve(count);
  answers.seconds.reserve(count);
  answers.headings.reserve(count);
  answers.valencies.reserve(count);
  constexpr double degrees_per_radian = 57.29577951308232;
  std::int64_t start = count > 0
                           ? view.get_from_to_junctions(traversal.get_record(0).edge.eid).first
                           : View::null_eid;
  for (std::int32_t r = 0; r < traversal.get_record_count(); ++r) {
    const auto& record = traversal.get_record(r);
    // The city has no length attribute: its minutes stand in for the
    // length too, answered in seconds like the time.
    answers.lengths.push_back(record.edge_costs[0] * 60.0);
    answers.seconds.push_back(record.edge_costs[0] * 60.0);
    const auto from = view.get_junction_coordinates(start);
    const auto to = view.get_junction_coordinates(record.junction);
    const double heading =
        std::atan2(to.first - from.first, to.second - from.second) * degrees_per_radian;
    answers.headings.push_back(heading < 0.0 ? heading + 360.0 : heading);
    start = record.junction;
    const std::int64_t back = view.get_edge_in_other_direction(record.edge.eid);
    std::int32_t valency = 0;
    for (const Traversal_result::Adjacent_edge& adjacent : traversal.get_leaving_adjacent_edges(r))
      if (adjacent.outgoing && adjacent.edge_range.eid != back)
        ++valency;
    answers.valencies.push_back(valency);
  }
  return answers;
}

// What the wider loop works out for each record.
struct Wide_answers {
  std::vector<double> lengths;
  std::vector<double> cumulative;
  std::vector<std::int32_t> valencies;
  // The ways on of every record, one after another: record r's are the
  // last valencies[r] before ends[r].
  std::vector<std::int32_t> ways;
  std::vector<std::size_t> ends;
  std::vector<std::string> names;
};

// One feature in one direction at a junction.
struct Seen {
  gdb::Transportation_network_view::Source_object source;
  bool against;
};

// Appends the ways leaving the record's end junction: outgoing adjacent
// edges other than the way back, one per feature and direction.
void add_ways_on(const Traversal_result& traversal, std::int32_t r, std::vector<Seen>& seen,
                 std::vector<std::int32_t>& ways)
{
  seen.clear();
  const auto& record = traversal.get_record(r);
  if (record.edge.eid < 0)
    return;
  const gdb::Transportation_network_view& view = traversal.get_view();
  const std::int64_t back = view.get_edge_in_other_direction(record.edge.eid);
  // Only the leaving edges: the entering ones cost a second query that
  // no answer here needs.
  const auto& adjacent = traversal.get_leaving_adjacent_edges(r);
  for (std::size_t i = 0; i < adjacent.size(); ++i) {
    if (!adjacent[i].outgoing)
      continue;
    const auto k = static_cast<std::int32_t>(i);
    const std::int64_t eid = adjacent[i].edge_range.eid;
    if (eid == back)
      continue;
    const auto source = traversal.get_adjacent_edge_source_info(r, k);
    const bool against =
        view.get_edge_direction(eid) == gdb::Transportation_network_view::Edge_direction::against;
    bool repeated = false;
    for (const Seen& other : seen)
      repeated = repeated ||
                 (other.against == against && other.source.source_index == source.source_index &&
                  other.source.object_id == source.object_id);
    if (repeated)
      continue;
    seen.push_back({source, against});
    ways.push_back(k);
  }
}

// The wider peer: every answer the manager side reads, from the traversal.
Wide_answers wide_hand_written(const Traversal_result& traversal)
{
  Wide_answers answers;
  const auto count = static_cast<std::size_t>(traversal.get_record_count());
  answers.lengths.reserve(count);
  answers.cumulative.reserve(count + 1);
  answers.valencies.reserve(count);
  answers.ways.reserve(4 * count);
  answers.ends.reserve(count);
  answers.names.reserve(count);
  double sum = 0.0;
  answers.cumulative.push_back(sum);
  std::vector<std::string> restrictions;
  std::vector<Seen> seen;
  for (std::int32_t r = 0; r < traversal.get_record_count(); ++r) {
    const auto& record = traversal.get_record(r);
    // The city has no length attribute: its minutes stand in for the
    // length too, answered in seconds like the time.
    const double length = record.edge_costs[0] * 60.0;
    const double seconds = record.edge_costs[0] * 60.0;
    benchmark::DoNotOptimize(seconds);
    benchmark::DoNotOptimize(record.edge_source.source_object.source_index);
    benchmark::DoNotOptimize(record.edge_source.source_object.object_id);
    benchmark::DoNotOptimize(record.edge.eid);
    const double covered = record.edge.to_position - record.edge.from_position;
    benchmark::DoNotOptimize(covered);
    benchmark::DoNotOptimize(record.edge.from_position);
    benchmark::DoNotOptimize(record.edge.to_position);
    restrictions = record.edge_restrictions;
    benchmark::DoNotOptimize(restrictions.data());
    sum += length;
    answers.lengths.push_back(length);
    answers.cumulative.push_back(sum);
    const std::size_t begin = answers.ways.size();
    add_ways_on(traversal, r, seen, answers.ways);
    answers.ends.push_back(answers.ways.size());
    answers.valencies.push_back(static_cast<std::int32_t>(answers.ways.size() - begin));
    // The valency where the record starts is the previous record's.
    const std::int32_t from_valency = r == 0 ? 1 : answers.valencies[answers.valencies.size() - 2];
    benchmark::DoNotOptimize(from_valency);
    answers.names.push_back(static_cast<std::string>(
        traversal.get_field_value(record.edge_source.source_object, "STREET")));
  }
  return answers;
}

struct Manager_side {
  std::unique_ptr<trevan::Evaluators_manager> manager;
  std::vector<Evaluator_base*> doubles;
  std::vector<Evaluator_base*> int32s;
  std::vector<Evaluator_base*> int64s;
  Evaluator_base* length = nullptr;
  Evaluator_base* time = nullptr;
  Evaluator_base* cumulative = nullptr;
  Evaluator_base* to_valency = nullptr;
  Evaluator_base* adjacencies = nullptr;
  Evaluator_base* restrictions = nullptr;
  Evaluator_base* name = nullptr;
  Evaluator_base* oneway = nullptr;

  Manager_side()
  {
    using Attribute = trevan::Directions_configuration::Attribute;
    trevan::Directions_configuration::Style style;
    style.network.attributes = {Attribute("LENGTH", ""), Attribute("TIME", ""),
                                Attribute("NAME", "")};
    manager = trevan::Evaluators_manager::create(style, leg().network(), leg().settings());
    const auto find = [&](const std::string& key) -> Evaluator_base* {
      for (const auto& reference : manager->get_evaluators())
        if (reference.get().get_name() == key)
          return &reference.get();
      std::abort();
    };
    for (const char* key : {"LENGTH", "TIME", "POSITION_DIFFERENCE", "FROM_POSITION", "TO_POSITION",
                            "CUMULATIVE_LENGTH"})
      doubles.push_back(find(key));
    for (const char* key : {"SID", "ROADGROUP", "FROMVALENCY", "TOVALENCY", "ADJACENCIES"})
      int32s.push_back(find(key));
    for (const char* key : {"EID", "OID"})
      int64s.push_back(find(key));
    length = find("LENGTH");
    time = find("TIME");
    cumulative = find("CUMULATIVE_LENGTH");
    to_valency = find("TOVALENCY");
    adjacencies = find("ADJACENCIES");
    restrictions = find("RESTRICTIONS");
    name = find("NAME");
    oneway = find("ONEWAY");
  }
  void update() { update(leg().traversal()); }
  void update(const Traversal_result& traversal)
  {
    manager->update(traversal, leg().settings(), 0, 1, {0, 1}, 0.0, 0.0, false);
  }
  // One read of every key for each record.
  void read_all()
  {
    std::vector<std::string> names;
    std::vector<std::int32_t> ways;
    std::string text;
    for (std::int32_t r = 0; r < record_count; ++r) {
      trevan_bench::read_each<double>(doubles, r);
      trevan_bench::read_each<std::int32_t>(int32s, r);
      trevan_bench::read_each<std::int64_t>(int64s, r);
      adjacencies->get_edge_info(r, ways);
      restrictions->get_edge_info(r, names);
      name->get_edge_info(r, text);
      bool one = false;
      oneway->get_edge_info(r, one);
      benchmark::DoNotOptimize(one);
    }
  }
};

// Both loops' answers against the manager's, before anything is timed.
void check_equal_answers()
{
  Manager_side side;
  side.update();
  const Answers expected = hand_written(leg().traversal());
  const Wide_answers wide = wide_hand_written(leg().traversal());
  std::vector<std::int32_t> ways;
  std::string name;
  for (std::int32_t r = 0; r < record_count; ++r) {
    double length = 0.0;
    double seconds = 0.0;
    double cumulative = 0.0;
    std::int32_t valency = 0;
    side.length->get_edge_info(r, length);
    side.time->get_edge_info(r, seconds);
    side.cumulative->get_edge_info(r, cumulative);
    side.to_valency->get_edge_info(r, valency);
    side.adjacencies->get_edge_info(r, ways);
    side.name->get_edge_info(r, name);
    const auto i = static_cast<std::size_t>(r);
    const bool narrow_equal = length == expected.lengths[i] && seconds == expected.seconds[i] &&
                              valency == expected.valencies[i];
    const bool wide_equal =
        length == wide.lengths[i] && cumulative == wide.cumulative[i] &&
        valency == wide.valencies[i] &&
        std::equal(ways.begin(), ways.end(),
                   wide.ways.begin() + static_cast<std::ptrdiff_t>(wide.ends[i]) - valency,
                   wide.ways.begin() + static_cast<std::ptrdiff_t>(wide.ends[i])) &&
        name == wide.names[i];
    if (!narrow_equal || !wide_equal) {
      std::fprintf(stderr,
                   "record %d: length %g %g %g, seconds %g %g, cumulative %g %g, valency %d %d "
                   "%d, name %s %s\n",
                   r, length, expected.lengths[i], wide.lengths[i], seconds, expected.seconds[i],
                   cumulative, wide.cumulative[i], valency, expected.valencies[i],
                   wide.valencies[i], name.c_str(), wide.names[i].c_str());
      std::abort();
    }
  }
}

// One timed pass of each side, kept out of line so that an instruction
// count (callgrind's --toggle-collect) can take exactly one of them.
[[gnu::noinline]] void manager_pass(Manager_side& side)
{
  side.update();
  side.read_all();
}

[[gnu::noinline]] void loop_pass()
{
  Answers answers = hand_written(leg().traversal());
  benchmark::DoNotOptimize(answers.headings.data());
  benchmark::DoNotOptimize(answers.valencies.data());
}

void Evaluators_update_and_read_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Manager_side side;
  for (auto _ : state)
    manager_pass(side);
}
BENCHMARK(Evaluators_update_and_read_2000_records)->Unit(benchmark::kMicrosecond);

void Evaluators_hand_written_loop_2000_records(benchmark::State& state)
{
  check_equal_answers();
  for (auto _ : state)
    loop_pass();
}
BENCHMARK(Evaluators_hand_written_loop_2000_records)->Unit(benchmark::kMicrosecond);

// The same pair with the leg built first on both sides: a route search
// hands over its result once for the two ways of reading it, so whatever
// the traversal result keeps beside its records as each one is added is
// paid here and not in the passes above. The build is kept out of line
// so that callgrind can take it alone (--toggle-collect='*build_leg*').
[[gnu::noinline]] void build_leg(Traversal_result& traversal)
{
  leg().build(traversal);
}

void Evaluators_build_update_and_read_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Manager_side side;
  Traversal_result traversal(leg().view());
  for (auto _ : state) {
    build_leg(traversal);
    side.update(traversal);
    side.read_all();
  }
}
BENCHMARK(Evaluators_build_update_and_read_2000_records)->Unit(benchmark::kMicrosecond);

void Evaluators_build_hand_written_loop_2000_records(benchmark::State& state)
{
  check_equal_answers();
  Traversal_result traversal(leg().view());
  for (auto _ : state) {
    build_leg(traversal);
    Answers answers = hand_written(traversal);
    benchmark::DoNotOptimize(answers.headings.data());
    benchmark::DoNotOptimize(answers.valencies.data());
  }
}
BENCHMARK(Evaluators_build_hand_written_loop_2000_records)->Unit(benchmark::kMicrosecond);

// The extra pair: the manager side above beside the wider loop.
void Evaluators_wide_hand_written_loop_2000_records(benchmark::State& state)
{
  check_equal_answers();
  for (auto _ : state) {
    Wide_answers answers = wide_hand_written(leg().traversal());
    benchmark::DoNotOptimize(answers.valencies.data());
  }
}
BENCHMARK(Evaluators_wide_hand_written_loop_2000_records)->Unit(benchmark::kMicrosecond);

} // namespace
