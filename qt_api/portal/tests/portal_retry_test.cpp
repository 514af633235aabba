// What a request does when the portal refuses it: a 403 is retried once
// and only from http to https, and an invalid OAuth token is refreshed (or
// a new authorization code asked for) and the request sent again.
#include "portal_oauth.h"

#include "qt_api/identity_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/portal.h"
#include "qt_api/portal_task.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include "local_service.h"
#include "qt_wait_until.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

using Gavlin::OAuthClientInfo;
using Gavlin::OAuthMode;
using Gavlin::Portal;
using Gavlin::PortalReadyState;
using Gavlin::PortalRequestMethod;
using Gavlin::PortalTask;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

::testing::AssertionResult ends(PortalTask& task)
{
  // Runs the event loop until the task has either result. An error counts as an end too, so
  // callers still have to check which of the two it was.
  return gavlin_test::wait_with_events("the request ends", [&task] {
    return task.readyState() == PortalReadyState::Complete || task.readyState() == PortalReadyState::Error;
  });
}

// Sends a plain GET with f=json. It returns while the request is still running, so callers wait
// with ends().
void send(PortalTask& task, Portal& portal, const QString& path)
{
  task.setPortal(&portal);
  // The task keeps its own copy of the address to ask, which the retry tests read back to see
  // whether it moved to https.
  task.setRequestUrl(portal.url());
  task.setRequestPath(path);
  task.setRequestMethod(PortalRequestMethod::Get);
  task.requestParameters()[QStringLiteral("f")].fromString(QStringLiteral("json"));
  task.sendPortalRequest();
}

// The refusal is an error object in the JSON body, and its code is what decides about a retry.
const QByteArray refused = R"({"error":{"code":403,"message":"You do not have permissions"}})";
const QByteArray invalid_token = R"({"error":{"code":498,"message":"Invalid token."}})";

TEST(Portal_refusals, a_403_over_https_is_final)
{
  // Has to come before the first request, or the TLS connection would fail and the test would
  // never see the 403.
  Local_service::trust_test_certificate();
  Local_service secure(true);
  secure.route(QStringLiteral("/item"), Http_response::json(refused));
  ASSERT_TRUE(secure.start());
  Portal portal(secure.base_url(), nullptr);
  portal.setToken(QStringLiteral("T0K"));
  PortalTask task;
  send(task, portal, QStringLiteral("/item"));
  ASSERT_TRUE(ends(task));
  EXPECT_EQ(task.serviceError().code(), 403);
  // There is no better scheme to move to from https, so the first 403 is reported to the caller.
  EXPECT_EQ(secure.count(QStringLiteral("/item")), 1) << "never sent again over http";
}

TEST(Portal_refusals, a_403_over_http_is_tried_again_only_over_https)
{
  Local_service plain;
  plain.route(QStringLiteral("/item"), Http_response::json(refused));
  ASSERT_TRUE(plain.start());
  Portal portal(plain.base_url(), nullptr);
  portal.setToken(QStringLiteral("T0K"));
  // The plain service never answers the TLS greeting of the retry; the
  // transfer time-out ends it.
  const int timeout = Gavlin::NetworkSettings::transferTimeoutSeconds();
  // The waiting time is a setting for the whole process, so the old value is saved first.
  Gavlin::NetworkSettings::setTransferTimeoutSeconds(2);
  PortalTask task;
  send(task, portal, QStringLiteral("/item"));
  const bool ended = ends(task);
  // Put back before the assertion below, which leaves the test when it fails and would keep 2
  // seconds for the tests that follow.
  Gavlin::NetworkSettings::setTransferTimeoutSeconds(timeout);
  ASSERT_TRUE(ended);
  // The retry speaks TLS to the plain service, which cannot answer it.
  EXPECT_TRUE(task.serviceError().message().startsWith(QStringLiteral("Network Error")))
      << task.serviceError().message().toStdString();
  EXPECT_EQ(plain.count(QStringLiteral("/item")), 1) << "the token went out in the clear only once";
  // The task's own address was switched to https, so the retry was really tried, although the
  // service could not log it.
  EXPECT_EQ(task.requestUrl().scheme(), QStringLiteral("https"));
}

