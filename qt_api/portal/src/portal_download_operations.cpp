// The description and content downloads. Each runs its checks in the
// order the operation promises (the first failing one is the error its
// caller sees) before anything is sent.
#include "qt_api/portal_download_operations.h"

#include "portal_operation_steps.h"

#include "qt_api/portal.h"
#include "qt_api/portal_user_info.h"

namespace Gavlin {

namespace {

using namespace Portal_operation;

PortalRestValue json_fields()
{
  PortalRestValue fields;
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  return fields;
}

QString content_item_path(const QString& item_id)
{
  return rest_path(PortalConstants::PATH_CONTENT + PortalConstants::PATH_ITEMS + path_segment(item_id));
}

QString community_user_path(const QString& username)
{
  return rest_path(PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_USERS + path_segment(username));
}

} // namespace

void PortalDownloadInfo::downloadInfo(const QString& id, const QString& culture, const QString& region)
{
  if (readyState() == PortalReadyState::Loading)
    return;
  setReadyState(PortalReadyState::Loading);
  if (!portal_checked(*this))
    return;
  PortalRestValue fields = json_fields();
  if (!culture.isEmpty())
    fields[PortalConstants::KEY_CULTURE].fromString(culture);
  if (!region.isEmpty())
    fields[PortalConstants::KEY_REGION].fromString(region);
  const QString portal_path = id.isEmpty() ? PortalConstants::PATH_SELF : path_segment(id);
  send_get(*this, rest_path(PortalConstants::PATH_PORTALS + portal_path), fields);
}

PortalInfo PortalDownloadInfo::portalInfo() const { return record_of<PortalInfo>(responseValues()); }
void PortalDownloadInfo::updateResponseValues() { set_portal_on_answer<PortalInfo>(*this); }

void PortalDownloadUserInfo::downloadUserInfo(const QString& username)
{
  if (!portal_checked(*this) || !not_busy(*this))
    return;
  setReadyState(PortalReadyState::Loading);
  send_get(*this,
           username.isEmpty() ? rest_path(PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_SELF)
                              : community_user_path(username),
           json_fields());
}

PortalUserInfo PortalDownloadUserInfo::userInfo() const { return record_of<PortalUserInfo>(responseValues()); }
void PortalDownloadUserInfo::updateResponseValues() { set_portal_on_answer<PortalUserInfo>(*this); }

void PortalDownloadGroupInfo::downloadGroupInfo(const QString& id)
{
  if (!portal_checked(*this))
    return;
  if (id.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (!not_busy(*this))
    return;
  setReadyState(PortalReadyState::Loading);
  send_get(*this, rest_path(PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_GROUPS + path_segment(id)),
           json_fields());
}

PortalGroupInfo PortalDownloadGroupInfo::groupInfo() const { return record_of<PortalGroupInfo>(responseValues()); }
void PortalDownloadGroupInfo::updateResponseValues() { set_portal_on_answer<PortalGroupInfo>(*this); }

void PortalDownloadItemInfo::downloadItemInfo(const QString& itemId)
{
  if (!portal_checked(*this))
    return;
  if (itemId.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (!not_busy(*this))
    return;
  clear();
  setReadyState(PortalReadyState::Loading);
  send_get(*this, content_item_path(itemId), json_fields());
}

PortalItemInfo PortalDownloadItemInfo::itemInfo() const { return record_of<PortalItemInfo>(responseValues()); }
void PortalDownloadItemInfo::updateResponseValues() { set_portal_on_answer<PortalItemInfo>(*this); }

PortalDownloadItemData::PortalDownloadItemData(QObject* parent) : PortalTask(parent)
{
  setRequestResponsePercentage(1);
}

void PortalDownloadItemData::downloadItemData(const PortalItemInfo& itemInfo)
{
  if (!portal_checked(*this))
    return;
  if (itemInfo.itemId().isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  clear();
  send_content_get(*this, content_item_path(itemInfo.itemId()) + PortalConstants::PATH_DATA);
}

void PortalDownloadItemThumbnail::downloadItemThumbnail(const PortalItemInfo& itemInfo)
{
  if (!portal_checked(*this))
    return;
  if (itemInfo.itemId().isEmpty() || itemInfo.thumbnail().isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (!not_busy(*this))
    return;
  clear();
  send_content_get(*this, content_item_path(itemInfo.itemId()) + PortalConstants::PATH_INFO +
                              path_segments(itemInfo.thumbnail()));
}

void PortalDownloadUserThumbnail::downloadUserThumbnail(const PortalUserInfo& userInfo)
{
  if (!portal_checked(*this))
    return;
  if (userInfo.username().isEmpty() || userInfo.thumbnail().isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (!not_busy(*this))
    return;
  clear();
  send_content_get(*this, community_user_path(userInfo.username()) + PortalConstants::PATH_INFO +
                              path_segments(userInfo.thumbnail()));
}

void PortalDownloadUserContent::downloadUserContent(const QString& folder)
{
  if (!portal_checked(*this))
    return;
  const QString username = portal()->user().username();
  if (username.isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  if (!not_busy(*this))
    return;
  clear();
  setReadyState(PortalReadyState::Loading);
  send_get(*this, user_content_path(username, folder), json_fields());
}

PortalFolderInfo PortalDownloadUserContent::currentFolder() const
{
  return record_of<PortalFolderInfo>(responseValues()[PortalConstants::KEY_CURRENT_FOLDER]);
}

QList<PortalFolderInfo> PortalDownloadUserContent::folders() const
{
  return responseValues()[PortalConstants::KEY_FOLDERS].toList<PortalFolderInfo>();
}

QList<PortalItemInfo> PortalDownloadUserContent::items() const
{
  return responseValues()[PortalConstants::KEY_ITEMS].toList<PortalItemInfo>();
}

void PortalDownloadUserContent::updateResponseValues()
{
  PortalFolderInfo current = currentFolder();
  current.setPortal(portal());
  responseValues()[PortalConstants::KEY_CURRENT_FOLDER].fromRestValue(current);
  const QString folder_id = current.folderId();
  set_portal_on_list<PortalItemInfo>(*this, PortalConstants::KEY_ITEMS,
                                     [&folder_id](PortalItemInfo& item) { item.setOwnerFolder(folder_id); });
  set_portal_on_list<PortalFolderInfo>(*this, PortalConstants::KEY_FOLDERS);
}

} // namespace Gavlin
