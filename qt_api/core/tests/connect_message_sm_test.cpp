// The connection state machine run against the local service: open and
// secured services, cached tokens, token answers, challenges, OAuth codes,
// time-outs and the replies no state expects.
#include "network_test_support.h"
#include "qt_wait_until.h"

#include "qt_api/connect_message_sm.h"
#include "qt_api/identity_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/service_error.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;
using namespace Gavlin_test;

namespace {

// Sends connect messages through a Network_manager to two local services, one reached over https
// and one over http, and checks how each request ends. A test first sets the routes, then sends
// with run_to_end or send_connect_message_and_wait, and last compares the final status, the
// response bytes and the requests the service logged. In these tests status 4 stands for an answer
// that was served and 6 for a request that failed. Credentials and time-outs belong to the
// process-wide identity manager and network settings, so the fixture resets them around each test.
class State_machine : public ::testing::Test {
protected:
  // A token cached by an earlier test would sign a request in without the token request that many
  // tests count. A failed ASSERT here makes gtest skip the test body, yet TearDown still runs.
  void SetUp() override
  {
    IdentityManager::removeAllCredentials();
    ASSERT_TRUE(https_.start());
    ASSERT_TRUE(http_.start());
    ASSERT_TRUE(manager_.initialize());
  }
  void TearDown() override
  {
    IdentityManager::removeAllCredentials();
    // Some tests shorten a time-out to one second. Resetting both here rather than in those tests
    // also covers a test that an ASSERT ended early.
    NetworkSettings::setTransferTimeoutSeconds(60);
    IdentityManager::setChallengeTimeoutSeconds(60);
  }
  // The message carries the credentials pointer itself, and a finished message hands the same
  // pointer back, so the caller keeps the object alive until the request has ended.
  Connect_message message(const QString& url, UserCredentials* credentials = nullptr)
  {
    return Connect_message(1, QUrl(url), credentials, 1, QByteArray(), QString());
  }
  // The services under /svc belong to the portal at `owning`, whose token
  // the application holds in `portal`.
  void federate_with_portal(const QString& owning, UserCredentials& portal)
  {
    // The token address is on https_ whatever `owning` says, so a caller can name a portal on one
    // host and a token service on another. Passing both values to one arg call fills %1 and %2
    // together, so a percent sign in the first cannot be taken for a placeholder.
    https_.route("/svc/rest/info",
                 Http_response::json(QStringLiteral(R"({"owningSystemUrl":"%1","authInfo":{"tokenServicesUrl":"%2"}})")
                                         .arg(owning, https_.url("/portal/sharing/generateToken"))
                                         .toUtf8()));
    portal.setUserToken("portal-token", "marrowfelkin");
    // The same string is used as the page's owningSystemUrl, as the authenticating address and as
    // the key the credentials are stored under. If they differed, the page's portal would not
    // match the stored credentials.
    portal.impl()->set_authenticating_url(owning);
    IdentityManager::setCredential(&portal, owning);
  }

  Local_service https_{true};
  Local_service http_{false};
  Network_manager manager_;
};

} // namespace

TEST_F(State_machine, open_and_refused_answers_end_with_their_status)
{
  http_.route("/open", Http_response::json(R"({"name":"x"})"));
  http_.route("/array", Http_response::json("[1,2]"));
  http_.route("/bad", Http_response::json(R"({"error":{"code":400,"details":["Unable."]}})"));
  http_.route("/plain", Http_response::text("hello"));
  // A JSON value that is not an object fails, as "[1,2]" does with 6, while text that is not JSON
  // at all ends with 4. In both outcomes the body comes back byte for byte.
  const struct {
    const char* path;
    int status;
    const char* response;
  } cases[] = {
      {"/open", 4, R"({"name":"x"})"},
      {"/array", 6, "[1,2]"},
      {"/bad", 6, R"({"error":{"code":400,"details":["Unable."]}})"},
      {"/plain", 4, "hello"},
  };
  for (const auto& c : cases) {
    const Connect_message result = run_to_end(manager_, message(http_.url(c.path)));
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.response, QByteArray(c.response)) << c.path;
  }
  const Http_request sent = http_.log_of("/open").first();
  EXPECT_EQ(sent.header("User-Agent"), "Torvik.Runtime.Qt.10.2.7");
  // The address passed in had no query, so f=json was added on the way out.
  EXPECT_EQ(sent.query_item("f"), "json");
}

