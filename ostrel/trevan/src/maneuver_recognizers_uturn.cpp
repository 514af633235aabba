// The u-turn recognizer: a reversal at one junction (by the azimuths), a
// turn-around over a few short connections, through a ramp or a full
// circle of a roundabout (by the accumulated angle), or a turn made on the
// first road of a parallel pair.
#include "maneuver_recognizers.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {

using Position = Recognition_result::Position;
using Result_type = Recognition_result::Result_type;
using Extra = Recognition_result::Extra_data_type;
using Road_class = Recognition_data::Road_class;

namespace {

// A turned angle in this window is a turn back.
constexpr double s_uturn_low = 150.0;
constexpr double s_uturn_high = 210.0;
// Two bearings this close to opposite are a reversal or parallel roads.
constexpr double s_opposite_tolerance = 5.0;
// The turn-around looks at most this many records past the junction.
constexpr int s_max_turn_records = 3;

double distance_from_opposite(double from, double to)
{
  return std::fabs(180.0 - std::fabs(from - to));
}

} // namespace

bool UTurn_recognizer::Angle_calculator::init(const Recognition_data& data)
{
  m_turn_angle_key = data.find_key(Recognition_data::s_turn_angle_evaluator);
  m_curve_angle_key = data.find_key(Recognition_data::s_curve_angle_evaluator);
  m_recognition_data = &data;
  m_angle = 0.0;
  return m_turn_angle_key != Recognition_data::s_invalid_key_index &&
         m_curve_angle_key != Recognition_data::s_invalid_key_index;
}

void UTurn_recognizer::Angle_calculator::add_road(int record)
{
  const Recognition_data& data = *m_recognition_data;
  m_angle = normalize_angle_360_(m_angle + edge_value_(data, m_turn_angle_key, record, 0.0));
  m_angle = normalize_angle_360_(m_angle + edge_value_(data, m_curve_angle_key, record, 0.0));
}

UTurn_recognizer::UTurn_recognizer(std::uint32_t id, double connection_threshold,
                                   double roundabout_threshold, std::string fact_name)
    : Maneuver_recognizer(id, Recognizer_type::uturn), m_connection_threshold(connection_threshold),
      m_roundabout_threshold(roundabout_threshold), m_fact_name(std::move(fact_name))
{
}

bool UTurn_recognizer::start(const Recognition_data& data)
{
  m_fact_key = data.find_key(m_fact_name);
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_adjacencies_key = data.find_key(Recognition_data::s_adjacencies_evaluator);
  m_base_name_key = data.find_key(Recognition_data::s_base_name_evaluator);
  m_from_valency_key = data.find_key(Recognition_data::s_from_valency_evaluator);
  m_curve_angle_key = data.find_key(Recognition_data::s_curve_angle_evaluator);
  m_to_azimuth_key = data.find_key(Recognition_data::s_to_azimuth_evaluator);
  m_oneway_key = data.find_key(Recognition_data::s_one_way_evaluator);
  const int from_azimuth_key = data.find_key(Recognition_data::s_from_azimuth_evaluator);
  m_in_uturn = false;
  m_last_from = Position();
  m_last_to = Position();
  const bool angles = m_angle_calculator.init(data);
  if (!angles || !all_found_({m_fact_key, m_road_class_key, m_adjacencies_key, m_base_name_key,
                              m_from_valency_key, m_curve_angle_key, from_azimuth_key,
                              m_to_azimuth_key, m_oneway_key}))
    return false;
  return Maneuver_recognizer::start(data);
}

bool UTurn_recognizer::recognize_at(int record, const Recognition_data& data, Result_list& results)
{
  m_data = &data;
  const bool found = recognize_(record);
  if (found)
    add_result_(record, data, results);
  if (m_run)
    m_next_record = next_may_turn_back_(std::max(record + 1, 1));
  m_data = nullptr;
  return found;
}

int UTurn_recognizer::next_may_turn_back_(int record) const
{
  // may_turn_back_ over the run's values, record by record: the look
  // ahead passes over nearly every record of a part.
  const Recognition_run& run = *m_run;
  const bool shared_classes = m_road_class_key == run.road_class_key();
  for (; record < m_records_count; ++record) {
    if (distance_from_opposite(run.to_azimuth(record - 1), run.from_azimuth(record)) <
        s_opposite_tolerance)
      return record;
    const double angle = run.turn_angle(record);
    if (5.0 <= angle && angle <= 355.0)
      return record;
    const int road_class = shared_classes ? run.road_class(record) : road_class_(record);
    if (road_class == static_cast<int>(Road_class::ramp) ||
        road_class == static_cast<int>(Road_class::roundabout))
      return record;
  }
  return record;
}

