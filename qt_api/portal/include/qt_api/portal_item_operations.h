// Operations that change items in a user's content: add (with the item's
// file and thumbnail as multipart parts), update, delete and share. Each
// checks its input and raises a failed check on the task before the call
// returns; the item's owner is the item's, else the signed-in user, and
// the item is addressed through its owner's folder when it has one.
#pragma once

#include "qt_api/portal_item_info.h"
#include "qt_api/portal_share_item_parameters.h"
#include "qt_api/portal_task.h"

namespace Gavlin {

class PortalAddItem : public PortalTask {
  Q_OBJECT

public:
  explicit PortalAddItem(QObject* parent = nullptr) : PortalTask(parent) {}

  void addItem(const PortalItemInfo& itemInfo);

  QString folder() const { return responseValues()[PortalConstants::KEY_FOLDER].toString(); }
  void setFolder(const QString& folder) { responseValues()[PortalConstants::KEY_FOLDER].fromString(folder); }
  QString itemId() const { return responseValues()[PortalConstants::KEY_ID].toString(); }
  void setItemId(const QString& id) { responseValues()[PortalConstants::KEY_ID].fromString(id); }
  // False after a failed request; an answer without "success" counts as
  // success.
  bool success() const;
  void setSuccess(bool success) { responseValues()[PortalConstants::KEY_SUCCESS].fromBool(success); }
};

class PortalUpdateItem : public PortalTask {
  Q_OBJECT

public:
  explicit PortalUpdateItem(QObject* parent = nullptr) : PortalTask(parent) {}

  void updateItem(const PortalItemInfo& itemInfo);

  QString itemId() const { return responseValues()[PortalConstants::KEY_ID].toString(); }
  void setItemId(const QString& id) { responseValues()[PortalConstants::KEY_ID].fromString(id); }
  bool success() const;
  void setSuccess(bool success) { responseValues()[PortalConstants::KEY_SUCCESS].fromBool(success); }
};

class PortalDeleteItem : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDeleteItem(QObject* parent = nullptr) : PortalTask(parent) {}

  // Refused while this object's previous request still runs.
  void deleteItem(const PortalItemInfo& itemInfo);

  QString itemId() const { return responseValues()[PortalConstants::KEY_ITEM_ID].toString(); }
  void setItemId(const QString& id) { responseValues()[PortalConstants::KEY_ITEM_ID].fromString(id); }
  bool success() const;
  void setSuccess(bool success) { responseValues()[PortalConstants::KEY_SUCCESS].fromBool(success); }
};

class PortalShareItem : public PortalTask {
  Q_OBJECT

public:
  explicit PortalShareItem(QObject* parent = nullptr) : PortalTask(parent) {}

  void shareItem(const PortalItemInfo& itemInfo, const PortalShareItemParameters& parameters);

  QString itemId() const { return responseValues()[PortalConstants::KEY_ITEM_ID].toString(); }
  void setItemId(const QString& id) { responseValues()[PortalConstants::KEY_ITEM_ID].fromString(id); }
};

} // namespace Gavlin
