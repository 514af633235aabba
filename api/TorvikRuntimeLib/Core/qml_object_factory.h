// QML type names of wrapper classes, and the wrappers the runtime's
// createObject makes without going through QML source (renderers, from
// their JSON).
#pragma once

#include <QString>
#include <QVariant>

class QObject;
struct QMetaObject;

class QmlObjectFactory {
public:
  QmlObjectFactory() = delete;
  // The class name without its "Qml" prefix.
  static QString typeName(const QMetaObject& metaObject);
  // Null for type names no factory here makes.
  static QObject* create(const QString& typeName, const QVariant& parameters, QObject* parent);
};
