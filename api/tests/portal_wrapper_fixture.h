// The portal of the portal wrapper tests: an https service on this machine
// that answers the sign-in chain (root, information, token or OAuth token,
// self description, user), QML portals declared over it, and a scan of
// every log line written during a test for the token, password and client
// secret the tests use: none may appear, whatever the test did.
#pragma once

#include "declaring_test.h"
#include "local_service.h"

#include <TorvikRuntimeLib/Portal/qml_portal.h>

#include <qt_api/identity_manager.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <memory>

namespace Quenfel_test {

class Portal_wrapper_test : public Declaring_test {
protected:
  static constexpr const char* token = "TOKEN-QML-4711";
  static constexpr const char* password = "pw-QML-secret";
  static constexpr const char* client_secret = "client-secret-QML";

  void SetUp() override
  {
    Declaring_test::SetUp();
    Gavlin::IdentityManager::removeAllCredentials();
    Gavlin_test::Local_service::trust_test_certificate();
    ASSERT_TRUE(service.start());
    route_sign_in();
    log_ = std::make_unique<Log_capture>();
    // The client's own request lines too, not only the wrappers'.
    QLoggingCategory::setFilterRules(
        QStringLiteral("Torvik.Runtime.*.debug=true\nTorvik.Runtime.*.warning=true\ngavlin.portal.debug=true"));
  }

  void TearDown() override
  {
    for (const QString& line : log_->messages())
      for (const char* secret : {token, password, client_secret})
        EXPECT_FALSE(line.contains(QLatin1String(secret))) << "a secret in the log: " << line.toStdString();
    log_.reset();
    Gavlin::IdentityManager::removeAllCredentials();
    Declaring_test::TearDown();
  }

  void route_sign_in()
  {
    using Gavlin_test::Http_response;
    service.route(QStringLiteral("/sharing/rest"), Http_response::json(R"({"currentVersion":"10.26"})"));
    service.route(
        QStringLiteral("/sharing/rest/info"),
        Http_response::json(QStringLiteral(R"({"authInfo":{"isTokenBasedSecurity":true,
                                                       "tokenServicesUrl":"%1"},"owningSystemUrl":"%2"})")
                                .arg(service.url(QStringLiteral("/sharing/rest/generateToken")), service.base_url())
                                .toUtf8()));
    service.route(QStringLiteral("/sharing/rest/generateToken"),
                  Http_response::json(QStringLiteral(R"({"token":"%1","expires":%2,"ssl":false})")
                                          .arg(QLatin1String(token))
                                          .arg(expiry.toMSecsSinceEpoch())
                                          .toUtf8()));
    service.route(QStringLiteral("/sharing/oauth2/token"),
                  Http_response::json(
                      QStringLiteral(R"({"access_token":"%1","expires_in":1800})").arg(QLatin1String(token)).toUtf8()));
    service.route(QStringLiteral("/sharing/rest/portals/self"),
                  Http_response::json(R"({"name":"Local","thumbnail":"logo.png","portalMode":"singletenant",
                                          "storageQuota":1099511627776,"user":{"username":"ann"}})"));
    service.route(QStringLiteral("/sharing/rest/community/self"),
                  Http_response::json(R"({"username":"ann","fullName":"Ann Example","thumbnail":"ann.png"})"));
  }

  // A Portal over the service with a user name and password.
  std::unique_ptr<QmlPortal> declare_portal()
  {
    return declare<QmlPortal>(QStringLiteral("Portal { url: '%1'; credentials: UserCredentials { userName: 'ann'; "
                                             "password: '%2' } }")
                                  .arg(service.base_url(), QLatin1String(password)));
  }

  std::unique_ptr<QmlPortal> signed_in_portal()
  {
    auto portal = declare_portal();
    QSignalSpy complete(portal.get(), &QmlPortal::signInComplete);
    portal->signIn();
    EXPECT_TRUE(complete.count() == 1 || complete.wait(60000)) << "the sign-in completes";
    return portal;
  }

  const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(3600);
  Gavlin_test::Local_service service{true};
  std::unique_ptr<Log_capture> log_;
};

} // namespace Quenfel_test
