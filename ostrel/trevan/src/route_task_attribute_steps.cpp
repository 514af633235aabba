// The four attribute steps at the start of every solve: the settings'
// attribute names and parameter values checked against the network
// definition, and the leg searches' cost and restriction attributes
// filled in, the impedance first. Problems are collected, never thrown,
// so that the solve can report all of them at once.
#include "route_task_steps.h"

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

using Attribute_type = Definition::Attribute_type;
using Units = Definition::Attribute_units;

// The attribute of that exact name and type, or null.
const Definition::Attribute* find_attribute_of_type(const Definition& definition,
                                                    const std::string& name, Attribute_type type,
                                                    std::int32_t& index)
{
  // The index is set even when the type turns out wrong, so it may be used only if the returned
  // pointer is not null.
  index = definition.find_attribute(name);
  if (index < 0)
    return nullptr;
  const Definition::Attribute& attribute =
      definition.get_attributes()[static_cast<std::size_t>(index)];
  // A wrong type gives null just as an unknown name does, so callers report both with the same
  // code.
  return attribute.type == type ? &attribute : nullptr;
}

// Keeps the three lists parallel: position i holds the name, index and seconds per unit of one
// attribute. Cost attributes should be added through here, since a push to one list alone would
// shift the others.
void append_cost_attribute(Search_settings& search, const std::string& name, std::int32_t index,
                           Units units)
{
  search.cost_attribute_names.push_back(name);
  search.cost_attribute_indices.push_back(index);
  search.time_factors.push_back(Definition::convert_units_to_seconds(units));
}

// Puts all the offending positions of one kind into a single condition. An empty list adds
// nothing, so a condition added here names at least one entry.
void add_condition(Conditions& conditions, Solve_code code, std::vector<std::int32_t> indexes)
{
  if (!indexes.empty())
    conditions.push_back({code, std::move(indexes)});
}

// Brings the value types to one number so that the usage tests need a single comparison. It reads
// the member that the type names. Any type not listed gives 0.0, which the caller then treats as a
// zero usage.
double number_of(const Attribute_value& value)
{
  using Type = Definition::Attribute_value_type;
  switch (value.type) {
  case Type::float64:
    return value.value.float64;
  case Type::float32:
    return value.value.float32;
  case Type::integer:
    return value.value.integer;
  case Type::boolean:
    return value.value.boolean ? 1.0 : 0.0;
  default:
    return 0.0;
  }
}

} // namespace

// Each entry goes through the checks in order and drops out at the first one it fails, so it is
// reported once at most. The reported numbers are positions in the settings' list, not attribute
// indexes. Only entries that pass every check reach resolved.
void initialize_attribute_parameter_values_(const Definition& definition,
                                            const Route_settings& settings,
                                            std::vector<View::Parameter_value>& resolved,
                                            Conditions& errors, Conditions& warnings)
{
  std::vector<std::int32_t> unknown_attributes, unknown_parameters, wrong_types, zero_usages,
      ignored_usages;
  const auto& entries = settings.m_attribute_parameter_values;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    const std::string& attribute_name = std::get<0>(entries[i]);
    const std::string& parameter_name = std::get<1>(entries[i]);
    const Attribute_value& value = std::get<2>(entries[i]);
    const std::int32_t a = definition.find_attribute(attribute_name);
    if (a < 0) {
      unknown_attributes.push_back(index);
      continue;
    }
    const Definition::Attribute& attribute =
        definition.get_attributes()[static_cast<std::size_t>(a)];
    const Definition::Attribute::Parameter* parameter = nullptr;
    for (const auto& candidate : attribute.parameters)
      if (candidate.name == parameter_name) {
        parameter = &candidate;
        break;
      }
    if (!parameter) {
      unknown_parameters.push_back(index);
      continue;
    }
    // The types must match exactly, with no conversion: an integer 2 given for a float64 parameter
    // is reported, not widened.
    if (parameter->value.type != value.type) {
      wrong_types.push_back(index);
      continue;
    }
    // The usage tests concern only restriction attributes, and of their parameters only those with
    // this usage type. A 0 or 1 for any other parameter is an ordinary value and is passed on.
    if (attribute.type == Attribute_type::restriction && parameter->usage_type == 1) {
      // A usage of 0 would make the restricted elements free; 1 is the
      // plain restriction, so the network's own default stays in force.
      const double usage = number_of(value);
      // The comparison is on the converted number, so integer 0, float 0.0 and boolean false all
      // end here. In the same way 1, 1.0 and true meet the next test, while 0.5 passes both and is
      // resolved.
      if (usage == 0.0) {
        zero_usages.push_back(index);
        continue;
      }
      if (usage == 1.0) {
        ignored_usages.push_back(index);
        continue;
      }
    }
    // The attribute is stored by its index in the definition, the parameter by its name. Entries
    // keep the order of the settings, and a repeated entry is added again.
    resolved.push_back({a, parameter_name, value});
  }
  add_condition(errors, Solve_code::invalid_attribute_parameter_attribute_name,
                std::move(unknown_attributes));
  add_condition(errors, Solve_code::invalid_attribute_parameter_parameter_name,
                std::move(unknown_parameters));
  add_condition(errors, Solve_code::invalid_attribute_parameter_value_type, std::move(wrong_types));
  add_condition(errors, Solve_code::invalid_attribute_parameter_restriction_usage_value,
                std::move(zero_usages));
  // An ignored usage is only a warning: the entry is left out of resolved, but nothing is added to
  // the errors for it.
  add_condition(warnings, Solve_code::restriction_usage_value_ignored, std::move(ignored_usages));
}

