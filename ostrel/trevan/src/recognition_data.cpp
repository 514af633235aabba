// The evaluator base's refusals, the key index of one generation's
// evaluators, and stepping to a route's next edge record.
#include "recognition_data.h"

#include "traversal_result.h"

#include "common/date_time.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

// Marked noreturn so that getters with a return value, such as get_fact, may end in this call
// without a return statement. The throw comes before anything is written, so the caller's output
// argument keeps its preset value.
[[noreturn]] void not_implemented()
{
  throw std::runtime_error("The evaluation method is not implemented.");
}

} // namespace

using Base = Recognition_data::Evaluator_base;

// The name given here is the key that the Recognition_data constructor indexes and
// verify_required_keys compares. There is no setter, so an index built from it stays true for the
// evaluator's life.
Base::Evaluator_base(std::string name, Geodatabase::Value_type value_type)
    : m_name(std::move(name)), m_value_type(value_type)
{
}

Base::~Evaluator_base() = default;

void Base::get_table_info(std::int32_t&) const
{
  not_implemented();
}
bool Base::get_fact(std::int32_t, std::int32_t) const
{
  not_implemented();
}

// The static type of the caller's output variable picks the overload, and the overloads don't fall
// back on one another: an evaluator that answers only the 32-bit integer form still throws when
// asked with a 64-bit variable. A derived class that overrides one overload hides the others by
// name in its own scope, yet calls through an Evaluator_base reference still reach them all.
void Base::get_edge_info(std::int32_t, std::int32_t&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, double&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, std::string&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, Common::Date_time&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, std::int64_t&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, bool&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, std::vector<std::int32_t>&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, std::vector<std::string>&) const
{
  not_implemented();
}
void Base::get_edge_info(std::int32_t, std::shared_ptr<Geometry::Polyline>&) const
{
  not_implemented();
}
// Unlike the getters around it, this one must not throw by default: a refusal is an ordinary
// answer here, and the caller goes on to get_edge_info.
bool Base::lend_edge_info(std::int32_t, const Geometry::Polyline*&) const
{
  return false;
}
// True is the cautious default: an evaluator that doesn't override this costs its callers some
// needless questions, whereas a wrong false would make them skip texts that exist.
bool Base::may_name_adjacent_edges() const
{
  return true;
}
bool Base::may_name_junctions() const
{
  return true;
}

void Base::get_adjacent_info(std::int32_t, std::int32_t, std::int32_t&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, std::int64_t&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, double&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, std::string&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, bool&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, std::vector<std::int32_t>&) const
{
  not_implemented();
}
void Base::get_adjacent_info(std::int32_t, std::int32_t, std::shared_ptr<Geometry::Polyline>&) const
{
  not_implemented();
}

// A record starts at the junction the previous record ends at.
namespace {
// The call goes through the base reference to a virtual method, so an evaluator that overrides
// only get_to_junction_info for some type answers get_from_junction_info for that type as well.
// Value picks the matching overload. Asked for the start of record 5, it returns the end of record
// 4. If the to-junction overload isn't overridden either, its refusal comes through unchanged.
template <class Value>
void from_previous(const Base& evaluator, std::int32_t record, Value& value)
{
  // Record 0 has no predecessor. Without this test an override would be asked about record -1. An
  // evaluator that knows the junction before the first record has to override the from-junction
  // getter itself.
  if (record == 0)
    not_implemented();
  evaluator.get_to_junction_info(record - 1, value);
}
} // namespace

void Base::get_from_junction_info(std::int32_t record, std::int32_t& value) const
{
  from_previous(*this, record, value);
}
void Base::get_from_junction_info(std::int32_t record, double& value) const
{
  from_previous(*this, record, value);
}
void Base::get_from_junction_info(std::int32_t record, std::string& value) const
{
  from_previous(*this, record, value);
}
void Base::get_from_junction_info(std::int32_t record, std::vector<std::int32_t>& value) const
{
  from_previous(*this, record, value);
}
void Base::get_from_junction_info(std::int32_t record, std::vector<std::string>& value) const
{
  from_previous(*this, record, value);
}

// Overriding one of these overloads also changes what the inherited from-junction getter of the
// same value type answers, through from_previous.
void Base::get_to_junction_info(std::int32_t, std::int32_t&) const
{
  not_implemented();
}
void Base::get_to_junction_info(std::int32_t, double&) const
{
  not_implemented();
}
void Base::get_to_junction_info(std::int32_t, std::string&) const
{
  not_implemented();
}
void Base::get_to_junction_info(std::int32_t, std::vector<std::int32_t>&) const
{
  not_implemented();
}
void Base::get_to_junction_info(std::int32_t, std::vector<std::string>&) const
{
  not_implemented();
}

void Base::get_turn_info(std::int32_t, double&) const
{
  not_implemented();
}
void Base::get_turn_info(std::int32_t, std::vector<std::int32_t>&) const
{
  not_implemented();
}
void Base::get_turn_info(std::int32_t, std::vector<std::string>&) const
{
  not_implemented();
}