// A code no int holds is no 403: Qt read 2^32 + 403 as 403, and the request
// went out again over https. It ends the request as any other refusal.
TEST(Portal_refusals, a_code_no_int_holds_is_never_taken_for_a_403)
{
  // Each of these becomes 403 when cut to 32 bits: 4294967699 is 4294967296 + 403, and -4294966893
  // is -4294967296 + 403. The form with .0 covers a number written as a fraction.
  for (const QByteArray& code : {QByteArray("4294967699"), QByteArray("4294967699.0"), QByteArray("-4294966893")}) {
    SCOPED_TRACE(code.toStdString());
    Local_service plain;
    plain.route(QStringLiteral("/item"), Http_response::json(R"({"error":{"code":)" + code + R"(,"message":"m"}})"));
    ASSERT_TRUE(plain.start());
    Portal portal(plain.base_url(), nullptr);
    portal.setToken(QStringLiteral("T0K"));
    // Were it retried, the plain service could not answer the TLS greeting.
    const int timeout = Gavlin::NetworkSettings::transferTimeoutSeconds();
    // Keeps the test short if a retry does happen; without one the answer comes long before this
    // limit.
    Gavlin::NetworkSettings::setTransferTimeoutSeconds(2);
    PortalTask task;
    send(task, portal, QStringLiteral("/item"));
    const bool ended = ends(task);
    Gavlin::NetworkSettings::setTransferTimeoutSeconds(timeout);
    ASSERT_TRUE(ended);
    // Still http, so the code was not mistaken for a 403.
    EXPECT_EQ(task.requestUrl().scheme(), QStringLiteral("http"));
    EXPECT_EQ(plain.count(QStringLiteral("/item")), 1);
    // Still an error, of no known code.
    EXPECT_EQ(task.serviceError().code(), 0);
    // The code is 0 although the request failed, so it takes isEmpty() to tell an error from none.
    EXPECT_FALSE(task.serviceError().isEmpty());
  }
}

// A TLS service that accepts the token NEW and nothing else, with credentials that start out
// holding OLD. The first try of every test is therefore refused with 498, and what follows depends
// on how the test answers the token exchange.
class Portal_oauth_refresh : public ::testing::Test {
protected:
  void SetUp() override
  {
    Local_service::trust_test_certificate();
    // Decides by the token of each request, so the same route refuses the first try and accepts
    // the one after the refresh.
    service.route(QStringLiteral("/sharing/rest/thing"), [](const Http_request& request) {
      return request.query_item(QStringLiteral("token")) == QLatin1String("NEW") ? Http_response::json(R"({"ok":true})")
                                                                                 : Http_response::json(invalid_token);
    });
    ASSERT_TRUE(service.start());
    credentials.setUserToken(QStringLiteral("OLD"), QStringLiteral("app"));
  }

  Local_service service{true};
  // Lives in the fixture, so it outlasts the portals that the tests create with a pointer to it.
  Gavlin::UserCredentials credentials;
};

