// Walks with QDir, never through a link: QFileInfo answers isSymLink
// before isDir, so a link to a folder is one entry to remove.
#include "qt_api/directory_removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Gavlin {

namespace {

bool remove_entry(const QFileInfo& entry)
{
  if (entry.isSymLink() || !entry.isDir())
    return QFile::remove(entry.absoluteFilePath());
  return remove_dir_recursively(entry.absoluteFilePath(), true);
}

} // namespace

bool remove_dir_recursively(const QString& path, bool remove_self)
{
  const QFileInfo top(path);
  if (top.isSymLink())
    return remove_self ? QFile::remove(path) : true;
  QDir dir(path);
  if (!dir.exists())
    return true;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::DirsFirst);
  for (const QFileInfo& entry : entries)
    if (!remove_entry(entry))
      return false;
  return remove_self ? dir.rmdir(dir.absolutePath()) : true;
}

} // namespace Gavlin
