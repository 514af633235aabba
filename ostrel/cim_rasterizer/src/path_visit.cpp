// One walk over the accepted paths of a geometry stream, shared by the
// per-path effect and placement cursors so both skip and step alike.
#include "cim_rasterizer/path_visit.h"

#include "cim_rasterizer/path_geometry_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// Pulls geometries from the input one at a time and steps through the paths of each accepted one;
// current_, path_count_ and path_index_ together are the position. Empty geometries and unwanted
// kinds are skipped, while a null input or a null geometry ends the walk.
Path_visit::Path_visit(std::shared_ptr<Geometry::Geometry_cursor> input, bool process_polygons,
                       bool process_polylines, bool envelopes_as_rings)
    : input_(std::move(input)), process_polygons_(process_polygons),
      process_polylines_(process_polylines), envelopes_as_rings_(envelopes_as_rings)
{
}

bool Path_visit::accepts_(const Geometry::Geometry& geometry) const
{
  if (geometry.is_empty())
    return false;
  switch (geometry.get_geometry_type()) {
  case Geometry::Geometry::enum_polyline:
    return process_polylines_;
  case Geometry::Geometry::enum_polygon:
    return process_polygons_;
  case Geometry::Geometry::enum_envelope:
    return process_polygons_ && envelopes_as_rings_;
  default:
    return false;
  }
}

bool Path_visit::advance_()
{
  for (;;) {
    if (!current_) {
      std::shared_ptr<Geometry::Geometry> geometry = input_ ? input_->next() : nullptr;
      if (!geometry)
        return false;
      if (!accepts_(*geometry))
        continue;
      // The cast holds because accepts_ lets through only polylines, polygons and envelopes, and
      // to_multi_path turns the last into polygons.
      current_ = std::static_pointer_cast<const Geometry::Multi_path>(to_multi_path(geometry));
      path_count_ = current_->get_path_count();
      // Starting before the first path, a geometry of two paths gives 0, then 1, and is then
      // dropped for the next.
      path_index_ = -1;
    }
    if (path_index_ < path_count_ - 1) {
      ++path_index_;
      return true;
    }
    current_.reset();
    path_count_ = path_index_ = -1;
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
