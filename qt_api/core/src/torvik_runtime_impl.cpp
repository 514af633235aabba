// Install-directory search, local-server binaries search, the last error
// text and the one-time hand-over of the install path to the core engine.
#include "qt_api/internal/torvik_runtime_impl.h"

#include "qt_api/torvik_runtime.h"

#include "common/runtime_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <mutex>

namespace Gavlin {

// Finds the install directory and the folder of the local server's binaries, remembers the outcome
// of both searches and passes the install path to the core engine once. The state of the single
// instance is guarded by mutex_, which is not recursive: methods that need the platform code call
// platform_code() before they lock, and the private search helpers expect the lock to be held. The
// error text has a lock of its own, taken last. TorvikRuntime only forwards its calls here.
const char* const user_agent_text = "Torvik.Runtime.Qt.10.2.7";
const char* const install_version_text = "10.2.6";

namespace {

const char* const install_error_text = "Unable to find runtime installation. Searched following places:";

// One text for the whole process, kept apart from the instance so that errors can be set and read
// without mutex_.
struct Error_record {
  std::mutex mutex;
  QString text;
};

Error_record& error_record()
{
  static Error_record record;
  return record;
}

} // namespace

Torvik_runtime_impl::Torvik_runtime_impl(int build_platform_code)
    : build_platform_code_(build_platform_code), runtime_folder_name_(runtime_folder_name())
{
  // The paths start with a separator because they are appended directly to the install directory.
  // On Linux the first is "/TorvikRuntime10.2.6/LocalServer64/bin".
  const QString sep = QDir::separator();
  local_server64_ = sep + runtime_folder_name_ + sep + QStringLiteral("LocalServer64") + sep + QStringLiteral("bin");
  local_server32_ = sep + runtime_folder_name_ + sep + QStringLiteral("LocalServer32") + sep + QStringLiteral("bin");
  local_server_executable_ = QStringLiteral("TorvikLocalServer");
}

Torvik_runtime_impl& Torvik_runtime_impl::instance()
{
  // A function-local static is built once, under the compiler's own lock.
  static Torvik_runtime_impl settings;
  return settings;
}

// The codes tell system and pointer size apart: a 64-bit Linux build gives 4, a 32-bit one 3.
// folder_suffix_ and install_directory_locked_ test for these same numbers, so a new code has to
// be added there too.
int Torvik_runtime_impl::default_platform_code()
{
#if defined(Q_OS_ANDROID)
  return 9;
#elif defined(Q_OS_WIN)
  return QT_POINTER_SIZE == 8 ? 2 : 1;
#elif defined(Q_OS_MACOS)
  return QT_POINTER_SIZE == 8 ? 8 : 7;
#elif defined(Q_OS_LINUX)
  return QT_POINTER_SIZE == 8 ? 4 : 3;
#else
  return 0;
#endif
}

QString Torvik_runtime_impl::settings_application_name()
{
  return QStringLiteral("Torvik Runtime %1").arg(QLatin1String(install_version_text));
}

QString Torvik_runtime_impl::runtime_folder_name()
{
  return QStringLiteral("TorvikRuntime") + QLatin1String(install_version_text);
}

void Torvik_runtime_impl::set_error(const QString& text)
{
  Error_record& record = error_record();
  std::lock_guard<std::mutex> lock(record.mutex);
  record.text = text;
}

void Torvik_runtime_impl::set_error(std::mutex* mutex, QString* target, const QString& text)
{
  // A copy of its own: Qt's shared text buffers count their users outside
  // what the mutex orders, so no buffer is shared with another thread.
  QString own(text.constData(), text.size());
  // Only the swap happens under the lock. The old text ends up in own, which was declared before
  // the lock and so is freed after its release.
  std::lock_guard<std::mutex> lock(*mutex);
  target->swap(own);
}

QString Torvik_runtime_impl::take_error(bool clear)
{
  Error_record& record = error_record();
  std::lock_guard<std::mutex> lock(record.mutex);
  // Reading and clearing share one lock, so a message set by another thread in between cannot be
  // lost unread.
  QString text = record.text;
  if (clear)
    record.text.clear();
  return text;
}

int Torvik_runtime_impl::platform_code()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Zero means not chosen yet. The method takes mutex_ itself, so calling it with the lock held
  // would deadlock.
  if (platform_code_ == 0)
    platform_code_ = build_platform_code_;
  return platform_code_;
}

