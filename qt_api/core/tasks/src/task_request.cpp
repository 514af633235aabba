// The network manager is released with deleteLater: the reply's objects
// may still be handled by the event loop that just ran.
#include "task_request.h"

#include "qt_api/feature.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

namespace Gavlin {

QString fetch_service_text(const QUrl& url, UserCredentials* credentials,
                           const QString& content_type)
{
  auto* manager = new Network_manager;
  QByteArray bytes;
  if (manager->initialize()) {
    const Connect_message message(0, url, credentials, 1, QByteArray(), content_type);
    bytes = manager->send_connect_message_and_wait(message);
  }
  manager->deleteLater();
  return QString::fromUtf8(bytes.constData(),
                           static_cast<int>(qstrnlen(bytes.constData(),
                                                     static_cast<uint>(bytes.size()))));
}

QString request_boolean(bool value)
{
  // Shared texts: every request carries several flags.
  static const QString true_text = QStringLiteral("true");
  static const QString false_text = QStringLiteral("false");
  return value ? true_text : false_text;
}

QString request_item_text(const QVariant& value)
{
  const int type = value.userType();
  if (type == QMetaType::Bool)
    return request_boolean(value.toBool());
  if (type == QMetaType::QString)
    return value.toString();
  if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList)
    return variant_to_json(value);
  return value.canConvert<QString>() ? value.toString() : variant_to_json(value);
}

QList<QPair<QString, QString>> request_items(const QMap<QString, QVariant>& fields)
{
  QList<QPair<QString, QString>> items;
  items.reserve(fields.size());
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    items.append(qMakePair(it.key(), request_item_text(it.value())));
  return items;
}

Feature* make_result_feature(const QVariantMap& result, QObject* parent)
{
  QVariantMap feature;
  const QVariantMap attributes = result.value(QStringLiteral("attributes")).toMap();
  if (!attributes.isEmpty())
    feature.insert(QStringLiteral("attributes"), attributes);
  const QVariantMap geometry = result.value(QStringLiteral("geometry")).toMap();
  if (!geometry.isEmpty())
    feature.insert(QStringLiteral("geometry"), geometry);
  auto* made = new Feature(parent);
  made->fromJson(variant_map_to_json(feature), SpatialReference(), QString());
  return made;
}

} // namespace Gavlin
