// Process-wide network settings that the requests of the library read on
// every thread: the transfer time-out, whether user names and passwords may
// travel over plain http (for intranet servers), and the public portal's
// domain and OAuth token endpoint.
#pragma once

#include <QString>

namespace Gavlin {

class NetworkSettings {
public:
  // Time-out of every request's transfer in seconds (default 60); a
  // request that gets no answer within it fails as a network error.
  static int transferTimeoutSeconds();
  static void setTransferTimeoutSeconds(int seconds);

  // Off by default: credentials and HTTP-authentication answers go only
  // over https, and an http token URL is tried as https.
  static bool allowCredentialsOverHttp();
  static void setAllowCredentialsOverHttp(bool allow);

  // Domain of the public portal: an owning system outside it gets no user
  // name and password in portal mode.
  static QString publicPortalDomain();
  static void setPublicPortalDomain(const QString& domain);

  // OAuth token endpoint that setOAuthClientInfo starts from.
  static QString publicPortalOAuthTokenUrl();
  static void setPublicPortalOAuthTokenUrl(const QString& url);
};

} // namespace Gavlin
