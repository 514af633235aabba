// The process-wide place where credentials that worked are cached per
// server, where the application is asked for credentials or for an OAuth
// authorization code, and where SSL errors of every network thread are
// reported (the library never ignores them itself).
#pragma once

#include "qt_api/object.h"
// The whole class, not a declaration: moc then registers UserCredentials*
// for the queued delivery of userCredentialsRequired.
#include "qt_api/user_credentials.h"

#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>

namespace Gavlin {

class IdentityManager : public Object {
  Q_OBJECT

public:
  static IdentityManager* instance();

  static bool autoCacheCredentials();
  static void setAutoCacheCredentials(bool autoCache);
  static bool setCredential(UserCredentials* credentials, const QString& url);
  static UserCredentials* credential(const QString& url);
  static bool removeCredential(const QString& url);
  static bool removeCredential(UserCredentials* credentials);
  static void removeAllCredentials();
  static void setOAuthCodeForUrl(const QString& authorizationUrl, const QString& code);
  static int challengeTimeoutSeconds();
  static void setChallengeTimeoutSeconds(int seconds);
  static bool isUserCredentialsRequiredConnected();
  static bool isOAuthCodeRequiredConnected();

  // The cache key of a URL: services below one "services" folder share the
  // server instance's key, a portal's sharing URL keys on its host. The
  // scheme stays part of the key, so a token got over https is never found
  // for an http URL; only a leading "www." label of the host is dropped.
  static QString cache_key(const QString& url);
  // The first step of the key: the server instance of a services URL, the
  // host of a sharing URL, a one-element URL unchanged.
  static QString server_root(const QString& url);
  // Every entry holding the object (run by its destructor).
  static void remove_all_entries_of(const UserCredentials* credentials);

signals:
  void sslErrors(QNetworkReply* reply, QList<QSslError> errors);
  void userCredentialsRequired(QString url, Gavlin::UserCredentials* credentials);
  void oAuthCodeRequired(QString authorizationUrl);

private:
  IdentityManager();
};

} // namespace Gavlin
