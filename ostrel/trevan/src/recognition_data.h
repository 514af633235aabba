// The data of one route part as directions generation reads it: the
// generator's evaluators, each answering one kind of question about the
// route's records (a record's road class, a stop's name, whether a fact
// holds between two records), found by their keys. Built once per
// generation over the evaluators manager's list and only read afterwards.
//
// The first fourteen places of every evaluator list are fixed (the
// required keys), so code may read those evaluators by place.
#pragma once

#include "geodatabase/row_value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
class Date_time;
} // namespace Common
namespace Geometry {
class Polyline;
} // namespace Geometry

namespace Trevan {
namespace Details {
class Traversal_result;
} // namespace Details

class Recognition_data {
public:
  // Numbers as styles and rules know them; 7, 8 and 9 are not used.
  enum class Road_class : std::int32_t {
    unknown = 0,
    street = 1,
    highway = 2,
    ramp = 3,
    ferry = 4,
    roundabout = 5,
    major_road = 6,
    walkway = 10,
    turning_arc = 11,
    stairs = 12,
    escalator = 13,
    elevator = 14,
    pedestrian_ramp = 15
  };

  enum class Source_type : std::int32_t { unknown = 0, streets = 1, walkways = 2, elevations = 3 };

  // One question about the route per kind and value type. Every getter
  // throws std::runtime_error "The evaluation method is not implemented."
  // unless the evaluator answers it; one with no value for a record leaves
  // the output as the caller preset it. The from-junction getters answer
  // with the previous record's to-junction value.
  class Evaluator_base {
  public:
    static constexpr int s_invalid_record_index = -1;

    Evaluator_base(std::string name, Geodatabase::Value_type value_type);
    virtual ~Evaluator_base();

    const std::string& get_name() const { return m_name; }
    Geodatabase::Value_type get_value_type() const { return m_value_type; }

    virtual void get_table_info(std::int32_t& value) const;
    virtual bool get_fact(std::int32_t from_record, std::int32_t to_record) const;

    virtual void get_edge_info(std::int32_t record, std::int32_t& value) const;
    virtual void get_edge_info(std::int32_t record, double& value) const;
    virtual void get_edge_info(std::int32_t record, std::string& value) const;
    virtual void get_edge_info(std::int32_t record, Common::Date_time& value) const;
    virtual void get_edge_info(std::int32_t record, std::int64_t& value) const;
    virtual void get_edge_info(std::int32_t record, bool& value) const;
    virtual void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const;
    virtual void get_edge_info(std::int32_t record, std::vector<std::string>& value) const;
    virtual void get_edge_info(std::int32_t record,
                               std::shared_ptr<Geometry::Polyline>& value) const;
    // The record's shape lent without a share of it, for a caller that
    // reads it at once: true, with value set, from an evaluator that keeps
    // its shapes until it is next updated; false, value unchanged, from
    // one that hands out shares (read get_edge_info then). The default.
    virtual bool lend_edge_info(std::int32_t record, const Geometry::Polyline*& value) const;
    // Whether a text asked of an adjacent edge (get_adjacent_info into a
    // string) may be any text on the current data. False only from an
    // evaluator that knows every such call returns leaving the text as the
    // caller preset it (the network has no rows for the adjacent edges it
    // reads), so that a caller may leave the question out; true, the
    // default, wherever that is not known.
    virtual bool may_name_adjacent_edges() const;
    // Whether a text asked of a junction (get_to_junction_info or
    // get_from_junction_info into a string) may be any but the empty text
    // on the current data. False only from an evaluator that knows every
    // such call about a junction of the route's records answers the empty
    // text (no junction of the route has a field it reads, and its default
    // is empty), so that a caller may leave the question out; a call that
    // fails for its record (the junction before the first record, a record
    // past the route's end) still fails. True, the default, wherever that
    // is not known.
    virtual bool may_name_junctions() const;

    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                   std::int32_t& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                   std::int64_t& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent, double& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                   std::string& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent, bool& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                   std::vector<std::int32_t>& value) const;
    virtual void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                   std::shared_ptr<Geometry::Polyline>& value) const;

    virtual void get_from_junction_info(std::int32_t record, std::int32_t& value) const;
    virtual void get_from_junction_info(std::int32_t record, double& value) const;
    virtual void get_from_junction_info(std::int32_t record, std::string& value) const;
    virtual void get_from_junction_info(std::int32_t record,
                                        std::vector<std::int32_t>& value) const;
    virtual void get_from_junction_info(std::int32_t record, std::vector<std::string>& value) const;

    virtual void get_to_junction_info(std::int32_t record, std::int32_t& value) const;
    virtual void get_to_junction_info(std::int32_t record, double& value) const;
    virtual void get_to_junction_info(std::int32_t record, std::string& value) const;
    virtual void get_to_junction_info(std::int32_t record, std::vector<std::int32_t>& value) const;
    virtual void get_to_junction_info(std::int32_t record, std::vector<std::string>& value) const;

    virtual void get_turn_info(std::int32_t record, double& value) const;
    virtual void get_turn_info(std::int32_t record, std::vector<std::int32_t>& value) const;
    virtual void get_turn_info(std::int32_t record, std::vector<std::string>& value) const;

