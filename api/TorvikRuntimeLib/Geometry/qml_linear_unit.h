// QML's linear units (meters by default) and the list of all of them.
#pragma once

#include "qml_unit.h"

class QmlLinearUnit : public QmlUnit {
  Q_OBJECT

public:
  explicit QmlLinearUnit(QObject* parent = nullptr);
  // Wraps without owning.
  QmlLinearUnit(Gavlin::LinearUnit* unit, QObject* parent);
  // Holds no unit when the given one is of another kind.
  QmlLinearUnit(Gavlin::Unit* unit, QObject* parent);
  QmlLinearUnit(QmlEnums::LinearUnitCode code, QObject* parent);

  Gavlin::LinearUnit* rtLinearUnit() const { return qobject_cast<Gavlin::LinearUnit*>(rtUnit()); }
  Q_INVOKABLE double convertFromMeters(double value) const;
  Q_INVOKABLE double convertToMeters(double value) const;

  static QQmlListProperty<QmlLinearUnit> linearUnits(QObject* owner);

protected:
  Gavlin::Unit* makeUnit_(int wkid) override { return new Gavlin::LinearUnit(wkid, this); }

private:
  static QList<QmlLinearUnit*> m_LinearUnits;
};
