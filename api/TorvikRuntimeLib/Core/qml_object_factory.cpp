// The renderer factory joins here once renderer wrappers exist; until then
// every name goes to QML source.
#include "qml_object_factory.h"

#include <QMetaObject>

QString QmlObjectFactory::typeName(const QMetaObject& metaObject) {
  return QString::fromLatin1(metaObject.className()).mid(3);
}

QObject* QmlObjectFactory::create(const QString& typeName, const QVariant& parameters, QObject* parent) {
  Q_UNUSED(typeName);
  Q_UNUSED(parameters);
  Q_UNUSED(parent);
  return nullptr;
}
