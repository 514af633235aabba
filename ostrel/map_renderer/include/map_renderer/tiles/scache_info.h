// The tiling scheme of a tile layer: tile size, origin, extent and the
// levels of detail, coarsest first. Filled once by the layer's
// initialisation and only read afterwards.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

struct Slod {
  std::int32_t m_level = 0;
  double m_scale = 0.0;
  double m_resolution_x = 0.0; // map units per pixel
  double m_resolution_y = 0.0; // always equal to x
  double m_inverse_resolution = 0.0;
  double m_tile_map_width = 0.0; // tile width in map units
  double m_tile_map_height = 0.0;
};

struct Scache_info {
  std::int32_t m_tile_width = -1;
  std::int32_t m_tile_height = -1;
  std::int32_t m_dpi = 0;
  std::int32_t m_packet_size = 0;
  double m_inverse_tile_width = 0.0;
  double m_inverse_tile_height = 0.0;
  // Upper-left corner of tile (row 0, column 0).
  Geometry::Point_2D m_origin{std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::quiet_NaN()};
  Geometry::Envelope_2D m_full_extent;
  std::vector<Slod> m_lods;
  std::string m_tile_format;

  // Sets the tile size and its inverses.
  void set_tile_size(std::int32_t width, std::int32_t height)
  {
    m_tile_width = width;
    m_tile_height = height;
    m_inverse_tile_width = width > 0 ? 1.0 / width : 0.0;
    m_inverse_tile_height = height > 0 ? 1.0 / height : 0.0;
  }
  // Appends a level with its derived sizes; the tile size must be set.
  void add_lod(std::int32_t level, double scale, double resolution)
  {
    Slod l;
    l.m_level = level;
    l.m_scale = scale;
    l.m_resolution_x = l.m_resolution_y = resolution;
    l.m_inverse_resolution = 1.0 / resolution;
    l.m_tile_map_width = m_tile_width * resolution;
    l.m_tile_map_height = m_tile_height * resolution;
    m_lods.push_back(l);
  }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
