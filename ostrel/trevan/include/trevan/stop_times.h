// Stop times: the caller gives time windows and a start time in each
// stop's local time, while the network evaluates time-dependent costs in
// UTC; these functions convert at a stop's network location, turn the
// windows into impedance units for the stop sequencing, and compute a
// stop's arrival, departure, waiting and lateness once its arrival is
// known, and a route's start from its windows when no start time was
// given.
//
// Durations are in units of the impedance attribute; x is its time
// factor (seconds per unit), and a duration of c units lasts c * x
// seconds rounded to the nearest millisecond.
#pragma once

#include "trevan/route_settings.h"
#include "trevan/trevan_exception.h"

#include "geodatabase/transportation_network_view.h"

#include "common/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// Per stop in input order, in impedance units since the epoch (UTC).
struct Time_window_info {
  // The route's start time at each stop; filled only with a start time.
  std::vector<double> m_start_times;
  // 0.0 without a window start.
  std::vector<double> m_window_starts;
  // The largest double without a window end.
  std::vector<double> m_window_ends;
  std::vector<double> m_service_times;

  bool has_time_windows() const { return !m_window_starts.empty(); }
};

using Source_object_position = Geodatabase::Transportation_network_view::Source_object_position;

// The stop's location as a position on its source feature.
Source_object_position source_object_position(const Network_location& location);

// Local time and UTC at a position, with the time zone of the element
// there; unchanged on a network without time zones.
Common::Date_time
convert_source_object_local_time_to_utc_time(const Geodatabase::Transportation_network_view& view,
                                             const Source_object_position& position,
                                             Common::Date_time local);
Common::Date_time
convert_source_object_utc_time_to_local_time(const Geodatabase::Transportation_network_view& view,
                                             const Source_object_position& position,
                                             Common::Date_time utc);

// The duration of a number of impedance units.
Common::Date_time::Duration impedance_duration(double units, double x);

// Checks the start time and the stops' windows (conditions 29 to 33 in
// errors) and fills info when some stop has a window and x > 0, else
// empties it.
void initialize_time_window_information(const Route_settings& settings,
                                        const Geodatabase::Transportation_network_view& view,
                                        double x, Time_window_info& info,
                                        std::vector<Solve_condition>& errors);

// The stop's times once it is reached at arrive_local: waiting for its
// window to open (added to the stop's cumulative impedance and the
// result's totals) or lateness after it closed.
void update_outputs_relative_to_stop_arrive_time(Route_result& result, Stop& stop,
                                                 const Common::Date_time& arrive_local,
                                                 const std::string& impedance_name, double x);

// Without a start time: the route starts at its first stop's window
// start, moved later by what the first stop's window allows so that
// later stops wait less; then every stop's times and the route's start
// and end. The stops' cumulative impedance costs are read as those of
// the forward pass; afterwards each also holds the waits at its stop and
// the stops before it.
void compute_start_and_arrive_times(Route_settings& settings, Route_result& result,
                                    const Geodatabase::Transportation_network_view& view,
                                    const Time_window_info& info,
                                    const std::vector<std::int32_t>& sequence, double x);

} // namespace Trevan
} // namespace Wexo_ostrel
