// The network manager is released with deleteLater: the reply's objects
// may still be handled by the event loop that just ran.
#include "qt_api/service_text.h"

#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

namespace Gavlin {

namespace {

QString text_of(const QByteArray& bytes)
{
  return QString::fromUtf8(bytes.constData(),
                           static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
}

} // namespace

QString fetch_service_text(Network_manager& manager, const Connect_message& message)
{
  return text_of(manager.send_connect_message_and_wait(message));
}

QString fetch_service_text(const QUrl& url, UserCredentials* credentials, const QString& content_type)
{
  auto* manager = new Network_manager;
  QString text;
  if (manager->initialize())
    text = fetch_service_text(*manager, Connect_message(0, url, credentials, 1, QByteArray(), content_type));
  manager->deleteLater();
  return text;
}

UserCredentials* credentials_for_url(const QUrl& url, const QUrl& task_url, UserCredentials* credentials)
{
  const bool same_host = url.host().compare(task_url.host(), Qt::CaseInsensitive) == 0 &&
                         url.port(-1) == task_url.port(-1) && url.scheme() == task_url.scheme();
  return same_host ? credentials : nullptr;
}

} // namespace Gavlin
