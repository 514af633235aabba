// A local map service's side of the create exchange: the path check, the
// map service's create parameters, and the wait for the new service's
// description once the local server has made it. The description is read on
// the service's own network manager, over the connection the create has
// just opened: a fresh manager would start another network worker and
// connection for this one request, which took as long as the create itself.
#include "qt_api/internal/local_map_service_impl.h"

#include "qt_api/service_error.h"
#include "qt_api/service_info_task.h"
#include "qt_api/service_text.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace Gavlin {

// Turns a path or web address and a few settings into a create request, then waits for the
// description of the map service it produced. Both start forms need validate_ to pass;
// complete_start_service later takes the MapServer URL from the answer and reads the description
// from it. That wait is bounded by service_info_wait_ms_, and end_wait_on_info_error_ decides
// whether a failed description ends it early. A failed description leaves the URL in place. Status
// changes switch whether the dynamic workspaces can be edited.
Local_map_service_impl::Local_map_service_impl()
{
  service_type_ = QStringLiteral("MapServer");
  set_status(LocalServiceStatus::NoStatus);
}

Local_map_service_impl::Local_map_service_impl(const QString& path) : Local_map_service_impl() { path_ = path; }

bool Local_map_service_impl::is_empty() const { return path_.isEmpty() && name().isEmpty(); }

// Settings go back to their defaults, but map_service_info_ is left alone, so the last description
// can still be read.
void Local_map_service_impl::clear()
{
  set_name(QString());
  path_.clear();
  map_service_url_.clear();
  maximum_records_ = 1000;
  enable_dynamic_layers_ = false;
  dynamic_workspaces_.clear();
}

void Local_map_service_impl::start()
{
  if (validate_())
    start_service_();
}

LocalServiceStatus Local_map_service_impl::start_and_wait()
{
  if (validate_())
    return start_service_and_wait_();
  return status();
}

QString Local_map_service_impl::status_text(LocalServiceStatus status)
{
  switch (status) {
  case LocalServiceStatus::NoStatus:
    return QStringLiteral("None");
  case LocalServiceStatus::Starting:
    return QStringLiteral("Starting");
  case LocalServiceStatus::Running:
    return QStringLiteral("Running");
  case LocalServiceStatus::StartError:
    return QStringLiteral("Start Error");
  case LocalServiceStatus::Stopping:
    return QStringLiteral("Stopping");
  case LocalServiceStatus::Stopped:
    return QStringLiteral("Stopped");
  }
  return QString();
}

QString Local_map_service_impl::description() const
{
  return QStringLiteral("LocalMapService path=") + path_ + QStringLiteral(" (status=") + status_text(status()) +
         QStringLiteral(") url=") + url();
}

bool Local_map_service_impl::is_http(const QString& path)
{
  const QString lower = path.toLower();
  return lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:"));
}

bool Local_map_service_impl::validate_()
{
  // Drops the error of an earlier start; a failed description can leave one behind even though
  // that start went through.
  set_error(Exception(QString()));
  if (path_.isEmpty()) {
    fail_start(Exception(QStringLiteral("Path property is not set, cannot create a service.")));
    return false;
  }
  if (is_http(path_)) {
    // An address gets a fresh random name at each start. The 38 characters of the UUID text become
    // 34, as the braces stay.
    set_preferred_name(QUuid::createUuid().toString().remove(QLatin1Char('-')));
    return true;
  }
  if (QFileInfo::exists(path_)) {
    set_preferred_name(QFileInfo(path_).fileName());
    return true;
  }
  fail_start(Exception(QStringLiteral("The file ") + path_ + QStringLiteral(" does not exist.")));
  return false;
}

Create_service_info* Local_map_service_impl::generate_create_service_info_()
{
  auto* info = new Create_service_info;
  info->insert(QStringLiteral("type"), service_type());
  info->insert(QStringLiteral("name"), name());
  info->insert(QStringLiteral("maxRecords"), QString::number(maximum_records_));
  if (!dynamic_workspaces_.isEmpty()) {
    info->insert(QStringLiteral("dynamicDataWorkspaces"), dynamic_workspaces_.toJson());
    // Closed once its content is in the request. on_property_changed sets the flag again at the
    // next status change.
    dynamic_workspaces_.setContentsEditable(false);
  }
  if (enable_dynamic_layers_)
    info->insert(QStringLiteral("enableDynamicLayers"), QString());
  // A file's path goes as it is named (the form escapes it); an address
  // goes as the text its own escapes stand for, as the server read it
  // before.
  const QString absolute = QFileInfo(path_).absoluteFilePath();
  info->insert(QStringLiteral("filePath"),
               is_http(path_)
                   ? QUrl::fromPercentEncoding(QUrl(absolute, QUrl::TolerantMode).toString(QUrl::FullyEncoded).toUtf8())
                   : absolute);
  return info;
}

