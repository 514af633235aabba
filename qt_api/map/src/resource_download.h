// Downloads of the resources the core map asks for (symbol images and the
// like): each runs on Qt's global thread pool with a network manager and a
// copy of the map's credentials of its own, and hands the bytes (empty on
// failure) to the core map on that worker thread.
#pragma once

#include "map_renderer/resource_request_manager.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {
class Map;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class UserCredentials;

// The downloaded bytes as the core receives them.
class Downloaded_resource : public Wexo_ostrel::Map_renderer::Resource {
public:
  explicit Downloaded_resource(const QByteArray& bytes) : bytes(bytes.begin(), bytes.end()) {}
  std::vector<unsigned char> bytes;
};

class Resource_downloads {
public:
  Resource_downloads() = default;
  Resource_downloads(const Resource_downloads&) = delete;
  Resource_downloads& operator=(const Resource_downloads&) = delete;
  // Waits for the downloads still running.
  ~Resource_downloads() { wait_all(); }

  // credentials: the map's; the download signs with its own clone, since
  // the map's may change on the GUI thread meanwhile.
  void start(const QString& url, const UserCredentials* credentials,
             std::weak_ptr<Wexo_ostrel::Map_renderer::Map> core_map);
  void wait_all();
  int pending() const;

private:
  mutable std::mutex mutex_;
  QList<QFuture<void>> futures_;
};

} // namespace Gavlin
