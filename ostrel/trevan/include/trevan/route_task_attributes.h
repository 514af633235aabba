// The network's attributes as a route sees them: the description callers
// fill their attribute parameters from, the named restriction usage
// values, and the helper that picks the time and distance attributes a
// route needs for its totals and directions.
//
// All of it is read from the network definition; nothing here looks at
// network elements, so it is cheap enough to build per call.
#pragma once

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Route_task;

using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;

struct Route_task_attribute_parameter {
  std::string m_name;
  Attribute_value m_default_value;
};

struct Route_task_cost_attribute {
  std::string m_name;
  Attribute_units m_units = Attribute_units::unknown;
  std::vector<Route_task_attribute_parameter> m_parameters;
};

struct Route_task_restriction_attribute {
  std::string m_name;
  // The last parameter of restriction usage; empty when there is none.
  std::string m_restriction_usage_parameter_name;
  std::vector<Route_task_attribute_parameter> m_parameters;
};

struct Route_task_network_description {
  std::string m_name;
  std::vector<Route_task_cost_attribute> m_cost_attributes;
  std::vector<Route_task_restriction_attribute> m_restriction_attributes;

  // "Prohibited", "Avoid_High" ... "Prefer_High", strongest avoidance
  // first.
  static std::vector<std::string> get_restriction_usage_parameter_values();
};

// The description of a network definition, its attributes in definition
// order.
Route_task_network_description
describe_network_attributes(const Geodatabase::Transportation_network_definition& definition);

// A restriction usage given as text: one of the named values (exact case)
// or else the leading number of the text (0.0 when there is none).
double restriction_usage_value(const std::string& text);

struct Route_task_augmented_attributes {
  std::string m_impedance_attribute_name;
  std::vector<std::string> m_accumulate_attribute_names;
  std::string m_time_attribute_name;
  // Minutes per unit of the time attribute.
  double m_time_factor = -1.0;
  std::string m_distance_attribute_name;
  double m_miles_factor = -1.0;
  double m_kilometers_factor = -1.0;
};

// Picks, for a route's impedance and accumulated attributes, the time and
// the distance attribute its totals and directions report, falling back
// to what the network offers when a caller names none.
class Route_task_attribute_helper {
public:
  Route_task_attribute_helper(const std::vector<std::string>& cost_names,
                              const std::vector<Attribute_units>& units,
                              const std::string& impedance,
                              const std::vector<std::string>& accumulate_names,
                              const std::string& time_attribute);
  explicit Route_task_attribute_helper(const Route_task& task);

  // True once some attribute gave both a time and a distance attribute.
  bool initialize_fallback(const std::string& impedance,
                           const std::vector<std::string>& accumulate_names,
                           const std::string& time_attribute);
  // Fills the time or the distance attribute from the named cost
  // attribute when that one is still empty; true when both are set.
  bool update_time_distance_attributes(const std::string& name,
                                       Route_task_augmented_attributes& attributes) const;
  Route_task_augmented_attributes
  augment_attributes(const std::string& impedance,
                     const std::vector<std::string>& accumulate_names) const;

  std::vector<std::string> m_cost_attribute_names;
  std::vector<Attribute_units> m_cost_attribute_units;
  Route_task_augmented_attributes m_fallback;
};

} // namespace Trevan
} // namespace Wexo_ostrel
