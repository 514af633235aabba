// Chunked uploads (register, parts of 2,000,000 bytes, commit with the
// part list and the MD5 checksum) and multipart bodies with hostile names.
#include "network_test_support.h"

#include "qt_api/connect_message_sm.h"
#include "qt_api/upload_response.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace Gavlin_test;

namespace {

QString multipart_field(const Http_request& r, const QByteArray& name)
{
  const QByteArray marker = "name=\"" + name + "\"\r\n\r\n";
  const int at = r.body.indexOf(marker);
  if (at < 0)
    return QString();
  const int start = at + marker.size();
  return QString::fromUtf8(r.body.mid(start, r.body.indexOf("\r\n", start) - start));
}

} // namespace

TEST(Chunked_upload, a_file_goes_up_in_parts_and_is_committed_with_its_checksum)
{
  Local_service service;
  ASSERT_TRUE(service.start());
  const QByteArray ok_item = R"({"success":true,"item":{"itemID":"I1","itemName":"big.bin"}})";
  service.route("/GP/uploads/register", Http_response::json(ok_item));
  service.route("/GP/uploads/I1/uploadPart", Http_response::json(ok_item));
  service.route(
      "/GP/uploads/I1/commit",
      Http_response::json(R"({"success":true,"item":{"itemID":"I1","itemName":"big.bin","committed":true}})"));

  QTemporaryDir dir;
  const QString path = dir.filePath("big.bin");
  QByteArray data(4000001, '\0');
  for (int i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QFile device(path);
  Network_manager manager;
  manager.initialize();
  QSignalSpy progress(&manager, &Network_manager::upload_status);
  const Connect_message result =
      run_to_end(manager, Connect_message(1, QUrl(service.url("/GP")), nullptr, &device, "file", "", true), 30000);
  ASSERT_EQ(result.status, 4) << result.response.toStdString();

  EXPECT_EQ(service.log_of("/GP/uploads/register").value(0).form_item("itemName"), "big.bin");
  const QList<Http_request> parts = service.log_of("/GP/uploads/I1/uploadPart");
  ASSERT_EQ(parts.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(multipart_field(parts[i], "partId"), QString::number(i + 1));
    EXPECT_TRUE(parts[i].body.contains("filename=\"big.bin_" + QByteArray::number(i + 1) + "\""));
  }
  EXPECT_GT(parts[0].body.size(), 2000000);
  EXPECT_LT(parts[2].body.size(), 2000); // the last part holds one byte
  const Http_request commit = service.log_of("/GP/uploads/I1/commit").value(0);
  EXPECT_EQ(commit.item("parts"), "1,2,3");
  EXPECT_EQ(commit.item("checksum"), QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
  EXPECT_GE(progress.count(), 4);
  const Upload_response last = progress.last().at(0).value<Upload_response>();
  EXPECT_TRUE(last.is_committed());
  EXPECT_EQ(last.total_bytes(), 4000001);
  EXPECT_EQ(last.uploaded_bytes(), 4000001);
}

TEST(Chunked_upload, a_refused_registration_sends_no_part)
{
  Local_service service;
  ASSERT_TRUE(service.start());
  service.route("/GP/uploads/register", Http_response::json(R"({"success":false,"item":{"itemName":"x"}})"));
  QTemporaryDir dir;
  QFile device(dir.filePath("x.bin"));
  ASSERT_TRUE(device.open(QIODevice::WriteOnly));
  device.write("abc");
  device.close();
  Network_manager manager;
  manager.initialize();
  QSignalSpy progress(&manager, &Network_manager::upload_status);
  const Connect_message result =
      run_to_end(manager, Connect_message(1, QUrl(service.url("/GP")), nullptr, &device, "file", "", true));
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(progress.count(), 1);
  EXPECT_EQ(service.count("/GP/uploads/I1/uploadPart"), 0);
}

TEST(Multipart_body, names_cannot_break_the_part_headers)
{
  Local_service service;
  ASSERT_TRUE(service.start());
  service.route("/addAttachment", Http_response::json(R"({"ok":1})"));
  Network_manager manager;
  manager.initialize();
  const QByteArray body = "payload with -----------------------------12345 inside";
  const Connect_message message(1, QUrl(service.url("/addAttachment")), nullptr, body,
                                "evil\"; name=\"x\r\nInjected: 1.txt", "attachment", "text/plain",
                                QVariantMap{{"k\"ey", "v"}});
  const Connect_message result = run_to_end(manager, message);
  ASSERT_EQ(result.status, 4);
  const Http_request sent = service.log().value(0);
  EXPECT_EQ(sent.method, "POST");
  const QByteArray type = sent.header("Content-Type");
  ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
  const QByteArray boundary = type.mid(type.indexOf('=') + 1);
  EXPECT_EQ(sent.body.count("--" + boundary), 4); // file, f, one parameter, closing
  EXPECT_TRUE(sent.body.contains("filename=\"evil%22; name=%22x%0D%0AInjected: 1.txt\""));
  EXPECT_FALSE(sent.body.contains("\r\nInjected"));
  EXPECT_TRUE(sent.body.contains("name=\"k%22ey\""));
  EXPECT_TRUE(sent.body.contains(body));
  EXPECT_TRUE(sent.body.endsWith("--" + boundary + "--"));
}

// A parameter's value holding the boundary would close its part there and
// start one of its own. The value here holds, for every millisecond of the
// two seconds from just before the request, the text that would do so
// under a boundary drawn from the clock then.
TEST(Multipart_body, a_parameter_holding_a_boundary_made_from_the_clock_stays_one_part)
{
  Local_service service;
  ASSERT_TRUE(service.start());
  service.route("/addAttachment", Http_response::json(R"({"ok":1})"));
  Network_manager manager;
  manager.initialize();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QByteArray forged = "notes";
  for (qint64 ms = now; ms <= now + 2000; ++ms)
    forged += "\r\n-----------------------------" + QByteArray::number(ms) +
              "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nhtml";
  const Connect_message message(1, QUrl(service.url("/addAttachment")), nullptr, "payload", "a.txt", "attachment",
                                "text/plain", QVariantMap{{"description", QString::fromUtf8(forged)}});
  const Connect_message result = run_to_end(manager, message);
  ASSERT_EQ(result.status, 4);
  const Http_request sent = service.log().value(0);
  const QByteArray type = sent.header("Content-Type");
  ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
  const QByteArray boundary = type.mid(type.indexOf('=') + 1);
  EXPECT_EQ(sent.body.count("--" + boundary), 4); // file, f, the parameter, closing
  EXPECT_TRUE(sent.body.contains("name=\"description\"\r\n\r\n" + forged + "\r\n--" + boundary + "--"));
}
