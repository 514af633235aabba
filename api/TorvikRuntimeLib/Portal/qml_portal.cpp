// The portal wrapper. Reads of credentials, description and user hand QML
// new objects; only the sign-in's end announces what it read. Debug lines
// name the user but never a password, token or client secret, and show
// URLs redacted.
#include "qml_portal.h"

#include <TorvikRuntimeUtilityLib/Utility/debug_utility.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/portal_info.h>
#include <qt_api/portal_user_info.h>
#include <qt_api/user_credentials.h>

#include <QJSEngine>
#include <QNetworkReply>
#include <QQmlEngine>

QmlPortal::QmlPortal(QObject* parent) : QmlObject(parent), portal_(new Gavlin::Portal(this))
{
  connectSignals();
  setupNewRtPtr(portal_.data());
}

QmlPortal::QmlPortal(Gavlin::Portal* portal, QObject* parent) : QmlObject(parent), portal_(portal) { connectSignals(); }

QmlPortal::~QmlPortal() { disconnectSignals(); }

void QmlPortal::connectSignals()
{
  if (!portal_)
    return;
  connect(portal_, &Gavlin::Portal::signInComplete, this, &QmlPortal::onSignInComplete);
  connect(portal_, &Gavlin::Portal::signInError, this, &QmlPortal::onSignInError);
  connect(portal_, &Gavlin::Portal::signedInChanged, this, &QmlPortal::onSignedInChanged);
  connect(portal_, &Gavlin::Portal::sslErrors, this, &QmlPortal::onSslError);
}

void QmlPortal::disconnectSignals()
{
  if (portal_)
    disconnect(portal_, nullptr, this, nullptr);
}

QString QmlPortal::toJsonString() const { return portal_ ? portal_->toJson() : QString(); }

void QmlPortal::setJson(const QVariantMap& json)
{
  if (portal_)
    portal_->fromJson(JsonUtility::toString(json));
  emit currentVersionChanged();
  emit credentialsChanged();
  emit expiresChanged();
  emit infoChanged();
  emit tokenChanged();
  emit urlChanged();
  emit userChanged();
  emit signedInChanged();
}

QString QmlPortal::currentVersion() const { return portal_ ? portal_->currentVersion() : QString(); }

QmlUserCredentials* QmlPortal::credentials() const
{
  Gavlin::UserCredentials* credentials = portal_ ? portal_->credentials() : nullptr;
  qCDebug(QML_PORTAL) << Q_FUNC_INFO << (credentials ? credentials->userName() : QString());
  return credentials ? engineOwned(new QmlUserCredentials(credentials, nullptr)) : nullptr;
}

void QmlPortal::setCredentials(QmlUserCredentials* credentials)
{
  Gavlin::UserCredentials* rtCredentials = credentials ? credentials->rtUserCredentials() : nullptr;
  qCDebug(QML_PORTAL) << Q_FUNC_INFO << (rtCredentials ? rtCredentials->userName() : QString());
  if (portal_)
    portal_->setCredentials(rtCredentials);
  emit credentialsChanged();
}

QDateTime QmlPortal::expires() const { return portal_ ? portal_->expires() : QDateTime(); }

void QmlPortal::setExpires(const QDateTime& expires)
{
  if (!portal_ || portal_->expires() == expires)
    return;
  portal_->setExpires(expires);
  emit expiresChanged();
}

QmlPortalInfo* QmlPortal::portalInfo() const
{
  return engineOwned(new QmlPortalInfo(portal_ ? portal_->portalInfo() : Gavlin::PortalInfo(), nullptr));
}

bool QmlPortal::signedIn() const { return portal_ && portal_->signedIn(); }

QString QmlPortal::token() const { return portal_ ? portal_->token() : QString(); }

void QmlPortal::setToken(const QString& token)
{
  if (!portal_ || portal_->token() == token)
    return;
  portal_->setToken(token);
  emit tokenChanged();
}

QUrl QmlPortal::url() const { return portal_ ? portal_->url() : QUrl(); }

void QmlPortal::setUrl(const QUrl& url)
{
  if (!portal_ || portal_->url() == url)
    return;
  portal_->setUrl(url);
  emit urlChanged();
}

QmlPortalUserInfo* QmlPortal::user() const
{
  return engineOwned(new QmlPortalUserInfo(portal_ ? portal_->user() : Gavlin::PortalUserInfo(), nullptr));
}

void QmlPortal::signIn()
{
  if (portal_)
    portal_->signIn();
}

void QmlPortal::signOut()
{
  if (portal_)
    portal_->signOut();
}

void QmlPortal::onSignInComplete()
{
  qCDebug(QML_PORTAL) << Q_FUNC_INFO;
  emit signInComplete();
  emit currentVersionChanged();
  emit expiresChanged();
  emit infoChanged();
  emit tokenChanged();
  emit userChanged();
}

void QmlPortal::onSignInError(const Gavlin::ServiceError& error)
{
  qCDebug(QML_PORTAL).noquote() << Q_FUNC_INFO << error.code() << DebugUtility::redactedText(error.message())
                                << DebugUtility::redactedText(error.details());
  // The wrapper keeps the last error no script took, and only that one: an
  // error nobody takes would otherwise never be freed. One that a handler
  // took into a script is the engine's from then on, so that a later error
  // never frees it under the script that holds it.
  delete lastSignInError_;
  const QPointer<QmlServiceError> sent = new QmlServiceError(error, this);
  lastSignInError_ = sent;
  const QPointer<QmlPortal> self(this);
  emit signInError(sent);
  if (!self || !sent || !qjsEngine(sent))
    return;
  lastSignInError_ = nullptr;
  sent->setParent(nullptr);
  QQmlEngine::setObjectOwnership(sent, QQmlEngine::JavaScriptOwnership);
}

void QmlPortal::onSignedInChanged()
{
  qCDebug(QML_PORTAL) << Q_FUNC_INFO;
  emit signedInChanged();
}

// The errors stand: the request they hit fails and its error arrives
// through the sign-in's error path.
void QmlPortal::onSslError(QNetworkReply* reply, QList<QSslError> errors)
{
  QStringList texts;
  for (const QSslError& error : errors)
    texts.append(error.errorString());
  qCDebug(QML_PORTAL).noquote() << Q_FUNC_INFO
                                << (reply ? DebugUtility::redactedText(reply->url().toString()) : QString())
                                << texts.join(QStringLiteral("; "));
}
