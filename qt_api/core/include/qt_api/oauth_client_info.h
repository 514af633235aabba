// Description of one OAuth 2 client: id, secret, redirect URI and the grant
// it signs in with (user: authorization code, app: client credentials).
#pragma once

#include <QString>

#include <memory>

namespace Gavlin {

enum class OAuthMode { OAuthModeNone = 0, OAuthModeUser = 1, OAuthModeApp = 2 };

class OAuth_client_info_impl;

class OAuthClientInfo {
public:
  // The out-of-band redirect of OAuth 2, used when none is given.
  static const char* const out_of_band_redirect;

  OAuthClientInfo();
  OAuthClientInfo(const QString& clientId, OAuthMode mode);
  OAuthClientInfo(const QString& clientId, const QString& clientSecret, OAuthMode mode);
  OAuthClientInfo(const QString& clientId, const QString& clientSecret, const QString& redirectUri, OAuthMode mode);
  OAuthClientInfo(const OAuthClientInfo& other);
  OAuthClientInfo(OAuthClientInfo&& other) noexcept;
  OAuthClientInfo& operator=(const OAuthClientInfo& other);
  OAuthClientInfo& operator=(OAuthClientInfo&& other) noexcept;
  ~OAuthClientInfo();

  QString clientId() const;
  void setClientId(const QString& id);
  QString clientSecret() const;
  void setClientSecret(const QString& secret);
  QString redirectUri() const;
  void setRedirectUri(const QString& uri);
  OAuthMode oAuthMode() const;
  void setOAuthMode(OAuthMode mode);

  bool operator==(const OAuthClientInfo& other) const;
  bool operator!=(const OAuthClientInfo& other) const { return !(*this == other); }
  bool isEmpty() const;
  void clear();

  QString toJson() const;
  void fromJson(const QString& json);

private:
  std::unique_ptr<OAuth_client_info_impl> d_;
};

} // namespace Gavlin
