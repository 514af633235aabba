// The checks of a solve before it searches: 1,000 located stops with time
// windows and 50 attribute parameter values on the generated city network
// (the attribute steps, the view, the stop and time-window steps).
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Route_task --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "route_task_steps.h"

#include "trevan/route_settings.h"

#include "city_network_file.h"

#include "geodatabase/transportation_network.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

trevan::Route_settings many_stops()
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
  trevan::Route_settings settings = many_stops();
  for (auto _ : state) {
    auto checked = trevan::Details::check_settings_(network, settings);
    benchmark::DoNotOptimize(checked->info.m_window_ends.data());
  }
}
BENCHMARK(Route_task_check_1000_stops_50_parameters)->Unit(benchmark::kMicrosecond);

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
    trevan::Details::initialize_stops_(settings, view, {}, errors, warnings);
    benchmark::DoNotOptimize(errors.data());
  }
}
BENCHMARK(Route_task_stops_only)->Unit(benchmark::kMicrosecond);
} // namespace
