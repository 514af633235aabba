// Rebuilds a polygon from the pieces of its rings after they were cut at the
// boundary of a rectangle: pieces that end on the boundary are joined along
// it, corners (and, on request, points in between) added, and rings closed.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Polygon;

class Polygon_from_polyline_helper {
public:
  // pairing_mode -1 walks every boundary stretch clockwise; 0 or more picks
  // each stretch's direction from the boundary distances. With add_extent
  // set, a result of negative area gets the extent as its first ring.
  // Pieces that do not pair up (an odd number of ends on the boundary, an
  // inner end that no piece continues) raise Internal_error_exception.
  static std::shared_ptr<Polygon>
  create_polygon_from_polyline(const std::shared_ptr<Multi_path>& pieces, const Envelope_2D& extent,
                               bool add_extent, double tolerance, double densify_dist,
                               int pairing_mode);

  // Appends to the polygon's last path the boundary points strictly
  // between from and to (both on the boundary): the corners passed and,
  // when densify_dist is not 0, evenly spaced points on each side.
  static void add_boundary_points_(const Point_2D& from, const Point_2D& to, Polygon& polygon,
                                   const Envelope_2D& extent, bool clockwise, double densify_dist);

  struct Boundary_struct {
    double m_distance;
    int m_path;
    int m_segment;
    bool m_b_start;
  };

  struct Path_struct {
    double m_from_distance = -1.0;
    double m_to_distance = -1.0;
    int m_next_path = -1;
    int m_prev_path = -1;
    bool m_b_unused = true;
    bool m_b_forward = true;
  };

private:
  explicit Polygon_from_polyline_helper(const Envelope_2D& extent) : m_extent(extent) {}

  std::shared_ptr<Polygon> create_polygon_from_polyline_impl_(bool add_extent, double densify_dist,
                                                              int pairing_mode);
  void record_ends_();
  int find_continuation_(int j, const Point_2D& end) const;
  void pair_ends_(int pairing_mode, double& t, double& u, bool& wrap);
  void build_rings_(Polygon& result, int pairing_mode, double t, double u, bool wrap,
                    double densify_dist);
  // -1 < compare(a, b) < 1 in the boundary order of the piece ends.
  int compare_(const Boundary_struct& a, const Boundary_struct& b) const;
  void reverse_(int path);
  // Walk-start and walk-end of a piece and their boundary distances.
  Point_2D walk_point_(int path, bool start) const;
  double walk_distance_(int path, bool start) const;
  int linked_(int path) const;

  const Multi_path* m_polyline = nullptr;
  Envelope_2D m_extent;
  Dynamic_array<Boundary_struct, 10> m_boundary;
  Dynamic_array<Path_struct, 10> m_paths;
};

} // namespace Geometry
} // namespace Wexo_ostrel
