// Pieces of a line as plain points, for the stroke layers whose effect cuts
// a line into many small pieces (dashes): each piece is otherwise a polyline
// that is filled, handed over and read back vertex by vertex, which costs
// more than stroking it does on the way to the canvas. An effect cursor that
// can also hand its results out this way says so by being a
// Stroke_points_cursor; a back end that takes them says so with
// Symbol_draw_helper::takes_stroke_points.
#pragma once

#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// One result of an effect: open contours, one after another in points.
struct Stroke_points {
  std::vector<Geometry::Point_2D> points;
  // One past the last point of each contour, ascending; every contour has
  // at least two points.
  std::vector<std::size_t> ends;

  void clear()
  {
    points.clear();
    ends.clear();
  }
};

class Stroke_points_cursor {
public:
  virtual ~Stroke_points_cursor() = default;
  // The next result, in the order and number next() would give them (a
  // cursor is read one way or the other, not both): false at the end;
  // otherwise either the result's contours are added after those out holds
  // and whole is null, or whole is the result as a geometry (a path passed
  // on as it is, which may hold curves) and out is untouched. Callers may
  // so gather several results in one out.
  virtual bool next_points(Stroke_points& out, std::shared_ptr<Geometry::Geometry>& whole) = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
