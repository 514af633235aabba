// The route task and its solve: every settings check runs first and all
// problems are thrown at once, before anything is searched; then the
// legs are routed in visiting order, accumulating the stops' costs and
// times, and the warnings go into the result.
#include "trevan/route_task.h"

#include "directions_generator.h"
#include "relaxation_store.h"
#include "route_shape_creator.h"
#include "route_task_steps.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include "geodatabase/transportation_network.h"

#include "common/exception.h"

#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace Details {

namespace {

using Common::Date_time;

// Polled twice for each leg, before its search and before its directions. The exception leaves the
// whole solve, so no partial result is returned, though stops already visited keep the outputs
// written to them.
void check_cancel_(const Route_cancel& cancel)
{
  if (cancel.is_set())
    throw Trevan_exception(Exception_value::task_canceled, {});
}

// Extends the result's shape by the leg just searched (true shape) or,
// after the last leg, draws straight lines between the stops.
void create_route_shape_(const View& view, const Route_settings& settings,
                         const Traversal_result& leg, Route_result& result,
                         const std::string& impedance, double added_cost, bool last_leg)
{
  // A new creator is made for each call; what carries over from leg to leg is the shape in the
  // result. It has to stay in the network's reference until the last leg, because new vertices are
  // joined to the old ones, so last_leg is what permits the projection.
  Route_shape_creator(view.get_network(), settings.m_output_spatial_reference, last_leg)
      .create_route_shape(leg, result, impedance, settings.m_stops, added_cost);
}

// The maneuvers of the leg ending at stop k of the sequence, appended to
// the result. Generating them uses the generator the task shares between
// solves, so it runs under the task's mutex; the lock is scoped, so a
// failing leg never leaves the mutex held.
void generate_leg_directions_(const Directions_step& directions, const Route_settings& settings,
                              Traversal_result& leg, const std::vector<std::int32_t>& sequence,
                              std::size_t k, Route_result& result)
{
  // Held from setting the start length until it is reset, since the generator keeps that value
  // between calls and another solve on the same task would otherwise replace it.
  // set_directions_json_content waits on the same mutex.
  std::lock_guard<std::mutex> lock(directions.mutex);
  Directions_generator& generator = directions.generator;
  const auto from = static_cast<std::uint32_t>(sequence[k - 1]);
  const auto to = static_cast<std::uint32_t>(sequence[k]);
  // The directions length travelled before the leg: the first stop's
  // accumulated value of the network's length attribute.
  const std::string& length_name =
      leg.get_view().get_network()->get_definition().get_directions().length_attribute_name;
  // Stays 0 when the network names no length attribute or when that attribute is not among the
  // costs of this solve, as only those are stored on the stops.
  double start_length = 0.0;
  if (!length_name.empty()) {
    const Stop& first = settings.m_stops[from];
    const auto found = first.m_cumulative_costs.find(length_name);
    if (found != first.m_cumulative_costs.end())
      start_length = found->second;
  }
  generator.set_leg_start_length(start_length);
  // Puts the start length back to 0 even if execute throws. It is declared after the lock and so
  // destroyed before it, which keeps the reset under the mutex.
  struct Reset {
    Directions_generator& generator;
    ~Reset() { generator.set_leg_start_length(0.0); }
  } reset{generator};
  std::vector<Route_result::Direction_maneuver> maneuvers =
      generator.execute(leg, from, to, sequence, settings);
  result.m_directions.insert(result.m_directions.end(), std::make_move_iterator(maneuvers.begin()),
                             std::make_move_iterator(maneuvers.end()));
}

// The caller's start time, put back on every exit of the window pass,
// which sets one for its inner pass.
class Start_time_restorer {
public:
  // Copies the start time on construction, so it must be created before the setting is changed.
  explicit Start_time_restorer(Route_settings& settings)
      : settings_(settings), saved_(settings.m_start_time)
  {
  }
  ~Start_time_restorer() { settings_.m_start_time = saved_; }
  // Not copyable, since a second object would write the saved time back once more, at a moment of
  // its own.
  Start_time_restorer(const Start_time_restorer&) = delete;
  Start_time_restorer& operator=(const Start_time_restorer&) = delete;

private:
  Route_settings& settings_;
  std::optional<Date_time> saved_;
};

// One kind of element with time-aware values is enough, as a route may run over all of them.
bool is_time_aware(const View& view, std::int32_t impedance)
{
  using Element_type = View::Element_type;
  for (const Element_type type : {Element_type::edge, Element_type::junction, Element_type::turn})
    if (view.are_attribute_values_time_aware(type, impedance))
      return true;
  return false;
}

// The sequence holds indices into m_stops, and k is a position in the visiting order. With the
// sequence {2, 0, 1}, k = 0 gives m_stops[2].
Stop& stop_at(Route_settings& settings, const std::vector<std::int32_t>& sequence, std::size_t k)
{
  return settings.m_stops[static_cast<std::size_t>(sequence[k])];
}

// Window ends moved earlier, last stop to first, by what the legs
// between them take at the times they would be driven, so the windows
// the start time is derived from are ones the route can still meet.
void tighten_window_ends_(Route_settings& settings, Shortest_path_search& searcher,
                          const std::vector<std::int32_t>& sequence, const Search_settings& search,
                          double x, Traversal_result& leg, Time_window_info& windows,
                          Conditions& warnings)
{
  // A reduced copy of the search settings with the impedance as its single cost, so that the front
  // of the leg's totals below is the impedance.
  Search_settings backward;
  backward.use_hierarchy = settings.m_use_hierarchy;
  backward.add_adjacent_edges = false;
  backward.time_dependent = true;
  backward.start_times.assign(1, Date_time());
  backward.cost_attribute_names.assign(1, search.cost_attribute_names.front());
  backward.cost_attribute_indices.assign(1, search.cost_attribute_indices.front());
  backward.time_factors.assign(1, search.time_factors.front());
  backward.restriction_names = search.restriction_names;
  backward.restriction_attribute_indices = search.restriction_attribute_indices;
  // Counts from the next to last stop down to the first: three stops give the pairs (1, 2) and (0,
  // 1). The order matters, because the end tightened for one stop is the end_q of the next pair.
  for (std::size_t k = sequence.size() - 1; k-- > 0;) {
    const auto p = static_cast<std::size_t>(sequence[k]);
    const auto q = static_cast<std::size_t>(sequence[k + 1]);
    const double end_q = windows.m_window_ends[q];
    // The largest double stands for a window without an end, which puts no limit on the stop
    // before it.
    if (end_q == std::numeric_limits<double>::max())
      continue;
    // The window end is an offset in units of the impedance, here counted from a default
    // Date_time.
    backward.start_times[0] = Date_time() + impedance_duration(end_q, x);
    // The later stop is passed first and the last argument is false, the reverse of the call in
    // route_legs_. A failure is still reported in visiting order.
    if (!searcher.find_shortest_path(stop_at(settings, sequence, k + 1),
                                     stop_at(settings, sequence, k), backward, leg, warnings,
                                     false))
      report_invalid_path_(settings, sequence[k], sequence[k + 1]);
    // The end of p may not lie later than the end of q less the leg, nor before p's own start.
    // With end_q 50, a leg of 20 and a window of 10 to 40, the end becomes 30; were the start 35,
    // it would be 35.
    windows.m_window_ends[p] =
        std::max(windows.m_window_starts[p],
                 std::min(windows.m_window_ends[p], end_q - leg.get_total_costs().front()));
  }
}

} // namespace