TEST_F(State_machine, signs_in_over_https_and_reuses_the_cached_token)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  UserCredentials credentials;
  // In a form body a raw + reads as a space and a raw & starts the next field, so this password
  // reaches the token service whole if it is percent-encoded and is refused otherwise.
  credentials.setUserAccount("u", "p+&");
  const QString service = https_.url("/svc/rest/services/A/MapServer");
  // The query is there to be lost: it has to survive the sign-in and reappear on the request sent
  // afterwards, which is checked below.
  Connect_message result = run_to_end(manager_, message(service + "?where=1", &credentials));
  ASSERT_EQ(result.status, 4) << result.response.toStdString();
  EXPECT_EQ(result.response, R"({"name":"served"})");
  EXPECT_EQ(credentials.token(), "good");
  EXPECT_EQ(credentials.referer(), "marrowfelkin");
  EXPECT_TRUE(credentials.sslRequired());

  const QList<Http_request> tokens = https_.log_of("/svc/tokens/generateToken");
  ASSERT_EQ(tokens.size(), 1);
  EXPECT_EQ(tokens[0].method, "POST");
  EXPECT_TRUE(tokens[0].query.isEmpty()); // the password never in a URL
  // The client id is the referer with "ref." in front, so the two fields have to change together.
  EXPECT_EQ(tokens[0].form_item("clientid"), "ref.marrowfelkin");
  EXPECT_EQ(tokens[0].form_item("request"), "gettoken");
  EXPECT_EQ(tokens[0].form_item("referer"), "marrowfelkin");
  // The service was asked before the sign-in too. last() picks the request that followed it, the
  // one that got the answer.
  const Http_request last = https_.log_of("/svc/rest/services/A/MapServer").last();
  EXPECT_EQ(last.query_item("where"), "1");
  EXPECT_EQ(last.header("Referer"), "marrowfelkin");

  // Another service of the same server: the cached token, no sign-in.
  https_.clear_log();
  // These credentials have no account, so they could not sign in by themselves. The token they
  // hold afterwards was filled in from the cache.
  UserCredentials other;
  result = run_to_end(manager_, message(https_.url("/svc/rest/services/B/FeatureServer"), &other));
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(https_.count("/svc/tokens/generateToken"), 0);
  EXPECT_EQ(other.token(), "good");
  // The same server over http finds nothing in the cache.
  EXPECT_EQ(IdentityManager::credential(http_.url("/svc/rest/services/B")), nullptr);
}

TEST_F(State_machine, an_http_token_url_is_tried_as_https)
{
  QString token_url = https_.url("/svc/tokens/generateToken");
  // Changing the scheme leaves host and port alone, so the advertised address speaks plain http to
  // a port that expects TLS. The sign-in can arrive there if the scheme is put back to https
  // first.
  token_url.replace("https://", "http://");
  add_secured_server(https_, token_url);
  UserCredentials credentials;
  credentials.setUserAccount("u", "p+&");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 4);
  ASSERT_EQ(https_.count("/svc/tokens/generateToken"), 1);
  EXPECT_TRUE(https_.log_of("/svc/tokens/generateToken").first().secure);
}

