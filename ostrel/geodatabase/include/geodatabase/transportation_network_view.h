// The view route solving and directions read a network through: the
// numbering of network elements the solvers use, with every identifier
// they pass in checked, and the facts the index stores per element.
//
// The index stores each edge once; the view numbers it twice, 2b - 1 along
// its digitized direction and 2b against it, so that a directed edge is one
// number. Junctions and turns keep the index's numbers. Ids are 64-bit
// here and -1 (null_eid) is no element.
//
// Every failed check raises Common::Invalid_argument_exception with
// component 6 and a message naming the operation
// ("Transportation_network_view::get_edge_direction"); errors of the index
// and of the network pass through unchanged.
//
// A view is built for one solve: with its U-turn policy, the restriction
// attributes in use, attribute parameter values, barriers and cost
// adjustments, all fixed by the constructor. It answers attribute values
// and costs from the index's weights or from the evaluators the
// definition assigns, with the solve's adjustments laid on, and the
// traversal questions every search step asks. A plain view (policy 3,
// nothing else) serves for placing barriers and reading results.
//
// Penalty factors of restrictions: below 0 prohibits, exactly 1.0 has no
// effect, anything else multiplies the cost of restricted elements; -1.0
// marks what cannot be passed.
//
// Threading: a view keeps decoding state behind its const operations (its
// own network index and its evaluators' scratch), so one view serves one
// thread at a time. Views of one network may run on several threads at
// once.
#pragma once

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_definition.h"

#include "common/date_time.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace Memory_mapped_network_index {
class Network_index;
} // namespace Memory_mapped_network_index

class Transportation_network_evaluators;
class Transportation_network_evaluator;
class Function_evaluator;
class Traffic_edge_evaluator;

class Transportation_network_view {
public:
  using Element_type = Transportation_network_definition::Element_type;
  using Edge_direction = Transportation_network_definition::Edge_direction;
  using Attribute_type = Transportation_network_definition::Attribute_type;
  using Attribute_value_type = Transportation_network_definition::Attribute_value_type;
  using Attribute_value = Transportation_network_definition::Attribute_value;
  // The U-turn policy handed to the index: 0 never, 1 at dead ends, 2 at
  // intersections, 3 at both, anything else anywhere.
  using Backtrack_policy = std::int32_t;

  static constexpr std::int64_t null_eid = -1;

  // Whether a time given with a cost is when the traversal starts
  // (searching forward) or when it ends (searching back from an arrival).
  enum class Time_usage : std::int32_t {
    query_time_is_before_traversal = 0,
    query_time_is_after_traversal = 1
  };
  enum class Cost_adjustment_type : std::int32_t { add_cost = 0, scale_cost = 1 };
  struct Cost_adjustment {
    std::int32_t attribute_index = -1;
    Cost_adjustment_type type = Cost_adjustment_type::add_cost;
    double value = 0.0;
  };
  struct Parameter_value {
    std::int32_t attribute_index = -1;
    std::string name;
    Attribute_value value;
  };

  // A place on a directed edge, 0 to 1 from its start.
  struct Edge_position {
    std::int64_t eid = null_eid;
    double position = 0.0;
  };
  // 0 <= from <= to <= 1 on the directed edge.
  struct Edge_range {
    std::int64_t eid = null_eid;
    double from_position = 0.0;
    double to_position = 0.0;
  };
  // A feature of one of the network's sources; both -1 for none.
  struct Source_object {
    std::int32_t source_index = -1;
    std::int64_t object_id = -1;
  };
  // 0 to 1 along the feature's digitized direction.
  struct Source_object_position {
    Source_object source_object;
    double position = 0.0;
  };
  // From above to: the range runs against the digitized direction.
  struct Source_object_range {
    Source_object source_object;
    double from_position = 0.0;
    double to_position = 0.0;
  };

