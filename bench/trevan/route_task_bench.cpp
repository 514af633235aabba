// The checks of a solve before it searches: 1,000 located stops with time
// windows and 50 attribute parameter values on the generated city network
// (the attribute steps, the view, the stop and time-window steps; the
// stops stand on 390 junctions and streets, or each at a place of its
// own). And a
// whole two-stop solve on a 100 x 100 grid with random costs beside
// Boost.Graph's dijkstra_shortest_paths from the first stop's junction
// over the same graph. And a solve of 12 stops in their best sequence on
// the same grid, repeated on one network, which keeps the sequencing's
// matrix caches for the next solve, beside the same solve with those
// caches dropped before each.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Route_task --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "matrix.h"
#include "od_search.h"
#include "planar_network_file.h"
#include "relaxation_store.h"
#include "route_task_steps.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include "trevan/route_settings.h"
#include "trevan/route_task.h"

#include "city_network_file.h"

#include "geodatabase/transportation_network.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = gdb::Transportation_network_definition;
using Wexo_ostrel::Common::Date_time;

namespace {

constexpr int parameter_count = 50;
constexpr int stop_count = 1000;

using trevan_bench::City_file;

City_file& city()
{
  static City_file file(parameter_count);
  return file;
}

// With distinct, no two stops stand at the same place: the junctions,
// then the streets at their middle, then the first streets a quarter of
// the way along.
trevan::Route_settings many_stops(bool distinct = false)
{
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
  settings.m_output_spatial_reference = settings.m_input_spatial_reference;
  const Date_time eight = Date_time::from_string("2026-06-01T08:00:00");
  for (int i = 0; i < stop_count; ++i) {
    trevan::Stop stop("s", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
    // Junctions and street features in turn.
    stop.m_network_location = i % 2 ? trevan::Network_location{2, i % 400 + 1, 0.0, true}
                                    : trevan::Network_location{1, i % 380 + 1, 0.5, i % 4 == 0};
    if (distinct)
      stop.m_network_location = i < 400   ? trevan::Network_location{2, i + 1, 0.0, true}
                                : i < 780 ? trevan::Network_location{1, i - 399, 0.5, i % 4 == 0}
                                          : trevan::Network_location{1, i - 779, 0.25, i % 4 == 0};
    stop.m_location_status = trevan::Location_status::located;
    stop.m_time_window_start = eight + Date_time::Duration(60000LL * i);
    stop.m_time_window_end = eight + Date_time::Duration(60000LL * (i + 30));
    stop.set_added_cost("Minutes", 2.0);
    settings.m_stops.push_back(stop);
  }
  for (int p = 0; p < parameter_count; ++p)
    settings.set_attribute_parameter_value("Minutes", "P" + std::to_string(p),
                                           Definition::Attribute_value::of_double(p));
  return settings;
}

void Route_task_check_1000_stops_50_parameters(benchmark::State& state)
{
  const auto& network = city().network();
  // 1: every stop at a place of its own.
  trevan::Route_settings settings = many_stops(state.range(0) != 0);
  for (auto _ : state) {
    auto checked = trevan::Details::check_settings_(network, settings);
    benchmark::DoNotOptimize(checked->info.m_window_ends.data());
  }
}
BENCHMARK(Route_task_check_1000_stops_50_parameters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// The parts of the check, to see where its time goes: the view alone, the
// time-window step and the stop step over the same stops.
namespace {
void Route_task_view_only(benchmark::State& state)
{
  const auto& network = city().network();
  for (auto _ : state) {
    gdb::Transportation_network_view view(network);
    benchmark::DoNotOptimize(&view);
  }
}
BENCHMARK(Route_task_view_only)->Unit(benchmark::kMicrosecond);
void Route_task_windows_only(benchmark::State& state)
{
  const auto& network = city().network();
  trevan::Route_settings settings = many_stops();
  gdb::Transportation_network_view view(network);
  for (auto _ : state) {
    trevan::Time_window_info info;
    std::vector<trevan::Solve_condition> errors;
    trevan::initialize_time_window_information(settings, view, 60.0, info, errors);
    benchmark::DoNotOptimize(info.m_window_ends.data());
  }
}
BENCHMARK(Route_task_windows_only)->Unit(benchmark::kMicrosecond);
void Route_task_stops_only(benchmark::State& state)
{
  const auto& network = city().network();
  trevan::Route_settings settings = many_stops();
  gdb::Transportation_network_view view(network);
  for (auto _ : state) {
    std::vector<trevan::Solve_condition> errors, warnings;
    trevan::Details::Source_object_lookup elements(view);
    trevan::Details::initialize_stops_(settings, elements, {}, errors, warnings);
    benchmark::DoNotOptimize(errors.data());
  }
}
BENCHMARK(Route_task_stops_only)->Unit(benchmark::kMicrosecond);
} // namespace

// A whole solve between two junctions of the grid, and Boost.Graph's
// search of the whole grid from the first of them.
namespace {

constexpr int solve_grid_side = 100;

const network_bench::Planar_network& solve_grid()
{
  static const network_bench::Planar_network made =
      network_bench::make_grid(solve_grid_side, solve_grid_side, true, 154);
  return made;
}

network_bench::Planar_network_file& solve_grid_file()
{
  static network_bench::Planar_network_file file(solve_grid(), true);
  return file;
}

const network_bench::Csr_graph& solve_grid_graph()
{
  static const network_bench::Csr_graph graph = network_bench::make_csr_graph(solve_grid());
  return graph;
}

// The same pairs on both sides, all of them in each iteration.
const std::vector<std::pair<std::int32_t, std::int32_t>>& solve_pairs()
{
  static const auto made = [] {
    std::mt19937 random(1154);
    std::uniform_int_distribution<std::int32_t> junction(1, solve_grid_side * solve_grid_side);
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (int k = 0; k < 16; ++k)
      out.emplace_back(junction(random), junction(random));
    return out;
  }();
  return made;
}

trevan::Route_settings two_stops(std::int32_t a, std::int32_t b)
{
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_use_hierarchy = false;
  settings.m_output_lines = trevan::Route_shape_type::straight_line;
  settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
  settings.m_output_spatial_reference = settings.m_input_spatial_reference;
  for (const std::int32_t junction : {a, b}) {
    trevan::Stop stop("s", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
    stop.m_network_location = trevan::Network_location{1, junction, 0.0, true};
    stop.m_location_status = trevan::Location_status::located;
    settings.m_stops.push_back(stop);
  }
  return settings;
}

double boost_distance(std::int32_t a, std::int32_t b, std::vector<double>& distance,
                      std::vector<std::size_t>& predecessor)
{
  const network_bench::Csr_graph& graph = solve_grid_graph();
  boost::dijkstra_shortest_paths(
      graph, static_cast<std::size_t>(a),
      boost::weight_map(boost::get(boost::edge_bundle, graph))
          .distance_map(boost::make_iterator_property_map(distance.begin(),
                                                          boost::get(boost::vertex_index, graph)))
          .predecessor_map(boost::make_iterator_property_map(
              predecessor.begin(), boost::get(boost::vertex_index, graph))));
  return distance[static_cast<std::size_t>(b)];
}

void Route_task_solve_two_stops_grid_100(benchmark::State& state)
{
  trevan::Route_task task(solve_grid_file().network());
  const trevan::Route_cancel cancel;
  // The solve must find Boost.Graph's costs.
  std::vector<double> distance(static_cast<std::size_t>(solve_grid().junctions) + 1);
  std::vector<std::size_t> predecessor(distance.size());
  for (const auto& [a, b] : solve_pairs()) {
    trevan::Route_settings settings = two_stops(a, b);
    const double ours = task.solve(settings, cancel).get_total_cost("Minutes");
    const double theirs = boost_distance(a, b, distance, predecessor);
    if (std::abs(ours - theirs) > 1e-9 * std::max(1.0, theirs)) {
      state.SkipWithError("the totals differ from Boost.Graph's costs");
      return;
    }
  }
  std::vector<trevan::Route_settings> settings;
  for (const auto& [a, b] : solve_pairs())
    settings.push_back(two_stops(a, b));
  for (auto _ : state)
    for (trevan::Route_settings& s : settings)
      benchmark::DoNotOptimize(task.solve(s, cancel).m_total_costs.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(settings.size()));
}
BENCHMARK(Route_task_solve_two_stops_grid_100)->Unit(benchmark::kMillisecond);

void Route_task_solve_boost_graph_grid_100(benchmark::State& state)
{
  std::vector<double> distance(static_cast<std::size_t>(solve_grid().junctions) + 1);
  std::vector<std::size_t> predecessor(distance.size());
  for (auto _ : state)
    for (const auto& [a, b] : solve_pairs())
      benchmark::DoNotOptimize(boost_distance(a, b, distance, predecessor));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(solve_pairs().size()));
}
BENCHMARK(Route_task_solve_boost_graph_grid_100)->Unit(benchmark::kMillisecond);

// The solve's path search alone over the same pairs, to tell the search
// from the rest of the solve.
void Route_task_solve_search_only_grid_100(benchmark::State& state)
{
  const gdb::Transportation_network_view view(solve_grid_file().network());
  trevan::Details::Shortest_path_search search(view, {});
  trevan::Details::Search_settings settings;
  settings.use_hierarchy = false;
  settings.cost_attribute_names = {"Minutes"};
  settings.cost_attribute_indices = {0};
  settings.time_factors = {60.0};
  std::vector<trevan::Route_settings> stops;
  for (const auto& [a, b] : solve_pairs())
    stops.push_back(two_stops(a, b));
  trevan::Details::Traversal_result leg(view);
  // With 1, a new search per pair that starts with no relaxations (a
  // solve starts from those its network kept).
  const bool fresh = state.range(0) != 0;
  for (auto _ : state)
    for (const trevan::Route_settings& s : stops) {
      trevan::Details::Conditions conditions;
      if (fresh) {
        trevan::Details::Shortest_path_search own(view, {});
        benchmark::DoNotOptimize(
            own.find_shortest_path(s.m_stops[0], s.m_stops[1], settings, leg, conditions, true));
      } else {
        benchmark::DoNotOptimize(
            search.find_shortest_path(s.m_stops[0], s.m_stops[1], settings, leg, conditions, true));
      }
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stops.size()));
}
BENCHMARK(Route_task_solve_search_only_grid_100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sequencing solve: every iteration solves the same 12 stops. With 1,
// the store's matrix caches are dropped before each solve (untimed), as a
// network that kept none would have it.
const std::vector<std::int32_t>& sequence_junctions()
{
  static const auto made = [] {
    std::mt19937 random(2185);
    std::uniform_int_distribution<std::int32_t> junction(1, solve_grid_side * solve_grid_side);
    std::vector<std::int32_t> out;
    for (int k = 0; k < 12; ++k)
      out.push_back(junction(random));
    return out;
  }();
  return made;
}

trevan::Route_settings sequence_stops()
{
  trevan::Route_settings settings = two_stops(sequence_junctions()[0], sequence_junctions()[1]);
  settings.m_find_best_sequence = true;
  for (std::size_t k = 2; k < sequence_junctions().size(); ++k) {
    settings.m_stops.push_back(settings.m_stops.front());
    settings.m_stops.back().m_network_location.object_id = sequence_junctions()[k];
  }
  return settings;
}

// The summed cost of the stops' legs in the order the solve gave them, by
// a matrix search of its own.
double sequence_cost(const trevan::Route_settings& solved)
{
  const gdb::Transportation_network_view view(solve_grid_file().network());
  const trevan::Route_cancel cancel;
  trevan::Details::OD_search search(view, cancel);
  trevan::Details::OD_search::Search_settings settings;
  settings.cost_attribute_index = view.get_network()->get_definition().find_attribute("Minutes");
  settings.time_factor = 60.0;
  const auto n = static_cast<std::int32_t>(solved.m_stops.size());
  trevan::Details::Dense_matrix<double> costs(n, n, DBL_MAX);
  search.populate_matrix(solved.m_stops, solved.m_stops, settings, {}, costs);
  std::vector<std::int32_t> order(solved.m_stops.size());
  for (std::int32_t i = 0; i < n; ++i)
    order[static_cast<std::size_t>(solved.m_stops[static_cast<std::size_t>(i)].m_sequence - 1)] = i;
  double total = 0.0;
  for (std::size_t k = 1; k < order.size(); ++k)
    total += costs.get_value(order[k - 1], order[k]);
  return total;
}

void Route_task_solve_best_sequence_grid_100(benchmark::State& state)
{
  const auto network = solve_grid_file().network();
  trevan::Route_task task(network);
  const trevan::Route_cancel cancel;
  trevan::Route_settings settings = sequence_stops();
  const double expected = task.solve(settings, cancel).get_total_cost("Minutes");
  if (std::abs(sequence_cost(settings) - expected) > 1e-9 * std::max(1.0, expected)) {
    state.SkipWithError("the total differs from the legs' matrix costs in the solved order");
    return;
  }
  using trevan::Details::Relaxation_store;
  trevan::Route_settings checked_settings = sequence_stops();
  const auto checked = trevan::Details::check_settings_(network, checked_settings);
  const auto kept = Relaxation_store::configuration_of(
      checked_settings.m_uturn_policy, checked->search.restriction_attribute_indices,
      checked->parameter_values, checked->barriers, checked->adjustments);
  const std::int32_t minutes = network->get_definition().find_attribute("Minutes");
  const bool dropped = state.range(0) != 0;
  for (auto _ : state) {
    if (dropped) {
      state.PauseTiming();
      for (const bool forward : {true, false})
        Relaxation_store::of(*network).take(*kept, forward, minutes,
                                            Relaxation_store::Search_kind::cost_matrix);
      state.ResumeTiming();
    }
    trevan::Route_settings s = sequence_stops();
    const double total = task.solve(s, cancel).get_total_cost("Minutes");
    if (total != expected) {
      state.SkipWithError("a later solve's total differs from the first's");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Route_task_solve_best_sequence_grid_100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
