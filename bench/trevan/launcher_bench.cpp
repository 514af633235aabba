// The recognition launcher with the built-in desktop style over the
// 2,000-record leg of the generated city (recognize, resolve conflicts,
// tie instructions, order), beside the style's recognizers alone over the
// same data: the stages after the recognizers should stay linear, so the
// whole run costs at most twice the recognizers. Before timing, the
// records of the stop results are checked equal on both sides.
//
// Also the launcher's ordering of the evaluated results beside
// std::stable_sort of the same lists by the same order (the ordering also
// fills the ends, so it does more): each run starts from the lists
// reversed, and both sides' orders are checked equal first.
//
// As in the recognizers' benchmark, the geometry keys are fixed tables
// (the leg has no shapes) and the style's distances are taken as they are.
//
// The program keeps the heap's top (no trimming between turns; see
// maneuvers_bench.cpp), which these rows run under as every other does.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='Launcher' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "desktop_launcher.h"
#include "page_faults.h"
#include "recognition_launcher.h"
#include "recognizers_factory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace trevan = Wexo_ostrel::Trevan;
using trevan_bench::leg;
using trevan_bench::record_count;
using Evaluator_base = trevan::Recognition_data::Evaluator_base;
using Units = trevan::Recognition_launcher::Attribute_units;

namespace {

// The launcher, beside the style's recognizers made over the same data.
struct Launcher_side : trevan_bench::Desktop_launcher {
  trevan::Recognizers_factory::Recognizers recognizers;
  std::vector<std::shared_ptr<trevan::Maneuver_recognizer>> recognizer_pointers;

  Launcher_side()
  {
    recognizers = trevan::Recognizers_factory().create(style->recognizers, *data, Units::miles);
    for (const auto& entry : recognizers)
      recognizer_pointers.push_back(entry.second);
  }

  // The recognizers are the pairs' second halves.
  trevan::Recognition_results recognize()
  {
    return trevan_bench::recognize_leg(recognizer_pointers, *data);
  }
};

Launcher_side& side()
{
  static Launcher_side made;
  return made;
}

std::set<int> stop_records(const trevan::Recognition_results& lists, std::size_t& results)
{
  const std::uint32_t stop = trevan::Recognition_result::make_id("Stop");
  std::set<int> records;
  results = 0;
  for (const auto& list : lists)
    for (const auto& result : list) {
      ++results;
      if (result->recognizer_id == stop)
        records.insert(result->from.record_index);
    }
  return records;
}

void check_equal_stops()
{
  std::size_t executed = 0;
  std::size_t recognized = 0;
  const std::set<int> a = stop_records(side().execute(), executed);
  const std::set<int> b = stop_records(side().recognize(), recognized);
  if (a != b || a.empty() || executed == 0) {
    std::fprintf(stderr, "stops on %zu records (%zu alone), %zu results (%zu alone)\n", a.size(),
                 b.size(), executed, recognized);
    std::abort();
  }
}

// One timed turn: the results are made and freed. Kept out of line so an
// instruction count of this function (callgrind, inclusive) counts the
// same work as the clock does, freeing included.
[[gnu::noinline]] void execute_and_free()
{
  trevan::Recognition_results lists = side().execute();
  benchmark::DoNotOptimize(lists.data());
}

void Launcher_execute_desktop_2000_records(benchmark::State& state)
{
  check_equal_stops();
  const trevan_bench::Page_faults_per_turn faults(state);
  for (auto _ : state)
    execute_and_free();
}
BENCHMARK(Launcher_execute_desktop_2000_records)->Unit(benchmark::kMicrosecond);

void Launcher_recognizers_alone_desktop_2000_records(benchmark::State& state)
{
  check_equal_stops();
  for (auto _ : state) {
    trevan::Recognition_results lists = side().recognize();
    benchmark::DoNotOptimize(lists.data());
  }
}
BENCHMARK(Launcher_recognizers_alone_desktop_2000_records)->Unit(benchmark::kMicrosecond);

// The launcher's order, for the peer.
bool before(const std::unique_ptr<trevan::Recognition_result>& a,
            const std::unique_ptr<trevan::Recognition_result>& b)
{
  using Type = trevan::Recognition_result::Result_type;
  const auto rank = [](Type type) {
    return type == Type::stop_arrive ? 4 : type == Type::stop_depart ? 2 : static_cast<int>(type);
  };
  if (a->from < b->from)
    return true;
  return a->from == b->from && rank(a->result_type) < rank(b->result_type);
}

void stable_sort_lists(trevan::Recognition_results& lists)
{
  for (auto& list : lists)
    std::stable_sort(list.begin(), list.end(), before);
}

void reverse_lists(trevan::Recognition_results& lists)
{
  for (auto& list : lists)
    std::reverse(list.begin(), list.end());
}

// The results of each list as (record, position, type), in order.
std::vector<std::vector<std::pair<double, int>>> order_of(const trevan::Recognition_results& lists)
{
  std::vector<std::vector<std::pair<double, int>>> order;
  for (const auto& list : lists) {
    order.emplace_back();
    for (const auto& result : list)
      order.back().emplace_back(result->from.record_index + result->from.feature_position,
                                static_cast<int>(result->result_type));
  }
  return order;
}

void check_equal_orders()
{
  trevan::Recognition_results ours = side().execute();
  trevan::Recognition_results peer = side().execute();
  reverse_lists(ours);
  reverse_lists(peer);
  trevan::Recognition_launcher::sort_results(ours);
  stable_sort_lists(peer);
  if (order_of(ours) != order_of(peer)) {
    std::fprintf(stderr, "the two orders differ\n");
    std::abort();
  }
}

template <void (*sort)(trevan::Recognition_results&)>
void sort_evaluated(benchmark::State& state)
{
  check_equal_orders();
  trevan::Recognition_results lists = side().execute();
  for (auto _ : state) {
    state.PauseTiming();
    reverse_lists(lists);
    state.ResumeTiming();
    sort(lists);
    benchmark::DoNotOptimize(lists.data());
  }
}

void Launcher_sort_results_2000_records(benchmark::State& state)
{
  sort_evaluated<trevan::Recognition_launcher::sort_results>(state);
}
BENCHMARK(Launcher_sort_results_2000_records)->Unit(benchmark::kMicrosecond);

void Launcher_std_stable_sort_2000_records(benchmark::State& state)
{
  sort_evaluated<stable_sort_lists>(state);
}
BENCHMARK(Launcher_std_stable_sort_2000_records)->Unit(benchmark::kMicrosecond);

} // namespace
