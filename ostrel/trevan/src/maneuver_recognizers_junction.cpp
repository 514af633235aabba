// The recognizers that look at the shape of junctions: forks, two turns
// in quick succession, and the turning arcs of indoor and campus networks.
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

// A fork's chosen road turns at most this much; its other branches lie
// within the window on either side of it.
constexpr double s_fork_max_turn = 60.0;
constexpr double s_fork_window = 45.0;
// The FORK_SIDE evaluator's answer for a junction that is no fork.
constexpr int s_no_fork_side = 4;

} // namespace

Fork_recognizer::Fork_recognizer(std::uint32_t id, std::string fact_name)
    : Maneuver_recognizer(id, Recognizer_type::fork), m_fact_name(std::move(fact_name))
{
}

bool Fork_recognizer::start(const Recognition_data& data)
{
  m_fork_side_key = data.find_key(Recognition_data::s_fork_side_evaluator);
  m_fact_key = data.find_key(m_fact_name);
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_adjacencies_key = data.find_key(Recognition_data::s_adjacencies_evaluator);
  m_signpost_key = data.find_key(Recognition_data::s_signpost_evaluator);
  m_name_keys = data.get_road_name_indexes();
  // The signpost key is not required: get_signpost_id_ names -1 as its fallback, which the count
  // reads as no signpost. The name list must not be empty, as check_names_equal_ takes its first
  // key.
  if (!all_found_({m_fork_side_key, m_fact_key,
                   data.find_key(Recognition_data::s_turn_angle_evaluator), m_road_class_key,
                   m_adjacencies_key}) ||
      m_name_keys.empty())
    return false;
  return Maneuver_recognizer::start(data);
}

bool Fork_recognizer::recognize_at(int record, const Recognition_data& data, Result_list& results)
{
  const auto holds = [this, &data](int r) {
    // The order matters beyond cost: the first test turns record 0 away, and the count then reads
    // record - 1.
    return check_pre_requirements_(r, data) && fork_side_(r, data) != s_no_fork_side &&
           get_fork_roads_count_(r, data) > 1;
  };
  const bool found = found_at_(record, holds);
  if (found)
    add_result_(record, data, results);
  look_ahead_(record, holds);
  return found;
}

int Fork_recognizer::fork_side_(int record, const Recognition_data& data) const
{
  // A record without an answer counts as no fork.
  return edge_value_(data, m_fork_side_key, record, std::int32_t{s_no_fork_side});
}

void Fork_recognizer::add_result_(int record, const Recognition_data& data,
                                  Result_list& results) const
{
  const int side = fork_side_(record, data);
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(record, Position::s_feature_begin));
  fill_common_properties_(record, data, *result);
  result->set_extra(Extra::road_record, record);
  result->set_extra(Extra::fork_side, side);
  results.push_back(std::move(result));
}

bool Fork_recognizer::check_pre_requirements_(int record, const Recognition_data& data) const
{
  if (record == 0)
    return false;
  // The fact, asking the junction evaluators, last.
  const double angle = normalize_angle_(get_turn_angle_(record, data));
  // Both limits belong to the range, so a turn of exactly 60 passes. Keeping the angle within it
  // also holds the window of get_fork_roads_count_ between -105 and 105, where the comparison
  // needs no wrap at 180.
  return angle >= -s_fork_max_turn && angle <= s_fork_max_turn &&
         road_class_of_(data, m_road_class_key, record) != 0 &&
         check_valid_edge_(record - 1, data) && fact_holds_(data, m_fact_key, record - 1, record);
}

int Fork_recognizer::get_signpost_id_(int record, const Recognition_data& data) const
{
  return edge_value_(data, m_signpost_key, record, std::int32_t{-1});
}

