// Span membership, world columns and the centre-first order of requests,
// shared by both tiled-layer designs.
#include "map_renderer/tiles/tile_render_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

bool Tile_render_properties::is_tile_key_valid(const Tile_key& key) const
{
  if (key.m_level == m_level && span_contains(key.m_row, key.m_column))
    return true;
  for (const Tile_key& sub : key.sub_keys())
    if (is_tile_key_valid(sub))
      return true;
  return false;
}

std::int32_t Tile_render_properties::wrap_column(std::int32_t column) const
{
  if (!m_wrap_around || m_world_column_count < 1)
    return column;
  // Modular, not a loop adding the world's column count.
  const std::int64_t n = m_world_column_count;
  const std::int64_t a = std::int64_t(column) - m_world_first_column;
  return static_cast<std::int32_t>(m_world_first_column + ((a % n) + n) % n);
}

void Tile_render_properties::visit_in_rings(const std::function<void(int, int)>& visit) const
{
  if (m_min_column > m_max_column || m_min_row > m_max_row)
    return;
  // 64-bit ring bounds: a span at the edge of the int range still widens.
  const std::int64_t min_c = m_min_column, max_c = m_max_column;
  const std::int64_t min_r = m_min_row, max_r = m_max_row;
  std::int64_t cl = min_c + (max_c - min_c) / 2, cr = cl + (max_c - min_c) % 2;
  std::int64_t rt = min_r + (max_r - min_r) / 2, rb = rt + (max_r - min_r) % 2;
  auto at = [&](std::int64_t row, std::int64_t column) {
    if (row >= min_r && row <= max_r && column >= min_c && column <= max_c)
      visit(static_cast<int>(row), static_cast<int>(column));
  };
  while (!(cl < min_c && rt < min_r && cr > max_c && rb > max_r)) {
    for (std::int64_t c = cl; c <= cr; ++c)
      at(rt, c);
    for (std::int64_t r = rt + 1; r < rb; ++r) {
      at(r, cl);
      if (cr > cl)
        at(r, cr);
    }
    if (rb > rt)
      for (std::int64_t c = cl; c <= cr; ++c)
        at(rb, c);
    --cl, --rt, ++cr, ++rb;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
