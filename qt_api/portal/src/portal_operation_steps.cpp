// The shared steps of the portal operations.
#include "portal_operation_steps.h"

#include "qt_api/portal.h"
#include "qt_api/portal_user_info.h"

#include <QUrl>

#include <limits>

namespace Gavlin {

namespace Portal_operation {

bool portal_checked(PortalTask& task, Empty_portal empty)
{
  if (task.portal() == nullptr || (empty == Empty_portal::refused && task.portal()->isEmpty())) {
    task.raiseError(PortalTask::invalid_portal_error());
    return false;
  }
  return true;
}

bool not_busy(PortalTask& task)
{
  if (task.readyState() != PortalReadyState::Loading)
    return true;
  // The running request goes on and its answer still arrives.
  task.raiseError(PortalTask::request_busy_error());
  return false;
}

QString rest_path(const QString& tail) { return PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + tail; }

namespace {

// Servers and proxies resolve dot segments before they look the path up.
bool sendable(PortalTask& task, const QString& path)
{
  if (has_dot_segment(path)) {
    task.raiseError(PortalTask::invalid_parameter_error());
    return false;
  }
  return true;
}

} // namespace

QString owner_of(const PortalItemInfo& item, Portal* portal)
{
  const QString owner = item.owner();
  return owner.isEmpty() ? portal->user().username() : owner;
}

QString checked_item_owner(PortalTask& task, const PortalItemInfo& item)
{
  if (item.itemId().isEmpty()) {
    task.raiseError(PortalTask::invalid_portal_item_error());
    return QString();
  }
  QString owner = owner_of(item, task.portal());
  if (owner.isEmpty())
    task.raiseError(PortalTask::invalid_portal_user_error());
  return owner;
}

QString user_content_path(const QString& owner, const QString& folder)
{
  QString path = rest_path(PortalConstants::PATH_CONTENT + PortalConstants::PATH_USERS + path_segment(owner));
  if (!folder.isEmpty())
    path += path_segment(folder);
  return path;
}

QString item_path(const QString& owner, const PortalItemInfo& item, const QString& operation)
{
  return user_content_path(owner, item.ownerFolder()) + PortalConstants::PATH_ITEMS + path_segment(item.itemId()) +
         operation;
}

void send_get(PortalTask& task, const QString& path, const PortalRestValue& fields)
{
  if (!sendable(task, path))
    return;
  task.setRequestMethod(PortalRequestMethod::Get);
  task.setRequestUrl(task.portal()->url());
  task.setRequestPath(path);
  task.setRequestParameters(fields);
  task.sendPortalRequest();
}

void send_post(PortalTask& task, const QString& path, PortalRestValue fields)
{
  if (!sendable(task, path))
    return;
  task.clear();
  task.setRequestMethod(PortalRequestMethod::Post);
  task.setRequestUrl(task.portal()->url());
  task.setRequestPath(path);
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  task.setRequestParameters(fields);
  task.sendPortalRequest();
}

void send_content_get(PortalTask& task, const QString& path) { send_get(task, path, PortalRestValue()); }

bool success_of(const PortalTask& task)
{
  if (task.readyState() == PortalReadyState::Error)
    return false;
  return task.responseValues()[PortalConstants::KEY_SUCCESS].toBool(PortalConstants::DEFAULT_SUCCESS);
}

int previous_page_start(int start, int limit)
{
  if (start <= 1)
    return 0;
  // Both come from the last answer, which may give any int (a negative page
  // size among them): the difference is taken wide and kept to a start.
  const qint64 previous = qint64(start) - limit;
  if (previous < 1)
    return 1;
  return previous > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(previous);
}

bool paging_usable(PortalTask& task, int start, int limit, std::optional<int> next)
{
  QString fault;
  if (limit < 1)
    fault = QStringLiteral("the page size %1 is below 1").arg(limit);
  else if (next && *next <= start)
    fault = QStringLiteral("the next page's start %1 is not past the page's own start %2").arg(*next).arg(start);
  if (fault.isEmpty())
    return true;
  task.raiseError(PortalTask::invalid_response_error(fault));
  return false;
}

} // namespace Portal_operation

} // namespace Gavlin
