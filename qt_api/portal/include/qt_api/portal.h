// An application's handle on one portal: its URL, the credentials used
// with it, the token every request sends, and the one network access
// manager that carries all of its requests; the portal hands each finished
// reply back to the request that sent it.
#pragma once

#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace Gavlin {

class Portal_impl;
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

  // The token every request of the portal sends: the credentials' token,
  // else the one the portal's sign-in answers hold.
  QString token() const;
  void setToken(const QString& token);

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
