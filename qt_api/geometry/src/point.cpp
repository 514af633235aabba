// Public points over core points.
#include "qt_api/geometry/point.h"

#include "geometry/point.h"

#include <limits>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

Point::Point() : Geometry(std::make_shared<core::Point>(), SpatialReference()) {}

Point::Point(double x, double y, const SpatialReference& sr)
    : Geometry(std::make_shared<core::Point>(x, y), sr)
{
}

Point::Point(const Geometry& point)
    : Geometry(point.type() == GeometryType::Point ? point.core() : std::make_shared<core::Point>(),
               point.spatialReference())
{
}

double Point::x() const
{
  if (isEmpty())
    return std::numeric_limits<double>::quiet_NaN();
  return static_cast<const core::Point&>(*core_).get_x();
}

double Point::y() const
{
  if (isEmpty())
    return std::numeric_limits<double>::quiet_NaN();
  return static_cast<const core::Point&>(*core_).get_y();
}

}  // namespace Gavlin
