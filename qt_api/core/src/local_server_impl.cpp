// Start, console reading, shutdown and end of the local-server process.
// Only a program inside the runtime's binaries folder under its fixed name
// is started, with its arguments as a list (never through a shell), and only
// a URL on this machine is taken as the server's: every later request and
// service URL is built on it. Every wait is bounded, so a server that does
// not answer or does not end cannot hold the application.
#include "local_server_impl.h"

#include "qt_api/internal/local_service_impl.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/torvik_runtime.h"

#include "platform/process_table.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace Gavlin {

namespace {

const char* const no_error_text = "No error.";
const char* const listening_marker = "Message : Server listening on :";
const char* const bind_failed_marker = "ERROR: transport error 202: bind failed: Address already in use";
const char* const startup_failed_marker = "Message: Server startup failed: ";
const char* const executable_name = "TorvikLocalServer";
constexpr int console_wait_ms = 5000;
constexpr int watch_interval_ms = 1000;
// After terminate, the wait for the process to go before it is killed.
constexpr int terminate_wait_ms = 5000;

QMutex& impl_mutex()
{
  static QMutex mutex;
  return mutex;
}

// The server is on this machine: an announced URL elsewhere would send the
// application's requests and services to another host.
bool is_local_server_url(const QUrl& url)
{
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return false;
  const QString host = url.host().toLower();
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

Exception no_error() { return Exception(QString::fromLatin1(no_error_text)); }

} // namespace

Local_server_impl* Local_server_impl::instance()
{
  QMutexLocker lock(&impl_mutex());
  static Local_server_impl* impl = new Local_server_impl();
  static const std::unique_ptr<Local_server_impl> owner(impl);
  return impl;
}

Local_server_impl::Local_server_impl()
    : initialization_error_(no_error()), watch_timer_(new QTimer(this)),
      executable_name_(QString::fromLatin1(executable_name)),
      process_table_(Wexo_ostrel::Platform::make_proc_process_table())
{
  TorvikRuntime::initialize();
  connect(watch_timer_, &QTimer::timeout, this, &Local_server_impl::check_processes_and_exit);
}

Local_server_impl::~Local_server_impl()
{
  if (network_manager_ != nullptr) {
    disconnect(network_manager_, nullptr, this, nullptr);
    delete network_manager_;
    network_manager_ = nullptr;
  }
  process_.disconnect(this);
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(terminate_wait_ms);
  }
}

QList<LocalService> Local_server_impl::services() const
{
  QList<LocalService> copies;
  for (const Registered_service& registered : services_)
    copies << registered.copy;
  return copies;
}

QString Local_server_impl::generate_unique_name_for_service(const LocalService& service) const
{
  const QString preferred = service.preferredName();
  QString candidate = preferred;
  int counter = 2;
  for (auto it = services_.constBegin(); it != services_.constEnd(); ++it) {
    if (it.key() == candidate)
      candidate = preferred + QString::number(counter++);
  }
  return candidate;
}

void Local_server_impl::add_service(const LocalService& service)
{
  for (const Registered_service& registered : services_) {
    if (registered.copy == service)
      return;
  }
  services_.insert(service.name(), {service, service.impl_});
}

bool Local_server_impl::remove_service(const LocalService& service) { return remove_service_named(service.name()); }

bool Local_server_impl::remove_service_named(const QString& name) { return services_.remove(name) > 0; }

void Local_server_impl::update_service(const LocalService& service)
{
  for (auto it = services_.begin(); it != services_.end(); ++it) {
    if (it.value().copy == service) {
      services_.insert(service.name(), {service, service.impl_});
      return;
    }
  }
}

void Local_server_impl::service_stopped_unexpectedly_(const Service_exit_info& info)
{
  const auto found = services_.find(info.name);
  if (found == services_.end() || found.value().copy.status() == LocalServiceStatus::Starting)
    return;
  const Exception error(QStringLiteral("Service stopped unexpectedly. ") + info.error);
  // The application's own object is the one that must read Stopped and
  // signal it; the registry's copy only stands in for one that is gone.
  // Completing the stop removes the registry's entry: the copy is taken
  // first.
  const std::shared_ptr<Local_service_impl> origin = found.value().origin.lock();
  if (origin && origin->owner() != nullptr) {
    origin->owner()->completeStopService(error);
  } else if (origin) {
    origin->complete_stop_service(error);
  } else {
    LocalService copy = found.value().copy;
    copy.completeStopService(error);
  }
  services_.remove(info.name);
}

void Local_server_impl::set_log_sink(std::function<void(const QString&)> sink) { log_sink_ = std::move(sink); }

