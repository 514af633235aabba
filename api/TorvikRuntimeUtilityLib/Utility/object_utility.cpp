// Read through the meta-object, so every wrapper gets the same map without
// code of its own.
#include "object_utility.h"

#include <QMetaProperty>
#include <QObject>

// Reads QObject trees and properties by run-time class information, without knowing the concrete
// types. The ancestor search starts at the parent, so the object itself is never the result, and
// subclasses of the named class match too.
QObject* ObjectUtility::ancestor(QObject* object, const char* className)
{
  if (!object)
    return nullptr;
  for (QObject* p = object->parent(); p; p = p->parent())
    if (p->inherits(className))
      return p;
  return nullptr;
}

QVariantMap ObjectUtility::toVariantMap(const QObject* object)
{
  QVariantMap map;
  if (!object)
    return map;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (!property.isReadable())
      continue;
    const QVariant value = property.read(object);
    // Null values are left out, so a key that is absent may mean an unset property.
    if (!value.isValid() || value.isNull())
      continue;
    if (property.isEnumType())
      map.insert(QString::fromLatin1(property.name()),
                 QString::fromLatin1(property.enumerator().valueToKey(value.toInt())));
    else
      map.insert(QString::fromLatin1(property.name()), value);
  }
  return map;
}
