// Made from its code enumeration, so QML can write AreaUnit { wkid:
// Enums.AreaUnitCodeHectare } or take an entry of the shared list.
#include "qml_area_unit.h"

// Wraps area units for QML and converts to and from square meters. Units passed in are held with
// false and units made from a code with true, which keeps borrowed units apart from its own. The
// static list backs areaUnits for every owner.
QList<QmlAreaUnit*> QmlAreaUnit::m_AreaUnits;

QmlAreaUnit::QmlAreaUnit(QObject* parent) : QmlAreaUnit(QmlEnums::AreaUnitCodeSquareMeter, parent) {}

QmlAreaUnit::QmlAreaUnit(Gavlin::AreaUnit* unit, QObject* parent) : QmlUnit(parent) { hold_(unit, false); }

QmlAreaUnit::QmlAreaUnit(Gavlin::Unit* unit, QObject* parent) : QmlUnit(parent)
{
  // The cast gives null for a unit of another kind, and both conversions then answer 0.0.
  hold_(qobject_cast<Gavlin::AreaUnit*>(unit), false);
}

QmlAreaUnit::QmlAreaUnit(QmlEnums::AreaUnitCode code, QObject* parent) : QmlUnit(parent)
{
  // The wrapper is the unit's parent and deletes it with itself.
  hold_(new Gavlin::AreaUnit(code, this), true);
}

double QmlAreaUnit::convertFromSquareMeters(double value) const
{
  const Gavlin::AreaUnit* unit = rtAreaUnit();
  return unit ? unit->convertFromSquareMeters(value) : 0.0;
}

double QmlAreaUnit::convertToSquareMeters(double value) const
{
  const Gavlin::AreaUnit* unit = rtAreaUnit();
  return unit ? unit->convertToSquareMeters(value) : 0.0;
}

QQmlListProperty<QmlAreaUnit> QmlAreaUnit::areaUnits(QObject* owner)
{
  return sharedList<QmlAreaUnit, QmlEnums::AreaUnitCode>(owner, m_AreaUnits, "AreaUnitCode");
}
