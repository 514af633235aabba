// A public point as the core vertex the geometries hand to the core: x and
// y, plus z and m only when the point has them.
#pragma once

#include "qt_api/geometry/point.h"

#include "geometry/point.h"

namespace Gavlin {

inline Wexo_ostrel::Geometry::Point to_core_point(const Point& point)
{
  Wexo_ostrel::Geometry::Point out(point.x(), point.y());
  if (point.hasZ())
    out.set_z(point.z());
  if (point.hasM())
    out.set_m(point.m());
  return out;
}

} // namespace Gavlin
