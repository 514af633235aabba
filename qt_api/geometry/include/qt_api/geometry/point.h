// A public point: x and y, optionally z and m, in a spatial reference; an
// empty point has NaN coordinates. The vertex type the other geometries
// hand in and out.
#pragma once

#include "qt_api/geometry/geometry.h"

#include <QPointF>

class QGeoCoordinate;

namespace Gavlin {

class Point : public Geometry {
public:
  Point();
  explicit Point(const SpatialReference& sr);
  Point(double x, double y, const SpatialReference& sr = SpatialReference());
  Point(double x, double y, double z, const SpatialReference& sr);
  Point(const QPointF& xy, const SpatialReference& sr = SpatialReference());
  // x the longitude, y the latitude, in WGS 84 (4326); the altitude is not used.
  explicit Point(const QGeoCoordinate& coordinate);
  // Shares the geometry's implementation whatever its kind: a point over a
  // polyline answers the polyline's type and NaN coordinates.
  explicit Point(const Geometry& geometry);
  Point(const Point&) = default;
  Point(Point&&) noexcept = default;
  Point& operator=(const Point&) = default;
  Point& operator=(Point&&) noexcept = default;
  ~Point() override = default;

  double x() const;
  double y() const;
  double z() const;
  double m() const;
  bool hasZ() const;
  bool hasM() const;
  QPointF toQPointF() const;

  void setXY(double x, double y);
  void setXY(const QPointF& xy);
  void setXYZ(double x, double y, double z);
  void setX(double x);
  void setY(double y);
  void setZ(double z);
  void setM(double m);
};

} // namespace Gavlin
