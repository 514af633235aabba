// Made from its code enumeration, so QML can write LinearUnit { wkid:
// Enums.LinearUnitCodeKilometer } or take an entry of the shared list.
#include "qml_linear_unit.h"

// Wraps a core linear unit and converts lengths to and from meters through it. The constructors
// differ in whether the wrapper owns the unit it holds. This list is one for the whole program,
// whichever owner asks for it.
QList<QmlLinearUnit*> QmlLinearUnit::m_LinearUnits;

QmlLinearUnit::QmlLinearUnit(QObject* parent) : QmlLinearUnit(QmlEnums::LinearUnitCodeMeter, parent) {}

QmlLinearUnit::QmlLinearUnit(Gavlin::LinearUnit* unit, QObject* parent) : QmlUnit(parent) { hold_(unit, false); }

QmlLinearUnit::QmlLinearUnit(Gavlin::Unit* unit, QObject* parent) : QmlUnit(parent)
{
  // The cast gives null for a unit of another kind, and both conversions then answer 0.
  hold_(qobject_cast<Gavlin::LinearUnit*>(unit), false);
}

QmlLinearUnit::QmlLinearUnit(QmlEnums::LinearUnitCode code, QObject* parent) : QmlUnit(parent)
{
  hold_(new Gavlin::LinearUnit(code, this), true);
}

double QmlLinearUnit::convertFromMeters(double value) const
{
  const Gavlin::LinearUnit* unit = rtLinearUnit();
  // A result of 0 can mean a zero length or that no unit is held.
  return unit ? unit->convertFromMeters(value) : 0.0;
}

double QmlLinearUnit::convertToMeters(double value) const
{
  const Gavlin::LinearUnit* unit = rtLinearUnit();
  return unit ? unit->convertToMeters(value) : 0.0;
}

QQmlListProperty<QmlLinearUnit> QmlLinearUnit::linearUnits(QObject* owner)
{
  return sharedList<QmlLinearUnit, QmlEnums::LinearUnitCode>(owner, m_LinearUnits, "LinearUnitCode");
}
