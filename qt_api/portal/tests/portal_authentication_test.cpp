// A portal behind HTTP authentication and behind an authenticating proxy:
// the challenge is answered with the portal's credentials (or the
// application proxy's), the answer goes out once, and a wrong or missing
// one ends the request with the network error instead of asking again.
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/proxy_setup.h"
#include "qt_api/user_credentials.h"

#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

using Gavlin::Portal;
using Gavlin::PortalDownloadInfo;
using Gavlin::PortalReadyState;
using Gavlin::ProxySetup;
using Gavlin::UserCredentials;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using portal_test::ends;

const QString self_path = QStringLiteral("/sharing/rest/portals/self");

QByteArray basic(const QString& user, const QString& password)
{
  return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// What a challenged request ended with, as the tests compare it.
struct Outcome {
  PortalReadyState state;
  int error_code; // 0 when it completed
};

Outcome outcome_of(const PortalDownloadInfo& download)
{
  return {download.readyState(), download.readyState() == PortalReadyState::Error ? download.serviceError().code() : 0};
}

// The portal's self description, served only to the credentials given.
class Portal_http_authentication : public ::testing::Test {
protected:
  void SetUp() override
  {
    service.route(self_path, [](const Http_request& request) {
      if (request.header("Authorization") == basic(QStringLiteral("ann"), QStringLiteral("s3cret")))
        return Http_response::json(R"({"id":"p1","name":"Behind a login"})");
      return Http_response::text("Unauthorized", 401).with_header("WWW-Authenticate", R"(Basic realm="portal")");
    });
    ASSERT_TRUE(service.start());
  }

  // The Authorization header of each request the service received.
  QList<QByteArray> authorizations() const
  {
    QList<QByteArray> sent;
    for (const Http_request& request : service.log_of(self_path))
      sent.append(request.header("Authorization"));
    return sent;
  }

  Local_service service;
};

TEST_F(Portal_http_authentication, the_challenge_gets_the_credentials_once_and_a_refusal_ends_the_request)
{
  struct Case {
    const char* name;
    const char* user; // nullptr: the portal has no credentials
    const char* password;
    Outcome expected;
    QList<QByteArray> sent;
  };
  const QByteArray right = basic(QStringLiteral("ann"), QStringLiteral("s3cret"));
  const QByteArray wrong = basic(QStringLiteral("ann"), QStringLiteral("guess"));
  const int refused = QNetworkReply::AuthenticationRequiredError;
  const Case cases[] = {
      {"the right credentials", "ann", "s3cret", {PortalReadyState::Complete, 0}, {QByteArray(), right}},
      {"a wrong password", "ann", "guess", {PortalReadyState::Error, refused}, {QByteArray(), wrong}},
      {"empty credentials", "", "", {PortalReadyState::Error, refused}, {QByteArray()}},
      {"no credentials", nullptr, nullptr, {PortalReadyState::Error, refused}, {QByteArray()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clear_log();
    UserCredentials credentials;
    if (c.user != nullptr)
      credentials.setUserAccount(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
    Portal portal(service.base_url(), c.user != nullptr ? &credentials : nullptr);
    PortalDownloadInfo download;
    download.setPortal(&portal);
    download.downloadInfo();
    ASSERT_TRUE(ends(download));
    // A second challenge answered again would show as a third request;
    // give it the time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(download.readyState(), c.expected.state);
    EXPECT_EQ(outcome_of(download).error_code, c.expected.error_code);
    EXPECT_EQ(authorizations(), c.sent);
    if (c.expected.state == PortalReadyState::Complete) {
      EXPECT_EQ(download.portalInfo().name(), QStringLiteral("Behind a login"));
    }
  }
}

// Basic sends the password as it is: a challenge over plain http from
// another machine gets none. The portal is reached through a proxy on this
// machine that answers the challenge for that other host.
TEST(Portal_http_authentication_elsewhere, a_plain_http_challenge_from_another_host_gets_no_password)
{
  const QString remote = QStringLiteral("http://portal.example");
  Local_service proxy;
  proxy.route(remote + self_path, [](const Http_request&) {
    return Http_response::text("Unauthorized", 401).with_header("WWW-Authenticate", R"(Basic realm="portal")");
  });
  ASSERT_TRUE(proxy.start());
  ProxySetup::setupProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
  UserCredentials credentials;
  credentials.setUserAccount(QStringLiteral("ann"), QStringLiteral("s3cret"));
  {
    Portal portal(remote, &credentials);
    PortalDownloadInfo download;
    download.setPortal(&portal);
    download.downloadInfo();
    EXPECT_TRUE(ends(download));
    QTest::qWait(100);
    EXPECT_EQ(outcome_of(download).error_code, int(QNetworkReply::AuthenticationRequiredError));
  }
  ProxySetup::setupProxy(QNetworkProxy());
  const QList<Http_request> asked = proxy.log_of(remote + self_path);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.front().header("Authorization").isEmpty());
}

// An HTTP proxy on this machine that asks every request for its own
// credentials (407) and forwards the ones that carry them to the origin
// named in the request line.
class Authenticating_proxy : public QTcpServer {
public:
  explicit Authenticating_proxy(QByteArray accepted) : accepted_(std::move(accepted))
  {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* client = nextPendingConnection())
        connect(client, &QTcpSocket::readyRead, this, [this, client] { serve_(client); });
    });
  }

  // The Proxy-Authorization header of each request, in order.
  QList<QByteArray> seen;

private:
  void serve_(QTcpSocket* client)
  {
    QByteArray& buffer = buffers_[client];
    buffer += client->readAll();
    for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
      const QByteArray head = buffer.left(end);
      buffer.remove(0, end + 4);
      QList<QByteArray> lines = head.split('\n');
      QByteArray credential;
      QList<QByteArray> forwarded_headers;
      for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "proxy-authorization")
          credential = line.mid(colon + 1).trimmed();
        else if (name != "proxy-connection" && name != "connection")
          forwarded_headers.append(line);
      }
      seen.append(credential);
      if (credential != accepted_) {
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n");
        continue;
      }
      // "GET http://127.0.0.1:port/path?query HTTP/1.1"
      const QList<QByteArray> request_line = lines[0].trimmed().split(' ');
      if (request_line.size() != 3) {
        client->abort();
        return;
      }
      const QUrl target(QString::fromLatin1(request_line[1]));
      QTcpSocket origin;
      origin.connectToHost(target.host(), static_cast<quint16>(target.port()));
      if (!origin.waitForConnected(60000)) {
        client->abort();
        return;
      }
      QByteArray request =
          request_line[0] + ' ' + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
      for (const QByteArray& header : forwarded_headers)
        request += header + "\r\n";
      request += "Connection: close\r\n\r\n";
      origin.write(request);
      client->write(answer_of_(origin));
      client->disconnectFromHost();
      return;
    }
  }

  // The origin's answer, read to the end its Content-Length gives.
  static QByteArray answer_of_(QTcpSocket& origin)
  {
    QByteArray answer;
    int head_end = -1;
    int length = 0;
    while (head_end < 0 || answer.size() < head_end + 4 + length) {
      if (!origin.waitForReadyRead(60000))
        break;
      answer += origin.readAll();
      if (head_end < 0 && (head_end = answer.indexOf("\r\n\r\n")) >= 0) {
        for (const QByteArray& line : answer.left(head_end).split('\n')) {
          if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toInt();
        }
      }
    }
    return answer;
  }

  const QByteArray accepted_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

