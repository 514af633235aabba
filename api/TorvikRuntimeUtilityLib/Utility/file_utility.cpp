// Forwards the variable and path rules to the runtime library's
// FileUtility, which keeps the variables for the whole process, and adds
// what QML needs besides: the warnings on unresolved variables, the checked
// writer and the file-time functions.
#include "file_utility.h"

#include "utility_logging.h"

#include <qt_api/file_utility.h>

#include <QFileInfo>

#include <cerrno>
#include <utime.h>

namespace {

// The variable a path starts with: "" for none, "HOME" for "~" forms; sets
// named to false when the path starts with "$" and no name.
QString variable_of(const QString& path, bool* named) {
  *named = true;
  if (!path.startsWith(QLatin1Char('$')) && !path.startsWith(QLatin1Char('~')))
    return QString();
  const bool tilde = path.startsWith(QLatin1Char('~'));
  int separator = path.indexOf(QLatin1Char('/'));
  if (separator < 0)
    separator = path.indexOf(QLatin1Char('\\'));
  QString name;
  if (separator < 0)
    name = path.mid(1);
  else if (separator > 1)
    name = path.mid(1, separator - 1);
  if (name.isEmpty() && tilde)
    name = QStringLiteral("HOME");
  *named = !name.isEmpty();
  return name;
}

}  // namespace

QString FileUtility::pathVariable(const QString& name, const QString& emptyNameResult, bool settingsFlag) {
  if (name.isEmpty()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Empty name";
    return emptyNameResult;
  }
  return Gavlin::FileUtility::pathVariable(name, QString(), settingsFlag);
}

void FileUtility::setPathVariable(const QString& name, const QString& value) {
  if (name.isEmpty()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Empty name, value=" << value;
    return;
  }
  Gavlin::FileUtility::setPathVariable(name, value);
}

QStringList FileUtility::pathVariableNames() { return Gavlin::FileUtility::pathVariableNames(); }
QVariantMap FileUtility::pathVariablesMap() { return Gavlin::FileUtility::pathVariablesMap(); }
int FileUtility::pathVariableType(const QString& name, bool settingsFlag) {
  return Gavlin::FileUtility::pathVariableType(name, settingsFlag);
}
bool FileUtility::pathVariableExists(const QString& name, bool settingsFlag) {
  return Gavlin::FileUtility::pathVariableExists(name, settingsFlag);
}
QByteArray FileUtility::pathPropertyName(const QString& name) { return Gavlin::FileUtility::pathPropertyName(name); }
QString FileUtility::defaultPathVariable(const QString& name) {
  return Gavlin::FileUtility::defaultPathVariable(name);
}
QString FileUtility::defaultHomePath() { return Gavlin::FileUtility::defaultHomePath(); }
QString FileUtility::defaultTempPath() { return Gavlin::FileUtility::defaultTempPath(); }
QString FileUtility::homePath() { return Gavlin::FileUtility::homePath(); }
bool FileUtility::setHomePath(const QString& path) { return Gavlin::FileUtility::setHomePath(path); }

QString FileUtility::resolvedPath(const QString& path, bool settingsFlag) {
  bool named = true;
  const QString name = variable_of(path, &named);
  if (!named) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Path variable name not specified" << path;
  } else if (!name.isEmpty()) {
    // The look-up stores a built-in default (HOME, TEMP) on first use, so
    // existence is asked after it.
    Gavlin::FileUtility::pathVariable(name, QString(), settingsFlag);
    if (!Gavlin::FileUtility::pathVariableExists(name, settingsFlag))
      qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Nonexistent Path variable" << name;
  }
  return Gavlin::FileUtility::resolvedPath(path, settingsFlag);
}

QString FileUtility::resolvedPath(const QUrl& url, bool settingsFlag) {
  if (url.scheme() == QLatin1String("qrc"))
    return QLatin1Char(':') + url.path(QUrl::FullyDecoded);
  if (url.isLocalFile())
    return resolvedPath(url.toLocalFile(), settingsFlag);
  const QString path = url.path(QUrl::FullyDecoded);
  return path.isEmpty() ? QString() : resolvedPath(path, settingsFlag);
}

QUrl FileUtility::resolvedPathUrl(const QString& path, bool settingsFlag) {
  return pathUrl(resolvedPath(path, settingsFlag));
}

QUrl FileUtility::pathUrl(const QString& path) { return Gavlin::FileUtility::pathUrl(path); }
QUrl FileUtility::resourcePathUrl(const QString& path) { return Gavlin::FileUtility::resourcePathUrl(path); }

bool FileUtility::pathVariableResolves(const QString& path, bool settingsFlag) {
  bool named = true;
  const QString name = variable_of(path, &named);
  if (!named)
    return false;
  if (name.isEmpty())
    return true;
  Gavlin::FileUtility::pathVariable(name, QString(), settingsFlag);
  return Gavlin::FileUtility::pathVariableExists(name, settingsFlag);
}

QByteArray FileUtility::readFile(const QString& path) { return Gavlin::FileUtility::readFile(path); }

bool FileUtility::writeFile(const QString& path, const QByteArray& bytes) {
  if (!pathVariableResolves(path)) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Unresolved path variable, not written:" << path;
    return false;
  }
  return Gavlin::FileUtility::writeFile(resolvedPath(path), bytes);
}

bool FileUtility::mkpath(const QDir& dir) { return Gavlin::FileUtility::mkpath(dir); }
bool FileUtility::mkpath(const QString& path) { return Gavlin::FileUtility::mkpath(path); }
bool FileUtility::setHidden(const QString& path, bool hidden) { return Gavlin::FileUtility::setHidden(path, hidden); }
QStringList FileUtility::dirEntryList(const QDir& dir) { return Gavlin::FileUtility::dirEntryList(dir); }
void FileUtility::dirEntryList(const QDir& dir, const QString& prefix, QStringList& list) {
  Gavlin::FileUtility::dirEntryList(dir, prefix, list);
}

bool FileUtility::setDateTime(const QString& path, const QDateTime& lastRead, const QDateTime& lastModified) {
  struct utimbuf times {};
  times.actime = static_cast<time_t>(lastRead.toSecsSinceEpoch());
  times.modtime = static_cast<time_t>(lastModified.toSecsSinceEpoch());
  if (utime(QFile::encodeName(path).constData(), &times) != 0) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "error" << errno;
    return false;
  }
  return true;
}

bool FileUtility::copyDateTime(const QString& fromPath, const QString& toPath) {
  const QFileInfo from(fromPath);
  if (!from.exists()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "fromFilePath not found:" << fromPath;
    return false;
  }
  if (!QFileInfo::exists(toPath)) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "toFilePath not found:" << toPath;
    return false;
  }
  return setDateTime(toPath, from.lastRead(), from.lastModified());
}
