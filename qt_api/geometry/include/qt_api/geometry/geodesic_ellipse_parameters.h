// What GeometryEngine::createGeodesicEllipse builds: a centre, two semi-axes
// and the maximum segment length in one linear unit, the axis direction in
// degrees and the kind of geometry wanted. A value: copies share their data
// until one of them changes.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

#include <QSharedDataPointer>

namespace Gavlin {

class LinearUnit;

class GeodesicEllipseParameters {
public:
  // Empty: no centre, NaN lengths and direction, a polygon, in meters.
  GeodesicEllipseParameters();
  // A null unit means meters. A unit given here or to setUnit stays the
  // caller's: it must outlive the parameters.
  GeodesicEllipseParameters(const Point& center, const double& semiAxis1Length, const double& semiAxis2Length,
                            const double& axisDirection, const double& maxSegmentLength,
                            const GeometryType& geometryType, LinearUnit* unit);
  GeodesicEllipseParameters(const GeodesicEllipseParameters& other);
  GeodesicEllipseParameters& operator=(const GeodesicEllipseParameters& other);
  ~GeodesicEllipseParameters();

  Point center() const;
  GeometryType geometryType() const;
  double semiAxis1Length() const;
  double semiAxis2Length() const;
  double axisDirection() const;
  double maxSegmentLength() const;
  LinearUnit* unit() const;

  void setCenter(const Point& center);
  void setGeometryType(const GeometryType& type);
  void setSemiAxis1Length(const double& length);
  void setSemiAxis2Length(const double& length);
  void setAxisDirection(const double& degrees);
  void setMaxSegmentLength(const double& length);
  // Stored as given, also null.
  void setUnit(LinearUnit* unit);

  // No centre and NaN semi-axes and direction.
  bool isEmpty() const;
  // Empties the centre, the semi-axes and the direction of this copy only;
  // the segment length, the geometry type and the unit stay.
  void clear();

private:
  class Data;
  QSharedDataPointer<Data> d_;
};

} // namespace Gavlin
