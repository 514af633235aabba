// Holds its own copy, so changing it in QML changes no credentials until it
// is assigned to them.
#include "qml_oauth_client_info.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Edits a separate copy of an OAuth client registration. Each setter compares first and signals
// only a real change, which keeps QML bindings in both directions from chasing each other. A JSON
// write reads the whole copy over and signals all four properties without comparing.
QmlOAuthClientInfo::QmlOAuthClientInfo(QObject* parent) : QmlObject(parent) {}

QmlOAuthClientInfo::QmlOAuthClientInfo(const Gavlin::OAuthClientInfo& info, QObject* parent)
    : QmlObject(parent), info_(info)
{
}

// Called during construction, setJson() is this class's version even if a subclass overrides it,
// and its signals find nothing connected yet.
QmlOAuthClientInfo::QmlOAuthClientInfo(const QVariantMap& json, QObject* parent) : QmlObject(parent) { setJson(json); }

QmlEnums::OAuthMode QmlOAuthClientInfo::oAuthMode() const
{
  // The two enumerations are separate types matched by number, so their values must stay equal,
  // here and in setOAuthMode().
  return static_cast<QmlEnums::OAuthMode>(static_cast<int>(info_.oAuthMode()));
}

void QmlOAuthClientInfo::setOAuthMode(QmlEnums::OAuthMode mode)
{
  if (mode == oAuthMode())
    return;
  info_.setOAuthMode(static_cast<Gavlin::OAuthMode>(static_cast<int>(mode)));
  emit oAuthModeChanged();
}

void QmlOAuthClientInfo::setClientId(const QString& id)
{
  if (id == info_.clientId())
    return;
  info_.setClientId(id);
  emit clientIdChanged();
}

void QmlOAuthClientInfo::setClientSecret(const QString& secret)
{
  if (secret == info_.clientSecret())
    return;
  info_.setClientSecret(secret);
  emit clientSecretChanged();
}

void QmlOAuthClientInfo::setRedirectUri(const QString& uri)
{
  if (uri == info_.redirectUri())
    return;
  info_.setRedirectUri(uri);
  emit redirectUriChanged();
}

QString QmlOAuthClientInfo::toJsonString() const { return info_.toJson(); }

void QmlOAuthClientInfo::setJson(const QVariantMap& json)
{
  info_.fromJson(JsonUtility::toString(json));
  // All four signals follow the read, so a handler of the first one already sees the new values of
  // the others.
  emit oAuthModeChanged();
  emit clientIdChanged();
  emit clientSecretChanged();
  emit redirectUriChanged();
}
