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

// Turns paths that begin with a variable into plain paths, and hands storage and file work to the
// runtime library. Path handling centres on one helper that returns both the resolved text and a
// state, so that its callers can treat the same outcome differently: the resolver warns and still
// returns a path, the query only answers yes or no, and the writer stops before touching the disk.
// The variables live in the runtime library and nothing is cached here, so each call looks its
// variable up again.
enum class Variable { none, found, missing, unnamed };

// The path with its variable replaced, looked up once, and what became of the
// variable: the resolver warns about missing and unnamed ones, and the writer
// refuses them.
QString resolve(const QString& path, bool settingsFlag, Variable* variable)
{
  // Only the first character marks a variable: "maps/$HOME" comes back unchanged.
  if (!path.startsWith(QLatin1Char('$')) && !path.startsWith(QLatin1Char('~'))) {
    *variable = Variable::none;
    return path;
  }
  // Receives how many leading characters the variable takes up. For "$HOME/maps/a.tpk" the name is
  // HOME and the count 5, which leaves "/maps/a.tpk" to follow the value.
  int replaced = 0;
  const QString name = Gavlin::FileUtility::pathVariableName(path, &replaced);
  if (name.isEmpty()) {
    *variable = Variable::unnamed;
    return path.mid(replaced);
  }
  // The look-up stores a built-in default (HOME, TEMP) on first use, so
  // existence is asked after it.
  const QString value = Gavlin::FileUtility::pathVariable(name, QString(), settingsFlag);
  *variable = Gavlin::FileUtility::pathVariableExists(name, settingsFlag) ? Variable::found : Variable::missing;
  // A missing variable adds nothing in front, so "$NAME/a" becomes "/a", an absolute path. The
  // text alone does not show this, so callers must look at the state.
  return value + path.mid(replaced);
}

} // namespace

// The fallback is returned for an empty name only. A name that is merely unset is looked up with
// an empty fallback instead.
QString FileUtility::pathVariable(const QString& name, const QString& emptyNameResult, bool settingsFlag)
{
  if (name.isEmpty()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Empty name";
    return emptyNameResult;
  }
  return Gavlin::FileUtility::pathVariable(name, QString(), settingsFlag);
}

void FileUtility::setPathVariable(const QString& name, const QString& value)
{
  if (name.isEmpty()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Empty name, value=" << value;
    return;
  }
  Gavlin::FileUtility::setPathVariable(name, value);
}

QStringList FileUtility::pathVariableNames() { return Gavlin::FileUtility::pathVariableNames(); }
QVariantMap FileUtility::pathVariablesMap() { return Gavlin::FileUtility::pathVariablesMap(); }
int FileUtility::pathVariableType(const QString& name, bool settingsFlag)
{
  return Gavlin::FileUtility::pathVariableType(name, settingsFlag);
}
bool FileUtility::pathVariableExists(const QString& name, bool settingsFlag)
{
  return Gavlin::FileUtility::pathVariableExists(name, settingsFlag);
}
QByteArray FileUtility::pathPropertyName(const QString& name) { return Gavlin::FileUtility::pathPropertyName(name); }
QString FileUtility::defaultPathVariable(const QString& name) { return Gavlin::FileUtility::defaultPathVariable(name); }
QString FileUtility::defaultHomePath() { return Gavlin::FileUtility::defaultHomePath(); }
QString FileUtility::defaultTempPath() { return Gavlin::FileUtility::defaultTempPath(); }
QString FileUtility::homePath() { return Gavlin::FileUtility::homePath(); }
bool FileUtility::setHomePath(const QString& path) { return Gavlin::FileUtility::setHomePath(path); }

// Warns but never fails: the caller gets the resolved text in every state.
QString FileUtility::resolvedPath(const QString& path, bool settingsFlag)
{
  Variable variable = Variable::none;
  const QString resolved = resolve(path, settingsFlag, &variable);
  if (variable == Variable::unnamed)
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Path variable name not specified" << path;
  else if (variable == Variable::missing)
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Nonexistent Path variable"
                                << Gavlin::FileUtility::pathVariableName(path);
  return resolved;
}

