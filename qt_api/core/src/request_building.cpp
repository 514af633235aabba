// Query items, form bodies and origins of the library's requests.
#include "qt_api/internal/request_building.h"

#include "qt_api/network_settings.h"
#include "qt_api/redacted_text.h"
#include "qt_api/torvik_runtime.h"

#include <QStringList>

#include <algorithm>

namespace Gavlin {

namespace {

QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }

int default_port(const QUrl& url)
{
  const QString scheme = url.scheme().toLower();
  return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool is_sent_secret(const QString& name)
{
  return is_secret_parameter(name) || name.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0;
}

// Whether the text holds none of the characters whose escapes a URL shows
// decoded when given its query as text, but keeps when given a QUrlQuery.
// The bytes sent are the same either way; a text holding one takes the
// QUrlQuery way all the same, so that the URL compares and shows as before.
bool kept_escaped_alike(const QString& text)
{
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
    switch (c.unicode()) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
    }
  });
}

} // namespace

void add_query_item(QUrl& url, const QString& name, const QString& value) { add_query_items(url, {{name, value}}); }

void add_query_items(QUrl& url, const QList<QPair<QString, QString>>& items)
{
  if (url.hasQuery() || !std::all_of(items.cbegin(), items.cend(), [](const QPair<QString, QString>& item) {
        return kept_escaped_alike(item.first) && kept_escaped_alike(item.second);
      })) {
    // The query is parsed and written once for all the items.
    QUrlQuery query(url);
    for (const auto& item : items)
      query.addQueryItem(QString::fromLatin1(encoded(item.first)), QString::fromLatin1(encoded(item.second)));
    url.setQuery(query);
    return;
  }
  if (items.isEmpty())
    return;
  // A URL without a query (most requests) gets its text written straight:
  // encoded names and values hold nothing but unreserved characters and
  // escapes, so the text is what a QUrlQuery would write for them, without
  // its list of items and its second pass over each.
  QString text(0, Qt::Uninitialized);
  for (const auto& item : items) {
    const QByteArray name = encoded(item.first);
    const QByteArray value = encoded(item.second);
    if (!text.isEmpty())
      text += QLatin1Char('&');
    text += QLatin1String(name);
    // As a QUrlQuery item, a null value writes no "=".
    if (!value.isNull()) {
      text += QLatin1Char('=');
      text += QLatin1String(value);
    }
  }
  url.setQuery(text);
}

void replace_query_item(QUrl& url, const QString& name, const QString& value)
{
  QUrlQuery query(url);
  query.removeAllQueryItems(QString::fromLatin1(encoded(name)));
  url.setQuery(query);
  add_query_item(url, name, value);
}

QString query_item(const QUrl& url, const QString& name)
{
  const QUrlQuery query(url);
  return query.queryItemValue(name, QUrl::FullyDecoded);
}

QUrl without_query(const QUrl& url)
{
  QUrl copy = url;
  copy.setQuery(QString());
  return copy.adjusted(QUrl::RemoveQuery);
}

QByteArray form_body(const QUrl& url)
{
  QByteArray body;
  const QUrlQuery query(url);
  for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
    if (!body.isEmpty())
      body += '&';
    body += encoded(item.first) + '=' + encoded(item.second);
  }
  return body;
}

bool same_origin(const QUrl& a, const QUrl& b)
{
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && default_port(a) == default_port(b);
}

void strip_secret_items(QUrl& url)
{
  QUrlQuery query(url);
  QList<QPair<QString, QString>> kept;
  for (const auto& item : query.queryItems(QUrl::FullyEncoded))
    if (!is_sent_secret(QUrl::fromPercentEncoding(item.first.toUtf8())))
      kept.append(item);
  query.setQueryItems(kept);
  url.setQuery(query);
}

QByteArray strip_secret_items(const QByteArray& form)
{
  QList<QByteArray> kept;
  for (const QByteArray& pair : form.split('&')) {
    const int eq = pair.indexOf('=');
    const QString name = QUrl::fromPercentEncoding(eq < 0 ? pair : pair.left(eq));
    if (!is_sent_secret(name))
      kept.append(pair);
  }
  return kept.join('&');
}

QNetworkRequest base_request(const QUrl& url)
{
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", QByteArray(user_agent_text));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(NetworkSettings::transferTimeoutSeconds() * 1000);
  return request;
}

} // namespace Gavlin
