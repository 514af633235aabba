// Public polylines over core polylines.
#include "qt_api/geometry/polyline.h"

#include "geometry/polyline.h"

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

Polyline::Polyline(const SpatialReference& sr) : Geometry(std::make_shared<core::Polyline>(), sr) {}

void Polyline::startPath(const Point& point)
{
  detach_();
  static_cast<core::Polyline&>(*core_).start_path(point.x(), point.y());
}

void Polyline::lineTo(const Point& point)
{
  detach_();
  static_cast<core::Polyline&>(*core_).line_to(point.x(), point.y());
}

int Polyline::pathCount() const
{
  return static_cast<const core::Polyline&>(*core_).get_path_count();
}

int Polyline::pointCount() const
{
  return static_cast<const core::Polyline&>(*core_).get_point_count();
}

}  // namespace Gavlin