TEST_F(Portal_oauth_refresh, an_invalid_token_is_refreshed_and_the_request_sent_again)
{
  service.route(QStringLiteral("/sharing/oauth2/token"),
                Http_response::json(R"({"access_token":"NEW","expires_in":1800,"refresh_token":"R2"})"));
  // The application mode gets its token with the client's own data, so no user has to be asked.
  credentials.setOAuthClientInfo(OAuthClientInfo(QStringLiteral("app"), OAuthMode::OAuthModeApp));
  Portal portal(service.base_url(), &credentials);
  PortalTask task;
  send(task, portal, QStringLiteral("/sharing/rest/thing"));
  ASSERT_TRUE(ends(task));

  EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
  const QList<Http_request> tries = service.log_of(QStringLiteral("/sharing/rest/thing"));
  // Two tries and no more: the refused one with OLD and the repeated one with NEW.
  ASSERT_EQ(tries.size(), 2);
  EXPECT_EQ(tries[0].query_item(QStringLiteral("token")), QStringLiteral("OLD"));
  EXPECT_EQ(tries[1].query_item(QStringLiteral("token")), QStringLiteral("NEW"));
  const QList<Http_request> exchanges = service.log_of(QStringLiteral("/sharing/oauth2/token"));
  ASSERT_EQ(exchanges.size(), 1);
  EXPECT_EQ(exchanges[0].form_item(QStringLiteral("grant_type")), QStringLiteral("client_credentials"));
  EXPECT_EQ(exchanges[0].form_item(QStringLiteral("client_id")), QStringLiteral("app"));
  // The invalid token is not sent along with the exchange.
  EXPECT_TRUE(exchanges[0].form_item(QStringLiteral("token")).isEmpty());
  EXPECT_EQ(credentials.token(), QStringLiteral("NEW"));
  EXPECT_EQ(credentials.impl()->refresh_token(), QStringLiteral("R2"));
  // The expiry is stored as a point in time, now + 1800 seconds. The check allows up to 100
  // seconds to have passed since the answer.
  const qint64 expires_in = QDateTime::currentDateTime().secsTo(credentials.tokenExpiry());
  EXPECT_GT(expires_in, 1700);
  EXPECT_LE(expires_in, 1800);
}

// Guards against an endless loop: one refresh is tried, and a second refusal is handed to the
// caller.
TEST_F(Portal_oauth_refresh, a_token_refused_again_ends_the_request)
{
  // The portal refuses every token, the refreshed one too.
  service.route(QStringLiteral("/sharing/rest/thing"), Http_response::json(invalid_token));
  // The exchange itself succeeds, so it is the repeated request that fails, not the refresh.
  service.route(QStringLiteral("/sharing/oauth2/token"), Http_response::json(R"({"access_token":"NEWER"})"));
  credentials.setOAuthClientInfo(OAuthClientInfo(QStringLiteral("app"), OAuthMode::OAuthModeApp));
  Portal portal(service.base_url(), &credentials);
  PortalTask task;
  send(task, portal, QStringLiteral("/sharing/rest/thing"));
  ASSERT_TRUE(ends(task));
  EXPECT_EQ(task.serviceError().code(), 498);
  // The first try and one repeat, with a single exchange between them.
  EXPECT_EQ(service.count(QStringLiteral("/sharing/rest/thing")), 2);
  EXPECT_EQ(service.count(QStringLiteral("/sharing/oauth2/token")), 1);
}