  struct Network_cost_adjustments {
    std::vector<std::pair<std::int64_t, Cost_adjustment>> junction_adjustments;
    // Whole directed edges.
    std::vector<std::pair<std::int64_t, Cost_adjustment>> edge_adjustments;
    std::vector<std::pair<Edge_position, Cost_adjustment>> edge_positions;
    std::vector<std::pair<Edge_range, Cost_adjustment>> edge_ranges;
  };
  // An edge eid blocks that direction only.
  struct Network_barriers {
    std::vector<std::int64_t> junction_eids;
    std::vector<std::int64_t> edge_eids;
    std::vector<Edge_position> edge_positions;
    std::vector<Edge_range> edge_ranges;
  };
  // The usable stretch of a directed edge around a position; nothing of it
  // (from == to, factor -1.0) when the position is blocked.
  struct Traversable_edge_range {
    Edge_range edge_range;
    bool includes_from_end = false;
    bool includes_to_end = false;
    double penalty_factor = -1.0;
  };
  // One continuation from a junction: the usable stretch of the adjacent
  // directed edge that begins at the junction, and what lies beyond it.
  struct Adjacency {
    Edge_range edge_range;
    std::int64_t junction_eid = null_eid;
    std::int64_t turn_eid = null_eid;
    std::int32_t edge_hierarchy_value = -1;
    bool junction_is_traversable = false;
    double edge_penalty_factor = 1.0;
    // -1.0 when the far junction cannot be entered.
    double junction_penalty_factor = -1.0;
    // -1.0 without a turn.
    double turn_penalty_factor = -1.0;
  };

  // Null pointers: the solve has none of that kind. Parameter values are
  // applied before the restrictions are sorted into prohibiting and soft
  // ones, barriers before the cost adjustments.
  explicit Transportation_network_view(
      std::shared_ptr<Transportation_network> network, Backtrack_policy backtrack_policy = 3,
      const std::vector<std::int32_t>* in_use_restrictions = nullptr,
      const std::vector<Parameter_value>* parameter_values = nullptr,
      const Network_barriers* barriers = nullptr,
      const Network_cost_adjustments* cost_adjustments = nullptr);
  ~Transportation_network_view();
  Transportation_network_view(const Transportation_network_view&) = delete;
  Transportation_network_view& operator=(const Transportation_network_view&) = delete;

  std::shared_ptr<Transportation_network> get_network() const { return m_network; }

  // Junctions, directed edges or turns.
  std::int64_t get_element_count(Element_type type) const;
  std::int32_t get_max_valence() const;
  std::int32_t get_max_edge_hierarchy_value() const;

  Edge_direction get_edge_direction(std::int64_t edge_eid) const;
  std::int64_t get_edge_in_other_direction(std::int64_t edge_eid) const;

  // -1 when the feature has no junction.
  std::int64_t get_junction_for_source_object(const Source_object& source_object) const;
  std::vector<std::int64_t> get_turns_for_source_object(const Source_object& source_object) const;
  Source_object get_source_object_for_junction(std::int64_t junction_eid) const;
  Source_object get_source_object_for_turn(std::int64_t turn_eid) const;
  Source_object get_source_object_for_edge(std::int64_t edge_eid) const;
  // A number that two edges of this view share exactly when they come from
  // one source feature (-1 for none): cheaper than the feature itself when
  // all that is asked is whether two edges belong together.
  std::int32_t get_source_key_for_edge(std::int64_t edge_eid) const;
  Source_object_position get_source_object_for_edge(const Edge_position& position) const;
  Source_object_range get_source_object_for_edge(const Edge_range& range) const;
  // Both directions of every edge at the feature position, in index order.
  std::vector<Edge_position> get_edges_for_source_object(const Source_object_position& position,
                                                         bool include_hyperedges) const;
  std::vector<Edge_range> get_edges_for_source_object(const Source_object_range& range,
                                                      bool include_hyperedges) const;

  // (x, y).
  std::pair<double, double> get_junction_coordinates(std::int64_t junction_eid) const;
  // Degrees, in the direction of travel.
  std::pair<double, double> get_from_to_azimuths(std::int64_t edge_eid) const;
  std::pair<std::int64_t, std::int64_t> get_from_to_junctions(std::int64_t edge_eid) const;
  // 0 in no turn, 1 turns may start at the edge, 2 it also continues turns
  // begun on an earlier edge.
  std::int32_t get_turn_participation_type(std::int64_t edge_eid) const;
  bool get_edge_is_hyperedge(std::int64_t edge_eid) const;
  // -1 outside every hierarchy range.
  std::int32_t get_edge_hierarchy_value(std::int64_t edge_eid) const;
  // Negative (as the index gives it) for a direction without a profile.
  double get_edge_freeflow_travel_time_in_minutes(std::int64_t edge_eid) const;
  // Day 0 Sunday to 6; -1 without a profile.
  std::int32_t get_edge_traffic_profile_id(std::int64_t edge_eid, std::int32_t day_of_week) const;

  // Through the element's time zone; unchanged for a network without one.
  Common::Date_time convert_local_time_to_utc_time(Element_type type, std::int64_t eid,
                                                   const Common::Date_time& local) const;
  Common::Date_time convert_utc_time_to_local_time(Element_type type, std::int64_t eid,
                                                   const Common::Date_time& utc) const;

