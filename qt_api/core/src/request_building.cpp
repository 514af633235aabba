// Query items, form bodies and origins of the library's requests.
#include "qt_api/internal/request_building.h"

#include "qt_api/network_settings.h"
#include "qt_api/redacted_text.h"
#include "qt_api/torvik_runtime.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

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

// Whether percent-encoding leaves the text as it is: ASCII letters,
// digits and "-._~" only.
bool unreserved(const QString& text)
{
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
           u == '_' || u == '~';
  });
}

// The text percent-encoded onto the end of out; most names and many
// values need no escape and are copied as they are.
void append_encoded(QString& out, const QString& text)
{
  if (unreserved(text))
    out += text;
  else
    out += QLatin1String(encoded(text));
}

template <typename Item>
void add_items(QUrl& url, const Item* begin, const Item* end)
{
  if (url.hasQuery() || !std::all_of(begin, end, [](const QPair<QString, QString>& item) {
        return kept_escaped_alike(item.first) && kept_escaped_alike(item.second);
      })) {
    // The query is parsed and written once for all the items.
    QUrlQuery query(url);
    for (const Item* item = begin; item != end; ++item)
      query.addQueryItem(QString::fromLatin1(encoded(item->first)), QString::fromLatin1(encoded(item->second)));
    url.setQuery(query);
    return;
  }
  if (begin == end)
    return;
  // A URL without a query (most requests) gets its text written straight:
  // encoded names and values hold nothing but unreserved characters and
  // escapes, so the text is what a QUrlQuery would write for them, without
  // its list of items and its second pass over each.
  QString text(0, Qt::Uninitialized);
  for (const Item* item = begin; item != end; ++item) {
    if (!text.isEmpty())
      text += QLatin1Char('&');
    append_encoded(text, item->first);
    // As a QUrlQuery item, a null value writes no "=".
    if (!item->second.isNull()) {
      text += QLatin1Char('=');
      append_encoded(text, item->second);
    }
  }
  url.setQuery(text);
}

} // namespace

void add_query_item(QUrl& url, const QString& name, const QString& value)
{
  const QPair<QString, QString> item{name, value};
  add_items(url, &item, &item + 1);
}

void add_query_items(QUrl& url, const QList<QPair<QString, QString>>& items)
{
  // A list of pairs holds each behind a pointer: copied into one array.
  const QVector<QPair<QString, QString>> array(items.cbegin(), items.cend());
  add_items(url, array.cbegin(), array.cend());
}

void add_query_items(QUrl& url, const QPair<QString, QString>* items, int count)
{
  add_items(url, items, items + count);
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

QString multipart_boundary_id()
{
  quint64 bits[2];
  QRandomGenerator::system()->fillRange(bits);
  return QStringLiteral("%1%2").arg(bits[0], 16, 16, QLatin1Char('0')).arg(bits[1], 16, 16, QLatin1Char('0'));
}

QByteArray header_safe(const QString& name)
{
  QByteArray bytes = name.toUtf8();
  bytes.replace('"', "%22");
  bytes.replace('\r', "%0D");
  bytes.replace('\n', "%0A");
  return bytes;
}

QNetworkRequest base_request(const QUrl& url)
{
  // Made once per thread and time-out and copied for each request: its
  // headers and attributes are then shared, not built and hashed again.
  thread_local struct {
    int timeout_ms = -1;
    QNetworkRequest request;
  } made;
  const int timeout_ms = NetworkSettings::transferTimeoutSeconds() * 1000;
  if (made.timeout_ms != timeout_ms) {
    QNetworkRequest request;
    request.setRawHeader("User-Agent", QByteArray(user_agent_text));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeout_ms);
    made.request = request;
    made.timeout_ms = timeout_ms;
  }
  QNetworkRequest request = made.request;
  request.setUrl(url);
  return request;
}

} // namespace Gavlin
