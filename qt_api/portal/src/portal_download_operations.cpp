// The portal and user description downloads.
#include "qt_api/portal_download_operations.h"

#include "qt_api/portal.h"

namespace Gavlin {

namespace {

bool has_portal(const PortalTask& task) { return task.portal() != nullptr && !task.portal()->isEmpty(); }

// Both downloads keep their previous answer until the new one arrives.
void send_get(PortalTask& task, const QString& path, const PortalRestValue& fields)
{
  task.setRequestMethod(PortalRequestMethod::Get);
  task.setRequestUrl(task.portal()->url());
  task.setRequestPath(path);
  task.setRequestParameters(fields);
  task.sendPortalRequest();
}

template <typename Record>
Record record_of(const PortalTask& task)
{
  Record record;
  record.fromRestValue(task.responseValues());
  return record;
}

template <typename Record>
void set_portal_on_answer(PortalTask& task)
{
  Record record = record_of<Record>(task);
  record.setPortal(task.portal());
  task.setResponseValues(record);
}

} // namespace

void PortalDownloadInfo::downloadInfo(const QString& id, const QString& culture, const QString& region)
{
  if (readyState() == PortalReadyState::Loading)
    return;
  setReadyState(PortalReadyState::Loading);
  if (!has_portal(*this)) {
    raiseError(invalid_portal_error());
    return;
  }
  PortalRestValue fields;
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  if (!culture.isEmpty())
    fields[PortalConstants::KEY_CULTURE].fromString(culture);
  if (!region.isEmpty())
    fields[PortalConstants::KEY_REGION].fromString(region);
  const QString portal_path = id.isEmpty() ? PortalConstants::PATH_SELF : QLatin1Char('/') + id;
  send_get(*this,
           PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_PORTALS + portal_path,
           fields);
}

PortalInfo PortalDownloadInfo::portalInfo() const { return record_of<PortalInfo>(*this); }
void PortalDownloadInfo::updateResponseValues() { set_portal_on_answer<PortalInfo>(*this); }

void PortalDownloadUserInfo::downloadUserInfo(const QString& username)
{
  if (!has_portal(*this)) {
    raiseError(invalid_portal_error());
    return;
  }
  if (readyState() == PortalReadyState::Loading) {
    raiseError(request_busy_error());
    return;
  }
  setReadyState(PortalReadyState::Loading);
  PortalRestValue fields;
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  const QString user_path =
      username.isEmpty() ? PortalConstants::PATH_SELF : PortalConstants::PATH_USERS + QLatin1Char('/') + username;
  send_get(*this,
           PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_COMMUNITY + user_path,
           fields);
}

PortalUserInfo PortalDownloadUserInfo::userInfo() const { return record_of<PortalUserInfo>(*this); }
void PortalDownloadUserInfo::updateResponseValues() { set_portal_on_answer<PortalUserInfo>(*this); }

} // namespace Gavlin
