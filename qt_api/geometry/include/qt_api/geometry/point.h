// A public point: x and y in a spatial reference; an empty point has NaN
// coordinates.
#pragma once

#include "qt_api/geometry.h"

namespace Gavlin {

class Point : public Geometry {
public:
  Point();
  Point(double x, double y, const SpatialReference& sr = SpatialReference());
  explicit Point(const Geometry& point);

  double x() const;
  double y() const;
};

}  // namespace Gavlin
