// The recognizers of events and of indoor networks: restrictions the route
// begins to violate, time-zone changes, level changes over stairs,
// escalators, elevators and ramps, and door passages.
#include "maneuver_recognizers.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

using Position = Recognition_result::Position;
using Result_type = Recognition_result::Result_type;
using Extra = Recognition_result::Extra_data_type;
using Road_class = Recognition_data::Road_class;
using Maneuver_type = Route_result::Direction_maneuver_type;

namespace {

using Names = std::vector<std::string>;

bool is_elevation_road(int road_class)
{
  // The test is a range over the enum's values, so it holds only while stairs and pedestrian_ramp
  // bound the elevation classes and no other class is put between them.
  return road_class >= static_cast<int>(Road_class::stairs) &&
         road_class <= static_cast<int>(Road_class::pedestrian_ramp);
}

Maneuver_type elevation_maneuver(int road_class)
{
  switch (static_cast<Road_class>(road_class)) {
  case Road_class::stairs:
    return Maneuver_type::stairs;
  case Road_class::escalator:
    return Maneuver_type::escalator;
  case Road_class::elevator:
    return Maneuver_type::elevator;
  default:
    return Maneuver_type::pedestrian_ramp;
  }
}

} // namespace

Restriction_recognizer::Restriction_recognizer(std::uint32_t id)
    : Maneuver_recognizer(id, Recognizer_type::restriction)
{
}

bool Restriction_recognizer::start(const Recognition_data& data)
{
  m_restrictions_key = data.find_key(Recognition_data::s_restrictions);
  if (m_restrictions_key == Recognition_data::s_invalid_key_index)
    return false;
  return Maneuver_recognizer::start(data);
}

bool Restriction_recognizer::recognize_at(int record, const Recognition_data& data,
                                          Result_list& results)
{
  // Most records violate nothing after a record that violated nothing,
  // and then there is nothing to merge: a run passes over them, reading
  // their lists once (a record that gives a name is read again at its
  // call).
  if (m_run && record < m_next_record)
    return false;
  const auto* evaluator = evaluator_(data, m_restrictions_key);
  read_lists_(evaluator, record);
  // merge_ leaves this record's edge names in m_previous_restrictions, which the choice below
  // reads. Say records 4 and 5 violate X and 6 violates nothing: 4 reports X, 5 reports nothing
  // new, and 6 must still be called to empty the list; only then does the scan start, at 7.
  const bool found = merge_(record, data, results);
  // After a stretch violated, the next record ends it or goes on.
  if (m_run)
    m_next_record =
        m_previous_restrictions.empty() ? next_with_names_(evaluator, record + 1) : record + 1;
  return found;
}

// Works on the same three member lists as read_lists_, so it may run only after merge_ is done
// with them. Without an evaluator, or when no later record gives a name, it returns
// m_records_count, and the rest of the run is passed over.
int Restriction_recognizer::next_with_names_(const Recognition_data::Evaluator_base* evaluator,
                                             int record)
{
  if (!evaluator)
    return m_records_count;
  // The lists stay empty while the records give no name, so they are
  // refilled without clearing; the record that gives one is read again
  // whole at its call.
  m_current_restrictions.clear();
  m_junction_restrictions.clear();
  m_turn_restrictions.clear();
  for (; record < m_records_count; ++record) {
    evaluator->get_edge_info(record, m_current_restrictions);
    if (!m_current_restrictions.empty())
      break;
    // The junction where a record is entered is the end of the record before it, so the first
    // record has none to ask.
    if (record > 0) {
      evaluator->get_to_junction_info(record - 1, m_junction_restrictions);
      if (!m_junction_restrictions.empty())
        break;
    }
    evaluator->get_turn_info(record, m_turn_restrictions);
    if (!m_turn_restrictions.empty())
      break;
  }
  return record;
}

