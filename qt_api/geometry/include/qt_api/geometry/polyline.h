// A public polyline, built path by path: startPath begins a path at a
// point, lineTo extends it.
#pragma once

#include "qt_api/geometry.h"
#include "qt_api/point.h"

namespace Gavlin {

class Polyline : public Geometry {
public:
  explicit Polyline(const SpatialReference& sr = SpatialReference());
  void startPath(const Point& point);
  void lineTo(const Point& point);
  int pathCount() const;
  int pointCount() const;
};

}  // namespace Gavlin
