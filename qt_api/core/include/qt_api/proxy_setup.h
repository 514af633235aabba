// One HTTP proxy for all of the library's network traffic. Network managers
// copy it when they start and answer proxy challenges from it.
#pragma once

#include <QNetworkProxy>
#include <QString>

namespace Gavlin {

class UserCredentials;

class ProxySetup {
public:
  ProxySetup() = default;
  ~ProxySetup() = default;

  static void setupProxy(const QNetworkProxy& proxy);
  static void setupProxy(const QString& hostName, const int& port, QNetworkProxy::ProxyType type,
                         UserCredentials* credentials);
  // "scheme://host:port" or "host:port"; the type, not the scheme, decides
  // the kind of proxy.
  static void setupProxy(const QString& proxyUrl, QNetworkProxy::ProxyType type, UserCredentials* credentials);

  // A copy of the application proxy, taken under its lock.
  static QNetworkProxy application_proxy();
};

} // namespace Gavlin
