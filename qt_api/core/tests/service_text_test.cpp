// Which credentials go with a URL that a service's reply named, the UTF-8
// that readers of raw answers take, blocking exchanges of different
// callers on one thread each sending only their own login, and the main
// thread's kept manager going before the application object does.
#include "exit_probe_path.h"
#include "local_service.h"

#include "qt_api/identity_manager.h"
#include "qt_api/service_text.h"
#include "qt_api/user_credentials.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <optional>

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

// Exchanges one after the other on one thread, as a worker runs the tasks
// of several users: each request may carry only its own caller's login,
// never one an earlier caller left with a connection or a cache.
TEST(Service_text, each_caller_on_a_thread_sends_only_its_own_login)
{
  using Gavlin_test::Http_request;
  using Gavlin_test::Http_response;
  Gavlin::IdentityManager::removeAllCredentials();
  Gavlin_test::Local_service service(true);
  ASSERT_TRUE(service.start());
  const QByteArray alice = "Basic " + QByteArray("alice:a-secret").toBase64();
  const QByteArray bob = "Basic " + QByteArray("bob:b-secret").toBase64();
  service.route("/secure", [&](const Http_request& r) {
    if (r.header("Authorization") == alice)
      return Http_response::json(R"({"user":"alice"})");
    if (r.header("Authorization") == bob)
      return Http_response::json(R"({"user":"bob"})");
    return Http_response::text("no", 401).with_header("WWW-Authenticate", "Basic realm=\"x\"");
  });
  service.route("/open", Http_response::json(R"({"open":true})"));

  Gavlin::UserCredentials alice_login;
  alice_login.setUserAccount("alice", "a-secret");
  Gavlin::UserCredentials bob_login;
  bob_login.setUserAccount("bob", "b-secret");
  Gavlin::UserCredentials empty_login;
  struct Case {
    const char* path;
    Gavlin::UserCredentials* credentials;
    std::optional<QByteArray> own; // the Authorization it may send
    const char* answer;            // in the reply, or nullptr for a refusal
  };
  const Case cases[] = {
      {"/secure", &alice_login, alice, R"("user":"alice")"},
      {"/secure", nullptr, std::nullopt, nullptr},
      {"/open", nullptr, std::nullopt, R"("open":true)"},
      {"/secure", &bob_login, bob, R"("user":"bob")"},
      {"/open", &empty_login, std::nullopt, R"("open":true)"},
      {"/secure", &empty_login, std::nullopt, nullptr},
      {"/secure", &alice_login, alice, R"("user":"alice")"},
      {"/open", &bob_login, bob, R"("open":true)"},
      {"/secure", &bob_login, bob, R"("user":"bob")"},
      {"/open", nullptr, std::nullopt, R"("open":true)"},
      {"/secure", nullptr, std::nullopt, nullptr},
  };
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(step++);
    service.clear_log();
    const QByteArray reply = Gavlin::fetch_service_bytes(QUrl(service.url(c.path)), c.credentials);
    if (c.answer)
      EXPECT_TRUE(reply.contains(c.answer)) << reply.constData();
    else
      EXPECT_FALSE(reply.contains("\"user\"")) << reply.constData();
    const QList<Http_request> log = service.log();
    EXPECT_FALSE(log.isEmpty());
    for (const Http_request& r : log) {
      const QByteArray sent = r.header("Authorization");
      if (!sent.isEmpty()) {
        EXPECT_TRUE(c.own && sent == *c.own) << r.path.toStdString() << " sent " << sent.constData();
      }
    }
  }
  Gavlin::IdentityManager::removeAllCredentials();
}

// A program whose main thread ran its exchanges, on its kept manager and on
// one of its own, and then lets its application object go: the thread's
// managers must go while the application is still whole. Released in Qt's
// teardown after it, an access manager's HTTP thread ended with the
// deletions it had queued for itself undone and now and then left its
// objects behind, which the leak check reports; a manager handed to
// deleteLater was never deleted at all.
TEST(Service_text, the_main_threads_managers_go_before_its_application)
{
  QProcess probe;
  probe.start(QStringLiteral(GAVLIN_EXIT_PROBE), QStringList());
  ASSERT_TRUE(probe.waitForStarted());
  ASSERT_TRUE(probe.waitForFinished(180000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
}