void Local_server_impl::log_(const QString& text) const
{
  if (log_sink_) {
    log_sink_(text);
    return;
  }
  QTextStream out(stdout);
  out << text << '\n';
}

bool Local_server_impl::start_()
{
  QMutexLocker lock(&impl_mutex());
  if (status_ == Initializing || status_ == Running) {
    log_(QStringLiteral("Server is already running"));
    return false;
  }
  set_status_(Initializing);
  set_initialization_error_(no_error());
  return true;
}

bool Local_server_impl::stop_()
{
  QMutexLocker lock(&impl_mutex());
  if (status_ != Running) {
    log_(QStringLiteral("Server is not running"));
    return false;
  }
  set_status_(ShuttingDown);
  return true;
}

void Local_server_impl::start_async()
{
  if (!start_())
    return;
  auto* job = new Startup_job();
  job->start();
}

LocalServerStatus Local_server_impl::start_and_wait()
{
  if (start_())
    on_startup_server();
  return status_;
}

void Local_server_impl::stop_async()
{
  if (!stop_())
    return;
  auto* job = new Shutdown_job();
  job->start();
}

LocalServerStatus Local_server_impl::stop_and_wait()
{
  if (stop_())
    on_shutdown_server();
  return status_;
}

void Local_server_impl::set_status_(LocalServerStatus status)
{
  if (status == status_)
    return;
  const bool was_running = status_ == Running;
  status_ = status;
  emit property_changed(QStringLiteral("Status"));
  if (was_running != (status_ == Running))
    emit property_changed(QStringLiteral("IsRunning"));
}

void Local_server_impl::set_initialization_error_(const Exception& error)
{
  if (qstrcmp(error.what(), initialization_error_.what()) == 0)
    return;
  initialization_error_ = error;
  emit property_changed(QStringLiteral("InitializationError"));
}

void Local_server_impl::initialize_done_(int port, const Exception& error)
{
  if (qstrcmp(error.what(), no_error_text) == 0) {
    port_ = port;
    set_status_(Running);
  } else {
    set_status_(InitializationFailed);
    initialization_error_ = error;
  }
  emit initialize_completed();
}

QString Local_server_impl::checked_executable_path_(const QString& binaries_dir) const
{
  const QFileInfo file(QDir(binaries_dir), executable_name_);
  QString canonical = file.canonicalFilePath();
  const QString canonical_dir = QFileInfo(binaries_dir).canonicalFilePath();
  const QFileInfo checked(canonical);
  // Only the program of the install: a regular executable file of the fixed
  // name right in the binaries folder, not a link to a program elsewhere.
  if (file.isSymLink() || canonical.isEmpty() || canonical_dir.isEmpty() || !checked.isFile() ||
      !checked.isExecutable() || checked.fileName() != executable_name_ || checked.absolutePath() != canonical_dir)
    return QString();
  return canonical;
}

void Local_server_impl::on_startup_server()
{
  log_(QStringLiteral("Starting server"));
  server_pid_ = 0;
  // The program search first: it renews the binaries folder after the
  // install directory changed.
  TorvikRuntime::runtimeBinaryPath(executable_name_);
  const QString binaries_dir = TorvikRuntime::runtimeBinariesDir();
  if (binaries_dir.isEmpty()) {
    const QString searched = TorvikRuntime::runtimeBinaryLocationsSearched();
    log_(QStringLiteral("Failed to find local server runtime in the following location(s):\n") + searched);
    const QString message =
        QStringLiteral("LocalServer initialization error. Failed to find an TorvikRuntime install to start the "
                       "LocalServer.\n\rEnsure there is an install of TorvikRuntime, or a local copy of the install "
                       "under the exe' in a folder called ") +
        searched +
        QStringLiteral(".\n\rAlternatively you can set the InstallDirectory property to point to a "
                       "different location.");
    emit server_message(message);
    // Ended like every other failed start, so that a caller waiting for the
    // start hears of it.
    initialize_done_(-1, Exception(message));
    return;
  }
  const QString executable = checked_executable_path_(binaries_dir);
  if (executable.isEmpty()) {
    const QString message =
        QStringLiteral("LocalServer initialization error. Invalid install, failed to find server exe.") + binaries_dir +
        QDir::separator() + executable_name_;
    emit server_message(message);
    // Not left Initializing: that would refuse every later start.
    initialize_done_(-1, Exception(message));
    return;
  }
  log_(QStringLiteral("Local server program: ") + executable);
  const QStringList arguments{QStringLiteral("appPid=") + QString::number(QCoreApplication::applicationPid())};

  process_.disconnect(this);
  connect(&process_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
          &Local_server_impl::on_process_finished);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  connect(&process_, &QProcess::readyReadStandardError, this, &Local_server_impl::on_ready_read_standard_error);
  connect(&process_, &QProcess::started, this, &Local_server_impl::on_process_started);
  connect(&process_, &QProcess::readyReadStandardOutput, this, &Local_server_impl::on_ready_read_standard_output);
  connect(&process_, &QProcess::errorOccurred, this, &Local_server_impl::on_process_error_);
  process_.setWorkingDirectory(QDir::toNativeSeparators(QFileInfo(executable).absolutePath()));
  process_.start(executable, arguments, QIODevice::ReadWrite);

  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Local_server_impl::on_about_to_quit,
          Qt::UniqueConnection);
  if (network_manager_ == nullptr) {
    network_manager_ = new Network_manager();
    network_manager_->initialize();
    connect(network_manager_, &Network_manager::signal_connect_response, this,
            &Local_server_impl::on_response_from_runtime);
  }
  while (status_ == Initializing && process_.waitForReadyRead(console_wait_ms))
    on_ready_read_standard_output();
}

