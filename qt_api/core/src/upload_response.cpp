// Reading an upload answer.
#include "qt_api/upload_response.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Reads the JSON text of an upload answer into plain fields, overwriting all of them on each call,
// so that is_empty can tell whether the last answer carried anything.
void Upload_response::from_json(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  success_ = map.value(QStringLiteral("success")).toBool();
  const QVariantMap item = map.value(QStringLiteral("item")).toMap();
  item_id_ = item.value(QStringLiteral("itemID")).toString();
  item_name_ = item.value(QStringLiteral("itemName")).toString();
  description_ = item.value(QStringLiteral("description")).toString();
  committed_ = item.value(QStringLiteral("committed")).toBool();
  service_name_ = item.value(QStringLiteral("serviceName")).toString();
  // Reset first, so that an answer without a date does not keep the one from an earlier read.
  date_ = QDateTime();
  if (item.contains(QStringLiteral("date")))
    date_ = variant_to_date_time(item.value(QStringLiteral("date")), Qt::UTC);
}

bool Upload_response::is_empty() const
{
  return !success_ && item_id_.isEmpty() && item_name_.isEmpty() && description_.isEmpty() && service_name_.isEmpty() &&
         date_.isNull() && !committed_;
}

} // namespace Gavlin