void Restriction_recognizer::read_lists_(const Recognition_data::Evaluator_base* evaluator,
                                         int record)
{
  m_current_restrictions.clear();
  m_junction_restrictions.clear();
  m_turn_restrictions.clear();
  if (!evaluator)
    return;
  evaluator->get_edge_info(record, m_current_restrictions);
  if (record > 0)
    evaluator->get_to_junction_info(record - 1, m_junction_restrictions);
  evaluator->get_turn_info(record, m_turn_restrictions);
}

bool Restriction_recognizer::merge_(int record, const Recognition_data& data, Result_list& results)
{
  Names& current = m_current_restrictions;
  const Names& junction = m_junction_restrictions;
  const Names& turn = m_turn_restrictions;
  // The previous list is part of the test because a record that violates nothing after a violated
  // stretch has to reach the swap below, which ends the stretch. Otherwise the same name starting
  // again later would not be reported.
  if (current.empty() && m_previous_restrictions.empty() && junction.empty() && turn.empty())
    return false;
  Names& names = m_new_restrictions;
  names.clear();
  // An edge restriction is reported on the first record of each stretch
  // on which it is violated.
  for (const std::string& name : current)
    if (std::find(m_previous_restrictions.begin(), m_previous_restrictions.end(), name) ==
        m_previous_restrictions.end())
      names.push_back(name);
  // Swapped only after the comparison, which would otherwise set the list against itself and find
  // nothing new. The old list's storage goes to current and is cleared at the next read.
  m_previous_restrictions.swap(current);
  // Junction and turn names are not compared with the previous record, so each record that gives
  // one reports it. With A before, A and B on the edge and B at the junction, names becomes B, B
  // and add_results_ makes one result of it.
  names.insert(names.end(), junction.begin(), junction.end());
  names.insert(names.end(), turn.begin(), turn.end());
  if (names.empty())
    return false;
  add_results_(record, data, results);
  return true;
}

void Restriction_recognizer::add_results_(int record, const Recognition_data& data,
                                          Result_list& results)
{
  Names& names = m_new_restrictions;
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::string& name : names) {
    auto result = make_result_(Result_type::event, Position(record, Position::s_feature_begin),
                               Position(record, Position::s_feature_begin));
    fill_common_properties_(record, data, *result);
    result->set_extra(Extra::road_record, record);
    // The name is moved out of m_new_restrictions, so the list must not be read after this; merge_
    // clears it before filling it again.
    result->set_extra(Extra::restriction_name, std::move(name));
    results.push_back(std::move(result));
  }
}

void Restriction_recognizer::stop()
{
  m_restrictions_key = Recognition_data::s_invalid_key_index;
  // start does not clear this list. Names left from a stretch still open at the end would count as
  // already reported at the first record after the next start.
  m_previous_restrictions.clear();
  Maneuver_recognizer::stop();
}

Time_zone_recognizer::Time_zone_recognizer(std::uint32_t id)
    : Maneuver_recognizer(id, Recognizer_type::time_zone)
{
}

bool Time_zone_recognizer::start(const Recognition_data& data)
{
  m_utc_shift_key = data.find_key(Recognition_data::s_UTC_shift_evaluator);
  if (m_utc_shift_key == Recognition_data::s_invalid_key_index)
    return false;
  return Maneuver_recognizer::start(data);
}

bool Time_zone_recognizer::recognize_at(int record, const Recognition_data& data,
                                        Result_list& results)
{
  const auto* shifts = evaluator_(data, m_utc_shift_key);
  // The shift starts at zero, so a record holds only if the evaluator writes another value; with
  // no evaluator none does. found_at_ and look_ahead_ get the same test, so both judge a record
  // alike.
  const auto holds = [shifts](int r) {
    std::int32_t shift = 0;
    if (shifts)
      shifts->get_edge_info(r, shift);
    return shift != 0;
  };
  const bool found = found_at_(record, holds);
  if (found)
    add_result_(record, data, results);
  look_ahead_(record, holds);
  return found;
}

