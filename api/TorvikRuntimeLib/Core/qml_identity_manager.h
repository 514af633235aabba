// QML's face of the runtime's identity manager: answers credential and OAuth
// challenges from QML, keeps credentials per server, and decides whether
// replies with SSL errors are accepted.
//
// Threading: the wrapper lives on the GUI thread. Its SSL slot is connected
// directly, so it runs on whichever thread the runtime reports the errors
// from (today the identity manager's own thread, which a worker's network
// manager waits for), and reads only an atomic copy of the flag: the slot
// itself never waits for another thread.
#pragma once

#include "qml_object.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSslError>
#include <QUrl>

#include <atomic>

class QNetworkReply;
class QmlUserCredentials;

namespace Gavlin {
class UserCredentials;
}

class QmlIdentityManager : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool ignoreSslErrors READ ignoreSslErrors WRITE setIgnoreSslErrors NOTIFY ignoreSslErrorsChanged)
  Q_PROPERTY(bool autoCacheCredentials READ autoCacheCredentials WRITE setAutoCacheCredentials NOTIFY
                 autoCacheCredentialsChanged)
  Q_PROPERTY(int challengeTimeoutSeconds READ challengeTimeoutSeconds WRITE setChallengeTimeoutSeconds NOTIFY
                 challengeTimeoutSecondsChanged)

public:
  explicit QmlIdentityManager(QObject* parent = nullptr);
  ~QmlIdentityManager() override;

  bool ignoreSslErrors() const { return ignoreSslErrors_.load(); }
  void setIgnoreSslErrors(bool ignore);
  bool autoCacheCredentials() const;
  void setAutoCacheCredentials(bool autoCache);
  int challengeTimeoutSeconds() const;
  void setChallengeTimeoutSeconds(int seconds);

  Q_INVOKABLE QmlUserCredentials* credential(const QUrl& url);
  Q_INVOKABLE void removeAllCredentials();
  Q_INVOKABLE bool removeCredential(const QUrl& url);
  Q_INVOKABLE bool removeCredential(QmlUserCredentials* credential);
  Q_INVOKABLE bool setCredential(QmlUserCredentials* credential, const QUrl& url);
  Q_INVOKABLE void setOAuthCodeForUrl(const QUrl& authorizationUrl, const QString& authorizationCode);

  // Wrappers of challenged credentials still held (one per credentials).
  int challengeWrapperCount() const;

signals:
  void userCredentialsRequired(QUrl url, QmlUserCredentials* credentials);
  void oAuthCodeRequired(QUrl authorizationUrl);
  void ignoreSslErrorsChanged();
  void autoCacheCredentialsChanged();
  void challengeTimeoutSecondsChanged();

protected:
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

private slots:
  void onUserCredentialsRequired(QString url, Gavlin::UserCredentials* rtUserCredentials);
  void onSslErrors(QNetworkReply* reply, QList<QSslError> errors);
  void onOAuthCodeRequired(QString authorizationUrl);

private:
  std::atomic<bool> ignoreSslErrors_{false};
  QMetaObject::Connection credentialsConnection_;
  QMetaObject::Connection oAuthConnection_;
  QMetaObject::Connection sslConnection_;
  // One wrapper per challenged credentials, reused by later challenges of
  // the same credentials and freed when they go.
  QHash<Gavlin::UserCredentials*, QPointer<QmlUserCredentials>> challengeWrappers_;
};
