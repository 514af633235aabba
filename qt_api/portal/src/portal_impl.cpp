// A portal's network access manager, credentials and token, and the
// routing of every finished reply to the request that sent it.
#include "portal_impl.h"

#include "portal_oauth.h"
#include "portal_task_impl.h"

#include "qt_api/portal_settings.h"
#include "qt_api/user_credentials_impl.h"

#include <QNetworkAccessManager>

namespace Gavlin {

Portal_impl::Portal_impl(Portal* portal)
    : PortalTask(portal), portal_(portal), default_credentials_(new UserCredentials(this)),
      manager_(new QNetworkAccessManager()), oauth_token_(new Portal_generate_oauth_token(this))
{
  connect(manager_, &QNetworkAccessManager::finished, this, &Portal_impl::on_finished);
  connect(manager_, &QNetworkAccessManager::sslErrors, this, &Portal_impl::ssl_errors);
  setRequestUrl(QUrl(PortalSettings::defaultPortalUrl()));
}

Portal_impl::~Portal_impl()
{
  // The requests still running end with the manager (their replies are
  // its children); the manager goes once the events in flight are done.
  manager_->disconnect(this);
  manager_->deleteLater();
}

UserCredentials* Portal_impl::credentials() const
{
  return credentials_ != nullptr ? credentials_.data() : default_credentials_;
}

void Portal_impl::set_credentials(UserCredentials* credentials) { credentials_ = credentials; }

QString Portal_impl::token() const
{
  QString own = credentials()->token();
  if (!own.isEmpty())
    return own;
  QString answered = token_answer[PortalConstants::KEY_TOKEN].toString();
  if (!answered.isEmpty())
    return answered;
  return oauth_token_->accessToken();
}

void Portal_impl::set_token(const QString& token)
{
  token_answer[PortalConstants::KEY_TOKEN].fromString(token);
  oauth_token_->setAccessToken(token);
}

bool Portal_impl::ssl_required() const
{
  if (credentials_ != nullptr)
    return credentials_->sslRequired();
  return default_credentials_->sslRequired() || token_answer[PortalConstants::KEY_SSL].toBool(false) ||
         oauth_token_->ssl();
}

void Portal_impl::on_finished(QNetworkReply* reply)
{
  auto* request = qobject_cast<Portal_task_impl*>(reply->request().originatingObject());
  if (request == nullptr) {
    reply->deleteLater();
    return;
  }
  request->on_finished(manager_, reply);
}

} // namespace Gavlin
