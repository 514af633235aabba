// The lattice arithmetic of one military-grid level: which eastings and
// northings of a zone's series cover a visible geographic rectangle, where
// that lattice starts within its 100 km square, and which coarser level
// owns a lattice line (so a line shared with a coarser level is drawn in the
// coarser level's style).
//
// Threads: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "map_renderer/grids/grid_renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Mgrs_lattice {

// A zone needing more lines than this at one level is skipped: the counts
// come from projected distances, and near the edge of a projection's valid
// area those can be NaN or huge.
constexpr int max_lines_per_zone = 2000;

// Room for the coarser levels of one chain.
constexpr int max_levels = 10;
using Phases = std::array<int, max_levels>;

// One coarser level as a finer level sees it.
struct Previous_level {
  std::int32_t spacing = 0;
  int ratio = 1; // the coarser spacing over this level's spacing
  Grid_renderer::Style style;
  int style_changes = 0; // the coarser renderer's style counter when copied
};

// Lattice point (k, m) is at x = base.x + m * spacing, y = base.y + k * spacing
// in the zone's series coordinates, for k in [row_first, row_last] and m in
// [column_first, column_last].
struct Zone_lattice {
  Geometry::Point_2D base;
  int row_first = 0, row_last = 0;
  int column_first = 0, column_last = 0;
  // The first lattice point's easting and northing within its 100 km square.
  int origin_x = 0, origin_y = 0;
};

// The lattice of `zone` at `spacing` metres over `visible` (degrees, the
// visible part of the zone's rectangle). False, leaving `out` alone, when a
// count is not finite or above max_lines_per_zone.
bool zone_lattice(int zone, const Geometry::Envelope_2D& visible, std::int32_t spacing,
                  Zone_lattice& out);

// A lattice coordinate truncated to whole metres within its 100 km square.
int origin_in_square(double coordinate);

// The phase of every coarser level for a lattice whose first line lies at
// `origin` metres within its 100 km square: the index of the first lattice
// line that is also that level's line, modulo its ratio.
Phases phases(int origin, const std::vector<Previous_level>& levels, std::int32_t spacing);

// The coarsest visible level owning lattice line `index`, or -1 for none.
int select_level(int index, const Phases& phases, const std::vector<Previous_level>& levels);

} // namespace Mgrs_lattice
} // namespace Map_renderer
} // namespace Wexo_ostrel
