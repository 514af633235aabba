// QML's face of the credentials that layers, tasks and the portal send:
// user name and password, or a token with its Referer and expiry, or OAuth
// client information. A wrapper QML makes owns its credentials; one made
// around existing credentials only refers to them, and answers neutral
// values once they are gone.
#pragma once

#include "qml_oauth_client_info.h"

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/user_credentials.h>

#include <QDateTime>
#include <QPointer>

class QmlUserCredentials : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QmlEnums::AuthenticationType type READ type CONSTANT)
  Q_PROPERTY(QString referer READ referer WRITE setReferer NOTIFY refererChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
  Q_PROPERTY(QDateTime tokenExpiry READ tokenExpiry WRITE setTokenExpiry NOTIFY tokenExpiryChanged)
  Q_PROPERTY(QString tokenServiceUrl READ tokenServiceUrl WRITE setTokenServiceUrl NOTIFY tokenServiceUrlChanged)
  Q_PROPERTY(
      QmlOAuthClientInfo* oAuthClientInfo READ oAuthClientInfo WRITE setOAuthClientInfo NOTIFY oAuthClientInfoChanged)
  Q_PROPERTY(bool sslRequired READ sslRequired CONSTANT)
  Q_PROPERTY(QString authenticatingHost READ authenticatingHost CONSTANT)

public:
  // The placeholder that stands in for a missing token beside a Referer.
  static const char* const placeholder;

  explicit QmlUserCredentials(QObject* parent = nullptr);
  QmlUserCredentials(Gavlin::UserCredentials* credentials, QObject* parent);

  QString userName() const;
  void setUserName(const QString& userName);
  QString password() const;
  void setPassword(const QString& password);
  QmlEnums::AuthenticationType type() const;
  QString referer() const;
  void setReferer(const QString& referer);
  QString token() const;
  void setToken(const QString& token);
  QDateTime tokenExpiry() const;
  void setTokenExpiry(const QDateTime& expiry);
  QString tokenServiceUrl() const;
  void setTokenServiceUrl(const QString& url);
  QmlOAuthClientInfo* oAuthClientInfo() const;
  void setOAuthClientInfo(QmlOAuthClientInfo* info);
  bool sslRequired() const;
  QString authenticatingHost() const;

  Q_INVOKABLE bool equals(QmlUserCredentials* credentials) const;

  // For wrappers that keep credentials of their own: refer to the other
  // wrapper's credentials from now on (a null one is refused).
  void setUserCredentials(QmlUserCredentials* credentials);

  QObject* rtObject() override { return credentials_; }
  const QObject* rtObject() const override { return credentials_; }
  Gavlin::UserCredentials* rtUserCredentials() const { return credentials_; }

signals:
  void userNameChanged();
  void passwordChanged();
  void refererChanged();
  void tokenChanged();
  void tokenExpiryChanged();
  void tokenServiceUrlChanged();
  void oAuthClientInfoChanged();

private:
  QPointer<Gavlin::UserCredentials> credentials_;
  // A Referer written before any token waits here: stored with a
  // placeholder token, it would be sent to services and block user accounts.
  QString pending_referer_;
};
