// QVariantMap to and from JSON text, bytes and files, with the null
// conversion that lets QML see a JSON null as null instead of undefined.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class JsonUtility {
public:
  JsonUtility() = delete;

  static QByteArray toBytes(const QVariantMap& map);
  static QString toString(const QVariantMap& map);
  static QByteArray toFormattedBytes(const QVariantMap& map);
  static QString toFormattedString(const QVariantMap& map);
  static bool writeFile(const QString& path, const QVariantMap& map);
  static QVariantMap readFile(const QString& path);
  // An object's members; anything else (a parse error, an array, a scalar)
  // gives an empty map and a debug message with the error.
  static QVariantMap toVariantMap(const QByteArray& json, bool convertNulls);
  // Nulls are converted exactly when the text holds "null" in any case.
  static QVariantMap toVariantMap(const QString& json);
  // Top-level invalid values become null pointers (QML null).
  static void convertNullValues(QVariantMap& map);
};
