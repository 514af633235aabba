// Public units of measure made from a unit well-known id: linear, angular
// and area units, each a QObject so that its owner (a spatial reference's
// implementation, an application object) decides its lifetime.
#pragma once

#include "qt_api/object.h"

#include <QString>

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Unit;
}
}  // namespace Wexo_ostrel

namespace Gavlin {

class Unit : public Object {
  Q_OBJECT
public:
  Unit(int wkid, QObject* parent = nullptr);
  ~Unit() override;

  // -1 when the id names no unit.
  int wkid() const;
  QString displayName() const;
  virtual Unit* clone(QObject* parent = nullptr) const;

  std::shared_ptr<Wexo_ostrel::Geometry::Unit> core() const { return core_; }

protected:
  std::shared_ptr<Wexo_ostrel::Geometry::Unit> core_;
};

class LinearUnit : public Unit {
  Q_OBJECT
public:
  LinearUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new LinearUnit(wkid(), parent); }
};

class AngularUnit : public Unit {
  Q_OBJECT
public:
  AngularUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new AngularUnit(wkid(), parent); }
};

class AreaUnit : public Unit {
  Q_OBJECT
public:
  AreaUnit(int wkid, QObject* parent = nullptr) : Unit(wkid, parent) {}
  Unit* clone(QObject* parent = nullptr) const override { return new AreaUnit(wkid(), parent); }
};

}  // namespace Gavlin