int Fork_recognizer::get_fork_roads_count_(int record, const Recognition_data& data) const
{
  const int before = record - 1;
  // Branches are compared with the class of the road travelled before the junction, not of the one
  // chosen.
  const int road_class = road_class_of_(data, m_road_class_key, before);
  const double angle = normalize_angle_(get_turn_angle_(record, data));
  const int signpost = get_signpost_id_(record, data);
  const std::vector<std::int32_t> adjacencies =
      edge_value_(data, m_adjacencies_key, before, std::vector<std::int32_t>());
  int count = 0;
  int same = 0;
  std::vector<double> seen;
  for (const int adjacent : adjacencies) {
    const int adjacent_class =
        adjacent_value_(data, m_road_class_key, before, adjacent, std::int32_t{0});
    const double turn = adjacent_value_(data, m_turn_angle_key, before, adjacent, 0.0);
    // Roads leaving at exactly the same turn count once; the raw values are compared, before
    // normalizing.
    if (adjacent_class != road_class || std::find(seen.begin(), seen.end(), turn) != seen.end())
      continue;
    const double adjacent_angle = normalize_angle_(turn);
    // The limits themselves are outside: with the chosen road at 10, a branch counts between -35
    // and 55, but not at 55.
    if (adjacent_angle <= angle - s_fork_window || adjacent_angle >= angle + s_fork_window)
      continue;
    ++count;
    seen.push_back(turn);
    // On a highway without a signpost, branches carrying the road's own
    // name are the road going on, not a fork.
    if (signpost < 0 && adjacent_class == static_cast<int>(Road_class::highway) &&
        check_names_equal_(before, adjacent, data))
      ++same;
  }
  // The names matter only if all counted branches share them: two of two give 0 and no fork, while
  // two of three still give 3.
  return count == same ? 0 : count;
}

bool Fork_recognizer::check_names_equal_(int record, int adjacent,
                                         const Recognition_data& data) const
{
  // record is the road before the junction, so the road taken is record + 1. Only its first name
  // is used, but it may match any name of the branch; two empty names also count as equal.
  const std::string taken = edge_value_(data, m_name_keys.front(), record + 1, std::string());
  for (const int key : m_name_keys)
    if (adjacent_value_(data, key, record, adjacent, std::string()) == taken)
      return true;
  return false;
}

Double_turn_recognizer::Double_turn_recognizer(std::uint32_t id, double distance_threshold,
                                               std::string origin, const std::string& rule,
                                               const Recognition_data::Evaluators& evaluators)
    : Maneuver_recognizer(id, Recognizer_type::double_turn),
      m_distance_threshold(distance_threshold), m_origin(std::move(origin)), m_rule_valid(false)
{
  // create works on m_rule, so it runs in the body, once the members are built. Its result is
  // kept, and a rule that fails to compile makes start refuse.
  m_rule_valid = m_rule.create(rule, evaluators);
}

bool Double_turn_recognizer::start(const Recognition_data& data)
{
  return m_rule_valid && Maneuver_recognizer::start(data);
}

bool Double_turn_recognizer::recognize_at(int record, const Recognition_data& data,
                                          Result_list& results)
{
  // The cheap tests first: the rule asks the junction evaluators twice.
  const auto* lengths = evaluator_(data, s_length_key);
  const auto holds = [this, &data, lengths](int r) {
    // The rule needs a record on either side of r: in a route part of 5 records only 1 to 3
    // qualify.
    if (r <= 0 || r >= m_records_count - 1)
      return false;
    // Record r is the link between the two turns. A length equal to the threshold still passes,
    // and with no length evaluator the zero is what gets compared.
    double length = 0.0;
    if (lengths)
      lengths->get_edge_info(r, length);
    // The first evaluation is the turn from r - 1 onto r, the second the turn from r onto r + 1.
    // Three quick turns can thus hold at two neighbouring records.
    return !(length > m_distance_threshold) && check_valid_edge_(r - 1, data) &&
           check_valid_edge_(r, data) && m_rule.evaluate(Directions_rule::Context(r - 1, r)) &&
           m_rule.evaluate(Directions_rule::Context(r, r + 1));
  };
  const bool found = found_at_(record, holds);
  if (found)
    add_result_(record, data, results);
  look_ahead_(record, holds);
  return found;
}

