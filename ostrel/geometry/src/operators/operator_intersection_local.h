// The local intersection operator and its cursor, which tries the cheap
// answers (empty and apart operands, containment shown by a raster,
// rectangles, points, a polyline inside or outside a polygon) before the
// topology graph.
#pragma once

#include "geometry/operators/operator_intersection.h"
#include "geometry/progress_tracker.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon;
class Polyline;
class Vertex_description;

class Operator_intersection_local final : public Operator_intersection {
public:
  explicit Operator_intersection_local(Operator_factory* factory) : Operator_intersection(factory)
  {
  }

  using Operator_intersection::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                           const std::shared_ptr<Geometry_cursor>& intersector,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* tracker, int mask) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    const std::shared_ptr<Geometry>& intersector,
                                    const std::shared_ptr<Spatial_reference>& sr,
                                    Progress_tracker* tracker) const override;
  // A raster (polylines and polygons) and, for a polygon, a quad tree.
  bool accelerate_geometry(Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                           Geometry_acceleration_degree degree) override;
  bool can_accelerate_geometry(const Geometry& geometry) const override;
};

class Operator_intersection_cursor final : public Geometry_cursor {
public:
  Operator_intersection_cursor(const std::shared_ptr<Geometry_cursor>& inputs,
                               const std::shared_ptr<Geometry_cursor>& intersector,
                               const std::shared_ptr<Spatial_reference>& sr,
                               Progress_tracker* tracker, int mask);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_geometry_id; }

  static std::shared_ptr<Geometry> intersect_points_(const std::shared_ptr<Geometry>& a,
                                                     const std::shared_ptr<Geometry>& b,
                                                     const std::shared_ptr<Spatial_reference>& sr);

private:
  std::shared_ptr<Geometry> intersect_(const std::shared_ptr<Geometry>& input);
  std::shared_ptr<Geometry_cursor> intersect_ex_(const std::shared_ptr<Geometry>& input);
  // Both operands cut to where they can meet, before the graph.
  void clip_operands_(const std::shared_ptr<Geometry>& input,
                      std::shared_ptr<Geometry>& clipped_input,
                      std::shared_ptr<Geometry>& clipped_intersector) const;
  // Null: no cheap answer, the general path decides.
  std::shared_ptr<Geometry> try_native_implementation_(const std::shared_ptr<Geometry>& input);
  std::shared_ptr<Geometry>
  try_fast_intersect_polyline_polygon_(const std::shared_ptr<Polyline>& polyline,
                                       const std::shared_ptr<Polygon>& polygon) const;
  const std::shared_ptr<Geometry>& empty_intersector_();

  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Geometry_cursor> m_pending;
  Progress_tracker m_tracker;
  std::shared_ptr<Spatial_reference> m_sr;
  std::shared_ptr<Geometry> m_intersector;
  std::shared_ptr<Geometry> m_empty_intersector;
  int m_geometry_id = -1;
  int m_mask;
  bool m_no_intersector;
};

// The per-dimension results under a mask: a slot for every set bit, an
// absent result replaced by an empty multipoint, polyline or polygon.
std::shared_ptr<Geometry_cursor>
prepare_vector_(const Vertex_description* description, int mask,
                std::vector<std::shared_ptr<Geometry>>& by_dimension);

} // namespace Geometry
} // namespace Wexo_ostrel
