// Challenges are subscribed to only while QML listens: the runtime asks the
// application only while its challenge signal has a receiver, so without a
// handler (none yet, or the last one gone) a refused request fails at once
// instead of waiting for nobody.
#include "qml_identity_manager.h"

#include "qml_logging.h"

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>

#include <qt_api/identity_manager.h>
#include <qt_api/redacted_text.h>

#include <QMetaMethod>
#include <QNetworkReply>

using Gavlin::IdentityManager;

QmlIdentityManager::QmlIdentityManager(QObject* parent) : QmlObject(parent)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO;
  sslConnection_ = connect(IdentityManager::instance(), &IdentityManager::sslErrors, this,
                           &QmlIdentityManager::onSslErrors, Qt::DirectConnection);
}

QmlIdentityManager::~QmlIdentityManager()
{
  disconnect(sslConnection_);
  disconnect(credentialsConnection_);
  disconnect(oAuthConnection_);
}

void QmlIdentityManager::setIgnoreSslErrors(bool ignore)
{
  if (ignore == ignoreSslErrors_.load())
    return;
  ignoreSslErrors_.store(ignore);
  emit ignoreSslErrorsChanged();
}

bool QmlIdentityManager::autoCacheCredentials() const { return IdentityManager::autoCacheCredentials(); }

void QmlIdentityManager::setAutoCacheCredentials(bool autoCache)
{
  if (autoCache == IdentityManager::autoCacheCredentials())
    return;
  IdentityManager::setAutoCacheCredentials(autoCache);
  emit autoCacheCredentialsChanged();
}

int QmlIdentityManager::challengeTimeoutSeconds() const { return IdentityManager::challengeTimeoutSeconds(); }

void QmlIdentityManager::setChallengeTimeoutSeconds(int seconds)
{
  if (seconds == IdentityManager::challengeTimeoutSeconds())
    return;
  IdentityManager::setChallengeTimeoutSeconds(seconds);
  emit challengeTimeoutSecondsChanged();
}

QmlUserCredentials* QmlIdentityManager::credential(const QUrl& url)
{
  Gavlin::UserCredentials* stored = IdentityManager::credential(url.toString());
  return QmlObject::getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(stored, nullptr);
}

void QmlIdentityManager::removeAllCredentials() { IdentityManager::removeAllCredentials(); }

bool QmlIdentityManager::removeCredential(const QUrl& url) { return IdentityManager::removeCredential(url.toString()); }

bool QmlIdentityManager::removeCredential(QmlUserCredentials* credential)
{
  if (!credential || !credential->rtUserCredentials())
    return false;
  return IdentityManager::removeCredential(credential->rtUserCredentials());
}

bool QmlIdentityManager::setCredential(QmlUserCredentials* credential, const QUrl& url)
{
  if (!credential || !credential->rtUserCredentials())
    return false;
  return IdentityManager::setCredential(credential->rtUserCredentials(), url.toString());
}

void QmlIdentityManager::setOAuthCodeForUrl(const QUrl& authorizationUrl, const QString& authorizationCode)
{
  IdentityManager::setOAuthCodeForUrl(authorizationUrl.toString(), authorizationCode);
}

int QmlIdentityManager::challengeWrapperCount() const
{
  int n = 0;
  for (const auto& wrapper : challengeWrappers_)
    n += wrapper ? 1 : 0;
  return n;
}

void QmlIdentityManager::connectNotify(const QMetaMethod& signal)
{
  if (!credentialsConnection_ && signal == QMetaMethod::fromSignal(&QmlIdentityManager::userCredentialsRequired)) {
    credentialsConnection_ = connect(IdentityManager::instance(), &IdentityManager::userCredentialsRequired, this,
                                     &QmlIdentityManager::onUserCredentialsRequired);
  } else if (!oAuthConnection_ && signal == QMetaMethod::fromSignal(&QmlIdentityManager::oAuthCodeRequired)) {
    oAuthConnection_ = connect(IdentityManager::instance(), &IdentityManager::oAuthCodeRequired, this,
                               &QmlIdentityManager::onOAuthCodeRequired);
  }
  QmlObject::connectNotify(signal);
}

void QmlIdentityManager::disconnectNotify(const QMetaMethod& signal)
{
  // Called for a null method too (a disconnect of everything). receivers()
  // counts QML handlers as they come and go, where isSignalConnected()
  // stays true once QML has connected.
  if (credentialsConnection_ && receivers(SIGNAL(userCredentialsRequired(QUrl, QmlUserCredentials*))) == 0) {
    disconnect(credentialsConnection_);
    credentialsConnection_ = QMetaObject::Connection();
  }
  if (oAuthConnection_ && receivers(SIGNAL(oAuthCodeRequired(QUrl))) == 0) {
    disconnect(oAuthConnection_);
    oAuthConnection_ = QMetaObject::Connection();
  }
  QmlObject::disconnectNotify(signal);
}

void QmlIdentityManager::onUserCredentialsRequired(QString url, Gavlin::UserCredentials* rtUserCredentials)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO << Gavlin::redacted_url(QUrl(url));
  if (!rtUserCredentials)
    return;
  QPointer<QmlUserCredentials>& wrapper = challengeWrappers_[rtUserCredentials];
  if (!wrapper) {
    wrapper = new QmlUserCredentials(rtUserCredentials, this);
    // The wrapper never outlives the credentials it refers to.
    connect(rtUserCredentials, &QObject::destroyed, wrapper.data(), &QObject::deleteLater);
    connect(rtUserCredentials, &QObject::destroyed, this,
            [this, rtUserCredentials] { challengeWrappers_.remove(rtUserCredentials); });
  }
  emit userCredentialsRequired(QUrl(url), wrapper.data());
}

void QmlIdentityManager::onSslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
  // Runs on the network thread: reads the atomic flag and the reply only.
  const QString url = reply ? Gavlin::redacted_url(reply->url()) : QString();
  if (reply && ignoreSslErrors_.load()) {
    qCWarning(QML_CORE) << Q_FUNC_INFO << "Ignoring SSL error" << url << errors;
    reply->ignoreSslErrors();
    return;
  }
  qCDebug(QML_CORE) << Q_FUNC_INFO << url << errors;
}

void QmlIdentityManager::onOAuthCodeRequired(QString authorizationUrl)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO << Gavlin::redacted_url(QUrl(authorizationUrl));
  emit oAuthCodeRequired(QUrl(authorizationUrl));
}
