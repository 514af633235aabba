// A public envelope: an axis-aligned rectangle in a spatial reference,
// measured, moved, merged and intersected. The default envelope is empty
// (NaN coordinates); readers of an envelope handle over another kind of
// geometry answer NaN and its writers change nothing.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

namespace Gavlin {

class Envelope : public Geometry {
public:
  Envelope();
  explicit Envelope(const SpatialReference& sr);
  Envelope(double xmin, double ymin, double xmax, double ymax, const SpatialReference& sr = SpatialReference());
  // The degenerate envelope of the point.
  explicit Envelope(const Point& point);
  Envelope(const Point& center, double width, double height);
  // Shares the geometry's implementation whatever its kind.
  explicit Envelope(const Geometry& envelope);
  Envelope(const Envelope&) = default;
  Envelope(Envelope&&) noexcept = default;
  Envelope& operator=(const Envelope&) = default;
  Envelope& operator=(Envelope&&) noexcept = default;
  Envelope& operator=(const Geometry& other);
  ~Envelope() override = default;

  double xMin() const;
  double yMin() const;
  double xMax() const;
  double yMax() const;
  double width() const;
  double height() const;
  Point center() const;
  double centerX() const;
  double centerY() const;
  Point lowerLeft() const;
  Point lowerRight() const;
  Point upperLeft() const;
  Point upperRight() const;
  // Corner 0 (xmin, ymin), 1 (xmin, ymax), 2 (xmax, ymax), 3 (xmax, ymin);
  // the core's out-of-range exception for any other index.
  Point queryCornerByVal(int index) const;
  double calculateArea2D() const override;
  double calculateLength2D() const override;
  // Closed intervals: a shared edge intersects; empty never does.
  bool isIntersecting(const Envelope& other) const;
  int dimension() const override;

  void setCoords(double xmin, double ymin, double xmax, double ymax);
  // Clips to the other; false (and empty, or unchanged when either was
  // empty) when nothing is left.
  bool intersect(const Envelope& other);
  void centerAt(const Point& center);
  // Negative width or height swap the sides.
  void centerAt(const Point& center, double width, double height);
  void inflate(double dx, double dy);
  void merge(const Envelope& other);
  void merge(const Point& point);
  void normalize();
  void offset(double dx, double dy);

private:
  // Adopts an implementation the geometry module made for it: a feature's
  // envelope is made by the thousand, and the public constructors would
  // put a box the core already keeps in order through a second pass.
  explicit Envelope(Geometry_impl* impl) : Geometry(impl) {}
  friend class Geometry_impl;
};

} // namespace Gavlin
