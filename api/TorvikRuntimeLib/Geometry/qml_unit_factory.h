// Picks the QML wrapper of a public unit by its kind, for every wrapper that
// hands units to QML (spatial references, geodesic results and parameters).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlUnit;

namespace Gavlin {
class Unit;
}

class QmlUnitFactory {
public:
  QmlUnitFactory() = delete;
  // A new wrapper owned by the QML engine that refers to the unit without
  // owning it; null for a null unit, and with a warning for a unit of no
  // known kind.
  static QmlUnit* create(Gavlin::Unit* unit, QObject* parent);
  // A new wrapper owned by the QML engine that owns a copy of the unit: for
  // units whose owner may go before QML lets go of the wrapper.
  static QmlUnit* createCopy(const Gavlin::Unit* unit);
  // The unit of the map's member "wkid"; null when it is missing or names no
  // unit. The type name is not looked at.
  static QmlUnit* create(const QString& typeName, const QVariantMap& properties, QObject* parent);
  // Case-sensitive: the QML type names of the unit wrappers.
  static bool isUnit(const QString& typeName);
  static const QStringList& unitTypes();
};
