// Point coordinates and the point-only operations. The notation texts are
// the public coordinate conversion's, called with the point's own value.
#include "qml_point.h"

#include "qml_angular_unit.h"
#include "qml_geodesic_distance_result.h"
#include "qml_geometry_factory.h"
#include "qml_linear_unit.h"
#include "qml_spatial_reference.h"

#include <qt_api/geometry/coordinate_conversion.h>
#include <qt_api/geometry/geometry_engine.h>

#include <cmath>

using Gavlin::CoordinateConversion;

namespace {

// NaN (an empty coordinate) equals NaN here: writing it again is no change.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

QmlPoint::QmlPoint(QObject* parent) : QmlGeometry(parent) {}

QmlPoint::QmlPoint(const Gavlin::Point& point, QObject* parent) : QmlGeometry(parent), point_(point) {}

QString QmlPoint::toText() const
{
  const int wkid = point_.spatialReference().wkid();
  // Having both is tested first; otherwise a point with z and m would stop at the PointZ branch
  // and lose its m.
  if (hasZ() && hasM())
    return QStringLiteral("Point(%1, %2, %3, %4) WKID:%5").arg(x()).arg(y()).arg(z()).arg(m()).arg(wkid);
  if (hasZ())
    return QStringLiteral("PointZ(%1, %2, %3) WKID:%4").arg(x()).arg(y()).arg(z()).arg(wkid);
  if (hasM())
    return QStringLiteral("PointM(%1, %2, %3) WKID:%4").arg(x()).arg(y()).arg(m()).arg(wkid);
  // arg() prints a double with six significant digits, so an x of 1234567 appears as 1.23457e+06.
  // The text is for display and cannot restore the coordinates.
  return QStringLiteral("Point(%1, %2) WKID:%3").arg(x()).arg(y()).arg(wkid);
}

void QmlPoint::setX(double x)
{
  // Ends a two-way binding that writes the same value back, which would otherwise keep notifying.
  if (same(x, point_.x()))
    return;
  point_.setX(x);
  emit xChanged();
  // none
  emit geometryChanged();
}

void QmlPoint::setY(double y)
{
  if (same(y, point_.y()))
    return;
  point_.setY(y);
  emit yChanged();
  emit geometryChanged();
}

void QmlPoint::setZ(double z)
{
  // A point without z does not count as unchanged, so a first write goes through even when z is
  // NaN.
  if (hasZ() && same(z, point_.z()))
    return;
  point_.setZ(z);
  emit zChanged();
  // Sent for each write that gets this far, also when the point had a z before.
  emit hasZChanged();
  emit geometryChanged();
}

void QmlPoint::setM(double m)
{
  // Follows the rule of setZ: without an m, the write goes through whatever its value.
  if (hasM() && same(m, point_.m()))
    return;
  point_.setM(m);
  emit mChanged();
  emit hasMChanged();
  emit geometryChanged();
}

// The vector holds floats, which are exact for whole numbers only up to 16777216: an x of 16777217
// comes back as 16777216. Reading the vector and writing it back can therefore move the point.
QVector2D QmlPoint::vector2D() const { return QVector2D(float(x()), float(y())); }

void QmlPoint::setVector2D(const QVector2D& vector) { setXY(vector.x(), vector.y()); }

QVector3D QmlPoint::vector3D() const { return QVector3D(float(x()), float(y()), float(z())); }

void QmlPoint::setVector3D(const QVector3D& vector) { setXYZ(vector.x(), vector.y(), vector.z()); }

QVector4D QmlPoint::vector4D() const { return QVector4D(float(x()), float(y()), float(z()), float(m())); }

void QmlPoint::setVector4D(const QVector4D& vector) { setXYZM(vector.x(), vector.y(), vector.z(), vector.w()); }

void QmlPoint::setXY(double x, double y)
{
  // Both coordinates are written before the first signal, so a handler of xChanged does not see
  // the new x beside the old y, as it would with setX followed by setY.
  point_.setXY(x, y);
  emit xChanged();
  emit yChanged();
  emit geometryChanged();
}

void QmlPoint::setXYZ(double x, double y, double z)
{
  point_.setXYZ(x, y, z);
  emit xChanged();
  emit yChanged();
  emit zChanged();
  emit hasZChanged();
  emit geometryChanged();
}

void QmlPoint::setXYZM(double x, double y, double z, double m)
{
  // The two writes finish before any signal, so handlers see all four new values together.
  point_.setXYZ(x, y, z);
  point_.setM(m);
  emit xChanged();
  emit yChanged();
  emit zChanged();
  emit mChanged();
  emit hasZChanged();
  emit hasMChanged();
  emit geometryChanged();
}

Gavlin::Point QmlPoint::toWgs84() const
{
  // A point already in WGS 84 is returned as it is, which spares a projection.
  if (point_.spatialReference().isWGS84())
    return point_;
  return Gavlin::Point(Gavlin::GeometryEngine::project(point_, QmlSpatialReference::wgs84()));
}

QmlPoint* QmlPoint::project(QmlSpatialReference* spatialReference)
{
  // Projection needs a reference at both ends: a target to go to, and the point's own to start
  // from. Lacking either, the caller gets null and the error is raised.
  if (!spatialReference || point_.spatialReference().isEmpty()) {
    raiseError(QmlEnums::CategoryParameter, QStringLiteral("Spatial reference cannot be empty"));
    return nullptr;
  }
  // The result is a new wrapper; this point keeps its coordinates and sends no signal.
  return engineOwned(
      new QmlPoint(Gavlin::Point(Gavlin::GeometryEngine::project(point_, spatialReference->value())), nullptr));
}

QmlGeodesicDistanceResult* QmlPoint::geodesicDistance(QmlPoint* point, QmlUnit* unit)
{
  // The null test must come first, since the second test dereferences point.
  if (!point || !agreesWith_(point->rtPoint(), "geodesicDistance"))
    return nullptr;
  // The other point's reference lives until the result has copied its unit.
  const Gavlin::SpatialReference theirs = point->rtPoint().spatialReference();
  const Gavlin::GeodesicDistanceResult result = Gavlin::GeometryEngine::geodesicDistanceBetweenPoints(
      point_, point->rtPoint(), unit ? unit->rtUnit() : theirs.unit());
  return engineOwned(new QmlGeodesicDistanceResult(result, nullptr));
}

QmlGeodesicDistanceResult* QmlPoint::geodesicDistance(QmlPoint* point) { return geodesicDistance(point, nullptr); }

QmlPoint* QmlPoint::geodesicMove(double distance, double degrees, QmlLinearUnit* unit)
{
  // Kept in a local so that the reference behind own.unit() outlives the move.
  const Gavlin::SpatialReference own = point_.spatialReference();
  const QList<Gavlin::Point> moved =
      Gavlin::GeometryEngine::geodesicMovePoints({point_}, distance, degrees, unit ? unit->rtUnit() : own.unit());
  // No moved point means a null answer, with no error raised here.
  if (moved.isEmpty())
    return nullptr;
  // The factory returns a general geometry wrapper, so the cast narrows it and would give null for
  // another kind.
  return qobject_cast<QmlPoint*>(QmlGeometryFactory::create(moved.first(), nullptr));
}

QmlPoint* QmlPoint::geodesicMove(double distance, double degrees) { return geodesicMove(distance, degrees, nullptr); }

QString QmlPoint::toDecimalDegrees(int numberOfDigits) const
{
  return CoordinateConversion::PointToDecimalDegrees(point_, numberOfDigits);
}

QString QmlPoint::toDegreesDecimalMinutes(int numberOfDigits) const
{
  return CoordinateConversion::PointToDegreesDecimalMinutes(point_, numberOfDigits);
}

QString QmlPoint::toDegreesMinutesSeconds(int numberOfDigits) const
{
  return CoordinateConversion::PointToDegreesMinutesSeconds(point_, numberOfDigits);
}

QString QmlPoint::toGars() const { return CoordinateConversion::PointToGars(point_); }

QString QmlPoint::toGeoref(int numberOfDigits, bool roundToNearestWholeNumber) const
{
  return CoordinateConversion::PointToGeoref(point_, numberOfDigits, roundToNearestWholeNumber);
}

QString QmlPoint::toMgrs(QmlEnums::MgrsConversionMode conversionMode, int numberOfDigits,
                         bool roundToNearestWholeNumber, bool addSpaces) const
{
  // The cast keeps the number and checks nothing, so both enumerations must give each mode the
  // same value.
  return CoordinateConversion::PointToMgrs(point_, static_cast<Gavlin::MgrsConversionMode>(conversionMode),
                                           numberOfDigits, roundToNearestWholeNumber, addSpaces);
}

QString QmlPoint::toUsng(int numberOfDigits, bool roundToNearestWholeNumber, bool addSpaces) const
{
  return CoordinateConversion::PointToUsng(point_, numberOfDigits, roundToNearestWholeNumber, addSpaces);
}

QString QmlPoint::toUtm(QmlEnums::UtmConversionMode conversionMode, bool addSpaces) const
{
  // The same matching of values is needed here as in toMgrs.
  return CoordinateConversion::PointToUtm(point_, static_cast<Gavlin::UtmConversionMode>(conversionMode), addSpaces);
}

Gavlin::Point QmlPoint::rtPoint(const QVariant& value)
{
  // A variant that holds no object gives null here, so a JSON map passes both object tests and
  // reaches the conversion below.
  QObject* object = value.value<QObject*>();
  if (auto* wrapper = qobject_cast<QmlPoint*>(object))
    return wrapper->rtPoint();
  if (object)
    return Gavlin::Point();
  // The base class must be named: the rtGeometry() overrides in this class hide its overload that
  // takes a variant.
  const Gavlin::Geometry geometry = QmlGeometry::rtGeometry(value);
  // Only a point converts: the converting constructor would share any kind.
  return geometry.geometryType() == Gavlin::GeometryType::Point ? Gavlin::Point(geometry) : Gavlin::Point();
}
