// The recognizers every style uses along the whole route part: its stops,
// the departures after them, runs of one road class and rule-driven turns
// and events.
#include "maneuver_recognizers.h"

namespace Wexo_ostrel {
namespace Trevan {

using Position = Recognition_result::Position;
using Result_type = Recognition_result::Result_type;
using Extra = Recognition_result::Extra_data_type;

// The stop types of the STOP_TYPE evaluator.
namespace {

constexpr int s_first_stop = 0;
constexpr int s_intermediate_stop = 1;
constexpr int s_last_stop = 2;

int stop_info_of(Result_type type)
{
  using Stop_type = Recognition_result::Stop_type;
  const auto bits = [](Stop_type a, Stop_type b) {
    return static_cast<int>(a) | static_cast<int>(b);
  };
  switch (type) {
  case Result_type::route_start:
    return bits(Stop_type::header, Stop_type::depart);
  case Result_type::stop_arrive:
    return static_cast<int>(Stop_type::arrive);
  case Result_type::stop_depart:
    return static_cast<int>(Stop_type::depart);
  case Result_type::route_end:
    return bits(Stop_type::footer, Stop_type::arrive);
  default:
    return static_cast<int>(Stop_type::none);
  }
}

} // namespace

Stop_recognizer::Stop_recognizer(std::uint32_t id) : Maneuver_recognizer(id, Recognizer_type::stop)
{
}

bool Stop_recognizer::start(const Recognition_data& data)
{
  m_stop_arrive_time_key = data.find_key(Recognition_data::s_stop_arrive_time_evaluator);
  m_stop_depart_time_key = data.find_key(Recognition_data::s_stop_depart_time_evaluator);
  return Maneuver_recognizer::start(data);
}

bool Stop_recognizer::recognize_at(int record, const Recognition_data& data, Result_list& results)
{
  // Only the records at the part's stops give anything: a run passes
  // over the rest, each read once.
  const auto* stops_evaluator = evaluator_(data, s_stops_key);
  const auto holds = [this, stops_evaluator](int r) {
    m_stops.clear();
    if (stops_evaluator)
      stops_evaluator->get_edge_info(r, m_stops);
    return !m_stops.empty();
  };
  const bool found = found_at_(record, holds);
  if (found)
    add_results_(record, data, results);
  look_ahead_(record, holds);
  return found;
}

void Stop_recognizer::add_results_(int record, const Recognition_data& data, Result_list& results)
{
  const std::vector<std::int32_t>& stops = m_stops;
  const bool first = record == 0;
  const bool last = record == m_records_count - 1 && record > 0;
  // One place for all stops of the record: a stop that moves it to the
  // record's end leaves the next stop there.
  Position at(record, Position::s_feature_begin);
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const int stop = stops[k];
    const int stop_type = stop_value_(data, s_stop_type_key, stop, std::int32_t{-1});
    Result_type type = Result_type::route_start;
    if (stop_type == s_intermediate_stop) {
      if (first && k == 0) {
        at.feature_position = Position::s_feature_begin;
        type = Result_type::stop_depart;
      }
      if ((first && k > 0) || last) {
        at.feature_position = Position::s_feature_end;
        type = Result_type::stop_arrive;
      }
    } else if (stop_type == s_last_stop) {
      at.feature_position = Position::s_feature_end;
      type = Result_type::route_end;
    } else if (stop_type == s_first_stop) {
      at.feature_position = Position::s_feature_begin;
    }
    const int side = stop_value_(data, s_stop_side_key, stop, std::int32_t{0});
    results.push_back(create_result_(data, stop, type, at, side));
  }
}

std::unique_ptr<Recognition_result> Stop_recognizer::create_result_(const Recognition_data& data,
                                                                    int stop, Result_type type,
                                                                    const Position& at,
                                                                    int side) const
{
  auto result = make_result_(type, at, at);
  result->set_extra(Extra::stop_index, stop);
  result->set_extra(Extra::stop_side, side);
  result->set_extra(Extra::road_record, at.record_index);
  result->set_extra(Extra::recognizer_type, static_cast<int>(m_recognizer_type));
  const int time_key =
      type == Result_type::stop_depart ? m_stop_depart_time_key : m_stop_arrive_time_key;
  result->local_arrive_time = stop_value_(data, time_key, stop, Common::Date_time());
  result->set_extra(Extra::stop_info, stop_info_of(type));
  return result;
}

Depart_recognizer::Depart_recognizer(std::uint32_t id, std::string fact_name,
                                     double toward_threshold)
    : Maneuver_recognizer(id, Recognizer_type::depart), m_fact_name(std::move(fact_name)),
      m_toward_threshold(toward_threshold)
{
}

bool Depart_recognizer::start(const Recognition_data& data)
{
  m_fact_key =
      m_fact_name.empty() ? Recognition_data::s_invalid_key_index : data.find_key(m_fact_name);
  m_element_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  return Maneuver_recognizer::start(data);
}

bool Depart_recognizer::recognize_at(int record, const Recognition_data& data, Result_list& results)
{
  if (m_run)
    m_next_record = next_first_edge_(record + 1);
  const std::int64_t element = element_of_(record, data);
  // The element of the record before is the one read at the last call
  // when that was the record before.
  const bool follows = m_element_record == record - 1;
  const std::int64_t element_before = m_element;
  m_element_record = record;
  m_element = element;
  if (element < 0)
    return false;
  // Only the first edge of the route part departs, with the stops of
  // record 0 (a later record's own stops are never read).
  if (record > 0 && (follows ? element_before : element_of_(record - 1, data)) >= 0)
    return false;
  const std::vector<std::int32_t> stops = stops_on_(data, 0);
  // Without a stop on record 0 there is no stop to depart from, and no
  // way to tell a start from a continuation.
  if (stops.empty())
    return false;
  if (stops.size() == 2 && get_position_difference_(record, data) == 0.0)
    return false;
  Result_type type = Result_type::depart_start;
  if (stops.front() != 0 && edge_value_(data, s_cumulative_length_key, record, 0.0) > 0.0)
    type = Result_type::depart_continue;
  auto result = make_result_(type, Position(record, Position::s_feature_begin),
                             Position(record, Position::s_feature_begin));
  using Department = Recognition_result::Department_type;
  result->set_extra(Extra::department_type,
                    static_cast<int>(type == Result_type::depart_start ? Department::start
                                                                       : Department::continuation));
  result->set_extra(Extra::road_record, record);
  result->maneuver_type = Route_result::Direction_maneuver_type::straight;
  fill_common_properties_(record, data, *result);
  add_connection_road_(record, data, *result);
  results.push_back(std::move(result));
  return true;
}

int Depart_recognizer::next_first_edge_(int record) const
{
  // A departure needs an edge after a record that is none (or the
  // first record).
  std::int64_t before = record > 0 ? m_run->element(record - 1) : -1;
  for (; record < m_records_count; ++record) {
    const std::int64_t element = m_run->element(record);
    if (element >= 0 && before < 0)
      return record;
    before = element;
  }
  return m_records_count;
}

void Depart_recognizer::add_connection_road_(int record, const Recognition_data& data,
                                             Recognition_result& result) const
{
  if (m_fact_key == Recognition_data::s_invalid_key_index)
    return;
  double length = 0.0;
  for (int j = record; j < m_records_count - 1;) {
    length += edge_value_(data, s_length_key, j, 0.0);
    const bool junction = fact_holds_(data, m_fact_key, j, j + 1);
    ++j;
    if (junction) {
      // The road after the first junction names where the traveller
      // heads, when it is near enough.
      if (length <= m_toward_threshold)
        result.set_extra(Extra::junction_record, j);
      return;
    }
  }
}

Sequence_recognizer::Sequence_recognizer(std::uint32_t id, Recognition_data::Road_class road_class)
    : Maneuver_recognizer(id, Recognizer_type::sequence), m_road_class(road_class)
{
}

bool Sequence_recognizer::start(const Recognition_data& data)
{
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  if (m_road_class_key == Recognition_data::s_invalid_key_index)
    return false;
  return Maneuver_recognizer::start(data);
}

bool Sequence_recognizer::recognize_at(int record, const Recognition_data& data,
                                       Result_list& results)
{
  // The class first: on most records it is another one, and the run (if
  // any) ends there whether the record is an edge or not.
  const int road_class = road_class_of_(data, m_road_class_key, record);
  if (road_class != static_cast<int>(m_road_class)) {
    if (m_open_result)
      reset_result_();
    skip_to_class_(record + 1);
    return false;
  }
  // A run, once begun, continues across records that are not edges.
  if (!m_open_result && !check_valid_edge_(record, data)) {
    skip_to_class_(record + 1);
    return false;
  }
  if (m_open_result) {
    m_open_result->to = Position(record, Position::s_feature_end);
    return true;
  }
  open_result_(record, data, results);
  return true;
}

void Sequence_recognizer::skip_to_class_(int record)
{
  // Without an open run, nothing happens until a record of the class.
  if (!m_run || m_road_class_key != m_run->road_class_key())
    return;
  const int road_class = static_cast<int>(m_road_class);
  while (record < m_records_count && m_run->road_class(record) != road_class)
    ++record;
  m_next_record = record;
}

void Sequence_recognizer::open_result_(int record, const Recognition_data& data,
                                       Result_list& results)
{
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(record, Position::s_feature_end));
  fill_common_properties_(record, data, *result);
  m_open_result = result.get();
  results.push_back(std::move(result));
}

