// The query and related-records requests of feature and map services, as
// the query task and the online feature layer send them.
#include "qt_api/internal/query_request.h"

#include "qt_api/query.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/url_query_item.h"

namespace Gavlin {

QList<QPair<QString, QString>> request_items(const QMap<QString, QVariant>& fields)
{
  QList<QPair<QString, QString>> items;
  items.reserve(fields.size());
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    items.append(qMakePair(it.key(), request_item_text(it.value())));
  return items;
}

QUrl query_request_url(const QString& service_url, const Query& query)
{
  QUrl request_url(service_url + QStringLiteral("/query"), QUrl::TolerantMode);
  add_url_query_items(request_url, query_request_items(query));
  return request_url;
}

QUrl related_records_request_url(const QString& service_url, const QueryRelatedRecordsParameters& parameters)
{
  QUrl request_url(service_url + QStringLiteral("/queryRelatedRecords"), QUrl::TolerantMode);
  QList<QPair<QString, QString>> items;
  const auto add = [&items](const QString& name, const QString& value) { items.append(qMakePair(name, value)); };
  if (!parameters.outFields().isEmpty())
    add(QStringLiteral("outFields"), parameters.outFields().join(QLatin1Char(',')));
  if (!parameters.objectIds().isEmpty()) {
    QStringList ids;
    for (qint64 id : parameters.objectIds())
      ids.append(QString::number(id));
    add(QStringLiteral("objectIds"), ids.join(QLatin1Char(',')));
  }
  add(QStringLiteral("relationshipId"), QString::number(parameters.relationshipId()));
  add(QStringLiteral("returnGeometry"), request_boolean(parameters.isReturnGeometry()));
  if (parameters.maxAllowableOffset() > 0.0)
    add(QStringLiteral("maxAllowableOffset"), QString::number(parameters.maxAllowableOffset(), 'f', 6));
  if (!parameters.outSpatialReference().isEmpty())
    add(QStringLiteral("outSR"), QString::number(parameters.outSpatialReference().wkid()));
  if (!parameters.definitionExpression().isEmpty())
    add(QStringLiteral("definitionExpression"), parameters.definitionExpression());
  add(QStringLiteral("returnZ"), request_boolean(parameters.isReturnZ()));
  add(QStringLiteral("returnM"), request_boolean(parameters.isReturnM()));
  if (parameters.geometryPrecision() != -1)
    add(QStringLiteral("geometryPrecision"), QString::number(parameters.geometryPrecision()));
  if (!parameters.geodatabaseVersion().isEmpty())
    add(QStringLiteral("gdbVersion"), parameters.geodatabaseVersion());
  add_url_query_items(request_url, items);
  return request_url;
}

} // namespace Gavlin
