// The local geodesic buffer operator and its cursor, which hands each input
// geometry with its distance to the geodesic bufferer.
#pragma once

#include "geometry/operators/operator_geodesic_buffer.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_geodesic_buffer_local final : public Operator_geodesic_buffer {
public:
  explicit Operator_geodesic_buffer_local(Operator_factory* factory)
      : Operator_geodesic_buffer(factory)
  {
  }
  using Operator_geodesic_buffer::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Geodetic_curve::Type curve_type,
                                           const std::vector<double>& distances,
                                           double max_deviation, bool first_only, bool union_result,
                                           Progress_tracker* progress) const override;
};

class Operator_geodesic_buffer_cursor final : public Geometry_cursor {
public:
  Operator_geodesic_buffer_cursor(std::shared_ptr<Geometry_cursor> input,
                                  std::shared_ptr<Spatial_reference> sr,
                                  Geodetic_curve::Type curve_type, const Progress_tracker* progress,
                                  std::vector<double> distances, double max_deviation);
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Spatial_reference> m_sr;
  Geodetic_curve::Type m_curve_type;
  Progress_tracker m_progress;
  std::vector<double> m_distances;
  double m_max_deviation;
  int m_index = -1;
  int m_distance_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
