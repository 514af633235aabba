// Adding, updating, deleting and sharing items in a user's content.
#include "qt_api/portal_item_operations.h"

#include "portal_operation_steps.h"

#include "qt_api/portal.h"

namespace Gavlin {

namespace {

using namespace Portal_operation;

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
  const QString owner = checked_item_owner(*this, itemInfo);
  if (owner.isEmpty())
    return;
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
  if (!not_busy(*this))
    return;
  send_post(*this, item_path(owner, itemInfo, PortalConstants::PATH_DELETE), PortalRestValue());
}

void PortalShareItem::shareItem(const PortalItemInfo& itemInfo, const PortalShareItemParameters& parameters)
{
  if (!portal_checked(*this, Empty_portal::passes))
    return;
  const QString owner = checked_item_owner(*this, itemInfo);
  if (owner.isEmpty())
    return;
  PortalRestValue fields;
  fields.fromRestValue(parameters);
  send_post(*this, item_path(owner, itemInfo, PortalConstants::PATH_SHARE), fields);
}

bool PortalAddItem::success() const { return success_of(*this); }
bool PortalUpdateItem::success() const { return success_of(*this); }
bool PortalDeleteItem::success() const { return success_of(*this); }

} // namespace Gavlin
