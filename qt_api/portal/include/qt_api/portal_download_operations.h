// Operations that read descriptions and content from the portal: the
// portal's own description, a group, an item with its data and thumbnail,
// a user with a thumbnail, and the signed-in user's content listing. The
// description answers are turned into their records with the portal set
// on them, so the records' thumbnail URLs are ready to use; data and
// thumbnails are the task's response content (or its file or device),
// never parsed. The portal and user downloads are also the last steps of
// the portal's sign-in.
#pragma once

#include "qt_api/portal_folder_info.h"
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_task.h"
#include "qt_api/portal_user_info.h"

#include <QList>

namespace Gavlin {

class PortalDownloadInfo : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadInfo(QObject* parent = nullptr) : PortalTask(parent) {}

  // The portal "self" for an empty id. Ignored while a download runs;
  // culture and region are sent only when given.
  void downloadInfo(const QString& id = QString(), const QString& culture = QString(),
                    const QString& region = QString());

  PortalInfo portalInfo() const;
  void setInfo(const PortalInfo& info) { setResponseValues(info); }

protected:
  void updateResponseValues() override;
};

class PortalDownloadUserInfo : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadUserInfo(QObject* parent = nullptr) : PortalTask(parent) {}

  // The signed-in user for an empty name.
  void downloadUserInfo(const QString& username = QString());

  PortalUserInfo userInfo() const;
  void setUserInfo(const PortalUserInfo& info) { setResponseValues(info); }

protected:
  void updateResponseValues() override;
};

class PortalDownloadGroupInfo : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadGroupInfo(QObject* parent = nullptr) : PortalTask(parent) {}

  // Refused while this object's previous download still runs.
  void downloadGroupInfo(const QString& id);

  PortalGroupInfo groupInfo() const;
  void setGroupInfo(const PortalGroupInfo& info) { setResponseValues(info); }

protected:
  void updateResponseValues() override;
};

class PortalDownloadItemInfo : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadItemInfo(QObject* parent = nullptr) : PortalTask(parent) {}

  void downloadItemInfo(const QString& itemId);

  PortalItemInfo itemInfo() const;
  void setItemInfo(const PortalItemInfo& info) { setResponseValues(info); }

protected:
  void updateResponseValues() override;
};

// Nearly the whole progress range reports the download of the data.
class PortalDownloadItemData : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadItemData(QObject* parent = nullptr);

  // Starts again, also while a download runs: the running one is dropped.
  void downloadItemData(const PortalItemInfo& itemInfo);
};

class PortalDownloadItemThumbnail : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadItemThumbnail(QObject* parent = nullptr) : PortalTask(parent) {}

  // The item needs its id and its "thumbnail" name.
  void downloadItemThumbnail(const PortalItemInfo& itemInfo);
};

class PortalDownloadUserThumbnail : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadUserThumbnail(QObject* parent = nullptr) : PortalTask(parent) {}

  // The user needs a user name and a "thumbnail" name.
  void downloadUserThumbnail(const PortalUserInfo& userInfo);
};

// The signed-in user's folders and items: every listed item knows the
// folder it was listed in (empty for the root folder), so later item
// operations address it through that folder.
class PortalDownloadUserContent : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadUserContent(QObject* parent = nullptr) : PortalTask(parent) {}

  // The root folder for an empty folder id.
  void downloadUserContent(const QString& folder = QString());

  QString username() const { return responseValues()[PortalConstants::KEY_USERNAME].toString(); }
  void setUsername(const QString& name) { responseValues()[PortalConstants::KEY_USERNAME].fromString(name); }
  PortalFolderInfo currentFolder() const;
  QList<PortalFolderInfo> folders() const;
  QList<PortalItemInfo> items() const;

protected:
  void updateResponseValues() override;
};

} // namespace Gavlin
