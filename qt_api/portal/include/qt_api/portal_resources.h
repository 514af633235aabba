// The portal's own resources (files and texts kept under a key on the
// portal, not in a user's content): adding one, removing one, listing
// them page by page and downloading one's content. Adding and removing
// start again even while a request runs; the listing and the download
// refuse with "Request busy". The listing keeps its last page readable
// while the next one loads, and pages from its last answer.
#pragma once

#include "qt_api/portal_add_resource_parameters.h"
#include "qt_api/portal_resource_info.h"
#include "qt_api/portal_task.h"

#include <QList>

namespace Gavlin {

class PortalAddResource : public PortalTask {
  Q_OBJECT

public:
  explicit PortalAddResource(QObject* parent = nullptr) : PortalTask(parent) {}

  // The key is not checked: the portal answers for it.
  void addResource(const PortalAddResourceParameters& parameters);

  // False after a failed request.
  bool success() const;
  void setSuccess(bool success) { responseValues()[PortalConstants::KEY_SUCCESS].fromBool(success); }
};

class PortalRemoveResource : public PortalTask {
  Q_OBJECT

public:
  explicit PortalRemoveResource(QObject* parent = nullptr) : PortalTask(parent) {}

  void removeResource(const QString& key);

  bool success() const;
  void setSuccess(bool success) { responseValues()[PortalConstants::KEY_SUCCESS].fromBool(success); }
};

class PortalDownloadResources : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadResources(QObject* parent = nullptr) : PortalTask(parent) {}

  void downloadResources(const int& start, const int& num);
  // Nothing happens where there is no such page; the page before one
  // that starts within the first page size starts at 1. An answer whose
  // page size is below 1, or whose next start is not past its own start,
  // raises "Invalid Response" instead of asking again for a page already
  // read.
  void downloadNextResources();
  void downloadPreviousResources();

  int start() const { return responseValues()[PortalConstants::KEY_START].toInt(PortalConstants::DEFAULT_START); }
  void setStart(int start) { responseValues()[PortalConstants::KEY_START].fromInt(start); }
  int limit() const { return responseValues()[PortalConstants::KEY_NUM].toInt(PortalConstants::DEFAULT_NUM); }
  void setLimit(int limit) { responseValues()[PortalConstants::KEY_NUM].fromInt(limit); }
  int nextStart() const
  {
    return responseValues()[PortalConstants::KEY_NEXT_START].toInt(PortalConstants::DEFAULT_NEXT_START);
  }
  void setNextStart(int start) { responseValues()[PortalConstants::KEY_NEXT_START].fromInt(start); }
  int total() const { return responseValues()[PortalConstants::KEY_TOTAL].toInt(PortalConstants::DEFAULT_TOTAL); }
  void setTotal(int total) { responseValues()[PortalConstants::KEY_TOTAL].fromInt(total); }
  QList<PortalResourceInfo> resources() const;

protected:
  void updateResponseValues() override;
};

// The content of one resource: the task's response content, or its file
// or device.
class PortalDownloadResourceData : public PortalTask {
  Q_OBJECT

public:
  explicit PortalDownloadResourceData(QObject* parent = nullptr) : PortalTask(parent) {}

  void downloadResourceData(const QString& key);
};

} // namespace Gavlin