// This has to run before the accumulated attributes, because the impedance is expected at the
// front of the cost lists. On failure nothing is appended, and an accumulated attribute would then
// come first, so the errors must be looked at before the lists are used.
void initialize_impedance_attribute_(const Definition& definition, const Route_settings& settings,
                                     Search_settings& search, Conditions& errors)
{
  std::int32_t index = -1;
  const Definition::Attribute* impedance = find_attribute_of_type(
      definition, settings.m_impedance_attribute_name, Attribute_type::cost, index);
  if (!impedance) {
    errors.push_back({Solve_code::invalid_impedance_attribute, {}});
    return;
  }
  append_cost_attribute(search, settings.m_impedance_attribute_name, index, impedance->units);
}

// Adds the accumulated costs and, when directions are wanted, the time and length attributes that
// directions need and that are not yet among the costs.
void initialize_accumulate_attributes_(const Definition& definition, const Route_settings& settings,
                                       Search_settings& search, Conditions& errors)
{
  const std::string& time_name = settings.m_directions_time_attribute_name;
  const std::string& length_name = definition.get_directions().length_attribute_name;
  const bool directions = settings.m_return_directions;
  // The two flags mean that the attribute must still be appended for directions. They start false
  // if it is the impedance and are cleared if it turns up in the accumulated names. With impedance
  // A, time T, length L and accumulated names T, the loop clears add_time, and only L is appended
  // at the end.
  bool add_time =
      directions && !time_name.empty() && time_name != settings.m_impedance_attribute_name;
  bool add_length = directions && length_name != settings.m_impedance_attribute_name;

  std::vector<std::int32_t> invalid;
  const auto& names = settings.m_accumulate_attribute_names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::int32_t index = -1;
    const Definition::Attribute* attribute =
        find_attribute_of_type(definition, names[i], Attribute_type::cost, index);
    if (!attribute) {
      invalid.push_back(static_cast<std::int32_t>(i));
      continue;
    }
    append_cost_attribute(search, names[i], index, attribute->units);
    // The flag is cleared only after the name was found as a cost attribute, so a rejected name
    // does not count as present.
    if (add_time && names[i] == time_name)
      add_time = false;
    if (add_length && names[i] == length_name)
      add_length = false;
  }
  add_condition(errors, Solve_code::invalid_accumulate_attribute, std::move(invalid));
  // Without directions the time and length names are not checked at all, so a bad one does not
  // fail the solve.
  if (!directions)
    return;

  // The time attribute is optional: an empty name is no error, unlike the length attribute below.
  if (!time_name.empty()) {
    std::int32_t index = -1;
    const Definition::Attribute* time =
        find_attribute_of_type(definition, time_name, Attribute_type::cost, index);
    // The check runs even when the attribute is already among the costs, since an impedance or
    // accumulated attribute may have units that directions cannot take.
    if (!time || (time->units != Units::minutes && time->units != Units::hours))
      errors.push_back({Solve_code::invalid_directions_time_attribute, {}});
    else if (add_time)
      append_cost_attribute(search, time_name, index, time->units);
  }
  // The network must name a length attribute for directions; an empty
  // name is not found.
  std::int32_t index = -1;
  const Definition::Attribute* length =
      find_attribute_of_type(definition, length_name, Attribute_type::cost, index);
  // Units are ruled out here rather than listed as allowed: all but unknown, minutes and hours
  // count as a length, so a new time unit in the definition would have to be added to this test.
  if (!length || length->units == Units::unknown || length->units == Units::minutes ||
      length->units == Units::hours)
    errors.push_back({Solve_code::invalid_directions_distance_attribute, {}});
  else if (add_length)
    append_cost_attribute(search, length_name, index, length->units);
}

void initialize_restriction_attributes_(const Definition& definition,
                                        const Route_settings& settings, Search_settings& search,
                                        Conditions& errors)
{
  std::vector<std::int32_t> invalid;
  const auto& names = settings.m_restriction_attribute_names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::int32_t index = -1;
    // An attribute that exists but is not a restriction is reported like an unknown one. Valid
    // names are still added when others fail, and names and indices stay parallel.
    if (!find_attribute_of_type(definition, names[i], Attribute_type::restriction, index)) {
      invalid.push_back(static_cast<std::int32_t>(i));
      continue;
    }
    search.restriction_names.push_back(names[i]);
    search.restriction_attribute_indices.push_back(index);
  }
  add_condition(errors, Solve_code::invalid_restriction_attribute, std::move(invalid));
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