void Time_zone_recognizer::add_result_(int record, const Recognition_data& data,
                                       Result_list& results) const
{
  auto result = make_result_(Result_type::event, Position(record, Position::s_feature_begin),
                             Position(record, Position::s_feature_begin));
  fill_common_properties_(record, data, *result);
  result->set_extra(Extra::road_record, record);
  results.push_back(std::move(result));
}

Elevation_recognizer::Elevation_recognizer(std::uint32_t id)
    : Maneuver_recognizer(id, Recognizer_type::elevation)
{
}

bool Elevation_recognizer::start(const Recognition_data& data)
{
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_delta_z_key = data.find_key(Recognition_data::s_delta_z_evaluator);
  m_to_azimuth_key = data.find_key(Recognition_data::s_to_azimuth_evaluator);
  if (!all_found_({m_road_class_key, m_delta_z_key, m_to_azimuth_key,
                   data.find_key(Recognition_data::s_from_azimuth_evaluator)}))
    return false;
  // Record numbers of an earlier route part mean nothing in this one; a kept number would make
  // recognize_at skip the first records up to it.
  m_last_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  return Maneuver_recognizer::start(data);
}

bool Elevation_recognizer::recognize_at(int record, const Recognition_data& data,
                                        Result_list& results)
{
  const int none = Recognition_data::Evaluator_base::s_invalid_record_index;
  // The record belongs to the run reported last.
  if (m_last_record != none && m_last_record >= record)
    return false;
  int last = none;
  int road_class = 0;
  const bool found = get_elevation_roads_sequence_(record, data, last, road_class);
  if (found)
    results.push_back(create_recognition_result_(record, last, road_class, data));
  // With stairs on records 5 to 7, the call at 5 reports them and stores 7, the calls at 6 and 7
  // return at once, and 8 is examined again. If an arc at 4 leads onto them, the report moves to 4
  // with the same end.
  m_last_record = found ? last : none;
  return found;
}

// last and road_class are written only when a sequence is found. Only one arc is passed over: of
// two arcs in a row the first finds nothing and the second opens the sequence.
bool Elevation_recognizer::get_elevation_roads_sequence_(int record, const Recognition_data& data,
                                                         int& last, int& road_class) const
{
  const auto class_of = [&](int r) { return road_class_of_(data, m_road_class_key, r); };
  // A turning arc may lead onto the stairs or lift.
  int j = record;
  if (class_of(j) == static_cast<int>(Road_class::turning_arc))
    ++j;
  if (j >= m_records_count)
    return false;
  bool found = false;
  int previous = 0;
  for (int current = class_of(j); is_elevation_road(current); current = class_of(j)) {
    // Zero means that no class has been read yet. A change of class ends the sequence: for stairs,
    // stairs, escalator, last is the second record, and the escalator is found by a later call.
    if (previous != 0 && current != previous)
      break;
    found = true;
    last = j;
    road_class = current;
    previous = current;
    if (++j >= m_records_count)
      break;
  }
  return found;
}

std::unique_ptr<Recognition_result>
Elevation_recognizer::create_recognition_result_(int record, int last, int road_class,
                                                 const Recognition_data& data) const
{
  double rise = 0.0;
  for (int r = record; r <= last; ++r)
    rise += edge_value_(data, m_delta_z_key, r, 0.0);
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(last, Position::s_feature_begin));
  const int arc =
      road_class_of_(data, m_road_class_key, record) == static_cast<int>(Road_class::turning_arc)
          ? 1
          : 0;
  // An elevator reached straight has no turn to speak of.
  if (record > 0 && record + arc < m_records_count &&
      (arc == 1 || road_class != static_cast<int>(Road_class::elevator))) {
    // The turn runs from the heading at the end of the record before to the bearing of the first
    // elevation road, past the arc if there is one: arriving at 90 and leaving at 180 gives 90.
    // The first record has nothing before it, so neither angle is set there.
    result->turn_angle = normalize_angle_360_(get_depart_bearing_angle_(record + arc, data) -
                                              edge_value_(data, m_to_azimuth_key, record - 1, 0.0));
    result->depart_bearing_angle = get_depart_bearing_angle_(record, data);
  }
  result->set_extra(Extra::recognizer_type, static_cast<int>(m_recognizer_type));
  result->set_extra(Extra::road_record, record);
  result->set_extra(Extra::road_class, road_class);
  result->set_extra(Extra::destination_record, last);
  result->set_extra(Extra::elevation, 1);
  using Course = Recognition_result::Elevation_course;
  // Only the net change over the whole sequence counts: a rise of 3 and one of -3 cancel, and the
  // result carries no course at all.
  if (rise != 0.0)
    result->set_extra(Extra::elevation_course,
                      static_cast<int>(rise > 0.0 ? Course::up : Course::down));
  result->maneuver_type = elevation_maneuver(road_class);
  return result;
}

