// The application proxy behind a mutex: written by the application's thread,
// read by every network thread.
#include "qt_api/proxy_setup.h"

#include "qt_api/user_credentials.h"

#include <mutex>

namespace Gavlin {

namespace {

struct Application_proxy {
  std::mutex mutex;
  QNetworkProxy proxy;
};

// The local static is built on the first call, and the language makes that safe when several
// threads arrive together. Callers must take the mutex before they touch the proxy.
Application_proxy& application()
{
  static Application_proxy p;
  return p;
}

} // namespace

void ProxySetup::setupProxy(const QNetworkProxy& proxy)
{
  std::lock_guard<std::mutex> lock(application().mutex);
  application().proxy = proxy;
}

void ProxySetup::setupProxy(const QString& hostName, const int& port, QNetworkProxy::ProxyType type,
                            UserCredentials* credentials)
{
  std::lock_guard<std::mutex> lock(application().mutex);
  QNetworkProxy& proxy = application().proxy;
  proxy.setHostName(hostName);
  proxy.setPort(static_cast<quint16>(port));
  proxy.setType(type);
  if (credentials) {
    proxy.setUser(credentials->userName());
    proxy.setPassword(credentials->password());
  }
}

void ProxySetup::setupProxy(const QString& proxyUrl, QNetworkProxy::ProxyType type, UserCredentials* credentials)
{
  int start = proxyUrl.indexOf(QLatin1String("://"));
  start = start < 0 ? 0 : start + 3;
  // Searching from start skips the colon of the scheme itself.
  const int colon = proxyUrl.indexOf(QLatin1Char(':'), start);
  QString host;
  int port = 0;
  if (colon < 0) {
    host = proxyUrl.mid(start);
  } else {
    host = proxyUrl.mid(start, colon - start);
    bool ok = false;
    port = proxyUrl.mid(colon + 1).toInt(&ok);
    if (!ok)
      port = 0;
  }
  setupProxy(host, port, type, credentials);
}

// The copy is made under the lock, so later setups do not change what the caller holds.
QNetworkProxy ProxySetup::application_proxy()
{
  std::lock_guard<std::mutex> lock(application().mutex);
  return application().proxy;
}

} // namespace Gavlin
