// UserCredentials and its locked sign-in state.
#include "qt_api/user_credentials.h"

#include "qt_api/identity_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/user_credentials_impl.h"

#include <QUrl>
#include <mutex>

namespace Gavlin {

// User_credentials_impl

#define GAVLIN_LOCKED_GETTER(type, name, field)                                                                        \
  type User_credentials_impl::name() const                                                                             \
  {                                                                                                                    \
    std::lock_guard<std::mutex> lock(mutex_);                                                                          \
    return data_.field;                                                                                                \
  }

GAVLIN_LOCKED_GETTER(QString, token, token)
GAVLIN_LOCKED_GETTER(QString, user_name, user_name)
GAVLIN_LOCKED_GETTER(QString, password, password)
GAVLIN_LOCKED_GETTER(QString, referer, referer)
GAVLIN_LOCKED_GETTER(QString, token_service_url, token_service_url)
GAVLIN_LOCKED_GETTER(QString, authenticating_url, authenticating_url)
GAVLIN_LOCKED_GETTER(QString, oauth_code, oauth_code)
GAVLIN_LOCKED_GETTER(QString, refresh_token, refresh_token)
GAVLIN_LOCKED_GETTER(QString, device_id, device_id)
GAVLIN_LOCKED_GETTER(QString, sharing_url, sharing_url)
GAVLIN_LOCKED_GETTER(int, authentication_type, authentication_type)
GAVLIN_LOCKED_GETTER(bool, ssl_required, ssl_required)
GAVLIN_LOCKED_GETTER(QDateTime, token_expiry, token_expiry)
GAVLIN_LOCKED_GETTER(OAuthClientInfo, oauth_client_info, oauth_client_info)
GAVLIN_LOCKED_GETTER(bool, is_oauth, oauth)

#undef GAVLIN_LOCKED_GETTER

Credentials_data User_credentials_impl::data() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

void User_credentials_impl::set_data(const Credentials_data& data)
{
  std::lock_guard<std::mutex> lock(mutex_);
  data_ = data;
}

#define GAVLIN_LOCKED_SETTER(type, name, field)                                                                        \
  void User_credentials_impl::name(type value)                                                                         \
  {                                                                                                                    \
    std::lock_guard<std::mutex> lock(mutex_);                                                                          \
    data_.field = value;                                                                                               \
  }

GAVLIN_LOCKED_SETTER(const QString&, set_token, token)
GAVLIN_LOCKED_SETTER(const QString&, set_referer, referer)
GAVLIN_LOCKED_SETTER(const QString&, set_token_service_url, token_service_url)
GAVLIN_LOCKED_SETTER(const QString&, set_authenticating_url, authenticating_url)
GAVLIN_LOCKED_SETTER(const QString&, set_oauth_code, oauth_code)
GAVLIN_LOCKED_SETTER(const QString&, set_refresh_token, refresh_token)
GAVLIN_LOCKED_SETTER(const QString&, set_device_id, device_id)
GAVLIN_LOCKED_SETTER(const QString&, set_sharing_url, sharing_url)
GAVLIN_LOCKED_SETTER(int, set_authentication_type, authentication_type)
GAVLIN_LOCKED_SETTER(bool, set_ssl_required, ssl_required)

#undef GAVLIN_LOCKED_SETTER

void User_credentials_impl::set_token_expiry(const QDateTime& expiry)
{
  std::lock_guard<std::mutex> lock(mutex_);
  data_.token_expiry = expiry.isNull() ? QDateTime() : expiry.toUTC();
}

void User_credentials_impl::set_user_name(const QString& name)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.user_name = name;
  }
  emit credentials_changed();
}

void User_credentials_impl::set_user_account(const QString& name, const QString& password)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!data_.token.isEmpty())
      return;
    data_.user_name = name;
    data_.password = password;
  }
  emit credentials_changed();
}

