// QML's area units (square meters by default) and the list of all of them.
#pragma once

#include "qml_unit.h"

class QmlAreaUnit : public QmlUnit {
  Q_OBJECT

public:
  explicit QmlAreaUnit(QObject* parent = nullptr);
  // Wraps without owning.
  QmlAreaUnit(Gavlin::AreaUnit* unit, QObject* parent);
  // Holds no unit when the given one is of another kind.
  QmlAreaUnit(Gavlin::Unit* unit, QObject* parent);
  QmlAreaUnit(QmlEnums::AreaUnitCode code, QObject* parent);

  Gavlin::AreaUnit* rtAreaUnit() const { return qobject_cast<Gavlin::AreaUnit*>(rtUnit()); }
  Q_INVOKABLE double convertFromSquareMeters(double value) const;
  Q_INVOKABLE double convertToSquareMeters(double value) const;

  static QQmlListProperty<QmlAreaUnit> areaUnits(QObject* owner);

protected:
  Gavlin::Unit* makeUnit_(int wkid) override { return new Gavlin::AreaUnit(wkid, this); }

private:
  static QList<QmlAreaUnit*> m_AreaUnits;
};
