// A public segment between a start and an end point; Line is the straight
// one. A Segment() holds no core segment: its readers answer 0.0 or empty
// points and its setters only lend it a spatial reference.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

#include <QVector>

namespace Gavlin {

class Segment : public Geometry {
public:
  Segment();
  explicit Segment(const Geometry& geometry) : Geometry(geometry) {}
  Segment(const Segment&) = default;
  Segment(Segment&&) noexcept = default;
  Segment& operator=(const Segment&) = default;
  Segment& operator=(Segment&& other) noexcept
  {
    Geometry::operator=(std::move(other));
    return *this;
  }
  ~Segment() override = default;

  double startX() const;
  double startY() const;
  double endX() const;
  double endY() const;
  Point startXY() const;
  Point endXY() const;
  Point startXYZ() const;
  Point queryStart() const;
  Point queryEnd() const;
  bool hasZ() const;
  bool hasM() const;
  int dimension() const override { return 1; }
  double calculateArea2D() const override { return 0.0; }

  void setStartXY(const Point& point);
  void setStartXY(double x, double y);
  void setStartXYZ(const Point& point);
  void setStartXYZ(double x, double y, double z);
  // An empty point changes nothing but the spatial reference; z and m are
  // set only when the point has them, so 2D points keep a 2D segment.
  void setStart(const Point& point);
  void setEnd(const Point& point);

  // Crossing with the horizontal line y = value (horizontal true) or the
  // vertical line x = value: 1 with the crossing coordinate and parameter in
  // element 0 of the two vectors (an empty vector gets one element), 0 for
  // no crossing (0.0 written), -1 when the segment lies on the axis.
  virtual int intersectionWithAxis2D(bool horizontal, double value, QVector<double>& coordinates,
                                     QVector<double>& parameters) const;

protected:
  explicit Segment(Geometry_impl* impl) : Geometry(impl) {}
};

class Line : public Segment {
public:
  Line();
  explicit Line(const SpatialReference& sr);
  explicit Line(const Geometry& geometry) : Segment(geometry) {}
  Line(const Line&) = default;
  Line(Line&&) noexcept = default;
  Line& operator=(const Line&) = default;
  Line& operator=(Line&&) noexcept = default;
  ~Line() override = default;

  GeometryType type() const override { return GeometryType::Line; }
  GeometryType geometryType() const override { return GeometryType::Line; }
  double calculateLength2D() const override;
  bool isCurve() const { return false; }
  int intersectionWithAxis2D(bool horizontal, double value, QVector<double>& coordinates,
                             QVector<double>& parameters) const override;
};

} // namespace Gavlin
