// Numbers are change-tested; the centre and the unit always notify. The
// unit the value names is this wrapper's own copy (see
// qml_geodesic_parameters_support.h).
#include "qml_geodesic_sector_parameters.h"

#include "qml_geodesic_parameters_support.h"
#include "qml_point.h"
#include "qml_unit_factory.h"

using Qml_geodesic_parameters::assign;
using Value = Gavlin::GeodesicSectorParameters;

QmlGeodesicSectorParameters::QmlGeodesicSectorParameters(QObject* parent) : QmlObject(parent) {}

// Copying the value copies only the reference to its unit, so the body replaces that with a unit
// of the same well-known id, owned by this wrapper. The remaining settings are taken as they are.
QmlGeodesicSectorParameters::QmlGeodesicSectorParameters(const Gavlin::GeodesicSectorParameters& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
  if (value.unit())
    value_.setUnit(unit_ = new Gavlin::LinearUnit(value.unit()->wkid(), this));
}

// The point handed out is separate from value_: to move the centre, QML has to assign a point, not
// edit the one it read.
QmlPoint* QmlGeodesicSectorParameters::center() const { return engineOwned(new QmlPoint(value_.center(), nullptr)); }

void QmlGeodesicSectorParameters::setCenter(QmlPoint* center)
{
  if (center) {
    value_.setCenter(center->rtPoint());
  } else {
    // The warning does not stop the assignment: a null centre still overwrites the old one with a
    // default-constructed point.
    setPropertyNullWarning(QStringLiteral("center"));
    value_.setCenter(Gavlin::Point());
  }
  emit centerChanged();
}

void QmlGeodesicSectorParameters::setSemiAxis1Length(double length)
{
  // assign compares before it writes, so the signal follows only a real change and listeners
  // already read the new length.
  if (assign(value_, length, &Value::semiAxis1Length, &Value::setSemiAxis1Length))
    emit semiAxis1LengthChanged();
}

void QmlGeodesicSectorParameters::setSemiAxis2Length(double length)
{
  if (assign(value_, length, &Value::semiAxis2Length, &Value::setSemiAxis2Length))
    emit semiAxis2LengthChanged();
}

void QmlGeodesicSectorParameters::setAxisDirection(double degrees)
{
  // Directions are compared as plain numbers without wrapping: 0 and 360 differ, so writing 360
  // over 0 is stored and announced.
  if (assign(value_, degrees, &Value::axisDirection, &Value::setAxisDirection))
    emit axisDirectionChanged();
}

void QmlGeodesicSectorParameters::setStartDirection(double degrees)
{
  if (assign(value_, degrees, &Value::startDirection, &Value::setStartDirection))
    emit startDirectionChanged();
}

void QmlGeodesicSectorParameters::setSectorAngle(double degrees)
{
  // The angle is stored independently of the start direction; changing one neither adjusts the
  // other nor emits its signal.
  if (assign(value_, degrees, &Value::sectorAngle, &Value::setSectorAngle))
    emit sectorAngleChanged();
}

void QmlGeodesicSectorParameters::setMaxSegmentLength(double length)
{
  if (assign(value_, length, &Value::maxSegmentLength, &Value::setMaxSegmentLength))
    emit maxSegmentLengthChanged();
}

void QmlGeodesicSectorParameters::setGeometryType(QmlEnums::GeometryType type)
{
  // The getter already returns the QML enumeration, so the comparison needs no cast; only the
  // write below converts.
  if (type == geometryType())
    return;
  value_.setGeometryType(static_cast<Gavlin::GeometryType>(type));
  emit geometryTypeChanged();
}

QmlLinearUnit* QmlGeodesicSectorParameters::unit() const
{
  // The cast narrows the factory's general unit wrapper to a linear one, and yields null when
  // there is no wrapper to narrow.
  return qobject_cast<QmlLinearUnit*>(QmlUnitFactory::createCopy(value_.unit()));
}

void QmlGeodesicSectorParameters::setUnit(QmlLinearUnit* unit)
{
  if (!unit)
    setPropertyNullWarning(QStringLiteral("unit"));
  // The order matters: keepUnit makes the new copy and defers deletion of the old one, then
  // setUnit moves value_ to the new copy before the event loop can delete the old.
  value_.setUnit(Qml_geodesic_parameters::keepUnit(this, unit_, unit));
  emit unitChanged();
}