TEST_F(State_machine, token_answers_in_plain_text)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  // White space around a token is cut off, so "good\r\n" and "  good  " both become "good". White
  // space or markup inside the text means it is no token, and the request fails.
  const struct {
    QByteArray answer;
    int status;
  } cases[] = {
      {"good\r\n", 4},
      {"  good  ", 4},
      {"<html><body>Sign in</body></html>", 6},
      {"two words", 6},
  };
  for (const auto& c : cases) {
    // Without this the token cached by the first case would serve the later ones, and their
    // answers would not be read at all.
    IdentityManager::removeAllCredentials();
    // This replaces the token route that add_secured_server set up, so the text alone decides the
    // outcome, whatever the password.
    https_.route("/svc/tokens/generateToken", Http_response::text(c.answer));
    UserCredentials credentials;
    credentials.setUserAccount("u", "p");
    const Connect_message result =
        run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
    EXPECT_EQ(result.status, c.status) << c.answer.toStdString();
  }
}

TEST_F(State_machine, wrong_credentials_without_a_handler_fail_at_once)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  UserCredentials credentials;
  credentials.setUserAccount("u", "wrong");
  // Nothing is connected to userCredentialsRequired here, so there is nobody to ask for a better
  // account and the refusal is final.
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 6);
  // The token service's own message reaches the caller, not the 499 that led to the sign-in.
  EXPECT_TRUE(result.response.contains("Invalid username or password."));

  // Without any credentials the request ends with the service's refusal.
  const Connect_message anonymous = run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer")));
  // The failed sign-in above left no token behind, so this request has neither an account nor a
  // cache entry to fall back on.
  EXPECT_EQ(anonymous.status, 6);
  EXPECT_TRUE(anonymous.response.contains("499"));
}

TEST_F(State_machine, a_handler_answering_half_the_account_runs_into_the_timeout)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  // The test has to sit through this whole wait, so it is cut to one second. TearDown sets it
  // back.
  IdentityManager::setChallengeTimeoutSeconds(1);
  int asked = 0;
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::userCredentialsRequired,
                            [&](QString, UserCredentials* credentials) {
                              ++asked;
                              // An account without a password is no answer to the challenge. The
                              // machine goes on waiting instead of trying the name alone, and a
                              // count of 1 shows that it does not ask again.
                              credentials->setUserAccount("only-a-name", "");
                            });
  UserCredentials credentials;
  credentials.setUserAccount("u", "wrong");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  // The identity manager outlives the test while the lambda holds a reference to the local
  // `asked`. Left connected, a challenge in a later test would write to a dead variable.
  QObject::disconnect(c);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(result.status, 6);
  ServiceError error;
  // The time-out is reported as JSON in the form of a service error, so the caller can parse both
  // kinds of failure in the same way.
  error.fromJson(QString::fromUtf8(result.response));
  EXPECT_EQ(error.message(), "Timeout occured");
}

TEST_F(State_machine, a_handler_supplying_the_account_resumes_the_request)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  // The lambda runs inside the emit, so the new account is already in the credentials when the
  // signal returns to the machine.
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::userCredentialsRequired,
                            [&](QString, UserCredentials* credentials) { credentials->setUserAccount("u", "p+&"); });
  UserCredentials credentials;
  credentials.setUserAccount("u", "wrong");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  QObject::disconnect(c);
  EXPECT_EQ(result.status, 4);
  // One sign-in was made with "wrong" and was refused, and a second one was made with the
  // handler's account.
  EXPECT_EQ(https_.count("/svc/tokens/generateToken"), 2);
}

TEST_F(State_machine, replies_no_state_expects_end_the_request)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  // The re-sent request is refused again: no transition for code 1 there.
  https_.route("/svc/rest/services/*", Http_response::json(R"({"error":{"code":499,"details":[]}})"));
  UserCredentials credentials;
  // The account is right and the sign-in succeeds, so the second refusal of the service request is
  // what ends it. Without an end at that point the machine could sign in and be refused in a
  // circle.
  credentials.setUserAccount("u", "p+&");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 6);
  EXPECT_TRUE(result.response.contains("499"));
}

