// Picks the time and distance attributes of a route: the first time
// attribute and the first length attribute among the route's own
// attributes, else those the network offers, so that totals and
// directions can report both even when a caller names only one.
#include "trevan/route_task.h"
#include "trevan/route_task_attributes.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

namespace {
using Definition = Geodatabase::Transportation_network_definition;
} // namespace

// Names and units are parallel lists: a unit is read at the position where its name was found, so
// both must have the same length and order.
Route_task_attribute_helper::Route_task_attribute_helper(
    const std::vector<std::string>& cost_names, const std::vector<Attribute_units>& units,
    const std::string& impedance, const std::vector<std::string>& accumulate_names,
    const std::string& time_attribute)
    : m_cost_attribute_names(cost_names), m_cost_attribute_units(units)
{
  initialize_fallback(impedance, accumulate_names, time_attribute);
}

Route_task_attribute_helper::Route_task_attribute_helper(const Route_task& task)
{
  // Both lists are pushed in the same pass, so position i means the same attribute in each, as the
  // lookup of units requires.
  for (const auto& attribute : task.get_network_description().m_cost_attributes) {
    m_cost_attribute_names.push_back(attribute.m_name);
    m_cost_attribute_units.push_back(attribute.m_units);
  }
  const Route_settings defaults = task.get_default_settings();
  initialize_fallback(defaults.m_impedance_attribute_name, defaults.m_accumulate_attribute_names,
                      defaults.m_directions_time_attribute_name);
}

// Earlier sources win, because a filled slot is not overwritten: the impedance, the accumulated
// names, the directions time attribute, then the network's cost attributes in their own order. It
// stops as soon as both slots are filled. False means that a slot stayed empty, which
// augment_attributes allows for by testing the names.
bool Route_task_attribute_helper::initialize_fallback(
    const std::string& impedance, const std::vector<std::string>& accumulate_names,
    const std::string& time_attribute)
{
  m_fallback.m_impedance_attribute_name = impedance;
  m_fallback.m_accumulate_attribute_names = accumulate_names;
  // The result can be dropped here: one call fills at most one slot, and both start out empty.
  update_time_distance_attributes(impedance, m_fallback);
  for (const std::string& name : accumulate_names)
    if (update_time_distance_attributes(name, m_fallback))
      return true;
  if (!time_attribute.empty() && update_time_distance_attributes(time_attribute, m_fallback))
    return true;
  for (const std::string& name : m_cost_attribute_names)
    if (update_time_distance_attributes(name, m_fallback))
      return true;
  return false;
}

// Offers one attribute to the two slots. A name that is not a known cost attribute changes nothing
// and gives false. Otherwise the result says whether both slots are now filled, even if this name
// filled neither.
bool Route_task_attribute_helper::update_time_distance_attributes(
    const std::string& name, Route_task_augmented_attributes& attributes) const
{
  const auto found = std::find(m_cost_attribute_names.begin(), m_cost_attribute_names.end(), name);
  if (found == m_cost_attribute_names.end())
    return false;
  const Attribute_units units =
      m_cost_attribute_units[static_cast<std::size_t>(found - m_cost_attribute_names.begin())];
  const double seconds = Definition::convert_units_to_seconds(units);
  const double miles = Definition::convert_units_to_miles(units);
  if (attributes.m_time_attribute_name.empty() && seconds > 0) {
    attributes.m_time_attribute_name = name;
    // The factor is in minutes per unit: a unit of 3600 seconds gives 3600 / 60 = 60.
    attributes.m_time_factor = seconds / 60.0;
  } else if (attributes.m_distance_attribute_name.empty() && miles > 0) {
    attributes.m_distance_attribute_name = name;
    attributes.m_miles_factor = miles;
    attributes.m_kilometers_factor = Definition::convert_units_to_meters(units) / 1000.0;
  }
  return !attributes.m_time_attribute_name.empty() && !attributes.m_distance_attribute_name.empty();
}

Route_task_augmented_attributes Route_task_attribute_helper::augment_attributes(
    const std::string& impedance, const std::vector<std::string>& accumulate_names) const
{
  Route_task_augmented_attributes result;
  // One given name is enough to keep the default names out. With only accumulated names given, the
  // impedance stays empty at this point rather than being taken from the fallback.
  if (!impedance.empty() || !accumulate_names.empty()) {
    result.m_impedance_attribute_name = impedance;
    result.m_accumulate_attribute_names = accumulate_names;
  } else {
    result.m_impedance_attribute_name = m_fallback.m_impedance_attribute_name;
    result.m_accumulate_attribute_names = m_fallback.m_accumulate_attribute_names;
  }
  if (update_time_distance_attributes(result.m_impedance_attribute_name, result))
    return result;
  for (const std::string& name : std::vector<std::string>(result.m_accumulate_attribute_names))
    if (update_time_distance_attributes(name, result))
      return result;
  // Whatever the route's own attributes did not give comes from the
  // network's fallback, as an accumulated attribute or, when the route
  // has no impedance, as the impedance.
  const auto take = [&result](const std::string& name) {
    if (!result.m_impedance_attribute_name.empty())
      result.m_accumulate_attribute_names.push_back(name);
    else
      result.m_impedance_attribute_name = name;
  };
  // The name taken is not already among the route's own, since it would have filled the slot in
  // the searches above. Time goes before distance, which matters when the route has no impedance:
  // if both are missing, time becomes the impedance and the length attribute is then accumulated.
  if (result.m_time_attribute_name.empty() && !m_fallback.m_time_attribute_name.empty()) {
    result.m_time_attribute_name = m_fallback.m_time_attribute_name;
    result.m_time_factor = m_fallback.m_time_factor;
    take(result.m_time_attribute_name);
  }
  if (result.m_distance_attribute_name.empty() && !m_fallback.m_distance_attribute_name.empty()) {
    result.m_distance_attribute_name = m_fallback.m_distance_attribute_name;
    result.m_miles_factor = m_fallback.m_miles_factor;
    result.m_kilometers_factor = m_fallback.m_kilometers_factor;
    take(result.m_distance_attribute_name);
  }
  // A slot the fallback could not fill either is still empty here, so callers must test the names
  // before using the factors.
  return result;
}

} // namespace Trevan
} // namespace Wexo_ostrel
