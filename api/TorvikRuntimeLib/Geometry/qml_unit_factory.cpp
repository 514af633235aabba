// Wrappers refer to units through watched pointers (see qml_unit.h); the
// copying form exists because a spatial reference's unit lives in that
// reference's value, which a QML wrapper can outlive.
#include "qml_unit_factory.h"

#include "qml_angular_unit.h"
#include "qml_area_unit.h"
#include "qml_linear_unit.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Core/qml_object_factory.h>

QmlUnit* QmlUnitFactory::create(Gavlin::Unit* unit, QObject* parent)
{
  if (!unit)
    return nullptr;
  switch (unit->unitType()) {
  case Gavlin::UnitTypeLinear:
    return QmlObject::getWrapper<Gavlin::Unit, QmlLinearUnit>(unit, parent);
  case Gavlin::UnitTypeAngular:
    return QmlObject::getWrapper<Gavlin::Unit, QmlAngularUnit>(unit, parent);
  case Gavlin::UnitTypeArea:
    return QmlObject::getWrapper<Gavlin::Unit, QmlAreaUnit>(unit, parent);
  default:
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << "Unknown unit type" << static_cast<int>(unit->unitType());
    return nullptr;
  }
}

QmlUnit* QmlUnitFactory::createCopy(const Gavlin::Unit* unit)
{
  if (!unit)
    return nullptr;
  Gavlin::Unit* copy = unit->clone(nullptr);
  QmlUnit* wrapper = create(copy, nullptr);
  if (wrapper)
    copy->setParent(wrapper);
  else
    delete copy;
  return wrapper;
}

QmlUnit* QmlUnitFactory::create(const QString& /*typeName*/, const QVariantMap& properties, QObject* parent)
{
  const QVariant wkid = properties.value(QStringLiteral("wkid"));
  if (!wkid.canConvert<int>())
    return nullptr;
  // As the wkid property takes it: 9001.6 is the metre, not the foot 9002.
  const std::optional<int> code = scriptInt(wkid);
  if (!code) {
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << "Invalid wkid:" << wkid.toDouble();
    return nullptr;
  }
  Gavlin::Unit* unit = Gavlin::Unit::create(*code, parent);
  QmlUnit* wrapper = create(unit, nullptr);
  // Without an owner the unit goes with its wrapper, not nowhere.
  if (unit && !parent)
    unit->setParent(wrapper);
  if (unit && !wrapper && !parent)
    delete unit;
  return wrapper;
}

bool QmlUnitFactory::isUnit(const QString& typeName) { return unitTypes().contains(typeName); }

const QStringList& QmlUnitFactory::unitTypes()
{
  static const QStringList types = {
      QmlObjectFactory::typeName(QmlUnit::staticMetaObject),
      QmlObjectFactory::typeName(QmlAngularUnit::staticMetaObject),
      QmlObjectFactory::typeName(QmlAreaUnit::staticMetaObject),
      QmlObjectFactory::typeName(QmlLinearUnit::staticMetaObject),
  };
  return types;
}
