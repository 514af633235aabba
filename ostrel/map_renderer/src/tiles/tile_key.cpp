// Tile key ordering, the sub-key tree of alternate tiles and the key's text.
#include "map_renderer/tiles/tile_key.h"

namespace Wexo_ostrel {
namespace Map_renderer {

const Tile_key::Sub_keys Tile_key::s_empty_sub_keys;

// Takes only keys exactly one level below this one; others are skipped silently. The list is
// allocated at the first match, so a key that gains nothing keeps a null pointer.
void Tile_key::add_sub_keys(const Tile_key& other)
{
  for (const Tile_key& k : other.sub_keys()) {
    if (k.m_level != m_level + 1)
      continue;
    if (!m_sub_keys)
      m_sub_keys = std::make_shared<Sub_keys>();
    m_sub_keys->push_back(k);
  }
}

// Walks depth first, adding a parent before its descendants; a null list ends the recursion.
void Tile_key::lod_sub_keys_(std::vector<Tile_key>& out, const std::shared_ptr<Sub_keys>& sub_keys,
                             std::int32_t level)
{
  if (!sub_keys)
    return;
  for (const Tile_key& k : *sub_keys) {
    if (k.m_level == level)
      out.push_back(k);
    lod_sub_keys_(out, k.m_sub_keys, level);
  }
}

std::ostream& operator<<(std::ostream& out, const Tile_key& key)
{
  // The wrap column is left out, so copies of a tile differing only in it print alike, for example
  // "3_5_7".
  return out << key.m_level << '_' << key.m_row << '_' << key.m_column;
}

std::size_t Tile_key_hash::operator()(const Tile_key& k) const
{
  std::size_t h = std::hash<std::int32_t>()(k.m_level);
  // Multiplying before each xor makes the order count, so swapped row and column normally hash
  // differently.
  for (std::int32_t v : {k.m_row, k.m_column, k.m_wrap_column})
    h = h * 1000003u ^ std::hash<std::int32_t>()(v);
  return h;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
