// A local geocode service's side of the create exchange: the data-file
// check, the "GeocodeServer" create parameters with the locator name, and
// the URL of the service's own end point in the answer.
#include "qt_api/internal/local_geocode_service_impl.h"

#include "qt_api/internal/local_service_create_parts.h"

#include <QFileInfo>

namespace Gavlin {

Local_geocode_service_impl::Local_geocode_service_impl()
{
  // This text serves twice: it is sent as the "type" create parameter and then picks the matching
  // end point from the answer.
  service_type_ = QStringLiteral("GeocodeServer");
  set_status(LocalServiceStatus::NoStatus);
}

QString Local_geocode_service_impl::stored_path(const QString& path)
{
  const QFileInfo info(path);
  // The existence test is needed because canonicalFilePath() returns an empty string for a missing
  // file, which would lose the text the start's error message quotes.
  return info.exists() ? info.canonicalFilePath() : path;
}

bool Local_geocode_service_impl::is_empty() const
{
  // One filled field is enough to make it non-empty, for example a locator name without a path.
  return path_.isEmpty() && locator_name_.isEmpty() && name().isEmpty();
}

void Local_geocode_service_impl::clear()
{
  // The URL and the status are left as they are.
  path_.clear();
  locator_name_.clear();
  set_name(QString());
}

void Local_geocode_service_impl::start()
{
  if (validate_())
    start_service_();
}

LocalServiceStatus Local_geocode_service_impl::start_and_wait()
{
  if (validate_())
    return start_service_and_wait_();
  // validate_() has already reported the failure through fail_start(), so the status is read after
  // that.
  return status();
}

QString Local_geocode_service_impl::description() const
{
  return QStringLiteral("LocalGeocodeService geodatabase=") + path_ + QStringLiteral(" (status=") +
         LocalService::localServiceStatusToString(status()) + QStringLiteral(") locator=") + locator_name_ +
         QStringLiteral(" url=") + url();
}

bool Local_geocode_service_impl::validate_()
{
  // Tested before existence, since an empty path would otherwise be reported as a missing file
  // with no name.
  if (path_.isEmpty()) {
    fail_start(Exception(QStringLiteral("Path property is not set, cannot create a service.")));
    return false;
  }
  // Checked at every start, because the file may have gone since the path was set. A directory
  // passes as well.
  if (!QFileInfo::exists(path_)) {
    fail_start(Exception(QStringLiteral("The file ") + path_ + QStringLiteral(" does not exist.")));
    return false;
  }
  // The locator's name follows the file's directly: "streets" and "Addr"
  // give "streetsAddr".
  set_preferred_name(QFileInfo(path_).fileName() + locator_name_);
  return true;
}

Create_service_info* Local_geocode_service_impl::generate_create_service_info_()
{
  // The caller takes ownership of the returned object.
  auto* info = new Create_service_info;
  info->insert(QStringLiteral("type"), service_type());
  info->insert(QStringLiteral("name"), name());
  info->insert(QStringLiteral("filePath"), absolute_file_path(path_));
  // Inserted even when empty, so the request always carries the key.
  info->insert(QStringLiteral("locator"), locator_name_);
  return info;
}

void Local_geocode_service_impl::create_service_() { start_create_job_(generate_create_service_info_()); }

LocalServiceStatus Local_geocode_service_impl::create_service_and_wait_()
{
  // The request is sent within this call, so the parameters are freed here on return; the job
  // started by create_service_() is handed the raw pointer instead.
  const std::unique_ptr<Create_service_info> info(generate_create_service_info_());
  send_create_service_request_(*info);
  return status();
}

void Local_geocode_service_impl::complete_start_service(Create_service_response& response)
{
  // An answer without a "GeocodeServer" end point gives an empty URL, which also replaces the one
  // from an earlier start.
  set_url(end_point_url(response, service_type(), server_base_url_()));
}

std::shared_ptr<Local_service_impl> Local_geocode_service_impl::clone() const
{
  // The constructor sets the service type and copy_to_() handles the shared fields. A field added
  // to this class must be copied here by hand, or copies of the public service lose it.
  auto copy = std::make_shared<Local_geocode_service_impl>();
  copy_to_(*copy);
  copy->locator_name_ = locator_name_;
  copy->path_ = path_;
  return copy;
}

} // namespace Gavlin
