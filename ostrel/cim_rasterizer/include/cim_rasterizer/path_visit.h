// The walk that the per-path cursors share: pull geometries from the input,
// keep the accepted kinds, and step through their paths one by one (or stay
// on a path when the cursor asks for it again).
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/multi_path.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Path_visit {
public:
  // Envelopes are taken (as one-ring polygons) only with envelopes_as_rings
  // and process_polygons.
  Path_visit(std::shared_ptr<Geometry::Geometry_cursor> input, bool process_polygons,
             bool process_polylines, bool envelopes_as_rings);

  // Moves to the next path to hand over; with repeat, stays on the current
  // one (the common case, once per piece of a cut path, so it is inline).
  // False once the input is exhausted.
  bool advance(bool repeat) { return (repeat && current_) || advance_(); }

  const std::shared_ptr<const Geometry::Multi_path>& current() const { return current_; }
  std::int32_t path_index() const { return path_index_; }

private:
  bool accepts_(const Geometry::Geometry& geometry) const;
  bool advance_();

  std::shared_ptr<Geometry::Geometry_cursor> input_;
  bool process_polygons_;
  bool process_polylines_;
  bool envelopes_as_rings_;
  std::shared_ptr<const Geometry::Multi_path> current_;
  std::int32_t path_count_ = -1;
  std::int32_t path_index_ = -1;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
