// A public envelope: an axis-aligned rectangle in a spatial reference. The
// default envelope is empty (NaN coordinates); a null envelope has no core
// geometry at all. Equal when both are empty or their rectangles and
// spatial references are equal.
#pragma once

#include "qt_api/geometry.h"
#include "qt_api/point.h"

namespace Gavlin {

class Envelope : public Geometry {
public:
  Envelope();
  Envelope(double xmin, double ymin, double xmax, double ymax,
           const SpatialReference& sr = SpatialReference());
  // Another envelope's value; a geometry of another kind gives a null one.
  explicit Envelope(const Geometry& envelope);

  double xMin() const;
  double yMin() const;
  double xMax() const;
  double yMax() const;
  double width() const;
  double height() const;
  Point center() const;
  double centerX() const;
  double centerY() const;
  void setCoords(double xmin, double ymin, double xmax, double ymax);
  void offset(double dx, double dy);

  bool operator==(const Envelope& other) const;
  bool operator!=(const Envelope& other) const { return !(*this == other); }
};

}  // namespace Gavlin