TEST_F(State_machine, a_reply_that_never_comes_ends_as_a_network_error)
{
  // The service accepts the request and stays silent, so this limit is what ends it.
  NetworkSettings::setTransferTimeoutSeconds(1);
  Http_response silent;
  silent.fault = Http_response::Fault::no_answer;
  http_.route("/silent", silent);
  const Connect_message result = run_to_end(manager_, message(http_.url("/silent")));
  EXPECT_EQ(result.status, 6);
}

TEST_F(State_machine, a_failed_https_information_page_is_never_retried_over_http)
{
  https_.route("/svc/rest/services/*", Http_response::json(R"({"error":{"code":499,"details":[]}})"));
  // The information page would have named the token service. Without it the account cannot be
  // used, and the request ends although credentials are at hand.
  https_.route("/svc/rest/info", Http_response::text("gone", 404));
  UserCredentials credentials;
  credentials.setUserAccount("u", "p");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 6);
  // A single request for the page shows that the 404 was taken as final.
  EXPECT_EQ(https_.count("/svc/rest/info"), 1);
}

TEST_F(State_machine, oauth_codes_reach_only_the_machine_that_asked)
{
  // The service answers well for this one token, so a status of 4 proves that the code was
  // exchanged and the new token was sent along.
  https_.route("/svc/rest/services/*", [](const Http_request& r) {
    return r.item("token") == "oauth-token" ? Http_response::json(R"({"ok":true})")
                                            : Http_response::json(R"({"error":{"code":499,"details":[]}})");
  });
  // This page names no token service, so the address has to come from setTokenServiceUrl on the
  // credentials.
  https_.route("/svc/rest/info", Http_response::json(R"({"currentVersion":10})"));
  https_.route("/portal/sharing/oauth2/token", [](const Http_request& r) {
    // The code must come in the form body with an empty query. A code sent in the address gets the
    // error answer and fails the test.
    const bool good =
        r.form_item("grant_type") == "authorization_code" && r.form_item("code") == "the-code" && r.query.isEmpty();
    return good ? Http_response::json(R"({"access_token":"oauth-token","expires_in":3600,"refresh_token":"r"})")
                : Http_response::json(R"({"error":{"code":400,"details":["Invalid username or password"]}})");
  });
  QStringList asked;
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::oAuthCodeRequired,
                            [&](QString url) { asked.append(url); });
  UserCredentials first;
  first.setOAuthClientInfo(OAuthClientInfo("client-a", OAuthMode::OAuthModeUser));
  first.setTokenServiceUrl(https_.url("/portal/sharing/oauth2/token"));
  UserCredentials second;
  // Both machines use the same token address, so the client id is the part of the authorization
  // address that tells them apart.
  second.setOAuthClientInfo(OAuthClientInfo("client-b", OAuthMode::OAuthModeUser));
  second.setTokenServiceUrl(https_.url("/portal/sharing/oauth2/token"));

  // The spy has to exist before the messages start, or an early answer would go uncounted.
  QSignalSpy done(&manager_, &Network_manager::signal_connect_response);
  manager_.start_connect_message(message(https_.url("/svc/rest/services/A/MapServer"), &first));
  manager_.start_connect_message(message(https_.url("/svc/rest/services/B/MapServer"), &second));
  // Both machines must be waiting for a code before one is supplied, or the test could not show
  // that the second one ignores it.
  ASSERT_TRUE(gavlin_test::wait_with_events("both machines to ask for a code", [&] { return asked.size() >= 2; }));
  ASSERT_EQ(asked.size(), 2);
  QObject::disconnect(c);
  // The machines may ask in either order, so the address is picked by client id. value(0) gives an
  // empty string when nothing matches, and the next check then fails cleanly.
  const QString for_first = asked.filter("client-a").value(0);
  ASSERT_TRUE(for_first.contains("/portal/sharing/oauth2/authorize"));
  IdentityManager::setOAuthCodeForUrl(for_first, "the-code");
  ASSERT_TRUE(done.wait(60000));
  const Connect_message result = done.takeFirst().at(0).value<Connect_message>();
  // The first machine to finish must be the one whose address was answered. Had the code reached
  // both, either could end here.
  EXPECT_EQ(result.credentials, &first);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(first.token(), "oauth-token");
  // The other machine is still waiting for its own code; refusing ends it.
  IdentityManager::setOAuthCodeForUrl(asked.filter("client-b").value(0), "");
  // An empty code counts as a refusal, so this machine ends with 6 instead of waiting on.
  ASSERT_TRUE(done.wait(60000));
  EXPECT_EQ(done.takeFirst().at(0).value<Connect_message>().status, 6);
}

