// Stop times and time windows. The caller's times are local times of the
// stops, the network's time-dependent costs are evaluated in UTC, and the
// stop sequencing compares windows as plain numbers; so each window is
// converted once at its stop and expressed in impedance units since the
// epoch, and outputs are converted back at the stop they belong to.
#include "trevan/stop_times.h"

#include "route_task_steps.h"
#include "source_object_lookup.h"

#include "geodatabase/transportation_network.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using View = Geodatabase::Transportation_network_view;
using Element_type = View::Element_type;
using Common::Date_time;

// The element whose time zone holds at a position; none on a network
// without time zones. Found once per stop, since a stop's times are all
// read in the same zone.
struct Zone_element {
  bool zoned = false;
  Element_type type = Element_type::junction;
  std::int64_t eid = View::null_eid;
};

Zone_element zone_element_at(Details::Source_object_lookup& elements,
                             const Source_object_position& position)
{
  const auto& definition = elements.view().get_network()->get_definition();
  if (definition.get_time_zone_attribute_name().empty())
    return {};
  const auto& sources = definition.get_sources();
  const auto index = position.source_object.source_index;
  if (index >= 0 && static_cast<std::size_t>(index) < sources.size() &&
      sources[static_cast<std::size_t>(index)].element_type == Element_type::edge)
    return {true, Element_type::edge, elements.edges_for(position).front().eid};
  return {true, Element_type::junction, elements.junction_for(position.source_object)};
}

// For a single position.
Zone_element zone_element_at(const View& view, const Source_object_position& position)
{
  Details::Source_object_lookup elements(view);
  return zone_element_at(elements, position);
}

Date_time to_utc(const View& view, const Zone_element& element, Date_time local)
{
  return element.zoned ? view.convert_local_time_to_utc_time(element.type, element.eid, local)
                       : local;
}

double units_since_epoch(const Date_time& t, double x)
{
  return static_cast<double>(t.to_unix_milliseconds()) / (x * 1000.0);
}

double units_between(const Date_time& later, const Date_time& earlier, double x)
{
  return static_cast<double>((later - earlier).count()) / (x * 1000.0);
}

bool before_epoch(const Date_time& t)
{
  return t < Date_time();
}

} // namespace

Source_object_position source_object_position(const Network_location& location)
{
  return {{location.source_index, location.object_id}, location.position};
}

Date_time convert_source_object_local_time_to_utc_time(const View& view,
                                                       const Source_object_position& position,
                                                       Date_time local)
{
  return to_utc(view, zone_element_at(view, position), local);
}

Date_time convert_source_object_utc_time_to_local_time(const View& view,
                                                       const Source_object_position& position,
                                                       Date_time utc)
{
  const Zone_element element = zone_element_at(view, position);
  return element.zoned ? view.convert_utc_time_to_local_time(element.type, element.eid, utc) : utc;
}

Date_time::Duration impedance_duration(double units, double x)
{
  return Date_time::round_seconds_to_nearest_tick(units * x);
}

void initialize_time_window_information(const Route_settings& settings, const View& view, double x,
                                        Time_window_info& info,
                                        std::vector<Solve_condition>& errors)
{
  Details::Source_object_lookup elements(view);
  Details::initialize_time_window_information_(settings, elements, x, info, errors);
}

void Details::initialize_time_window_information_(const Route_settings& settings,
                                                  Source_object_lookup& elements, double x,
                                                  Time_window_info& info, Conditions& errors)
{
  const View& view = elements.view();
  const std::optional<Date_time>& start = settings.m_start_time;
  if (start && before_epoch(*start))
    errors.push_back({Solve_code::route_local_start_time_before_epoch, {}});

  Time_window_info lists;
  std::vector<std::int32_t> start_before_epoch, local_window_before_epoch, utc_window_before_epoch,
      inverted;
  bool any_window = false;
  for (std::size_t i = 0; i < settings.m_stops.size(); ++i) {
    const Stop& stop = settings.m_stops[i];
    const auto index = static_cast<std::int32_t>(i);
    // A stop that is not located has no time zone; the solve fails on it
    // anyway, so its times are taken as they are instead of asking the
    // network about a location it does not have.
    const Zone_element zone =
        stop.m_location_status == Location_status::not_located
            ? Zone_element()
            : zone_element_at(elements, source_object_position(stop.m_network_location));
    const auto utc_of = [&](const Date_time& local) { return to_utc(view, zone, local); };
    if (start && !before_epoch(*start)) {
      const Date_time u = utc_of(*start);
      if (before_epoch(u))
        start_before_epoch.push_back(index);
      lists.m_start_times.push_back(units_since_epoch(u, x));
    }
    if (stop.m_time_window_start) {
      any_window = true;
      if (before_epoch(*stop.m_time_window_start))
        local_window_before_epoch.push_back(index);
      const Date_time s = utc_of(*stop.m_time_window_start);
      if (before_epoch(s))
        utc_window_before_epoch.push_back(index);
      lists.m_window_starts.push_back(units_since_epoch(s, x));
    } else {
      lists.m_window_starts.push_back(0.0);
    }
    if (stop.m_time_window_end) {
      any_window = true;
      const Date_time earliest = stop.m_time_window_start ? *stop.m_time_window_start : Date_time();
      if (*stop.m_time_window_end < earliest)
        inverted.push_back(index);
      lists.m_window_ends.push_back(units_since_epoch(utc_of(*stop.m_time_window_end), x));
    } else {
      lists.m_window_ends.push_back(std::numeric_limits<double>::max());
    }
    lists.m_service_times.push_back(stop.get_added_cost(settings.m_impedance_attribute_name));
  }
  info = any_window && x > 0 ? std::move(lists) : Time_window_info();

  const std::pair<Solve_code, std::vector<std::int32_t>*> found[] = {
      {Solve_code::route_utc_start_time_at_stop_before_epoch, &start_before_epoch},
      {Solve_code::stop_local_time_window_before_epoch, &local_window_before_epoch},
      {Solve_code::stop_utc_time_window_before_epoch, &utc_window_before_epoch},
      {Solve_code::stop_time_window_inverted, &inverted}};
  for (const auto& list : found)
    if (!list.second->empty())
      errors.push_back({list.first, std::move(*list.second)});
}

