// Object-tree and property helpers: the nearest ancestor of a class, and an
// object's readable properties as a map with enumerations as key names.
#pragma once

#include <QVariantMap>

class QObject;

class ObjectUtility {
public:
  ObjectUtility() = delete;

  static QObject* ancestor(QObject* object, const char* className);
  static QVariantMap toVariantMap(const QObject* object);
};
