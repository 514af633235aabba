// Renderers are the one kind made here from JSON; every other name goes to
// QML source.
#include "qml_object_factory.h"

#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>

#include <QMetaObject>

QString QmlObjectFactory::typeName(const QMetaObject& metaObject)
{
  return QString::fromLatin1(metaObject.className()).mid(3);
}

QObject* QmlObjectFactory::create(const QString& typeName, const QVariant& parameters, QObject* parent)
{
  if (QmlRendererFactory::isRenderer(typeName))
    return QmlRendererFactory::create(typeName, parameters.toMap(), parent);
  return nullptr;
}