// Each step adds to errors instead of throwing its own findings, so one exception can report them
// all. The order counts: later steps read what earlier ones filled in.
std::unique_ptr<Checked_settings>
check_settings_(const std::shared_ptr<Geodatabase::Transportation_network>& network,
                Route_settings& settings)
{
  const Definition& definition = network->get_definition();
  auto checked = std::make_unique<Checked_settings>();
  Search_settings& search = checked->search;
  search.use_hierarchy = settings.m_use_hierarchy;
  search.add_adjacent_edges = settings.m_return_directions;
  Conditions errors;
  Conditions& warnings = checked->warnings;

  initialize_attribute_parameter_values_(definition, settings, checked->parameter_values, errors,
                                         warnings);
  // Comes before the accumulated attributes, because the rest of the solve takes the front entry
  // of the cost attributes as the impedance.
  initialize_impedance_attribute_(definition, settings, search, errors);
  initialize_accumulate_attributes_(definition, settings, search, errors);
  initialize_restriction_attributes_(definition, settings, search, errors);

  checked->lifted_junctions = std::unordered_set<std::int64_t>(10);
  checked->lifted_junctions.max_load_factor(1.0f);
  initialize_barriers_(network, settings, checked->barriers, checked->adjustments,
                       checked->lifted_junctions, errors, warnings);

  // The view is given addresses of members of the Checked_settings. That object lives on the heap,
  // so the addresses stay the same when the unique_ptr is returned. Restrictions, parameters and
  // barriers are filled in before this point.
  checked->view = std::make_unique<View>(
      network, settings.m_uturn_policy, &search.restriction_attribute_indices,
      &checked->parameter_values, &checked->barriers, &checked->adjustments);
  Source_object_lookup elements(*checked->view);
  initialize_stops_(settings, elements, search, errors, warnings);
  initialize_time_window_information_(settings, elements, search.impedance_time_factor(),
                                      checked->info, errors);
  // Warnings do not stop the solve; they stay in the returned object and end up among the
  // conditions of the result.
  if (!errors.empty())
    throw Trevan_exception(Exception_value::invalid_route_settings, errors);
  return checked;
}