QString Torvik_runtime_impl::folder_suffix_(int code) const
{
  if (code == 2 || code == 4 || code == 8)
    return local_server64_;
  if (code == 1 || code == 3 || code == 7)
    return local_server32_;
  // Codes without a local server folder, such as 9 for Android, get an empty suffix.
  return QString();
}

// Takes effect only as long as no install directory is known, since the search result is kept.
void Torvik_runtime_impl::set_search_base(const QString& directory)
{
  std::lock_guard<std::mutex> lock(mutex_);
  search_base_ = directory;
}

QString Torvik_runtime_impl::install_directory()
{
  platform_code();
  std::lock_guard<std::mutex> lock(mutex_);
  return install_directory_locked_();
}

QString Torvik_runtime_impl::install_directory_locked_()
{
  const int code = platform_code_;
  // Other platforms have no install directory. They return before the result is marked as known,
  // and no error is set.
  if (code != 1 && code != 2 && code != 3 && code != 4 && code != 7 && code != 8)
    return QString();
  if (install_known_)
    return install_directory_;

  QString searched;
  // The current directory is taken once and kept, so a later change of it does not move the
  // search.
  if (search_base_.isEmpty())
    search_base_ = QDir::currentPath();
  // The install directory is the folder that contains the runtime folder, not the runtime folder
  // itself: a base of /opt/app fits when /opt/app/TorvikRuntime10.2.6 is a directory.
  if (!search_base_.isEmpty() && QFileInfo(QDir(search_base_), runtime_folder_name_).isDir()) {
    install_directory_ = QFileInfo(search_base_).absoluteFilePath();
  } else {
    searched += search_base_;
#if defined(Q_OS_WIN)
    const QSettings::Scope scope = QSettings::SystemScope;
#else
    const QSettings::Scope scope = QSettings::UserScope;
#endif
    QSettings settings(QSettings::IniFormat, scope, QStringLiteral("Wexo"), settings_application_name());
    const QString value = settings.value(QStringLiteral("Settings/InstallDir")).toString();
    if (!value.isEmpty())
      install_directory_ = QFileInfo(value).absoluteFilePath();
    else
      searched += QLatin1Char('\n') + QStringLiteral("Failed to read the Qsettings from the machine.");
  }
  // Set after a failed search too, so the disk and the settings are not searched again on each
  // call.
  install_known_ = true;
  install_ok_ = !install_directory_.isEmpty();
  if (install_directory_.isEmpty()) {
    set_error(QLatin1String(install_error_text) + QLatin1Char('\n') + searched);
    return QString();
  }
  return install_directory_;
}

void Torvik_runtime_impl::set_install_directory(const QString& directory)
{
  std::lock_guard<std::mutex> lock(mutex_);
  install_directory_ = directory;
  install_known_ = true;
  // Makes is_install_ok look at the disk again for the new directory, and the line below makes
  // runtime_binary_path repeat its search.
  install_ok_ = false;
  binaries_searched_ = false;
}

bool Torvik_runtime_impl::is_install_ok()
{
  platform_code();
  std::lock_guard<std::mutex> lock(mutex_);
  // A positive answer is kept, while a negative one is checked again on each call, so a directory
  // that appears later is noticed.
  if (install_ok_)
    return true;
  const QString directory = install_directory_locked_();
  install_ok_ = !directory.isEmpty() && QFileInfo(directory).exists();
  return install_ok_;
}

QString Torvik_runtime_impl::runtime_dir()
{
  platform_code();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!install_known_)
    install_directory_locked_();
  return install_directory_ + QLatin1Char('/') + runtime_folder_name_;
}

QString Torvik_runtime_impl::find_in_local_server_folder_(const QString& install, const QString& name,
                                                          QString& searched)
{
  // A folder fits only if it exists and holds the named file; an empty folder from a partial
  // install is passed over.
  auto fits = [&](const QString& candidate) {
    const QDir dir(candidate);
    if (!QFileInfo(candidate).isDir())
      return false;
    const QFileInfo file(dir, name);
    return file.exists() && QFile(file.absoluteFilePath()).exists();
  };
  QString candidate = install + folder_suffix_(platform_code_);
  if (searched.isEmpty())
    searched += candidate + QLatin1Char('\n');
  if (fits(candidate))
    return candidate;
  // A 64-bit Windows build also accepts the 32-bit server folder, but only after its own has
  // failed.
  if (platform_code_ == 2) {
    QString fallback = install + folder_suffix_(1);
    if (fits(fallback))
      return fallback;
  }
  return QString();
}

