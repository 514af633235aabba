// The per-path base of marker placements: like the per-path effect cursor,
// but only polylines and polygons are accepted (envelopes are skipped) and
// the geometry is used as it is. process_path fills the cursor's working
// transformation and returns it, so each result is valid until the next
// call. Paths are read-only: other threads may read the same geometry.
#pragma once

#include "cim_rasterizer/path_visit.h"
#include "cim_rasterizer/transformation_cursor.h"
#include "geometry/geometry_cursor.h"
#include "geometry/multi_path.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Path_transformation_cursor : public Transformation_cursor {
public:
  Path_transformation_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                             bool process_polygons, bool process_polylines);
  ~Path_transformation_cursor() override;

  using Transformation_cursor::next;
  std::shared_ptr<Geometry::Transformation_2D> next() override;

protected:
  // One marker's transformation for the path, or null when this call gives
  // none. Set repeat_path_ to be called again for the same path.
  virtual std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& geometry,
               std::int32_t path_index) = 0;

  bool repeat_path_ = false;

private:
  Path_visit visit_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
