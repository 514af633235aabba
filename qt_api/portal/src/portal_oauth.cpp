// The authorization-code request and the OAuth token exchange of a portal.
#include "portal_oauth.h"

#include "portal_impl.h"
#include "portal_task_impl.h"

#include "qt_api/identity_manager.h"
#include "qt_api/identity_manager_impl.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials_impl.h"

#include <QMetaObject>

namespace Gavlin {

namespace {

bool has_portal(const PortalTask& task) { return task.portal() != nullptr && !task.portal()->isEmpty(); }

QUrl with_https(QUrl url)
{
  url.setScheme(QStringLiteral("https"));
  return url;
}

} // namespace

Portal_check_oauth_code::Portal_check_oauth_code(QObject* parent) : PortalTask(parent)
{
  connect(Identity_manager_impl::instance(), &Identity_manager_impl::oauth_code_complete, this,
          &Portal_check_oauth_code::on_auth_code_complete);
}

QString Portal_check_oauth_code::authorizationUrl(const OAuthClientInfo& info) const
{
  const QUrl portal_url = portal() != nullptr ? portal()->url() : QUrl();
  const QUrl sharing(with_https(portal_url).toString() + PortalConstants::PATH_SHARING);
  QUrl url(QStringLiteral("%1/oauth2/authorize").arg(sharing.toString()));
  add_url_query_item(url, PortalConstants::KEY_CLIENT_ID, info.clientId());
  add_url_query_item(url, PortalConstants::KEY_RESPONSE_TYPE, PortalConstants::KEY_CODE);
  add_url_query_item(url, PortalConstants::KEY_REDIRECT_URI, info.redirectUri());
  return url.toString();
}

void Portal_check_oauth_code::checkOAuthCode(UserCredentials* credentials)
{
  if (!has_portal(*this)) {
    raiseError(invalid_portal_error());
    return;
  }
  if (!portal()->credentials()->impl()->oauth_code().isEmpty()) {
    emit requestComplete();
    return;
  }
  if (credentials != nullptr && IdentityManager::isOAuthCodeRequiredConnected()) {
    QMetaObject::invokeMethod(IdentityManager::instance(), "oAuthCodeRequired", Qt::AutoConnection,
                              Q_ARG(QString, authorizationUrl(credentials->oAuthClientInfo())));
    return;
  }
  raiseError(invalid_oauth_auth_code_error());
}

void Portal_check_oauth_code::on_auth_code_complete(const QString& auth_url, const QString& authorization_code)
{
  if (!has_portal(*this)) {
    raiseError(invalid_portal_error());
    return;
  }
  clear();
  const QString expected = authorizationUrl(portal()->credentials()->oAuthClientInfo());
  if (auth_url.compare(expected, Qt::CaseInsensitive) != 0)
    return;
  if (authorization_code.isEmpty()) {
    raiseError(invalid_oauth_auth_code_error());
    return;
  }
  portal()->credentials()->impl()->set_oauth_code(authorization_code);
  emit requestComplete();
}

Portal_generate_oauth_token::Portal_generate_oauth_token(QObject* parent) : PortalTask(parent)
{
  // This request is the refresh itself: an invalid-token answer to it ends
  // it rather than starting another refresh.
  impl()->refreshes_on_invalid_token = false;
}

void Portal_generate_oauth_token::generateOAuthToken(UserCredentials* credentials)
{
  if (!has_portal(*this) || credentials == nullptr) {
    raiseError(invalid_portal_error());
    return;
  }
  clear();
  const OAuthClientInfo info = credentials->oAuthClientInfo();
  setRequestMethod(PortalRequestMethod::Post);
  PortalRestValue fields;
  fields[PortalConstants::KEY_CLIENT_ID].fromString(info.clientId());
  if (!info.clientSecret().isEmpty())
    fields[PortalConstants::KEY_CLIENT_SECRET].fromString(info.clientSecret());
  const QString refresh_token = credentials->impl()->refresh_token();
  if (!refresh_token.isEmpty()) {
    setRequestUrl(with_https(QUrl(credentials->tokenServiceUrl())));
    fields[PortalConstants::KEY_GRANT_TYPE].fromString(PortalConstants::KEY_REFRESH_TOKEN);
    fields[PortalConstants::KEY_REFRESH_TOKEN].fromString(refresh_token);
  } else {
    setRequestUrl(with_https(portal()->url()));
    switch (info.oAuthMode()) {
    case OAuthMode::OAuthModeUser:
      setRequestPath(PortalConstants::PATH_SHARING + PortalConstants::PATH_OAUTH2 + PortalConstants::PATH_TOKEN);
      fields[PortalConstants::KEY_GRANT_TYPE].fromString(PortalConstants::VAL_AUTHORIZATION_CODE);
      fields[PortalConstants::KEY_CODE].fromString(portal()->credentials()->impl()->oauth_code());
      fields[PortalConstants::KEY_REDIRECT_URI].fromString(info.redirectUri());
      break;
    case OAuthMode::OAuthModeApp:
      setRequestPath(PortalConstants::PATH_SHARING + PortalConstants::PATH_OAUTH2 + PortalConstants::PATH_TOKEN);
      fields[PortalConstants::KEY_GRANT_TYPE].fromString(PortalConstants::VAL_CLIENT_CREDENTIALS);
      break;
    default:
      raiseError(invalid_oauth_mode_error());
      return;
    }
  }
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  setRequestParameters(fields);
  sendRequest(portal()->networkAccessManager(), QString());
}

void Portal_generate_oauth_token::updateCredentials(UserCredentials* credentials)
{
  if (credentials == nullptr || portal() == nullptr)
    return;
  User_credentials_impl* data = credentials->impl();
  const QString sharing_url = portal()->url().toString() + PortalConstants::PATH_SHARING;
  data->set_user_name(username());
  data->set_user_token(accessToken(), credentials->oAuthClientInfo().clientId(),
                       QDateTime::currentDateTime().addSecs(expiresIn()));
  data->set_token_service_url(sharing_url + PortalConstants::PATH_OAUTH2 + PortalConstants::PATH_TOKEN);
  data->set_refresh_token(refreshToken());
  data->set_device_id(deviceId());
  data->set_sharing_url(sharing_url);
  data->set_authentication_type(1);
  data->set_ssl_required(ssl());
  if (IdentityManager::autoCacheCredentials())
    IdentityManager::setCredential(credentials, data->authenticating_url());
}

QString Portal_generate_oauth_token::deviceId() const
{
  const PortalRestValue values = responseValues();
  return values[PortalConstants::KEY_DEVICE].toVariantMap().value(PortalConstants::KEY_DEVICE_ID).toString();
}

void Portal_generate_oauth_token::setDeviceId(const QString& id)
{
  PortalRestValue& values = responseValues();
  if (!values.contains(PortalConstants::KEY_DEVICE))
    return;
  PortalRestValue device = values.item(PortalConstants::KEY_DEVICE);
  device[PortalConstants::KEY_DEVICE_ID].fromString(id);
}

PortalRestValue Portal_generate_oauth_token::token_fields_() const
{
  const PortalRestValue values = responseValues();
  const QVariant inner = values[PortalConstants::KEY_DEVICE_TOKEN].toVariant();
  return inner.type() == QVariant::Map ? PortalRestValue(inner) : values;
}

void Portal_generate_oauth_token::set_token_field_(const QString& key, const QVariant& value)
{
  PortalRestValue& values = responseValues();
  if (values[PortalConstants::KEY_DEVICE_TOKEN].toVariant().type() == QVariant::Map) {
    PortalRestValue inner = values.item(PortalConstants::KEY_DEVICE_TOKEN);
    inner[key].fromVariant(value);
  } else {
    values[key].fromVariant(value);
  }
}

} // namespace Gavlin
