// The recognizer protocol's base behaviour and the helpers shared by every
// recognizer: angle normalisation, the checked reads of the data's
// evaluators and the properties every result carries.
#include "maneuver_recognizer.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

constexpr double s_circle_degrees = 360.0;

} // namespace

Maneuver_recognizer::Maneuver_recognizer(std::uint32_t id, Recognizer_type type)
    : m_id(id), m_recognizer_type(type)
{
}

Maneuver_recognizer::~Maneuver_recognizer() = default;

bool Maneuver_recognizer::start(const Recognition_data& data)
{
  std::int32_t count = 0;
  data.get_evaluator(s_records_count_key).get_table_info(count);
  m_records_count = count;
  m_turn_angle_key = data.find_key(Recognition_data::s_turn_angle_evaluator);
  m_from_azimuth_key = data.find_key(Recognition_data::s_from_azimuth_evaluator);
  m_eta_key = data.find_key(Recognition_data::s_ETA_evaluator);
  // A start of its own reads the data itself.
  m_run = nullptr;
  m_next_record = 0;
  m_found_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  m_started = true;
  return true;
}

bool Maneuver_recognizer::recognize_at(int, const Recognition_data&, Result_list&)
{
  return false;
}

void Maneuver_recognizer::stop()
{
  m_records_count = 0;
  m_run = nullptr;
  m_next_record = 0;
  m_found_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  m_started = false;
}

double Maneuver_recognizer::normalize_far_angle_(double degrees)
{
  // fmod rather than repeated steps of 360: an infinite angle must not
  // loop, it becomes NaN. An angle in range (the header's inline part
  // takes nearly all of them) skips it, as fmod would return its argument
  // exactly.
  double angle = degrees + s_circle_degrees / 2;
  if (!(angle >= 0.0 && angle < s_circle_degrees))
    angle = std::fmod(angle, s_circle_degrees);
  if (angle < 0.0)
    angle += s_circle_degrees;
  angle -= s_circle_degrees / 2;
  // Adding 360 to a tiny negative remainder may round up to 360.
  return angle >= s_circle_degrees / 2 ? angle - s_circle_degrees : angle;
}

double Maneuver_recognizer::normalize_angle_360_(double degrees)
{
  double angle = degrees;
  if (!(angle >= 0.0 && angle < s_circle_degrees))
    angle = std::fmod(angle, s_circle_degrees);
  if (angle < 0.0)
    angle += s_circle_degrees;
  return angle >= s_circle_degrees ? angle - s_circle_degrees : angle;
}

bool Maneuver_recognizer::all_found_(std::initializer_list<int> keys)
{
  return std::find(keys.begin(), keys.end(), Recognition_data::s_invalid_key_index) == keys.end();
}

bool Maneuver_recognizer::fact_holds_(const Recognition_data& data, int key, int from_record,
                                      int to_record)
{
  const auto* evaluator = evaluator_(data, key);
  return evaluator && evaluator->get_fact(from_record, to_record);
}

std::vector<std::int32_t> Maneuver_recognizer::stops_on_(const Recognition_data& data, int record)
{
  return edge_value_(data, s_stops_key, record, std::vector<std::int32_t>());
}

void Maneuver_recognizer::fill_common_properties_(int record, const Recognition_data& data,
                                                  Recognition_result& result) const
{
  result.turn_angle = get_turn_angle_(record, data);
  result.depart_bearing_angle = get_depart_bearing_angle_(record, data);
  result.local_arrive_time = get_local_arrive_time_(record, data);
  result.set_extra(Recognition_result::Extra_data_type::recognizer_type,
                   static_cast<int>(m_recognizer_type));
}

} // namespace Trevan
} // namespace Wexo_ostrel
