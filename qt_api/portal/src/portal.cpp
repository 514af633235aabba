// The public portal handle, forwarding to its state.
#include "qt_api/portal.h"

#include "portal_impl.h"

#include "qt_api/json_conversion.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_user_info.h"

namespace Gavlin {

Portal::Portal(QObject* parent) : Object(parent), d_(new Portal_impl(this)) { init_(); }

Portal::Portal(const QString& url, UserCredentials* credentials, QObject* parent)
    : Object(parent), d_(new Portal_impl(this))
{
  init_();
  setUrl(QUrl(url));
  setCredentials(credentials);
}

Portal::~Portal() = default;

void Portal::init_()
{
  disconnect(d_, nullptr, this, nullptr);
  connect(d_, &PortalTask::requestComplete, this, &Portal::signInComplete);
  connect(d_, &PortalTask::requestError, this, &Portal::signInError);
  connect(d_, &Portal_impl::signed_in_changed, this, &Portal::signedInChanged);
  connect(d_, &Portal_impl::ssl_errors, this, &Portal::sslErrors);
  d_->setPortal(this);
}

QUrl Portal::url() const { return d_->requestUrl(); }
void Portal::setUrl(const QUrl& url) { d_->setRequestUrl(url); }
bool Portal::isEmpty() const { return d_->is_portal_empty(); }
UserCredentials* Portal::credentials() const { return d_->credentials(); }
void Portal::setCredentials(UserCredentials* credentials) { d_->set_credentials(credentials); }
QString Portal::token() const { return d_->token(); }
void Portal::setToken(const QString& token) { d_->set_token(token); }
void Portal::signIn() { d_->sign_in(); }
void Portal::signIn(const QString& user, const QString& password) { d_->sign_in(user, password); }
void Portal::signOut() { d_->sign_out(); }
bool Portal::signedIn() const { return d_->signed_in(); }
QDateTime Portal::expires() const { return d_->expires(); }
void Portal::setExpires(const QDateTime& expires) { d_->set_expires(expires); }
QString Portal::currentVersion() const { return d_->current_version(); }
PortalInfo Portal::portalInfo() const { return d_->portal_info(); }
PortalUserInfo Portal::user() const { return d_->user(); }
void Portal::clear() { d_->clear(); }
QVariant Portal::toVariant() const { return d_->to_variant(); }
void Portal::fromVariant(const QVariant& value) { d_->from_variant(value); }
QString Portal::toJson() const { return variant_to_json(d_->to_variant()); }

void Portal::fromJson(const QString& json)
{
  QVariantMap state;
  if (json_to_variant_map(state, json))
    d_->from_variant(state);
}

QNetworkAccessManager* Portal::networkAccessManager() const { return d_->network_access_manager(); }
ServiceError Portal::serviceError() const { return d_->serviceError(); }

} // namespace Gavlin