// A sequence of -1 marks a stop as not visited, and the straight-line shape skips such stops.
// Without the clearing, costs and times of an earlier solve would remain.
void clear_stop_output_properties_(Stop& stop)
{
  stop.m_sequence = -1;
  stop.m_cumulative_costs.clear();
  stop.m_arrive_time.reset();
  stop.m_depart_time.reset();
  stop.m_wait_time = 0.0;
  stop.m_violation_time = 0.0;
}

// Does not return: callers go on as if the leg exists. All stops are cleared first, so that a
// route broken off halfway leaves no outputs of its first legs. Both numbers are indices into
// m_stops, not positions in the sequence.
void report_invalid_path_(Route_settings& settings, std::int32_t from, std::int32_t to)
{
  for (Stop& stop : settings.m_stops)
    clear_stop_output_properties_(stop);
  throw Trevan_exception(Exception_value::no_solution,
                         {{Solve_code::no_path_found_between_stops, {from, to}}});
}

namespace {

// The legs in visiting order, over one search and one traversal result
// that every leg and the window passes reuse.
Route_result route_legs_(Route_settings& settings, const View& view, Shortest_path_search& searcher,
                         Traversal_result& leg, const Time_window_info& info,
                         const Route_cancel& cancel, const std::vector<std::int32_t>& sequence,
                         const Conditions& warnings, Search_settings& search,
                         const Directions_step& directions)
{
  // Times are worked out only where this is above 0, that is, where the impedance can be turned
  // into a duration.
  const double x = search.impedance_time_factor();
  const std::size_t n = sequence.size();
  const std::string& impedance = search.cost_attribute_names.front();
  const auto& names = search.cost_attribute_names;
  // A copy, because the timed pass further down starts again from the warnings of the checks,
  // without those this pass adds.
  Conditions leg_warnings = warnings;

  Route_result result;
  result.m_shape_type = settings.m_output_lines;

  Stop& first = stop_at(settings, sequence, 0);
  clear_stop_output_properties_(first);
  search.start_times.clear();
  Date_time start_utc;
  search.time_dependent = settings.m_start_time.has_value();
  if (search.time_dependent) {
    // The caller's start time is local to the first stop, while the legs are timed in UTC.
    start_utc = convert_source_object_local_time_to_utc_time(
        view, source_object_position(first.m_network_location), *settings.m_start_time);
    search.start_times.assign(names.size(), start_utc);
  }

  // The route's totals so far, kept in the result as well: the true
  // shape's measures start each leg from them, and a caller reads them
  // whatever the shape.
  std::vector<double> total(names.size(), 0.0);
  // Entry a of the totals belongs to names[a], and entry 0 is the impedance. Must run before
  // arrive, which reads the impedance back from the stop after the wait was worked out.
  const auto keep_totals = [&](Stop& stop) {
    for (std::size_t a = 0; a < names.size(); ++a) {
      stop.m_cumulative_costs[names[a]] = total[a];
      result.m_total_costs[names[a]] = total[a];
    }
  };
  // A wait at a stop delays everything after it: it is part of the
  // impedance the next legs start from.
  const auto arrive = [&](Stop& stop, const Date_time& local) {
    update_outputs_relative_to_stop_arrive_time(result, stop, local, impedance, x);
    total[0] = stop.m_cumulative_costs[impedance];
  };
  // The first stop's added costs count before any travel: with 5 added there, the first leg starts
  // at 5.
  for (std::size_t a = 0; a < names.size(); ++a)
    total[a] = first.get_added_cost(names[a]);
  keep_totals(first);
  first.m_sequence = 1;
  if (settings.m_start_time && x > 0)
    arrive(first, *settings.m_start_time);

  for (std::size_t k = 1; k < n; ++k) {
    Stop& to = stop_at(settings, sequence, k);
    clear_stop_output_properties_(to);
    to.m_sequence = static_cast<std::int32_t>(k + 1);
    // Each attribute gets a start time from its own total and factor; with a start at 08:00 and 30
    // minutes used so far, the leg begins at 08:30. Attributes that are not times keep the start
    // of the route.
    if (search.time_dependent)
      for (std::size_t i = 0; i < names.size(); ++i)
        if (search.time_factors[i] > 0)
          search.start_times[i] = start_utc + impedance_duration(total[i], search.time_factors[i]);
    check_cancel_(cancel);
    if (!searcher.find_shortest_path(stop_at(settings, sequence, k - 1), to, search, leg,
                                     leg_warnings, true))
      report_invalid_path_(settings, sequence[k - 1], sequence[k]);
    // Has to run before the totals grow, since the measures start from the total in the result.
    // With 10 so far, a leg of 25 and 5 added at the stop, M runs from 10 to 35 and ends with a
    // vertex at 40.
    if (settings.m_output_lines == Route_shape_type::true_shape)
      create_route_shape_(view, settings, leg, result, impedance, to.get_added_cost(impedance),
                          k + 1 == n);
    // The leg's costs are found by name, not by assuming that they are in the order of names. In
    // the same example the total becomes 10 + 5 + 25 = 40, matching the last measure.
    for (std::size_t a = 0; a < names.size(); ++a)
      total[a] +=
          to.get_added_cost(names[a]) +
          leg.get_total_costs()[static_cast<std::size_t>(leg.get_attribute_index(names[a]))];
    keep_totals(to);
    // The arrival is the start of the leg plus its travel alone; the stop's added cost is left
    // out, though the totals already hold it. It is then turned into local time at this stop,
    // which may lie in another time zone than the first.
    if (search.time_dependent && x > 0) {
      const Date_time arrival =
          search.start_times[0] +
          impedance_duration(
              leg.get_total_costs()[static_cast<std::size_t>(leg.get_attribute_index(impedance))],
              x);
      arrive(to, convert_source_object_utc_time_to_local_time(
                     view, source_object_position(to.m_network_location), arrival));
    }
    check_cancel_(cancel);
    // Done within the loop because the next search reuses the same traversal result.
    if (settings.m_return_directions)
      generate_leg_directions_(directions, settings, leg, sequence, k, result);
  }

  result.m_has_output_times = false;
  // The route starts with the arrival at its first stop and ends with the departure from its last,
  // so time spent at the last stop is part of it.
  if (search.time_dependent && x > 0) {
    result.m_local_start_time = first.m_arrive_time;
    result.m_local_end_time = stop_at(settings, sequence, n - 1).m_depart_time;
    result.m_has_output_times = true;
  } else if (x > 0 && info.has_time_windows()) {
    const bool time_aware = is_time_aware(view, search.cost_attribute_indices.front());
    // Works on a copy, since the timed pass below needs the caller's windows as they were, not the
    // tightened ones.
    Time_window_info windows = info;
    // The searches here overwrite the leg, which is possible only because its shape, costs and
    // directions have already been taken from it.
    if (time_aware)
      tighten_window_ends_(settings, searcher, sequence, search, x, leg, windows, leg_warnings);
    // Derives the local start time that the timed pass uses. If the costs do not depend on the
    // time of day, the legs already found stand and no second pass follows.
    compute_start_and_arrive_times(settings, result, view, windows, sequence, x);
    if (time_aware) {
      // Driven again from the derived start, now time-dependent; the
      // caller's (empty) start time comes back however this ends.
      const Start_time_restorer restore(settings);
      // With a start time set, the inner call is time-dependent and takes the first branch above,
      // so the recursion goes one level deep.
      settings.m_start_time = result.m_local_start_time;
      Route_result timed = route_legs_(settings, view, searcher, leg, info, cancel, sequence,
                                       warnings, search, directions);
      // The inner pass has rewritten the stops, so everything it returns has to replace the values
      // of this pass as well; otherwise stops and result would describe different routes.
      result.m_shape = std::move(timed.m_shape);
      result.m_shape_type = timed.m_shape_type;
      result.m_total_costs = std::move(timed.m_total_costs);
      result.m_has_output_times = timed.m_has_output_times;
      result.m_local_start_time = timed.m_local_start_time;
      result.m_local_end_time = timed.m_local_end_time;
      result.m_total_wait_time = timed.m_total_wait_time;
      result.m_total_violation_time = timed.m_total_violation_time;
      result.m_conditions = std::move(timed.m_conditions);
      result.m_directions = std::move(timed.m_directions);
      // Returns before the lines below, as the inner pass has already drawn any straight lines and
      // added its warnings.
      return result;
    }
  }
  // Waits until all legs are done, since the lines follow the sequence numbers given to the stops.
  // Passing true lets this single call project the shape.
  if (settings.m_output_lines == Route_shape_type::straight_line)
    create_route_shape_(view, settings, leg, result, impedance, 0.0, true);
  // Appended, so that conditions already put into the result while it was built are kept.
  result.m_conditions.insert(result.m_conditions.end(), leg_warnings.begin(), leg_warnings.end());
  return result;
}

} // namespace

