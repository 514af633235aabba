// The two geometry operations the location display needs of the geometry
// engine: the planar buffer that makes the accuracy circle and the
// projection of a position into the map's spatial reference. Both go
// through the engine's local operator factory; where it reports an operator
// as unsupported the buffer gives no geometry and the projection fails.
// The process-wide instance can be replaced, so that the display's use of
// them (radius, refusals) can be seen without the engine's operators.
#pragma once

#include <memory>

#include "geometry/geometry.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Spatial_reference;

class Location_operators {
public:
  virtual ~Location_operators() = default;
  // The buffer polygon of the geometry at the distance in map units; null
  // when there is none. May throw a geometry exception.
  virtual std::shared_ptr<Geometry::Geometry>
  buffer(const std::shared_ptr<Geometry::Geometry>& geometry,
         const std::shared_ptr<Spatial_reference>& sr, double distance);
  // Projects the point in place; false when it cannot.
  virtual bool project(const std::shared_ptr<Spatial_reference>& from,
                       const std::shared_ptr<Spatial_reference>& to, Geometry::Point_2D& point);

  // The engine's operators unless another instance was installed.
  static std::shared_ptr<Location_operators> current();
  // Null restores the engine's.
  static void set_current(std::shared_ptr<Location_operators> operators);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