void Local_server_impl::on_process_error_(QProcess::ProcessError error)
{
  // A program that cannot be started never writes a line: end the start
  // here rather than leave it Initializing.
  if (error == QProcess::FailedToStart && status_ == Initializing)
    initialize_done_(-1, Exception(QStringLiteral("LocalServer startup failed: ") + process_.errorString()));
}

void Local_server_impl::on_ready_read_standard_output()
{
  while (process_.canReadLine())
    process_output_line(QString::fromLocal8Bit(process_.readLine()));
}

void Local_server_impl::on_ready_read_standard_error() { process_.readAllStandardError(); }

void Local_server_impl::on_process_started()
{
  // Kept for the watch after the end, when the process no longer tells it.
  server_pid_ = process_.processId();
  log_(QStringLiteral("Local server process started"));
}

void Local_server_impl::process_output_line(const QString& line)
{
  if (line.isEmpty())
    return;
  const int listening = line.indexOf(QLatin1String(listening_marker));
  if (listening >= 0) {
    const QUrl url(line.mid(listening + int(qstrlen(listening_marker))).trimmed(), QUrl::TolerantMode);
    if (url.isValid() && is_local_server_url(url)) {
      base_url_ = url.toString();
      shutdown_url_ = base_url_ + QStringLiteral("/admin/shutdown?f=json");
      services_url_ = base_url_ + QStringLiteral("/services");
      if (status_ == Initializing)
        initialize_done_(url.port(), no_error());
    } else if (url.isValid()) {
      log_(QStringLiteral("Ignored a server URL that is not on this machine: ") + url.toString());
    }
  } else if (line.contains(QLatin1String(bind_failed_marker))) {
    initialize_done_(-1, Exception(QStringLiteral("Server Error Port issue: ") + line));
  } else if (line.startsWith(QLatin1String(startup_failed_marker))) {
    initialize_done_(-1, Exception(QStringLiteral("LocalServer startup failed: ") + line));
  }

  if (line.startsWith(QLatin1String("!message:"))) {
    const QString rest = line.mid(int(qstrlen("!message:")));
    const int colon = rest.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? rest.trimmed() : rest.left(colon);
    const QString payload = colon < 0 ? QString() : rest.mid(colon + 1);
    if (kind == QLatin1String("socexit") && !payload.trimmed().isEmpty()) {
      QVariantMap map;
      json_to_variant_map(map, payload);
      Service_exit_info info;
      info.process_id = variant_to_int(map.value(QStringLiteral("processId")));
      info.name = map.value(QStringLiteral("name")).toString();
      info.error = map.value(QStringLiteral("error")).toString();
      service_stopped_unexpectedly_(info);
    }
  }
  if (!line.contains(QLatin1String("INFO pion")) && !line.contains(QLatin1String("ERROR pion")))
    log_(line);
  emit server_message(line);
}

