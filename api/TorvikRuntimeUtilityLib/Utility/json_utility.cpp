// Qt's own JSON document does the parsing and writing; this class only fixes
// the forms the wrappers exchange (objects as maps, compact or indented).
#include "json_utility.h"

#include "file_utility.h"
#include "utility_logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// Converts maps to JSON text and back through QJsonDocument. The byte forms do the work, and the
// string forms wrap them as UTF-8. Files are written indented through the path-resolving writer,
// and reading reports failure only as an empty map.
QByteArray JsonUtility::toBytes(const QVariantMap& map)
{
  return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
}

QString JsonUtility::toString(const QVariantMap& map) { return QString::fromUtf8(toBytes(map)); }

QByteArray JsonUtility::toFormattedBytes(const QVariantMap& map)
{
  return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
}

QString JsonUtility::toFormattedString(const QVariantMap& map) { return QString::fromUtf8(toFormattedBytes(map)); }

bool JsonUtility::writeFile(const QString& path, const QVariantMap& map)
{
  return FileUtility::writeFile(path, toFormattedBytes(map));
}

QVariantMap JsonUtility::readFile(const QString& path) { return toVariantMap(FileUtility::readFile(path), false); }

QVariantMap JsonUtility::toVariantMap(const QByteArray& json, bool convertNulls)
{
  // Empty input gives an empty map silently; the parser would count it as an error and log it.
  if (json.isEmpty())
    return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  // A valid array or scalar parses without error, so the object test is needed as well.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    qCDebug(CATEGORY_UTILITY) << Q_FUNC_INFO << "Error" << error.error << "Offset" << error.offset
                              << error.errorString();
    return {};
  }
  QVariantMap map = document.object().toVariantMap();
  if (convertNulls)
    convertNullValues(map);
  return map;
}

QVariantMap JsonUtility::toVariantMap(const QString& json)
{
  if (json.isEmpty())
    return {};
  // A cheap test that may match too often: {"a":"nullable"} also triggers the conversion, which
  // then finds no null value and changes nothing.
  return toVariantMap(json.toUtf8(), json.contains(QLatin1String("null"), Qt::CaseInsensitive));
}

void JsonUtility::convertNullValues(QVariantMap& map)
{
  for (auto it = map.begin(); it != map.end(); ++it) {
    // A null may arrive as an invalid variant or as a nullptr one, so both are tested. Only values
    // are replaced, which keeps the iterator valid.
    if (!it.value().isValid() || it.value().type() == static_cast<QVariant::Type>(QMetaType::Nullptr))
      it.value() = QVariant::fromValue(static_cast<void*>(nullptr));
  }
}
