// Credentials, OAuth client information and the identity manager's cache.
#include "qt_api/identity_manager.h"
#include "qt_api/oauth_client_info.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;

// These tests pin down how credentials are found, changed and copied. A service URL is reduced to
// a cache key, and IdentityManager maps that key to a UserCredentials pointer which the caller
// goes on owning. The cache and the challenge timeout are reached through static calls and outlive
// a single test, so the cache tests start by emptying the cache. The credential tests also go
// through impl() to set and read state such as the refresh token and the OAuth code.
TEST(Identity_keys, urls_of_one_server_share_a_key)
{
  // Each row says whether two URLs must give equal keys. For rest/services URLs the path in front
  // counts, so /gis and /other differ while the service name after it does not matter. For sharing
  // URLs the path in front is dropped, so /portal and /x share a key.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"https://h.com/gis/rest/services/A/MapServer", "https://h.com/gis/rest/services/B/FeatureServer", true},
      {"https://h.com/gis/rest/services/A/MapServer", "https://h.com/other/rest/services/A/MapServer", false},
      {"https://www.h.com/gis/rest/services/A", "https://h.com/gis/rest/services/B", true},
      {"https://H.COM/gis/rest/services/A", "https://h.com/gis/rest/services/B", true},
      {"https://p.com/portal/sharing/rest/content", "https://p.com/x/sharing/rest/community/self", true},
      {"https://h.com:8443/a/rest/services/A", "https://h.com/a/rest/services/A", false},
      // The scheme is kept: an https token is never found for http.
      {"https://h.com/a/rest/services/A", "http://h.com/a/rest/services/A", false},
      // Only a leading "www." label goes.
      {"https://mywww.h.com/a/rest/services/A", "https://my.h.com/a/rest/services/A", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IdentityManager::cache_key(c.a) == IdentityManager::cache_key(c.b), c.same) << c.a << " / " << c.b;
  // Without rest/services or sharing in the URL, a lone path segment stays in the key in lower
  // case, while the two-segment path in the next check is cut back to the host.
  EXPECT_EQ(IdentityManager::cache_key("https://www.H.com/Single"), "https://h.com/single");
  EXPECT_EQ(IdentityManager::cache_key("https://mywww.h.com/a/b"), "https://mywww.h.com");
}

TEST(Identity_cache, stores_finds_and_removes)
{
  IdentityManager::removeAllCredentials();
  UserCredentials a;
  UserCredentials b;
  EXPECT_FALSE(IdentityManager::setCredential(nullptr, "https://h.com/a/rest/services/X"));
  EXPECT_FALSE(IdentityManager::setCredential(&a, ""));
  ASSERT_TRUE(IdentityManager::setCredential(&a, "https://h.com/a/rest/services/X"));
  // The lookup names service Y although X was stored, because both reduce to the same key. It
  // returns the address passed in, not a copy.
  EXPECT_EQ(IdentityManager::credential("https://h.com/a/rest/services/Y/MapServer"), &a);
  EXPECT_EQ(IdentityManager::credential(""), nullptr);
  // A second credential under the same key replaces the first, so a can no longer be found here.
  ASSERT_TRUE(IdentityManager::setCredential(&b, "https://h.com/a/rest/services/X"));
  EXPECT_EQ(IdentityManager::credential("https://h.com/a/rest/services/X"), &b);
  // Removal by pointer succeeds once. The entry is then gone, so both the repeat and the removal
  // by URL report false.
  EXPECT_TRUE(IdentityManager::removeCredential(&b));
  EXPECT_FALSE(IdentityManager::removeCredential(&b));
  EXPECT_FALSE(IdentityManager::removeCredential("https://h.com/a/rest/services/X"));
}

TEST(Identity_cache, destroyed_credentials_leave_no_entry_under_any_key)
{
  IdentityManager::removeAllCredentials();
  auto c = std::make_unique<UserCredentials>();
  IdentityManager::setCredential(c.get(), "https://one.com/a/rest/services/X");
  IdentityManager::setCredential(c.get(), "https://two.com/a/rest/services/X");
  // Destroying the object must drop both of its keys, or a later lookup would return a dangling
  // pointer.
  c.reset();
  EXPECT_EQ(IdentityManager::credential("https://one.com/a/rest/services/X"), nullptr);
  EXPECT_EQ(IdentityManager::credential("https://two.com/a/rest/services/X"), nullptr);
}

TEST(Identity_settings, challenge_timeout_ignores_negative_values)
{
  IdentityManager::setChallengeTimeoutSeconds(30);
  IdentityManager::setChallengeTimeoutSeconds(-1);
  EXPECT_EQ(IdentityManager::challengeTimeoutSeconds(), 30);
  IdentityManager::setChallengeTimeoutSeconds(60);
}

TEST(Identity_signals, connection_state_of_the_challenge)
{
  EXPECT_FALSE(IdentityManager::isUserCredentialsRequiredConnected());
  // The handle is kept because a lambda connection can only be singled out for disconnecting
  // through it.
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::userCredentialsRequired,
                            [](QString, UserCredentials*) {});
  EXPECT_TRUE(IdentityManager::isUserCredentialsRequiredConnected());
  QObject::disconnect(c);
  EXPECT_FALSE(IdentityManager::isUserCredentialsRequiredConnected());
}

