// The identity manager: singleton, credential cache and its keys, and the
// application's challenges.
#include "qt_api/identity_manager.h"

#include "qt_api/identity_manager_impl.h"
#include "qt_api/user_credentials.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>
#include <QUrl>
#include <mutex>

namespace Gavlin {

namespace {

// Both singletons live on the application's thread, where the handlers of
// their signals run; a network thread that happens to make them first must
// not take them along when it ends.
void move_to_application_thread(QObject* object)
{
  if (QCoreApplication* app = QCoreApplication::instance())
    if (object->thread() != app->thread())
      object->moveToThread(app->thread());
}

} // namespace

Identity_manager_impl* Identity_manager_impl::instance()
{
  static Identity_manager_impl* impl = [] {
    auto* made = new Identity_manager_impl;
    move_to_application_thread(made);
    return made;
  }();
  return impl;
}

IdentityManager::IdentityManager() : Object(nullptr)
{
  qRegisterMetaType<UserCredentials*>("Gavlin::UserCredentials*");
  qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
  qRegisterMetaType<QNetworkReply*>("QNetworkReply*");
}

IdentityManager* IdentityManager::instance()
{
  // Made once and kept for the whole process: credentials destroyed during
  // static destruction still find it.
  static IdentityManager* manager = [] {
    Identity_manager_impl::instance();
    auto* made = new IdentityManager;
    move_to_application_thread(made);
    return made;
  }();
  return manager;
}

QString IdentityManager::server_root(const QString& url_text)
{
  const QUrl url(url_text);
  QString authority = url.host(QUrl::FullyDecoded);
  if (url.port() != -1)
    authority += QLatin1Char(':') + QString::number(url.port());
  const QString path = url.path(QUrl::FullyDecoded);
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString root;
  if (parts.size() == 1) {
    root = url_text;
  } else {
    root = url.scheme() + QLatin1String("://") + authority;
    if (!path.contains(QLatin1String("/sharing/rest/"), Qt::CaseInsensitive)) {
      for (const QString& part : parts) {
        if (part.compare(QLatin1String("services"), Qt::CaseInsensitive) == 0) {
          root += QLatin1Char('/') + parts.first();
          break;
        }
      }
    }
  }
  return root;
}

QString IdentityManager::cache_key(const QString& url_text)
{
  QString key = server_root(url_text).toLower();
  int host_start = key.indexOf(QLatin1String("://"));
  host_start = host_start < 0 ? 0 : host_start + 3;
  if (key.midRef(host_start).startsWith(QLatin1String("www.")))
    key.remove(host_start, 4);
  return key;
}

bool IdentityManager::autoCacheCredentials()
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->auto_cache;
}

void IdentityManager::setAutoCacheCredentials(bool autoCache)
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  d->auto_cache = autoCache;
}

bool IdentityManager::setCredential(UserCredentials* credentials, const QString& url)
{
  if (url.isEmpty() || !credentials)
    return false;
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  d->cache.insert(cache_key(url), credentials);
  return true;
}

UserCredentials* IdentityManager::credential(const QString& url)
{
  if (url.isEmpty())
    return nullptr;
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  // Every request asks, and most applications cache nothing: the key (a
  // URL parse) is made only when there is something to find.
  if (d->cache.isEmpty())
    return nullptr;
  auto it = d->cache.constFind(cache_key(url));
  return it == d->cache.constEnd() ? nullptr : it.value().data();
}

bool IdentityManager::removeCredential(const QString& url)
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  return !d->cache.isEmpty() && d->cache.remove(cache_key(url)) > 0;
}

bool IdentityManager::removeCredential(UserCredentials* credentials)
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  for (auto it = d->cache.begin(); it != d->cache.end(); ++it) {
    if (it.value() == credentials) {
      d->cache.erase(it);
      return true;
    }
  }
  return false;
}

void IdentityManager::remove_all_entries_of(const UserCredentials* credentials)
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  for (auto it = d->cache.begin(); it != d->cache.end();) {
    if (it.value().data() == credentials || it.value().isNull())
      it = d->cache.erase(it);
    else
      ++it;
  }
}

void IdentityManager::removeAllCredentials()
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  d->cache.clear();
}

void IdentityManager::setOAuthCodeForUrl(const QString& authorizationUrl, const QString& code)
{
  emit Identity_manager_impl::instance()->oauth_code_complete(authorizationUrl, code);
}

int IdentityManager::challengeTimeoutSeconds()
{
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->challenge_timeout_seconds;
}

void IdentityManager::setChallengeTimeoutSeconds(int seconds)
{
  if (seconds < 0)
    return;
  Identity_manager_impl* d = Identity_manager_impl::instance();
  std::lock_guard<std::mutex> lock(d->mutex);
  d->challenge_timeout_seconds = seconds;
}

bool IdentityManager::isUserCredentialsRequiredConnected()
{
  return instance()->isSignalConnected(QMetaMethod::fromSignal(&IdentityManager::userCredentialsRequired));
}

bool IdentityManager::isOAuthCodeRequiredConnected()
{
  return instance()->isSignalConnected(QMetaMethod::fromSignal(&IdentityManager::oAuthCodeRequired));
}

} // namespace Gavlin
