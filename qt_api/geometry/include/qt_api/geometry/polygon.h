// A public polygon: rings built path by path like a polyline's paths; every
// ring counts as closed.
#pragma once

#include "qt_api/geometry/multi_path.h"

namespace Gavlin {

class Polygon : public MultiPath {
public:
  Polygon();
  explicit Polygon(const SpatialReference& sr);
  Polygon(const QList<QList<QPointF>>& rings, const SpatialReference& sr);
  explicit Polygon(const QList<QList<Point>>& rings);
  explicit Polygon(const Geometry& geometry) : MultiPath(geometry) {}
  Polygon(const Polygon&) = default;
  Polygon(Polygon&&) noexcept = default;
  Polygon& operator=(const Polygon&) = default;
  Polygon& operator=(Polygon&&) noexcept = default;
  ~Polygon() override = default;

  GeometryType type() const override { return GeometryType::Polygon; }
  GeometryType geometryType() const override { return GeometryType::Polygon; }
  int dimension() const override { return 2; }
  double calculateRingArea2D(int ring) const;
  void setXY(int index, double x, double y);
};

} // namespace Gavlin
