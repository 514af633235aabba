// A public ordered set of points. Its changing operations never let a core
// exception through: a bad index leaves the points as they were.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

#include <QList>

namespace Gavlin {

class MultiPoint : public Geometry {
public:
  MultiPoint();
  explicit MultiPoint(const SpatialReference& sr);
  // Empty points are skipped; the first other point lends its spatial
  // reference.
  explicit MultiPoint(const QList<Point>& points);
  explicit MultiPoint(const Geometry& geometry) : Geometry(geometry) {}
  MultiPoint(const MultiPoint&) = default;
  MultiPoint(MultiPoint&&) noexcept = default;
  MultiPoint& operator=(const MultiPoint&) = default;
  MultiPoint& operator=(MultiPoint&&) noexcept = default;
  ~MultiPoint() override = default;

  int pointCount() const;
  Point point(int index) const;
  bool hasZ() const;
  bool hasM() const;
  GeometryType type() const override { return GeometryType::MultiPoint; }
  GeometryType geometryType() const override { return GeometryType::MultiPoint; }

  void add(const Point& point);
  void add(double x, double y);
  void add(double x, double y, double z);
  // Points first to end - 1 of the other (a negative end: all of them).
  void add(const MultiPoint& other, int first, int end);
  // Before the point at index; an index at or above pointCount() is refused.
  void insertPoint(int index, const Point& point);
  void removePoint(int index);
  void setPoint(int index, const Point& point);
  void setXY(int index, double x, double y);
};

} // namespace Gavlin
