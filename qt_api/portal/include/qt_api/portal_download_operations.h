// Operations that read descriptions from the portal: the portal's own
// description and a user's. Both are also the last steps of the portal's
// sign-in. Each answer is turned into its record with the portal set on
// it, so the record's thumbnail URLs are ready to use.
#pragma once

#include "qt_api/portal_info.h"
#include "qt_api/portal_task.h"
#include "qt_api/portal_user_info.h"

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

} // namespace Gavlin
