// What one service, layer, task or portal connection signs in with: a user
// name and password, a token with its Referer and expiry, or OAuth client
// information, with what the sign-in learned on the way.
#pragma once

#include "qt_api/oauth_client_info.h"
#include "qt_api/object.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace Gavlin {

class User_credentials_impl;

class UserCredentials : public Object {
  Q_OBJECT

public:
  explicit UserCredentials(QObject* parent = nullptr);
  // Adopts the data object as its child (clone).
  UserCredentials(User_credentials_impl* data, QObject* parent);
  ~UserCredentials() override;

  // A copy without the sign-in's OAuth code, refresh token, device id and
  // sharing URL.
  virtual UserCredentials* clone(QObject* parent = nullptr) const;

  bool operator==(const UserCredentials& other) const;
  bool operator!=(const UserCredentials& other) const { return !(*this == other); }

  QString userName() const;
  QString password() const;
  // Ignored while a token is held.
  void setUserAccount(const QString& userName, const QString& password);

  QString token() const;
  QString referer() const;
  QDateTime tokenExpiry() const;
  // Ignored unless token and Referer are both given.
  void setUserToken(const QString& token, const QString& referer, const QDateTime& expiry = QDateTime());

  int authenticationType() const;
  bool sslRequired() const;

  QString tokenServiceUrl() const;
  void setTokenServiceUrl(const QString& url);

  OAuthClientInfo oAuthClientInfo() const;
  void setOAuthClientInfo(const OAuthClientInfo& info);
  bool isOAuth() const;

  QString authenticatingHost() const;

  // The library's own access to the sign-in state.
  User_credentials_impl* impl() const { return d_; }

private:
  User_credentials_impl* d_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::UserCredentials*)
