// The local server's implementation: finds and starts the local-server
// program, reads its console (the announced URL, start failures, service
// exits), sends the shutdown request, notices the process's end and watches
// what the process left running. It belongs to the thread that first asks
// for it; the process, its signals and the watch timer run there. The mutex
// guards only the making of the instance and the admission of a start or a
// shutdown, so two starts cannot both be admitted.
#pragma once

#include "qt_api/local_server.h"
#include "qt_api/local_service.h"
#include "qt_api/request_records.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace Wexo_ostrel {
namespace Platform {
class Process_table;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Network_manager;

// What a "socexit" console message says of a local service's process.
struct Service_exit_info {
  int process_id = 0;
  QString name;
  QString error;
};

class Local_server_impl : public QObject {
  Q_OBJECT

public:
  static Local_server_impl* instance();
  ~Local_server_impl() override;

  void start_async();
  LocalServerStatus start_and_wait();
  void stop_async();
  LocalServerStatus stop_and_wait();

  LocalServerStatus status() const { return status_; }
  Exception initialization_error() const { return initialization_error_; }
  QString base_url() const { return base_url_; }
  QString services_url() const { return services_url_; }
  QString shutdown_url() const { return shutdown_url_; }
  int port() const { return port_; }
  // The server process's id while it runs, and after it ended.
  qint64 process_id() const { return server_pid_; }

  // The registry of local services, by name. It has no lock: it is used
  // from the implementation's thread and the services' (the same thread in
  // an application).
  QList<LocalService> services() const;
  QString generate_unique_name_for_service(const LocalService& service) const;
  void add_service(const LocalService& service);
  bool remove_service(const LocalService& service);
  bool remove_service_named(const QString& name);
  // Stores the service again under its name wherever an equal one is
  // registered (a service that became running).
  void update_service(const LocalService& service);
  // Where log lines go (the application's standard output unless set).
  void set_log_sink(std::function<void(const QString&)> sink);
  // Bounds of the shutdown: the wait for the process to end before it is
  // terminated, and the watch for processes it left running.
  void set_exit_wait_ms(int ms) { exit_wait_ms_ = ms; }
  void set_left_over_wait_ms(int ms) { left_over_wait_ms_ = ms; }
  bool watching_left_overs() const { return watch_timer_->isActive(); }

  // One console line as the program wrote it, line end included.
  void process_output_line(const QString& line);

signals:
  void property_changed(QString property_name);
  void initialize_completed();
  void shutdown_completed();
  void server_message(QString message);

public slots:
  void on_ready_read_standard_output();
  void on_ready_read_standard_error();
  void on_process_finished(int exit_code, QProcess::ExitStatus exit_status);
  void on_process_started();
  void on_about_to_quit();
  void on_response_from_runtime(Connect_message message);
  void check_processes_and_exit();
  void on_startup_server();
  void on_shutdown_server();

private:
  Local_server_impl();

  bool start_();
  bool stop_();
  void set_status_(LocalServerStatus status);
  void set_initialization_error_(const Exception& error);
  void initialize_done_(int port, const Exception& error);
  void on_process_error_(QProcess::ProcessError error);
  void handle_server_exited_();
  void finish_shutdown_();
  void service_stopped_unexpectedly_(const Service_exit_info& info);
  QString checked_executable_path_(const QString& binaries_dir) const;
  void log_(const QString& text) const;

  LocalServerStatus status_ = NotInitialized;
  Exception initialization_error_;
  QString base_url_;
  QString services_url_;
  QString shutdown_url_;
  Network_manager* network_manager_ = nullptr;
  QProcess process_;
  int port_ = -1;
  qint64 server_pid_ = 0;
  QTimer* watch_timer_ = nullptr;
  QList<qint64> watched_ids_;
  QDateTime exit_time_;
  QString executable_name_;
  int exit_wait_ms_ = 30000;
  int left_over_wait_ms_ = 30000;
  std::unique_ptr<Wexo_ostrel::Platform::Process_table> process_table_;
  // The registry's copy of a service and the implementation of the
  // application's own object, which a service's exit must reach too.
  struct Registered_service {
    LocalService copy;
    std::weak_ptr<Local_service_impl> origin;
  };
  QMap<QString, Registered_service> services_;
  std::function<void(const QString&)> log_sink_;
};

// The short threads of the asynchronous start and shutdown: each emits its
// one signal, which reaches the implementation queued on its own thread, and
// ends; the thread object is deleted on the thread that made it once it has
// finished.
class Startup_job : public QThread {
  Q_OBJECT

public:
  Startup_job();

signals:
  void startup_server();

protected:
  void run() override;
};

class Shutdown_job : public QThread {
  Q_OBJECT

public:
  Shutdown_job();

signals:
  void shutdown_server();

protected:
  void run() override;
};

} // namespace Gavlin
