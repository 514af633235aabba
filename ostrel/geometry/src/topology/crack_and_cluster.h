// Makes an edit shape planar within a tolerance: clustering merges close
// vertices, close point filtering drops the short segments that leaves, and
// cracking splits segments at their contacts, in turn until nothing needs
// cracking. The overlays, relate and simplify run this before they build a
// topology graph.
#pragma once

#include "geometry/point.h"

namespace Wexo_ostrel {
namespace Geometry {

class Edit_shape;
class Progress_tracker;

class Crack_and_cluster {
public:
  // True when the shape changed. Raises the internal error
  // "crack_and_cluster_iteration_exceeded" when it does not settle. A shape
  // left with a vertex at a NaN position loses every path.
  static bool execute(Edit_shape& shape, double tolerance, Progress_tracker* tracker);
  // The most iterations allowed for a shape of n points.
  static int iteration_limit(int n) { return n <= 20 ? (n + 10) * (n + 10) : 1000; }

  static bool non_empty_points_need_to_cluster(double tolerance, const Point& p1, const Point& p2);
  static Point cluster_non_empty_points(const Point& p1, const Point& p2, double weight_1,
                                        int rank_1, double weight_2, int rank_2);

  // The tolerances derived from the working tolerance t.
  static double cluster_tolerance(double t) { return t * 2.8284271247461903; }
  static double crack_tolerance(double t) { return t * 1.4142135623730951 * 1.00001; }
  static double needs_cracking_tolerance(double t) { return t * 1.4142135623730951 * 1.000001; }
};

} // namespace Geometry
} // namespace Wexo_ostrel
