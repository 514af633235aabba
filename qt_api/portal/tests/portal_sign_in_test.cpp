// The portal's sign-in against the local test service: the chain of
// requests with a user name and password, OAuth and a credential the
// identity manager already holds, anonymous portals, errors of each step,
// sign-out and the saved sign-in state; secrets never reach the log.
#include "portal_impl.h"
#include "portal_sign_in_requests.h"

#include "qt_api/identity_manager.h"
#include "qt_api/json_conversion.h"
#include "qt_api/portal.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_user_info.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include "local_service.h"
#include "qt_wait_until.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <memory>

namespace {

using Gavlin::IdentityManager;
using Gavlin::OAuthClientInfo;
using Gavlin::OAuthMode;
using Gavlin::Portal;
using Gavlin::PortalReadyState;
using Gavlin::ServiceError;
using Gavlin::UserCredentials;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

const QString root_path = QStringLiteral("/sharing/rest");
const QString info_path = QStringLiteral("/sharing/rest/info");
const QString token_path = QStringLiteral("/sharing/rest/generateToken");
const QString oauth_path = QStringLiteral("/sharing/oauth2/token");
const QString self_path = QStringLiteral("/sharing/rest/portals/self");
const QString user_path = QStringLiteral("/sharing/rest/community/self");

// What the portal reported, in order.
struct Sign_in_reports {
  explicit Sign_in_reports(Portal& portal)
  {
    QObject::connect(&portal, &Portal::signInComplete, [this] { events.append(QStringLiteral("complete")); });
    QObject::connect(&portal, &Portal::signedInChanged, [this] { events.append(QStringLiteral("signed in changed")); });
    QObject::connect(&portal, &Portal::signInError, [this](const ServiceError& e) {
      error = e;
      events.append(QStringLiteral("error"));
    });
  }
  bool ended() const
  {
    return events.contains(QStringLiteral("signed in changed")) || events.contains(QStringLiteral("error"));
  }

  QStringList events;
  ServiceError error;
};

::testing::AssertionResult ends(const Sign_in_reports& reports)
{
  return gavlin_test::wait_with_events("the sign-in ends", [&reports] { return reports.ended(); });
}

// An anonymous sign-in ends after the portal's description without a
// signal: wait for the description, then give a request that should not
// come a moment to arrive.
::testing::AssertionResult ends_anonymously(const Portal& portal)
{
  const ::testing::AssertionResult described =
      gavlin_test::wait_with_events("the portal is described", [&portal] { return !portal.portalInfo().isEmpty(); });
  QTest::qWait(100);
  return described;
}

QStringList field_names(const Http_request& request)
{
  const QString text = request.method == "GET" ? request.query : QString::fromUtf8(request.body);
  QStringList names;
  for (const auto& item : QUrlQuery(text).queryItems())
    names.append(item.first);
  return names;
}

// "METHOD path" of every request the service received.
QStringList steps(const Local_service& service)
{
  QStringList seen;
  for (const Http_request& request : service.log())
    seen.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
  return seen;
}

QByteArray info_answer(const QString& token_service_url, const QString& owning_system_url)
{
  return QStringLiteral(R"({"authInfo":{"isTokenBasedSecurity":true,"tokenServicesUrl":"%1"},"owningSystemUrl":"%2"})")
      .arg(token_service_url, owning_system_url)
      .toUtf8();
}

QByteArray token_answer(const QString& token, const QDateTime& expires)
{
  return QStringLiteral(R"({"token":"%1","expires":%2,"ssl":false})")
      .arg(token)
      .arg(expires.toMSecsSinceEpoch())
      .toUtf8();
}

const QByteArray invalid_token = R"({"error":{"code":498,"message":"Invalid token."}})";

// A portal over https on this machine that answers every step of the
// sign-in; the self description and the user accept only the tokens in
// good_tokens.
class Portal_sign_in : public ::testing::Test {
protected:
  void SetUp() override
  {
    IdentityManager::removeAllCredentials();
    Local_service::trust_test_certificate();
    ASSERT_TRUE(service.start());
    route_chain();
  }
  void TearDown() override { IdentityManager::removeAllCredentials(); }

