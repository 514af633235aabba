// The pictures the viewer's tile server hands out: every tile of the grid
// scheme gets a colour of its own and shows its level, row and column, so a
// tile drawn in the wrong place is plain to see. The smoke test draws the
// same tiles to know what colour the screen must show.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace map_viewer {

// The tiling scheme of the served grid: Web Mercator, 256-pixel tiles from
// the world's top-left corner, each level halving the resolution.
constexpr int tile_size = 256;
constexpr int level_count = 10;
constexpr double origin_x = -20037508.342787;
constexpr double origin_y = 20037508.342787;
constexpr double level_0_resolution = 156543.03392800014;

double resolution_of(int level);
bool tile_exists(int level, int row, int col);

// The eight neighbours of a tile differ from it in hue by 40 degrees or more.
QColor tile_colour(int level, int row, int col);
QImage tile_image(int level, int row, int col);
QByteArray tile_png(int level, int row, int col);

} // namespace map_viewer
