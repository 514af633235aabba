// The JSON side every portal value wrapper shares; the typed value of a
// subclass is reached through rtPortalRestValue, so the base never copies it.
#include "qml_portal_rest_value.h"

#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QFileInfo>

QmlPortalRestValue::QmlPortalRestValue(QObject* parent) : QmlObject(parent) {}

QmlPortalRestValue::QmlPortalRestValue(const Gavlin::PortalRestValue& value, QObject* parent)
    : QmlObject(parent), value_(value.toVariant())
{
}

void QmlPortalRestValue::emitAllChanged()
{
  emit isEmptyChanged();
  emit toStringChanged();
  emit jsonChanged();
}

QString QmlPortalRestValue::toJsonString() const { return rtPortalRestValue().toJson(); }

QVariantMap QmlPortalRestValue::json() const { return rtPortalRestValue().toVariantMap(); }

void QmlPortalRestValue::setJson(const QVariantMap& json)
{
  rtPortalRestValue().fromVariantMap(json);
  emitAllChanged();
}

bool QmlPortalRestValue::isEmpty() const { return rtPortalRestValue().isEmpty(); }

// The value as JSON text: the client's own text form of a member would give
// a whole object as nothing, and its string writer would store the text as
// a string instead of reading it.
QString QmlPortalRestValue::toString() const { return rtPortalRestValue().toJson(); }

void QmlPortalRestValue::fromString(const QString& text)
{
  rtPortalRestValue().fromJson(text);
  emitAllChanged();
}

void QmlPortalRestValue::clear()
{
  rtPortalRestValue().clear();
  emitAllChanged();
}

QmlPortalRestValue* QmlPortalRestValue::item(const QString& key)
{
  const Gavlin::PortalRestValue member = rtPortalRestValue().item(key);
  return engineOwned(new QmlPortalRestValue(Gavlin::PortalRestValue(member.toVariant()), nullptr));
}

QUrl QmlPortalRestValue::contentUrl(const QString& path) { return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path); }

QString QmlPortalRestValue::contentPath(const QUrl& url)
{
  QString path = FileUtility::resolvedPath(url, true);
  if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
    return path;
  return QFileInfo(path).absoluteFilePath();
}