  // ------------------------------------------------ attributes and costs

  Backtrack_policy get_backtrack_policy() const { return m_backtrack_policy; }
  Attribute_value get_attribute_parameter_value(std::int32_t attribute_index,
                                                const std::string& name) const;
  bool are_attribute_values_time_aware(Element_type type, std::int32_t attribute_index) const;
  // A cost attribute's value is its cost; hierarchy values are the
  // index's for edges and 0 elsewhere.
  Attribute_value get_attribute_value(Element_type type, std::int64_t eid,
                                      std::int32_t attribute_index) const;

  // Edge parts cost their share of the edge unless an evaluator says
  // otherwise; junction and edge costs carry the solve's adjustments, turn
  // costs never do. Without a time-aware evaluator the time changes
  // nothing.
  double get_junction_cost(std::int64_t junction_eid, std::int32_t attribute_index) const;
  double get_junction_cost_at_time(std::int64_t junction_eid, std::int32_t attribute_index,
                                   const Common::Date_time& time, Time_usage usage) const;
  double get_edge_cost(std::int64_t edge_eid, std::int32_t attribute_index) const;
  double get_edge_cost(const Edge_range& range, std::int32_t attribute_index) const;
  double get_edge_cost_at_time(std::int64_t edge_eid, std::int32_t attribute_index,
                               const Common::Date_time& time, Time_usage usage) const;
  double get_edge_cost_at_time(const Edge_range& range, std::int32_t attribute_index,
                               const Common::Date_time& time, Time_usage usage) const;
  double get_turn_cost(std::int64_t turn_eid, std::int32_t attribute_index) const;
  double get_turn_cost_at_time(std::int64_t turn_eid, std::int32_t attribute_index,
                               const Common::Date_time& time, Time_usage usage) const;

  // ------------------------------------------------ restrictions and traversal

  std::vector<std::int32_t> get_in_use_restriction_attributes() const
  {
    return m_in_use_restrictions;
  }
  double get_restriction_attribute_penalty_factor(std::int32_t attribute_index) const;
  // -1.0 when the junction may not be passed, else its soft factor.
  double check_traversable_junction(std::int64_t junction_eid) const;
  Traversable_edge_range get_traversable_edge_range(const Edge_position& position) const;
  // The continuations at a junction (from and turn start edge may be
  // null_eid), in the index's order; out is emptied first.
  void query_traversable_adjacencies(std::int64_t junction_eid, std::int64_t from_edge_eid,
                                     std::int64_t turn_start_edge_eid, bool forward,
                                     std::int32_t max_hierarchy_value,
                                     std::vector<Adjacency>& out) const;

  // One continuation as the index stores it: the directed edge that
  // begins at the junction, the turn onto it (null_eid without one) and
  // whether the edge runs against its digitized direction.
  struct Adjacent_edge {
    std::int64_t edge_eid = null_eid;
    std::int64_t turn_eid = null_eid;
    bool against = false;
  };
  // Every continuation the index gives at a junction, in its order, at
  // any hierarchy value, without the view's own tests of barriers and
  // restrictions: on a view with neither the edges and turns
  // query_traversable_adjacencies answers, without the penalty factors,
  // for callers that read a whole route's junctions and need only the
  // edges. Checked and emptied as above.
  void query_adjacent_edges(std::int64_t junction_eid, std::int64_t from_edge_eid,
                            std::int64_t turn_start_edge_eid, bool forward,
                            std::vector<Adjacent_edge>& out) const;
  // The ways on from a junction, as a walk along a route counts them: of
  // the continuations query_adjacent_edges gives for the same arguments,
  // those other than back_edge_eid (null_eid for none), each source
  // feature once per direction of travel (its first edge in the index's
  // order; edges without a feature are one feature). Their indexes among
  // those continuations, ascending, are appended to out, which is not
  // emptied: for callers that count a whole route's junctions into one
  // table and need nothing else of each way. Checked as above.
  void append_ways_on(std::int64_t junction_eid, std::int64_t from_edge_eid,
                      std::int64_t turn_start_edge_eid, bool forward, std::int64_t back_edge_eid,
                      std::vector<std::int32_t>& out) const;
  // One junction of a whole route's ways query, forward from the edge
  // turned from (also where turns start; each may be null_eid), without
  // the way back; a null junction has no ways.
  struct Ways_query {
    std::int64_t junction_eid = null_eid;
    std::int64_t from_edge_eid = null_eid;
    std::int64_t back_edge_eid = null_eid;
  };
  // The ways on of every query in turn into one table, as above: ends[i]
  // is where query i's end in out (ends is emptied first).
  void append_ways_on(const std::vector<Ways_query>& queries, std::vector<std::int32_t>& out,
                      std::vector<std::uint32_t>& ends) const;

