// Worker bookkeeping of the tasks and the request URL items.
#include "qt_api/url_query_item.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace Gavlin;

TEST(Url_query_item, items_follow_the_present_ones_and_read_back_unchanged)
{
  QUrl url("http://127.0.0.1/layer/query?a=1");
  add_url_query_item(url, "b", "c&d");
  add_url_query_item(url, "w", "x = 'p+q%' ; #y");
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0], qMakePair(QString("a"), QString("1")));
  EXPECT_EQ(items[1], qMakePair(QString("b"), QString("c&d")));
  EXPECT_EQ(items[2], qMakePair(QString("w"), QString("x = 'p+q%' ; #y")));
  EXPECT_EQ(url.path(), "/layer/query");
}

// The encoded query is the library's percent-encoding of the value's
// UTF-8 bytes, for every UTF-16 unit (ASCII through the last plane's
// pairs, and lone surrogates).
TEST(Url_query_item, values_are_encoded_as_the_library_encodes_them)
{
  QString every;
  for (uint u = 0; u < 0x10000; ++u)
    every += QChar(static_cast<ushort>(u));
  every += QString::fromUcs4(U"\U0001F600\U0010FFFF");
  const QStringList values{"plain,kept:as-is", "a b&c=d+e%f", every.left(0xD800),
                           every.mid(0xE000) + QChar(0xDC00) + QChar(0xD800), every};
  for (const QString& value : values) {
    QUrl url("http://h/p");
    add_url_query_item(url, "v", value);
    const QString plain_part = value.left(16);
    const bool plain = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
      return c.isLetterOrNumber() && c.unicode() < 0x80 ? true : QString("-._~,:").contains(c);
    });
    const QString expected = plain ? value : QString::fromLatin1(QUrl::toPercentEncoding(value));
    EXPECT_EQ(url.query(QUrl::FullyEncoded), "v=" + expected) << plain_part.toStdString();
  }
}

TEST(Url_query_item, ids_from_replies_stay_one_path_segment)
{
  struct Case {
    const char* id;
    const char* path; // of base + "/jobs/" + segment, as sent
  };
  const Case cases[] = {{"j1b2c3", "/svc/jobs/j1b2c3"},
                        {"../../admin", "/svc/jobs/..%2F..%2Fadmin"},
                        {"..", "/svc/jobs/"},
                        {".", "/svc/jobs/"},
                        {"a?token=x#f", "/svc/jobs/a%3Ftoken%3Dx%23f"},
                        {"", "/svc/jobs/"}};
  for (const Case& c : cases) {
    const QUrl url(QStringLiteral("http://h/svc/jobs/") + Gavlin::url_path_segment(c.id));
    EXPECT_EQ(url.host(), "h") << c.id;
    EXPECT_EQ(url.path(QUrl::FullyEncoded), c.path) << c.id;
    EXPECT_TRUE(url.query().isEmpty()) << c.id;
    EXPECT_TRUE(url.fragment().isEmpty()) << c.id;
  }
}