void UTurn_recognizer::add_result_(int record, const Recognition_data& data, Result_list& results)
{
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(m_end_record - 1, Position::s_feature_end));
  fill_common_properties_(record, data, *result);
  result->set_extra(Extra::junction_record, record);
  result->maneuver_type = Route_result::Direction_maneuver_type::uturn;
  result->set_extra(Extra::road_record, m_end_record);
  m_last_from = result->from;
  m_last_to = result->to;
  m_in_uturn = true;
  results.push_back(std::move(result));
}

bool UTurn_recognizer::recognize_(int record)
{
  m_total_length = 0.0;
  m_angle_calculator.reset();
  if (record <= 0 || record >= m_records_count)
    return false;
  if (m_in_uturn) {
    // No second u-turn on the records the last one covers.
    if (record <= m_last_to.record_index)
      return false;
    m_in_uturn = false;
    m_last_from = Position();
    m_last_to = Position();
  }
  return may_turn_back_(record) &&
         (recognize_by_azimuths_(record) || recognize_by_turn_angle_(record) ||
          recognize_at_first_road_(record));
}

bool UTurn_recognizer::may_turn_back_(int record) const
{
  // The first test of each way to find a u-turn, from the run's values
  // when there is one: bearings near opposite (at one junction), a turn
  // in [5, 355] (over connections; the first road of a parallel pair
  // needs [45, 315]), or a ramp or roundabout entered. Most records pass
  // none, and the rest of the tests read evaluators.
  if (distance_from_opposite(to_azimuth_(record - 1), get_depart_bearing_angle_(record, *m_data)) <
      s_opposite_tolerance)
    return true;
  const double angle = get_turn_angle_(record, *m_data);
  return (5.0 <= angle && angle <= 355.0) || is_restricted_road_(record);
}

bool UTurn_recognizer::recognize_by_azimuths_(int record)
{
  const double to = to_azimuth_(record - 1);
  const double from = get_depart_bearing_angle_(record, *m_data);
  if (!(distance_from_opposite(to, from) < s_opposite_tolerance) ||
      !compare_names_(record - 1, record))
    return false;
  m_end_record = record;
  return true;
}

bool UTurn_recognizer::recognize_by_turn_angle_(int record)
{
  UTurn_type type = UTurn_type::regular;
  const int count = get_uturn_properties_(record, type);
  m_current_threshold =
      type == UTurn_type::roundabout ? m_roundabout_threshold : m_connection_threshold;
  const int a = record - 1;
  const int b = record;
  const int c = record + count;
  return check_recognition_preconditions_(type, a, b, c) &&
         recognize_by_angle_in_sequence_(type, a, b, c);
}

bool UTurn_recognizer::recognize_at_first_road_(int record)
{
  const int before = record - 1;
  // All must hold; the cheap tests first (the turn angle is the run's,
  // one-way an evaluator's), the names and the junction's valency last.
  if (record >= m_records_count - 1 || !check_turn_in_range_(record, 45.0, 315.0) ||
      !is_oneway_(record) || !are_roads_parallel_(before, record) ||
      !are_road_classes_equal_(before, record) || is_empty_name_(record) ||
      !compare_names_(before, record) || !is_intersection_(record) ||
      !check_road_continues_with_the_same_name_(record))
    return false;
  m_end_record = record;
  return true;
}

int UTurn_recognizer::get_uturn_properties_(int record, UTurn_type& type) const
{
  const int most = std::min(s_max_turn_records, m_records_count - record - 1);
  type = UTurn_type::regular;
  // The class before the fact: only a ramp or roundabout entered here
  // turns around through it, and most records are neither.
  const int road_class = road_class_(record);
  if (road_class != static_cast<int>(Road_class::ramp) &&
      road_class != static_cast<int>(Road_class::roundabout))
    return most;
  if (!fact_holds_(*m_data, m_fact_key, record - 1, record))
    return most;
  type =
      road_class == static_cast<int>(Road_class::ramp) ? UTurn_type::ramp : UTurn_type::roundabout;
  // Up to the record where the class changes back, or the second-to-last
  // record when it never does.
  int j = record;
  while (j < m_records_count - 1 && !fact_holds_(*m_data, m_fact_key, j, j + 1))
    ++j;
  return std::min(j, m_records_count - 2) - record + 1;
}

bool UTurn_recognizer::check_recognition_preconditions_(UTurn_type type, int a, int b, int c) const
{
  if (type != UTurn_type::regular)
    return are_road_classes_equal_(a, c) && (!is_empty_name_(a) || !is_empty_name_(c));
  return check_turn_in_range_(b, 5.0, 355.0) && !is_restricted_road_(b) && is_oneway_(a) &&
         !is_empty_name_(a) && is_intersection_(b);
}

