// The one exception of route solving and its condition records.
//
// A solve collects every problem it finds as a condition (a kind and the
// indexes of the stops, barriers or names concerned) and throws once with
// all of them, so a caller can show every mistake of its settings at
// once. Warnings travel as the same records in the result. The numeric
// code and the English text are what the public API shows the user; the
// first condition decides them, whatever its kind, because callers match
// on that code.
#pragma once

#include "common/exception.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// Module number of route solving, carried by every Trevan_exception.
constexpr std::uint32_t component_network_analysis = 12;

enum class Exception_value : std::int32_t {
  invalid_route_settings = 0,
  no_solution = 1,
  task_canceled = 2,
  invalid_network = 3,
  directions_error = 4
};

enum class Solve_code : std::int32_t {
  insufficient_number_of_stops = 0,
  stop_unlocated = 1,
  stop_on_non_traversable_element = 2,
  stop_on_soft_restricted_element = 3,
  point_barrier_unlocated = 4,
  invalid_point_barrier_added_cost_attribute = 5,
  invalid_line_barrier_scaled_cost_attribute = 6,
  line_barrier_covers_nothing = 7,
  invalid_polygon_barrier_scaled_cost_attribute = 8,
  polygon_barrier_covers_nothing = 9,
  invalid_impedance_attribute = 10,
  invalid_restriction_attribute = 11,
  invalid_accumulate_attribute = 12,
  invalid_directions_time_attribute = 13,
  invalid_directions_distance_attribute = 14,
  invalid_attribute_parameter_attribute_name = 15,
  invalid_attribute_parameter_parameter_name = 16,
  invalid_attribute_parameter_value_type = 17,
  invalid_attribute_parameter_restriction_usage_value = 18,
  restriction_usage_value_ignored = 19,
  soft_restrictions_traversed = 20,
  network_has_no_hierarchy_attribute = 21,
  no_path_found_between_stops = 22,
  undefined_input_spatial_reference = 23,
  undefined_output_spatial_reference = 24,
  invalid_directions_style = 25,
  invalid_directions_language = 26,
  directions_time_and_impedance_mismatch = 27,
  invalid_directions_road_class_attribute = 28,
  route_local_start_time_before_epoch = 29,
  route_utc_start_time_at_stop_before_epoch = 30,
  stop_local_time_window_before_epoch = 31,
  stop_utc_time_window_before_epoch = 32,
  stop_time_window_inverted = 33
};

struct Solve_condition {
  Solve_code m_code = Solve_code::insufficient_number_of_stops;
  std::vector<std::int32_t> m_indexes;

  bool operator==(const Solve_condition& other) const
  {
    return m_code == other.m_code && m_indexes == other.m_indexes;
  }
  bool operator!=(const Solve_condition& other) const { return !(*this == other); }
};

// The user-facing code of a condition kind (5002 for a value no table
// lists) and the fixed text of a code (empty for a code outside 5001 to
// 5033).
std::int32_t solve_code_number(Solve_code code) noexcept;
const char* solve_code_message(std::int32_t code) noexcept;

class Trevan_exception : public Common::Exception {
public:
  Trevan_exception(Exception_value value, const std::vector<Solve_condition>& conditions);
  Trevan_exception(Exception_value value, const std::string& message,
                   const std::vector<Solve_condition>& conditions);
  Trevan_exception(const Trevan_exception& other) = default;
  ~Trevan_exception() override;

  // The given message when there is one, else the text of code().
  const char* what() const noexcept override;
  // 5001 to 5005 by value (5002 for another value), unless a condition
  // is listed: then the first one's code.
  std::int32_t code() const noexcept override;

  Exception_value m_value;
  std::string m_message;
  std::vector<Solve_condition> m_conditions;
};

} // namespace Trevan
} // namespace Wexo_ostrel
