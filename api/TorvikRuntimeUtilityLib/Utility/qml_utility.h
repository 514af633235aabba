// QML literal texts of values and objects made by QML type name, for script
// code that asks the runtime for an object of a given type.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QObject;
class QQmlEngine;

class QmlUtility {
public:
  QmlUtility() = delete;

  // Strings are written with JSON's escapes, so no value can close its
  // literal and become code.
  static QString toQmlString(const QVariant& value);
  static QString toQmlString(const QVariantList& list);
  // "{", a line "  key: value" per key in key order, "}", each ended by CR LF.
  static QString toQmlString(const QVariantMap& map);

  // A new object of the QML type (a plain type name of one of the imported
  // modules), its properties set one by one; null with a logged reason for
  // an unknown or malformed name. Without a parent the engine owns it.
  static QObject* createObject(QQmlEngine* engine, const QStringList& imports, const QString& typeName,
                               const QVariant& properties, QObject* parent);

  // The object's QML context name and ownership, then its dump.
  static void dumpObject(QObject* object);
};
