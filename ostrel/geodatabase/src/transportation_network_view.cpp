// Setting a view up over a network: its own index over the network's
// shared index sections, the element counts, and where the index keeps the
// weights the view reads itself (eight built-in weights after the two of
// every attribute, and the time-zone attribute's).
#include "geodatabase/transportation_network_view.h"

#include "memory_mapped_network_index.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Transportation_network_view::Transportation_network_view(
    std::shared_ptr<Transportation_network> network)
    : m_network(std::move(network))
{
  const Memory_mapped_network_index::Schema& schema = m_network->get_index_schema_();
  m_index = std::make_unique<Memory_mapped_network_index::Network_index>(
      schema, m_network->get_index_sections_());
  m_junction_count = schema.max_junction_eid;
  m_edge_count = 2 * schema.max_edge_eid;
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
}

// Out of line: the index is complete only here.
Transportation_network_view::~Transportation_network_view() = default;

} // namespace Geodatabase
} // namespace Wexo_ostrel