  static double interpolate_value_(double a, double b, double t) { return (1 - t) * a + t * b; }

private:
  friend class Transportation_network_evaluators;
  friend class Function_evaluator;
  friend class Traffic_edge_evaluator;

  struct Junction_adjustment {
    double added_cost = 0.0;
    double scale_factor = 1.0;
  };
  // Ordered by position, never overlapping; added costs are points that
  // may touch the ends of scaled stretches.
  struct Range_adjustment {
    double from_position = 0.0;
    double to_position = 0.0;
    double value = 0.0;
    Cost_adjustment_type type = Cost_adjustment_type::add_cost;
  };
  struct Range {
    double from_position = 0.0;
    double to_position = 0.0;
  };

  // The checks of the innermost loops are inline; failures raise out of
  // line.
  [[noreturn]] static void invalid_argument_(const char* operation);
  void check_attribute_index_(std::int32_t attribute_index, const char* operation) const
  {
    if (attribute_index < 0 ||
        static_cast<std::size_t>(attribute_index) >= m_attribute_types.size())
      invalid_argument_(operation);
  }
  void check_cost_attribute_index_(std::int32_t attribute_index, const char* operation) const
  {
    check_attribute_index_(attribute_index, operation);
    if (m_attribute_types[static_cast<std::size_t>(attribute_index)] != Attribute_type::cost)
      invalid_argument_(operation);
  }
  void check_restriction_attribute_index_(std::int32_t attribute_index,
                                          const char* operation) const;

  void set_parameter_value_(const Parameter_value& parameter);
  void adjust_cost_(Element_type type, std::int64_t eid, const Cost_adjustment& adjustment);
  void adjust_cost_(const Edge_position& position, const Cost_adjustment& adjustment);
  void adjust_cost_(const Edge_range& range, const Cost_adjustment& adjustment);
  void check_cost_adjustment_(const Cost_adjustment& adjustment) const;
  double get_adjusted_junction_cost_(std::int64_t junction_eid, std::int32_t attribute_index,
                                     double cost) const;
  double get_adjusted_edge_range_cost_(const Edge_range& range, std::int32_t attribute_index,
                                       double cost) const;
  // The value of a cost from the element's evaluator, or its stored
  // weight; at_time null for the plain forms.
  struct Time_query {
    Common::Date_time time;
    Time_usage usage;
  };
  double junction_cost_(std::int64_t eid, std::int32_t a, const Time_query* at_time,
                        const char* operation) const;
  double edge_range_cost_(const Edge_range& range, std::int32_t a, const Time_query* at_time,
                          const char* operation) const;
  double turn_cost_(std::int64_t eid, std::int32_t a, const Time_query* at_time,
                    const char* operation) const;

  void separate_in_use_restrictions_();
  bool is_junction_restricted_(std::int64_t eid, std::int32_t attribute_index) const;
  bool is_edge_restricted_(std::int64_t eid, std::int32_t attribute_index) const;
  bool is_turn_restricted_(std::int64_t eid, std::int32_t attribute_index) const;
  double get_junction_soft_restriction_penalty_factor_(std::int64_t eid) const;
  double get_edge_soft_restriction_penalty_factor_(std::int64_t eid) const;
  double get_turn_soft_restriction_penalty_factor_(std::int64_t eid) const;
  bool is_adjacent_junction_traversable_(std::int64_t junction_eid) const;
  // Whether a prohibition in use that the turn records do not carry
  // restricts the turn.
  bool is_turn_prohibited_(std::int64_t turn_eid) const;
  Traversable_edge_range
  traversable_edge_range_(const Edge_position& position,
                          const std::vector<std::int32_t>& prohibitions) const;
  void add_barrier_(Element_type type, std::int64_t eid);
  void add_barrier_(const Edge_position& position);
  void add_barrier_(const Edge_range& range);

