// QUrlQuery leaves "&", "=" and "+" of an item as they are unless asked, so
// both parts are percent-encoded first and the query is set back encoded.
#include "qt_api/url_query_item.h"

#include <QUrlQuery>

namespace Gavlin {

void add_url_query_item(QUrl& url, const QString& name, const QString& value)
{
  QUrlQuery query(url);
  query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                     QString::fromUtf8(QUrl::toPercentEncoding(value)));
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
}

} // namespace Gavlin
