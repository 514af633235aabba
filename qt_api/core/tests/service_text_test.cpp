// Which credentials go with a URL that a service's reply named, and the
// UTF-8 that readers of raw answers take.
#include "qt_api/service_text.h"
#include "qt_api/user_credentials.h"

#include <gtest/gtest.h>

TEST(Service_text, credentials_go_only_to_the_task_host)
{
  Gavlin::UserCredentials credentials;
  const QUrl task("https://gis.example/svc/Tools/GPServer/Task");
  struct Case {
    const char* url;
    bool with_credentials;
  };
  const Case cases[] = {
      {"https://gis.example/svc/Tools/GPServer/Task/jobs/j1", true},
      {"https://GIS.example/svc/out/folder", true},
      {"https://other.example/svc/out/folder", false},
      {"https://gis.example.other.example/x", false},
      {"https://gis.example:8443/x", false},
      {"http://gis.example/x", false},
      {"https://user@other.example/x", false},
      {"/relative/path", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Gavlin::credentials_for_url(QUrl(c.url), task, &credentials) != nullptr, c.with_credentials) << c.url;
}

// Readers of raw answers must see what the text readers see: every byte
// string converts as decoding it and writing it back would.
TEST(Service_text, utf8_of_an_answer_is_its_decoded_text_written_back)
{
  const QByteArray cases[] = {
      "",
      "{\"a\":1}",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d",
      "x\x01\x1fy",
      // Cut at the first zero byte.
      QByteArray("ab\0cd", 5),
      // Broken and truncated sequences, lone continuation bytes.
      "a\xc3",
      "a\xe2\x82",
      "\xf0\x9f\x8c",
      "\x80x",
      "\xc3x",
      "\xff\xfe",
      // Overlong forms, surrogates, beyond U+10FFFF.
      "\xc0\x80",
      "\xc1\xbf",
      "\xe0\x80\xaf",
      "\xf0\x80\x80\xaf",
      "\xed\xa0\x80",
      "\xed\xbf\xbf",
      "\xf4\x90\x80\x80",
      "\xf5\x80\x80\x80",
      // The edges that stay: U+07FF, U+0800, U+D7FF, U+E000, U+10FFFD.
      "\xdf\xbf",
      "\xe0\xa0\x80",
      "\xed\x9f\xbf",
      "\xee\x80\x80",
      "\xf4\x8f\xbf\xbd",
      // A leading byte order mark, and one later on; noncharacters.
      "\xef\xbb\xbf{}",
      "{}\xef\xbb\xbf",
      "\xef\xbf\xbe",
      "\xef\xbf\xbf",
      "\xef\xb7\x90",
      "\xf0\x9f\xbf\xbe",
  };
  for (const QByteArray& bytes : cases) {
    const QString text = QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
    EXPECT_EQ(Gavlin::service_utf8_of(bytes), text.toStdString()) << bytes.toHex().constData();
  }
}
