// Made from its code enumeration, so QML can write AngularUnit { wkid:
// Enums.AngularUnitCodeDegree } or take an entry of the shared list.
#include "qml_angular_unit.h"

// Wraps angular units for QML and converts to and from radians. The constructors differ in who
// owns the unit: hold_ gets false for a unit that came from outside and true for one made here.
// This static list is shared by all owners that ask for angularUnits.
QList<QmlAngularUnit*> QmlAngularUnit::m_AngularUnits;

QmlAngularUnit::QmlAngularUnit(QObject* parent) : QmlAngularUnit(QmlEnums::AngularUnitCodeRadian, parent) {}

QmlAngularUnit::QmlAngularUnit(Gavlin::AngularUnit* unit, QObject* parent) : QmlUnit(parent) { hold_(unit, false); }

QmlAngularUnit::QmlAngularUnit(Gavlin::Unit* unit, QObject* parent) : QmlUnit(parent)
{
  hold_(qobject_cast<Gavlin::AngularUnit*>(unit), false);
}

QmlAngularUnit::QmlAngularUnit(QmlEnums::AngularUnitCode code, QObject* parent) : QmlUnit(parent)
{
  // Parented to this wrapper, so the unit cannot outlive it.
  hold_(new Gavlin::AngularUnit(code, this), true);
}

double QmlAngularUnit::convertFromRadians(double value) const
{
  const Gavlin::AngularUnit* unit = rtAngularUnit();
  // Without a unit the answer is 0.0, which a caller cannot tell from a converted zero.
  return unit ? unit->convertFromRadians(value) : 0.0;
}

double QmlAngularUnit::convertToRadians(double value) const
{
  const Gavlin::AngularUnit* unit = rtAngularUnit();
  return unit ? unit->convertToRadians(value) : 0.0;
}

QQmlListProperty<QmlAngularUnit> QmlAngularUnit::angularUnits(QObject* owner)
{
  return sharedList<QmlAngularUnit, QmlEnums::AngularUnitCode>(owner, m_AngularUnits, "AngularUnitCode");
}
