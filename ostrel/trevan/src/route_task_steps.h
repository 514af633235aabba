// The steps of a solve, in the order Route_task::solve runs them, as
// functions of what each one reads and writes, so that each can be
// checked on its own against a real network.
//
// Most steps collect what they find as conditions in the solve's error
// and warning lists instead of throwing, so that one exception can list
// every settings problem at once.
#pragma once

#include "source_object_lookup.h"

#include "trevan/route_settings.h"
#include "trevan/stop_times.h"
#include "trevan/trevan_exception.h"

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_view.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

using Definition = Geodatabase::Transportation_network_definition;
using View = Geodatabase::Transportation_network_view;
using Conditions = std::vector<Solve_condition>;
struct Relaxation_configuration;
} // namespace Details
class Directions_generator;
namespace Details {

// The task's directions generator and the mutex that guards it.
struct Directions_step {
  std::mutex& mutex;
  Directions_generator& generator;
};

// What the leg searches of one solve take: the cost attributes (the
// impedance first) with their time factors in seconds per unit, the
// restrictions in force, and the start time of each cost attribute when
// the solve is time-dependent.
struct Search_settings {
  bool use_hierarchy = true;
  bool add_adjacent_edges = false;
  bool time_dependent = false;
  std::vector<Common::Date_time> start_times;
  std::vector<std::string> cost_attribute_names;
  std::vector<std::int32_t> cost_attribute_indices;
  std::vector<double> time_factors;
  std::vector<std::string> restriction_names;
  std::vector<std::int32_t> restriction_attribute_indices;

  // Seconds per impedance unit; -1.0 before the impedance is known.
  double impedance_time_factor() const
  {
    return time_factors.empty() ? -1.0 : time_factors.front();
  }
};

// Attribute steps: conditions 15 to 19, 10, 12 to 14 and 11.
void initialize_attribute_parameter_values_(const Definition& definition,
                                            const Route_settings& settings,
                                            std::vector<View::Parameter_value>& resolved,
                                            Conditions& errors, Conditions& warnings);
void initialize_impedance_attribute_(const Definition& definition, const Route_settings& settings,
                                     Search_settings& search, Conditions& errors);
void initialize_accumulate_attributes_(const Definition& definition, const Route_settings& settings,
                                       Search_settings& search, Conditions& errors);
void initialize_restriction_attributes_(const Definition& definition,
                                        const Route_settings& settings, Search_settings& search,
                                        Conditions& errors);

// Barriers become network barriers and cost adjustments.
void initialize_barriers_(const std::shared_ptr<Geodatabase::Transportation_network>& network,
                          Route_settings& settings, View::Network_barriers& barriers,
                          View::Network_cost_adjustments& adjustments,
                          std::unordered_set<std::int64_t>& lifted_junctions, Conditions& errors,
                          Conditions& warnings);

// Locates the stops and checks that each can be reached under the
// restrictions and barriers of the lookup's view: conditions 0 to 3, 23
// and 24.
void initialize_stops_(Route_settings& settings, Source_object_lookup& elements,
                       const Search_settings& search, Conditions& errors, Conditions& warnings);

// initialize_time_window_information over the elements the stop step
// looked up.
void initialize_time_window_information_(const Route_settings& settings,
                                         Source_object_lookup& elements, double x,
                                         Time_window_info& info, Conditions& errors);

// The stops in visiting order, with the curb approach each is reached by:
// reordered for the least cost when the settings ask for the best
// sequence, else the input order with the sides of the stops reached
// without a U-turn chosen for it. lifted_junctions: the barrier
// preparation's, passed to the cost searches. kept: the view's
// configuration where the cost searches are to start from the
// relaxations the network keeps for them and leave their own there
// (relaxation_store.h); null for none.
std::vector<std::int32_t> get_stop_sequence_and_assign_curb_approach_(
    Route_settings& settings, const View& view,
    const std::unordered_set<std::int64_t>& lifted_junctions, const Time_window_info& info,
    const Route_cancel& cancel, const Relaxation_configuration* kept = nullptr);
std::vector<std::int32_t>
get_best_stop_sequence_(Route_settings& settings, const View& view,
                        const std::unordered_set<std::int64_t>& lifted_junctions,
                        const Time_window_info& info, const Route_cancel& cancel,
                        const Relaxation_configuration* kept = nullptr);
// The sides for the input order: least summed cost of consecutive legs.
void assign_curb_approach_for_stops_(Route_settings& settings, const View& view,
                                     const std::unordered_set<std::int64_t>& lifted_junctions,
                                     const Route_cancel& cancel,
                                     const Relaxation_configuration* kept = nullptr);
// The sides for the input order under time windows.
void assign_curb_approach_for_stops_with_time_windows_(
    Route_settings& settings, const View& view,
    const std::unordered_set<std::int64_t>& lifted_junctions, const Time_window_info& info,
    const Route_cancel& cancel, const Relaxation_configuration* kept = nullptr);

// The solve's output after its checks passed: the legs, the stops'
// costs and times, the shape and the warnings.
// The directions of each leg are generated under the step's mutex.
// kept: the view's configuration where the search is to start from the
// relaxations the network keeps for it and leave its own there
// (relaxation_store.h); null for none.
Route_result construct_and_output_path_(Route_settings& settings, const View& view,
                                        const std::unordered_set<std::int64_t>& lifted_junctions,
                                        const Time_window_info& info, const Route_cancel& cancel,
                                        const std::vector<std::int32_t>& sequence,
                                        const Conditions& warnings, Search_settings& search,
                                        const Directions_step& directions,
                                        const Relaxation_configuration* kept = nullptr);

// Everything a solve sets up before it searches: the steps above in
// order, throwing every settings error at once; the view reads the
// barriers, adjustments and parameter values held beside it.
struct Checked_settings {
  Search_settings search;
  std::vector<View::Parameter_value> parameter_values;
  std::unordered_set<std::int64_t> lifted_junctions;
  View::Network_barriers barriers;
  View::Network_cost_adjustments adjustments;
  std::unique_ptr<View> view;
  Time_window_info info;
  Conditions warnings;
};
std::unique_ptr<Checked_settings>
check_settings_(const std::shared_ptr<Geodatabase::Transportation_network>& network,
                Route_settings& settings);

// Empties what a solve writes into a stop.
void clear_stop_output_properties_(Stop& stop);

// Every stop's output emptied, then the failure of the leg between the
// two stops (input indexes).
[[noreturn]] void report_invalid_path_(Route_settings& settings, std::int32_t from,
                                       std::int32_t to);

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