TEST_F(Portal_oauth_refresh, an_expired_refresh_token_asks_the_user_for_a_new_code)
{
  // Answers in three ways. The refresh token is turned down as expired, the code C0DE is exchanged
  // for NEW, and anything else gives a 400, so a wrong or missing code would make the request
  // fail.
  service.route(QStringLiteral("/sharing/oauth2/token"), [](const Http_request& request) {
    if (request.form_item(QStringLiteral("grant_type")) == QLatin1String("refresh_token"))
      return Http_response::json(R"({"error":{"code":498,"message":"Invalid refresh_token. refresh_token expired"}})");
    if (request.form_item(QStringLiteral("code")) == QLatin1String("C0DE"))
      return Http_response::json(R"({"access_token":"NEW","expires_in":60})");
    return Http_response::json(R"({"error":{"code":400,"message":"Invalid code"}})");
  });
  credentials.setOAuthClientInfo(OAuthClientInfo(
      QStringLiteral("app"), QString(), QStringLiteral("urn:ietf:wg:oauth:2.0:oob"), OAuthMode::OAuthModeUser));
  // With a refresh token present the refresh is tried before the user is asked, and that attempt
  // is the one that fails here.
  credentials.impl()->set_refresh_token(QStringLiteral("R1"));
  credentials.setTokenServiceUrl(service.url(QStringLiteral("/sharing/oauth2/token")));
  QStringList asked;
  QObject receiver;
  // The identity manager is shared by the whole process. Tying the connection to a local receiver
  // ends it with the test, before the list that the lambda refers to is destroyed.
  QObject::connect(Gavlin::IdentityManager::instance(), &Gavlin::IdentityManager::oAuthCodeRequired, &receiver,
                   [&asked](const QString& url) {
                     asked.append(url);
                     // The code is handed over while the signal is still being delivered, so the
                     // task has to cope with an answer that comes before its emit returns.
                     Gavlin::IdentityManager::setOAuthCodeForUrl(url, QStringLiteral("C0DE"));
                   });
  Portal portal(service.base_url(), &credentials);
  PortalTask task;
  send(task, portal, QStringLiteral("/sharing/rest/thing"));
  ASSERT_TRUE(ends(task));

  EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
  // The user is asked exactly once, after the failed refresh.
  ASSERT_EQ(asked.size(), 1);
  const QUrl authorize(asked.front());
  EXPECT_EQ(authorize.path(), QStringLiteral("/sharing/oauth2/authorize"));
  EXPECT_EQ(QUrlQuery(authorize).queryItemValue(QStringLiteral("client_id")), QStringLiteral("app"));
  const QList<Http_request> exchanges = service.log_of(QStringLiteral("/sharing/oauth2/token"));
  // The order shows the fallback: first the refresh with R1, then the exchange of the code.
  ASSERT_EQ(exchanges.size(), 2);
  EXPECT_EQ(exchanges[0].form_item(QStringLiteral("refresh_token")), QStringLiteral("R1"));
  EXPECT_EQ(exchanges[1].form_item(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
  // The last answer brought no new refresh token, and the expired R1 must not stay behind to be
  // tried again.
  EXPECT_TRUE(credentials.impl()->refresh_token().isEmpty());
  EXPECT_EQ(service.log_of(QStringLiteral("/sharing/rest/thing")).back().query_item(QStringLiteral("token")),
            QStringLiteral("NEW"));
}

// Needs no service: it looks at the address built for the user and at how a nested token answer is
// read and written.
TEST(Portal_oauth_requests, authorization_url_and_answers_in_a_device_token)
{
  Portal portal(QStringLiteral("http://portal.example/portal"), nullptr);
  Gavlin::Portal_check_oauth_code code;
  code.setPortal(&portal);
  // The portal's address is plain http, but the page where the user signs in is built with https,
  // and the portal's own path prefix is kept.
  const QUrl url(code.authorizationUrl(
      OAuthClientInfo(QStringLiteral("A"), QString(), QStringLiteral("R&x"), OAuthMode::OAuthModeUser)));
  EXPECT_EQ(url.scheme(), QStringLiteral("https"));
  EXPECT_EQ(url.path(), QStringLiteral("/portal/sharing/oauth2/authorize"));
  QStringList names;
  // Compares decoded items. An ampersand left unescaped in "R&x" would split it and give a fourth
  // item, so this also checks the encoding.
  for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
    names.append(item.first + QLatin1Char('=') + item.second);
  EXPECT_EQ(names, (QStringList{"client_id=A", "response_type=code", "redirect_uri=R&x"}));

  Gavlin::Portal_generate_oauth_token token;
  // The token lies one level down, inside deviceToken, and the readers have to find it there.
  token.fromJson(QStringLiteral(R"({"deviceToken":{"access_token":"D","expires_in":30},"device":{"deviceId":"dev"}})"));
  EXPECT_EQ(token.accessToken(), QStringLiteral("D"));
  EXPECT_EQ(token.expiresIn(), 30);
  EXPECT_EQ(token.deviceId(), QStringLiteral("dev"));
  // The setter has to write to the place the reader reads from. A second access_token at the top
  // level would leave the nested one as it was.
  token.setAccessToken(QStringLiteral("E"));
  EXPECT_TRUE(token.toJson().contains(QStringLiteral(R"("deviceToken":{"access_token":"E")"))) << "written inside";
}

} // namespace
