// What GeometryEngine::createGeodesicSector builds: an ellipse's centre,
// semi-axes and axis direction with the start direction and the angle of
// the sector (degrees), the maximum segment length and the kind of geometry
// wanted. A value: copies share their data until one of them changes.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

#include <QSharedDataPointer>

namespace Gavlin {

class LinearUnit;

class GeodesicSectorParameters {
public:
  // No centre, NaN lengths and angles, a polygon, in meters.
  GeodesicSectorParameters();
  // A null unit means meters. A unit given here or to setUnit stays the
  // caller's: it must outlive the parameters.
  GeodesicSectorParameters(const Point& center, const double& semiAxis1Length, const double& semiAxis2Length,
                           const double& axisDirection, const double& startDirection, const double& sectorAngle,
                           const double& maxSegmentLength, const GeometryType& geometryType, LinearUnit* unit);
  GeodesicSectorParameters(const GeodesicSectorParameters& other);
  GeodesicSectorParameters& operator=(const GeodesicSectorParameters& other);
  ~GeodesicSectorParameters();

  Point center() const;
  GeometryType geometryType() const;
  double semiAxis1Length() const;
  double semiAxis2Length() const;
  double axisDirection() const;
  double startDirection() const;
  double sectorAngle() const;
  double maxSegmentLength() const;
  LinearUnit* unit() const;

  void setCenter(const Point& center);
  void setGeometryType(const GeometryType& type);
  void setSemiAxis1Length(const double& length);
  void setSemiAxis2Length(const double& length);
  void setAxisDirection(const double& degrees);
  void setStartDirection(const double& degrees);
  void setSectorAngle(const double& degrees);
  void setMaxSegmentLength(const double& length);
  // Stored as given, also null.
  void setUnit(LinearUnit* unit);

  // No centre, NaN semi-axes and segment length, and no unit: a new object
  // is not empty, it has its meter unit.
  bool isEmpty() const;
  // Empties the centre, the semi-axes and the segment length of this copy
  // and drops its unit; the directions, the angle and the type stay.
  void clear();

private:
  class Data;
  QSharedDataPointer<Data> d_;
};

} // namespace Gavlin
