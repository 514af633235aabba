// Adding, updating, deleting and sharing items in a user's content.
#include "qt_api/portal_item_operations.h"

#include "qt_api/portal.h"
#include "qt_api/portal_user_info.h"

namespace Gavlin {

namespace {

enum class Empty_portal { refused, passes };

// The portal check every operation starts with; an empty portal URL is
// refused here or, where it passes, by the send.
bool portal_checked(PortalTask& task, Empty_portal empty)
{
  if (task.portal() == nullptr || (empty == Empty_portal::refused && task.portal()->isEmpty())) {
    task.raiseError(PortalTask::invalid_portal_error());
    return false;
  }
  return true;
}

// The item's owner, else the signed-in user's name; empty when neither.
QString owner_of(const PortalItemInfo& item, Portal* portal)
{
  const QString owner = item.owner();
  return owner.isEmpty() ? portal->user().username() : owner;
}

// "/sharing/rest/content/users/{owner}[/{ownerFolder}]"
QString user_content_path(const QString& owner, const QString& folder)
{
  QString path = PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_CONTENT +
                 PortalConstants::PATH_USERS + QLatin1Char('/') + owner;
  if (!folder.isEmpty())
    path += QLatin1Char('/') + folder;
  return path;
}

QString item_path(const QString& owner, const PortalItemInfo& item, const QString& operation)
{
  return user_content_path(owner, item.ownerFolder()) + PortalConstants::PATH_ITEMS + QLatin1Char('/') + item.itemId() +
         operation;
}

// The item's members and contents less the keys named.
PortalRestValue item_fields(const PortalItemInfo& item, const QStringList& left_out)
{
  PortalRestValue fields;
  fields.fromRestValue(item);
  for (const QString& key : left_out)
    fields.remove(key);
  QVariantMap contents = fields.contentMap();
  for (const QString& key : left_out)
    contents.remove(key);
  fields.setContentMap(contents);
  return fields;
}

void send_post(PortalTask& task, const QString& path, PortalRestValue fields)
{
  task.clear();
  task.setRequestMethod(PortalRequestMethod::Post);
  task.setRequestUrl(task.portal()->url());
  task.setRequestPath(path);
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  task.setRequestParameters(fields);
  task.sendPortalRequest();
}

// A failed request holds only its error, which has no "success": the
// operation did not succeed all the same.
bool success_of(const PortalTask& task)
{
  if (task.readyState() == PortalReadyState::Error)
    return false;
  return task.responseValues()[PortalConstants::KEY_SUCCESS].toBool(PortalConstants::DEFAULT_SUCCESS);
}

} // namespace

void PortalAddItem::addItem(const PortalItemInfo& itemInfo)
{
  if (!portal_checked(*this, Empty_portal::refused))
    return;
  const QString owner = owner_of(itemInfo, portal());
  if (owner.isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  send_post(*this, user_content_path(owner, itemInfo.ownerFolder()) + PortalConstants::PATH_ADD_ITEM,
            item_fields(itemInfo, {PortalConstants::KEY_OWNER, PortalConstants::KEY_ID, PortalConstants::KEY_FOLDER,
                                   PortalConstants::KEY_OWNER_FOLDER}));
}

void PortalUpdateItem::updateItem(const PortalItemInfo& itemInfo)
{
  if (!portal_checked(*this, Empty_portal::passes))
    return;
  if (itemInfo.itemId().isEmpty()) {
    raiseError(invalid_portal_item_error());
    return;
  }
  const QString owner = owner_of(itemInfo, portal());
  if (owner.isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  send_post(
      *this, item_path(owner, itemInfo, PortalConstants::PATH_UPDATE),
      item_fields(itemInfo, {PortalConstants::KEY_OWNER, PortalConstants::KEY_ID, PortalConstants::KEY_OWNER_FOLDER}));
}

void PortalDeleteItem::deleteItem(const PortalItemInfo& itemInfo)
{
  if (!portal_checked(*this, Empty_portal::refused))
    return;
  if (itemInfo.itemId().isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  const QString owner = owner_of(itemInfo, portal());
  if (owner.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (readyState() == PortalReadyState::Loading) {
    // The running request goes on and its answer still arrives.
    raiseError(request_busy_error());
    return;
  }
  send_post(*this, item_path(owner, itemInfo, PortalConstants::PATH_DELETE), PortalRestValue());
}

void PortalShareItem::shareItem(const PortalItemInfo& itemInfo, const PortalShareItemParameters& parameters)
{
  if (!portal_checked(*this, Empty_portal::passes))
    return;
  if (itemInfo.itemId().isEmpty()) {
    raiseError(invalid_portal_item_error());
    return;
  }
  const QString owner = owner_of(itemInfo, portal());
  if (owner.isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  PortalRestValue fields;
  fields.fromRestValue(parameters);
  send_post(*this, item_path(owner, itemInfo, PortalConstants::PATH_SHARE), fields);
}

bool PortalAddItem::success() const { return success_of(*this); }
bool PortalUpdateItem::success() const { return success_of(*this); }
bool PortalDeleteItem::success() const { return success_of(*this); }

} // namespace Gavlin
