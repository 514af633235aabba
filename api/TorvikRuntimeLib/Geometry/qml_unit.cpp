// The held unit is watched (QPointer): wrappers over a spatial reference's
// or a caller's unit can outlive it in QML, and then answer as "no unit".
#include "qml_unit.h"

QmlUnit::QmlUnit(QObject* parent) : QmlObject(parent) {}

// Calls create directly: a virtual makeUnit_ called from this constructor would not reach a
// derived class's override.
QmlUnit::QmlUnit(int wkid, QObject* parent) : QmlObject(parent) { hold_(Gavlin::Unit::create(wkid, this), true); }

// Only sets the pointer. A unit held before is not released here; setWkid does that for itself.
void QmlUnit::hold_(Gavlin::Unit* unit, bool owned)
{
  if (unit && owned)
    unit->setParent(this);
  unit_ = unit;
}

Gavlin::Unit* QmlUnit::makeUnit_(int wkid) { return Gavlin::Unit::create(wkid, this); }

int QmlUnit::wkid() const { return unit_ ? unit_->wkid() : -1; }

void QmlUnit::setWkid(int wkid)
{
  if (unit_ && unit_->wkid() == wkid)
    return;
  // The parent tells whose unit it is: a child of this wrapper is released, any other is left to
  // its owner. deleteLater keeps the old unit alive until control returns to the event loop, so
  // code still using it in this call is not cut off.
  if (unit_ && unit_->parent() == this)
    unit_->deleteLater();
  unit_ = makeUnit_(wkid);
  setupNewRtPtr(unit_);
  emit wkidChanged();
}

QmlEnums::UnitType QmlUnit::unitType() const
{
  return static_cast<QmlEnums::UnitType>(unit_ ? unit_->unitType() : Gavlin::UnitTypeNoType);
}

QString QmlUnit::name() const { return unit_ ? unit_->name() : QString(); }

QString QmlUnit::displayName() const { return unit_ ? unit_->displayName() : QString(); }

QString QmlUnit::pluralDisplayName() const { return unit_ ? unit_->pluralDisplayName() : QString(); }

QString QmlUnit::abbreviation() const { return unit_ ? unit_->abbreviation() : QString(); }

double QmlUnit::conversionFactor(QmlUnit* destinationUnit) const
{
  if (!unit_ || !destinationUnit)
    return 0.0;
  return unit_->conversionFactor(destinationUnit->rtUnit());
}

double QmlUnit::unitToBaseFactor() const { return unit_ ? unit_->unitToBaseFactor() : 0.0; }

double QmlUnit::convertUnits(double valueIn, QmlUnit* fromUnit) const
{
  if (!fromUnit)
    return 0.0;
  // Converts from the given unit to this one: 1500 with fromUnit the metre and this unit the
  // kilometre gives 1.5.
  return Gavlin::Unit::convertUnits(valueIn, fromUnit->rtUnit(), unit_.data());
}
