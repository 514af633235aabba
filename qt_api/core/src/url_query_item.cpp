// QUrlQuery leaves "&", "=" and "+" of an item as they are unless asked, so
// both parts are percent-encoded first and the query is set back encoded.
#include "qt_api/url_query_item.h"

#include <QUrlQuery>

namespace Gavlin {

void add_url_query_item(QUrl& url, const QString& name, const QString& value)
{
  add_url_query_items(url, {qMakePair(name, value)});
}

namespace {

// Text of only unreserved characters needs no encoding; everything else
// (delimiters, "%", "+", blanks, non-ASCII) is percent-encoded.
QString encoded(const QString& text)
{
  for (const QChar c : text) {
    const ushort u = c.unicode();
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '-' || u == '.' || u == '_' || u == '~';
    if (!plain)
      return QString::fromLatin1(QUrl::toPercentEncoding(text));
  }
  return text;
}

} // namespace

void add_url_query_items(QUrl& url, const QList<QPair<QString, QString>>& items)
{
  QUrlQuery query(url);
  for (const auto& item : items)
    query.addQueryItem(encoded(item.first), encoded(item.second));
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
}

} // namespace Gavlin