    virtual void get_stop_info(std::int32_t stop, std::int32_t& value) const;
    virtual void get_stop_info(std::int32_t stop, double& value) const;
    virtual void get_stop_info(std::int32_t stop, Common::Date_time& value) const;
    virtual void get_stop_info(std::int32_t stop, std::string& value) const;

  private:
    std::string m_name;
    Geodatabase::Value_type m_value_type;
  };

  // A handle to an evaluator the caller owns; empty when default-made.
  class Evaluator_reference {
  public:
    Evaluator_reference() = default;
    Evaluator_reference(Evaluator_base& evaluator) : m_ref(&evaluator) {}

    // Not for an empty handle.
    Evaluator_base& get() const { return *m_ref; }
    bool empty() const { return m_ref == nullptr; }

  private:
    Evaluator_base* m_ref = nullptr;
  };

  using Evaluators = std::vector<Evaluator_reference>;

  static constexpr int s_invalid_key_index = -1;

  // The evaluator keys, also words of the rule language.
  static const std::string s_road_class_evaluator;
  static const std::string s_route_part_evaluator;
  static const std::string s_from_azimuth_evaluator;
  static const std::string s_to_azimuth_evaluator;
  static const std::string s_turn_angle_evaluator;
  static const std::string s_curve_angle_evaluator;
  static const std::string s_signpost_evaluator;
  static const std::string s_exit_name_evaluator;
  static const std::string s_branch_evaluator;
  static const std::string s_destination_evaluator;
  static const std::string s_adjacencies_evaluator;
  static const std::string s_from_valency_evaluator;
  static const std::string s_to_valency_evaluator;
  static const std::string s_from_junction_evaluator;
  static const std::string s_to_junction_evaluator;
  static const std::string s_turns_evaluator;
  static const std::string s_stops_evaluator;
  static const std::string s_begin_stops_position_evaluator;
  static const std::string s_end_stops_position_evaluator;
  static const std::string s_stop_name_evaluator;
  static const std::string s_time_evaluator;
  static const std::string s_UTC_ETA_evaluator;
  static const std::string s_ETA_evaluator;
  static const std::string s_UTC_shift_evaluator;
  static const std::string s_one_way_evaluator;
  static const std::string s_records_count_evaluator;
  static const std::string s_stop_duration_evaluator;
  static const std::string s_stop_side_evaluator;
  static const std::string s_stop_depart_time_evaluator;
  static const std::string s_stop_arrive_time_evaluator;
  static const std::string s_stop_wait_time_evaluator;
  static const std::string s_stop_violation_time_evaluator;
  static const std::string s_stop_stay_time_evaluator;
  static const std::string s_stop_time_window_start;
  static const std::string s_stop_time_window_end;
  static const std::string s_stop_type_evaluator;
  static const std::string s_cumulative_length;
  static const std::string s_intersection_evaluator;
  static const std::string s_length_evaluator;
  static const std::string s_cross_border_evaluator;
  static const std::string s_sid_evaluator;
  static const std::string s_oid_evaluator;
  static const std::string s_eid_evaluator;
  static const std::string s_base_name_evaluator;
  static const std::string s_position_difference_evaluator;
  static const std::string s_from_position_evaluator;
  static const std::string s_to_position_evaluator;
  static const std::string s_restrictions;
  static const std::string s_direction_component_evaluator;
  static const std::string s_fork_side_evaluator;
  static const std::string s_level_evaluator;
  static const std::string s_delta_z_evaluator;
  static const std::string s_shape_evaluator;

  // The list must outlive the data. Road-name keys without an evaluator
  // are dropped; a restriction name without one keeps place 0, so the
  // restriction indexes stay aligned with the names.
  Recognition_data(const Evaluators& evaluators, const std::vector<std::string>& road_name_keys,
                   const std::vector<std::string>& restriction_names);

  // The place of the (last) evaluator of exactly that key, or -1.
  int find_key(const std::string& key) const;
  // The list the data was made over; rules compile against it.
  const Evaluators& get_evaluators() const { return m_evaluators; }
  Evaluator_base& get_evaluator(int place) const
  {
    return m_evaluators.at(static_cast<std::size_t>(place)).get();
  }
  const std::vector<int>& get_road_name_indexes() const { return m_road_name_indexes; }
  const std::vector<int>& get_restriction_indexes() const { return m_restriction_indexes; }

  // The places of the required keys read most: the record count, the
  // element and the share of it a record traverses.
  static constexpr int s_records_count_place = 0;
  static constexpr int s_eid_place = 9;
  static constexpr int s_position_difference_place = 10;
  // The fourteen keys every evaluator list holds, with their places.
  static std::map<std::string, int> get_required_keys();
  // Whether each required key's evaluator stands at its place.
  static bool verify_required_keys(const std::map<std::string, int>& required_keys,
                                   const Evaluators& evaluators);

  // The first record from record on that is a traversed edge (element id
  // 0 or more), or -1.
  static int find_next_edge_record(int record, const Details::Traversal_result& records);

private:
  const Evaluators& m_evaluators;
  // Looked up by name for every token of every text: hashed.
  std::unordered_map<std::string, int> m_key_index;
  std::vector<int> m_road_name_indexes;
  std::vector<int> m_restriction_indexes;
};

} // namespace Trevan
} // namespace Wexo_ostrel