Route_result construct_and_output_path_(Route_settings& settings, const View& view,
                                        const std::unordered_set<std::int64_t>& lifted_junctions,
                                        const Time_window_info& info, const Route_cancel& cancel,
                                        const std::vector<std::int32_t>& sequence,
                                        const Conditions& warnings, Search_settings& search,
                                        const Directions_step& directions,
                                        const Relaxation_configuration* kept)
{
  Shortest_path_search searcher(view, lifted_junctions);
  Traversal_result leg(view);
  // Without a configuration to keep relaxations under, the search runs on its own and the
  // network's store is not touched.
  if (!kept)
    return route_legs_(settings, view, searcher, leg, info, cancel, sequence, warnings, search,
                       directions);
  // The lending is tied to the configuration and the impedance, and has to be in place before the
  // first leg is searched.
  Relaxation_store::Lending<Shortest_path_search> lending(Relaxation_store::of(*view.get_network()),
                                                          *kept, searcher,
                                                          search.cost_attribute_indices.front());
  Route_result result = route_legs_(settings, view, searcher, leg, info, cancel, sequence, warnings,
                                    search, directions);
  // Reached only when all legs were routed; a cancel or a missing path leaves by exception before
  // it.
  lending.give_back();
  return result;
}

} // namespace Details

Route_task::Route_task(std::shared_ptr<Geodatabase::Transportation_network> network)
    : m_network(std::move(network))
{
  // Tests the member, because the parameter has been moved from, and does so before the generator
  // is built on the network.
  if (!m_network)
    throw Common::Null_ptr_exception("Route_task::Route_task", component_network_analysis);
  m_directions_generator = std::make_unique<Directions_generator>(m_network, std::string());
}

