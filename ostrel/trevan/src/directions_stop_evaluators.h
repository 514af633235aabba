// Where a leg's stops lie on its records and what the route settings
// know of each stop (name, side, times, time window, wait and stay
// times, place in the route), and the arrival time at the start of every
// record in UTC and in the record's local time, with the change of UTC
// offset where the route enters another time zone. Every stop evaluator
// reads the one "STOPS" evaluator. Arrival times are computed in record
// order, each from the one before, and kept for the leg.
#pragma once

#include "directions_evaluators.h"
#include "directions_record_slots.h"

#include "common/date_time.h"
#include "trevan/route_settings.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Stops_evaluator : public Evaluator_observer {
public:
  enum class Stop_position_type : std::int32_t { begin = 0, end = 1 };

  explicit Stops_evaluator(Recognition_data::Evaluator_base& records_count);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  // The leg's first stop at record 0, its last at the last record.
  void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const override;
  using Evaluator_observer::get_edge_info;

  const std::vector<std::int32_t>& get_stops_sequence() const { return m_stop_sequence; }
  const Stop& get_stop(std::int32_t stop) const;
  Stop_position_type get_stop_position(std::int32_t stop) const;

private:
  Recognition_data::Evaluator_base& records_count_;
  std::vector<Stop> m_stops;
  std::vector<std::int32_t> m_stop_sequence;
  std::int32_t from_stop_ = -1;
  std::int32_t to_stop_ = -1;
};

// The leg's first ("BEGIN_STOPS_POSITION") or last stop at a record.
class Stops_position_evaluator : public Evaluator_observer {
public:
  Stops_position_evaluator(Stops_evaluator& stops, Stops_evaluator::Stop_position_type position);
  void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  Stops_evaluator& m_stops_evaluator;
  Stops_evaluator::Stop_position_type position_;
};

// A stop evaluator that reads one member of the stop.
class Stop_member_evaluator : public Evaluator_observer {
public:
  Stop_member_evaluator(std::string key, Geodatabase::Value_type value_type,
                        Stops_evaluator& stops);

protected:
  Stops_evaluator& m_stops_evaluator;
};

class Stop_name_evaluator : public Stop_member_evaluator {
public:
  explicit Stop_name_evaluator(Stops_evaluator& stops);
  void get_stop_info(std::int32_t stop, std::string& value) const override;
  using Stop_member_evaluator::get_stop_info;
};

// 1 when the stop lies left of the direction of travel, 3 right, 0 when
// the record at the stop has no edge.
class Stops_side_evaluator : public Traversal_result_access_evaluator {
public:
  explicit Stops_side_evaluator(Stops_evaluator& stops);
  void get_stop_info(std::int32_t stop, std::int32_t& value) const override;
  using Traversal_result_access_evaluator::get_stop_info;

private:
  Stops_evaluator& m_stops_evaluator;
};

// One of the stop's times: arrive, depart, time window start or end. An
// unset arrive or depart time answers a default time, an unset window
// Date_time::min or max.
class Stop_time_evaluator : public Stop_member_evaluator {
public:
  using Member = std::optional<Common::Date_time> Stop::*;
  Stop_time_evaluator(std::string key, Stops_evaluator& stops, Member member,
                      Common::Date_time unset);
  void get_stop_info(std::int32_t stop, Common::Date_time& value) const override;
  using Stop_member_evaluator::get_stop_info;

private:
  Member member_;
  Common::Date_time unset_;
};

class Stop_arrive_time_evaluator : public Stop_time_evaluator {
public:
  explicit Stop_arrive_time_evaluator(Stops_evaluator& stops);
};
class Stop_depart_time_evaluator : public Stop_time_evaluator {
public:
  explicit Stop_depart_time_evaluator(Stops_evaluator& stops);
};
class Stop_time_window_start_evaluator : public Stop_time_evaluator {
public:
  explicit Stop_time_window_start_evaluator(Stops_evaluator& stops);
};
class Stop_time_window_end_evaluator : public Stop_time_evaluator {
public:
  explicit Stop_time_window_end_evaluator(Stops_evaluator& stops);
};

// 0 the route's first stop, 2 its last, 1 any other.
class Stop_type_evaluator : public Stop_member_evaluator {
public:
  explicit Stop_type_evaluator(Stops_evaluator& stops);
  void get_stop_info(std::int32_t stop, std::int32_t& value) const override;
  using Stop_member_evaluator::get_stop_info;
};

class Stop_wait_time : public Stop_member_evaluator {
public:
  explicit Stop_wait_time(Stops_evaluator& stops);
  void get_stop_info(std::int32_t stop, double& value) const override;
  using Stop_member_evaluator::get_stop_info;
};

// The stop's added cost in the directions time attribute, in seconds.
class Stop_stay_time_evaluator : public Evaluator_observer {
public:
  explicit Stop_stay_time_evaluator(Recognition_data::Evaluator_base& time);
  void get_stop_info(std::int32_t stop, double& value) const override;
  using Evaluator_observer::get_stop_info;

private:
  Recognition_data::Evaluator_base& time_;
};

// Without a start time in the route settings the three time evaluators
// leave the caller's value (UTC_SHIFT answers 0).
class UTC_arrival_time_evaluator : public Traversal_result_access_evaluator {
public:
  UTC_arrival_time_evaluator(Recognition_data::Evaluator_base& records_count,
                             Recognition_data::Evaluator_base& begin_stops_position,
                             Recognition_data::Evaluator_base& stop_arrive_time,
                             Recognition_data::Evaluator_base& stop_depart_time,
                             Recognition_data::Evaluator_base& time);
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, Common::Date_time& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  Common::Date_time calculate_record_ETA_(std::int32_t record) const;

  Recognition_data::Evaluator_base& records_count_;
  Recognition_data::Evaluator_base& begin_stops_position_;
  Recognition_data::Evaluator_base& stop_arrive_time_;
  Recognition_data::Evaluator_base& stop_depart_time_;
  Recognition_data::Evaluator_base& time_;
  mutable std::vector<Common::Date_time> m_records_UTC_ETA_cache;
  bool enabled_ = true;
};

class Local_arrival_time_evaluator : public Traversal_result_access_evaluator {
public:
  explicit Local_arrival_time_evaluator(Recognition_data::Evaluator_base& utc_eta);
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, Common::Date_time& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  Recognition_data::Evaluator_base& utc_eta_;
  bool enabled_ = true;
  mutable Record_memo<Common::Date_time> local_times_;
};

// Seconds the UTC offset grows entering the record: positive into a zone
// further east.
class UTC_shift_evaluator : public Traversal_result_access_evaluator {
public:
  UTC_shift_evaluator(Recognition_data::Evaluator_base& utc_eta,
                      Recognition_data::Evaluator_base& eta);
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  std::int32_t calculate_time_shift_(std::int32_t record) const;
  std::int32_t get_time_shift_(std::int32_t record) const;

  Recognition_data::Evaluator_base& utc_eta_;
  Recognition_data::Evaluator_base& eta_;
  bool enabled_ = false;
  mutable Record_memo<std::int32_t> shifts_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
