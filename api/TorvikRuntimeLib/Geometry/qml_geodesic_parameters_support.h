// What the sector and ellipse parameter wrappers share: change-tested
// writes of their numbers and the unit they keep. The public parameters
// name their unit without owning it, so each wrapper keeps its own copy of
// the unit QML assigned (a unit wrapper QML drops may take its unit along).
#pragma once

#include "qml_linear_unit.h"

#include <qt_api/unit.h>

#include <QPointer>

#include <cmath>

namespace Qml_geodesic_parameters {

// Sets the number when it differs (NaN equals NaN); true when it did.
template <typename Value, typename Get, typename Set>
bool assign(Value& value, double number, Get get, Set set)
{
  const double current = (value.*get)();
  if (current == number || (std::isnan(current) && std::isnan(number)))
    return false;
  (value.*set)(number);
  return true;
}

// A copy of the unit, a child of the owner, replacing the copy held before.
inline Gavlin::LinearUnit* keepUnit(QObject* owner, QPointer<Gavlin::LinearUnit>& held, QmlLinearUnit* unit)
{
  if (held)
    held->deleteLater();
  Gavlin::LinearUnit* source = unit ? unit->rtLinearUnit() : nullptr;
  held = source ? new Gavlin::LinearUnit(source->wkid(), owner) : nullptr;
  return held.data();
}

} // namespace Qml_geodesic_parameters
