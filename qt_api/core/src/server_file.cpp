// Resumable download of one server file: ".part" beside the target, a
// restart from byte 0 when the server ignores or refuses the range, and the
// rename only after a complete, successful answer.
#include "qt_api/server_file.h"

#include "qt_api/network_manager.h"
#include "qt_api/network_reply.h"
#include "qt_api/server_folder.h"
#include "qt_api/user_credentials.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QUrl>
#include <mutex>

namespace Gavlin {

Server_file::Server_file() = default;

Server_file::Server_file(const QString& url)
    : name_(QFileInfo(QUrl(url).path(QUrl::FullyDecoded)).fileName()), url_(url)
{
}

Server_file::Server_file(const std::shared_ptr<Server_folder>& parent_folder) : parent_folder_(parent_folder) {}

Server_file::Server_file(const Server_file& other) : QObject() { *this = other; }

Server_file& Server_file::operator=(const Server_file& other)
{
  if (this == &other)
    return *this;
  name_ = other.name_;
  url_ = other.url_;
  parent_folder_ = other.parent_folder_;
  local_directory_ = other.local_directory_;
  local_is_file_path_ = other.local_is_file_path_;
  own_credentials_.reset(other.credentials_ ? other.credentials_->clone() : nullptr);
  credentials_ = own_credentials_.get();
  cancelled_ = false;
  http_status_ = 0;
  return *this;
}

Server_file::~Server_file() = default;

QString Server_file::local_path() const
{
  if (!local_directory_.isEmpty())
    return local_is_file_path_ ? local_directory_ : QDir(local_directory_).filePath(name_);
  const std::shared_ptr<Server_folder> parent = parent_folder_.lock();
  if (!parent || parent->is_empty())
    return QFileInfo(name_).absoluteFilePath();
  return QDir(parent->local_path()).filePath(name_);
}

bool Server_file::is_empty() const
{
  return name_.isEmpty() && url_.isEmpty() && !parent_folder_.lock() && !credentials_ && local_directory_.isEmpty();
}

void Server_file::cancel()
{
  cancelled_ = true;
  std::lock_guard<std::mutex> lock(relay_mutex_);
  if (active_relay_)
    active_relay_->request_abort();
}

Server_file::Attempt Server_file::attempt_(const QString& part_path, qint64 offset)
{
  Network_manager manager;
  manager.initialize();
  const Connect_message message(0, QUrl(url_), credentials_, 1, QByteArray(), QString());
  std::unique_ptr<Network_reply> relay(manager.send_download_request(message, offset));
  {
    std::lock_guard<std::mutex> lock(relay_mutex_);
    active_relay_ = relay.get();
  }
  auto forget_relay = [&] {
    std::lock_guard<std::mutex> lock(relay_mutex_);
    active_relay_ = nullptr;
  };
  QFile part(part_path);
  if (!part.open(QIODevice::ReadWrite)) {
    forget_relay();
    relay->close();
    return Attempt::failed;
  }
  relay->set_output_device(&part, QFileInfo(part_path).absoluteFilePath());
  part.seek(offset);
  if (cancelled_) {
    forget_relay();
    relay->close();
    part.flush();
    return Attempt::cancelled;
  }
  QEventLoop loop;
  connect(relay.get(), &Network_reply::download_complete, &loop, &QEventLoop::quit, Qt::DirectConnection);
  connect(relay.get(), &Network_reply::abort, &loop, &QEventLoop::quit, Qt::DirectConnection);
  loop.exec();
  forget_relay();
  http_status_ = relay->http_status();
  relay->close();
  part.flush();
  part.close();
  if (cancelled_)
    return Attempt::cancelled;
  if (relay->restart_needed())
    return Attempt::restart;
  if (!relay->succeeded()) {
    // An error page is no part of the file: nothing of it is kept. A broken
    // transfer keeps its bytes for the next resume.
    if (relay->http_status() >= 300) {
      QFile::remove(part_path);
      QFile::remove(relay->redirect_path());
    }
    return Attempt::failed;
  }
  const QString redirect_path = part_path + QStringLiteral(".redirect");
  if (relay->redirected() && QFile::exists(redirect_path)) {
    QFile::remove(part_path);
    QFile::rename(redirect_path, part_path);
  }
  return Attempt::done;
}

QFileInfo Server_file::download(const QString& path, bool is_file_path)
{
  clear_cancel();
  return download_unless_cancelled(path, is_file_path);
}

QFileInfo Server_file::download_unless_cancelled(const QString& path, bool is_file_path)
{
  http_status_ = 0;
  if (cancelled_)
    return QFileInfo();
  const QString target = is_file_path ? path : QDir(path).filePath(name_);
  const QString part_path = target + QStringLiteral(".part");
  local_directory_ = path;
  local_is_file_path_ = is_file_path;
  if (QFileInfo::exists(target))
    return QFileInfo(target);
  Attempt result = Attempt::failed;
  for (int attempt = 0; attempt < 2; ++attempt) {
    qint64 offset = 0;
    if (QFileInfo::exists(part_path))
      offset = QFileInfo(part_path).size();
    else
      QDir().mkpath(QFileInfo(part_path).absolutePath());
    result = attempt_(part_path, offset);
    if (result != Attempt::restart)
      break;
    QFile::remove(part_path); // the range was refused: from byte 0 once more
  }
  if (result == Attempt::cancelled)
    return QFileInfo();
  if (result == Attempt::done)
    QFile::rename(part_path, target);
  return QFileInfo(target);
}

} // namespace Gavlin