QString FileUtility::resolvedPath(const QUrl& url, bool settingsFlag)
{
  // Qt's file classes read resources under ":/", so "qrc:/img/a.png" becomes ":/img/a.png". No
  // variable is looked up in a resource path.
  if (url.scheme() == QLatin1String("qrc"))
    return QLatin1Char(':') + url.path(QUrl::FullyDecoded);
  if (url.isLocalFile())
    return resolvedPath(url.toLocalFile(), settingsFlag);
  // Any other URL counts by its path alone, with scheme and host dropped. Full decoding turns
  // "%20" back into a space, as file names need.
  const QString path = url.path(QUrl::FullyDecoded);
  return path.isEmpty() ? QString() : resolvedPath(path, settingsFlag);
}

QUrl FileUtility::resolvedPathUrl(const QString& path, bool settingsFlag)
{
  return pathUrl(resolvedPath(path, settingsFlag));
}

QUrl FileUtility::pathUrl(const QString& path) { return Gavlin::FileUtility::pathUrl(path); }
QUrl FileUtility::resourcePathUrl(const QString& path) { return Gavlin::FileUtility::resourcePathUrl(path); }

// Runs the same look-up as the resolver but drops the text and logs nothing, so it suits a check
// before writing.
bool FileUtility::pathVariableResolves(const QString& path, bool settingsFlag)
{
  Variable variable = Variable::none;
  resolve(path, settingsFlag, &variable);
  return variable == Variable::none || variable == Variable::found;
}

QByteArray FileUtility::readFile(const QString& path) { return Gavlin::FileUtility::readFile(path); }

bool FileUtility::writeFile(const QString& path, const QByteArray& bytes)
{
  Variable variable = Variable::none;
  // The state and the path written to come from this one look-up, so they cannot disagree. Passing
  // true lets variables held only in the settings count too.
  const QString resolved = resolve(path, true, &variable);
  if (variable == Variable::missing || variable == Variable::unnamed) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "Unresolved path variable, not written:" << path;
    return false;
  }
  return Gavlin::FileUtility::writeFile(resolved, bytes);
}

bool FileUtility::mkpath(const QDir& dir) { return Gavlin::FileUtility::mkpath(dir); }
bool FileUtility::mkpath(const QString& path) { return Gavlin::FileUtility::mkpath(path); }
bool FileUtility::setHidden(const QString& path, bool hidden) { return Gavlin::FileUtility::setHidden(path, hidden); }
QStringList FileUtility::dirEntryList(const QDir& dir) { return Gavlin::FileUtility::dirEntryList(dir); }
void FileUtility::dirEntryList(const QDir& dir, const QString& prefix, QStringList& list)
{
  Gavlin::FileUtility::dirEntryList(dir, prefix, list);
}

// The path is used as given, with no variable replaced. Both times are set together, and fractions
// of a second are dropped.
bool FileUtility::setDateTime(const QString& path, const QDateTime& lastRead, const QDateTime& lastModified)
{
  struct utimbuf times {};
  times.actime = static_cast<time_t>(lastRead.toSecsSinceEpoch());
  times.modtime = static_cast<time_t>(lastModified.toSecsSinceEpoch());
  // The system call takes bytes, so the name is first encoded the way Qt encodes file names.
  if (utime(QFile::encodeName(path).constData(), &times) != 0) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "error" << errno;
    return false;
  }
  return true;
}

bool FileUtility::copyDateTime(const QString& fromPath, const QString& toPath)
{
  const QFileInfo from(fromPath);
  if (!from.exists()) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "fromFilePath not found:" << fromPath;
    return false;
  }
  // Tested separately so that the log tells which of the two files is absent; the times are set
  // only when both exist.
  if (!QFileInfo::exists(toPath)) {
    qCWarning(CATEGORY_UTILITY) << Q_FUNC_INFO << "toFilePath not found:" << toPath;
    return false;
  }
  return setDateTime(toPath, from.lastRead(), from.lastModified());
}