void update_outputs_relative_to_stop_arrive_time(Route_result& result, Stop& stop,
                                                 const Date_time& arrive_local,
                                                 const std::string& impedance_name, double x)
{
  stop.m_arrive_time = arrive_local;
  const auto service = impedance_duration(stop.get_added_cost(impedance_name), x);
  if (stop.m_time_window_start && arrive_local < *stop.m_time_window_start) {
    const double wait = units_between(*stop.m_time_window_start, arrive_local, x);
    stop.m_wait_time = wait;
    stop.m_depart_time = *stop.m_time_window_start + service;
    stop.m_cumulative_costs[impedance_name] += wait;
    result.m_total_costs[impedance_name] += wait;
    result.m_total_wait_time += wait;
    return;
  }
  stop.m_depart_time = arrive_local + service;
  if (stop.m_time_window_end && *stop.m_time_window_end < arrive_local) {
    const double violation = units_between(arrive_local, *stop.m_time_window_end, x);
    stop.m_violation_time = violation;
    result.m_total_violation_time += violation;
  }
}

void compute_start_and_arrive_times(Route_settings& settings, Route_result& result,
                                    const View& view, const Time_window_info& info,
                                    const std::vector<std::int32_t>& sequence, double x)
{
  if (settings.m_start_time || x < 0 || !info.has_time_windows() || sequence.empty())
    return;
  const std::string& impedance = settings.m_impedance_attribute_name;
  const auto at = [](const std::vector<double>& values, std::int32_t stop) {
    return values[static_cast<std::size_t>(stop)];
  };
  const auto cumulative = [&](std::int32_t stop) {
    return settings.m_stops[static_cast<std::size_t>(stop)].get_cumulative_cost(impedance);
  };
  const std::size_t n = sequence.size();
  const auto& ws = info.m_window_starts;
  const auto& we = info.m_window_ends;
  const auto& svc = info.m_service_times;

  std::vector<double> arrival(n, 0.0), wait(n, 0.0);
  arrival[0] = at(ws, sequence[0]);
  double slack = at(we, sequence[0]) - at(ws, sequence[0]);
  for (std::size_t k = 1; k < n; ++k) {
    const std::int32_t p = sequence[k - 1], q = sequence[k];
    // Leaving p at its window start or later, after its service.
    const double c = cumulative(q) - cumulative(p) - at(svc, q) + at(svc, p) +
                     std::max(arrival[k - 1], at(ws, p));
    arrival[k] = c;
    if (c < at(ws, q)) {
      const double w = std::min(at(ws, q) - c, slack);
      wait[k] = w;
      arrival[k] = c + w;
      slack = std::min(slack - w, at(we, q) - arrival[k]);
    } else {
      slack = c > at(we, q) ? 0.0 : std::min(at(we, q) - c, slack);
    }
  }
  // The route leaves later by the waiting it can absorb: every arrival
  // moves by the waits of the stops after it.
  double later = 0.0;
  for (std::size_t k = n; k-- > 0;) {
    arrival[k] += later;
    Stop& stop = settings.m_stops[static_cast<std::size_t>(sequence[k])];
    const Date_time utc = Date_time() + impedance_duration(arrival[k], x);
    const Date_time local = convert_source_object_utc_time_to_local_time(
        view, source_object_position(stop.m_network_location), utc);
    update_outputs_relative_to_stop_arrive_time(result, stop, local, impedance, x);
    later += wait[k];
  }
  // A stop's cumulative impedance runs from the route's start: it holds
  // the waits at the stops before it, as a route driven from a start time
  // has them.
  double waited = 0.0;
  for (const std::int32_t p : sequence) {
    Stop& stop = settings.m_stops[static_cast<std::size_t>(p)];
    stop.m_cumulative_costs[impedance] += waited;
    waited += stop.m_wait_time;
  }
  result.m_local_start_time =
      settings.m_stops[static_cast<std::size_t>(sequence.front())].m_arrive_time;
  result.m_local_end_time =
      settings.m_stops[static_cast<std::size_t>(sequence.back())].m_depart_time;
  result.m_has_output_times = true;
}

} // namespace Trevan
} // namespace Wexo_ostrel
