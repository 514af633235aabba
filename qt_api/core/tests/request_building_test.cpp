// Query items added to request URLs: the text sent must be, byte for byte,
// what a QUrlQuery holding the same fully encoded items writes, whatever the
// names and values hold and whether the URL had a query already.
#include "qt_api/internal/request_building.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

using Items = QList<QPair<QString, QString>>;

// The URL as Qt's own query builder makes it from the same encoded items.
QUrl with_qt_query(QUrl url, const Items& items)
{
  QUrlQuery query(url);
  for (const auto& item : items)
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(item.first)),
                       QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
  url.setQuery(query);
  return url;
}

// Every printable ASCII character, controls, and text beyond Latin-1.
QString awkward_text()
{
  QString text;
  for (ushort c = 1; c < 0x80; ++c)
    text += QChar(c);
  return text + QStringLiteral("\u00e9\u00c5\u4e2d\U0001F30D %25 %zz +");
}

} // namespace

TEST(Query_items, sent_as_qt_query_builder_writes_them)
{
  const struct {
    const char* label;
    const char* url;
    Items items;
  } cases[] = {
      {"search page",
       "http://127.0.0.1:8080/sharing/rest/search",
       {{"f", "json"}, {"num", "10"}, {"q", "owner:ann"}, {"start", "11"}}},
      {"reserved characters in values",
       "https://h/p",
       {{"q", "a&b=c+d#e?f/g"}, {"token", "x+y/z=="}, {"path", "[1]:@!$'()*,;"}}},
      {"every character", "http://h/p", {{awkward_text(), awkward_text()}, {"b", awkward_text()}}},
      {"one character shown decoded", "http://h/p", {{"a", "1"}, {"b", "x|y"}}},
      {"characters beyond ASCII", "http://h/p", {{"q", QStringLiteral("\u00c5land \u4e2d\U0001F30D")}}},
      {"empty and null values", "http://h/p", {{"a", ""}, {"b", QString()}, {"c", "1"}}},
      {"empty and null names", "http://h/p", {{QString(), QString()}, {"", "v"}, {QString(), ""}}},
      {"nothing but an empty item", "http://h/p", {{QString(), QString()}}},
      {"no items", "http://h/p", {}},
      {"no items on a query written oddly", "http://h/p?&x&&y=", {}},
      {"fragment kept", "http://h/p#part", {{"f", "json"}}},
      {"query already there", "http://h/p?a=1&b=%2B2", {{"c", "3 4"}}},
      {"query with odd items already there", "http://h/p?&x&=y&a+b=%20", {{"f", "json"}}},
      {"empty query already there", "http://h/p?", {{"f", "json"}}},
  };
  for (const auto& c : cases) {
    const QUrl base(QString::fromUtf8(c.url));
    const QUrl expected = with_qt_query(base, c.items);
    QUrl url = base;
    add_query_items(url, c.items);
    EXPECT_EQ(url.toEncoded(), expected.toEncoded()) << c.label;
    EXPECT_EQ(url.query(QUrl::FullyEncoded), expected.query(QUrl::FullyEncoded)) << c.label;
    EXPECT_EQ(url.hasQuery(), expected.hasQuery()) << c.label;
    EXPECT_EQ(url, expected) << c.label;
    if (c.items.size() == 1) {
      QUrl one = base;
      add_query_item(one, c.items[0].first, c.items[0].second);
      EXPECT_EQ(one, expected) << c.label;
    }
  }
}

// Values read back as given: a "+" or "&" in a value stays in that value.
TEST(Query_items, values_read_back_unchanged)
{
  QUrl url(QStringLiteral("http://h/p"));
  add_query_items(url, {{"q", "a+b&c=d"}, {"name", awkward_text()}});
  EXPECT_EQ(query_item(url, QStringLiteral("q")), QStringLiteral("a+b&c=d"));
  EXPECT_EQ(query_item(url, QStringLiteral("name")), awkward_text());
}
