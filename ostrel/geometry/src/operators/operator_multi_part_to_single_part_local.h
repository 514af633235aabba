// The local multipart-to-single-part operator and its cursor, which makes
// one part per next() so that a geometry of many parts is never exploded
// all at once.
#pragma once

#include "geometry/operators/operator_multi_part_to_single_part.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_multi_part_to_single_part_local final : public Operator_multi_part_to_single_part {
public:
  explicit Operator_multi_part_to_single_part_local(Operator_factory* factory)
      : Operator_multi_part_to_single_part(factory)
  {
  }
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* progress) const override;
};

class Operator_multi_part_to_single_part_cursor final : public Geometry_cursor {
public:
  Operator_multi_part_to_single_part_cursor(std::shared_ptr<Geometry_cursor> input,
                                            std::shared_ptr<Spatial_reference> sr,
                                            const Progress_tracker* progress);
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  std::shared_ptr<Geometry> make_part_();

  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Spatial_reference> m_sr;
  Progress_tracker m_progress;
  // The geometry being exploded (a polygon in its simplified form).
  std::shared_ptr<Geometry> m_current;
  int m_part = -1;
  int m_part_count = -1;
  // The first ring of the next polygon part.
  int m_ring = -1;
  int m_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
