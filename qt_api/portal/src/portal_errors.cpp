// The errors the portal client raises itself: fixed codes whose message and
// details carry the same text, unless the caller adds details of its own.
#include "qt_api/portal_task.h"

namespace Gavlin {

namespace {

ServiceError client_error(int code, const QString& text, const QString& details = QString())
{
  return ServiceError(code, text, details.isEmpty() ? text : details);
}

} // namespace

ServiceError PortalTask::invalid_parameter_error(const QString& details)
{
  return client_error(1, QStringLiteral("Invalid Parameter"), details);
}
ServiceError PortalTask::invalid_portal_error() { return client_error(2, QStringLiteral("Invalid Portal")); }
ServiceError PortalTask::invalid_portal_item_error() { return client_error(3, QStringLiteral("Invalid Portal Item")); }
ServiceError PortalTask::invalid_portal_job_error(const QString& details)
{
  return client_error(4, QStringLiteral("Invalid Portal Job"), details);
}
ServiceError PortalTask::invalid_portal_user_error() { return client_error(5, QStringLiteral("Invalid Portal User")); }
ServiceError PortalTask::invalid_url_error(const QString& details)
{
  return client_error(6, QStringLiteral("Invalid Url"), details);
}
ServiceError PortalTask::empty_credentials_error() { return client_error(7, QStringLiteral("Empty Credentials")); }
ServiceError PortalTask::invalid_oauth_auth_code_error()
{
  return client_error(8, QStringLiteral("Invalid OAuth auth code"));
}
ServiceError PortalTask::invalid_oauth_mode_error() { return client_error(9, QStringLiteral("Invalid OAuth mode")); }
ServiceError PortalTask::request_busy_error() { return client_error(10, QStringLiteral("Request busy")); }
ServiceError PortalTask::invalid_response_error(const QString& details)
{
  return client_error(11, QStringLiteral("Invalid Response"), details);
}

ServiceError PortalTask::network_error(int number, const QString& text)
{
  return ServiceError(number, QStringLiteral("Network Error ") + QString::number(number), text);
}

} // namespace Gavlin