// Defined here, where Directions_generator is a complete type, which the unique_ptr needs in order
// to delete it.
Route_task::~Route_task() = default;

// The lock is taken leg by leg in a solve, so new content set during one can apply to the
// directions of its remaining legs.
void Route_task::set_directions_json_content(const std::string& json)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_directions_generator->set_directions_json_content(json);
}

// The settings are both input and output: costs, times and sequence numbers are written to their
// stops. The checked settings stay alive until the end, as the view and the search data used by
// each later step belong to them.
Route_result Route_task::solve(Route_settings& settings, const Route_cancel& cancel)
{
  using namespace Details;
  const std::unique_ptr<Checked_settings> checked = check_settings_(m_network, settings);
  // Read after the checks, which fill in the restrictions, parameters and barriers it is made
  // from. An empty optional becomes a null pointer below.
  const std::optional<Relaxation_configuration> kept = Relaxation_store::configuration_of(
      settings.m_uturn_policy, checked->search.restriction_attribute_indices,
      checked->parameter_values, checked->barriers, checked->adjustments);
  const std::vector<std::int32_t> sequence = get_stop_sequence_and_assign_curb_approach_(
      settings, *checked->view, checked->lifted_junctions, checked->info, cancel,
      kept ? &*kept : nullptr);
  // The mutex is passed on unlocked and taken only while directions are generated, so searches of
  // several solves can overlap.
  return construct_and_output_path_(settings, *checked->view, checked->lifted_junctions,
                                    checked->info, cancel, sequence, checked->warnings,
                                    checked->search, {m_mutex, *m_directions_generator},
                                    kept ? &*kept : nullptr);
}

} // namespace Trevan
} // namespace Wexo_ostrel