TEST_F(State_machine, application_oauth_grants_and_the_answers_that_end_them)
{
  https_.route("/svc/rest/services/*", [](const Http_request& r) {
    return r.item("token") == "oauth-token" ? Http_response::json(R"({"ok":true})")
                                            : Http_response::json(R"({"error":{"code":499,"details":[]}})");
  });
  https_.route("/svc/rest/info", Http_response::json(R"({"currentVersion":10})"));
  // The first answer holds a token. The others are an error with a code, an error without one, and
  // JSON that is no object. Each of them has to end the request rather than leave it waiting.
  const struct {
    QByteArray answer;
    int status;
  } cases[] = {
      {R"({"access_token":"oauth-token","expires_in":600})", 4},
      {R"({"error":{"code":400,"details":["Invalid username or password"]}})", 6}, // code 4
      {R"({"error":{"message":"no code"}})", 6},                                   // code 8
      {"[1]", 6},                                                                  // code 0
  };
  for (const auto& c : cases) {
    // The first case caches its token. If it stayed, the following cases would be served without
    // sending a grant.
    IdentityManager::removeAllCredentials();
    https_.clear_log();
    https_.route("/portal/sharing/oauth2/token", Http_response::json(c.answer));
    UserCredentials credentials;
    // With a secret and the application mode the grant needs no user, so no authorization code is
    // asked for and nothing has to be connected to the identity manager.
    credentials.setOAuthClientInfo(OAuthClientInfo("app-id", "app-secret", OAuthMode::OAuthModeApp));
    credentials.setTokenServiceUrl(https_.url("/portal/sharing/oauth2/token"));
    const Connect_message result =
        run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials), 10000);
    EXPECT_EQ(result.status, c.status) << c.answer.toStdString();
    // value(0) returns a default request when none was logged, so a missing grant shows as failed
    // checks rather than as an access out of range.
    const Http_request grant = https_.log_of("/portal/sharing/oauth2/token").value(0);
    EXPECT_EQ(grant.form_item("grant_type"), "client_credentials");
    EXPECT_EQ(grant.form_item("client_secret"), "app-secret");
    EXPECT_TRUE(grant.query.isEmpty()); // the secret never in a URL
  }
}

TEST_F(State_machine, an_oauth_code_nobody_can_supply_ends_the_request)
{
  https_.route("/svc/rest/services/*", Http_response::json(R"({"error":{"code":499,"details":[]}})"));
  https_.route("/svc/rest/info", Http_response::json(R"({"currentVersion":10})"));
  UserCredentials credentials;
  // Neither the credentials nor the information page names a token service, and nothing listens
  // for oAuthCodeRequired, so no code can ever arrive.
  credentials.setOAuthClientInfo(OAuthClientInfo("user-id", OAuthMode::OAuthModeUser));
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 6);
  ServiceError error;
  error.fromJson(QString::fromUtf8(result.response));
  // The caller gets 401 here, not the 499 the service sent, which lets it tell a sign-in that
  // could not be made from a plain refusal.
  EXPECT_EQ(error.code(), 401);
}