TEST(User_credentials, account_and_token_rules)
{
  UserCredentials c;
  QSignalSpy changed(c.impl(), &User_credentials_impl::credentials_changed);
  c.setUserToken("tok", "", QDateTime());
  EXPECT_TRUE(c.token().isEmpty()); // no Referer: unchanged
  c.setUserAccount("u", "p");
  EXPECT_EQ(changed.count(), 1);
  // The expiry is given at UTC+1, so midnight on 1 January 2030 is 23:00 UTC on the day before. It
  // must read back in UTC.
  c.setUserToken("tok", "ref", QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 3600));
  EXPECT_EQ(c.tokenExpiry().timeSpec(), Qt::UTC);
  c.setUserAccount("other", "x"); // ignored while a token is held
  EXPECT_EQ(c.userName(), "u");
  // Still one signal, so neither accepting the token nor ignoring the second account emitted
  // another.
  EXPECT_EQ(changed.count(), 1);
}

TEST(User_credentials, clone_drops_what_only_the_sign_in_knows)
{
  UserCredentials c;
  c.setUserAccount("u", "p");
  c.setUserToken("tok", "ref");
  c.impl()->set_refresh_token("refresh");
  c.impl()->set_oauth_code("code");
  c.impl()->set_sharing_url("https://p/sharing");
  std::unique_ptr<UserCredentials> copy(c.clone());
  // Equality holds although the refresh token, code and sharing URL differ, so those three take no
  // part in the comparison.
  EXPECT_TRUE(*copy == c);
  EXPECT_TRUE(copy->impl()->refresh_token().isEmpty());
  EXPECT_TRUE(copy->impl()->oauth_code().isEmpty());
  EXPECT_TRUE(copy->impl()->sharing_url().isEmpty());
  EXPECT_EQ(copy->token(), "tok");
}

TEST(User_credentials, expired_tokens_are_cleared)
{
  UserCredentials c;
  c.setUserToken("tok", "ref");
  EXPECT_FALSE(c.impl()->token_expired()); // no expiry: never
  c.setUserToken("tok", "ref", QDateTime::currentDateTimeUtc().addSecs(-5));
  EXPECT_TRUE(c.impl()->token_expired());
  EXPECT_TRUE(c.token().isEmpty());
  EXPECT_TRUE(c.tokenExpiry().isNull());
}

TEST(User_credentials, authenticating_host_with_port)
{
  UserCredentials c;
  EXPECT_TRUE(c.authenticatingHost().isEmpty());
  c.setTokenServiceUrl("https://t.com/tokens");
  EXPECT_EQ(c.authenticatingHost(), "t.com");
  // Once set, the authenticating URL wins over the token service URL, and its explicit port is
  // part of the result.
  c.impl()->set_authenticating_url("https://p.com:7443/portal");
  EXPECT_EQ(c.authenticatingHost(), "p.com:7443");
}

TEST(OAuth_client_info, json_and_emptiness)
{
  OAuthClientInfo info("id", "secret", OAuthMode::OAuthModeApp);
  EXPECT_EQ(info.redirectUri(), "urn:ietf:wg:oauth:2.0:oob");
  EXPECT_EQ(info.toJson(),
            R"({"clientId":"id","clientSecret":"secret","oAuthMode":"app","redirectUri":"urn:ietf:wg:oauth:2.0:oob"})");
  OAuthClientInfo read;
  // The mode is matched without regard to case, though it is written in lower case. A missing
  // redirectUri stays empty here, unlike in the constructor, which fills in a default.
  read.fromJson(R"({"clientId":"x","oAuthMode":"USER"})");
  EXPECT_EQ(read.oAuthMode(), OAuthMode::OAuthModeUser);
  EXPECT_TRUE(read.redirectUri().isEmpty());
  OAuthClientInfo none;
  none.fromJson("{}");
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(OAuthClientInfo("a", OAuthMode::OAuthModeUser).toJson().contains("\"user\""), true);

  OAuthClientInfo moved(std::move(info));
  EXPECT_EQ(moved.clientId(), "id");
  EXPECT_TRUE(info.clientId().isEmpty()); // the moved-from value stays usable
}

TEST(OAuth_client_info, setting_it_points_the_credentials_at_the_portal)
{
  UserCredentials c;
  c.impl()->set_oauth_code("old");
  c.setOAuthClientInfo(OAuthClientInfo());
  EXPECT_FALSE(c.isOAuth());
  c.setOAuthClientInfo(OAuthClientInfo("id", OAuthMode::OAuthModeUser));
  EXPECT_TRUE(c.isOAuth());
  EXPECT_TRUE(c.impl()->oauth_code().isEmpty());
  // The test sets no token service URL itself; it comes from setting the client information. Only
  // its start and end are checked, which leaves the portal host open.
  EXPECT_TRUE(c.tokenServiceUrl().startsWith("https://"));
  EXPECT_TRUE(c.tokenServiceUrl().endsWith("/sharing/oauth2/token"));
}