  // Every step answers as a portal that signs in by token.
  void route_chain()
  {
    service.route(root_path, Http_response::json(R"({"currentVersion":"10.26"})"));
    service.route(info_path, Http_response::json(info_answer(service.url(token_path), service.base_url())));
    service.route(token_path, Http_response::json(token_answer(QStringLiteral("TOKEN-1"), in_an_hour)));
    service.route(oauth_path, Http_response::json(R"({"access_token":"ACCESS-1","expires_in":1800,"username":"ann"})"));
    service.route(self_path, [this](const Http_request& request) {
      const QString token = request.query_item(QStringLiteral("token"));
      if (!token.isEmpty() && !good_tokens.contains(token))
        return Http_response::json(invalid_token);
      return Http_response::json(
          R"({"name":"Local","thumbnail":"logo.png","user":{"username":"ann","thumbnail":"ann.png"}})");
    });
    service.route(user_path,
                  Http_response::json(R"({"username":"ann","fullName":"Ann Example","thumbnail":"ann.png"})"));
  }

  const QDateTime in_an_hour = QDateTime::currentDateTimeUtc().addSecs(3600);
  QStringList good_tokens{QStringLiteral("TOKEN-1"), QStringLiteral("ACCESS-1"), QStringLiteral("CACHED")};
  Local_service service{true};
};

TEST_F(Portal_sign_in, a_password_sign_in_runs_the_whole_chain_then_signals)
{
  Portal portal(service.base_url(), nullptr);
  Sign_in_reports reports(portal);
  portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(ends(reports));

  EXPECT_EQ(reports.events, (QStringList{"complete", "signed in changed"}));
  EXPECT_EQ(steps(service), (QStringList{"POST " + root_path, "POST " + info_path, "POST " + token_path,
                                         "GET " + self_path, "GET " + user_path}));
  const QList<Http_request> log = service.log();
  EXPECT_EQ(field_names(log[0]), QStringList{"f"});
  EXPECT_EQ(field_names(log[1]), QStringList{"f"});
  EXPECT_EQ(field_names(log[2]), (QStringList{"f", "password", "referer", "username"})) << "no token";
  EXPECT_EQ(log[2].form_item(QStringLiteral("username")), QStringLiteral("ann"));
  EXPECT_EQ(log[2].form_item(QStringLiteral("password")), QStringLiteral("pw"));
  EXPECT_EQ(log[2].form_item(QStringLiteral("referer")), service.base_url());
  EXPECT_EQ(log[3].query_item(QStringLiteral("token")), QStringLiteral("TOKEN-1"));
  EXPECT_EQ(log[4].query_item(QStringLiteral("token")), QStringLiteral("TOKEN-1"));

  EXPECT_TRUE(portal.signedIn());
  EXPECT_EQ(portal.token(), QStringLiteral("TOKEN-1"));
  EXPECT_EQ(portal.currentVersion(), QStringLiteral("10.26"));
  EXPECT_EQ(portal.expires().toMSecsSinceEpoch(), in_an_hour.toMSecsSinceEpoch());
  EXPECT_EQ(portal.credentials()->tokenServiceUrl(), service.url(token_path));
  EXPECT_EQ(portal.portalInfo().name(), QStringLiteral("Local"));
  EXPECT_EQ(QUrlQuery(portal.portalInfo().thumbnailUrl()).queryItemValue(QStringLiteral("token")),
            QStringLiteral("TOKEN-1"));
  EXPECT_EQ(portal.user().fullName(), QStringLiteral("Ann Example"));
  EXPECT_EQ(portal.user().thumbnailUrl().path(), QStringLiteral("/sharing/rest/community/users/ann/info/ann.png"));
  EXPECT_EQ(portal.impl()->readyState(), PortalReadyState::Complete);
  EXPECT_EQ(IdentityManager::credential(service.base_url()), portal.credentials()) << "cached for the next sign-in";
}

TEST_F(Portal_sign_in, portals_that_need_no_token_are_only_described)
{
  struct Case {
    const char* name;
    bool auth_info;
    bool password;
  };
  for (const Case& c : {Case{"no authInfo", false, true}, Case{"no user name or password", true, false}}) {
    SCOPED_TRACE(c.name);
    service.clear_log();
    if (!c.auth_info)
      service.route(info_path, Http_response::json(R"({"owningSystemUrl":"https://elsewhere.example"})"));
    UserCredentials credentials;
    if (c.password)
      credentials.setUserAccount(QStringLiteral("ann"), QStringLiteral("pw"));
    Portal portal(service.base_url(), &credentials);
    Sign_in_reports reports(portal);
    portal.signIn();
    ASSERT_TRUE(ends_anonymously(portal));

    EXPECT_TRUE(reports.events.isEmpty()) << reports.events.join(',').toStdString();
    EXPECT_EQ(steps(service), (QStringList{"POST " + root_path, "POST " + info_path, "GET " + self_path}));
    EXPECT_EQ(field_names(service.log().last()), QStringList{"f"});
    EXPECT_FALSE(portal.signedIn());
    EXPECT_TRUE(portal.portalInfo().thumbnailUrl().isEmpty()) << "no token, no thumbnail URL";
    EXPECT_TRUE(portal.portalInfo().contains(QStringLiteral("thumbnailUrl")));
  }
}

TEST_F(Portal_sign_in, a_cached_credential_skips_the_token_and_a_refused_one_is_dropped)
{
  struct Case {
    const char* name;
    QDateTime expiry;
    bool accepted;
    QString expected_token;
    QStringList expected_steps;
  };
  const QStringList cached_steps{"POST " + root_path, "POST " + info_path, "GET " + self_path, "GET " + user_path};
  const QStringList fresh_steps{"POST " + root_path, "POST " + info_path, "POST " + token_path, "GET " + self_path,
                                "GET " + user_path};
  const QStringList refused_steps{"POST " + root_path,  "POST " + info_path, "GET " + self_path,
                                  "POST " + token_path, "GET " + self_path,  "GET " + user_path};
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const Case& c : {Case{"valid", now.addSecs(600), true, "CACHED", cached_steps},
                        Case{"never expires", QDateTime(), true, "CACHED", cached_steps},
                        Case{"expired", now.addSecs(-1), true, "TOKEN-1", fresh_steps},
                        Case{"refused by the portal", now.addSecs(600), false, "TOKEN-1", refused_steps}}) {
    SCOPED_TRACE(c.name);
    service.clear_log();
    IdentityManager::removeAllCredentials();
    if (c.accepted)
      good_tokens.append(QStringLiteral("CACHED"));
    else
      good_tokens.removeAll(QStringLiteral("CACHED"));
    UserCredentials cached;
    cached.setUserToken(QStringLiteral("CACHED"), QStringLiteral("app"), c.expiry);
    ASSERT_TRUE(IdentityManager::setCredential(&cached, service.base_url()));
    UserCredentials credentials;
    credentials.setUserAccount(QStringLiteral("ann"), QStringLiteral("pw"));
    Portal portal(service.base_url(), &credentials);
    Sign_in_reports reports(portal);
    portal.signIn();
    ASSERT_TRUE(ends(reports));

    EXPECT_EQ(reports.events, (QStringList{"complete", "signed in changed"}));
    EXPECT_EQ(steps(service), c.expected_steps);
    EXPECT_EQ(portal.token(), c.expected_token);
    EXPECT_EQ(credentials.token(), c.expected_token) << "the cached token is copied into the credentials";
    if (c.expected_token != QLatin1String("CACHED")) {
      EXPECT_NE(IdentityManager::credential(service.base_url()), &cached) << "the unusable entry is gone";
    }
  }
}

TEST_F(Portal_sign_in, a_credential_removed_meanwhile_lends_its_token_no_more)
{
  // The self description answers late, while the portal uses the cached
  // credential; the application removes it in between.
  service.route(self_path, [](const Http_request&) {
    Http_response late = Http_response::json(R"({"name":"Local"})");
    late.delay_ms = 400;
    return late;
  });
  UserCredentials cached;
  cached.setUserToken(QStringLiteral("CACHED"), QStringLiteral("app"));
  ASSERT_TRUE(IdentityManager::setCredential(&cached, service.base_url()));
  Portal portal(service.base_url(), nullptr);
  portal.signIn();
  ASSERT_TRUE(
      gavlin_test::wait_with_events("the description is asked for", [this] { return service.count(self_path) == 1; }));
  EXPECT_EQ(portal.token(), QStringLiteral("CACHED"));
  IdentityManager::removeCredential(service.base_url());
  EXPECT_TRUE(portal.token().isEmpty());
  ASSERT_TRUE(ends_anonymously(portal));
  EXPECT_TRUE(portal.credentials()->token().isEmpty()) << "nothing copied from a removed credential";
  EXPECT_EQ(service.count(user_path), 0);
}

TEST_F(Portal_sign_in, a_failing_step_is_the_sign_ins_error)
{
  struct Case {
    QString path;
    int code;
  };
  for (const Case& c : {Case{root_path, 500}, Case{info_path, 403}, Case{token_path, 400}, Case{self_path, 404},
                        Case{user_path, 401}}) {
    SCOPED_TRACE(c.path.toStdString());
    service.clear_log();
    service.route(c.path, Http_response::json(
                              QStringLiteral(R"({"error":{"code":%1,"message":"Step failed"}})").arg(c.code).toUtf8()));
    Portal portal(service.base_url(), nullptr);
    Sign_in_reports reports(portal);
    portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
    ASSERT_TRUE(ends(reports));
    EXPECT_EQ(reports.events, QStringList{"error"});
    EXPECT_EQ(reports.error.code(), c.code);
    EXPECT_EQ(portal.serviceError().code(), c.code);
    EXPECT_EQ(service.log().last().path, c.path) << "the chain stops at the failing step";
    route_chain();
  }

  Portal empty(QString(), nullptr);
  Sign_in_reports reports(empty);
  empty.signIn();
  EXPECT_EQ(reports.events, QStringList{"error"});
  EXPECT_EQ(reports.error.code(), 2);
  EXPECT_EQ(reports.error.message(), QStringLiteral("Invalid Portal"));
}

TEST_F(Portal_sign_in, a_password_goes_only_to_an_https_token_service)
{
  // The portal is https, its information names a plain http token service.
  QString plain_token_url = service.url(token_path);
  plain_token_url.replace(QStringLiteral("https://"), QStringLiteral("http://"));
  service.route(info_path, Http_response::json(info_answer(plain_token_url, service.base_url())));
  Portal portal(service.base_url(), nullptr);
  Sign_in_reports reports(portal);
  portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(ends(reports));
  EXPECT_EQ(reports.error.code(), 1);
  EXPECT_EQ(reports.error.details(), QStringLiteral("The token service is not reached over https"));
  EXPECT_EQ(service.count(token_path), 0);

  // Another machine's plain http portal is refused before anything is sent.
  Portal remote(QStringLiteral("http://portal.example"), nullptr);
  Gavlin::Portal_generate_token token;
  token.setPortal(&remote);
  token.generateToken(QUrl(QStringLiteral("http://portal.example/sharing/rest/generateToken")), remote.credentials(),
                      remote.url());
  EXPECT_EQ(token.readyState(), PortalReadyState::Error);
  EXPECT_EQ(token.serviceError().code(), 1);
}

TEST(Portal_sign_in_plain, a_plain_portal_on_this_machine_may_use_its_plain_token_service)
{
  IdentityManager::removeAllCredentials();
  Local_service plain;
  ASSERT_TRUE(plain.start());
  plain.route(root_path, Http_response::json(R"({"currentVersion":"10.26"})"));
  plain.route(info_path, Http_response::json(info_answer(plain.url(token_path), plain.base_url())));
  plain.route(token_path, Http_response::json(R"({"token":"TOKEN-1"})"));
  plain.route(self_path, Http_response::json(R"({"name":"Local"})"));
  plain.route(user_path, Http_response::json(R"({"username":"ann"})"));
  Portal portal(plain.base_url(), nullptr);
  Sign_in_reports reports(portal);
  portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(ends(reports));
  EXPECT_EQ(reports.events, (QStringList{"complete", "signed in changed"}));
  EXPECT_TRUE(portal.credentials()->tokenExpiry().isNull()) << "an answer without expiry never expires";
  IdentityManager::removeAllCredentials();
}

TEST_F(Portal_sign_in, oauth_user_login_takes_the_code_the_application_reports)
{
  struct Case {
    const char* name;
    bool other_portal;
    bool other_case;
    QString code;
    QString expected; // "complete", "error" or "waiting"
  };
  for (const Case& c : {Case{"the same URL", false, false, "CODE-1", "complete"},
                        Case{"in other letter case", false, true, "CODE-1", "complete"},
                        Case{"another portal's URL", true, false, "CODE-1", "waiting"},
                        Case{"an empty code", false, false, QString(), "error"}}) {
    SCOPED_TRACE(c.name);
    service.clear_log();
    IdentityManager::removeAllCredentials();
    UserCredentials credentials;
    credentials.setOAuthClientInfo(
        OAuthClientInfo(QStringLiteral("app-id"), QString(), QStringLiteral("urn:redirect"), OAuthMode::OAuthModeUser));
    Portal portal(service.base_url(), &credentials);
    Sign_in_reports reports(portal);
    QStringList asked;
    const QMetaObject::Connection receiver = QObject::connect(
        IdentityManager::instance(), &IdentityManager::oAuthCodeRequired, [&](const QString& authorization_url) {
          asked.append(authorization_url);
          QString reported = authorization_url;
          if (c.other_portal)
            reported.replace(QStringLiteral("127.0.0.1"), QStringLiteral("portal.example"));
          if (c.other_case)
            reported = reported.toUpper();
          IdentityManager::setOAuthCodeForUrl(reported, c.code);
        });
    portal.signIn();
    if (QString(c.expected) == QLatin1String("waiting")) {
      ASSERT_TRUE(gavlin_test::wait_with_events("the code is asked for", [&asked] { return !asked.isEmpty(); }));
      QTest::qWait(100);
      EXPECT_TRUE(reports.events.isEmpty());
      EXPECT_EQ(service.count(oauth_path), 0);
    } else {
      ASSERT_TRUE(ends(reports));
      EXPECT_EQ(reports.events.last(), c.expected == QLatin1String("complete") ? "signed in changed" : "error");
    }
    QObject::disconnect(receiver);
    ASSERT_EQ(asked.size(), 1);
    const QUrl authorization(asked.front());
    EXPECT_EQ(authorization.path(), QStringLiteral("/sharing/oauth2/authorize"));
    if (QString(c.expected) == QLatin1String("complete")) {
      const Http_request exchange = service.log_of(oauth_path).value(0);
      EXPECT_EQ(field_names(exchange), (QStringList{"client_id", "code", "f", "grant_type", "redirect_uri"}));
      EXPECT_EQ(exchange.form_item(QStringLiteral("code")), QStringLiteral("CODE-1"));
      EXPECT_EQ(exchange.form_item(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
      EXPECT_EQ(portal.token(), QStringLiteral("ACCESS-1"));
      EXPECT_EQ(credentials.userName(), QStringLiteral("ann"));
      const qint64 left = QDateTime::currentDateTime().secsTo(credentials.tokenExpiry());
      EXPECT_GT(left, 1700);
      EXPECT_LE(left, 1800);
    } else if (QString(c.expected) == QLatin1String("error")) {
      EXPECT_EQ(reports.error.code(), 8);
      EXPECT_EQ(reports.error.message(), QStringLiteral("Invalid OAuth auth code"));
    }
  }
}

TEST_F(Portal_sign_in, oauth_without_a_code_receiver_or_with_app_credentials)
{
  struct Case {
    const char* name;
    OAuthMode mode;
    QString expected_grant; // empty: fails
    int expected_code;
  };
  for (const Case& c : {Case{"user login, nobody to ask", OAuthMode::OAuthModeUser, QString(), 8},
                        Case{"application", OAuthMode::OAuthModeApp, "client_credentials", 0}}) {
    SCOPED_TRACE(c.name);
    service.clear_log();
    IdentityManager::removeAllCredentials();
    ASSERT_FALSE(IdentityManager::isOAuthCodeRequiredConnected());
    UserCredentials credentials;
    credentials.setOAuthClientInfo(
        OAuthClientInfo(QStringLiteral("app-id"), QStringLiteral("CLIENT-SECRET"), QString(), c.mode));
    Portal portal(service.base_url(), &credentials);
    Sign_in_reports reports(portal);
    portal.signIn();
    ASSERT_TRUE(ends(reports));
    if (c.expected_grant.isEmpty()) {
      EXPECT_EQ(reports.error.code(), c.expected_code);
      EXPECT_EQ(service.count(oauth_path), 0);
      continue;
    }
    EXPECT_EQ(steps(service), (QStringList{"POST " + root_path, "POST " + info_path, "POST " + oauth_path,
                                           "GET " + self_path, "GET " + user_path}));
    EXPECT_EQ(service.log_of(oauth_path).value(0).form_item(QStringLiteral("grant_type")), c.expected_grant);
    EXPECT_EQ(portal.token(), QStringLiteral("ACCESS-1"));
  }
}

TEST_F(Portal_sign_in, sign_out_keeps_the_account_and_the_next_sign_in_asks_again)
{
  Portal portal(service.base_url(), nullptr);
  Sign_in_reports reports(portal);
  portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(ends(reports));
  UserCredentials* credentials = portal.credentials();
  credentials->impl()->set_oauth_code(QStringLiteral("CODE"));
  credentials->impl()->set_refresh_token(QStringLiteral("REFRESH"));

  portal.signOut();
  EXPECT_EQ(reports.events.last(), QStringLiteral("signed in changed"));
  EXPECT_FALSE(portal.signedIn());
  EXPECT_TRUE(portal.token().isEmpty()) << "the answers are cleared too";
  EXPECT_TRUE(credentials->referer().isEmpty());
  EXPECT_TRUE(credentials->tokenExpiry().isNull());
  EXPECT_TRUE(credentials->impl()->oauth_code().isEmpty());
  EXPECT_TRUE(credentials->impl()->refresh_token().isEmpty());
  EXPECT_EQ(credentials->userName(), QStringLiteral("ann"));
  EXPECT_EQ(credentials->password(), QStringLiteral("pw"));
  EXPECT_EQ(credentials->tokenServiceUrl(), service.url(token_path));
  EXPECT_EQ(IdentityManager::credential(service.base_url()), nullptr);
  EXPECT_TRUE(portal.currentVersion().isEmpty());

  service.clear_log();
  reports.events.clear();
  portal.signIn();
  ASSERT_TRUE(ends(reports));
  EXPECT_EQ(service.count(token_path), 1);
  EXPECT_TRUE(portal.signedIn());

  portal.clear();
  EXPECT_TRUE(portal.isEmpty());
  EXPECT_FALSE(portal.signedIn());
}

TEST_F(Portal_sign_in, the_saved_state_restores_version_and_token)
{
  Portal portal(service.base_url(), nullptr);
  Sign_in_reports reports(portal);
  portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(ends(reports));
  const QString saved = portal.toJson();
  QVariantMap state;
  ASSERT_TRUE(Gavlin::json_to_variant_map(state, saved));
  EXPECT_EQ(state.keys(), (QStringList{"token", "token_services_url", "version"}));
  EXPECT_FALSE(saved.contains(QStringLiteral("pw"))) << saved.toStdString();

  Portal restored(service.base_url(), nullptr);
  restored.fromJson(saved);
  EXPECT_EQ(restored.currentVersion(), QStringLiteral("10.26"));
  EXPECT_EQ(restored.token(), QStringLiteral("TOKEN-1"));
  restored.fromJson(QStringLiteral("not json"));
  EXPECT_EQ(restored.token(), QStringLiteral("TOKEN-1")) << "text that does not parse changes nothing";
  restored.fromJson(QStringLiteral("{}"));
  EXPECT_TRUE(restored.currentVersion().isEmpty()) << "a missing key empties its answer";
  EXPECT_TRUE(restored.token().isEmpty());
}

TEST_F(Portal_sign_in, replies_the_portal_did_not_send_are_only_released)
{
  Portal portal(service.base_url(), nullptr);
  QNetworkReply* stranger = portal.networkAccessManager()->get(QNetworkRequest(QUrl(service.url(root_path))));
  QPointer<QNetworkReply> watched(stranger);
  ASSERT_TRUE(gavlin_test::wait_with_events("the stranger is released", [&watched] { return watched.isNull(); }));
  EXPECT_EQ(portal.impl()->readyState(), PortalReadyState::Uninitialized);
}

TEST_F(Portal_sign_in, secrets_of_the_sign_in_never_reach_the_log)
{
  static QStringList messages;
  messages.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("gavlin.*=true"));
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { messages.append(message); });
  service.route(token_path, Http_response::json(token_answer(QStringLiteral("TOKEN-SECRET"), in_an_hour)));
  service.route(
      oauth_path,
      Http_response::json(R"({"access_token":"ACCESS-SECRET","refresh_token":"REFRESH-SECRET","expires_in":60})"));
  good_tokens << QStringLiteral("TOKEN-SECRET") << QStringLiteral("ACCESS-SECRET");
  Portal with_password(service.base_url(), nullptr);
  Sign_in_reports password_reports(with_password);
  with_password.signIn(QStringLiteral("ann"), QStringLiteral("PASSWORD-SECRET"));
  bool ended = ends(password_reports);
  IdentityManager::removeAllCredentials();
  UserCredentials oauth;
  oauth.setOAuthClientInfo(OAuthClientInfo(QStringLiteral("app-id"), QStringLiteral("CLIENT-SECRET"),
                                           QStringLiteral("urn:redirect"), OAuthMode::OAuthModeUser));
  oauth.impl()->set_oauth_code(QStringLiteral("CODE-SECRET"));
  Portal with_oauth(service.base_url(), &oauth);
  Sign_in_reports oauth_reports(with_oauth);
  with_oauth.signIn();
  ended = ended && ends(oauth_reports);
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  ASSERT_TRUE(ended);
  EXPECT_EQ(oauth_reports.events.last(), QStringLiteral("signed in changed"));
  const QString log = messages.join(QLatin1Char('\n'));
  EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("generateToken"))) << "the requests are logged";
}

} // namespace
