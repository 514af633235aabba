// One resource download per request: two requests for the same URL are two
// downloads, as the core asked twice.
#include "resource_download.h"

#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/user_credentials.h"

#include "map_renderer/map.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

void Resource_downloads::start(const QString& url, const UserCredentials* credentials,
                               std::weak_ptr<Wexo_ostrel::Map_renderer::Map> core_map)
{
  std::shared_ptr<UserCredentials> own(credentials ? credentials->clone() : new UserCredentials());
  QFuture<void> future = QtConcurrent::run([url, own, core_map] {
    QByteArray bytes;
    {
      Network_manager network;
      if (network.initialize()) {
        const Connect_message message(0, QUrl(url), own.get(), 1, QByteArray(), QString());
        bytes = network.send_connect_message_and_wait(message);
      }
    }
    if (auto map = core_map.lock())
      map->on_resource_available(url.toStdString(), std::make_shared<Downloaded_resource>(bytes));
  });
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = futures_.size() - 1; i >= 0; --i)
    if (futures_[i].isFinished() || futures_[i].isCanceled())
      futures_.removeAt(i);
  futures_.append(future);
}

void Resource_downloads::wait_all()
{
  QList<QFuture<void>> running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running.swap(futures_);
  }
  for (QFuture<void>& f : running)
    f.waitForFinished();
}

int Resource_downloads::pending() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const QFuture<void>& f : futures_)
    n += f.isFinished() ? 0 : 1;
  return n;
}

} // namespace Gavlin
