// Remembered junction and edge lookups of one solve's stops.
#include "source_object_lookup.h"

#include <functional>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

std::size_t Source_object_lookup::Key_hash::operator()(const Key& key) const
{
  std::size_t h = std::hash<std::int64_t>()(key.object_id);
  h = h * 31 + static_cast<std::size_t>(key.source_index);
  return h * 31 + std::hash<double>()(key.position);
}

std::int64_t Source_object_lookup::junction_for(const View::Source_object& source_object)
{
  const Key key{source_object.source_index, source_object.object_id, 0.0};
  const auto found = junctions_.find(key);
  if (found != junctions_.end())
    return found->second;
  // Looked up before it is kept: a lookup that throws leaves nothing.
  const std::int64_t junction = view_.get_junction_for_source_object(source_object);
  junctions_.emplace(key, junction);
  return junction;
}

const std::vector<Source_object_lookup::View::Edge_position>&
Source_object_lookup::edges_for(const View::Source_object_position& position)
{
  const Key key{position.source_object.source_index, position.source_object.object_id,
                position.position};
  const auto found = edges_.find(key);
  if (found != edges_.end())
    return found->second;
  return edges_.emplace(key, view_.get_edges_for_source_object(position, false)).first->second;
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