void Local_server_impl::on_shutdown_server()
{
  log_(QStringLiteral("Stopping server"));
  const QUrl url(shutdown_url_, QUrl::TolerantMode);
  if (network_manager_ != nullptr) {
    QEventLoop loop;
    // The manager's transfer time-out ends an unanswered request; the timer
    // is the bound should the manager itself not answer.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(network_manager_, &Network_manager::signal_connect_response, &loop, &QEventLoop::quit);
    const Connect_message message(0, url, nullptr, 0, QByteArray(), QStringLiteral("text/xml"));
    if (network_manager_->start_connect_message(message)) {
      bound.start(NetworkSettings::transferTimeoutSeconds() * 1000 + 1000);
      loop.exec();
    }
    disconnect(network_manager_, &Network_manager::signal_connect_response, this,
               &Local_server_impl::on_response_from_runtime);
    network_manager_->deleteLater();
    network_manager_ = nullptr;
  }

  int exit_code = 0;
  bool crashed = false;
  services_.clear();
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(exit_wait_ms_)) {
    // A server that does not leave when asked is ended, first politely.
    crashed = true;
    process_.terminate();
    if (!process_.waitForFinished(terminate_wait_ms)) {
      process_.kill();
      process_.waitForFinished(terminate_wait_ms);
    }
  }
  if (process_.state() == QProcess::NotRunning) {
    exit_code = process_.exitCode();
    crashed = crashed || process_.exitStatus() == QProcess::CrashExit;
  }
  QString text = QStringLiteral("Local server exited, code: ") + QString::number(exit_code);
  if (crashed)
    text += QStringLiteral(" (crashed: it did not end when asked)");
  log_(text);
  emit server_message(text);
  finish_shutdown_();
}

void Local_server_impl::on_response_from_runtime(Connect_message message) { Q_UNUSED(message) }

void Local_server_impl::on_process_finished(int exit_code, QProcess::ExitStatus exit_status)
{
  Q_UNUSED(exit_code)
  Q_UNUSED(exit_status)
  disconnect(&process_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
             &Local_server_impl::on_process_finished);
  handle_server_exited_();
}

void Local_server_impl::handle_server_exited_()
{
  // A program that ends before it announced its URL ends the start too:
  // whoever waits for the start (a service that started the server) would
  // otherwise wait for ever.
  if (status_ == Initializing) {
    const QString end = process_.exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("crashed")
                            : QStringLiteral("ended, code: ") + QString::number(process_.exitCode());
    initialize_done_(-1, Exception(QStringLiteral("LocalServer startup failed: the server process ") + end));
  }
  set_status_(ShuttingDown);
  emit shutdown_completed();
  // What the server started may outlive it; its children were handed to
  // init, so they are found by the server's process group as well.
  const std::vector<Wexo_ostrel::Platform::Process_entry> snapshot = process_table_->snapshot();
  const std::int64_t server_pid = server_pid_;
  watched_ids_.clear();
  for (const std::int64_t id : Wexo_ostrel::Platform::left_over_of(snapshot, server_pid))
    watched_ids_.append(id);
  if (watched_ids_.isEmpty())
    return;
  exit_time_ = QDateTime::currentDateTimeUtc();
  watch_timer_->start(watch_interval_ms);
}

void Local_server_impl::check_processes_and_exit()
{
  // A start since the end took over: the watch was the ended server's, and
  // its end must not empty the new server's URLs or status.
  if (status_ == Initializing || status_ == Running) {
    watch_timer_->stop();
    return;
  }
  const std::vector<Wexo_ostrel::Platform::Process_entry> snapshot = process_table_->snapshot();
  const bool any_left = std::any_of(snapshot.begin(), snapshot.end(),
                                    [this](const auto& entry) { return watched_ids_.contains(entry.pid); });
  if (!any_left) {
    watch_timer_->stop();
    finish_shutdown_();
    return;
  }
  if (exit_time_.msecsTo(QDateTime::currentDateTimeUtc()) >= left_over_wait_ms_) {
    qDebug().noquote() << QStringLiteral("LocalServer shutdown error. The LocalServer processes did not exit after a "
                                         "timeout of ") +
                              QString::number(left_over_wait_ms_ / 1000) + QStringLiteral(" seconds.");
    watch_timer_->stop();
    finish_shutdown_();
  }
}

void Local_server_impl::finish_shutdown_()
{
  port_ = 0;
  base_url_.clear();
  services_url_.clear();
  set_status_(NotInitialized);
  emit shutdown_completed();
}

void Local_server_impl::on_about_to_quit()
{
  disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Local_server_impl::on_about_to_quit);
  if (status_ == Running)
    on_shutdown_server();
}

Startup_job::Startup_job()
{
  connect(this, &Startup_job::startup_server, Local_server_impl::instance(), &Local_server_impl::on_startup_server);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Startup_job::run()
{
  setPriority(QThread::LowPriority);
  emit startup_server();
}

Shutdown_job::Shutdown_job()
{
  connect(this, &Shutdown_job::shutdown_server, Local_server_impl::instance(), &Local_server_impl::on_shutdown_server);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Shutdown_job::run() { emit shutdown_server(); }

} // namespace Gavlin
