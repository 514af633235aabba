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
// Threading: a view keeps decoding state behind its const operations (its
// own network index), so one view serves one thread at a time. Views of
// one network may run on several threads at once.
#pragma once

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_definition.h"

#include "common/date_time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace Memory_mapped_network_index {
class Network_index;
} // namespace Memory_mapped_network_index

class Transportation_network_view {
public:
  using Element_type = Transportation_network_definition::Element_type;
  using Edge_direction = Transportation_network_definition::Edge_direction;

  static constexpr std::int64_t null_eid = -1;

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

  explicit Transportation_network_view(std::shared_ptr<Transportation_network> network);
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

  static double interpolate_value_(double a, double b, double t) { return (1 - t) * a + t * b; }

private:
  void check_junction_eid_(std::int64_t eid, const char* operation) const;
  void check_edge_eid_(std::int64_t eid, const char* operation) const;
  void check_turn_eid_(std::int64_t eid, const char* operation) const;
  void check_element_type_and_eid_(Element_type type, std::int64_t eid,
                                   const char* operation) const;
  void check_edge_position_(const Edge_position& position, const char* operation) const;
  void check_edge_range_(const Edge_range& range, const char* operation) const;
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
  std::int32_t m_junction_count = 0;
  std::int32_t m_edge_count = 0;
  std::int32_t m_turn_count = 0;
  std::array<std::int32_t, 8> m_builtin_weights{};
  std::int32_t m_time_zone_weight = -1;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