  void check_junction_eid_(std::int64_t eid, const char* operation) const
  {
    if (eid < 1 || eid > m_junction_count)
      invalid_argument_(operation);
  }
  void check_edge_eid_(std::int64_t eid, const char* operation) const
  {
    if (eid < 1 || eid > m_edge_count)
      invalid_argument_(operation);
  }
  void check_turn_eid_(std::int64_t eid, const char* operation) const;
  // The junction and the edges (each may be null_eid) of an adjacency
  // query.
  void check_adjacency_query_(std::int64_t junction_eid, std::int64_t from_edge_eid,
                              std::int64_t turn_start_edge_eid, const char* operation) const
  {
    check_junction_eid_(junction_eid, operation);
    if (from_edge_eid != null_eid)
      check_edge_eid_(from_edge_eid, operation);
    if (turn_start_edge_eid != null_eid)
      check_edge_eid_(turn_start_edge_eid, operation);
  }
  void check_element_type_and_eid_(Element_type type, std::int64_t eid,
                                   const char* operation) const;
  void check_edge_position_(const Edge_position& position, const char* operation) const;
  void check_edge_range_(const Edge_range& range, const char* operation) const
  {
    check_edge_eid_(range.eid, operation);
    if (!(range.from_position >= 0.0 && range.to_position <= 1.0 &&
          range.from_position <= range.to_position))
      invalid_argument_(operation);
  }
  void check_source_object_(const Source_object& source_object, const char* operation) const;
  void check_source_object_position_(const Source_object_position& position,
                                     const char* operation) const;
  void check_source_object_range_(const Source_object_range& range, const char* operation) const;
  // The feature's index record of the stored edge; false when it lists
  // none.
  bool find_edge_info_(std::int32_t edge, std::int32_t& source_index, std::int32_t& object_id,
                       double& from_position, double& to_position, std::int32_t& from_junction,
                       std::int32_t& to_junction) const;
  std::int32_t time_zone_of_(Element_type type, std::int64_t eid) const;

  std::shared_ptr<Transportation_network> m_network;
  std::int32_t m_source_count = -1;
  std::unique_ptr<Memory_mapped_network_index::Network_index> m_index;
  // In 64 bits: an edge count is twice the index's largest edge id.
  std::int64_t m_junction_count = 0;
  std::int64_t m_edge_count = 0;
  std::int64_t m_turn_count = 0;
  std::array<std::int32_t, 8> m_builtin_weights{};
  std::int32_t m_time_zone_weight = -1;

  std::vector<Attribute_type> m_attribute_types;
  std::vector<Attribute_value_type> m_attribute_value_types;
  std::vector<std::map<std::string, Attribute_value>> m_parameter_values;
  std::vector<std::string> m_restriction_usage_parameters;
  std::vector<double> m_penalty_factors;
  std::unique_ptr<Transportation_network_evaluators> m_evaluators;
  Backtrack_policy m_backtrack_policy = 3;

  std::vector<std::int32_t> m_in_use_restrictions;
  std::vector<std::int32_t> m_junction_soft_restrictions;
  std::vector<std::int32_t> m_junction_prohibitions;
  // What the index does not carry and the view tests itself.
  std::vector<std::int32_t> m_junction_view_prohibitions;
  std::vector<std::int32_t> m_edge_soft_restrictions;
  std::vector<std::int32_t> m_edge_prohibitions;
  std::vector<std::int32_t> m_edge_view_prohibitions;
  std::vector<std::int32_t> m_turn_soft_restrictions;
  std::vector<std::int32_t> m_turn_prohibitions;
  // Refused by the view in its continuations, as their records do not
  // carry them.
  std::vector<std::int32_t> m_turn_view_prohibitions;

  // Junction barriers are flags in m_junction_flags. Disjoint, not touching, ordered by position.
  std::unordered_map<std::int64_t, std::vector<Range>> m_edge_barriers;

  // Per junction and per directed edge (by eid), whether it has a barrier
  // or an adjustment of any attribute: the searches ask for every element
  // they meet, and most have neither. Empty while the view has none.
  enum Element_flag : std::uint8_t { has_barrier = 1, has_adjustment = 2 };
  std::vector<std::uint8_t> m_junction_flags;
  std::vector<std::uint8_t> m_edge_flags;
  void flag_junction_(std::int64_t eid, Element_flag flag);
  void flag_edge_(std::int64_t eid, Element_flag flag);
  static bool flagged_(const std::vector<std::uint8_t>& flags, std::int64_t eid, Element_flag flag)
  {
    return !flags.empty() && (flags[static_cast<std::size_t>(eid)] & flag) != 0;
  }

  std::vector<std::unordered_map<std::int64_t, Junction_adjustment>> m_junction_adjustments;
  std::vector<std::unordered_map<std::int64_t, std::vector<Range_adjustment>>> m_edge_adjustments;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
