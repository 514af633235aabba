// The stops of a leg and the arrival times along it.
#include "directions_stop_evaluators.h"

#include "traversal_result.h"

#include <cassert>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {

using Common::Date_time;
using Geodatabase::Value_type;
using Element_type = Geodatabase::Transportation_network_view::Element_type;

// Knows the two stops of the current leg and ties them to its first and last records. The other
// stop evaluators here ask it for a stop's data, its end of the leg or the whole stop sequence, so
// its update must have run for the leg before they are asked.
Stops_evaluator::Stops_evaluator(Recognition_data::Evaluator_base& records_count)
    : Evaluator_observer(Recognition_data::s_stops_evaluator, Value_type::null),
      records_count_(records_count)
{
}

void Stops_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  m_stops = settings.get_route_settings().m_stops;
  m_stop_sequence = settings.stop_sequence;
  from_stop_ = static_cast<std::int32_t>(settings.m_start_stop_index);
  to_stop_ = static_cast<std::int32_t>(settings.m_finish_stop_index);
}

// Appends to value without clearing it. With 5 records, record 0 gives the start stop, record 4
// the finish stop and those between nothing. A leg of a single record gives both, start first.
void Stops_evaluator::get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const
{
  std::int32_t count = 0;
  records_count_.get_table_info(count);
  assert(record >= 0 && record < count && "record out of range");
  if (record == 0)
    value.push_back(from_stop_);
  if (record == count - 1)
    value.push_back(to_stop_);
}

// The index counts into the route's stops, not into the stop sequence or the leg, and must be in
// range: the assert is gone in builds with NDEBUG.
const Stop& Stops_evaluator::get_stop(std::int32_t stop) const
{
  assert(stop >= 0 && static_cast<std::size_t>(stop) < m_stops.size() && "stop out of range");
  return m_stops[static_cast<std::size_t>(stop)];
}

// Any stop other than the start stop answers end, even one that is not on this leg.
Stops_evaluator::Stop_position_type Stops_evaluator::get_stop_position(std::int32_t stop) const
{
  return stop == from_stop_ ? Stop_position_type::begin : Stop_position_type::end;
}

// One class serves both ends of the leg: the position picks the key it is registered under and the
// stops that get_edge_info lets through.
Stops_position_evaluator::Stops_position_evaluator(Stops_evaluator& stops,
                                                   Stops_evaluator::Stop_position_type position)
    : Evaluator_observer(position == Stops_evaluator::Stop_position_type::begin
                             ? Recognition_data::s_begin_stops_position_evaluator
                             : Recognition_data::s_end_stops_position_evaluator,
                         Value_type::null),
      m_stops_evaluator(stops), position_(position)
{
}

void Stops_position_evaluator::get_edge_info(std::int32_t record,
                                             std::vector<std::int32_t>& value) const
{
  // Collected apart from value, which may already hold stops of the caller's. On a leg of one
  // record from stop 2 to stop 3, the begin evaluator adds 2 and the end evaluator adds 3.
  std::vector<std::int32_t> stops;
  m_stops_evaluator.get_edge_info(record, stops);
  for (std::int32_t stop : stops)
    if (m_stops_evaluator.get_stop_position(stop) == position_)
      value.push_back(stop);
}

Stop_member_evaluator::Stop_member_evaluator(std::string key, Value_type value_type,
                                             Stops_evaluator& stops)
    : Evaluator_observer(std::move(key), value_type), m_stops_evaluator(stops)
{
}

Stop_name_evaluator::Stop_name_evaluator(Stops_evaluator& stops)
    : Stop_member_evaluator(Recognition_data::s_stop_name_evaluator, Value_type::text, stops)
{
}

void Stop_name_evaluator::get_stop_info(std::int32_t stop, std::string& value) const
{
  value = m_stops_evaluator.get_stop(stop).m_name;
}

Stops_side_evaluator::Stops_side_evaluator(Stops_evaluator& stops)
    : Traversal_result_access_evaluator(Recognition_data::s_stop_side_evaluator, Value_type::null),
      m_stops_evaluator(stops)
{
}