void Double_turn_recognizer::add_result_(int record, const Recognition_data& data,
                                         Result_list& results) const
{
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(record + 1, Position::s_feature_begin));
  fill_common_properties_(record, data, *result);
  const double second = get_turn_angle_(record + 1, data);
  // The first turn is read from the result, where fill_common_properties_ puts it, so that call
  // has to come before.
  result->maneuver_type = get_maneuver_type_(result->turn_angle, second);
  result->set_extra(Extra::second_turn_angle, second);
  result->set_extra(Extra::junction_record, record);
  result->set_extra(Extra::second_turn_record, record + 1);
  // road_record names the road after the second turn, while junction_record keeps the place of the
  // first.
  result->set_extra(Extra::road_record, record + 1);
  results.push_back(std::move(result));
}

Maneuver_type Double_turn_recognizer::get_maneuver_type_(double first, double second)
{
  first = normalize_angle_(first);
  second = normalize_angle_(second);
  // Negative is left and positive right. A first turn of exactly 0 gives unknown, while a second
  // of 0 falls to the right: -80 then 0 is turn_left_right.
  if (first < 0.0)
    return second < 0.0 ? Maneuver_type::turn_left_left : Maneuver_type::turn_left_right;
  if (first > 0.0)
    return second < 0.0 ? Maneuver_type::turn_right_left : Maneuver_type::turn_right_right;
  return Maneuver_type::unknown;
}

Turning_arc_recognizer::Turning_arc_recognizer(std::uint32_t id)
    : Maneuver_recognizer(id, Recognizer_type::turning_arc)
{
}

bool Turning_arc_recognizer::start(const Recognition_data& data)
{
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_curve_angle_key = data.find_key(Recognition_data::s_curve_angle_evaluator);
  m_from_position_key = data.find_key(Recognition_data::s_from_position_evaluator);
  if (!all_found_({m_road_class_key, m_curve_angle_key, m_from_position_key}))
    return false;
  return Maneuver_recognizer::start(data);
}

// The fallback of -1 for the position keeps a record without an answer from passing as a start,
// which a fallback of 0 would do.
bool Turning_arc_recognizer::recognize_at(int record, const Recognition_data& data,
                                          Result_list& results)
{
  // An arc split over several records is reported at its feature's start.
  if (road_class_of_(data, m_road_class_key, record) != static_cast<int>(Road_class::turning_arc) ||
      edge_value_(data, m_from_position_key, record, -1.0) != 0.0)
    return false;
  results.push_back(create_result_(record, data));
  return true;
}

std::unique_ptr<Recognition_result>
Turning_arc_recognizer::create_result_(int record, const Recognition_data& data) const
{
  const bool has_next = record + 1 < m_records_count;
  // Normally the maneuver ends where the next record begins. An arc at the end of the part has
  // none, so both positions fall on its own start and no destination is set.
  const int end = has_next ? record + 1 : record;
  auto result = make_result_(Result_type::maneuver, Position(record, Position::s_feature_begin),
                             Position(end, Position::s_feature_begin));
  // The turn is the bend of the arc itself, not the angle at a junction.
  result->turn_angle = edge_value_(data, m_curve_angle_key, record, 0.0);
  result->depart_bearing_angle = get_depart_bearing_angle_(record, data);
  result->local_arrive_time = get_local_arrive_time_(record, data);
  result->set_extra(Extra::recognizer_type, static_cast<int>(m_recognizer_type));
  result->set_extra(Extra::turning_arc, 1);
  if (has_next)
    result->set_extra(Extra::destination_record, end);
  // On the last record this is the arc itself.
  result->set_extra(Extra::road_record, end);
  return result;
}

} // namespace Trevan
} // namespace Wexo_ostrel
