// The implementation of a local map service, shared with the kinds of
// service built on it: the path check before a start, the create
// parameters of a map service, and the wait for the new service's
// description, bounded by 60 s, when the local server has answered.
#pragma once

#include "qt_api/internal/local_service_impl.h"
#include "qt_api/map_service_info.h"
#include "qt_api/workspace_info.h"

class QEventLoop;

namespace Gavlin {

class ServiceInfoTask;

class Local_map_service_impl : public Local_service_impl {
  Q_OBJECT

public:
  Local_map_service_impl();
  explicit Local_map_service_impl(const QString& path);

  bool is_empty() const override;
  void clear() override;
  void start() override;
  LocalServiceStatus start_and_wait() override;
  QString description() const override;
  void complete_start_service(Create_service_response& response) override;
  std::shared_ptr<Local_service_impl> clone() const override;
  virtual void complete_start() {}

  static bool is_http(const QString& path);
  // The map service's own status texts ("None", "Start Error", ...).
  static QString status_text(LocalServiceStatus status);

  QString path_;
  QString map_service_url_;
  int maximum_records_ = 1000;
  MapServiceInfo map_service_info_;
  WorkspaceInfoSet dynamic_workspaces_;
  bool enable_dynamic_layers_ = false;
  // How long a start waits for the description; tests shorten it.
  int service_info_wait_ms_ = 60000;
  // Whether a description that fails ends the wait before its bound.
  bool end_wait_on_info_error_ = false;

signals:
  void service_info_ready();

public slots:
  void on_property_changed(QString property);
  void on_map_service_info_complete(Gavlin::MapServiceInfo service_info);

protected:
  // Copies the map service's fields into a new implementation of a kind.
  void copy_map_fields_to_(Local_map_service_impl& copy) const;
  bool validate_();
  // Reads the description at the map service URL before the start
  // completes, for at most service_info_wait_ms_ (see
  // end_wait_on_info_error_ for a description the server refuses).
  void read_map_service_info_();
  // Asks `task` for a description (`ask`) and runs `loop`, which the
  // caller's ready signal quits once the description is stored, for at most
  // service_info_wait_ms_; with end_wait_on_info_error_ the task's `failed`
  // signal ends it too and its message becomes the service's error. A task
  // whose description did not arrive is released here.
  void wait_for_description_(QEventLoop& loop, ServiceInfoTask* task, void (ServiceInfoTask::*ask)() const,
                             void (ServiceInfoTask::*failed)(const Gavlin::ServiceError&));
  Create_service_info* generate_create_service_info_() override;
  void create_service_() override;
  LocalServiceStatus create_service_and_wait_() override;
};

} // namespace Gavlin
