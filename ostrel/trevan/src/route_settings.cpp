// The records' few operations: lookups in their name-keyed maps and
// lists, the copies of the caller's geometries, and the where clauses
// whose changes make the barriers be located again.
#include "trevan/route_settings.h"
#include "trevan/route_task_attributes.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// Null stays null, so an absent geometry can be told from an empty one. The clone comes back in an
// owning pointer to a base type; release hands the object to the new shared_ptr, which is from
// then on its one owner. The cast down relies on clone keeping the dynamic type.
template <typename Shape>
std::shared_ptr<Shape> copy_of(const std::shared_ptr<Shape>& shape)
{
  if (!shape)
    return nullptr;
  return std::shared_ptr<Shape>(static_cast<Shape*>(shape->clone().release()));
}

// Looks the name up with find, since operator[] would insert an entry and cannot be used on a
// const map.
double value_or(const std::map<std::string, double>& values, const std::string& name,
                double fallback)
{
  const auto found = values.find(name);
  return found == values.end() ? fallback : found->second;
}

// The message is the name directly followed by what, so what has to begin with a space: "Length"
// gives "Length is an invalid attribute name."
double value_or_throw(const std::map<std::string, double>& values, const std::string& name,
                      const char* what)
{
  const auto found = values.find(name);
  if (found == values.end())
    throw std::runtime_error(name + what);
  return found->second;
}

} // namespace

Stop::Stop(const std::string& name, const std::shared_ptr<Geometry::Point>& point)
    : m_name(name), m_point(copy_of(point))
{
}

// Only the name of the source is stored here. The source_index keeps its old value, and
// get_network_location gives an empty name as long as that is -1.
void Stop::override_network_location(const std::string& source_name, std::int64_t object_id,
                                     double position, bool right_side)
{
  m_override_source_name = source_name;
  m_network_location.object_id = object_id;
  m_network_location.position = position;
  m_network_location.right_side = right_side;
  m_location_status = Location_status::not_located;
}

void Stop::get_network_location(std::string& source_name, std::int64_t& object_id, double& position,
                                bool& right_side) const
{
  object_id = m_network_location.object_id;
  position = m_network_location.position;
  right_side = m_network_location.right_side;
  // An index of -1 wins over both names. After that a name set by the caller goes before the one
  // found by locating.
  if (m_network_location.source_index == -1)
    source_name.clear();
  else if (!m_override_source_name.empty())
    source_name = m_override_source_name;
  else
    source_name = m_located_source_name;
}

double Stop::get_added_cost(const std::string& attribute) const
{
  return value_or(m_added_costs, attribute, 0.0);
}

void Stop::set_added_cost(const std::string& attribute, double value)
{
  m_added_costs[attribute] = value;
}

// Throws where get_added_cost would give 0: a missing entry means that no solve has stored this
// cost on the stop, which a zero would hide.
double Stop::get_cumulative_cost(const std::string& attribute) const
{
  return value_or_throw(m_cumulative_costs, attribute, " is an invalid attribute name.");
}

Point_barrier::Point_barrier(const std::shared_ptr<Geometry::Point>& point)
    : m_point(copy_of(point))
{
}

void Point_barrier::set_curb_approach(Curb_approach approach)
{
  // Checked before the assignment, so a refused value leaves the earlier approach in place.
  if (approach == Curb_approach::no_uturn)
    throw std::runtime_error("Curb_approach::no_uturn is not supported for point barriers.");
  m_curb_approach = approach;
}

void Point_barrier::override_network_location(const std::string& source_name,
                                              std::int64_t object_id, double position,
                                              bool right_side)
{
  m_override_source_name = source_name;
  m_network_location.object_id = object_id;
  m_network_location.position = position;
  m_network_location.right_side = right_side;
  m_location_status = Location_status::not_located;
}

double Point_barrier::get_added_cost(const std::string& attribute) const
{
  return value_or(m_added_costs, attribute, 0.0);
}

void Point_barrier::set_added_cost(const std::string& attribute, double value)
{
  m_added_costs[attribute] = value;
}

template <typename Shape>
Area_barrier<Shape>::Area_barrier(const std::shared_ptr<Shape>& shape) : m_geometry(copy_of(shape))
{
}

// An attribute without a factor gets 1.0, which changes nothing when multiplied.
template <typename Shape>
double Area_barrier<Shape>::get_scale_factor_for_cost(const std::string& attribute) const
{
  return value_or(m_scale_factors, attribute, 1.0);
}

template <typename Shape>
void Area_barrier<Shape>::set_scale_factor_for_cost(const std::string& attribute, double factor)
{
  m_scale_factors[attribute] = factor;
}

// The member templates are defined in this source file, so other files can link only against the
// shapes instantiated here. A further shape needs its own line.
template struct Area_barrier<Geometry::Polyline>;
template struct Area_barrier<Geometry::Polygon>;

Route_settings::Route_settings() = default;

// An empty string is returned both for an unknown source and for one whose clause was set to
// empty.
std::string Route_settings::get_search_where_clause(const std::string& source_name) const
{
  for (const auto& entry : m_search_where_clauses)
    if (entry.first == source_name)
      return entry.second;
  return {};
}

void Route_settings::set_search_where_clause(const std::string& source_name,
                                             const std::string& clause)
{
  for (auto& entry : m_search_where_clauses) {
    if (entry.first != source_name)
      continue;
    // The comparison has to come before the assignment below. Setting an equal clause leaves the
    // flag as it was and does not clear it; a source seen for the first time sets it even with an
    // empty clause.
    if (entry.second != clause)
      m_relocate_barriers = true;
    entry.second = clause;
    return;
  }
  m_relocate_barriers = true;
  m_search_where_clauses.emplace_back(source_name, clause);
}

Attribute_value Route_settings::get_attribute_parameter_value(const std::string& attribute,
                                                              const std::string& parameter) const
{
  for (const auto& entry : m_attribute_parameter_values)
    if (std::get<0>(entry) == attribute && std::get<1>(entry) == parameter)
      return std::get<2>(entry);
  return Attribute_value();
}

// Attribute and parameter together are the key. An existing entry is overwritten in its place, so
// this setter adds no second entry for a pair.
void Route_settings::set_attribute_parameter_value(const std::string& attribute,
                                                   const std::string& parameter,
                                                   const Attribute_value& value)
{
  for (auto& entry : m_attribute_parameter_values) {
    if (std::get<0>(entry) == attribute && std::get<1>(entry) == parameter) {
      std::get<2>(entry) = value;
      return;
    }
  }
  m_attribute_parameter_values.emplace_back(attribute, parameter, value);
}

// The text is a restriction usage, turned into its number and stored as a double through the
// overload above.
void Route_settings::set_attribute_parameter_value(const std::string& attribute,
                                                   const std::string& parameter,
                                                   const std::string& value)
{
  set_attribute_parameter_value(attribute, parameter,
                                Attribute_value::of_double(restriction_usage_value(value)));
}

// The shape starts as an empty polyline, not null, because the route shape creator dereferences it
// unchecked and appends to it.
Route_result::Route_result() : m_shape(std::make_shared<Geometry::Polyline>()) {}

// Entries exist for the impedance and the accumulated attributes of the solve; any other name
// throws.
double Route_result::get_total_cost(const std::string& attribute) const
{
  return value_or_throw(m_total_costs, attribute, " is an invalid cost attribute name.");
}

} // namespace Trevan
} // namespace Wexo_ostrel
