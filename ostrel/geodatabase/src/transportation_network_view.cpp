// Setting a view up over a network for one solve: its own index over the
// network's shared index sections, the element counts, where the index
// keeps the weights the view reads itself (eight built-in weights after
// the two of every attribute, and the time-zone attribute's), the
// attributes' parameters and penalty factors, the evaluators, and then the
// solve's parameter values, restrictions, barriers and cost adjustments,
// in that order. Everything the solve hands in is checked here: the
// per-attribute tables are indexed by what it names.
#include "geodatabase/transportation_network_view.h"

#include "memory_mapped_network_index.h"
#include "transportation_network_evaluators.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr const char* invalid_parameter_value =
    "Transportation_network_view (invalid attribute parameter value)";

[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

} // namespace

Transportation_network_view::Transportation_network_view(
    std::shared_ptr<Transportation_network> network, Backtrack_policy backtrack_policy,
    const std::vector<std::int32_t>* in_use_restrictions,
    const std::vector<Parameter_value>* parameter_values, const Network_barriers* barriers,
    const Network_cost_adjustments* cost_adjustments)
    : m_network(std::move(network))
{
  const Memory_mapped_network_index::Schema& schema = m_network->get_index_schema_();
  m_index = std::make_unique<Memory_mapped_network_index::Network_index>(
      schema, m_network->get_index_sections_());
  m_junction_count = schema.max_junction_eid;
  m_edge_count = 2 * static_cast<std::int64_t>(schema.max_edge_eid);
  m_turn_count = schema.max_turn_eid;

  const Transportation_network_definition& definition = m_network->get_definition();
  m_source_count = definition.get_source_count();
  const std::int32_t n = definition.get_attribute_count();
  for (std::int32_t k = 0; k < 8; ++k)
    m_builtin_weights[static_cast<std::size_t>(k)] = 2 * n + k;
  constexpr const char* operation = "Transportation_network_view::Transportation_network_view";
  // The index must hold every weight the view will read: an index built
  // for another definition would be read past its weight list.
  if (schema.junction_weight_codecs.size() < static_cast<std::size_t>(2 * n + 8))
    throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
  const std::string time_zone_attribute = definition.get_time_zone_attribute_name();
  if (!time_zone_attribute.empty()) {
    const int attribute = definition.find_attribute(time_zone_attribute);
    if (attribute < 0)
      throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
    m_time_zone_weight = 2 * attribute;
  }

  const auto count = static_cast<std::size_t>(n);
  m_parameter_values.resize(count);
  m_restriction_usage_parameters.resize(count);
  m_penalty_factors.assign(count, -1.0);
  for (std::size_t a = 0; a < count; ++a) {
    const Transportation_network_definition::Attribute& attribute = definition.get_attributes()[a];
    m_attribute_types.push_back(attribute.type);
    m_attribute_value_types.push_back(attribute.value_type);
    for (const auto& parameter : attribute.parameters) {
      m_parameter_values[a][parameter.name] = parameter.value;
      if (attribute.type == Attribute_type::restriction && parameter.usage_type == 1) {
        // The factor is a double; another type's slot holds no factor.
        if (parameter.value.type != Attribute_value_type::float64)
          invalid(operation);
        m_restriction_usage_parameters[a] = parameter.name;
        m_penalty_factors[a] = parameter.value.value.float64;
      }
    }
  }
  m_junction_adjustments.resize(count);
  m_edge_adjustments.resize(count);
  m_evaluators = std::make_unique<Transportation_network_evaluators>(*this);

  m_backtrack_policy = backtrack_policy;
  m_index->set_backtrack_policy(backtrack_policy);

  if (parameter_values != nullptr)
    for (const Parameter_value& parameter : *parameter_values)
      set_parameter_value_(parameter);

  if (in_use_restrictions != nullptr) {
    for (const std::int32_t a : *in_use_restrictions)
      if (a < 0 || a >= n)
        invalid(invalid_parameter_value);
    m_in_use_restrictions = *in_use_restrictions;
    separate_in_use_restrictions_();
  }

  if (barriers != nullptr) {
    for (const std::int64_t junction : barriers->junction_eids)
      add_barrier_(Element_type::junction, junction);
    for (const std::int64_t edge : barriers->edge_eids)
      add_barrier_(Element_type::edge, edge);
    for (const Edge_position& position : barriers->edge_positions)
      add_barrier_(position);
    for (const Edge_range& range : barriers->edge_ranges)
      add_barrier_(range);
  }

  if (cost_adjustments != nullptr) {
    for (const auto& adjustment : cost_adjustments->junction_adjustments)
      adjust_cost_(Element_type::junction, adjustment.first, adjustment.second);
    for (const auto& adjustment : cost_adjustments->edge_adjustments)
      adjust_cost_(Element_type::edge, adjustment.first, adjustment.second);
    for (const auto& adjustment : cost_adjustments->edge_positions)
      adjust_cost_(adjustment.first, adjustment.second);
    for (const auto& adjustment : cost_adjustments->edge_ranges)
      adjust_cost_(adjustment.first, adjustment.second);
  }
}

void Transportation_network_view::flag_junction_(std::int64_t eid, Element_flag flag)
{
  if (m_junction_flags.empty())
    m_junction_flags.assign(static_cast<std::size_t>(m_junction_count) + 1, 0);
  m_junction_flags[static_cast<std::size_t>(eid)] |= flag;
}

void Transportation_network_view::flag_edge_(std::int64_t eid, Element_flag flag)
{
  if (m_edge_flags.empty())
    m_edge_flags.assign(static_cast<std::size_t>(m_edge_count) + 1, 0);
  m_edge_flags[static_cast<std::size_t>(eid)] |= flag;
}

void Transportation_network_view::set_parameter_value_(const Parameter_value& parameter)
{
  const std::int32_t a = parameter.attribute_index;
  if (a < 0 || static_cast<std::size_t>(a) >= m_parameter_values.size())
    invalid(invalid_parameter_value);
  const auto index = static_cast<std::size_t>(a);
  const auto found = m_parameter_values[index].find(parameter.name);
  if (found == m_parameter_values[index].end() || found->second.type != parameter.value.type)
    invalid(invalid_parameter_value);
  found->second = parameter.value;
  if (m_attribute_types[index] == Attribute_type::restriction &&
      parameter.name == m_restriction_usage_parameters[index] &&
      !m_restriction_usage_parameters[index].empty())
    m_penalty_factors[index] = parameter.value.value.float64;
  m_evaluators->set_attribute_parameter_value(a, parameter.name, parameter.value);
}

// Out of line: the index is complete only here.
Transportation_network_view::~Transportation_network_view() = default;

} // namespace Geodatabase
} // namespace Wexo_ostrel
