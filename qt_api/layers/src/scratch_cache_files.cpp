// The scratch cache paths of the process, in one set under a mutex: layers
// are made and deleted on any thread that owns them. The set's destructor,
// run when the process ends, removes what nobody released.
#include "scratch_cache_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QtDebug>

#include <mutex>

namespace Gavlin {
namespace Scratch_cache_files {

namespace {

void remove_files(const QString& path)
{
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

class Registry {
public:
  ~Registry()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const QString& path : qAsConst(paths_))
      remove_files(path);
  }
  void add(const QString& path)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.insert(path);
  }
  void take(const QString& path)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.remove(path);
  }

private:
  std::mutex mutex_;
  QSet<QString> paths_;
};

Registry& registry()
{
  static Registry instance;
  return instance;
}

// The temporary folder when it is usable: an absolute, existing, writable
// folder other than the root.
QString temporary_folder()
{
  const QString folder = QDir::tempPath();
  if (folder.isEmpty())
    return QString();
  const QFileInfo info(folder);
  if (!info.isAbsolute() || !info.isDir() || !info.isWritable() || QDir(folder).isRoot())
    return QString();
  return QDir(folder).absolutePath();
}

} // namespace

QString acquire()
{
  const QString folder = temporary_folder();
  if (folder.isEmpty()) {
    static std::once_flag told;
    std::call_once(told, [] {
      qWarning("Tiled layers run without a tile cache: the temporary folder \"%s\" is missing or not writable",
               qPrintable(QDir::tempPath()));
    });
    return QString();
  }
  const QString path =
      folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db");
  registry().add(path);
  return path;
}

void release(const QString& path)
{
  if (path.isEmpty())
    return;
  remove_files(path);
  registry().take(path);
}

} // namespace Scratch_cache_files
} // namespace Gavlin
