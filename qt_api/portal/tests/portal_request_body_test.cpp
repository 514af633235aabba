// The streamed multipart body of an upload: its bytes against the body
// built apart from the code, content types by suffix, and the device's
// reading rules.
#include "portal_request_payload.h"
#include "portal_task_impl.h"
#include "test_data_dir.h"

#include "qt_api/portal_task.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray read_all(QIODevice* device)
{
  QByteArray bytes;
  char chunk[7]; // small reads cross the parts' borders
  for (;;) {
    const qint64 n = device->read(chunk, sizeof chunk);
    if (n <= 0)
      break;
    bytes.append(chunk, static_cast<int>(n));
  }
  return bytes;
}

TEST(Portal_request_body, an_upload_sends_fields_then_the_file_part)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.zip"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("PK\x03\x04zip-data\r\n--not-a-boundary"));
  file.close();

  Gavlin::PortalTask task;
  task.impl()->multipart_boundary = QStringLiteral("---------------------------1234567890123");
  Gavlin::PortalRestValue parameters;
  parameters[QStringLiteral("f")].fromString(QStringLiteral("json"));
  parameters[QStringLiteral("title")].fromString(QStringLiteral("A"));
  parameters[QStringLiteral("file")].fromString(QStringLiteral("data.zip"));
  parameters[QStringLiteral("file")].setContentPath(path);
  // Contents whose member holds no file name are not sent.
  parameters[QStringLiteral("thumbnail")].setContentBytes("ignored");
  task.setRequestParameters(parameters);

  EXPECT_EQ(task.requestMethod(), Gavlin::PortalRequestMethod::Post) << "contents turn a Get into a Post";
  EXPECT_EQ(task.encodeRequestContentType(),
            QStringLiteral("multipart/form-data; boundary=---------------------------1234567890123"));

  QFile expected(QStringLiteral(PORTAL_TEST_DATA "/multipart_upload.bin"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  std::unique_ptr<QIODevice> body(task.encodeHttpPostMultipartFormDataToDevice(QStringLiteral("TKN")));
  ASSERT_NE(body, nullptr);
  const qint64 size = body->size();
  EXPECT_EQ(read_all(body.get()), expected.readAll());
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(body->pos(), body->size());
  EXPECT_FALSE(task.requestParameters().contains(QStringLiteral("token"))) << "the token is not stored";
}

// A field's value may be any text a caller or a portal's answer gave: one
// holding the boundary would close the field there and start a part of its
// own. A boundary drawn from the clock can be foreseen; the test writes,
// for every millisecond the task was being made in, the text that would
// close the field and forge another under a boundary made then.
TEST(Portal_request_body, a_field_value_holding_a_boundary_made_from_the_clock_stays_one_field)
{
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  Gavlin::PortalTask task;
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  QByteArray forged = "notes";
  for (qint64 ms = before; ms <= after; ++ms)
    forged += "\r\n-----------------------------" + QByteArray::number(ms) +
              "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nforged";
  Gavlin::PortalRestValue parameters;
  parameters[QStringLiteral("description")].fromString(QString::fromUtf8(forged));
  parameters[QStringLiteral("title")].fromString(QStringLiteral("A"));
  parameters[QStringLiteral("file")].fromString(QStringLiteral("a.zip"));
  parameters[QStringLiteral("file")].setContentBytes("PK");
  task.setRequestParameters(parameters);

  const QString type = task.encodeRequestContentType();
  ASSERT_TRUE(type.startsWith(QStringLiteral("multipart/form-data; boundary=---------------------------")));
  const QByteArray boundary = type.mid(type.indexOf(QLatin1Char('=')) + 1).toUtf8();
  const QByteArray body = task.encodeHttpPostMultipartFormData(QString());
  EXPECT_EQ(body.count("--" + boundary), 4) << "description, title, the file and the closing line";
  EXPECT_TRUE(body.contains("name=\"description\"\r\n\r\n" + forged + "\r\n--" + boundary + "\r\n"));
  EXPECT_TRUE(body.endsWith("--" + boundary + "--\r\n"));
}

TEST(Portal_request_body, content_types_follow_the_suffix)
{
  const std::pair<const char*, const char*> cases[] = {
      {"a.Png", "image/png"},       {"a.GIF", "image/gif"},
      {"a.jpg", "image/jpeg"},      {"a.jpeg", "application/octet-stream"},
      {"a.zip", "application/zip"}, {"a", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    Gavlin::PortalTask task;
    task.requestParameters()[QStringLiteral("file")].fromString(QString::fromUtf8(c.first));
    task.requestParameters()[QStringLiteral("file")].setContentBytes("x");
    const QByteArray body = task.encodeHttpPostMultipartFormData(QString());
    EXPECT_TRUE(body.contains("Content-Type: " + QByteArray(c.second) + "\r\n")) << c.first << "\n"
                                                                                 << body.toStdString();
  }
}

TEST(Portal_request_body, contents_that_cannot_be_read_build_no_body)
{
  Gavlin::PortalTask missing_file;
  missing_file.requestParameters()[QStringLiteral("file")].fromString(QStringLiteral("a.zip"));
  missing_file.requestParameters()[QStringLiteral("file")].setContentPath(QStringLiteral("/nonexistent/a.zip"));
  EXPECT_EQ(missing_file.encodeHttpPostMultipartFormDataToDevice(QString()), nullptr);
  EXPECT_TRUE(missing_file.encodeHttpPostMultipartFormData(QString()).isEmpty());

  Gavlin::PortalTask odd_kind;
  odd_kind.requestParameters()[QStringLiteral("file")].fromString(QStringLiteral("a.zip"));
  QVariantMap contents;
  contents.insert(QStringLiteral("file"), 42);
  odd_kind.requestParameters().setContentMap(contents);
  EXPECT_EQ(odd_kind.encodeHttpPostMultipartFormDataToDevice(QString()), nullptr);
}

TEST(Portal_request_body, the_device_reads_its_parts_as_one_stream)
{
  Gavlin::Portal_request_payload payload;
  QByteArray caller_bytes("caller");
  QBuffer caller(&caller_bytes);
  ASSERT_TRUE(caller.open(QIODevice::ReadOnly));
  payload.append_bytes("one,");
  payload.append_device(&caller);
  payload.append_bytes(QByteArray());
  payload.append_bytes(",two");
  EXPECT_FALSE(payload.append_file(QStringLiteral("/nonexistent/file")));
  EXPECT_EQ(payload.size(), 14);

  QSignalSpy reads(&payload, &Gavlin::Portal_request_payload::on_read_data);
  EXPECT_EQ(read_all(&payload), QByteArray("one,caller,two"));
  EXPECT_EQ(payload.pos(), payload.size());
  const int before = reads.count();
  char byte = 0;
  EXPECT_EQ(payload.read(&byte, 1), 0) << "nothing past the end";
  EXPECT_EQ(reads.count(), before + 1) << "a read past the end is still reported";
  EXPECT_TRUE(caller.isOpen()) << "the caller's device stays open";

  ASSERT_TRUE(payload.reset());
  EXPECT_EQ(read_all(&payload), QByteArray("one,caller,two")) << "sent again from the start";
}

} // namespace

// A form field's name and an upload's file name go into a part header as
// quoted texts. A quote or a line break in them (a file name such as
// `my "best" map.csv`, or a member name or file name a portal's answer gave
// and that goes back in an update) must stay part of the name, encoded as
// browsers encode it, rather than end the header early and start another
// header or part.
TEST(Portal_request_body, quotes_and_line_breaks_stay_inside_part_header_names)
{
  Gavlin::PortalTask task;
  task.impl()->multipart_boundary = QStringLiteral("BOUNDARY");
  Gavlin::PortalRestValue parameters;
  parameters[QStringLiteral("a\"b\r\nX-Injected: 1")].fromString(QStringLiteral("v"));
  parameters[QStringLiteral("file")].fromString(QStringLiteral("my \"best\"\r\nContent-Type: text/html\r\n\r\n.csv"));
  parameters[QStringLiteral("file")].setContentBytes("1,2");
  task.setRequestParameters(parameters);

  const QByteArray body = task.encodeHttpPostMultipartFormData(QString());
  EXPECT_EQ(body, QByteArray("--BOUNDARY\r\n"
                             "Content-Disposition: form-data; name=\"a%22b%0D%0AX-Injected: 1\"\r\n\r\n"
                             "v\r\n"
                             "--BOUNDARY\r\n"
                             "Content-Disposition: form-data; name=\"file\"; "
                             "filename=\"my %22best%22%0D%0AContent-Type: text/html%0D%0A%0D%0A.csv\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n"
                             "1,2\r\n"
                             "--BOUNDARY--\r\n"))
      << body.toStdString();
}
