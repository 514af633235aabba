// Public units of measure made from a unit well-known id: linear, angular
// and area units, each a QObject so that its owner (a spatial reference's
// implementation, an application object) decides its lifetime. Units
// convert values between each other and to and from the base unit of their
// kind (meter, radian, square meter); WexoUnit names the units of the
// services' JSON.
#pragma once

#include "qt_api/object.h"

#include <QList>
#include <QString>

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Unit;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class SpatialReference;

enum UnitType : int { UnitTypeLinear = 0, UnitTypeAngular = 1, UnitTypeArea = 2, UnitTypeNoType = 3 };

enum WexoUnit : int {
  WexoUnitUnknown = 0,
  WexoUnitInches = 1,
  WexoUnitPoints = 2,
  WexoUnitFeet = 3,
  WexoUnitYards = 4,
  WexoUnitMiles = 5,
  WexoUnitNauticalMiles = 6,
  WexoUnitMillimeters = 7,
  WexoUnitCentimeters = 8,
  WexoUnitMeters = 9,
  WexoUnitKilometers = 10,
  WexoUnitDecimalDegrees = 11,
  WexoUnitDecimeters = 12
};

class Unit : public Object {
  Q_OBJECT
public:
  Unit(int wkid, QObject* parent = nullptr);
  // The unit of the spatial reference's coordinate system; without one (an
  // empty spatial reference) the unit names none (wkid -1).
  Unit(const SpatialReference& sr, QObject* parent = nullptr);
  ~Unit() override;

  // -1 when the id names no unit.
  int wkid() const;
  QString name() const;
  QString displayName() const;
  QString pluralDisplayName() const;
  QString abbreviation() const;
  // Base units (meters, radians, square meters) in one of this unit.
  double unitToBaseFactor() const;
  UnitType unitType() const;
  // 0.0 for a null target or one of another kind.
  double conversionFactor(Unit* target) const;
  bool operator==(const Unit& other) const { return wkid() == other.wkid(); }
  bool operator!=(const Unit& other) const { return !(*this == other); }
  virtual Unit* clone(QObject* parent = nullptr) const;

  // The unit class the wkid belongs to, or null for an id outside the
  // known ranges (nothing is built then).
  static Unit* create(int wkid, QObject* parent = nullptr);
  // 0.0 (or an empty list) when a unit is missing; 0.0 between kinds.
  static double convertUnits(double value, Unit* from, Unit* to);
  static QList<double> convertUnits(const QList<double>& values, Unit* from, Unit* to);
  // A null string outside the enumeration.
  static QString WexoUnitToString(const WexoUnit& unit);
  // Case-sensitive; WexoUnitUnknown for any other text.
  static WexoUnit StringToWexoUnit(const QString& name);

  std::shared_ptr<Wexo_ostrel::Geometry::Unit> core() const { return core_; }

protected:
  std::shared_ptr<Wexo_ostrel::Geometry::Unit> core_;
};

class LinearUnit : public Unit {
  Q_OBJECT
public:
  LinearUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  LinearUnit(const SpatialReference& sr, QObject* parent = nullptr) : Unit(sr, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new LinearUnit(wkid(), parent); }
  double convertToMeters(double value) const { return value * unitToBaseFactor(); }
  double convertFromMeters(double value) const { return value / unitToBaseFactor(); }
};

class AngularUnit : public Unit {
  Q_OBJECT
public:
  AngularUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  AngularUnit(const SpatialReference& sr, QObject* parent = nullptr) : Unit(sr, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new AngularUnit(wkid(), parent); }
  double convertToRadians(double value) const { return value * unitToBaseFactor(); }
  double convertFromRadians(double value) const { return value / unitToBaseFactor(); }
};

class AreaUnit : public Unit {
  Q_OBJECT
public:
  AreaUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  AreaUnit(const SpatialReference& sr, QObject* parent = nullptr) : Unit(sr, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new AreaUnit(wkid(), parent); }
  double convertToSquareMeters(double value) const { return value * unitToBaseFactor(); }
  double convertFromSquareMeters(double value) const { return value / unitToBaseFactor(); }
};

} // namespace Gavlin
