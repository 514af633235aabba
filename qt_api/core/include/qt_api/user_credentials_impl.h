// The sign-in state of one UserCredentials. Network threads, the state
// machines and the application read and write it at once, so every field
// sits behind the object's own mutex.
#pragma once

#include "qt_api/oauth_client_info.h"
#include "qt_api/object.h"

#include <QDateTime>
#include <mutex>
#include <QString>

namespace Gavlin {

struct Credentials_data {
  QString token;
  QString user_name;
  QString password;
  QString token_service_url;
  QString referer;
  QString authenticating_url;
  QString oauth_code;
  QString refresh_token;
  QString device_id;
  QString sharing_url;
  int authentication_type = 0; // 0 none, 1 token, 2 HTTP authentication
  bool ssl_required = false;
  QDateTime token_expiry; // null: never expires; UTC
  OAuthClientInfo oauth_client_info;
  bool oauth = false;
};

class User_credentials_impl : public Object_impl {
  Q_OBJECT

public:
  explicit User_credentials_impl(QObject* parent = nullptr) : Object_impl(parent) {}

  Credentials_data data() const;
  void set_data(const Credentials_data& data);

  QString token() const;
  QString user_name() const;
  QString password() const;
  QString referer() const;
  QString token_service_url() const;
  QString authenticating_url() const;
  QString oauth_code() const;
  QString refresh_token() const;
  QString device_id() const;
  QString sharing_url() const;
  int authentication_type() const;
  bool ssl_required() const;
  QDateTime token_expiry() const;
  OAuthClientInfo oauth_client_info() const;
  bool is_oauth() const;

  void set_user_name(const QString& name);                             // emits credentials_changed
  void set_user_account(const QString& name, const QString& password); // emits unless a token is held
  void set_user_token(const QString& token, const QString& referer, const QDateTime& expiry);
  void set_token(const QString& token);
  void set_referer(const QString& referer);
  void set_token_expiry(const QDateTime& expiry);
  void set_token_service_url(const QString& url);
  void set_authenticating_url(const QString& url);
  void set_oauth_code(const QString& code);
  void set_refresh_token(const QString& token);
  void set_device_id(const QString& id);
  void set_sharing_url(const QString& url);
  void set_authentication_type(int type);
  void set_ssl_required(bool required);
  void set_oauth_client_info(const OAuthClientInfo& info, const QString& token_url);

  // Expired tokens are cleared (with a valid expiry) and answer true; an
  // empty expiry never expires, an invalid one has.
  bool token_expired();

signals:
  void credentials_changed();

private:
  mutable std::mutex mutex_;
  Credentials_data data_;
};

} // namespace Gavlin
