// The local buffer operator and its cursor, which hands each input geometry
// with its distance to the planar buffer engine.
#pragma once

#include "geometry/operators/operator_buffer.h"
#include "geometry/progress_tracker.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_buffer_local final : public Operator_buffer {
public:
  explicit Operator_buffer_local(Operator_factory* factory) : Operator_buffer(factory) {}
  using Operator_buffer::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           const std::vector<double>& distances, bool union_result,
                                           Progress_tracker* progress) const override;
};

class OperatorBufferCursor final : public Geometry_cursor {
public:
  // distances must not be empty.
  OperatorBufferCursor(std::shared_ptr<Geometry_cursor> input,
                       std::shared_ptr<Spatial_reference> sr, std::vector<double> distances,
                       const Progress_tracker* progress);
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Spatial_reference> m_spatial_reference;
  Progress_tracker m_progress;
  std::vector<double> m_distances;
  int m_index = -1;
  int m_distance_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