QString Torvik_runtime_impl::runtime_binary_path(const QString& name)
{
  platform_code();
  std::lock_guard<std::mutex> lock(mutex_);
  // The first name asked for decides the folder; later names are looked up in that folder without
  // a new search.
  if (!binaries_searched_) {
    const QString install = install_directory_locked_();
    binaries_searched_text_.clear();
    binaries_directory_ = find_in_local_server_folder_(install, name, binaries_searched_text_);
    binaries_searched_ = true;
  }
  if (!binaries_directory_.isEmpty()) {
    const QFileInfo file(QDir(binaries_directory_), name);
    // canonicalPath() leaves out the file name, so the result is the folder holding the file, with
    // symbolic links resolved. A name not found there gives an empty string.
    return file.exists() ? file.canonicalPath() : QString();
  }
  set_error(QLatin1String(install_error_text) + QLatin1Char('\n') + binaries_searched_text_);
  return QString();
}

QString Torvik_runtime_impl::runtime_binaries_dir()
{
  bool empty;
  {
    // The lock is held only for this look, because runtime_binary_path below takes the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    empty = binaries_directory_.isEmpty();
  }
  if (empty)
    runtime_binary_path(local_server_executable_);
  std::lock_guard<std::mutex> lock(mutex_);
  return binaries_directory_;
}

QString Torvik_runtime_impl::binary_locations_searched()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return binaries_searched_text_;
}

bool Torvik_runtime_impl::initialize()
{
  // Background workers of several layers may start at once, each asking
  // first: the process-wide paths are written by one of them, and none
  // returns before they are.
  std::lock_guard<std::mutex> once(initialise_mutex_);
  if (initialised_)
    return true;
  const QString install = install_directory();
  // Without an environment instance there is nothing to hand the path to. If no installation was
  // found, an empty path is passed on.
  if (auto environment = Wexo_ostrel::Common::Runtime_environment::query_instance()) {
    const QString path = install.isEmpty() ? QString() : QFileInfo(install).absoluteFilePath();
    environment->set_install_path(path.toStdString());
  }
  // Set whatever the search found, so later calls return true at once. A directory given to
  // set_install_directory after this no longer reaches the core engine, so it has to be set first.
  initialised_ = true;
  return true;
}

// TorvikRuntime: the static face over the process-wide settings.

bool TorvikRuntime::initialize() { return Torvik_runtime_impl::instance().initialize(); }
QString TorvikRuntime::installDirectory() { return Torvik_runtime_impl::instance().install_directory(); }
void TorvikRuntime::setInstallDirectory(const QString& directory)
{
  Torvik_runtime_impl::instance().set_install_directory(directory);
}
bool TorvikRuntime::isInstallOK() { return Torvik_runtime_impl::instance().is_install_ok(); }
QString TorvikRuntime::runtimeDir() { return Torvik_runtime_impl::instance().runtime_dir(); }
QString TorvikRuntime::runtimeBinaryPath(const QString& name)
{
  return Torvik_runtime_impl::instance().runtime_binary_path(name);
}
QString TorvikRuntime::runtimeBinariesDir() { return Torvik_runtime_impl::instance().runtime_binaries_dir(); }
QString TorvikRuntime::runtimeBinaryLocationsSearched()
{
  return Torvik_runtime_impl::instance().binary_locations_searched();
}
bool TorvikRuntime::doPost() { return Torvik_runtime_impl::instance().do_post(); }
void TorvikRuntime::setDoPost(bool post) { Torvik_runtime_impl::instance().set_do_post(post); }
bool TorvikRuntime::isLinux() { return Torvik_runtime_impl::instance().is_linux(); }
QString TorvikRuntime::error(const bool& clear) { return Torvik_runtime_impl::take_error(clear); }
void TorvikRuntime::clearError() { Torvik_runtime_impl::take_error(true); }

} // namespace Gavlin
