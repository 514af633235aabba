// A local geoprocessing service's side of the create exchange: the package
// check, the "GPServer" create parameters with the execution kind, and the
// URL of the service's own end point in the answer.
#include "qt_api/internal/local_geoprocessing_service_impl.h"

#include "qt_api/internal/local_service_create_parts.h"

#include <QFileInfo>

namespace Gavlin {

// Checks the package path, hands a start on to the base class and turns the server's answer into
// the service's URL. Both start forms run validate_ first; a refused path goes to fail_start
// instead of being thrown to the caller. Both create forms build the same parameters from the
// current fields, one for a job and one for a request made in place, so a setting changed later
// waits for the next create.
Local_geoprocessing_service_impl::Local_geoprocessing_service_impl() { set_status(LocalServiceStatus::NoStatus); }

Local_geoprocessing_service_impl::Local_geoprocessing_service_impl(const QString& path)
    : Local_geoprocessing_service_impl()
{
  path_ = path;
}

bool Local_geoprocessing_service_impl::is_empty() const { return path_.isEmpty() && name().isEmpty(); }

// The execution kind and the record limit keep their values; the map service's clear resets its
// limit.
void Local_geoprocessing_service_impl::clear()
{
  path_.clear();
  set_name(QString());
}

void Local_geoprocessing_service_impl::start()
{
  if (validate_())
    start_service_();
}

LocalServiceStatus Local_geoprocessing_service_impl::start_and_wait()
{
  if (validate_())
    return start_service_and_wait_();
  return status();
}

QString Local_geoprocessing_service_impl::description() const
{
  return QStringLiteral("LocalGeoprocessingService path=") + path_ + QStringLiteral(" (status=") +
         LocalService::localServiceStatusToString(status()) + QStringLiteral(") url=") + url();
}

bool Local_geoprocessing_service_impl::validate_()
{
  if (path_.isEmpty()) {
    fail_start(Exception(QStringLiteral("Path property is not set, cannot create a service.")));
    return false;
  }
  // A relative path is looked up from the current working directory, and an existing folder passes
  // as well.
  if (!QFileInfo::exists(path_)) {
    fail_start(Exception(QStringLiteral("The file specified in Path (") + path_ + QStringLiteral(") does not exist.")));
    return false;
  }
  set_preferred_name(QFileInfo(path_).fileName());
  return true;
}

Create_service_info* Local_geoprocessing_service_impl::generate_create_service_info_()
{
  auto* info = new Create_service_info;
  info->insert(QStringLiteral("type"), gp_service_type_text());
  info->insert(QStringLiteral("name"), name());
  // Made absolute without cleaning: from "/work", "a/../b" goes out as "/work/a/../b".
  info->insert(QStringLiteral("filePath"), absolute_file_path(path_));
  info->insert(QStringLiteral("maxRecords"), QString::number(maximum_records_));
  // The key's presence is the flag, its value stays empty. AsynchronousWithMapServer gets both
  // keys, Synchronous neither.
  if (gp_service_type_ != GPServiceType::Synchronous)
    info->insert(QStringLiteral("asynchronous"), QString());
  if (gp_service_type_ == GPServiceType::AsynchronousWithMapServer)
    info->insert(QStringLiteral("mapserver"), QString());
  return info;
}

void Local_geoprocessing_service_impl::create_service_() { start_create_job_(generate_create_service_info_()); }

LocalServiceStatus Local_geoprocessing_service_impl::create_service_and_wait_()
{
  const std::unique_ptr<Create_service_info> info(generate_create_service_info_());
  send_create_service_request_(*info);
  return status();
}

// The type text must be the one the create form sent. The last end point of that type wins;
// without one the URL becomes empty.
void Local_geoprocessing_service_impl::complete_start_service(Create_service_response& response)
{
  set_url(end_point_url(response, gp_service_type_text(), server_base_url_()));
}

std::shared_ptr<Local_service_impl> Local_geoprocessing_service_impl::clone() const
{
  auto copy = std::make_shared<Local_geoprocessing_service_impl>();
  copy_to_(*copy);
  copy->path_ = path_;
  copy->gp_service_type_ = gp_service_type_;
  copy->maximum_records_ = maximum_records_;
  return copy;
}

} // namespace Gavlin
