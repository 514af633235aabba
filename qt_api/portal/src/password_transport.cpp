// Where a password may travel.
#include "password_transport.h"

#include <QHostAddress>

namespace Gavlin {

bool on_this_machine(const QUrl& url)
{
  const QString host = url.host();
  return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool password_may_travel_to(const QUrl& url)
{
  if (url.scheme() == QLatin1String("https"))
    return true;
  return url.scheme() == QLatin1String("http") && on_this_machine(url);
}

} // namespace Gavlin
