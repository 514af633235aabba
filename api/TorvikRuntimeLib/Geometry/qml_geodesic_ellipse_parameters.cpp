// Numbers are change-tested; the centre and the unit always notify. The
// unit the value names is this wrapper's own copy (see
// qml_geodesic_parameters_support.h).
#include "qml_geodesic_ellipse_parameters.h"

#include "qml_geodesic_parameters_support.h"
#include "qml_point.h"
#include "qml_unit_factory.h"

using Qml_geodesic_parameters::assign;
using Value = Gavlin::GeodesicEllipseParameters;

QmlGeodesicEllipseParameters::QmlGeodesicEllipseParameters(QObject* parent) : QmlObject(parent) {}

// The member copy first names the caller's unit, which this wrapper does not own. The body
// therefore points value_ at a copy made from the unit's well-known id and parented to this
// object. Without a unit, both value_ and unit_ stay without one.
QmlGeodesicEllipseParameters::QmlGeodesicEllipseParameters(const Gavlin::GeodesicEllipseParameters& value,
                                                           QObject* parent)
    : QmlObject(parent), value_(value)
{
  if (value.unit())
    value_.setUnit(unit_ = new Gavlin::LinearUnit(value.unit()->wkid(), this));
}

// Each read builds a new wrapper around a copy of the point, so changing the returned point leaves
// value_ alone until it is assigned back through setCenter.
QmlPoint* QmlGeodesicEllipseParameters::center() const { return engineOwned(new QmlPoint(value_.center(), nullptr)); }

void QmlGeodesicEllipseParameters::setCenter(QmlPoint* center)
{
  if (center) {
    value_.setCenter(center->rtPoint());
  } else {
    setPropertyNullWarning(QStringLiteral("center"));
    // Null resets the centre to a default-constructed point rather than keeping the old one, which
    // is why the signal below is right for this branch too.
    value_.setCenter(Gavlin::Point());
  }
  emit centerChanged();
}

void QmlGeodesicEllipseParameters::setSemiAxis1Length(double length)
{
  // With 500 stored, writing 500 makes assign return false and nothing is emitted, while 600 is
  // stored and then announced. NaN over NaN counts as unchanged, which keeps a binding from
  // notifying endlessly.
  if (assign(value_, length, &Value::semiAxis1Length, &Value::setSemiAxis1Length))
    emit semiAxis1LengthChanged();
}

void QmlGeodesicEllipseParameters::setSemiAxis2Length(double length)
{
  if (assign(value_, length, &Value::semiAxis2Length, &Value::setSemiAxis2Length))
    emit semiAxis2LengthChanged();
}

void QmlGeodesicEllipseParameters::setAxisDirection(double degrees)
{
  if (assign(value_, degrees, &Value::axisDirection, &Value::setAxisDirection))
    emit axisDirectionChanged();
}

void QmlGeodesicEllipseParameters::setMaxSegmentLength(double length)
{
  if (assign(value_, length, &Value::maxSegmentLength, &Value::setMaxSegmentLength))
    emit maxSegmentLengthChanged();
}

void QmlGeodesicEllipseParameters::setGeometryType(QmlEnums::GeometryType type)
{
  if (type == geometryType())
    return;
  value_.setGeometryType(static_cast<Gavlin::GeometryType>(type));
  emit geometryTypeChanged();
}

QmlLinearUnit* QmlGeodesicEllipseParameters::unit() const
{
  return qobject_cast<QmlLinearUnit*>(QmlUnitFactory::createCopy(value_.unit()));
}

void QmlGeodesicEllipseParameters::setUnit(QmlLinearUnit* unit)
{
  if (!unit)
    setPropertyNullWarning(QStringLiteral("unit"));
  // keepUnit only schedules the previous copy for deletion, so the pointer value_ still holds
  // stays valid until setUnit replaces it here. For null it returns null, and the value ends up
  // without a unit.
  value_.setUnit(Qml_geodesic_parameters::keepUnit(this, unit_, unit));
  emit unitChanged();
}
