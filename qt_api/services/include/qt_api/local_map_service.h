// A file served as a map service by the local server on this machine: its
// path (a local file or an http(s) address), record limit and dynamic
// layers and workspaces, which change only while the service is not
// starting or running. Its start checks the path, creates the service and
// reads the new map service's description before it completes.
#pragma once

#include "qt_api/local_service.h"
#include "qt_api/map_service_info.h"
#include "qt_api/workspace_info.h"

namespace Gavlin {

class Local_map_service_impl;

class LocalMapService : public LocalService {
  Q_OBJECT

public:
  LocalMapService();
  // Stored as given, without the canonical form setPath makes.
  explicit LocalMapService(const QString& path);
  LocalMapService(const LocalMapService& other);
  explicit LocalMapService(const LocalService& other);
  LocalMapService(LocalMapService&& other) noexcept;
  // Those of LocalService: the source's implementation cloned or taken.
  LocalMapService& operator=(const LocalMapService& other);
  LocalMapService& operator=(LocalMapService&& other) noexcept;
  ~LocalMapService() override;

  bool isEmpty() const override;
  void clear();
  QString path() const;
  // Throws Exception while the service is active; a missing local file is
  // stored as the empty text.
  void setPath(const QString& path);
  MapServiceInfo mapServiceInfo() const;
  QString urlMapService() const;
  // The set itself, changed in place within its own editable rules.
  WorkspaceInfoSet& dynamicWorkspaces();
  // The setters below throw Exception while the service is active.
  void setDynamicWorkspaces(const WorkspaceInfoSet& workspaces);
  bool enableDynamicLayers() const;
  void setEnableDynamicLayers(bool enable);
  int maximumRecords() const;
  // Also throws for a negative value.
  void setMaximumRecords(int maximumRecords);

protected:
  explicit LocalMapService(std::shared_ptr<Local_map_service_impl> impl);
  void completeStart() override;
  bool isHttp(const QString& path) const;

private:
  Local_map_service_impl& map_impl() const;
};

} // namespace Gavlin