bool UTurn_recognizer::recognize_by_angle_in_sequence_(UTurn_type type, int a, int b, int c)
{
  m_angle_calculator.add_road(b);
  bool result = false;
  while (b < c) {
    m_total_length += get_edge_length_(b);
    ++b;
    m_angle_calculator.add_road(b);
    if (!is_suitable_road_(a, b, type)) {
      result = false;
      break;
    }
    if (is_uturn_recognized_(a, b)) {
      result = true;
      // A ramp or roundabout goes on to its last record.
      if (type == UTurn_type::regular)
        break;
    } else {
      result = false;
    }
  }
  if (result && type == UTurn_type::roundabout)
    result = analyze_pre_and_post_roads_(a, c + 1);
  if (result)
    m_end_record = b;
  return result;
}

bool UTurn_recognizer::analyze_pre_and_post_roads_(int a, int b)
{
  if (b >= m_records_count)
    return false;
  m_angle_calculator.add_road(a);
  m_angle_calculator.add_road(b);
  return is_curve_suitable_for_uturn_(b);
}

double UTurn_recognizer::to_azimuth_(int record) const
{
  return m_run ? m_run->to_azimuth(record) : edge_value_(*m_data, m_to_azimuth_key, record, 0.0);
}

int UTurn_recognizer::road_class_(int record) const
{
  return road_class_of_(*m_data, m_road_class_key, record);
}

bool UTurn_recognizer::is_restricted_road_(int record) const
{
  const int road_class = road_class_(record);
  return road_class == static_cast<int>(Road_class::ramp) ||
         road_class == static_cast<int>(Road_class::roundabout);
}

bool UTurn_recognizer::is_intersection_(int record) const
{
  return edge_value_(*m_data, m_from_valency_key, record, std::int32_t{0}) > 1;
}

bool UTurn_recognizer::is_oneway_(int record) const
{
  return edge_value_(*m_data, m_oneway_key, record, false);
}

std::string UTurn_recognizer::base_name_(int record) const
{
  return edge_value_(*m_data, m_base_name_key, record, std::string());
}

bool UTurn_recognizer::is_empty_name_(int record) const
{
  return base_name_(record).empty();
}

bool UTurn_recognizer::compare_names_(int a, int b) const
{
  return a == b || base_name_(a) == base_name_(b);
}

bool UTurn_recognizer::compare_name_with_adjacent_(int record, int adjacent) const
{
  return base_name_(record) ==
         adjacent_value_(*m_data, m_base_name_key, record, adjacent, std::string());
}

bool UTurn_recognizer::check_road_continues_with_the_same_name_(int record) const
{
  if (!is_intersection_(record + 1))
    return compare_names_(record, record + 1);
  const std::vector<std::int32_t> adjacencies =
      edge_value_(*m_data, m_adjacencies_key, record, std::vector<std::int32_t>());
  return std::any_of(adjacencies.begin(), adjacencies.end(),
                     [&](int adjacent) { return compare_name_with_adjacent_(record, adjacent); });
}

bool UTurn_recognizer::are_road_classes_equal_(int a, int b) const
{
  return road_class_(a) == road_class_(b);
}

bool UTurn_recognizer::are_roads_parallel_(int a, int b) const
{
  const double from = get_depart_bearing_angle_(a, *m_data);
  const double to = to_azimuth_(b);
  return distance_from_opposite(from, to) <= s_opposite_tolerance;
}

double UTurn_recognizer::get_edge_length_(int record) const
{
  return edge_value_(*m_data, s_length_key, record, 0.0);
}

bool UTurn_recognizer::check_turn_in_range_(int record, double low, double high) const
{
  const double angle = get_turn_angle_(record, *m_data);
  return low <= angle && angle <= high;
}

bool UTurn_recognizer::is_curve_suitable_for_uturn_(int record) const
{
  const double angle = normalize_angle_360_(m_angle_calculator.get_angle() -
                                            edge_value_(*m_data, m_curve_angle_key, record, 0.0));
  return s_uturn_low <= angle && angle <= s_uturn_high;
}

bool UTurn_recognizer::is_uturn_recognized_(int a, int b) const
{
  return is_curve_suitable_for_uturn_(b) && compare_names_(a, b);
}

bool UTurn_recognizer::is_suitable_road_(int, int b, UTurn_type type) const
{
  if (type == UTurn_type::regular && is_restricted_road_(b))
    return false;
  if (m_total_length > m_current_threshold)
    return false;
  const double angle = get_turn_angle_(b, *m_data);
  return !(s_uturn_low <= angle && angle <= s_uturn_high);
}

} // namespace Trevan
} // namespace Wexo_ostrel