class Portal_proxy_authentication : public ::testing::Test {
protected:
  void SetUp() override
  {
    service.route(self_path, Http_response::json(R"({"id":"p1","name":"Through the proxy"})"));
    // The proxy forwards with blocking reads: the origin answers from a
    // thread of its own.
    ASSERT_TRUE(service.start_on_own_thread());
    ASSERT_TRUE(proxy.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
  }
  void TearDown() override
  {
    ProxySetup::setupProxy(QNetworkProxy());
    service.stop();
  }

  Local_service service;
  Authenticating_proxy proxy{basic(QStringLiteral("gate"), QStringLiteral("pass"))};
};

TEST_F(Portal_proxy_authentication, the_proxy_gets_the_application_proxy_credentials_once)
{
  struct Case {
    const char* name;
    const char* user;
    const char* password;     // when the portal is made
    const char* password_now; // when the proxy asks
    Outcome expected;
    int forwarded;
    QList<QByteArray> sent; // the proxy credentials the proxy saw
  };
  const int refused = QNetworkReply::ProxyAuthenticationRequiredError;
  const QByteArray right = basic(QStringLiteral("gate"), QStringLiteral("pass"));
  const QByteArray stale = basic(QStringLiteral("gate"), QStringLiteral("stale"));
  const Case cases[] = {
      {"the right credentials", "gate", "pass", "pass", {PortalReadyState::Complete, 0}, 1, {right}},
      {"changed since the portal was made",
       "gate",
       "stale",
       "pass",
       {PortalReadyState::Complete, 0},
       1,
       {stale, right}},
      {"a wrong password", "gate", "stale", "stale", {PortalReadyState::Error, refused}, 0, {stale}},
      {"no credentials", "", "", "", {PortalReadyState::Error, refused}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proxy.seen.clear();
    service.clear_log();
    const auto application_proxy = [](const char* user, const char* password) {
      return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 0, QString::fromUtf8(user),
                           QString::fromUtf8(password));
    };
    QNetworkProxy made = application_proxy(c.user, c.password);
    made.setPort(proxy.serverPort());
    ProxySetup::setupProxy(made);
    // The portal takes the application proxy when it is made; its
    // credentials are read again when the proxy asks.
    Portal portal(service.base_url(), nullptr);
    QNetworkProxy now = application_proxy(c.user, c.password_now);
    now.setPort(proxy.serverPort());
    ProxySetup::setupProxy(now);
    PortalDownloadInfo download;
    download.setPortal(&portal);
    download.downloadInfo();
    ASSERT_TRUE(ends(download));
    QTest::qWait(100);
    EXPECT_EQ(download.readyState(), c.expected.state);
    EXPECT_EQ(outcome_of(download).error_code, c.expected.error_code);
    EXPECT_EQ(service.count(self_path), c.forwarded);
    // The first request may go without credentials; none goes twice with
    // the same ones.
    QList<QByteArray> credentials = proxy.seen;
    credentials.removeAll(QByteArray());
    EXPECT_EQ(credentials, c.sent);
    if (c.expected.state == PortalReadyState::Complete) {
      EXPECT_EQ(download.portalInfo().name(), QStringLiteral("Through the proxy"));
    }
  }
}

} // namespace
