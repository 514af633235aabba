// A portal's network access manager, credentials and token, the routing of
// every finished reply to the request that sent it, and the sign-in chain.
#include "portal_impl.h"

#include "password_transport.h"
#include "portal_oauth.h"
#include "portal_sign_in_requests.h"
#include "portal_task_impl.h"

#include "qt_api/identity_manager.h"
#include "qt_api/internal/ssl_error_hand_off.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_settings.h"
#include "qt_api/proxy_setup.h"
#include "qt_api/user_credentials_impl.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace Gavlin {

namespace {

const QString key_version = QStringLiteral("version");
const QString key_token_services_url = QStringLiteral("token_services_url");
const QString key_token = QStringLiteral("token");

QString without_query(const QUrl& url) { return url.toString(QUrl::RemoveQuery); }

} // namespace

Portal_impl::Portal_impl(Portal* portal)
    : PortalTask(portal), portal_(portal), default_credentials_(nullptr), check_root_(new Portal_check_root(this)),
      check_auth_info_(new Portal_check_auth_info(this)), generate_token_(new Portal_generate_token(this)),
      check_oauth_code_(new Portal_check_oauth_code(this)),
      generate_oauth_token_(new Portal_generate_oauth_token(this)), download_info_(new PortalDownloadInfo(this)),
      download_user_(new PortalDownloadUserInfo(this)), manager_(new QNetworkAccessManager())
{
  connect_step_(check_root_, &Portal_impl::on_check_root_complete, &Portal_impl::on_check_root_error);
  connect_step_(check_auth_info_, &Portal_impl::on_check_auth_info_complete, &Portal_impl::on_check_auth_info_error);
  connect_step_(generate_token_, &Portal_impl::on_generate_token_complete, &Portal_impl::on_generate_token_error);
  connect_step_(check_oauth_code_, &Portal_impl::on_check_oauth_code_complete, &Portal_impl::on_check_oauth_code_error);
  connect_step_(generate_oauth_token_, &Portal_impl::on_generate_oauth_token_complete,
                &Portal_impl::on_generate_oauth_token_error);
  connect_step_(download_info_, &Portal_impl::on_info_complete, &Portal_impl::on_info_error);
  connect_step_(download_user_, &Portal_impl::on_user_complete, &Portal_impl::on_user_error);

  connect(manager_, &QNetworkAccessManager::sslErrors, this, &Portal_impl::ssl_errors);
  connect(manager_, &QNetworkAccessManager::finished, this, &Portal_impl::on_finished);
  connect(manager_, &QNetworkAccessManager::authenticationRequired, this, &Portal_impl::on_authentication_request);
  // The application decides on its own thread before the reply goes on;
  // this thread turns its events meanwhile, so a handler that waits on it
  // does not hang both.
  route_ssl_errors_to_identity(manager_);
  const QNetworkProxy proxy = ProxySetup::application_proxy();
  if (!proxy.hostName().isEmpty()) {
    manager_->setProxy(proxy);
    if (!proxy.user().isEmpty() || !proxy.password().isEmpty())
      connect(manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
              &Portal_impl::on_proxy_authentication_required);
  }
  setRequestUrl(QUrl(PortalSettings::defaultPortalUrl()));
  default_credentials_ = new UserCredentials(this);
}

Portal_impl::~Portal_impl()
{
  // The requests still running end with the manager (their replies are
  // its children); the manager goes once the events in flight are done.
  manager_->disconnect(this);
  manager_->deleteLater();
}

void Portal_impl::connect_step_(PortalTask* step, void (Portal_impl::*complete)(),
                                void (Portal_impl::*error)(const ServiceError&))
{
  connect(step, &PortalTask::requestComplete, this, complete);
  connect(step, &PortalTask::requestError, this, error);
}

void Portal_impl::clear()
{
  sign_out();
  PortalTask::clear();
}

UserCredentials* Portal_impl::credentials() const
{
  return credentials_ != nullptr ? credentials_.data() : default_credentials_;
}

void Portal_impl::set_credentials(UserCredentials* credentials) { credentials_ = credentials; }

UserCredentials* Portal_impl::cached_credential_() const
{
  if (cached_ == nullptr)
    return nullptr;
  if (IdentityManager::credential(cached_->impl()->authenticating_url()) != cached_.data())
    cached_ = nullptr;
  return cached_.data();
}

