// A public polyline: open or closed paths, built path by path (startPath
// begins a path, lineTo extends it).
#pragma once

#include "qt_api/geometry/multi_path.h"

namespace Gavlin {

class Polyline : public MultiPath {
public:
  Polyline();
  explicit Polyline(const SpatialReference& sr);
  // One path per non-empty inner list.
  Polyline(const QList<QList<QPointF>>& paths, const SpatialReference& sr);
  // As above; the first point of each path lends its spatial reference
  // when the polyline has none yet.
  explicit Polyline(const QList<QList<Point>>& paths);
  explicit Polyline(const Geometry& geometry) : MultiPath(geometry) {}
  Polyline(const Polyline&) = default;
  Polyline(Polyline&&) noexcept = default;
  Polyline& operator=(const Polyline&) = default;
  Polyline& operator=(Polyline&&) noexcept = default;
  ~Polyline() override = default;

  GeometryType type() const override { return GeometryType::Polyline; }
  GeometryType geometryType() const override { return GeometryType::Polyline; }
  int dimension() const override { return 1; }
};

} // namespace Gavlin