void Sequence_recognizer::reset_result_()
{
  if (!m_open_result)
    return;
  const int end = m_open_result->to.record_index;
  m_open_result->set_extra(Extra::sequence_end_record, end);
  m_open_result->set_extra(Extra::road_record, end + 1 < m_records_count ? end + 1 : end);
  m_open_result = nullptr;
}

void Sequence_recognizer::stop()
{
  reset_result_();
  Maneuver_recognizer::stop();
}

Rule_based_recognizer::Rule_based_recognizer(std::uint32_t id, const std::string& rule,
                                             const Recognition_data::Evaluators& evaluators,
                                             Result_type result_type)
    : Maneuver_recognizer(id, Recognizer_type::rule_based), m_rule_valid(false),
      m_result_type(result_type)
{
  m_rule_valid = m_rule.create(rule, evaluators);
}

bool Rule_based_recognizer::start(const Recognition_data& data)
{
  return m_rule_valid && Maneuver_recognizer::start(data);
}

bool Rule_based_recognizer::recognize_at(int record, const Recognition_data& data,
                                         Result_list& results)
{
  const auto holds = [this, &data](int r) {
    return r > 0 && check_valid_edge_(r - 1, data) &&
           m_rule.evaluate(Directions_rule::Context(r - 1, r));
  };
  const bool found = found_at_(record, holds);
  if (found)
    add_result_(record, data, results);
  look_ahead_(record, holds);
  return found;
}

void Rule_based_recognizer::add_result_(int record, const Recognition_data& data,
                                        Result_list& results) const
{
  auto result = make_result_(m_result_type, Position(record, Position::s_feature_begin),
                             Position(record, Position::s_feature_begin));
  fill_common_properties_(record, data, *result);
  result->set_extra(Extra::junction_record, record);
  result->set_extra(Extra::road_record, record);
  results.push_back(std::move(result));
}

} // namespace Trevan
} // namespace Wexo_ostrel
