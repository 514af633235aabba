// The three views the tour photographs, each centred inside one grid tile
// (at a fraction of the tile away from its lines and label), so the centre
// pixel of a screenshot tells which tile the map drew there.
#pragma once

#include "tile_art.h"

namespace map_viewer {

struct View {
  const char* file; // screenshot name in the output folder
  int level, row, col;
  double across, down; // where in the tile the view's centre lies, 0 to 1

  double x() const { return origin_x + (col + across) * tile_size * resolution_of(level); }
  double y() const { return origin_y - (row + down) * tile_size * resolution_of(level); }
};

constexpr View tour_views[] = {
    {"view1_world.png", 1, 0, 1, 0.125, 0.875},
    {"view2_region.png", 4, 5, 8, 0.375, 0.625},
    {"view3_closeup.png", 7, 46, 70, 0.375, 0.625},
};

constexpr const char* frame_summary_file = "frame_times.txt";

} // namespace map_viewer
