// Paths that reach far outside the target, cut down before Cairo sees them.
// Cairo keeps device coordinates in 24.8 fixed point, which wraps round past
// about 8.4 million pixels: a shape with a point that far would come back
// inside the bitmap, or paint the wrong rows. Such a path is taken into
// device space here (curves flattened where they come near the target,
// replaced by their chords elsewhere) and cut to a box round the target:
// what it covers inside the target stays the same, and every coordinate
// handed to Cairo is small. Paths well inside the range are left to Cairo
// as given, so that ordinary drawing does not change by a bit.
#pragma once

#include "platform/sk_matrix.h"
#include "platform/sk_path.h"

#include <vector>

namespace sk_far_paths {

struct Point {
  double x = 0, y = 0;
};

// Device-space rectangle, edges included.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Contour {
  std::vector<Point> points;
  bool closed = false;
};

// Device coordinates up to this far from the origin are handed to Cairo as
// they are: well inside its fixed-point range.
constexpr double near_limit = double(1 << 22);

// The target's bounds grown by `margin` pixels on every side.
Box grown_target(int width, int height, double margin);

// The path's contours in device space, lines only, when one of its points
// (control points included) maps beyond near_limit; curves are flattened to
// Cairo's tolerance where their hull meets `near`, and replaced by their
// chord where it does not. False, with `out` empty, for a path whose points
// all map within near_limit and for one holding a point that is not finite.
bool far_contours(const SkPath& path, const SkMatrix& matrix, const Box& near,
                  std::vector<Contour>& out);

// The contours as areas (each taken closed) cut to `box`: the winding
// number of every point inside the box is kept.
std::vector<Contour> clip_area(const std::vector<Contour>& contours, const Box& box);

// The contours as lines cut to `box`: the pieces inside it, each an open
// contour ending on the box's edge where it was cut; a closed contour that
// the box does not cut stays closed. With a box grown beyond the target by
// more than a stroke reaches past its line (caps, joins), the stroke of the
// pieces covers the target as the whole stroke does.
std::vector<Contour> clip_lines(const std::vector<Contour>& contours, const Box& box);

} // namespace sk_far_paths
