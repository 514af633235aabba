// Request records: debug texts hide secrets, upload devices fill the body
// only outside chunked uploads.
#include "qt_api/redacted_text.h"
#include "qt_api/request_records.h"
#include "qt_api/upload_response.h"
#include "qt_api/user_credentials.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Gavlin;

TEST(Request_records, debug_texts_hide_secret_values)
{
  // A default-constructed record prints its name and empty parentheses, with no placeholder for
  // the absent credentials or body.
  EXPECT_EQ(Connect_message().debug_text(), "Connect_message()");
  EXPECT_EQ(Tile_request_message().debug_text(), "TileRequestMessage()");
  UserCredentials credentials;
  credentials.setUserAccount("alice", "hunter2");
  // The password reaches the record by two ways, through the credentials and through the body
  // text, so the single check for hunter2 below covers both.
  Connect_message m(3, QUrl("https://h/x?token=abc&where=1&client_secret=s"), &credentials, 0,
                    "password=hunter2&f=json", "");
  m.status = 1;
  const QString text = m.debug_text();
  EXPECT_FALSE(text.contains("abc"));
  EXPECT_FALSE(text.contains("hunter2"));
  // The equals sign is part of the searched text because a lone s would also match ordinary
  // letters, such as those in password.
  EXPECT_FALSE(text.contains("=s"));
  EXPECT_TRUE(text.contains("where=1"));
  EXPECT_TRUE(text.contains("alice"));
  // In a JSON body just the values of secret keys turn into asterisks; the key order, the
  // punctuation and the harmless name stay as they were.
  EXPECT_EQ(redacted_body(R"({"access_token":"t1","refresh_token":"r","name":"n"})"),
            R"({"access_token":"***","refresh_token":"***","name":"n"})");
  // PASSWORD in capitals shows that the match ignores case, and tokens below that the whole name
  // must match, not its beginning.
  const char* secrets[] = {"token", "PASSWORD", "client_secret", "refresh_token", "code", "key"};
  for (const char* s : secrets)
    EXPECT_TRUE(is_secret_parameter(s)) << s;
  EXPECT_FALSE(is_secret_parameter("tokens"));
}

TEST(Request_records, an_upload_device_fills_the_body_unless_chunked)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("data.bin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("0123456789");
  // Closing flushes the ten bytes to disk, where the two other QFile objects on this path read
  // them.
  file.close();
  // The device is handed over unopened, so the record itself has to open it to fill its body.
  QFile whole(path);
  const Connect_message attachment(1, QUrl("https://h/x"), nullptr, &whole, "file", "application/octet-stream", false);
  EXPECT_EQ(attachment.body, "0123456789");
  EXPECT_EQ(attachment.file_name, "data.bin");
  EXPECT_EQ(attachment.method, 0);
  QFile chunked(path);
  const Connect_message upload(1, QUrl("https://h/x"), nullptr, &chunked, "file", "", true);
  EXPECT_TRUE(upload.body.isEmpty());
}

TEST(Upload_response, reads_the_item_and_tells_empty_answers)
{
  Upload_response r;
  r.from_json(R"({"success":true,"item":{"itemID":"i1","itemName":"n","date":1600000000000,"committed":true}})");
  EXPECT_TRUE(r.is_success());
  EXPECT_EQ(r.item_id(), "i1");
  EXPECT_EQ(r.date().toMSecsSinceEpoch(), 1600000000000LL);
  EXPECT_FALSE(r.is_empty());
  Upload_response empty;
  empty.from_json("{}");
  // A total size alone does not make an answer count as filled: with no item read, is_empty()
  // stays true.
  empty.set_total_bytes(10);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_TRUE(empty.date().isNull());
}