QString Portal_impl::token() const
{
  const UserCredentials* cached = cached_credential_();
  if (cached != nullptr && !cached->token().isEmpty())
    return cached->token();
  QString own = credentials()->token();
  if (!own.isEmpty())
    return own;
  QString answered = generate_token_->token();
  if (!answered.isEmpty())
    return answered;
  return generate_oauth_token_->accessToken();
}

void Portal_impl::set_token(const QString& token)
{
  generate_token_->setToken(token);
  generate_oauth_token_->setAccessToken(token);
}

QDateTime Portal_impl::expires() const
{
  return credentials_ != nullptr ? credentials_->tokenExpiry() : generate_token_->expires();
}

void Portal_impl::set_expires(const QDateTime& expires) { generate_token_->setExpires(expires); }
QString Portal_impl::current_version() const { return check_root_->currentVersion(); }
PortalInfo Portal_impl::portal_info() const { return download_info_->portalInfo(); }
PortalUserInfo Portal_impl::user() const { return download_user_->userInfo(); }
bool Portal_impl::signed_in() const { return !credentials()->token().isEmpty(); }

bool Portal_impl::ssl_required() const
{
  if (credentials_ != nullptr)
    return credentials_->sslRequired();
  return default_credentials_->sslRequired() || generate_token_->ssl() || generate_oauth_token_->ssl();
}

QVariant Portal_impl::to_variant() const
{
  QVariantMap state;
  state.insert(key_version, check_root_->toVariant());
  state.insert(key_token_services_url, check_auth_info_->toVariant());
  state.insert(key_token, generate_token_->toVariant());
  return state;
}

void Portal_impl::from_variant(const QVariant& value)
{
  if (value.type() != QVariant::Map)
    return;
  const QVariantMap state = value.toMap();
  check_root_->fromVariant(state.value(key_version));
  check_auth_info_->fromVariant(state.value(key_token_services_url));
  generate_token_->fromVariant(state.value(key_token));
}

void Portal_impl::sign_in()
{
  check_root_->setPortal(portal_);
  check_root_->checkRoot();
}

void Portal_impl::sign_in(const QString& user, const QString& password)
{
  auto* made = new UserCredentials(this);
  made->setUserAccount(user, password);
  if (own_credentials_ != nullptr)
    own_credentials_->deleteLater();
  own_credentials_ = made;
  set_credentials(made);
  sign_in();
}

void Portal_impl::sign_out()
{
  cached_ = nullptr;
  User_credentials_impl* data = credentials()->impl();
  data->set_token(QString());
  data->set_referer(QString());
  data->set_token_expiry(QDateTime());
  data->set_oauth_code(QString());
  data->set_refresh_token(QString());
  IdentityManager::removeCredential(data->authenticating_url());
  for (PortalTask* step :
       std::initializer_list<PortalTask*>{check_root_, check_auth_info_, generate_token_, check_oauth_code_,
                                          generate_oauth_token_, download_info_, download_user_})
    step->PortalTask::clear();
  emit signed_in_changed();
}

bool Portal_impl::use_cached_credential_(const QUrl& url)
{
  const QString key = without_query(url);
  UserCredentials* found = IdentityManager::credential(key);
  if (found != nullptr && !found->token().isEmpty() && !found->impl()->token_expired()) {
    cached_ = found;
    found->impl()->set_authenticating_url(key);
    return true;
  }
  IdentityManager::removeCredential(key);
  return false;
}

void Portal_impl::download_self_()
{
  download_info_->setPortal(portal_);
  download_info_->downloadInfo();
}

void Portal_impl::on_check_root_complete()
{
  check_auth_info_->setPortal(portal_);
  check_auth_info_->checkAuthInfo();
}

void Portal_impl::on_check_auth_info_complete()
{
  const PortalRestValue info = check_auth_info_->responseValues();
  if (!info[PortalConstants::KEY_AUTH_INFO].toVariantMap().isEmpty()) {
    const QString token_services_url = check_auth_info_->tokenServicesUrl().toString();
    const QString owning_system_url = info[PortalConstants::KEY_OWNING_SYSTEM_URL].toString();
    if (use_cached_credential_(QUrl(owning_system_url))) {
      download_self_();
      return;
    }
    UserCredentials* own = credentials();
    own->impl()->set_authenticating_url(owning_system_url);
    if (own->impl()->is_oauth()) {
      if (own->oAuthClientInfo().oAuthMode() == OAuthMode::OAuthModeUser) {
        check_oauth_code_->setPortal(portal_);
        check_oauth_code_->checkOAuthCode(own);
      } else {
        generate_oauth_token_->setPortal(portal_);
        generate_oauth_token_->generateOAuthToken(own);
      }
      return;
    }
    if (!token_services_url.isEmpty() && !own->userName().isEmpty() && !own->password().isEmpty()) {
      own->setTokenServiceUrl(token_services_url);
      generate_token_->setPortal(portal_);
      generate_token_->generateToken(QUrl(token_services_url), own, requestUrl());
      return;
    }
  }
  download_self_();
}