TEST_F(State_machine, the_authorization_url_replaces_only_the_last_token_segment)
{
  UserCredentials credentials;
  credentials.setOAuthClientInfo(OAuthClientInfo("id", OAuthMode::OAuthModeUser));
  // The word occurs in the host, in the first segment and in the last one. Replacing each
  // occurrence would give /authorize/sharing/oauth2/authorize on another host; the right result
  // changes the last segment alone. The http scheme is also there to be turned into https.
  credentials.setTokenServiceUrl("http://tokens.example/token/sharing/oauth2/token");
  // The machine is built but not started: the address is worked out from the credentials in the
  // message, without a request.
  Connect_message_sm machine(manager_.access_manager(), message("https://h/x", &credentials));
  const QUrl url(machine.authorization_url());
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "tokens.example");
  EXPECT_EQ(url.path(), "/token/sharing/oauth2/authorize");
  EXPECT_TRUE(url.query().contains("redirect_uri=urn"));
}

TEST_F(State_machine, certificate_errors_reach_the_application_and_fail_the_request)
{
  Local_service wrong_name(true);
  // The certificate has to be chosen before the service starts.
  wrong_name.use_certificate(Local_service::Certificate::other_name);
  ASSERT_TRUE(wrong_name.start());
  wrong_name.route("/x", Http_response::json(R"({"ok":1})"));
  QSignalSpy ssl(IdentityManager::instance(), &IdentityManager::sslErrors);
  const Connect_message result = run_to_end(manager_, message(wrong_name.url("/x")));
  EXPECT_EQ(result.status, 6);
  // The signal may come more than once for one connection, so the check sets a lower bound and no
  // exact count.
  EXPECT_GE(ssl.count(), 1);
  // Nobody called ignoreSslErrors, so the handshake failed before a request was sent and nothing
  // of it reached the server.
  EXPECT_TRUE(wrong_name.log().isEmpty());
}

TEST_F(State_machine, a_token_url_derived_from_an_error_page_is_https)
{
  https_.route("/svc/rest/services/*", [](const Http_request& r) {
    return r.item("token") == "good" ? Http_response::json(R"({"ok":1})")
                                     : Http_response::json(R"({"error":{"code":499,"details":[]}})");
  });
  // The page answers with an error and names no token service. The address is then derived from
  // the service's own: /svc/rest/services/A/MapServer leads to /svc/tokens.
  https_.route("/svc/rest/info", Http_response::json(R"({"error":{"code":404,"message":"no info"}})"));
  https_.route("/svc/tokens", [](const Http_request& r) {
    return r.form_item("username") == "u" ? Http_response::text("good") : Http_response::text("", 403);
  });
  UserCredentials credentials;
  credentials.setUserAccount("u", "p");
  const Connect_message result =
      run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
  EXPECT_EQ(result.status, 4);
  ASSERT_EQ(https_.count("/svc/tokens"), 1);
  EXPECT_EQ(https_.log_of("/svc/tokens").first().method, "POST");
  // The derived address is stored in the credentials, as if the application had set it.
  EXPECT_EQ(credentials.tokenServiceUrl(), https_.url("/svc/tokens"));
}

TEST_F(State_machine, a_portal_token_goes_only_to_the_portal_that_issued_it)
{
  https_.route("/svc/rest/services/*", [](const Http_request& r) {
    return r.item("token") == "server-token" ? Http_response::json(R"({"ok":1})")
                                             : Http_response::json(R"({"error":{"code":499,"details":[]}})");
  });
  https_.route("/portal/sharing/generateToken", [](const Http_request& r) {
    return r.form_item("token") == "portal-token"
               ? Http_response::json(R"({"token":"server-token","expires":4102444800000})")
               : Http_response::json(R"({"error":{"code":400,"details":["Invalid username or password."]}})");
  });
  const struct {
    QString owning_host;
    int status;
  } cases[] = {{"127.0.0.1", 4}, {"127.0.0.2", 6}};
  for (const auto& c : cases) {
    IdentityManager::removeAllCredentials();
    https_.clear_log();
    const QString owning = QStringLiteral("https://%1:%2/portal").arg(c.owning_host).arg(https_.serverPort());
    UserCredentials portal;
    federate_with_portal(owning, portal);
    // These credentials are empty, so the portal's token is the one way to a server token.
    UserCredentials credentials;
    const Connect_message result =
        run_to_end(manager_, message(https_.url("/svc/rest/services/A/MapServer"), &credentials));
    EXPECT_EQ(result.status, c.status) << c.owning_host.toStdString();
    const Http_request token_request = https_.log_of("/portal/sharing/generateToken").value(0);
    // Comparing two truth values checks both directions: the token was sent in the case that
    // succeeds and was not sent in the other.
    EXPECT_EQ(token_request.form_item("token") == "portal-token", c.status == 4) << c.owning_host.toStdString();
    if (c.status == 4) {
      // The portal is told which server the token is for: the service address cut off before
      // /rest.
      EXPECT_EQ(token_request.form_item("serverUrl"), https_.url("/svc"));
    }
  }
}

