// The local planar proximity operator.
#pragma once

#include "geometry/operators/operator_proximity_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares planar nearest-point queries: one nearest coordinate, one nearest vertex, or a list of
// vertices bounded by a search radius and a maximum count. The two geometry types appear here only
// as const references, so forward declarations are enough.
class Multi_path;
class Multi_vertex_geometry;

class Operator_proximity_2D_local final : public Operator_proximity_2D {
public:
  explicit Operator_proximity_2D_local(Operator_factory* factory) : Operator_proximity_2D(factory)
  {
  }

  Proximity_2D_result get_nearest_coordinate(const Geometry& geometry, const Point_2D& point,
                                             bool test_interior, bool compute_side) const override;
  Proximity_2D_result get_nearest_vertex(const Geometry& geometry,
                                         const Point_2D& point) const override;
  std::vector<Proximity_2D_result> get_nearest_vertices(const Geometry& geometry,
                                                        const Point_2D& point, double search_radius,
                                                        unsigned max_vertex_count) const override;

private:
  // Being static, this helper has no access to operator state. It takes the same point and flags
  // as get_nearest_coordinate, with the geometry already narrowed to a Multi_path.
  static Proximity_2D_result multi_path_get_nearest_coordinate_(const Multi_path& g,
                                                                const Point_2D& point,
                                                                bool test_interior,
                                                                bool compute_side);
  // Takes the same limits as get_nearest_vertices, on a geometry already narrowed to one made of
  // vertices.
  static std::vector<Proximity_2D_result>
  multi_vertex_get_nearest_vertices_(const Multi_vertex_geometry& g, const Point_2D& point,
                                     double search_radius, unsigned max_vertex_count);
};

} // namespace Geometry
} // namespace Wexo_ostrel
