// The state of one Portal. It is itself a portal request (its request URL
// is the portal URL, its ready state and error are the sign-in's), owns the
// network access manager of every request of the portal, routes each
// finished reply to the request that sent it, and runs the sign-in: the
// REST root, the portal information, a token (user name and password, or
// OAuth) unless the identity manager holds a valid one, the portal's self
// description, then the signed-in user.
#pragma once

#include "qt_api/portal.h"
#include "qt_api/portal_task.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

namespace Gavlin {

class Portal_check_root;
class Portal_check_auth_info;
class Portal_generate_token;
class Portal_check_oauth_code;
class Portal_generate_oauth_token;
class PortalDownloadInfo;
class PortalDownloadUserInfo;
class PortalInfo;
class PortalUserInfo;

class Portal_impl : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_impl(Portal* portal);
  ~Portal_impl() override;

  // Signs out, then forgets the request (the portal URL with it).
  void clear() override;
  bool is_portal_empty() const { return requestUrl().isEmpty(); }

  Portal* portal_object() const { return portal_; }
  UserCredentials* credentials() const;
  void set_credentials(UserCredentials* credentials);
  QNetworkAccessManager* network_access_manager() const { return manager_; }

  void sign_in();
  void sign_in(const QString& user, const QString& password);
  void sign_out();
  bool signed_in() const;

  QString token() const;
  void set_token(const QString& token);
  QDateTime expires() const;
  void set_expires(const QDateTime& expires);
  QString current_version() const;
  PortalInfo portal_info() const;
  PortalUserInfo user() const;
  // Portal requests go over https: the credentials ask for it, or a token
  // answer said so.
  bool ssl_required() const;

  // The sign-in state: the REST root, portal information and token answers.
  QVariant to_variant() const;
  void from_variant(const QVariant& value);

  Portal_generate_oauth_token* oauth_token_request() const { return generate_oauth_token_; }

signals:
  void ssl_errors(QNetworkReply* reply, QList<QSslError> errors);
  void signed_in_changed();

private slots:
  void on_check_root_complete();
  void on_check_root_error(const Gavlin::ServiceError& error);
  void on_check_auth_info_complete();
  void on_check_auth_info_error(const Gavlin::ServiceError& error);
  void on_generate_token_complete();
  void on_generate_token_error(const Gavlin::ServiceError& error);
  void on_check_oauth_code_complete();
  void on_check_oauth_code_error(const Gavlin::ServiceError& error);
  void on_generate_oauth_token_complete();
  void on_generate_oauth_token_error(const Gavlin::ServiceError& error);
  void on_info_complete();
  void on_info_error(const Gavlin::ServiceError& error);
  void on_user_complete();
  void on_user_error(const Gavlin::ServiceError& error);
  void on_finished(QNetworkReply* reply);
  void on_authentication_request(QNetworkReply* reply, QAuthenticator* authenticator);
  void on_proxy_authentication_required(const QNetworkProxy& proxy, QAuthenticator* authenticator);

private:
  // The identity manager's credential for the URL when its token is still
  // good; an unusable entry is removed.
  bool use_cached_credential_(const QUrl& url);
  // The cached credential while the identity manager still holds it under
  // its URL; a removed one is forgotten here too.
  UserCredentials* cached_credential_() const;
  void download_self_();
  void connect_step_(PortalTask* step, void (Portal_impl::*complete)(),
                     void (Portal_impl::*error)(const Gavlin::ServiceError&));

  Portal* portal_;
  UserCredentials* default_credentials_;
  QPointer<UserCredentials> credentials_;
  // The credentials signIn(user, password) made; replaced by the next.
  QPointer<UserCredentials> own_credentials_;
  mutable QPointer<UserCredentials> cached_;
  Portal_check_root* check_root_;
  Portal_check_auth_info* check_auth_info_;
  Portal_generate_token* generate_token_;
  Portal_check_oauth_code* check_oauth_code_;
  Portal_generate_oauth_token* generate_oauth_token_;
  PortalDownloadInfo* download_info_;
  PortalDownloadUserInfo* download_user_;
  QNetworkAccessManager* manager_;
};

} // namespace Gavlin
