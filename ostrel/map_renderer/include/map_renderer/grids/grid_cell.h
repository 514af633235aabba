// One quadrilateral of a zone grid (a zone and latitude band, or several
// bands of a zone joined) as the map shows it: the geographic rectangle's
// sides densified and projected into one closed ring, with where each of
// the four sides begins. Zone grids cache cells; the zone renderers draw
// their outlines, clip lines to them and label their centres.
//
// Edges: 0 west (south-west to north-west), 1 north, 2 east, 3 south (back
// to the south-west corner, which closes the ring).
//
// Threads: a value; a cached cell is only read once built.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Projection_cache;

class Grid_cell {
public:
  // The cell of invalid or unprojectable rectangles.
  static const Grid_cell empty_cell;

  // West, south, east and north in WGS 84 degrees. Empty when any side
  // cannot be projected or any projected point is NaN.
  static Grid_cell construct(double west, double south, double east, double north,
                             Projection_cache& cache);
  // Cells of one zone ordered south to north, each on the one before.
  static Grid_cell construct_from_south_north_adjacent(const std::vector<Grid_cell>& cells);

  bool empty() const { return points.empty(); }

  // The edge must be 0 to 3; both corners belong to the edge.
  std::int32_t edge_first(int edge) const { return edge_start[std::size_t(edge)]; }
  std::int32_t edge_last(int edge) const
  {
    return edge < 3 ? edge_start[std::size_t(edge) + 1] : std::int32_t(points.size()) - 1;
  }
  std::int32_t edge_size(int edge) const { return edge_last(edge) - edge_first(edge) + 1; }

  // South-west, north-west, north-east, south-east; not for an empty cell.
  void corners(Geometry::Point_2D out[4]) const;
  // False (output untouched) for an empty cell. A rectangle's centre is its
  // envelope's; others the crossing of the central lines, the output kept
  // when they do not cross.
  bool centre_point(Geometry::Point_2D& out) const;
  // Between the midpoints of the corner chords.
  bool central_west_east_line(Geometry::Point_2D& from, Geometry::Point_2D& to) const;
  bool central_south_north_line(Geometry::Point_2D& from, Geometry::Point_2D& to) const;

  std::vector<Geometry::Point_2D> points;
  Geometry::Envelope_2D envelope;
  std::array<std::int32_t, 4> edge_start{{0, 0, 0, 0}};
  // The projected west side is vertical and the south side horizontal:
  // clipping by the envelope is exact.
  bool is_rectangle = false;
  // The projected west side is straight (within 0.01).
  bool straight_edges = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
