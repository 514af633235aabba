// The network settings behind one mutex: they are written by the
// application and read by every network thread.
#include "qt_api/network_settings.h"

#include <mutex>

namespace Gavlin {

namespace {

// The mutex guards all the fields below it; hold it for any read or write of them.
struct Settings {
  std::mutex mutex;
  int transfer_timeout_seconds = 60;
  bool credentials_over_http = false;
  QString portal_domain = QStringLiteral("wexoonline.example");
  QString oauth_token_url = QStringLiteral("https://www.wexoonline.example/sharing/oauth2/token");
};

// Built on first use, which C++ makes thread-safe, so callers do not depend on the initialization
// order of other statics. The reference comes back unlocked.
Settings& settings()
{
  static Settings s;
  return s;
}

} // namespace

int NetworkSettings::transferTimeoutSeconds()
{
  // The mutex is not recursive: calling another accessor of this class while holding it would
  // deadlock.
  std::lock_guard<std::mutex> lock(settings().mutex);
  return settings().transfer_timeout_seconds;
}

void NetworkSettings::setTransferTimeoutSeconds(int seconds)
{
  // Zero and negative values are ignored and the previous value stays, so after a call with 0 the
  // default is still 60.
  if (seconds <= 0)
    return;
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().transfer_timeout_seconds = seconds;
}

bool NetworkSettings::allowCredentialsOverHttp()
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  return settings().credentials_over_http;
}

void NetworkSettings::setAllowCredentialsOverHttp(bool allow)
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().credentials_over_http = allow;
}

QString NetworkSettings::publicPortalDomain()
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  // The returned copy is made before the lock is released, so a concurrent setter cannot change it
  // midway.
  return settings().portal_domain;
}

void NetworkSettings::setPublicPortalDomain(const QString& domain)
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  // Stored unchecked, and the token URL is not derived from it: moving to another portal takes
  // both setters.
  settings().portal_domain = domain;
}

QString NetworkSettings::publicPortalOAuthTokenUrl()
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  return settings().oauth_token_url;
}

void NetworkSettings::setPublicPortalOAuthTokenUrl(const QString& url)
{
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().oauth_token_url = url;
}

} // namespace Gavlin