void Base::get_stop_info(std::int32_t, std::int32_t&) const
{
  not_implemented();
}
void Base::get_stop_info(std::int32_t, double&) const
{
  not_implemented();
}
void Base::get_stop_info(std::int32_t, Common::Date_time&) const
{
  not_implemented();
}
void Base::get_stop_info(std::int32_t, std::string&) const
{
  not_implemented();
}

// Keys are matched by exact, case-sensitive comparison, so a changed spelling here breaks every
// lookup that uses the old text. Initialisers of globals in other source files must not read these
// strings, since the order of initialisation between source files is not fixed.
const std::string Recognition_data::s_road_class_evaluator = "ROADGROUP";
const std::string Recognition_data::s_route_part_evaluator = "ROUTE_PART";
const std::string Recognition_data::s_from_azimuth_evaluator = "FROMAZIMUTH";
const std::string Recognition_data::s_to_azimuth_evaluator = "TOAZIMUTH";
const std::string Recognition_data::s_turn_angle_evaluator = "TURNANGLE";
const std::string Recognition_data::s_curve_angle_evaluator = "CURVE_ANGLE";
const std::string Recognition_data::s_signpost_evaluator = "SIGN_ID";
const std::string Recognition_data::s_exit_name_evaluator = "EXIT_NAME";
const std::string Recognition_data::s_branch_evaluator = "BRANCH";
const std::string Recognition_data::s_destination_evaluator = "DESTINATION";
const std::string Recognition_data::s_adjacencies_evaluator = "ADJACENCIES";
const std::string Recognition_data::s_from_valency_evaluator = "FROMVALENCY";
const std::string Recognition_data::s_to_valency_evaluator = "TOVALENCY";
const std::string Recognition_data::s_from_junction_evaluator = "FROM_JUNCTION";
const std::string Recognition_data::s_to_junction_evaluator = "TO_JUNCTION";
const std::string Recognition_data::s_turns_evaluator = "TURNS";
const std::string Recognition_data::s_stops_evaluator = "STOPS";
const std::string Recognition_data::s_begin_stops_position_evaluator = "BEGIN_STOPS_POSITION";
const std::string Recognition_data::s_end_stops_position_evaluator = "END_STOPS_POSITION";
const std::string Recognition_data::s_stop_name_evaluator = "STOP_NAME";
const std::string Recognition_data::s_time_evaluator = "TIME";
const std::string Recognition_data::s_UTC_ETA_evaluator = "UTC_ETA";
const std::string Recognition_data::s_ETA_evaluator = "ETA";
const std::string Recognition_data::s_UTC_shift_evaluator = "UTC_SHIFT";
const std::string Recognition_data::s_one_way_evaluator = "ONEWAY";
const std::string Recognition_data::s_records_count_evaluator = "RECORDS_COUNT";
const std::string Recognition_data::s_stop_duration_evaluator = "STOP_DURATION";
const std::string Recognition_data::s_stop_side_evaluator = "STOP_SIDE";
const std::string Recognition_data::s_stop_depart_time_evaluator = "STOP_DEPART_TIME";
const std::string Recognition_data::s_stop_arrive_time_evaluator = "STOP_ARRIVE_TIME";
const std::string Recognition_data::s_stop_wait_time_evaluator = "STOP_WAIT_TIME";
const std::string Recognition_data::s_stop_violation_time_evaluator = "STOP_VIOLATION_TIME";
const std::string Recognition_data::s_stop_stay_time_evaluator = "STOP_STAY_TIME";
const std::string Recognition_data::s_stop_time_window_start = "STOP_TIME_WINDOW_START";
const std::string Recognition_data::s_stop_time_window_end = "STOP_TIME_WINDOW_END";
const std::string Recognition_data::s_stop_type_evaluator = "STOP_TYPE";
const std::string Recognition_data::s_cumulative_length = "CUMULATIVE_LENGTH";
// Mixed case, unlike the keys around it: find_key with "INTERSECTION" does not find an evaluator
// of this name.
const std::string Recognition_data::s_intersection_evaluator = "Intersection";
const std::string Recognition_data::s_length_evaluator = "LENGTH";
const std::string Recognition_data::s_cross_border_evaluator = "CROSSADMINBORDER";
const std::string Recognition_data::s_sid_evaluator = "SID";
const std::string Recognition_data::s_oid_evaluator = "OID";
const std::string Recognition_data::s_eid_evaluator = "EID";
const std::string Recognition_data::s_base_name_evaluator = "BASE_NAME";
const std::string Recognition_data::s_position_difference_evaluator = "POSITION_DIFFERENCE";
const std::string Recognition_data::s_from_position_evaluator = "FROM_POSITION";
const std::string Recognition_data::s_to_position_evaluator = "TO_POSITION";
const std::string Recognition_data::s_restrictions = "RESTRICTIONS";
const std::string Recognition_data::s_direction_component_evaluator = "DIRECTION";
const std::string Recognition_data::s_fork_side_evaluator = "FORK_SIDE";
const std::string Recognition_data::s_level_evaluator = "LEVEL";
const std::string Recognition_data::s_delta_z_evaluator = "DELTA_Z";
const std::string Recognition_data::s_shape_evaluator = "SHAPE";

