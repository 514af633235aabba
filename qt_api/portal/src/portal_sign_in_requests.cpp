// The REST root, portal information and token requests of the sign-in.
#include "portal_sign_in_requests.h"

#include "password_transport.h"
#include "portal_impl.h"

#include "qt_api/identity_manager.h"
#include "qt_api/user_credentials_impl.h"

namespace Gavlin {

namespace {

bool has_portal(const PortalTask& task) { return task.portal() != nullptr && !task.portal()->isEmpty(); }

// Both checks are form POSTs of "f" alone below the portal's REST root.
void send_check(PortalTask& task, const QString& path)
{
  if (!has_portal(task)) {
    task.raiseError(PortalTask::invalid_portal_error());
    return;
  }
  task.clear();
  task.setRequestMethod(PortalRequestMethod::Post);
  task.setRequestUrl(task.portal()->url());
  task.setRequestPath(path);
  PortalRestValue fields;
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  task.setRequestParameters(fields);
  task.sendPortalRequest();
}

// Whether a password may travel to the token URL: over https, or in the
// clear only between a plain http portal and a token service that are
// both on this machine (a portal run for testing).
bool password_may_go_to(const QUrl& token_url, const Portal& portal)
{
  if (token_url.scheme() == QLatin1String("https") || portal.impl()->ssl_required())
    return true;
  const QUrl portal_url = portal.url();
  return token_url.scheme() == QLatin1String("http") && portal_url.scheme() == QLatin1String("http") &&
         on_this_machine(portal_url) && on_this_machine(token_url);
}

} // namespace

void Portal_check_root::checkRoot() { send_check(*this, PortalConstants::PATH_SHARING + PortalConstants::PATH_REST); }

void Portal_check_auth_info::checkAuthInfo()
{
  send_check(*this, PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_INFO);
}

QUrl Portal_check_auth_info::tokenServicesUrl() const
{
  return responseValues()[PortalConstants::KEY_AUTH_INFO][PortalConstants::KEY_TOKEN_SERVICES_URL].toUrl();
}

void Portal_check_auth_info::setTokenServicesUrl(const QUrl& url)
{
  responseValues()[PortalConstants::KEY_AUTH_INFO][PortalConstants::KEY_TOKEN_SERVICES_URL].fromUrl(url);
}

bool Portal_check_auth_info::isTokenBasedSecurity() const
{
  return responseValues()[PortalConstants::KEY_AUTH_INFO][PortalConstants::KEY_IS_TOKEN_BASED_SECURITY].toBool(
      PortalConstants::DEFAULT_IS_TOKEN_BASED_SECURITY);
}

void Portal_check_auth_info::setIsTokenBasedSecurity(bool tokenBased)
{
  responseValues()[PortalConstants::KEY_AUTH_INFO][PortalConstants::KEY_IS_TOKEN_BASED_SECURITY].fromBool(tokenBased);
}

void Portal_generate_token::generateToken(const QUrl& tokenUrl, UserCredentials* credentials, const QUrl& referer)
{
  if (!has_portal(*this)) {
    raiseError(invalid_portal_error());
    return;
  }
  if (!password_may_go_to(tokenUrl, *portal())) {
    raiseError(invalid_parameter_error(QStringLiteral("The token service is not reached over https")));
    return;
  }
  clear();
  setRequestMethod(PortalRequestMethod::Post);
  setRequestUrl(tokenUrl);
  setRequestPath(QString());
  PortalRestValue fields;
  if (credentials != nullptr) {
    fields[PortalConstants::KEY_USERNAME].fromString(credentials->userName());
    fields[PortalConstants::KEY_PASSWORD].fromString(credentials->password());
  }
  // The referer goes as the URL's plain text: a URL value would be sent
  // as JSON, in quotation marks, which names no page the token is for.
  fields[PortalConstants::KEY_REFERER].fromString(referer.toString());
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  setRequestParameters(fields);
  sendRequest(portal()->networkAccessManager(), QString());
}

void Portal_generate_token::updateCredentials(UserCredentials* credentials)
{
  if (credentials == nullptr)
    return;
  User_credentials_impl* data = credentials->impl();
  // An answer without an expiry gives a token that never expires, not one
  // that expired in 1970.
  const bool has_expiry = responseValues().contains(PortalConstants::KEY_EXPIRES);
  data->set_user_token(token(), requestUrl().toString(), has_expiry ? expires() : QDateTime());
  data->set_authentication_type(1);
  data->set_ssl_required(ssl());
  if (IdentityManager::autoCacheCredentials())
    IdentityManager::setCredential(credentials, data->authenticating_url());
}

} // namespace Gavlin