void Portal_impl::on_check_oauth_code_complete()
{
  if (!credentials()->impl()->oauth_code().isEmpty()) {
    generate_oauth_token_->setPortal(portal_);
    generate_oauth_token_->generateOAuthToken(credentials());
    return;
  }
  download_self_();
}

void Portal_impl::on_generate_token_complete() { download_self_(); }
void Portal_impl::on_generate_oauth_token_complete() { download_self_(); }

void Portal_impl::on_info_complete()
{
  UserCredentials* own = credentials();
  User_credentials_impl* data = own->impl();
  const UserCredentials* cached = cached_credential_();
  if (cached != nullptr) {
    const User_credentials_impl* from = cached->impl();
    data->set_user_token(from->token(), from->referer(), from->token_expiry());
    data->set_token_service_url(from->token_service_url());
    data->set_authentication_type(from->authentication_type());
    if (data->is_oauth()) {
      data->set_refresh_token(from->refresh_token());
      data->set_user_name(from->user_name());
      data->set_device_id(from->device_id());
      data->set_sharing_url(from->sharing_url());
      data->set_ssl_required(from->ssl_required());
    }
    cached_ = nullptr;
  } else if (data->is_oauth()) {
    if (!generate_oauth_token_->accessToken().isEmpty())
      generate_oauth_token_->updateCredentials(own);
  } else if (!generate_token_->token().isEmpty()) {
    // Only an answered token is stored: an anonymous sign-in caches nothing.
    generate_token_->updateCredentials(own);
  }
  if (!own->token().isEmpty() || generate_token_->responseValues().contains(PortalConstants::KEY_TOKEN) ||
      generate_oauth_token_->responseValues().contains(PortalConstants::KEY_ACCESS_TOKEN)) {
    download_user_->setPortal(portal_);
    download_user_->downloadUserInfo();
  }
}

void Portal_impl::on_info_error(const ServiceError& error)
{
  UserCredentials* cached = cached_credential_();
  if (cached != nullptr && error.code() == 498) {
    // The token the identity manager held was refused: drop it and sign
    // in again from the information already answered.
    IdentityManager::removeCredential(cached->impl()->authenticating_url());
    cached_ = nullptr;
    on_check_auth_info_complete();
    return;
  }
  raiseError(error);
}

void Portal_impl::on_user_complete()
{
  setReadyState(PortalReadyState::Complete);
  emit signed_in_changed();
}

void Portal_impl::on_check_root_error(const ServiceError& error) { raiseError(error); }
void Portal_impl::on_check_auth_info_error(const ServiceError& error) { raiseError(error); }
void Portal_impl::on_generate_token_error(const ServiceError& error) { raiseError(error); }
void Portal_impl::on_check_oauth_code_error(const ServiceError& error) { raiseError(error); }
void Portal_impl::on_generate_oauth_token_error(const ServiceError& error) { raiseError(error); }
void Portal_impl::on_user_error(const ServiceError& error) { raiseError(error); }

void Portal_impl::on_finished(QNetworkReply* reply)
{
  auto* request = qobject_cast<Portal_task_impl*>(reply->request().originatingObject());
  if (request == nullptr) {
    reply->deleteLater();
    return;
  }
  request->on_finished(manager_, reply);
}

void Portal_impl::on_authentication_request(QNetworkReply* reply, QAuthenticator* authenticator)
{
  // A challenge over plain http from another machine is not answered: the
  // password would cross the network readable (Basic sends it as it is).
  // The request then ends with the authentication error.
  if (reply == nullptr || !password_may_travel_to(reply->url()))
    return;
  const UserCredentials* own = credentials();
  authenticator->setUser(own->userName());
  authenticator->setPassword(own->password());
}

void Portal_impl::on_proxy_authentication_required(const QNetworkProxy& /*proxy*/, QAuthenticator* authenticator)
{
  const QNetworkProxy proxy = ProxySetup::application_proxy();
  authenticator->setUser(proxy.user());
  authenticator->setPassword(proxy.password());
}

} // namespace Gavlin
