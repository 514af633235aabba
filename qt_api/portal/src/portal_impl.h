// The state of one Portal. It is itself a portal request (its request URL
// is the portal URL, its ready state and error are the sign-in's), owns the
// network access manager of every request of the portal and routes each
// finished reply to the request that sent it.
#pragma once

#include "qt_api/portal.h"
#include "qt_api/portal_task.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace Gavlin {

class Portal_generate_oauth_token;

class Portal_impl : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_impl(Portal* portal);
  ~Portal_impl() override;

  Portal* portal_object() const { return portal_; }
  UserCredentials* credentials() const;
  void set_credentials(UserCredentials* credentials);
  QNetworkAccessManager* network_access_manager() const { return manager_; }

  QString token() const;
  void set_token(const QString& token);
  // Portal requests go over https: the credentials ask for it, or a token
  // answer said so.
  bool ssl_required() const;
  bool is_portal_empty() const { return requestUrl().isEmpty(); }

  // The answers of the sign-in's token requests (user name and password;
  // OAuth), which the token and the https rule read.
  PortalRestValue token_answer;
  Portal_generate_oauth_token* oauth_token_request() const { return oauth_token_; }

signals:
  void ssl_errors(QNetworkReply* reply, QList<QSslError> errors);
  void signed_in_changed();

private slots:
  void on_finished(QNetworkReply* reply);

private:
  Portal* portal_;
  UserCredentials* default_credentials_;
  QPointer<UserCredentials> credentials_;
  QNetworkAccessManager* manager_;
  Portal_generate_oauth_token* oauth_token_;
};

} // namespace Gavlin