// Works out the side from two facts: the side stored with the stop's network location, and whether
// the leg runs against the edge it touches at that stop.
void Stops_side_evaluator::get_stop_info(std::int32_t stop, std::int32_t& value) const
{
  const Details::Traversal_result& traversal = traversal_result_();
  // The start stop lies on the leg's first record and any other stop is taken to lie on the last
  // one.
  const std::int32_t record =
      m_stops_evaluator.get_stop_position(stop) == Stops_evaluator::Stop_position_type::begin
          ? 0
          : traversal.get_record_count() - 1;
  const std::int64_t edge = traversal.get_record(record).edge.eid;
  // A negative id names no edge to take a direction from, so the answer is 0.
  if (edge < 0) {
    value = 0;
    return;
  }
  // get_network_location fills four values at once; only right_side is used below.
  std::string source_name;
  std::int64_t object_id = -1;
  double position = 0.0;
  bool right_side = false;
  m_stops_evaluator.get_stop(stop).get_network_location(source_name, object_id, position,
                                                        right_side);
  // Every direction other than against counts as along. The answer is 1 when right_side and
  // against are both true or both false, and 3 when they differ.
  const bool against = traversal.get_view().get_edge_direction(edge) ==
                       Geodatabase::Transportation_network_view::Edge_direction::against;
  // Right of the digitized direction is left of travel along it.
  value = right_side == against ? 1 : 3;
}

// The four time evaluators below differ only in key, in the Stop member they read through member_
// and in the value that stands for a time not given.
Stop_time_evaluator::Stop_time_evaluator(std::string key, Stops_evaluator& stops, Member member,
                                         Date_time unset)
    : Stop_member_evaluator(std::move(key), Value_type::date, stops), member_(member), unset_(unset)
{
}

void Stop_time_evaluator::get_stop_info(std::int32_t stop, Date_time& value) const
{
  // The member is an optional; when it is empty the caller gets unset_ and is not told that the
  // stop had no time.
  const std::optional<Date_time>& time = m_stops_evaluator.get_stop(stop).*member_;
  value = time ? *time : unset_;
}

Stop_arrive_time_evaluator::Stop_arrive_time_evaluator(Stops_evaluator& stops)
    : Stop_time_evaluator(Recognition_data::s_stop_arrive_time_evaluator, stops,
                          &Stop::m_arrive_time, Date_time())
{
}

Stop_depart_time_evaluator::Stop_depart_time_evaluator(Stops_evaluator& stops)
    : Stop_time_evaluator(Recognition_data::s_stop_depart_time_evaluator, stops,
                          &Stop::m_depart_time, Date_time())
{
}

// A stop without a window start reads as the earliest time, so a test that a time is not before
// the start holds for it.
Stop_time_window_start_evaluator::Stop_time_window_start_evaluator(Stops_evaluator& stops)
    : Stop_time_evaluator(Recognition_data::s_stop_time_window_start, stops,
                          &Stop::m_time_window_start, Date_time::min())
{
}

// The counterpart of the window start: a missing end reads as the latest time and leaves the
// window open on that side.
Stop_time_window_end_evaluator::Stop_time_window_end_evaluator(Stops_evaluator& stops)
    : Stop_time_evaluator(Recognition_data::s_stop_time_window_end, stops, &Stop::m_time_window_end,
                          Date_time::max())
{
}

Stop_type_evaluator::Stop_type_evaluator(Stops_evaluator& stops)
    : Stop_member_evaluator(Recognition_data::s_stop_type_evaluator, Value_type::null, stops)
{
}

// Judges the stop by its place in the whole sequence, not in the leg. For the sequence 4, 7, 2,
// stop 4 gives 0, stop 7 gives 1 and stop 2 gives 2.
void Stop_type_evaluator::get_stop_info(std::int32_t stop, std::int32_t& value) const
{
  const std::vector<std::int32_t>& sequence = m_stops_evaluator.get_stops_sequence();
  // The front is tested before the back, so the only stop of a sequence gives 0. An empty sequence
  // gives 1 for any stop.
  if (!sequence.empty() && sequence.front() == stop)
    value = 0;
  else if (!sequence.empty() && sequence.back() == stop)
    value = 2;
  else
    value = 1;
}

