// QML's angular units (radians by default) and the list of all of them.
#pragma once

#include "qml_unit.h"

class QmlAngularUnit : public QmlUnit {
  Q_OBJECT

public:
  explicit QmlAngularUnit(QObject* parent = nullptr);
  // Wraps without owning.
  QmlAngularUnit(Gavlin::AngularUnit* unit, QObject* parent);
  // Holds no unit when the given one is of another kind.
  QmlAngularUnit(Gavlin::Unit* unit, QObject* parent);
  QmlAngularUnit(QmlEnums::AngularUnitCode code, QObject* parent);

  Gavlin::AngularUnit* rtAngularUnit() const { return qobject_cast<Gavlin::AngularUnit*>(rtUnit()); }
  Q_INVOKABLE double convertFromRadians(double value) const;
  Q_INVOKABLE double convertToRadians(double value) const;

  static QQmlListProperty<QmlAngularUnit> angularUnits(QObject* owner);

protected:
  Gavlin::Unit* makeUnit_(int wkid) override { return new Gavlin::AngularUnit(wkid, this); }

private:
  static QList<QmlAngularUnit*> m_AngularUnits;
};