void Local_map_service_impl::create_service_() { start_create_job_(generate_create_service_info_()); }

LocalServiceStatus Local_map_service_impl::create_service_and_wait_()
{
  const std::unique_ptr<Create_service_info> info(generate_create_service_info_());
  send_create_service_request_(*info);
  return status();
}

void Local_map_service_impl::complete_start_service(Create_service_response& response)
{
  // Disconnecting first keeps a single connection; otherwise each restart would add one more call
  // of the slot per change.
  disconnect(this, &Local_service_impl::propertyChanged, this, &Local_map_service_impl::on_property_changed);
  connect(this, &Local_service_impl::propertyChanged, this, &Local_map_service_impl::on_property_changed);
  // With several MapServer end points each is read in turn and the last URL stays. With none,
  // map_service_url_ keeps its earlier value, which is empty at a first start.
  for (const auto& end_point : response.endpoints) {
    if (end_point.first != QLatin1String("MapServer"))
      continue;
    map_service_url_ = server_base_url_() + end_point.second;
    read_map_service_info_();
  }
  set_url(map_service_url_);
}

void Local_map_service_impl::read_map_service_info_()
{
  // Started before the read, so that the read and the hold below share one bound: with 10000 ms
  // allowed and 300 ms spent reading, 9700 ms are left.
  QElapsedTimer clock;
  clock.start();
  QByteArray answer;
  if (!read_from_server_(QUrl(map_service_url_), service_info_wait_ms_, answer))
    return;
  const QString text = service_text_of(answer);
  ServiceError failure;
  failure.fromJson(text);
  if (failure.isEmpty()) {
    MapServiceInfo info;
    info.fromJson(text, map_service_url_);
    on_map_service_info_complete(info);
    return;
  }
  // The error is recorded without touching the status, so the start goes on.
  if (end_wait_on_info_error_) {
    set_error(Exception(failure.message()));
    return;
  }
  // No description came: a plain map service holds its start until the
  // bound, as when the server does not answer at all.
  const qint64 left = service_info_wait_ms_ - clock.elapsed();
  if (left <= 0)
    return;
  // A nested loop rather than a sleep: events are still delivered, so other slots can run during
  // the hold.
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
  loop.exec();
}

void Local_map_service_impl::wait_for_description_(QEventLoop& loop, ServiceInfoTask* task,
                                                   void (ServiceInfoTask::*ask)() const,
                                                   void (ServiceInfoTask::*failed)(const Gavlin::ServiceError&))
{
  // Starts as true because the caller's ready signal ends the loop without passing through here;
  // the timeout and failure handlers set it to false.
  bool arrived = true;
  bool request_failed = false;
  ServiceError failure;
  QTimer bound;
  bound.setSingleShot(true);
  connect(&bound, &QTimer::timeout, &loop, [&] {
    arrived = false;
    loop.quit();
  });
  // Without this connection a failed request goes unnoticed here and the timer ends the wait.
  if (end_wait_on_info_error_) {
    connect(task, failed, &loop, [&](const ServiceError& error) {
      arrived = false;
      request_failed = true;
      failure = error;
      loop.quit();
    });
  }
  (task->*ask)();
  bound.start(service_info_wait_ms_);
  loop.exec();
  // The caller's ready signal releases only a task that answered.
  if (!arrived)
    task->deleteLater();
  // A plain timeout sets no error; a reported failure does.
  if (request_failed)
    set_error(Exception(failure.message()));
}

void Local_map_service_impl::on_map_service_info_complete(Gavlin::MapServiceInfo service_info)
{
  // Stored before the signal, so that a listener reading the field sees the new description.
  map_service_info_ = service_info;
  emit service_info_ready();
}

void Local_map_service_impl::on_property_changed(QString property)
{
  if (property == QLatin1String("status") && !dynamic_workspaces_.isEmpty())
    dynamic_workspaces_.setContentsEditable(!is_active());
}

// Fills a target the caller has built, which may also be of a derived class. The wait settings go
// along, so a copy's next start waits under the same bound.
void Local_map_service_impl::copy_map_fields_to_(Local_map_service_impl& copy) const
{
  copy_to_(copy);
  copy.path_ = path_;
  copy.map_service_url_ = map_service_url_;
  copy.maximum_records_ = maximum_records_;
  copy.map_service_info_ = map_service_info_;
  copy.enable_dynamic_layers_ = enable_dynamic_layers_;
  copy.service_info_wait_ms_ = service_info_wait_ms_;
  copy.end_wait_on_info_error_ = end_wait_on_info_error_;
}

std::shared_ptr<Local_service_impl> Local_map_service_impl::clone() const
{
  auto copy = std::make_shared<Local_map_service_impl>();
  copy_map_fields_to_(*copy);
  return copy;
}

} // namespace Gavlin
