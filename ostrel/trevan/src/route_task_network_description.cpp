// What the route task tells callers about its network before any solve:
// the cost and restriction attributes with their parameters, the named
// restriction usage values, and the default settings the network
// definition implies.
#include "trevan/route_task.h"
#include "trevan/route_task_attributes.h"

#include "geodatabase/transportation_network.h"

#include "geometry/spatial_reference.h"

#include "common/string_utils.h"

#include <array>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Definition = Geodatabase::Transportation_network_definition;

// Both functions below read this table: its order is the order callers get the names in, and its
// spelling is what a text must match. Avoid values lie above 1, Prefer values below it, and
// Prohibited is the only negative one.
const std::array<std::pair<const char*, double>, 7> restriction_usage_values = {{
    {"Prohibited", -1.0},
    {"Avoid_High", 5.0},
    {"Avoid_Medium", 2.0},
    {"Avoid_Low", 1.3},
    {"Prefer_Low", 0.8},
    {"Prefer_Medium", 0.5},
    {"Prefer_High", 0.2},
}};

// Keeps the definition's order; an attribute without parameters gives an empty list.
std::vector<Route_task_attribute_parameter> parameters_of(const Definition::Attribute& attribute)
{
  std::vector<Route_task_attribute_parameter> parameters;
  for (const auto& parameter : attribute.parameters)
    parameters.push_back({parameter.name, parameter.value});
  return parameters;
}

} // namespace

std::vector<std::string> Route_task_network_description::get_restriction_usage_parameter_values()
{
  std::vector<std::string> names;
  for (const auto& value : restriction_usage_values)
    names.emplace_back(value.first);
  return names;
}

// Names win over numbers: "Avoid_Low" gives 1.3 from the table, while a text that matches no name
// exactly, case included, goes on to be read as a number.
double restriction_usage_value(const std::string& text)
{
  for (const auto& value : restriction_usage_values)
    if (text == value.first)
      return value.second;
  double number = 0.0;
  Common::String_utils::str_to_double(text, 0, text.size(), number);
  return number;
}

// Takes only the definition, so it can run without a task or a view. Attributes that are neither
// cost nor restriction are left out.
Route_task_network_description describe_network_attributes(const Definition& definition)
{
  Route_task_network_description description;
  description.m_name = definition.get_name();
  for (const auto& attribute : definition.get_attributes()) {
    if (attribute.type == Definition::Attribute_type::cost) {
      description.m_cost_attributes.push_back(
          {attribute.name, attribute.units, parameters_of(attribute)});
    } else if (attribute.type == Definition::Attribute_type::restriction) {
      Route_task_restriction_attribute restriction{attribute.name, {}, parameters_of(attribute)};
      // The usage parameter also stays in the parameter list. Its name remains empty when no
      // parameter qualifies, and the last one stands when several do.
      for (const auto& parameter : attribute.parameters)
        if (parameter.usage_type == 1)
          restriction.m_restriction_usage_parameter_name = parameter.name;
      description.m_restriction_attributes.push_back(std::move(restriction));
    }
  }
  return description;
}

Route_task_network_description Route_task::get_network_description() const
{
  return describe_network_attributes(m_network->get_definition());
}

Route_settings Route_task::get_default_settings() const
{
  const Definition& definition = m_network->get_definition();
  Route_settings settings;
  // Written to the settings after the loop either way, so a network with no hierarchy attribute in
  // default use turns the hierarchy off whatever Route_settings starts with.
  bool hierarchy = false;
  for (const auto& attribute : definition.get_attributes()) {
    if (!attribute.use_by_default)
      continue;
    switch (attribute.type) {
    case Definition::Attribute_type::cost:
      // Each default cost attribute overwrites the one before, so the last in definition order
      // becomes the impedance, whereas restrictions accumulate.
      settings.m_impedance_attribute_name = attribute.name;
      break;
    case Definition::Attribute_type::restriction:
      settings.m_restriction_attribute_names.push_back(attribute.name);
      break;
    case Definition::Attribute_type::hierarchy:
      hierarchy = true;
      break;
    default:
      break;
    }
  }
  settings.m_use_hierarchy = hierarchy;
  settings.m_relocate_stops = true;
  // Two objects, so that a caller changing one does not change the other.
  const int code = definition.get_spatial_reference_code();
  // With code 0 both references stay as Route_settings constructs them; the stop step warns about
  // a reference that is null or has ID 0.
  if (code != 0) {
    settings.m_input_spatial_reference = Geometry::Spatial_reference::create(code);
    settings.m_output_spatial_reference = Geometry::Spatial_reference::create(code);
  }
  settings.m_directions_time_attribute_name = definition.get_directions().time_attribute_name;
  return settings;
}

} // namespace Trevan
} // namespace Wexo_ostrel
