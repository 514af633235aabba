// The two OAuth 2 requests of a portal: the authorization code for user
// login, which the application obtains from the portal's authorization
// page it is handed through the identity manager, and the exchange of a
// refresh token, an authorization code or the client credentials for an
// access token, copied into the credentials.
#pragma once

#include "qt_api/oauth_client_info.h"
#include "qt_api/portal_task.h"

namespace Gavlin {

class UserCredentials;

class Portal_check_oauth_code : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_check_oauth_code(QObject* parent = nullptr);

  QString authorizationUrl(const OAuthClientInfo& info) const;
  void checkOAuthCode(UserCredentials* credentials);

public slots:
  void on_auth_code_complete(const QString& auth_url, const QString& authorization_code);
};

class Portal_generate_oauth_token : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_generate_oauth_token(QObject* parent = nullptr);

  void generateOAuthToken(UserCredentials* credentials);
  void updateCredentials(UserCredentials* credentials);

  QString accessToken() const { return token_fields_()[PortalConstants::KEY_ACCESS_TOKEN].toString(); }
  void setAccessToken(const QString& token) { set_token_field_(PortalConstants::KEY_ACCESS_TOKEN, QVariant(token)); }
  QString tokenType() const { return token_fields_()[PortalConstants::KEY_TOKEN_TYPE].toString(); }
  void setTokenType(const QString& type) { set_token_field_(PortalConstants::KEY_TOKEN_TYPE, QVariant(type)); }
  QString refreshToken() const { return token_fields_()[PortalConstants::KEY_REFRESH_TOKEN].toString(); }
  void setRefreshToken(const QString& token) { set_token_field_(PortalConstants::KEY_REFRESH_TOKEN, QVariant(token)); }
  QString username() const { return token_fields_()[PortalConstants::KEY_USERNAME].toString(); }
  void setUsername(const QString& name) { set_token_field_(PortalConstants::KEY_USERNAME, QVariant(name)); }
  int expiresIn() const { return token_fields_()[PortalConstants::KEY_EXPIRES_IN].toInt(0); }
  void setExpiresIn(int seconds) { set_token_field_(PortalConstants::KEY_EXPIRES_IN, QVariant(seconds)); }
  bool ssl() const { return token_fields_()[PortalConstants::KEY_SSL].toBool(false); }
  void setSsl(bool ssl) { set_token_field_(PortalConstants::KEY_SSL, QVariant(ssl)); }
  QString deviceId() const;
  void setDeviceId(const QString& id);

private:
  // The answer's "deviceToken" object when it has one, else its top level
  // (a copy for reading; writes go through set_token_field_).
  PortalRestValue token_fields_() const;
  void set_token_field_(const QString& key, const QVariant& value);
};

} // namespace Gavlin