Stop_wait_time::Stop_wait_time(Stops_evaluator& stops)
    : Stop_member_evaluator(Recognition_data::s_stop_wait_time_evaluator, Value_type::float64,
                            stops)
{
}

void Stop_wait_time::get_stop_info(std::int32_t stop, double& value) const
{
  value = m_stops_evaluator.get_stop(stop).m_wait_time;
}

Stop_stay_time_evaluator::Stop_stay_time_evaluator(Recognition_data::Evaluator_base& time)
    : Evaluator_observer(Recognition_data::s_stop_stay_time_evaluator, Value_type::float64),
      time_(time)
{
}

// Passes the question on to the time evaluator unchanged, which makes that evaluator's stop times
// available under a key of their own.
void Stop_stay_time_evaluator::get_stop_info(std::int32_t stop, double& value) const
{
  time_.get_stop_info(stop, value);
}

// Builds the arrival times record by record: the departure from a begin stop is the base, and each
// later record adds the time spent on the one before it.
UTC_arrival_time_evaluator::UTC_arrival_time_evaluator(
    Recognition_data::Evaluator_base& records_count,
    Recognition_data::Evaluator_base& begin_stops_position,
    Recognition_data::Evaluator_base& stop_arrive_time,
    Recognition_data::Evaluator_base& stop_depart_time, Recognition_data::Evaluator_base& time)
    : Traversal_result_access_evaluator(Recognition_data::s_UTC_ETA_evaluator, Value_type::date),
      records_count_(records_count), begin_stops_position_(begin_stops_position),
      stop_arrive_time_(stop_arrive_time), stop_depart_time_(stop_depart_time), time_(time)
{
}

void UTC_arrival_time_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  std::int32_t count = 0;
  records_count_.get_table_info(count);
  // The cache size doubles as the index of the next record to compute, so times left from an
  // earlier leg would be handed out as this leg's.
  m_records_UTC_ETA_cache.clear();
  m_records_UTC_ETA_cache.reserve(static_cast<std::size_t>(count));
  // Without a start time there is nothing to count from, and get_edge_info then leaves the
  // caller's value as it was.
  enabled_ = settings.get_route_settings().m_start_time.has_value();
}

// Needs the time of record - 1 in the cache unless the record has a begin stop. Record 0 must
// therefore have one, as it has no record before it.
Date_time UTC_arrival_time_evaluator::calculate_record_ETA_(std::int32_t record) const
{
  Date_time result;
  std::vector<std::int32_t> begin_stops;
  begin_stops_position_.get_edge_info(record, begin_stops);
  if (!begin_stops.empty()) {
    // The departure is a local time. It is converted by the time zone at the next edge record,
    // since a record need not have an edge of its own; when no edge follows it stays unconverted.
    stop_depart_time_.get_stop_info(begin_stops.back(), result);
    const Details::Traversal_result& traversal = traversal_result_();
    const int edge_record = Recognition_data::find_next_edge_record(record, traversal);
    if (edge_record != Recognition_data::Evaluator_base::s_invalid_record_index)
      result = traversal.get_view().convert_local_time_to_utc_time(
          Element_type::edge, traversal.get_record(edge_record).edge.eid, result);
    return result;
  }
  double edge = 0.0;
  double junction = 0.0;
  time_.get_edge_info(record - 1, edge);
  time_.get_to_junction_info(record - 1, junction);
  // Whole seconds, as the times of a maneuver read.
  const auto seconds = static_cast<std::int64_t>(std::llround(edge + junction));
  return m_records_UTC_ETA_cache[static_cast<std::size_t>(record - 1)] +
         Date_time::Duration(seconds * 1000);
}

