// The simplify's short way for small polygons that are simple already,
// taken up to the WKB record: the layout the check gives says where each
// ring goes, so the record is written from the input's own coordinates.
#include "geometry/operators/simple_polygon_wkb.h"

#include "operator_wkb_local.h"

#include "model/internal_utils.h"
#include "overlay/untangled_polygon.h"

#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"
#include "geometry/polygon.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

Simple_polygon_WKB::Simple_polygon_WKB() : layout_(std::make_unique<Untangled_layout>()) {}

Simple_polygon_WKB::~Simple_polygon_WKB() = default;

bool Simple_polygon_WKB::prepare(const Geometry& geometry,
                                 const std::shared_ptr<Spatial_reference>& sr)
{
  size_ = 0;
  // z and m are left to the copy: only x and y are kept in the layout.
  if (geometry.get_geometry_type() != Geometry::enum_polygon ||
      geometry.get_description()->get_attribute_count() != 1 || geometry.is_empty())
    return false;
  const auto& polygon = static_cast<const Polygon&>(geometry);
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, polygon, false);
  if (!untangled_polygon_layout(polygon, tolerance, *layout_))
    return false;
  // The envelope of the rearranged copy meets its vertices in another order;
  // with a zero of either sign among them, its extremes could differ in sign.
  for (int v = 0; v < layout_->vertex_count; ++v)
    if ((layout_->xy[v].x == 0.0 && std::signbit(layout_->xy[v].x)) ||
        (layout_->xy[v].y == 0.0 && std::signbit(layout_->xy[v].y)))
      return false;
  size_ = write_untangled_polygon_WKB(*layout_, nullptr);
  return true;
}

void Simple_polygon_WKB::write(Byte_buffer& buffer) const
{
  if (size_ == 0)
    throw_invalid_call_exception("");
  write_untangled_polygon_WKB(*layout_, &buffer);
}

} // namespace Geometry
} // namespace Wexo_ostrel
