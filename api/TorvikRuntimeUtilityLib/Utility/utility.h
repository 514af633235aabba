// Value conversions the wrappers share: texts to numbers and flags, ids to
// and from decimal text, property strings ("key: value; ..."), colours and
// grey pixmaps. No state, no QML registration.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class Utility {
public:
  Utility() = delete;

  // "t", "y", "1" (first character, any case) true; "f", "n", "0" false;
  // anything else, the empty text included, the default.
  static bool toBool(const QString& text, bool defaultValue);
  static int toInt(const QString& text, int defaultValue);
  static double toDouble(const QString& text, double defaultValue);
  // ":/x" becomes "qrc:///x"; other paths are local files.
  static QUrl urlFromPath(const QString& path);

  // Graphic and feature ids cross to QML as decimal text.
  static qint64 fromQString(const QString& text);
  static QStringList toQStringList(const QList<qint64>& values);
  static QList<qint64> fromQStringList(const QStringList& texts);

  static QVariant getOrDefault(const QVariantMap& map, const QString& key, const QVariant& defaultValue);
  // "a: x; b: 2", keys in order.
  static QString propertiesToString(const QVariantMap& map);
  // The reverse: parts split at ';', a key of at least three characters
  // before the first ':', trimmed key and value; later keys win.
  static QVariantMap parseProperties(const QString& text, bool lowerCaseKeys = false);
  static QVariantMap toVariantMap(const QMap<QString, QString>& map);
  static QMap<QString, QString> toStringMap(const QVariantMap& map);

  // A named Qt colour other than black and white.
  static QColor randomColor();
  // [r, g, b, a] (missing elements 0, 0, 0, 255) or a colour name or "#rrggbb".
  static QColor toColor(const QVariant& value);
  static QVariantList toJsonColor(const QColor& color);
  // A grey copy: v = (11 r + 16 g + 5 b) / 32, alpha kept.
  static QPixmap pixmapGrayscale(QPixmap& pixmap);
};
