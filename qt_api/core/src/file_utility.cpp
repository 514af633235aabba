// Path variables on the application object and the file helpers. The store
// is read by worker threads (tile layers) while the application may set a
// variable, so every access goes through one mutex.
#include "qt_api/file_utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <QSaveFile>
#include <QSettings>

namespace Gavlin {

// Resolves paths that begin with $NAME or ~, converts between paths and file or qrc URLs, and
// offers small directory and file helpers. A variable is a dynamic property of the application
// object, named by this prefix plus the variable name; lookup falls back from there to QSettings
// and then to a built-in default. resolvedPath gets the name and its length from pathVariableName,
// asks pathVariable for the value and appends the rest of the path. The store mutex is not
// recursive, so a function that holds it must not call another one that locks.
const char* const FileUtility::path_property_prefix = "Torvik/Runtime/pathVariables.";

namespace {

std::mutex& store_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// For HOME this reads the key Torvik/Runtime/pathVariables/HOME, with a slash before the name
// where the property has a dot. A missing entry gives an empty string.
QString settings_value(const QString& name)
{
  QSettings settings;
  settings.beginGroup(QStringLiteral("Torvik/Runtime/pathVariables"));
  const QString value = settings.value(name).toString();
  settings.endGroup();
  return value;
}

QVariant property_of(const QString& name)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return QVariant();
  std::lock_guard<std::mutex> lock(store_mutex());
  return app->property(FileUtility::pathPropertyName(name).constData());
}

} // namespace

bool is_http_url(const QUrl& url)
{
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool is_qrc_url(const QUrl& url) { return url.scheme() == QLatin1String("qrc"); }

bool is_local_path_url(const QUrl& url)
{
  if (url.isLocalFile())
    return true;
  // A path such as ~/maps or $DATA/maps has no file scheme when parsed as a URL, so its first
  // character decides.
  const QString path = url.path(QUrl::FullyDecoded);
  return path.startsWith(QLatin1Char('$')) || path.startsWith(QLatin1Char('~'));
}

QUrl FileUtility::resourcePathUrl(const QString& path) { return QUrl(QStringLiteral("qrc:///") + path.mid(2)); }

QUrl FileUtility::pathUrl(const QString& path)
{
  const QFileInfo info(path);
  if (info.exists())
    return info.isNativePath() ? QUrl::fromLocalFile(path) : resourcePathUrl(path);
  // A resource that does not exist still gets a qrc URL; other missing paths become file URLs, so
  // a file yet to be created can be named.
  if (path.startsWith(QLatin1String(":/")))
    return resourcePathUrl(path);
  return QUrl::fromLocalFile(path);
}

QString FileUtility::defaultHomePath()
{
#if defined(Q_OS_ANDROID)
  return QStringLiteral("/sdcard");
#else
  return QDir::homePath();
#endif
}

QString FileUtility::defaultTempPath() { return QDir::tempPath(); }

QString FileUtility::defaultPathVariable(const QString& name)
{
  if (name == QLatin1String("HOME"))
    return defaultHomePath();
  if (name == QLatin1String("TEMP"))
    return defaultTempPath();
  return QString();
}

QByteArray FileUtility::pathPropertyName(const QString& name)
{
  return (QLatin1String(path_property_prefix) + name).toUtf8();
}

void FileUtility::setPathVariable(const QString& name, const QString& value)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (name.isEmpty() || !app)
    return;
  std::lock_guard<std::mutex> lock(store_mutex());
  // Setting an invalid QVariant removes a dynamic property, so an empty value unsets the variable.
  app->setProperty(pathPropertyName(name).constData(), value.isEmpty() ? QVariant() : QVariant(value));
}

bool FileUtility::setHomePath(const QString& path)
{
  setPathVariable(QStringLiteral("HOME"), path);
  // The variable is set even when the path does not exist; the result just reports which case it
  // was.
  return QFileInfo::exists(path);
}

QString FileUtility::pathVariable(const QString& name, const QString& defaultValue, bool useSettings)
{
  if (name.isEmpty())
    return defaultValue;
  QString value;
  const QVariant property = property_of(name);
  if (property.isValid() && !property.isNull())
    value = property.toString();
  if (value.isEmpty() && useSettings)
    value = settings_value(name).trimmed();
  if (value.isEmpty()) {
    value = defaultPathVariable(name);
    // Storing the default makes later lookups find it as a property and puts it among
    // pathVariableNames. property_of has released the mutex by now, so setPathVariable can take
    // it.
    if (!value.isEmpty())
      setPathVariable(name, value);
  }
  return value;
}

QString FileUtility::homePath() { return pathVariable(QStringLiteral("HOME"), QString(), true); }

