// QUrlQuery leaves "&", "=" and "+" of an item as they are unless asked, so
// both parts are percent-encoded first and the query is set back encoded.
#include "qt_api/url_query_item.h"

#include <QUrlQuery>

namespace Gavlin {

void add_url_query_item(QUrl& url, const QString& name, const QString& value)
{
  add_url_query_items(url, {qMakePair(name, value)});
}

void add_url_query_items(QUrl& url, const QList<QPair<QString, QString>>& items)
{
  QUrlQuery query(url);
  for (const auto& item : items)
    query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(item.first)),
                       QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
}

} // namespace Gavlin
