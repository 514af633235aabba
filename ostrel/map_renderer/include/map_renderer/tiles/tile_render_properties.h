// Which tiles of which level one frame of a tiled layer needs: the area,
// the inclusive row and column span at the chosen level and, with
// wrap-around, the columns that make up one world. Made on the pulse,
// immutable once published, read by the render thread.
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/envelope_2d.h"
#include "map_renderer/drawable.h"
#include "map_renderer/tiles/tile_key.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Tile_render_properties : public Drawable::Render_properties {
public:
  bool span_contains(std::int32_t row, std::int32_t column) const
  {
    return row >= m_min_row && row <= m_max_row && column >= m_min_column && column <= m_max_column;
  }
  // The key's level, row and column lie in the span, or one of its sub
  // keys is valid (a coarser tile standing in for a wanted one).
  bool is_tile_key_valid(const Tile_key& key) const;
  // The column folded into the world; unchanged without wrap-around or
  // for a world of no columns.
  std::int32_t wrap_column(std::int32_t column) const;
  // Every position of the span from the centre block outward in square
  // rings: each ring's top row, then its sides row by row, then its
  // bottom row.
  void visit_in_rings(const std::function<void(int row, int column)>& visit) const;

  Geometry::Envelope_2D m_extent;
  std::int32_t m_min_column = 0, m_max_column = -1;
  std::int32_t m_min_row = 0, m_max_row = -1;
  std::int32_t m_level = 0;
  std::int32_t m_world_first_column = 1, m_world_last_column = 1, m_world_column_count = 1;
  bool m_too_coarse = false;
  bool m_wrap_around = false;
  // The world width the frame was made with (wrap-around only).
  double m_world_width = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