Door_transition_recognizer::Door_transition_recognizer(std::uint32_t id, std::string attribute_name)
    : Maneuver_recognizer(id, Recognizer_type::door_transition),
      m_attribute_name(std::move(attribute_name))
{
}

bool Door_transition_recognizer::start(const Recognition_data& data)
{
  m_name_keys = data.get_road_name_indexes();
  // recognize_at takes the first key without a test, so an empty list has to end here.
  if (m_name_keys.empty())
    return false;
  // The attribute is optional: without it the recognizer still runs, and each door is reported as
  // a plain pass.
  m_attribute_key = m_attribute_name.empty() ? Recognition_data::s_invalid_key_index
                                             : data.find_key(m_attribute_name);
  return Maneuver_recognizer::start(data);
}

bool Door_transition_recognizer::recognize_at(int record, const Recognition_data& data,
                                              Result_list& results)
{
  using Door = Recognition_result::Door_transition_type;
  bool found = false;
  if (record >= 1 &&
      !from_junction_value_(data, m_name_keys.front(), record, std::string()).empty()) {
    Door transition = Door::pass;
    if (m_attribute_key != Recognition_data::s_invalid_key_index &&
        element_of_(record - 1, data) >= 0) {
      // Only the presence of a name is compared, not the name itself: from no name to Hall is
      // enter, from Hall to no name is exit, and from Hall to Annex stays pass.
      const bool before = !edge_value_(data, m_attribute_key, record - 1, std::string()).empty();
      const bool after = !edge_value_(data, m_attribute_key, record, std::string()).empty();
      if (!before && after)
        transition = Door::enter;
      else if (before && !after)
        transition = Door::exit;
    }
    auto result = make_door_(record, Position::s_feature_begin, data);
    result->set_extra(Extra::door_transition, static_cast<int>(transition));
    result->set_extra(Extra::road_record, record);
    results.push_back(std::move(result));
    found = true;
  }
  // Other doors are found at the start of a record, so the one at the far end of the last record
  // has no later call to report it. The test is separate from the one above, and one record may
  // give two results.
  if (record == m_records_count - 1 && check_valid_edge_(record, data) &&
      !to_junction_value_(data, m_name_keys.front(), record, std::string()).empty()) {
    auto result = make_door_(record, Position::s_feature_end, data);
    result->set_extra(Extra::door_transition, static_cast<int>(Door::pass));
    result->set_extra(Extra::road_record, record);
    result->set_extra(Extra::last_road_record, record);
    results.push_back(std::move(result));
    found = true;
  }
  return found;
}

std::unique_ptr<Recognition_result>
Door_transition_recognizer::make_door_(int record, double position,
                                       const Recognition_data& data) const
{
  auto result = make_result_(Result_type::door_passage, Position(record, position),
                             Position(record, position));
  result->maneuver_type = Maneuver_type::passage;
  fill_common_properties_(record, data, *result);
  // Set after fill_common_properties_, so that a door reads as straight on whatever that call put
  // in.
  result->turn_angle = 0.0;
  return result;
}

} // namespace Trevan
} // namespace Wexo_ostrel
