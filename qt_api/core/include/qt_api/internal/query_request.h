// The request a query or a related-records query makes of a feature or map
// service. The query task and the online feature layer send the same
// requests, so both build them here, below either of them.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Gavlin {

class Query;
class QueryRelatedRecordsParameters;

// A request field map as URL items, in key order.
QList<QPair<QString, QString>> request_items(const QMap<QString, QVariant>& fields);

// A query's "/query" items, as `request_items(query.generateRequestParams())`
// gives them, without the map.
QList<QPair<QString, QString>> query_request_items(const Query& query);

// The "/query" and "/queryRelatedRecords" requests on the service (layer)
// at `service_url`.
QUrl query_request_url(const QString& service_url, const Query& query);
QUrl related_records_request_url(const QString& service_url, const QueryRelatedRecordsParameters& parameters);

} // namespace Gavlin
