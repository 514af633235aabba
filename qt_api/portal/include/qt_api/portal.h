// An application's handle on one portal: its URL, the credentials used
// with it, the token every request sends, and the one network access
// manager that carries all of its requests; the portal hands each finished
// reply back to the request that sent it.
#pragma once

#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QDateTime>
#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;

namespace Gavlin {

class Portal_impl;
class PortalInfo;
class PortalUserInfo;
class UserCredentials;

class Portal : public Object {
  Q_OBJECT

public:
  explicit Portal(QObject* parent = nullptr);
  Portal(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~Portal() override;

  // Starts as PortalSettings::defaultPortalUrl().
  QUrl url() const;
  void setUrl(const QUrl& url);
  bool isEmpty() const;

  // Never null: a portal keeps default credentials of its own while it is
  // given none (or the given ones are destroyed).
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);

  // Runs the sign-in: the portal's version, its information, a token
  // (user name and password, or OAuth) unless the identity manager holds a
  // valid one, the portal's description, then the signed-in user. Ends in
  // signInComplete then signedInChanged, or in signInError; a portal that
  // needs no sign-in ends after its description without a signal.
  void signIn();
  // Signs in with new credentials of the portal's own.
  void signIn(const QString& user, const QString& password);
  // Forgets the token, its expiry and the OAuth code and refresh token;
  // keeps the user name, password and OAuth client information.
  void signOut();
  bool signedIn() const;

  // The token every request of the portal sends: the identity manager's
  // credential in use, the credentials' token, else the one the sign-in's
  // answers hold.
  QString token() const;
  // Into the sign-in's answers; the credentials are not changed.
  void setToken(const QString& token);
  QDateTime expires() const;
  void setExpires(const QDateTime& expires);
  QString currentVersion() const;
  PortalInfo portalInfo() const;
  PortalUserInfo user() const;

  // Signs out and forgets the portal URL.
  void clear();

  // The sign-in state to restore a session: the portal's version and
  // information and the token answer. The text holds the token, so it is
  // a secret to store as one; it never holds a password or client secret.
  QString toJson() const;
  // Text that is no JSON object changes nothing.
  void fromJson(const QString& json);
  QVariant toVariant() const;
  void fromVariant(const QVariant& value);

  QNetworkAccessManager* networkAccessManager() const;
  // The error of the last failed sign-in.
  ServiceError serviceError() const;

  Portal_impl* impl() const { return d_; }

signals:
  void signInComplete();
  void signInError(Gavlin::ServiceError error);
  void signedInChanged();
  void sslErrors(QNetworkReply* reply, QList<QSslError> errors);

private:
  void init_();

  Portal_impl* d_;
};

} // namespace Gavlin
