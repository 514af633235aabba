// The value records that cross the route task's boundary: what one solve
// needs (settings, stops, barriers) and what it returns (the result with
// its maneuvers).
//
// Plain copyable structures with public members: the public API copies
// them in and out, and the solve writes the location and output members
// of the stops and barriers of the settings it is given, so the caller
// sees them afterwards. Geometries are held by shared pointers to copies
// the records make themselves, so changing the caller's geometry never
// moves a stop. Nothing here is synchronised except the cancel flag.
#pragma once

#include "trevan/trevan_exception.h"

#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/transportation_network_view.h"

#include "common/date_time.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Point;
class Polyline;
class Polygon;
class Spatial_reference;
} // namespace Geometry

namespace Trevan {

using Attribute_value = Geodatabase::Transportation_network_definition::Attribute_value;
using Edge_range = Geodatabase::Transportation_network_view::Edge_range;

// The side of the vehicle a stop or point barrier must be reached on.
enum class Curb_approach : std::int32_t {
  either_side = 0,
  left_of_vehicle = 1,
  right_of_vehicle = 2,
  no_uturn = 3
};

enum class Location_status : int { not_located = 0, located = 1, located_not_nearest = 2 };

enum class Route_shape_type : std::int32_t { none = 0, straight_line = 1, true_shape = 2 };

// The network's length units 1 to 4 in the same order.
enum class Distance_units : std::int32_t { feet = 0, miles = 1, meters = 2, kilometers = 3 };

// Set by the caller from any thread; a solve reads it at its cancellation
// points.
struct Route_cancel {
  std::atomic<bool> m_canceled{false};

  bool is_set() const { return m_canceled.load(); }
  void set() { m_canceled.store(true); }
};

// Where a record lies on the network: the feature of a source and the
// fraction of its length in its digitized direction.
struct Network_location {
  std::int32_t source_index = -1;
  std::int64_t object_id = -1;
  double position = -1.0;
  bool right_side = false;
};

struct Stop {
  Stop(const std::string& name, const std::shared_ptr<Geometry::Point>& point);

  void override_network_location(const std::string& source_name, std::int64_t object_id,
                                 double position, bool right_side);
  void get_network_location(std::string& source_name, std::int64_t& object_id, double& position,
                            bool& right_side) const;
  double get_added_cost(const std::string& attribute) const;
  void set_added_cost(const std::string& attribute, double value);
  // Raises std::runtime_error naming the attribute when the solve has no
  // total for it.
  double get_cumulative_cost(const std::string& attribute) const;

  std::string m_name;
  std::shared_ptr<Geometry::Point> m_point;
  Curb_approach m_curb_approach = Curb_approach::either_side;
  Curb_approach m_solved_curb_approach = Curb_approach::either_side;
  std::map<std::string, double> m_added_costs;
  std::optional<Common::Date_time> m_time_window_start;
  std::optional<Common::Date_time> m_time_window_end;
  std::string m_override_source_name;
  std::string m_located_source_name;
  Location_status m_location_status = Location_status::not_located;
  Network_location m_network_location{-1, -1, 0.0, false};
  std::shared_ptr<Geometry::Point> m_located_point;
  double m_distance_to_network = -1.0;
  // The output properties a solve clears and writes.
  std::int32_t m_sequence = 0;
  std::map<std::string, double> m_cumulative_costs;
  std::optional<Common::Date_time> m_arrive_time;
  std::optional<Common::Date_time> m_depart_time;
  double m_wait_time = 0.0;
  double m_violation_time = 0.0;
};

struct Point_barrier {
  explicit Point_barrier(const std::shared_ptr<Geometry::Point>& point);

  // Refuses no_uturn (std::runtime_error), keeping the approach it had.
  void set_curb_approach(Curb_approach approach);
  void override_network_location(const std::string& source_name, std::int64_t object_id,
                                 double position, bool right_side);
  double get_added_cost(const std::string& attribute) const;
  void set_added_cost(const std::string& attribute, double value);

  std::shared_ptr<Geometry::Point> m_point;
  Curb_approach m_curb_approach = Curb_approach::either_side;
  // 0 restricts what the barrier covers; any other value adds costs.
  std::int32_t m_barrier_type = 0;
  std::map<std::string, double> m_added_costs;
  Location_status m_location_status = Location_status::not_located;
  Network_location m_network_location;
  std::string m_override_source_name;
};

// Line and polygon barriers: 0 restricts, any other type scales costs.
template <typename Shape>
struct Area_barrier {
  explicit Area_barrier(const std::shared_ptr<Shape>& shape);

  double get_scale_factor_for_cost(const std::string& attribute) const;
  void set_scale_factor_for_cost(const std::string& attribute, double factor);

  std::shared_ptr<Shape> m_geometry;
  std::int32_t m_barrier_type = 0;
  std::map<std::string, double> m_scale_factors;
  std::int32_t m_location_status = 0;
  std::vector<std::int32_t> m_covered_edges;
  std::vector<Edge_range> m_covered_edge_ranges;
  std::vector<std::int32_t> m_covered_junctions;
};

using Line_barrier = Area_barrier<Geometry::Polyline>;
using Polygon_barrier = Area_barrier<Geometry::Polygon>;

struct Route_settings {
  Route_settings();

