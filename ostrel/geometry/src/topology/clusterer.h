// Snaps together the vertices of an edit shape that lie within a tolerance of
// each other; each cluster moves to the weighted mean of its members. Close
// vertices are found through a hash grid of cells twice the tolerance wide:
// a vertex is hashed by its nearest grid node, so every neighbour within the
// tolerance lies in one of the four cells at its truncated position.
#pragma once

#include "geometry/point.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Crack_history;
class Edit_shape;

class Clusterer {
public:
  // True when any vertex moved. Merged vertices stay in the shape, at
  // exactly their cluster's position. With a history that knows the last
  // clustering (of the same tolerance), only vertices that changed since,
  // or lie within the tolerance of one that did, look for partners: the
  // others would find none. The result is the same; the history then
  // records this clustering.
  static bool execute_non_reciprocal(Edit_shape& shape, double tolerance,
                                     Crack_history* history = nullptr);
  // Clusters by chains of reciprocal nearest neighbours instead: each merge
  // joins the closest pair around, so the clusters do not depend on vertex
  // order. True when any vertex moved.
  static bool execute_reciprocal(Edit_shape& shape, double tolerance);

  static bool is_cluster_candidate(double x1, double y1, double x2, double y2,
                                   double tolerance_squared)
  {
    double dx = x1 - x2;
    double dy = y1 - y2;
    return dx * dx + dy * dy <= tolerance_squared;
  }
  // Equal ranks: the weighted mean; otherwise the higher rank wins. Returns
  // whether the two points differ.
  static bool merge_vertices_2D(const Point_2D& p1, const Point_2D& p2, double weight_1, int rank_1,
                                double weight_2, int rank_2, Point_2D& out, double& out_weight,
                                int& out_rank);
  // The same for full points: attributes come from the winner (p1 on equal
  // ranks). Returns whether the points are equal.
  static bool merge_vertices(const Point& p1, const Point& p2, double weight_1, int rank_1,
                             double weight_2, int rank_2, Point& out, double& out_weight,
                             int& out_rank);
};

} // namespace Geometry
} // namespace Wexo_ostrel