void UTC_arrival_time_evaluator::get_edge_info(std::int32_t record, Date_time& value) const
{
  if (!enabled_)
    return;
  assert_record_(record);
  // Fills the cache in record order, because each time rests on the one before. With 3 times
  // cached, asking for record 5 computes records 3, 4 and 5.
  while (m_records_UTC_ETA_cache.size() <= static_cast<std::size_t>(record))
    m_records_UTC_ETA_cache.push_back(
        calculate_record_ETA_(static_cast<std::int32_t>(m_records_UTC_ETA_cache.size())));
  value = m_records_UTC_ETA_cache[static_cast<std::size_t>(record)];
}

// Turns the UTC arrival times into the local time of the place, converting a record when it is
// first asked for.
Local_arrival_time_evaluator::Local_arrival_time_evaluator(
    Recognition_data::Evaluator_base& utc_eta)
    : Traversal_result_access_evaluator(Recognition_data::s_ETA_evaluator, Value_type::date),
      utc_eta_(utc_eta)
{
}

void Local_arrival_time_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  enabled_ = settings.get_route_settings().m_start_time.has_value();
  // Sized by the new traversal, as get_edge_info uses the record as the index.
  local_times_.reset(static_cast<std::size_t>(settings.traversal_result.get_record_count()));
}

void Local_arrival_time_evaluator::get_edge_info(std::int32_t record, Date_time& value) const
{
  if (!enabled_)
    return;
  assert_record_(record);
  const auto r = static_cast<std::size_t>(record);
  if (!local_times_.has(r)) {
    Date_time time;
    utc_eta_.get_edge_info(record, time);
    const Details::Traversal_result& traversal = traversal_result_();
    const int edge_record = Recognition_data::find_next_edge_record(record, traversal);
    // Uses the same edge that calculate_record_ETA_ uses for a departure, so the start stop's time
    // goes to UTC and back by one time zone. With no edge ahead the UTC time is kept as it is.
    if (edge_record != Recognition_data::Evaluator_base::s_invalid_record_index)
      time = traversal.get_view().convert_utc_time_to_local_time(
          Element_type::edge, traversal.get_record(edge_record).edge.eid, time);
    local_times_.set(r, time);
  }
  value = local_times_.get(r);
}

// Tells how far the local clock jumps on entering a record, by comparing the UTC and local arrival
// times of that record and the one before.
UTC_shift_evaluator::UTC_shift_evaluator(Recognition_data::Evaluator_base& utc_eta,
                                         Recognition_data::Evaluator_base& eta)
    : Traversal_result_access_evaluator(Recognition_data::s_UTC_shift_evaluator, Value_type::date),
      utc_eta_(utc_eta), eta_(eta)
{
}

void UTC_shift_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  enabled_ = settings.get_route_settings().m_start_time.has_value();
  shifts_.reset(static_cast<std::size_t>(settings.traversal_result.get_record_count()));
}

// UTC minus local, so places ahead of UTC give negative shifts: 11:00 UTC against 12:00 local is
// -3600 seconds.
std::int32_t UTC_shift_evaluator::calculate_time_shift_(std::int32_t record) const
{
  Date_time local;
  Date_time utc;
  eta_.get_edge_info(record, local);
  utc_eta_.get_edge_info(record, utc);
  return static_cast<std::int32_t>(utc.to_time_t() - local.to_time_t());
}

std::int32_t UTC_shift_evaluator::get_time_shift_(std::int32_t record) const
{
  const auto r = static_cast<std::size_t>(record);
  // Kept because a shift is wanted twice in a walk along the leg: for its own record and as the
  // previous one of the next.
  return shifts_.has(r) ? shifts_.get(r) : shifts_.set(r, calculate_time_shift_(record));
}

void UTC_shift_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  // Record 0 has no record before it to compare with. Unlike the two arrival time evaluators, this
  // one writes 0 when disabled instead of leaving value alone.
  if (record == 0 || !enabled_) {
    value = 0;
    return;
  }
  assert_record_(record);
  // Going from one hour ahead of UTC to two hours ahead gives -3600 - (-7200) = 3600: positive
  // when the local clock moves forward, 0 when the zone's offset stays the same.
  value = get_time_shift_(record - 1) - get_time_shift_(record);
}

} // namespace Trevan
} // namespace Wexo_ostrel
