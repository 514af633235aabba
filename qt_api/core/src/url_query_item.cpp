// Query items are percent-encoded here, so that "&", "=", "+" and "%" of a
// name or value read back unchanged, and the encoded query is set back.
// Field values become text here too, so that every task sends them alike.
#include "qt_api/url_query_item.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

void add_url_query_item(QUrl& url, const QString& name, const QString& value)
{
  add_url_query_items(url, {qMakePair(name, value)});
}

namespace {

// Text of only unreserved characters, "," and ":" needs no encoding (none
// of them separates query items); everything else (delimiters, "%", "+",
// blanks, non-ASCII) is percent-encoded.
bool is_unreserved(ushort u)
{
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
         u == '_' || u == '~';
}

// QUrl::toPercentEncoding's text (unreserved characters kept, every other
// UTF-8 byte as %XX in upper case), written in one pass without the UTF-8
// and Latin-1 copies between: a batch's items run to many kilobytes. Text
// with a surrogate goes the library's way, which decides about lone ones.
QString percent_encoded(const QString& text)
{
  const QChar* const begin = text.constData();
  const QChar* const end = begin + text.size();
  int size = 0;
  for (const QChar* p = begin; p != end; ++p) {
    const uint u = p->unicode();
    if (u >= 0xD800 && u <= 0xDFFF)
      return QString::fromLatin1(QUrl::toPercentEncoding(text));
    size += is_unreserved(static_cast<ushort>(u)) ? 1 : u < 0x80 ? 3 : u < 0x800 ? 6 : 9;
  }
  static const char hex[] = "0123456789ABCDEF";
  QString out(size, Qt::Uninitialized);
  QChar* o = out.data();
  const auto put = [&o](uint byte) {
    *o++ = QLatin1Char('%');
    *o++ = QLatin1Char(hex[byte >> 4]);
    *o++ = QLatin1Char(hex[byte & 0xF]);
  };
  for (const QChar* p = begin; p != end; ++p) {
    const uint u = p->unicode();
    if (is_unreserved(static_cast<ushort>(u))) {
      *o++ = *p;
    } else if (u < 0x80) {
      put(u);
    } else if (u < 0x800) {
      put(0xC0 | (u >> 6));
      put(0x80 | (u & 0x3F));
    } else {
      put(0xE0 | (u >> 12));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    }
  }
  return out;
}

QString encoded(const QString& text)
{
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (!is_unreserved(u) && u != ',' && u != ':')
      return percent_encoded(text);
  }
  return text;
}

} // namespace

void add_url_query_items(QUrl& url, const QList<QPair<QString, QString>>& items)
{
  // The encoded query is written out directly: every delimiter of a name
  // or value is percent-encoded above, so "&" and "=" are only separators.
  QString query = url.query(QUrl::FullyEncoded);
  for (const auto& item : items) {
    if (!query.isEmpty())
      query += QLatin1Char('&');
    query += encoded(item.first);
    query += QLatin1Char('=');
    query += encoded(item.second);
  }
  // Every character is unreserved, a separator or a percent escape, so the
  // strict check (a scan per character) could find nothing to refuse.
  url.setQuery(query, QUrl::TolerantMode);
}

QString url_path_segment(const QString& text)
{
  // URLs decode "%2E" back to a dot, so these two cannot be written as a
  // segment of their own; no job is named so.
  if (text == QLatin1String(".") || text == QLatin1String(".."))
    return QString();
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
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

} // namespace Gavlin
