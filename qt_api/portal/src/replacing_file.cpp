// A download file written beside its target and renamed over it when done.
#include "replacing_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Gavlin {

namespace {

QString resolved_target(const QString& target)
{
  const QFileInfo info(target);
  return info.isSymLink() ? info.symLinkTarget() : target;
}

// Six letters or digits: another download of the same file gets another part.
QString part_suffix()
{
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix(QStringLiteral(".part-"));
  for (int i = 0; i < 6; ++i)
    suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
  return suffix;
}

} // namespace

Replacing_file::Replacing_file(const QString& target) : target_(resolved_target(target)) {}

Replacing_file::~Replacing_file()
{
  if (!committed_)
    cancel();
}

bool Replacing_file::open_for_writing()
{
  for (int attempt = 0; attempt < 16; ++attempt) {
    setFileName(target_ + part_suffix());
    if (open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      created_ = true;
      if (QFile::exists(target_))
        setPermissions(QFile::permissions(target_));
      return true;
    }
    // Only a name already taken is worth another try.
    if (!QFile::exists(fileName()))
      return false;
  }
  return false;
}

bool Replacing_file::commit()
{
  if (!isOpen())
    return false;
  const bool written = flush() && error() == QFileDevice::NoError;
  close();
  if (!written) {
    remove();
    return false;
  }
  // rename(2) puts the part in the target's place in one step, replacing an
  // existing file; QFile::rename would refuse an existing target.
  if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(target_).constData()) != 0) {
    setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    remove();
    return false;
  }
  committed_ = true;
  return true;
}

void Replacing_file::cancel()
{
  if (committed_ || !created_)
    return;
  if (isOpen())
    close();
  remove();
}

} // namespace Gavlin
