// QML's copy of an OAuth client registration (client id and secret, redirect
// URI, user or app sign-in), written into credentials when assigned to them.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/oauth_client_info.h>

// Lets QML fill in an OAuth client registration one property at a time or as one JSON map. Both
// ways write the same value member, which C++ code then reads through value(). The json property
// has no signal of its own; a JSON write raises those of the four other properties instead.
class QmlOAuthClientInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::OAuthMode oAuthMode READ oAuthMode WRITE setOAuthMode NOTIFY oAuthModeChanged)
  Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
  Q_PROPERTY(QString clientSecret READ clientSecret WRITE setClientSecret NOTIFY clientSecretChanged)
  Q_PROPERTY(QString redirectUri READ redirectUri WRITE setRedirectUri NOTIFY redirectUriChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlOAuthClientInfo(QObject* parent = nullptr);
  QmlOAuthClientInfo(const Gavlin::OAuthClientInfo& info, QObject* parent);
  QmlOAuthClientInfo(const QVariantMap& json, QObject* parent);

  QmlEnums::OAuthMode oAuthMode() const;
  void setOAuthMode(QmlEnums::OAuthMode mode);
  QString clientId() const { return info_.clientId(); }
  void setClientId(const QString& id);
  QString clientSecret() const { return info_.clientSecret(); }
  void setClientSecret(const QString& secret);
  QString redirectUri() const { return info_.redirectUri(); }
  void setRedirectUri(const QString& uri);

  QString toJsonString() const override;
  QVariantMap json() const override { return QmlObject::json(); }
  void setJson(const QVariantMap& json) override;

  // Returns the live member: later setters and JSON writes show through the reference, which ends
  // with this object. Copy it to keep a snapshot.
  const Gavlin::OAuthClientInfo& value() const { return info_; }

signals:
  // The setters raise these signals only on a change, but setJson() raises all four on each write,
  // so a handler may run with its value unchanged.
  void oAuthModeChanged();
  void clientIdChanged();
  void clientSecretChanged();
  void redirectUriChanged();

private:
  Gavlin::OAuthClientInfo info_;
};
