// The portal client's settings, read and written from any thread.
#include "qt_api/portal_settings.h"

#include "qt_api/portal_constants.h"

#include <mutex>
#include <QUrl>

namespace Gavlin {

namespace {

std::mutex& settings_mutex()
{
  static std::mutex mutex;
  return mutex;
}

QString& default_portal_url_setting()
{
  static QString url = PortalConstants::DEFAULT_PORTAL_URL;
  return url;
}

} // namespace

QString PortalSettings::defaultPortalUrl()
{
  const std::lock_guard<std::mutex> lock(settings_mutex());
  return default_portal_url_setting();
}

void PortalSettings::setDefaultPortalUrl(const QString& url)
{
  QString text = url.trimmed();
  // "host" and "host:port" have no scheme; QUrl would read the host of the
  // second as one.
  if (!text.isEmpty() && !text.contains(QStringLiteral("://")))
    text = QStringLiteral("https://") + text;
  const std::lock_guard<std::mutex> lock(settings_mutex());
  default_portal_url_setting() = text.isEmpty() ? PortalConstants::DEFAULT_PORTAL_URL : text;
}

} // namespace Gavlin
