// QML's handle on one portal: its URL and credentials, sign-in and
// sign-out, and what the sign-in read (version, token, expiry, the portal's
// self description and the signed-in user). Failures reach QML only as
// signInError. SSL errors are never ignored here: they are logged and the
// request they hit fails through the portal's own error path.
//
// The json property holds the sign-in state with the token, so that an
// application can restore a session: it is a secret, to be stored as one,
// and it is never logged.
#pragma once

#include "qml_portal_values.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/portal.h>

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSslError>
#include <QUrl>

class QNetworkReply;

class QmlPortal : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY currentVersionChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QDateTime expires READ expires WRITE setExpires NOTIFY expiresChanged)
  Q_PROPERTY(QmlPortalInfo* portalInfo READ portalInfo NOTIFY infoChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlPortalUserInfo* user READ user NOTIFY userChanged)
  Q_PROPERTY(QObject* _internalObject READ internalObject CONSTANT)

public:
  explicit QmlPortal(QObject* parent = nullptr);
  // Wraps a portal someone else owns (a request's portal handed to QML).
  QmlPortal(Gavlin::Portal* portal, QObject* parent);
  ~QmlPortal() override;

  Gavlin::Portal* rtPortal() const { return portal_; }
  const QObject* rtObject() const override { return portal_; }
  QObject* rtObject() override { return portal_; }
  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;

  QString currentVersion() const;
  QmlUserCredentials* credentials() const;
  void setCredentials(QmlUserCredentials* credentials);
  QDateTime expires() const;
  void setExpires(const QDateTime& expires);
  QmlPortalInfo* portalInfo() const;
  bool signedIn() const;
  QString token() const;
  void setToken(const QString& token);
  QUrl url() const;
  void setUrl(const QUrl& url);
  QmlPortalUserInfo* user() const;
  QObject* internalObject() const { return portal_; }

  Q_INVOKABLE void signIn();
  Q_INVOKABLE void signOut();

signals:
  void currentVersionChanged();
  void credentialsChanged();
  void expiresChanged();
  void infoChanged();
  void tokenChanged();
  void urlChanged();
  void userChanged();
  void signInComplete();
  void signInError(QmlServiceError* error);
  void signedInChanged();

private slots:
  void onSignInComplete();
  void onSignInError(const Gavlin::ServiceError& error);
  void onSignedInChanged();
  void onSslError(QNetworkReply* reply, QList<QSslError> errors);

private:
  void connectSignals();
  void disconnectSignals();

  QPointer<Gavlin::Portal> portal_;
  QPointer<QmlServiceError> lastSignInError_;
};