// Both index lists start with one 0 per name, and the loop fills in the places it finds. With only
// C present, at place 15, the names A, B, C give {0, 0, 15} as restrictions, but {15} as road
// names once the zeros are erased. Readers of the restriction indexes must therefore test for 0
// before using a place.
Recognition_data::Recognition_data(const Evaluators& evaluators,
                                   const std::vector<std::string>& road_name_keys,
                                   const std::vector<std::string>& restriction_names)
    : m_evaluators(evaluators), m_road_name_indexes(road_name_keys.size(), 0),
      m_restriction_indexes(restriction_names.size(), 0)
{
  for (std::size_t i = 0; i < evaluators.size(); ++i) {
    // The handle is dereferenced at once, so the list must not contain empty handles.
    const std::string& name = evaluators[i].get().get_name();
    const int place = static_cast<int>(i);
    // Assignment overwrites, so of two evaluators with the same name at places 14 and 20, place 20
    // is kept. The index lists below follow the same rule.
    m_key_index[name] = place;
    // A road name is never also read as a restriction.
    const auto road_name = std::find(road_name_keys.begin(), road_name_keys.end(), name);
    if (road_name != road_name_keys.end()) {
      // The slot is the key's position in road_name_keys, so the finished list follows the order
      // of the keys, not that of the evaluators. A key listed twice fills only its first slot; the
      // other stays 0 and is erased.
      m_road_name_indexes[static_cast<std::size_t>(road_name - road_name_keys.begin())] = place;
      // A name found in both lists ends here, which leaves its restriction slot at 0.
      continue;
    }
    const auto restriction = std::find(restriction_names.begin(), restriction_names.end(), name);
    if (restriction != restriction_names.end())
      m_restriction_indexes[static_cast<std::size_t>(restriction - restriction_names.begin())] =
          place;
  }
  // Place 0 is the record count's, so 0 means no evaluator.
  m_road_name_indexes.erase(std::remove(m_road_name_indexes.begin(), m_road_name_indexes.end(), 0),
                            m_road_name_indexes.end());
}

// Check the result before passing it to get_evaluator: there -1 becomes a huge unsigned index and
// at() throws std::out_of_range.
int Recognition_data::find_key(const std::string& key) const
{
  // Uses find because operator[] would insert the missing key, and can't be called in a const
  // method.
  const auto found = m_key_index.find(key);
  return found == m_key_index.end() ? s_invalid_key_index : found->second;
}

// The places run from 0 to 13 without a gap. Place 0 has two further duties: Recognition_launcher
// reads the record count there by number, and the index lists use 0 for "no evaluator". Moving the
// record count would break both. Each call builds a new map, ordered by key and not by place.
std::map<std::string, int> Recognition_data::get_required_keys()
{
  return {{s_records_count_evaluator, s_records_count_place},
          {s_stops_evaluator, 1},
          {s_stop_name_evaluator, 2},
          {s_stop_type_evaluator, 3},
          {s_stop_side_evaluator, 4},
          {s_length_evaluator, 5},
          {s_time_evaluator, 6},
          {s_sid_evaluator, 7},
          {s_oid_evaluator, 8},
          {s_eid_evaluator, s_eid_place},
          {s_position_difference_evaluator, s_position_difference_place},
          {s_cumulative_length, 11},
          {s_shape_evaluator, 12},
          {s_road_class_evaluator, 13}};
}

// Needs no Recognition_data, so a list can be checked before one is built over it. Evaluators
// beyond the required places are ignored, and an empty map of keys passes. A list of 13 evaluators
// fails at the key for place 13, because 13 >= 13.
bool Recognition_data::verify_required_keys(const std::map<std::string, int>& required_keys,
                                            const Evaluators& evaluators)
{
  for (const auto& [key, place] : required_keys) {
    // The range tests must come first: operator[] does no checking, and the short circuit keeps a
    // bad place from reaching it.
    if (place < 0 || static_cast<std::size_t>(place) >= evaluators.size() ||
        evaluators[static_cast<std::size_t>(place)].get().get_name() != key)
      return false;
  }
  return true;
}

// The search includes the starting record, so a caller moving on from a found edge passes that
// record plus one. With element ids -1, 7, -1, 0, a start at 0 gives 1, a start at 2 gives 3, and
// a start at 4 gives -1. A negative start gives -1 at once, but adding one to a -1 result would
// begin again at record 0, so test for it first.
int Recognition_data::find_next_edge_record(int record, const Details::Traversal_result& records)
{
  // Both bounds are tested before get_record is called, so a start past the end reads nothing.
  for (; record >= 0 && record < records.get_record_count(); ++record)
    if (records.get_record(record).edge.eid >= 0)
      return record;
  return Evaluator_base::s_invalid_record_index;
}

} // namespace Trevan
} // namespace Wexo_ostrel