void User_credentials_impl::set_user_token(const QString& token, const QString& referer, const QDateTime& expiry)
{
  if (token.isEmpty() || referer.isEmpty())
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  data_.token = token;
  data_.referer = referer;
  data_.token_expiry = expiry.isNull() ? QDateTime() : expiry.toUTC();
}

void User_credentials_impl::set_oauth_client_info(const OAuthClientInfo& info, const QString& token_url)
{
  if (info.isEmpty())
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  data_.oauth_client_info = info;
  data_.oauth_code.clear();
  data_.token_service_url = token_url;
  data_.oauth = true;
}

bool User_credentials_impl::token_expired()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (data_.token_expiry.isNull())
    return false;
  if (data_.token_expiry.isValid() && data_.token_expiry >= QDateTime::currentDateTimeUtc())
    return false;
  data_.token.clear();
  if (data_.token_expiry.isValid())
    data_.token_expiry = QDateTime();
  return true;
}

// UserCredentials

UserCredentials::UserCredentials(QObject* parent) : UserCredentials(new User_credentials_impl, parent) {}

UserCredentials::UserCredentials(User_credentials_impl* data, QObject* parent) : Object(parent), d_(data)
{
  IdentityManager::instance();
  qRegisterMetaType<UserCredentials*>("Gavlin::UserCredentials*");
  d_->setParent(this);
}

UserCredentials::~UserCredentials()
{
  // Every cache entry that holds this object goes with it, so that no
  // thread finds a dangling pointer under another key.
  IdentityManager::remove_all_entries_of(this);
}

UserCredentials* UserCredentials::clone(QObject* parent) const
{
  Credentials_data data = d_->data();
  data.oauth_code.clear();
  data.refresh_token.clear();
  data.device_id.clear();
  data.sharing_url.clear();
  auto* copy = new User_credentials_impl;
  copy->set_data(data);
  return new UserCredentials(copy, parent);
}

bool UserCredentials::operator==(const UserCredentials& other) const
{
  const Credentials_data a = d_->data();
  const Credentials_data b = other.d_->data();
  return a.token == b.token && a.user_name == b.user_name && a.password == b.password &&
         a.token_service_url == b.token_service_url && a.referer == b.referer && a.ssl_required == b.ssl_required &&
         a.authentication_type == b.authentication_type && a.oauth_client_info == b.oauth_client_info;
}

QString UserCredentials::userName() const { return d_->user_name(); }
QString UserCredentials::password() const { return d_->password(); }
void UserCredentials::setUserAccount(const QString& userName, const QString& password)
{
  d_->set_user_account(userName, password);
}
QString UserCredentials::token() const { return d_->token(); }
QString UserCredentials::referer() const { return d_->referer(); }
QDateTime UserCredentials::tokenExpiry() const { return d_->token_expiry(); }
void UserCredentials::setUserToken(const QString& token, const QString& referer, const QDateTime& expiry)
{
  d_->set_user_token(token, referer, expiry);
}
int UserCredentials::authenticationType() const { return d_->authentication_type(); }
bool UserCredentials::sslRequired() const { return d_->ssl_required(); }
QString UserCredentials::tokenServiceUrl() const { return d_->token_service_url(); }
void UserCredentials::setTokenServiceUrl(const QString& url) { d_->set_token_service_url(url); }
OAuthClientInfo UserCredentials::oAuthClientInfo() const { return d_->oauth_client_info(); }
void UserCredentials::setOAuthClientInfo(const OAuthClientInfo& info)
{
  d_->set_oauth_client_info(info, NetworkSettings::publicPortalOAuthTokenUrl());
}
bool UserCredentials::isOAuth() const { return d_->is_oauth(); }

QString UserCredentials::authenticatingHost() const
{
  QString text = d_->authenticating_url();
  if (text.isEmpty())
    text = d_->token_service_url();
  if (text.isEmpty())
    return QString();
  const QUrl url(text);
  QString host = url.host();
  if (url.port() != -1)
    host += QLatin1Char(':') + QString::number(url.port());
  return host;
}

} // namespace Gavlin