QStringList FileUtility::pathVariableNames()
{
  QStringList names;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return names;
  const QByteArray prefix(path_property_prefix);
  std::lock_guard<std::mutex> lock(store_mutex());
  for (const QByteArray& property : app->dynamicPropertyNames())
    if (property.startsWith(prefix))
      names.append(QString::fromUtf8(property.mid(prefix.size())));
  return names;
}

QVariantMap FileUtility::pathVariablesMap()
{
  QVariantMap map;
  // Names come from the properties alone, so a variable held just in the settings is not in the
  // map.
  for (const QString& name : pathVariableNames())
    map.insert(name, pathVariable(name, QString(), true));
  return map;
}

// Gives 1 for a property, 2 for a settings entry and 0 for neither. Built-in defaults do not
// count: an unset HOME gives 0 until pathVariable has stored its default.
int FileUtility::pathVariableType(const QString& name, bool useSettings)
{
  const QVariant property = property_of(name);
  if (property.isValid() && !property.isNull())
    return 1;
  if (useSettings && !settings_value(name).isEmpty())
    return 2;
  return 0;
}

bool FileUtility::pathVariableExists(const QString& name, bool useSettings)
{
  return pathVariableType(name, useSettings) != 0;
}

// Sets replaced to the number of leading characters the value stands in for, without the
// separator. $DATA/tiles gives DATA and 5; ~/maps and a lone ~ both give HOME and 1.
QString FileUtility::pathVariableName(const QString& path, int* replaced)
{
  if (replaced)
    *replaced = 0;
  if (!path.startsWith(QLatin1Char('$')) && !path.startsWith(QLatin1Char('~')))
    return QString();
  const bool tilde = path.startsWith(QLatin1Char('~'));
  int separator = path.indexOf(QLatin1Char('/'));
  // A backslash separates only when the path has no slash at all.
  if (separator < 0)
    separator = path.indexOf(QLatin1Char('\\'));
  QString name;
  int prefix = 1;
  if (separator < 0) {
    name = path.mid(1);
    prefix = path.size();
    if (name.isEmpty() && tilde)
      name = QStringLiteral("HOME");
  } else if (separator > 1) {
    name = path.mid(1, separator - 1);
    prefix = separator;
  } else if (tilde) {
    name = QStringLiteral("HOME");
  }
  if (replaced)
    *replaced = prefix;
  return name;
}

QString FileUtility::resolvedPath(const QString& path, bool useSettings)
{
  if (!path.startsWith(QLatin1Char('$')) && !path.startsWith(QLatin1Char('~')))
    return path;
  int replaced = 0;
  const QString name = pathVariableName(path, &replaced);
  const QString value = name.isEmpty() ? QString() : pathVariable(name, QString(), useSettings);
  // The rest still begins with its separator: with DATA as /srv/data, $DATA/tiles becomes
  // /srv/data plus /tiles.
  return value + path.mid(replaced);
}

QString FileUtility::resolvedPath(const QUrl& url, bool useSettings)
{
  if (url.scheme() == QLatin1String("qrc"))
    return QLatin1Char(':') + url.path(QUrl::FullyDecoded);
  if (url.isLocalFile())
    return resolvedPath(url.toLocalFile(), useSettings);
  const QString path = url.path(QUrl::FullyDecoded);
  return path.isEmpty() ? QString() : resolvedPath(path, useSettings);
}

QUrl FileUtility::resolvedPathUrl(const QString& path, bool useSettings)
{
  return pathUrl(resolvedPath(path, useSettings));
}

bool FileUtility::mkpath(const QDir& dir)
{
  if (dir.exists())
    return true;
  const QFileInfo info(dir.path());
  return QDir(info.path()).mkpath(info.fileName());
}

bool FileUtility::mkpath(const QString& path) { return mkpath(QDir(path)); }

bool FileUtility::setHidden(const QString& path, bool hidden)
{
  Q_UNUSED(path);
  Q_UNUSED(hidden);
  // Hidden is a name convention here, not an attribute.
  return true;
}

void FileUtility::dirEntryList(const QDir& dir, const QString& prefix, QStringList& list)
{
  const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString relative = prefix.isEmpty() ? entry.fileName() : prefix + QDir::separator() + entry.fileName();
    // Links to directories are neither followed nor listed, which keeps a link to a parent from
    // recursing without end. Directories add no entry of their own, so an empty one leaves no
    // trace.
    if (entry.isDir() && !entry.isSymLink())
      dirEntryList(QDir(entry.filePath()), relative, list);
    else if (!entry.isDir())
      list.append(relative);
  }
}

QStringList FileUtility::dirEntryList(const QDir& dir)
{
  QStringList list;
  dirEntryList(dir, QString(), list);
  return list;
}

bool FileUtility::writeFile(const QString& path, const QByteArray& data)
{
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
  // leaves the old content in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(data) < data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QByteArray FileUtility::readFile(const QString& path)
{
  QFile file(path);
  // A missing, unreadable or empty file gives the same empty result.
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

} // namespace Gavlin
