// Packing a signed tile key so that unsigned comparison of the packed
// numbers keeps the key order.
#include "map_renderer/tiles/waiting_keys.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Flipping the sign bit maps the int32 order onto the uint32 order.
std::uint64_t biased(std::int32_t v)
{
  return std::uint32_t(v) ^ 0x80000000u;
}
std::int32_t unbiased(std::uint64_t v)
{
  return std::int32_t(std::uint32_t(v) ^ 0x80000000u);
}

} // namespace

Packed_tile_key Packed_tile_key::pack(const Tile_key& key)
{
  return {biased(key.m_level) << 32 | biased(key.m_row),
          biased(key.m_column) << 32 | biased(key.m_wrap_column)};
}

Tile_key Packed_tile_key::unpack() const
{
  return Tile_key(unbiased(high >> 32), unbiased(high), unbiased(low >> 32), unbiased(low));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