  // Exact, case-sensitive source names; empty text when none is stored.
  std::string get_search_where_clause(const std::string& source_name) const;
  // Barriers are located again when a clause is new or changed.
  void set_search_where_clause(const std::string& source_name, const std::string& clause);
  // A zeroed value (type none) when no entry matches.
  Attribute_value get_attribute_parameter_value(const std::string& attribute,
                                                const std::string& parameter) const;
  void set_attribute_parameter_value(const std::string& attribute, const std::string& parameter,
                                     const Attribute_value& value);
  // A restriction usage name ("Avoid_High") or a number, stored as a double.
  void set_attribute_parameter_value(const std::string& attribute, const std::string& parameter,
                                     const std::string& value);

  bool m_relocate_stops = false;
  bool m_relocate_barriers = false;
  std::string m_impedance_attribute_name;
  std::vector<std::string> m_accumulate_attribute_names;
  std::vector<std::string> m_restriction_attribute_names;
  std::vector<Stop> m_stops;
  std::vector<Point_barrier> m_point_barriers;
  std::vector<Line_barrier> m_line_barriers;
  std::vector<Polygon_barrier> m_polygon_barriers;
  std::vector<std::pair<std::string, std::string>> m_search_where_clauses;
  std::int32_t m_uturn_policy = 3;
  bool m_use_hierarchy = true;
  bool m_find_best_sequence = false;
  bool m_preserve_first_stop = false;
  bool m_preserve_last_stop = false;
  // Local time of the first stop.
  std::optional<Common::Date_time> m_start_time;
  double m_heading = -1.0;
  double m_heading_tolerance = -1.0;
  double m_advance_factor_1 = -1.0;
  double m_advance_factor_2 = -1.0;
  Route_shape_type m_output_lines = Route_shape_type::true_shape;
  bool m_return_directions = false;
  std::string m_directions_time_attribute_name;
  Distance_units m_directions_length_units = Distance_units::kilometers;
  std::string m_directions_language;
  std::string m_directions_style_name;
  std::shared_ptr<Geometry::Spatial_reference> m_input_spatial_reference;
  std::shared_ptr<Geometry::Spatial_reference> m_output_spatial_reference;
  std::vector<std::tuple<std::string, std::string, Attribute_value>> m_attribute_parameter_values;
};

struct Route_result {
  enum class Direction_maneuver_type : std::int32_t {
    unknown = 0,
    stop,
    straight,
    bear_left,
    bear_right,
    turn_left,
    turn_right,
    sharp_left,
    sharp_right,
    uturn,
    ferry,
    roundabout,
    highway_merge,
    highway_exit,
    highway_change,
    fork_center,
    fork_left,
    fork_right,
    depart,
    trip_item,
    end_of_ferry,
    ramp_right,
    ramp_left,
    turn_left_right,
    turn_right_left,
    turn_right_right,
    turn_left_left,
    pedestrian_ramp,
    elevator,
    escalator,
    stairs,
    passage
  };
  enum class Direction_string_type : std::int32_t {
    general = 0,
    depart,
    arrive,
    length,
    time,
    summary,
    time_window,
    violation_time,
    wait_time,
    service_time,
    estimated_arrival_time,
    cumulative_length,
    street_name,
    alternative_name,
    branch,
    toward,
    cross_street,
    exit
  };
  using Direction_strings = std::vector<std::pair<std::string, Direction_string_type>>;

  struct Direction_event {
    std::shared_ptr<Geometry::Geometry> m_geometry;
    Common::Date_time m_eta;
    Direction_strings m_strings;
  };
  struct Direction_maneuver {
    std::shared_ptr<Geometry::Geometry> m_geometry;
    Direction_maneuver_type m_maneuver_type = Direction_maneuver_type::unknown;
    double m_time = 0.0;
    double m_length = 0.0;
    Common::Date_time m_eta;
    double m_turn_angle = 0.0;
    double m_bearing = 0.0;
    double m_azimuth = 0.0;
    Direction_strings m_strings;
    std::vector<Direction_event> m_events;
  };

  Route_result();

  // Raises std::runtime_error naming the attribute when the solve has no
  // total for it.
  double get_total_cost(const std::string& attribute) const;

  std::shared_ptr<Geometry::Polyline> m_shape;
  Route_shape_type m_shape_type = Route_shape_type::true_shape;
  std::map<std::string, double> m_total_costs;
  bool m_has_output_times = false;
  std::optional<Common::Date_time> m_local_start_time;
  std::optional<Common::Date_time> m_local_end_time;
  double m_total_wait_time = 0.0;
  double m_total_violation_time = 0.0;
  std::vector<Solve_condition> m_conditions;
  std::vector<Direction_maneuver> m_directions;
};

} // namespace Trevan
} // namespace Wexo_ostrel