// Blocking waits on one manager run one machine again and again: each
// must answer as a new machine would, whatever the one before learnt (a
// token, a refusal, a failed sign-in).
TEST_F(State_machine, waits_in_turn_on_one_manager_answer_as_on_new_ones)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  const bool auto_cache = IdentityManager::autoCacheCredentials();
  // With caching on, the token from the first case would rightly serve the second, which has no
  // credentials. Turned off, a token that turns up there can come from nothing but the machine's
  // own leftovers.
  IdentityManager::setAutoCacheCredentials(false);
  struct Case {
    const char* password; // nullptr: no credentials
    bool served;          // else the service's refusal or the sign-in's error
  };
  // The order matters: each case without credentials follows one that left something behind, first
  // a token and later a token again after a failed sign-in.
  const Case cases[] = {{"p+&", true}, {nullptr, false}, {"wrong", false}, {"p+&", true}, {nullptr, false}};
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(step++);
    https_.clear_log();
    std::unique_ptr<UserCredentials> credentials;
    if (c.password) {
      // The object dies at the end of each round, so a machine that kept the pointer would be
      // holding a dangling one in the next.
      credentials = std::make_unique<UserCredentials>();
      credentials->setUserAccount("u", c.password);
    }
    const QByteArray response = manager_.send_connect_message_and_wait(
        message(https_.url("/svc/rest/services/A/MapServer"), credentials.get()));
    EXPECT_EQ(response == R"({"name":"served"})", c.served) << response.toStdString();
    const QList<Http_request> tokens = https_.log_of("/svc/tokens/generateToken");
    if (c.password) {
      // One sign-in per case, even for the last "p+&", shows that the token of the earlier one was
      // not used again.
      ASSERT_EQ(tokens.size(), 1);
      EXPECT_EQ(tokens[0].form_item("password"), c.password);
    } else {
      EXPECT_TRUE(tokens.isEmpty());
    }
    if (!c.served) {
      // Status alone could hide a stale token on some other request, so the whole log is searched
      // for it.
      for (const Http_request& r : https_.log())
        EXPECT_NE(r.item("token"), "good") << r.path.toStdString();
    }
  }
  IdentityManager::setAutoCacheCredentials(auto_cache);
}

// A wait run again takes its first request and a plain answer without the
// state machine and hands every other first code to the machine: answers
// with an error the first state has no step for, a cached token's
// request and a sign-in must end as they end on a new machine.
TEST_F(State_machine, waits_run_again_hand_each_first_answer_on_as_a_new_machine)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  https_.route("/open/plain", Http_response::json(R"({"name":"plain"})"));
  https_.route("/open/no_code", Http_response::json(R"({"error":{"message":"no code"}})"));
  https_.route("/open/bad_token", Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})"));
  const bool auto_cache = IdentityManager::autoCacheCredentials();
  // The fifth turn depends on the cache, so caching is switched on whatever the setting was
  // before.
  IdentityManager::setAutoCacheCredentials(true);
  UserCredentials signed_in;
  signed_in.setUserAccount("u", "p+&");
  struct Turn {
    const char* path;
    UserCredentials* credentials;
    const char* answer;
    int sign_ins;     // token requests
    bool sends_token; // the service request carries the token
  };
  // The fourth turn signs in once and leaves "good" in the cache. The fifth has no credentials,
  // makes no sign-in and still sends that token. The sixth returns to an open path and must send
  // none.
  const Turn turns[] = {
      {"/open/plain", nullptr, R"({"name":"plain"})", 0, false},
      {"/open/no_code", nullptr, R"({"error":{"message":"no code"}})", 0, false},
      {"/open/bad_token", nullptr, R"({"error":{"code":498,"message":"Invalid token."}})", 0, false},
      {"/svc/rest/services/A/MapServer", &signed_in, R"({"name":"served"})", 1, true},
      // The token the sign-in left in the identity manager's cache.
      {"/svc/rest/services/A/MapServer", nullptr, R"({"name":"served"})", 0, true},
      {"/open/plain", nullptr, R"({"name":"plain"})", 0, false},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.path);
    https_.clear_log();
    const QByteArray response = manager_.send_connect_message_and_wait(message(https_.url(t.path), t.credentials));
    EXPECT_EQ(response.toStdString(), t.answer);
    EXPECT_EQ(https_.log_of("/svc/tokens/generateToken").size(), t.sign_ins);
    const QList<Http_request> sent = https_.log_of(t.path);
    ASSERT_FALSE(sent.isEmpty());
    // A turn that signs in asks for the service more than once, and the token is on the last of
    // those requests.
    EXPECT_EQ(sent.last().item("token") == "good", t.sends_token);
  }
  IdentityManager::setAutoCacheCredentials(auto_cache);
}

// A portal sign-in that failed leaves the machine holding the portal's
// credentials: the next wait on the same manager, once the application
// has dropped them, must not sign in with them.
TEST_F(State_machine, a_wait_run_again_forgets_the_last_portal_sign_in)
{
  // The route captures this by reference, so the same portal can refuse the first wait and accept
  // the second.
  bool portal_accepts = false;
  https_.route("/svc/rest/services/*", [](const Http_request& r) {
    return r.item("token") == "server-token" ? Http_response::json(R"({"ok":1})")
                                             : Http_response::json(R"({"error":{"code":499,"details":[]}})");
  });
  https_.route("/portal/sharing/generateToken", [&](const Http_request& r) {
    return portal_accepts && r.form_item("token") == "portal-token"
               ? Http_response::json(R"({"token":"server-token","expires":4102444800000})")
               : Http_response::json(R"({"error":{"code":400,"details":["Invalid username or password."]}})");
  });
  const QString owning = QStringLiteral("https://127.0.0.1:%1/portal").arg(https_.serverPort());
  UserCredentials portal;
  federate_with_portal(owning, portal);
  UserCredentials first;
  (void)manager_.send_connect_message_and_wait(message(https_.url("/svc/rest/services/A/MapServer"), &first));
  // The portal must really have been offered its token in the first wait, or the checks on the
  // second would prove nothing.
  ASSERT_EQ(https_.log_of("/portal/sharing/generateToken").value(0).form_item("token"), "portal-token");

  IdentityManager::removeAllCredentials();
  // From here on the portal would accept its old token, so a machine that still held it would be
  // served and give itself away.
  portal_accepts = true;
  https_.clear_log();
  UserCredentials second;
  const QByteArray response =
      manager_.send_connect_message_and_wait(message(https_.url("/svc/rest/services/A/MapServer"), &second));
  EXPECT_NE(response, R"({"ok":1})");
  // The answer could be wrong for other reasons, so each request is checked for the portal's token
  // as well.
  for (const Http_request& r : https_.log())
    EXPECT_NE(r.form_item("token"), "portal-token") << r.path.toStdString();
}
